#pragma once

#include "messaggioemail.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace arv {

/// Starts a program with its arguments (never through a shell) and does not wait for it: the
/// desktop starts it detached, vesk and tests set one that reports or records the call. True
/// when it started; a program that cannot be found is false.
using ProcessRunner = std::function<bool(const QString& programma, const QStringList& argomenti)>;
/// Sets the runner; nullptr goes back to the real one (looked up on PATH, started detached).
void setProcessRunner(ProcessRunner runner);

/// What happened when a message was handed to the desktop mail client.
struct EsitoPostaDesktop {
    bool aperto = false;               ///< the mail client (or the mailto: address) was opened
    bool allegatiDaAggiungere = false; ///< the attachments must be added by hand
    QString messaggio;                 ///< what to tell the user; empty when all went as asked
};

/// Hands a message to the user's mail client, who sends it from there: a mailto: address, or
/// xdg-email when there are attachments (a mailto: address cannot carry them).
class ClientePostaDesktop {
public:
    /// The mailto: address: recipients, then cc, bcc, subject and body, percent-encoded as UTF-8
    /// with line breaks as CRLF.
    static QUrl indirizzoMailto(const MessaggioEmail& messaggio);
    /// xdg-email's arguments: --utf8, --cc / --bcc per address, --subject, --body, --attach per
    /// file (absolute path), then the recipients.
    static QStringList argomentiXdgEmail(const MessaggioEmail& messaggio);

    /// Opens the message in the mail client. Without attachments through apriIndirizzo; with
    /// them through xdg-email, or, when that cannot be started, through the mailto: address with
    /// allegatiDaAggiungere set and the files named in the message. A missing attachment opens
    /// nothing.
    EsitoPostaDesktop apri(const MessaggioEmail& messaggio) const;
};

} // namespace arv
