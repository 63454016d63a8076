#pragma once

#include "platform/db.h"

#include <QString>
#include <QStringList>

namespace arv {

/// Splits a SQLite batch into its statements. Semicolons inside quotes, identifiers, comments
/// and trigger bodies do not split: a statement ends at a semicolon only where SQLite itself
/// would call the text complete. Blank and comment-only remainders are dropped.
QStringList splitSqliteStatements(const QString& batch);

/// Runs one batch of a script on the database. SQLite runs one statement at a time, so the batch
/// is split first, and SQLite's missing "ALTER TABLE t ADD COLUMN IF NOT EXISTS c ..." is done
/// here: the column is added only when the table lacks it. Throws DbError on the first failing
/// statement.
void runSqlBatch(Db& db, const QString& batch);

} // namespace arv
