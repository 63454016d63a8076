/*
 * Tests of the window shell and the pieces a menu choice passes through. HeadlessShell keeps one
 * window per WindowVariable: it brings an open window forward, clears the variable on close, and
 * tells a listener about each event. runChoice offers a code to the installed ModuleEntry first,
 * then to the WindowRegistry, and classes the outcome. menuEntries merges the module's choices
 * with the registry. Later tests drive controllers directly: finding actions, batch runs and their
 * RunLog, paged selection, dialog confirmation and the dialog presenter. Messages go to the
 * fixture's ScriptedPrompter, so tests check what would have been shown.
 */
#include "host/kmessage.h"
#include "host/window/dialogcontroller.h"
#include "host/window/headlessshell.h"
#include "host/window/menucatalog.h"
#include "platform/error.h"
#include "printers.h"
#include "testwindows.h"

#include <gtest/gtest.h>

using namespace arv;

namespace {

class ShellTest : public ::testing::Test {
protected:
    // The prompter is installed process-wide, so every message raised during a test lands in
    // m_prompter.texts() instead of waiting for a user.
    void SetUp() override { setCurrentPrompter(&m_prompter); }
    // Both hooks are global. Tests install module entries that live on their own stack, and
    // leaving one set would hand the next test a dangling pointer.
    void TearDown() override {
        setModuleEntry(nullptr);
        setCurrentPrompter(nullptr);
    }
    // The factory makes a fresh C on each call, and the caption is "Finestra " plus the name. For
    // example, windowClass<TestBatchController>("TFProva") gives "Finestra TFProva", as checked at
    // 41.
    template <class C> static WindowClass windowClass(const QString& name) {
        return WindowClass{name, QStringLiteral("Finestra %1").arg(name),
                           [] { return std::unique_ptr<WindowController>(std::make_unique<C>()); }};
    }
    ScriptedPrompter m_prompter;
};

TEST_F(ShellTest, OneWindowPerVariableBroughtForwardWhileOpenAndClearedOnClose) {
    HeadlessShell shell;
    QStringList events;
    // Each event is recorded as "<enum value> <class name>". The expected list at 58 shows 0 on
    // opening, 1 when an open window is brought forward, and 2 on closing.
    shell.setListener([&](HeadlessShell::Event e, WindowController& w) {
        events << QStringLiteral("%1 %2").arg(static_cast<int>(e)).arg(w.className());
    });
    WindowVariable variable;
    const WindowClass cls = windowClass<test::TestBatchController>(QStringLiteral("TFProva"));
    ASSERT_TRUE(shell.CreaFinestraProt(cls, variable, OpenMode::Document));
    ASSERT_TRUE(variable);
    WindowController* first = variable.data();
    EXPECT_EQ(first->caption(), QStringLiteral("Finestra TFProva"));
    EXPECT_EQ(first->mode(), OpenMode::Document);

    WindowVariable other;
    ASSERT_TRUE(
        shell.CreaFinestraProt(windowClass<test::TestDialogController>(QStringLiteral("TFAltro")),
                               other, OpenMode::Table));
    EXPECT_EQ(shell.current(), other.data());
    // A second call with the same, still set variable builds nothing. The variable keeps the first
    // controller, which becomes current again, so windows() stays at 2.
    ASSERT_TRUE(shell.CreaFinestraProt(cls, variable, OpenMode::Document));
    EXPECT_EQ(variable.data(), first);
    EXPECT_EQ(shell.current(), first);
    EXPECT_EQ(shell.windows().size(), 2);

    // Closing nulls the variable, so the call at 56 builds a new window and reports event 0 once
    // more.
    ASSERT_TRUE(shell.close(first));
    EXPECT_TRUE(variable.isNull());
    ASSERT_TRUE(shell.CreaFinestraProt(cls, variable, OpenMode::Document));
    EXPECT_TRUE(variable);
    EXPECT_EQ(events, (QStringList{QStringLiteral("0 TFProva"), QStringLiteral("0 TFAltro"),
                                   QStringLiteral("1 TFProva"), QStringLiteral("2 TFProva"),
                                   QStringLiteral("0 TFProva")}));
}

// Records every code it is offered and claims only those starting with "VESK". Anything else
// returns false and is left to the host.
class TakesSome : public ModuleEntry {
public:
    bool EseguiScelta(WindowShell&, const QString& choice) override {
        seen << choice;
        return choice.startsWith(QLatin1String("VESK"));
    }
    QStringList seen;
};

TEST_F(ShellTest, TheMenuRunnerOffersTheModuleFirstThenHostWindows) {
    WindowRegistry::instance().add(
        QStringLiteral("HOSTPROVA"),
        windowClass<test::TestPagesController>(QStringLiteral("TFHostProva")), OpenMode::Document,
        QStringLiteral("Servizi"));
    HeadlessShell shell;
    // With no module installed, a registered code opens its host window directly.
    EXPECT_EQ(runChoice(shell, QStringLiteral("HOSTPROVA")), ChoiceOutcome::HostWindow);
    EXPECT_EQ(shell.windows().size(), 1);
    EXPECT_EQ(shell.current()->code(), QStringLiteral("HOSTPROVA"));

    // Without a module nothing knows the code.
    EXPECT_EQ(runChoice(shell, QStringLiteral("VESK0009F")), ChoiceOutcome::Unknown);
    // An unknown code is reported as "Scelta inesistente: " followed by the code.
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Scelta inesistente: VESK0009F")});

    TakesSome module;
    setModuleEntry(&module);
    // One leading underscore is removed before the module sees the code, as module.seen shows.
    // "_VESK..." arrives as "VESK...", while "__HOSTPROVA" arrives as "_HOSTPROVA", which neither
    // the module nor the registry knows.
    EXPECT_EQ(runChoice(shell, QStringLiteral("_VESKVIEWCONTRATTILETTURA")), ChoiceOutcome::Module);
    EXPECT_EQ(runChoice(shell, QStringLiteral("__HOSTPROVA")), ChoiceOutcome::Unknown);
    // The module declines this code, so the registry's window is used. That window is already
    // open, so the count stays at 1 (94).
    EXPECT_EQ(runChoice(shell, QStringLiteral("HOSTPROVA")), ChoiceOutcome::HostWindow);
    EXPECT_EQ(module.seen,
              (QStringList{QStringLiteral("VESKVIEWCONTRATTILETTURA"), QStringLiteral("_HOSTPROVA"),
                           QStringLiteral("HOSTPROVA")}));
    EXPECT_EQ(shell.windows().size(), 1);

    // A module that fails has its say; the host's own windows still open.
    class Failing : public ModuleEntry {
    public:
        bool EseguiScelta(WindowShell&, const QString&) override {
            throw UserError(QStringLiteral("Aggiornamento del database non riuscito"));
        }
    } failing;
    setModuleEntry(&failing);
    m_prompter.clear();
    // A UserError thrown by the module gives Refused and shows its text.
    EXPECT_EQ(runChoice(shell, QStringLiteral("VESK0009F")), ChoiceOutcome::Refused);
    // The host code is still offered to the module first, so the module throws again and the
    // message appears twice at 107. The registered window opens anyway.
    EXPECT_EQ(runChoice(shell, QStringLiteral("HOSTPROVA")), ChoiceOutcome::HostWindow);
    EXPECT_EQ(m_prompter.texts(),
              (QStringList{QStringLiteral("Aggiornamento del database non riuscito"),
                           QStringLiteral("Aggiornamento del database non riuscito")}));
}

/// A module with a small choice table: one code whose window is registered, one whose window is
/// not, one marked not built although its class exists, and one outside the menu.
class SmallModule : public ModuleEntry {
public:
    // Declines unknown codes and PROVA5. Any other PROVA code is claimed after an Information
    // message with notAvailableText, so PROVA2 comes back as Module at 162.
    bool EseguiScelta(WindowShell&, const QString& choice) override {
        // PROVA5 is the module's code for a window the host has not: it lets it go.
        if (!knowsChoice(choice) || choice == QLatin1String("PROVA5"))
            return false;
        KMessage(notAvailableText(), MsgType::Information);
        return true;
    }
    // PROVA2 (position 20) is listed before PROVA1 (10), yet the menu at 154 puts PROVA1 first, so
    // entries sort by position. PROVA2's class TFManca is never registered and comes out built 0.
    // PROVA3 has a registered class but its last field is true, and it also shows 0. PROVA4 has no
    // area.
    QList<ModuleChoice> choices() const override {
        return {{QStringLiteral("PROVA2"), QStringLiteral("Seconda"), QStringLiteral("Tabelle"), 20,
                 QStringLiteral("TFManca"), false},
                {QStringLiteral("PROVA1"), QStringLiteral("Prima & ultima"),
                 QStringLiteral("Tabelle"), 10, QStringLiteral("TFMenuPronta"), false},
                {QStringLiteral("PROVA3"), QStringLiteral("Terza"), QStringLiteral("Contratti"), 30,
                 QStringLiteral("TFMenuPronta"), true},
                {QStringLiteral("PROVA4"), QStringLiteral("Fuori menu"), QString(), 0,
                 QStringLiteral("TFMenuPronta"), false}};
    }
    // Any PROVA prefix counts as known, even PROVA5, which is in no choice table. Because
    // EseguiScelta declines it, runChoice reports NotAvailable rather than Unknown (164).
    bool knowsChoice(const QString& choice) const override {
        return choice.startsWith(QLatin1String("PROVA"));
    }
};

TEST_F(ShellTest, TheMenuComesFromTheModulesChoicesAndTheRegistry) {
    WindowRegistry& registry = WindowRegistry::instance();
    // registerClass makes TFMenuPronta known by class name only. add also gives HOSTMENU a code, a
    // mode and the "Tabelle" area.
    registry.registerClass(windowClass<test::TestDialogController>(QStringLiteral("TFMenuPronta")));
    registry.add(QStringLiteral("HOSTMENU"),
                 windowClass<test::TestPagesController>(QStringLiteral("TFHostMenu")),
                 OpenMode::Table, QStringLiteral("Tabelle"));
    SmallModule module;
    setModuleEntry(&module);

    QStringList seen;
    // The registry is a singleton that keeps entries from earlier tests, such as HOSTPROVA, so
    // only this test's codes are compared.
    for (const MenuEntry& e : menuEntries())
        if (e.code.startsWith(QLatin1String("PROVA")) || e.code == QLatin1String("HOSTMENU"))
            seen << QStringLiteral("%1 %2 %3")
                        .arg(e.area, e.code, e.built ? QStringLiteral("1") : QStringLiteral("0"));
    // Areas in the bar's order, the module's entries by position, then the host's; the code
    // outside the menu last.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Contratti PROVA3 0"),
                                 QStringLiteral("Tabelle PROVA1 1"), QStringLiteral("Tabelle PROVA2 0"),
                                 QStringLiteral("Tabelle HOSTMENU 1"), QStringLiteral(" PROVA4 1")}));
    // The main menu leaves out entries without an area, such as PROVA4.
    for (const MenuEntry& e : mainMenuEntries())
        EXPECT_FALSE(e.area.isEmpty()) << e.code.toStdString();

    // A code known nowhere is told apart from one not built yet.
    HeadlessShell shell;
    EXPECT_EQ(runChoice(shell, QStringLiteral("PROVA2")), ChoiceOutcome::Module);
    // Only "XYZ" appears in the message, and choiceExists("HOSTMENU;3") holds at 169, so the part
    // after ';' is ignored when a code is looked up.
    EXPECT_EQ(runChoice(shell, QStringLiteral("XYZ;12")), ChoiceOutcome::Unknown);
    EXPECT_EQ(runChoice(shell, QStringLiteral("PROVA5")), ChoiceOutcome::NotAvailable);
    EXPECT_EQ(m_prompter.texts(), (QStringList{notAvailableText(),
                                               QStringLiteral("Scelta inesistente: XYZ"),
                                               notAvailableText()}));
    // Index 2 is the shell's own message for PROVA5. Like the module's message at index 0, it has
    // the Information type.
    EXPECT_EQ(m_prompter.shown().at(2).request.type, MsgType::Information);
    EXPECT_TRUE(choiceExists(QStringLiteral("HOSTMENU;3")));
    EXPECT_FALSE(choiceExists(QStringLiteral("HOSTMENUX")));
}

// Each label gets the first letter not yet taken, case-insensitively. "File" takes F and
// "Fatturazione" takes a. "Fa" finds both taken and gets none. "A & B" finds A taken, doubles the
// literal '&' and marks B. "--" is left as it is.
TEST(MenuTextTest, AltLettersAreUniqueAndTypedChoicesNormalised) {
    const QStringList marked =
        withMnemonics({QStringLiteral("File"), QStringLiteral("Fatturazione"),
                       QStringLiteral("Fa"), QStringLiteral("A & B"), QStringLiteral("--")});
    EXPECT_EQ(marked, (QStringList{QStringLiteral("&File"), QStringLiteral("F&atturazione"),
                                   QStringLiteral("Fa"), QStringLiteral("A && &B"),
                                   QStringLiteral("--")}));
    struct Case {
        const char* typed;
        const char* choice;
    };
    // normalizedChoice trims spaces and upper-cases the code, but keeps the text after ';' as
    // typed ("Conto.Uno"). An empty string stays empty.
    for (const Case& c : {Case{"  vesk0002f ", "VESK0002F"}, Case{"vesk0200f;Conto.Uno", "VESK0200F;Conto.Uno"},
                          Case{"_veskagenda", "_VESKAGENDA"}, Case{"", ""}})
        EXPECT_EQ(normalizedChoice(QString::fromLatin1(c.typed)), QString::fromLatin1(c.choice));
}

/// A batch whose button shows another caption than its action's name.
class CaptionedBatch : public test::TestBatchController {
public:
    // The action's name is "Genera", while its caption "&Avvia generazione" carries an Alt marker.
    // The handler does nothing, so only the lookup is tested.
    CaptionedBatch() {
        addAction({QStringLiteral("Genera"), QStringLiteral("&Avvia generazione"),
                   QStringLiteral("run")},
                  [] {});
    }
};

// findAction matches either the name or the caption, ignoring case, the '&' marker and a "bt"
// prefix. A single word of the caption ("Avvia") finds nothing.
TEST_F(ShellTest, AnActionIsFoundByNameOrByItsButtonsCaption) {
    CaptionedBatch batch;
    for (const char* name : {"Genera", "genera", "btGenera", "&Avvia generazione",
                             "avvia generazione", "btAvvia generazione"}) {
        const ActionDef* a = batch.findAction(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        EXPECT_EQ(a->name, QStringLiteral("Genera")) << name;
    }
    EXPECT_FALSE(batch.findAction(QStringLiteral("Avvia")));
    EXPECT_TRUE(batch.trigger(QStringLiteral("Avvia generazione")));
}

// withValue replaces %1 only when the text contains it. Otherwise the text comes back unchanged.
TEST(MessageTextTest, AValueFillsOnlyAPlaceholderThatIsThere) {
    EXPECT_EQ(withValue(QStringLiteral("Codice già utilizzato!"), QStringLiteral("A1")),
              QStringLiteral("Codice già utilizzato!"));
    EXPECT_EQ(withValue(QStringLiteral("Il codice %1 è già presente"), QStringLiteral("A1")),
              QStringLiteral("Il codice A1 è già presente"));
}

// FlErrori makes item 3 a discarded item with an error line while the run goes on, so 4 items give
// results 1, 2 and 4. FlEccezione stops the run at item 2 after one result. In the cancel case,
// item 3 is still recorded before the stop is seen.
TEST_F(ShellTest, ABatchReportsResultsAndErrorsAndStops) {
    struct Case {
        const char* numero;
        bool errori;
        bool eccezione;
        bool cancelAtSecond;
        const char* results; ///< lines joined by "|"
        const char* errors;
    };
    const QList<Case> cases = {
        {"3", false, false, false, "Elemento 1|Elemento 2|Elemento 3", ""},
        {"4", true, false, false, "Elemento 1|Elemento 2|Elemento 4", "Elemento 3 scartato"},
        {"4", false, true, false, "Elemento 1", "Errore grave all'elemento 2"},
        {"5", false, false, true, "Elemento 1|Elemento 2|Elemento 3",
         "Elaborazione interrotta dall'utente"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numero);
        test::TestBatchController w;
        w.setText(QStringLiteral("Numero"), QString::fromLatin1(c.numero));
        w.setValue(QStringLiteral("FlErrori"), c.errori ? 1 : 0);
        w.setValue(QStringLiteral("FlEccezione"), c.eccezione ? 1 : 0);
        // The listener receives (done, total) during the run. Triggering Interrompi from here
        // stands in for a click made while the batch works.
        w.runLog().setProgressListener([&](qint64 done, qint64) {
            // As the "Interrompi" button would, while the run goes.
            if (c.cancelAtSecond && done == 2) {
                EXPECT_TRUE(w.isActionEnabled(QStringLiteral("Interrompi")));
                w.trigger(QStringLiteral("Interrompi"));
            }
        });
        ASSERT_TRUE(w.trigger(QStringLiteral("Esegui")));
        EXPECT_EQ(w.runLog().results().join(u'|'), QString::fromUtf8(c.results));
        EXPECT_EQ(w.runLog().errors().join(u'|'), QString::fromUtf8(c.errors));
        // A run counts as failed exactly when an error line was logged. *c.errors != 0 tests
        // whether the expected error text is non-empty.
        EXPECT_EQ(w.lastRunFailed(), *c.errors != 0);
        EXPECT_FALSE(w.isRunning());
    }

    // An empty Numero gives the mandatory-field message, which names the field "Elementi". A value
    // of 101 breaks the limit of 100. Neither attempt starts a run.
    test::TestBatchController refused;
    EXPECT_FALSE(refused.trigger(QStringLiteral("Esegui")));
    refused.setText(QStringLiteral("Numero"), QStringLiteral("101"));
    EXPECT_FALSE(refused.trigger(QStringLiteral("Esegui")));
    EXPECT_EQ(m_prompter.texts(),
              (QStringList{QStringLiteral("Il campo \"Elementi\" è obbligatorio"),
                           QStringLiteral("Al massimo 100 elementi")}));
    EXPECT_FALSE(refused.hasRun());
}

// Esegui is disabled on the first page. Avanti builds one row per item, and Descrizione is
// read-only, so writing it throws. Unticking row 1 (Elemento 2) leaves items 1 and 3 for the run.
TEST_F(ShellTest, TheSecondPageRunsOnTheSelectedItems) {
    test::TestPagesController w;
    EXPECT_FALSE(w.isActionEnabled(QStringLiteral("Esegui")));
    w.setText(QStringLiteral("Numero"), QStringLiteral("3"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Avanti")));
    EXPECT_EQ(w.currentPage(), 1);
    ASSERT_EQ(w.rowCount(), 3);
    ASSERT_TRUE(w.selectRow(1));
    EXPECT_THROW(w.setRowText(QStringLiteral("Descrizione"), QStringLiteral("x")), UserError);
    w.setRowText(QStringLiteral("FlSeleziona"), QStringLiteral("no"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Esegui")));
    EXPECT_EQ(w.runLog().results(),
              (QStringList{QStringLiteral("Elemento 1"), QStringLiteral("Elemento 3")}));
    ASSERT_TRUE(w.trigger(QStringLiteral("Indietro")));
    EXPECT_EQ(w.currentPage(), 0);
}

// Conferma fails while Nome is empty or "nessuno". closeRequested leaves an unaccepted dialog
// open, with the variable still set. Once the dialog is accepted, the same request closes it and
// nulls the variable.
TEST_F(ShellTest, ADialogClosesOnlyWhenConfirmedOrCancelled) {
    HeadlessShell shell;
    WindowVariable variable;
    ASSERT_TRUE(
        shell.CreaFinestraProt(windowClass<test::TestDialogController>(QStringLiteral("TFDlg")),
                               variable, OpenMode::Document));
    auto* dialog = static_cast<TfdlgBase*>(variable.data());
    EXPECT_FALSE(dialog->trigger(QStringLiteral("Conferma")));
    dialog->setText(QStringLiteral("Nome"), QStringLiteral("nessuno"));
    EXPECT_FALSE(dialog->trigger(QStringLiteral("Conferma")));
    shell.closeRequested();
    ASSERT_TRUE(variable);
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Nome non ammesso"));
    dialog->setText(QStringLiteral("Nome"), QStringLiteral("Giulia"));
    ASSERT_TRUE(dialog->trigger(QStringLiteral("Conferma")));
    EXPECT_TRUE(dialog->accepted());
    shell.closeRequested();
    EXPECT_TRUE(variable.isNull());

    test::TestPrintController print;
    print.setText(QStringLiteral("DataDa"), QStringLiteral("31/12/2026"));
    print.setText(QStringLiteral("DataA"), QStringLiteral("01/01/2026"));
    // A start date after the end date makes Stampa fail with a message instead of printing.
    EXPECT_FALSE(print.trigger(QStringLiteral("Stampa")));
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("La data finale precede quella iniziale"));
}

// Four items total € 102,00. Unticking row 0 leaves € 91,50, so that row is worth € 10,50, and row
// 3 alone is worth € 40,50. A count of one uses the singular wording.
TEST_F(ShellTest, TheSelectionTicksAllOrNoneAndCountsTheTickedItemsAndTheirAmount) {
    test::TestPagesController w;
    // The row buttons work on the second page only, once it has items.
    EXPECT_FALSE(w.isActionEnabled(QStringLiteral("SelTutti")));
    w.setText(QStringLiteral("Numero"), QStringLiteral("4"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Avanti")));
    EXPECT_EQ(w.selectionSummary(), QStringLiteral("4 elementi selezionati, € 102,00"));
    ASSERT_TRUE(w.selectRow(0));
    w.setRowText(QStringLiteral("FlSeleziona"), QStringLiteral("no"));
    EXPECT_EQ(w.selectionSummary(), QStringLiteral("3 elementi selezionati, € 91,50"));
    ASSERT_TRUE(w.trigger(QStringLiteral("DeselTutti")));
    EXPECT_EQ(w.selectionSummary(), QStringLiteral("0 elementi selezionati, € 0,00"));
    ASSERT_TRUE(w.selectRow(3));
    w.setRowText(QStringLiteral("FlSeleziona"), QStringLiteral("sì"));
    EXPECT_EQ(w.selectionSummary(), QStringLiteral("1 elemento selezionato, € 40,50"));
    EXPECT_EQ(w.currentRow(), 3);
    ASSERT_TRUE(w.trigger(QStringLiteral("SelTutti")));
    ASSERT_TRUE(w.trigger(QStringLiteral("Esegui")));
    EXPECT_EQ(w.runLog().results().size(), 4);
}

/// A batch whose further step (mailing what a run made) is run from outside.
class FurtherBatch : public test::TestBatchController {
public:
    using TFDBChildPars::runFurther;
};

// runFurther runs a step on the same RunLog, so its results follow the run's. Interrompi is
// enabled during the step, and a stop sets cancelRequested and logs stoppedText as an error. The
// next step starts with the stop cleared, and a UserError it throws becomes an error line after
// its results.
TEST_F(ShellTest, AFurtherStepAddsToTheRunsPanesAndStopsWhenAsked) {
    FurtherBatch w;
    w.setText(QStringLiteral("Numero"), QStringLiteral("2"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Esegui")));
    bool running = false;
    w.runFurther([&](RunLog& log) {
        running = w.isRunning() && w.isActionEnabled(QStringLiteral("Interrompi"));
        log.result(QStringLiteral("Invio 1"));
        w.trigger(QStringLiteral("Interrompi"));
        if (!log.cancelRequested())
            log.result(QStringLiteral("Invio 2"));
    });
    EXPECT_TRUE(running);
    EXPECT_FALSE(w.isRunning());
    EXPECT_EQ(w.runLog().results(), (QStringList{QStringLiteral("Elemento 1"),
                                                  QStringLiteral("Elemento 2"),
                                                  QStringLiteral("Invio 1")}));
    EXPECT_EQ(w.runLog().errors(), QStringList{TFDBChildPars::stoppedText()});
    // A stop asked in one step does not stop the next one; a refusal is an error line.
    w.runFurther([](RunLog& log) {
        log.result(QStringLiteral("Invio 3"));
        throw UserError(QStringLiteral("Server di posta non raggiungibile"));
    });
    EXPECT_EQ(w.runLog().results().last(), QStringLiteral("Invio 3"));
    EXPECT_EQ(w.runLog().errors().last(), QStringLiteral("Server di posta non raggiungibile"));
}

TEST_F(ShellTest, ADialogAWindowOpensIsPresentedAndItsConfirmationRunsOnce) {
    // Without a presenter the dialog is confirmed as it stands.
    int confermati = 0;
    auto dialog = std::make_unique<test::TestDialogController>();
    dialog->setText(QStringLiteral("Nome"), QStringLiteral("Giulia"));
    // With no presenter installed, the confirmation callback runs right away and exactly once.
    presentaDialogo(std::move(dialog), [&](TfdlgBase&) { ++confermati; });
    EXPECT_EQ(confermati, 1);

    // A shell's presenter: the dialog is the current window until it closes.
    HeadlessShell shell;
    // The presenter confirms only when the dialog closes accepted. It then passes ownership to the
    // shell, so the dialog becomes the current window.
    presentatoreDialoghi() = [&](std::unique_ptr<TfdlgBase> d, DialogoConfermato fatto) {
        TfdlgBase* raw = d.get();
        QObject::connect(raw, &WindowController::closeRequested, raw, [raw, fatto] {
            if (raw->accepted())
                fatto(*raw);
        });
        shell.adopt(std::move(d));
    };
    QString nome;
    presentaDialogo(std::make_unique<test::TestDialogController>(), [&](TfdlgBase& d) {
        nome = d.value(QStringLiteral("Nome")).toString();
    });
    // The presenter is cleared straight away so that later tests confirm directly. The dialog
    // already adopted stays in the shell.
    presentatoreDialoghi() = nullptr;
    ASSERT_TRUE(shell.current());
    EXPECT_EQ(shell.current()->caption(), QStringLiteral("Dialogo di prova"));
    shell.current()->setText(QStringLiteral("Nome"), QStringLiteral("Marco"));
    ASSERT_TRUE(shell.current()->trigger(QStringLiteral("Conferma")));
    // Closing the accepted dialog fires the connected lambda, which fills nome. Afterwards the
    // shell has no current window.
    shell.closeRequested();
    EXPECT_EQ(nome, QStringLiteral("Marco"));
    EXPECT_EQ(shell.current(), nullptr);
}

} // namespace
