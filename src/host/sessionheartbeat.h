#pragma once

#include "platform/db.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace arv {

/// The identity of a running process on this machine: the boot it belongs to and its start
/// time in clock ticks since that boot (/proc/PID/stat, field 22). A pid the system hands to
/// another program later has another start time. Empty when the process is gone (a killed
/// process its parent has not reaped yet, state Z, is gone too) or the system does not tell.
QString processStartToken(qint64 pid);
/// Whether the process has ended and only waits for its parent to collect it (state Z or X).
bool processEnded(qint64 pid);

/// SQL for the current time in UTC, to the second, in the form the dialect stores date-times.
QString utcNowSql(const Dialect& dialect);

/// The session's "still here" signal for other machines (SQLite): a thread of its own with its
/// own connection writes the current UTC time into the session row every `interval`, whatever
/// the program's main thread is doing (a long batch run, a modal dialog). A beat that finds no
/// row notes that the session was freed by someone else.
class SessionHeartbeat {
public:
    SessionHeartbeat(const DbLocation& location, int sessionId, std::chrono::milliseconds interval);
    /// Stops the thread and waits for it (at most one beat in progress).
    ~SessionHeartbeat();
    SessionHeartbeat(const SessionHeartbeat&) = delete;
    SessionHeartbeat& operator=(const SessionHeartbeat&) = delete;

    /// The session the beats go to (after the session registered again).
    void setSessionId(int sessionId);
    /// True once a beat found the session row gone.
    bool sessionLost() const { return m_lost.load(); }
    /// Beats written so far.
    int beats() const { return m_beats.load(); }

private:
    void run();
    bool beat(Db& db);

    DbLocation m_location;
    std::chrono::milliseconds m_interval;
    std::atomic<int> m_sessionId;
    std::atomic<bool> m_lost{false};
    std::atomic<int> m_beats{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace arv
