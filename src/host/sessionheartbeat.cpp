#include "sessionheartbeat.h"

#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QFile>

namespace arv {

namespace {

QByteArray readSmallFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

} // namespace

QString utcNowSql(const Dialect& dialect) {
    // SQLite's CURRENT_TIMESTAMP is UTC text "yyyy-MM-dd HH:mm:ss"; PostgreSQL's is with time
    // zone and turns into the session's zone when stored in a plain TIMESTAMP.
    return dialect.isSqlite()
               ? QStringLiteral("CURRENT_TIMESTAMP")
               : QStringLiteral("date_trunc('second', timezone('UTC', CURRENT_TIMESTAMP))");
}

namespace {

/// The fields of /proc/PID/stat after the command: "pid (command) state ppid ...". The
/// command may hold spaces and parentheses, so the fields are counted from the last ')'.
QList<QByteArray> statFields(qint64 pid) {
    if (pid <= 0)
        return {};
    const QByteArray stat = readSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    return stat.mid(close + 1).simplified().split(' ');
}

bool endedState(const QList<QByteArray>& fields) {
    return !fields.isEmpty() && (fields.first() == "Z" || fields.first() == "X");
}

} // namespace

bool processEnded(qint64 pid) {
    return endedState(statFields(pid));
}

QString processStartToken(qint64 pid) {
    // The start time is field 22, the 20th after the command. A killed process keeps it until
    // its parent collects it, and holds nothing any more.
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 20 || endedState(fields))
        return {};
    static const QByteArray boot =
        readSmallFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed();
    return QString::fromLatin1(boot + ':' + fields.at(19));
}

SessionHeartbeat::SessionHeartbeat(const DbLocation& location, int sessionId,
                                   std::chrono::milliseconds interval)
    : m_location(location), m_interval(interval), m_sessionId(sessionId) {
    m_thread = std::thread([this] { run(); });
}

SessionHeartbeat::~SessionHeartbeat() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SessionHeartbeat::setSessionId(int sessionId) {
    m_sessionId = sessionId;
    m_lost = false;
}

void SessionHeartbeat::run() {
    // The connection belongs to this thread: Qt's connections may not cross threads.
    std::unique_ptr<Db> db;
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, m_interval, [this] { return m_stop; })) {
        lock.unlock();
        try {
            if (!db)
                db = Db::open(m_location);
            if (beat(*db))
                ++m_beats;
            else
                m_lost = true;
        } catch (const Error&) {
            // A busy or lost database: the next beat tries again on a fresh connection.
            db.reset();
        }
        lock.lock();
    }
}

bool SessionHeartbeat::beat(Db& db) {
    WriteTx tx(db);
    SqlQuery q(db, QStringLiteral("UPDATE HostSessioni SET UltimoSegnale = %1 "
                                  "WHERE KSessione = :k")
                       .arg(utcNowSql(db.dialect())));
    q.bind(QStringLiteral(":k"), m_sessionId.load()).exec();
    const bool found = q.rowsAffected() > 0;
    tx.commit();
    return found;
}

} // namespace arv
