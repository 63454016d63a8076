/*
 * Checks the print formatters and pins each case's exact output. formatNumber takes Excel-like
 * patterns with positive, negative and zero sections; formatDate takes d/m/y/h/n/s letters or a
 * number for a host date kind; formatValue picks by the value's type, reading text as a number or
 * an ISO date when it parses as one. The output uses Italian separators and month and day names
 * even under another default locale.
 */
#include "host/dates.h"
#include "host/print/formato.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace arv;

namespace {

// The value stays text so Decimal::fromString gets exact digits, with no double rounding on the
// way.
struct NumberCase {
    const char* value;
    const char* pattern;
    const char* expected;
};

TEST(FormatoNumero, PatternsOfThePrints) {
    // Sections run positive;negative;zero. The empty negative section falls back to the positive
    // one with a minus sign. Rounding goes first to 6 places, then half away from zero: 1.0049999
    // becomes 1.005000 and then 1,01. A result of 0,00, as for -0.004, takes the zero section "#"
    // and prints nothing.
    const NumberCase cases[] = {
        // Zero section "#": zero and what rounds to zero print nothing.
        {"1234.5", "#,##0.00;;#", "1.234,50"},
        {"0", "#,##0.00;;#", ""},
        {"0.004", "#,##0.00;;#", ""},
        {"-0.004", "#,##0.00;;#", ""},
        {"-1234.5", "#,##0.00;;#", "-1.234,50"},
        {"1234567.891", "#,##0.00;;#", "1.234.567,89"},
        // Rounding is KRound's: half away from zero, via 6 places.
        {"0.005", "#,##0.00", "0,01"},
        {"-0.005", "#,##0.00", "-0,01"},
        {"1.0049999", "0.00", "1,01"},
        {"749.445", "#,##0.00", "749,45"},
        {"1234.5678", "#,##0.000", "1.234,568"},
        {"12", "0.00", "12,00"},
        {"1234", "0.00", "1234,00"},
        // "#,###.00": no leading zero, decimals always.
        {"0", "#,###.00", ",00"},
        {"0.5", "#,###.00", ",50"},
        {"800", "#,###.00", "800,00"},
        {"1500", "#,###.", "1.500"},
        // Optional decimals.
        {"2", "#,##0.###;;#", "2"},
        {"2.5", "#,##0.###;;#", "2,5"},
        {"8.4", "#,##0.00###", "8,40"},
        {"8.40125", "#,##0.00###", "8,40125"},
        // An explicit negative section and literal text.
        {"-5", "#,##0.00;(#,##0.00)", "(5,00)"},
        {"5", "\"EUR \"#,##0.00", "EUR 5,00"},
        {"10", "0.00\" %\"", "10,00 %"},
        {"0", "0", "0"},
        {"0", "#", ""},
        // No pattern: the plain Italian text.
        {"1234.5", "", "1234,5"},
    };
    // The failure message names the value and the pattern, since the table has no case names.
    for (const NumberCase& c : cases) {
        EXPECT_EQ(formatNumber(Decimal::fromString(QString::fromLatin1(c.value)),
                               QString::fromLatin1(c.pattern)),
                  QString::fromUtf8(c.expected))
            << c.value << " with " << c.pattern;
    }
}

TEST(FormatoNumero, ItalianWhateverTheSystemLocale) {
    // The default locale is restored at the end. The checks use EXPECT, not ASSERT, so that
    // restore is always reached.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(formatNumber(Decimal::fromString(u"1234.5"), QStringLiteral("#,##0.00")),
              QStringLiteral("1.234,50"));
    EXPECT_EQ(formatDate(QDate(2026, 3, 5), QStringLiteral("dd mmmm yyyy")),
              QStringLiteral("05 marzo 2026"));
    QLocale::setDefault(before);
}

TEST(FormatoData, Patterns) {
    // Every part has a single digit, so the padding of dd, mm, hh and ss is visible.
    const QDateTime t(QDate(2026, 3, 5), QTime(9, 7, 4));
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2026"},
        {"d/m/yy", "5/3/26"},
        {"", "05/03/2026"},
        {"hh:mm", "09:07"},
        {"hh:nn:ss", "09:07:04"},
        {"dd/mm/yyyy hh:mm", "05/03/2026 09:07"},
        {"dddd d mmmm", "giovedì 5 marzo"},
        {"mmm yyyy", "mar 2026"},
    };
    // After hours, "mm" is read as minutes (09:07); among dates it is the month (03). "nn" also
    // gives minutes.
    for (const auto& c : cases)
        EXPECT_EQ(formatDate(t, QString::fromLatin1(c.pattern)), QString::fromUtf8(c.expected))
            << c.pattern;
    // An invalid date formats as empty. A pattern that is a number returns the host's
    // DataToStringa text for that kind.
    EXPECT_EQ(formatDate(QDate(), QStringLiteral("dd/mm/yyyy")), QString());
    // A number is the host's date text of that kind.
    for (int kind : {0, 3, 6, 8})
        EXPECT_EQ(formatDate(t.date(), QString::number(kind)), DataToStringa(t.date(), kind));
}

TEST(FormatoValore, ByTheValuesType) {
    // The int 0 goes through the zero section and prints nothing.
    EXPECT_EQ(formatValue(QVariant(0), QStringLiteral("#,##0.00;;#")), QString());
    EXPECT_EQ(formatValue(QVariant(12.5), QStringLiteral("#,##0.00")), QStringLiteral("12,50"));
    EXPECT_EQ(formatValue(QVariant::fromValue(Decimal::fromString(u"3")), QStringLiteral("0.00")),
              QStringLiteral("3,00"));
    // Numbers and dates read as text (PostgreSQL NUMERIC, SQLite dates).
    EXPECT_EQ(formatValue(QStringLiteral("1500.000000"), QStringLiteral("#,##0.00")),
              QStringLiteral("1.500,00"));
    // Text in ISO date form is read as a date, as a backend may return dates as text.
    EXPECT_EQ(formatValue(QStringLiteral("2026-01-31"), QStringLiteral("dd/mm/yyyy")),
              QStringLiteral("31/01/2026"));
    // Text that is neither a number nor a date is returned unchanged, whatever the pattern.
    EXPECT_EQ(formatValue(QStringLiteral("CL/000001"), QStringLiteral("#,##0.00")),
              QStringLiteral("CL/000001"));
    // A null variant prints as empty.
    EXPECT_EQ(formatValue(QVariant(), QStringLiteral("#,##0.00")), QString());
}

} // namespace
