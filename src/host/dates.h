#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QString>

namespace arv {

/// Year of a date; 0 for an invalid (empty) date.
int GetAnno(const QDate& date);

/// Last day of the date's month; an invalid date stays invalid.
QDate DataFineMese(const QDate& date);

/// Date text formats of DataToStringa, numbered as the host numbers them.
enum class DateText {
    Compact = 0,    ///< "13122026"
    Iso8 = 1,       ///< "20261213"
    YearSlash = 2,  ///< "2026/12/13"
    Iso = 3,        ///< "2026-12-13"
    Compact6Y = 4,  ///< "261213"
    Compact6D = 5,  ///< "131226"
    ShortYear2 = 6, ///< "13/12/26"
    ShortYear = 7,  ///< "13/12/2026" (three year letters still print the whole year)
    Short = 8,      ///< "13/12/2026", the host's usual date text
    Long = 20,      ///< "13 dicembre 2026"
    MonthYear = 21, ///< "dicembre 2026"
    WeekdayLong = 22 ///< "domenica 13 dicembre 2026"
};

/// Italian text of a date in the given format; an invalid date gives an empty text and a
/// format number this version does not know gives the short form.
QString DataToStringa(const QDate& date, DateText format = DateText::Short);
/// The same with the host's format number as stored in settings and reports.
QString DataToStringa(const QDate& date, int format);

/// Italian month name, 1..12 ("gennaio"); empty outside the range.
QString nomeMese(int month);

/// Times of day are stored as hours.minutes decimals: 9.30 is half past nine.
/// Minutes after midnight of an hours.minutes value. Throws UserError with a clear text for a
/// negative value, hours above 24, minutes above 59, or more than two decimals of minutes.
int minutiDaOra(const Decimal& hm);
/// The hours.minutes value of minutes after midnight (0..1440).
Decimal oraDaMinuti(int minutes);
/// Checks a typed time of day; throws UserError with the message the windows show.
void controllaOra(const Decimal& hm);

/// The text of an hours.minutes value as the windows show it ("9.30", "14.05").
QString testoOra(const Decimal& hm);

} // namespace arv
