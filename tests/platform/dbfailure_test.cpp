#include "support/testcompany.h"

#include "platform/dberrors.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace arv;
using arv::test::CompanyTest;

namespace {

/// Statements that fail in every phase (prepare, run, fetch), a transaction SQLite undoes by
/// itself, and a statement that waits for another connection's lock: none of them may let a
/// partial transaction commit.
class DbFailureTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        m_db = m_company->connect();
        m_db->exec(QStringLiteral("CREATE TABLE Voci (Codice VARCHAR(20) NOT NULL PRIMARY KEY)"));
    }
    void TearDown() override {
        m_db.reset();
        CompanyTest::TearDown();
    }

    static void insert(Db& db, const QString& code) {
        SqlQuery q(db, QStringLiteral("INSERT INTO Voci (Codice) VALUES (:c)"));
        q.bind(QStringLiteral(":c"), code).exec();
    }
    int count() {
        SqlQuery q(*m_db, QStringLiteral("SELECT COUNT(*) AS n FROM Voci"));
        q.exec().next();
        return q.integer(QStringLiteral("n"));
    }

    std::unique_ptr<Db> m_db;
};

TEST_P(DbFailureTest, AFailedFetchOrPrepareMakesTheCommitFail) {
    const auto failingFetch = [&] {
        // The second row overflows: SQLite reports it only when that row is fetched.
        SqlQuery q(*m_db, QStringLiteral("SELECT abs(n - 9223372036854775807 - 3) AS v FROM "
                                         "(SELECT 1 AS n UNION ALL SELECT 2) t"));
        q.exec();
        while (q.next()) {
        }
    };
    const auto failingPrepare = [&] {
        SqlQuery q(*m_db, QStringLiteral("SELECT Nessuna FROM Voci"));
        q.exec();
    };
    for (const auto& failing : {std::function<void()>(failingFetch),
                                std::function<void()>(failingPrepare)}) {
        WriteTx tx(*m_db);
        insert(*m_db, QStringLiteral("A"));
        EXPECT_THROW(failing(), DbError);
        EXPECT_TRUE(m_db->transactionFailed());
        EXPECT_THROW(tx.commit(), DbError);
        EXPECT_EQ(count(), 0);
    }
}

TEST_P(DbFailureTest, ATransactionSqliteUndidByItselfIsLost) {
    if (!m_db->dialect().isSqlite())
        GTEST_SKIP() << "only SQLite rolls a transaction back on its own";
    int pageCount = 0;
    {
        SqlQuery pages(*m_db, QStringLiteral("PRAGMA page_count"));
        pages.exec().next();
        pageCount = pages.integer(pages.record().fieldName(0));
    }
    // A few pages more than the file has: a large row fills the "disk" (SQLITE_FULL), and
    // SQLite undoes the whole transaction, not only the statement.
    m_db->exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pageCount + 4));
    m_db->exec(QStringLiteral("CREATE TABLE Grande (x BLOB)"));

    WriteTx tx(*m_db);
    insert(*m_db, QStringLiteral("PRIMA"));
    EXPECT_THROW(SqlQuery(*m_db, QStringLiteral("INSERT INTO Grande (x) VALUES "
                                                "(randomblob(200000))"))
                     .exec(),
                 DbError);
    EXPECT_TRUE(m_db->transactionLost());
    // Nothing more runs outside the transaction the caller believes open.
    EXPECT_THROW(insert(*m_db, QStringLiteral("DOPO")), DbError);
    EXPECT_THROW(Savepoint sp(*m_db), DbError);
    try {
        tx.commit();
        FAIL() << "a lost transaction committed";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("nessuna modifica"))) << e.text().toStdString();
    }
    EXPECT_FALSE(m_db->inTransaction());
    EXPECT_EQ(count(), 0);

    // The connection works again for the next transaction.
    m_db->exec(QStringLiteral("DROP TABLE Grande"));
    WriteTx next(*m_db);
    insert(*m_db, QStringLiteral("NUOVA"));
    next.commit();
    EXPECT_EQ(count(), 1);
}

TEST_P(DbFailureTest, AStatementWaitingForAnotherConnectionGivesUpWithAClearMessage) {
    // The default wait is in force on every new connection.
    auto other = m_db->openAnother();
    SqlQuery wait(*other, other->dialect().isSqlite()
                              ? QStringLiteral("PRAGMA busy_timeout")
                              : QStringLiteral("SELECT current_setting('lock_timeout')"));
    wait.exec().next();
    EXPECT_EQ(wait.text(wait.record().fieldName(0)),
              other->dialect().isSqlite() ? QStringLiteral("10000") : QStringLiteral("10s"));
    if (other->dialect().isPostgres()) {
        // The server notices a dead client on its own (the test server is on TCP).
        SqlQuery idle(*other, QStringLiteral("SELECT current_setting('tcp_keepalives_idle')"));
        idle.exec().next();
        EXPECT_EQ(idle.value(0).toString(), QStringLiteral("30"));
    }

    WriteTx holder(*m_db);
    insert(*m_db, QStringLiteral("X"));
    other->setLockWait(300);
    try {
        // SQLite waits to begin (one writer at a time), PostgreSQL on the key being written.
        WriteTx tx(*other);
        insert(*other, QStringLiteral("X"));
        FAIL() << "the second writer did not wait";
    } catch (const LockTimeout& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Dati in uso da un altro utente")));
    }
    EXPECT_FALSE(other->inTransaction());
    holder.commit();
    EXPECT_EQ(count(), 1);
}

TEST_P(DbFailureTest, FailuresAClerkCanActOnAreToldInItalianAndTheDriverTextIsLogged) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("arv.log"));
    const QString prima = LogTecnico::file();
    LogTecnico::imposta(log);
    const auto letto = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const auto detto = [](const std::function<void()>& f) -> QString {
        try {
            f();
        } catch (const DbError& e) {
            return e.text();
        }
        return {};
    };
    if (m_db->dialect().isSqlite()) {
        // A full disk.
        SqlQuery pages(*m_db, QStringLiteral("PRAGMA page_count"));
        pages.exec().next();
        const int pageCount = pages.integer(pages.record().fieldName(0));
        pages.finish();
        m_db->exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pageCount + 4));
        m_db->exec(QStringLiteral("CREATE TABLE Grande (x BLOB)"));
        const QString pieno = detto([&] {
            SqlQuery(*m_db, QStringLiteral("INSERT INTO Grande (x) VALUES (randomblob(200000))"))
                .exec();
        });
        EXPECT_TRUE(pieno.startsWith(QStringLiteral("Spazio su disco esaurito: liberare spazio")))
            << pieno.toStdString();
        EXPECT_FALSE(pieno.contains(QStringLiteral("full"))) << pieno.toStdString();
        EXPECT_TRUE(letto().contains(QStringLiteral("full"))) << letto().toStdString();
        // A damaged company file.
        const QString rotto = dir.filePath(QStringLiteral("company.db"));
        QFile f(rotto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
        f.close();
        const QString danneggiato = detto([&] { Db::open(DbLocation::sqlite(rotto)); });
        EXPECT_TRUE(danneggiato.startsWith(QStringLiteral("Il file della ditta è danneggiato")))
            << danneggiato.toStdString();
        EXPECT_TRUE(letto().contains(QStringLiteral("not a database"))) << letto().toStdString();
    } else {
        // The server ends this client's session (a restart, a dropped network).
        SqlQuery pid(*m_db, QStringLiteral("SELECT pg_backend_pid() AS p"));
        pid.exec().next();
        const qint64 backend = pid.int64(QStringLiteral("p"));
        pid.finish();
        auto admin = m_db->openAnother();
        SqlQuery kill(*admin, QStringLiteral("SELECT pg_terminate_backend(:p) AS ok"));
        kill.bind(QStringLiteral(":p"), backend).exec().next();
        kill.finish();
        const QString perso = detto([&] { SqlQuery(*m_db, QStringLiteral("SELECT 1 AS x")).exec(); });
        EXPECT_TRUE(perso.startsWith(QStringLiteral("Collegamento al server del database "
                                                    "interrotto")))
            << perso.toStdString();
        EXPECT_FALSE(letto().isEmpty());
    }
    // The drivers' warnings go to the log, not to stderr.
    LogTecnico::installaPerQt();
    qWarning("QSqlDatabasePrivate::removeDatabase: connection 'prova' is still in use");
    EXPECT_TRUE(letto().contains(QStringLiteral("connection 'prova' is still in use")));
    LogTecnico::imposta(prima);
}

ARV_INSTANTIATE_BACKENDS(DbFailureTest);

} // namespace
