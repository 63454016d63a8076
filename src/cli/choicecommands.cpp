// vesk choice: the module's entry point run without a screen.

#include "commands.h"
#include "output.h"

#include "core/modulo.h"

#include <QJsonArray>
#include <QSet>

namespace arv::cli {

namespace {

/// Windows without a screen: every opening, follow-up and closing becomes a JSON line. Module
/// windows join as their subsystems register them; until then a choice finds none to open.
class HeadlessWindows : public WindowHost {
public:
    bool hasWindow(const QString& windowClass) const override {
        return m_available.contains(windowClass);
    }
    bool isOpen(const QString& variable) const override { return m_open.contains(variable); }
    // Opening a variable that is already open reports "window.raised" instead of "window.opened";
    // either way the variable stays in m_open and the call returns true, so the choice goes on as
    // if a window appeared.
    bool CreaFinestraProt(const ChoiceRow& row, const QString& caption) override {
        const bool already = m_open.contains(row.variable);
        m_open.insert(row.variable);
        printJson(QJsonObject{{QStringLiteral("event"), already ? QStringLiteral("window.raised")
                                                               : QStringLiteral("window.opened")},
                              {QStringLiteral("class"), row.windowClass},
                              {QStringLiteral("variable"), row.variable},
                              {QStringLiteral("caption"), caption},
                              {QStringLiteral("mode"), row.mode}});
        return true;
    }
    bool followUp(const QString& variable, const FollowUpCall& call) override {
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("window.followup")},
                              {QStringLiteral("variable"), variable},
                              {QStringLiteral("operation"), call.operation},
                              {QStringLiteral("arguments"), QJsonArray::fromVariantList(call.arguments)}});
        return true;
    }
    // Removing the variable lets a later CreaFinestraProt for it report "window.opened" again.
    void closeWindow(const QString& variable) override {
        m_open.remove(variable);
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("window.closed")},
                              {QStringLiteral("variable"), variable}});
    }
    void runMenu(const QString& module, const QString& choice) override {
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("menu.run")},
                              {QStringLiteral("module"), module},
                              {QStringLiteral("choice"), choice}});
    }
    // There are no popups headless; false tells the caller none was opened, and nothing is
    // printed.
    bool openPopup(const QString& name) override {
        Q_UNUSED(name);
        return false;
    }
    void addToolbarButton(const QString& caption, const QString& popup) override {
        Q_UNUSED(caption);
        Q_UNUSED(popup);
    }

private:
    QSet<QString> m_available;
    QSet<QString> m_open;
};

// Each word after "choice" runs in order through EseguiScelta, each with its own "choice.result"
// line. The exit code follows only the last one: "choice A B" with A true and B false exits 1.
int cmdChoice(CommandContext& ctx) {
    const QStringList choices = ctx.args().words().mid(1);
    if (choices.isEmpty())
        throw UsageError{QStringLiteral("uso: vesk --company DIR choice CODICE [CODICE ...]")};
    // Called only for its effect: the company is opened, the user logged in and the database
    // updated before the first choice runs.
    ctx.host();
    HeadlessWindows windows;
    bool result = false;
    for (const QString& choice : choices) {
        result = EseguiScelta(windows, choice);
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("choice.result")},
                              {QStringLiteral("choice"), choice},
                              {QStringLiteral("result"), result}});
    }
    liberaModulo();
    return result ? 0 : 1;
}

// The constant's initialiser adds the command to the shared list at start-up.
const bool registered = registerCommands({
    {{QStringLiteral("choice")}, QStringLiteral("choice CODICE[;chiave] [CODICE ...]"), cmdChoice},
});

} // namespace

} // namespace arv::cli
