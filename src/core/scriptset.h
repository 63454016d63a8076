#pragma once

#include "platform/dialect.h"

#include <QString>
#include <QStringList>

namespace arv {

/// The module's SQL scripts as shipped with the program, one set per database.
class ScriptSet {
public:
    /// The shipped file names of a dialect ("00_VeskConAss.sql", "2020-05-01_Update.sql", ...).
    static QStringList files(const Dialect& dialect);
    /// The shipped text of one file; empty when there is none.
    static QString text(const Dialect& dialect, const QString& file);
    /// Copies the shipped scripts into `folder` (created when missing): a file is written when
    /// the folder lacks it, or when the shipped one differs and is newer (a file edited in the
    /// company folder after this program was built is kept), and a copy of the shipped text
    /// that is not safe to run is written again. Each file is written atomically with mode
    /// 0644. Returns the names written; throws UserError when the folder cannot be written.
    static QStringList install(const Dialect& dialect, const QString& folder);
    /// Every table of the current schema with its columns, as the scripts create them.
    static QList<QPair<QString, QStringList>> tables();
};

} // namespace arv
