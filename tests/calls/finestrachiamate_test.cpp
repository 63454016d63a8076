/*
 * Drives the call management window, mostly through its controller and in a few tests through real
 * widgets. It covers saving calls with the intervention they book, numbering and its protocol
 * progressive, locks from movements, interventions, rights and reservations, save checks, opening
 * mail, search and history filters, the address block, rows from installations and contracts, and
 * layout. SetUp seeds master data and saves the module configuration, which TearDown restores.
 * Actions run by name through trigger. The prompter records messages and supplies queued answers,
 * and dialogs are intercepted by replacing presentatoreDialoghi.
 */
#include "calls/anagraficachiamata.h"
#include "calls/chiamaterepository.h"
#include "calls/ricercachiamate.h"
#include "calls/ui/corpoemaildialog.h"
#include "calls/ui/finestrachiamate.h"
#include "calls/ui/storicochiamate.h"
#include "calls/views/chiamateview.h"
#include "core/configurazione.h"
#include "core/dmivesk.h"
#include "host/host.h"
#include "host/masters/demodata.h"
#include "host/reservations.h"
#include "host/ui/viewfactory.h"
#include "host/window/dialogcontroller.h"
#include "installations/impiantirepository.h"
#include "installations/ui/elencoimpianticontroller.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "support/modulecompany.h"
#include "uiapp.h"

#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace arv;

namespace {

/// A customer C1 (destination 1 with a traffic zone), a provisional customer P1, a supplier F1,
/// the call tables, technician T1 of group G1 linked to the user as administrator, and the
/// intervention type MAN with two template rows (a labour row of 2 hours at 30, a toner).
class FinestraChiamateTest : public arv::test::ModuleCompanyTest {
protected:
    // If the base fixture skips the test, nothing is seeded.
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        if (IsSkipped())
            return;
        // The configuration is saved for TearDown and reset to defaults, so sender addresses, mail
        // flags, FlTecnicoIni and TipoRigoCon start empty unless a test sets them.
        m_cfg = VESK_CfgModulo;
        VESK_CfgModulo = TRVESK_ConfigurazioneModulo{};
        // Row types come first: the window refuses to load without a default descriptive row type,
        // as a later test shows.
        creaTipiRigoStandard(db());
        run("INSERT INTO Iva (IdIva, DsIva, Aliquota, FlEsenzione) VALUES ('22', 'IVA 22%', 22, 0)");
        run("INSERT INTO Divise (IdDivisa, DsDivisa, DecPrezzo, DecValore) VALUES ('EUR', 'Euro', 4, 2)");
        run("INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale, Indirizzo, IdCap, Localita, "
            "IdProvincia, Telefono1, TelFax, EMail) VALUES ('CL', 'C1', 'Rossi Srl', 'Via Roma 1', "
            "'40100', 'Bologna', 'BO', '051 1', '051 2', 'rossi@example.com')");
        run("INSERT INTO Destinazioni (IdContoTp, IdConto, IdDestinazione, RagioneSociale, "
            "DatiAggiuntivi, Indirizzo, IdCap, Localita, IdProvincia, Telefono1, TelCellulare) "
            "VALUES ('CL', 'C1', 1, 'Rossi Filiale', 'Reparto B', 'Via Po 2', '20100', 'Milano', "
            "'MI', '02 1', '333 1')");
        // FlZonaTraffico 1 on destination 1 triggers the traffic-zone warning in the save-checks
        // test.
        run("INSERT INTO PAST_DatiCliDes (IdContoTp, IdConto, IdDestinazione, FlZonaTraffico) "
            "VALUES ('CL', 'C1', 1, 1)");
        run("INSERT INTO ClientiProvv (IdContoTp, IdConto, RagioneSociale) VALUES ('CP', 'P1', 'Nuovo')");
        // F1 is stored in Clienti under kind FO, and the window is expected to take it as a
        // supplier when TipoCl is 2.
        run("INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale) VALUES ('FO', 'F1', 'Fornitore')");
        run("INSERT INTO Articoli (IdProdotto, DsProdotto1, IdUM1, IdIva) VALUES "
            "('TONER', 'Toner nero', 'PZ', '22'), ('ORE', 'Manodopera', 'H', '22')");
        // The FlTipoChiamata of the means decides whether a new call mails its opening: TEL has 0,
        // WEB 2, and the mail test adds MAIL with 1.
        run("INSERT INTO PAST_TipoMez (IdTipoMez, DsTipoMez, FlTipoChiamata) VALUES "
            "('TEL', 'Telefono', 0), ('WEB', 'Portale', 2)");
        run("INSERT INTO PAST_TipiChiamata (IdTipoChiamata, DsTipoChiamata) VALUES ('ASS', 'Assistenza')");
        run("INSERT INTO PAST_Gruppi (IdGruppo, DsGruppo) VALUES ('G1', 'Tecnici')");
        // T1 is bound to the current host user and marked administrator. Delete rights depend on
        // this, and the rights test clears it.
        run("INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico, IdGruppo, IdOperatore, FlAmministratore) "
            "VALUES ('T1', 'Tecnico uno', 'G1', :u, 1)",
            Host::current().user().IdUtente);
        run("INSERT INTO PAST_TipIntervT (IdTipoIntervento, DsTipoIntervento, FlFatturare) "
            "VALUES ('MAN', 'Manutenzione', 1)");
        // The toner template row (2048) is inserted before the labour row (1024). The intervention
        // test then shows that rows are copied by NumOrdine and not in insertion order.
        run("INSERT INTO PAST_TipIntervR (KTipoInterventoT, NumOrdine, IdProdotto, Descrizione, "
            "Quantita, Prezzo) SELECT KTipoInterventoT, 2048, 'TONER', '', 1, 12.5 FROM PAST_TipIntervT");
        run("INSERT INTO PAST_TipIntervR (KTipoInterventoT, NumOrdine, IdProdotto, Descrizione, "
            "Quantita, Prezzo) SELECT KTipoInterventoT, 1024, 'ORE', 'Ore lavoro', 2, 30 FROM PAST_TipIntervT");
        // GUA names intervention type MAN and fills DsOggetto2 with its extra text. INF names no
        // type, so tests that want no intervention use INF.
        run("INSERT INTO PAST_Oggetti (IdOggetto, DsOggetto, DsAggiuntiva, IdTipoIntervento, Tempistica) "
            "VALUES ('GUA', 'Guasto', 'Stampante ferma', 'MAN', 0), ('INF', 'Informazioni', '', '', 0)");
    }
    void TearDown() override {
        VESK_CfgModulo = m_cfg;
        ModuleCompanyTest::TearDown();
    }
    // ":u" is bound only when a value is given, so statements without that placeholder run
    // unchanged.
    void run(const char* sql, const QVariant& u = {}) {
        SqlQuery q(db(), QString::fromUtf8(sql));
        if (u.isValid())
            q.bind(QStringLiteral(":u"), u);
        q.exec();
    }
    // Returns the first column of the first row as an int, for COUNT and MAX queries.
    int conta(const QString& sql) {
        SqlQuery q(db(), sql);
        q.exec().next();
        return q.value(0).toInt();
    }
    // Gives the highest protocol progressive for a document kind, or 0 when there is none. The
    // tests read 300 alongside call numbers and 400 where no intervention may exist.
    int progressivo(int tipo) {
        return conta(QStringLiteral("SELECT COALESCE(MAX(Progressivo), 0) FROM PAST_ProtDoc WHERE "
                                    "FlTipoDocumento = %1")
                         .arg(tipo));
    }
    // Joins all shown messages with "|", so a test comparing the whole string also proves that no
    // other message appeared.
    QString mostrati() const { return m_prompter.texts().join(QLatin1Char('|')); }

    // VESK0069F is also the code under which the reservation test reserves a call header.
    std::unique_ptr<TFVeskViewGestioneChiamate> apri() {
        auto w = std::make_unique<TFVeskViewGestioneChiamate>();
        w->setCode(QStringLiteral("VESK0069F"));
        w->load();
        return w;
    }
    /// A new call of `tipoCl`/`conto` on object `oggetto`, technician T1, typed as a call-taker
    /// does; not saved.
    void nuova(TFVeskViewGestioneChiamate& w, int tipoCl = 0, const char* conto = "C1",
               const char* oggetto = "GUA") {
        // A fatal ASSERT in this helper only leaves the helper; the calling test carries on. The
        // failure text names the messages shown.
        ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo"))) << mostrati().toStdString();
        // TipoCl is set before the account, and it decides the account kind the window assigns: 1
        // gives CP and 2 gives FO in a later test.
        w.setValue(QStringLiteral("TipoCl"), tipoCl);
        w.setValue(QStringLiteral("IdConto"), QString::fromLatin1(conto));
        w.setValue(QStringLiteral("IdTipoChiamata"), QStringLiteral("ASS"));
        w.setValue(QStringLiteral("IdTipoMez"), QStringLiteral("TEL"));
        w.setValue(QStringLiteral("IdTecnicoAtt"), QStringLiteral("T1"));
        w.setValue(QStringLiteral("IdTecnico"), QStringLiteral("T1"));
        // The object is set last, after the technicians. With GUA this is expected to fill
        // DsOggetto2 and book the intervention.
        w.setValue(QStringLiteral("IdOggetto"), QString::fromLatin1(oggetto));
    }
    // The new row becomes the current one that setRowValue writes. FlIntervento 1 marks it to be
    // copied onto the generated intervention.
    void rigaChiamata(TFVeskViewGestioneChiamate& w, const char* articolo, int flIntervento,
                      const char* guasto) {
        w.appendRow();
        w.setRowValue(QStringLiteral("IdProdotto"), QString::fromLatin1(articolo));
        w.setRowValue(QStringLiteral("FlIntervento"), flIntervento);
        w.setRowValue(QStringLiteral("DescrizioneGuasto"), QString::fromLatin1(guasto));
    }

    TRVESK_ConfigurazioneModulo m_cfg;
};

// A single save of a new booked call writes the call, its rows, the intervention header and the
// intervention rows. A later edit adds no second intervention.
TEST_P(FinestraChiamateTest, ABookedCallWritesItsInterventionInOneSave) {
    auto w = apri();
    nuova(*w);
    // The object's type and a technician book the intervention for a customer.
    EXPECT_EQ(w->value(QStringLiteral("FlPrenIntervento")).toInt(), 1);
    EXPECT_EQ(w->value(QStringLiteral("DsOggetto2")).toString(), QStringLiteral("Stampante ferma"));
    w->setValue(QStringLiteral("NoteIntervento"), QStringLiteral("Portare toner"));
    rigaChiamata(*w, "TONER", 1, "Non stampa");
    rigaChiamata(*w, "ORE", 0, "Solo nota");
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();

    // The result of the last save carries the counter and number of the intervention it created.
    const EsitoSalvataggioChiamata& e = w->ultimoEsito();
    ASSERT_GT(e.kInterventiT, 0);
    const QDate dataChiamata = w->value(QStringLiteral("Data")).toDate();
    SqlQuery t(db(), QStringLiteral("SELECT IdTecnico, DataPrev, DataInter, Data, KChiamateT, "
                                    "IdChiamata, AnnoChiamata, Note, FlDaFatturare FROM PAST_InterventiT "
                                    "WHERE KInterventiT = :k"));
    t.bind(QStringLiteral(":k"), e.kInterventiT).exec();
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.text(QStringLiteral("IdTecnico")), QStringLiteral("T1"));
    // Without a planned date the day after the call (T1 has no calendar: always free).
    EXPECT_EQ(t.date(QStringLiteral("DataPrev")), dataChiamata.addDays(1));
    // DataInter equals DataPrev, the day after the call.
    EXPECT_EQ(t.date(QStringLiteral("DataInter")), dataChiamata.addDays(1));
    EXPECT_EQ(t.integer(QStringLiteral("KChiamateT")), w->value(QStringLiteral("KChiamateT")).toInt());
    EXPECT_EQ(t.integer(QStringLiteral("IdChiamata")), w->value(QStringLiteral("IdChiamata")).toInt());
    EXPECT_EQ(t.integer(QStringLiteral("AnnoChiamata")), w->value(QStringLiteral("Anno")).toInt());
    EXPECT_EQ(t.text(QStringLiteral("Note")), QStringLiteral("Portare toner"));
    // FlDaFatturare follows FlFatturare 1 of type MAN.
    EXPECT_EQ(t.integer(QStringLiteral("FlDaFatturare")), 1);

    // Descriptive row, the template rows in their order, then the call row marked for it.
    SqlQuery r(db(), QStringLiteral("SELECT NumOrdine, ProgRiga, RifProgRiga, IdProdotto, Descrizione, "
                                    "Note02, Quantita, Prezzo, ImportoNetto, KChiamateR "
                                    "FROM PAST_InterventiR WHERE KInterventiT = :k ORDER BY NumOrdine"));
    r.bind(QStringLiteral(":k"), e.kInterventiT).exec();
    // Expected intervention rows in order: the descriptive row (net 0); the labour template row, 2
    // hours at 30 giving 60; the toner template row, 1 at 12.5; and the toner call row, net 0 as
    // it has no price. Row n has NumOrdine n×1024 and ProgRiga and RifProgRiga n.
    const struct {
        const char* prodotto;
        const char* netto;
    } attese[] = {{"", "0"}, {"ORE", "60"}, {"TONER", "12.5"}, {"TONER", "0"}};
    int n = 0;
    for (const auto& a : attese) {
        ASSERT_TRUE(r.next()) << n;
        ++n;
        EXPECT_EQ(r.integer(QStringLiteral("NumOrdine")), n * 1024);
        EXPECT_EQ(r.integer(QStringLiteral("ProgRiga")), n);
        EXPECT_EQ(r.integer(QStringLiteral("RifProgRiga")), n);
        EXPECT_EQ(r.text(QStringLiteral("IdProdotto")), QString::fromLatin1(a.prodotto)) << n;
        EXPECT_EQ(r.decimal(QStringLiteral("ImportoNetto")), Decimal::fromString(QString::fromLatin1(a.netto))) << n;
        // The descriptive row names the call number and its date as dd/MM/yyyy.
        if (n == 1) {
            EXPECT_EQ(r.text(QStringLiteral("Descrizione")),
                      QStringLiteral("INTERVENTO GENERATO DALLA CHIAMATA N° %1 DEL %2")
                          .arg(w->value(QStringLiteral("IdChiamata")).toInt())
                          .arg(dataChiamata.toString(QStringLiteral("dd/MM/yyyy"))));
        }
        if (n == 4) {
            EXPECT_EQ(r.text(QStringLiteral("Note02")), QStringLiteral("Non stampa"));
            // Only the copied call row refers back to its stored call row.
            EXPECT_GT(r.integer(QStringLiteral("KChiamateR")), 0); // the stored call row
        }
    }
    EXPECT_FALSE(r.next()); // the row without FlIntervento stays on the call

    // The call is linked back, stored as well as shown.
    const auto c = leggiTestaChiamata(db(), w->value(QStringLiteral("KChiamateT")).toInt());
    // The header as stored also carries the group G1.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->value(QStringLiteral("KInterventiT")).toInt(), e.kInterventiT);
    EXPECT_EQ(c->value(QStringLiteral("IdIntervento")).toInt(), e.idIntervento);
    EXPECT_EQ(c->value(QStringLiteral("IdGruppo")).toString(), QStringLiteral("G1"));
    // The save tells the user which intervention number was generated.
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Generato l'intervento n° %1").arg(e.idIntervento)));

    // An edit of a call whose intervention exists writes no second one.
    ASSERT_TRUE(w->trigger(QStringLiteral("Modifica")));
    // The edit changes a header note and saves again. The call already has its intervention, so
    // the count of intervention headers stays at 1.
    w->setValue(QStringLiteral("NoteChiamata"), QStringLiteral("Richiamato"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT")), 1);
}

// Provisional customers (CP) and suppliers (FO) may not book an intervention. Setting the flag by
// hand throws UserError and leaves it at 0. Both calls are saved, but no intervention and no
// intervention progressive are written.
TEST_P(FinestraChiamateTest, NoInterventionAndNoNumberForProvisionalCustomersAndSuppliers) {
    const struct {
        int tipoCl;
        const char* conto;
        const char* tp;
    } casi[] = {{1, "P1", "CP"}, {2, "F1", "FO"}};
    for (const auto& c : casi) {
        auto w = apri();
        nuova(*w, c.tipoCl, c.conto);
        EXPECT_EQ(w->value(QStringLiteral("IdContoTp")).toString(), QString::fromLatin1(c.tp));
        // Booking by hand is refused outside customers.
        EXPECT_THROW(w->setValue(QStringLiteral("FlPrenIntervento"), 1), UserError);
        // The refused setValue left the flag unchanged.
        EXPECT_EQ(w->value(QStringLiteral("FlPrenIntervento")).toInt(), 0);
        ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    }
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PAST_ChiamateT")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT")), 0);
    EXPECT_EQ(progressivo(400), 0);
}

TEST_P(FinestraChiamateTest, AFailedInterventionLeavesNothingWritten) {
    // A template row naming an article that no longer exists fails the intervention's rows.
    run("UPDATE PAST_TipIntervR SET IdProdotto = 'SPARITO' WHERE IdProdotto = 'TONER'");
    // The toner template row now names an article missing from Articoli, so building the
    // intervention rows fails.
    auto w = apri();
    nuova(*w);
    rigaChiamata(*w, "TONER", 1, "Non stampa");
    // The save returns false and reports the failure of the intervention generation. The window
    // stays in editing with its one row, so the user can correct it and save again.
    EXPECT_FALSE(w->trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("generazione intervento")));
    EXPECT_TRUE(w->isEditing());
    EXPECT_EQ(w->rowCount(), 1);
    // Call and intervention are written together or not at all: no header, no row and no
    // progressive of either kind remains.
    for (const char* t : {"PAST_ChiamateT", "PAST_ChiamateR", "PAST_InterventiT", "PAST_InterventiR"})
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0) << t;
    EXPECT_EQ(progressivo(300), 0);
    EXPECT_EQ(progressivo(400), 0);
}

// The proposed number is taken by a direct insert before the save. If 1 was proposed, the save
// uses 2, says so, and the call progressive becomes 2. Deleting that call, which holds the highest
// number, lowers the progressive back to 1. The other call stays.
TEST_P(FinestraChiamateTest, ATakenNumberMovesOnAndADeleteGivesItBack) {
    auto w = apri();
    nuova(*w, 0, "C1", "INF");
    const int proposto = w->value(QStringLiteral("IdChiamata")).toInt();
    // Another workstation saves a call with the proposed number meanwhile.
    QVariantMap altra{{QStringLiteral("IdChiamata"), proposto},
                      {QStringLiteral("Anno"), w->value(QStringLiteral("Anno"))},
                      {QStringLiteral("Data"), w->value(QStringLiteral("Data"))}};
    // This stands in for another workstation saving with the same proposed number.
    inserisciChiamata(db(), altra);
    m_prompter.clear();
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    EXPECT_EQ(w->value(QStringLiteral("IdChiamata")).toInt(), proposto + 1);
    EXPECT_TRUE(mostrati().contains(
        QStringLiteral("Il numero assegnato a questo documento e': %1").arg(proposto + 1)));
    EXPECT_EQ(progressivo(300), proposto + 1);
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Elimina"))) << mostrati().toStdString();
    EXPECT_EQ(progressivo(300), proposto);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PAST_ChiamateT")), 1);
}

// A movement row in PAST_ChiamateD blocks both editing and deleting a call. An intervention linked
// to it, or a user who is not an administrator, blocks the delete.
TEST_P(FinestraChiamateTest, MovementsAndInterventionsKeepACallFromChangeAndDelete) {
    auto w = apri();
    nuova(*w, 0, "C1", "INF");
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const int k = w->value(QStringLiteral("KChiamateT")).toInt();

    // A movement added by another user after the editing began refuses the save: nothing written.
    ASSERT_TRUE(w->trigger(QStringLiteral("Modifica")));
    w->setValue(QStringLiteral("NoteChiamata"), QStringLiteral("cambiata"));
    // The movement arrives after editing began. The save is refused, and the untouched
    // NoteChiamata shows nothing was written.
    run("INSERT INTO PAST_ChiamateD (KChiamateT, IdTecnico) VALUES (:u, 'T1')", k);
    EXPECT_FALSE(w->trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Operazione non consentita perchè chiamata già movimentata")));
    EXPECT_EQ(leggiTestaChiamata(db(), k)->value(QStringLiteral("NoteChiamata")).toString(), QString());
    // Annulla leaves editing so the next steps start from browsing.
    ASSERT_TRUE(w->trigger(QStringLiteral("Annulla")));

    // With the movement: neither edit nor delete.
    m_prompter.clear();
    // Edit and delete are each refused with the same message, two messages in all. The "yes"
    // queued for the delete confirmation does not make it succeed.
    EXPECT_FALSE(w->trigger(QStringLiteral("Modifica")));
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_FALSE(w->trigger(QStringLiteral("Elimina")));
    EXPECT_EQ(m_prompter.texts().count(QStringLiteral("Operazione non consentita perchè chiamata già movimentata")), 2);

    // Without it, an intervention of the call still refuses the delete, and so does a user
    // who is no administrator.
    run("DELETE FROM PAST_ChiamateD WHERE KChiamateT = :u", k);
    // With the movement removed, an intervention header pointing at the call still blocks the
    // delete.
    run("INSERT INTO PAST_InterventiT (Anno, IdIntervento, KChiamateT) VALUES (2026, 900, :u)", k);
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_FALSE(w->trigger(QStringLiteral("Elimina")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Attenzione. Ci sono interventi collegati !")));
    // Every technician loses the administrator flag. A second window opened on the call through
    // InitForm is then refused the delete as a user who is not enabled. The call remains.
    run("UPDATE PAST_Tecnici SET FlAmministratore = 0");
    auto altro = apri();
    ASSERT_TRUE(altro->followUp(QStringLiteral("InitForm"), {k}));
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_FALSE(altro->trigger(QStringLiteral("Elimina")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Attenzione!! Utente non abilitato!!")));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PAST_ChiamateT")), 1);
}

// While this window edits notes, an intervention saved elsewhere closes the call with its own
// number and date. The window's save keeps those closing fields and still stores its note, so it
// does not overwrite them with what it loaded.
TEST_P(FinestraChiamateTest, AnInterventionThatClosedTheCallMeanwhileIsKept) {
    auto w = apri();
    nuova(*w, 0, "C1", "INF");
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const int k = w->value(QStringLiteral("KChiamateT")).toInt();
    ASSERT_TRUE(w->trigger(QStringLiteral("Modifica")));
    w->setValue(QStringLiteral("NoteChiamata"), QStringLiteral("richiamare"));
    // An intervention saved elsewhere closes the call while this window edits it.
    QVariantMap intervento{{QStringLiteral("IdChiamata"), w->value(QStringLiteral("IdChiamata"))},
                           {QStringLiteral("AnnoChiamata"), w->value(QStringLiteral("Anno"))},
                           {QStringLiteral("FlChiamataChiusa"), 1},
                           {QStringLiteral("IdIntervento"), 77},
                           {QStringLiteral("DataInter"), QDate(2026, 12, 20)}};
    // Mode 2 is the edit of an intervention. It closes the call with intervention 77 and the
    // intervention date, carrying no counter.
    ASSERT_TRUE(AggiornaChiamata(db(), 2, intervento));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const auto c = leggiTestaChiamata(db(), k);
    EXPECT_EQ(c->value(QStringLiteral("FlChiusa")).toInt(), 1);
    EXPECT_EQ(c->value(QStringLiteral("IdIntervento")).toInt(), 77);
    EXPECT_EQ(c->value(QStringLiteral("DataChi")).toDate(), QDate(2026, 12, 20));
    EXPECT_EQ(c->value(QStringLiteral("NoteChiamata")).toString(), QStringLiteral("richiamare"));
}

// Each case blanks or spoils one field of an otherwise valid call, and the whole shown text must
// equal one message. This proves the checks run in the listed order and stop at the first that
// fails. For example, "9:30" has four characters and gets the format message, not the missing-time
// one.
TEST_P(FinestraChiamateTest, TheChecksBeforeSavingRefuseInTheirOrder) {
    const struct {
        const char* campo;
        QVariant valore;
        const char* messaggio;
    } casi[] = {
        {"OraInizio", QString(), "Ora Chiamata non assegnato"},
        {"OraInizio", QStringLiteral("9:30"), "Impostare l'ora nel formato hh.mm "},
        {"IdTipoMez", QString(), "Tipo Mezzo non assegnato"},
        {"IdOggetto", QString(), "Codice Oggetto chiamata non assegnato"},
        {"IdTipoChiamata", QString(), "Codice Tipo Chiamata non assegnato"},
        {"IdConto", QString(), "Codice Cliente / Fornitore non assegnato"},
    };
    for (const auto& c : casi) {
        auto w = apri();
        nuova(*w, 0, "C1", "INF");
        w->setValue(QString::fromLatin1(c.campo), c.valore);
        m_prompter.clear();
        EXPECT_FALSE(w->trigger(QStringLiteral("Salva"))) << c.campo;
        EXPECT_EQ(mostrati(), QString::fromUtf8(c.messaggio)) << c.campo;
    }
    // "99:99" has five characters but is no time of day.
    auto w = apri();
    nuova(*w, 0, "C1", "INF");
    // The bad time is refused as it is typed, before any save, and nothing has been written yet.
    EXPECT_THROW(w->setValue(QStringLiteral("OraInizio"), QStringLiteral("99:99")), UserError);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PAST_ChiamateT")), 0);
    // The traffic-zone warning does not stop the save.
    w->setValue(QStringLiteral("IdDestinazione"), 1);
    // Destination 1 is in the traffic zone: the warning is shown, yet the save succeeds.
    m_prompter.clear();
    EXPECT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Attenzione. Indirizzo cliente in settore ZTL ")));
}

// Technicians' mail is on but the reset configuration has no sender address. A new call on means
// TEL (FlTipoChiamata 0) tries to mail and reports the missing sender. MAIL (1) and WEB (2) make
// no attempt.
TEST_P(FinestraChiamateTest, ANewCallMailsItsOpeningUnlessItsMeansMailsByItself) {
    // Technicians' mails on, with no sender address: an attempt says so and sends nothing.
    VESK_CfgModulo.FlEmailTec = 1;
    // This means has FlTipoChiamata 1.
    run("INSERT INTO PAST_TipoMez (IdTipoMez, DsTipoMez, FlTipoChiamata) VALUES ('MAIL', 'E-mail', 1)");
    const struct {
        const char* mezzo;
        bool mail;
    } casi[] = {{"TEL", true}, {"MAIL", false}, {"WEB", false}};
    for (const auto& c : casi) {
        auto w = apri();
        nuova(*w, 0, "C1", "INF");
        w->setValue(QStringLiteral("IdTipoMez"), QString::fromLatin1(c.mezzo));
        m_prompter.clear();
        ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
        EXPECT_EQ(mostrati().contains(QStringLiteral("Indirizzo email mittente non specificato")), c.mail)
            << c.mezzo << mostrati().toStdString();
        // Saved either way, and the mail buttons wait for a stored call being browsed.
        EXPECT_TRUE(w->isActionEnabled(QStringLiteral("EmailTecnico")));
        EXPECT_FALSE(w->isActionEnabled(QStringLiteral("EmailTecnicoChiusura")));
        EXPECT_FALSE(w->isActionEnabled(QStringLiteral("EmailCliente")));
    }
}

// Five calls: two of C1 this year (one open, one closed), one of C1 last year, one closed three
// years ago, and one of provisional P1 this year. P1 then names C1 as its customer, so the search
// counts P1's call as C1's. That is why the customer filter finds 5 and the provisional filter 0.
TEST_P(FinestraChiamateTest, SearchAndHistoryBindTheirFiltersAfterTheProvisionalConversion) {
    const QDate oggi = Host::current().user().DataLavoro;
    const auto chiamata = [&](int anno, const char* tp, const char* conto, const char* oggetto,
                              int chiusa) {
        QVariantMap t{{QStringLiteral("Anno"), anno},
                      {QStringLiteral("Data"), QDate(anno, 3, 1)},
                      {QStringLiteral("IdContoTp"), QString::fromLatin1(tp)},
                      {QStringLiteral("IdConto"), QString::fromLatin1(conto)},
                      {QStringLiteral("TipoCl"), QString::fromLatin1(tp) == QLatin1String("CP") ? 1 : 0},
                      {QStringLiteral("IdOggetto"), QString::fromLatin1(oggetto)},
                      {QStringLiteral("FlChiusa"), chiusa}};
        return inserisciChiamata(db(), t);
    };
    // Years are relative to the user's working date, so the counts hold whatever that date is.
    const int y = oggi.year();
    chiamata(y, "CL", "C1", "GUA", 0);
    chiamata(y, "CL", "C1", "INF", 1);
    chiamata(y - 1, "CL", "C1", "GUA", 0);
    chiamata(y - 3, "CL", "C1", "GUA", 1);
    chiamata(y, "CP", "P1", "GUA", 0);
    // The provisional customer has become C1: its call is found as C1's.
    run("UPDATE ClientiProvv SET IdCliente = 'C1' WHERE IdConto = 'P1'");
    // Builds a filter from a lambda so each case sets only the fields it tests and leaves the rest
    // at their defaults.
    const auto filtro = [](const std::function<void(FiltriChiamate&)>& imposta) {
        FiltriChiamate f;
        imposta(f);
        return f;
    };
    const struct {
        const char* caso;
        FiltriChiamate f;
        int trovate;
    } casi[] = {
        {"nessuno", {}, 5},
        {"anno", filtro([&](FiltriChiamate& f) { f.Anno = y; }), 3},
        {"cliente", filtro([](FiltriChiamate& f) { f.TipoCl = 0; f.IdConto = QStringLiteral("C1"); }), 5},
        {"provvisori", filtro([](FiltriChiamate& f) { f.TipoCl = 1; }), 0},
        {"chiuse", filtro([](FiltriChiamate& f) { f.FlChiusa = 1; }), 2},
        {"oggetto", filtro([](FiltriChiamate& f) { f.IdOggetto = QStringLiteral("INF"); }), 1},
        {"date", filtro([&](FiltriChiamate& f) {
             f.DaData = QDate(y - 1, 1, 1);
             f.AData = QDate(y - 1, 12, 31);
         }), 1},
        {"testo", filtro([](FiltriChiamate& f) { f.IdConto = QStringLiteral("' OR 1=1 --"); }), 0},
    };
    // The year filter gives 3: two C1 calls and the converted one. Closed gives 2, INF gives 1,
    // and last year's range gives 1. A quote-laden code finds nothing, showing the filter value is
    // bound and not pasted into the SQL.
    for (const auto& c : casi)
        EXPECT_EQ(cercaChiamate(db(), c.f).size(), c.trovate) << c.caso;
    // Counts of the history for C1 in modes 0, 1 and 2, out of the five calls.
    const int storico[] = {3, 5, 4};
    for (int fl = 0; fl <= 2; ++fl)
        EXPECT_EQ(storicoChiamate(db(), QStringLiteral("CL"), QStringLiteral("C1"), 0, fl, oggi).size(),
                  storico[fl])
            << fl;
}

TEST_P(FinestraChiamateTest, ACallEditedElsewhereIsReservedUnderItsHolder) {
    auto w = apri();
    nuova(*w, 0, "C1", "INF");
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const int k = w->value(QStringLiteral("KChiamateT")).toInt();
    // A second connection with its own Reservations holds a reservation on the call header under
    // the window's code.
    auto altra = m_company->connect();
    Reservations altro(*altra, 2);
    ASSERT_TRUE(altro.Prenota(QStringLiteral("PAST_ChiamateT"), QStringLiteral("VESK0069F"), k));
    m_prompter.clear();
    // Edit is refused while another holder has the reservation. The message starts with the text
    // naming who is editing.
    EXPECT_FALSE(w->trigger(QStringLiteral("Modifica")));
    EXPECT_TRUE(mostrati().startsWith(QStringLiteral("Il record è in modifica da parte di ")))
        << mostrati().toStdString();
    // Once released, editing is allowed again.
    altro.Rilascia(QStringLiteral("PAST_ChiamateT"), QStringLiteral("VESK0069F"), k);
    EXPECT_TRUE(w->trigger(QStringLiteral("Modifica")));
}

// The contract's interventions are 801 by T8 on an earlier date, then 802 by T8 and 803 by T7 on
// the same later date. The latest by date and then by number is 803, so FlTecnicoIni 1 proposes
// T7. With 0 the technician nuova set, T1, stays.
TEST_P(FinestraChiamateTest, ALinkedContractProposesTheTechnicianOfItsLatestIntervention) {
    run("INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico, IdGruppo) VALUES ('T7', 'Sette', 'G1'), "
        "('T8', 'Otto', 'G1')");
    run("INSERT INTO PAST_ContrattiT (Anno, Serie, IdContratto, IdContoTp, IdConto, IdDestinazione) "
        "VALUES (2026, 0, '1', 'CL', 'C1', 0)");
    // The latest by date, and by number on the same date.
    const struct {
        int numero;
        QDate data;
        const char* tecnico;
    } interventi[] = {{801, QDate(2026, 5, 1), "T8"}, {802, QDate(2026, 6, 1), "T8"},
                      {803, QDate(2026, 6, 1), "T7"}};
    for (const auto& i : interventi) {
        SqlQuery q(db(), QStringLiteral("INSERT INTO PAST_InterventiT (Anno, IdIntervento, KContrattiT, "
                                        "DataInter, IdTecnico) SELECT 2026, :n, KContrattiT, :d, :t "
                                        "FROM PAST_ContrattiT"));
        q.bind(QStringLiteral(":n"), i.numero)
            .bind(QStringLiteral(":d"), i.data)
            .bind(QStringLiteral(":t"), QString::fromLatin1(i.tecnico))
            .exec();
    }
    for (const int fl : {0, 1}) {
        VESK_CfgModulo.FlTecnicoIni = fl;
        auto w = apri();
        nuova(*w, 0, "C1", "INF");
        // Without a shell the dialog of the customer's contracts is confirmed on its first.
        ASSERT_TRUE(w->trigger(QStringLiteral("Contratto"))) << mostrati().toStdString();
        EXPECT_GT(w->value(QStringLiteral("KContrattiT")).toInt(), 0);
        EXPECT_EQ(w->value(QStringLiteral("IdTecnicoAtt")).toString(),
                  fl == 1 ? QStringLiteral("T7") : QStringLiteral("T1"));
    }
}

// Without a default row type, load throws UserError whose text starts with the message about the
// missing descriptive row type for the DDT.
TEST_P(FinestraChiamateTest, WithoutADescriptiveRowTypeTheWindowDoesNotOpen) {
    run("DELETE FROM TipiRigoCfg WHERE FlTipoDefault = 1");
    TFVeskViewGestioneChiamate w;
    try {
        w.load();
        ADD_FAILURE() << "opened";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().startsWith(
            QStringLiteral("Non è stato trovato il tipo rigo descrittivo per il DDT.")));
    }
}

// Each case expects the address block line by line. A customer without a destination gives name,
// address, "postcode city province", a single-space line, phone and fax, and e-mail. The
// destination adds its extra data line and a mobile line. A provisional account with no data gives
// an empty line and two spaces where the three empty parts are joined. An unknown or empty code
// gives no lines. Notes are emptied and the old lines replaced in every case.
TEST_P(FinestraChiamateTest, TheAddressBlockFollowsDestinationAndAccountKind) {
    const struct {
        int tipoCl;
        const char* tp;
        const char* conto;
        int destinazione;
        QStringList righe;
    } casi[] = {
        {0, "CL", "C1", 0,
         {QStringLiteral("Rossi Srl"), QStringLiteral("Via Roma 1"), QStringLiteral("40100 Bologna BO"),
          QStringLiteral(" "), QStringLiteral("Telefono : 051 1   Fax : 051 2"),
          QStringLiteral("e-mail   : rossi@example.com")}},
        {0, "CL", "C1", 1,
         {QStringLiteral("Rossi Filiale"), QStringLiteral("Reparto B"), QStringLiteral("Via Po 2"),
          QStringLiteral("20100 Milano MI"), QStringLiteral(" "),
          QStringLiteral("Telefono : 02 1   Fax : "), QStringLiteral("Cellulare: 333 1")}},
        {1, "CP", "P1", 0,
         {QStringLiteral("Nuovo"), QString(), QStringLiteral("  "), QStringLiteral(" "),
          QStringLiteral("Telefono :    Fax : ")}},
        {0, "CL", "NESSUNO", 0, {}},
        {0, "CL", "", 0, {}},
    };
    for (const auto& c : casi) {
        QString note = QStringLiteral("vecchie");
        QStringList righe{QStringLiteral("vecchia")};
        VESK_CompilaAnagrafica(db(), c.tipoCl, QString::fromLatin1(c.tp), QString::fromLatin1(c.conto),
                               note, righe, c.destinazione);
        EXPECT_EQ(righe, c.righe) << c.conto << c.destinazione;
        EXPECT_TRUE(note.isEmpty());
    }
}

TEST_P(FinestraChiamateTest, RowsTakenFromTheLinkedInstallationGoToTheIntervention) {
    // An installation of C1 with two rows; the call takes the second.
    ImpiantiRepository repo(db());
    // The installation is written in its own transaction and committed before the window opens, so
    // the window's queries see it.
    WriteTx tx(db());
    QVariantMap testa{{QStringLiteral("Anno"), 2026},
                      {QStringLiteral("Serie"), 0},
                      {QStringLiteral("IdImpianto"), QStringLiteral("IMP1")},
                      {QStringLiteral("Data"), Host::current().user().DataLavoro.addYears(-1)},
                      {QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                      {QStringLiteral("IdConto"), QStringLiteral("C1")},
                      {QStringLiteral("DsImpianto"), QStringLiteral("Ufficio")}};
    repo.inserisciTesta(testa, false);
    const int k = testa.value(QStringLiteral("KImpiantiT")).toInt();
    ASSERT_GT(k, 0);
    QList<int> righe;
    int ordine = 0;
    // Two rows ordered 1024 and 2048, each with a manufacturer serial "SN-" plus the article. The
    // window is expected to carry the serial onto the call row.
    for (const char* articolo : {"ORE", "TONER"}) {
        QVariantMap r{{QStringLiteral("KImpiantiT"), k},
                      {QStringLiteral("NumOrdine"), ++ordine * 1024},
                      {QStringLiteral("IdProdotto"), QString::fromLatin1(articolo)},
                      {QStringLiteral("Descrizione"), QString::fromLatin1(articolo)},
                      {QStringLiteral("MatricolaProduttore"),
                       QStringLiteral("SN-") + QString::fromLatin1(articolo)}};
        righe << repo.inserisciRiga(r);
    }
    tx.commit();
    auto w = apri();
    nuova(*w);
    // Without an installation there is nothing to take.
    EXPECT_FALSE(w->trigger(QStringLiteral("RigheDaImpianto")));
    // Before an installation is linked, taking rows is refused with the message that none is
    // linked.
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Nessun impianto collegato alla chiamata")));
    // "Impianto" lists the customer's installations; confirmed as it stands it takes the only one.
    ASSERT_TRUE(w->trigger(QStringLiteral("Impianto"))) << mostrati().toStdString();
    // The only installation of C1 was taken when the dialog was confirmed as it stood.
    ASSERT_EQ(w->value(QStringLiteral("KImpiantiT")).toInt(), k);
    int offerte = 0;
    // The presenter is saved so it can be restored right after the trigger. Otherwise a failing
    // assertion would leave this interceptor installed.
    auto salva = presentatoreDialoghi();
    presentatoreDialoghi() = [&](std::unique_ptr<TfdlgBase> d, DialogoConfermato confermato) {
        // Counts the rows offered, which must be both installation rows.
        offerte = d->rowCount();
        // Nothing ticked is refused; then the toner row is ticked.
        EXPECT_FALSE(d->trigger(QStringLiteral("Conferma")));
        // Confirming with nothing ticked has been refused; now only the toner row is ticked.
        for (int i = 0; i < d->rowCount(); ++i)
            if (d->rowValue(i, QStringLiteral("IdProdotto")).toString() == QLatin1String("TONER")) {
                ASSERT_TRUE(d->selectRow(i));
                d->setRowValue(QStringLiteral("FlSeleziona"), 1);
            }
        // The window receives the rows only through the confirmed callback, and only when the
        // dialog accepted.
        if (d->trigger(QStringLiteral("Conferma")) && d->accepted())
            confermato(*d);
    };
    const int prima = w->rowCount();
    const bool fatto = w->trigger(QStringLiteral("RigheDaImpianto"));
    presentatoreDialoghi() = salva;
    ASSERT_TRUE(fatto) << mostrati().toStdString();
    EXPECT_EQ(offerte, 2);
    // Exactly one row is appended. It keeps the installation row's counter and serial and is
    // marked for the intervention.
    ASSERT_EQ(w->rowCount(), prima + 1);
    const int i = w->rowCount() - 1;
    EXPECT_EQ(w->rowValue(i, QStringLiteral("IdProdotto")).toString(), QStringLiteral("TONER"));
    EXPECT_EQ(w->rowValue(i, QStringLiteral("KImpiantiR")).toInt(), righe[1]);
    EXPECT_EQ(w->rowValue(i, QStringLiteral("MatricolaProduttore")).toString(),
              QStringLiteral("SN-TONER"));
    EXPECT_EQ(w->rowValue(i, QStringLiteral("FlIntervento")).toInt(), 1);
}

TEST_P(FinestraChiamateTest, AtTheDesksSizeTheHeadIsReadWithoutScrollingAndTheListShowsWhoCalled) {
    // A QApplication is needed for real widgets.
    arv::test::uiApp();
    {
        // The window here is destroyed at the end of the block; it only saves one call so the list
        // below has a row.
        auto w = apri();
        nuova(*w, 0, "C1", "INF");
        ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    }
    auto controller = std::make_unique<TFVeskViewGestioneChiamate>();
    controller->setIdentity(QStringLiteral("TFVeskViewGestioneChiamate"),
                            QStringLiteral("Gestione Chiamate"), OpenMode::Document);
    controller->load();
    std::unique_ptr<QWidget> view(createView(std::move(controller)));
    // 1100×690 is the window area at 1366×768 beside the menu.
    view->resize(1100, 690); // the window area at 1366x768 beside the menu
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QApplication::processEvents();

    // The head's first page is read whole: no scrolling sideways.
    auto* sezioni = view->findChild<QTabWidget*>(QStringLiteral("sections"));
    ASSERT_TRUE(sezioni);
    auto* pagina = qobject_cast<QScrollArea*>(sezioni->currentWidget());
    ASSERT_TRUE(pagina);
    // A horizontal scroll maximum of 0 means the head's first page fits the viewport width. The
    // message gives both widths when it does not.
    EXPECT_EQ(pagina->horizontalScrollBar()->maximum(), 0)
        << "head " << pagina->widget()->width() << " in " << pagina->viewport()->width();

    // Number, date and who called, in that order and all in view.
    auto* list = view->findChild<QTableView*>(QStringLiteral("records"));
    ASSERT_TRUE(list);
    const QStringList captions = {QStringLiteral("Numero"), QStringLiteral("Data chiamata"),
                                  QStringLiteral("Cliente / Fornitore")};
    const QHeaderView& h = *list->horizontalHeader();
    for (int col = 0; col < captions.size(); ++col) {
        EXPECT_EQ(list->model()->headerData(col, Qt::Horizontal).toString(), captions.at(col));
        // Each of the first three columns must end within the viewport, or its caption is cut.
        EXPECT_LE(h.sectionViewportPosition(col) + h.sectionSize(col), list->viewport()->width())
            << captions.at(col).toStdString() << " cut";
    }
}

TEST_P(FinestraChiamateTest, TheMailBodyDialogSendsWithOneButtonNamedInvia) {
    // The dialog is built from recipient, an empty second address, subject and body, and is driven
    // without a window.
    TFVeskViewDCorpoEmail d({QStringLiteral("rossi@example.com"), QString(), QStringLiteral("Chiamata"),
                             QStringLiteral("Testo")});
    QStringList bottoni;
    // Only actions in the "dialog" group are the dialog's buttons, and they must be exactly
    // "Invia" then "Annulla".
    for (const ActionDef& a : d.actions())
        if (a.group == QLatin1String("dialog"))
            bottoni << a.caption;
    EXPECT_EQ(bottoni, (QStringList{QStringLiteral("Invia"), QStringLiteral("Annulla")}));
    d.setValue(QStringLiteral("Oggetto"), QStringLiteral("Chiamata 12"));
    ASSERT_TRUE(d.trigger(QStringLiteral("Invia")));
    EXPECT_TRUE(d.accepted());
    // The edited subject is what email() returns.
    EXPECT_EQ(d.email().oggetto, QStringLiteral("Chiamata 12"));
}

TEST_P(FinestraChiamateTest, TheAccountsCallsAndInstallationsArePagesOfTheWindowThatFollowTheCall) {
    arv::test::uiApp();
    // C2 has calls but no installation, so both pages must empty when the window moves to it.
    run("INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale) VALUES ('CL', 'C2', 'Verdi')");
    run("INSERT INTO PAST_ImpiantiT (Anno, Serie, IdImpianto, IdContoTp, IdConto, IdDestinazione, "
        "DsImpianto, Data) VALUES (2026, 0, '1', 'CL', 'C1', 0, 'Stampante piano terra', '2026-01-10')");
    int chiamateC1[2] = {0, 0};
    int chiamataC2 = 0;
    {
        auto w = apri();
        // Three calls are saved from one window in a row: two of C1 and one of C2. Their header
        // counters are kept for openDocument.
        for (int& k : chiamateC1) {
            nuova(*w, 0, "C1", "INF");
            ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
            k = w->value(QStringLiteral("KChiamateT")).toInt();
        }
        nuova(*w, 0, "C2", "INF");
        ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
        chiamataC2 = w->value(QStringLiteral("KChiamateT")).toInt();
    }
    registerCallViews();
    auto controller = std::make_unique<TFVeskViewGestioneChiamate>();
    controller->setIdentity(QStringLiteral("TFVeskViewGestioneChiamate"),
                            QStringLiteral("Gestione Chiamate"), OpenMode::Document);
    controller->load();
    TFVeskViewGestioneChiamate* w = controller.get();
    // The first call is opened before the view is created, so the pages start on C1.
    ASSERT_TRUE(w->openDocument({{QStringLiteral("KChiamateT"), chiamateC1[0]}}));
    std::unique_ptr<QWidget> view(createView(std::move(controller)));
    view->resize(1100, 690);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto* sezioni = view->findChild<QTabWidget*>(QStringLiteral("sections"));
    ASSERT_TRUE(sezioni);
    QStringList pagine;
    for (int i = 0; i < sezioni->count(); ++i)
        pagine << sezioni->tabText(i);
    EXPECT_TRUE(pagine.contains(QStringLiteral("Stor.Chiamate"))) << pagine.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(pagine.contains(QStringLiteral("Impianti del cliente")));
    auto* storico = view->findChild<QTableView*>(QStringLiteral("storico"));
    auto* impianti = view->findChild<QTableView*>(QStringLiteral("impianti"));
    // Both embedded tables must exist as named child widgets.
    ASSERT_TRUE(storico && impianti);
    // The calls of this year of C1, and C1's installation.
    EXPECT_EQ(storico->model()->rowCount(), 2);
    EXPECT_EQ(impianti->model()->rowCount(), 1);
    // Another call of another account: the pages follow it.
    ASSERT_TRUE(w->openDocument({{QStringLiteral("KChiamateT"), chiamataC2}}));
    // Events are processed so the pages refresh after openDocument.
    QApplication::processEvents();
    EXPECT_EQ(storico->model()->rowCount(), 1);
    EXPECT_EQ(impianti->model()->rowCount(), 0);
    // A call picked in the history opens in the window.
    ASSERT_TRUE(w->openDocument({{QStringLiteral("KChiamateT"), chiamateC1[1]}}));
    // The first C1 call is looked up by header counter in the history rows while the second is
    // open, so the pick shows the window moving to another call.
    int riga = -1;
    for (int i = 0; i < w->storicoIncorporato().rowCount(); ++i)
        if (w->storicoIncorporato().rowValue(i, QStringLiteral("KChiamateT")).toInt() == chiamateC1[0])
            riga = i;
    ASSERT_GE(riga, 0);
    EXPECT_TRUE(w->apriDaStorico(riga));
    EXPECT_EQ(w->value(QStringLiteral("KChiamateT")).toInt(), chiamateC1[0]);
}

TEST_P(FinestraChiamateTest, ABookedDayIsCheckedAgainstTheTechniciansCalendar) {
    // FER is a Monday-to-Friday calendar for T1.
    run("INSERT INTO PAST_CalendarioT (IdCalendario, FlLunedi, FlMartedi, FlMercoledi, FlGiovedi, "
        "FlVenerdi, FlSabato, FlDomenica, FlUtilizzo) VALUES ('FER', 1, 1, 1, 1, 1, 0, 0, 0)");
    run("UPDATE PAST_Tecnici SET IdCalendario = 'FER' WHERE IdTecnico = 'T1'");
    auto w = apri();
    nuova(*w);
    ASSERT_EQ(w->value(QStringLiteral("FlPrenIntervento")).toInt(), 1);
    // Saturday 19 December: postponed to Monday when the call-taker agrees.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    // The date is a Saturday. Answering yes moves it two days to the following Monday and keeps
    // the technician.
    w->setValue(QStringLiteral("DataPrev"), QDate(2026, 12, 19));
    EXPECT_EQ(w->value(QStringLiteral("DataPrev")).toDate(), QDate(2026, 12, 21));
    EXPECT_EQ(w->value(QStringLiteral("IdTecnicoAtt")).toString(), QStringLiteral("T1"));
    // Sunday, and No: the day stays and the technician goes, to be chosen again.
    m_prompter.queueAnswer(QStringLiteral("no"));
    // A Sunday with answer no: the date stays and the attending technician is cleared, to be
    // chosen again.
    w->setValue(QStringLiteral("DataPrev"), QDate(2026, 12, 27));
    EXPECT_EQ(w->value(QStringLiteral("DataPrev")).toDate(), QDate(2026, 12, 27));
    EXPECT_TRUE(w->value(QStringLiteral("IdTecnicoAtt")).toString().isEmpty());
    // A working day asks nothing.
    w->setValue(QStringLiteral("IdTecnicoAtt"), QStringLiteral("T1"));
    m_prompter.clear();
    w->setValue(QStringLiteral("DataPrev"), QDate(2026, 12, 22));
    // On a weekday nothing at all is shown, not even a message.
    EXPECT_TRUE(m_prompter.shown().isEmpty()) << mostrati().toStdString();
    EXPECT_EQ(w->value(QStringLiteral("DataPrev")).toDate(), QDate(2026, 12, 22));
}

TEST_P(FinestraChiamateTest, RowsFromTheLinkedContractTakeItsArticleAndItsRow) {
    // Rows taken from a contract get this row type, 4.
    VESK_CfgModulo.TipoRigoCon = 4;
    run("INSERT INTO PAST_ContrattiT (Anno, Serie, IdContratto, IdContoTp, IdConto, IdDestinazione, "
        "Data) VALUES (2026, 0, '1', 'CL', 'C1', 0, '2026-01-01')");
    // Two contract rows: the toner row is in force through the call's year, and the labour row
    // expired the year before.
    run("INSERT INTO PAST_ContrattiR (KContrattiT, NumOrdine, IdProdotto, Descrizione, Quantita, DaData, "
        "AData) SELECT KContrattiT, 1024, 'TONER', 'Toner in contratto', 1, '2026-01-01', '2026-12-31' "
        "FROM PAST_ContrattiT");
    run("INSERT INTO PAST_ContrattiR (KContrattiT, NumOrdine, IdProdotto, Descrizione, Quantita, DaData, "
        "AData) SELECT KContrattiT, 2048, 'ORE', 'Ore scadute', 1, '2025-01-01', '2025-12-31' "
        "FROM PAST_ContrattiT");
    // The query stays on the contract row, and the first interceptor reads its counter to pick
    // that contract in the dialog.
    SqlQuery k(db(), QStringLiteral("SELECT KContrattiT FROM PAST_ContrattiT"));
    k.exec().next();
    auto w = apri();
    nuova(*w);
    w->setValue(QStringLiteral("Data"), QDate(2026, 6, 1));
    // The contract as the link button leaves it.
    presentatoreDialoghi() = [&](std::unique_ptr<TfdlgBase> d, DialogoConfermato confermato) {
        for (int i = 0; i < d->rowCount(); ++i)
            if (d->rowValue(i, QStringLiteral("KContrattiT")).toInt() == k.integer(QStringLiteral("KContrattiT")))
                d->selectRow(i);
        if (d->trigger(QStringLiteral("Conferma")) && d->accepted())
            confermato(*d);
    };
    ASSERT_TRUE(w->trigger(QStringLiteral("Contratto"))) << mostrati().toStdString();
    int righeOfferte = -1;
    // The second dialog lists the contract rows. Only the toner row is in force at the call's
    // date, so only one row is offered; the first is picked.
    presentatoreDialoghi() = [&](std::unique_ptr<TfdlgBase> d, DialogoConfermato confermato) {
        righeOfferte = d->rowCount();
        d->selectRow(0);
        if (d->trigger(QStringLiteral("Conferma")) && d->accepted())
            confermato(*d);
    };
    const bool fatto = w->trigger(QStringLiteral("RigheDaContratto"));
    // Interception is switched off before asserting, so no later dialog in the test is confirmed
    // automatically.
    presentatoreDialoghi() = {};
    ASSERT_TRUE(fatto) << mostrati().toStdString();
    // Only the rows in force at the call's date.
    EXPECT_EQ(righeOfferte, 1);
    // The taken row is the window's current row. It carries the contract row counter and type 4
    // from the configuration.
    const int i = w->currentRow();
    ASSERT_GE(i, 0);
    EXPECT_EQ(w->rowValue(i, QStringLiteral("IdProdotto")).toString(), QStringLiteral("TONER"));
    EXPECT_GT(w->rowValue(i, QStringLiteral("KContrattiR")).toInt(), 0);
    EXPECT_EQ(w->rowValue(i, QStringLiteral("TipoRigo")).toInt(), 4);
}

// Instantiates the parameterised fixture so each TEST_P above runs.
ARV_INSTANTIATE_BACKENDS(FinestraChiamateTest);

} // namespace
