#pragma once

#include <QString>
#include <optional>

namespace arv {

/// How the connection to the SMTP server is protected.
enum class SicurezzaSmtp {
    Nessuna = 0,  ///< plain; upgraded with STARTTLS anyway when a password is to be sent
    SslTls = 1,   ///< TLS from the first byte (implicit)
    StartTls = 2, ///< plain, then STARTTLS before anything else
};

/// The outgoing mail server and its account.
struct ServerSmtp {
    QString host;
    int porta = 25; ///< 25 when ≤ 0
    QString utente; ///< empty: no authentication
    QString password;
    SicurezzaSmtp sicurezza = SicurezzaSmtp::Nessuna;
    int timeoutSecondi = 30; ///< the longest wait of each step; 30 when ≤ 0

    int portaEffettiva() const { return porta > 0 ? porta : 25; }
    int timeoutMs() const { return (timeoutSecondi > 0 ? timeoutSecondi : 30) * 1000; }
};

/// The user and the security a user field stands for.
struct UtenteSmtp {
    QString utente;
    SicurezzaSmtp sicurezza = SicurezzaSmtp::Nessuna;
};

/// Reads the user field of the mail settings: "user:TLS" is the trimmed user with STARTTLS,
/// "user:SSL" with implicit TLS (suffix in any case); a text without a colon is the user as it
/// is, without security. nullopt for any other suffix (an empty one too).
std::optional<UtenteSmtp> leggiUtenteSmtp(const QString& campo);

/// The message that refuses a user field leggiUtenteSmtp does not accept, naming the sender's
/// address: "Indirizzo mittente non valido [address]!".
QString testoMittenteNonValido(const QString& mittente);

/// Applies the user field to the server (user and security); throws UserError with
/// testoMittenteNonValido(mittente) when the field is refused, leaving the server unchanged.
void applicaUtenteSmtp(ServerSmtp& server, const QString& campo, const QString& mittente);

} // namespace arv
