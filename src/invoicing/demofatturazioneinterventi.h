#pragma once

#include "platform/db.h"

#include <QDate>

namespace arv {

class ConfigStore;

/// Completed interventions to invoice in the demo company: one for each of the first `clienti`
/// customers, dated the first of the month of `data` with a technician, labour and travel rows,
/// made by the intervention service as every creator makes them, completed and billable. Needs
/// the technicians of the demo (none: nothing is written). The module's intervention invoice
/// causal is proposed ("FAC") when not set. Returns the interventions written.
int creaInterventiFattiDemo(Db& db, ConfigStore& config, const QDate& data, int clienti = 8);

} // namespace arv
