/*
 * Helpers the invoicing window uses once a run is over. They show the run's invoices, save the run
 * log as files, choose the transfers bank account and build the mail sending from the module
 * settings. mostraFattureRun prefers the installed invoice-list hook for definitive runs.
 * Otherwise it falls back to a message read from the head table of the run's kind.
 * salvaRisultatoRun turns each log pane into HTML through html and, in a GUI process, into PDF as
 * well.
 */
#include "esitofatturazione.h"

#include "core/configurazione.h"
#include "finestrafatturazione.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/mail/serversmtp.h"
#include "platform/error.h"
#include "platform/runlog.h"
#include "platform/sqlquery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace arv {

namespace {

// Builds one pane as an HTML page. Only lines of `kind` are kept; each is escaped, its newlines
// become <br>, and Bold or Underline lines are wrapped in <b> or <u>. For example, a Bold line
// "a<b" becomes <p><b>a&lt;b</b></p>.
QString html(const RunLog& log, RunLog::Kind kind, const QString& titolo) {
    QString out = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                 "<body><h3>%1</h3>")
                      .arg(titolo.toHtmlEscaped());
    for (const RunLog::Line& l : log.lines()) {
        if (l.kind != kind)
            continue;
        QString t = l.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        if (l.style == RunLog::Style::Bold)
            t = QStringLiteral("<b>") + t + QStringLiteral("</b>");
        else if (l.style == RunLog::Style::Underline)
            t = QStringLiteral("<u>") + t + QStringLiteral("</u>");
        out += QStringLiteral("<p>") + t + QStringLiteral("</p>");
    }
    return out + QStringLiteral("</body></html>");
}

} // namespace

void mostraFattureRun(const QList<int>& fatture, bool provvisoria) {
    if (fatture.isEmpty()) {
        KMessage(QStringLiteral("Nessuna fattura generata"), MsgType::Information);
        return;
    }
    // The hook is called only when one is installed; if it returns false, the message below is
    // shown instead.
    if (!provvisoria && TfVeskViewContrattiFatturazione::apriFatture() &&
        TfVeskViewContrattiFatturazione::apriFatture()(fatture))
        return;
    // Without a main window (vesk) or for a provisional run: the invoices in a message.
    const QString tabella =
        provvisoria ? QStringLiteral("FattureCliTProv") : QStringLiteral("FattureCliTeste");
    QStringList righe;
    for (int k : fatture) {
        SqlQuery q(Host::current().db(),
                   QStringLiteral("SELECT IdCausale, Numero, Serie, DataDocumento, IdCliente, "
                                  "TotDocumento FROM %1 WHERE KFattCliT = :k")
                       .arg(tabella));
        q.bind(QStringLiteral(":k"), k).exec();
        // A key with no head row is left out of the message.
        if (q.next())
            righe << QStringLiteral("%1-%2/%3 del %4 - %5 - %6")
                         .arg(q.text(QStringLiteral("IdCausale")))
                         .arg(q.integer(QStringLiteral("Numero")))
                         .arg(q.integer(QStringLiteral("Serie")))
                         .arg(q.date(QStringLiteral("DataDocumento"))
                                  .toString(QStringLiteral("dd/MM/yyyy")),
                              q.text(QStringLiteral("IdCliente")),
                              q.decimal(QStringLiteral("TotDocumento")).toString(2));
    }
    KMessage(righe.join(QLatin1Char('\n')), MsgType::Information);
}

QStringList salvaRisultatoRun(const RunLog& log, const QString& cartella) {
    // The folder is created when missing; files of the same name are overwritten.
    QDir().mkpath(cartella);
    QStringList scritti;
    const struct {
        RunLog::Kind kind;
        const char* nome;
    } panes[] = {{RunLog::Kind::Result, "Risultato"}, {RunLog::Kind::Error, "Errori"}};
    for (const auto& p : panes) {
        const QString titolo = QString::fromLatin1(p.nome);
        const QString testo = html(log, p.kind, titolo);
        const QString file = QDir(cartella).filePath(titolo + QStringLiteral(".html"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw UserError(QStringLiteral("Impossibile scrivere il file %1").arg(file));
        f.write(testo.toUtf8());
        f.close();
        scritti << file;
        // Printing the QTextDocument to PDF needs a QGuiApplication. In a console process only the
        // two HTML files are written, instead of four files.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            const QString pdf = QDir(cartella).filePath(titolo + QStringLiteral(".pdf"));
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QTextDocument doc;
            doc.setHtml(testo);
            doc.print(&writer);
            scritti << pdf;
        }
    }
    return scritti;
}

void assegnaContoBonificiRun(QString& contoBonifici) {
    const std::optional<QString> conto =
        KInputBox(QStringLiteral("Richiesta C/C Bonifici"), QStringLiteral("Conto C/C bonifici"),
                  contoBonifici);
    // Cancelling the input box leaves the account unchanged.
    if (!conto)
        return;
    const QString codice = conto->trimmed();
    // A blank answer clears the account only after Yes; No keeps the previous value.
    if (codice.isEmpty()) {
        if (KMessage(QStringLiteral("Codice Conto Bonifici non impstato. proseguo ?"),
                     MsgType::Confirmation, MsgButtons::YesNo) == mrYes)
            contoBonifici.clear();
        return;
    }
    SqlQuery q(Host::current().db(), QStringLiteral("SELECT COUNT(*) AS n FROM PianoConti WHERE "
                                                    "IdContoTp = 'SC' AND IdConto = :c"));
    q.bind(QStringLiteral(":c"), codice).exec();
    // The code must exist in PianoConti as an SC account; otherwise the account keeps its old
    // value and the error is raised.
    if (!q.next() || q.integer(QStringLiteral("n")) == 0)
        throw UserError(QStringLiteral("Codice conto C/C Bonifici non impostato"));
    contoBonifici = codice;
}

InvioFattureEmail invioDaConfigurazione() {
    // Reloads the module parameters first, then reads them from VESK_CfgModulo, so the current
    // settings are used.
    VESK_LeggiParametri();
    const TRVESK_ConfigurazioneModulo& cfg = VESK_CfgModulo;
    if (cfg.Host.trimmed().isEmpty())
        throw UserError(QStringLiteral("Server di posta non configurato: impostare il server SMTP "
                                       "nella configurazione del modulo"));
    InvioFattureEmail invio;
    // The server host is trimmed; subject and text are not set here, and inviaFatture replaces
    // them with the dialog's when those are not blank.
    invio.server.host = cfg.Host.trimmed();
    invio.server.porta = cfg.PortaSMTP;
    invio.server.password = cfg.UserPassWord;
    applicaUtenteSmtp(invio.server, cfg.UserId, cfg.DefEmail);
    invio.mittenteIndirizzo = cfg.DefEmail;
    invio.mittenteNome = cfg.UserDescrSMTP;
    return invio;
}

} // namespace arv
