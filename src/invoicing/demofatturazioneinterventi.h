#pragma once

#include "platform/db.h"

#include <QDate>

namespace arv {

/// Completed interventions to invoice in the demo company: one for each of the first `clienti`
/// customers, dated the first of the month of `data` with a technician, labour and travel rows,
/// made by the intervention service as every creator makes them, completed and billable. Needs
/// the technicians of the demo (none: nothing is written). Returns the interventions written.
int creaInterventiFattiDemo(Db& db, const QDate& data, int clienti = 8);

} // namespace arv
