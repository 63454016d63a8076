/*
 * Tests the time and date helpers of orari, where a time is a Decimal with hours before the point
 * and minutes after it, so 9.30 is half past nine and 9.75 is not a valid time. Durations come
 * back in decimal hours, with the rounding chosen by the third argument. Period helpers work in
 * units of days, months or years, and the final test checks that a period's start and end agree in
 * both directions. The prompter is swapped in only where a warning is expected.
 */
#include "core/orari.h"
#include "host/kmessage.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace arv;

namespace {

// Builds a Decimal from text, so that case tables can hold exact values.
Decimal d(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// Durations are decimal hours: 9.00 to 10.20 is 80 minutes, so 1.333333333333 without rounding.
// Mode 1 turns 20 minutes into 0.5, mode 3 turns 61 minutes into 2, mode 2 turns 10 minutes into
// 0.5, and mode 9 gives the same result as mode 0. A start of 0 gives 0.
TEST(OrariTest, DurationsWithAndWithoutRounding) {
    ScriptedPrompter p;
    setCurrentPrompter(&p);
    const struct {
        const char* fine;
        const char* inizio;
        int arrotonda;
        const char* ore;
    } cases[] = {
        {"10.20", "9.00", 0, "1.333333333333"}, {"9.20", "9.00", 1, "0.5"},   {"10.00", "9.00", 1, "1"},
        {"10.01", "9.00", 3, "2"},              {"9.10", "9.00", 2, "0.5"},   {"12.00", "0", 1, "0"},
        {"12.00", "12.00", 1, "0"},             {"17.45", "8.30", 0, "9.25"}, {"9.50", "9.00", 9, "0.833333333333"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calcoloDurata(d(c.fine), d(c.inizio), c.arrotonda), d(c.ore)) << c.fine << "-" << c.inizio;
    EXPECT_TRUE(p.shown().isEmpty());
    // An end before the start returns an empty Decimal and shows a warning instead of a negative
    // duration.
    EXPECT_EQ(calcoloDurata(d("9.00"), d("10.00"), 0), Decimal());
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("Attenzione ora fine, inferiore a ora inizio")});
    setCurrentPrompter(nullptr);
}

TEST(OrariTest, TimesOfDayAreCheckedNotCrashed) {
    // 75 minutes, hour 25, a negative time and a third decimal each raise UserError, while 24.00
    // and 0 pass.
    for (const char* bad : {"9.75", "25.00", "-1", "9.305"})
        EXPECT_THROW(controllaOra(d(bad)), UserError) << bad;
    EXPECT_NO_THROW(controllaOra(d("24.00")));
    EXPECT_NO_THROW(controllaOra(d("0")));
    // Adding 1.00 to 23.30 wraps past midnight to 0.30, and 0.45 added to 9.30 carries the minutes
    // into 10.15.
    EXPECT_EQ(VESK_IncrementaOra(d("1.00"), d("23.30")), d("0.3"));
    EXPECT_EQ(VESK_IncrementaOra(d("0.45"), d("9.30")), d("10.15"));
    // Seconds are dropped: 14:35:20 becomes 14.35.
    EXPECT_EQ(VESK_CalcoloOra(QDateTime(QDate(2026, 3, 10), QTime(14, 35, 20))), d("14.35"));
    EXPECT_EQ(VESK_CalcoloDataTime(d("9.05"), QDate(2026, 3, 10)), QDateTime(QDate(2026, 3, 10), QTime(9, 5)));
    const QDateTime received(QDate(2026, 3, 10), QTime(11, 0));
    // 24 hours after 10 March 11:00, with 17.30 given, gives 11 March 17:30, while 0 hours returns
    // the receipt time unchanged.
    EXPECT_EQ(VESK_CalcoloDataScadenza(24, d("17.30"), received), QDateTime(QDate(2026, 3, 11), QTime(17, 30)));
    EXPECT_EQ(VESK_CalcoloDataScadenza(0, d("17.30"), received), received);
}

// CalcolaMesi counts a started month as a whole one: 1 January to 31 March is 3, 1 to 20 May is 1,
// 15 January to 14 February is 2, and 1 March to 1 March of the next year is 12.
TEST(OrariTest, MonthCounts) {
    const struct {
        QDate later, earlier;
        int months;
    } cases[] = {
        {{2026, 3, 31}, {2026, 1, 1}, 3},   {{2027, 2, 1}, {2026, 3, 1}, 12}, {{2027, 3, 1}, {2026, 3, 1}, 12},
        {{2026, 5, 20}, {2026, 5, 1}, 1},   {{2026, 12, 31}, {2026, 1, 1}, 12}, {{2027, 1, 14}, {2026, 1, 15}, 12},
        {{2026, 2, 14}, {2026, 1, 15}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcolaMesi(c.later, c.earlier), c.months) << c.earlier.toString().toStdString();
}

TEST(OrariTest, PeriodEndsAndStarts) {
    // unit 0 days, 1 months, 2 years
    EXPECT_EQ(VESK_CalcolaScandenza(1, 1, 1, QDate(2026, 1, 31)), QDate(2026, 2, 27));
    EXPECT_EQ(VESK_CalcolaScandenza(1, 1, 12, QDate(2026, 1, 1)), QDate(2026, 12, 31));
    EXPECT_EQ(VESK_CalcolaScandenza(1, 4, 12, QDate(2026, 1, 1)), QDate(2026, 3, 31));
    EXPECT_EQ(VESK_CalcolaScandenza(0, 0, 30, QDate(2026, 1, 1)), QDate(2026, 1, 30));
    EXPECT_EQ(VESK_CalcolaScandenza(2, 1, 1, QDate(2024, 2, 29)), QDate(2025, 2, 27));

    EXPECT_EQ(VESK_CalcolaInizio(1, 1, 1, QDate(2026, 3, 31)), QDate(2026, 3, 1));
    EXPECT_EQ(VESK_CalcolaInizio(1, 1, 1, QDate(2026, 4, 30)), QDate(2026, 4, 1));
    EXPECT_EQ(VESK_CalcolaInizio(1, 1, 1, QDate(2026, 6, 15)), QDate(2026, 5, 16));
    EXPECT_EQ(VESK_CalcolaInizio(1, 1, 12, QDate(2026, 2, 28)), QDate(2025, 3, 1));
    EXPECT_EQ(VESK_CalcolaInizio(1, 1, 12, QDate(2025, 2, 28)), QDate(2024, 3, 1));
    EXPECT_EQ(VESK_CalcolaInizio(1, 1, 3, QDate(2026, 12, 31)), QDate(2026, 10, 1));
    // A unit other than days, months or years raises UserError.
    EXPECT_THROW(VESK_CalcolaInizio(5, 1, 1, QDate(2026, 1, 1)), UserError);
}

// Each row pairs a period end with its expected start from VESK_CalcolaInizio. For days, years and
// whole-year month durations the row also checks the reverse, that VESK_CalcolaScandenza from that
// start lands on the same end.
TEST(OrariTest, APeriodStartsTheDayAfterThePreviousOneEnds) {
    // unit 0 days, 1 months, 2 years
    const struct {
        int unit, periods, duration;
        QDate end, start;
    } cases[] = {
        {1, 1, 12, QDate(2024, 12, 31), QDate(2024, 1, 1)},
        {1, 1, 12, QDate(2025, 2, 28), QDate(2024, 3, 1)},
        {1, 1, 12, QDate(2026, 2, 28), QDate(2025, 3, 1)},
        {1, 1, 1, QDate(2026, 6, 15), QDate(2026, 5, 16)},
        {1, 4, 12, QDate(2026, 12, 31), QDate(2026, 10, 1)},
        {1, 1, 1, QDate(2026, 4, 30), QDate(2026, 4, 1)},
        // A yearly contract ending in February starts on 1 March, not on the 4th.
        {2, 1, 1, QDate(2026, 2, 28), QDate(2025, 3, 1)},
        {2, 1, 1, QDate(2024, 12, 31), QDate(2024, 1, 1)},
        {2, 1, 1, QDate(2028, 2, 29), QDate(2027, 3, 1)},
        {1, 1, 24, QDate(2027, 2, 28), QDate(2025, 3, 1)},
        {1, 1, 24, QDate(2026, 12, 31), QDate(2025, 1, 1)},
        // A year ending early in the month: the day after, so that day is not billed twice.
        {1, 1, 12, QDate(2025, 1, 4), QDate(2024, 1, 5)},
        {1, 1, 12, QDate(2026, 6, 30), QDate(2025, 7, 1)},
        // Days: exactly the step, so the next period starts the day after.
        {0, 1, 30, QDate(2026, 5, 31), QDate(2026, 5, 2)},
        {0, 0, 30, QDate(2026, 1, 30), QDate(2026, 1, 1)},
        {0, 2, 15, QDate(2026, 1, 8), QDate(2026, 1, 1)}, // 15/2 rounds to 8 days
    };
    for (const auto& c : cases) {
        const QDate start = VESK_CalcolaInizio(c.unit, c.periods, c.duration, c.end);
        EXPECT_EQ(start, c.start) << c.unit << " " << c.periods << " " << c.duration << " "
                                  << c.end.toString(Qt::ISODate).toStdString();
        // The period found ends where it was asked to, for whole steps of years and days.
        if (c.unit != 1 || c.duration % 12 == 0)
            EXPECT_EQ(VESK_CalcolaScandenza(c.unit, c.periods, c.duration, start), c.end)
                << c.end.toString(Qt::ISODate).toStdString();
    }
}

} // namespace
