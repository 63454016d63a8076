#pragma once

#include "platform/db.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>

namespace arv {

class SessionHeartbeat;

/// Who holds a reservation.
struct ReservationHolder {
    int sessionId = 0;
    int userId = 0;
    QString userName;
    QString machine;
    QDateTime since; ///< UTC
};

/// Record reservations shared by every user of the company database. A reservation (lock name,
/// key) belongs to one session: the running program of one user on one machine. Reservations of
/// a session that no longer exists are freed, and so are reservations whose session row is gone.
/// A session is dead on PostgreSQL when its server connection is gone; on SQLite, on this
/// machine when its process is gone (pid and process start, so a reused pid does not count),
/// on another machine when its heartbeat is older than the timeout. The heartbeat runs on a
/// thread of its own, so a long run on the main thread does not silence it.
class Reservations {
public:
    /// Opens a session for `userId`. On PostgreSQL reservations use a connection of their own so
    /// that other users see them at once, even while `db` is inside a transaction. On SQLite a
    /// heartbeat thread beats every quarter of `timeout` unless `heartbeat` is false.
    Reservations(Db& db, int userId, std::chrono::seconds timeout = std::chrono::seconds(120),
                 bool heartbeat = true);
    /// Ends the session: its reservations are released.
    ~Reservations();
    Reservations(const Reservations&) = delete;
    Reservations& operator=(const Reservations&) = delete;

    /// The session's row; it changes when the session had to register again.
    int sessionId() const { return m_sessionId; }

    /// True when the record is now reserved for this session, or already was. When the
    /// session's row has vanished (freed by another program) the session registers again
    /// first: a reservation always names an existing session.
    bool Prenota(const QString& lockName, const QString& menuCode, const QVariant& key);
    /// Reserves every key at once, in one transaction (or inside the caller's): nullopt when all
    /// are now this session's, else the first key another session holds. After a refusal the
    /// keys this call took may stay reserved: the caller releases them (RilasciaTutti). A batch
    /// run reserves a whole group this way with one look for dead sessions.
    /// `liberaMorte` false skips the sweep of dead sessions (a run sweeps once, at its start).
    std::optional<QVariant> PrenotaTutti(const QString& lockName, const QString& menuCode,
                                         const QVariantList& keys, bool liberaMorte = true);
    /// Releases one reservation of this session (others' are left alone).
    void Rilascia(const QString& lockName, const QString& menuCode, const QVariant& key);
    /// Releases every reservation this session holds under a menu code.
    void RilasciaTutti(const QString& menuCode);
    /// The holder of a reservation, if any.
    std::optional<ReservationHolder> holder(const QString& lockName, const QVariant& key);
    /// Frees the reservations and rows of sessions that are gone, and reservations without a
    /// session row; returns how many sessions.
    int freeDeadSessions();

private:
    Db& conn() { return m_own ? *m_own : m_db; }
    template <class F> void inWrite(F&& work);
    void openSession();
    /// Inserts the reservation if this session's row exists: 1 inserted, 0 no session row;
    /// throws UniqueViolation when the record is reserved already.
    int insertReservation(const QString& lockName, const QString& menuCode, const QString& key);
    QList<int> deadSessions();

    Db& m_db;
    std::unique_ptr<Db> m_own;
    std::chrono::seconds m_timeout;
    int m_sessionId = 0;
    int m_userId = 0;
    QString m_processStart;
    std::unique_ptr<SessionHeartbeat> m_heartbeat;
};

/// Text of a reservation key: the record key as it is written in the table.
QString reservationKeyText(const QVariant& key);

} // namespace arv
