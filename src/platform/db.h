#pragma once

#include "dialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <QHash>

#include <memory>
#include <vector>

namespace arv {

class SqlQuery;

/// Where a company database lives: a SQLite file or a PostgreSQL server database.
struct DbLocation {
    Dialect::Kind kind = Dialect::Kind::Sqlite;
    QString sqliteFile;    ///< SQLite: the database file
    QString host;          ///< PostgreSQL
    int port = 5432;
    QString databaseName;
    QString user;
    QString password;      ///< set by the program only, never from a URL; else libpq reads
                           ///< PGPASSWORD and ~/.pgpass
    QString options;       ///< libpq options from the URL query ("sslmode=require")
    bool readOnly = false; ///< SQLite: open for reading only (a read-only file or folder)

    /// Parses "postgresql://user@host[:port]/database[?key=value&...]" or a SQLite file path.
    /// Throws UserError with a clear text for a malformed URL and for a URL that holds a
    /// password (it would be shown, logged and stored in company.ini).
    static DbLocation parse(const QString& text);
    static DbLocation sqlite(const QString& file);
    /// The location as text, without the password: safe to show, log or store.
    QString display() const;
    /// The same server with another database name (used to create or drop databases).
    DbLocation withDatabase(const QString& name) const;
};

/// One connection to a company database. Owns a QSqlDatabase connection, knows its dialect and
/// its transaction state (one transaction at a time: see WriteTx and Savepoint).
class Db {
public:
    /// Opens the connection; throws DbError with the driver's message (never the password).
    static std::unique_ptr<Db> open(const DbLocation& location);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    /// A second, independent connection to the same database.
    std::unique_ptr<Db> openAnother() const;

    /// How long a statement waits for a row or table another connection holds before it fails
    /// with a clear message (PostgreSQL lock_timeout, SQLite busy timeout).
    static constexpr int kDefaultLockWaitMs = 10000;
    void setLockWait(int milliseconds);

    const Dialect& dialect() const { return m_dialect; }
    const DbLocation& location() const { return m_location; }
    QSqlDatabase handle() const;
    QString connectionName() const { return m_name; }

    /// Runs a statement without values (DDL, PRAGMA); throws DbError on failure.
    void exec(const QString& sql);

    /// Whether the named table or view exists in this connection's own schema (case-insensitive).
    bool tableExists(const QString& table);
    bool columnExists(const QString& table, const QString& column);

    bool inTransaction() const { return m_txOpen; }
    /// A statement failed inside the open transaction: PostgreSQL refuses everything after it,
    /// so the transaction can no longer commit unless a savepoint rolled the failure back.
    bool transactionFailed() const { return m_txFailed; }
    /// SQLite rolled the open transaction back by itself (disk full, I/O error): its work is
    /// gone, and no statement may run until it is closed, or it would run outside it.
    bool transactionLost() const { return m_txLost; }
    /// Throws DbError when the open transaction was lost.
    void checkTransactionUsable() const;

    // Used by WriteTx, Savepoint and SqlQuery.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction() noexcept;
    /// A statement failed: inside a transaction it can no longer commit; on SQLite also notes
    /// whether the failure rolled the whole transaction back.
    void markStatementFailed();
    void clearStatementFailed(bool failed) { m_txFailed = failed || m_txLost; }
    /// Keeps a statement that failed inside a PostgreSQL transaction until the transaction (or
    /// the savepoint around it) is rolled back: freeing its prepared statement earlier fails on
    /// the aborted transaction and would leave it on the server for the life of the connection.
    void parkFailedStatement(QSqlQuery&& query);
    /// Frees the parked statements; called once the transaction accepts commands again.
    void releaseParkedStatements() noexcept { m_parked.clear(); }
    int nextSavepointId() { return ++m_savepointCounter; }
    /// Throws the DbError of a failed statement: LockTimeout when it gave up waiting for a lock,
    /// DbError otherwise, with the driver's text and the statement.
    [[noreturn]] void throwStatementError(const QSqlError& error, const QString& sql) const;
    /// The user text of a LockTimeout.
    static QString lockTimeoutText();

    /// A statement prepared once on this connection and kept while it is open, for the
    /// statements a batch runs thousands of times (a register's number, a balance, a
    /// reservation). The caller binds every placeholder, reads the rows to the end or calls
    /// finish(), and never runs the same text again while still reading it. A statement that
    /// failed on PostgreSQL is prepared anew on the next call.
    SqlQuery& prepared(const QString& sql);

private:
    Db(const DbLocation& location, const QString& name);
    void configure();

    DbLocation m_location;
    Dialect m_dialect;
    QString m_name;
    bool m_txOpen = false;
    bool m_txFailed = false;
    bool m_txLost = false;
    int m_savepointCounter = 0;
    std::vector<QSqlQuery> m_parked;
    QHash<QString, std::shared_ptr<SqlQuery>> m_prepared;
};

} // namespace arv
