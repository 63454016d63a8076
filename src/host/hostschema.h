#pragma once

#include "platform/db.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace arv {

/// One step of the host's own schema: statements for the dialect at hand.
struct HostMigration {
    int version;
    QString description;
    std::function<QStringList(const Dialect&)> statements;
};

/// Creates and upgrades the host's own tables (users, configuration, sessions, reservations,
/// company data and, as they come, the masters). Steps are recorded in HostSchemaVersione and
/// run in one transaction; on PostgreSQL an advisory lock keeps two clients starting together
/// from running the same step twice.
class HostSchema {
public:
    static const std::vector<HostMigration>& migrations();
    /// The highest version a fully upgraded database records.
    static int currentVersion();
    /// Brings the database to currentVersion(), inside the open transaction if there is one;
    /// returns the number of steps run.
    static int upgrade(Db& db);
    /// Whether the database holds a company (its HostDitta row).
    static bool holdsCompany(Db& db);
    /// Whether the database has no table or view at all.
    static bool isEmpty(Db& db);
    /// The recorded version (0 on a database without host tables).
    static int recordedVersion(Db& db);
    /// Every step has run on the database (a lower step added later counts too).
    static bool upToDate(Db& db);
};

} // namespace arv
