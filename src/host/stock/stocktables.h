#pragma once

#include "host/hostschema.h"
#include "host/masters/mastertable.h"

namespace arv {

/// The schema step of the host's stock: stock years with their protocol, movement heads and
/// rows, stock on hand by article and warehouse, the articles' standard cost.
constexpr int kPassoMagazzino = 80;

/// The stock years (`ProtMagazzino`), a master table with its own window.
QList<MasterTable> stockTables();
/// The statements of step kPassoMagazzino.
QStringList stockStatements(const Dialect& dialect);
HostMigration stockMigration();

/// The document kind of movements that come from interventions (`FlTipoDocum`); 0 marks
/// movements entered by hand.
constexpr int kTipoDocumMovimentoInterventi = 50;

} // namespace arv
