/*
 * Tests the choice dispatcher EseguiScelta and its helpers against FakeWindows, a host that writes
 * each open, follow-up, close, menu, popup and button request as one text line. Each test then
 * compares that log, and the prompts caught by m_prompter, with the expected sequence. ModuloTest
 * frees the module before and after every test, so a module created by one case cannot leak into
 * the next, and the suite runs once per database backend. Behaviours are switched on by writing
 * settings under the VESK section or by inserting rows into the company database. Tests that
 * register customisation classes unregister them again at their end.
 */
#include "support/modulecompany.h"

#include "core/configurazione.h"
#include "core/dbupdate.h"
#include "core/modulo.h"
#include "platform/sqlquery.h"

#include <QSet>

using namespace arv;
using arv::test::CompanyTest;

namespace {

/// Records what the dispatcher asked of the windows.
class FakeWindows : public WindowHost {
public:
    // Window classes that exist; while the set is empty hasWindow accepts every class, so only the
    // test about missing windows needs to fill it.
    QSet<QString> available;
    // Variables of the windows currently open: CreaFinestraProt adds to it and closeWindow removes
    // from it, and isOpen reads it, which is what lets the single-instance checks see an earlier
    // open.
    QSet<QString> open;
    QStringList log;
    // Value each followUp returns; a test sets it to false to reach the path where a failed
    // follow-up closes the window.
    bool followUpResult = true;

    bool hasWindow(const QString& c) const override { return available.isEmpty() || available.contains(c); }
    bool isOpen(const QString& v) const override { return open.contains(v); }
    // Always succeeds and marks the row's variable as open, so a second request for the same row
    // finds it open; the line holds class, caption and mode, for example open TFVeskViewContratti
    // "Gestione Contratti" 3.
    bool CreaFinestraProt(const ChoiceRow& row, const QString& caption) override {
        open.insert(row.variable);
        log << QStringLiteral("open %1 \"%2\" %3").arg(row.windowClass, caption).arg(row.mode);
        return true;
    }
    // Logs the call as variable.operation(arguments), each argument turned into text and joined by
    // commas, so FSVen0001f_vesk with InitForm and 0, 12, 0 becomes
    // FSVen0001f_vesk.InitForm(0,12,0).
    bool followUp(const QString& v, const FollowUpCall& call) override {
        QStringList args;
        for (const QVariant& a : call.arguments)
            args << a.toString();
        log << QStringLiteral("%1.%2(%3)").arg(v, call.operation, args.join(QLatin1Char(',')));
        return followUpResult;
    }
    void closeWindow(const QString& v) override {
        open.remove(v);
        log << QStringLiteral("close %1").arg(v);
    }
    void runMenu(const QString& m, const QString& c) override { log << QStringLiteral("menu %1 %2").arg(m, c); }
    bool openPopup(const QString& n) override {
        log << QStringLiteral("popup %1").arg(n);
        return true;
    }
    void addToolbarButton(const QString& caption, const QString& popup) override {
        log << QStringLiteral("button %1 -> %2").arg(caption, popup);
    }
};

class ModuloTest : public arv::test::ModuleCompanyTest {
protected:
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        // Frees any module left over, so moduloCreato starts false in every test.
        liberaModulo();
    }
    void TearDown() override {
        liberaModulo();
        ModuleCompanyTest::TearDown();
    }
    // Writes a setting of the VESK section in the host's configuration, for example section 01,
    // key FlDocImpianti.
    void set(const char* section, const char* key, const QString& value) {
        m_host->config().write(QStringLiteral("VESK"), QString::fromLatin1(section),
                               QString::fromLatin1(key), value);
    }
    void exec(const QString& sql) { m_host->db().exec(sql); }

    FakeWindows m_windows;
};

// Each case gives a choice, the value EseguiScelta must return and the exact log. The text after
// ';' reaches InitForm: 42 stays 42, while abc and 99999999999, too large for an int, become 0.
// The _S and _E suffixes pass 0 and 1, VESK0018D alone opens with no follow-up, and VESK0200F
// passes its key C00042 as text. A lower-case choice and an unknown code return false and log
// nothing.
TEST_P(ModuloTest, ChoicesOpenTheirWindowsWithTheirKeys) {
    const struct {
        const char* choice;
        bool result;
        QStringList log;
    } cases[] = {
        {"VESK0002F;42", true, {QStringLiteral("open TFVeskViewContratti \"Gestione Contratti\" 3"),
                                QStringLiteral("FVeskViewContratti.InitForm(42)")}},
        {"VESK0016F;abc", true, {QStringLiteral("open TFVeskViewGestioneInterventi \"Gestione Interventi\" 3"),
                                 QStringLiteral("FVeskViewGestioneInterventi.InitForm(0)")}},
        {"VESK0012F;99999999999", true, {QStringLiteral("open TFVeskViewGestioneImpianti \"Gestione Impianti\" 3"),
                                         QStringLiteral("FVeskViewGestioneImpianti.InitForm(0)")}},
        {"VESK0057D_S", true, {QStringLiteral("open Tfvesk0057d \"Elenco Contratti\" 3"),
                               QStringLiteral("fvesk0057d.InitForm(0)")}},
        {"VESK0057D_E", true, {QStringLiteral("open Tfvesk0057d \"Elenco Contratti\" 3"),
                               QStringLiteral("fvesk0057d.InitForm(1)")}},
        {"VESK0018D", true, {QStringLiteral("open TFvesk0018d \"Stampa Hit Parade\" 3")}},
        {"VESK0018D_C", true, {QStringLiteral("open TFvesk0018d \"Stampa Hit Parade\" 3"),
                               QStringLiteral("Fvesk0018d.InitForm(1)")}},
        {"VESK0200F;C00042", true, {QStringLiteral("open TFVesk0200f \"Domini\" 0"),
                                    QStringLiteral("FVesk0200f.InitForm(C00042)")}},
        {"VESKVIEWCONTRATTIGENERASCHEMID", true,
         {QStringLiteral("open TFVeskViewContrattiGeneraSchemi \"Generazione Schemi Manutenzione Mancanti\" 3"),
          QStringLiteral("FVeskViewContrattiGeneraSchemi.EseguiUI(1)")}},
        {"BBAS0153F", true, {QStringLiteral("open TFBBas0153f \"\" 0")}},
        {"VESK0005F", true, {QStringLiteral("open Tfvesk0005f \"Calendari Aziendali\" 0")}},
        {"vesk0002f", false, {}},
        {"VESK9999F", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        // Clearing the open windows between cases keeps an earlier open from turning the next case
        // into a single-instance warning.
        m_windows.log.clear();
        m_windows.open.clear();
        EXPECT_EQ(EseguiScelta(m_windows, QString::fromLatin1(c.choice)), c.result);
        EXPECT_EQ(m_windows.log, c.log);
    }
    // None of these choices may raise a prompt.
    EXPECT_TRUE(m_prompter.shown().isEmpty());
}

// A BNAV choice returns false before the module is created, while the unknown choice ZZZ also
// returns false but creates the module first.
TEST_P(ModuloTest, BnavCreatesNothingAndAnUnknownChoiceCreatesTheModule) {
    EXPECT_FALSE(EseguiScelta(m_windows, QStringLiteral("BNAV0001F")));
    EXPECT_FALSE(moduloCreato());
    EXPECT_FALSE(EseguiScelta(m_windows, QStringLiteral("ZZZ")));
    EXPECT_TRUE(moduloCreato());
}

// Opening VESK0002F a second time, even with another key, opens nothing, still returns true and
// shows the row's warning once.
TEST_P(ModuloTest, SingleInstanceRowsAnswerWithTheirMessage) {
    ASSERT_TRUE(EseguiScelta(m_windows, QStringLiteral("VESK0002F")));
    m_windows.log.clear();
    EXPECT_TRUE(EseguiScelta(m_windows, QStringLiteral("VESK0002F;7")));
    EXPECT_TRUE(m_windows.log.isEmpty());
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_EQ(m_prompter.shown()[0].request.text, QStringLiteral("Gestione contratti già attiva"));
    EXPECT_EQ(m_prompter.shown()[0].request.type, MsgType::Warning);

    // The two call windows share a message, with the error icon.
    ASSERT_TRUE(EseguiScelta(m_windows, QStringLiteral("VESK0071F")));
    // The second open of VESK0071F is answered with an error-type message instead of a warning.
    EXPECT_TRUE(EseguiScelta(m_windows, QStringLiteral("VESK0071F")));
    EXPECT_EQ(m_prompter.shown().last().request.text, QStringLiteral("Gestione manutenzione chiamate già attiva"));
    EXPECT_EQ(m_prompter.shown().last().request.type, MsgType::Error);
}

// With every follow-up failing, VESK0069F closes its window, and the last log line shows that
// VESK0002F does not.
TEST_P(ModuloTest, AFollowUpAnsweringFalseClosesItsWindowWhereTheRowSaysSo) {
    m_windows.followUpResult = false;
    EXPECT_TRUE(EseguiScelta(m_windows, QStringLiteral("VESK0069F;3")));
    EXPECT_EQ(m_windows.log.last(), QStringLiteral("close FVeskViewGestioneChiamate"));
    m_windows.log.clear();
    EXPECT_TRUE(EseguiScelta(m_windows, QStringLiteral("VESK0002F;3")));
    EXPECT_FALSE(m_windows.log.last().startsWith(QStringLiteral("close")));
}

// With FlDocImpianti at 0 the sales choice returns false and asks for no window; at 1 it opens,
// and the key 12 lands in the middle InitForm argument.
TEST_P(ModuloTest, SalesWindowsFollowFlDocImpianti) {
    set("01", "FlDocImpianti", QStringLiteral("0"));
    EXPECT_FALSE(EseguiScelta(m_windows, QStringLiteral("SVEN0001F_C;12")));
    EXPECT_TRUE(m_windows.log.isEmpty());
    set("01", "FlDocImpianti", QStringLiteral("1"));
    EXPECT_TRUE(EseguiScelta(m_windows, QStringLiteral("SVEN0001F_C;12")));
    EXPECT_EQ(m_windows.log.last(), QStringLiteral("FSVen0001f_vesk.InitForm(0,12,0)"));
    EXPECT_TRUE(EseguiScelta(m_windows, QStringLiteral("SACQ0008F;5")));
    EXPECT_EQ(m_windows.log.last(), QStringLiteral("FSAcq0008f_vesk.InitForm(1,5)"));
}

// Without a PAST_PreferenzeUtenti row giving the current user FlLetturaContratti = 1, the
// reading-list choice still returns true but opens nothing.
TEST_P(ModuloTest, TheReadingListOpensOnlyForAReaderOfContracts) {
    EXPECT_TRUE(EseguiScelta(m_windows, QStringLiteral("VESKVIEWCONTRATTILETTURA")));
    EXPECT_TRUE(m_windows.log.isEmpty());
    SqlQuery q(m_host->db(), QStringLiteral("INSERT INTO PAST_PreferenzeUtenti (IdUtente, FlLetturaContratti) "
                                            "VALUES (:u, 1)"));
    q.bind(QStringLiteral(":u"), m_host->user().IdUtente).exec();
    EXPECT_TRUE(EseguiScelta(m_windows, QStringLiteral("VESKVIEWCONTRATTILETTURA")));
    EXPECT_EQ(m_windows.log.last(), QStringLiteral("FVeskViewContrattiLettura.EseguiUI()"));
}

// Only Tfvesk0005f exists here, so VESK0002F's window is missing: the choice returns true, logs
// nothing and shows the not-yet-available message.
TEST_P(ModuloTest, AWindowNotBuiltYetIsAnnounced) {
    m_windows.available = {QStringLiteral("Tfvesk0005f")};
    EXPECT_TRUE(EseguiScelta(m_windows, QStringLiteral("VESK0002F")));
    EXPECT_TRUE(m_windows.log.isEmpty());
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Funzione non ancora disponibile")});
}

// Answers true only for VESK0002F; for any other choice it returns false, and the dispatcher goes
// on to its own table, as the VESK0012F call below shows.
struct TakeOver : TDMIVESKSCE {
    bool VESK_EseguiScelta(WindowHost&, const QString& choice) override {
        return choice == QLatin1String("VESK0002F");
    }
};

TEST_P(ModuloTest, ACustomisationTakesAChoiceOver) {
    // Registered under TDMIVESKSCE, so the dispatcher asks TakeOver first; it is unregistered at
    // the end so that later tests get the default class.
    XRegisterDMClass<TDMIVESKSCE, TakeOver>(QStringLiteral("TDMIVESKSCE"));
    EXPECT_TRUE(EseguiScelta(m_windows, QStringLiteral("VESK0002F")));
    EXPECT_TRUE(m_windows.log.isEmpty());
    EXPECT_TRUE(EseguiScelta(m_windows, QStringLiteral("VESK0012F")));
    EXPECT_FALSE(m_windows.log.isEmpty());
    ClassRegistry::instance().unregister(ClassRegistry::Space::DataModule, QStringLiteral("TDMIVESKSCE"));
}

// The operator's PAST_Tecnici row sets open-calls to 0 and contract expiries and guarantees to 1,
// while the company sets guarantees to 0 and the rest to 1. In the expected log, open calls get
// only a button, contract expiries get a button and their popup, guarantees get nothing and the
// reading list runs its menu.
TEST_P(ModuloTest, StartUpPopUpsNeedTheCompanyAndTheOperatorFlags) {
    SqlQuery q(m_host->db(), QStringLiteral("INSERT INTO PAST_Tecnici (IdTecnico, IdOperatore, FlPopUpScadContr, "
                                            "FlPopUpChiApe, FlPopUpScadGaranzie) VALUES ('T1', :u, 1, 0, 1)"));
    q.bind(QStringLiteral(":u"), m_host->user().IdUtente).exec();
    set("01", "FlPopUpScadContr", QStringLiteral("1"));
    set("01", "FlPopUpChiApe", QStringLiteral("1"));
    set("01", "FlPopUpScadGaranzie", QStringLiteral("0"));
    set("01", "FlPopUpContrattiLettura", QStringLiteral("1"));
    TDMIBase_vesk base;
    base.InitDatiDitta(m_windows, false);
    const QStringList expected = {
        QStringLiteral("button Lista chiamate aperte -> VESK_AproPopUpChiamate"),
        QStringLiteral("button Situazione Contratti in scadenza -> VESK_AproPopUpScadenzeContratti"),
        QStringLiteral("popup VESK_AproPopUpScadenzeContratti"),
        QStringLiteral("menu VESK _VESKVIEWCONTRATTILETTURA"),
    };
    EXPECT_EQ(m_windows.log, expected);
    m_windows.log.clear();
    // Called again with true, InitDatiDitta adds no buttons, popups or menus.
    base.InitDatiDitta(m_windows, true);
    EXPECT_TRUE(m_windows.log.isEmpty());
}

/// A customisation that shows its own list of open calls.
class PropriaListaChiamate : public TDMIVESK {
public:
    // Replaces only the open-calls popup with a differently named one; the expiry popup keeps the
    // base behaviour.
    bool VESK_AproPopUpChiamate(WindowHost& main) override {
        return main.openPopup(QStringLiteral("ListaChiamatePersonalizzata"));
    }
};

// apriPopUp goes through the registered TDMIVESK: the overridden name opens
// ListaChiamatePersonalizzata, and the other opens a popup under the name it was asked for.
TEST_P(ModuloTest, PopUpsOpenThroughTheServiceObject) {
    XRegisterDMClass<TDMIVESK, PropriaListaChiamate>(QStringLiteral("TDMIVESK"));
    apriPopUp(m_windows, QStringLiteral("VESK_AproPopUpChiamate"));
    apriPopUp(m_windows, QStringLiteral("VESK_AproPopUpScadenzeContratti"));
    EXPECT_EQ(m_windows.log, (QStringList{QStringLiteral("popup ListaChiamatePersonalizzata"),
                                          QStringLiteral("popup VESK_AproPopUpScadenzeContratti")}));
    ClassRegistry::instance().unregister(ClassRegistry::Space::DataModule, QStringLiteral("TDMIVESK"));
}

ARV_INSTANTIATE_BACKENDS(ModuloTest);

// choiceTable must hold 86 rows numbered 1 to 86 in order. choiceKey reads the int after the first
// ';', which may be negative, and gives 0 when there is none, when it is not a number, or when it
// is 2147483648, one past the int range. choiceText returns everything after the first ';', later
// semicolons included.
TEST(ChoiceTableTest, RowsInOrderAndKeys) {
    const auto& rows = choiceTable();
    ASSERT_EQ(rows.size(), 86);
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].numero, i + 1);
    const struct {
        const char* choice;
        int key;
        const char* text;
    } keys[] = {{"VESK0002F;42", 42, "42"}, {"VESK0002F", 0, ""}, {"VESK0002F;x1", 0, "x1"},
                {"VESK0002F;-7", -7, "-7"}, {"VESK0002F;2147483648", 0, "2147483648"},
                {"VESK0200F;C1;C2", 0, "C1;C2"}};
    for (const auto& k : keys) {
        EXPECT_EQ(choiceKey(QString::fromLatin1(k.choice)), k.key) << k.choice;
        EXPECT_EQ(choiceText(QString::fromLatin1(k.choice)), QString::fromLatin1(k.text)) << k.choice;
    }
}

TEST(ApriConnessioneTest, AnotherCompanyBesideThisOne) {
    QTemporaryDir parent;
    // Company B is created in the same parent folder as A, so PERS_ApriConnessione can reach it by
    // its code.
    Company::create(parent.filePath(QStringLiteral("b")), QStringLiteral("B"), QStringLiteral("Ditta B"));
    const Company a = Company::create(parent.filePath(QStringLiteral("a")), QStringLiteral("A"), {});
    auto host = Host::open(a, 1);
    ScriptedPrompter prompter;
    setCurrentPrompter(&prompter);
    // Brings A's database schema up to date before rows go into PAST_DitteCentr.
    TFVeskDMDBUpdate::ensureUpToDate(*host);
    host->db().exec(QStringLiteral("INSERT INTO PAST_DitteCentr (IdDitta, Utente, Password) "
                                   "VALUES ('B', 'u', 'p4ss')"));
    TDMIVESKDB db;
    // The PAST_DitteCentr row for B supplies the credentials, and the connection opened must reach
    // a database that has the HostDitta table.
    EXPECT_TRUE(db.PERS_ApriConnessione(QStringLiteral("B")));
    ASSERT_NE(db.KDBDativesk(), nullptr);
    EXPECT_TRUE(db.KDBDativesk()->tableExists(QStringLiteral("HostDitta")));
    // No PAST_DitteCentr row exists for Z, so opening fails and the missing-parameters warning is
    // the last prompt.
    EXPECT_FALSE(db.PERS_ApriConnessione(QStringLiteral("Z")));
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("Attenzione parametri di connessione non specificati !"));
    setCurrentPrompter(nullptr);
}

} // namespace
