/*
 * Tests record reservations between sessions. Each Reservations object registers a HostSessioni
 * row for its connection and holds reserved keys as HostPrenotazioni rows, tagged with a lock
 * name, key and menu code. Prenota succeeds when the key is free or already held by the same
 * session, and fails while another live session holds it. A holder counts as dead, and its
 * reservations are freed, when its local process ended or its pid was reused, when its PostgreSQL
 * connection is gone, when another machine's session has sent no beat within the timeout, or when
 * its session row is missing. Most tests fake a dead holder by rewriting its session row from the
 * other connection; the last one kills a separate holder program.
 */
#include "support/testcompany.h"

#include "host/sessionheartbeat.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace arv;
using arv::test::Backend;
using arv::test::CompanyTest;

namespace {

// Runs on each backend through ARV_INSTANTIATE_BACKENDS.
class ReservationsTest : public CompanyTest {};

TEST_P(ReservationsTest, TwoConnectionsContendForOneRecord) {
    auto dbA = m_company->connect();
    auto dbB = m_company->connect();
    Reservations a(*dbA, 1);
    Reservations b(*dbB, 1);

    EXPECT_TRUE(a.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 42));
    EXPECT_TRUE(a.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 42)); // held
    // The same lock and key fail from another session, while key 43 is still free for it.
    EXPECT_FALSE(b.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 42));
    EXPECT_TRUE(b.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 43));
    // holder reports the owning session and its user's name.
    const auto h = b.holder(QStringLiteral("ContrattiT"), 42);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->sessionId, a.sessionId());
    EXPECT_EQ(h->userName, QStringLiteral("Amministratore"));

    // Another session cannot release what it does not hold.
    b.Rilascia(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 42);
    EXPECT_FALSE(b.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 42));
    a.Rilascia(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 42);
    EXPECT_TRUE(b.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 42));

    // Release of everything held under one menu code.
    b.RilasciaTutti(QStringLiteral("VESK0021F"));
    // Once b has released everything under the menu code, key 43 is free for a.
    EXPECT_TRUE(a.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 43));
}

TEST_P(ReservationsTest, ReservationInsideTheCallersTransaction) {
    auto db = m_company->connect();
    Reservations r(*db, 1);
    // A reservation made inside the caller's WriteTx binds other connections once committed.
    WriteTx tx(*db);
    EXPECT_TRUE(r.Prenota(QStringLiteral("InterventiT"), QStringLiteral("VESK0002F"), 7));
    tx.commit();
    auto other = m_company->connect();
    Reservations o(*other, 1);
    EXPECT_FALSE(o.Prenota(QStringLiteral("InterventiT"), QStringLiteral("VESK0002F"), 7));
}

TEST_P(ReservationsTest, ADeadHolderIsFreed) {
    auto dbA = m_company->connect();
    auto dbB = m_company->connect();
    auto a = std::make_unique<Reservations>(*dbA, 1);
    Reservations b(*dbB, 1);
    ASSERT_TRUE(a->Prenota(QStringLiteral("ChiamateT"), QStringLiteral("VESK0069F"), 5));
    ASSERT_FALSE(b.Prenota(QStringLiteral("ChiamateT"), QStringLiteral("VESK0069F"), 5));

    // On PostgreSQL the holder's server connection is ended through the BackendPid in its session
    // row. Otherwise the row's pid is replaced with that of a process that has already ended.
    if (GetParam() == Backend::Postgres) {
        // The holder's server connection goes away, as when its program is killed.
        SqlQuery kill(*dbB, QStringLiteral("SELECT pg_terminate_backend(BackendPid) AS ok "
                                           "FROM HostSessioni WHERE KSessione = :k"));
        kill.bind(QStringLiteral(":k"), a->sessionId()).exec();
        ASSERT_TRUE(kill.next());
        // The server may list the ended connection for a moment.
        for (int i = 0; i < 50; ++i) {
            if (b.Prenota(QStringLiteral("ChiamateT"), QStringLiteral("VESK0069F"), 5))
                break;
            QThread::msleep(100);
        }
    } else {
        // The holder's process is gone from this machine: take the pid of one that ended.
        QProcess p;
        p.start(QStringLiteral("true"));
        p.waitForFinished();
        SqlQuery upd(*dbB, QStringLiteral("UPDATE HostSessioni SET Pid = :p WHERE KSessione = :k"));
        // processId is 0 once a process is not running; 999999 is written as the pid in that case.
        upd.bind(QStringLiteral(":p"), p.processId() ? p.processId() : 999999)
            .bind(QStringLiteral(":k"), a->sessionId())
            .exec();
    }
    EXPECT_TRUE(b.Prenota(QStringLiteral("ChiamateT"), QStringLiteral("VESK0069F"), 5));
    EXPECT_EQ(b.holder(QStringLiteral("ChiamateT"), 5)->sessionId, b.sessionId());
    a.reset(); // its session is gone already: ending it finds nothing to release
}

TEST(ReservationsSqliteTest, AStaleHeartbeatFromAnotherMachineIsFreed) {
    arv::test::TestCompany company(Backend::Sqlite);
    auto dbA = company.connect();
    auto dbB = company.connect();
    Reservations a(*dbA, 1, std::chrono::seconds(60), false);
    Reservations b(*dbB, 1, std::chrono::seconds(60));
    ASSERT_TRUE(a.Prenota(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1));
    SqlQuery upd(*dbB, QStringLiteral("UPDATE HostSessioni SET Macchina = 'altro-pc', "
                                      "UltimoSegnale = :t WHERE KSessione = :k"));
    // With a 60 s timeout, another machine's session heard from 30 s ago keeps the key, and one
    // silent for 61 s loses it.
    upd.bind(QStringLiteral(":t"), QDateTime::currentDateTimeUtc().addSecs(-30))
        .bind(QStringLiteral(":k"), a.sessionId())
        .exec();
    EXPECT_FALSE(b.Prenota(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1));
    upd.bind(QStringLiteral(":t"), QDateTime::currentDateTimeUtc().addSecs(-61))
        .bind(QStringLiteral(":k"), a.sessionId())
        .exec();
    EXPECT_TRUE(b.Prenota(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1));
}

TEST(ReservationsSqliteTest, WhenASessionCountsAsDead) {
    // A session of this machine lives as long as its process (pid and start); the heartbeat
    // only speaks for sessions of other machines.
    struct Case {
        const char* what;
        const char* set;
        qint64 secondsSilent;
        bool freed;
    };
    const Case cases[] = {
        {"alive here, silent for an hour", "Pid = Pid", 3600, false},
        {"pid given to another process", "AvvioProcesso = 'altro-avvio:1'", 0, true},
        {"another machine, silent too long", "Macchina = 'altro-pc'", 61, true},
        {"another machine, recent beat", "Macchina = 'altro-pc'", 30, false},
    };
    arv::test::TestCompany company(Backend::Sqlite);
    auto dbA = company.connect();
    auto dbB = company.connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new pair of sessions for each case, on the same two connections.
        Reservations a(*dbA, 1, std::chrono::seconds(60), false);
        Reservations b(*dbB, 1, std::chrono::seconds(60));
        ASSERT_TRUE(a.Prenota(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1));
        // Each case sets one column of a's row and the age of its last beat. "Pid = Pid" changes
        // nothing, so a live local process keeps its key even after an hour of silence.
        SqlQuery upd(*dbB, QStringLiteral("UPDATE HostSessioni SET %1, UltimoSegnale = :t "
                                          "WHERE KSessione = :k")
                               .arg(QString::fromLatin1(c.set)));
        upd.bind(QStringLiteral(":t"), QDateTime::currentDateTimeUtc().addSecs(-c.secondsSilent))
            .bind(QStringLiteral(":k"), a.sessionId())
            .exec();
        EXPECT_EQ(b.Prenota(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1), c.freed);
        // Frees the key for the next case. Where b failed, there is nothing of b's to release.
        b.Rilascia(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1);
    }
}

TEST(ReservationsSqliteTest, AKilledHolderNotYetCollectedByItsParentIsGone) {
    // A killed program stays in the process table, pid and start unchanged, until its parent
    // collects it (a shell script's child, a service manager that is slow): it holds nothing.
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(figlio, 0);
    // The start token has to be read while the child is still running.
    const QString avvio = processStartToken(figlio);
    ASSERT_FALSE(avvio.isEmpty());
    ::kill(figlio, SIGKILL);
    siginfo_t info{};
    // Waits for the end but leaves the process uncollected.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(figlio), &info, WEXITED | WNOWAIT), 0);
    arv::test::TestCompany company(Backend::Sqlite);
    auto dbA = company.connect();
    auto dbB = company.connect();
    {
        Reservations a(*dbA, 1, std::chrono::seconds(60), false);
        Reservations b(*dbB, 1, std::chrono::seconds(60));
        ASSERT_TRUE(a.Prenota(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1));
        // Tried once with the pid and its recorded start and once with the pid alone. Both times
        // the uncollected child must count as dead.
        for (const QString& start : {avvio, QString()}) {
            SCOPED_TRACE(start.isEmpty() ? "pid only" : "pid and start");
            SqlQuery upd(*dbB, QStringLiteral("UPDATE HostSessioni SET Pid = :p, AvvioProcesso "
                                              "= :s WHERE KSessione = :k"));
            upd.bind(QStringLiteral(":p"), qint64(figlio))
                .bind(QStringLiteral(":s"), start)
                .bind(QStringLiteral(":k"), a.sessionId())
                .exec();
            EXPECT_TRUE(b.Prenota(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1));
            b.Rilascia(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1);
            // a takes the key back so each round starts with a holding it.
            ASSERT_TRUE(a.Prenota(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1));
        }
    }
    ::waitpid(figlio, nullptr, 0);
}

TEST(ReservationsSqliteTest, TheHeartbeatGoesOnWhileTheMainThreadIsBusy) {
    arv::test::TestCompany company(Backend::Sqlite);
    auto dbA = company.connect();
    auto dbB = company.connect();
    // With a 2 s timeout, a beat forged an hour old would free a's key unless a's heartbeat thread
    // rewrites it.
    Reservations a(*dbA, 1, std::chrono::seconds(2));
    Reservations b(*dbB, 1, std::chrono::seconds(2));
    ASSERT_TRUE(a.Prenota(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1));
    // Seen as another machine's session, last heard of an hour ago (in UTC).
    SqlQuery upd(*dbB, QStringLiteral("UPDATE HostSessioni SET Macchina = 'altro-pc', "
                                      "UltimoSegnale = :t WHERE KSessione = :k"));
    upd.bind(QStringLiteral(":t"), QDateTime::currentDateTimeUtc().addSecs(-3600))
        .bind(QStringLiteral(":k"), a.sessionId())
        .exec();
    QThread::msleep(1500); // a's main thread does nothing: only its heartbeat thread runs
    EXPECT_FALSE(b.Prenota(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1));
    SqlQuery beat(*dbB, QStringLiteral("SELECT UltimoSegnale FROM HostSessioni "
                                       "WHERE KSessione = :k"));
    beat.bind(QStringLiteral(":k"), a.sessionId()).exec();
    ASSERT_TRUE(beat.next());
    const QDateTime t = beat.dateTime(QStringLiteral("UltimoSegnale"));
    // The stored beat, read back as UTC, must be within 5 s of now, which shows the heartbeat
    // thread rewrote it.
    EXPECT_LE(std::abs(QDateTime(t.date(), t.time(), Qt::UTC)
                           .secsTo(QDateTime::currentDateTimeUtc())),
              5);
}

TEST_P(ReservationsTest, ASessionWhoseRowVanishedRegistersAgain) {
    auto dbA = m_company->connect();
    auto dbB = m_company->connect();
    Reservations a(*dbA, 1);
    Reservations b(*dbB, 1);
    ASSERT_TRUE(a.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 1));
    const int first = a.sessionId();
    SqlQuery del(*dbB, QStringLiteral("DELETE FROM HostSessioni WHERE KSessione = :k"));
    del.bind(QStringLiteral(":k"), first).exec();

    // What it held is lost with its row; what it reserves now is held under a new row.
    ASSERT_TRUE(a.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 2));
    EXPECT_NE(a.sessionId(), first);
    // The join checks that the reservation of key 2 points at a's new session row.
    SqlQuery row(*dbB, QStringLiteral("SELECT COUNT(*) AS n FROM HostPrenotazioni p "
                                      "JOIN HostSessioni s ON s.KSessione = p.KSessione "
                                      "WHERE p.Chiave = '2' AND s.KSessione = :k"));
    row.bind(QStringLiteral(":k"), a.sessionId()).exec();
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.integer(QStringLiteral("n")), 1);
    // Key 2 is held by a's new session, while key 1, lost with the deleted row, is free for b.
    EXPECT_FALSE(b.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 2));
    EXPECT_TRUE(b.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 1));
}

TEST_P(ReservationsTest, AReservationWithoutASessionRowIsFreed) {
    auto db = m_company->connect();
    Reservations r(*db, 1);
    db->exec(QStringLiteral("INSERT INTO HostPrenotazioni (NomeLock, Chiave, CodiceMenu, "
                            "KSessione, IdUtente) VALUES ('InterventiT', '7', 'VESK0002F', "
                            "999999, 1)"));
    EXPECT_EQ(r.freeDeadSessions(), 0); // no session row to free, only the reservation
    EXPECT_FALSE(r.holder(QStringLiteral("InterventiT"), 7));
    db->exec(QStringLiteral("INSERT INTO HostPrenotazioni (NomeLock, Chiave, CodiceMenu, "
                            "KSessione, IdUtente) VALUES ('InterventiT', '8', 'VESK0002F', "
                            "999999, 1)"));
    // Prenota frees the orphan reservation whose session row is missing and takes the key.
    EXPECT_TRUE(r.Prenota(QStringLiteral("InterventiT"), QStringLiteral("VESK0002F"), 8));
}

/// The other program: reserves a record, then keeps its main thread busy for `seconds`.
class Holder {
public:
    // Starts the holder program and waits up to 20 s for its first line. "PRESA <id>" gives the
    // session; any other line leaves session 0, which the test rejects.
    Holder(const arv::test::TestCompany& company, int seconds, int timeout) {
        m_process.start(QStringLiteral(ARV_RESERVATION_HOLDER),
                        {company.folder(), company.databaseArgument(),
                         QStringLiteral("ContrattiT"), QStringLiteral("42"),
                         QString::number(seconds), QString::number(timeout)});
        m_process.waitForReadyRead(20000);
        const QString line = QString::fromLatin1(m_process.readLine()).trimmed();
        if (line.startsWith(QLatin1String("PRESA ")))
            m_session = line.mid(6).toInt();
    }
    // Kills the program if it is still running, so a failing test leaves no process behind.
    ~Holder() {
        m_process.kill();
        m_process.waitForFinished();
    }
    int session() const { return m_session; }
    bool running() const { return m_process.state() == QProcess::Running; }
    // SIGKILL gives the program no chance to release its reservation or end its session.
    void killHard() {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    int m_session = 0;
};

TEST_P(ReservationsTest, ALongRunningProgramKeepsItsRecordUntilKilled) {
    // The holder keeps the key for 60 s with a 1 s timeout, and r also uses 1 s.
    Holder holder(*m_company, 60, 1);
    ASSERT_GT(holder.session(), 0);
    auto db = m_company->connect();
    Reservations r(*db, 1, std::chrono::seconds(1));
    const auto tryTake = [&] {
        return r.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("PROVA"), 42);
    };

    // Well past the timeout the holder is busy but alive, here and seen from another machine.
    QThread::msleep(1600);
    EXPECT_FALSE(tryTake());
    SqlQuery machine(*db, QStringLiteral("UPDATE HostSessioni SET Macchina = :m "
                                         "WHERE KSessione = :k"));
    machine.bind(QStringLiteral(":m"), QStringLiteral("altro-pc"))
        .bind(QStringLiteral(":k"), holder.session())
        .exec();
    QThread::msleep(1600);
    EXPECT_FALSE(tryTake());
    // The machine name is set back so the kill below is judged by pid on this machine.
    machine.bind(QStringLiteral(":m"), QSysInfo::machineHostName())
        .bind(QStringLiteral(":k"), holder.session())
        .exec();
    ASSERT_TRUE(holder.running());

    holder.killHard();
    bool taken = tryTake();
    // PostgreSQL may list the ended connection for a moment.
    for (int i = 0; !taken && i < 50; ++i) {
        QThread::msleep(100);
        taken = tryTake();
    }
    EXPECT_TRUE(taken);
    // Taking the key also removed the dead session's row.
    SqlQuery left(*db,
                  QStringLiteral("SELECT COUNT(*) AS n FROM HostSessioni WHERE KSessione = :k"));
    left.bind(QStringLiteral(":k"), holder.session()).exec();
    ASSERT_TRUE(left.next());
    EXPECT_EQ(left.integer(QStringLiteral("n")), 0);
}

ARV_INSTANTIATE_BACKENDS(ReservationsTest);

} // namespace
