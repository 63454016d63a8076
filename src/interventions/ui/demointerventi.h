#pragma once

#include "platform/db.h"

namespace arv {

/// Demo data of the interventions' tables, written through the windows' own writes: the main
/// warehouse and a van per technician, the demo technicians with a host user and a van each,
/// intervention types whose rows cover every row category, installation states and travel data
/// of a few customers and destinations. Records already there are left alone. Returns the rows
/// written.
int creaInterventiBaseDemo(Db& db);

} // namespace arv
