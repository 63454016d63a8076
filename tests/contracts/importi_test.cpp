/*
 * Tests the amount calculations of contract rows: the invoiceable share of an amount over the
 * contract duration, gross, net and net-net amounts under row, head and payment discounts,
 * currency conversion, and the quantity and price of rental rows. Each test builds a head and a
 * row with fixed dates, calls a calculation directly and compares Decimal results.
 * ParametriImporti supplies how many discounts are in use, their sign, the decimals, the working
 * date and the currency converter.
 */
#include "contracts/importicontratto.h"
#include "contracts/noleggio.h"

#include <gtest/gtest.h>

using namespace arv;

namespace {

Decimal D(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}

// CalcolaFatturabile takes the end date before the start. For a 12-month duration each charged
// month is a twelfth of the amount: from 1 April, 9 months give 1200 × 9/12 = 900, and from 1
// June, 100 × 7/12 = 58.333 rounds to 58.33. In days, 1000 × 31/365 = 84.93. A split row, a yearly
// unit, or a zero duration, zero period count or missing end date takes the whole amount.
TEST(CalcolaFatturabile, WholeAndPartialPeriods) {
    const struct {
        const char* what;
        int durata, periodi, unita, frazionata;
        QDate da, a;
        const char* importo;
        const char* atteso;
    } cases[] = {
        {"whole year in months", 12, 1, 1, 0, d(2025, 1, 1), d(2025, 12, 31), "1200", "1200"},
        {"from the 1st of April", 12, 1, 1, 0, d(2025, 4, 1), d(2025, 12, 31), "1200", "900"},
        // 10 months touched, the first only in part: 9 are charged.
        {"from the 15th of March", 12, 1, 1, 0, d(2025, 3, 15), d(2025, 12, 31), "1200", "900"},
        // A whole duration starting mid-month touches 12 months and charges them all.
        {"mid-month to mid-month", 12, 1, 1, 0, d(2025, 1, 15), d(2026, 1, 14), "1200", "1200"},
        {"two periods of six months", 12, 2, 1, 0, d(2025, 1, 1), d(2025, 6, 30), "600", "600"},
        {"rounded to cents", 12, 1, 1, 0, d(2025, 6, 1), d(2025, 12, 31), "100", "58.33"},
        {"split row counts whole", 12, 4, 1, 1, d(2025, 3, 15), d(2025, 6, 14), "300", "300"},
        {"days, exactly the duration", 365, 1, 0, 0, d(2025, 1, 1), d(2025, 12, 31), "3650",
         "3650"},
        {"days, one month", 365, 1, 0, 0, d(2025, 1, 1), d(2025, 1, 31), "1000", "84.93"},
        {"years count whole", 3, 1, 2, 0, d(2025, 1, 1), d(2025, 6, 30), "900", "900"},
        {"no duration counts whole", 0, 1, 1, 0, d(2025, 3, 15), d(2025, 12, 31), "1200", "1200"},
        {"no periods counts whole", 12, 0, 1, 0, d(2025, 3, 15), d(2025, 12, 31), "1200", "1200"},
        {"no end date counts whole", 12, 1, 1, 0, d(2025, 3, 15), QDate(), "1200", "1200"},
        {"zero amount", 12, 1, 1, 0, d(2025, 3, 15), d(2025, 12, 31), "0", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            CalcolaFatturabile(c.durata, c.periodi, c.unita, c.frazionata, c.a, c.da, D(c.importo)),
            D(c.atteso))
            << c.what;
    }
}

// Builds a 12-month monthly EUR head with two chosen head discounts and a payment discount.
ContrattiT testaConSconti(const char* s1, const char* s2, const char* pagamento) {
    ContrattiT t;
    t.IdDivisa = QStringLiteral("EUR");
    t.Durata = 12;
    t.FlGi_Me_An = 1;
    t.Sconto1 = D(s1);
    t.Sconto2 = D(s2);
    t.Sconto3 = D("50"); // never in use in these cases
    t.ScontoPagamento = D(pagamento);
    return t;
}

ContrattiR rigaAnno(const char* quantita, const char* prezzo) {
    ContrattiR r;
    r.DaData = d(2025, 1, 1);
    r.AData = d(2025, 12, 31);
    r.Periodi = 1;
    r.Quantita = D(quantita);
    r.Prezzo = D(prezzo);
    return r;
}

// scontiRiga and scontiTesta set how many row and head discounts are applied; the payment discount
// applies in every case here. With segno 1 the discounts raise the value: 200 × 1.10 × 1.05 = 231,
// plus 10% of 231 twice = 277.2, then plus 2% = 282.744, shown as 282.74.
TEST(ImportiRigo, DiscountsInUseWithHeadDiscountsOnTheNet) {
    const struct {
        const char* what;
        int scontiRiga, scontiTesta, segno;
        const char* q;
        const char* prezzo;
        const char* lordo;
        const char* netto;
        const char* nn;
    } cases[] = {
        // 200 -10% -5% in cascade = 171; head 10% and 10% of 171 each = 136.80 (in cascade it
        // would be 138.51); payment 2% on that = 134.064.
        {"all in use", 2, 2, -1, "2", "100", "200", "171", "134.06"},
        {"one head discount", 2, 1, -1, "2", "100", "200", "171", "150.82"},
        {"one row discount", 1, 2, -1, "2", "100", "200", "180", "141.12"},
        {"no discounts in use", 0, 0, -1, "2", "100", "200", "200", "196"},
        {"sign raising the value", 2, 2, 1, "2", "100", "200", "231", "282.74"},
        // 3 x 33.3333 = 99.9999: amounts take the format-4 decimals.
        {"gross rounded", 0, 0, -1, "3", "33.3333", "100", "100", "98"},
    };
    for (const auto& c : cases) {
        ParametriImporti p;
        p.scontiRiga = c.scontiRiga;
        p.scontiTesta = c.scontiTesta;
        p.segno = c.segno;
        ContrattiR r = rigaAnno(c.q, c.prezzo);
        r.Sconto1 = D("10");
        r.Sconto2 = D("5");
        r.Sconto3 = D("50");
        VESK_CalcolaImportiRigoContratto(testaConSconti("10", "10", "2"), r, false, p);
        EXPECT_EQ(r.ImportoLordo, D(c.lordo)) << c.what;
        EXPECT_EQ(r.ImportoNetto, D(c.netto)) << c.what;
        EXPECT_EQ(r.ImportoNN, D(c.nn)) << c.what;
        EXPECT_EQ(r.ControValoreNN, D(c.nn)) << c.what;
        // Whole year: the invoiceable share is all of each converted amount.
        EXPECT_EQ(r.ControValoreLFat, D(c.lordo)) << c.what;
        EXPECT_EQ(r.ControValoreNFat, D(c.netto)) << c.what;
        EXPECT_EQ(r.ControValoreNNFat, D(c.nn)) << c.what;
    }
}

/// Doubles every amount and records what it was asked, to show which currency, date and
/// decimals the rows convert with.
class ConversioneDoppia : public ConversioneValuta {
public:
    // The recording members are mutable because converti is const; they hold the arguments of the
    // last call.
    Decimal converti(const QString& idDivisa, int decimali, const QDate& data,
                     const Decimal& importo) const override {
        divisa = idDivisa;
        giorno = data;
        cifre = decimali;
        return (importo * Decimal(2)).rounded(decimali);
    }
    mutable QString divisa;
    mutable QDate giorno;
    mutable int cifre = -1;
};

// decimali[2] sets the conversion decimals (1 here), and the working date, not the row date, is
// passed to the converter. 1200 converts to 2400, and from 15 March 9 of 12 months give 1800. With
// display mode on, results go into the underscore fields and the stored fields stay zero.
TEST(ImportiRigo, ConversionInvoiceableShareAndDisplayMode) {
    ConversioneDoppia conv;
    ParametriImporti p;
    p.decimali[2] = 1;
    p.dataLavoro = d(2025, 5, 20);
    p.conversione = &conv;
    ContrattiT t = testaConSconti("0", "0", "0");
    t.IdDivisa = QStringLiteral("USD");
    ContrattiR r = rigaAnno("1", "1200");
    r.DaData = d(2025, 3, 15);

    const ImportiRigo i = calcolaImportiRigo(t, r, p);
    EXPECT_EQ(conv.divisa, QStringLiteral("USD"));
    EXPECT_EQ(conv.giorno, d(2025, 5, 20));
    EXPECT_EQ(conv.cifre, 1);
    EXPECT_EQ(i.ControValoreL, D("2400"));
    // Every invoiceable value is 9 of 12 months of its amount in the company currency.
    EXPECT_EQ(i.ControValoreLFat, D("1800"));
    EXPECT_EQ(i.ControValoreNFat, D("1800"));
    EXPECT_EQ(i.ControValoreNNFat, D("1800"));

    VESK_CalcolaImportiRigoContratto(t, r, true, p);
    EXPECT_EQ(r._ImportoLordo, D("1200"));
    EXPECT_EQ(r._ImportoNetto, D("1200"));
    EXPECT_EQ(r._ControValNN, D("2400"));
    EXPECT_EQ(r._ControValoreNFat, D("1800"));
    EXPECT_EQ(r._ControValoreNNFat, D("1800"));
    EXPECT_TRUE(r.ImportoLordo.isZero());
    EXPECT_TRUE(r.ControValoreNNFat.isZero());
}

// A nonzero FlDaFatturare zeroes the invoiceable values. FlNoleggio 2 or 3 keeps them whole, but
// rigaConFatturabile then reports false. Net-net 90 is 100 less the 10% head discount.
TEST(ImportiRigo, ExcludedRowsAndWorkingDayRentalsHaveNoInvoiceableValue) {
    const struct {
        int daFatturare, noleggio;
        bool fatturabile;
    } cases[] = {{0, 0, true}, {0, 1, true}, {1, 0, false}, {0, 2, false}, {0, 3, false}};
    ParametriImporti p;
    const ContrattiT t = testaConSconti("10", "0", "0");
    for (const auto& c : cases) {
        ContrattiR r = rigaAnno("1", "100");
        r.FlDaFatturare = c.daFatturare;
        r.FlNoleggio = c.noleggio;
        VESK_CalcolaImportiRigoContratto(t, r, false, p);
        // Excluded rows have none; rentals by working days or daily price the whole amounts.
        const bool escluso = c.daFatturare != 0;
        EXPECT_EQ(r.ControValoreLFat, escluso ? Decimal() : D("100")) << c.daFatturare << c.noleggio;
        EXPECT_EQ(r.ControValoreNFat, escluso ? Decimal() : D("100"));
        EXPECT_EQ(r.ControValoreNNFat, escluso ? Decimal() : D("90"));
        EXPECT_EQ(c.fatturabile, rigaConFatturabile(r));

        // The save's recomputation stores the same form.
        const ContrattiR prima = r;
        ricalcolaImportiSalvataggio(t, r, p);
        EXPECT_EQ(r.ImportoNN, D("90"));
        EXPECT_EQ(r.ControValoreLFat, prima.ControValoreLFat);
        EXPECT_EQ(r.ControValoreNFat, prima.ControValoreNFat);
        EXPECT_EQ(r.ControValoreNNFat, prima.ControValoreNNFat);
    }
}

TEST(ImportiRigo, TheInvoiceableValuesAreTheSameBeforeAndAfterTheSave) {
    // 1200 over nine months with a 10 % head discount: 810 on screen and stored.
    ParametriImporti p;
    const ContrattiT t = testaConSconti("10", "0", "0");
    ContrattiR r = rigaAnno("1", "1200");
    r.DaData = d(2025, 4, 1);
    // 900 is 9/12 of the 1200 gross, and 810 is the same share of the 1080 net-net.
    VESK_CalcolaImportiRigoContratto(t, r, false, p);
    EXPECT_EQ(r.ControValoreNNFat, D("810"));
    EXPECT_EQ(r.ControValoreLFat, D("900"));
    ricalcolaImportiSalvataggio(t, r, p);
    EXPECT_EQ(r.ControValoreNNFat, D("810"));
    EXPECT_EQ(r.ControValoreLFat, D("900"));
}

// A period ending 31 January for a start of 1 June yields zero in both days and months, not a
// negative amount.
TEST(ImportiRigo, APeriodEndingBeforeItStartsHasNothingToInvoice) {
    for (int unita : {0, 1})
        EXPECT_TRUE(CalcolaFatturabile(12, 1, unita, 0, d(2025, 1, 31), d(2025, 6, 1), D("1200"))
                        .isZero())
            << unita;
}

// After the rows were computed the head's Sconto2 rises from 10 to 20, so the save must use the
// current head. Otherwise net-net would stay at 200 - 20 - 20 = 160, then 156.8 after 2%. The
// invoiceable values are 9/12 of 200 = 150 and of 137.2 = 102.9.
TEST(ImportiRigo, SaveRecomputesNetNetFromTheStoredNet) {
    ParametriImporti p;
    ContrattiT t = testaConSconti("10", "10", "2");
    ContrattiR r = rigaAnno("2", "100");
    r.DaData = d(2025, 4, 1);
    VESK_CalcolaImportiRigoContratto(t, r, false, p);
    t.Sconto2 = D("20"); // the head changed after the rows were computed
    ricalcolaImportiSalvataggio(t, r, p);
    // 200 - 20 - 40 = 140, then 2% on the running value.
    EXPECT_EQ(r.ImportoNN, D("137.2"));
    EXPECT_EQ(r.ControValoreNN, D("137.2"));
    EXPECT_EQ(r.ControValoreLFat, D("150"));    // 9 months of the gross
    EXPECT_EQ(r.ControValoreNNFat, D("102.9")); // 9 months of the net-net
}

// July 2024, with the 3rd as a holiday. Kind 1 counts calendar days to the cancellation or the
// end, and clears automatic renewal when cancelled. Kind 2 counts working days. Kind 3 sets the
// quantity to the days and the price to 310 / 31 = 10 a day. When the dates are out of order or
// missing, the row keeps 5 and 310.
TEST(Noleggio, FourKindsWithHolidays) {
    const GiorniNoleggio giorni({d(2024, 7, 3)});
    ContrattiT mensile;
    mensile.FlGi_Me_An = 1;
    const struct {
        const char* what;
        int kind;
        QDate da, a, disdetta;
        const char* quantita;
        const char* prezzo;
    } cases[] = {
        {"not a rental", 0, d(2024, 7, 1), d(2024, 7, 31), QDate(), "5", "310"},
        {"calendar days to the end", 1, d(2024, 7, 1), d(2024, 7, 31), QDate(), "31", "310"},
        {"calendar days to the cancellation", 1, d(2024, 7, 1), d(2024, 7, 31), d(2024, 7, 10),
         "10", "310"},
        // Monday 1 to Sunday 7 July, the 3rd a holiday: 1, 2, 4, 5.
        {"working days", 2, d(2024, 7, 1), d(2024, 7, 31), d(2024, 7, 7), "4", "310"},
        {"working days, not cancelled", 2, d(2024, 7, 1), d(2024, 7, 31), QDate(), "5", "310"},
        {"daily price", 3, d(2024, 7, 1), d(2024, 7, 31), d(2024, 7, 10), "10", "10"},
        // Without a cancellation date the row keeps its monthly quantity and price.
        {"daily price, not cancelled", 3, d(2024, 7, 1), d(2024, 7, 31), QDate(), "5", "310"},
        {"daily price, cancelled before the start", 3, d(2024, 7, 10), d(2024, 7, 31),
         d(2024, 7, 1), "5", "310"},
        // Faults mended: an end before the start or a missing date leaves the row alone.
        {"cancelled before the start", 1, d(2024, 7, 10), d(2024, 7, 31), d(2024, 7, 1), "5",
         "310"},
        {"no start", 1, QDate(), d(2024, 7, 31), QDate(), "5", "310"},
        {"working days, cancelled before", 2, d(2024, 7, 10), d(2024, 7, 31), d(2024, 7, 1), "5",
         "310"},
        {"daily price, period reversed", 3, d(2024, 7, 31), d(2024, 7, 1), QDate(), "5", "310"},
    };
    for (const auto& c : cases) {
        ContrattiR r;
        r.FlNoleggio = c.kind;
        r.FlRinnovoAutomatico = 1;
        r.DaData = c.da;
        r.AData = c.a;
        r.DataDisdNoleggio = c.disdetta;
        r.Quantita = D("5");
        r.Prezzo = D("310");
        calcolaQuantitaNoleggio(r, mensile, giorni);
        EXPECT_EQ(r.Quantita, D(c.quantita)) << c.what;
        EXPECT_EQ(r.Prezzo, D(c.prezzo)) << c.what;
        if (c.kind == 1 && c.disdetta.isValid()) {
            EXPECT_EQ(r.FlRinnovoAutomatico, 0) << c.what;
        }
    }
}

// The daily price is 1000 / 92 = 10.869…, rounded to 10.87, and FlNoleggioRic becomes 1. A later
// cancellation date then changes only the day count, because the price is not divided again. On an
// annual head (FlGi_Me_An 2) the price is left as it is.
TEST(Noleggio, DailyPriceOnceAndOnlyOnMonthlyContracts) {
    ContrattiT t;
    t.FlGi_Me_An = 1;
    ContrattiR r;
    r.FlNoleggio = 3;
    r.DaData = d(2024, 7, 1);
    r.AData = d(2024, 9, 30); // 92 days
    r.Quantita = D("1");
    r.Prezzo = D("1000");
    calcolaQuantitaNoleggio(r, t, GiorniNoleggio());
    EXPECT_EQ(r.Prezzo, D("1000")) << "no cancellation date: the period price stands";
    EXPECT_EQ(r.FlNoleggioRic, 0);
    r.DataDisdNoleggio = d(2024, 7, 20);
    calcolaQuantitaNoleggio(r, t, GiorniNoleggio());
    EXPECT_EQ(r.Quantita, D("20"));
    EXPECT_EQ(r.Prezzo, D("10.87"));
    EXPECT_EQ(r.FlNoleggioRic, 1);
    r.DataDisdNoleggio = d(2024, 7, 25);
    calcolaQuantitaNoleggio(r, t, GiorniNoleggio());
    EXPECT_EQ(r.Quantita, D("25"));
    EXPECT_EQ(r.Prezzo, D("10.87"));

    t.FlGi_Me_An = 2;
    ContrattiR annuale = r;
    annuale.FlNoleggioRic = 0;
    annuale.Prezzo = D("1000");
    calcolaQuantitaNoleggio(annuale, t, GiorniNoleggio());
    EXPECT_EQ(annuale.Prezzo, D("1000"));
    EXPECT_EQ(annuale.FlNoleggioRic, 0);
}

} // namespace
