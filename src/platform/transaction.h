#pragma once

#include "db.h"

#include <QString>

#include <functional>

namespace arv {

/// A write transaction: begins in the constructor, commits only through commit() (whose failure
/// throws DbError), and rolls back in the destructor when not committed. One at a time per
/// connection; nest with Savepoint.
class WriteTx {
public:
    explicit WriteTx(Db& db);
    ~WriteTx();
    WriteTx(const WriteTx&) = delete;
    WriteTx& operator=(const WriteTx&) = delete;

    void commit();
    bool committed() const { return m_done; }
    Db& db() { return m_db; }

private:
    Db& m_db;
    bool m_done = false;
};

/// A savepoint inside the open transaction: release() keeps its work; the destructor rolls
/// back to it otherwise, which on PostgreSQL also clears a failed statement so the transaction
/// can go on.
class Savepoint {
public:
    explicit Savepoint(Db& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();
    void rollback();

private:
    Db& m_db;
    QString m_name;
    bool m_failedBefore;
    bool m_done = false;
};

/// Runs `insert` inside a savepoint, retrying with the next attempt number while it fails on a
/// unique index (a document number another user took in the meantime). `insert` receives the
/// attempt (0, 1, ...). Other errors pass through; after `maxAttempts` the last UniqueViolation
/// is rethrown.
void retryOnUniqueViolation(Db& db, int maxAttempts, const std::function<void(int attempt)>& insert);

} // namespace arv
