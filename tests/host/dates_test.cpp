/*
 * Checks the date helpers: the year of a date, the last day of its month across leap and century
 * years, the Italian text formats of a date, and month names by number. Each table test pairs an
 * input with its expected output and tags any failure with a trace of that input.
 */
#include "host/dates.h"

#include <gtest/gtest.h>

namespace {

using arv::DateText;

TEST(Dates, YearAndMonthEnd) {
    EXPECT_EQ(arv::GetAnno(QDate(2026, 12, 13)), 2026);
    // A null QDate gives year 0 instead of throwing.
    EXPECT_EQ(arv::GetAnno(QDate()), 0);

    struct Row {
        QDate date;
        QDate monthEnd;
    };
    // The rows cover the leap-year rules: 2024 is divisible by 4 and gives the 29th, 1900 is
    // divisible by 100 but not 400 and gives the 28th, and 2000 is divisible by 400 and gives the
    // 29th. A date already on the last day maps to itself.
    const Row rows[] = {
        {QDate(2024, 2, 10), QDate(2024, 2, 29)}, {QDate(2023, 2, 1), QDate(2023, 2, 28)},
        {QDate(1900, 2, 5), QDate(1900, 2, 28)},  {QDate(2000, 2, 5), QDate(2000, 2, 29)},
        {QDate(2026, 4, 15), QDate(2026, 4, 30)}, {QDate(2026, 12, 31), QDate(2026, 12, 31)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(arv::DataFineMese(r.date), r.monthEnd);
    }
    // A null date gives back an invalid date, not a month end.
    EXPECT_FALSE(arv::DataFineMese(QDate()).isValid());
}

TEST(Dates, Text) {
    struct Row {
        QDate date;
        DateText format;
        const char* expected;
    };
    // The row cast from 9 expects the same text as Short, so that value falls back to dd/MM/yyyy.
    // A null date gives an empty string in any format. Single-digit days and months are
    // zero-padded in numeric formats and not in Long.
    const Row rows[] = {
        {QDate(2026, 12, 13), DateText::Short, "13/12/2026"},
        {QDate(2026, 12, 13), DateText::ShortYear2, "13/12/26"},
        {QDate(2026, 12, 13), DateText::Long, "13 dicembre 2026"},
        {QDate(2026, 12, 13), DateText::MonthYear, "dicembre 2026"},
        {QDate(2026, 12, 13), DateText::WeekdayLong, "domenica 13 dicembre 2026"},
        {QDate(2005, 1, 5), DateText::Short, "05/01/2005"},
        {QDate(2005, 1, 5), DateText::ShortYear2, "05/01/05"},
        {QDate(2005, 1, 5), DateText::Long, "5 gennaio 2005"},
        {QDate(2026, 12, 16), DateText::WeekdayLong, "mercoledì 16 dicembre 2026"},
        {QDate(2026, 12, 13), static_cast<DateText>(9), "13/12/2026"},
        {QDate(2026, 3, 7), DateText::Compact, "07032026"},
        {QDate(2026, 3, 7), DateText::Iso8, "20260307"},
        {QDate(2026, 3, 7), DateText::YearSlash, "2026/03/07"},
        {QDate(2026, 3, 7), DateText::Iso, "2026-03-07"},
        {QDate(2026, 3, 7), DateText::Compact6Y, "260307"},
        {QDate(2026, 3, 7), DateText::Compact6D, "070326"},
        {QDate(2026, 3, 7), DateText::ShortYear, "07/03/2026"},
        {QDate(), DateText::Long, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.expected);
        // fromUtf8 keeps the accented weekday in the expected text intact for the comparison.
        EXPECT_EQ(arv::DataToStringa(r.date, r.format), QString::fromUtf8(r.expected));
    }
}

TEST(Dates, MonthNames) {
    EXPECT_EQ(arv::nomeMese(1), QStringLiteral("gennaio"));
    EXPECT_EQ(arv::nomeMese(12), QStringLiteral("dicembre"));
    // Month numbers outside 1 to 12 give an empty string, not an error.
    EXPECT_TRUE(arv::nomeMese(0).isEmpty());
    EXPECT_TRUE(arv::nomeMese(13).isEmpty());
}

} // namespace
