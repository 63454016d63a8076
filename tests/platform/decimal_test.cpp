/*
 * Checks the fixed-point Decimal type: parsing of C-locale and Italian text, formatting, rounding,
 * arithmetic and its overflow, division, and conversion from double and QVariant. Values keep at
 * most 12 fractional digits, and when digits are dropped the expected results round half away from
 * zero unless a method states another rule. Every table-driven test runs its rows under
 * SCOPED_TRACE, so a failing row names its input. Results are compared as toString() text, where
 * "nullopt" marks text that parse() refused. Failures surface as DecimalError, whose text()
 * carries the Italian message.
 */
#include "platform/decimal.h"
#include "platform/error.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

using arv::Decimal;
using arv::DecimalError;

// fromString throws DecimalError on text it refuses (see FromStringNamesTheText), so every literal
// in these tables must be C-locale text.
Decimal D(const char* text) {
    return Decimal::fromString(QString::fromUtf8(text));
}

// Comparing toString() text keeps the failure output readable and makes equality depend on the
// canonical form, which has no trailing zeros.
std::string str(const Decimal& d) {
    return d.toString().toStdString();
}

// An empty optional becomes "nullopt", the marker the parse tables use for refused text.
std::string str(const std::optional<Decimal>& d) {
    return d ? str(*d) : std::string("nullopt");
}

// The largest value accepted: ParseCLocale refuses one more unit in the 12th place, and also a
// 13th digit 5, which would round the value past this bound.
constexpr const char* kMax = "170141183460469231731687303.715884105727";

struct TextCase {
    const char* text;
    // Holding the expected result as text lets a single table cover both accepted and refused
    // input.
    const char* expected; // toString() of the result, or "nullopt"
};

// C-locale rules: surrounding whitespace is trimmed, one optional sign, '.' as the only separator,
// and leading zeros allowed; exponents, grouping, hex, words and non-ASCII digits are refused. For
// example, 0.0000000000015 has 13 fractional digits, and its 13th digit, 5, raises the 12th from 1
// to 2; 0.9999999999995 carries all the way into the integer part, giving 1.
TEST(Decimal, ParseCLocale) {
    const TextCase cases[] = {
        {"0", "0"},
        {"-0", "0"},
        {"+1.5", "1.5"},
        {" \t12.50 ", "12.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"-1234.5", "-1234.5"},
        {"007", "7"},
        // Beyond 12 fractional digits: half away from zero on the first dropped digit.
        {"0.0000000000015", "0.000000000002"},
        {"-0.0000000000015", "-0.000000000002"},
        {"0.00000000000149999", "0.000000000001"},
        {"0.9999999999995", "1"},
        {"-0.0000000000004", "0"},
        {kMax, kMax},
        {"-170141183460469231731687303.715884105727", "-170141183460469231731687303.715884105727"},
        {"170141183460469231731687303.715884105728", "nullopt"},
        {"170141183460469231731687303.7158841057275", "nullopt"},
        {"1000000000000000000000000000", "nullopt"},
        {"", "nullopt"},
        {"   ", "nullopt"},
        {"-", "nullopt"},
        {".", "nullopt"},
        {"-.", "nullopt"},
        {"1.2.3", "nullopt"},
        {"1,5", "nullopt"},
        {"1e5", "nullopt"},
        {"1.5E-3", "nullopt"},
        {"12a", "nullopt"},
        {"- 1", "nullopt"},
        {"--1", "nullopt"},
        {"1 000", "nullopt"},
        {"0x10", "nullopt"},
        {"inf", "nullopt"},
        {"\u0663", "nullopt"}, // Arabic-Indic three: a digit to Unicode, not to us
    };
    // -0.0000000000004 rounds to zero and prints as "0", so no negative zero survives parsing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(str(Decimal::parse(QString::fromUtf8(c.text))), c.expected);
    }
}

// Italian rules: ',' is the decimal mark and '.' only groups thousands. The first group holds one
// to three digits and each later group exactly three, so "1.2345", "1234.567", ".234" and a
// trailing '.' are refused; a C-style decimal such as "1,234.5" is refused as well.
TEST(Decimal, ParseItalian) {
    const TextCase cases[] = {
        {"1234,5", "1234.5"},
        {"1.234,5", "1234.5"},
        {"-1.234.567,891", "-1234567.891"},
        {"-0,5", "-0.5"},
        {",5", "0.5"},
        {"12", "12"},
        {"1.000", "1000"},
        {" 999.999,99 ", "999999.99"},
        {"1.23,4", "nullopt"},
        {"1.2345", "nullopt"},
        {"1..234", "nullopt"},
        {"1.234.", "nullopt"},
        {".234", "nullopt"},
        {"1234.567", "nullopt"},
        {"0.500", "nullopt"}, // a C-locale 0.5 typed by mistake, not 500
        {"1,234.5", "nullopt"},
        {"1,2,3", "nullopt"},
        {",", "nullopt"},
        {"", "nullopt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(str(Decimal::parseItalian(QString::fromUtf8(c.text))), c.expected);
    }
}

// The message quotes the refused text so the user sees what was typed.
TEST(Decimal, FromStringNamesTheText) {
    try {
        Decimal::fromString(u"12,5");
        FAIL() << "no exception";
    } catch (const DecimalError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Valore numerico non valido: 12,5"));
    }
}

// Each row checks fixed places in C form, in Italian form with grouping, and with grouping turned
// off (the false argument). Rounding goes half away from zero: 999.995 at 2 places carries to
// 1000.00, -0.005 becomes -0.01, and -0.004 becomes 0.00 with no sign. Places beyond 12 pad with
// zeros. kMax at 0 places prints 170141183460469231731687304, although rounded(0) of the same
// value throws in OverflowThrows.
TEST(Decimal, Format) {
    struct Row {
        const char* value;
        int places;
        const char* c;
        const char* italian;
        const char* italianPlain;
    };
    const Row rows[] = {
        {"1234567.891", 2, "1234567.89", "1.234.567,89", "1234567,89"},
        {"-0.004", 2, "0.00", "0,00", "0,00"},
        {"-0.005", 2, "-0.01", "-0,01", "-0,01"},
        {"999.995", 2, "1000.00", "1.000,00", "1000,00"},
        {"-1234.5", 0, "-1235", "-1.235", "-1235"},
        {"123456", 1, "123456.0", "123.456,0", "123456,0"},
        {"0", 0, "0", "0", "0"},
        {"1.5", 14, "1.50000000000000", "1,50000000000000", "1,50000000000000"},
        {kMax, 0, "170141183460469231731687304", "170.141.183.460.469.231.731.687.304",
         "170141183460469231731687304"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value);
        const Decimal d = D(r.value);
        EXPECT_EQ(d.toString(r.places).toStdString(), r.c);
        EXPECT_EQ(d.toItalian(r.places).toStdString(), r.italian);
        EXPECT_EQ(d.toItalian(r.places, false).toStdString(), r.italianPlain);
    }
    // Without a place count, trailing fractional zeros are dropped and negative zero prints as
    // "0"; a negative place count throws.
    EXPECT_EQ(str(D("1.500")), "1.5");
    EXPECT_EQ(str(D("-3.000")), "-3");
    EXPECT_EQ(str(D("0.000001")), "0.000001");
    EXPECT_EQ(str(-Decimal()), "0");
    EXPECT_THROW(D("1").toString(-1), DecimalError);
}

// rounded() goes half away from zero; roundedUp() moves away from zero whenever any dropped digit
// is nonzero (1.001 gives 1.01, and -0.4 at 0 places gives -1); truncated() moves toward zero. At
// 12 or more places each of them leaves a 12-digit value as it is.
TEST(Decimal, Rounding) {
    struct Row {
        const char* value;
        int places;
        const char* rounded;
        const char* up;
        const char* truncated;
    };
    const Row rows[] = {
        {"1.005", 2, "1.01", "1.01", "1"},
        {"-1.005", 2, "-1.01", "-1.01", "-1"},
        {"1.001", 2, "1", "1.01", "1"},
        {"-1.001", 2, "-1", "-1.01", "-1"},
        {"1.0049999", 2, "1", "1.01", "1"},
        {"2.5", 0, "3", "3", "2"},
        {"-2.5", 0, "-3", "-3", "-2"},
        {"-0.4", 0, "0", "-1", "0"},
        {"0.000000000001", 12, "0.000000000001", "0.000000000001", "0.000000000001"},
        {"0.000000000001", 20, "0.000000000001", "0.000000000001", "0.000000000001"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << " @" << r.places);
        const Decimal d = D(r.value);
        EXPECT_EQ(str(d.rounded(r.places)), r.rounded);
        EXPECT_EQ(str(d.roundedUp(r.places)), r.up);
        EXPECT_EQ(str(d.truncated(r.places)), r.truncated);
    }
    EXPECT_THROW(D("1.5").rounded(-1), DecimalError);
    EXPECT_THROW(D("1.5").truncated(-1), DecimalError);
}

TEST(Decimal, Multiplication) {
    struct Row {
        const char* a;
        const char* b;
        const char* product;
    };
    // Each product is checked in both operand orders. Exact products that fit 12 fractional digits
    // come back unchanged, such as 999999999998990000.00000001. Longer ones are cut at the 12th
    // digit: 0.000001 × 0.0000005 is 5e-13, and it rounds up to 0.000000000001.
    const Row rows[] = {
        {"1000000000000", "1000000000000", "1000000000000000000000000"},
        {"999999999999.99", "999999.999999", "999999999998990000.00000001"},
        {"123456789012345.123456789012", "1000.5", "123518517406851296.018517406506"},
        {"-98765432.123456789012", "0.000000123457", "-12.193283953666"},
        {"-2.5", "4", "-10"},
        {"-2.5", "-4", "10"},
        // The 13th digit rounds half away from zero, on both the small and the split path.
        {"0.000001", "0.0000005", "0.000000000001"},
        {"-0.000001", "0.0000005", "-0.000000000001"},
        {"0.000001", "0.0000004999", "0"},
        {"20000000.000000000001", "0.5", "10000000.000000000001"},
        {"-20000000.000000000001", "0.5", "-10000000.000000000001"},
        {"10000000000000", "10000000000000", "100000000000000000000000000"},
        {kMax, "1", kMax},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.a << " * " << r.b);
        EXPECT_EQ(str(D(r.a) * D(r.b)), r.product);
        EXPECT_EQ(str(D(r.b) * D(r.a)), r.product);
    }
}

// 1e14 × 1e13 = 1e27 passes kMax, about 1.7e26, and throws, while 1e13 × 1e13 = 1e26 fits in the
// Multiplication table. Adding or subtracting a single unit in the 12th place beyond either bound
// throws. Rounding kMax to an integer also throws, because its fraction .7158… would carry past
// the bound.
TEST(Decimal, OverflowThrows) {
    const Decimal max = D(kMax);
    const Decimal tiny = D("0.000000000001");
    EXPECT_THROW(D("100000000000000") * D("10000000000000"), DecimalError);
    EXPECT_THROW(D("-100000000000000") * D("10000000000000"), DecimalError);
    EXPECT_THROW(max * 2, DecimalError);
    EXPECT_THROW(max + tiny, DecimalError);
    EXPECT_THROW(-max - tiny, DecimalError);
    EXPECT_THROW(-max + -tiny, DecimalError);
    EXPECT_THROW(-max - max, DecimalError);
    EXPECT_THROW(max.rounded(0), DecimalError);
    // The most negative raw value has no positive counterpart, so negating it throws instead of
    // wrapping.
    EXPECT_THROW(-Decimal::fromRaw(std::numeric_limits<arv::int128>::min()), DecimalError);
    // 1e21 / 0.000001 = 1e27 exceeds the bound, while 1e20 / 0.000001 = 1e26 succeeds in the
    // Division table.
    EXPECT_THROW(D("1000000000000000000000").divide(D("0.000001")), DecimalError);
    // toLongLong() throws when the value lies outside the range of long long (1e19 is above about
    // 9.22e18), and it truncates toward zero, so -12.9 gives -12.
    EXPECT_THROW(D("10000000000000000000").toLongLong(), DecimalError);
    EXPECT_EQ(D("-12.9").toLongLong(), -12);
}

TEST(Decimal, Division) {
    struct Row {
        const char* a;
        const char* b;
        int places;
        const char* quotient;
    };
    const Row rows[] = {
        {"1", "3", 2, "0.33"},
        {"2", "3", 2, "0.67"},
        {"-2", "3", 2, "-0.67"},
        {"2", "-3", 2, "-0.67"},
        {"-2", "-3", 2, "0.67"},
        {"1", "8", 2, "0.13"},
        {"-1", "8", 2, "-0.13"},
        {"10", "4", 0, "3"},
        {"-10", "4", 0, "-3"},
        {"2", "3", 12, "0.666666666667"},
        {"2", "3", 15, "0.666666666667"},
        {"1234.5678", "100", 12, "12.345678"},
        {"170141183460469231731687303", "7", 12, "24305883351495604533098186.142857142857"},
        {"170141183460469231731687303", "100000000000000000000000000", 12, "1.701411834605"},
        {"150000000000000000000000000", "100000000000000000000000000", 12, "1.5"},
        {kMax, kMax, 12, "1"},
        {kMax, "0.000000000001", 0, "nullopt"},
        {"100000000000000000000", "0.000001", 0, "100000000000000000000000000"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.a << " / " << r.b << " @" << r.places);
        if (std::string(r.quotient) == "nullopt") {
            EXPECT_THROW(D(r.a).divide(D(r.b), r.places), DecimalError);
        } else {
            EXPECT_EQ(str(D(r.a).divide(D(r.b), r.places)), r.quotient);
        }
    }
    // divide() is called here without a place count, and a zero divisor throws with its own
    // message.
    try {
        D("1").divide(Decimal());
        FAIL() << "no exception";
    } catch (const DecimalError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Divisione per zero"));
    }
}

// With no digit count, fromDouble keeps 12 fractional digits, rounding half away from zero: 5e-13
// becomes 0.000000000001 and 4e-13 becomes 0. The nearest double to -2.675 still comes back as
// -2.675. Magnitudes beyond kMax, NaN and infinities throw, and -0.0 gives 0.
TEST(Decimal, FromDouble) {
    struct Row {
        double value;
        const char* expected;
    };
    const Row rows[] = {
        {0.1 + 0.2, "0.3"}, // 0.30000000000000004 keeps 12 digits
        {1.1, "1.1"},
        {-2.675, "-2.675"},
        {1e-07, "0.0000001"},
        {5e-13, "0.000000000001"},
        {4e-13, "0"},
        {1e20, "100000000000000000000"},
        {123456789.123, "123456789.123"},
        {-0.0, "0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.expected);
        EXPECT_EQ(str(Decimal::fromDouble(r.value)), r.expected);
    }
    EXPECT_THROW(Decimal::fromDouble(1e30), DecimalError);
    EXPECT_THROW(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()), DecimalError);
    EXPECT_THROW(Decimal::fromDouble(-std::numeric_limits<double>::infinity()), DecimalError);
    EXPECT_DOUBLE_EQ(D("-1234.5678").toDouble(), -1234.5678);
}

// The second argument rounds to that many significant digits, whatever the magnitude:
// 12345678901234567.0 at 15 digits gives 12345678901234600, and 2.0/3.0 at 4 digits gives 0.6667.
// The sums built in the loops carry binary error that 15 digits remove.
TEST(Decimal, FromDoubleToSignificantDigitsGivesBackTheDecimalTheDoubleStoodFor) {
    struct Row {
        double value;
        const char* expected;
    };
    // Sums of a few doubles carry binary noise in the 16th-17th digit; 15 digits remove it.
    double tenths = 0;
    for (int i = 0; i < 10; ++i)
        tenths += 0.1;
    double cents = 0;
    for (int i = 0; i < 777; ++i)
        cents += 0.01;
    const Row rows[] = {
        {0.1 + 0.2, "0.3"},
        {tenths, "1"},
        {cents, "7.77"},
        {9999999999999.99, "9999999999999.99"},
        {-999999999.999999, "-999999999.999999"},
        {123456789.123456, "123456789.123456"},
        {0.000001, "0.000001"},
        {-1e-06, "-0.000001"},
        {1e15, "1000000000000000"},
        {12345678901234567.0, "12345678901234600"},
        {0.0, "0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.expected);
        EXPECT_EQ(str(Decimal::fromDouble(r.value, 15)), r.expected);
    }
    EXPECT_EQ(str(Decimal::fromDouble(2.0 / 3.0, 4)), "0.6667");
    EXPECT_THROW(Decimal::fromDouble(std::numeric_limits<double>::infinity(), 15), DecimalError);
}

// Leading and trailing zeros are not counted: "0" and "-0.1" have no integer digits, and "-12.50"
// has one fractional digit.
TEST(Decimal, DigitCounts) {
    struct Row {
        const char* text;
        int integer;
        int fractional;
    };
    const Row rows[] = {{"0", 0, 0},           {"0.000001", 0, 6},         {"-12.50", 2, 1},
                        {"1000", 4, 0},        {"9999999999999.99", 13, 2}, {"-0.1", 0, 1},
                        {"0.000000000001", 0, 12}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(D(r.text).integerDigits(), r.integer);
        EXPECT_EQ(D(r.text).fractionalDigits(), r.fractional);
    }
}

// A null QVariant of any type reads as 0, which covers SQL NULLs. Integers come back exactly,
// including the full unsigned 64-bit range. A float 0.1f yields 0.1, not its binary expansion.
// Strings are trimmed and byte arrays are parsed as text. A Decimal carried through toVariant()
// keeps all 30 of its digits.
TEST(Decimal, FromVariant) {
    struct Row {
        QVariant value;
        const char* expected;
    };
    const Row rows[] = {
        {QVariant(), "0"},
        {QVariant(QMetaType::fromType<QString>()), "0"}, // SQL NULL of a text column
        {QVariant(QMetaType::fromType<double>()), "0"},
        {QVariant(-5), "-5"},
        {QVariant(std::numeric_limits<qlonglong>::min()), "-9223372036854775808"},
        {QVariant(std::numeric_limits<qulonglong>::max()), "18446744073709551615"},
        {QVariant(1.1), "1.1"},
        {QVariant(0.1f), "0.1"},
        {QVariant(QStringLiteral(" 12.50 ")), "12.5"},
        {QVariant(QByteArray("3.25")), "3.25"},
        {QVariant::fromValue(D("-7.125")), "-7.125"},
        {D("123456789012345678.000000000001").toVariant(), "123456789012345678.000000000001"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.expected);
        EXPECT_EQ(str(Decimal::fromVariant(r.value)), r.expected);
    }
    // Text in a variant that cannot be parsed throws with the same message that fromString gives.
    try {
        Decimal::fromVariant(QStringLiteral("abc"));
        FAIL() << "no exception";
    } catch (const DecimalError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Valore numerico non valido: abc"));
    }
}

} // namespace
