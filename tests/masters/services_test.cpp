/*
 * Checks the currency, VAT and account services that m_masters builds over the master tables. The
 * tests are parameterized and instantiated per backend. Each fixture's SetUp first lets
 * MastersTest prepare the store and returns early when the run is marked skipped. It then writes
 * its rows with put, putting referenced rows before the rows that name them. The tests call the
 * services and compare the returned values, the thrown UserError texts and the prompted messages
 * against numbers traced from those rows.
 */
#include "host/kmessage.h"
#include "mastersfixture.h"
#include "platform/error.h"

using namespace arv;
using arv::test::dec;
using arv::test::MastersTest;

namespace {

// Account kind used for every customer row and every customer lookup in this file.
const QString kCl = QStringLiteral("CL");

// Parses Latin-1 text into a Decimal. The case tables keep amounts and rates as strings, so "0"
// can stand for a document that carries no rate of its own.
Decimal D(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// Fixture with four currencies, dated rates for USD, JPY and ITL, four VAT codes and three
// customers that differ only in how their declaration of intent is held.
class CurrencyVatTest : public MastersTest {
protected:
    void SetUp() override {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        put(QStringLiteral("Divise"), {{QStringLiteral("IdDivisa"), QStringLiteral("EUR")}});
        // USD ends on 2030-12-31, so divisaValida is true on that day and false on the next.
        put(QStringLiteral("Divise"), {{QStringLiteral("IdDivisa"), QStringLiteral("USD")},
                                       {QStringLiteral("DataFine"), QDate(2030, 12, 31)}});
        // JPY keeps no decimals, so VAT computed in yen is rounded to whole units.
        put(QStringLiteral("Divise"), {{QStringLiteral("IdDivisa"), QStringLiteral("JPY")},
                                       {QStringLiteral("DecPrezzo"), 0},
                                       {QStringLiteral("DecValore"), 0}});
        // ITL is flagged as fixed-rate: its single 1999 rate applies on any later date, and
        // cambioAl reports the asked date as its DataCambio.
        put(QStringLiteral("Divise"), {{QStringLiteral("IdDivisa"), QStringLiteral("ITL")},
                                       {QStringLiteral("FlCambioFisso"), 1},
                                       {QStringLiteral("DecValore"), 0}});
        // USD gets two rates, so a date between them must pick the earlier one. No USD rate exists
        // before 2026, which gives the not-found case for 2025-12-31.
        for (const auto& [cur, day, value] : {std::tuple{"USD", QDate(2026, 1, 1), "0.90"},
                                              {"USD", QDate(2026, 3, 1), "0.80"},
                                              {"JPY", QDate(2026, 1, 1), "0.006"},
                                              {"ITL", QDate(1999, 1, 1), "0.000516"}})
            put(QStringLiteral("Cambi"), {{QStringLiteral("IdDivisa"), QString::fromLatin1(cur)},
                                          {QStringLiteral("DataCambio"), day},
                                          {QStringLiteral("Cambio"), dec(value)}});
        // O22 is the code that CodiceIvaRigo returns for 22 when its IdIvaOmaggio replacement
        // applies.
        put(QStringLiteral("Iva"), {{QStringLiteral("IdIva"), QStringLiteral("O22")},
                                    {QStringLiteral("Aliquota"), dec("22")},
                                    {QStringLiteral("FlOmaggio"), 2}});
        put(QStringLiteral("Iva"), {{QStringLiteral("IdIva"), QStringLiteral("22")},
                                    {QStringLiteral("Aliquota"), dec("22")},
                                    {QStringLiteral("IdIvaOmaggio"), QStringLiteral("O22")}});
        // E08 is exempt and flagged FlLetteraIntento, so its validity depends on a declaration:
        // either a LettereIntento row or the dates kept on the customer.
        put(QStringLiteral("Iva"), {{QStringLiteral("IdIva"), QStringLiteral("E08")},
                                    {QStringLiteral("FlEsenzione"), 1},
                                    {QStringLiteral("Natura"), QStringLiteral("N3.5")},
                                    {QStringLiteral("FlLetteraIntento"), 1}});
        // E15 is an exemption without the letter flag. Its own DataFine ends its validity after
        // 2025-12-31.
        put(QStringLiteral("Iva"), {{QStringLiteral("IdIva"), QStringLiteral("E15")},
                                    {QStringLiteral("FlEsenzione"), 1},
                                    {QStringLiteral("Natura"), QStringLiteral("N1")},
                                    {QStringLiteral("DataFine"), QDate(2025, 12, 31)}});
        // 000001 has a letter for 2026 revoked at the end of September; 000002 a declaration
        // kept on the customer, expiring at the end of June; 000003 nothing.
        put(QStringLiteral("Clienti"), {{QStringLiteral("IdContoTp"), kCl},
                                        {QStringLiteral("IdConto"), QStringLiteral("000001")}});
        put(QStringLiteral("Clienti"), {{QStringLiteral("IdContoTp"), kCl},
                                        {QStringLiteral("IdConto"), QStringLiteral("000002")},
                                        {QStringLiteral("DataProtIntento"), QDate(2026, 1, 10)},
                                        {QStringLiteral("DataScadIntento"), QDate(2026, 6, 30)}});
        put(QStringLiteral("Clienti"), {{QStringLiteral("IdContoTp"), kCl},
                                        {QStringLiteral("IdConto"), QStringLiteral("000003")}});
        // The letter covers all of 2026 for E08 but is revoked on September 30. letteraValida
        // finds it for dates inside that span.
        put(QStringLiteral("LettereIntento"),
            {{QStringLiteral("IdContoTp"), kCl},
             {QStringLiteral("IdConto"), QStringLiteral("000001")},
             {QStringLiteral("DataInizio"), QDate(2026, 1, 1)},
             {QStringLiteral("DataFine"), QDate(2026, 12, 31)},
             {QStringLiteral("IdEsenzione"), QStringLiteral("E08")},
             {QStringLiteral("DataRevoca"), QDate(2026, 9, 30)}});
    }
};

TEST_P(CurrencyVatTest, CounterValuesUseTheRateOfTheDayOrTheDocumentsOwn) {
    const CurrencyService& cur = m_masters->currencies();
    // Each case gives the currency, the document date, the document's own rate ("0" for none), the
    // amount, the decimals of the result and the expected value.
    const struct {
        const char* currency;
        QDate date;
        const char* rate;
        const char* amount;
        int decimals;
        const char* expected;
    } cases[] = {
        {"EUR", QDate(2026, 2, 1), "0", "10.005", 2, "10.01"}, // KRound, no rate
        {"", QDate(2026, 2, 1), "0", "10.004", 2, "10"},       // empty = accounting currency
        {"USD", QDate(2026, 2, 28), "0", "100", 2, "90"},      // rate of January
        {"USD", QDate(2026, 3, 1), "0", "100", 2, "80"},       // new rate on its day
        {"USD", QDate(2026, 3, 1), "0.5", "100", 2, "50"},     // the document's rate wins
        {"JPY", QDate(2026, 6, 1), "0", "12345", 2, "74.07"},
        {"ITL", QDate(2026, 6, 1), "0", "1000000", 0, "516"}, // fixed rate, any date
    };
    // Traced: 10.005 EUR rounds to 10.01. USD 100 × 0.90 = 90 on February 28, because the March
    // rate is not yet in force. 100 × 0.5 = 50 when the document carries 0.5. JPY 12345 × 0.006 =
    // 74.07. ITL 1000000 × 0.000516 = 516 at zero decimals.
    for (const auto& c : cases) {
        EXPECT_EQ(cur.CalcValoreEURO(QString::fromLatin1(c.currency), c.decimals, c.date, D(c.rate),
                                     D(c.amount)),
                  D(c.expected))
            << c.currency << " " << c.amount;
    }
    // The reverse conversion divides by the January rate: 100 / 0.90 = 111.11 after rounding to
    // two decimals.
    EXPECT_EQ(cur.CalcValoreDivisa(QStringLiteral("USD"), 2, QDate(2026, 2, 1), {}, D("100")),
              D("111.11"));
    // With no USD rate on or before 2025-12-31, the conversion must throw a UserError whose text
    // names the currency and the date in day/month/year form. If it returns instead, ADD_FAILURE
    // records that.
    try {
        cur.CalcValoreEURO(QStringLiteral("USD"), 2, QDate(2025, 12, 31), {}, D("1"));
        ADD_FAILURE() << "no rate before the first one";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Cambio della divisa USD al 31/12/2025 non trovato"));
    }
    // A fixed-rate currency yields a rate dated on the asked day, not on its 1999 row.
    const auto fixed = cur.cambioAl(QStringLiteral("ITL"), QDate(2026, 6, 1));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->DataCambio, QDate(2026, 6, 1));
    // A floating currency yields its latest row up to the date, so February 15 falls back on the
    // January 1 rate.
    EXPECT_EQ(cur.cambioAl(QStringLiteral("USD"), QDate(2026, 2, 15))->DataCambio,
              QDate(2026, 1, 1));
    // Of the currencies here, EUR is the one counted as the accounting currency.
    EXPECT_TRUE(cur.MonetaConto(QStringLiteral("EUR")));
    EXPECT_FALSE(cur.MonetaConto(QStringLiteral("USD")));
    // LeggiDecimaliDivisa returns the Divise row's decimals, and a value that tests false for GBP,
    // which has no row.
    EXPECT_EQ(cur.LeggiDecimaliDivisa(QStringLiteral("JPY"))->DecValore, 0);
    EXPECT_FALSE(cur.LeggiDecimaliDivisa(QStringLiteral("GBP")));
    // Validity includes the DataFine day itself, and a currency never written is not valid on any
    // date.
    EXPECT_TRUE(cur.divisaValida(QStringLiteral("USD"), QDate(2030, 12, 31)));
    EXPECT_FALSE(cur.divisaValida(QStringLiteral("USD"), QDate(2031, 1, 1)));
    EXPECT_FALSE(cur.divisaValida(QStringLiteral("GBP"), QDate(2026, 1, 1)));
}

TEST_P(CurrencyVatTest, VatWithTheCurrencysDecimals) {
    const VatService& vat = m_masters->vat();
    // Traced: 100.03 × 22% = 22.0066, rounded to 22.01 for EUR. 1055 × 22% = 232.1, rounded to 232
    // because JPY keeps no decimals. The exempt E08 gives 0 even with an empty currency.
    EXPECT_EQ(vat.CalcIva(D("100.03"), QStringLiteral("22"), QStringLiteral("EUR")), D("22.01"));
    EXPECT_EQ(vat.CalcIva(D("1055"), QStringLiteral("22"), QStringLiteral("JPY")), D("232"));
    EXPECT_EQ(vat.CalcIva(D("1000"), QStringLiteral("E08"), QString()), D("0"));
    // ScorporaIva splits a VAT-inclusive total: 100 / 1.22 = 81.967, so the taxable part is 81.97.
    // The VAT is the remaining 18.03, so both parts add back to 100.
    const Scorporo s = vat.ScorporaIva(D("100"), QStringLiteral("22"), QStringLiteral("EUR"));
    EXPECT_EQ(s.imponibile, D("81.97"));
    EXPECT_EQ(s.iva, D("18.03"));
    // An unknown VAT code throws, and so does a currency with no Divise row to take decimals from.
    EXPECT_THROW(vat.CalcIva(D("1"), QStringLiteral("99"), QStringLiteral("EUR")), UserError);
    EXPECT_THROW(vat.CalcIva(D("1"), QStringLiteral("22"), QStringLiteral("GBP")), UserError);

    // The second argument decides whether the code is swapped for its IdIvaOmaggio: 0 keeps 22 and
    // 4 gives O22. E08 stays E08 with 1, since it has no replacement.
    EXPECT_EQ(vat.CodiceIvaRigo(QStringLiteral("22"), 0), QStringLiteral("22"));
    EXPECT_EQ(vat.CodiceIvaRigo(QStringLiteral("22"), 4), QStringLiteral("O22"));
    EXPECT_EQ(vat.CodiceIvaRigo(QStringLiteral("E08"), 1), QStringLiteral("E08"));
}

TEST_P(CurrencyVatTest, ExemptionsAreValidWhileTheirDeclarationIs) {
    // Each case asks whether an exemption code may be used for a customer on a date.
    const struct {
        const char* exemption;
        const char* account;
        QDate date;
        bool valid;
    } cases[] = {
        {"", "000003", QDate(2026, 5, 1), true},
        {"E08", "000001", QDate(2026, 5, 1), true},  // letter in force
        {"E08", "000001", QDate(2026, 9, 30), true}, // revoked only after that day
        {"E08", "000001", QDate(2026, 10, 1), false},
        {"E08", "000001", QDate(2025, 12, 31), false}, // before the letter
        {"E08", "000002", QDate(2026, 6, 30), true},   // declaration on the customer
        {"E08", "000002", QDate(2026, 7, 1), false},   // expired
        {"E08", "000003", QDate(2026, 5, 1), false},   // no declaration at all
        {"E15", "000003", QDate(2025, 12, 31), true},  // an exemption of its own
        {"E15", "000003", QDate(2026, 1, 1), false},   // past the code's validity
        {"X99", "000003", QDate(2026, 1, 1), false},
    };
    // An empty code is always accepted. E08 follows 000001's letter, from January 1 through the
    // revocation day inclusive, or 000002's own dates through June 30. It fails for 000003, which
    // has neither. E15 needs no declaration but ends with its DataFine, and an unknown code is
    // refused.
    for (const auto& c : cases) {
        EXPECT_EQ(m_masters->vat().esenzioneValida(QString::fromLatin1(c.exemption), c.date, kCl,
                                                   QString::fromLatin1(c.account)),
                  c.valid)
            << c.exemption << " " << c.account << " " << c.date.toString(Qt::ISODate).toStdString();
    }
    // letteraValida returns the letter row itself, so the caller can read which exemption it
    // grants.
    const auto letter =
        m_masters->vat().letteraValida(kCl, QStringLiteral("000001"), QDate(2026, 2, 1));
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->text(QStringLiteral("IdEsenzione")), QStringLiteral("E08"));
}

// Fixture with two account states, customers covering each state case, one customer whose state
// has no StatoConti row, and an obsolete ledger account of kind SC.
class AccountsTest : public MastersTest {
protected:
    void SetUp() override {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        // State 5 carries a message and FlContoAlter, so an account in it is reported together
        // with its IdContoAlter.
        put(QStringLiteral("StatoConti"),
            {{QStringLiteral("IdStato"), 5},
             {QStringLiteral("Messaggio"), QStringLiteral("Cliente trasferito")},
             {QStringLiteral("FlContoAlter"), 1}});
        put(QStringLiteral("StatoConti"),
            {{QStringLiteral("IdStato"), 10},
             {QStringLiteral("Messaggio"), QStringLiteral("Obsoleto")}});
        // 000002 is obsolete after 2026-03-31. 000003 shares state 10 but has no obsolete date.
        // 000004 is in state 5 with alternative 000001.
        account("000001", 0, {});
        account("000002", 10, QDate(2026, 3, 31));
        account("000003", 10, {});
        account("000004", 5, {}, QStringLiteral("000001"));
        // State 7 is not in StatoConti: written without the reference check.
        store().setChecks(false);
        account("000005", 7, {});
        store().setChecks(true);
        // The ledger account's obsolete date lies before every case date, so testConto refuses it.
        put(QStringLiteral("PianoConti"), {{QStringLiteral("IdContoTp"), QStringLiteral("SC")},
                                           {QStringLiteral("IdConto"), QStringLiteral("58010001")},
                                           {QStringLiteral("IdStato"), 10},
                                           {QStringLiteral("DataObsoleto"), QDate(2025, 12, 31)}});
    }
    // Writes a customer with the given state, obsolete date and alternative. Callers pass an
    // invalid QDate and an empty alternative when the account has none.
    void account(const char* code, int state, const QDate& obsolete, const QString& alt = {}) {
        put(QStringLiteral("Clienti"), {{QStringLiteral("IdContoTp"), kCl},
                                        {QStringLiteral("IdConto"), QString::fromLatin1(code)},
                                        {QStringLiteral("IdStato"), state},
                                        {QStringLiteral("DataObsoleto"), obsolete},
                                        {QStringLiteral("IdContoAlter"), alt}});
    }
};

TEST_P(AccountsTest, AccountCheckByStateObsoleteDateAndAlternative) {
    const QDate march31(2026, 3, 31);
    // Each case gives a label, the account kind and code, the level passed to testConto, the
    // document date, whether to skip the obsolete date, and the expected acceptance and message.
    const struct {
        const char* what;
        const char* tp;
        const char* code;
        int level;
        QDate date;
        bool ignoreObsolete;
        bool accepted;
        const char* message;
    } cases[] = {
        {"missing", "CL", "999999", 99, march31, false, false, "Codice conto non esistente"},
        {"missing kind", "", "000001", 99, march31, false, false, "Codice conto non esistente"},
        {"normal", "CL", "000001", 99, march31, false, true, ""},
        {"obsolete on its last day", "CL", "000002", 99, march31, false, true, ""},
        {"obsolete after", "CL", "000002", 99, march31.addDays(1), false, false,
         "Il codice selezionato risulta obsoleto"},
        {"obsolete without a document date", "CL", "000002", 99, QDate(), false, false,
         "Il codice selezionato risulta obsoleto"},
        {"obsolete, date not tested", "CL", "000002", 99, march31.addDays(1), true, true, ""},
        {"obsolete without its date", "CL", "000003", 99, march31, false, true, ""},
        {"state with alternative", "CL", "000004", 99, march31, false, true,
         "Cliente trasferito - Usare codice alternativo: 000001"},
        {"state above the level", "CL", "000004", 3, march31, false, true, ""},
        {"state missing", "CL", "000005", 99, march31, false, true, "Errore in controllo stato"},
        {"ledger account", "SC", "58010001", 99, march31, false, false,
         "Il codice selezionato risulta obsoleto"},
    };
    // Traced: 000002 is accepted on its DataObsoleto and refused the day after or with no document
    // date, unless ignoreObsolete is set. 000003 passes, so state 10 alone does not refuse. 000004
    // is accepted with the state message plus its alternative, and is silent at level 3. 000005 is
    // accepted with an error message. An empty kind counts as a missing account.
    for (const auto& c : cases) {
        const ContoCheck r =
            m_masters->accounts().testConto(QString::fromLatin1(c.tp), QString::fromLatin1(c.code),
                                            c.level, c.date, c.ignoreObsolete);
        EXPECT_EQ(r.accepted, c.accepted) << c.what;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
    }
    // TestContoTp shows testConto's message through the current prompter and returns the
    // acceptance: true for 000004 after its message, false for 000002 with no date.
    ScriptedPrompter prompter;
    setCurrentPrompter(&prompter);
    EXPECT_TRUE(m_masters->accounts().TestContoTp(kCl, QStringLiteral("000004"), 99, march31));
    EXPECT_FALSE(m_masters->accounts().TestContoTp(kCl, QStringLiteral("000002"), 99, {}));
    // Cleared before the local prompter leaves scope.
    setCurrentPrompter(nullptr);
    // The prompter recorded both messages, in call order.
    EXPECT_EQ(prompter.texts(),
              (QStringList{QStringLiteral("Cliente trasferito - Usare codice alternativo: 000001"),
                           QStringLiteral("Il codice selezionato risulta obsoleto")}));
}

TEST_P(AccountsTest, DestinationsContactsAndProvisionalCustomers) {
    AccountService& acc = m_masters->accounts();
    put(QStringLiteral("Destinazioni"), {{QStringLiteral("IdContoTp"), kCl},
                                         {QStringLiteral("IdConto"), QStringLiteral("000001")},
                                         {QStringLiteral("IdDestinazione"), 2}});
    // A copy of the stored record is edited and written back with update.
    MasterRecord c = *acc.conto(kCl, QStringLiteral("000001"));
    c.set(QStringLiteral("FlDestinazioni"), 2);
    store().update(c);
    // FlDestinazioni names the default destination. It is returned only when a Destinazioni row
    // with that number exists, otherwise 0.
    EXPECT_EQ(acc.destinazionePredefinita(kCl, QStringLiteral("000001")), 2);
    c.set(QStringLiteral("FlDestinazioni"), 3); // a default that does not exist
    store().update(c);
    EXPECT_EQ(acc.destinazionePredefinita(kCl, QStringLiteral("000001")), 0);
    EXPECT_EQ(acc.destinazioni(kCl, QStringLiteral("000001")).size(), 1);

    // A provisional customer is found through conto with kind CP.
    put(QStringLiteral("ClientiProvv"), {{QStringLiteral("IdContoTp"), QStringLiteral("CP")},
                                         {QStringLiteral("IdConto"), QStringLiteral("P1")}});
    EXPECT_TRUE(acc.conto(QStringLiteral("CP"), QStringLiteral("P1")));
    // Converting to a customer that does not exist throws. Converting to 000001 stores that code
    // in the provisional row's IdCliente.
    EXPECT_THROW(acc.convertiClienteProvv(QStringLiteral("P1"), QStringLiteral("777")), UserError);
    acc.convertiClienteProvv(QStringLiteral("P1"), QStringLiteral("000001"));
    EXPECT_EQ(
        acc.conto(QStringLiteral("CP"), QStringLiteral("P1"))->text(QStringLiteral("IdCliente")),
        QStringLiteral("000001"));
}

// Instantiates each parameterized suite; without these lines none of their TEST_P bodies run.
ARV_INSTANTIATE_BACKENDS(CurrencyVatTest);
ARV_INSTANTIATE_BACKENDS(AccountsTest);

} // namespace
