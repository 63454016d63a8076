#pragma once

#include "messaggioemail.h"
#include "serversmtp.h"

#include <QString>

namespace arv {

/// Sends mail through an SMTP server, synchronously: each step (connection, every reply, every
/// write) waits at most the server's timeout. Fit for the desktop's GUI thread and for vesk.
class SmtpSender {
public:
    explicit SmtpSender(ServerSmtp server) : m_server(std::move(server)) {}

    /// Sends the message (one connection, one transaction). False on any failure, with
    /// ultimoErrore() naming the step and the server's reply; a message that cannot be built
    /// (no recipients, an invalid address, an unreadable attachment) fails before connecting.
    bool invia(const MessaggioEmail& messaggio);

    /// Why the last invia() failed; empty after a success. Never holds the password nor what
    /// authentication sent.
    QString ultimoErrore() const { return m_errore; }

private:
    ServerSmtp m_server;
    QString m_errore;
};

} // namespace arv
