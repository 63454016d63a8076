#pragma once

#include "cliargs.h"

#include "host/host.h"
#include "host/kmessage.h"

#include <QJsonObject>

#include <functional>
#include <memory>

namespace arv::cli {

/// What a command works on: the command line and, on demand, the company and its host.
class CommandContext {
public:
    explicit CommandContext(const CliArgs& args) : m_args(args) {}
    const CliArgs& args() const { return m_args; }
    /// Whether the command only reads: it may then run on a read-only company.
    void setReadsOnly(bool readsOnly) { m_readsOnly = readsOnly; }

    /// The company folder of --company; throws UsageError when missing.
    QString companyFolder() const;
    /// Opens the company and logs the user of --user (default 1) in, on the date of --date.
    /// Throws UserError ("Ditta in sola lettura") for a command that writes on a read-only
    /// company.
    Host& host();

private:
    const CliArgs& m_args;
    bool m_readsOnly = false;
    std::unique_ptr<Host> m_host;
};

/// One command: its words ("config", "get"), a usage line and its handler, which returns the
/// process's exit code (0 only on success), and whether it only reads the company.
struct Command {
    QStringList words;
    QString usage;
    std::function<int(CommandContext&)> run;
    bool readsOnly = false;
};

/// A date typed as gg/mm/aaaa or aaaa-mm-gg; throws UsageError otherwise.
QDate parseDate(const QString& text);
/// A whole number; throws UsageError naming `what` otherwise.
int parseInt(const QString& text, const QString& what);

/// Every command vesk knows.
QList<Command>& commands();
/// Adds commands; a file of commands registers them at start-up with
/// `static const bool registered = registerCommands({...});` (vesk compiles its command files
/// into the executable, so the registration always runs).
bool registerCommands(const QList<Command>& more, const QStringList& flags = {});
/// Flags (options without a value) of every command.
QStringList commandFlags();
/// The JSON line of a message or question shown through the prompter.
QJsonObject shownJson(const ScriptedPrompter::Shown& shown);
/// Whether a message shown headless also goes to stderr: a warning or an error that asks
/// nothing (a refused parameter, a refused save).
bool shownOnStderr(const ScriptedPrompter::Shown& shown);
/// A message shown headless: its JSON line and, for a warning or an error, its text on stderr.
void reportShown(const ScriptedPrompter::Shown& shown);
/// Runs vesk with its arguments (without the program name); returns the exit code.
int runVesk(const QStringList& arguments);

} // namespace arv::cli
