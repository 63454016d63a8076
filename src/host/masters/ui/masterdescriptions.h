#pragma once

#include "host/window/tabledescription.h"

#include <QString>
#include <QStringList>

namespace arv {

/// The window description of a master table, made from its MasterTable: every column a field
/// with its caption (codes and texts with their lengths, yes/no columns as flags, columns with
/// admitted values as fixed lists, references to one column as lookups with the referred
/// table's description beside the code), the key, and the text columns searched by "Cerca".
/// The writes go through MasterRecordSource, so the table's own checks apply.
TableDescription masterDescription(const QString& table, const QString& caption = {});

/// A head and rows window over two master tables: the rows' `links` columns hold the head's key
/// (in key order), and a whole-number key column of the rows beyond the links is numbered on
/// save. `headColumns` limits the head to some columns, shown read-only (the head is then only
/// looked up, never written); empty means the whole head, written with its rows.
DocumentDescription masterDocument(const QString& head, const QString& rows,
                                   const QStringList& links, const QString& caption,
                                   const QStringList& headColumns = {});

} // namespace arv
