#pragma once

#include <QDate>
#include <QString>

namespace arv {

/// Year of a date; 0 for an invalid (empty) date.
int GetAnno(const QDate& date);

/// Last day of the date's month; an invalid date stays invalid.
QDate DataFineMese(const QDate& date);

/// Date text formats of DataToStringa.
enum class DateText {
    Short = 0,      ///< "13/12/2026"
    ShortYear2 = 1, ///< "13/12/26"
    Long = 2,       ///< "13 dicembre 2026"
    MonthYear = 3,  ///< "dicembre 2026"
    WeekdayLong = 4 ///< "domenica 13 dicembre 2026"
};

/// Italian text of a date in the given format; an invalid date gives an empty text.
QString DataToStringa(const QDate& date, DateText format = DateText::Short);

/// Italian month name, 1..12 ("gennaio"); empty outside the range.
QString nomeMese(int month);

} // namespace arv
