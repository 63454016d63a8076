/*
 * Checks price reading over a small catalogue built in SetUp: lists in euro and in dollars,
 * quantity breaks, validity periods, prices per customer, destination and unit, one sales
 * agreement and two promotions. Each case fills a TXParamLeggiPrezzoListino, calls
 * LeggiPrezzoListino and compares the origin, price, currency and first discount of the
 * TDatiListino it returns. Requests naming unknown codes or needing a missing exchange rate must
 * throw UserError with the exact message. The last test looks up agreements and promotions
 * directly.
 */
#include "mastersfixture.h"
#include "platform/error.h"

using namespace arv;
using arv::test::dec;
using arv::test::MastersTest;

namespace {

// Account type used for every customer and price row in these tests.
const QString kCl = QStringLiteral("CL");

/// Paper sold by the ream (RS) or by the box of five (CF), toner by the piece; a list in euro
/// and one in dollars; prices by customer, destination, quantity and period; an agreement and
/// two promotions.
class PricingTest : public MastersTest {
protected:
    void SetUp() override {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        // Store checks are on for every insert that follows.
        store().setChecks(true);
        for (const char* um : {"NR", "RS", "CF"})
            put(QStringLiteral("UnitaMisura"), {{QStringLiteral("IdUm"), QString::fromLatin1(um)}});
        // EUR prices keep four decimals and USD two, so prices converted into dollars come out in
        // cents.
        put(QStringLiteral("Divise"), {{QStringLiteral("IdDivisa"), QStringLiteral("EUR")},
                                       {QStringLiteral("DecPrezzo"), 4}});
        put(QStringLiteral("Divise"), {{QStringLiteral("IdDivisa"), QStringLiteral("USD")},
                                       {QStringLiteral("DecPrezzo"), 2}});
        // USD rates: 0.90 from 1 January 2026 and 0.80 from 1 March; none exists before 2026.
        rate(QDate(2026, 1, 1), "0.90");
        rate(QDate(2026, 3, 1), "0.80");
        put(QStringLiteral("Listini"), {{QStringLiteral("IdListino"), QStringLiteral("001")},
                                        {QStringLiteral("IdDivisa"), QStringLiteral("EUR")}});
        put(QStringLiteral("Listini"), {{QStringLiteral("IdListino"), QStringLiteral("USD")},
                                        {QStringLiteral("IdDivisa"), QStringLiteral("USD")}});
        // CARTA is sold in reams as its first unit and in boxes as its second, with factor 5.
        put(QStringLiteral("Articoli"), {{QStringLiteral("IdProdotto"), QStringLiteral("CARTA")},
                                         {QStringLiteral("IdUM1"), QStringLiteral("RS")},
                                         {QStringLiteral("IdUM2"), QStringLiteral("CF")},
                                         {QStringLiteral("FattConv2"), dec("5")}});
        for (const char* a : {"TONER", "NOPRICE"})
            put(QStringLiteral("Articoli"), {{QStringLiteral("IdProdotto"), QString::fromLatin1(a)},
                                             {QStringLiteral("IdUM1"), QStringLiteral("NR")}});
        for (const char* c : {"000001", "000002"})
            put(QStringLiteral("Clienti"), {{QStringLiteral("IdContoTp"), kCl},
                                            {QStringLiteral("IdConto"), QString::fromLatin1(c)}});
        for (int d : {1, 2})
            put(QStringLiteral("Destinazioni"),
                {{QStringLiteral("IdContoTp"), kCl},
                 {QStringLiteral("IdConto"), QStringLiteral("000001")},
                 {QStringLiteral("IdDestinazione"), d}});
        // List 001 for CARTA: 5.00 from quantity 0 and 4.50 from 10, both until 30 June with
        // discount 10, then 5.50 from 1 July; 22.00 per box; 4.80 for customer 000001 and 4.00 for
        // its destination 2. TONER costs 80 with discount 5 in euro and 100 in the dollar list.
        price("001", "CARTA", "", 0, "", "0", "5.00", QDate(2026, 1, 1), QDate(2026, 6, 30), "10");
        price("001", "CARTA", "", 0, "", "10", "4.50", QDate(2026, 1, 1), QDate(2026, 6, 30), "10");
        price("001", "CARTA", "", 0, "", "0", "5.50", QDate(2026, 7, 1), {}, "0");
        price("001", "CARTA", "", 0, "CF", "0", "22.00", {}, {}, "0");
        price("001", "CARTA", "000001", 0, "", "0", "4.80", {}, {}, "0");
        price("001", "CARTA", "000001", 2, "", "0", "4.00", {}, {}, "0");
        price("001", "TONER", "", 0, "", "0", "80.00", {}, {}, "5");
        price("USD", "TONER", "", 0, "", "0", "100.00", {}, {}, "0");
        // Agreement for customer 000002 in EUR across 2026; m_agreement keeps the counter put
        // returns, so rows and requests can refer to it.
        m_agreement = put(QStringLiteral("ContrattiVenT"),
                          {{QStringLiteral("IdContoTp"), kCl},
                           {QStringLiteral("IdConto"), QStringLiteral("000002")},
                           {QStringLiteral("IdDivisa"), QStringLiteral("EUR")},
                           {QStringLiteral("DataInizio"), QDate(2026, 1, 1)},
                           {QStringLiteral("DataFine"), QDate(2026, 12, 31)},
                           {QStringLiteral("FlQuantita"), 1}});
        // Agreement rows for TONER: 70 from quantity 0, and 65 with discount 3 from quantity 5.
        for (const auto& [qty, p, s] : {std::tuple{"0", "70.00", "0"}, {"5", "65.00", "3"}})
            put(QStringLiteral("ContrattiVenR"),
                {{QStringLiteral("KContrattoVen"), m_agreement},
                 {QStringLiteral("IdProdotto"), QStringLiteral("TONER")},
                 {QStringLiteral("QtaMinima"), dec(qty)},
                 {QStringLiteral("Prezzo"), dec(p)},
                 {QStringLiteral("Sconto1"), dec(s)}});
        // A CARTA promotion on list 001 for March with discount 20, and a TONER promotion naming
        // no list for May at price 75.
        put(QStringLiteral("Promozioni"), {{QStringLiteral("IdProdotto"), QStringLiteral("CARTA")},
                                           {QStringLiteral("IdListino"), QStringLiteral("001")},
                                           {QStringLiteral("DataInizio"), QDate(2026, 3, 1)},
                                           {QStringLiteral("DataFine"), QDate(2026, 3, 31)},
                                           {QStringLiteral("Sconto1"), dec("20")}});
        put(QStringLiteral("Promozioni"), {{QStringLiteral("IdProdotto"), QStringLiteral("TONER")},
                                           {QStringLiteral("DataInizio"), QDate(2026, 5, 1)},
                                           {QStringLiteral("DataFine"), QDate(2026, 5, 31)},
                                           {QStringLiteral("Prezzo"), dec("75")}});
    }

    void rate(const QDate& day, const char* value) {
        put(QStringLiteral("Cambi"), {{QStringLiteral("IdDivisa"), QStringLiteral("USD")},
                                      {QStringLiteral("DataCambio"), day},
                                      {QStringLiteral("Cambio"), dec(value)}});
    }
    void price(const char* list, const char* article, const char* account, int dest, const char* um,
               const char* fromQty, const char* value, const QDate& from, const QDate& to,
               const char* discount) {
        // An empty account leaves IdContoTp empty as well, giving a row for every customer.
        const QString conto = QString::fromLatin1(account);
        put(QStringLiteral("ListiniPrezzi"),
            {{QStringLiteral("IdListino"), QString::fromLatin1(list)},
             {QStringLiteral("IdProdotto"), QString::fromLatin1(article)},
             {QStringLiteral("IdContoTp"), conto.isEmpty() ? QString() : kCl},
             {QStringLiteral("IdConto"), conto},
             {QStringLiteral("IdDestinazione"), dest},
             {QStringLiteral("IdUm"), QString::fromLatin1(um)},
             {QStringLiteral("QtaMinima"), dec(fromQty)},
             {QStringLiteral("DataInizio"), from},
             {QStringLiteral("DataFine"), to},
             {QStringLiteral("Prezzo"), dec(value)},
             {QStringLiteral("Sconto1"), dec(discount)}});
    }

    int m_agreement = 0;
};

// One request and its expected answer; rate "0" leaves the conversion to the Cambi rows by date,
// and agreement selects m_agreement.
struct PriceCase {
    const char* what;
    const char* list;
    const char* account;
    int dest;
    const char* article;
    const char* currency;
    QDate date;
    const char* quantity;
    const char* unit;
    const char* rate;
    bool agreement;
    OriginePrezzo origin;
    const char* price;
    const char* priceCurrency;
    const char* discount1;
};

TEST_P(PricingTest, PriceReadingFollowsBreaksValidityAccountsAgreementsAndPromotions) {
    using O = OriginePrezzo;
    const QDate feb(2026, 2, 10);
    // Quantity 10 reaches the 4.50 break; 1 July is the first day at 5.50; customer 000001 in
    // boxes pays 4.80 × 5 = 24; destination 1 has no prices, so the customer's 4.80 applies; the
    // March promotion keeps 5 but its discount 20 replaces 10. Conversions: 80 / 0.90 = 88.888…
    // becomes 88.89 USD, 80 / 0.8 = 100, 100 USD × 0.90 = 90 EUR, and on 2 March × 0.80 = 80.
    const PriceCase cases[] = {
        {"list price", "001", "000002", 0, "CARTA", "EUR", feb, "3", "", "0", false, O::Listino,
         "5", "EUR", "10"},
        {"quantity break reached", "001", "000002", 0, "CARTA", "EUR", feb, "10", "", "0", false,
         O::Listino, "4.5", "EUR", "10"},
        {"next period", "001", "000002", 0, "CARTA", "EUR", QDate(2026, 8, 1), "10", "", "0", false,
         O::Listino, "5.5", "EUR", "0"},
        {"first day of the period", "001", "000002", 0, "CARTA", "EUR", QDate(2026, 7, 1), "1", "",
         "0", false, O::Listino, "5.5", "EUR", "0"},
        {"price of the box", "001", "000002", 0, "CARTA", "EUR", feb, "2", "CF", "0", false,
         O::Listino, "22", "EUR", "0"},
        {"customer price", "001", "000001", 0, "CARTA", "EUR", feb, "1", "", "0", false,
         O::ListinoCliente, "4.8", "EUR", "0"},
        {"destination price", "001", "000001", 2, "CARTA", "EUR", feb, "1", "", "0", false,
         O::ListinoCliente, "4", "EUR", "0"},
        {"destination without prices", "001", "000001", 1, "CARTA", "EUR", feb, "1", "", "0", false,
         O::ListinoCliente, "4.8", "EUR", "0"},
        {"customer price in boxes", "001", "000001", 0, "CARTA", "EUR", feb, "1", "CF", "0", false,
         O::ListinoCliente, "24", "EUR", "0"},
        {"promotion keeps the price", "001", "000002", 0, "CARTA", "EUR", QDate(2026, 3, 15), "1",
         "", "0", false, O::Promozione, "5", "EUR", "20"},
        {"agreement", "001", "000002", 0, "TONER", "EUR", feb, "1", "", "0", true, O::Contratto,
         "70", "EUR", "0"},
        {"agreement quantity break", "001", "000002", 0, "TONER", "EUR", feb, "6", "", "0", true,
         O::Contratto, "65", "EUR", "3"},
        {"agreement beats promotion", "001", "000002", 0, "TONER", "EUR", QDate(2026, 5, 2), "1",
         "", "0", true, O::Contratto, "70", "EUR", "0"},
        {"promotion for every list", "001", "000002", 0, "TONER", "EUR", QDate(2026, 5, 2), "1", "",
         "0", false, O::Promozione, "75", "EUR", "0"},
        {"euro list on a dollar document", "001", "000002", 0, "TONER", "USD", feb, "1", "", "0",
         false, O::Listino, "88.89", "USD", "5"},
        {"at the document's rate", "001", "000002", 0, "TONER", "USD", feb, "1", "", "0.8", false,
         O::Listino, "100", "USD", "5"},
        {"dollar list on a euro document", "USD", "000002", 0, "TONER", "EUR", feb, "1", "", "0",
         false, O::Listino, "90", "EUR", "0"},
        {"dollar list at the rate of its date", "USD", "000002", 0, "TONER", "EUR",
         QDate(2026, 3, 2), "1", "", "0", false, O::Listino, "80", "EUR", "0"},
        {"no price", "001", "000002", 0, "NOPRICE", "EUR", feb, "1", "", "0", false, O::Nessuna,
         "0", "EUR", "0"},
        {"no list, only the promotion", "", "000002", 0, "TONER", "EUR", QDate(2026, 5, 2), "1", "",
         "0", false, O::Promozione, "75", "EUR", "0"},
    };
    for (const PriceCase& c : cases) {
        TXParamLeggiPrezzoListino p;
        p.IdListino = QString::fromLatin1(c.list);
        p.IdContoTp = kCl;
        p.IdConto = QString::fromLatin1(c.account);
        p.IdDestinazione = c.dest;
        p.IdProdotto = QString::fromLatin1(c.article);
        p.IdDivisa = QString::fromLatin1(c.currency);
        p.Data = c.date;
        p.Quantita = Decimal::fromString(QString::fromLatin1(c.quantity));
        p.IdUm = QString::fromLatin1(c.unit);
        p.Cambio = Decimal::fromString(QString::fromLatin1(c.rate));
        // Key 0 leaves the agreement out: TONER on 2 May then gets the promotion's 75, while with
        // the agreement it stays at 70.
        p.KContratto = c.agreement ? m_agreement : 0;
        const TDatiListino r = m_masters->prices().LeggiPrezzoListino(p);
        // Trovato must be true exactly when some origin was found; NOPRICE answers 0 in EUR.
        EXPECT_EQ(r.Trovato, c.origin != O::Nessuna) << c.what;
        EXPECT_EQ(r.Origine, c.origin) << c.what;
        EXPECT_EQ(r.Prezzo, Decimal::fromString(QString::fromLatin1(c.price)))
            << c.what << ": " << r.Prezzo.toString().toStdString();
        EXPECT_EQ(r.IdDivisa, QString::fromLatin1(c.priceCurrency)) << c.what;
        EXPECT_EQ(r.Sconti[0], Decimal::fromString(QString::fromLatin1(c.discount1))) << c.what;
    }
}

TEST_P(PricingTest, BadQuestionsAreRefused) {
    // A valid base request; each case changes one thing and expects one message.
    TXParamLeggiPrezzoListino p;
    p.IdListino = QStringLiteral("001");
    p.IdProdotto = QStringLiteral("CARTA");
    p.Data = QDate(2026, 2, 1);
    p.Quantita = 1;
    // NR is neither of CARTA's units RS and CF; an invalid date is refused; no USD rate exists on
    // or before 1 December 2025, so conversion fails in either direction and the message names the
    // list, both currencies and the date.
    const struct {
        std::function<void(TXParamLeggiPrezzoListino&)> change;
        QString message;
    } cases[] = {
        {[](auto& q) { q.IdListino = QStringLiteral("999"); },
         QStringLiteral("Codice Listino non valido: 999")},
        {[](auto& q) { q.IdUm = QStringLiteral("NR"); },
         QStringLiteral("Unità di misura non valida!")},
        {[](auto& q) { q.IdProdotto = QStringLiteral("X"); },
         QStringLiteral("Codice prodotto non valido: X")},
        {[](auto& q) { q.Data = {}; }, QStringLiteral("Data di lettura del prezzo non valida")},
        {[](auto& q) {
             q.IdProdotto = QStringLiteral("TONER");
             q.IdDivisa = QStringLiteral("USD");
             q.Data = QDate(2025, 12, 1);
         },
         QStringLiteral("Listino 001 in divisa EUR non convertibile in USD: Cambio della divisa "
                        "USD al 01/12/2025 non trovato")},
        {[](auto& q) {
             q.IdListino = QStringLiteral("USD");
             q.IdProdotto = QStringLiteral("TONER");
             q.IdDivisa = QStringLiteral("EUR");
             q.Data = QDate(2025, 12, 1);
         },
         QStringLiteral("Listino USD in divisa USD non convertibile in EUR: Cambio della divisa "
                        "USD al 01/12/2025 non trovato")},
    };
    for (const auto& c : cases) {
        // Copies the base, so each change starts from the same request.
        TXParamLeggiPrezzoListino q = p;
        c.change(q);
        try {
            m_masters->prices().LeggiPrezzoListino(q);
            ADD_FAILURE() << "accepted: " << c.message.toStdString();
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.message);
        }
    }
}

TEST_P(PricingTest, AgreementSearchAndPromotionTest) {
    // Request for customer 000002 in EUR on list 001 on 1 June 2026, with no destination.
    TXParamCercaContratto p{QStringLiteral("EUR"),    kCl,
                            QStringLiteral("000002"), 0,
                            QStringLiteral("001"),    QDate(2026, 6, 1)};
    auto found = m_masters->prices().CercaContratto(p);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->KContratto, m_agreement);
    EXPECT_TRUE(found->FlQuantita);
    // A date after 2026, the USD currency or customer 000001 must each find no agreement.
    for (const auto& change : std::initializer_list<std::function<void(TXParamCercaContratto&)>>{
             [](auto& q) { q.Data = QDate(2027, 1, 1); },
             [](auto& q) { q.IdDivisa = QStringLiteral("USD"); },
             [](auto& q) { q.IdConto = QStringLiteral("000001"); }}) {
        TXParamCercaContratto q = p;
        change(q);
        EXPECT_FALSE(m_masters->prices().CercaContratto(q));
    }
    // An agreement of the destination comes before one for every destination.
    const int own =
        put(QStringLiteral("ContrattiVenT"), {{QStringLiteral("IdContoTp"), kCl},
                                              {QStringLiteral("IdConto"), QStringLiteral("000002")},
                                              {QStringLiteral("IdDestinazione"), 4}});
    // The agreement for destination 4 is preferred over the one for every destination.
    p.IdDestinazione = 4;
    EXPECT_EQ(m_masters->prices().CercaContratto(p)->KContratto, own);

    // The CARTA promotion holds on its last day, 31 March, only for list 001 and not on 1 April;
    // TONER's promotion names no list, so it holds for the USD list on 31 May.
    EXPECT_TRUE(m_masters->prices().TestPromozione(QStringLiteral("CARTA"), QDate(2026, 3, 31),
                                                   QStringLiteral("001")));
    EXPECT_FALSE(m_masters->prices().TestPromozione(QStringLiteral("CARTA"), QDate(2026, 3, 31),
                                                    QStringLiteral("USD")));
    EXPECT_FALSE(m_masters->prices().TestPromozione(QStringLiteral("CARTA"), QDate(2026, 4, 1),
                                                    QStringLiteral("001")));
    EXPECT_TRUE(m_masters->prices().TestPromozione(QStringLiteral("TONER"), QDate(2026, 5, 31),
                                                   QStringLiteral("USD")));
}

ARV_INSTANTIATE_BACKENDS(PricingTest);

} // namespace
