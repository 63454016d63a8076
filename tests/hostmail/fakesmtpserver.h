#pragma once

#include <QByteArrayList>
#include <QMap>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

namespace arv::test {

/// Creates the process's QCoreApplication once: the sockets of the sender and of the fake
/// server need one.
void ensureCoreApp();

/// What the fake server answers.
struct SmtpScript {
    QByteArrayList capabilities{"AUTH PLAIN LOGIN", "8BITMIME"}; ///< EHLO's lines
    /// Replies that replace the usual ones, by command ("EHLO", "AUTH", "MAIL", "RCPT", "DATA",
    /// and "." for the end of the message). For AUTH LOGIN the last reply.
    QMap<QByteArray, QByteArray> replies;
};

/// What one client sent.
struct SmtpSession {
    QByteArrayList commands; ///< the lines received, in order
    QByteArray data;         ///< the message as received (dot-stuffed, without the final ".")
};

/// An SMTP server on 127.0.0.1, in a thread of its own, that answers from a script and records
/// what each client sent. It speaks no TLS: after its "220" to STARTTLS it hangs up.
class FakeSmtpServer : public QThread {
public:
    using Script = SmtpScript;
    using Session = SmtpSession;

    explicit FakeSmtpServer(Script script = {});
    ~FakeSmtpServer() override;

    quint16 port() const { return m_port; }
    /// The sessions of every client so far, once each of them has ended. Once per test: it
    /// leaves a session of its own behind.
    QList<Session> sessions();

protected:
    void run() override;

private:
    Script m_script;
    quint16 m_port = 0;
    QMutex m_mutex;
    QWaitCondition m_changed;
    QList<Session> m_sessions;
    int m_open = 0;
    bool m_ready = false;
};

} // namespace arv::test
