/*
 * Sends one message over SMTP with blocking socket calls. prepara validates the recipients and
 * builds the dot-stuffed message before any connection, so a message that cannot be built fails
 * without touching the network. dialoga then drives a Sessione through connection, greeting, EHLO,
 * an optional STARTTLS followed by a second EHLO, AUTH, MAIL FROM, one RCPT TO per recipient and
 * DATA. Sessione keeps unread bytes in m_buffer from one reply to the next and hides its list of
 * secrets in error texts. invia stores the failing step's text and sends QUIT only when the error
 * left the dialogue in step.
 */
#include "smtpsender.h"

#include "mime.h"
#include "platform/error.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSet>
#include <QSslSocket>
#include <QSysInfo>

namespace arv {

namespace {

/// A failed step. `intatto`: the dialogue is still in step, so a QUIT is worth sending.
class ErroreSmtp : public Error {
public:
    // intatto is true where the server answered within the protocol (a refusal, a missing
    // capability, a bad greeting) and false after socket failures, timeouts, malformed replies or
    // a failed handshake, after which nothing more is sent.
    ErroreSmtp(const QString& testo, bool intatto) : Error(testo), m_intatto(intatto) {}
    bool intatto() const { return m_intatto; }

private:
    bool m_intatto;
};

struct Risposta {
    int codice = 0;
    QByteArrayList righe;
    // The raw lines are joined with their codes, e.g. "535 5.7.8 Authentication failed".
    QString testo() const { return QString::fromUtf8(righe.join(' ')); }
};

struct Capacita {
    QSet<QByteArray> parole;    ///< keywords in upper case
    QSet<QByteArray> autentica; ///< AUTH mechanisms in upper case
};

QString passo(const QString& nome) {
    return QStringLiteral("Invio posta non riuscito (%1)").arg(nome);
}

QByteArray nomeHelo(const QSslSocket& socket) {
    const QString nome = QSysInfo::machineHostName();
    bool valido = !nome.isEmpty() && nome.size() < 250;
    for (QChar c : nome) {
        valido = valido &&
                 (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.')) &&
                 c.unicode() < 0x80;
    }
    if (valido)
        return nome.toLatin1();
    // Without a usable host name the address literal is what the protocol asks for.
    const QHostAddress locale = socket.localAddress();
    if (locale.protocol() == QAbstractSocket::IPv6Protocol)
        return "[IPv6:" + locale.toString().toLatin1() + "]";
    return "[" + locale.toString().toLatin1() + "]";
}

// m_server is held by reference, so the ServerSmtp must outlive the session.
class Sessione {
public:
    Sessione(const ServerSmtp& server, const QByteArrayList& segreti)
        : m_server(server), m_segreti(segreti) {}

    void connetti();
    Risposta leggi(const QString& nome);
    void scrivi(const QByteArray& dati, const QString& nome);
    /// Sends a command and wants one of the codes; the step's name goes into the error, the
    /// command itself only when it holds nothing secret.
    Risposta comando(const QByteArray& riga, const QString& nome,
                     std::initializer_list<int> attesi);
    Capacita saluta();
    void avviaTls();
    void autentica(const Capacita& capacita);
    void chiudi(bool conQuit);

    QSslSocket& socket() { return m_socket; }

private:
    [[noreturn]] void rifiuto(const QString& nome, const Risposta& r);
    QString pulito(QString testo) const;

    const ServerSmtp& m_server;
    QByteArrayList m_segreti;
    QSslSocket m_socket;
    QByteArray m_buffer;
};

// Each secret is matched as UTF-8 text, so the base64 credentials added by autentica are hidden
// too. Empty entries are skipped, because replacing an empty string would insert "***" between
// every character.
QString Sessione::pulito(QString testo) const {
    for (const QByteArray& s : m_segreti) {
        if (!s.isEmpty())
            testo.replace(QString::fromUtf8(s), QStringLiteral("***"));
    }
    return testo;
}

void Sessione::rifiuto(const QString& nome, const Risposta& r) {
    throw ErroreSmtp(pulito(QStringLiteral("%1: %2").arg(passo(nome), r.testo())), true);
}

// With implicit TLS it waits for the finished handshake rather than the bare connection, so
// certificate problems arrive as handshake errors and are appended to the reason.
void Sessione::connetti() {
    const QString dove = QStringLiteral("%1:%2").arg(m_server.host).arg(m_server.portaEffettiva());
    const bool implicito = m_server.sicurezza == SicurezzaSmtp::SslTls;
    if (implicito && !QSslSocket::supportsSsl())
        throw ErroreSmtp(QStringLiteral("%1: TLS non disponibile su questo sistema")
                             .arg(passo(QStringLiteral("connessione a %1").arg(dove))),
                         false);
    const auto porta = static_cast<quint16>(m_server.portaEffettiva());
    if (implicito)
        m_socket.connectToHostEncrypted(m_server.host, porta);
    else
        m_socket.connectToHost(m_server.host, porta);
    const bool ok = implicito ? m_socket.waitForEncrypted(m_server.timeoutMs())
                              : m_socket.waitForConnected(m_server.timeoutMs());
    if (!ok) {
        QString motivo = m_socket.errorString();
        for (const QSslError& e : m_socket.sslHandshakeErrors())
            motivo += QStringLiteral("; ") + e.errorString();
        throw ErroreSmtp(QStringLiteral("%1: %2").arg(
                             passo(QStringLiteral("connessione a %1").arg(dove)), motivo),
                         false);
    }
}

// Reads one whole reply, single or multi-line: "250-..." lines continue it, "250 ..." or a bare
// "250" ends it. For example, "250-host\r\n250-STARTTLS\r\n250 AUTH PLAIN\r\n" gives code 250 and
// three lines. One deadline covers the whole reply, and bytes after the final line stay in
// m_buffer for the next call.
Risposta Sessione::leggi(const QString& nome) {
    Risposta r;
    QDeadlineTimer scadenza(m_server.timeoutMs());
    for (;;) {
        const qsizetype fine = m_buffer.indexOf("\r\n");
        if (fine < 0) {
            // A line that grows past 64 KiB without a CRLF is refused rather than buffered without
            // limit.
            if (m_buffer.size() > 65536)
                throw ErroreSmtp(
                    QStringLiteral("%1: risposta del server troppo lunga").arg(passo(nome)), false);
            // Bytes already waiting in the socket are taken first, since waitForReadyRead would
            // block for new data only.
            if (m_socket.bytesAvailable() > 0 ||
                m_socket.waitForReadyRead(static_cast<int>(scadenza.remainingTime()))) {
                m_buffer += m_socket.readAll();
                continue;
            }
            // A dropped connection and a silent server give different messages once the wait
            // fails.
            if (m_socket.state() != QAbstractSocket::ConnectedState)
                throw ErroreSmtp(QStringLiteral("%1: il server ha chiuso la connessione (%2)")
                                     .arg(passo(nome), m_socket.errorString()),
                                 false);
            throw ErroreSmtp(QStringLiteral("%1: nessuna risposta dal server entro %2 secondi")
                                 .arg(passo(nome))
                                 .arg(m_server.timeoutMs() / 1000),
                             false);
        }
        const QByteArray riga = m_buffer.left(fine);
        m_buffer.remove(0, fine + 2);
        // A line needs a three-digit code, the same code on every line of the reply, and a space
        // or hyphen as the fourth character; otherwise the reply counts as malformed.
        bool ok = riga.size() >= 3;
        const int codice = ok ? riga.left(3).toInt(&ok) : 0;
        if (!ok || (r.codice != 0 && codice != r.codice) ||
            (riga.size() > 3 && riga[3] != ' ' && riga[3] != '-'))
            throw ErroreSmtp(pulito(QStringLiteral("%1: risposta del server non valida \"%2\"")
                                        .arg(passo(nome), QString::fromUtf8(riga))),
                             false);
        r.codice = codice;
        r.righe << riga;
        if (riga.size() == 3 || riga[3] == ' ')
            return r;
    }
}

// A short write() counts as a failure. The loop then waits until Qt's write buffer is empty, all
// within one deadline.
void Sessione::scrivi(const QByteArray& dati, const QString& nome) {
    QDeadlineTimer scadenza(m_server.timeoutMs());
    if (m_socket.write(dati) != dati.size())
        throw ErroreSmtp(QStringLiteral("%1: %2").arg(passo(nome), m_socket.errorString()), false);
    while (m_socket.bytesToWrite() > 0) {
        if (!m_socket.waitForBytesWritten(static_cast<int>(scadenza.remainingTime())))
            throw ErroreSmtp(QStringLiteral("%1: %2").arg(passo(nome), m_socket.errorString()),
                             false);
    }
}

Risposta Sessione::comando(const QByteArray& riga, const QString& nome,
                           std::initializer_list<int> attesi) {
    scrivi(riga + "\r\n", nome);
    const Risposta r = leggi(nome);
    if (std::find(attesi.begin(), attesi.end(), r.codice) == attesi.end())
        rifiuto(nome, r);
    return r;
}

// EHLO's first line is the server's greeting, so parsing starts at the second. mid(4) drops
// "250-". Any code other than 250 falls back to HELO with no extensions, so neither STARTTLS nor
// AUTH is then seen as offered. For example, "250-AUTH PLAIN LOGIN" and the older "250-AUTH=PLAIN
// LOGIN" both give keyword AUTH with mechanisms PLAIN and LOGIN.
Capacita Sessione::saluta() {
    const QByteArray dominio = nomeHelo(m_socket);
    scrivi("EHLO " + dominio + "\r\n", QStringLiteral("EHLO"));
    Risposta r = leggi(QStringLiteral("EHLO"));
    Capacita c;
    if (r.codice != 250) {
        // A server that does not speak ESMTP: no extensions.
        comando("HELO " + dominio, QStringLiteral("HELO"), {250});
        return c;
    }
    for (qsizetype i = 1; i < r.righe.size(); ++i) {
        const QByteArrayList parti = r.righe[i].mid(4).toUpper().simplified().split(' ');
        QByteArray parola = parti.value(0);
        // Older servers write "AUTH=PLAIN LOGIN".
        if (parola.startsWith("AUTH=")) {
            c.autentica.insert(parola.mid(5));
            parola = "AUTH";
        }
        c.parole.insert(parola);
        if (parola == "AUTH") {
            for (qsizetype j = 1; j < parti.size(); ++j)
                c.autentica.insert(parti[j]);
        }
    }
    return c;
}

// The missing-TLS check comes before sending STARTTLS, so the dialogue is still in step and QUIT
// can follow.
void Sessione::avviaTls() {
    if (!QSslSocket::supportsSsl())
        throw ErroreSmtp(QStringLiteral("%1: TLS non disponibile su questo sistema")
                             .arg(passo(QStringLiteral("STARTTLS"))),
                         true);
    comando("STARTTLS", QStringLiteral("STARTTLS"), {220});
    // Anything the server sent before the handshake would be read as if it came encrypted.
    if (!m_buffer.isEmpty() || m_socket.bytesAvailable() > 0)
        throw ErroreSmtp(QStringLiteral("%1: dati inattesi prima della cifratura")
                             .arg(passo(QStringLiteral("STARTTLS"))),
                         false);
    // Capabilities from before this handshake are stale; dialoga asks EHLO again after it.
    m_socket.startClientEncryption();
    if (!m_socket.waitForEncrypted(m_server.timeoutMs())) {
        QString motivo = m_socket.errorString();
        for (const QSslError& e : m_socket.sslHandshakeErrors())
            motivo += QStringLiteral("; ") + e.errorString();
        throw ErroreSmtp(QStringLiteral("%1: %2").arg(passo(QStringLiteral("STARTTLS")), motivo),
                         false);
    }
}

// PLAIN is preferred and sends "\0user\0password" in base64 on one line. LOGIN sends user and
// password in base64 as two answers to 334 prompts. The encoded forms join m_segreti before being
// sent, so a refusal that echoes them shows "***".
void Sessione::autentica(const Capacita& capacita) {
    const QByteArray utente = m_server.utente.toUtf8();
    const QByteArray password = m_server.password.toUtf8();
    if (capacita.autentica.contains("PLAIN")) {
        const QByteArray credenziali = ('\0' + utente + '\0' + password).toBase64();
        m_segreti << credenziali;
        comando("AUTH PLAIN " + credenziali, QStringLiteral("AUTH PLAIN"), {235});
        return;
    }
    if (capacita.autentica.contains("LOGIN")) {
        const QByteArray u = utente.toBase64();
        const QByteArray p = password.toBase64();
        m_segreti << u << p;
        comando("AUTH LOGIN", QStringLiteral("AUTH LOGIN"), {334});
        comando(u, QStringLiteral("AUTH LOGIN"), {334});
        comando(p, QStringLiteral("AUTH LOGIN"), {235});
        return;
    }
    // The offered mechanisms come from a QSet, so their order in the message is not fixed.
    const QByteArrayList offerti(capacita.autentica.begin(), capacita.autentica.end());
    throw ErroreSmtp(
        QStringLiteral("%1: il server non offre un'autenticazione supportata (PLAIN, LOGIN)%2")
            .arg(passo(QStringLiteral("AUTH")),
                 offerti.isEmpty()
                     ? QString()
                     : QStringLiteral("; offre ") + QString::fromLatin1(offerti.join(' '))),
        true);
}

// abort() drops the connection at once, discarding anything still unsent.
void Sessione::chiudi(bool conQuit) {
    if (conQuit && m_socket.state() == QAbstractSocket::ConnectedState) {
        // The message is already accepted (or already refused): QUIT's own outcome changes
        // nothing, so its failure is not reported.
        try {
            comando("QUIT", QStringLiteral("QUIT"), {221});
        } catch (const ErroreSmtp&) {
        }
    }
    m_socket.abort();
}

/// What goes to the server, ready before any connection.
struct Invio {
    // The sender's address in ASCII form, as MAIL FROM carries it.
    QByteArray mittente;
    QByteArrayList destinatari; ///< to, cc and bcc, each once
    QByteArray dati;            ///< the message, dot-stuffed
};

// Recipients come from A, then Cc, then Ccn. An address whose ASCII form is already listed is
// skipped, so each gets one RCPT TO. The Ccn addresses reach the envelope only, because componi
// leaves them out of the headers.
Invio prepara(const ServerSmtp& server, const MessaggioEmail& messaggio) {
    if (server.host.trimmed().isEmpty())
        throw UserError(QStringLiteral("Server SMTP non indicato"));
    Invio invio;
    for (const QStringList* lista : {&messaggio.a, &messaggio.cc, &messaggio.ccn}) {
        for (const QString& d : *lista) {
            const auto a = mime::indirizzoAscii(d);
            if (!a)
                throw UserError(QStringLiteral("Indirizzo email non valido [%1]!").arg(d));
            if (!invio.destinatari.contains(*a))
                invio.destinatari << *a;
        }
    }
    if (invio.destinatari.isEmpty())
        throw UserError(QStringLiteral("Nessun destinatario: indicare almeno un indirizzo "
                                       "in A, Cc o Ccn"));
    // The Date header takes the time of preparation, not of sending.
    invio.dati = mime::dotStuffing(mime::componi(messaggio, QDateTime::currentDateTime()));
    invio.mittente = *mime::indirizzoAscii(messaggio.mittenteIndirizzo);
    return invio;
}

// STARTTLS is forced when StartTls is set. With credentials, a plain connection is also upgraded
// whenever the server offers it. An SslTls socket is already encrypted and skips this. With
// credentials, Nessuna and no STARTTLS offer, authentication goes over the plain connection.
void dialoga(Sessione& s, const ServerSmtp& server, const Invio& invio) {
    s.connetti();
    const Risposta saluto = s.leggi(QStringLiteral("saluto del server"));
    if (saluto.codice != 220)
        throw ErroreSmtp(QStringLiteral("%1: %2").arg(passo(QStringLiteral("saluto del server")),
                                                      saluto.testo()),
                         true);
    Capacita capacita = s.saluta();
    const bool credenziali = !server.utente.isEmpty();
    // A password never goes in the clear to a server that could take it encrypted.
    if (!s.socket().isEncrypted() && (server.sicurezza == SicurezzaSmtp::StartTls ||
                                      (credenziali && capacita.parole.contains("STARTTLS")))) {
        if (!capacita.parole.contains("STARTTLS"))
            throw ErroreSmtp(QStringLiteral("%1: il server non offre STARTTLS")
                                 .arg(passo(QStringLiteral("STARTTLS"))),
                             true);
        s.avviaTls();
        capacita = s.saluta();
    }
    if (credenziali)
        s.autentica(capacita);
    const QString mittente = QString::fromLatin1(invio.mittente);
    s.comando("MAIL FROM:<" + invio.mittente + ">", QStringLiteral("MAIL FROM <%1>").arg(mittente),
              {250});
    // Each recipient must be accepted with 250 or 251; one refusal ends the whole send before
    // DATA.
    for (const QByteArray& d : invio.destinatari)
        s.comando("RCPT TO:<" + d + ">", QStringLiteral("RCPT TO <%1>").arg(QString::fromLatin1(d)),
                  {250, 251});
    s.comando("DATA", QStringLiteral("DATA"), {354});
    // The data is already dot-stuffed and ends with CRLF, so the "." command that follows forms
    // the closing line.
    s.scrivi(invio.dati, QStringLiteral("invio del messaggio"));
    s.comando(".", QStringLiteral("fine del messaggio"), {250});
}

} // namespace

// Preparation errors are caught as any Error, dialogue errors only as ErroreSmtp. The session's
// secrets start with the UTF-8 password, so it never reaches m_errore. On success, QUIT is still
// sent.
bool SmtpSender::invia(const MessaggioEmail& messaggio) {
    m_errore.clear();
    Invio invio;
    try {
        invio = prepara(m_server, messaggio);
    } catch (const Error& e) {
        m_errore = e.text();
        return false;
    }
    Sessione s(m_server, {m_server.password.toUtf8()});
    try {
        dialoga(s, m_server, invio);
        s.chiudi(true);
        return true;
    } catch (const ErroreSmtp& e) {
        m_errore = e.text();
        s.chiudi(e.intatto());
        return false;
    }
}

} // namespace arv
