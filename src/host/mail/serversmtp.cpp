/*
 * Turns the user field of the mail settings into a user name and a connection security, and copies
 * them into a ServerSmtp; a refused field surfaces as a UserError that names the sender's address.
 */
#include "serversmtp.h"

#include "platform/error.h"

namespace arv {

std::optional<UtenteSmtp> leggiUtenteSmtp(const QString& campo) {
    // Only the first colon splits the field: "a:b:TLS" gives user "a" and suffix "b:TLS", which is
    // refused. Without a colon the whole field becomes the user untrimmed.
    const qsizetype colon = campo.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return UtenteSmtp{campo, SicurezzaSmtp::Nessuna};
    const QString utente = campo.left(colon).trimmed();
    const QString suffisso = campo.mid(colon + 1).trimmed();
    if (suffisso.compare(QLatin1String("TLS"), Qt::CaseInsensitive) == 0)
        return UtenteSmtp{utente, SicurezzaSmtp::StartTls};
    if (suffisso.compare(QLatin1String("SSL"), Qt::CaseInsensitive) == 0)
        return UtenteSmtp{utente, SicurezzaSmtp::SslTls};
    return std::nullopt;
}

QString testoMittenteNonValido(const QString& mittente) {
    return QStringLiteral("Indirizzo mittente non valido [%1]!").arg(mittente);
}

void applicaUtenteSmtp(ServerSmtp& server, const QString& campo, const QString& mittente) {
    const auto letto = leggiUtenteSmtp(campo);
    if (!letto)
        throw UserError(testoMittenteNonValido(mittente));
    server.utente = letto->utente;
    server.sicurezza = letto->sicurezza;
}

} // namespace arv
