/*
 * Builds an RFC 5322 MIME message as raw bytes from a MessaggioEmail. componi validates the
 * priority and the sender and reads every attachment. It then writes folded headers and either one
 * quoted-printable text part or a multipart/mixed body with base64 attachments. Header text goes
 * through testoIntestazione and casella, which fall back to UTF-8 encoded words for anything that
 * is not plain printable ASCII. Addresses go through indirizzoAscii. dotStuffing separately
 * doubles leading dots and ensures a final CRLF, as SMTP's DATA phase needs.
 */
#include "mime.h"

#include "platform/error.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QUrl>
#include <QUuid>

namespace arv::mime {

namespace {

const QByteArray kCrlf = QByteArrayLiteral("\r\n");
// Header lines should stay within 78 characters. An encoded word of 36 bytes is 60 characters,
// so even behind a header's name it fits on the first line.
constexpr qsizetype kLineaIntestazione = 78;
constexpr qsizetype kByteParolaCodificata = 36;

bool isAtext(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-/=?^_`{|}~").contains(c);
}

// Any UTF-16 unit outside 0x20..0x7E, tab and every non-ASCII letter included, makes the text
// non-plain; an empty string counts as printable.
bool asciiStampabile(const QString& s) {
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

QString senzaACapo(const QString& testo) {
    QString t = testo;
    for (QChar& c : t) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return t;
}

/// UTF-8 encoded words of at most 75 characters, never cutting a character in two.
QByteArray paroleCodificate(const QString& testo) {
    const QByteArray utf8 = testo.toUtf8();
    QByteArrayList parole;
    qsizetype i = 0;
    while (i < utf8.size()) {
        // Example: 40 bytes give words of 36 and 4 bytes; if the byte at offset 36 is a
        // continuation byte, the first word shrinks to 35 or fewer so that character moves whole
        // into the next word.
        qsizetype n = std::min(kByteParolaCodificata, utf8.size() - i);
        // A continuation byte (10xxxxxx) cannot start the next word.
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
            --n;
        parole << "=?UTF-8?B?" + utf8.mid(i, n).toBase64() + "?=";
        i += n;
    }
    return parole.join(' ');
}

/// "Name: value" folded: a space becomes CRLF + space where the line would pass 78 characters,
/// so unfolding gives the value back unchanged. The first word stays beside the name.
QByteArray intestazione(const QByteArray& nome, const QByteArray& valore) {
    const QByteArrayList parole = valore.split(' ');
    QByteArray out = nome + ": " + parole.first();
    qsizetype riga = out.size();
    for (qsizetype i = 1; i < parole.size(); ++i) {
        const QByteArray& p = parole[i];
        // Example: "Subject: " (9) plus a 60-character encoded word makes 69, so a second
        // 60-character word would reach 130 and goes after CRLF and a space, counting 61; riga > 1
        // stops a fold from directly following a fold that carried only an empty word, which would
        // leave a line of just a space.
        if (riga + 1 + p.size() > kLineaIntestazione && riga > 1) {
            out += "\r\n ";
            riga = 1;
        } else {
            out += ' ';
            ++riga;
        }
        out += p;
        riga += p.size();
    }
    return out + kCrlf;
}

QByteArray stringaTraVirgolette(const QByteArray& s) {
    QByteArray out = "\"";
    for (char c : s) {
        // A double quote or a backslash gets a backslash in front, and the whole is then wrapped
        // in double quotes.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

QByteArray indirizzoOErrore(const QString& indirizzo, bool mittente) {
    if (const auto a = indirizzoAscii(indirizzo))
        return *a;
    if (mittente)
        throw UserError(QStringLiteral("Indirizzo mittente non valido [%1]!").arg(indirizzo));
    throw UserError(QStringLiteral("Indirizzo email non valido [%1]!").arg(indirizzo));
}

QByteArray listaIndirizzi(const QStringList& indirizzi) {
    QByteArrayList a;
    for (const QString& i : indirizzi)
        a << indirizzoOErrore(i, false);
    return a.join(", ");
}

QByteArray priorita(int p) {
    static const char* const nomi[] = {"Highest", "High", "Normal", "Low", "Lowest"};
    // p must be 1..5; componi checks 0..5 and calls this only when p > 0, so p 3 gives "3
    // (Normal)".
    return QByteArray::number(p) + " (" + nomi[p - 1] + ")";
}

struct Allegato {
    QString nome;
    QByteArray tipo;
    QByteArray dati;
};

Allegato leggiAllegato(const QString& percorso) {
    const QFileInfo fi(percorso);
    if (!fi.exists() || !fi.isFile())
        throw UserError(QStringLiteral("Allegato non trovato: %1").arg(percorso));
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(
            QStringLiteral("Allegato non leggibile: %1 (%2)").arg(percorso, f.errorString()));
    // readAll signals no failure by itself, so the device's error state is checked once the data
    // has been read.
    Allegato a{fi.fileName(), QMimeDatabase().mimeTypeForFile(fi).name().toLatin1(), f.readAll()};
    if (f.error() != QFileDevice::NoError)
        throw UserError(
            QStringLiteral("Allegato non leggibile: %1 (%2)").arg(percorso, f.errorString()));
    // Should no type name come back, application/octet-stream is used.
    if (a.tipo.isEmpty())
        a.tipo = "application/octet-stream";
    return a;
}

/// The part's headers of an attachment. A plain name goes quoted; any other travels as the
/// RFC 2231 filename* that current programs read, with an encoded-word name for older ones.
QByteArray intestazioniAllegato(const Allegato& a) {
    QByteArray tipo = a.tipo + ';';
    QByteArray disposizione = "attachment; filename";
    if (asciiStampabile(a.nome)) {
        const QByteArray nome = stringaTraVirgolette(a.nome.toLatin1());
        tipo += " name=" + nome;
        disposizione += "=" + nome;
    } else {
        tipo += " name=\"" + paroleCodificate(a.nome) + "\"";
        disposizione += "*=UTF-8''" + a.nome.toUtf8().toPercentEncoding();
    }
    return intestazione("Content-Type", tipo) + "Content-Transfer-Encoding: base64\r\n" +
           intestazione("Content-Disposition", disposizione);
}

QByteArray parteTesto(const QString& testo) {
    return "Content-Type: text/plain; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
           quotedPrintable(testo);
}

QByteArray dominioMessaggio(const QByteArray& mittente) {
    const qsizetype at = mittente.lastIndexOf('@');
    // The Message-ID's right side is the text after the last @ of the sender, or localhost when
    // there is no @.
    return at >= 0 ? mittente.mid(at + 1) : QByteArray("localhost");
}

} // namespace

std::optional<QByteArray> indirizzoAscii(const QString& indirizzo) {
    const QString t = indirizzo.trimmed();
    const qsizetype at = t.indexOf(QLatin1Char('@'));
    // Exactly one @, neither first nor last once trimmed: "@x.it", "a@" and "a@b@c" all give
    // nullopt.
    if (at <= 0 || at != t.lastIndexOf(QLatin1Char('@')) || at == t.size() - 1)
        return std::nullopt;
    const QString locale = t.left(at);
    if (!asciiStampabile(locale))
        return std::nullopt;
    const QByteArray loc = locale.toLatin1();
    // The local part must be a dot-atom, made of runs of atext characters between single dots, so
    // ".a", "a." and "a..b" are refused and quoted local parts are not accepted.
    if (loc.startsWith('.') || loc.endsWith('.') || loc.contains(".."))
        return std::nullopt;
    for (char c : loc) {
        if (c != '.' && !isAtext(c))
            return std::nullopt;
    }
    // An internationalised domain travels in its ASCII (IDNA) form.
    const QByteArray dominio = QUrl::toAce(t.mid(at + 1), QUrl::AceTransitionalProcessing);
    if (dominio.isEmpty() || dominio.startsWith('.') || dominio.endsWith('.') ||
        dominio.contains(".."))
        return std::nullopt;
    // After the IDNA conversion only letters, digits, hyphens and dots may remain, and an empty
    // result, as from a domain that fails conversion, is refused.
    for (char c : dominio) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!ok)
            return std::nullopt;
    }
    return loc + '@' + dominio;
}

QByteArray testoIntestazione(const QString& testo) {
    const QString t = senzaACapo(testo);
    // ASCII that could be read as an encoded word ("=?") is encoded as well, and so is a word
    // too long for a header line.
    if (asciiStampabile(t) && !t.contains(QLatin1String("=?"))) {
        const QByteArray a = t.toLatin1();
        bool corte = true;
        // Folding happens only at spaces, so a word of 900 bytes or more would leave an overlong
        // line; such text is encoded instead.
        for (const QByteArray& p : a.split(' '))
            corte = corte && p.size() < 900;
        if (corte)
            return a;
    }
    return paroleCodificate(t);
}

QByteArray casella(const QString& nome, const QByteArray& indirizzo) {
    const QString n = senzaACapo(nome).trimmed();
    if (n.isEmpty())
        return indirizzo;
    QByteArray frase;
    // Example: "A. B" is all printable ASCII but holds a dot, which is not atext, so it goes out
    // quoted as "A. B" <address>, while a name with an accented letter becomes encoded words.
    if (!asciiStampabile(n) || n.contains(QLatin1String("=?"))) {
        frase = paroleCodificate(n);
    } else {
        frase = n.toLatin1();
        bool atomi = true;
        for (char c : frase)
            atomi = atomi && (c == ' ' || isAtext(c));
        if (!atomi)
            frase = stringaTraVirgolette(frase);
    }
    return frase + " <" + indirizzo + ">";
}

QByteArray dataRfc5322(const QDateTime& quando) {
    const int offset = quando.offsetFromUtc();
    // Example: an offset of 7200 seconds is 120 minutes, giving +0200; -16200 seconds gives -0430.
    const int minuti = std::abs(offset) / 60;
    const QString zona = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(minuti / 60, 2, 10, QLatin1Char('0'))
                             .arg(minuti % 60, 2, 10, QLatin1Char('0'));
    // The C locale gives the English day and month names the format requires.
    return QLocale::c().toString(quando, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
           zona.toLatin1();
}

QByteArray quotedPrintable(const QString& testo) {
    QString t = testo;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QByteArray out;
    const QByteArrayList righe = t.toUtf8().split('\n');
    for (qsizetype r = 0; r < righe.size(); ++r) {
        const QByteArray& riga = righe[r];
        qsizetype lunghezza = 0;
        for (qsizetype i = 0; i < riga.size(); ++i) {
            const auto c = static_cast<unsigned char>(riga[i]);
            const bool ultimo = i == riga.size() - 1;
            // Spaces at the end of a line are dropped on the way: they are encoded.
            const bool letterale =
                (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !ultimo);
            // Example: "è" is UTF-8 C3 A8 and becomes =C3=A8, and a space that ends a line is
            // written as =20.
            QByteArray pezzo =
                letterale ? QByteArray(1, static_cast<char>(c))
                          : "=" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            // A soft break ("=") keeps each line within 76 characters.
            if (lunghezza + pezzo.size() > (ultimo ? 76 : 75)) {
                out += "=\r\n";
                lunghezza = 0;
            }
            out += pezzo;
            lunghezza += pezzo.size();
        }
        // Every source line ends with CRLF, the last one included, so text without a final newline
        // still ends in one and empty text gives a single CRLF.
        out += kCrlf;
    }
    return out;
}

QByteArray base64Righe(const QByteArray& dati) {
    const QByteArray b = dati.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    // The base64 text is cut into 76-character lines, each ending in CRLF; 100 data bytes give 136
    // characters, in lines of 76 and 60.
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + kCrlf;
    return out;
}

QByteArray dotStuffing(const QByteArray& messaggio) {
    QByteArray out;
    out.reserve(messaggio.size() + messaggio.size() / 64 + 2);
    bool inizioRiga = true;
    for (char c : messaggio) {
        // A dot at the very start or right after an LF gets a second dot, so a lone "." line
        // becomes ".." and cannot end the transmission early.
        if (inizioRiga && c == '.')
            out += '.';
        out += c;
        inizioRiga = c == '\n';
    }
    // A trailing CRLF is added when missing, so the terminating dot line can follow directly.
    if (!out.endsWith(kCrlf))
        out += kCrlf;
    return out;
}

QByteArray componi(const MessaggioEmail& m, const QDateTime& quando) {
    if (m.priorita < 0 || m.priorita > 5)
        throw UserError(QStringLiteral("Priorità del messaggio non valida: %1 (1 alta … 5 bassa)")
                            .arg(m.priorita));
    // The sender is checked and every attachment is read first, so a bad sender or a missing file
    // throws before any header is assembled; recipient addresses are checked as their headers are
    // built.
    const QByteArray mittente = indirizzoOErrore(m.mittenteIndirizzo, true);
    QList<Allegato> allegati;
    for (const QString& percorso : m.allegati)
        allegati << leggiAllegato(percorso);

    QByteArray h = intestazione("From", casella(m.mittenteNome, mittente));
    // Only blind copies: the message still names its recipients the way RFC 5322 suggests.
    if (m.a.isEmpty() && m.cc.isEmpty())
        h += "To: undisclosed-recipients:;\r\n";
    if (!m.a.isEmpty())
        h += intestazione("To", listaIndirizzi(m.a));
    if (!m.cc.isEmpty())
        h += intestazione("Cc", listaIndirizzi(m.cc));
    h += intestazione("Subject", testoIntestazione(m.oggetto));
    h += "Date: " + dataRfc5322(quando) + kCrlf;
    // A fresh UUID joined with the sender's domain gives each call a new identifier.
    h += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
         dominioMessaggio(mittente) + ">\r\n";
    h += "MIME-Version: 1.0\r\n";
    if (m.confermaLettura)
        h += "Disposition-Notification-To: <" + mittente + ">\r\n";
    if (m.priorita > 0)
        h += "X-Priority: " + priorita(m.priorita) + kCrlf;

    // Without attachments, the text part's own headers follow the message headers directly, with
    // no multipart wrapper.
    if (allegati.isEmpty())
        return h + parteTesto(m.testo);

    // "=_" never occurs in quoted-printable or base64 text, so the boundary cannot clash.
    const QByteArray confine = "=_arv_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray out =
        h + intestazione("Content-Type", "multipart/mixed; boundary=\"" + confine + '"') + kCrlf;
    out += "--" + confine + kCrlf + parteTesto(m.testo);
    for (const Allegato& a : allegati)
        out += "--" + confine + kCrlf + intestazioniAllegato(a) + kCrlf + base64Righe(a.dati);
    return out + "--" + confine + "--\r\n";
}

} // namespace arv::mime
