#pragma once

#include "windowregistry.h"

#include <functional>

namespace arv {

/// What opens windows: the desktop's MDI main window, or a headless shell in vesk and tests.
/// This is the main window the module's entry point receives.
class WindowShell {
public:
    virtual ~WindowShell() = default;

    /// Opens a window of `windowClass` in `mode` and stores it in `variable`; when the variable
    /// already holds an open window, that window comes forward instead. True when the window is
    /// open; a refusal of the opening has been shown.
    virtual bool CreaFinestraProt(const WindowClass& windowClass, WindowVariable& variable,
                                  OpenMode mode) = 0;
    /// Closes a window at once, without its questions (a follow-up that found nothing).
    virtual void closeWindow(WindowController* window) = 0;
    /// Places a button on the toolbar area the modules use; a headless shell has none.
    virtual void addToolButton(const QString& caption, const QString& icon,
                               std::function<void()> action);
};

/// The module's entry point, registered by the module: every menu choice passes through it
/// first. True when the module handled the choice.
class ModuleEntry {
public:
    virtual ~ModuleEntry() = default;
    virtual bool EseguiScelta(WindowShell& mainWindow, const QString& choice) = 0;
};

/// Registers the module's entry point (nullptr: none). The caller keeps ownership.
void setModuleEntry(ModuleEntry* entry);
ModuleEntry* moduleEntry();

/// How a menu choice ended.
enum class ChoiceOutcome { Module, HostWindow, NotAvailable, Refused };

/// The menu runner: strips one leading "_" from the choice, offers it to the module's entry
/// point, then opens the host window registered under it (with the text after ";" passed to
/// its initForm); a choice nobody takes shows "Funzione non ancora disponibile". A module that
/// fails on a host code still lets the host window open.
ChoiceOutcome runChoice(WindowShell& shell, const QString& choice);

/// The answer to a choice that nothing opens yet.
inline QString notAvailableText() {
    return QStringLiteral("Funzione non ancora disponibile");
}

} // namespace arv
