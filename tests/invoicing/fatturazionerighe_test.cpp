// Contract invoicing: the rows one contract writes into its invoice.

#include "fatturazionetest.h"

#include "contracts/tabellecontrattirepository.h"
#include "host/numeric.h"
#include "host/sales/registroiva.h"
#include "platform/error.h"

using namespace arv;
using namespace arv::test;

namespace {

// Runs contract invoicing through the fixture's helpers and checks what it writes: the invoice
// rows, the invoice heads and the marks left on the contract rows. Each test first changes the
// module settings in VESK_CfgModulo or the demo tables. It then creates contracts and rows with
// contratto and riga, runs esegui with parametri, and reads the results back, mostly through
// righeFattura. RigaFattura holds one invoice row as read back, with its decimals turned into text
// so expectations compare strings such as "100". Some tests also check the RunLog messages and
// that a failed run uses no invoice number.
struct RigaFattura {
    int NumOrdine;
    int TipoRigo;
    QString Descrizione;
    QString Note02;
    QString Quantita, Prezzo, Sconto1, ImportoNetto, ControValoreL;
};

class FatturazioneRigheTest : public FatturazioneTest {
protected:
    // Reads every row of the table, ordered by invoice head and then NumOrdine, so the rows of
    // several invoices come back grouped per invoice. The table name can be changed, but the
    // column list is fixed.
    QList<RigaFattura> righeFattura(const QString& tabella = QStringLiteral("FattureCliRighe")) {
        SqlQuery q(db(), QStringLiteral("SELECT NumOrdine, TipoRigo, Descrizione, Note02, Quantita, "
                                        "Prezzo, Sconto1, ImportoNetto, ControValoreL FROM %1 "
                                        "ORDER BY KFattCliT, NumOrdine")
                             .arg(tabella));
        q.exec();
        QList<RigaFattura> out;
        while (q.next())
            out.append({q.integer(QStringLiteral("NumOrdine")), q.integer(QStringLiteral("TipoRigo")),
                        q.text(QStringLiteral("Descrizione")), q.text(QStringLiteral("Note02")),
                        q.decimal(QStringLiteral("Quantita")).toString(),
                        q.decimal(QStringLiteral("Prezzo")).toString(),
                        q.decimal(QStringLiteral("Sconto1")).toString(),
                        q.decimal(QStringLiteral("ImportoNetto")).toString(),
                        q.decimal(QStringLiteral("ControValoreL")).toString()});
        return out;
    }
};

TEST_P(FatturazioneRigheTest, AppendedContractsContinueTheNumberingWithTheirTexts) {
    // With these settings each contract's rows are preceded by a heading row and a validity row,
    // as the expectations below show.
    VESK_CfgModulo.FlEstremiContratto = 3;
    VESK_CfgModulo.FlEstremiContrattoD1 = 1;
    const int a = contratto(m_clienti[0], QStringLiteral("1"));
    riga(a, "100");
    riga(a, "20");
    // The first run writes one invoice with four rows: heading, validity, 100 and 20.
    ASSERT_TRUE(esegui(parametri()));
    // A second contract of the customer, invoiced later on the same date, is appended.
    riga(contratto(m_clienti[0], QStringLiteral("2")), "30");
    RunLog log;
    // The second run adds to the existing invoice instead of making a new one; the first result
    // message reports the append.
    ASSERT_TRUE(esegui(parametri(), log));
    EXPECT_EQ(fatture(), 1);
    EXPECT_TRUE(log.results().first().contains(QStringLiteral(": Accodata a documento FAC-")))
        << log.results().first().toStdString();
    const QList<RigaFattura> r = righeFattura();
    // Four rows from the first contract, plus the second contract's heading, its validity row at
    // index 5 and its row of 30.
    ASSERT_EQ(r.size(), 7);
    for (int i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i].NumOrdine, (i + 1) * 1024);
    EXPECT_EQ(r[0].Descrizione, QStringLiteral("** CONTRATTO: MAN/1/1 DEL 01/01/2026 **"));
    EXPECT_EQ(r[0].Note02, QStringLiteral("Assistenza 1"));
    EXPECT_EQ(r[0].TipoRigo, 2);
    EXPECT_EQ(r[1].Descrizione, QStringLiteral("** VALIDITA' DAL 01/12/2026 AL 31/12/2026 **"));
    EXPECT_EQ(r[2].Prezzo, QStringLiteral("100"));
    EXPECT_EQ(r[3].Prezzo, QStringLiteral("20")); // same period: no second validity line
    EXPECT_EQ(r[4].Descrizione, QStringLiteral("** CONTRATTO: MAN/2/1 DEL 01/01/2026 **"));
    EXPECT_EQ(r[6].ImportoNetto, QStringLiteral("30"));
    SqlQuery t(db(), QStringLiteral("SELECT TotImponibile FROM FattureCliTeste"));
    t.exec();
    ASSERT_TRUE(t.next());
    // The head total covers both runs: 100 + 20 + 30 = 150.
    EXPECT_EQ(t.decimal(QStringLiteral("TotImponibile")).toString(), QStringLiteral("150"));
}

// Once the first invoice is marked as issued, the later contract gets a second invoice, and the
// first invoice keeps its single row.
TEST_P(FatturazioneRigheTest, AnIssuedInvoiceReceivesNoMoreRows) {
    riga(contratto(m_clienti[0], QStringLiteral("1")), "100");
    ASSERT_TRUE(esegui(parametri()));
    ASSERT_EQ(m_ultime.size(), 1);
    const int prima = m_ultime.first();
    segnaFatturaEmessa(db(), prima);
    riga(contratto(m_clienti[0], QStringLiteral("2")), "30");
    ASSERT_TRUE(esegui(parametri()));
    EXPECT_EQ(fatture(), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe WHERE KFattCliT = %1")
                        .arg(prima)),
              1);
}

// ControValoreLFat of 600 is half of ControValoreL of 1200, so only part of the row is due; it is
// billed as 1 x 600 less 10 % = 540.
TEST_P(FatturazioneRigheTest, PartOfARowIsInvoicedAtQuantityOneWithItsDiscounts) {
    // Half a year of 2 x 600 at 10 %: the invoice prints 1 x 600 at 10 % = 540.
    ContrattiR r;
    r.KContrattiT = contratto(m_clienti[0], QStringLiteral("3"));
    r.NumOrdine = 1024;
    r.TipoRigo = 1;
    r.IdProdotto = m_articolo;
    r.IdIva = QStringLiteral("22");
    r.Quantita = D("2");
    r.Prezzo = D("600");
    r.Sconto1 = D("10");
    r.ImportoLordo = r.ControValoreL = D("1200");
    r.ImportoNetto = r.ImportoNN = r.ControValoreN = r.ControValoreNN = D("1080");
    r.ControValoreLFat = D("600");
    r.ControValoreNFat = r.ControValoreNNFat = D("540");
    r.Mese = 12;
    r.Anno = kAnno;
    r.DaData = QDate(kAnno, 7, 1);
    r.AData = QDate(kAnno, 12, 31);
    inserisci(r);
    // A whole row keeps its own quantity and price.
    ContrattiR w = r;
    // The copied key is cleared, and the copy takes NumOrdine 2048 so that it is read back after
    // the partial row.
    w.KContrattiR = 0;
    w.NumOrdine = 2048;
    // The amounts due equal the full amounts, so this row is whole and is billed as 2 x 600 less
    // 10 % = 1080.
    w.ControValoreLFat = D("1200");
    w.ControValoreNFat = w.ControValoreNNFat = D("1080");
    inserisci(w);
    ASSERT_TRUE(esegui(parametri()));
    const QList<RigaFattura> f = righeFattura();
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].Quantita, QStringLiteral("1"));
    EXPECT_EQ(f[0].Prezzo, QStringLiteral("600"));
    EXPECT_EQ(f[0].Sconto1, QStringLiteral("10"));
    EXPECT_EQ(f[0].ImportoNetto, QStringLiteral("540"));
    EXPECT_EQ(f[0].ControValoreL, QStringLiteral("540"));
    EXPECT_EQ(f[1].Quantita, QStringLiteral("2"));
    EXPECT_EQ(f[1].Prezzo, QStringLiteral("600"));
    EXPECT_EQ(f[1].ImportoNetto, QStringLiteral("1080"));
}

// A yearly 1200 split into 4 periods has 300 due for instalment 2. With FlEstremiRataContratto
// set, it is billed as 1 x 300, and "Rata Nr. 2/4" is added on a new line after the row's own
// notes.
TEST_P(FatturazioneRigheTest, SplitInstalmentNamesItsNumber) {
    VESK_CfgModulo.FlEstremiRataContratto = true;
    ContrattiR r;
    r.KContrattiT = contratto(m_clienti[0], QStringLiteral("4"));
    r.NumOrdine = 1024;
    r.TipoRigo = 1;
    r.IdProdotto = m_articolo;
    r.IdIva = QStringLiteral("22");
    r.Quantita = D("1");
    r.Prezzo = D("1200");
    r.ImportoLordo = r.ImportoNetto = r.ImportoNN = D("1200");
    r.ControValoreL = r.ControValoreN = r.ControValoreNN = D("1200");
    r.ControValoreLFat = r.ControValoreNFat = r.ControValoreNNFat = D("300");
    r.FlFrazionata = 1;
    r.NrRataFrazionata = 2;
    r.Periodi = 4;
    r.IdRigaFrazionata = QStringLiteral("A");
    r.Note02 = QStringLiteral("Trimestre");
    r.Mese = 12;
    r.Anno = kAnno;
    r.DaData = QDate(kAnno, 10, 1);
    r.AData = QDate(kAnno, 12, 31);
    inserisci(r);
    ASSERT_TRUE(esegui(parametri()));
    const QList<RigaFattura> f = righeFattura();
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].Quantita, QStringLiteral("1"));
    EXPECT_EQ(f[0].Prezzo, QStringLiteral("300"));
    EXPECT_EQ(f[0].Note02, QStringLiteral("Trimestre\nRata Nr. 2/4"));
}

// Each contract has two rows of 1030 that include a price-index increase. The invoice shows each
// row at its amount before the increase and adds one adjustment row for the sum of the increases.
// A head discount reduces the amounts net of head discounts (ImportoNN) but not the printed net
// amounts.
TEST_P(FatturazioneRigheTest, PriceIndexIncreaseIsBilledOnAValuedAdjustmentRow) {
    VESK_CfgModulo.FlAdeguamento = 1;
    VESK_CfgModulo.IdContoIstat = QStringLiteral("58010003");
    VESK_CfgModulo.IdIvaIstat = QStringLiteral("22");
    // A fallback text; the adjustment row below takes the index value's Descrizione instead.
    VESK_CfgModulo.DsRigaIstat = QStringLiteral("Testo di riserva");
    TabelleContrattiRepository tab(db());
    tab.inserisciTabellaIndici({QStringLiteral("IDX"), QStringLiteral("Indice di prova"),
                                QStringLiteral("P")});
    IndRicPrezziR v;
    v.IdTbRicPrezzo = QStringLiteral("IDX");
    v.DataValidita = QDate(kAnno, 1, 1);
    v.ValoreIndice = D("3");
    v.Descrizione = QStringLiteral("Adeguamento ISTAT 2025");
    tab.inserisciValoreIndice(v);
    // The row type the adjustment row is expected to carry: the default type for the
    // product-description role of document type 1.
    const int valorizzato = *m_masters->rowTypes().TRGetTipoRigoDefault(
        1, RuoloTipoRigo::DescrizioneProdotto);
    // Rows of 1000 revalued to 1030 (the increase, net and net of head discounts, per row);
    // the head discount applies to the invoice as a whole.
    struct Caso {
        const char* sconto;
        const char* fattore; // what is left of an amount after the head discount
        const char* istat1;
        const char* istat2;
        const char* netto;    // each revalued row's amount on the invoice
        const char* adeguamento;
        const char* adeguamentoNN;
        const char* imponibile;
    };
    int n = 0;
    // Case 1: 30 + 30 gives an adjustment of 60 and rows of 1000, total 2060. Case 2: a 10 % head
    // discount gives an adjustment of 54 net (27 + 27) and a taxable total of 1854 (2060 x 0.9).
    // Case 3: +4 and -4 cancel out.
    for (const Caso& c : {Caso{"0", "1", "30", "30", "1000", "60", "60", "2060"},
                          Caso{"10", "0.9", "30", "30", "1000", "60", "54", "1854"},
                          Caso{"0", "1", "4", "-4", nullptr, nullptr, nullptr, "2060"}}) {
        SCOPED_TRACE(std::string(c.sconto) + "/" + c.istat2);
        // Clearing the invoice tables leaves only this case's invoice, so the single head read
        // below belongs to it.
        for (const char* t : {"FattureCliRighe", "FattureCliTot", "FattureCliTeste"})
            db().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        const int k = contratto(m_clienti[0], QString::number(++n));
        SqlQuery h(db(), QStringLiteral("UPDATE PAST_ContrattiT SET IdTbRicPrezzo = 'IDX', "
                                        "Sconto1 = :s WHERE KContrattiT = :k"));
        h.bind(QStringLiteral(":s"), D(c.sconto)).bind(QStringLiteral(":k"), k).exec();
        const Decimal fattore = D(c.fattore);
        for (const char* istat : {c.istat1, c.istat2}) {
            const int kr = riga(k, "1030");
            SqlQuery u(db(), QStringLiteral("UPDATE PAST_ContrattiR SET ImportoIstat = :i, "
                                            "ImportoIstatN = :i2, ControValoreIstat = :i3, "
                                            "ControValoreIstatN = :i4, ControValoreNNFat = :nn "
                                            "WHERE KContrattiR = :k"));
            // The increase after the head discount, e.g. 30 x 0.9 = 27 in case 2.
            const Decimal istatN = D(istat) * fattore;
            u.bind(QStringLiteral(":i"), D(istat))
                .bind(QStringLiteral(":i2"), istatN)
                .bind(QStringLiteral(":i3"), D(istat))
                .bind(QStringLiteral(":i4"), istatN)
                .bind(QStringLiteral(":nn"), D("1030") * fattore)
                .bind(QStringLiteral(":k"), kr)
                .exec();
        }
        ASSERT_TRUE(esegui(parametri()));
        SqlQuery q(db(), QStringLiteral("SELECT TipoRigo, Descrizione, Quantita, Prezzo, "
                                        "ImportoNetto, ImportoNN FROM FattureCliRighe "
                                        "ORDER BY NumOrdine"));
        q.exec();
        struct Riga {
            int tipo;
            QString descrizione;
            Decimal quantita, prezzo, netto, nn;
        };
        QList<Riga> f;
        while (q.next())
            f.append({q.integer(QStringLiteral("TipoRigo")), q.text(QStringLiteral("Descrizione")),
                      q.decimal(QStringLiteral("Quantita")), q.decimal(QStringLiteral("Prezzo")),
                      q.decimal(QStringLiteral("ImportoNetto")),
                      q.decimal(QStringLiteral("ImportoNN"))});
        SqlQuery t(db(), QStringLiteral("SELECT TotImponibile FROM FattureCliTeste"));
        t.exec();
        ASSERT_TRUE(t.next());
        EXPECT_EQ(t.decimal(QStringLiteral("TotImponibile")), D(c.imponibile));
        // The printed rows add up: quantity x price is each row's amount.
        Decimal merce;
        for (const Riga& r : f) {
            // Every printed row, the adjustment included, must satisfy quantity x price rounded to
            // 2 decimals = net amount.
            EXPECT_EQ(KRound(r.quantita * r.prezzo, 2), r.netto) << r.descrizione.toStdString();
            merce += r.netto;
        }
        // The goods add up to 2 x 1030 whether or not an adjustment row exists, e.g. 60 + 1000 +
        // 1000.
        EXPECT_EQ(merce, D("2060"));
        if (!c.adeguamento) {
            ASSERT_EQ(f.size(), 2); // the increases cancel out: no adjustment row
            continue;
        }
        ASSERT_EQ(f.size(), 3);
        // The adjustment stands before the rows it comes from, with the index's own text.
        EXPECT_EQ(f[0].descrizione, QStringLiteral("Adeguamento ISTAT 2025"));
        EXPECT_EQ(f[0].tipo, valorizzato);
        EXPECT_EQ(f[0].netto, D(c.adeguamento));
        EXPECT_EQ(f[0].nn, D(c.adeguamentoNN));
        for (int i : {1, 2}) {
            // The revalued rows print 1000 net; in case 2 their amount net of head discounts is
            // 900.
            EXPECT_EQ(f[i].netto, D(c.netto));
            EXPECT_EQ(f[i].nn, D(c.netto) * fattore);
        }
    }
}

// With the default row type of value 4 cleared for document type 1, an index increase has no row
// type to go on. The run fails with the missing-row-type message, writes no invoice, uses no
// number and marks no contract row.
TEST_P(FatturazioneRigheTest, AnAdjustmentWithoutAValuedRowTypeStopsItsGroup) {
    VESK_CfgModulo.FlAdeguamento = 1;
    db().exec(QStringLiteral("UPDATE TipiRigoCfg SET FlTipoDefault = 0 WHERE FlTipoDocumento = 1 "
                             "AND FlTipoDefault = 4"));
    const int k = contratto(m_clienti[0], QStringLiteral("1"));
    const int kr = riga(k, "1030");
    db().exec(QStringLiteral("UPDATE PAST_ContrattiR SET ImportoIstat = 30, ImportoIstatN = 30 "
                             "WHERE KContrattiR = %1")
                  .arg(kr));
    const int numero = ultimoNumero();
    RunLog log;
    EXPECT_FALSE(esegui(parametri(), log));
    EXPECT_TRUE(log.errors().contains(TFVeskDMFatturazioneContratti::testoTipoRigoIstatMancante()))
        << log.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fatture(), 0);
    EXPECT_EQ(ultimoNumero(), numero);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR WHERE KTestaDoc <> 0")),
              0);
}

// Four rows: 100 billed normally; 7 and 0 of type 3, which is not carried; 9 with row type 0. Only
// the 100 row reaches the invoice. The valueless type-3 row is marked with the same invoice and
// invoice row as the billed row, while the two rows with a value stay unmarked and each gets a
// warning.
TEST_P(FatturazioneRigheTest, RowsNotCarriedAreMarkedOnlyWithoutValue) {
    // Type 3 is not carried into invoices from contracts.
    db().exec(QStringLiteral("UPDATE TipiRigoCfg SET FlEsportaFat = 0 WHERE TipoRigo = 3 AND "
                             "FlTipoDocumento = %1")
                  .arg(kTipoDocumentoContratti));
    const int k = contratto(m_clienti[0], QStringLiteral("5"));
    const int fatturata = riga(k, "100");
    const int spese = riga(k, "7");
    const int nota = riga(k, "0");
    const int senzaTipo = riga(k, "9");
    db().exec(QStringLiteral("UPDATE PAST_ContrattiR SET TipoRigo = 3 WHERE KContrattiR IN (%1, %2)")
                  .arg(spese)
                  .arg(nota));
    db().exec(QStringLiteral("UPDATE PAST_ContrattiR SET TipoRigo = 0 WHERE KContrattiR = %1")
                  .arg(senzaTipo));
    RunLog log;
    ASSERT_TRUE(esegui(parametri(), log));
    EXPECT_FALSE(log.hasErrors());
    // errors() also lists the warning texts, while hasErrors stays false.
    EXPECT_EQ(log.warningCount(), 2) << log.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(righeFattura().size(), 1);
    SqlQuery q(db(), QStringLiteral("SELECT KContrattiR, KRigoDoc, KTestaDoc FROM PAST_ContrattiR "
                                    "ORDER BY NumOrdine"));
    q.exec();
    QHash<int, QPair<int, int>> marcate; // row -> (invoice, invoice row)
    while (q.next())
        marcate.insert(q.integer(QStringLiteral("KContrattiR")),
                       {q.integer(QStringLiteral("KTestaDoc")), q.integer(QStringLiteral("KRigoDoc"))});
    // The billed row and the row without value are invoiced, the latter with the last row
    // written; the rows with a value stay due, each named in a warning.
    EXPECT_NE(marcate.value(fatturata).second, 0);
    EXPECT_EQ(marcate.value(nota), marcate.value(fatturata));
    for (int r : {spese, senzaTipo})
        EXPECT_EQ(marcate.value(r).first, 0) << r;
    EXPECT_EQ(log.errors().filter(QStringLiteral("Contratto MAN-5/1")).size(), 2);
    // The warning names the row by its description and its period.
    EXPECT_TRUE(log.errors().first().contains(QStringLiteral("\"Canone\" dal 01/12/2026 al "
                                                             "31/12/2026")))
        << log.errors().first().toStdString();
}

// The product row's type is not carried and the only other row is a valueless title, so no invoice
// is made even though headings are enabled. The product row stays due with a warning, no row is
// marked and the invoice number stays the same.
TEST_P(FatturazioneRigheTest, AContractWithoutValuedRowsMakesNoInvoice) {
    db().exec(QStringLiteral("UPDATE TipiRigoCfg SET FlEsportaFat = 0 WHERE TipoRigo = 1 AND "
                             "FlTipoDocumento = %1")
                  .arg(kTipoDocumentoContratti));
    const int k = contratto(m_clienti[0], QStringLiteral("7"));
    const int prodotto = riga(k, "100");
    const int titolo = riga(k, "0");
    db().exec(QStringLiteral("UPDATE PAST_ContrattiR SET TipoRigo = 2, IdProdotto = '' WHERE "
                             "KContrattiR = %1")
                  .arg(titolo));
    VESK_CfgModulo.FlEstremiContratto = 3; // headings would be written
    const int numero = ultimoNumero();
    RunLog log;
    ASSERT_TRUE(esegui(parametri(), log));
    EXPECT_FALSE(log.hasErrors()) << log.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.warningCount(), 1); // the product row not carried
    EXPECT_EQ(fatture(), 0);
    EXPECT_EQ(ultimoNumero(), numero);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR WHERE KTestaDoc <> 0")),
              0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR WHERE KContrattiR = "
                                   "%1 AND KTestaDoc = 0")
                        .arg(prodotto)),
              1);
}

// Uses the first demo customer with a destination and skips when the demo data has none. With the
// customer's flags set and the contract naming a destination and an invoice-to customer, the
// invoice gets an "invoice to" block and a "goods destination" block before the product row.
TEST_P(FatturazioneRigheTest, InvoiceToAndDestinationBlocks) {
    SqlQuery d(db(), QStringLiteral("SELECT IdConto, IdDestinazione FROM Destinazioni WHERE "
                                    "IdContoTp = 'CL' ORDER BY IdConto, IdDestinazione"));
    d.exec();
    if (!d.next())
        GTEST_SKIP() << "demo senza destinazioni";
    const QString cliente = d.text(QStringLiteral("IdConto"));
    const int dest = d.integer(QStringLiteral("IdDestinazione"));
    SqlQuery u(db(), QStringLiteral("UPDATE Clienti SET FlRifDestFattura = 1, FlRaggFattura = 1 "
                                    "WHERE IdConto = :c"));
    u.bind(QStringLiteral(":c"), cliente).exec();
    const int k = contratto(cliente, QStringLiteral("6"));
    riga(k, "100");
    SqlQuery c(db(), QStringLiteral("UPDATE PAST_ContrattiT SET IdDestinazione = :d, "
                                    "IdClienteFattTp = 'CL', IdClienteFatt = :f WHERE KContrattiT = :k"));
    c.bind(QStringLiteral(":d"), dest).bind(QStringLiteral(":f"), cliente).bind(QStringLiteral(":k"), k).exec();
    ASSERT_TRUE(esegui(parametri()));
    const QList<RigaFattura> f = righeFattura();
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f[0].Descrizione, QStringLiteral("Intestato a : "));
    EXPECT_TRUE(f[0].Note02.startsWith(QStringLiteral("INTESTATO A:\n")));
    EXPECT_EQ(f[1].Descrizione, QStringLiteral("Destinazione merce:"));
    EXPECT_FALSE(f[1].Note02.isEmpty());
}

// The VAT register's last invoice date, 31/12, is later than the chosen invoice date of 30/12.
// ControlloLimiti asks before going on: with the prompter cleared it throws SilentAbort, and with
// "yes" queued it passes.
TEST_P(FatturazioneRigheTest, RegisterDatesAskAndStop) {
    riga(contratto(m_clienti[0], QStringLiteral("7")), "100");
    const int ultimo = ultimoNumero();
    db().exec(QStringLiteral("UPDATE ProtIVA SET DataUltFatturaV = '2026-12-31' WHERE Anno = 2026 "
                             "AND Serie = 2"));
    {
        TFVeskDMFatturazioneContratti f(db(), m_host->config(), *m_masters, &m_host->reservations(),
                                        1, m_host->user().DataLavoro);
        ParametriFatturazione p = parametri();
        p.DataFattura = QDate(kAnno, 12, 30);
        m_prompter.clear();
        EXPECT_THROW(f.ControlloLimiti(p), SilentAbort);
        EXPECT_EQ(m_prompter.texts().first(),
                  QStringLiteral("La data di fatturazione risulta inferiore alla data dell'ultima "
                                 "fattura emessa (31/12/2026). Proseguo ?"));
        m_prompter.queueAnswer(QStringLiteral("yes"));
        EXPECT_NO_THROW(f.ControlloLimiti(p));
    }
    // The number after the register's is taken by a document dated earlier.
    SqlQuery i(db(), QStringLiteral("INSERT INTO FattureCliTeste (Anno, Serie, Numero, IdCausale, "
                                    "IdClienteTp, IdCliente, DataDocumento) VALUES (2026, 2, :n, "
                                    "'FAC', 'CL', :c, :d)"));
    // Number ultimo + 1 would be this run's. Taking ultimo + 2 with an earlier date makes the run
    // fail with the message for FAC-(ultimo + 1). The register number is not advanced, and the
    // only invoice head counted is the one inserted here.
    i.bind(QStringLiteral(":n"), ultimo + 2).bind(QStringLiteral(":c"), m_clienti[1])
        .bind(QStringLiteral(":d"), QDate(kAnno, 12, 1)).exec();
    RunLog log;
    EXPECT_FALSE(esegui(parametri(), log));
    ASSERT_FALSE(log.errors().isEmpty());
    EXPECT_EQ(log.errors().first(),
              QStringLiteral("FAC-%1/2 del 31/12/2026: il documento successivo ha data precedente a "
                             "quella specificata nei parametri")
                  .arg(ultimo + 1));
    EXPECT_EQ(ultimoNumero(), ultimo);
    EXPECT_EQ(fatture(), 1);
}

// A row with no unit and no account type takes the article's first unit and the type "SC", while
// explicit values are kept. The loop below assumes the invoice's product rows come back in the
// order the cases were written.
TEST_P(FatturazioneRigheTest, InvoiceRowsCarryTheUnitAndTheAccountType) {
    SqlQuery a(db(), QStringLiteral("SELECT IdUM1 FROM Articoli WHERE IdProdotto = :p"));
    a.bind(QStringLiteral(":p"), m_articolo).exec();
    ASSERT_TRUE(a.next());
    const QString unita = a.text(QStringLiteral("IdUM1"));
    ASSERT_FALSE(unita.isEmpty());
    const int k = contratto(m_clienti[0], QStringLiteral("8"));
    const struct {
        const char* um;
        const char* contoTp;
        const char* conto;
        QString umFattura;
        const char* contoTpFattura;
    } casi[] = {
        // A row typed in the contract window: unit and account alone.
        {"", "", "58010003", unita, "SC"},
        {"KM", "SC", "58010003", QStringLiteral("KM"), "SC"},
    };
    for (const auto& c : casi) {
        ContrattiR r = ContrattiRepository(db()).riga(riga(k, "100")).value();
        r.IdUm = QString::fromLatin1(c.um);
        r.IdContoRicavoTp = QString::fromLatin1(c.contoTp);
        r.IdContoRicavo = QString::fromLatin1(c.conto);
        ContrattiRepository(db()).aggiornaRiga(r);
    }
    ASSERT_TRUE(esegui(parametri()));
    SqlQuery q(db(), QStringLiteral("SELECT IdUM, IdContoTp, IdConto FROM FattureCliRighe "
                                    "WHERE IdProdotto <> '' ORDER BY NumOrdine"));
    q.exec();
    for (const auto& c : casi) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text(QStringLiteral("IdUM")), c.umFattura);
        EXPECT_EQ(q.text(QStringLiteral("IdContoTp")), QString::fromLatin1(c.contoTpFattura));
        EXPECT_EQ(q.text(QStringLiteral("IdConto")), QString::fromLatin1(c.conto));
    }
}

ARV_INSTANTIATE_BACKENDS(FatturazioneRigheTest);

} // namespace
