/*
 * Converts hours.minutes times of day to minutes with minutiDaOra and back with oraDaMinuti. On
 * that basis it computes durations with optional rounding, date-times, increments that wrap past
 * midnight and months counted between dates. The period functions share stepOf and addUnits:
 * VESK_CalcolaScandenza moves forward by the step and takes one day off. VESK_CalcolaInizio moves
 * back by the step and then adjusts the resulting day.
 */
#include "orari.h"

#include "configurazione.h"

#include "host/dates.h"
#include "host/kmessage.h"
#include "platform/error.h"

namespace arv {

namespace {

constexpr int kDay = 24 * 60;

// A periods value of 0 is treated as 1. Example: a duration of 12 with 4 periods gives a step of
// 3.
int stepOf(int periods, int duration) {
    const int p = periods == 0 ? 1 : periods;
    return static_cast<int>(Decimal(duration).divide(p, 0).toLongLong());
}

QDate addUnits(const QDate& d, int unit, int n) {
    switch (unit) {
    case 0:
        return d.addDays(n);
    case 1:
        return d.addMonths(n);
    case 2:
        return d.addYears(n);
    default:
        // A unit outside 0 to 2 throws.
        throw UserError(QStringLiteral("Unità di periodo non valida: %1").arg(unit));
    }
}

} // namespace

Decimal calcoloDurata(const Decimal& fine, const Decimal& inizio, int flArrotonda) {
    if (inizio.isZero() || fine.isZero())
        return Decimal();
    const int start = minutiDaOra(inizio);
    const int end = minutiDaOra(fine);
    if (end < start) {
        KMessage(QStringLiteral("Attenzione ora fine, inferiore a ora inizio"), MsgType::Warning);
        return Decimal();
    }
    int step = 0;
    switch (flArrotonda) {
    case 1:
        step = 15;
        break;
    case 2:
        step = 30;
        break;
    case 3:
        step = 60;
        break;
    default:
        break;
    }
    int span = end - start;
    // Without rounding the result is the exact minutes divided by 60.
    if (step == 0)
        return Decimal(span).divide(60);
    // Rounded up to the next multiple of the step; an exact multiple stays.
    span = ((span + step - 1) / step) * step;
    return Decimal(span).divide(60).roundedUp(2);
}

bool oraValida(const Decimal& hm) {
    if (hm < Decimal() || hm > Decimal(24))
        return false;
    // The value must be a whole number of hundredths. Example: 9.305 fails; 9.75 gives 975, and
    // its 75 minutes fail the check below 60. 24.00 passes.
    const Decimal centesimi = hm * Decimal(100);
    const qint64 c = centesimi.toLongLong();
    return Decimal(c) == centesimi && c % 100 < 60;
}

Decimal VESK_CalcoloDurataInterv(const Decimal& fine, const Decimal& inizio) {
    return calcoloDurata(fine, inizio, VESK_CfgModulo.FlArrotonda);
}

QDateTime VESK_CalcoloDataTime(const Decimal& hm, const QDate& date) {
    const int m = minutiDaOra(hm);
    return QDateTime(date, QTime(0, 0)).addSecs(static_cast<qint64>(m) * 60);
}

Decimal VESK_CalcoloOra(const QDateTime& dt) {
    return oraDaMinuti(dt.time().hour() * 60 + dt.time().minute());
}

QDate VESK_CalcoloData(const QDateTime& dt) {
    return dt.date();
}

Decimal VESK_IncrementaOra(const Decimal& incremento, const Decimal& base) {
    // Taking the remainder of kDay (1440 minutes) wraps the sum into a single day.
    return oraDaMinuti((minutiDaOra(base) + minutiDaOra(incremento)) % kDay);
}

QDateTime VESK_CalcoloDataScadenza(int ore, const Decimal& hm, const QDateTime& date) {
    if (ore == 0)
        return date;
    // Only the date part of `date` is used: the clock is set to hm, then the hours are added.
    // Example: 48 hours at 9.30 gives two days later at 9:30.
    return VESK_CalcoloDataTime(hm, date.date()).addSecs(static_cast<qint64>(ore) * 3600);
}

int VESK_GiornoDelMese(const QDate& date) {
    return date.day();
}

int CalcolaMesi(const QDate& later, const QDate& earlier) {
    const int y = later.year() - earlier.year();
    const int mA = later.month();
    const int mB = earlier.month();
    int count = 0;
    // Example: March to May of the same year gives 5-3+1 = 3. November 2024 to February 2025 gives
    // 2+13-11 = 4. The same month of the same year gives 0, which becomes 1.
    if (mA == mB)
        count = 12 * y;
    else if (mB < mA)
        count = (mA - mB + 1) + 12 * y;
    else
        count = (mA + 13 - mB) + 12 * (y - 1);
    return count == 0 ? 1 : count;
}

QDate VESK_CalcolaScandenza(int unit, int periods, int duration, const QDate& start) {
    // Example: months, 1 period, duration 3, start 01/01/2024: 01/04/2024 minus one day is
    // 31/03/2024.
    return addUnits(start, unit, stepOf(periods, duration)).addDays(-1);
}

QDate VESK_CalcolaInizio(int unit, int periods, int duration, const QDate& end) {
    const int step = stepOf(periods, duration);
    // A period in days is counted back exactly: the end and the step-1 days before it, so the
    // next period (VESK_CalcolaScandenza) starts the day after this one ends.
    if (unit == 0)
        return end.addDays(-(step - 1));
    // Whole years: the day after the same date that many years before (31/12 gives 01/01,
    // 04/01 gives 05/01), and a February end starts on 1 March, never on a 29 February the
    // period did not have. No month-end correction: going back whole years keeps the month.
    if (unit == 2 || step % 12 == 0) {
        QDate s = addUnits(end, unit, -step).addDays(1);
        if (end.month() == 2 && s.month() == 2 && s.day() == 29)
            s = s.addDays(1);
        return s;
    }
    // After moving back by the step, a month-end `end` adds days to reach the next month: 31 adds
    // 1, 30 adds 2, 29 adds 3, 28 adds 4.
    int c = 0;
    switch (end.day()) {
    case 31:
        c = 1;
        break;
    case 30:
        c = 2;
        break;
    case 29:
        c = 3;
        break;
    case 28:
        c = 4;
        break;
    default:
        break;
    }
    // Example: 31/12 back 3 months is 30/09 (Qt clamps to the month's end); adding 1 gives 01/10.
    QDate s = addUnits(end, unit, -step).addDays(c);
    if (end.month() == 2 && s.day() == end.day()) {
        s = s.addDays(1);
        if (s.month() == 2 && s.day() == 29)
            s = s.addDays(1);
    }
    // A start past the 4th moves on one day, for example 15/05 to 16/05. A start on the 2nd or 3rd
    // is set back to the 1st: 30/03/2025 back 1 month is 28/02, and adding 2 gives 02/03, which
    // becomes 01/03.
    if (s.day() > 4)
        s = s.addDays(1);
    if (s.day() == 2 || s.day() == 3)
        s = QDate(s.year(), s.month(), 1);
    return s;
}

} // namespace arv
