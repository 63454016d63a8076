/*
 * Table tests for the decimal helpers: KRound's two-step rounding, single-step and upward
 * rounding, comparison at a number of decimals, VAT computed on a net amount and split out of a
 * gross one, and chained percentage discounts. D parses a decimal from text and str prints it
 * back, so expected values are exact decimal strings without trailing zeros.
 */
#include "host/numeric.h"
#include "platform/error.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using arv::Decimal;
using arv::DecimalError;

Decimal D(const char* text) {
    return Decimal::fromString(QString::fromUtf8(text));
}

std::string str(const Decimal& d) {
    return d.toString().toStdString();
}

TEST(Numeric, KRoundRoundsTwice) {
    struct Row {
        const char* value;
        int decimals;
        const char* expected;
    };
    // The first step rounds to 6 decimals and the second to the requested count, halves away from
    // zero. For example, 1.4999996 becomes 1.500000 and then 2, while 1.4999994 becomes 1.499999
    // and then 1. With 8 decimals the result still has 6.
    const Row rows[] = {
        {"1.005", 2, "1.01"},
        {"-1.005", 2, "-1.01"},
        {"2.675", 2, "2.68"},
        {"1.0049999", 2, "1.01"}, // 1.005000 after the first step
        {"-1.0049999", 2, "-1.01"},
        {"1.0049994", 2, "1"},
        {"0.5", 0, "1"},
        {"-0.5", 0, "-1"},
        {"1.4999996", 0, "2"},
        {"1.4999994", 0, "1"},
        {"1.2345675", 6, "1.234568"},
        {"1.23456789", 8, "1.234568"}, // the first step has already dropped the 7th digit
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << " @" << r.decimals);
        EXPECT_EQ(str(arv::KRound(D(r.value), r.decimals)), r.expected);
    }
    // A negative number of decimals is refused with DecimalError.
    EXPECT_THROW(arv::KRound(D("1"), -1), DecimalError);
}

TEST(Numeric, SingleStepAndUpwardRounding) {
    // Arrotonda rounds once, so 1.0049999 gives 1 where KRound gives 1.01, and -2.5 goes away from
    // zero to -3. ArrotondaSup always rounds away from zero: 1.001 becomes 1.01 and -1.001 becomes
    // -1.01. An exact value is left as it is.
    EXPECT_EQ(str(arv::Arrotonda(D("1.0049999"), 2)), "1");
    EXPECT_EQ(str(arv::Arrotonda(D("-2.5"), 0)), "-3");
    EXPECT_EQ(str(arv::ArrotondaSup(D("1.001"), 2)), "1.01");
    EXPECT_EQ(str(arv::ArrotondaSup(D("-1.001"), 2)), "-1.01");
    EXPECT_EQ(str(arv::ArrotondaSup(D("1.01"), 2)), "1.01");
}

TEST(Numeric, CompDec) {
    struct Row {
        const char* a;
        const char* b;
        int decimals;
        int expected;
    };
    // With 2 decimals, both sides are rounded as by KRound before comparing. 1.001 and 1.004 both
    // give 1.00, so they are equal, while 1.0049999 gives 1.01, above 1.004, so the result is -1.
    // With -1 the values are compared unrounded.
    const Row rows[] = {
        {"1.001", "1.004", 2, 0}, {"1.001", "1.004", -1, -1}, {"1.004", "1.0049999", 2, -1},
        {"2", "1.9999999", 2, 0}, {"2", "1.9999999", -1, 1},  {"-1.005", "-1.01", 2, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.a << " vs " << r.b << " @" << r.decimals);
        EXPECT_EQ(arv::CompDec(D(r.a), D(r.b), r.decimals), r.expected);
    }
}

TEST(Numeric, Vat) {
    struct Row {
        const char* amount;
        const char* rate;
        const char* vat;
        const char* net; // of `amount` taken as gross
    };
    // CalcIva rounds amount times rate over 100: 100 at 22 gives 22. ScorporaIva takes the amount
    // as gross, so the net is amount over 1.22 rounded: 122 gives 100 and 100 gives 81.97. Net
    // plus VAT must equal the amount exactly, so for 100 the VAT is 18.03.
    const Row rows[] = {
        {"122", "22", "26.84", "100"},       {"100", "22", "22", "81.97"},
        {"-100", "22", "-22", "-81.97"},     {"10.05", "22", "2.21", "8.24"},
        {"4.5681818", "22", "1.01", "3.74"}, // VAT 1.004999996: two-step rounding
        {"0.01", "22", "0", "0.01"},         {"10", "0", "0", "10"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.amount << " @" << r.rate << "%");
        EXPECT_EQ(str(arv::CalcIva(D(r.amount), D(r.rate), 2)), r.vat);
        const arv::Scorporo s = arv::ScorporaIva(D(r.amount), D(r.rate), 2);
        EXPECT_EQ(str(s.imponibile), r.net);
        EXPECT_EQ(s.imponibile + s.iva, D(r.amount));
    }
    // A rate of -100 makes 1 + rate/100 zero and is refused.
    EXPECT_THROW(arv::ScorporaIva(D("10"), D("-100"), 2), DecimalError);
}

TEST(Numeric, DiscountChain) {
    struct Row {
        const char* value;
        std::vector<const char*> percentages;
        int sign;
        const char* expected;
    };
    // Each percentage applies in turn to the running value; sign -1 takes off and 1 adds. For
    // example, 100 less 10% is 90, and less 5% of 90 is 85.5. With sign 1 it goes 110, then 115.5.
    // An empty chain gives back the value.
    const Row rows[] = {
        {"100", {"10", "5"}, -1, "85.5"},
        {"100", {"10", "5"}, 1, "115.5"},
        {"-100", {"10"}, -1, "-90"},
        {"100", {}, -1, "100"},
        {"33.33", {"12.5", "3.33", "2"}, -1, "27.6287451825"},
        // Digits beyond the 12th round half away from zero at each step, never earlier.
        {"7.777777", {"33.333333", "3.7"}, -1, "4.993332858967"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.expected);
        std::vector<Decimal> p;
        for (const char* t : r.percentages) {
            p.push_back(D(t));
        }
        EXPECT_EQ(str(arv::applyDiscountChain(D(r.value), p, r.sign)), r.expected);
    }
    const Decimal ten[] = {Decimal(10)};
    // A sign of 0 is refused.
    EXPECT_THROW(arv::applyDiscountChain(Decimal(100), ten, 0), DecimalError);
}

} // namespace
