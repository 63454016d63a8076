#include "reservations.h"

#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

namespace arv {

namespace {

bool processAlive(qint64 pid) {
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QString machineName() {
    return QSysInfo::machineHostName();
}

} // namespace

QString reservationKeyText(const QVariant& key) {
    return key.toString().trimmed();
}

template <class F> void Reservations::inWrite(F&& work) {
    Db& c = conn();
    if (c.inTransaction()) {
        // SQLite shares the main connection: inside the caller's transaction the reservation
        // becomes visible with its commit.
        Savepoint sp(c);
        work(c);
        sp.release();
        return;
    }
    WriteTx tx(c);
    work(c);
    tx.commit();
}

Reservations::Reservations(Db& db, int userId, std::chrono::seconds timeout)
    : m_db(db), m_timeout(timeout), m_userId(userId) {
    if (db.dialect().isPostgres())
        m_own = db.openAnother();
    openSession(userId);
}

void Reservations::openSession(int userId) {
    inWrite([&](Db& c) {
        const QDateTime now = QDateTime::currentDateTime();
        QString sql;
        if (c.dialect().isPostgres()) {
            // The server's own identity of this connection: pid plus start time, so a reused
            // pid is not taken for the old session.
            sql = QStringLiteral(
                "INSERT INTO HostSessioni (IdUtente, Macchina, Pid, BackendPid, BackendStart, "
                "Inizio, UltimoSegnale) SELECT :u, :m, :p, pid, "
                "CAST(EXTRACT(EPOCH FROM backend_start) AS VARCHAR), :i, :s "
                "FROM pg_stat_activity WHERE pid = pg_backend_pid() RETURNING KSessione");
        } else {
            sql = QStringLiteral(
                "INSERT INTO HostSessioni (IdUtente, Macchina, Pid, Inizio, UltimoSegnale) "
                "VALUES (:u, :m, :p, :i, :s) RETURNING KSessione");
        }
        SqlQuery q(c, sql);
        q.bind(QStringLiteral(":u"), userId)
            .bind(QStringLiteral(":m"), machineName())
            .bind(QStringLiteral(":p"), QCoreApplication::applicationPid())
            .bind(QStringLiteral(":i"), now)
            .bind(QStringLiteral(":s"), now)
            .exec();
        if (!q.next())
            throw DbError(QStringLiteral("Impossibile aprire la sessione"), {});
        m_sessionId = q.integer(QStringLiteral("KSessione"));
    });
}

Reservations::~Reservations() {
    try {
        inWrite([&](Db& c) {
            SqlQuery del(c, QStringLiteral("DELETE FROM HostPrenotazioni WHERE KSessione = :k"));
            del.bind(QStringLiteral(":k"), m_sessionId).exec();
            SqlQuery s(c, QStringLiteral("DELETE FROM HostSessioni WHERE KSessione = :k"));
            s.bind(QStringLiteral(":k"), m_sessionId).exec();
        });
    } catch (const Error&) {
        // A session that cannot say goodbye is freed by the others when found dead.
    }
}

void Reservations::heartbeat() {
    inWrite([&](Db& c) {
        SqlQuery q(c, QStringLiteral("UPDATE HostSessioni SET UltimoSegnale = :s "
                                     "WHERE KSessione = :k"));
        q.bind(QStringLiteral(":s"), QDateTime::currentDateTime())
            .bind(QStringLiteral(":k"), m_sessionId)
            .exec();
    });
}

int Reservations::freeDeadSessions() {
    QList<int> dead;
    Db& c = conn();
    if (c.dialect().isPostgres()) {
        SqlQuery q(c, QStringLiteral(
                          "SELECT s.KSessione FROM HostSessioni s WHERE NOT EXISTS ("
                          "SELECT 1 FROM pg_stat_activity a WHERE a.pid = s.BackendPid AND "
                          "(a.backend_start IS NULL OR "
                          "CAST(EXTRACT(EPOCH FROM a.backend_start) AS VARCHAR) = s.BackendStart))"));
        q.exec();
        while (q.next())
            dead << q.integer(QStringLiteral("KSessione"));
    } else {
        const QDateTime cutoff =
            QDateTime::currentDateTime().addSecs(-static_cast<qint64>(m_timeout.count()));
        SqlQuery q(c, QStringLiteral("SELECT KSessione, Macchina, Pid, UltimoSegnale "
                                     "FROM HostSessioni WHERE KSessione <> :me"));
        q.bind(QStringLiteral(":me"), m_sessionId).exec();
        const QString here = machineName();
        while (q.next()) {
            const bool stale = q.dateTime(QStringLiteral("UltimoSegnale")) < cutoff;
            const bool gone = q.text(QStringLiteral("Macchina")) == here &&
                              !processAlive(q.int64(QStringLiteral("Pid")));
            if (stale || gone)
                dead << q.integer(QStringLiteral("KSessione"));
        }
    }
    dead.removeAll(m_sessionId);
    if (dead.isEmpty())
        return 0;
    inWrite([&](Db& w) {
        for (int k : dead) {
            SqlQuery del(w, QStringLiteral("DELETE FROM HostPrenotazioni WHERE KSessione = :k"));
            del.bind(QStringLiteral(":k"), k).exec();
            SqlQuery s(w, QStringLiteral("DELETE FROM HostSessioni WHERE KSessione = :k"));
            s.bind(QStringLiteral(":k"), k).exec();
        }
    });
    return static_cast<int>(dead.size());
}

bool Reservations::Prenota(const QString& lockName, const QString& menuCode,
                           const QVariant& key) {
    freeDeadSessions();
    const QString keyText = reservationKeyText(key);
    bool taken = false;
    try {
        inWrite([&](Db& c) {
            SqlQuery ins(c, QStringLiteral("INSERT INTO HostPrenotazioni (NomeLock, Chiave, "
                                           "CodiceMenu, KSessione, IdUtente, Data) "
                                           "VALUES (:l, :c, :m, :k, :u, :d)"));
            ins.bind(QStringLiteral(":l"), lockName)
                .bind(QStringLiteral(":c"), keyText)
                .bind(QStringLiteral(":m"), menuCode)
                .bind(QStringLiteral(":k"), m_sessionId)
                .bind(QStringLiteral(":u"), m_userId)
                .bind(QStringLiteral(":d"), QDateTime::currentDateTime())
                .exec();
        });
        taken = true;
    } catch (const UniqueViolation&) {
        const auto h = holder(lockName, key);
        taken = h && h->sessionId == m_sessionId;
    }
    return taken;
}

void Reservations::Rilascia(const QString& lockName, const QString& menuCode,
                            const QVariant& key) {
    Q_UNUSED(menuCode);
    inWrite([&](Db& c) {
        SqlQuery del(c, QStringLiteral("DELETE FROM HostPrenotazioni WHERE NomeLock = :l "
                                       "AND Chiave = :c AND KSessione = :k"));
        del.bind(QStringLiteral(":l"), lockName)
            .bind(QStringLiteral(":c"), reservationKeyText(key))
            .bind(QStringLiteral(":k"), m_sessionId)
            .exec();
    });
}

void Reservations::RilasciaTutti(const QString& menuCode) {
    inWrite([&](Db& c) {
        SqlQuery del(c, QStringLiteral("DELETE FROM HostPrenotazioni WHERE CodiceMenu = :m "
                                       "AND KSessione = :k"));
        del.bind(QStringLiteral(":m"), menuCode).bind(QStringLiteral(":k"), m_sessionId).exec();
    });
}

std::optional<ReservationHolder> Reservations::holder(const QString& lockName,
                                                      const QVariant& key) {
    SqlQuery q(conn(), QStringLiteral(
                           "SELECT p.KSessione, p.IdUtente, p.Data, s.Macchina, u.DsUtente "
                           "FROM HostPrenotazioni p "
                           "LEFT JOIN HostSessioni s ON s.KSessione = p.KSessione "
                           "LEFT JOIN Utenti u ON u.IdUtente = p.IdUtente "
                           "WHERE p.NomeLock = :l AND p.Chiave = :c"));
    q.bind(QStringLiteral(":l"), lockName).bind(QStringLiteral(":c"), reservationKeyText(key));
    q.exec();
    if (!q.next())
        return std::nullopt;
    return ReservationHolder{q.integer(QStringLiteral("KSessione")),
                             q.integer(QStringLiteral("IdUtente")),
                             q.text(QStringLiteral("DsUtente")), q.text(QStringLiteral("Macchina")),
                             q.dateTime(QStringLiteral("Data"))};
}

} // namespace arv
