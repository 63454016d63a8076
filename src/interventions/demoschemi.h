#pragma once

#include "platform/db.h"

#include <QDate>

namespace arv {

/// The demo company's maintenance schemes: two intervention types, two templates (a half-yearly
/// service, and quarterly checks with a yearly overhaul that ends in June) and, on the first
/// rows of a few contracts in force, their copies with planned dates. Does nothing when scheme
/// 1 is already there. Returns the rows written.
int creaSchemiDemo(Db& db, const QDate& oggi, int idOperatore);

} // namespace arv
