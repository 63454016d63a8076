#pragma once

#include "platform/db.h"

namespace arv {

class ConfigStore;

/// Monthly service fees for the demo company, so that a new user can invoice any month of the
/// demo year: one contract of type "CAN" per customer (at most `clienti`), dated 1 January of
/// `anno`, with one row due in each month, and the contract causal "FAC" in the module's
/// configuration when none is set. Contracts already there are kept. Returns the rows added.
int creaCanoniDemo(Db& db, ConfigStore& config, int anno, int clienti = 40);

} // namespace arv
