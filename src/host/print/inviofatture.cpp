/*
 * Reads invoices with their customers' contact data and mails each one as a PDF. fattureDaInviare
 * loads heads, customers and the latest sending in one query and returns them in the caller's
 * order. inviaFatturaEmail renders the PDF into a temporary folder, fills subject and text with
 * compilaTestoInvio, and sends through the injected function or SMTP. Only after the server
 * accepts the message does it record the sending and mark the invoice issued. inviaFattureEmail
 * runs this for each key and splits the outcome lines into sent and failed.
 */
#include "inviofatture.h"

#include "condizioni.h"
#include "host/host.h"
#include "host/mail/messaggioemail.h"
#include "host/mail/smtpsender.h"
#include "host/sales/registroiva.h"
#include "report.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QDir>
#include <algorithm>
#include <QHash>
#include <QTemporaryDir>

namespace arv {

namespace {

// Joins the trimmed, non-blank parts with single spaces, so a missing postcode or town leaves no
// double space.
QString unaRiga(const QStringList& parti) {
    QStringList tenute;
    for (const QString& p : parti)
        if (!p.trimmed().isEmpty())
            tenute << p.trimmed();
    return tenute.join(QLatin1Char(' '));
}

} // namespace

QList<FatturaDaInviare> fattureDaInviare(Host& host, const QList<int>& kFattCliT) {
    if (kFattCliT.isEmpty())
        return {};
    CondizioniStampa c;
    QList<QVariant> chiavi;
    for (int k : kFattCliT)
        chiavi << k;
    // The keys become a condition on T.KFattCliT, which Where::apply puts in place of {WHERE
    // XWHERE}; the same conditions supply the bound values below.
    c.tra(QStringLiteral("T.KFattCliT"), chiavi);
    SqlQuery q(host.db(),
               Where::apply(QStringLiteral(
                                "SELECT T.KFattCliT, T.Anno, T.Serie, T.Numero, T.DataDocumento, "
                                "T.IdCliente, T.TotDocumento, C.RagioneSociale, C.Indirizzo, "
                                "C.IdCap, C.Localita, C.IdProvincia, C.EMail, "
                                "(SELECT MAX(I.DataInvio) FROM FattureCliInvii I "
                                "WHERE I.KFattCliT = T.KFattCliT) AS UltimoInvio "
                                "FROM FattureCliTeste T LEFT JOIN Clienti C ON "
                                "C.IdContoTp = T.IdClienteTp AND C.IdConto = T.IdCliente "
                                "{WHERE XWHERE}"),
                            c.where()));
    q.bind(c.where()).exec();
    // Rows are kept by key so the result follows the caller's order. A key repeated in the input
    // appears once per occurrence in the output.
    QHash<int, FatturaDaInviare> lette;
    while (q.next()) {
        FatturaDaInviare f;
        f.KFattCliT = q.integer(QStringLiteral("KFattCliT"));
        f.numero = numeroDocumentoVendita(q.integer(QStringLiteral("Numero")),
                                           q.integer(QStringLiteral("Serie")),
                                           q.integer(QStringLiteral("Anno")));
        f.data = q.date(QStringLiteral("DataDocumento"));
        f.idCliente = q.text(QStringLiteral("IdCliente"));
        f.cliente = q.text(QStringLiteral("RagioneSociale"));
        const QString provincia = q.text(QStringLiteral("IdProvincia")).trimmed();
        // The comma follows the street only when the street is not blank; the province is wrapped
        // in parentheses, giving "street, postcode town (PR)".
        f.indirizzo = unaRiga({q.text(QStringLiteral("Indirizzo")) +
                                   (q.text(QStringLiteral("Indirizzo")).trimmed().isEmpty()
                                        ? QString()
                                        : QStringLiteral(",")),
                               q.text(QStringLiteral("IdCap")), q.text(QStringLiteral("Localita")),
                               provincia.isEmpty() ? QString()
                                                   : QStringLiteral("(%1)").arg(provincia)});
        f.email = q.text(QStringLiteral("EMail")).trimmed();
        f.totale = q.decimal(QStringLiteral("TotDocumento"));
        // UltimoInvio is the latest DataInvio among the invoice's sendings; with none it is null
        // and ultimoInvio stays invalid.
        f.ultimoInvio = q.dateTime(QStringLiteral("UltimoInvio"));
        lette.insert(f.KFattCliT, f);
    }
    QList<FatturaDaInviare> out;
    for (int k : kFattCliT)
        if (lette.contains(k))
            out << lette.value(k);
    return out;
}

QString compilaTestoInvio(const QString& testo, const FatturaDaInviare& fattura) {
    QString t = testo;
    t.replace(QStringLiteral("%1"), fattura.numero);
    // "%1" is replaced case-sensitively, but the bracket fields ignore case, so "[numero]" works
    // too. An invalid date fills "[Data]" with an empty text.
    t.replace(QStringLiteral("[Numero]"), fattura.numero, Qt::CaseInsensitive);
    t.replace(QStringLiteral("[Cliente]"), fattura.cliente, Qt::CaseInsensitive);
    t.replace(QStringLiteral("[Data]"), fattura.data.toString(QStringLiteral("dd/MM/yyyy")),
              Qt::CaseInsensitive);
    return t;
}

void registraInvioFattura(Db& db, int kFattCliT, const QString& indirizzo, int idUtente) {
    // The insert runs in its own write transaction, committed only after exec succeeds. The
    // address is cut to 250 characters.
    WriteTx tx(db);
    SqlQuery q(db, QStringLiteral("INSERT INTO FattureCliInvii (KFattCliT, DataInvio, Indirizzo, "
                                  "IdUtente) VALUES (:k, :d, :a, :u)"));
    q.bind(QStringLiteral(":k"), kFattCliT)
        .bind(QStringLiteral(":d"), QDateTime::currentDateTime())
        .bind(QStringLiteral(":a"), indirizzo.left(250))
        .bind(QStringLiteral(":u"), idUtente)
        .exec();
    tx.commit();
}

EsitoInvio inviaFatturaEmail(Host& host, const FatturaDaInviare& fattura,
                             const InvioFattureEmail& invio) {
    const QString numero = fattura.numero;
    // The invoice goes to whom it is addressed, the customer printed on it (`IdCliente`), never
    // to a contract's own customer kept beside it in `IdClienteFatt`.
    if (fattura.email.isEmpty())
        return {false, QStringLiteral("Fattura %1: il cliente %2 non ha un indirizzo e-mail")
                           .arg(numero, fattura.idCliente)};
    // QTemporaryDir removes the folder and the PDF when it leaves scope, which is after the
    // message has been sent. A folder that cannot be made throws to the caller instead of becoming
    // an outcome.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw UserError(QStringLiteral("Impossibile creare una cartella temporanea per i PDF"));
    // Any Error thrown while naming or rendering the PDF, or while sending, becomes a failed
    // outcome carrying its text.
    try {
        const QString pdf = QDir(dir.path())
                                .filePath(nomePdfDocumentoVendita(
                                    host, TipoDocumentoVendita::Fattura, fattura.KFattCliT));
        // The attachment alone does not issue the invoice: the message the server takes does.
        stampaReport(*reportDocumentiVendita(host, TipoDocumentoVendita::Fattura,
                                             {fattura.KFattCliT}),
                     PrintTarget::pdf(pdf));
        MessaggioEmail m;
        m.mittenteNome = invio.mittenteNome;
        m.mittenteIndirizzo = invio.mittenteIndirizzo;
        // The customer's address field may hold several addresses; dividiIndirizzi turns it into
        // the list of recipients.
        m.a = dividiIndirizzi(fattura.email);
        m.oggetto = compilaTestoInvio(invio.oggetto, fattura);
        m.testo = compilaTestoInvio(invio.testo, fattura);
        m.allegati = {pdf};
        QString why;
        bool ok = false;
        // An injected `invia` takes precedence over SMTP and supplies its own reason on failure.
        if (invio.invia) {
            ok = invio.invia(m, &why);
        } else {
            SmtpSender sender(invio.server);
            ok = sender.invia(m);
            why = sender.ultimoErrore();
        }
        if (!ok)
            return {false, QStringLiteral("Fattura %1: %2").arg(numero, why)};
    } catch (const Error& e) {
        return {false, QStringLiteral("Fattura %1: %2").arg(numero, e.text())};
    }
    // The server took it: from here on it counts as sent, even if recording it fails.
    const QString riga = QStringLiteral("Fattura %1 inviata a %2").arg(numero, fattura.email);
    // registraInvioFattura commits before segnaFatturaEmessa runs. If marking fails, the sending
    // stays recorded and the outcome still reports the invoice as sent, with the error appended.
    try {
        registraInvioFattura(host.db(), fattura.KFattCliT, fattura.email, host.user().IdUtente);
        // A mailed invoice is issued: the next run makes a new invoice instead of appending.
        segnaFatturaEmessa(host.db(), fattura.KFattCliT);
    } catch (const Error& e) {
        return {true, riga + QStringLiteral(" (invio non registrato: %1)").arg(e.text())};
    }
    return {true, riga};
}

QStringList inviaFattureEmail(Host& host, const QList<int>& kFattCliT,
                              const InvioFattureEmail& invio, QString* errori) {
    QStringList sent, failed;
    const QList<FatturaDaInviare> fatture = fattureDaInviare(host, kFattCliT);
    // Iterates the caller's keys rather than the invoices found, so each unknown key gets a
    // "documento non trovato" line and a repeated key is mailed once per occurrence.
    for (int k : kFattCliT) {
        const auto it = std::find_if(fatture.begin(), fatture.end(),
                                     [k](const FatturaDaInviare& f) { return f.KFattCliT == k; });
        if (it == fatture.end()) {
            failed << QStringLiteral("Fattura %1: documento non trovato").arg(k);
            continue;
        }
        const EsitoInvio e = inviaFatturaEmail(host, *it, invio);
        (e.inviata ? sent : failed) << e.riga;
    }
    // `errori` may be null; when it is given, it receives the failure lines joined by newlines.
    if (errori)
        *errori = failed.join(QLatin1Char('\n'));
    return sent;
}

} // namespace arv
