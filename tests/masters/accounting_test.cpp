/*
 * Exercises the accounting masters: fiscal years, row types by document kind and causal, payment
 * terms with their instalments and due dates, fixed accounts, revenue types, cost-centre
 * distribution and reference states. Each parameterized test first inserts the master rows it
 * needs through the fixture's put, which goes through the master store, and then asks the services
 * reached from m_masters for answers. The last test needs no company and checks the discount
 * writer against a plain map.
 */
#include "mastersfixture.h"
#include "platform/error.h"

using namespace arv;
using arv::test::dec;
using arv::test::MastersTest;

namespace {

// Builds an exact decimal from a Latin-1 literal, used both for arguments and for expected values.
Decimal D(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

class AccountingTest : public MastersTest {
protected:
    // Inserts one fiscal year, with closed written to FlChiusura; the insert throws UserError when
    // the dates overlap another year or run backwards, as the end of the first test expects.
    void year(int y, const QDate& from, const QDate& to, int closed = 0) {
        put(QStringLiteral("ProtContabili"), {{QStringLiteral("Esercizio"), y},
                                              {QStringLiteral("DataInizio"), from},
                                              {QStringLiteral("DataFine"), to},
                                              {QStringLiteral("FlChiusura"), closed}});
    }
};

TEST_P(AccountingTest, FiscalYearOfADate) {
    // A firm whose year 2025 ran from July to June, then switched to calendar years after a
    // gap it never covered.
    year(2024, QDate(2024, 7, 1), QDate(2025, 6, 30), 1);
    year(2026, QDate(2026, 1, 1), QDate(2026, 12, 31));
    // Each case pairs a date with the year expected to contain it, -1 meaning none, and whether
    // that year is closed. Both ends of a year count as inside it (1 July 2024 and 30 June 2025
    // are both 2024), the uncovered July to December 2025 and all of 2027 find nothing, and so
    // does an invalid QDate.
    const struct {
        QDate date;
        int year;
        bool closed;
    } cases[] = {
        {QDate(2024, 7, 1), 2024, true},  {QDate(2025, 6, 30), 2024, true},
        {QDate(2025, 7, 1), -1, false},   {QDate(2025, 12, 31), -1, false},
        {QDate(2026, 1, 1), 2026, false}, {QDate(2026, 12, 31), 2026, false},
        {QDate(2027, 1, 1), -1, false},   {QDate(), -1, false},
    };
    for (const auto& c : cases) {
        const auto y = m_masters->accounting().esercizioAl(c.date);
        // Printing the date in ISO form names the failing case.
        EXPECT_EQ(y ? y->Esercizio : -1, c.year) << c.date.toString(Qt::ISODate).toStdString();
        // The closed flag is checked only when a year was found.
        if (y) {
            EXPECT_EQ(y->Chiuso, c.closed);
        }
    }
    // A year starting 1 June 2025 overlaps the 2024 year, which ends on 30 June 2025, so the
    // insert must throw and the message must name 2024.
    try {
        year(2025, QDate(2025, 6, 1), QDate(2025, 12, 31));
        ADD_FAILURE() << "overlapping year accepted";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Le date si sovrappongono all'esercizio 2024"));
    }
    // A year whose end comes before its start is refused too.
    EXPECT_THROW(year(2027, QDate(2027, 12, 31), QDate(2027, 1, 1)), UserError);
}

TEST_P(AccountingTest, RowTypesByDocumentKindAndCausal) {
    // Four row types; FlMovMag is set to the same value as FlProdotto.
    const struct {
        int type;
        const char* ds;
        int cls;
        int product;
    } types[] = {
        {1, "Prodotto", 0, 1}, {2, "Descrittivo", 2, 0}, {3, "Spese", 0, 0}, {5, "Omaggio", 3, 1}};
    for (const auto& t : types)
        put(QStringLiteral("TipiRigo"), {{QStringLiteral("TipoRigo"), t.type},
                                         {QStringLiteral("DsTipoRigo"), QString::fromLatin1(t.ds)},
                                         {QStringLiteral("FlClasseRigo"), t.cls},
                                         {QStringLiteral("FlProdotto"), t.product},
                                         {QStringLiteral("FlMovMag"), t.product}});
    // Causal FAT belongs to document kind 1, the same kind its settings row below uses.
    put(QStringLiteral("CausaliVen"), {{QStringLiteral("IdCausale"), QStringLiteral("FAT")},
                                       {QStringLiteral("FlTipoDocumento"), 1}});
    // Delivery notes use 1, 2 and 5 (gifts carried into invoices with class 4); invoices 1 and
    // 2; the causal FAT only 2.
    const struct {
        int kind;
        const char* causal;
        int type;
        int cls;
        int carried;
        // The role is written to FlTipoDefault; the expectations below pair value 1 with
        // Descrittivo and 5 with Omaggio for kind 0.
        int role;
    } cfg[] = {{0, "", 1, 0, 1, 2}, {0, "", 2, 2, 1, 1}, {0, "", 5, 4, 0, 5},
               {1, "", 1, 0, 1, 2}, {1, "", 2, 2, 1, 1}, {1, "FAT", 2, 2, 1, 1}};
    // Rows with an empty causal configure the whole document kind; the FAT row configures only
    // that causal.
    for (const auto& c : cfg)
        put(QStringLiteral("TipiRigoCfg"),
            {{QStringLiteral("FlTipoDocumento"), c.kind},
             {QStringLiteral("IdCausale"), QString::fromLatin1(c.causal)},
             {QStringLiteral("TipoRigo"), c.type},
             {QStringLiteral("FlClasseRigo"), c.cls},
             {QStringLiteral("FlEsportaFat"), c.carried},
             {QStringLiteral("FlTipoDefault"), c.role}});
    const RowTypeService& rt = m_masters->rowTypes();
    // Type 5 for kind 0 takes the configured class 4 and carried flag 0, not the class 3 from
    // TipiRigo. Type 3 is unknown for kind 0 because that kind has settings and none lists type 3.
    // Kind 99 has no settings at all, so any existing type is known with its own class and carried
    // set. FAT has settings listing only type 2, so type 1 is unknown there, while DDT, having
    // none, falls back to kind 1.
    const struct {
        int type;
        int kind;
        const char* causal;
        bool known;
        int cls;
        bool carried;
    } cases[] = {
        {1, 0, "", true, 0, true},      {5, 0, "", true, 4, false}, // the kind's class and flag
        {3, 0, "", false, 0, false},                                // not configured for the kind
        {3, 99, "", true, 0, true},                                 // a kind without settings
        {9, 99, "", false, 0, false},                               // no such type
        {1, 1, "FAT", false, 0, false},                             // the causal's own settings
        {1, 1, "DDT", true, 0, true},                               // a causal without settings
    };
    for (const auto& c : cases) {
        const auto info = rt.TRGetTipoRigo(c.type, c.kind, QString::fromLatin1(c.causal));
        // ASSERT stops the test at the first mismatch, since the fields below are only read when a
        // type is found.
        ASSERT_EQ(info.has_value(), c.known) << c.type << "/" << c.kind << "/" << c.causal;
        if (info) {
            EXPECT_EQ(info->FlClasseRigo, c.cls);
            EXPECT_EQ(info->EsportaFat, c.carried);
        }
    }
    // Defaults come from FlTipoDefault in the kind's settings: for delivery notes type 2 is the
    // descriptive default and type 5 the gift default; no row names the expense-recovery role, and
    // FAT's only row is descriptive, so neither yields a product default.
    EXPECT_EQ(rt.TRGetTipoRigoDefault(0, RuoloTipoRigo::Descrittivo), 2);
    EXPECT_EQ(rt.TRGetTipoRigoDefault(0, RuoloTipoRigo::Omaggio), 5);
    EXPECT_FALSE(rt.TRGetTipoRigoDefault(0, RuoloTipoRigo::RecuperoSpese));
    EXPECT_FALSE(rt.TRGetTipoRigoDefault(1, RuoloTipoRigo::Prodotto, QStringLiteral("FAT")));
    // A kind may have one type per default role: type 2 already holds role 1 for kind 0, so a
    // second row with that role is refused.
    EXPECT_THROW(put(QStringLiteral("TipiRigoCfg"), {{QStringLiteral("FlTipoDocumento"), 0},
                                                     {QStringLiteral("TipoRigo"), 3},
                                                     {QStringLiteral("FlTipoDefault"), 1}}),
                 UserError); // a second descriptive type for delivery notes
    // A gift row (type 5) keeps the VAT code it is given, here 22.
    EXPECT_EQ(m_masters->CodiceIvaRigo(QStringLiteral("22"), 5, 0), QStringLiteral("22"));

    // Types 3 and 5 are read under kind 99, so they carry their own TipiRigo class rather than
    // kind 0's class 4.
    const TipoRigoInfo product = *rt.TRGetTipoRigo(1, 0);
    const TipoRigoInfo text = *rt.TRGetTipoRigo(2, 0);
    TipoRigoInfo expense = *rt.TRGetTipoRigo(3, 99);
    // With QtaUnitaria set, the expense row's unit and quantity are not editable while its price
    // is.
    expense.QtaUnitaria = true;
    const TipoRigoInfo gift = *rt.TRGetTipoRigo(5, 99);
    // Field names are passed as written; "prezzo" in lower case is still expected editable for the
    // product type, and a gift row's price is locked while its warehouse is not.
    const struct {
        const TipoRigoInfo& type;
        const char* field;
        bool editable;
    } fields[] = {
        {product, "IdProdotto", true}, {product, "prezzo", true},    {text, "Descrizione", true},
        {text, "Quantita", false},     {text, "IdIva", false},       {expense, "IdProdotto", false},
        {expense, "IdUm", false},      {expense, "Quantita", false}, {expense, "Prezzo", true},
        {gift, "Prezzo", false},       {gift, "IdMagazzino", true}};
    for (const auto& f : fields)
        EXPECT_EQ(RowTypeService::TRImpostaCampo(f.type, QString::fromLatin1(f.field)), f.editable)
            << f.type.TipoRigo << " " << f.field;

    using R = RuoloTipoRigo;
    // Without an article, zero quantity and price is descriptive, a price alone is an expense
    // recovery, and quantity with price is a product description; with an article, a zero price is
    // a gift, quantity with price a product, and zero quantity gives no role.
    const struct {
        bool article;
        const char* qty;
        const char* price;
        R role;
    } content[] = {{false, "0", "0", R::Descrittivo},
                   {false, "0", "25", R::RecuperoSpese},
                   {false, "2", "25", R::DescrizioneProdotto},
                   {true, "1", "0", R::Omaggio},
                   {true, "1", "9.5", R::Prodotto},
                   {true, "0", "9.5", R::Nessuno}};
    for (const auto& c : content)
        EXPECT_EQ(RowTypeService::ruoloDaContenuto(c.article, D(c.qty), D(c.price)), c.role);
}

TEST_P(AccountingTest, PaymentsInstalmentsAndDueDates) {
    // Movement types RB and BO; R3 has three instalments and no PagamentiD rows, while B36 has two
    // (40% at 30 days, 60% at 60 days), FlTrattamIva 1 and end-of-month due dates.
    put(QStringLiteral("TipiMovimento"),
        {{QStringLiteral("IdTipoMovimento"), QStringLiteral("RB")},
         {QStringLiteral("FlTipoPagamento"), QStringLiteral("RB")}});
    put(QStringLiteral("TipiMovimento"),
        {{QStringLiteral("IdTipoMovimento"), QStringLiteral("BO")},
         {QStringLiteral("FlTipoPagamento"), QStringLiteral("BO")}});
    put(QStringLiteral("Pagamenti"), {{QStringLiteral("IdPagamento"), QStringLiteral("R3")},
                                      {QStringLiteral("IdTipoMovimento"), QStringLiteral("RB")},
                                      {QStringLiteral("NumeroRate"), 3}});
    put(QStringLiteral("Pagamenti"), {{QStringLiteral("IdPagamento"), QStringLiteral("B36")},
                                      {QStringLiteral("IdTipoMovimento"), QStringLiteral("BO")},
                                      {QStringLiteral("FlTrattamIva"), 1},
                                      {QStringLiteral("FlFineMese"), 1}});
    for (const auto& [n, days, pct] : {std::tuple{1, 30, "40"}, {2, 60, "60"}})
        put(QStringLiteral("PagamentiD"), {{QStringLiteral("IdPagamento"), QStringLiteral("B36")},
                                           {QStringLiteral("NumRata"), n},
                                           {QStringLiteral("Decorrenza"), days},
                                           {QStringLiteral("Percentuale"), dec(pct)}});
    PaymentService& pay = m_masters->payments();
    const Pagamento r3 = *pay.pagamento(QStringLiteral("R3"));
    // 100 / 3 does not divide evenly: the percentages are 33.333334, 33.333333 and 33.333333, and
    // the first takes the extra millionth so they add up to 100.
    const auto even = PaymentService::percentuali(r3);
    ASSERT_EQ(even.size(), 3);
    // KRound keeps six places whatever it is asked for more.
    EXPECT_EQ(even[0].Percentuale, D("33.333334"));
    EXPECT_EQ(even[2].Percentuale, D("33.333333"));
    QList<Decimal> pcts;
    for (const RataDocumento& r : even)
        pcts << r.Percentuale;
    // 1000 of taxable amount plus 220 of VAT, 1220 in all, spread over the even percentages comes
    // out as 406.66, 406.67 and 406.67, which again add up to 1220.
    EXPECT_EQ(PaymentService::KRate(0, 2, pcts, D("220"), D("1000")),
              (QList<Decimal>{D("406.66"), D("406.67"), D("406.67")}));
    // With first argument 1 the first instalment carries all the VAT: 220 + 40% of 1000 = 620,
    // then 60% of 1000 = 600.
    EXPECT_EQ(PaymentService::KRate(1, 2, {D("40"), D("60")}, D("220"), D("1000")),
              (QList<Decimal>{D("620"), D("600")}));
    // With first argument 2 the 0% instalment carries the VAT 22.01 alone; 50% of 100.01 gives 50,
    // and the last instalment takes the rest, 50.01.
    EXPECT_EQ(PaymentService::KRate(2, 2, {D("0"), D("50"), D("50")}, D("22.01"), D("100.01")),
              (QList<Decimal>{D("22.01"), D("50"), D("50.01")}));

    // B36 from 15 January: 30 days gives 14 February, moved to the month's end, 28 February; 60
    // days gives 16 March, moved to 31 March.
    const auto due =
        PaymentService::scadenze(*pay.pagamento(QStringLiteral("B36")), QDate(2026, 1, 15));
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(due[0].DataScad, QDate(2026, 2, 28));
    EXPECT_EQ(due[1].DataScad, QDate(2026, 3, 31));
    // FlTrattamIva 2 on R3 adds a VAT instalment before the three, due on the document date
    // itself; R3 has no end-of-month flag, so the last instalment falls exactly 60 days later, on
    // 16 March.
    Pagamento vatFirst = r3;
    vatFirst.FlTrattamIva = 2;
    const auto withVat = PaymentService::scadenze(vatFirst, QDate(2026, 1, 15));
    ASSERT_EQ(withVat.size(), 4);
    EXPECT_TRUE(withVat[0].RataIva);
    EXPECT_EQ(withVat[0].DataScad, QDate(2026, 1, 15));
    EXPECT_EQ(withVat[3].DataScad, QDate(2026, 3, 16));

    // A payment matches only the movement type it names, so R3 (RB) fails against BO; an empty id
    // fails, and an unknown id yields no payment.
    EXPECT_TRUE(pay.CheckPagamento(QStringLiteral("B36"), QStringLiteral("BO")));
    EXPECT_FALSE(pay.CheckPagamento(QStringLiteral("R3"), QStringLiteral("BO")));
    EXPECT_FALSE(pay.CheckPagamento(QString(), QStringLiteral("BO")));
    EXPECT_FALSE(pay.pagamento(QStringLiteral("XX")));
}

TEST_P(AccountingTest, FixedAccountsRevenueTypesDistributionAndReferences) {
    // Account 58010003 of type SC is flagged for analytic accounting; centres ASS and VEN are
    // plain, OLD differs only by FlUtilizzo 1.
    put(QStringLiteral("PianoConti"), {{QStringLiteral("IdContoTp"), QStringLiteral("SC")},
                                       {QStringLiteral("IdConto"), QStringLiteral("58010003")},
                                       {QStringLiteral("FlContAnalitica"), 1}});
    for (const char* c : {"ASS", "VEN"})
        put(QStringLiteral("CentriCR"), {{QStringLiteral("IdContoCCR"), QString::fromLatin1(c)}});
    put(QStringLiteral("CentriCR"),
        {{QStringLiteral("IdContoCCR"), QStringLiteral("OLD")}, {QStringLiteral("FlUtilizzo"), 1}});
    // One general value for IdRicavoForfait and one for causal FTE.
    put(QStringLiteral("ContiFissi"),
        {{QStringLiteral("IdCampo"), QStringLiteral("IdRicavoForfait")},
         {QStringLiteral("Valore"), QStringLiteral("58010005")}});
    put(QStringLiteral("ContiFissi"),
        {{QStringLiteral("IdCampo"), QStringLiteral("IdRicavoForfait")},
         {QStringLiteral("IdCausaleCont"), QStringLiteral("FTE")},
         {QStringLiteral("Valore"), QStringLiteral("58010009")}});
    AccountingService& acc = m_masters->accounting();
    // A causal with its own row gets that row; any other causal, such as ALT, falls back to the
    // general row; a field with no rows gives an empty string.
    EXPECT_EQ(acc.GetContoFisso(QStringLiteral("IdRicavoForfait")), QStringLiteral("58010005"));
    EXPECT_EQ(acc.GetContoFisso(QStringLiteral("IdRicavoForfait"), QStringLiteral("FTE")),
              QStringLiteral("58010009"));
    EXPECT_EQ(acc.GetContoFisso(QStringLiteral("IdRicavoForfait"), QStringLiteral("ALT")),
              QStringLiteral("58010005"));
    EXPECT_EQ(acc.GetContoFisso(QStringLiteral("IdCommessa")), QString());

    put(QStringLiteral("TipiRicavo"),
        {{QStringLiteral("IdTipoRicavo"), QStringLiteral("ASS")},
         {QStringLiteral("IdContoRicavo"), QStringLiteral("58010003")},
         {QStringLiteral("IdContoCCR"), QStringLiteral("ASS")}});
    EXPECT_EQ(acc.tipoRicavo(QStringLiteral("ASS"))->IdContoCCR, QStringLiteral("ASS"));
    EXPECT_FALSE(acc.tipoRicavo(QStringLiteral("ZZZ")));

    // With no ConfigContiCR rows, no configuration is found.
    EXPECT_FALSE(acc.configContiCR(0));
    // The row for -1 serves document kinds without a row of their own: 9001 gets its levels 1 and
    // 4, while 9000 uses its own 3, and levels not set read 0.
    put(QStringLiteral("ConfigContiCR"), {{QStringLiteral("FlTipoDocumento"), -1},
                                          {QStringLiteral("FlLivello01"), 1},
                                          {QStringLiteral("FlLivello02"), 4}});
    put(QStringLiteral("ConfigContiCR"),
        {{QStringLiteral("FlTipoDocumento"), 9000}, {QStringLiteral("FlLivello01"), 3}});
    EXPECT_EQ(acc.configContiCR(9000), (std::array<int, 4>{3, 0, 0, 0}));
    EXPECT_EQ(acc.configContiCR(9001), (std::array<int, 4>{1, 4, 0, 0}));

    // Two yearly periods, each sending all of 58010003 to one centre: VEN in 2025, ASS in 2026.
    for (const auto& [id, from, to] : {std::tuple{"P2025", QDate(2025, 1, 1), QDate(2025, 12, 31)},
                                       {"P2026", QDate(2026, 1, 1), QDate(2026, 12, 31)}})
        put(QStringLiteral("PeriodiRip"), {{QStringLiteral("IdPeriodo"), QString::fromLatin1(id)},
                                           {QStringLiteral("DataInizio"), from},
                                           {QStringLiteral("DataFine"), to}});
    for (const auto& [period, centre] : {std::pair{"P2025", "VEN"}, {"P2026", "ASS"}})
        put(QStringLiteral("RipContiCCR"),
            {{QStringLiteral("IdContoTp"), QStringLiteral("SC")},
             {QStringLiteral("IdConto"), QStringLiteral("58010003")},
             {QStringLiteral("IdPeriodo"), QString::fromLatin1(period)},
             {QStringLiteral("IdContoCCR"), QString::fromLatin1(centre)},
             {QStringLiteral("Percentuale"), dec("100")}});
    // 31 December 2026 is the last day of P2026, so only the ASS line applies; 1 January 2027 lies
    // in no period and gives no lines.
    const auto rip =
        acc.ripartizione(QStringLiteral("SC"), QStringLiteral("58010003"), QDate(2026, 12, 31));
    ASSERT_EQ(rip.size(), 1);
    EXPECT_EQ(rip[0].IdContoCCR, QStringLiteral("ASS"));
    EXPECT_TRUE(
        acc.ripartizione(QStringLiteral("SC"), QStringLiteral("58010003"), QDate(2027, 1, 1))
            .isEmpty());
    EXPECT_TRUE(acc.contoAnalitico(QStringLiteral("58010003")));
    EXPECT_FALSE(acc.contoAnalitico(QStringLiteral("99999999")));

    // An empty code passes only when the second argument is false; OLD fails even with false; X
    // has no row at all.
    EXPECT_TRUE(acc.TestCodiceCCR(QStringLiteral("ASS"), true));
    EXPECT_TRUE(acc.TestCodiceCCR(QString(), false));
    EXPECT_FALSE(acc.TestCodiceCCR(QString(), true));
    EXPECT_FALSE(acc.TestCodiceCCR(QStringLiteral("OLD"), false));
    EXPECT_FALSE(acc.TestVoceCR(QStringLiteral("X"), false));

    using S = StatoRiferimento;
    // On 15 June 2026: state 0 is open from its opening date onward and not yet open before it;
    // state 1 stays open through its closing day and is closed after it; state 2 is suspended.
    const QDate day(2026, 6, 15);
    const struct {
        int state;
        QDate opened;
        QDate closed;
        S expected;
    } refs[] = {{0, QDate(2026, 1, 1), {}, S::Aperto},
                {0, QDate(2026, 6, 16), {}, S::NonAncoraAperto},
                {1, {}, QDate(2026, 6, 15), S::Aperto},
                {1, {}, QDate(2026, 6, 14), S::Chiuso},
                {2, QDate(2026, 1, 1), {}, S::Sospeso}};
    for (const auto& r : refs) {
        // statoRiferimento is static and takes the record directly, so a record that is never
        // inserted is enough.
        MasterRecord rec(QStringLiteral("NAMRiferimenti"));
        rec.set(QStringLiteral("FlStato"), r.state)
            .set(QStringLiteral("DataApertura"), r.opened)
            .set(QStringLiteral("DataChiusura"), r.closed);
        EXPECT_EQ(AccountingService::statoRiferimento(rec, day), r.expected);
    }
}

TEST(DiscountWriter, WritesTheDiscountsInUseAndClearsTheOthers) {
    // Five discounts for a row whose Sconto5 already holds 9: with 3 in use, Sconto1 to Sconto3
    // receive 10, 5 and 2, while Sconto4 and Sconto5 are set to zero, replacing the 9.
    const ScontiRiga s{D("10"), D("5"), D("2"), D("1"), D("0.5")};
    QMap<QString, Decimal> row{{QStringLiteral("Sconto5"), D("9")}};
    ScriviSconti(s, 3, [&](const QString& field, const Decimal& v) { row[field] = v; });
    EXPECT_EQ(row.value(QStringLiteral("Sconto1")), D("10"));
    EXPECT_EQ(row.value(QStringLiteral("Sconto3")), D("2"));
    EXPECT_EQ(row.value(QStringLiteral("Sconto4")), D("0"));
    EXPECT_EQ(row.value(QStringLiteral("Sconto5")), D("0"));
    // Asking for six discounts when the row holds five throws Error.
    EXPECT_THROW(ScriviSconti(s, 6, [](const QString&, const Decimal&) {}), Error);
}

ARV_INSTANTIATE_BACKENDS(AccountingTest);

} // namespace
