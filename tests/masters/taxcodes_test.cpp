/*
 * Runs the Italian tax-code validators over fixed strings: VAT numbers, fiscal codes, and the CIN
 * letter and IBAN built from a bank, a branch and an account.
 */
#include "host/masters/taxcodes.h"

#include <gtest/gtest.h>

using namespace arv;

namespace {

struct Case {
    const char* text;
    bool valid;
};

TEST(TaxCodes, PartitaIva) {
    // Spaces around the number are accepted; a wrong check digit, ten or twelve digits, a letter,
    // all zeros and an empty string are not.
    const Case cases[] = {
        {"12345678903", true},  {"01234567897", true},  {" 01234567897 ", true},
        {"12345678901", false}, {"1234567890", false},  {"123456789012", false},
        {"1234567890A", false}, {"00000000000", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidPartitaIva(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(TaxCodes, CodiceFiscale) {
    const Case cases[] = {
        {"RSSMRA85T10A562S", true},  {"rssmra85t10a562s", true}, // case does not matter
        {"RSSMRA85T10A56NH", true},  // homonym code: a town digit replaced by its letter
        {"RSSMRA85T10A562T", false}, // wrong check letter
        {"RSSMRA85Z10A562S", false}, // Z is no month
        {"RSSMRA85T10A56", false},   {"01234567897", true}, // companies: the VAT number form
        {"01234567890", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidCodiceFiscale(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(TaxCodes, IbanAndCin) {
    // The CIN letter found here is the fifth character of the IBAN built next, and that IBAN must
    // also validate when written in groups of four.
    EXPECT_EQ(cinItaliano(QStringLiteral("05428"), QStringLiteral("11101"),
                          QStringLiteral("000000123456")),
              QLatin1Char('X'));
    EXPECT_EQ(ibanItaliano(QStringLiteral("05428"), QStringLiteral("11101"),
                           QStringLiteral("000000123456")),
              QStringLiteral("IT60X0542811101000000123456"));
    EXPECT_TRUE(isValidIban(QStringLiteral("IT60 X054 2811 1010 0000 0123 456")));
    EXPECT_FALSE(isValidIban(QStringLiteral("IT61X0542811101000000123456")));
    EXPECT_FALSE(isValidIban(QStringLiteral("IT60")));
}

} // namespace
