// vesk print: any print window, or the print of one document, to a PDF file or a printer
// without a screen (cron jobs, tests).

#include "app/moduleentry.h"
#include "commands.h"
#include "core/modulo.h"
#include "host/kmessage.h"
#include "host/print/stamparegistry.h"
#include "host/print/tfdbchildparsstampa.h"
#include "host/window/headlessshell.h"
#include "output.h"
#include "platform/error.h"

#include <QFileInfo>
#include <QJsonArray>

namespace arv::cli {

namespace {

QString usage() {
    return QStringLiteral("print CODICE [--set Campo=Valore ...] [--key N] [--fresh] "
                          "(--pdf FILE | --printer NOME) [--answer yes|no|TESTO ...]");
}

/// The prompter and the module for one command; both released at the end.
class PrintSession {
public:
    // Calling ctx.host() first brings the host up before windows and host prints are registered.
    // The prompter is then made current, and every --answer is queued in command-line order before
    // any window can ask a question.
    explicit PrintSession(CommandContext& ctx) {
        ctx.host();
        registerWindows();
        registraStampeHost();
        m_prompter.setListener(reportShown);
        setCurrentPrompter(&m_prompter);
        for (const QString& a : ctx.args().options(QStringLiteral("answer")))
            m_prompter.queueAnswer(a);
    }
    // Unhooks the prompter before the module is released, because the prompter is a member that
    // dies with this session.
    ~PrintSession() {
        setCurrentPrompter(nullptr);
        liberaModulo();
    }
    PrintSession(const PrintSession&) = delete;
    PrintSession& operator=(const PrintSession&) = delete;
    HeadlessShell& shell() { return m_shell; }

private:
    ScriptedPrompter m_prompter;
    HeadlessShell m_shell;
};

// Builds the final print.finished line. Only one of pdf or printer is added, chosen by the
// target's output kind.
QJsonObject finished(const QString& code, const PrintTarget& target, bool ok) {
    QJsonObject o{{QStringLiteral("event"), QStringLiteral("print.finished")},
                  {QStringLiteral("code"), code},
                  {QStringLiteral("ok"), ok}};
    if (target.output == PrintOutput::Pdf)
        o.insert(QStringLiteral("pdf"), target.pdfPath);
    else
        o.insert(QStringLiteral("printer"), target.printerName);
    return o;
}

int printDocument(CommandContext& ctx, const StampaDocumentoDef& def, const QString& code,
                  const QList<QPair<QString, QString>>& sets, const PrintTarget& target) {
    // The key comes from --key, but a --set of the key field (compared ignoring case) overrides
    // it. For example, --key 5 --set numero=7 with key field Numero prints document 7. A --set of
    // any other field is a usage error.
    QString keyText = ctx.args().option(QStringLiteral("key"), QString());
    for (const auto& [field, value] : sets) {
        if (field.compare(def.campoChiave, Qt::CaseInsensitive) == 0)
            keyText = value;
        else
            throw UsageError{QStringLiteral("%1 stampa un documento: si imposta solo %2")
                                 .arg(code, def.campoChiave)};
    }
    if (keyText.isEmpty())
        throw UsageError{
            QStringLiteral("indicare il documento: --key N o --set %1=N").arg(def.campoChiave)};
    const int key = parseInt(keyText, def.campoChiave);
    // A UserError from the print is shown as an error message and reported with ok false and exit
    // code 1. Any other exception goes up to the caller with no finished line.
    try {
        def.stampa(ctx.host(), key, target);
    } catch (const UserError& e) {
        KMessage(e.text(), MsgType::Error);
        printJson(finished(code, target, false));
        return 1;
    }
    printJson(finished(code, target, true));
    return 0;
}

int cmdPrint(CommandContext& ctx) {
    const QString code = ctx.args().word(1);
    const auto pdf = ctx.args().option(QStringLiteral("pdf"));
    const auto printer = ctx.args().option(QStringLiteral("printer"));
    // Exactly one of --pdf and --printer is required. Giving both, or neither, is a usage error.
    if (code.isEmpty() || (!pdf && !printer) || (pdf && printer))
        throw UsageError{QStringLiteral("uso: vesk --company DIR ") + usage()};
    QList<QPair<QString, QString>> sets;
    for (const QString& s : ctx.args().options(QStringLiteral("set"))) {
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        // eq <= 0 rejects a missing '=' (-1) and an empty field name ('=5' gives 0). An empty
        // value after '=' is allowed.
        if (eq <= 0)
            throw UsageError{QStringLiteral("--set vuole Campo=Valore: '%1'").arg(s)};
        sets.append({s.left(eq), s.mid(eq + 1)});
    }
    // The PDF path is made absolute against the current directory, so the finished line carries
    // the full path.
    const PrintTarget target =
        pdf ? PrintTarget::pdf(QFileInfo(*pdf).absoluteFilePath()) : PrintTarget::printer(*printer);
    // The session is built only after every argument has been checked, so a usage error leaves no
    // prompter installed. A code that has a document print takes that path and never opens a
    // window.
    PrintSession session(ctx);
    if (const StampaDocumentoDef* def = stampaDocumento(code))
        return printDocument(ctx, *def, code, sets, target);

    const ChoiceOutcome outcome = runChoice(session.shell(), code);
    // Only a choice that opened a module or a host window goes on; any other outcome exits with 1.
    if (outcome != ChoiceOutcome::Module && outcome != ChoiceOutcome::HostWindow)
        return 1;
    auto* window = qobject_cast<TFDBChildParsStampa*>(session.shell().current());
    if (!window)
        throw UsageError{QStringLiteral("%1 non è una finestra di stampa").arg(code)};
    // The window starts from the user's last parameters, as on the desktop; --fresh from its
    // own defaults, so that a scheduled print depends only on its command line.
    if (ctx.args().flag(QStringLiteral("fresh")))
        window->parametriPredefiniti();
    for (const auto& [field, value] : sets) {
        // Fields are set in command-line order. The first one the window refuses ends the command
        // with 1 before anything is printed.
        if (!window->trySetText(field, value))
            return 1;
    }
    window->setDestinazione(target);
    const bool ran = window->trigger(QStringLiteral("Esegui"));
    // Success needs three things: the action ran, the window says it printed, and its run log
    // holds no errors. Each error is also echoed on stderr.
    const bool ok = ran && window->stampato() && !window->runLog().hasErrors();
    for (const QString& e : window->runLog().errors())
        complain(e);
    QJsonObject o = finished(code, target, ok);
    o.insert(QStringLiteral("Risultati"), QJsonArray::fromStringList(window->runLog().results()));
    o.insert(QStringLiteral("Errori"), QJsonArray::fromStringList(window->runLog().errors()));
    printJson(o);
    return ok ? 0 : 1;
}

// Registration runs during static initialisation. The second list names fresh, which cmdPrint
// reads as a flag.
const bool registered = registerCommands(
    {
        {{QStringLiteral("print")}, usage(), cmdPrint},
    },
    {QStringLiteral("fresh")});

} // namespace

} // namespace arv::cli
