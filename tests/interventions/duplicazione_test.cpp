/*
 * Tests DuplicazioneIntervento, which copies an intervention head and its rows to a new date and
 * returns the new head's key, or -1 on failure. SetUp builds a 2026 contract whose single row is
 * an hour bundle already 5 units used. It then generates and inserts an executed, invoiced source
 * head carrying document data, with a TONER row from an offer and a labour row charged to the
 * bundle. The tests check which fields the copy clears, how numbering and bundle usage move, and
 * that a failure undoes everything.
 */
#include "gestioneinterventitest.h"

#include "host/kmessage.h"

using namespace arv;
using namespace arv::test;

namespace {

// Expected when the new date comes before the last registered intervention of its year; tests
// count how often it appears.
const QString kAvviso =
    QStringLiteral("Attenzione: data documento antecedente ad ultimo documento registrato");

/// An invoiced, executed intervention of 2026 with a row taken from an offer and a row charged
/// to an hour bundle of a contract.
class DuplicazioneTest : public GestioneInterventiTest {
protected:
    void SetUp() override {
        GestioneInterventiTest::SetUp();
        if (IsSkipped())
            return;
        // QtaCopieUt 5 is the bundle's usage before any copy, the value usoMonte reads back.
        run("INSERT INTO PAST_ContrattiT (Anno, Serie, IdContratto, IdContoTp, IdConto) "
            "VALUES (2026, 0, '1', 'CL', 'C1')");
        run("INSERT INTO PAST_ContrattiR (KContrattiT, NumOrdine, FlCopie, QtaCopieUt) "
            "SELECT KContrattiT, 1024, 3, 5 FROM PAST_ContrattiT");
        // The row key is kept so the labour row can be charged to it and the copy's row compared
        // with it.
        SqlQuery k(db(), QStringLiteral("SELECT KContrattiR FROM PAST_ContrattiR"));
        k.exec().next();
        m_rigaContratto = k.integer(QStringLiteral("KContrattiR"));

        InterventiT t = testa();
        t.IdTecnico = QStringLiteral("T1");
        t.FlFatto = 1;
        // FlFatto 1 makes generation require a technician, hence T1. The document fields are set
        // only after generation, so the copy must clear values that generation never produced.
        ASSERT_TRUE(m_service.GenerazioneInterventoT(t));
        t.FlTipoDocumento = 1;
        t.KTestaDoc = 9;
        t.Numero = 4;
        t.Serie = 1;
        t.DataDocumento = QDate(2026, 3, 31);
        t.KMovMag = 3;
        t.ProtMagazzino = 12;
        m_sorgente = inserisci(t);
        riga(2048, "TONER", "2", 0);
        // Order 1024 sorts before 2048, so this row comes first when rows are read back. Inserting
        // it directly leaves usage at 5, as the failure test shows; only the copy adds its 1.5.
        riga(1024, "", "1.5", m_rigaContratto);
        // Drops the texts from setup so each test sees only those of the copy.
        m_prompter.clear();
    }

    void riga(int ordine, const char* articolo, const char* quantita, int kContrattiR) {
        // Each row is generated against the stored head, so riga must run after inserisci.
        const InterventiT t = *interventi::leggiTesta(db(), m_sorgente);
        InterventiR r;
        r.KInterventiT = m_sorgente;
        r.NumOrdine = ordine;
        r.IdProdotto = QString::fromLatin1(articolo);
        r.Descrizione = QStringLiteral("Manodopera");
        r.IdIva = QStringLiteral("22"); // typed on a row without article
        r.Quantita = D(quantita);
        r.Prezzo = D("40");
        r.KContrattiR = kContrattiR;
        // Offer link, balance, copies and invoiced quantity are set non-zero so the tests can see
        // the copy reset them.
        r.KOffertaR = 5;
        r.FlSaldoRigo = 1;
        r.QuantitaSaldo = D("2");
        r.FlCopie = 3;
        r.QuantitaFatt = D("1");
        ASSERT_TRUE(m_service.GenerazioneInterventoR(t, r));
        interventi::inserisciRiga(db(), r);
    }

    Decimal usoMonte() {
        SqlQuery q(db(), QStringLiteral("SELECT QtaCopieUt FROM PAST_ContrattiR"));
        q.exec().next();
        return q.decimal(QStringLiteral("QtaCopieUt"));
    }
    int conta(const char* tabella) {
        SqlQuery q(db(), QStringLiteral("SELECT COUNT(*) AS n FROM ") + QString::fromLatin1(tabella));
        q.exec().next();
        return q.integer(QStringLiteral("n"));
    }

    int m_sorgente = 0;
    int m_rigaContratto = 0;
};

TEST_P(DuplicazioneTest, ACopyIntoANewYearCarriesNoDocumentAndTakesWhatItUses) {
    // A 2027 date starts that year's numbering at 1. The copy keeps FlFatto and the customer but
    // drops document type, document links, number, series and stock movement.
    const int k = m_service.DuplicazioneIntervento(m_sorgente, QDate(2027, 2, 1));
    ASSERT_GT(k, 0) << m_prompter.texts().join(QLatin1Char('|')).toStdString();
    const auto t = interventi::leggiTesta(db(), k);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Anno, 2027);
    EXPECT_EQ(t->IdIntervento, 1);
    EXPECT_EQ(t->Data, QDate(2027, 2, 1));
    EXPECT_EQ(t->DataInter, QDate(2027, 2, 1));
    EXPECT_EQ(t->DataPrev, QDate(2027, 2, 1));
    EXPECT_EQ(t->FlTipoDocumento, -1);
    EXPECT_EQ(t->KTestaDoc + t->Numero + t->Serie + t->KMovMag + t->ProtMagazzino, 0);
    EXPECT_FALSE(t->DataDocumento.isValid());
    EXPECT_EQ(t->FlFatto, 1);
    EXPECT_EQ(t->IdConto, QStringLiteral("C1"));
    EXPECT_EQ(prossimoNumero(2027), 1);

    const QList<InterventiR> righe = interventi::leggiRighe(db(), k);
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0].NumOrdine, 1024);
    EXPECT_EQ(righe[1].IdProdotto, QStringLiteral("TONER"));
    for (const InterventiR& r : righe) {
        // On every row the offer link and the balance and copy fields are reset, while the
        // contract link below is kept.
        EXPECT_EQ(r.KOffertaR + r.FlSaldoRigo + r.FlCopie, 0);
        EXPECT_TRUE(r.QuantitaSaldo.isZero() && r.QuantitaFatt.isZero());
    }
    EXPECT_EQ(righe[0].KContrattiR, m_rigaContratto);
    // The copy's hours are taken from the bundle too.
    EXPECT_EQ(usoMonte(), D("6.5"));
    SqlQuery tot(db(), QStringLiteral("SELECT COUNT(*) AS n FROM PAST_InterventiTot WHERE KInterventiT = :k"));
    tot.bind(QStringLiteral(":k"), k).exec().next();
    EXPECT_GT(tot.integer(QStringLiteral("n")), 0);
    // 2027 holds no earlier intervention, so the date warning is not shown.
    EXPECT_FALSE(m_prompter.texts().contains(kAvviso));
}

TEST_P(DuplicazioneTest, ADateBeforeTheLastWarnsOnceAndATakenNumberMovesOn) {
    // Another user saved number 2 of 2026 without the numbering knowing.
    run("INSERT INTO PAST_InterventiT (Anno, IdIntervento, Data) VALUES (2026, 2, '2026-03-20')");
    const int k = m_service.DuplicazioneIntervento(m_sorgente, QDate(2026, 3, 1));
    ASSERT_GT(k, 0);
    EXPECT_EQ(m_prompter.texts().count(kAvviso), 1);
    EXPECT_EQ(interventi::leggiTesta(db(), k)->IdIntervento, 3);
    EXPECT_EQ(prossimoNumero(2026), 3);
}

TEST_P(DuplicazioneTest, AFailureLeavesNothing) {
    // A row type the host does not know stops the totals, after head and rows went in.
    run("UPDATE PAST_InterventiR SET TipoRigo = 99 WHERE IdProdotto = 'TONER'");
    // Counts are taken after the update, so only the copy's own inserts could change them.
    const int teste = conta("PAST_InterventiT");
    const int righe = conta("PAST_InterventiR");
    EXPECT_EQ(m_service.DuplicazioneIntervento(m_sorgente, QDate(2026, 4, 1)), -1);
    EXPECT_FALSE(m_prompter.texts().isEmpty());
    // Unchanged counts, counter still at 1 and usage still 5 show that head, rows, number and
    // bundle charge were all undone together.
    EXPECT_EQ(conta("PAST_InterventiT"), teste);
    EXPECT_EQ(conta("PAST_InterventiR"), righe);
    EXPECT_EQ(prossimoNumero(2026), 1);
    EXPECT_EQ(usoMonte(), D("5"));
}

ARV_INSTANTIATE_BACKENDS(DuplicazioneTest);

} // namespace
