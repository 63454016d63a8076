/*
 * These tests cover MovimentiMagazzinoInterventi, which turns done interventions into stock
 * movements. GetProtMagazzino takes a protocol in the stock year of the intervention's date.
 * GenTestaMovMagazzino writes the movement head, and GenMovimentoMagazzino writes each row's
 * movement in mode 2, rewrites it in mode 1 or removes it in mode 3. Each call moves the on-hand
 * quantities in Esistenze, which the stock object reads with giacenza and checks with verifica.
 * conTesta follows the order these calls need: protocol, then head, then rows. The file also
 * covers manual loads and transfers through StockEntryService, and the host schema upgrade that
 * adds the stock tables.
 */
#include "gestioneinterventitest.h"

#include "host/hostschema.h"
#include "host/stock/stockentry.h"
#include "host/stock/stocktables.h"
#include "interventions/movimentimagazzino.h"
#include "platform/error.h"

#include <QRandomGenerator>

using namespace arv;
using namespace arv::test;

namespace {

// The document type passed to every movement call, and used as the key when reading a row's
// movement back through rigaDocumento.
constexpr int kTipo = kTipoDocumMovimentoInterventi;

/// Stock years 2026 and 2027, the reasons of a service firm, an article kept in pieces and in
/// boxes of ten with a standard cost, a labour article, the main warehouse and a van.
class MagazzinoTest : public GestioneInterventiTest {
protected:
    // Adds stock years 2026 and 2027, so any date in 2025 has no year. It adds reasons that lower
    // stock (SCI), raise it (CAR), two transfer reasons where TRS names TRC as its counterpart,
    // and RCA, which has a counterpart. TONER gets boxes of ten and a standard cost of 2.5.
    void SetUp() override {
        GestioneInterventiTest::SetUp();
        if (IsSkipped())
            return;
        run("INSERT INTO ProtMagazzino (Esercizio, DataInizio, DataFine, Progressivo) "
            "VALUES (2026, '2026-01-01', '2026-12-31', 0)");
        run("INSERT INTO ProtMagazzino (Esercizio, DataInizio, DataFine, Progressivo) "
            "VALUES (2027, '2027-01-01', '2027-12-31', 0)");
        run("INSERT INTO CausaliMag (IdCausale, DsCausale, FlClasse, FlEsistenza, "
            "IdContropartita) VALUES ('SCI', 'Scarico intervento', 1, -1, '')");
        run("INSERT INTO CausaliMag (IdCausale, DsCausale, FlClasse, FlEsistenza, "
            "IdContropartita) VALUES ('CAR', 'Carico', 0, 1, '')");
        run("INSERT INTO CausaliMag (IdCausale, DsCausale, FlClasse, FlEsistenza, "
            "IdContropartita) VALUES ('TRC', 'Trasferimento: carico', 4, 1, '')");
        run("INSERT INTO CausaliMag (IdCausale, DsCausale, FlClasse, FlEsistenza, "
            "IdContropartita) VALUES ('TRS', 'Trasferimento: scarico', 4, -1, 'TRC')");
        run("INSERT INTO CausaliMag (IdCausale, DsCausale, FlClasse, FlEsistenza, "
            "IdContropartita) VALUES ('RCA', 'Scarico con contropartita', 1, -1, 'CAR')");
        run("UPDATE Articoli SET IdUM2 = 'CF', FattConv2 = 10, CostoStandard = 2.5 "
            "WHERE IdProdotto = 'TONER'");
        run("INSERT INTO Articoli (IdProdotto, DsProdotto1, IdUM1, FlTipoCarico) "
            "VALUES ('ORA', 'Manodopera', 'H', 11)");
        run("INSERT INTO Magazzini (IdMagazzino, DsMagazzino) VALUES (1, 'Sede')");
        run("INSERT INTO Magazzini (IdMagazzino, DsMagazzino) VALUES (7, 'Furgone T1')");
        // Built after the fixture rows exist, using the host configuration that the stock switch
        // test later rewrites.
        m_mov = std::make_unique<MovimentiMagazzinoInterventi>(db(), m_host->config());
    }

    // A done intervention (FlFatto 1) of customer C1. IdIntervento becomes the number in the
    // movement's document reference.
    InterventiT fatto(int k, int numero, const QDate& data = QDate(2026, 3, 15)) {
        InterventiT t = testa();
        t.KInterventiT = k;
        t.IdIntervento = numero;
        t.DataInter = data;
        t.FlFatto = 1;
        return t;
    }

    // A row in pieces taken from the van, warehouse 7, with quantity and invoiced quantity given
    // as text. NumOrdine is derived from the row key, so row 401 has order 401 * 1024.
    InterventiR riga(int k, const char* articolo, const char* quantita, const char* fatt = "0") {
        InterventiR r;
        r.KInterventiR = k;
        r.NumOrdine = k * 1024;
        r.IdProdotto = QString::fromLatin1(articolo);
        r.IdUm = QStringLiteral("PZ");
        r.Quantita = D(quantita);
        r.QuantitaFatt = D(fatt);
        r.Prezzo = D("30");
        r.ControValoreNN = D("90");
        r.IdMagazzino = 7;
        return r;
    }

    // Returns -1 when the query gives no row, so a missing result cannot pass for a count of zero.
    int conta(const QString& sql) {
        SqlQuery q(db(), sql);
        q.exec();
        return q.next() ? q.integer(QStringLiteral("n")) : -1;
    }
    int righe() { return conta(QStringLiteral("SELECT COUNT(*) AS n FROM MovMagazzino")); }
    // On-hand quantity of an article in a warehouse, with no date given, as the stock object
    // computes it. The default is TONER in the van.
    Decimal giacenza(const char* articolo = "TONER", int magazzino = 7) {
        return m_mov->stock().giacenza(QString::fromLatin1(articolo), magazzino);
    }
    QString messaggi() { return m_prompter.texts().join(QLatin1Char('|')); }

    /// A done intervention with its protocol and head, as the save writes them.
    InterventiT conTesta(int k, int numero, const QDate& data = QDate(2026, 3, 15)) {
        InterventiT t = fatto(k, numero, data);
        EXPECT_TRUE(m_mov->GetProtMagazzino(t, QStringLiteral("SCI"))) << messaggi().toStdString();
        EXPECT_TRUE(m_mov->GenTestaMovMagazzino(2, kTipo, QStringLiteral("SCI"), 7, 7, t))
            << messaggi().toStdString();
        return t;
    }

    std::unique_ptr<MovimentiMagazzinoInterventi> m_mov;
};

// Writes one head and two rows for intervention 7 and checks each stored field. It then checks
// what update and removal do to the stock.
TEST_P(MagazzinoTest, HeadAndRowsOfADoneIntervention) {
    InterventiT t = fatto(40, 7);
    t.IdDivisa = QStringLiteral("EUR");
    t.Cambio = D("1");
    ASSERT_TRUE(m_mov->GetProtMagazzino(t, QStringLiteral("SCI")));
    // This is the first protocol taken in 2026, so it is 1.
    EXPECT_EQ(t.ProtMagazzino, 1);
    ASSERT_TRUE(m_mov->GenTestaMovMagazzino(2, kTipo, QStringLiteral("SCI"), 7, 7, t));

    SqlQuery h(db(), QStringLiteral("SELECT * FROM MovMagazzinoT"));
    h.exec();
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.integer(QStringLiteral("Esercizio")), 2026);
    EXPECT_EQ(h.integer(QStringLiteral("Protocollo")), 1);
    // The reference is built from IdIntervento 7, zero-padded to six digits.
    EXPECT_EQ(h.text(QStringLiteral("RifDocumento")), QStringLiteral("INT-000007"));
    EXPECT_EQ(h.text(QStringLiteral("IdCausale")), QStringLiteral("SCI"));
    EXPECT_EQ(h.date(QStringLiteral("DataMovimento")), QDate(2026, 3, 15));
    EXPECT_EQ(h.date(QStringLiteral("DataDocumento")), QDate(2026, 3, 15));
    EXPECT_EQ(h.integer(QStringLiteral("AnnoCompetenza")), 2026);
    EXPECT_EQ(h.integer(QStringLiteral("MeseCompetenza")), 3);
    EXPECT_EQ(h.text(QStringLiteral("IdConto")), QStringLiteral("C1"));
    EXPECT_EQ(h.integer(QStringLiteral("IdMagazzino1")), 7);
    EXPECT_EQ(h.integer(QStringLiteral("KTestaDoc")), 40);
    EXPECT_EQ(h.integer(QStringLiteral("FlTipoDocum")), kTipo);
    EXPECT_EQ(h.integer(QStringLiteral("InternalTS")), 1);
    h.finish();

    // 5 used, 2 already invoiced: 3 leave the van, at the standard cost of a piece; a box
    // counts ten pieces at ten times the cost.
    ASSERT_TRUE(m_mov->GenMovimentoMagazzino(2, kTipo, QStringLiteral("SCI"),
                                             riga(401, "TONER", "5", "2"), t));
    // One box is ten pieces, so its price is 10 × 2.5 = 25 and it moves ten pieces. Stock becomes
    // -3 - 10 = -13.
    InterventiR scatola = riga(402, "TONER", "1");
    scatola.IdUm = QStringLiteral("CF");
    ASSERT_TRUE(m_mov->GenMovimentoMagazzino(2, kTipo, QStringLiteral("SCI"), scatola, t));
    const auto r = m_mov->stock().rigaDocumento(kTipo, 401, 0);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->value(QStringLiteral("Quantita")).value<Decimal>(), D("3"));
    EXPECT_EQ(r->value(QStringLiteral("QuantitaDoc")).value<Decimal>(), D("5"));
    EXPECT_EQ(r->value(QStringLiteral("PrezzoMov")).value<Decimal>(), D("2.5"));
    EXPECT_EQ(r->value(QStringLiteral("Valore")).value<Decimal>(), D("90"));
    EXPECT_EQ(r->value(QStringLiteral("Esistenza")).value<Decimal>(), D("-3"));
    EXPECT_EQ(r->value(QStringLiteral("RifDocumento")).toString(), QStringLiteral("INT-000007"));
    EXPECT_EQ(r->value(QStringLiteral("Esercizio")).toInt(), 2026);
    EXPECT_EQ(r->value(QStringLiteral("Protocollo")).toInt(), 1);
    EXPECT_EQ(r->value(QStringLiteral("NumOrdine")).toInt(), 401 * 1024);
    EXPECT_EQ(r->value(QStringLiteral("IdMagazzino1")).toInt(), 7);
    EXPECT_EQ(r->value(QStringLiteral("IdMagazzino2")).toInt(), 7);
    EXPECT_TRUE(r->value(QStringLiteral("Partita")).toString().isEmpty());
    const auto box = m_mov->stock().rigaDocumento(kTipo, 402, 0);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->value(QStringLiteral("PrezzoMov")).value<Decimal>(), D("25"));
    EXPECT_EQ(giacenza(), D("-13"));
    // Both movements are dated 15 March. Stock on the 14th is therefore zero and on the 15th it is
    // -13.
    EXPECT_EQ(m_mov->stock().giacenza(QStringLiteral("TONER"), 7, QDate(2026, 3, 14)), Decimal());
    EXPECT_EQ(m_mov->stock().giacenza(QStringLiteral("TONER"), 7, QDate(2026, 3, 15)), D("-13"));

    // What the row shows: at the intervention's date once it has a protocol, else at the
    // working date.
    EXPECT_EQ(m_mov->giacenzaRiga(t, riga(401, "TONER", "1"), QDate(2026, 3, 1)), D("-13"));
    InterventiT senza = t;
    senza.ProtMagazzino = 0;
    EXPECT_EQ(m_mov->giacenzaRiga(senza, riga(401, "TONER", "1"), QDate(2026, 3, 1)), Decimal());

    // An update rewrites the row and moves the stock by the difference only.
    ASSERT_TRUE(m_mov->GenMovimentoMagazzino(1, kTipo, QStringLiteral("SCI"),
                                             riga(401, "TONER", "4"), t));
    EXPECT_EQ(giacenza(), D("-14"));
    EXPECT_EQ(righe(), 2);
    // Removing row 401 gives back its 4 pieces: -14 + 4 = -10. Only the box's ten pieces remain.
    ASSERT_TRUE(m_mov->GenMovimentoMagazzino(3, kTipo, QStringLiteral("SCI"),
                                             riga(401, "TONER", "4"), t));
    EXPECT_EQ(giacenza(), D("-10"));
    // verifica returns nothing when Esistenze matches the movements.
    EXPECT_TRUE(m_mov->stock().verifica().isEmpty());
}

// The labour article ORA never gets a movement. Turning a stocked row into labour removes both the
// movement and its effect on stock.
TEST_P(MagazzinoTest, ArticlesThatNeverMoveStock) {
    const InterventiT t = conTesta(41, 8);
    ASSERT_TRUE(m_mov->GenMovimentoMagazzino(2, kTipo, QStringLiteral("SCI"), riga(1, "ORA", "2"), t));
    EXPECT_EQ(righe(), 0);
    // A stocked row changed to labour: its movement and its effect go.
    ASSERT_TRUE(m_mov->GenMovimentoMagazzino(2, kTipo, QStringLiteral("SCI"), riga(1, "TONER", "2"), t));
    EXPECT_EQ(giacenza(), D("-2"));
    ASSERT_TRUE(m_mov->GenMovimentoMagazzino(1, kTipo, QStringLiteral("SCI"), riga(1, "ORA", "2"), t));
    EXPECT_EQ(righe(), 0);
    EXPECT_EQ(giacenza(), Decimal());
}

// Quantity 3 with 3 invoiced leaves nothing to move. No movement is written, and any movement
// written before is removed, whether the row is rewritten (mode 1) or removed (mode 3).
TEST_P(MagazzinoTest, AZeroQuantityLeavesNoMovementInAnyMode) {
    const InterventiT t = conTesta(42, 9);
    ASSERT_TRUE(m_mov->GenMovimentoMagazzino(2, kTipo, QStringLiteral("SCI"),
                                             riga(1, "TONER", "3", "3"), t));
    EXPECT_EQ(righe(), 0);
    for (int modo : {1, 3}) {
        ASSERT_TRUE(m_mov->GenMovimentoMagazzino(2, kTipo, QStringLiteral("SCI"),
                                                 riga(1, "TONER", "3"), t));
        EXPECT_EQ(giacenza(), D("-3"));
        // The quantity was all invoiced meanwhile: the old movement must not stay behind.
        ASSERT_TRUE(m_mov->GenMovimentoMagazzino(modo, kTipo, QStringLiteral("SCI"),
                                                 riga(1, "TONER", "3", "3"), t));
        EXPECT_EQ(righe(), 0) << "mode " << modo;
        EXPECT_EQ(giacenza(), Decimal()) << "mode " << modo;
    }
}

// Writes a movement first, then sets FlGestioneMagazzino to "2". Every later call in any mode must
// succeed while changing no table, no protocol and no stock, and must prompt nothing.
TEST_P(MagazzinoTest, StockSwitchedOffTouchesNothing) {
    InterventiT prima = conTesta(43, 10);
    ASSERT_TRUE(m_mov->GenMovimentoMagazzino(2, kTipo, QStringLiteral("SCI"),
                                             riga(1, "TONER", "3"), prima));
    m_host->config().write(QStringLiteral("HOST"), QStringLiteral("MAGAZZINO"),
                           QStringLiteral("FlGestioneMagazzino"), QStringLiteral("2"));
    // A snapshot made of the counts of heads, rows and on-hand rows, the sum of protocols and the
    // van's TONER stock. Equal snapshots mean nothing was written.
    const auto stato = [this] {
        QStringList out;
        for (const char* sql : {"SELECT COUNT(*) AS n FROM MovMagazzinoT",
                                "SELECT COUNT(*) AS n FROM MovMagazzino",
                                "SELECT COUNT(*) AS n FROM Esistenze",
                                "SELECT SUM(Progressivo) AS n FROM ProtMagazzino"})
            out << QString::number(conta(QString::fromLatin1(sql)));
        return out.join(QLatin1Char(',')) + giacenza().toString();
    };
    const QString before = stato();
    InterventiT t = fatto(44, 11);
    EXPECT_TRUE(m_mov->GetProtMagazzino(t, QStringLiteral("SCI")));
    EXPECT_EQ(t.ProtMagazzino, 0);
    // Gives the head a protocol by hand, so the head calls below cannot fail for lack of one.
    t.ProtMagazzino = 5;
    for (int modo : {2, 1, 3}) {
        EXPECT_TRUE(m_mov->GenTestaMovMagazzino(modo, kTipo, QStringLiteral("SCI"), 7, 7, t));
        EXPECT_TRUE(m_mov->GenMovimentoMagazzino(modo, kTipo, QStringLiteral("SCI"),
                                                 riga(2, "TONER", "1"), t));
        EXPECT_TRUE(m_mov->GenMovimentoMagazzino(modo, kTipo, QStringLiteral("SCI"),
                                                 riga(1, "TONER", "9"), prima));
    }
    EXPECT_EQ(stato(), before);
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << messaggi().toStdString();
}

// Each refusal returns false and prompts its own message. Dates in 2025 fall outside every stock
// year, whether the call takes a protocol, writes a head or writes a row.
TEST_P(MagazzinoTest, RefusalsWithTheirMessages) {
    InterventiT senzaAnno = fatto(45, 12, QDate(2025, 6, 1));
    EXPECT_FALSE(m_mov->GetProtMagazzino(senzaAnno, QStringLiteral("SCI")));
    EXPECT_EQ(m_prompter.texts().value(0), QStringLiteral("Esercizio non trovato con la data del documento"));
    m_prompter.clear();
    senzaAnno.ProtMagazzino = 3;
    EXPECT_FALSE(m_mov->GenTestaMovMagazzino(2, kTipo, QStringLiteral("SCI"), 7, 7, senzaAnno));
    EXPECT_EQ(m_prompter.texts().value(0), QStringLiteral("Esercizio non trovato con la data del documento"));
    m_prompter.clear();
    EXPECT_FALSE(m_mov->GenMovimentoMagazzino(2, kTipo, QStringLiteral("SCI"),
                                              riga(1, "TONER", "1"), senzaAnno));
    EXPECT_EQ(m_prompter.texts().value(0), QStringLiteral("Esercizio non trovato con la data del documento"));

    const InterventiT t = conTesta(46, 13);
    // Reasons that are unknown, a transfer, or have a counterpart are all refused with the same
    // message. An unknown article names itself in the message, which ends with a space.
    const struct {
        const char* causale;
        const char* articolo;
        const char* messaggio;
    } cases[] = {
        {"XXX", "TONER", "Causale di magazzino non valida"},
        {"TRS", "TONER", "Causale di magazzino non valida"}, // a transfer
        {"RCA", "TONER", "Causale di magazzino non valida"}, // a counter reason
        {"SCI", "NOPE", "Prodotto NOPE non esistente "},
    };
    for (const auto& c : cases) {
        m_prompter.clear();
        EXPECT_FALSE(m_mov->GenMovimentoMagazzino(2, kTipo, QString::fromLatin1(c.causale),
                                                  riga(1, c.articolo, "1"), t));
        EXPECT_EQ(m_prompter.texts().value(0), QString::fromLatin1(c.messaggio)) << c.causale;
    }
    EXPECT_FALSE(m_mov->causaleAmmessaPerInterventi(QStringLiteral("TRS")));
    EXPECT_TRUE(m_mov->causaleAmmessaPerInterventi(QStringLiteral("SCI")));
    // A head without a protocol is refused, and no movement row is written.
    InterventiT senzaProtocollo = fatto(47, 14);
    m_prompter.clear();
    EXPECT_FALSE(m_mov->GenTestaMovMagazzino(2, kTipo, QStringLiteral("SCI"), 7, 7, senzaProtocollo));
    EXPECT_EQ(m_prompter.texts().value(0),
              QStringLiteral("Protocollo di magazzino non specificato sulla testa del documento"));
    EXPECT_EQ(righe(), 0);
}

// With no reason configured for the module, protocols still come from the reason passed in,
// numbered 1 and then 2.
TEST_P(MagazzinoTest, TheTypesReasonTakesAProtocolWithoutAConfiguredOne) {
    VESK_CfgModulo.IdCausaleM.clear();
    InterventiT t = fatto(48, 15);
    ASSERT_TRUE(m_mov->GetProtMagazzino(t, QStringLiteral("SCI")));
    EXPECT_EQ(t.ProtMagazzino, 1);
    InterventiT u = fatto(49, 16);
    ASSERT_TRUE(m_mov->GetProtMagazzino(u, QStringLiteral("SCI")));
    EXPECT_EQ(u.ProtMagazzino, 2);
    // A rolled back save gives its protocol back.
    {
        // The transaction is never committed, so protocol 3 taken inside it is rolled back and
        // taken again afterwards.
        WriteTx tx(db());
        InterventiT v = fatto(50, 17);
        ASSERT_TRUE(m_mov->GetProtMagazzino(v, QStringLiteral("SCI")));
        EXPECT_EQ(v.ProtMagazzino, 3);
    }
    InterventiT w = fatto(51, 18);
    ASSERT_TRUE(m_mov->GetProtMagazzino(w, QStringLiteral("SCI")));
    EXPECT_EQ(w.ProtMagazzino, 3);
}

// A movement stays in the stock year it was written in, even after its intervention's date moves
// to the next year.
TEST_P(MagazzinoTest, AMovementIsFoundInTheYearItWasWritten) {
    InterventiT vecchio = conTesta(52, 19, QDate(2026, 12, 30));
    ASSERT_TRUE(m_mov->GenMovimentoMagazzino(2, kTipo, QStringLiteral("SCI"),
                                             riga(1, "TONER", "2"), vecchio));
    // Another intervention takes protocol 1 of 2027.
    const InterventiT altro = conTesta(53, 20, QDate(2027, 1, 10));
    // Protocol 1 of 2027 has the same number as the first intervention's protocol 1 of 2026.
    ASSERT_EQ(altro.ProtMagazzino, vecchio.ProtMagazzino);

    // The first one's date moves into 2027: its own head and rows are rewritten, not the
    // other intervention's head of the same number.
    vecchio.DataInter = QDate(2027, 1, 2);
    // The year comes from the existing movement, 2026, and not from the new 2027 date.
    ASSERT_EQ(m_mov->esercizioMovimento(vecchio), 2026);
    // Mode 1 rewrites the 2026 head. The 2027 head of intervention 53, which has the same
    // protocol, keeps its reference and key.
    ASSERT_TRUE(m_mov->GenTestaMovMagazzino(1, kTipo, QStringLiteral("SCI"), 7, 7, vecchio));
    ASSERT_TRUE(m_mov->GenMovimentoMagazzino(1, kTipo, QStringLiteral("SCI"),
                                             riga(1, "TONER", "5"), vecchio));
    // Row 2 had no movement, and mode 1 writes it anyway. The 2026 year then has two rows and
    // stock is -5 - 1 = -6.
    ASSERT_TRUE(m_mov->GenMovimentoMagazzino(1, kTipo, QStringLiteral("SCI"),
                                             riga(2, "TONER", "1"), vecchio));
    SqlQuery q(db(), QStringLiteral("SELECT Esercizio, RifDocumento, KTestaDoc FROM MovMagazzinoT "
                                    "ORDER BY Esercizio"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("RifDocumento")), QStringLiteral("INT-000019"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("RifDocumento")), QStringLiteral("INT-000020"));
    EXPECT_EQ(q.integer(QStringLiteral("KTestaDoc")), 53);
    q.finish();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM MovMagazzino WHERE Esercizio = 2026")), 2);
    EXPECT_EQ(giacenza(), D("-6"));
    // Removing the head in mode 3 deletes only the 2026 head.
    ASSERT_TRUE(m_mov->GenTestaMovMagazzino(3, kTipo, QStringLiteral("SCI"), 7, 7, vecchio));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM MovMagazzinoT")), 1);
}

// Three hundred random saves across twelve rows, two heads, two warehouses, pieces or boxes, and
// labour. Afterwards the on-hand quantity must equal the sum of the movements, and verifica must
// find nothing.
TEST_P(MagazzinoTest, StockOnHandIsTheSumOfTheMovementsAfterAnySequence) {
    const InterventiT t = conTesta(54, 21);
    const InterventiT u = conTesta(55, 22, QDate(2026, 5, 2));
    // A fixed seed makes the sequence the same on every run and every backend.
    QRandomGenerator rng(20261214);
    const char* articoli[] = {"TONER", "TONER", "ORA"};
    for (int i = 0; i < 300; ++i) {
        const int k = 1 + rng.bounded(12);
        // Rows 1 to 6 belong to the first head and rows 7 to 12 to the second, so each row key
        // always keeps its intervention.
        const InterventiT& h = k <= 6 ? t : u;
        InterventiR r = riga(k, articoli[rng.bounded(3)],
                             QByteArray::number(rng.bounded(6)).constData(),
                             QByteArray::number(rng.bounded(3)).constData());
        r.IdMagazzino = rng.bounded(2) ? 7 : 1;
        if (rng.bounded(3) == 0)
            r.IdUm = QStringLiteral("CF");
        // The save inserts only rows without a movement.
        const bool esiste = m_mov->stock().rigaDocumento(kTipo, k, 0).has_value();
        // An existing movement is rewritten or removed (mode 1 or 3). A row without one is written
        // in mode 1 or 2, so mode 2 never meets an existing movement.
        const int modo = esiste ? 1 + 2 * rng.bounded(2) : 1 + rng.bounded(2);
        ASSERT_TRUE(m_mov->GenMovimentoMagazzino(modo, kTipo, QStringLiteral("SCI"), r, h))
            << messaggi().toStdString();
    }
    EXPECT_GT(righe(), 0);
    EXPECT_TRUE(m_mov->stock().verifica().isEmpty());
    for (int magazzino : {1, 7}) {
        // The expected stock is the sum of moved quantities, with each box counted as ten pieces.
        // Every movement lowers stock, so on-hand equals minus that sum.
        SqlQuery s(db(), QStringLiteral("SELECT SUM(Quantita * CASE WHEN IdUmDoc = 'CF' THEN 10 "
                                        "ELSE 1 END) AS q FROM MovMagazzino WHERE IdMagazzino1 = :m"));
        s.bind(QStringLiteral(":m"), magazzino).exec();
        const Decimal usati = s.next() ? s.decimal(QStringLiteral("q")) : Decimal();
        EXPECT_EQ(giacenza("TONER", magazzino), -usati) << magazzino;
    }
    // A change behind the service's back is found.
    run("UPDATE Esistenze SET Esistenza = Esistenza + 1 WHERE IdMagazzino = 7");
    EXPECT_EQ(m_mov->stock().verifica().size(), 1);
}

TEST_P(MagazzinoTest, LoadsAndATransferEnteredByHand) {
    // Three boxes loaded into the main warehouse become 30 pieces under protocol 1 of 2026.
    StockEntryService entry(db(), m_host->config(), 1);
    MovimentoManuale carico;
    carico.IdCausale = QStringLiteral("CAR");
    carico.DataMovimento = QDate(2026, 2, 1);
    carico.IdMagazzino = 1;
    carico.righe = {{QStringLiteral("TONER"), QStringLiteral("CF"), D("3"), Decimal()}};
    entry.salva(carico);
    EXPECT_EQ(carico.Esercizio, 2026);
    EXPECT_EQ(carico.Protocollo, 1);
    EXPECT_EQ(giacenza("TONER", 1), D("30"));

    MovimentoManuale trasferimento;
    trasferimento.IdCausale = QStringLiteral("TRS");
    trasferimento.DataMovimento = QDate(2026, 2, 3);
    trasferimento.IdMagazzino = 1;
    // A transfer of 12 pieces out of the main warehouse. An empty unit is treated as pieces,
    // judging by the stock it moves.
    trasferimento.righe = {{QStringLiteral("TONER"), QString(), D("12"), Decimal()}};
    // Refusals leave nothing written.
    const struct {
        int arrivo;
        const char* messaggio;
    } rifiuti[] = {{0, "Indicare il magazzino di arrivo"},
                   {1, "Il magazzino di arrivo deve essere diverso da quello di partenza"},
                   {9, "Magazzino 9 non valido"}};
    // Each bad arrival warehouse, whether missing, the same as the departure or unknown, throws
    // UserError with its message before anything is written.
    for (const auto& r : rifiuti) {
        trasferimento.IdMagArrivo = r.arrivo;
        try {
            entry.salva(trasferimento);
            ADD_FAILURE() << r.messaggio;
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(r.messaggio));
        }
    }
    trasferimento.IdMagArrivo = 7;
    // Protocol 2 moves 12 pieces: the main warehouse goes from 30 to 18 and the van to 12.
    entry.salva(trasferimento);
    EXPECT_EQ(trasferimento.Protocollo, 2);
    EXPECT_EQ(giacenza("TONER", 1), D("18"));
    EXPECT_EQ(giacenza("TONER", 7), D("12"));
    // The transfer's second row (SubNumOrdine 1) uses the counterpart reason TRC with the
    // warehouses swapped. It takes the standard cost of 2.5 as its price.
    SqlQuery c(db(), QStringLiteral("SELECT IdCausale, IdMagazzino1, IdMagazzino2, PrezzoMov "
                                    "FROM MovMagazzino WHERE Protocollo = 2 AND SubNumOrdine = 1"));
    c.exec();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.text(QStringLiteral("IdCausale")), QStringLiteral("TRC"));
    EXPECT_EQ(c.integer(QStringLiteral("IdMagazzino1")), 7);
    EXPECT_EQ(c.integer(QStringLiteral("IdMagazzino2")), 1);
    EXPECT_EQ(c.decimal(QStringLiteral("PrezzoMov")), D("2.5"));
    c.finish();

    // Stock at a date before the transfer; a corrected transfer moves the difference.
    EXPECT_EQ(entry.stock().giacenza(QStringLiteral("TONER"), 1, QDate(2026, 2, 2)), D("30"));
    // Correcting the transfer to 5 pieces moves only the difference: the main warehouse gets 25
    // and the van 5.
    trasferimento.righe[0].Quantita = D("5");
    entry.salva(trasferimento);
    EXPECT_EQ(giacenza("TONER", 1), D("25"));
    EXPECT_EQ(giacenza("TONER", 7), D("5"));
    // The year-end list has one entry per warehouse holding TONER. The van comes second, with 5.
    const QList<GiacenzaArticolo> elenco = entry.stock().elencoGiacenze(QDate(2026, 12, 31));
    ASSERT_EQ(elenco.size(), 2);
    EXPECT_EQ(elenco[1].DsMagazzino, QStringLiteral("Furgone T1"));
    EXPECT_EQ(elenco[1].Esistenza, D("5"));

    // An intervention's movement is changed only by its intervention.
    const InterventiT t = conTesta(60, 30);
    // A movement written for an intervention cannot be deleted by hand. The refusal names the
    // intervention's reference.
    try {
        entry.elimina(2026, t.ProtMagazzino);
        ADD_FAILURE() << "deleted";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("INT-000030"))) << e.text().toStdString();
    }
    // Deleting the transfer gives its 5 pieces back: the van has 0 and the main warehouse 30
    // again.
    entry.elimina(2026, trasferimento.Protocollo);
    EXPECT_EQ(giacenza("TONER", 7), Decimal());
    EXPECT_EQ(giacenza("TONER", 1), D("30"));
    EXPECT_TRUE(entry.stock().verifica().isEmpty());
}

// Drops the stock tables and the cost column, and removes version 80 from the schema versions.
// This leaves the company as it was before that step, so upgrade must apply it again.
TEST_P(MagazzinoTest, ACompanyFromBeforeTheStockStepGetsIt) {
    for (const char* t : {"Esistenze", "MovMagazzino", "MovMagazzinoT", "ProtMagazzino"})
        db().exec(QStringLiteral("DROP TABLE ") + QString::fromLatin1(t));
    run("ALTER TABLE Articoli DROP COLUMN CostoStandard");
    run("DELETE FROM HostSchemaVersione WHERE Versione = 80");
    EXPECT_FALSE(HostSchema::upToDate(db()));
    // The upgrade returns 1 here. The removed tables and columns then exist again.
    EXPECT_EQ(HostSchema::upgrade(db()), 1);
    EXPECT_TRUE(db().columnExists(QStringLiteral("Articoli"), QStringLiteral("CostoStandard")));
    EXPECT_TRUE(db().columnExists(QStringLiteral("MovMagazzinoT"), QStringLiteral("IdMagArrivo")));
    EXPECT_TRUE(db().tableExists(QStringLiteral("Esistenze")));
    // The re-added cost column gives TONER no price, so its movement price is zero.
    EXPECT_EQ(m_mov->stock().prezzoMovimento(QStringLiteral("TONER"), QStringLiteral("PZ")), Decimal());
}

// Instantiates every test of the fixture once for each database backend.
ARV_INSTANTIATE_BACKENDS(MagazzinoTest);

} // namespace
