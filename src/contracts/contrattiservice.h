#pragma once

#include "platform/db.h"
#include "platform/decimal.h"

namespace arv {

/// Adds `q` to contract row `kContrattiR`'s own quantity and recomputes its amounts with the
/// current host's settings (the bundle of rows that count their quantity, `FlCopie` 13). False
/// when the row or its head is not found.
bool aggiungiQuantitaRigaContratto(Db& db, int kContrattiR, const Decimal& q);

/// Hands the contract rules the module's service object needs to it (the service object sits
/// below the contracts). Called once at start by every program that loads the module.
void installaRegoleContratti();

} // namespace arv
