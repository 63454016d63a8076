/*
 * Hands a mail to the desktop mail client. Without attachments it opens a mailto: address built
 * from the percent-encoded fields. With attachments it first checks every file, then starts
 * xdg-email through the process runner, a replaceable function kept in a static. When that runner
 * is empty, the real launcher looks the program up on PATH and starts it detached. When xdg-email
 * cannot start, the mailto: address is opened anyway and the result names the files to attach by
 * hand.
 */
#include "clientepostadesktop.h"

#include "host/desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace arv {

namespace {

const QString kXdgEmail = QStringLiteral("xdg-email");

bool avviaDavvero(const QString& programma, const QStringList& argomenti) {
    // A program absent from PATH yields false without any attempt to start it.
    const QString percorso = QStandardPaths::findExecutable(programma);
    if (percorso.isEmpty())
        return false;
    return QProcess::startDetached(percorso, argomenti);
}

ProcessRunner& runner() {
    static ProcessRunner r;
    return r;
}

QByteArray codifica(const QString& testo) {
    return QUrl::toPercentEncoding(testo);
}

/// Line breaks travel as %0D%0A, whatever the text had.
QByteArray codificaTesto(const QString& testo) {
    QString t = testo;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // After every line break is made an LF, each %0A widens to %0D%0A, so a, CR LF, b becomes
    // a%0D%0Ab.
    return codifica(t).replace("%0A", "%0D%0A");
}

QByteArray codificaIndirizzi(const QStringList& indirizzi) {
    QByteArrayList out;
    for (const QString& i : indirizzi)
        out << QUrl::toPercentEncoding(i.trimmed(), "@");
    return out.join(',');
}

} // namespace

void setProcessRunner(ProcessRunner r) {
    runner() = std::move(r);
}

QUrl ClientePostaDesktop::indirizzoMailto(const MessaggioEmail& m) {
    QByteArrayList campi;
    if (!m.cc.isEmpty())
        campi << "cc=" + codificaIndirizzi(m.cc);
    if (!m.ccn.isEmpty())
        campi << "bcc=" + codificaIndirizzi(m.ccn);
    if (!m.oggetto.isEmpty())
        campi << "subject=" + codificaTesto(m.oggetto);
    if (!m.testo.isEmpty())
        campi << "body=" + codificaTesto(m.testo);
    QByteArray testo = "mailto:" + codificaIndirizzi(m.a);
    if (!campi.isEmpty())
        testo += '?' + campi.join('&');
    return QUrl::fromEncoded(testo, QUrl::StrictMode);
}

QStringList ClientePostaDesktop::argomentiXdgEmail(const MessaggioEmail& m) {
    QStringList args{QStringLiteral("--utf8")};
    for (const QString& c : m.cc)
        args << QStringLiteral("--cc") << c.trimmed();
    for (const QString& c : m.ccn)
        args << QStringLiteral("--bcc") << c.trimmed();
    if (!m.oggetto.isEmpty())
        args << QStringLiteral("--subject") << m.oggetto;
    if (!m.testo.isEmpty())
        args << QStringLiteral("--body") << m.testo;
    for (const QString& a : m.allegati)
        args << QStringLiteral("--attach") << QFileInfo(a).absoluteFilePath();
    for (const QString& a : m.a)
        args << a.trimmed();
    return args;
}

EsitoPostaDesktop ClientePostaDesktop::apri(const MessaggioEmail& m) const {
    EsitoPostaDesktop esito;
    if (m.allegati.isEmpty()) {
        esito.aperto = apriIndirizzo(indirizzoMailto(m));
        return esito;
    }
    for (const QString& a : m.allegati) {
        const QFileInfo fi(a);
        // Every attachment is checked before anything is launched; the first missing or unreadable
        // file ends the call with aperto still false.
        if (!fi.isFile() || !fi.isReadable()) {
            esito.messaggio = QStringLiteral("Allegato non trovato: %1").arg(a);
            return esito;
        }
    }
    // Binding to a const reference keeps the temporary fallback runner alive until the function
    // returns.
    const ProcessRunner& avvia = runner() ? runner() : ProcessRunner(avviaDavvero);
    if (avvia(kXdgEmail, argomentiXdgEmail(m))) {
        esito.aperto = true;
        return esito;
    }
    QStringList nomi;
    for (const QString& a : m.allegati)
        nomi << QDir::toNativeSeparators(QFileInfo(a).absoluteFilePath());
    esito.aperto = apriIndirizzo(indirizzoMailto(m));
    esito.allegatiDaAggiungere = true;
    esito.messaggio =
        QStringLiteral("Impossibile avviare %1: il messaggio è aperto senza allegati, "
                       "da aggiungere a mano:\n%2")
            .arg(kXdgEmail, nomi.join(QLatin1Char('\n')));
    return esito;
}

} // namespace arv
