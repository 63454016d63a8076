/*
 * Tests views built by `createView` from window controllers. It covers a code table on a real
 * database, a document with an editable rows grid and totals, and the batch, pages, dialog and
 * print views. It also covers the main window's MDI windows, menus and choice box, modal dialogs,
 * and the message boxes of `DialogPrompter`. `ViewsTest` runs once per database backend through
 * `CompanyTest` and opens a `Host`; `ScreenlessTest` needs only the application. Both send
 * messages to a `ScriptedPrompter`, so tests read texts instead of blocking, and drive views by
 * typing into named line edits and calling `runAction` by name.
 */
#include "host/kmessage.h"
#include "host/ui/dialogprompter.h"
#include "host/ui/mainwindow.h"
#include "host/ui/menubuilder.h"
#include "host/ui/viewfactory.h"
#include "host/users.h"
#include "host/window/codetablecontroller.h"
#include "host/window/hostwindows.h"
#include "platform/sqlquery.h"
#include "printers.h"
#include "support/testcompany.h"
#include "uiapp.h"
#include "testwindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QCompleter>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

using namespace arv;
using arv::test::CompanyTest;

namespace {

using arv::test::uiApp;

/// Shows the view, renders it and checks that the picture is a real one.
void expectRenders(QWidget& view) {
    // A fixed size gives the grabbed image a known width, so the width check below tests that
    // something was actually drawn at that size.
    view.resize(800, 560);
    view.show();
    QApplication::processEvents();
    const QImage image = view.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 400);
    // Several colours: frames, texts and buttons were drawn, not an empty surface.
    QSet<QRgb> colours;
    // Samples every fifth pixel in both directions and counts distinct colours; eight or more
    // rules out a blank or single-colour surface.
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            colours.insert(image.pixel(x, y));
    EXPECT_GE(colours.size(), 8);
}

void typeInto(QWidget& view, const QString& field, const QString& text) {
    auto* edit = view.findChild<QLineEdit*>(field);
    ASSERT_TRUE(edit) << field.toStdString();
    edit->setText(text);
    // `setText` clears the modified flag, so it is set by hand to match what real typing leaves
    // behind.
    edit->setModified(true);
}

// The static_cast relies on the caller naming the type `createView` really built; callers own the
// returned widget and hold it in a `unique_ptr`.
template <class V> V* viewOf(std::unique_ptr<WindowController> c) {
    return static_cast<V*>(createView(std::move(c)));
}

class ViewsTest : public CompanyTest {
protected:
    void SetUp() override {
        uiApp();
        CompanyTest::SetUp();
        // When the base fixture skipped the test, no host is opened and no prompter installed.
        if (IsSkipped())
            return;
        m_host = m_company->openHost();
        setCurrentPrompter(&m_prompter);
    }
    void TearDown() override {
        // The prompter is unhooked and the host released before the base TearDown, so the host
        // goes before the company it was opened on.
        setCurrentPrompter(nullptr);
        m_host.reset();
        CompanyTest::TearDown();
    }
    std::unique_ptr<Host> m_host;
    ScriptedPrompter m_prompter;
};

TEST_P(ViewsTest, ACodeTableViewShowsTheRecordsAndSavesWhatIsTyped) {
    std::unique_ptr<WindowView> view(
        viewOf<WindowView>(std::make_unique<CodeTableController>(usersDescription())));
    view->controller().load();
    expectRenders(*view);
    auto* records = view->findChild<QTableView*>(QStringLiteral("records"));
    ASSERT_TRUE(records);
    // One record exists at start; after the save below there are two and the current row moves to
    // the new one at index 1.
    EXPECT_EQ(records->model()->rowCount(), 1);

    ASSERT_TRUE(view->runAction(QStringLiteral("Nuovo")));
    typeInto(*view, QStringLiteral("DsUtente"), QStringLiteral("Marta Gialli"));
    typeInto(*view, QStringLiteral("Email"), QStringLiteral("non-una-mail"));
    // An invalid e-mail blocks the save, records the message and leaves the typed text in the
    // field for correction.
    EXPECT_FALSE(view->runAction(QStringLiteral("Salva")));
    EXPECT_EQ(m_prompter.texts().last(),
              QStringLiteral("Indirizzo e-mail non valido: non-una-mail"));
    EXPECT_EQ(view->findChild<QLineEdit*>(QStringLiteral("Email"))->text(),
              QStringLiteral("non-una-mail"));
    typeInto(*view, QStringLiteral("Email"), QStringLiteral("marta@example.it"));
    ASSERT_TRUE(view->runAction(QStringLiteral("Salva")));
    // The new user is stored with id 2, after the single existing record.
    EXPECT_EQ(UserRepository(m_host->db()).find(2)->DsUtente, QStringLiteral("Marta Gialli"));
    EXPECT_EQ(records->model()->rowCount(), 2);
    EXPECT_EQ(records->currentIndex().row(), 1);
}

TEST_P(ViewsTest, ADocumentViewEditsRowsInTheGridAndShowsTotals) {
    test::createTestDocumentTables(m_host->db());
    std::unique_ptr<WindowView> view(
        viewOf<WindowView>(std::make_unique<test::TestDocumentController>()));
    expectRenders(*view);
    typeInto(*view, QStringLiteral("DsDoc"), QStringLiteral("Dalla griglia"));
    ASSERT_TRUE(view->runAction(QStringLiteral("AggiungiRiga")));
    auto* rows = view->findChild<QTableView*>(QStringLiteral("rows"));
    ASSERT_TRUE(rows);
    QAbstractItemModel* model = rows->model();
    ASSERT_EQ(model->rowCount(), 1);
    // Finds a column by its header caption, or -1; an index on column -1 is invalid, so `setData`
    // on a missing caption returns false.
    const auto column = [&](const QString& caption) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    };
    // The new row's vertical header reads "1 +".
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("1 +"));
    EXPECT_TRUE(model->setData(model->index(0, column(QStringLiteral("Descrizione"))),
                               QStringLiteral("Filtro")));
    EXPECT_TRUE(
        model->setData(model->index(0, column(QStringLiteral("Quantità"))), QStringLiteral("3")));
    EXPECT_TRUE(
        model->setData(model->index(0, column(QStringLiteral("Prezzo"))), QStringLiteral("2,5")));
    // Numbers use the Italian decimal comma: "2,5" is accepted and "2.5" refused, so the amount
    // stays 3 × 2,5 = 7,50 in both the row's Importo and the _Totale field.
    EXPECT_FALSE(
        model->setData(model->index(0, column(QStringLiteral("Prezzo"))), QStringLiteral("2.5")));
    EXPECT_EQ(model->data(model->index(0, column(QStringLiteral("Importo")))).toString(),
              QStringLiteral("7,50"));
    EXPECT_EQ(view->findChild<QLineEdit*>(QStringLiteral("_Totale"))->text(),
              QStringLiteral("7,50"));
    // Fields are hidden by name, in the form and among the grid's columns.
    const int columns = model->columnCount();
    // Names match regardless of case ("prezzo" hides the Prezzo column). Only one grid column
    // goes, because Data is a form field, and an unknown name returns false.
    EXPECT_TRUE(view->controller().setFieldHidden(QStringLiteral("prezzo"), true));
    EXPECT_TRUE(view->controller().setFieldHidden(QStringLiteral("Data"), true));
    EXPECT_FALSE(view->controller().setFieldHidden(QStringLiteral("Nessuno"), true));
    EXPECT_EQ(model->columnCount(), columns - 1);
    EXPECT_TRUE(view->findChild<QLineEdit*>(QStringLiteral("Data"))->isHidden());
    ASSERT_TRUE(view->runAction(QStringLiteral("Salva")));
    // The save wrote exactly the one grid row to the rows table.
    SqlQuery q(m_host->db(), QStringLiteral("SELECT COUNT(*) AS n FROM TestDocR"));
    q.exec().next();
    EXPECT_EQ(q.integer(QStringLiteral("n")), 1);
}

// Runs every ViewsTest case once for each database backend.
ARV_INSTANTIATE_BACKENDS(ViewsTest);

class ScreenlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        uiApp();
        setCurrentPrompter(&m_prompter);
    }
    void TearDown() override { setCurrentPrompter(nullptr); }
    ScriptedPrompter m_prompter;
};

// Asks for 4 elements with errors on: three "Elemento" lines reach the results pane and element 3
// is reported as discarded in the errors pane.
TEST_F(ScreenlessTest, ABatchViewFillsItsPanesAndTheOtherKindsRender) {
    std::unique_ptr<WindowView> batch(
        viewOf<WindowView>(std::make_unique<test::TestBatchController>()));
    expectRenders(*batch);
    typeInto(*batch, QStringLiteral("Numero"), QStringLiteral("4"));
    batch->controller().setValue(QStringLiteral("FlErrori"), 1);
    ASSERT_TRUE(batch->runAction(QStringLiteral("Esegui")));
    auto* results = batch->findChild<QPlainTextEdit*>(QStringLiteral("Risultati"));
    auto* errors = batch->findChild<QPlainTextEdit*>(QStringLiteral("Errori"));
    ASSERT_TRUE(results && errors);
    EXPECT_EQ(results->toPlainText().count(QStringLiteral("Elemento")), 3);
    EXPECT_TRUE(errors->toPlainText().contains(QStringLiteral("Elemento 3 scartato")));

    std::unique_ptr<WindowView> pages(
        viewOf<WindowView>(std::make_unique<test::TestPagesController>()));
    expectRenders(*pages);
    std::unique_ptr<WindowView> dialog(
        viewOf<WindowView>(std::make_unique<test::TestDialogController>()));
    expectRenders(*dialog);
    std::unique_ptr<WindowView> print(
        viewOf<WindowView>(std::make_unique<test::TestPrintController>()));
    expectRenders(*print);
}

TEST_F(ScreenlessTest, TheMainWindowOpensOneWindowPerVariableAndRemembersItsPlace) {
    // Clears remembered placements so a geometry saved by an earlier run cannot change where the
    // window opens.
    QSettings().clear();
    MainWindow main;
    main.resize(1200, 800);
    main.show();
    const WindowClass cls{QStringLiteral("TFProvaUi"), QStringLiteral("Prova"), [] {
                              return std::unique_ptr<WindowController>(
                                  std::make_unique<test::TestBatchController>());
                          }};
    WindowVariable variable;
    ASSERT_TRUE(main.CreaFinestraProt(cls, variable, OpenMode::Document));
    // A second open with the same variable reuses its window, so only one subwindow exists.
    ASSERT_TRUE(main.CreaFinestraProt(cls, variable, OpenMode::Document));
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = main.subWindowOf(variable.data());
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Prova"));
    sub->setGeometry(QRect(40, 30, 520, 380));
    ASSERT_TRUE(sub->close());
    EXPECT_TRUE(variable.isNull()); // cleared at once, not when Qt deletes the window
    // Deletes the closed subwindow now, so the reopen below builds a new one and must restore the
    // geometry remembered on close.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(main.CreaFinestraProt(cls, variable, OpenMode::Document));
    EXPECT_EQ(main.subWindowOf(variable.data())->geometry(), QRect(40, 30, 520, 380));

    // A follow-up that found nothing closes the window without its questions.
    main.closeWindow(variable.data());
    EXPECT_TRUE(variable.isNull());
}

/// Two choices of the module: one whose window is registered, one whose window is not yet.
class TwoChoices : public ModuleEntry {
public:
    // Records every choice it is asked to run and reports success only for choices it knows.
    bool EseguiScelta(WindowShell&, const QString& choice) override {
        ran << choice;
        return knowsChoice(choice);
    }
    // Only TFUiPronta is registered by the test below; TFUiManca never is, which is what makes its
    // entry disabled.
    QList<ModuleChoice> choices() const override {
        return {{QStringLiteral("UIPRONTA"), QStringLiteral("Finestra pronta"),
                 QStringLiteral("Contratti"), 1, QStringLiteral("TFUiPronta"), false},
                {QStringLiteral("UIMANCA"), QStringLiteral("Finestra mancante"),
                 QStringLiteral("Contratti"), 2, QStringLiteral("TFUiManca"), false}};
    }
    bool knowsChoice(const QString& choice) const override {
        // UIPRONTA is matched by prefix so a code with parameters such as "UIPRONTA;7" is still
        // known.
        return choice.startsWith(QLatin1String("UIPRONTA")) || choice == QLatin1String("UIMANCA");
    }
    QStringList ran;
};

TEST_F(ScreenlessTest, TheMainMenuDisablesUnbuiltChoicesFiltersAndTakesTypedCodes) {
    // Registers into the process-wide registry, so the class stays registered for later tests.
    WindowRegistry::instance().registerClass({QStringLiteral("TFUiPronta"), QStringLiteral("Pronta"), [] {
        return std::unique_ptr<WindowController>(std::make_unique<test::TestBatchController>());
    }});
    TwoChoices module;
    // Set before `MainWindow` is built so its menus come from this module; cleared at the end
    // because `module` dies with the test.
    setModuleEntry(&module);
    MainWindow main;
    main.show();

    // Menu bar: every title and entry has its own Alt letter; the unbuilt entry is disabled.
    QSet<QChar> letters;
    QMenu* contratti = nullptr;
    for (QAction* a : main.menuBar()->actions()) {
        // Each title must have an '&'; the lowercased letter after it must not already be used, so
        // every Alt letter is unique across the bar.
        const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << a->text().toStdString();
        EXPECT_FALSE(letters.contains(a->text().at(amp + 1).toLower())) << a->text().toStdString();
        letters.insert(a->text().at(amp + 1).toLower());
        if (a->text().remove(QLatin1Char('&')) == QLatin1String("Contratti"))
            contratti = a->menu();
    }
    ASSERT_TRUE(contratti);
    QAction* pronta = contratti->findChild<QAction*>(QStringLiteral("UIPRONTA"));
    QAction* manca = contratti->findChild<QAction*>(QStringLiteral("UIMANCA"));
    ASSERT_TRUE(pronta && manca);
    EXPECT_TRUE(pronta->isEnabled());
    EXPECT_FALSE(manca->isEnabled());
    EXPECT_EQ(manca->toolTip(), QStringLiteral("Funzione non ancora disponibile"));
    // Mnemonics are unique within the menu too: "F" goes to the first entry, so the second gets
    // the next free letter, "i".
    EXPECT_EQ(pronta->text(), QStringLiteral("&Finestra pronta"));
    EXPECT_EQ(manca->text(), QStringLiteral("F&inestra mancante"));

    // Tree: the same, and the filter keeps the matches' areas open.
    auto* tree = main.findChild<QTreeWidget*>(QStringLiteral("menuTree"));
    auto* filter = main.findChild<QLineEdit*>(QStringLiteral("menuFilter"));
    ASSERT_TRUE(tree && filter);
    // Finds a tree item by the choice code stored under `Qt::UserRole`, or null.
    const auto leaf = [tree](const QString& code) -> QTreeWidgetItem* {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == code)
                return *it;
        return nullptr;
    };
    ASSERT_TRUE(leaf(QStringLiteral("UIMANCA")));
    EXPECT_FALSE(leaf(QStringLiteral("UIMANCA"))->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(leaf(QStringLiteral("UIMANCA"))->toolTip(0), QStringLiteral("Funzione non ancora disponibile"));
    // The filter matches entry text and codes regardless of case: "mancante" keeps only UIMANCA
    // and opens its area, "uipronta" only UIPRONTA, and clearing shows all again.
    filter->setText(QStringLiteral("mancante"));
    EXPECT_TRUE(leaf(QStringLiteral("UIPRONTA"))->isHidden());
    EXPECT_FALSE(leaf(QStringLiteral("UIMANCA"))->isHidden());
    EXPECT_TRUE(leaf(QStringLiteral("UIMANCA"))->parent()->isExpanded());
    filter->setText(QStringLiteral("uipronta"));
    EXPECT_FALSE(leaf(QStringLiteral("UIPRONTA"))->isHidden());
    EXPECT_TRUE(leaf(QStringLiteral("UIMANCA"))->isHidden());
    filter->clear();
    EXPECT_FALSE(leaf(QStringLiteral("UIMANCA"))->isHidden());

    // The choice box runs what is typed through the menu runner, code in capitals.
    QLineEdit* box = main.choiceBox();
    ASSERT_TRUE(box);
    // The box trims the text and upper-cases it, keeping parameters, so " uipronta;7" runs as
    // "UIPRONTA;7". "xyz" also reaches the module; since it is unknown, only "Scelta inesistente:
    // XYZ" is shown.
    box->setText(QStringLiteral(" uipronta;7"));
    QMetaObject::invokeMethod(box, "returnPressed");
    box->setText(QStringLiteral("xyz"));
    QMetaObject::invokeMethod(box, "returnPressed");
    EXPECT_EQ(module.ran, (QStringList{QStringLiteral("UIPRONTA;7"), QStringLiteral("XYZ")}));
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Scelta inesistente: XYZ")});
    EXPECT_TRUE(box->completer());
    setModuleEntry(nullptr);
}

TEST_F(ScreenlessTest, ADialogRunsModallyUntilItsControllerIsDone) {
    test::TestDialogController dialog;
    // A zero timer fires inside the modal loop `execDialog` starts. It fills Nome and runs
    // Conferma, which ends the loop, so `execDialog` returns true and the value is kept.
    QTimer::singleShot(0, [&dialog] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_TRUE(box);
        auto* name = box->findChild<QLineEdit*>(QStringLiteral("Nome"));
        ASSERT_TRUE(name);
        name->setText(QStringLiteral("Giulia"));
        name->setModified(true);
        box->findChild<WindowView*>()->runAction(QStringLiteral("Conferma"));
    });
    EXPECT_TRUE(execDialog(dialog));
    EXPECT_EQ(dialog.value(QStringLiteral("Nome")).toString(), QStringLiteral("Giulia"));
}

TEST_F(ScreenlessTest, KMessageDialogsAnswerWithTheHostsNumbers) {
    DialogPrompter dialogs;
    // Schedules a click on the button with this text in any open message box; the zero timer runs
    // once the box's own loop is running, so `message` returns the code of that button.
    const auto clickLater = [](const QString& text) {
        QTimer::singleShot(0, [text] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w)) {
                    for (QAbstractButton* b : box->buttons())
                        if (b->text() == text)
                            b->click();
                }
            }
        });
    };
    clickLater(QStringLiteral("Sì"));
    EXPECT_EQ(
        dialogs.message({QStringLiteral("Continuare?"), MsgType::Confirmation, MsgButtons::YesNo}),
        mrYes);
    clickLater(QStringLiteral("No"));
    EXPECT_EQ(
        dialogs.message({QStringLiteral("Continuare?"), MsgType::Confirmation, MsgButtons::YesNo}),
        mrNo);
    clickLater(QStringLiteral("Annulla"));
    EXPECT_EQ(dialogs.message(
                  {QStringLiteral("Salvare?"), MsgType::Confirmation, MsgButtons::YesNoCancel}),
              mrCancel);
    clickLater(QStringLiteral("OK"));
    EXPECT_EQ(dialogs.message({QStringLiteral("Fatto"), MsgType::Information, MsgButtons::Ok}),
              mrOk);
}

} // namespace
