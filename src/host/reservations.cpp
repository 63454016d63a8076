#include "reservations.h"

#include "sessionheartbeat.h"

#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QCoreApplication>
#include <QHash>
#include <QSysInfo>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace arv {

namespace {

bool processAlive(qint64 pid) {
    if (pid <= 0)
        return false;
    return (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) && !processEnded(pid);
}

/// A session of this machine lives as long as its process: the same pid with the same start.
/// Rows written before the start was recorded only have the pid to go by.
bool localProcessGone(qint64 pid, const QString& start) {
    if (start.isEmpty())
        return !processAlive(pid);
    return processStartToken(pid) != start;
}

QString machineName() {
    return QSysInfo::machineHostName();
}

std::chrono::milliseconds beatInterval(std::chrono::seconds timeout) {
    using std::chrono::milliseconds;
    // Four beats per timeout: one lost to a busy database does not make the session look dead.
    return std::clamp<milliseconds>(std::chrono::duration_cast<milliseconds>(timeout) / 4,
                                    milliseconds(200), milliseconds(30000));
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

Reservations::Reservations(Db& db, int userId, std::chrono::seconds timeout, bool heartbeat)
    : m_db(db), m_timeout(timeout), m_userId(userId),
      m_processStart(processStartToken(QCoreApplication::applicationPid())) {
    if (db.dialect().isPostgres())
        m_own = db.openAnother();
    openSession();
    // PostgreSQL knows by itself whether the session's connection is alive.
    if (heartbeat && db.dialect().isSqlite()) {
        m_heartbeat = std::make_unique<SessionHeartbeat>(db.location(), m_sessionId,
                                                         beatInterval(timeout));
    }
}

void Reservations::openSession() {
    inWrite([&](Db& c) {
        const QString now = utcNowSql(c.dialect());
        QString sql;
        if (c.dialect().isPostgres()) {
            // The server's own identity of this connection: pid plus start time, so a reused
            // pid is not taken for the old session.
            sql = QStringLiteral(
                      "INSERT INTO HostSessioni (IdUtente, Macchina, Pid, AvvioProcesso, "
                      "BackendPid, BackendStart, Inizio, UltimoSegnale) SELECT :u, :m, :p, :a, "
                      "pid, CAST(EXTRACT(EPOCH FROM backend_start) AS VARCHAR), %1, %1 "
                      "FROM pg_stat_activity WHERE pid = pg_backend_pid() RETURNING KSessione")
                      .arg(now);
        } else {
            sql = QStringLiteral("INSERT INTO HostSessioni (IdUtente, Macchina, Pid, "
                                 "AvvioProcesso, Inizio, UltimoSegnale) "
                                 "VALUES (:u, :m, :p, :a, %1, %1) RETURNING KSessione")
                      .arg(now);
        }
        SqlQuery q(c, sql);
        q.bind(QStringLiteral(":u"), m_userId)
            .bind(QStringLiteral(":m"), machineName())
            .bind(QStringLiteral(":p"), QCoreApplication::applicationPid())
            .bind(QStringLiteral(":a"), m_processStart)
            .exec();
        if (!q.next())
            throw DbError(QStringLiteral("Impossibile aprire la sessione"), {});
        m_sessionId = q.integer(QStringLiteral("KSessione"));
    });
}

Reservations::~Reservations() {
    m_heartbeat.reset(); // no beat may bring the row back while it goes
    try {
        inWrite([&](Db& c) {
            SqlQuery s(c, QStringLiteral("DELETE FROM HostSessioni WHERE KSessione = :k"));
            s.bind(QStringLiteral(":k"), m_sessionId).exec();
            SqlQuery del(c, QStringLiteral("DELETE FROM HostPrenotazioni WHERE KSessione = :k"));
            del.bind(QStringLiteral(":k"), m_sessionId).exec();
        });
    } catch (const Error&) {
        // A session that cannot say goodbye is freed by the others when found dead.
    }
}

QList<int> Reservations::deadSessions() {
    QList<int> dead;
    Db& c = conn();
    if (c.dialect().isPostgres()) {
        SqlQuery q(c, QStringLiteral(
                          "SELECT s.KSessione FROM HostSessioni s WHERE s.KSessione <> :me AND "
                          "NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = "
                          "s.BackendPid AND (a.backend_start IS NULL OR "
                          "CAST(EXTRACT(EPOCH FROM a.backend_start) AS VARCHAR) = "
                          "s.BackendStart))"));
        q.bind(QStringLiteral(":me"), m_sessionId).exec();
        while (q.next())
            dead << q.integer(QStringLiteral("KSessione"));
        return dead;
    }
    const QDateTime cutoff =
        QDateTime::currentDateTimeUtc().addSecs(-static_cast<qint64>(m_timeout.count()));
    SqlQuery q(c, QStringLiteral("SELECT KSessione, Macchina, Pid, AvvioProcesso, "
                                 "CASE WHEN UltimoSegnale IS NULL OR UltimoSegnale < :t "
                                 "THEN 1 ELSE 0 END AS Muta "
                                 "FROM HostSessioni WHERE KSessione <> :me"));
    q.bind(QStringLiteral(":t"), cutoff).bind(QStringLiteral(":me"), m_sessionId).exec();
    const QString here = machineName();
    while (q.next()) {
        // The heartbeat only speaks for other machines: here the process itself is asked, so
        // a program busy for longer than the timeout keeps what it holds.
        const bool gone = q.text(QStringLiteral("Macchina")) == here
                              ? localProcessGone(q.int64(QStringLiteral("Pid")),
                                                 q.text(QStringLiteral("AvvioProcesso")))
                              : q.integer(QStringLiteral("Muta")) == 1;
        if (gone)
            dead << q.integer(QStringLiteral("KSessione"));
    }
    return dead;
}

int Reservations::freeDeadSessions() {
    const QList<int> dead = deadSessions();
    SqlQuery orphans(conn(), QStringLiteral(
                                 "SELECT 1 AS x FROM HostPrenotazioni p WHERE NOT EXISTS "
                                 "(SELECT 1 FROM HostSessioni s WHERE s.KSessione = p.KSessione) "
                                 "LIMIT 1"));
    if (dead.isEmpty() && !orphans.exec().next())
        return 0;
    int freed = 0;
    inWrite([&](Db& w) {
        // Another machine's session is looked at again under the write lock: a beat that came
        // in since the first look keeps it.
        const QString stillSilent =
            w.dialect().isSqlite()
                ? QStringLiteral(" AND (Macchina = :here OR UltimoSegnale IS NULL OR "
                                 "UltimoSegnale < :t)")
                : QString();
        const QDateTime cutoff =
            QDateTime::currentDateTimeUtc().addSecs(-static_cast<qint64>(m_timeout.count()));
        for (int k : dead) {
            SqlQuery s(w, QStringLiteral("DELETE FROM HostSessioni WHERE KSessione = :k") +
                              stillSilent);
            s.bind(QStringLiteral(":k"), k);
            if (w.dialect().isSqlite())
                s.bind(QStringLiteral(":here"), machineName()).bind(QStringLiteral(":t"), cutoff);
            s.exec();
            freed += s.rowsAffected() > 0 ? 1 : 0;
        }
        // The session rows go first: on PostgreSQL a reservation being taken under one of them
        // holds its row (FOR SHARE), so it is committed, and seen here, before the row goes.
        // The same statement frees reservations left without a session by anybody.
        SqlQuery del(w, QStringLiteral("DELETE FROM HostPrenotazioni WHERE NOT EXISTS (SELECT 1 "
                                       "FROM HostSessioni s WHERE s.KSessione = "
                                       "HostPrenotazioni.KSessione)"));
        del.exec();
    });
    return freed;
}

int Reservations::insertReservation(const QString& lockName, const QString& menuCode,
                                    const QString& key) {
    int inserted = 0;
    inWrite([&](Db& c) {
        SqlQuery ins(c, QStringLiteral("INSERT INTO HostPrenotazioni (NomeLock, Chiave, "
                                       "CodiceMenu, KSessione, IdUtente, Data) "
                                       "SELECT :l, :c, :m, KSessione, IdUtente, %1 "
                                       "FROM HostSessioni WHERE KSessione = :k%2")
                                .arg(utcNowSql(c.dialect()),
                                     c.dialect().isPostgres() ? QStringLiteral(" FOR SHARE")
                                                              : QString()));
        ins.bind(QStringLiteral(":l"), lockName)
            .bind(QStringLiteral(":c"), key)
            .bind(QStringLiteral(":m"), menuCode)
            .bind(QStringLiteral(":k"), m_sessionId)
            .exec();
        inserted = ins.rowsAffected();
    });
    return inserted;
}

bool Reservations::Prenota(const QString& lockName, const QString& menuCode,
                           const QVariant& key) {
    freeDeadSessions();
    const QString keyText = reservationKeyText(key);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            // Taken only under a session row that exists: a reservation under a vanished
            // session would be freed by the next program that looks, while this one edits.
            if (insertReservation(lockName, menuCode, keyText) > 0)
                return true;
        } catch (const UniqueViolation&) {
            const auto h = holder(lockName, key);
            return h && h->sessionId == m_sessionId;
        }
        // The row is gone: another program took this session for dead. What it held is
        // freed already; the program goes on under a new session.
        qWarning("Sessione %d non più registrata: registrata di nuovo", m_sessionId);
        openSession();
        if (m_heartbeat)
            m_heartbeat->setSessionId(m_sessionId);
    }
    throw DbError(QStringLiteral("La sessione di lavoro non risulta registrata nel database"), {});
}

std::optional<QVariant> Reservations::PrenotaTutti(const QString& lockName,
                                                   const QString& menuCode,
                                                   const QVariantList& keys, bool liberaMorte) {
    if (keys.isEmpty())
        return std::nullopt;
    if (liberaMorte)
        freeDeadSessions();
    QStringList texts;
    for (const QVariant& k : keys)
        texts << reservationKeyText(k);
    // Who holds any of them now: one look for the whole group.
    QHash<QString, int> holders;
    {
        QStringList marks;
        for (qsizetype i = 0; i < texts.size(); ++i)
            marks << QStringLiteral(":c%1").arg(i);
        SqlQuery q(conn(), QStringLiteral("SELECT Chiave, KSessione FROM HostPrenotazioni WHERE "
                                          "NomeLock = :l AND Chiave IN (%1)")
                               .arg(marks.join(QStringLiteral(", "))));
        q.bind(QStringLiteral(":l"), lockName);
        for (qsizetype i = 0; i < texts.size(); ++i)
            q.bind(marks[i], texts[i]);
        q.exec();
        while (q.next())
            holders.insert(q.text(QStringLiteral("Chiave")), q.integer(QStringLiteral("KSessione")));
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (holders.contains(texts[i]) && holders.value(texts[i]) != m_sessionId)
            return keys[i];
    }
    bool sessionGone = false;
    try {
        inWrite([&](Db& c) {
            SqlQuery ins(c, QStringLiteral("INSERT INTO HostPrenotazioni (NomeLock, Chiave, "
                                           "CodiceMenu, KSessione, IdUtente, Data) "
                                           "SELECT :l, :c, :m, KSessione, IdUtente, %1 "
                                           "FROM HostSessioni WHERE KSessione = :k%2")
                                .arg(utcNowSql(c.dialect()),
                                     c.dialect().isPostgres() ? QStringLiteral(" FOR SHARE")
                                                              : QString()));
            for (const QString& t : texts) {
                if (holders.contains(t))
                    continue;
                ins.bind(QStringLiteral(":l"), lockName)
                    .bind(QStringLiteral(":c"), t)
                    .bind(QStringLiteral(":m"), menuCode)
                    .bind(QStringLiteral(":k"), m_sessionId)
                    .exec();
                if (ins.rowsAffected() == 0) {
                    sessionGone = true;
                    return;
                }
            }
        });
    } catch (const UniqueViolation&) {
        // Taken by another session since the look above: name the one it holds.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const auto h = holder(lockName, keys[i]);
            if (h && h->sessionId != m_sessionId)
                return keys[i];
        }
        return keys.first();
    }
    if (sessionGone) {
        // The session was taken for dead meanwhile: one by one, registering again.
        for (const QVariant& k : keys)
            if (!Prenota(lockName, menuCode, k))
                return k;
    }
    return std::nullopt;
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
    const QDateTime since = q.dateTime(QStringLiteral("Data"));
    return ReservationHolder{q.integer(QStringLiteral("KSessione")),
                             q.integer(QStringLiteral("IdUtente")),
                             q.text(QStringLiteral("DsUtente")), q.text(QStringLiteral("Macchina")),
                             since.isValid() ? QDateTime(since.date(), since.time(), Qt::UTC)
                                             : since};
}

} // namespace arv
