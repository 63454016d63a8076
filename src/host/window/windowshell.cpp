#include "windowshell.h"

#include "host/kmessage.h"

namespace arv {

namespace {
ModuleEntry* g_entry = nullptr;
}

void WindowShell::addToolButton(const QString&, const QString&, std::function<void()>) {
}

void setModuleEntry(ModuleEntry* entry) {
    g_entry = entry;
}

ModuleEntry* moduleEntry() {
    return g_entry;
}

ChoiceOutcome runChoice(WindowShell& shell, const QString& choice) {
    const QString code = choice.startsWith(QLatin1Char('_')) ? choice.mid(1) : choice;
    WindowRegistry& registry = WindowRegistry::instance();
    if (g_entry) {
        bool handled = false;
        // A module that fails (its upgrade, its configuration) has shown why; the host's own
        // windows still open, so that the configuration can be put right.
        if (!WindowController::guarded([&] { handled = g_entry->EseguiScelta(shell, code); }) &&
            !registry.find(code))
            return ChoiceOutcome::Refused;
        if (handled)
            return ChoiceOutcome::Module;
    }
    if (const WindowEntry* e = registry.find(code)) {
        const WindowEntry entry = *e;
        WindowVariable& variable = registry.variable(entry.windowClass.className);
        WindowClass cls = entry.windowClass;
        cls.create = [make = entry.windowClass.create, code = entry.code] {
            std::unique_ptr<WindowController> window = make();
            window->setCode(code);
            return window;
        };
        if (!shell.CreaFinestraProt(cls, variable, entry.mode) || !variable)
            return ChoiceOutcome::Refused;
        const qsizetype semi = code.indexOf(QLatin1Char(';'));
        if (semi >= 0) {
            const QString key = code.mid(semi + 1);
            WindowController* window = variable.data();
            WindowController::guarded([&] { window->initForm(key); });
        }
        return ChoiceOutcome::HostWindow;
    }
    if (!choiceExists(code)) {
        KMessage(unknownChoiceText(code.section(QLatin1Char(';'), 0, 0)), MsgType::Warning);
        return ChoiceOutcome::Unknown;
    }
    KMessage(notAvailableText(), MsgType::Information);
    return ChoiceOutcome::NotAvailable;
}

bool choiceExists(const QString& choice) {
    return WindowRegistry::instance().find(choice) || (g_entry && g_entry->knowsChoice(choice));
}

} // namespace arv
