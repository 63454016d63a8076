/*
 * Turns QDate values into the host's Italian date texts and converts times of day between
 * hours.minutes decimals and minutes after midnight. DataToStringa builds every padded piece up
 * front, then picks and joins them by format, using nomeMese and the weekday table for the long
 * forms. minutiDaOra holds all the time checks, and controllaOra reuses it. oraDaMinuti goes the
 * other way with plain arithmetic.
 */
#include "host/dates.h"

#include "platform/error.h"

#include <array>

namespace arv {

namespace {

// Indexed by month - 1, which nomeMese does only after rejecting months outside 1..12.
constexpr std::array<const char*, 12> kMonths = {"gennaio",   "febbraio", "marzo",    "aprile",
                                                 "maggio",    "giugno",   "luglio",   "agosto",
                                                 "settembre", "ottobre",  "novembre", "dicembre"};

/// Indexed by QDate::dayOfWeek() - 1 (Monday first).
constexpr std::array<const char*, 7> kWeekdays = {"lunedì",  "martedì", "mercoledì", "giovedì",
                                                  "venerdì", "sabato",  "domenica"};

// Zero-pads to two digits: 5 gives "05", while 13 stays "13".
QString twoDigits(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

int GetAnno(const QDate& date) {
    return date.isValid() ? date.year() : 0;
}

QDate DataFineMese(const QDate& date) {
    if (!date.isValid()) {
        return {};
    }
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QString DataToStringa(const QDate& date, DateText format) {
    if (!date.isValid()) {
        return {};
    }
    const QString year = QString::number(date.year());
    const QString month = nomeMese(date.month());
    const QString dd = twoDigits(date.day());
    const QString mm = twoDigits(date.month());
    // Last two digits of the year: 2005 gives "05".
    const QString yy = twoDigits(date.year() % 100);
    // Padded to four digits, so a year such as 987 prints "0987". Wider years print in full.
    const QString yyyy = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    switch (format) {
    case DateText::Compact:
        return dd + mm + yyyy;
    case DateText::Iso8:
        return yyyy + mm + dd;
    case DateText::YearSlash:
        return yyyy + QLatin1Char('/') + mm + QLatin1Char('/') + dd;
    case DateText::Iso:
        return yyyy + QLatin1Char('-') + mm + QLatin1Char('-') + dd;
    case DateText::Compact6Y:
        return yy + mm + dd;
    case DateText::Compact6D:
        return dd + mm + yy;
    case DateText::ShortYear2:
        return twoDigits(date.day()) + QLatin1Char('/') + twoDigits(date.month()) +
               QLatin1Char('/') + twoDigits(date.year() % 100);
    case DateText::Long:
        // The day has no padding: 5 December 2026 gives "5 dicembre 2026".
        return QStringLiteral("%1 %2 %3").arg(date.day()).arg(month, year);
    case DateText::MonthYear:
        return month + QLatin1Char(' ') + year;
    case DateText::WeekdayLong:
        return QStringLiteral("%1 %2 %3 %4")
            .arg(QString::fromUtf8(kWeekdays[static_cast<std::size_t>(date.dayOfWeek() - 1)]))
            .arg(date.day())
            .arg(month, year);
    case DateText::ShortYear:
    case DateText::Short:
        break;
    }
    // Short, and any stored format number this version does not know.
    return twoDigits(date.day()) + QLatin1Char('/') + twoDigits(date.month()) + QLatin1Char('/') +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

// Casts without a range check. An unknown number such as 9 matches no case and falls through to
// the short form after the switch.
QString DataToStringa(const QDate& date, int format) {
    return DataToStringa(date, static_cast<DateText>(format));
}

QString nomeMese(int month) {
    if (month < 1 || month > 12) {
        return {};
    }
    return QString::fromLatin1(kMonths[static_cast<std::size_t>(month - 1)]);
}

int minutiDaOra(const Decimal& hm) {
    // Formatted before the checks so that each message quotes the value as it was given.
    const QString shown = hm.toItalian(2, false);
    if (hm.isNegative() || hm > Decimal(24))
        throw UserError(QStringLiteral("Indicare un'orario valido compreso tra 0  e 24"));
    // More than two decimals fails: 9.305 rounds to 9.31, which differs from the value.
    if (hm.rounded(2) != hm)
        throw UserError(QStringLiteral("Orario non valido: %1 (ore e minuti, come 9,30)").arg(shown));
    const long long hours = hm.truncated(0).toLongLong();
    // The decimal part times 100 gives the minutes. 9.30 gives 9 hours and 30 minutes, so 570.
    // 9.75 gives 75 and fails the check below.
    const long long minutes = ((hm - Decimal(hours)) * Decimal(100)).toLongLong();
    if (minutes > 59)
        throw UserError(QStringLiteral("Orario non valido: %1 (i minuti vanno da 00 a 59)").arg(shown));
    return static_cast<int>(hours * 60 + minutes);
}

// Inverse of minutiDaOra: 570 gives 9 + 30/100 = 9.30.
Decimal oraDaMinuti(int minutes) {
    return Decimal(minutes / 60) + Decimal(minutes % 60).divide(100, 2);
}

// The minutes are discarded; only the throw matters here.
void controllaOra(const Decimal& hm) {
    minutiDaOra(hm);
}

QString testoOra(const Decimal& hm) {
    return hm.toString(2);
}

} // namespace arv
