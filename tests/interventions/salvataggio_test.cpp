/*
 * Drives SalvataggioIntervento::SalvataggioDati end to end on the service fixture, as the
 * intervention window would. nuovo() builds a new head through GenerazioneInterventoT, riga()
 * makes working rows with precomputed amounts, salva() runs a save, and ricarica() turns the
 * save's result into an edit of the loaded rows. Tests chain these helpers through insert, edit,
 * mark done and delete, then read the tables back through conta, valore, intero, giacenza and
 * protocolloMagazzino. Failure tests expect a UserError or SilentAbort and then call
 * nienteScritto() to find no head, row, total, movement, stock or number change left.
 */
#include "contracts/recordsql.h"
#include "core/dmivesk.h"
#include "gestioneinterventitest.h"
#include "host/stock/stocktables.h"
#include "interventions/movimentimagazzino.h"
#include "interventions/salvataggiointervento.h"
#include "platform/error.h"

using namespace arv;
using namespace arv::test;

namespace {

/// The save of the intervention window over the service fixture: stock years 2026 and 2027,
/// the unloading reason of interventions, a stocked article and a labour article, the van of
/// technician T1; stock movements enabled by the configuration.
class SalvataggioTest : public GestioneInterventiTest {
protected:
    void SetUp() override {
        GestioneInterventiTest::SetUp();
        // A skipped backend has no database to seed, so setup stops here.
        if (IsSkipped())
            return;
        // One stock year each for 2026 and 2027, so a done intervention dated in either can take a
        // protocol. A date in 2028 has none, which one failure case relies on.
        run("INSERT INTO ProtMagazzino (Esercizio, DataInizio, DataFine, Progressivo) "
            "VALUES (2026, '2026-01-01', '2026-12-31', 0)");
        run("INSERT INTO ProtMagazzino (Esercizio, DataInizio, DataFine, Progressivo) "
            "VALUES (2027, '2027-01-01', '2027-12-31', 0)");
        // SCI is the unloading reason that the configuration below names; its FlEsistenza -1 is
        // consistent with stock going negative when rows are done.
        run("INSERT INTO CausaliMag (IdCausale, DsCausale, FlClasse, FlEsistenza, "
            "IdContropartita) VALUES ('SCI', 'Scarico intervento', 1, -1, '')");
        // ORA is the labour article; the tests expect its rows to move no stock.
        run("INSERT INTO Articoli (IdProdotto, DsProdotto1, IdUM1, IdIva, FlTipoCarico) "
            "VALUES ('ORA', 'Manodopera', 'H', '22', 11)");
        run("INSERT INTO Magazzini (IdMagazzino, DsMagazzino) VALUES (7, 'Furgone T1')");
        run("INSERT INTO Banche (IdBanca, DsBanca) VALUES (1, 'Banca')");
        run("INSERT INTO Agenzie (IdBanca, IdAgenzia, DsAgenzia) VALUES (1, 11, 'Centro')");
        // Movements on, with SCI as their reason, and per-row technicians on. Some tests change
        // these globals, and the failure loop restores the reason on each round.
        VESK_CfgModulo.FlGenMovMag = 1;
        VESK_CfgModulo.IdCausaleM = QStringLiteral("SCI");
        VESK_CfgModulo.FlTecnici = 1;
        // The call-update hook is reset here and in TearDown, so a hook installed by one test
        // never runs in the next.
        setAggiornamentoChiamata({});
    }
    void TearDown() override {
        setAggiornamentoChiamata({});
        GestioneInterventiTest::TearDown();
    }

    /// A new intervention of C1 as the window holds it before the first save.
    DatiSalvataggioIntervento nuovo(int fatto = 0) {
        DatiSalvataggioIntervento d;
        // fatto 1 builds an intervention already done, so its first save goes on to take a stock
        // protocol and write movements.
        d.testa = testa();
        d.testa.IdTecnico = QStringLiteral("T1");
        d.testa.FlFatto = fatto;
        // GenerazioneInterventoT proposes the number and completes the head; its messages explain
        // a failure.
        EXPECT_TRUE(m_service.GenerazioneInterventoT(d.testa)) << messaggi().toStdString();
        // Marks the head as edited, as the window does for a new document.
        d.modificato = true;
        return d;
    }

    /// A new working row, its amounts as the window computed them.
    RigaLavoroIntervento riga(const char* articolo, const char* quantita, const char* prezzo,
                              int numOrdine) {
        // Amounts are set as quantity × price with net equal to gross. The save derives the
        // discounted ImportoNN from them; for example, TONER 3 × 10 becomes 28.5 with C1's 5%.
        RigaLavoroIntervento w;
        w.stato = RigaLavoroIntervento::Nuova;
        InterventiR& r = w.riga;
        r.TipoRigo = 1;
        r.NumOrdine = numOrdine;
        r.IdProdotto = QString::fromLatin1(articolo);
        r.IdUm = QStringLiteral("PZ");
        r.IdIva = QStringLiteral("22");
        r.Quantita = D(quantita);
        r.Prezzo = D(prezzo);
        r.ImportoLordo = r.Quantita * r.Prezzo;
        r.ImportoNetto = r.ImportoLordo;
        // Warehouse 7 is T1's van seeded in SetUp, the one giacenza() reads.
        r.IdMagazzino = 7;
        r.IdTecnico = QStringLiteral("T1");
        return w;
    }

    /// The window after a save: the stored head and rows, loaded (state 0), for an edit.
    DatiSalvataggioIntervento ricarica(const EsitoSalvataggioIntervento& e) {
        DatiSalvataggioIntervento d;
        // Each stored row comes back as Caricata, so the save treats it as untouched unless a test
        // changes its state.
        d.tipoOperazione = DatiSalvataggioIntervento::Modifica;
        d.testa = e.testa;
        for (const InterventiR& r : e.righe)
            d.righe << RigaLavoroIntervento{r, RigaLavoroIntervento::Caricata};
        return d;
    }

    EsitoSalvataggioIntervento salva(const DatiSalvataggioIntervento& d) {
        // A fresh SalvataggioIntervento for every save, so nothing carries over from one save to
        // the next.
        SalvataggioIntervento s;
        return s.SalvataggioDati(d);
    }

    int conta(const QString& tabella, const QString& dove = {}) {
        SqlQuery q(db(), QStringLiteral("SELECT COUNT(*) AS n FROM ") + tabella +
                             (dove.isEmpty() ? QString() : QStringLiteral(" WHERE ") + dove));
        q.exec();
        // Returns -1 when the count query yields no row.
        return q.next() ? q.integer(QStringLiteral("n")) : -1;
    }
    Decimal valore(const QString& sql) {
        SqlQuery q(db(), sql);
        q.exec();
        // valore and intero read the column aliased v, and return -999 when there is no row, a
        // value no test expects.
        return q.next() ? q.decimal(QStringLiteral("v")) : D("-999");
    }
    int intero(const QString& sql) {
        SqlQuery q(db(), sql);
        q.exec();
        return q.next() ? q.integer(QStringLiteral("v")) : -999;
    }
    Decimal giacenza() {
        // Stock of TONER in warehouse 7, as the stock module reckons it from the stored movements.
        return MovimentiMagazzinoInterventi(db(), m_host->config())
            .stock()
            .giacenza(QStringLiteral("TONER"), 7);
    }
    int protocolloMagazzino(int anno) {
        return intero(QStringLiteral("SELECT Progressivo AS v FROM ProtMagazzino "
                                     "WHERE Esercizio = %1")
                          .arg(anno));
    }
    QString messaggi() { return m_prompter.texts().join(QLatin1Char('|')); }

    /// Nothing of an intervention is stored anywhere.
    void nienteScritto(int progressivoAtteso, int protocollo = 0) {
        // progressivoAtteso is the number prossimoNumero should report after the failed save.
        // protocollo is the 2026 stock protocol counter, non-zero only where a committed protocol
        // is kept.
        EXPECT_EQ(conta(QStringLiteral("PAST_InterventiT")), 0);
        EXPECT_EQ(conta(QStringLiteral("PAST_InterventiR")), 0);
        EXPECT_EQ(conta(QStringLiteral("PAST_InterventiTot")), 0);
        EXPECT_EQ(conta(QStringLiteral("MovMagazzinoT")), 0);
        EXPECT_EQ(conta(QStringLiteral("MovMagazzino")), 0);
        EXPECT_EQ(giacenza(), Decimal());
        EXPECT_EQ(protocolloMagazzino(2026), protocollo);
        EXPECT_EQ(prossimoNumero(2026), progressivoAtteso);
    }
};

TEST_P(SalvataggioTest, InsertMarkDoneAndDelete) {
    DatiSalvataggioIntervento d = nuovo();
    // Two rows: stocked TONER 3 × 10 and labour ORA 2 × 40.
    d.righe << riga("TONER", "3", "10", 1024) << riga("ORA", "2", "40", 2048);
    const EsitoSalvataggioIntervento e = salva(d);
    ASSERT_GT(e.kInterventiT, 0);
    EXPECT_FALSE(e.numeroCambiato);
    EXPECT_FALSE(e.protocolloAssegnato);
    EXPECT_FALSE(e.seguito.has_value());
    ASSERT_EQ(e.righe.size(), 2);
    EXPECT_EQ(e.righe[0].KInterventiT, e.kInterventiT);
    // The customer's 5% discount on the head.
    EXPECT_EQ(e.righe[0].ImportoNN, D("28.5"));
    // prossimoNumero follows the stored number: it equals the saved one here, and drops to one
    // below it after the delete.
    EXPECT_EQ(prossimoNumero(2026), e.idIntervento);
    // The save also writes the intervention's totals, which the delete later removes.
    EXPECT_GT(conta(QStringLiteral("PAST_InterventiTot"),
                    QStringLiteral("KInterventiT = %1").arg(e.kInterventiT)),
              0);
    // Not done: no stock yet.
    EXPECT_EQ(conta(QStringLiteral("MovMagazzino")), 0);
    EXPECT_EQ(e.testa.ProtMagazzino, 0);

    // Marked done later: a protocol and the movements of all rows (labour moves nothing).
    DatiSalvataggioIntervento m = ricarica(e);
    m.testa.FlFatto = 1;
    const EsitoSalvataggioIntervento f = salva(m);
    EXPECT_TRUE(f.protocolloAssegnato);
    EXPECT_EQ(f.testa.ProtMagazzino, 1);
    // The first protocol of 2026 and the first movement head; only the TONER row gets a movement
    // line, hence stock -3.
    EXPECT_EQ(f.testa.KMovMag, 1);
    EXPECT_EQ(conta(QStringLiteral("MovMagazzinoT")), 1);
    EXPECT_EQ(conta(QStringLiteral("MovMagazzino")), 1);
    EXPECT_EQ(giacenza(), D("-3"));
    // Saved again unchanged: nothing moves twice.
    salva(ricarica(f));
    EXPECT_EQ(giacenza(), D("-3"));
    EXPECT_EQ(protocolloMagazzino(2026), 1);

    // Delete: rows, movement, totals and the number go.
    DatiSalvataggioIntervento c = ricarica(f);
    c.tipoOperazione = DatiSalvataggioIntervento::Cancellazione;
    salva(c);
    // The stock protocol, once committed, is not given back.
    nienteScritto(e.idIntervento - 1, 1);
}

TEST_P(SalvataggioTest, ATakenNumberMovesOnAndTheUserIsTold) {
    // The first save takes the proposed number; the second window was opened before it and still
    // holds that number.
    DatiSalvataggioIntervento altro = nuovo();
    const int proposto = altro.testa.IdIntervento;
    salva(altro);
    m_prompter.clear();
    DatiSalvataggioIntervento d = nuovo();
    d.testa.IdIntervento = proposto; // proposed before the other user saved
    const EsitoSalvataggioIntervento e = salva(d);
    EXPECT_TRUE(e.numeroCambiato);
    // The taken number moves on by one, and the prompter tells the user the new number.
    EXPECT_EQ(e.idIntervento, proposto + 1);
    EXPECT_TRUE(messaggi().contains(
        QStringLiteral("Il numero assegnato a questo documento e': %1").arg(proposto + 1)))
        << messaggi().toStdString();
    EXPECT_EQ(prossimoNumero(2026), proposto + 1);
}

TEST_P(SalvataggioTest, AnEarlierDateIsNumberedWithoutAQuestionInsideTheSave) {
    // A work report of 20 March saved first; the paper sheet of the 15th typed after it.
    DatiSalvataggioIntervento dopo = nuovo();
    dopo.testa.Data = dopo.testa.DataInter = QDate(2026, 3, 20);
    salva(dopo);
    m_prompter.clear();
    // nuovo() keeps the fixture's date, 15 March, earlier than the 20th already numbered.
    const EsitoSalvataggioIntervento e = salva(nuovo());
    // The number is stored with the date warning off: no message box inside the transaction,
    // where on SQLite it would hold every other user's writes while the clerk reads it.
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << messaggi().toStdString();
    EXPECT_EQ(prossimoNumero(2026), e.idIntervento);
    EXPECT_EQ(e.testa.Data, QDate(2026, 3, 15));
}

TEST_P(SalvataggioTest, AHundredTakenNumbersFailTheSaveAndWriteNothing) {
    {
        // Another program numbered a hundred interventions without the numbering table.
        WriteTx tx(db());
        // Numbers 1 to 100 of 2026 are taken by direct inserts that skip the numbering table, so
        // the proposal stays at 1.
        for (int n = 1; n <= 100; ++n) {
            InterventiT t = testa();
            t.Anno = 2026;
            t.IdIntervento = n;
            recordsql::insert(db(), t, QStringLiteral("KInterventiT"));
        }
        tx.commit();
    }
    DatiSalvataggioIntervento d = nuovo();
    ASSERT_EQ(d.testa.IdIntervento, 1);
    d.righe << riga("TONER", "1", "10", 1024);
    try {
        // With every number from 1 to 100 taken, the save gives up and reports a head error.
        salva(d);
        ADD_FAILURE() << "saved";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Errore in salvataggio testa documento: ")))
            << e.text().toStdString();
    }
    // Only the hundred direct inserts remain, because the failed head and its row were rolled
    // back.
    EXPECT_EQ(conta(QStringLiteral("PAST_InterventiT")), 100);
    EXPECT_EQ(conta(QStringLiteral("PAST_InterventiR")), 0);
}

/// Ways a save can fail half-way; each must leave nothing behind.
TEST_P(SalvataggioTest, AFailureAtAnyStageLeavesNothing) {
    struct Caso {
        const char* nome;
        std::function<void(DatiSalvataggioIntervento&)> prepara;
        const char* messaggio; ///< empty: a silent cancel
    };
    // Call 5 of C1, still open, which the call case links and whose closing must not survive.
    run("INSERT INTO PAST_ChiamateT (IdChiamata, Anno, Data, IdContoTp, IdConto, FlChiusa) "
        "VALUES (5, 2026, '2026-03-10', 'CL', 'C1', 0)");
    const QList<Caso> casi = {
        {"head check", [](DatiSalvataggioIntervento& d) { d.testa.IdConto = QStringLiteral("ZZ"); },
         "Codice cliente errato"},
        {"no stock year",
         [](DatiSalvataggioIntervento& d) { d.testa.DataInter = QDate(2028, 1, 10); },
         "Errore in aggiornamento protocolli movimenti magazzino"},
        {"stock reason",
         [](DatiSalvataggioIntervento&) { VESK_CfgModulo.IdCausaleM = QStringLiteral("XX"); },
         "Errore in generazione magazzino"},
        {"call",
         [this](DatiSalvataggioIntervento& d) {
             d.testa.IdChiamata = 5;
             d.testa.AnnoChiamata = 2026;
             setAggiornamentoChiamata([](Db& db, int, const QVariantMap&) {
                 db.exec(QStringLiteral("UPDATE PAST_ChiamateT SET FlChiusa = 1"));
                 return false;
             });
             Q_UNUSED(this);
         },
         "Errore in aggiornamento chiamata"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Restored on each round, since the stock-reason case changes the global configuration and
        // the call case installs a hook.
        VESK_CfgModulo.IdCausaleM = QStringLiteral("SCI");
        setAggiornamentoChiamata({});
        // Done, so the save reaches the protocol and movement stages where the later cases fail.
        DatiSalvataggioIntervento d = nuovo(1);
        // Read before the save, so nienteScritto can check that the number did not move.
        const int progressivo = prossimoNumero(2026);
        d.righe << riga("TONER", "3", "10", 1024);
        c.prepara(d);
        try {
            salva(d);
            ADD_FAILURE() << "saved";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text().toStdString(), std::string(c.messaggio));
        }
        nienteScritto(progressivo);
        // The call case's UPDATE ran inside the save and must have been rolled back with
        // everything else.
        EXPECT_EQ(conta(QStringLiteral("PAST_ChiamateT"), QStringLiteral("FlChiusa = 1")), 0);
    }

    // The extension point cancels silently.
    struct Rifiuta : SalvataggioIntervento {
        bool EXTRA_SalvataggioDatiTesta(int, const InterventiT&) override { return false; }
    } rifiuta;
    DatiSalvataggioIntervento d = nuovo(1);
    const int progressivo = prossimoNumero(2026);
    d.righe << riga("TONER", "3", "10", 1024);
    // A false from the head extension ends the save with SilentAbort, and all writes are undone as
    // in the failures above.
    EXPECT_THROW(rifiuta.SalvataggioDati(d), SilentAbort);
    nienteScritto(progressivo);
}

TEST_P(SalvataggioTest, ARefusedConfirmationTakesNoStockProtocol) {
    // A setting of 1 makes the save ask the user before it writes anything.
    m_host->config().write(QStringLiteral("HOST"), QStringLiteral("DOCUMENTI"),
                           QStringLiteral("FlConfermaRegistrazione"), QStringLiteral("1"));
    DatiSalvataggioIntervento d = nuovo(1);
    d.righe << riga("TONER", "3", "10", 1024);
    // The queued answer refuses the confirmation; the prompter records the question text checked
    // below.
    m_prompter.queueAnswer(QStringLiteral("no"));
    EXPECT_THROW(salva(d), SilentAbort);
    EXPECT_EQ(m_prompter.texts().value(0).toStdString(), " Conferma registrazione ? ");
    nienteScritto(prossimoNumero(2026));
    m_prompter.queueAnswer(QStringLiteral("yes"));
    // The same data answered yes saves and takes the first 2026 protocol, so the refused attempt
    // used none.
    const EsitoSalvataggioIntervento e = salva(d);
    EXPECT_EQ(e.testa.ProtMagazzino, 1);
}

TEST_P(SalvataggioTest, StockFollowsDeletedRowsDoneStateAndYear) {
    DatiSalvataggioIntervento d = nuovo(1);
    // Two TONER rows, 3 and 2, moving 5 out of stock.
    d.righe << riga("TONER", "3", "10", 1024) << riga("TONER", "2", "10", 2048);
    EsitoSalvataggioIntervento e = salva(d);
    EXPECT_EQ(giacenza(), D("-5"));

    // Set back to open: the movement stays as it was.
    DatiSalvataggioIntervento m = ricarica(e);
    m.testa.FlFatto = 0;
    e = salva(m);
    EXPECT_EQ(giacenza(), D("-5"));
    // A row deleted while open takes its movement with it.
    m = ricarica(e);
    // A Cancellata row is removed on save, along with its movement line, leaving the first row's
    // 3.
    m.righe[1].stato = RigaLavoroIntervento::Cancellata;
    e = salva(m);
    EXPECT_EQ(giacenza(), D("-3"));
    EXPECT_EQ(conta(QStringLiteral("MovMagazzino")), 1);

    // Done again, dated into the next stock year: the movement moves with its effects.
    m = ricarica(e);
    m.testa.FlFatto = 1;
    // A 2027 date moves the movement head and its line into the 2027 stock year and takes a 2027
    // protocol; stock is still -3.
    m.testa.DataInter = QDate(2027, 1, 12);
    e = salva(m);
    EXPECT_TRUE(e.protocolloAssegnato);
    EXPECT_EQ(conta(QStringLiteral("MovMagazzinoT")), 1);
    EXPECT_EQ(conta(QStringLiteral("MovMagazzinoT"), QStringLiteral("Esercizio = 2027")), 1);
    EXPECT_EQ(conta(QStringLiteral("MovMagazzino"), QStringLiteral("Esercizio = 2027")), 1);
    EXPECT_EQ(giacenza(), D("-3"));
    EXPECT_EQ(e.testa.ProtMagazzino, protocolloMagazzino(2027));

    // The last stocked row deleted: the movement head goes too.
    m = ricarica(e);
    m.righe[0].stato = RigaLavoroIntervento::Cancellata;
    // The only TONER row is deleted and a labour row added, so no stocked row is left and the
    // movement head is removed.
    m.righe << riga("ORA", "1", "40", 4096);
    salva(m);
    EXPECT_EQ(conta(QStringLiteral("MovMagazzinoT")), 0);
    EXPECT_EQ(giacenza(), Decimal());
}

TEST_P(SalvataggioTest, AValueBundleFollowsInsertEditAndDelete) {
    // A value bundle of 1000 on contract row 1024, nothing used yet; a row linked to it counts its
    // net amount into ValCopieUt.
    run("INSERT INTO PAST_ContrattiR (KContrattiT, NumOrdine, FlCopie, ImportoNetto, ValCopieUt) "
        "VALUES (1, 1024, 2, 1000, 0)");
    const int kContrattiR =
        intero(QStringLiteral("SELECT MAX(KContrattiR) AS v FROM PAST_ContrattiR"));
    const auto usato = [&] {
        return valore(QStringLiteral("SELECT ValCopieUt AS v FROM PAST_ContrattiR"));
    };
    DatiSalvataggioIntervento d = nuovo();
    RigaLavoroIntervento w = riga("ORA", "1", "100", 1024);
    w.riga.KContrattiR = kContrattiR;
    d.righe << w;
    EsitoSalvataggioIntervento e = salva(d);
    // 1 × 100 counted as used.
    EXPECT_EQ(usato(), D("100"));
    DatiSalvataggioIntervento m = ricarica(e);
    m.righe[0].stato = RigaLavoroIntervento::Modificata;
    m.righe[0].riga.ImportoNetto = D("150");
    e = salva(m);
    // The edit replaces the counted 100 with the new net 150 instead of adding to it.
    EXPECT_EQ(usato(), D("150"));
    m = ricarica(e);
    m.tipoOperazione = DatiSalvataggioIntervento::Cancellazione;
    salva(m);
    // The delete gives the whole value back.
    EXPECT_EQ(usato(), Decimal());
}

TEST_P(SalvataggioTest, HeadDiscountsTechniciansAndACurrencyChange) {
    // With these two settings, the head's discounts written as -10 and -5 act as discounts of 10%
    // and 5%.
    m_host->config().write(QStringLiteral("HOST"), QStringLiteral("SCONTI"),
                           QStringLiteral("Segno"), QStringLiteral("1"));
    m_host->config().write(QStringLiteral("HOST"), QStringLiteral("SCONTI"),
                           QStringLiteral("ScontiTestata"), QStringLiteral("2"));
    // Per-row technicians off: the save gives every row the head's technician T1, overriding T2 on
    // the labour row.
    VESK_CfgModulo.FlTecnici = 0;
    DatiSalvataggioIntervento d = nuovo(1);
    d.testa.Sconto1 = D("-10");
    d.testa.Sconto2 = D("-5");
    d.righe << riga("TONER", "1", "100", 1024) << riga("ORA", "1", "100", 2048);
    d.righe[1].riga.IdTecnico = QStringLiteral("T2");
    EsitoSalvataggioIntervento e = salva(d);
    ASSERT_EQ(e.righe.size(), 2);
    // 100 × 0.90 × 0.95 = 85.5, the two head discounts applied in turn, in place of C1's 5%.
    EXPECT_EQ(e.righe[0].ImportoNN, D("85.5"));
    EXPECT_EQ(e.righe[0].ControValoreNN, D("85.5"));
    for (const InterventiR& r : e.righe)
        EXPECT_EQ(r.IdTecnico, QStringLiteral("T1"));
    // The TONER row's movement is valued at its counter value 85.5.
    EXPECT_EQ(valore(QStringLiteral("SELECT Valore AS v FROM MovMagazzino")), D("85.5"));

    // The currency changes: rows nobody touched are rewritten, with their movement.
    DatiSalvataggioIntervento m = ricarica(e);
    m.testa.IdDivisa = QStringLiteral("USD");
    m.testa.Cambio = D("0.9");
    m.testa.DataCambio = QDate(2026, 3, 1);
    // Flags the head as changed, so the rows nobody touched are rewritten.
    m.varTesta = true;
    e = salva(m);
    // At rate 0.9 the counter value changes, while ImportoNN stays 85.5 in the document's
    // currency; the movement takes the new counter value.
    const Decimal nuovo = e.righe[0].ControValoreNN;
    EXPECT_NE(nuovo, D("85.5"));
    EXPECT_EQ(e.righe[0].ImportoNN, D("85.5"));
    EXPECT_EQ(valore(QStringLiteral("SELECT Valore AS v FROM MovMagazzino")), nuovo);
}

TEST_P(SalvataggioTest, TheFollowUpTakesTheBundleExcessOnce) {
    // A quantity bundle of 3 on contract row 1024, nothing used yet.
    run("INSERT INTO PAST_ContrattiR (KContrattiT, NumOrdine, FlCopie, Quantita, QtaCopieUt) "
        "VALUES (1, 1024, 1, 3, 0)");
    const int kContrattiR =
        intero(QStringLiteral("SELECT MAX(KContrattiR) AS v FROM PAST_ContrattiR"));
    const auto usata = [&] {
        return valore(QStringLiteral("SELECT QtaCopieUt AS v FROM PAST_ContrattiR"));
    };
    DatiSalvataggioIntervento d = nuovo(1);
    // 5 on the bundle, 2 of them beyond it as QuantitaFatt, marked not to be invoiced.
    RigaLavoroIntervento w = riga("TONER", "5", "10", 1024);
    w.riga.KContrattiR = kContrattiR;
    w.riga.FlCopie = 1;
    w.riga.QuantitaFatt = D("2");
    w.riga.FlNonFatturare = 1;
    w.riga.KOffertaR = 999; // an offer row no longer there: taking it changes nothing
    d.righe << w << riga("TONER", "1", "10", 2048); // a row without excess stays behind
    const EsitoSalvataggioIntervento e = salva(d);
    // The whole 5 counts as used against the bundle of 3. Stock -4 is the 3 within the bundle plus
    // the second row's 1; the excess 2 is left for the follow-up.
    EXPECT_EQ(usata(), D("5"));
    EXPECT_EQ(giacenza(), D("-4"));
    ASSERT_TRUE(e.seguito.has_value());
    EXPECT_FALSE(e.nuovoInserimento);
    EXPECT_TRUE(messaggi().contains(
        QStringLiteral("Generazione automatica nuovo intervento nr <%1> completata !")
            .arg(e.idIntervento + 1)))
        << messaggi().toStdString();
    const InterventoPreparato& p = *e.seguito;
    EXPECT_EQ(p.testa.KInterventiT, 0);
    EXPECT_EQ(p.testa.ProtMagazzino, 0);
    // The follow-up is prepared with the next number, unsaved and without a stock protocol.
    EXPECT_EQ(p.testa.IdIntervento, e.idIntervento + 1);
    ASSERT_EQ(p.righe.size(), 1);
    const InterventiR& r = p.righe[0].riga;
    EXPECT_EQ(p.righe[0].stato, RigaLavoroIntervento::Nuova);
    // It carries only the excess 2 as a plain row linked to the first row, priced 2 × 10 = 20.
    EXPECT_EQ(r.Quantita, D("2"));
    EXPECT_EQ(r.QuantitaFatt, Decimal());
    EXPECT_EQ(r.FlCopie, 0);
    EXPECT_EQ(r.FlNonFatturare, 0);
    EXPECT_EQ(r.KInterventiRColl, e.righe[0].KInterventiR);
    // The first row took the offer: the excess does not take it again.
    EXPECT_EQ(r.KOffertaR, 0);
    EXPECT_EQ(r.ImportoNetto, D("20"));

    // Saved, the follow-up moves the excess and leaves the bundle as counted.
    DatiSalvataggioIntervento s;
    s.testa = p.testa;
    s.righe = p.righe;
    // Saving the follow-up moves the excess 2, bringing stock to -6, while the bundle stays at 5.
    salva(s);
    EXPECT_EQ(usata(), D("5"));
    EXPECT_EQ(giacenza(), D("-6"));

    // The first intervention edited: the window clears the excess, the save keeps the stored one.
    DatiSalvataggioIntervento m = ricarica(e);
    m.righe[0].stato = RigaLavoroIntervento::Modificata;
    m.righe[0].riga.QuantitaFatt = Decimal();
    m.righe[0].riga.FlCopie = 0;
    // The cleared excess in the edit neither moves stock again nor changes it back.
    salva(m);
    EXPECT_EQ(giacenza(), D("-6"));
}

TEST_P(SalvataggioTest, DeleteGivesBackOffersCallScheduleDatesAndReadings) {
    run("INSERT INTO OfferteCliTeste (Anno, Serie, Numero, IdClienteTp, IdCliente, FlStato) "
        "VALUES (2026, 0, 1, 'CL', 'C1', 0)");
    const int kOff = intero(QStringLiteral("SELECT MAX(KOfferteCliT) AS v FROM OfferteCliTeste"));
    run(QStringLiteral("INSERT INTO OfferteCliRighe (KOfferteCliT, NumOrdine, QuantitaOrd, "
                       "QuantitaSpe, QuantitaSal, ImportoSpedito, ImportoNN, FlStato) "
                       "VALUES (%1, 1024, 5, 0, 0, 0, 50, 0)")
            .arg(kOff)
            .toUtf8()
            .constData());
    const int kOffR = intero(QStringLiteral("SELECT MAX(KOfferteCliR) AS v FROM OfferteCliRighe"));
    run("INSERT INTO PAST_ChiamateT (IdChiamata, Anno, Data, IdContoTp, IdConto, FlChiusa) "
        "VALUES (5, 2026, '2026-03-10', 'CL', 'C1', 1)");
    QVariantMap chiamata;
    // The hook keeps the map passed with mode 3 and reports success for every call.
    setAggiornamentoChiamata([&](Db&, int modo, const QVariantMap& t) {
        if (modo == 3)
            chiamata = t;
        return true;
    });

    DatiSalvataggioIntervento d = nuovo(1);
    d.testa.IdChiamata = 5;
    d.testa.AnnoChiamata = 2026;
    d.testa.FlChiamataChiusa = 1;
    // The row ships 3 of the offer and settles the remaining 2.
    RigaLavoroIntervento w = riga("TONER", "3", "10", 1024);
    w.riga.KOffertaR = kOffR;
    w.riga.FlSaldoRigo = 1;
    w.riga.QuantitaSaldo = D("2");
    d.righe << w;
    const EsitoSalvataggioIntervento e = salva(d);
    const auto statoOfferta = [&](const char* tabella) {
        return intero(
            QStringLiteral("SELECT FlStato AS v FROM %1").arg(QString::fromLatin1(tabella)));
    };
    EXPECT_EQ(valore(QStringLiteral("SELECT QuantitaSpe AS v FROM OfferteCliRighe")), D("3"));
    EXPECT_EQ(valore(QStringLiteral("SELECT QuantitaSal AS v FROM OfferteCliRighe")), D("2"));
    // 28.5 is 3 × 10 less C1's 5%. With 3 shipped and 2 settled against 5 ordered, both the row
    // and the head reach state 2.
    EXPECT_EQ(valore(QStringLiteral("SELECT ImportoSpedito AS v FROM OfferteCliRighe")), D("28.5"));
    EXPECT_EQ(statoOfferta("OfferteCliRighe"), 2);
    EXPECT_EQ(statoOfferta("OfferteCliTeste"), 2);

    // A schedule date and a counter reading that point at this intervention; the delete must clear
    // both links.
    run(QStringLiteral("INSERT INTO PAST_ContrattiRSchemaD (GUIDD, KContrattiR, KInterventiT) "
                       "VALUES ('G1', 1, %1)")
            .arg(e.kInterventiT)
            .toUtf8()
            .constData());
    run(QStringLiteral(
            "INSERT INTO PAST_ContrattiRConta (KContrattiR, KInterventiT) VALUES (1, %1)")
            .arg(e.kInterventiT)
            .toUtf8()
            .constData());

    DatiSalvataggioIntervento c = ricarica(e);
    c.tipoOperazione = DatiSalvataggioIntervento::Cancellazione;
    m_prompter.clear();
    // The yes answers the reopen question, which the delete asks before the transaction.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    salva(c);
    // Asked before the transaction, answered to the call update.
    EXPECT_EQ(m_prompter.texts().value(0).toStdString(), "Riaprire la chiamata?");
    // The answer reaches the call update in the map passed to the hook.
    EXPECT_TRUE(chiamata.value(QStringLiteral("RiapriChiamata")).toBool());
    EXPECT_EQ(valore(QStringLiteral("SELECT QuantitaSpe AS v FROM OfferteCliRighe")), Decimal());
    EXPECT_EQ(valore(QStringLiteral("SELECT QuantitaSal AS v FROM OfferteCliRighe")), Decimal());
    EXPECT_EQ(statoOfferta("OfferteCliRighe"), 0);
    EXPECT_EQ(statoOfferta("OfferteCliTeste"), 0);
    EXPECT_EQ(conta(QStringLiteral("PAST_ContrattiRSchemaD"), QStringLiteral("KInterventiT <> 0")),
              0);
    EXPECT_EQ(conta(QStringLiteral("PAST_ContrattiRConta"), QStringLiteral("KInterventiT <> 0")),
              0);
    EXPECT_EQ(conta(QStringLiteral("MovMagazzino")), 0);
}

TEST_P(SalvataggioTest, AnInterventionWithoutCallLeavesCallsAlone) {
    int chiamate = 0;
    // Counts every call-update request and reports failure, so any call from the save would both
    // show and break it.
    setAggiornamentoChiamata([&](Db&, int, const QVariantMap&) {
        ++chiamate;
        return false;
    });
    DatiSalvataggioIntervento d = nuovo();
    d.righe << riga("ORA", "1", "40", 1024);
    const EsitoSalvataggioIntervento e = salva(d);
    // Neither the insert nor an unchanged edit asks for a call update, since no call is linked.
    salva(ricarica(e));
    EXPECT_EQ(chiamate, 0);
}

TEST_P(SalvataggioTest, HeadChecksRefuseInOrderAndCompleteTheHead) {
    struct Caso {
        const char* nome;
        std::function<void(DatiSalvataggioIntervento&)> cambia;
        const char* messaggio;
    };
    // The cases run in the order of the head checks; each breaks one field of an otherwise valid
    // head and expects that check's message.
    const QList<Caso> casi = {
        {"year",
         [](DatiSalvataggioIntervento& d) {
             InterventiT& t = d.testa;
             t.Data = QDate();
             t.Anno = 0;
         },
         "Anno documento non valido"},
        {"number",
         [](DatiSalvataggioIntervento& d) {
             InterventiT& t = d.testa;
             t.IdIntervento = 0;
         },
         "Numero intervento non valido"},
        {"billing customer",
         [](DatiSalvataggioIntervento& d) {
             InterventiT& t = d.testa;
             t.IdClienteFatt = QStringLiteral("ZZ");
         },
         "Codice cliente di fatturazione errato"},
        {"exemption",
         [](DatiSalvataggioIntervento& d) {
             InterventiT& t = d.testa;
             t.IdEsenzione = QStringLiteral("X9");
         },
         "Tipo esenzione errato"},
        {"payment",
         [](DatiSalvataggioIntervento& d) {
             InterventiT& t = d.testa;
             t.IdPagamento = QStringLiteral("XX");
         },
         "Codice pagamento errato"},
        {"bank",
         [](DatiSalvataggioIntervento& d) {
             InterventiT& t = d.testa;
             t.IdBanca = 9;
         },
         "Codice banca errato"},
        {"agency",
         [](DatiSalvataggioIntervento& d) {
             InterventiT& t = d.testa;
             t.IdAgenzia = 99;
         },
         "Codice agenzia bancaria errato"},
        {"currency",
         [](DatiSalvataggioIntervento& d) {
             InterventiT& t = d.testa;
             t.IdDivisa = QStringLiteral("GBP");
         },
         "Codice divisa errato"},
        {"rate",
         [](DatiSalvataggioIntervento& d) {
             InterventiT& t = d.testa;
             t.Cambio = Decimal();
         },
         "Cambio non valido"},
        {"project",
         [](DatiSalvataggioIntervento& d) {
             InterventiT& t = d.testa;
             t.IdProgetto = QStringLiteral("P9");
         },
         "Codice progetto errato"},
        {"technician",
         [](DatiSalvataggioIntervento& d) {
             // The technician is required only once the intervention is done.
             InterventiT& t = d.testa;
             t.FlFatto = 1;
             t.IdTecnico.clear();
         },
         "Tecnico intervento mancante!"},
        {"destination",
         [](DatiSalvataggioIntervento& d) {
             InterventiT& t = d.testa;
             t.FlTipoDest = 1;
             t.IdDestinazione = 9;
         },
         "Codice destinazione errato"},
        {"done without rows",
         [](DatiSalvataggioIntervento& d) {
             d.righe.clear();
             d.testa.FlFatto = 1;
         },
         "Deve essere specificato almeno un rigo nel documento!"},
    };
    // Each case starts from a fresh head with one labour row, so only the broken field can refuse
    // it.
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        DatiSalvataggioIntervento d = nuovo();
        d.righe << riga("ORA", "1", "40", 1024);
        c.cambia(d);
        try {
            salva(d);
            ADD_FAILURE() << "saved";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text().toStdString(), std::string(c.messaggio));
        }
    }
    // No refused case left a head behind.
    EXPECT_EQ(conta(QStringLiteral("PAST_InterventiT")), 0);

    // A call that is not found: its message was shown, the save stops silently.
    DatiSalvataggioIntervento d = nuovo();
    // Call 99 does not exist; its message is shown and the save ends with SilentAbort.
    d.testa.IdChiamata = 99;
    d.testa.AnnoChiamata = 2026;
    EXPECT_THROW(salva(d), SilentAbort);
    EXPECT_TRUE(messaggi().contains(QStringLiteral("Numero Chiamata non trovato!")));

    // What the checks complete: a call link without year is none, a destination of another
    // kind goes, a free destination is written out, the head spans its rows' times.
    d = nuovo();
    // Without AnnoChiamata the link counts as none, and its closed flag goes with it.
    d.testa.IdChiamata = 99;
    d.testa.FlChiamataChiusa = 1;
    // Destination kind 2 drops the numbered destination and stores the free one as key=value lines
    // separated by CRLF.
    d.testa.FlTipoDest = 2;
    d.testa.IdDestinazione = 2;
    d.destinazioneLibera = {QStringLiteral("Cantiere"), QString(),
                            QStringLiteral("Via Po 1"), QStringLiteral("40100"),
                            QStringLiteral("Bologna"),  QStringLiteral("BO")};
    d.righe << riga("ORA", "1", "40", 1024) << riga("ORA", "1", "40", 2048);
    // Times are hour.minute: the rows cover 9.30–10.30 and 8–9, so the head spans 8 to 10.30, 2.5
    // hours.
    d.righe[0].riga.OraIni = D("9.3");
    d.righe[0].riga.OraFin = D("10.3");
    d.righe[1].riga.OraIni = D("8");
    d.righe[1].riga.OraFin = D("9");
    const EsitoSalvataggioIntervento e = salva(d);
    EXPECT_EQ(e.testa.IdChiamata, 0);
    EXPECT_EQ(e.testa.FlChiamataChiusa, 0);
    EXPECT_EQ(e.testa.IdDestinazione, 0);
    EXPECT_EQ(e.testa.DatiDestinazione.toStdString(),
              "RagioneSociale=Cantiere\r\nDatiAggiuntivi=\r\nIndirizzo=Via Po 1\r\n"
              "IdCAP=40100\r\nLocalita=Bologna\r\nIdProvincia=BO\r\n");
    EXPECT_EQ(e.testa.OraIni, D("8"));
    EXPECT_EQ(e.testa.OraFin, D("10.3"));
    EXPECT_EQ(e.testa.Durata, D("2.5"));
    // An open intervention without rows is saved.
    EXPECT_GT(salva(nuovo()).kInterventiT, 0);
}

TEST_P(SalvataggioTest, AnOfferRowTakenInPartLeavesItsOfferPartlyTaken) {
    run("INSERT INTO OfferteCliTeste (Anno, Serie, Numero, IdClienteTp, IdCliente, FlStato) "
        "VALUES (2026, 0, 1, 'CL', 'C1', 0)");
    const int kOff = intero(QStringLiteral("SELECT MAX(KOfferteCliT) AS v FROM OfferteCliTeste"));
    // Two offer rows, each ordering 5.
    for (const char* n : {"1024", "2048"})
        run(QStringLiteral("INSERT INTO OfferteCliRighe (KOfferteCliT, NumOrdine, QuantitaOrd, "
                           "FlStato) VALUES (%1, %2, 5, 0)")
                .arg(kOff)
                .arg(QString::fromLatin1(n))
                .toUtf8()
                .constData());
    const int kOffR = intero(QStringLiteral("SELECT MIN(KOfferteCliR) AS v FROM OfferteCliRighe"));
    DatiSalvataggioIntervento d = nuovo();
    // Taking 3 of the first row's 5 leaves it partly taken, state 1, and the head state 1 as well.
    RigaLavoroIntervento w = riga("ORA", "3", "10", 1024);
    w.riga.KOffertaR = kOffR;
    d.righe << w;
    const EsitoSalvataggioIntervento e = salva(d);
    EXPECT_EQ(
        intero(QStringLiteral("SELECT FlStato AS v FROM OfferteCliRighe WHERE KOfferteCliR = %1")
                   .arg(kOffR)),
        1);
    EXPECT_EQ(intero(QStringLiteral("SELECT FlStato AS v FROM OfferteCliTeste")), 1);
    // The row deleted from the intervention gives its quantity back.
    DatiSalvataggioIntervento m = ricarica(e);
    m.righe[0].stato = RigaLavoroIntervento::Cancellata;
    salva(m);
    // Once deleted, the row has nothing shipped and the head returns to state 0.
    EXPECT_EQ(valore(QStringLiteral("SELECT QuantitaSpe AS v FROM OfferteCliRighe WHERE "
                                    "KOfferteCliR = %1")
                         .arg(kOffR)),
              Decimal());
    EXPECT_EQ(intero(QStringLiteral("SELECT FlStato AS v FROM OfferteCliTeste")), 0);
}

TEST_P(SalvataggioTest, AnInstallationRowTakesTheCountersRead) {
    // Installation row 1024 with black-and-white counter A at 100.
    run("INSERT INTO PAST_ImpiantiR (KImpiantiT, NumOrdine, ContatoreBN_A) VALUES (1, 1024, 100)");
    const int kImpiantiR =
        intero(QStringLiteral("SELECT MAX(KImpiantiR) AS v FROM PAST_ImpiantiR"));
    DatiSalvataggioIntervento d = nuovo();
    RigaLavoroIntervento w = riga("ORA", "1", "40", 1024);
    w.riga.KImpiantiR = kImpiantiR;
    w.riga.ContatoreBN_A = 150;
    d.righe << w;
    salva(d);
    // The reading stores 150 as ContatoreBN_A and moves the earlier 100 into ContatoreBN_P.
    EXPECT_EQ(intero(QStringLiteral("SELECT ContatoreBN_A AS v FROM PAST_ImpiantiR")), 150);
    EXPECT_EQ(intero(QStringLiteral("SELECT ContatoreBN_P AS v FROM PAST_ImpiantiR")), 100);
}

ARV_INSTANTIATE_BACKENDS(SalvataggioTest);

} // namespace
