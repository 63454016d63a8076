/*
 * Runs a scripted SMTP server in a thread of its own. The constructor starts the thread and blocks
 * until run() has bound a localhost port. Each accepted socket gets a handler that splits its
 * input into lines or message data, answers from the script or a default reply, and records what
 * it received into a Session. m_mutex guards the state shared with the test thread: the port, the
 * ready flag, the sessions and the count of open connections. Every change signals m_changed,
 * which sessions() waits on until clients have hung up.
 */
#include "fakesmtpserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

namespace arv::test {

// The function-local static creates the application on the first call only and never destroys it.
// argc and argv are static because Qt keeps references to them.
void ensureCoreApp() {
    static int argc = 1;
    static char name[] = "arv_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

namespace {

// How the next incoming bytes are read: as command lines, as message data up to the final dot, as
// the two steps of AUTH LOGIN, or as the start of a TLS handshake.
enum class Mode { Commands, Data, AuthLogin, Tls };

} // namespace

// Blocks until run() has stored the port, so port() called right after construction is valid. The
// loop guards against spurious wakeups.
FakeSmtpServer::FakeSmtpServer(Script script) : m_script(std::move(script)) {
    start();
    QMutexLocker lock(&m_mutex);
    while (!m_ready)
        m_changed.wait(&m_mutex);
}

// quit() ends the event loop started in run(), and wait() joins the thread before the members it
// uses are destroyed.
FakeSmtpServer::~FakeSmtpServer() {
    quit();
    wait();
}

void FakeSmtpServer::run() {
    QTcpServer server;
    // Without a port argument, listen takes any free port on the loopback address.
    server.listen(QHostAddress::LocalHost);
    {
        QMutexLocker lock(&m_mutex);
        m_port = server.serverPort();
        m_ready = true;
        m_changed.wakeAll();
    }
    // The server object lives in this thread and is the context of the connection, so the lambda
    // runs in this thread's event loop.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            // The socket's Session is appended under the lock and addressed by its index from then
            // on. m_open counts the connection until it disconnects.
            qsizetype index = 0;
            {
                QMutexLocker lock(&m_mutex);
                index = m_sessions.size();
                m_sessions.append(Session{});
                ++m_open;
                m_changed.wakeAll();
            }
            // The per-connection state is held in shared_ptr, so every copy of the handler lambda
            // shares one buffer, mode and login step.
            auto buffer = std::make_shared<QByteArray>();
            auto mode = std::make_shared<Mode>(Mode::Commands);
            auto loginStep = std::make_shared<int>(0);
            // Uses the script's reply for key when there is one, otherwise the usual text, and
            // appends CRLF.
            auto reply = [this, socket](const QByteArray& key, const QByteArray& usual) {
                socket->write(m_script.replies.value(key, usual) + "\r\n");
            };
            auto handle = [this, socket, index, buffer, mode, loginStep, reply] {
                *buffer += socket->readAll();
                for (;;) {
                    QMutexLocker lock(&m_mutex);
                    Session& s = m_sessions[index];
                    // Any bytes arriving after the reply to STARTTLS are taken as the client's
                    // handshake. They are recorded as "<tls handshake>" and the connection is
                    // dropped.
                    if (*mode == Mode::Tls) {
                        if (buffer->isEmpty())
                            return;
                        s.commands << "<tls handshake>";
                        // The lock is released first because abort() can emit disconnected at
                        // once, and that handler takes the same non-recursive mutex.
                        lock.unlock();
                        socket->abort();
                        return;
                    }
                    if (*mode == Mode::Data) {
                        // The message starts on a new line, so its end is always "\r\n.\r\n".
                        const QByteArray seen = "\r\n" + *buffer;
                        const qsizetype end = seen.indexOf("\r\n.\r\n");
                        if (end < 0)
                            return;
                        // Worked example: for a buffer of "Hi\r\n.\r\n", seen is "\r\nHi\r\n.\r\n"
                        // and end is 4. data becomes "Hi\r\n", keeping the last line's CRLF, and
                        // the 7 bytes removed are exactly the buffer. An empty message ".\r\n"
                        // gives empty data.
                        s.data = seen.mid(2, end);
                        buffer->remove(0, end + 3);
                        *mode = Mode::Commands;
                        reply(".", "250 2.0.0 Ok: queued");
                        continue;
                    }
                    const qsizetype eol = buffer->indexOf("\r\n");
                    if (eol < 0)
                        return;
                    const QByteArray line = buffer->left(eol);
                    buffer->remove(0, eol + 2);
                    s.commands << line;
                    if (*mode == Mode::AuthLogin) {
                        // The first line in this mode is the user name and is answered with the
                        // password prompt. The second is the password, answered with the reply
                        // under "AUTH". Both lines are recorded in commands.
                        if (++*loginStep == 1)
                            socket->write("334 UGFzc3dvcmQ6\r\n");
                        else {
                            *mode = Mode::Commands;
                            reply("AUTH", "235 2.7.0 Authentication successful");
                        }
                        continue;
                    }
                    // The verb is the first space-separated word in upper case, so "mail
                    // from:<a@b>" gives "MAIL".
                    const QByteArray verb = line.split(' ').value(0).toUpper();
                    if (verb == "EHLO") {
                        QByteArray r = "250-fake.example";
                        for (const QByteArray& c : m_script.capabilities)
                            r += "\r\n250-" + c;
                        // The last "250-" is turned into "250 " to mark the final line. The
                        // default capabilities end in "250 8BITMIME". With none at all, the single
                        // line reads "250 fake.example".
                        r[r.lastIndexOf("250-") + 3] = ' ';
                        reply("EHLO", r);
                    } else if (verb == "HELO" || verb == "MAIL" || verb == "RCPT" ||
                               verb == "RSET" || verb == "NOOP") {
                        reply(verb, "250 2.0.0 Ok");
                    } else if (verb == "STARTTLS") {
                        reply(verb, "220 2.0.0 Ready to start TLS");
                        *mode = Mode::Tls;
                    } else if (line.toUpper() == "AUTH LOGIN") {
                        socket->write("334 VXNlcm5hbWU6\r\n");
                        *mode = Mode::AuthLogin;
                        *loginStep = 0;
                    } else if (verb == "AUTH") {
                        reply(verb, "235 2.7.0 Authentication successful");
                    } else if (verb == "DATA") {
                        reply(verb, "354 End data with <CR><LF>.<CR><LF>");
                        *mode = Mode::Data;
                    } else if (verb == "QUIT") {
                        socket->write("221 2.0.0 Bye\r\n");
                        // Unlocked before disconnectFromHost() for the same reason as before
                        // abort(): the disconnected handler takes the mutex.
                        lock.unlock();
                        socket->disconnectFromHost();
                        return;
                    } else {
                        socket->write("502 5.5.2 Command not recognized\r\n");
                    }
                }
            };
            QObject::connect(socket, &QTcpSocket::readyRead, socket, handle);
            // Each disconnection lowers the open count and wakes sessions(). The socket is deleted
            // later, outside its own signal.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                QMutexLocker lock(&m_mutex);
                --m_open;
                m_changed.wakeAll();
                socket->deleteLater();
            });
            // The greeting is sent only after both handlers are connected, so no reply from the
            // client can arrive unhandled.
            socket->write("220 fake.example ESMTP\r\n");
        }
    });
    exec();
}

QList<FakeSmtpServer::Session> FakeSmtpServer::sessions() {
    // A client whose connection the server thread has not taken yet would be missed: a probe
    // connection queues behind it, so once the probe is greeted every earlier one is counted.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, m_port);
    // Waits for the probe's greeting, which is sent only once the server thread has taken the
    // probe, and therefore every client that queued before it.
    probe.waitForConnected(30000);
    probe.waitForReadyRead(30000);
    QMutexLocker lock(&m_mutex);
    // The wait is bounded by 30 seconds in total. It stops at one open connection because the
    // probe stays open until this method returns.
    QDeadlineTimer limit(30000);
    while (m_open > 1 && m_changed.wait(&m_mutex, limit)) {
    }
    QList<Session> out = m_sessions;
    // The probe connected last, so its session is the last one appended and is dropped from the
    // copy.
    out.removeLast();
    return out;
}

} // namespace arv::test
