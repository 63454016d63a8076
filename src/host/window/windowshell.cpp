#include "windowshell.h"

#include "host/kmessage.h"

namespace arv {

namespace {

ModuleEntry* g_entry = nullptr;

/// Passes the openings on to the real shell and remembers the window opened last, so that a
/// record's code typed after ";" can be handed to it.
class OpeningTracker : public WindowShell {
public:
    explicit OpeningTracker(WindowShell& shell) : m_shell(shell) {}
    bool CreaFinestraProt(const WindowClass& windowClass, WindowVariable& variable,
                          OpenMode mode) override {
        const bool ok = m_shell.CreaFinestraProt(windowClass, variable, mode);
        if (ok)
            m_opened = variable.data();
        return ok;
    }
    void closeWindow(WindowController* window) override { m_shell.closeWindow(window); }
    void addToolButton(const QString& caption, const QString& icon,
                       std::function<void()> action) override {
        m_shell.addToolButton(caption, icon, std::move(action));
    }
    WindowController* opened() const { return m_opened.data(); }

private:
    WindowShell& m_shell;
    QPointer<WindowController> m_opened;
};

} // namespace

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
        // A table window of the module opened on a record: "VESK0029F;NAZ" is the window of
        // "VESK0029F" showing the record whose code is NAZ. The module's own keyed choices
        // (a document by number) took the whole code above.
        const qsizetype semi = code.indexOf(QLatin1Char(';'));
        if (semi > 0 && g_entry->knowsChoice(code.left(semi))) {
            OpeningTracker tracker(shell);
            if (!WindowController::guarded(
                    [&] { handled = g_entry->EseguiScelta(tracker, code.left(semi)); }))
                return ChoiceOutcome::Refused;
            if (handled) {
                if (WindowController* window = tracker.opened())
                    WindowController::guarded([&] { window->initForm(code.mid(semi + 1)); });
                return ChoiceOutcome::Module;
            }
        }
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
