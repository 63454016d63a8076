/*
 * These tests are parameterised over both backends and drive the desk's form, look-up dialog,
 * record list and rows grid against a real company database. DeskUseTest's SetUp opens a host,
 * adds a user that the tests find under code 2, and creates a Deleghe table with two rows. It
 * installs the scripted prompter after that. delegations() describes that table as form fields.
 * One document test builds the test document tables itself.
 */
#include "host/kmessage.h"
#include "host/ui/formwidget.h"
#include "host/ui/lookupdialog.h"
#include "host/ui/recordlistview.h"
#include "host/ui/rowsgrid.h"
#include "host/users.h"
#include "host/window/codetablecontroller.h"
#include "host/window/hostwindows.h"
#include "support/testcompany.h"
#include "testwindows.h"
#include "uiapp.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace arv;
using arv::test::CompanyTest;

namespace {

using arv::test::uiApp;

/// Delegations: a code, a text, the user delegated (a look-up of the users, in a section of its
/// own) and a note hidden from the start.
TableDescription delegations() {
    TableDescription d;
    d.table = QStringLiteral("Deleghe");
    d.caption = QStringLiteral("Deleghe");
    d.fields = {textField("IdDelega", "Codice", 5, true), textField("DsDelega", "Descrizione", 40),
                lookupField("IdUtente", "Delegato", "Utenti", "IdUtente", "DsUtente", true),
                textField("Nota", "Nota", 10),
                choiceField("Tipo", "Tipo", {{0, QStringLiteral("Totale")},
                                             {1, QStringLiteral("Parziale")}})};
    // The code is the key. Field 2, the user look-up, goes to the Altro section, which the form
    // shows as a second tab beside Generale.
    d.fields[0].key = true;
    d.fields[2].section = QStringLiteral("Altro");
    // Field 3, the note, is hidden from the start, so its editor is expected never to be visible
    // in the form.
    d.fields[3].hidden = true;
    return d;
}

class DeskUseTest : public CompanyTest {
protected:
    void SetUp() override {
        uiApp();
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        m_host = m_company->openHost();
        UserRepository(m_host->db()).add(QStringLiteral("Giulia Conti"), QStringLiteral("g@x.it"));
        m_host->db().exec(QStringLiteral("CREATE TABLE Deleghe (IdDelega VARCHAR(5) NOT NULL, "
                                         "DsDelega VARCHAR(40) NOT NULL, IdUtente INTEGER, "
                                         "Nota VARCHAR(10) NOT NULL, Tipo INTEGER NOT NULL)"));
        // D1 has no user, which the grid shows as an empty description. D2 points at user 2, the
        // one added above, and uses choice 1.
        m_host->db().exec(QStringLiteral("INSERT INTO Deleghe VALUES ('D1', 'Ferie', NULL, '', 0)"));
        m_host->db().exec(QStringLiteral("INSERT INTO Deleghe VALUES ('D2', 'Corso', 2, '', 1)"));
        // The prompter is installed after the setup, so the texts it records come only from the
        // test itself.
        setCurrentPrompter(&m_prompter);
    }
    void TearDown() override {
        setCurrentPrompter(nullptr);
        m_host.reset();
        CompanyTest::TearDown();
    }
    std::unique_ptr<Host> m_host;
    ScriptedPrompter m_prompter;
};

TEST_P(DeskUseTest, AFormHasATabPerSectionHidesFieldsWhollyAndMovesOnWithEnter) {
    CodeTableController c(delegations());
    c.load();
    FormWidget form(c, {});
    form.show();
    ASSERT_TRUE(form.tabs());
    // Exactly two tabs: Generale for the unsectioned fields and Altro for the look-up.
    ASSERT_EQ(form.tabs()->count(), 2);
    EXPECT_EQ(form.tabs()->tabText(0), QStringLiteral("Generale"));
    EXPECT_EQ(form.tabs()->tabText(1), QStringLiteral("Altro"));
    auto* hidden = form.findChild<QLineEdit*>(QStringLiteral("Nota"));
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->isVisibleTo(&form));
    // A field hidden later gives its row back, label and all.
    auto* text = form.findChild<QLineEdit*>(QStringLiteral("DsDelega"));
    ASSERT_TRUE(text);
    // The controller changes only the field's state. The form applies it to the editor and its
    // label on refresh.
    ASSERT_TRUE(c.setFieldHidden(QStringLiteral("DsDelega"), true));
    form.refresh();
    EXPECT_FALSE(text->isVisibleTo(&form));

    // Enter hands the text over and goes to the next field.
    c.setFieldHidden(QStringLiteral("DsDelega"), false);
    form.refresh();
    form.activateWindow();
    // Focus and key presses need an active window, so the test waits for activation before it
    // moves focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    text->setFocus();
    text->setText(QStringLiteral("Malattia"));
    // QLineEdit::setText clears the modified flag, so the flag is set again to make the text look
    // typed. Return must then hand it to the controller and move focus on.
    text->setModified(true);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(c.value(QStringLiteral("DsDelega")).toString(), QStringLiteral("Malattia"));
    EXPECT_NE(QApplication::focusWidget(), text);
}

TEST_P(DeskUseTest, ALookUpShowsTheDescriptionAndItsSearchListPicksACode) {
    CodeTableController c(delegations());
    c.load();
    FormWidget form(c, {});
    // Setting the code fills the description label beside the field with the user's name.
    c.setText(QStringLiteral("IdUtente"), QStringLiteral("2"));
    auto* description = form.findChild<QLabel*>(QStringLiteral("IdUtente_descrizione"));
    ASSERT_TRUE(description);
    EXPECT_EQ(description->text(), QStringLiteral("Giulia Conti"));
    // An unknown code is refused, and the prompter's message names the code and the field's
    // caption.
    EXPECT_FALSE(c.trySetText(QStringLiteral("IdUtente"), QStringLiteral("99")));
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Codice 99 inesistente in \"Delegato\""));

    // Opened with giulia as the filter, the dialog lists only that user. With one row, pickedCode
    // already gives its code, 2.
    LookupDialog dialog(c, QStringLiteral("IdUtente"), QStringLiteral("giulia"));
    auto* list = dialog.findChild<QTableView*>(QStringLiteral("lookupList"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(dialog.pickedCode(), QStringLiteral("2"));
}

TEST_P(DeskUseTest, ALookUpThatTakesAnyCodeStillDescribesTheKnownOnes) {
    // The bound of a range: searched like any look-up, but a code that does not exist is taken.
    TableDescription d = delegations();
    // With anyCode, 99 is accepted even though no user has it. The label stays empty for it and
    // still shows the name for a known code.
    d.fields[2].lookup.anyCode = true;
    CodeTableController c(d);
    c.load();
    FormWidget form(c, {});
    ASSERT_TRUE(c.trySetText(QStringLiteral("IdUtente"), QStringLiteral("99")));
    auto* description = form.findChild<QLabel*>(QStringLiteral("IdUtente_descrizione"));
    ASSERT_TRUE(description);
    EXPECT_EQ(description->text(), QString());
    c.setText(QStringLiteral("IdUtente"), QStringLiteral("2"));
    EXPECT_EQ(description->text(), QStringLiteral("Giulia Conti"));
}

TEST_P(DeskUseTest, TheListCountsFiltersAndSaysWhenItIsEmpty) {
    CodeTableController c(usersDescription());
    c.load();
    RecordListPanel panel(c);
    // Two users in all. The giulia filter leaves one, and the view's model shrinks to match.
    EXPECT_EQ(panel.countText(), QStringLiteral("2 record"));
    ASSERT_TRUE(c.filterList(QStringLiteral("giulia")));
    EXPECT_EQ(panel.countText(), QStringLiteral("1 record"));
    EXPECT_EQ(panel.view()->model()->rowCount(), 1);
    // A filter that matches nothing still succeeds. The panel's stack then shows the hint, which
    // quotes the filter, instead of the list.
    ASSERT_TRUE(c.filterList(QStringLiteral("nessuno così")));
    auto* hint = panel.findChild<QLabel*>(QStringLiteral("emptyHint"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(panel.findChild<QStackedWidget*>()->currentWidget(), hint);
    EXPECT_EQ(hint->text(), QStringLiteral("Nessun record contiene \"nessuno così\""));
}

TEST_P(DeskUseTest, AGridShowsTheDescriptionBesideACodeAndChoicesByName) {
    CodeTableController c(delegations());
    c.load();
    RowsGrid grid(c);
    const RowsModel* model = grid.rowsModel();
    int code = -1;
    int kind = -1;
    // A look-up takes two columns, its code followed by its description. The code column is the
    // one for IdUtente that is not a description, which is why code + 1 is checked to be the
    // description.
    for (int col = 0; col < model->columnCount(); ++col) {
        if (model->fieldAt(col)->name == QLatin1String("IdUtente") && !model->isDescription(col))
            code = col;
        if (model->fieldAt(col)->name == QLatin1String("Tipo"))
            kind = col;
    }
    ASSERT_GE(code, 0);
    ASSERT_GE(kind, 0);
    ASSERT_TRUE(model->isDescription(code + 1));
    EXPECT_EQ(model->index(1, code).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(model->index(1, code + 1).data().toString(), QStringLiteral("Giulia Conti"));
    // Row 0 is D1, whose user is NULL, so its description cell is empty.
    EXPECT_EQ(model->index(0, code + 1).data().toString(), QString());
    // A choice shows its name on display and keeps its stored number, 1, as the edit value.
    EXPECT_EQ(model->index(1, kind).data().toString(), QStringLiteral("Parziale"));
    EXPECT_EQ(model->index(1, kind).data(Qt::EditRole).toString(), QStringLiteral("1"));
}

TEST_P(DeskUseTest, ADocumentWindowsListCopiesItsDocumentsNotTheOpenRows) {
    // Only this test needs the document tables, so it creates them here.
    test::createTestDocumentTables(m_host->db());
    test::TestDocumentController doc;
    // Two documents are saved one after the other. If a save fails, the prompter's texts are
    // printed to explain why.
    for (const char* name : {"Primo", "Secondo"}) {
        ASSERT_TRUE(doc.trigger(QStringLiteral("Nuovo")));
        doc.setText(QStringLiteral("DsDoc"), QString::fromLatin1(name));
        ASSERT_TRUE(doc.trigger(QStringLiteral("Salva")))
            << m_prompter.texts().join(u'|').toStdString();
    }
    RecordListPanel panel(doc);
    EXPECT_EQ(panel.countText(), QStringLiteral("2 record"));
    panel.view()->selectAll();
    auto* copy = panel.view()->findChild<QAction*>(QStringLiteral("actCopiaRighe"));
    ASSERT_TRUE(copy);
    // The clipboard is emptied first, so leftover text cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    copy->trigger();
    const QStringList lines =
        QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("Primo")));
    EXPECT_TRUE(lines.at(2).contains(QStringLiteral("Secondo")));
}

// Every DeskUseTest runs once per backend. PostgreSQL runs skip themselves when no server is set.
ARV_INSTANTIATE_BACKENDS(DeskUseTest);

} // namespace
