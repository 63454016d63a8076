#pragma once

#include "core/definizioni.h"

#include "platform/db.h"

#include <QDateTime>
#include <QString>

namespace arv {

/// The technician read last (process-wide, as the rest of the module expects): calendar, shift,
/// e-mail ("EMail;EmailAgg" when both), name, warehouse and flags. Reading clears it first, so a
/// code that is not found leaves it empty.
extern TRVESK_Tecnico VESK_Tecnico;
/// The calendar read last: weekday flags and holiday list.
extern TRVESK_Calendario VESK_Calendario;

/// Reads a technician into VESK_Tecnico; false when the code is not found.
bool VESK_LeggiTecnico(const QString& idTecnico);
bool leggiTecnico(Db& db, const QString& idTecnico);
/// Reads a calendar into VESK_Calendario; false when not found, and then the cache is empty
/// (no weekday works), never left with the previous calendar's values.
bool VESK_LeggiCalendario(const QString& idCalendario);
bool leggiCalendario(Db& db, const QString& idCalendario);

/// Modes of the availability check.
enum class ModoControlloData { Interattivo = 0, Avviso = 1, Silenzioso = 2 };

/// Moves a date to the first day the technician works: a working weekday of the calendar, not a
/// day off of the calendar (while the calendar is in use) and not a recurring holiday of its
/// list. Mode 0 asks whether to postpone (No clears the technician), mode 1 only warns, mode 2
/// moves silently. A technician without a calendar is always available. A calendar without any
/// working day is searched for a year at most; the date then stays, with a warning. Always true.
bool VESK_ControllaData(int mode, QString& idTecnico, QDateTime& data);
bool controllaData(Db& db, int mode, QString& idTecnico, QDateTime& data);

} // namespace arv
