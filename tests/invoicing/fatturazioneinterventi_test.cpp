// Intervention invoicing: values, selection, grouping, numbering and what a run leaves behind.

#include "fatturazioneinterventitest.h"
#include "platform/db.h"

using namespace arv;
using namespace arv::test;

namespace {

// Checks InternalCalcoloValori mode by mode. Mode 1 gives the gross value, 2 the value after row
// discounts, 3 the value after head and payment discounts too, 5 the mode-2 value passed through
// the row's controValore, and 7 zero. Each discount works on the value the previous one left: 2 x
// 50 = 100, less 10 % is 90, less 5 % is 85.5; then 85.5 x 0.9 = 76.95 and x 0.98 = 75.411,
// rounded to 75.41.
TEST(InternalCalcoloValori, DiscountsOnTheRunningValue) {
    // One case, with amounts as strings parsed by D so the expected values compare as decimal
    // text. segno is -1 for reductions and +1 for raises, and nn also serves as the trace label.
    struct Caso {
        const char* quantita;
        const char* prezzo;
        std::array<const char*, 3> riga;
        const char* testa;
        const char* pagamento;
        int segno;
        const char* lordo;
        const char* netto;
        const char* nn;
    };
    // In the third case 3 x 33.333 = 99.999 comes back as a lordo of 100, so the gross value is
    // rounded to two decimals. Three 10 % steps then leave 100 x 0.9 x 0.9 x 0.9 = 72.9.
    const Caso casi[] = {
        // 2 x 50 less 10 % and 5 %: 100, 90, 85.50.
        {"2", "50", {"10", "5", "0"}, "0", "0", -1, "100", "85.5", "85.5"},
        // Head 10 % and payment 2 % on the unrounded running value: 85.5 x 0.9 x 0.98.
        {"2", "50", {"10", "5", "0"}, "10", "2", -1, "100", "85.5", "75.41"},
        // Three row discounts; a sign of +1 raises instead.
        {"3", "33.333", {"10", "10", "10"}, "0", "0", -1, "100", "72.9", "72.9"},
        {"1", "100", {"10", "0", "0"}, "0", "0", 1, "100", "110", "110"},
    };
    for (const Caso& c : casi) {
        TKRigoDoc r;
        r.Quantita = D(c.quantita);
        r.Prezzo = D(c.prezzo);
        for (int i = 0; i < 3; ++i)
            r.ScontiRiga[i] = D(c.riga[i]);
        r.ScontiTesta[0] = D(c.testa);
        r.ScontoPagamento = D(c.pagamento);
        r.segno = c.segno;
        // Doubling, rather than an identity conversion, shows that mode 5 really goes through
        // controValore: with a netto of 85.5 it must return 171.
        r.controValore = [](const Decimal& v) { return KRound(v * D("2"), 2); };
        SCOPED_TRACE(c.nn);
        // Comparing toString output also checks that trailing zeros are dropped, so 90 x 0.95 =
        // 85.50 must print as 85.5.
        EXPECT_EQ(InternalCalcoloValori(r, 1).toString(), QString::fromLatin1(c.lordo));
        EXPECT_EQ(InternalCalcoloValori(r, 2).toString(), QString::fromLatin1(c.netto));
        EXPECT_EQ(InternalCalcoloValori(r, 3).toString(), QString::fromLatin1(c.nn));
        EXPECT_EQ(InternalCalcoloValori(r, 5), KRound(D(c.netto) * D("2"), 2));
        EXPECT_TRUE(InternalCalcoloValori(r, 7).isZero());
    }
}

// tipoRaggruppamento keeps the units digit when it is at most 4 (13 gives 3, 24 gives 4, 10 gives
// 0) and gives zero otherwise. So 19, whose units digit is 9, is refused just like 5 to 7.
TEST(FatturazioneInterventiRaggruppamento, UnitsDigitUpToFour) {
    for (int v : {0, 1, 2, 3, 4, 10, 13, 24})
        EXPECT_EQ(TFVeskDMFatturazioneInterventi::tipoRaggruppamento(v), v % 10) << v;
    for (int v : {5, 6, 7, 19})
        EXPECT_FALSE(TFVeskDMFatturazioneInterventi::tipoRaggruppamento(v)) << v;
}

// An empty subclass, so the run tests below can be parameterised and instantiated by
// ARV_INSTANTIATE_BACKENDS at the end of the namespace.
class FatturazioneInterventiRunTest : public FatturazioneInterventiTest {};

// Two customers give two invoices. Customer 0's rows total 2 x 50 + 1 x 30 = 130, which with VAT
// code 22 from rigo() gives a TotDocumento of 158.6. The second run, with the same parameters,
// must find every intervention already marked and add neither an invoice nor a number.
TEST_P(FatturazioneInterventiRunTest, RerunOfThePeriodCreatesNoInvoice) {
    const int a = intervento(m_clienti[0]);
    rigo(a, "2", "50");
    rigo(a, "1", "30");
    const int b = intervento(m_clienti[1]);
    rigo(b, "1", "80");
    // Numbering is checked relative to the counter before the run: each invoice takes exactly one
    // number.
    const int primo = ultimoNumero();
    RunLog log;
    ASSERT_TRUE(fattura(parametriInt(), log)) << log.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fatture(), 2);
    EXPECT_EQ(ultimoNumero(), primo + 2);
    EXPECT_EQ(marcati(), 2);
    // The marks name the invoice: number, series, date and key.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM PAST_InterventiT I JOIN "
                                   "FattureCliTeste F ON F.KFattCliT = I.KTestaDoc AND F.Numero = "
                                   "I.Numero AND F.Serie = I.Serie AND F.DataDocumento = "
                                   "I.DataDocumento")),
              2);
    // Only customer 0's invoice is read, so the check does not depend on which invoice is made
    // first.
    SqlQuery t(db(),
               QStringLiteral("SELECT TotDocumento FROM FattureCliTeste WHERE IdCliente = :c"));
    t.bind(QStringLiteral(":c"), m_clienti[0]).exec();
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.decimal(QStringLiteral("TotDocumento")).toString(), QStringLiteral("158.6"));

    // A fresh log for the rerun, so the "Nessun intervento da fatturare" result is known to come
    // from the second run.
    RunLog again;
    ASSERT_TRUE(fattura(parametriInt(), again));
    EXPECT_EQ(fatture(), 2);
    EXPECT_EQ(ultimoNumero(), primo + 2);
    EXPECT_TRUE(again.results().contains(QStringLiteral("Nessun intervento da fatturare")));
}

// Writes the row and head discounts into the tables and lets the run compute the values; the
// expected 85.5 and 75.41 are those of the second InternalCalcoloValori case. It also checks where
// the run puts the row's note, serial, internal code and revenue account on the invoice row.
TEST_P(FatturazioneInterventiRunTest, RowValuesWithEveryDiscount) {
    // Three row discounts, a head discount, a payment discount, sign -1.
    m_host->config().write(QStringLiteral("HOST"), QStringLiteral("SCONTI"),
                           QStringLiteral("ScontiRiga"), QStringLiteral("3"));
    m_host->config().write(QStringLiteral("HOST"), QStringLiteral("SCONTI"),
                           QStringLiteral("Segno"), QStringLiteral("-1"));
    InterventiT t;
    t.Anno = kAnno;
    t.IdIntervento = ++m_numero;
    t.Data = t.DataInter = QDate(kAnno, 12, 5);
    t.IdContoTp = QStringLiteral("CL");
    t.IdConto = m_clienti[0];
    t.IdDivisa = QStringLiteral("EUR");
    t.IdPagamento = QStringLiteral("RD0");
    t.Sconto1 = D("10");
    t.ScontoPagamento = D("2");
    t.FlFatto = t.FlDaFatturare = 1;
    const int k = scrivi(t);
    InterventiR r;
    r.KInterventiT = k;
    r.TipoRigo = 1;
    r.IdProdotto = m_articolo;
    r.Descrizione = QStringLiteral("Ricambio");
    r.IdIva = QStringLiteral("22");
    r.Quantita = D("2");
    r.Prezzo = D("50");
    r.Sconto1 = D("10");
    r.Sconto2 = D("5");
    r.Sconto3 = D("0");
    // Only ImportoLordo is filled and ImportoNetto and ImportoNN are left unset, so the 85.5 and
    // 75.41 read back are computed by the run, not copied.
    r.ImportoLordo = D("100");
    r.Note01 = QStringLiteral("sostituito il fusore");
    r.MatricolaProduttore = QStringLiteral("MP-1");
    r.CodInterno = QStringLiteral("CI-1");
    r.IdContoRicavo = QStringLiteral("RIC01");
    // Inserted directly because rigo() takes no discount or note arguments.
    interventi::inserisciRiga(db(), r);
    ASSERT_TRUE(fattura(parametriInt()));
    SqlQuery q(db(), QStringLiteral("SELECT * FROM FattureCliRighe WHERE IdProdotto = :p"));
    q.bind(QStringLiteral(":p"), m_articolo).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.decimal(QStringLiteral("ImportoLordo")).toString(), QStringLiteral("100"));
    EXPECT_EQ(q.decimal(QStringLiteral("ImportoNetto")).toString(), QStringLiteral("85.5"));
    EXPECT_EQ(q.decimal(QStringLiteral("ImportoNN")).toString(), QStringLiteral("75.41"));
    EXPECT_EQ(q.decimal(QStringLiteral("ControValoreN")).toString(), QStringLiteral("85.5"));
    // The intervention's Note01 ends up in Note02 of the invoice row, which leaves Note01 empty.
    EXPECT_EQ(q.text(QStringLiteral("Note02")), QStringLiteral("sostituito il fusore"));
    EXPECT_EQ(q.text(QStringLiteral("Note01")), QString());
    EXPECT_EQ(q.text(QStringLiteral("UT_MatricolaProduttore")), QStringLiteral("MP-1"));
    EXPECT_EQ(q.text(QStringLiteral("UT_CodInterno")), QStringLiteral("CI-1"));
    // IdContoRicavo of the intervention row becomes the invoice row's IdConto.
    EXPECT_EQ(q.text(QStringLiteral("IdConto")), QStringLiteral("RIC01"));
    EXPECT_EQ(q.integer(QStringLiteral("FlGenFattura")), 1);
}

// With grouping 3 for customer 0, rows of the same article and VAT code from different
// interventions merge. 2 + 3 pieces at 40 give quantity 5 and net 200, while the VAT-10 row stays
// separate, so the taxable total is 200 + 40 = 240. One invoice covers all three interventions and
// its RifBolle names each with its number and date.
TEST_P(FatturazioneInterventiRunTest, GroupingThreeMergesEqualRowsAndListsTheReferences) {
    // With a customer given, setCliente changes only that customer's FlRaggFattura.
    setCliente(QStringLiteral("FlRaggFattura"), 3, m_clienti[0]);
    const int a = intervento(m_clienti[0], 3);
    rigo(a, "2", "40");
    const int b = intervento(m_clienti[0], 7);
    rigo(b, "3", "40");
    // Same article at another VAT code: a row of its own.
    const int c = intervento(m_clienti[0], 8);
    // Built by hand because rigo() always uses VAT code 22.
    InterventiR r;
    r.KInterventiT = c;
    r.TipoRigo = 1;
    r.IdProdotto = m_articolo;
    r.Descrizione = QStringLiteral("Intervento tecnico");
    r.IdUm = QStringLiteral("NR");
    r.IdIva = QStringLiteral("10");
    r.Quantita = D("1");
    r.Prezzo = D("40");
    r.ImportoLordo = D("40");
    interventi::inserisciRiga(db(), r);
    ASSERT_TRUE(fattura(parametriInt()));
    EXPECT_EQ(fatture(), 1);
    SqlQuery q(db(), QStringLiteral("SELECT Quantita, ImportoNetto, IdIva FROM FattureCliRighe "
                                    "WHERE IdProdotto = :p ORDER BY NumOrdine"));
    q.bind(QStringLiteral(":p"), m_articolo).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.decimal(QStringLiteral("Quantita")).toString(), QStringLiteral("5"));
    EXPECT_EQ(q.decimal(QStringLiteral("ImportoNetto")).toString(), QStringLiteral("200"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("IdIva")), QStringLiteral("10"));
    EXPECT_FALSE(q.next());
    SqlQuery h(db(), QStringLiteral("SELECT RifBolle, TotImponibile FROM FattureCliTeste"));
    h.exec();
    ASSERT_TRUE(h.next());
    // The interventions were numbered one after another, so the three references are m_numero - 2,
    // m_numero - 1 and m_numero, in the order they were written.
    EXPECT_EQ(h.text(QStringLiteral("RifBolle")),
              QStringLiteral("\r\n ** INTERVENTO N° %1 DEL 03/12/2026 ** ** INTERVENTO N° %2 DEL "
                             "07/12/2026 ** ** INTERVENTO N° %3 DEL 08/12/2026 **")
                  .arg(m_numero - 2)
                  .arg(m_numero - 1)
                  .arg(m_numero));
    // The totals follow the summed quantity.
    EXPECT_EQ(h.decimal(QStringLiteral("TotImponibile")).toString(), QStringLiteral("240"));
    EXPECT_EQ(marcati(), 3);
}

// The first run leaves customer 0 an invoice dated 31 December. The second run starts at 100 and
// must still give customer 0 a new invoice, number 100, rather than add to the older one. Customer
// 1's two interventions share invoice 101, which therefore has two product rows.
TEST_P(FatturazioneInterventiRunTest, FirstInvoiceNumberIsConsecutiveAndNeverReusesOlderInvoices) {
    // An open invoice of the customer on the same date, made before this run.
    rigo(intervento(m_clienti[0]), "1", "10");
    ASSERT_TRUE(fattura(parametriInt()));
    ASSERT_EQ(fatture(), 1);
    rigo(intervento(m_clienti[0]), "1", "20");
    rigo(intervento(m_clienti[1]), "1", "30");
    rigo(intervento(m_clienti[1]), "1", "40");
    ParametriFatturazioneInterventi p = parametriInt();
    // FlNumFatt asks for a chosen first number and NumeroFatt supplies it; ChecksBeforeTheRun
    // shows the flag alone is refused.
    p.FlNumFatt = 1;
    p.NumeroFatt = 100;
    ASSERT_TRUE(fattura(p));
    EXPECT_EQ(fatture(), 3);
    // ElencoNuoveFatture lists only this run's invoices, not the one made by the first run.
    EXPECT_EQ(m_nuove, (QStringList{QStringLiteral("2026#2#100"), QStringLiteral("2026#2#101")}));
    EXPECT_EQ(ultimoNumero(), 101);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe R JOIN "
                             "FattureCliTeste T ON T.KFattCliT = R.KFattCliT WHERE T.Numero = "
                             "101 AND R.TipoRigo = 1")),
        2);
    // A number already taken stops the group and names it.
    rigo(intervento(m_clienti[2]), "1", "50");
    // Restarting at 101, which the previous run used, must fail for customer 2 and leave the count
    // at three.
    p.NumeroFatt = 101;
    RunLog log;
    EXPECT_FALSE(fattura(p, log));
    EXPECT_EQ(fatture(), 3);
    EXPECT_TRUE(log.errors().first().contains(QStringLiteral("Numero fattura 101 già utilizzato")))
        << log.errors().join(QLatin1Char('\n')).toStdString();
}

// With only an upper customer bound of customer 0, the selection takes customer 0's own
// intervention and the customer-2 intervention made out to customer 0, but not customer 2's own.
// On the invoice the roles swap: IdCliente holds the invoice-to customer and IdClienteFatt the
// intervention's customer.
TEST_P(FatturazioneInterventiRunTest, UpperCustomerBoundAloneHoldsForInvoiceToCustomersOnly) {
    // Customers in code order: 0 < 1 < 2. "A Cliente" = the first one.
    const int proprio = intervento(m_clienti[0]);
    rigo(proprio, "1", "10");
    const int oltre = intervento(m_clienti[2]);
    rigo(oltre, "1", "10");
    InterventiT t;
    t.Anno = kAnno;
    t.IdIntervento = ++m_numero;
    t.Data = t.DataInter = QDate(kAnno, 12, 4);
    t.IdContoTp = QStringLiteral("CL");
    t.IdConto = m_clienti[2];
    // IdClienteFatt points the invoice of this customer-2 intervention at customer 0.
    t.IdClienteFatt = m_clienti[0];
    t.IdDivisa = QStringLiteral("EUR");
    t.IdPagamento = QStringLiteral("RD0");
    t.FlFatto = t.FlDaFatturare = 1;
    const int fatturato = scrivi(t);
    rigo(fatturato, "1", "10");
    ParametriFatturazioneInterventi p = parametriInt();
    p.IdContoA = m_clienti[0];
    // Made out to a customer that wants one invoice per document.
    setCliente(QStringLiteral("FlRaggFattura"), 0, m_clienti[0]);
    // A data module built with no reservations, used only to read the list that
    // InitSelezioniDocumenti builds.
    TFVeskDMFatturazioneInterventi f(db(), m_host->config(), *m_masters, nullptr, 1,
                                     QDate(kAnno, 12, 31));
    QList<int> scelti;
    for (const InterventoDaFatturare& i : f.InitSelezioniDocumenti(p))
        scelti << i.testa.KInterventiT;
    // Sorted because only which interventions are chosen is under test, not their order.
    std::sort(scelti.begin(), scelti.end());
    EXPECT_EQ(scelti, (QList<int>{proprio, fatturato}));
    // Invoiced to the invoice-to customer, the intervention's customer beside it.
    ASSERT_TRUE(fattura(p));
    SqlQuery h(db(), QStringLiteral("SELECT IdCliente, IdClienteFatt FROM FattureCliTeste WHERE "
                                    "IdClienteFatt <> ''"));
    h.exec();
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.text(QStringLiteral("IdCliente")), m_clienti[0]);
    EXPECT_EQ(h.text(QStringLiteral("IdClienteFatt")), m_clienti[2]);
}

// An intervention with a zero-price row is skipped with an error unless FattDdtNoPrezzo is set,
// while a zero row flagged FlNonFatturare does not count. Selecting by number also lists an
// intervention dated after the invoice date, but the run skips it with its own error.
TEST_P(FatturazioneInterventiRunTest, ZeroPriceAndDateSkips) {
    const int zero = intervento(m_clienti[0]);
    rigo(zero, "1", "0");
    rigo(zero, "1", "50");
    // A zero row kept out of the invoice does not hold the intervention back.
    const int escluso = intervento(m_clienti[1]);
    rigo(escluso, "1", "60");
    // The last argument sets FlNonFatturare; the empty article keeps the default one.
    rigo(escluso, "1", "0", {}, 1);
    RunLog log;
    ASSERT_TRUE(fattura(parametriInt(), log));
    EXPECT_EQ(fatture(), 1);
    EXPECT_EQ(log.errors().size(), 1);
    EXPECT_TRUE(log.errors().first().endsWith(
        QStringLiteral(": contiene righe con prezzi a zero e non verrà fatturato")));
    // The excluded zero row is not carried onto the invoice either: no product row with a zero net
    // exists.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe WHERE "
                                   "ImportoNetto = 0 AND TipoRigo = 1")),
              0);
    ParametriFatturazioneInterventi p = parametriInt();
    // With FattDdtNoPrezzo set, the zero-price intervention is invoiced, yet the run still logs a
    // message ending in " è zero".
    p.FattDdtNoPrezzo = 1;
    RunLog conZero;
    ASSERT_TRUE(fattura(p, conZero));
    EXPECT_EQ(fatture(), 2);
    EXPECT_TRUE(conZero.errors().first().endsWith(QStringLiteral(" è zero")));
    // By number an intervention after the invoice date is listed, and skipped.
    const int dopo = intervento(m_clienti[2], 31);
    rigo(dopo, "1", "10");
    // Moving DataInter to 5 January of the next year puts it after the 31 December invoice date.
    SqlQuery u(db(), QStringLiteral("UPDATE PAST_InterventiT SET DataInter = :d WHERE "
                                    "KInterventiT = :k"));
    u.bind(QStringLiteral(":d"), QDate(kAnno + 1, 1, 5)).bind(QStringLiteral(":k"), dopo).exec();
    p.FlPerNumero = 1;
    p.Anno = kAnno;
    // Both bounds are the last number, so only the late intervention is selected; the count then
    // stays at two because it produced no invoice.
    p.IdInterventoDa = p.IdInterventoA = m_numero;
    RunLog dataLog;
    ASSERT_TRUE(fattura(p, dataLog));
    EXPECT_EQ(fatture(), 2);
    EXPECT_TRUE(dataLog.errors().first().endsWith(
        QStringLiteral(":Data di fatturazione inferiore alla data intervento")));
}

// The same failing setup runs under both values of FlTipoOrdFatt. With 0, the bad intervention's
// failure leaves customer 0 no invoice at all. With 1, the good intervention's invoice and its
// mark survive, so each intervention is committed on its own.
TEST_P(FatturazioneInterventiRunTest, OrderByInterventionMakesOneTransactionEach) {
    struct Caso {
        int tipoOrdFatt;
        int fatture;
    };
    for (const Caso c : {Caso{0, 0}, Caso{1, 1}}) {
        SCOPED_TRACE(c.tipoOrdFatt);
        // svuota clears invoices and interventions so that each case starts empty.
        svuota();
        m_host->config().write(QStringLiteral("HOST"), QStringLiteral("VENDITE"),
                               QStringLiteral("FlTipoOrdFatt"), QString::number(c.tipoOrdFatt));
        rigo(intervento(m_clienti[0], 2), "1", "10");
        // The second one names an invoice-to customer that does not exist: its group fails.
        const int cattivo = intervento(m_clienti[0], 3);
        rigo(cattivo, "1", "10");
        // ZZZZ is a code the run reports as not found, which makes this intervention's group fail.
        SqlQuery u(db(), QStringLiteral("UPDATE PAST_InterventiT SET IdClienteFatt = 'ZZZZ' WHERE "
                                        "KInterventiT = :k"));
        u.bind(QStringLiteral(":k"), cattivo).exec();
        RunLog log;
        EXPECT_FALSE(fattura(parametriInt(), log));
        EXPECT_EQ(fatture(), c.fatture);
        EXPECT_EQ(marcati(), c.fatture);
        EXPECT_TRUE(log.errors().first().endsWith(QStringLiteral(": Cliente di fatturazione ZZZZ "
                                                                 "non trovato.")));
    }
}

// Uses an intervention with payment CON and exemption E08. Repeated provisional runs keep one
// provisional head and touch no invoices, marks or numbers. The real run then puts E08 on both
// head and row in place of VAT 22, so the total is the 100 net and the advance equals it.
TEST_P(FatturazioneInterventiRunTest, ExemptionCashAdvanceAndProvisionalRun) {
    const int a = intervento(m_clienti[0], 5, QStringLiteral("CON"));
    SqlQuery u(db(), QStringLiteral("UPDATE PAST_InterventiT SET IdEsenzione = 'E08' WHERE "
                                    "KInterventiT = :k"));
    u.bind(QStringLiteral(":k"), a).exec();
    rigo(a, "1", "100");
    const int primo = ultimoNumero();
    // Provisional: only this operator's provisional tables.
    for (int volta = 0; volta < 2; ++volta) {
        RunLog log;
        ASSERT_TRUE(fattura(parametriInt(1), log))
            << log.errors().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTProv")), 1);
        EXPECT_GT(conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRProv")), 0);
    }
    EXPECT_EQ(fatture(), 0);
    EXPECT_EQ(marcati(), 0);
    EXPECT_EQ(ultimoNumero(), primo);
    // The real run must still find the intervention, since the provisional runs marked nothing.
    ASSERT_TRUE(fattura(parametriInt()));
    SqlQuery h(db(), QStringLiteral("SELECT T.IdEsenzione, T.Acconto, T.TotDocumento, R.IdIva "
                                    "FROM FattureCliTeste T JOIN FattureCliRighe R ON R.KFattCliT "
                                    "= T.KFattCliT WHERE R.TipoRigo = 1"));
    h.exec();
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.text(QStringLiteral("IdEsenzione")), QStringLiteral("E08"));
    EXPECT_EQ(h.text(QStringLiteral("IdIva")), QStringLiteral("E08"));
    EXPECT_EQ(h.decimal(QStringLiteral("TotDocumento")).toString(), QStringLiteral("100"));
    EXPECT_EQ(h.decimal(QStringLiteral("Acconto")).toString(), QStringLiteral("100"));
}

// Customer 1 gets the unsupported grouping 7, so its group fails after customer 0's invoice is
// committed. The checks then confirm no invoice rows or totals point at a missing head and no
// PAST_InterventiT reservation is left behind.
TEST_P(FatturazioneInterventiRunTest, AFailingGroupLeavesNothingAndEarlierGroupsStay) {
    setCliente(QStringLiteral("FlRaggFattura"), 7, m_clienti[1]);
    rigo(intervento(m_clienti[0]), "1", "100");
    rigo(intervento(m_clienti[1]), "1", "100");
    const int primo = ultimoNumero();
    RunLog log;
    log.setListener(
        [&](const RunLog::Line& l) { EXPECT_FALSE(db().inTransaction()) << l.text.toStdString(); });
    EXPECT_FALSE(fattura(parametriInt(), log));
    EXPECT_EQ(fatture(), 1);
    EXPECT_EQ(ultimoNumero(), primo + 1);
    EXPECT_EQ(marcati(), 1);
    // ListaFattureGlobale keeps only the committed invoice.
    EXPECT_EQ(m_ultime.size(), 1);
    for (const char* t : {"FattureCliRighe", "FattureCliTot"})
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE KFattCliT NOT IN "
                                       "(SELECT KFattCliT FROM FattureCliTeste)")
                            .arg(QString::fromLatin1(t))),
                  0);
    EXPECT_TRUE(
        log.errors().first().endsWith(QStringLiteral(": Tipo raggruppamento non supportato.")));
    EXPECT_TRUE(
        log.errors().contains(QStringLiteral("Operazione Interrotta in seguito ad errori")));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM HostPrenotazioni WHERE NomeLock = "
                                   "'PAST_InterventiT'")),
              0);
}

// Another connection reserves b under VESK0050D. Because a and b belong to the same customer, the
// whole group stops: no invoice is made, and the user is shown the same message that is logged.
// Once that reservation is released, one run invoices both interventions.
TEST_P(FatturazioneInterventiRunTest, AnInterventionReservedElsewhereStopsItsGroup) {
    const int a = intervento(m_clienti[0]);
    rigo(a, "1", "100");
    const int b = intervento(m_clienti[0]);
    rigo(b, "1", "100");
    std::unique_ptr<Db> altra = m_company->connect();
    Reservations altro(*altra, 1, std::chrono::seconds(120), false);
    // b is the last intervention written, so its number is m_numero, as the expected message uses.
    ASSERT_TRUE(altro.Prenota(QStringLiteral("PAST_InterventiT"), QStringLiteral("VESK0050D"), b));
    RunLog log;
    EXPECT_FALSE(fattura(parametriInt(), log));
    const QString atteso = QStringLiteral("Attenzione, il documento <2026/%1> è attualmete in uso "
                                          "da un altro utente.\r\nLa fatturazione al momento non "
                                          "può essere effettuata.")
                               .arg(m_numero);
    ASSERT_FALSE(log.errors().isEmpty());
    EXPECT_EQ(log.errors().first(), atteso);
    EXPECT_TRUE(m_prompter.texts().contains(atteso));
    EXPECT_EQ(fatture(), 0);
    // Only the other user's reservation is left.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM HostPrenotazioni WHERE NomeLock = "
                                   "'PAST_InterventiT'")),
              1);
    // Drops the other connection's reservations for VESK0050D so the next run can take b.
    altro.RilasciaTutti(QStringLiteral("VESK0050D"));
    EXPECT_TRUE(fattura(parametriInt()));
    EXPECT_EQ(fatture(), 1);
}

// A second run is started from inside f's selection callback, after f has listed both
// interventions, and it invoices only preso. f must then skip preso with a "già fatturato da
// un'altra elaborazione" result and invoice only the other customer, for grouping 0 and 1 alike.
TEST_P(FatturazioneInterventiRunTest, AnotherRunAfterTheSelectionAddsNothingTwice) {
    for (const int raggruppa : {0, 1}) {
        SCOPED_TRACE(raggruppa);
        svuota();
        // With no customer given, every customer gets the grouping value.
        setCliente(QStringLiteral("FlRaggFattura"), raggruppa);
        const int preso = intervento(m_clienti[0]);
        rigo(preso, "1", "100");
        rigo(preso, "1", "50");
        rigo(intervento(m_clienti[1]), "1", "70");
        int righeAltro = -1;
        TFVeskDMFatturazioneInterventi f(db(), m_host->config(), *m_masters,
                                         &m_host->reservations(), m_host->user().IdUtente,
                                         m_host->user().DataLavoro);
        // The callback runs between f's selection and its generation, which is the gap the
        // concurrent run needs; returning true lets f go on.
        f.setSelezione([&](QList<InterventoDaFatturare>& lista) {
            EXPECT_EQ(lista.size(), 2);
            // A separate host gives g its own connection, reservations and user.
            std::unique_ptr<Host> altro = m_company->openHost();
            Masters masters(*altro);
            TFVeskDMFatturazioneInterventi g(altro->db(), altro->config(), masters,
                                             &altro->reservations(), altro->user().IdUtente,
                                             altro->user().DataLavoro);
            g.setSelezione([&](QList<InterventoDaFatturare>& sue) {
                for (InterventoDaFatturare& i : sue)
                    i.FlSelez = i.testa.KInterventiT == preso;
                return true;
            });
            RunLog l;
            EXPECT_TRUE(g.GenerazioneFatture(parametriInt(), l));
            // After svuota only g's invoice exists, so this counts the rows of preso's invoice.
            righeAltro = conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe"));
            return true;
        });
        RunLog log;
        EXPECT_TRUE(f.GenerazioneFatture(parametriInt(), log))
            << log.errors().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(fatture(), 2);
        EXPECT_EQ(marcati(), 2);
        SqlQuery r(db(), QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe R JOIN "
                                        "FattureCliTeste T ON T.KFattCliT = R.KFattCliT WHERE "
                                        "T.IdCliente = :c"));
        r.bind(QStringLiteral(":c"), m_clienti[0]).exec();
        ASSERT_TRUE(r.next());
        EXPECT_GT(righeAltro, 0);
        // Customer 0's invoice has exactly the rows g wrote, so f added none of preso's rows to
        // it.
        EXPECT_EQ(r.integer(QStringLiteral("n")), righeAltro);
        EXPECT_FALSE(log.results()
                         .filter(QStringLiteral("già fatturato da un'altra elaborazione"))
                         .isEmpty());
        // No invoice without valued rows.
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste T WHERE NOT "
                                       "EXISTS (SELECT 1 FROM FattureCliRighe R WHERE R.KFattCliT "
                                       "= T.KFattCliT AND R.TipoRigo = 1)")),
                  0);
    }
}

// Checks ControlloLimiti case by case: each case changes one field of valid parameters and expects
// the exact UserError text. ControllaCausale accepts FAC and refuses ZZ, and the run itself
// refuses FlTrattaRegistro before writing any invoice.
TEST_P(FatturazioneInterventiRunTest, ChecksBeforeTheRun) {
    TFVeskDMFatturazioneInterventi f(db(), m_host->config(), *m_masters, nullptr, 1,
                                     QDate(kAnno, 12, 31));
    struct Caso {
        std::function<void(ParametriFatturazioneInterventi&)> cambia;
        const char* messaggio;
    };
    const Caso casi[] = {
        {[](auto& p) { p.IdCausaleFatt.clear(); }, "Causale di Fatturazione non valida"},
        {[](auto& p) { p.DataFattura = QDate(); }, "Data fatture non valida"},
        {[](auto& p) { p.IdCausaleFatt = QStringLiteral("ZZ"); }, "Causale fatture inesistente"},
        {[](auto& p) { p.DataDa = QDate(); }, "Data inizio elaborazione non valida"},
        {[](auto& p) {
             p.FlPerNumero = 1;
             p.Anno = 2026;
             p.IdInterventoDa = 999;
         },
         "Numero intervento (da) non valido"},
        {[](auto& p) { p.FlNumFatt = 1; }, "Numero iniziale fattura non valido"},
        {[](auto& p) { p.FlDataInizioPag = 1; }, "Data inizio pagamento non valida"},
        {[](auto& p) { p.FlTrattaRegistro = 1; },
         "Selezione per sezionale Iva non disponibile: togliere \"Specifica sezionale Iva\" dai "
         "parametri."},
    };
    for (const Caso& c : casi) {
        ParametriFatturazioneInterventi p = parametriInt();
        c.cambia(p);
        try {
            f.ControlloLimiti(p);
            // Reached only when ControlloLimiti did not throw; the message names the failing case.
            ADD_FAILURE() << c.messaggio;
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.messaggio));
        }
    }
    EXPECT_THROW(f.ControllaCausale(QStringLiteral("ZZ")), UserError);
    EXPECT_NO_THROW(f.ControllaCausale(QStringLiteral("FAC")));
    // The register section is refused by the run too, before anything is written.
    rigo(intervento(m_clienti[0]), "1", "10");
    ParametriFatturazioneInterventi p = parametriInt();
    p.FlTrattaRegistro = 1;
    RunLog log;
    EXPECT_FALSE(fattura(p, log));
    EXPECT_EQ(fatture(), 0);
}

ARV_INSTANTIATE_BACKENDS(FatturazioneInterventiRunTest);

} // namespace
