#pragma once

#include "host/dates.h"
#include "platform/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace arv {

/// Times of day are stored as hours.minutes decimals (9.30 is half past nine, see host/dates.h);
/// durations are decimal hours (1.5 is an hour and a half).

/// Whether a time of day typed as hours.minutes is one: 0 to 24.00, minutes below 60.
bool oraValida(const Decimal& hm);

/// Hours between two times of day, with the configured rounding (VESK_CfgModulo.FlArrotonda:
/// 1 = 15 minutes, 2 = 30, 3 = 60, other = exact). A start or end of 0 gives 0; an end before
/// the start shows "Attenzione ora fine, inferiore a ora inizio" and gives 0.
Decimal VESK_CalcoloDurataInterv(const Decimal& fine, const Decimal& inizio);
/// The same with an explicit rounding setting.
Decimal calcoloDurata(const Decimal& fine, const Decimal& inizio, int flArrotonda);
/// The date at the time of an hours.minutes value (seconds 0); 24.00 is the next midnight.
QDateTime VESK_CalcoloDataTime(const Decimal& hm, const QDate& date);
/// The time of a date-time as hours.minutes.
Decimal VESK_CalcoloOra(const QDateTime& dt);
QDate VESK_CalcoloData(const QDateTime& dt);
/// base + increment, as a time of day (past midnight it wraps: 23.30 + 1.00 = 0.30).
Decimal VESK_IncrementaOra(const Decimal& incremento, const Decimal& base);
/// With 0 hours the date unchanged; otherwise the date at the time plus that many hours.
QDateTime VESK_CalcoloDataScadenza(int ore, const Decimal& hm, const QDateTime& date);
int VESK_GiornoDelMese(const QDate& date);

/// Months touched from `earlier` to `later` (January-March = 3, March to March of the next
/// year = 12); at least 1.
int CalcolaMesi(const QDate& later, const QDate& earlier);
/// Units of a period: 0 days, 1 months, 2 years.
/// Last day of the first period starting on `start` (step = duration / periods, rounded).
QDate VESK_CalcolaScandenza(int unit, int periods, int duration, const QDate& start);
/// First day of the period that ends on `end`. Days: end - (step - 1). Years, and months in
/// steps of 12: the day after the same date that many years before, 1 March for a February end
/// (31/12/2024 gives 01/01/2024, 28/02/2025 gives 01/03/2024). Other month steps: the month-end
/// correction (31/12 with 3 months gives 01/10, 15/06 with 1 month gives 16/05).
QDate VESK_CalcolaInizio(int unit, int periods, int duration, const QDate& end);

} // namespace arv
