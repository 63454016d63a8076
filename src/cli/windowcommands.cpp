// vesk script and vesk run: windows driven without a screen, through the same controllers the
// desktop binds its views to.

#include "app/moduleentry.h"
#include "commands.h"
#include "contracts/print/elencodocumenti.h"
#include "contracts/ui/finestracontratti.h"
#include "host/kmessage.h"
#include "host/window/dialogcontroller.h"
#include "host/window/headlessshell.h"
#include "host/window/listexport.h"
#include "host/window/recordlistrows.h"
#include "host/window/menucatalog.h"
#include "host/window/parscontroller.h"
#include "host/window/tfdbchild.h"
#include "output.h"
#include "platform/decimal.h"
#include "platform/error.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTextStream>

namespace arv::cli {

namespace {

/// A line of a script that refers to the window's data or actions and failed: reported with its
/// line number.
struct LineFailure {
    // The reason the line failed. It is thrown by Session and the line helpers and caught in
    // ScriptRun::step, which adds the line number, or in cmdRun.
    QString text;
};

/// One parsed line of a script.
struct ScriptLine {
    // The line's position in the file. Blank and comment lines are counted too, so reported
    // numbers match what an editor shows.
    int number = 0;
    QString verb;
    QString name;  ///< field, action or code
    QString value; ///< the rest of the line
};

// Strips one pair of surrounding double quotes, so "a b" becomes a b. A lone quote (size 1) is
// kept, and inner quotes are never touched.
QString unquoted(const QString& text) {
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

/// Splits "verb name rest": the rest keeps its inner spaces ("set DsUtente Mario Rossi").
ScriptLine parseLine(int number, const QString& raw) {
    ScriptLine l;
    l.number = number;
    // The verb is everything up to the first space. The rest is trimmed again, so extra spaces
    // after the verb are dropped.
    const QString text = raw.trimmed();
    const qsizetype sp = text.indexOf(QLatin1Char(' '));
    l.verb = sp < 0 ? text : text.left(sp);
    const QString rest = sp < 0 ? QString() : text.mid(sp + 1).trimmed();
    // Every parse error throws a UsageError carrying the line number, the reason and the trimmed
    // line.
    const auto fail = [&](const QString& why) {
        throw UsageError{QStringLiteral("riga %1: %2: %3").arg(number).arg(why, text)};
    };
    const QStringList noArgs = {QStringLiteral("rows.append"), QStringLiteral("rows.delete"),
                                QStringLiteral("dump"), QStringLiteral("close")};
    const QStringList oneArg = {QStringLiteral("open"), QStringLiteral("do"),
                                QStringLiteral("show"), QStringLiteral("rows.select"),
                                QStringLiteral("export")};
    const QStringList nameValue = {QStringLiteral("set"), QStringLiteral("rows.set")};
    if (noArgs.contains(l.verb)) {
        if (!rest.isEmpty())
            fail(QStringLiteral("'%1' non vuole argomenti").arg(l.verb));
    } else if (oneArg.contains(l.verb)) {
        // A choice code and a file name may hold spaces; a file name may be quoted.
        const bool spaced = l.verb == QLatin1String("open") || l.verb == QLatin1String("export");
        if (rest.isEmpty() || (!spaced && rest.contains(QLatin1Char(' '))))
            fail(QStringLiteral("'%1' vuole un argomento").arg(l.verb));
        // Only export strips quotes. An open code is kept exactly as written, spaces included.
        l.name = l.verb == QLatin1String("export") ? unquoted(rest) : rest;
        bool ok = true;
        // rows.select needs a positive whole number: toInt fails on '2a' (ok false), and '0' or
        // '-1' give a value <= 0. The upper bound can only be checked at run time, against the row
        // count.
        if (l.verb == QLatin1String("rows.select") && (rest.toInt(&ok) <= 0 || !ok))
            fail(QStringLiteral("numero di riga non valido (la prima è 1)"));
        if (l.verb == QLatin1String("export")) {
            try {
                // The export format is worked out from the file name now, so a name whose format
                // is not accepted stops the script before any line runs.
                exportFormatOf(l.name);
            } catch (const UserError& e) {
                fail(e.text());
            }
        }
    } else if (nameValue.contains(l.verb)) {
        if (rest.isEmpty())
            fail(QStringLiteral("'%1' vuole un campo e un valore").arg(l.verb));
        // The name ends at the first space; the value is the rest, trimmed and unquoted. For
        // example, set DsUtente "Mario Rossi" gives name DsUtente and value Mario Rossi. A name
        // with no value leaves the value empty, and set then writes that empty text.
        const qsizetype sp2 = rest.indexOf(QLatin1Char(' '));
        l.name = sp2 < 0 ? rest : rest.left(sp2);
        l.value = sp2 < 0 ? QString() : unquoted(rest.mid(sp2 + 1).trimmed());
    } else if (l.verb == QLatin1String("answer")) {
        if (rest.isEmpty())
            fail(QStringLiteral("'answer' vuole yes, no o un testo"));
        // The whole rest of the line is the answer text, so an answer may hold spaces.
        l.value = unquoted(rest);
    } else {
        fail(QStringLiteral("istruzione sconosciuta"));
    }
    return l;
}

/// Reads and checks the whole script before anything runs, so that a typo on a late line
/// leaves the company untouched.
QList<ScriptLine> readScript(const QString& file) {
    QFile f(file);
    // Opened in text mode, so line endings are normalised. An unreadable file is a usage error,
    // raised before any session exists.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw UsageError{
            QStringLiteral("impossibile leggere lo script %1: %2").arg(file, f.errorString())};
    QTextStream in(&f);
    QList<ScriptLine> lines;
    int number = 0;
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        // Counted before the skip, so blank lines and '#' lines still advance the numbering.
        ++number;
        const QString t = raw.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
            continue;
        lines << parseLine(number, raw);
    }
    return lines;
}

// Names for the JSON buttons field. An enum value not listed falls out of the switch and gives an
// empty string.
QString buttonsName(MsgButtons b) {
    switch (b) {
    case MsgButtons::Ok:
        return QStringLiteral("ok");
    case MsgButtons::OkCancel:
        return QStringLiteral("okCancel");
    case MsgButtons::YesNo:
        return QStringLiteral("yesNo");
    case MsgButtons::YesNoCancel:
        return QStringLiteral("yesNoCancel");
    case MsgButtons::YesNoYesToAllNoToAll:
        return QStringLiteral("yesNoYesToAllNoToAll");
    }
    return {};
}

// Any result other than the five listed, including a plain OK, is reported as ok.
QString resultName(int r) {
    switch (r) {
    case mrYes:
        return QStringLiteral("yes");
    case mrNo:
        return QStringLiteral("no");
    case mrCancel:
        return QStringLiteral("cancel");
    case mrYesToAll:
        return QStringLiteral("yestoall");
    case mrNoToAll:
        return QStringLiteral("notoall");
    default:
        return QStringLiteral("ok");
    }
}

/// Every message, question and input box as a JSON line: what was shown, the answer taken and
/// whether the script gave it or the default was used.
void printShown(const ScriptedPrompter::Shown& s) {
    // Input boxes get their own event. The answer is null when no text came back.
    if (s.kind == QLatin1String("input")) {
        printJson(
            QJsonObject{{QStringLiteral("event"), QStringLiteral("input")},
                        {QStringLiteral("caption"), s.caption},
                        {QStringLiteral("prompt"), s.request.text},
                        {QStringLiteral("secret"), s.secret},
                        {QStringLiteral("answer"), s.text ? QJsonValue(*s.text) : QJsonValue()},
                        {QStringLiteral("scripted"), s.answered},
                        {QStringLiteral("default"), !s.answered}});
        return;
    }
    // Any buttons other than Ok make this a question. Only a question can fall back to a default
    // answer, so default is always false for a plain message.
    const bool question = s.request.buttons != MsgButtons::Ok;
    QJsonObject o{{QStringLiteral("event"),
                   question ? QStringLiteral("question") : QStringLiteral("message")},
                  {QStringLiteral("type"), static_cast<int>(s.request.type)},
                          {QStringLiteral("text"), s.request.text},
                          {QStringLiteral("buttons"), buttonsName(s.request.buttons)},
                          {QStringLiteral("result"), s.result},
                          {QStringLiteral("answer"), resultName(s.result)},
                          {QStringLiteral("scripted"), s.answered},
                          {QStringLiteral("default"), question && !s.answered}};
    if (!s.request.caption.isEmpty())
        o.insert(QStringLiteral("caption"), s.request.caption);
    printJson(o);
    // Some shown messages are also echoed on stderr, as shownOnStderr decides.
    if (shownOnStderr(s))
        complain(s.request.text);
}

// Converts a field value by its declared type. Empty integer, date and lookup values become JSON
// null. Decimals become strings with the field's own number of decimals. Dates use ISO yyyy-MM-dd,
// flags become an int, and a lookup is sent as an integer or as text, as its integerCode says.
QJsonValue jsonValue(const FieldDef& f, const QVariant& v) {
    switch (f.type) {
    case FieldType::Text:
        return v.toString();
    case FieldType::Integer:
        return v.isNull() ? QJsonValue() : QJsonValue(v.toLongLong());
    case FieldType::Decimal:
        return Decimal::fromVariant(v).toString(f.decimals);
    case FieldType::Date:
        return v.toDate().isValid() ? QJsonValue(v.toDate().toString(Qt::ISODate)) : QJsonValue();
    case FieldType::Flag:
        return v.toInt();
    case FieldType::Lookup:
        if (v.isNull())
            return QJsonValue();
        return f.lookup.integerCode ? QJsonValue(v.toLongLong()) : QJsonValue(v.toString());
    }
    // Reached only for a type value outside the switch; the value then goes out as text.
    return v.toString();
}

QJsonObject recordJson(const WindowController& w) {
    QJsonObject o;
    for (const FieldDef& f : w.fields()) {
        // A masked field is written as its displayed text, not its stored value.
        o.insert(f.name,
                 w.isMasked(f.name) ? QJsonValue(w.text(f.name)) : jsonValue(f, w.value(f.name)));
    }
    return o;
}

QJsonArray rowsJson(const WindowController& w) {
    QJsonArray rows;
    const FieldSet* fields = w.rowFields();
    // A window with no row fields gives an empty array.
    if (!fields)
        return rows;
    for (int i = 0; i < w.rowCount(); ++i) {
        QJsonObject r;
        for (const FieldDef& f : *fields)
            r.insert(f.name, jsonValue(f, w.rowValue(i, f.name)));
        // The row state number is added only when the window's rows can be edited.
        if (w.rowsEditable())
            r.insert(QStringLiteral("Stato"), statoNumber(w.rowStato(i)));
        rows.append(r);
    }
    return rows;
}

QJsonObject windowJson(const QString& event, const WindowController& w) {
    // The common header of every window event. mode is the raw number of the enum.
    return QJsonObject{{QStringLiteral("event"), event},
                       {QStringLiteral("class"), w.className()},
                       {QStringLiteral("caption"), w.caption()},
                       {QStringLiteral("code"), w.code()},
                       {QStringLiteral("mode"), static_cast<int>(w.mode())}};
}

/// The lines of a run as they come: "Risultati" on stdout, "Errori" on stdout and stderr.
void followRunLog(WindowController& w) {
    // Only parameter windows have a run log; any other window is left alone.
    auto* batch = qobject_cast<TFDBChildPars*>(&w);
    if (!batch)
        return;
    // Lines are printed as the run writes them. A warning flag sets the event name ahead of the
    // kind, but the pane still follows the kind.
    batch->runLog().setListener([](const RunLog::Line& line) {
        const bool error = line.kind == RunLog::Kind::Error;
        printJson(QJsonObject{
            {QStringLiteral("event"), line.warning ? QStringLiteral("warning")
                                      : error      ? QStringLiteral("error")
                                                   : QStringLiteral("result")},
            {QStringLiteral("pane"),
             error ? QStringLiteral("Errori") : QStringLiteral("Risultati")},
            {QStringLiteral("text"), line.text},
            {QStringLiteral("style"), line.style == RunLog::Style::Bold        ? QStringLiteral("bold")
                                      : line.style == RunLog::Style::Underline ? QStringLiteral("underline")
                                                                               : QStringLiteral("normal")}});
        // Every line of kind Error is repeated on stderr, including one also flagged as a warning.
        if (error)
            complain(line.text);
    });
}

/// A headless session: a shell whose windows report themselves, the scripted prompter in
/// place, the module's entry point and the host's windows registered.
class Session {
public:
    explicit Session(CommandContext& ctx) {
        // Order matters: the host is brought up and windows are registered before the prompter and
        // the hooks are installed. The destructor removes the hooks again.
        ctx.host();
        registerWindows();
        m_prompter.setListener(printShown);
        setCurrentPrompter(&m_prompter);
        // The list at the end of a Word export: one line per document and per message.
        TFElencoDocumenti::mostra() = [](TFElencoDocumenti& d) {
            // Each row of the list becomes one line with its Tipo and Testo columns; nothing waits
            // for a reply.
            for (int i = 0; i < d.rowCount(); ++i)
                printJson(QJsonObject{
                    {QStringLiteral("event"), QStringLiteral("document.list")},
                    {QStringLiteral("type"), d.rowValue(i, QStringLiteral("Tipo")).toString()},
                    {QStringLiteral("text"), d.rowValue(i, QStringLiteral("Testo")).toString()}});
        };
        // A dialog a window opens becomes the current window: the script's next lines set its
        // fields and press its buttons; what confirming it starts runs as it closes.
        presentatoreDialoghi() = [this](std::unique_ptr<TfdlgBase> d, DialogoConfermato fatto) {
            TfdlgBase* dialog = d.get();
            // The follow-up runs only when the dialog closes accepted; a cancelled dialog never
            // starts it. The dialog is the connection's context, so the connection ends when the
            // dialog is destroyed.
            QObject::connect(dialog, &WindowController::closeRequested, dialog,
                             [dialog, fatto] {
                                 if (dialog->accepted() && fatto)
                                     fatto(*dialog);
                             });
            // The shell takes ownership of the dialog.
            m_shell.adopt(std::move(d));
        };
        m_shell.setListener([](HeadlessShell::Event e, WindowController& w) {
            // Indexed by the event's integer value, so this order must follow the declaration
            // order of HeadlessShell::Event.
            static const QString names[] = {QStringLiteral("window.opened"),
                                            QStringLiteral("window.raised"),
                                            QStringLiteral("window.closed")};
            printJson(windowJson(names[static_cast<int>(e)], w));
            // Run log and status hooks are attached once, when a window opens, and not again when
            // it is raised.
            if (e == HeadlessShell::Event::Opened) {
                followRunLog(w);
                // A data-entry window's passing status ("Salvataggio righe in corso..").
                if (auto* child = qobject_cast<TFDBChild*>(&w)) {
                    QObject::connect(child, &TFDBChild::statusMessage, child,
                                     [child](const QString& text) {
                                         QJsonObject o = windowJson(QStringLiteral("status"), *child);
                                         o.insert(QStringLiteral("text"), text);
                                         printJson(o);
                                     });
                }
            }
        });
    }
    ~Session() {
        // Each window still holding unsaved changes is reported on stdout and stderr; the changes
        // themselves are not saved.
        for (WindowController* w : m_shell.windows()) {
            if (w->isModified()) {
                QJsonObject o = windowJson(QStringLiteral("window.discarded"), *w);
                o.insert(QStringLiteral("unsavedChanges"), true);
                printJson(o);
                complain(
                    QStringLiteral("modifiche non salvate scartate in \"%1\"").arg(w->caption()));
            }
        }
        // Answers queued but never asked for are reported as a count. For example, two spare
        // --answer values give count 2.
        if (m_prompter.pendingAnswers() > 0) {
            printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("answers.unused")},
                                  {QStringLiteral("count"), m_prompter.pendingAnswers()}});
        }
        // Hooks that capture this session are cleared before the module is released.
        m_shell.setListener(nullptr);
        presentatoreDialoghi() = nullptr;
        TFElencoDocumenti::mostra() = nullptr;
        setCurrentPrompter(nullptr);
        liberaModulo();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    HeadlessShell& shell() { return m_shell; }
    ScriptedPrompter& prompter() { return m_prompter; }

    WindowController& current() {
        // A line that needs a window throws LineFailure when none is open, so only that line
        // fails.
        if (!m_shell.current())
            throw LineFailure{QStringLiteral("nessuna finestra aperta")};
        return *m_shell.current();
    }

    /// Opens a choice as the menu would; false when no window opened.
    bool open(const QString& choice) {
        const ChoiceOutcome outcome = runChoice(m_shell, choice);
        // Indexed by the outcome's integer value, so this order must follow the declaration order
        // of ChoiceOutcome.
        static const QString names[] = {QStringLiteral("module"), QStringLiteral("host"),
                                        QStringLiteral("notAvailable"), QStringLiteral("refused"),
                                        QStringLiteral("unknown")};
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("choice")},
                              {QStringLiteral("choice"), choice},
                              {QStringLiteral("outcome"), names[static_cast<int>(outcome)]}});
        // Only Module and HostWindow count as a window opened.
        return outcome == ChoiceOutcome::Module || outcome == ChoiceOutcome::HostWindow;
    }

    /// Runs an action by name on the current window (or `target`, a dialog being driven);
    /// false when it was refused. Unknown or disabled actions fail.
    bool act(const QString& name, WindowController* target = nullptr) {
        WindowController& w = target ? *target : current();
        const ActionDef* a = w.findAction(name);
        // An unknown name fails the line, and the message lists every action the window has, to
        // help correct the script.
        if (!a) {
            QStringList names;
            for (const ActionDef& each : w.actions())
                names << each.name;
            throw LineFailure{QStringLiteral("azione sconosciuta: %1 (azioni: %2)")
                                  .arg(name, names.join(QStringLiteral(", ")))};
        }
        // A disabled action also fails the line, and trigger is never called for it.
        if (!w.isActionEnabled(a->name))
            throw LineFailure{QStringLiteral("azione non disponibile ora: %1").arg(a->name)};
        // The name is copied before trigger runs, so the report does not read through a after the
        // action.
        const QString actionName = a->name;
        bool ok = w.trigger(actionName);
        QJsonObject o{{QStringLiteral("event"), QStringLiteral("action")},
                      {QStringLiteral("name"), actionName},
                      {QStringLiteral("ok"), ok}};
        // For Esegui on a parameter window, the report adds counts from the run log. A run that
        // reports failure makes the action fail even when trigger returned true.
        if (auto* batch = qobject_cast<TFDBChildPars*>(&w);
            batch && actionName == QLatin1String("Esegui")) {
            o.insert(QStringLiteral("results"), batch->runLog().results().size());
            o.insert(QStringLiteral("errors"), batch->runLog().errorCount());
            o.insert(QStringLiteral("warnings"), batch->runLog().warningCount());
            ok = ok && !batch->lastRunFailed();
        }
        printJson(o);
        m_shell.closeRequested();
        return ok;
    }

private:
    ScriptedPrompter m_prompter;
    HeadlessShell m_shell;
};

void dump(WindowController& w) {
    // Row and page numbers are written 1-based, so a currentRow of -1 comes out as 0.
    QJsonObject o = windowJson(QStringLiteral("dump"), w);
    o.insert(QStringLiteral("state"), w.stateText());
    o.insert(QStringLiteral("Stato"), statoNumber(w.recordStato()));
    o.insert(QStringLiteral("record"), recordJson(w));
    if (w.rowFields()) {
        o.insert(QStringLiteral("rows"), rowsJson(w));
        o.insert(QStringLiteral("currentRow"), w.currentRow() + 1);
    }
    if (auto* batch = qobject_cast<TFDBChildPars*>(&w)) {
        o.insert(QStringLiteral("page"), batch->currentPage() + 1);
        o.insert(QStringLiteral("Risultati"),
                 QJsonArray::fromStringList(batch->runLog().results()));
        o.insert(QStringLiteral("Errori"), QJsonArray::fromStringList(batch->runLog().errors()));
    }
    printJson(o);
}

void show(WindowController& w, const QString& field) {
    QJsonObject o{{QStringLiteral("event"), QStringLiteral("value")}};
    // Record fields are searched first. A name found only among the row fields is shown for the
    // current row, and only when a row is selected; otherwise the line fails.
    if (const FieldDef* f = w.fields().find(field)) {
        o.insert(QStringLiteral("field"), f->name);
        o.insert(QStringLiteral("value"), w.isMasked(f->name) ? QJsonValue(w.text(f->name))
                                                              : jsonValue(*f, w.value(f->name)));
        o.insert(QStringLiteral("text"), w.text(f->name));
        o.insert(QStringLiteral("hidden"), w.isHidden(f->name));
    } else if (const FieldDef* rf = w.rowFields() ? w.rowFields()->find(field) : nullptr;
               rf && w.currentRow() >= 0) {
        o.insert(QStringLiteral("field"), rf->name);
        o.insert(QStringLiteral("row"), w.currentRow() + 1);
        o.insert(QStringLiteral("value"), jsonValue(*rf, w.rowValue(w.currentRow(), rf->name)));
        o.insert(QStringLiteral("text"), w.rowText(w.currentRow(), rf->name));
    } else {
        throw LineFailure{QStringLiteral("campo inesistente: %1").arg(field)};
    }
    printJson(o);
}

/// Runs one line on the current window, or on `target` (a dialog being driven); false when it
/// failed.
bool runLine(Session& s, const ScriptLine& l, WindowController* target = nullptr) {
    // open and answer need no window. Every other verb works on the target, or on the current
    // window, which throws when none is open.
    const QString& v = l.verb;
    if (v == QLatin1String("open"))
        return s.open(l.name);
    if (v == QLatin1String("answer")) {
        s.prompter().queueAnswer(l.value);
        return true;
    }
    WindowController& w = target ? *target : s.current();
    if (v == QLatin1String("set")) {
        w.setText(l.name, l.value);
    } else if (v == QLatin1String("rows.append")) {
        w.appendRow();
    } else if (v == QLatin1String("rows.select")) {
        // rows.select was already checked positive when the script was read; here the upper bound
        // is checked, so rows.select 4 with 3 rows fails. The 1-based number becomes index n-1.
        const int n = l.name.toInt();
        if (n > w.rowCount())
            throw LineFailure{
                QStringLiteral("la riga %1 non esiste (righe: %2)").arg(n).arg(w.rowCount())};
        return w.selectRow(n - 1);
    } else if (v == QLatin1String("rows.set")) {
        w.setRowText(l.name, l.value);
    } else if (v == QLatin1String("rows.delete")) {
        w.deleteRow();
    } else if (v == QLatin1String("do")) {
        // The target is passed on, so a dialog's button runs on the dialog and not on the window
        // beneath it.
        return s.act(l.name, target);
    } else if (v == QLatin1String("show")) {
        show(w, l.name);
    } else if (v == QLatin1String("dump")) {
        dump(w);
    } else if (v == QLatin1String("export")) {
        // A document window exports its list of documents, as its list's menu does; the open
        // document's rows are not a list.
        int rows = 0;
        if (w.kind() == WindowKind::Document && w.recordList()) {
            // RecordListRows presents the window's list of documents as the rows that exportRows
            // reads.
            RecordListRows documents(w);
            rows = exportRows(documents, l.name);
        } else {
            rows = exportRows(w, l.name);
        }
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("export")},
                              {QStringLiteral("path"), QFileInfo(l.name).absoluteFilePath()},
                              {QStringLiteral("rows"), rows}});
    } else if (v == QLatin1String("close")) {
        // Returns the shell's answer, so a close that is refused fails the line.
        return s.shell().close(&w);
    }
    return true;
}

/// A script on its way. A dialog a line opens (modal on the desktop) takes the lines that
/// follow while they are meant for it: `set` or `show` of one of its fields, `do` of one of its
/// buttons, `answer` and `dump`. At the first other line, or at the end of the script, a dialog
/// still open is confirmed as it stands, as vesk confirms the dialogs nobody drives.
class ScriptRun {
public:
    ScriptRun(Session& session, QList<ScriptLine> lines, bool keepGoing)
        : m_session(session), m_lines(std::move(lines)), m_keepGoing(keepGoing) {}

    /// Runs the lines; the number of lines that failed.
    int run() {
        // The dialog hook is installed only while the script runs. A dialog opened by a line takes
        // the following lines through dialog() before control returns to that line.
        TFVeskViewContratti::mostraDialogo() = [this](TfdlgBase& d) { dialog(d); };
        // m_next is advanced before the step, so a dialog opened inside the step starts at the
        // following line.
        while (m_next < m_lines.size() && !m_stop)
            step(m_lines.at(m_next++), nullptr);
        TFVeskViewContratti::mostraDialogo() = nullptr;
        return m_failures;
    }

private:
    void dialog(TfdlgBase& d) {
        bool closed = false;
        QObject::connect(&d, &WindowController::closeRequested, &d, [&closed] { closed = true; });
        printJson(windowJson(QStringLiteral("dialog.opened"), d));
        // Lines meant for the dialog run with the dialog as their target. The loop ends when the
        // dialog closes, when a failure stops the run, when the lines run out, or at a line that
        // belongs to the window beneath.
        while (!closed && !m_stop && m_next < m_lines.size() && forDialog(m_lines.at(m_next), d))
            step(m_lines.at(m_next++), &d);
        // After a stop, the dialog is left open and is not confirmed.
        if (!closed && !m_stop)
            d.trigger(QStringLiteral("Conferma"));
        QJsonObject o = windowJson(QStringLiteral("dialog.closed"), d);
        o.insert(QStringLiteral("accepted"), d.accepted());
        printJson(o);
    }

    // answer and dump always go to the dialog. set and show go to it only when it has that field
    // among its record fields, and do only when it has that action.
    static bool forDialog(const ScriptLine& l, const WindowController& d) {
        const QString& v = l.verb;
        if (v == QLatin1String("answer") || v == QLatin1String("dump"))
            return true;
        if (v == QLatin1String("set") || v == QLatin1String("show"))
            return d.fields().find(l.name) != nullptr;
        if (v == QLatin1String("do"))
            return d.findAction(l.name) != nullptr;
        return false;
    }

    // A false result, a LineFailure or an Error each become one failed line. The line is printed
    // as JSON, repeated on stderr and counted, and without --keep-going it stops the run.
    void step(const ScriptLine& l, WindowController* target) {
        QString why;
        try {
            if (!runLine(m_session, l, target))
                why = QStringLiteral("'%1' non riuscito")
                          .arg((l.verb + QLatin1Char(' ') + l.name).trimmed());
        } catch (const LineFailure& e) {
            why = e.text;
        } catch (const Error& e) {
            why = e.text();
        }
        if (why.isEmpty())
            return;
        ++m_failures;
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("line.failed")},
                              {QStringLiteral("line"), l.number},
                              {QStringLiteral("text"), why}});
        complain(QStringLiteral("riga %1: %2").arg(l.number).arg(why));
        if (!m_keepGoing)
            m_stop = true;
    }

    Session& m_session;
    QList<ScriptLine> m_lines;
    // Taken from --keep-going. When false, the first failed line sets m_stop.
    bool m_keepGoing = false;
    // Index of the next line. It is shared by run() and a nested dialog(), so each line is taken
    // once.
    qsizetype m_next = 0;
    int m_failures = 0;
    // Once set, it ends both the main loop and any dialog loop still running.
    bool m_stop = false;
};

int cmdScript(CommandContext& ctx) {
    const QString file = ctx.args().word(1);
    if (file.isEmpty())
        throw UsageError{QStringLiteral("uso: vesk --company DIR script FILE [--keep-going]")};
    // The script is read and checked before the session is built. The exit code is 1 as soon as
    // one or more lines failed.
    const QList<ScriptLine> lines = readScript(file);
    const bool keepGoing = ctx.args().flag(QStringLiteral("keep-going"));
    Session session(ctx);
    return ScriptRun(session, lines, keepGoing).run() == 0 ? 0 : 1;
}

int cmdRun(CommandContext& ctx) {
    const QString code = ctx.args().word(1);
    if (code.isEmpty())
        throw UsageError{QStringLiteral("uso: vesk --company DIR run CODICE --set Campo=Valore ... "
                                        "[--answer yes|no|TESTO ...] [--then AZIONE "
                                        "[--dialog-set Campo=Valore ...]]")};
    QList<QPair<QString, QString>> sets;
    for (const QString& s : ctx.args().options(QStringLiteral("set"))) {
        // As in print, eq <= 0 rejects a missing '=' and an empty field name.
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        if (eq <= 0)
            throw UsageError{QStringLiteral("--set vuole Campo=Valore: '%1'").arg(s)};
        sets.append({s.left(eq), s.mid(eq + 1)});
    }
    // After the run: a button of the window (e&Mail/Fax) and, when it opens a dialog, the
    // dialog's fields (--dialog-set) and its confirmation.
    const std::optional<QString> then = ctx.args().option(QStringLiteral("then"));
    QList<QPair<QString, QString>> dialogSets;
    for (const QString& s : ctx.args().options(QStringLiteral("dialog-set"))) {
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        if (eq <= 0)
            throw UsageError{QStringLiteral("--dialog-set vuole Campo=Valore: '%1'").arg(s)};
        dialogSets.append({s.left(eq), s.mid(eq + 1)});
    }
    Session session(ctx);
    // Answers are queued before the window opens, so a question asked while it opens can already
    // take one.
    for (const QString& a : ctx.args().options(QStringLiteral("answer")))
        session.prompter().queueAnswer(a);
    if (!session.open(code))
        return 1;
    // Only a parameter window can be run. Any other window is a usage error, raised after the
    // window has opened.
    auto* batch = qobject_cast<TFDBChildPars*>(&session.current());
    if (!batch)
        throw UsageError{QStringLiteral("%1 non è una finestra di parametri").arg(code)};
    try {
        for (const auto& [field, value] : sets)
            batch->setText(field, value);
        // A window with several pages that is still on its first page is moved on with Avanti
        // before Esegui. A refused Avanti returns 1 with no run.finished line.
        if (batch->currentPage() == 0 && batch->pageCount() > 1 &&
            !session.act(QStringLiteral("Avanti")))
            return 1;
        bool ok = session.act(QStringLiteral("Esegui"));
        if (ok && then) {
            ok = session.act(*then);
            // A different current window after the follow-up action means it opened a dialog. That
            // dialog then gets the --dialog-set values and Conferma.
            if (ok && &session.current() != batch) {
                WindowController& dialog = session.current();
                for (const auto& [field, value] : dialogSets)
                    dialog.setText(field, value);
                ok = session.act(QStringLiteral("Conferma"));
                // Still open: the confirmation was refused or not given.
                if (session.shell().windows().contains(&dialog)) {
                    session.shell().close(&dialog);
                    ok = false;
                }
            }
            // Only checked with --then; after a plain Esegui, act has already included
            // lastRunFailed in ok.
            ok = ok && !batch->lastRunFailed();
        }
        // run.finished is written whenever the run got this far, whether ok is true or false.
        printJson(QJsonObject{
            {QStringLiteral("event"), QStringLiteral("run.finished")},
            {QStringLiteral("code"), code},
            {QStringLiteral("Risultati"), QJsonArray::fromStringList(batch->runLog().results())},
            {QStringLiteral("Errori"), QJsonArray::fromStringList(batch->runLog().errors())},
            {QStringLiteral("stato"), batch->stateText()}});
        return ok ? 0 : 1;
    } catch (const LineFailure& e) {
        complain(e.text);
        return 1;
    }
}

/// The module's window host, reporting the follow-ups and menu runs it passes on.
class ReportingWindowHost : public ShellWindowHost {
public:
    using ShellWindowHost::ShellWindowHost;
    bool followUp(const QString& variable, const FollowUpCall& call) override {
        // Reports each follow-up, then passes it to the base class and returns the base class's
        // result.
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("window.followup")},
                              {QStringLiteral("variable"), variable},
                              {QStringLiteral("operation"), call.operation},
                              {QStringLiteral("arguments"), QJsonArray::fromVariantList(call.arguments)}});
        return ShellWindowHost::followUp(variable, call);
    }
    void runMenu(const QString& module, const QString& choice) override {
        // Reports each menu run before the base class carries it out.
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("menu.run")},
                              {QStringLiteral("module"), module},
                              {QStringLiteral("choice"), choice}});
        ShellWindowHost::runMenu(module, choice);
    }
};

/// vesk choice: the module's entry point without a screen, one or more choices in one session
/// (so that a second choice of a single-instance window meets the first one open).
int cmdChoice(CommandContext& ctx) {
    // Every word after choice is a choice code, and all of them run in order in one session.
    const QStringList choices = ctx.args().words().mid(1);
    if (choices.isEmpty())
        throw UsageError{QStringLiteral("uso: vesk --company DIR choice CODICE [CODICE ...]")};
    Session session(ctx);
    ReportingWindowHost host(session.shell());
    bool result = false;
    for (const QString& choice : choices) {
        // The result of the last choice alone sets the exit code; an earlier failure is reported
        // but does not change it.
        result = EseguiScelta(host, choice);
        // A code the module does not know and no host window has is told apart from one not
        // built yet, so that a typing mistake shows as one.
        if (!result && !choiceExists(choice))
            KMessage(unknownChoiceText(choice.section(QLatin1Char(';'), 0, 0)), MsgType::Warning);
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("choice.result")},
                              {QStringLiteral("choice"), choice},
                              {QStringLiteral("result"), result}});
    }
    return result ? 0 : 1;
}

/// vesk windows: every choice code and host window with its caption, area and whether its
/// window is built, one JSON line each, so that scripts can find the code they need.
int cmdWindows(CommandContext&) {
    // Unlike the other commands here, this one never calls ctx.host(); it only registers the
    // windows and lists the menu entries.
    registerWindows();
    for (const MenuEntry& e : menuEntries()) {
        printJson(QJsonObject{{QStringLiteral("code"), e.code},
                              {QStringLiteral("caption"), e.caption},
                              {QStringLiteral("area"), e.area},
                              {QStringLiteral("kind"), e.host ? QStringLiteral("host")
                                                              : QStringLiteral("module")},
                              {QStringLiteral("windowClass"), e.windowClass},
                              {QStringLiteral("built"), e.built}});
    }
    return 0;
}

// The second list names keep-going, which cmdScript reads as a flag.
const bool registered = registerCommands(
    {
        {{QStringLiteral("windows")}, QStringLiteral("windows"), cmdWindows},
        {{QStringLiteral("choice")}, QStringLiteral("choice CODICE[;chiave] [CODICE ...]"), cmdChoice},
        {{QStringLiteral("script")}, QStringLiteral("script FILE [--keep-going]"), cmdScript},
        {{QStringLiteral("run")},
         QStringLiteral("run CODICE --set Campo=Valore ... [--answer yes|no|TESTO ...] "
                        "[--then AZIONE [--dialog-set Campo=Valore ...]]"),
         cmdRun},
    },
    {QStringLiteral("keep-going")});

} // namespace

} // namespace arv::cli
