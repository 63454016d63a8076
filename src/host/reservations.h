#pragma once

#include "platform/db.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>

namespace arv {

/// Who holds a reservation.
struct ReservationHolder {
    int sessionId = 0;
    int userId = 0;
    QString userName;
    QString machine;
    QDateTime since;
};

/// Record reservations shared by every user of the company database. A reservation (lock name,
/// key) belongs to one session: the running program of one user on one machine. Reservations of
/// a session that no longer exists are freed: on PostgreSQL when its server connection is gone,
/// on SQLite when its process is gone from this machine or its heartbeat is older than the
/// timeout.
class Reservations {
public:
    /// Opens a session for `userId`. On PostgreSQL reservations use a connection of their own so
    /// that other users see them at once, even while `db` is inside a transaction.
    Reservations(Db& db, int userId, std::chrono::seconds timeout = std::chrono::seconds(120));
    /// Ends the session: its reservations are released.
    ~Reservations();
    Reservations(const Reservations&) = delete;
    Reservations& operator=(const Reservations&) = delete;

    int sessionId() const { return m_sessionId; }

    /// True when the record is now reserved for this session, or already was.
    bool Prenota(const QString& lockName, const QString& menuCode, const QVariant& key);
    /// Releases one reservation of this session (others' are left alone).
    void Rilascia(const QString& lockName, const QString& menuCode, const QVariant& key);
    /// Releases every reservation this session holds under a menu code.
    void RilasciaTutti(const QString& menuCode);
    /// The holder of a reservation, if any (after freeing dead sessions).
    std::optional<ReservationHolder> holder(const QString& lockName, const QVariant& key);
    /// Tells the others this session is alive (SQLite); the desktop calls it on a timer.
    void heartbeat();
    /// Frees the reservations and rows of sessions that are gone; returns how many sessions.
    int freeDeadSessions();

private:
    Db& conn() { return m_own ? *m_own : m_db; }
    template <class F> void inWrite(F&& work);
    void openSession(int userId);

    Db& m_db;
    std::unique_ptr<Db> m_own;
    std::chrono::seconds m_timeout;
    int m_sessionId = 0;
    int m_userId = 0;
};

/// Text of a reservation key: the record key as it is written in the table.
QString reservationKeyText(const QVariant& key);

} // namespace arv
