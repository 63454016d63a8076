#pragma once

#include "contracts/importicontratto.h"
#include "platform/db.h"

namespace arv {

class ConfigStore;

/// Monthly service fees for the demo company, so that a new user can invoice any month of the
/// demo year: one contract of type "CAN" per customer (at most `clienti`), dated 1 January of
/// `anno` and numbered in its series as the contract window numbers, with the year's fee split
/// into twelve monthly instalments (one due in each month) and the fee article's unit, VAT code
/// and revenue account; amounts with `p`, as the window computes them. In the module's
/// configuration, when not set: the contract causal "FAC" and automatic contract numbers.
/// Customers that already have a fee contract of the year are skipped. Returns the rows added.
int creaCanoniDemo(Db& db, ConfigStore& config, int anno, int clienti = 40,
                   const ParametriImporti& p = {});

} // namespace arv
