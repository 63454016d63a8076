/*
 * Drives the document-totals engine TotaliDocumento on customer invoices written straight into
 * FattureCliTeste and FattureCliRighe, then reads back the FattureCliTot records it writes. SetUp
 * fills the masters for VAT, currencies and rates, row types, a payment and the fixed accounts;
 * fattura() and riga() each insert and commit one head or row, and records() flattens the stored
 * totals into comparable strings. Each test calls TOTDOCS_Calcola(1, k) on a head key, then checks
 * records by type and progressive, the head total, the prompter's messages or the count of writes
 * from scritture().
 */
#include "host/kmessage.h"
#include "host/sales/totalidocumento.h"
#include "mastersfixture.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

namespace arv::test {

namespace {

/// An invoice company: VAT 22% and a gift-VAT code, euro and dollar, row types for goods,
/// descriptions and the no-discount type, a two-instalment payment and the fixed accounts.
class TotalsTest : public MastersTest {
protected:
    void SetUp() override {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        // The prompter is in place before any test runs, so warnings from the engine land in
        // m_prompter.
        setCurrentPrompter(&m_prompter);
        put(QStringLiteral("Iva"), {{QStringLiteral("IdIva"), QStringLiteral("22")},
                                    {QStringLiteral("Aliquota"), dec("22")}});
        put(QStringLiteral("Iva"), {{QStringLiteral("IdIva"), QStringLiteral("10")},
                                    {QStringLiteral("Aliquota"), dec("10")}});
        // G22 has the same 22% rate as code 22 but FlOmaggio 2, and the gift test shows its VAT
        // kept out of the document total.
        put(QStringLiteral("Iva"), {{QStringLiteral("IdIva"), QStringLiteral("G22")},
                                    {QStringLiteral("Aliquota"), dec("22")},
                                    {QStringLiteral("FlOmaggio"), 2}});
        put(QStringLiteral("Divise"), {{QStringLiteral("IdDivisa"), QStringLiteral("EUR")}});
        put(QStringLiteral("Divise"), {{QStringLiteral("IdDivisa"), QStringLiteral("USD")}});
        // Two USD rates, 0.9 from 1 January and 0.8 from 1 June 2026; the 31 March invoice date
        // takes 0.9 and a July date takes 0.8.
        put(QStringLiteral("Cambi"), {{QStringLiteral("IdDivisa"), QStringLiteral("USD")},
                                      {QStringLiteral("DataCambio"), QDate(2026, 1, 1)},
                                      {QStringLiteral("Cambio"), dec("0.9")}});
        put(QStringLiteral("Cambi"), {{QStringLiteral("IdDivisa"), QStringLiteral("USD")},
                                      {QStringLiteral("DataCambio"), QDate(2026, 6, 1)},
                                      {QStringLiteral("Cambio"), dec("0.8")}});
        // Row type 1 is goods (FlProdotto 1), 2 has class 2 and 3 is neither; the config line
        // below names 3 as TipoRigoPSC, the type the head discounts pass over.
        for (auto [tipo, classe, prodotto] : {std::tuple{1, 0, 1}, {2, 2, 0}, {3, 0, 0}}) {
            put(QStringLiteral("TipiRigo"), {{QStringLiteral("TipoRigo"), tipo},
                                             {QStringLiteral("FlClasseRigo"), classe},
                                             {QStringLiteral("FlProdotto"), prodotto}});
        }
        m_host->config().write(QStringLiteral("HOST"), QStringLiteral("VENDITE"),
                               QStringLiteral("TipoRigoPSC"), QStringLiteral("3"));
        put(QStringLiteral("TipiMovimento"), {{QStringLiteral("IdTipoMovimento"), QStringLiteral("RB")}});
        // Payment R60 uses movement RB and splits the total into two instalments.
        put(QStringLiteral("Pagamenti"), {{QStringLiteral("IdPagamento"), QStringLiteral("R60")},
                                          {QStringLiteral("IdTipoMovimento"), QStringLiteral("RB")},
                                          {QStringLiteral("NumeroRate"), 2}});
        // R01 takes the revenue of rows with no account and IVO receives the gift VAT as a
        // negative revenue, as the totals below show.
        for (auto [campo, valore] : {std::pair{"IdRicavoForfait", "R01"}, {"IdIvaOmaggi", "IVO"},
                                     {"IdContoOmaggi", "OMG"}}) {
            put(QStringLiteral("ContiFissi"), {{QStringLiteral("IdCampo"), QString::fromLatin1(campo)},
                                               {QStringLiteral("Valore"), QString::fromLatin1(valore)}});
        }
    }
    void TearDown() override {
        setCurrentPrompter(nullptr);
        MastersTest::TearDown();
    }
    Db& db() { return m_host->db(); }
    // Builds a new engine on each call, so its scritture() count starts afresh; the test that
    // counts writes keeps one instance.
    TotaliDocumento engine() { return TotaliDocumento(*m_masters, m_host->config()); }

    // Inserts one invoice head for 2026, series 1, dated 31 March 2026, customer CL/000001, with
    // the next number and the given currency, payment and two head discounts, and returns its
    // KFattCliT.
    int fattura(const QString& divisa = QStringLiteral("EUR"), const QString& pagamento = {},
                const char* sconto1 = "0", const char* sconto2 = "0") {
        WriteTx tx(db());
        int k = 0;
        {
        SqlQuery q(db(), QStringLiteral("INSERT INTO FattureCliTeste (Anno, Serie, Numero, "
                                        "DataDocumento, IdClienteTp, IdCliente, IdDivisa, "
                                        "IdPagamento, Sconto1, Sconto2) VALUES (2026, 1, :n, :d, "
                                        "'CL', '000001', :v, :p, :s1, :s2) RETURNING KFattCliT"));
        q.bind(QStringLiteral(":n"), ++m_numero)
            .bind(QStringLiteral(":d"), QDate(2026, 3, 31))
            .bind(QStringLiteral(":v"), divisa)
            .bind(QStringLiteral(":p"), pagamento)
            .bind(QStringLiteral(":s1"), Decimal::fromString(QString::fromLatin1(sconto1)))
            .bind(QStringLiteral(":s2"), Decimal::fromString(QString::fromLatin1(sconto2)))
            .exec();
        q.next();
        k = q.integer(QStringLiteral("KFattCliT"));
        }
        tx.commit();
        return k;
    }
    // Inserts one row with the same amount bound to both ImportoNetto and ImportoNN, and returns
    // its KFattCliR.
    int riga(int k, int tipo, const char* importo, const QString& iva = QStringLiteral("22"),
             const QString& conto = {}) {
        WriteTx tx(db());
        int r = 0;
        {
        SqlQuery q(db(), QStringLiteral("INSERT INTO FattureCliRighe (KFattCliT, NumOrdine, "
                                        "TipoRigo, IdIva, IdConto, ImportoNetto, ImportoNN) "
                                        "VALUES (:k, :o, :t, :i, :c, :v, :v) RETURNING KFattCliR"));
        // NumOrdine steps by 1024 over the whole fixture, 1024, 2048 and so on, so rows keep their
        // insert order.
        q.bind(QStringLiteral(":k"), k)
            .bind(QStringLiteral(":o"), 1024 * ++m_ordine)
            .bind(QStringLiteral(":t"), tipo)
            .bind(QStringLiteral(":i"), iva)
            .bind(QStringLiteral(":c"), conto)
            .bind(QStringLiteral(":v"), Decimal::fromString(QString::fromLatin1(importo)))
            .exec();
        q.next();
        r = q.integer(QStringLiteral("KFattCliR"));
        }
        tx.commit();
        return r;
    }
    /// The stored records as "TIPO/n codice importo1 importo2 importo3 | cv1 cv2 cv3".
    QStringList records(int k) {
        // Ordered by type and then progressive, so two reads of an unchanged document compare
        // equal as lists.
        SqlQuery q(db(), QStringLiteral("SELECT * FROM FattureCliTot WHERE KFattCliT = :k "
                                        "ORDER BY TipoRecord, Progressivo"));
        q.bind(QStringLiteral(":k"), k).exec();
        QStringList out;
        while (q.next()) {
            // Every amount is printed with two decimals; the bar separates the three amounts from
            // their three counter-values.
            QStringList v{q.text(QStringLiteral("TipoRecord")) + QLatin1Char('/') +
                              QString::number(q.integer(QStringLiteral("Progressivo"))),
                          q.text(QStringLiteral("Codice"))};
            for (const char* c : {"Importo1", "Importo2", "Importo3"})
                v << q.decimal(QString::fromLatin1(c)).toString(2);
            v << QStringLiteral("|");
            for (const char* c : {"Controvalore1", "Controvalore2", "Controvalore3"})
                v << q.decimal(QString::fromLatin1(c)).toString(2);
            out << v.join(QLatin1Char(' '));
        }
        return out;
    }
    // Returns the rest of the line after the TIPO/n prefix and a space, or (assente) when no
    // record matches; an empty code leaves the separating space in front, which is why most
    // expected strings start with a blank.
    QString record(int k, const QString& tipo, int prog = 1) {
        const QString prefix = tipo + QLatin1Char('/') + QString::number(prog) + QLatin1Char(' ');
        for (const QString& r : records(k)) {
            if (r.startsWith(prefix))
                return r.mid(prefix.size());
        }
        return QStringLiteral("(assente)");
    }

    ScriptedPrompter m_prompter;
    // Invoice numbers and row orders count up across a test, so every head gets a distinct number.
    int m_numero = 0;
    int m_ordine = 0;
};

TEST_P(TotalsTest, HeadDiscountsFollowTheHostSignAndSpareTheNoDiscountRows) {
    // The same discounts written for either sign of the host's setting give the same totals.
    struct Case {
        const char* segno;
        const char* s1;
        const char* s2;
    };
    // Segno -1 with discounts 10 and 5, and Segno 1 with -10 and -5, must cut the same amounts.
    for (const Case& c : {Case{"-1", "10", "5"}, Case{"1", "-10", "-5"}}) {
        SCOPED_TRACE(c.segno);
        m_host->config().write(QStringLiteral("HOST"), QStringLiteral("SCONTI"),
                               QStringLiteral("Segno"), QString::fromLatin1(c.segno));
        const int k = fattura(QStringLiteral("EUR"), {}, c.s1, c.s2);
        // Rows: 100 of goods, 50 of the no-discount type 3, and a zero row of type 2.
        riga(k, 1, "100.00");
        riga(k, 3, "50.00");
        riga(k, 2, "0");
        ASSERT_TRUE(engine().TOTDOCS_Calcola(1, k)) << m_prompter.texts().join(QLatin1Char('\n')).toStdString();
        // TML holds 150 in all, 50 spared and 100 to discount; 100 less 10% is 90, less 5% is
        // 85.50, plus 50 gives 135.50, and 140 is the total after the first discount alone.
        EXPECT_EQ(record(k, QStringLiteral("TML")), QStringLiteral(" 150.00 50.00 100.00 | 150.00 50.00 100.00"));
        EXPECT_EQ(record(k, QStringLiteral("TMN")), QStringLiteral(" 140.00 135.50 135.50 | 140.00 135.50 135.50"));
        // VAT at 22% of 135.50 is 29.81, so the document total is 165.31; the rows have no
        // account, so the revenue goes to R01.
        EXPECT_EQ(record(k, QStringLiteral("TII")), QStringLiteral(" 135.50 29.81 0.00 | 135.50 29.81 0.00"));
        EXPECT_EQ(record(k, QStringLiteral("TDC")), QStringLiteral(" 165.31 0.00 0.00 | 165.31 0.00 0.00"));
        EXPECT_EQ(record(k, QStringLiteral("PNC")), QStringLiteral("R01 135.50 0.00 0.00 | 135.50 0.00 0.00"));
        EXPECT_EQ(record(k, QStringLiteral("TPA")), QStringLiteral(" 100.00 50.00 0.00 | 100.00 50.00 0.00"));
        // The head has no payment, so no instalment record is written.
        EXPECT_EQ(record(k, QStringLiteral("SCN")), QStringLiteral("(assente)"));
    }
}

TEST_P(TotalsTest, GiftVatStaysOutOfTheTotalAndBecomesANegativeRevenue) {
    const int k = fattura();
    riga(k, 1, "100.00", QStringLiteral("G22"), QStringLiteral("R05"));
    riga(k, 1, "10.00", QStringLiteral("10"), QStringLiteral("R05"));
    ASSERT_TRUE(engine().TOTDOCS_Calcola(1, k));
    // Only the 10% row's 1.00 enters the tax of the total; the gift row's 22.00 sits apart, and
    // the total is 110 + 1.
    EXPECT_EQ(record(k, QStringLiteral("TII")), QStringLiteral(" 110.00 1.00 22.00 | 110.00 1.00 22.00"));
    EXPECT_EQ(record(k, QStringLiteral("TDC")), QStringLiteral(" 111.00 0.00 0.00 | 111.00 0.00 0.00"));
    EXPECT_EQ(record(k, QStringLiteral("PNC"), 1), QStringLiteral("R05 110.00 0.00 0.00 | 110.00 0.00 0.00"));
    // The gift VAT comes back as a -22.00 revenue on IVO, the IdIvaOmaggi account.
    EXPECT_EQ(record(k, QStringLiteral("PNC"), 2), QStringLiteral("IVO -22.00 0.00 0.00 | -22.00 0.00 0.00"));
    EXPECT_EQ(record(k, QStringLiteral("IVA"), 1), QStringLiteral("G22 100.00 22.00 0.00 | 100.00 22.00 0.00"));
}

TEST_P(TotalsTest, AForeignCurrencyMultipliesByTheRateOfItsDate) {
    const int k = fattura(QStringLiteral("USD"), QStringLiteral("R60"));
    riga(k, 1, "100.00");
    riga(k, 1, "33.33", QStringLiteral("10"), QStringLiteral("R02"));
    ASSERT_TRUE(engine().TOTDOCS_Calcola(1, k));
    // 31/03/2026 takes the January rate 0.9.
    EXPECT_EQ(record(k, QStringLiteral("TII")), QStringLiteral(" 133.33 25.33 0.00 | 120.00 22.80 0.00"));
    // The converted total 142.80 is the sum of the converted parts, while 158.66 × 0.9 alone would
    // round to 142.79.
    EXPECT_EQ(record(k, QStringLiteral("TDC")), QStringLiteral(" 158.66 0.00 0.00 | 142.80 0.00 0.00"));
    // The instalments add up to the total in both currencies.
    EXPECT_EQ(record(k, QStringLiteral("SCN"), 1), QStringLiteral("RB 0.00 79.33 0.00 | 0.00 71.40 0.00"));
    EXPECT_EQ(record(k, QStringLiteral("SCN"), 2), QStringLiteral("RB 0.00 79.33 0.00 | 0.00 71.40 0.00"));

    // An intervention not yet invoiced has no document date: its own date gives the rate.
    TestaTotali t;
    t.FlTipoDocumento = 0;
    t.IdDivisa = QStringLiteral("USD");
    t.DataRiserva = QDate(2026, 7, 1);
    RigaTotali r;
    r.TipoRigo = 1;
    r.IdIva = QStringLiteral("22");
    r.IdConto = QStringLiteral("000001"); // the customer, never the revenue account
    r.ImportoNetto = Decimal(100);
    // 100 plus 22% VAT is 122, and 122 × 0.8 gives 97.6.
    const RisultatoTotali out = engine().calcola(t, {r});
    EXPECT_EQ(out.Cambio, Decimal::fromString(u"0.8"));
    EXPECT_EQ(out.CVTotaleDocumento, Decimal::fromString(u"97.6"));
}

TEST_P(TotalsTest, RecordsAreWrittenOnlyWhenChangedAndARemovedCodeLosesItsRecord) {
    const int k = fattura();
    riga(k, 1, "100.00");
    const int second = riga(k, 1, "40.00", QStringLiteral("10"), QStringLiteral("R02"));
    TotaliDocumento e = engine();
    ASSERT_TRUE(e.TOTDOCS_Calcola(1, k));
    EXPECT_GT(e.scritture(), 0);
    EXPECT_EQ(record(k, QStringLiteral("IVA"), 2), QStringLiteral("10 40.00 4.00 0.00 | 40.00 4.00 0.00"));
    // A second run over unchanged rows finds every record equal and writes nothing.
    ASSERT_TRUE(e.TOTDOCS_Calcola(1, k));
    EXPECT_EQ(e.scritture(), 0);

    SqlQuery d(db(), QStringLiteral("DELETE FROM FattureCliRighe WHERE KFattCliR = :r"));
    d.bind(QStringLiteral(":r"), second).exec();
    // Snapshot taken before recomputing, so the count can show exactly two records gone.
    const QStringList before = records(k);
    ASSERT_TRUE(e.TOTDOCS_Calcola(1, k));
    // TML, TMN, TMF, TPA, TDN, TII and TDC rewritten, IVA/2 and PNC/2 removed, the head
    // totals; IVA/1, PNC/1 and the rest untouched.
    EXPECT_EQ(record(k, QStringLiteral("IVA"), 2), QStringLiteral("(assente)"));
    EXPECT_EQ(record(k, QStringLiteral("PNC"), 2), QStringLiteral("(assente)"));
    EXPECT_EQ(record(k, QStringLiteral("IVA"), 1), QStringLiteral("22 100.00 22.00 0.00 | 100.00 22.00 0.00"));
    EXPECT_EQ(records(k).size(), before.size() - 2);
    EXPECT_EQ(e.scritture(), 10);
    SqlQuery h(db(), QStringLiteral("SELECT TotDocumento FROM FattureCliTeste WHERE KFattCliT = :k"));
    h.bind(QStringLiteral(":k"), k).exec();
    ASSERT_TRUE(h.next());
    // Only the 100.00 row at 22% is left: 100 + 22 = 122.
    EXPECT_EQ(h.decimal(QStringLiteral("TotDocumento")), Decimal(122));
    // A delete of the document writes nothing.
    ASSERT_TRUE(e.TOTDOCS_Calcola(1, k, 2));
    EXPECT_EQ(e.scritture(), 0);
}

TEST_P(TotalsTest, CollectionCostsOnTheHeadAreBilledWithTheirVatAndInstalments) {
    put(QStringLiteral("ContiFissi"), {{QStringLiteral("IdCampo"), QStringLiteral("IdSpIncasso")},
                                       {QStringLiteral("Valore"), QStringLiteral("RSI")}});
    // A 10% head discount on both rows: 100 becomes 90 and 20 becomes 18.
    const int k = fattura(QStringLiteral("EUR"), QStringLiteral("R60"), "10");
    riga(k, 1, "100.00");
    riga(k, 1, "20.00", QStringLiteral("10"), QStringLiteral("R02"));
    SqlQuery u(db(), QStringLiteral("UPDATE FattureCliTeste SET SpeseIncasso = :s, "
                                    "FlSpeseIncasso = 1 WHERE KFattCliT = :k"));
    u.bind(QStringLiteral(":s"), Decimal(7)).bind(QStringLiteral(":k"), k).exec();
    ASSERT_TRUE(engine().TOTDOCS_Calcola(1, k)) << m_prompter.texts().join(QLatin1Char('\n')).toStdString();
    // The costs are not discounted and take the VAT of the main entry (22%): 90 + 7 taxable.
    EXPECT_EQ(record(k, QStringLiteral("SPV")), QStringLiteral("RSI 7.00 0.00 0.00 | 7.00 0.00 0.00"));
    EXPECT_EQ(record(k, QStringLiteral("SPT")), QStringLiteral("(assente)"));
    EXPECT_EQ(record(k, QStringLiteral("IVA"), 1), QStringLiteral("22 97.00 21.34 0.00 | 97.00 21.34 0.00"));
    // Taxable 97 + 18 = 115 and VAT 21.34 + 1.80 = 23.14, so the total is 138.14 and each of the
    // two instalments 69.07.
    EXPECT_EQ(record(k, QStringLiteral("TII")), QStringLiteral(" 115.00 23.14 0.00 | 115.00 23.14 0.00"));
    EXPECT_EQ(record(k, QStringLiteral("TDC")), QStringLiteral(" 138.14 0.00 0.00 | 138.14 0.00 0.00"));
    EXPECT_EQ(record(k, QStringLiteral("SCN"), 1), QStringLiteral("RB 0.00 69.07 0.00 | 0.00 69.07 0.00"));
    EXPECT_EQ(record(k, QStringLiteral("SCN"), 2), QStringLiteral("RB 0.00 69.07 0.00 | 0.00 69.07 0.00"));
    // The revenue entries add up to the taxable: the goods and the costs on their account.
    Decimal ricavi;
    bool costi = false;
    // Sums the first amount of every PNC record and notes whether one of them is RSI 7.00.
    for (const QString& r : records(k)) {
        if (!r.startsWith(QStringLiteral("PNC/")))
            continue;
        ricavi += Decimal::fromString(r.section(QLatin1Char(' '), 2, 2));
        costi = costi || r.section(QLatin1Char(' '), 1, 2) == QStringLiteral("RSI 7.00");
    }
    EXPECT_EQ(ricavi, Decimal(115));
    EXPECT_TRUE(costi);
    // The head keeps the same total as the records.
    SqlQuery h(db(), QStringLiteral("SELECT TotDocumento FROM FattureCliTeste WHERE KFattCliT = :k"));
    h.bind(QStringLiteral(":k"), k).exec();
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.decimal(QStringLiteral("TotDocumento")), Decimal::fromString(u"138.14"));

    // Costs taken off again remove their record.
    u.bind(QStringLiteral(":s"), Decimal()).bind(QStringLiteral(":k"), k).exec();
    ASSERT_TRUE(engine().TOTDOCS_Calcola(1, k));
    EXPECT_EQ(record(k, QStringLiteral("SPV")), QStringLiteral("(assente)"));
    // Without the costs, taxable 108 and VAT 19.80 + 1.80 = 21.60 give 129.60.
    EXPECT_EQ(record(k, QStringLiteral("TDC")), QStringLiteral(" 129.60 0.00 0.00 | 129.60 0.00 0.00"));
}

TEST_P(TotalsTest, AMissingPaymentWarnsAndAnUnknownRowTypeFailsWritingNothing) {
    const int k = fattura(QStringLiteral("EUR"), QStringLiteral("XXX"));
    riga(k, 1, "100.00");
    ASSERT_TRUE(engine().TOTDOCS_Calcola(1, k));
    EXPECT_TRUE(m_prompter.texts().contains(QStringLiteral("Errore in lettura pagamento")));
    // The unknown payment XXX ends in one instalment of the whole 122.00 under movement RD.
    EXPECT_EQ(record(k, QStringLiteral("SCN"), 1), QStringLiteral("RD 0.00 122.00 0.00 | 0.00 122.00 0.00"));
    EXPECT_EQ(record(k, QStringLiteral("SCN"), 2), QStringLiteral("(assente)"));

    const QStringList before = records(k);
    riga(k, 99, "50.00");
    m_prompter.clear();
    // The failing run sits inside a transaction that is committed, yet the records equal the
    // snapshot, so the engine itself wrote nothing.
    WriteTx tx(db());
    EXPECT_FALSE(engine().TOTDOCS_Calcola(1, k));
    EXPECT_TRUE(m_prompter.texts().contains(QStringLiteral("Tipo rigo non valido nel documento: 99")));
    tx.commit();
    EXPECT_EQ(records(k), before);
}

} // namespace

// Without this instantiation gtest would run no TotalsTest case.
ARV_INSTANTIATE_BACKENDS(TotalsTest);

} // namespace arv::test
