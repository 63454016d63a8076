// The keyboard at the desk: search lists and calendars opened from a field or a grid cell, the
// focus on "Nuovo" and "Modifica", the list's filter while a record is edited.

#include "host/kmessage.h"
#include "host/ui/fieldeditor.h"
#include "host/ui/formwidget.h"
#include "host/ui/lookupdialog.h"
#include "host/ui/rowsgrid.h"
#include "host/ui/viewfactory.h"
#include "host/ui/windowview.h"
#include "host/users.h"
#include "support/testcompany.h"
#include "testwindows.h"
#include "uiapp.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

using namespace arv;
using arv::test::CompanyTest;

namespace {

using arv::test::uiApp;

/// Runs `work` on the modal window that opens next (a search list, a calendar), once it is
/// active, so that whatever its opening does to the field below has happened.
void onNextModal(std::function<void(QWidget*)> work) {
    // singleShot(0) queues the work before the key press that opens the modal. It then runs inside
    // that modal's own event loop while the key press is still blocked on it.
    QTimer::singleShot(0, [work = std::move(work)] {
        QWidget* modal = nullptr;
        // Polls for an active modal widget and keeps it as the polling goes. If none appears
        // before qWaitFor's timeout, the work is not run and the test fails.
        if (!QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()); })) {
            ADD_FAILURE() << "no modal window opened";
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
        work(modal);
    });
}

/// The test document with its row description a code of a table of articles.
DocumentDescription articleDocument() {
    // Starts from the shared test document and turns the row field DsRigo into a look-up of
    // TestArticoli. The extra Fornitore column makes type-ahead lists and search lists show three
    // columns.
    DocumentDescription d = test::testDocumentDescription();
    auto row = std::find_if(d.rows.fields.begin(), d.rows.fields.end(),
                            [](const FieldDef& f) { return f.name == QLatin1String("DsRigo"); });
    row->caption = QStringLiteral("Articolo");
    row->type = FieldType::Lookup;
    row->lookup = LookupDef{.table = QStringLiteral("TestArticoli"),
                            .codeColumn = QStringLiteral("IdArticolo"),
                            .textColumn = QStringLiteral("DsArticolo"),
                            .extraColumns = {{QStringLiteral("Fornitore"),
                                              QStringLiteral("Fornitore")}}};
    return d;
}

// Like the other company fixtures, with the test document tables added and a TestArticoli table
// holding ART001 and ART002 for the row look-ups.
class KeyboardTest : public CompanyTest {
protected:
    void SetUp() override {
        uiApp();
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        m_host = m_company->openHost();
        UserRepository(m_host->db()).add(QStringLiteral("Giulia Conti"), QStringLiteral("g@x.it"));
        test::createTestDocumentTables(m_host->db());
        m_host->db().exec(QStringLiteral("CREATE TABLE TestArticoli (IdArticolo VARCHAR(10) NOT "
                                         "NULL, DsArticolo VARCHAR(40) NOT NULL, "
                                         "Fornitore VARCHAR(40) NOT NULL)"));
        m_host->db().exec(QStringLiteral(
            "INSERT INTO TestArticoli VALUES ('ART001', 'Pompa', 'Idraulica Rossi')"));
        m_host->db().exec(QStringLiteral(
            "INSERT INTO TestArticoli VALUES ('ART002', 'Filtro', 'Filtri Bianchi')"));
        setCurrentPrompter(&m_prompter);
    }
    void TearDown() override {
        setCurrentPrompter(nullptr);
        m_host.reset();
        CompanyTest::TearDown();
    }
    /// A new document with one empty row, its grid shown and active.
    std::unique_ptr<RowsGrid> gridOnNewDocument(DocumentController& doc) {
        // The document is loaded before Nuovo. appendRow gives the grid the row 0 that editCell
        // opens.
        doc.load();
        EXPECT_TRUE(doc.trigger(QStringLiteral("Nuovo")));
        doc.appendRow();
        auto grid = std::make_unique<RowsGrid>(doc);
        grid->resize(800, 300);
        grid->show();
        grid->activateWindow();
        // EXPECT because this helper returns a value and cannot use a fatal assertion.
        EXPECT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        return grid;
    }
    /// Opens the editor of row 0's cell of `field` and returns it.
    static QLineEdit* editCell(RowsGrid& grid, const QString& field) {
        const RowsModel* model = grid.rowsModel();
        for (int col = 0; col < model->columnCount(); ++col) {
            // Skips a look-up's description column, which shares the field name but holds the text
            // instead of the code.
            if (model->fieldAt(col)->name == field && !model->isDescription(col)) {
                const QModelIndex cell = model->index(0, col);
                grid.setCurrentIndex(cell);
                grid.edit(cell);
                // The open editor is a QLineEdit child of the viewport. The helper returns nullptr
                // when the field has no column or no editor opened.
                return grid.viewport()->findChild<QLineEdit*>();
            }
        }
        return nullptr;
    }

    std::unique_ptr<Host> m_host;
    ScriptedPrompter m_prompter;
};

TEST_P(KeyboardTest, AGridCodePickedFromItsSearchListFillsTheCellWithNoCheckMeanwhile) {
    DocumentController doc(articleDocument());
    auto grid = gridOnNewDocument(doc);
    QLineEdit* edit = editCell(*grid, QStringLiteral("DsRigo"));
    ASSERT_TRUE(edit);
    // ART is only part of a code and matches no article exactly, so checking it would raise an
    // error.
    QTest::keyClicks(edit, QStringLiteral("ART"));

    // Given up: the editor is still there with what was typed, and nothing was checked.
    QString filter;
    // Queued before F4, so it runs once the search list is up. It reads the filter the list was
    // opened with and closes the list with Escape.
    onNextModal([&filter](QWidget* list) {
        filter = list->findChild<QLineEdit*>(QStringLiteral("lookupFilter"))->text();
        QTest::keyClick(list, Qt::Key_Escape);
    });
    QTest::keyClick(edit, Qt::Key_F4);
    // What was typed became the search list's filter.
    EXPECT_EQ(filter, QStringLiteral("ART"));
    // The same editor is still open, and its text is untouched.
    ASSERT_EQ(grid->viewport()->findChild<QLineEdit*>(), edit);
    EXPECT_EQ(edit->text(), QStringLiteral("ART"));
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join(u'|').toStdString();

    // Picked (Alt+Down this time, the second article): the code goes to the cell and the row.
    onNextModal([](QWidget* list) {
        auto* box = list->findChild<QLineEdit*>(QStringLiteral("lookupFilter"));
        // Down moves from ART001 to ART002 in the list, and Return picks it.
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    // Lets the pick reach the document's row before the row is read.
    QApplication::processEvents();
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(doc.rowValue(0, QStringLiteral("DsRigo")).toString(), QStringLiteral("ART002"));
    // The row keeps the code, and the look-up turns it into the article's text.
    EXPECT_EQ(doc.lookupText(QStringLiteral("DsRigo"), QStringLiteral("ART002")),
              QStringLiteral("Filtro"));
}

TEST_P(KeyboardTest, AFormCodeIsNotCheckedUnderItsSearchList) {
    DocumentController doc(test::testDocumentDescription());
    doc.load();
    ASSERT_TRUE(doc.trigger(QStringLiteral("Nuovo")));
    FormWidget form(doc, {});
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* edit = form.findChild<QLineEdit*>(QStringLiteral("IdUtente"));
    ASSERT_TRUE(edit);
    edit->setFocus();
    // giu is part of a name, not a code. Picking from the list must put the user's code, 2, in the
    // field without any error about giu.
    QTest::keyClicks(edit, QStringLiteral("giu"));
    onNextModal([](QWidget* list) { QTest::keyClick(list, Qt::Key_Return); });
    QTest::keyClick(edit, Qt::Key_F4);
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(doc.value(QStringLiteral("IdUtente")).toInt(), 2);
}

TEST_P(KeyboardTest, ADateOpensItsCalendarInAFormAndInAGrid) {
    DocumentDescription d = articleDocument();
    d.rows.fields.append(dateField("Consegna", "Consegna"));
    // The row table gets the new column with the backend dialect's date type, so the same
    // statement works on both databases.
    m_host->db().exec(QStringLiteral("ALTER TABLE TestDocR ADD Consegna %1")
                          .arg(m_host->db().dialect().typeName(ColumnType::Date)));
    DocumentController doc(d);
    const QDate day(2026, 3, 17);
    const auto pickDay = [day](QWidget* box) {
        auto* calendar = box->findChild<QCalendarWidget*>(QStringLiteral("calendar"));
        ASSERT_TRUE(calendar);
        calendar->setSelectedDate(day);
        // Return goes to the calendar's focused child when there is one, otherwise to the calendar
        // itself, and confirms the selected date.
        QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar,
                        Qt::Key_Return);
    };
    {
        // The grid lives only in this block, so it is gone before the form opens on the same
        // controller.
        auto grid = gridOnNewDocument(doc);
        QLineEdit* edit = editCell(*grid, QStringLiteral("Consegna"));
        ASSERT_TRUE(edit);
        onNextModal(pickDay);
        // F4 opens the calendar from a grid cell, while the form field below uses Alt+Down.
        QTest::keyClick(edit, Qt::Key_F4);
        QApplication::processEvents();
        EXPECT_EQ(doc.rowValue(0, QStringLiteral("Consegna")).toDate(), day);
    }
    FormWidget form(doc, {});
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Data is the document's own date field, unlike Consegna, which belongs to the rows.
    auto* edit = form.findChild<QLineEdit*>(QStringLiteral("Data"));
    ASSERT_TRUE(edit);
    edit->setFocus();
    onNextModal(pickDay);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(doc.value(QStringLiteral("Data")).toDate(), day);
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join(u'|').toStdString();
}

TEST_P(KeyboardTest, AGridFlagIsACheckBoxThatSpaceToggles) {
    DocumentDescription d = test::testDocumentDescription();
    d.rows.fields.append(flagField("FlUrgente", "Urgente"));
    // The row table gets the matching column, and SMALLINT holds the 0 or 1 of the flag.
    m_host->db().exec(QStringLiteral("ALTER TABLE TestDocR ADD FlUrgente SMALLINT"));
    DocumentController doc(d);
    auto grid = gridOnNewDocument(doc);
    const RowsModel* model = grid->rowsModel();
    int column = -1;
    for (int col = 0; col < model->columnCount(); ++col)
        if (model->fieldAt(col)->name == QLatin1String("FlUrgente"))
            column = col;
    ASSERT_GE(column, 0);
    const QModelIndex cell = model->index(0, column);
    EXPECT_TRUE(model->flags(cell) & Qt::ItemIsUserCheckable);
    // A new row's flag starts unchecked and shows no text, only the check box.
    EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(cell.data().toString(), QString());
    grid->setCurrentIndex(cell);
    // Space on the current cell sets the row's value to 1, and the check state follows.
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(doc.rowValue(0, QStringLiteral("FlUrgente")).toInt(), 1);
    EXPECT_EQ(model->index(0, column).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_P(KeyboardTest, TypeAheadListsAreWideAndShowTheirColumns) {
    DocumentController doc(articleDocument());
    auto grid = gridOnNewDocument(doc);
    QLineEdit* edit = editCell(*grid, QStringLiteral("DsRigo"));
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, QStringLiteral("art"));
    QAbstractItemView* popup = edit->completer()->popup();
    // The completer's popup opens by itself after typing, so the test waits until it is visible.
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }));
    EXPECT_GE(popup->width(), kTypeAheadWidth);
    EXPECT_EQ(edit->completer()->maxVisibleItems(), kTypeAheadRows);
    // Code, text and Fornitore, with ART001 in row 0 and ART002 in row 1.
    ASSERT_EQ(popup->model()->columnCount(), 3);
    EXPECT_EQ(popup->model()->index(0, 1).data().toString(), QStringLiteral("Pompa"));
    EXPECT_EQ(popup->model()->index(1, 2).data().toString(), QStringLiteral("Filtri Bianchi"));
    QTest::keyClick(popup, Qt::Key_Escape);

    // The search list has the same columns, with their captions.
    LookupDialog list(doc, QStringLiteral("DsRigo"), QStringLiteral("filtro"));
    const QAbstractItemModel* rows =
        list.findChild<QAbstractItemView*>(QStringLiteral("lookupList"))->model();
    ASSERT_EQ(rows->columnCount(), 3);
    EXPECT_EQ(rows->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Fornitore"));
    EXPECT_EQ(rows->index(0, 0).data().toString(), QStringLiteral("ART002"));
    EXPECT_EQ(rows->index(0, 2).data().toString(), QStringLiteral("Filtri Bianchi"));

    // Customers are told apart by town and VAT number.
    QStringList captions;
    // lookupField gives the Clienti table its extra columns by itself. Only their captions are
    // read here.
    for (const LookupColumn& c :
         lookupField("IdConto", "Cliente", "Clienti", "IdConto", "RagioneSociale")
             .lookup.extraColumns)
        captions << c.caption;
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Località"), QStringLiteral("Partita IVA")}));
}

TEST_P(KeyboardTest, NuovoAndModificaPutTheCursorInTheFirstFieldAndTheFilterStaysOut) {
    // One saved document, so that Modifica has a record to edit.
    test::TestDocumentController doc;
    doc.load();
    ASSERT_TRUE(doc.trigger(QStringLiteral("Nuovo")));
    doc.setText(QStringLiteral("DsDoc"), QStringLiteral("Primo"));
    ASSERT_TRUE(doc.trigger(QStringLiteral("Salva")));
    std::unique_ptr<WindowView> view(createView(doc));
    view->resize(1000, 700);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto* filter = view->findChild<QLineEdit*>(QStringLiteral("filter"));
    ASSERT_TRUE(filter);
    // Focus starts in the list's filter, which shows that Modifica takes it away.
    filter->setFocus();
    ASSERT_TRUE(view->runAction(QStringLiteral("Modifica")));
    // The filter cannot be used while a record is being edited.
    EXPECT_FALSE(filter->isEnabled());
    ASSERT_TRUE(QApplication::focusWidget());
    // The number is the key of a shown document: the description is the first to type.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("DsDoc"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Secondo"));
    ASSERT_TRUE(view->runAction(QStringLiteral("Salva")));
    EXPECT_EQ(doc.value(QStringLiteral("DsDoc")).toString(), QStringLiteral("Secondo"));
    // After Salva the filter is enabled again and still empty.
    EXPECT_TRUE(filter->text().isEmpty());
    EXPECT_TRUE(filter->isEnabled());

    ASSERT_TRUE(view->runAction(QStringLiteral("Nuovo")));
    EXPECT_FALSE(filter->isEnabled());
    ASSERT_TRUE(QApplication::focusWidget());
    // A new document has no number yet, so the cursor starts in NumDoc.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("NumDoc"));
    // Annulla drops the new document, so it is never saved.
    ASSERT_TRUE(view->runAction(QStringLiteral("Annulla")));
}

// Needs no database: each field gets an editor built on a bare dialog base made from these fields.
TEST(CodeBoxes, ShortCodeBoxesShowTheirWholeCode) {
    uiApp();
    // Codes are capitals and digits, wider than the average letter the widths are counted in.
    const struct {
        FieldDef field;
        const char* code;
    } cases[] = {{textField("CodiceFiscale", "Codice fiscale", 16), "MRTMTT25D09F205Z"},
                 {textField("CodiceCIG", "CIG", 10), "Z4B2F8A0C1"},
                 {textField("CodiceCUP", "CUP", 15), "J81B22000450006"},
                 {textField("IdConto", "Conto", 8), "58020001"}};
    FieldSet fields;
    for (const auto& tc : cases)
        fields.append(tc.field);
    // A subclass declared on the spot, only to build a dialog base from the field set.
    struct Codes : TfdlgBase {
        explicit Codes(const FieldSet& f) : TfdlgBase(f) {}
    } c(fields);
    for (const auto& tc : cases) {
        // A parent widget for each case, so the editor and its box last for that one case only.
        QWidget box;
        FieldEditor editor(c, tc.field, &box);
        auto* edit = qobject_cast<QLineEdit*>(editor.focusWidget());
        ASSERT_TRUE(edit);
        // The minimum width must fit a real code at its pixel width plus 8. For example, all 16
        // capitals and digits of the tax code must fit in a box declared 16 wide.
        EXPECT_GE(edit->minimumWidth(),
                  edit->fontMetrics().horizontalAdvance(QString::fromLatin1(tc.code)) + 8)
            << tc.code;
    }
}

// Every KeyboardTest runs once per backend. The CodeBoxes test above is not parameterised and runs
// once.
ARV_INSTANTIATE_BACKENDS(KeyboardTest);

} // namespace
