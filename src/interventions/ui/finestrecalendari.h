#pragma once

#include "host/window/tabledescription.h"

namespace arv {

/// "Calendari Aziendali": weekday flags, shifts, holiday list and the days off.
DocumentDescription calendariDescription();
/// "Elenco Festività": a holiday list and its dates (day and month recur every year).
DocumentDescription festivitaDescription();
/// "Festivita Calendario Contratti": the plain list of contract holiday dates.
TableDescription dateFestivitaDescription();
/// Registers the three windows under the class names of the module's choice table.
void registerCalendarWindows();

} // namespace arv
