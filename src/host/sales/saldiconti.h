#pragma once

#include <QString>

namespace arv {

class Db;

/// Recomputes the progressive balances of one account (table "SaldiConti", one row per year)
/// from its definitive sales invoices: `Fatturato` is the sum of the document totals of the
/// year's invoices (totals record "TDN"), `NumDocumenti` their number. Runs in the caller's
/// transaction; throws on a database error.
void ricalcolaSaldiProgressivi(Db& db, const QString& idContoTp, const QString& idConto);

} // namespace arv
