#include "commands.h"
#include "host/masters/demodata.h"

#include "output.h"

#include "core/configurazione.h"
#include "core/dbupdate.h"
#include "app/moduleentry.h"
#include "host/desktop.h"
#include "host/kmessage.h"
#include "host/users.h"
#include "platform/sqlquery.h"
#include "platform/error.h"

#include "host/mail/clientepostadesktop.h"

#include <QJsonArray>
#include <QTextStream>

#include <cstdio>

namespace arv::cli {

// ISO is tried first, then day/month/year. "2024-03-05" and "05/03/2024" give the same date, while
// "31/02/2024" is valid in neither and throws.
QDate parseDate(const QString& text) {
    for (const QString& fmt : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy")}) {
        const QDate d = QDate::fromString(text, fmt);
        if (d.isValid())
            return d;
    }
    throw UsageError{QStringLiteral("data non valida: '%1' (usare gg/mm/aaaa o aaaa-mm-gg)").arg(text)};
}

// Any text toInt rejects, such as "12abc" or a number beyond int's range, becomes a UsageError
// naming the option.
int parseInt(const QString& text, const QString& what) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        throw UsageError{QStringLiteral("%1 non è un numero: '%2'").arg(what, text)};
    return v;
}

namespace {

// Reads one line without its newline; an empty stdin gives an empty value.
QString readSecretFromStdin() {
    QTextStream in(stdin);
    return in.readLine();
}

// With --attach the existing company is only linked, and the command returns before host() is
// opened; otherwise a new company is made with DEMO and its default name unless --code and --name
// say otherwise.
int cmdInit(CommandContext& ctx) {
    const QString folder = ctx.companyFolder();
    if (ctx.args().flag(QStringLiteral("attach"))) {
        // The company in the database is taken as it is: no table, row or key is rewritten.
        const Company c = Company::attach(folder, ctx.args().option(QStringLiteral("db"), QString()));
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("company.attached")},
                              {QStringLiteral("folder"), c.folder()},
                              {QStringLiteral("code"), c.code()},
                              {QStringLiteral("name"), c.name()},
                              {QStringLiteral("database"), c.location().display()}});
        return 0;
    }
    const QString code = ctx.args().option(QStringLiteral("code"), QStringLiteral("DEMO"));
    const QString name = ctx.args().option(QStringLiteral("name"), QStringLiteral("Ditta dimostrativa"));
    const Company c = Company::create(folder, code, name,
                                      ctx.args().option(QStringLiteral("db"), QString()));
    ctx.host(); // opening the new company installs the module's tables
    // Its documents have their default row types from the start.
    creaTipiRigoStandard(ctx.host().db());
    printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("company.created")},
                     {QStringLiteral("folder"), c.folder()},
                     {QStringLiteral("code"), c.code()},
                     {QStringLiteral("name"), c.name()},
                     {QStringLiteral("database"), c.location().display()}});
    return 0;
}

// A secret shows the mask in place of its value, and a missing key gives "present" false with an
// empty value, so callers tell missing from empty by "present", not by the value.
QJsonObject configJson(const ConfigStore& store, const QString& m, const QString& s,
                       const QString& k) {
    const bool secret = store.isSecret(m, s, k);
    const auto value = store.find(m, s, k);
    QJsonObject o{{QStringLiteral("module"), m},
                  {QStringLiteral("section"), s},
                  {QStringLiteral("key"), k},
                  {QStringLiteral("secret"), secret},
                  {QStringLiteral("present"), value.has_value()}};
    o.insert(QStringLiteral("value"), value ? (secret ? ConfigStore::mask() : *value) : QString());
    return o;
}

// The count includes the command's own words: "config get M S K" is 5 words, 2 for the command
// plus 3 arguments.
void needWords(const CommandContext& ctx, int count, const QString& usage) {
    if (ctx.args().words().size() < count)
        throw UsageError{QStringLiteral("uso: vesk --company DIR %1").arg(usage)};
}

int cmdConfigGet(CommandContext& ctx) {
    needWords(ctx, 5, QStringLiteral("config get MODULO SEZIONE CHIAVE"));
    const auto& a = ctx.args();
    ConfigStore& store = ctx.host().config();
    QJsonObject o = configJson(store, a.word(2), a.word(3), a.word(4));
    // A secret is given in clear only when asked for it explicitly, and only on stdout.
    if (a.flag(QStringLiteral("reveal")) && o.value(QStringLiteral("present")).toBool())
        o.insert(QStringLiteral("value"), store.read(a.word(2), a.word(3), a.word(4)));
    printJson(o);
    // Exit 1 when the key is absent, so a script can test for a key by the exit code alone.
    return o.value(QStringLiteral("present")).toBool() ? 0 : 1;
}

int cmdConfigSet(CommandContext& ctx) {
    needWords(ctx, 6, QStringLiteral("config set MODULO SEZIONE CHIAVE VALORE|- [--secret|--plain]"));
    const auto& a = ctx.args();
    // Only the sixth word is the value; a value with spaces must reach vesk as one argument,
    // because later words are ignored.
    QString value = a.word(5);
    // "-" reads the value from stdin, so that a password never shows in the process list.
    if (value == QLatin1String("-"))
        value = readSecretFromStdin();
    // Auto leaves the choice to the store; when both flags are given, --secret wins over --plain.
    auto secrecy = ConfigStore::Secrecy::Auto;
    if (a.flag(QStringLiteral("secret")))
        secrecy = ConfigStore::Secrecy::Secret;
    else if (a.flag(QStringLiteral("plain")))
        secrecy = ConfigStore::Secrecy::Plain;
    ConfigStore& store = ctx.host().config();
    // A key the module reads takes only values of its type, as in the configuration editor.
    registraChiaviConfigurazione();
    checkConfigValue(a.word(2), a.word(3), a.word(4), value);
    store.write(a.word(2), a.word(3), a.word(4), value, secrecy);
    QJsonObject o = configJson(store, a.word(2), a.word(3), a.word(4));
    o.insert(QStringLiteral("event"), QStringLiteral("config.set"));
    printJson(o);
    return 0;
}

int cmdConfigList(CommandContext& ctx) {
    // Without MODULO, word(2) is an empty text and is passed to list as it is.
    for (const auto& e : ctx.host().config().list(ctx.args().word(2))) {
        printJson(QJsonObject{{QStringLiteral("module"), e.module},
                         {QStringLiteral("section"), e.section},
                         {QStringLiteral("key"), e.key},
                         {QStringLiteral("secret"), e.secret},
                         {QStringLiteral("value"), e.display}});
    }
    return 0;
}

int cmdConfigDump(CommandContext& ctx) {
    // Opening the host comes first, so the company is open and updated before VESK_LeggiParametri
    // fills VESK_CfgModulo from it.
    ctx.host();
    VESK_LeggiParametri();
    const auto& c = VESK_CfgModulo;
    for (const auto& f : TRVESK_ConfigurazioneModulo::fields()) {
        const QVariant v = f.get(c);
        QJsonValue value;
        // Each field is printed by its kind. Decimals go out as text, so no digits are lost to a
        // JSON double, and an enum goes out by name; an index outside enumNames gives an empty
        // text.
        switch (f.kind) {
        case FieldKind::Integer:
            value = v.toInt();
            break;
        case FieldKind::Flag:
            value = v.toBool();
            break;
        case FieldKind::Decimal:
            value = v.value<Decimal>().toString();
            break;
        case FieldKind::Enum:
            value = f.enumNames.value(v.toInt());
            break;
        default:
            value = v.toString();
        }
        // The mail password is never printed, not even from the module's own record.
        if (ConfigStore::looksSecret(f.name) && !v.toString().isEmpty())
            value = ConfigStore::mask();
        printJson(QJsonObject{{QStringLiteral("field"), f.name}, {QStringLiteral("value"), value}});
    }
    return 0;
}

int cmdConfigDelete(CommandContext& ctx) {
    needWords(ctx, 5, QStringLiteral("config delete MODULO SEZIONE CHIAVE"));
    const auto& a = ctx.args();
    const bool removed = ctx.host().config().remove(a.word(2), a.word(3), a.word(4));
    printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("config.deleted")},
                     {QStringLiteral("removed"), removed}});
    // Exit 1 when nothing matched, so deleting a missing key can be told apart from a success.
    return removed ? 0 : 1;
}

QJsonObject userJson(const User& u) {
    return QJsonObject{{QStringLiteral("IdUtente"), u.IdUtente},
                       {QStringLiteral("DsUtente"), u.DsUtente},
                       {QStringLiteral("Email"), u.Email},
                       {QStringLiteral("FlAttivo"), u.FlAttivo ? 1 : 0}};
}

int cmdUserAdd(CommandContext& ctx) {
    needWords(ctx, 3, QStringLiteral("user add NOME [--email E] [--id N]"));
    const auto& a = ctx.args();
    // Without --id, 0 is passed on to the repository.
    const int id = a.option(QStringLiteral("id")) ? parseInt(*a.option(QStringLiteral("id")), QStringLiteral("--id")) : 0;
    UserRepository users(ctx.host().db());
    // The name is every word after "user add" joined by spaces: "user add Mario Rossi" names the
    // user "Mario Rossi" without shell quoting.
    const User u = users.add(a.words().mid(2).join(QLatin1Char(' ')),
                             a.option(QStringLiteral("email"), QString()), id);
    QJsonObject o = userJson(u);
    o.insert(QStringLiteral("event"), QStringLiteral("user.added"));
    // The user is there: a lost report is told on stderr, and a retry would add a second one.
    printReport(o, QStringLiteral("utente %1 aggiunto").arg(u.IdUtente));
    return 0;
}

int cmdUserList(CommandContext& ctx) {
    for (const User& u : UserRepository(ctx.host().db()).list())
        printJson(userJson(u));
    return 0;
}

int cmdVersions(CommandContext& ctx) {
    Db& db = ctx.host().db();
    // Sorted by module, then date, then version id, so each module's versions come out in the
    // order they were recorded.
    SqlQuery q(db, QStringLiteral("SELECT IdModulo, IdVersione, DsVersione, Data FROM TavoVersione "
                                  "ORDER BY IdModulo, Data, IdVersione"));
    q.exec();
    while (q.next()) {
        printJson(QJsonObject{
            {QStringLiteral("IdModulo"), q.text(QStringLiteral("IdModulo"))},
            {QStringLiteral("IdVersione"), q.integer(QStringLiteral("IdVersione"))},
            {QStringLiteral("DsVersione"), q.text(QStringLiteral("DsVersione"))},
            {QStringLiteral("Data"), q.dateTime(QStringLiteral("Data")).toString(Qt::ISODate)}});
    }
    return 0;
}

int cmdInfo(CommandContext& ctx) {
    Host& h = ctx.host();
    printJson(QJsonObject{{QStringLiteral("code"), h.company().code()},
                     {QStringLiteral("name"), h.company().name()},
                     {QStringLiteral("folder"), h.company().folder()},
                     {QStringLiteral("database"), h.company().location().display()},
                     {QStringLiteral("dialect"), h.db().dialect().name()},
                     {QStringLiteral("user"), h.user().IdUtente},
                     {QStringLiteral("workingDate"), h.user().DataLavoro.toString(Qt::ISODate)}});
    return 0;
}

void printUsage() {
    // The usage lists every registered command in registration order, including those of other
    // command files; it goes to stderr so that stdout carries only JSON lines.
    QString text = QStringLiteral(
        "uso: vesk [--company DIR] [--db postgresql://utente@host/db] [--user N] "
        "[--date gg/mm/aaaa] COMANDO ...\n\ncomandi:\n");
    for (const Command& c : commands())
        text += QStringLiteral("  vesk ... %1\n").arg(c.usage);
    std::fputs(text.toUtf8().constData(), stderr);
}

} // namespace

// A folder of blanks is refused like a missing one.
QString CommandContext::companyFolder() const {
    const auto folder = m_args.option(QStringLiteral("company"));
    if (!folder || folder->trimmed().isEmpty())
        throw UsageError{QStringLiteral("indicare la cartella della ditta con --company DIR")};
    return *folder;
}

// Builds the host on the first call only; later calls return the same Host. The read-only check
// runs before the user is parsed or logged in, so a writing command on a read-only company stops
// before Host::open. Without --user, user 1 is used, and without --date an invalid QDate is
// passed.
Host& CommandContext::host() {
    if (!m_host) {
        const Company c = Company::open(companyFolder(), m_args.option(QStringLiteral("db"), QString()));
        if (c.readOnly() && !m_readsOnly)
            throw UserError(readOnlyText(c));
        const int user = parseInt(m_args.option(QStringLiteral("user"), QStringLiteral("1")), QStringLiteral("--user"));
        const auto date = m_args.option(QStringLiteral("date"));
        m_host = Host::open(c, user, date ? parseDate(*date) : QDate());
        // Customisations are loaded from the opened company's folder before the database update
        // runs.
        caricaPersonalizzazioniDitta(m_host->company().folder());
        TFVeskDMDBUpdate::ensureUpToDate(*m_host);
    }
    return *m_host;
}

// A function-local static is built on first use, so command files that register during static
// initialisation find the list ready whatever their order. The fourth field, true, marks commands
// that may run on a read-only company.
QList<Command>& commands() {
    static QList<Command> list = {
        {{QStringLiteral("init")}, QStringLiteral("init [--code CODICE] [--name NOME] | init --attach"),
         cmdInit},
        {{QStringLiteral("info")}, QStringLiteral("info"), cmdInfo, true},
        {{QStringLiteral("versions")}, QStringLiteral("versions"), cmdVersions, true},
        {{QStringLiteral("config"), QStringLiteral("get")},
         QStringLiteral("config get MODULO SEZIONE CHIAVE [--reveal]"), cmdConfigGet, true},
        {{QStringLiteral("config"), QStringLiteral("set")},
         QStringLiteral("config set MODULO SEZIONE CHIAVE VALORE|- [--secret|--plain]"), cmdConfigSet},
        {{QStringLiteral("config"), QStringLiteral("list")}, QStringLiteral("config list [MODULO]"),
         cmdConfigList, true},
        {{QStringLiteral("config"), QStringLiteral("dump")}, QStringLiteral("config dump"), cmdConfigDump,
         true},
        {{QStringLiteral("config"), QStringLiteral("delete")},
         QStringLiteral("config delete MODULO SEZIONE CHIAVE"), cmdConfigDelete},
        {{QStringLiteral("user"), QStringLiteral("add")},
         QStringLiteral("user add NOME [--email E] [--id N]"), cmdUserAdd},
        {{QStringLiteral("user"), QStringLiteral("list")}, QStringLiteral("user list"), cmdUserList,
         true},
    };
    return list;
}

namespace {
// Built on first use for the same reason as the command list; the flags listed here belong to the
// commands in this file.
QStringList& flagList() {
    static QStringList flags = {QStringLiteral("help"), QStringLiteral("reveal"),
                                QStringLiteral("secret"), QStringLiteral("plain"),
                                QStringLiteral("attach")};
    return flags;
}
} // namespace

// Returns a copy, so later registrations do not change a list already handed out.
QStringList commandFlags() {
    return flagList();
}

// Appends without checking for duplicates and always returns true, so the call can initialise a
// constant at namespace scope.
bool registerCommands(const QList<Command>& more, const QStringList& flags) {
    commands() += more;
    flagList() += flags;
    return true;
}

namespace {

// The final return covers a value outside the four cases.
const char* typeName(MsgType t) {
    switch (t) {
    case MsgType::Warning:
        return "warning";
    case MsgType::Error:
        return "error";
    case MsgType::Information:
        return "information";
    case MsgType::Confirmation:
        return "confirmation";
    }
    return "information";
}

} // namespace

// The prompter's kind becomes the "event"; "caption" and "value" appear only when the message had
// a caption or the question produced a text.
QJsonObject shownJson(const ScriptedPrompter::Shown& s) {
    QJsonObject o{{QStringLiteral("event"), s.kind},
                  {QStringLiteral("type"), QString::fromLatin1(typeName(s.request.type))},
                  {QStringLiteral("text"), s.request.text},
                  {QStringLiteral("result"), s.result},
                  {QStringLiteral("answered"), s.answered}};
    if (!s.caption.isEmpty())
        o.insert(QStringLiteral("caption"), s.caption);
    if (s.text)
        o.insert(QStringLiteral("value"), *s.text);
    return o;
}

// An Ok-only warning or error, such as a refused save, also goes to stderr; an input, a
// confirmation or any message with other buttons stays on stdout only.
bool shownOnStderr(const ScriptedPrompter::Shown& s) {
    return s.kind != QLatin1String("input") && s.request.buttons == MsgButtons::Ok &&
           (s.request.type == MsgType::Warning || s.request.type == MsgType::Error);
}

void reportShown(const ScriptedPrompter::Shown& s) {
    printJson(shownJson(s));
    if (shownOnStderr(s))
        complain(s.request.text);
}

int runVesk(const QStringList& arguments) {
    // Every message a command shows becomes a JSON line; questions take the documented default
    // unless a command queues answers.
    ScriptedPrompter prompter;
    prompter.setListener(reportShown);
    setCurrentPrompter(&prompter);
    // Without a screen an address to open is reported, for the caller to follow.
    setUrlOpener([](const QUrl& url) {
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("url.open")},
                              {QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}});
        return true;
    });
    // Nor is a program started: the mail client's hand-over is reported the same way.
    setProcessRunner([](const QString& program, const QStringList& programArguments) {
        printJson(QJsonObject{
            {QStringLiteral("event"), QStringLiteral("process.start")},
            {QStringLiteral("program"), program},
            {QStringLiteral("arguments"), QJsonArray::fromStringList(programArguments)}});
        return true;
    });
    // The destructor runs on every exit, including a throw, and clears the global prompter before
    // the local one is destroyed, along with the process runner.
    struct Restore {
        ~Restore() {
            setCurrentPrompter(nullptr);
            setProcessRunner(nullptr);
        }
    } restore;
    try {
        const CliArgs args(arguments, commandFlags());
        // No words without --help is a usage error (exit 2), while an explicit --help exits 0.
        if (args.flag(QStringLiteral("help")) || args.words().isEmpty()) {
            printUsage();
            return args.words().isEmpty() && !args.flag(QStringLiteral("help")) ? 2 : 0;
        }
        // The longest word prefix wins: "config get M S K" matches "config get" and not "config
        // set", and a shorter input such as just "config" matches nothing, since mid() yields
        // fewer words. Among equal lengths the first registered wins.
        const Command* best = nullptr;
        for (const Command& c : commands()) {
            if (args.words().mid(0, c.words.size()) == c.words &&
                (!best || c.words.size() > best->words.size()))
                best = &c;
        }
        if (!best)
            throw UsageError{QStringLiteral("comando sconosciuto: %1").arg(args.words().join(QLatin1Char(' ')))};
        CommandContext ctx(args);
        // Must precede run, because host() checks the read-only mark on its first call.
        ctx.setReadsOnly(best->readsOnly);
        const int code = best->run(ctx);
        // A result that did not reach its reader is no success.
        if (const QString failed = outputFailure(); !failed.isEmpty()) {
            complain(failed);
            return code == 0 ? 1 : code;
        }
        return code;
    } catch (const UsageError& e) {
        complain(e.text);
        return 2;
    } catch (const Error& e) {
        complain(e.text());
        return 1;
    }
}

} // namespace arv::cli
