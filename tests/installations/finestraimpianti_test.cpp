/*
 * Drives the installation window through its scripted triggers, once per database backend. It
 * checks automatic and typed numbering, the head rules for destinations, hidden inactive rows,
 * serial checks, delete refusals, the warranty label, other users' reservations, row copying and
 * the contract window's list of a customer's installations. The fixture seeds one customer, a
 * serial-managed article with two registered serials and a type numbered in series 2, then
 * overrides the module configuration, which TearDown restores. The helpers open the window,
 * optionally placed on a saved counter through the InitForm follow-up, and start a new
 * installation with one row. The prompter records every message shown and supplies the queued
 * answers to questions.
 */
#include "contracts/ui/finestracontratti.h"
#include "core/configurazione.h"
#include "core/numerazione.h"
#include "host/reservations.h"
#include "installations/impiantirepository.h"
#include "installations/impiantiservice.h"
#include "installations/ui/elencoimpianticontroller.h"
#include "installations/ui/finestraimpianti.h"
#include "host/dates.h"
#include "host/window/headlessshell.h"
#include "host/window/windowregistry.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "support/modulecompany.h"

#include <QDir>
#include <QFile>

using namespace arv;

namespace {

/// A customer with one destination, a serial-managed article and a type numbered in series 2.
class FinestraImpiantiTest : public arv::test::ModuleCompanyTest {
protected:
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        if (IsSkipped())
            return;
        // The module configuration is a global that every test shares, so a copy is kept here and
        // written back in TearDown; without it the flags set below would leak into later tests.
        m_salvata = VESK_CfgModulo;
        // The user's working date sets the numbering year and the warranty dates that the tests
        // compare against.
        m_oggi = m_host->user().DataLavoro;
        run("INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale) VALUES ('CL', 'C1', 'Rossi')");
        run("INSERT INTO Destinazioni (IdContoTp, IdConto, IdDestinazione, RagioneSociale) "
            "VALUES ('CL', 'C1', 1, 'Magazzino')");
        run("INSERT INTO Articoli (IdProdotto, DsProdotto1, IdUM1, FlGesMatricole) VALUES "
            "('A1', 'Fotocopiatrice', 'NR', 1)");
        // Both serials are in the register, so typing either of them never raises the
        // unknown-serial question that SN7 raises later.
        run("INSERT INTO MATMatricole (IdProdotto, IdMatricola) VALUES ('A1', 'SN1'), ('A1', 'SN2')");
        // Type FOT draws its numbers from series 2, which the first test reads back as the
        // window's Serie.
        run("INSERT INTO PAST_TipiImpianto (IdTipoImpianto, DsTipoImpianto, GiorniAvviso, "
            "SerieImpianto) VALUES ('FOT', 'Fotocopiatori', 30, 2)");
        VESK_CfgModulo.IdTipoImpianto = QStringLiteral("FOT");
        // With 1 the window proposes the next number of the series; the typed-number test switches
        // it to 0.
        VESK_CfgModulo.FlImpianti = 1;
        // With 0 every stored row is shown; the active-rows test sets it to 1 before reopening.
        VESK_CfgModulo.FlImpiantiAttivi = 0;
        VESK_CfgModulo.FlMatCollegata = TNVESK_CollMatricola::tnMatProduttore;
    }
    void TearDown() override {
        // Puts back the configuration copied in SetUp, before the base teardown runs.
        VESK_CfgModulo = m_salvata;
        ModuleCompanyTest::TearDown();
    }
    // Runs a raw statement on the fixture's connection and ignores any result.
    void run(const char* sql) { db().exec(QString::fromUtf8(sql)); }
    // Joins every text the prompter has shown since its last clear with '|', so one assertion can
    // search across several messages.
    QString mostrati() const { return m_prompter.texts().join(QLatin1Char('|')); }

    // Opens the installation window under form code VESK0012F, the same code the reservation test
    // books. With a nonzero counter it also asks InitForm to place the window on that saved
    // installation; a refused follow-up fails the test without stopping it.
    std::unique_ptr<TFVeskViewGestioneImpianti> apri(int k = 0) {
        auto w = std::make_unique<TFVeskViewGestioneImpianti>();
        w->setCode(QStringLiteral("VESK0012F"));
        w->load();
        if (k != 0) {
            EXPECT_TRUE(w->followUp(QStringLiteral("InitForm"), {k}));
        }
        return w;
    }
    /// A new installation of C1 with one row of A1 carrying `matricola`.
    void nuovo(TFVeskViewGestioneImpianti& w, const char* matricola = "") {
        // An ASSERT inside this helper only returns from the helper, so the calling test carries
        // on after a failed trigger.
        ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
        w.setValue(QStringLiteral("IdConto"), QStringLiteral("C1"));
        w.setValue(QStringLiteral("DsImpianto"), QStringLiteral("Ufficio"));
        ASSERT_TRUE(w.trigger(QStringLiteral("AggiungiRiga")));
        w.setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("A1"));
        // An empty string leaves the serial column as it was.
        if (*matricola)
            w.setRowValue(QStringLiteral("MatricolaProduttore"), QString::fromLatin1(matricola));
    }
    // Dereferences the head the repository reads; call it only with a counter that is known to
    // exist.
    QVariantMap testa(int k) { return *ImpiantiRepository(db()).testa(k); }

    TRVESK_ConfigurazioneModulo m_salvata;
    QDate m_oggi;
};

TEST_P(FinestraImpiantiTest, AutomaticNumbersMoveOnWhenTakenAndComeBackOnDelete) {
    auto w = apri();
    nuovo(*w, "SN1");
    // The series comes from the SerieImpianto of type FOT.
    EXPECT_EQ(w->value(QStringLiteral("Serie")).toInt(), 2);
    EXPECT_EQ(w->value(QStringLiteral("IdImpianto")).toString(), QStringLiteral("1"));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("Descrizione")).toString(), QStringLiteral("Fotocopiatrice"));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("DsCodProdotto")).toString(), QStringLiteral("A1"));
    // The first row of an installation takes order number 1024.
    EXPECT_EQ(w->rowValue(0, QStringLiteral("NumOrdine")).toInt(), 1024);
    // Another user saved number 1 meanwhile.
    SqlQuery q(db(), QStringLiteral("INSERT INTO PAST_ImpiantiT (Anno, Serie, IdImpianto) "
                                    "VALUES (:a, 2, '1')"));
    // Number 1 is taken for the current year in series 2 behind the window's back, so the save has
    // to move on to the next free number and announce it.
    q.bind(QStringLiteral(":a"), m_oggi.year()).exec();
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    EXPECT_EQ(w->value(QStringLiteral("IdImpianto")).toString(), QStringLiteral("2"));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Il numero assegnato a questo documento e': 2")))
        << mostrati().toStdString();
    // The counter must read 3 once 2 is taken; after the delete below it must read 2 again.
    EXPECT_EQ(NumerazioneDocumenti(db()).RecuperaNumDoc(200, m_oggi.year(), 2), 3);

    // Reopened by its counter, the row is there; the delete gives the number back.
    const int k = w->value(QStringLiteral("KImpiantiT")).toInt();
    // A second window opened by counter goes through the InitForm path rather than reusing the
    // window that saved.
    auto v = apri(k);
    ASSERT_EQ(v->rowCount(), 1);
    EXPECT_EQ(v->rowValue(0, QStringLiteral("MatricolaProduttore")).toString(), QStringLiteral("SN1"));
    // Elimina asks for confirmation, and the queued yes accepts it.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(v->trigger(QStringLiteral("Elimina"))) << mostrati().toStdString();
    // testa yields nothing once the head has been deleted.
    EXPECT_FALSE(ImpiantiRepository(db()).testa(k));
    EXPECT_EQ(NumerazioneDocumenti(db()).RecuperaNumDoc(200, m_oggi.year(), 2), 2);
}

TEST_P(FinestraImpiantiTest, ATypedNumberIsRequiredAndRefusedWhenTaken) {
    // With 0 no number is proposed: the field starts empty and a save with it empty is refused.
    VESK_CfgModulo.FlImpianti = 0;
    auto w = apri();
    nuovo(*w);
    EXPECT_TRUE(w->value(QStringLiteral("IdImpianto")).toString().isEmpty());
    EXPECT_FALSE(w->trigger(QStringLiteral("Salva")));
    w->setValue(QStringLiteral("IdImpianto"), QStringLiteral("ABC"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    // A second new installation given the same typed number must be refused with the repository's
    // message, and the window must stay in edit with its row.
    nuovo(*w);
    w->setValue(QStringLiteral("IdImpianto"), QStringLiteral("ABC"));
    // Clearing first leaves only the refusal in mostrati, so the equality below can hold.
    m_prompter.clear();
    EXPECT_FALSE(w->trigger(QStringLiteral("Salva")));
    EXPECT_EQ(mostrati(), ImpiantiRepository::testoNumeroEsistente());
    EXPECT_TRUE(w->isEditing());
    EXPECT_EQ(w->rowCount(), 1);
}

TEST_P(FinestraImpiantiTest, TheHeadRulesOfTheSaveSetTheDestination) {
    // Each case gives the typed kind and destination, the stored kind and destination, and whether
    // the typed address line survives in ConsegnaMerce.
    const struct {
        int tipo;
        int destinazione;
        int tipoSalvato;
        int destinazioneSalvata;
        bool indirizzo;
    } casi[] = {
        {0, 1, 0, 0, false}, // the customer's own address has no destination
        {1, 0, 0, 0, false}, // a destination kind without a destination is the own address
        {1, 1, 1, 1, false},
        {2, 1, 2, 0, true},  // a free address keeps its lines and no destination
    };
    for (const auto& c : casi) {
        // The trace label packs both inputs into one number; for example kind 2 with destination 1
        // shows as 21.
        SCOPED_TRACE(c.tipo * 10 + c.destinazione);
        auto w = apri();
        nuovo(*w);
        w->setValue(QStringLiteral("IdDestinazione"), c.destinazione);
        w->setValue(QStringLiteral("FlTipoDest"), c.tipo);
        // The address is typed in every case; only kind 2 is expected to keep it.
        w->setValue(QStringLiteral("DestIndirizzo"), QStringLiteral("Via Roma 1"));
        ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
        const QVariantMap t = testa(w->value(QStringLiteral("KImpiantiT")).toInt());
        EXPECT_EQ(t.value(QStringLiteral("FlTipoDest")).toInt(), c.tipoSalvato);
        EXPECT_EQ(t.value(QStringLiteral("IdDestinazione")).toInt(), c.destinazioneSalvata);
        // The stored address is key=value text with CRLF line ends, so the check looks for the
        // whole line.
        EXPECT_EQ(t.value(QStringLiteral("ConsegnaMerce")).toString().contains(
                      QStringLiteral("Indirizzo=Via Roma 1\r\n")),
                  c.indirizzo);
        // Each row must carry the same destination that was saved on the head.
        const auto righe = ImpiantiRepository(db()).righe(t.value(QStringLiteral("KImpiantiT")).toInt());
        ASSERT_EQ(righe.size(), 1);
        EXPECT_EQ(righe[0].value(QStringLiteral("IdDestinazione")).toInt(), c.destinazioneSalvata);
    }
    // A destination the customer does not have is refused as it is typed.
    auto w = apri();
    nuovo(*w);
    // C1 has no destination 7, so the value is refused with a UserError as soon as it is set, not
    // at save.
    EXPECT_THROW(w->setValue(QStringLiteral("IdDestinazione"), 7), UserError);
}

TEST_P(FinestraImpiantiTest, OnlyActiveRowsAreEditedAndTheOthersStayUntouched) {
    auto w = apri();
    nuovo(*w);
    ASSERT_TRUE(w->trigger(QStringLiteral("AggiungiRiga")));
    w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("A1"));
    // The second row is dated obsolete as of yesterday, so it is hidden once FlImpiantiAttivi is
    // 1.
    w->setRowValue(QStringLiteral("Descrizione"), QStringLiteral("Dismessa"));
    w->setRowValue(QStringLiteral("DataObsolescenza"), m_oggi.addDays(-1));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const int k = w->value(QStringLiteral("KImpiantiT")).toInt();

    // The switch is made before reopening, so the reopened window shows only the first row.
    VESK_CfgModulo.FlImpiantiAttivi = 1;
    auto v = apri(k);
    ASSERT_EQ(v->rowCount(), 1);
    ASSERT_TRUE(v->trigger(QStringLiteral("Modifica")));
    v->setValue(QStringLiteral("DsImpianto"), QStringLiteral("Ufficio 2"));
    ASSERT_TRUE(v->trigger(QStringLiteral("AggiungiRiga")));
    // Numbered above every stored row, the hidden one included.
    EXPECT_EQ(v->rowValue(1, QStringLiteral("NumOrdine")).toInt(), 3072);
    v->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("A1"));
    ASSERT_TRUE(v->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const auto righe = ImpiantiRepository(db()).righe(k);
    // Saving the visible rows must not drop the hidden row: there are three rows in all, and the
    // obsolete one keeps its description and date.
    ASSERT_EQ(righe.size(), 3);
    EXPECT_EQ(righe[1].value(QStringLiteral("Descrizione")).toString(), QStringLiteral("Dismessa"));
    EXPECT_EQ(righe[1].value(QStringLiteral("DataObsolescenza")).toDate(), m_oggi.addDays(-1));
}

TEST_P(FinestraImpiantiTest, ASerialHeldByAnotherInstallationIsRefused) {
    auto w = apri();
    nuovo(*w, "SN1");
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    // The installation itself does not count: its serial is typed again.
    ASSERT_TRUE(w->trigger(QStringLiteral("Modifica")));
    // Going through SN2 first makes setting SN1 a real change, so the check runs again while this
    // installation holds SN1.
    w->setRowValue(QStringLiteral("MatricolaProduttore"), QStringLiteral("SN2"));
    w->setRowValue(QStringLiteral("MatricolaProduttore"), QStringLiteral("SN1"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();

    auto v = apri();
    ASSERT_TRUE(v->trigger(QStringLiteral("Nuovo")));
    v->setValue(QStringLiteral("IdConto"), QStringLiteral("C1"));
    ASSERT_TRUE(v->trigger(QStringLiteral("AggiungiRiga")));
    v->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("A1"));
    m_prompter.clear();
    // Answering no throws SilentAbort and leaves the serial empty, as the next two checks show.
    m_prompter.queueAnswer(QStringLiteral("no"));
    EXPECT_THROW(v->setRowValue(QStringLiteral("MatricolaProduttore"), QStringLiteral("SN1")),
                 SilentAbort);
    EXPECT_EQ(mostrati(), QStringLiteral("Articolo/Matricola già presente su altri Impianti continuo ?"));
    EXPECT_TRUE(v->rowValue(0, QStringLiteral("MatricolaProduttore")).toString().isEmpty());
    // A serial the register does not know is asked about first.
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("no"));
    EXPECT_THROW(v->setRowValue(QStringLiteral("MatricolaProduttore"), QStringLiteral("SN7")),
                 SilentAbort);
    // SN2 is registered and free, because the first installation went back to SN1, so it is
    // accepted without any question.
    v->setRowValue(QStringLiteral("MatricolaProduttore"), QStringLiteral("SN2"));
}

TEST_P(FinestraImpiantiTest, DeleteIsRefusedWhileAnInterventionRefersToTheInstallation) {
    auto w = apri();
    nuovo(*w);
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const int k = w->value(QStringLiteral("KImpiantiT")).toInt();
    SqlQuery i(db(), QStringLiteral("INSERT INTO PAST_InterventiT (Anno, IdIntervento, KImpiantiT) "
                                    "VALUES (2026, '1', :k)"));
    // A single intervention that points at the counter is enough to block the delete.
    i.bind(QStringLiteral(":k"), k).exec();
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("yes"));
    // The trigger's result is not checked; the test checks the message and the head that survives.
    w->trigger(QStringLiteral("Elimina"));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Attenzione. Impianto movimento su interventi !")))
        << mostrati().toStdString();
    EXPECT_TRUE(ImpiantiRepository(db()).testa(k));
}

TEST_P(FinestraImpiantiTest, TheWarrantyLabelFollowsTheCurrentRow) {
    auto w = apri();
    nuovo(*w);
    // A new row has no warranty end date.
    EXPECT_EQ(w->value(QStringLiteral("_Garanzia")).toString(), QStringLiteral("[ Prodotto non in garanzia ]"));
    // An end date ten days ahead turns the label to expiring.
    w->setRowValue(QStringLiteral("DataScGaranzia"), m_oggi.addDays(10));
    EXPECT_EQ(w->value(QStringLiteral("_Garanzia")).toString(),
              QStringLiteral("[ Garanzia prodotto in scadenza ]"));
    // The label follows the current row: it resets on the new row and comes back when row 0 is
    // selected again.
    ASSERT_TRUE(w->trigger(QStringLiteral("AggiungiRiga")));
    EXPECT_EQ(w->value(QStringLiteral("_Garanzia")).toString(), QStringLiteral("[ Prodotto non in garanzia ]"));
    w->selectRow(0);
    EXPECT_EQ(w->value(QStringLiteral("_Garanzia")).toString(),
              QStringLiteral("[ Garanzia prodotto in scadenza ]"));
}

TEST_P(FinestraImpiantiTest, AnInstallationEditedElsewhereIsNeitherEditedNorDeleted) {
    auto w = apri();
    nuovo(*w);
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const int k = w->value(QStringLiteral("KImpiantiT")).toInt();
    // A second connection stands in for another user; its booking of the same table, form code and
    // counter is what the window sees.
    auto altra = m_company->connect();
    Reservations altro(*altra, 2);
    ASSERT_TRUE(altro.Prenota(QStringLiteral("PAST_ImpiantiT"), QStringLiteral("VESK0012F"), k));
    auto v = apri(k);
    m_prompter.clear();
    // Modifica fails with the in-use message, and Elimina is refused as well even after a
    // confirmed yes.
    EXPECT_FALSE(v->trigger(QStringLiteral("Modifica")));
    EXPECT_TRUE(mostrati().startsWith(QStringLiteral("Documento in uso da altro utente")))
        << mostrati().toStdString();
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_FALSE(v->trigger(QStringLiteral("Elimina")));
    EXPECT_TRUE(ImpiantiRepository(db()).testa(k));
    // Once the other connection releases the booking, editing is allowed again.
    altro.Rilascia(QStringLiteral("PAST_ImpiantiT"), QStringLiteral("VESK0012F"), k);
    EXPECT_TRUE(v->trigger(QStringLiteral("Modifica")));
}

TEST_P(FinestraImpiantiTest, CopiedRowsLeaveOutExcludedColumnsAndSerialsHeldElsewhere) {
    auto w = apri();
    nuovo(*w, "SN1");
    w->setRowValue(QStringLiteral("Fabbricante"), QStringLiteral("Acme"));
    w->setRowValue(QStringLiteral("CodInterno"), QStringLiteral("INT7"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const auto sorgenti = ImpiantiRepository(db()).righe(w->value(QStringLiteral("KImpiantiT")).toInt());
    // The copy reads its exclusions from an ini file in the company folder; here the Escludi
    // section names Fabbricante.
    QFile ini(QDir(m_company->folder()).filePath(QStringLiteral("CFGCopiaRigheImpianti.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Escludi]\nCampi=Fabbricante\n");
    ini.close();

    auto v = apri();
    ASSERT_TRUE(v->trigger(QStringLiteral("Nuovo")));
    v->setValue(QStringLiteral("IdConto"), QStringLiteral("C1"));
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("no")); // the serial another installation holds
    // copiaRighe takes the stored rows of the first installation; the serial that installation
    // holds prompts a question, and the no leaves it out.
    v->copiaRighe(sorgenti);
    ASSERT_EQ(v->rowCount(), 1);
    EXPECT_EQ(v->rowValue(0, QStringLiteral("IdProdotto")).toString(), QStringLiteral("A1"));
    EXPECT_EQ(v->rowValue(0, QStringLiteral("CodInterno")).toString(), QStringLiteral("INT7"));
    EXPECT_TRUE(v->rowValue(0, QStringLiteral("MatricolaProduttore")).toString().isEmpty());
    EXPECT_TRUE(v->rowValue(0, QStringLiteral("Fabbricante")).toString().isEmpty());
    EXPECT_EQ(v->rowValue(0, QStringLiteral("NumOrdine")).toInt(), 1024);
    // Serials that were left out are listed as article/serial under one heading.
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Matricole non copiate:\nA1/SN1")))
        << mostrati().toStdString();
}

TEST_P(FinestraImpiantiTest, TheWarrantyPopUpNamesItsPeriodInItsCaption) {
    // Registers the list windows so that the registry can find the warranty window class.
    registerInstallationListWindows();
    // A 30-day pop-up period makes the caption's range run from today to today plus 30.
    VESK_CfgModulo.FlPopUpGiorniGarImp = 30;
    const WindowClass* cls =
        WindowRegistry::instance().findClass(QStringLiteral("TFVeskViewScadenzeGaranzie"));
    ASSERT_TRUE(cls);
    HeadlessShell shell;
    WindowVariable v;
    // The headless shell creates the window in table mode and fills the variable with it.
    ASSERT_TRUE(shell.CreaFinestraProt(*cls, v, OpenMode::Table));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->caption(), QStringLiteral("Impianti - Controllo garanzie in scadenza Dal : ") +
                                DataToStringa(m_oggi) + QStringLiteral(" al ") +
                                DataToStringa(m_oggi.addDays(30)));
}

TEST_P(FinestraImpiantiTest, TheContractWindowListsTheCustomersInstallationsAndOpensOne) {
    // Two installations of C1 and one of another customer.
    run("INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale) VALUES ('CL', 'C2', 'Bianchi')");
    QList<int> chiavi;
    for (const char* conto : {"C1", "C1", "C2"}) {
        auto w = apri();
        nuovo(*w);
        w->setValue(QStringLiteral("IdConto"), QString::fromLatin1(conto));
        ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
        chiavi << w->value(QStringLiteral("KImpiantiT")).toInt();
    }
    // All three hooks are global, so each one is saved here and put back after the triggers.
    auto salvaDialogo = TFVeskViewContratti::dialogoImpiantiCliente();
    auto salvaMostra = TFVeskViewContratti::mostraDialogo();
    auto salvaApri = TFFrameImpiantiElenco::apriImpianto();
    // The factory builds the real customer-installation list for the given account.
    TFVeskViewContratti::dialogoImpiantiCliente() = [](const QString& conto) {
        return std::unique_ptr<TfdlgBase>(std::make_unique<TFVeskViewImpiantiCliente>(conto));
    };
    QList<int> elencati;
    // Instead of showing the dialog, this collects the counters it lists and confirms its last
    // row.
    TFVeskViewContratti::mostraDialogo() = [&](TfdlgBase& d) {
        EXPECT_EQ(d.caption(), QStringLiteral("Elenco Impianti"));
        for (int i = 0; i < d.rowCount(); ++i)
            elencati << d.rowValue(i, QStringLiteral("KImpiantiT")).toInt();
        ASSERT_TRUE(d.selectRow(d.rowCount() - 1));
        EXPECT_TRUE(d.trigger(QStringLiteral("Conferma")));
    };
    int aperto = 0;
    // Records which counter the list asked to open instead of opening a window.
    TFFrameImpiantiElenco::apriImpianto() = [&](int k) {
        aperto = k;
        return true;
    };
    auto c = std::make_unique<TFVeskViewContratti>();
    c->setCode(QStringLiteral("VESK0002F"));
    c->load();
    ASSERT_TRUE(c->trigger(QStringLiteral("Nuovo")));
    // Without a customer the list has nothing to show.
    EXPECT_FALSE(c->trigger(QStringLiteral("ImpiantiCliente")));
    c->setValue(QStringLiteral("IdConto"), QStringLiteral("C1"));
    EXPECT_TRUE(c->trigger(QStringLiteral("ImpiantiCliente"))) << mostrati().toStdString();
    TFVeskViewContratti::dialogoImpiantiCliente() = salvaDialogo;
    TFVeskViewContratti::mostraDialogo() = salvaMostra;
    TFFrameImpiantiElenco::apriImpianto() = salvaApri;
    // Sorting removes any dependence on the list order: exactly C1's two installations must
    // appear, and C2's must not.
    std::sort(elencati.begin(), elencati.end());
    EXPECT_EQ(elencati, (QList<int>{chiavi[0], chiavi[1]}));
    EXPECT_TRUE(aperto == chiavi[0] || aperto == chiavi[1]);
    EXPECT_NE(aperto, 0);
}

// Instantiates every test of the fixture once per backend.
ARV_INSTANTIATE_BACKENDS(FinestraImpiantiTest);

} // namespace
