/*
 * Ties a transaction and its savepoints to object lifetimes, so that work not committed or
 * released is undone. retryOnUniqueViolation gives each attempt a fresh Savepoint, so a
 * unique-index failure undoes only that attempt.
 */
#include "transaction.h"

#include "error.h"

namespace arv {

WriteTx::WriteTx(Db& db) : m_db(db) {
    m_db.beginTransaction();
}

WriteTx::~WriteTx() {
    if (!m_done)
        m_db.rollbackTransaction();
}

void WriteTx::commit() {
    if (m_done)
        throw DbError(QStringLiteral("Transazione già chiusa"), {});
    // If commitTransaction throws, the destructor then skips its rollback.
    m_done = true; // a failed commit has rolled back already
    m_db.commitTransaction();
}

// Each savepoint gets a name unique on the connection (sp_1, sp_2, ...) and notes whether the
// transaction had already failed.
Savepoint::Savepoint(Db& db)
    : m_db(db), m_name(QStringLiteral("sp_%1").arg(db.nextSavepointId())),
      m_failedBefore(db.transactionFailed()) {
    if (!m_db.inTransaction())
        throw DbError(QStringLiteral("Punto di ripristino fuori da una transazione"), {});
    m_db.exec(QStringLiteral("SAVEPOINT ") + m_name);
}

Savepoint::~Savepoint() {
    if (!m_done) {
        try {
            rollback();
        } catch (const Error&) {
            // The transaction is beyond saving; its own rollback follows.
        }
    }
}

void Savepoint::release() {
    m_done = true;
    m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
}

void Savepoint::rollback() {
    m_done = true;
    m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
    m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    // A failure from before the savepoint still stands after the rollback.
    m_db.clearStatementFailed(m_failedBefore);
    // The failed statements inside the savepoint can be freed now that the transaction
    // accepts commands again.
    if (!m_failedBefore)
        m_db.releaseParkedStatements();
}

void retryOnUniqueViolation(Db& db, int maxAttempts,
                            const std::function<void(int attempt)>& insert) {
    for (int attempt = 0;; ++attempt) {
        Savepoint sp(db);
        try {
            insert(attempt);
            sp.release();
            return;
        } catch (const UniqueViolation&) {
            sp.rollback();
            // With maxAttempts 3, attempts 0, 1 and 2 run, and the third UniqueViolation is
            // rethrown.
            if (attempt + 1 >= maxAttempts)
                throw;
        }
    }
}

} // namespace arv
