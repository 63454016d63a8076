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
    /// Places a button on the toolbar area the modules use; a headless shell has none. An empty
    /// `action` is a choice not built yet: its button shows disabled, as in the menu.
    virtual void addToolButton(const QString& caption, const QString& icon,
                               std::function<void()> action);
};

/// A code of the module's choice table as the menus list it.
struct ModuleChoice {
    QString code;
    QString caption;
    QString area;     ///< empty: a code the module answers to that is not in the menu
    int position = 0; ///< its place in the menu, ascending
    QString windowClass;
    bool unbuilt = false; ///< marked not ready even where its class is registered
};

/// The module's entry point, registered by the module: every menu choice passes through it
/// first. True when the module handled the choice.
class ModuleEntry {
public:
    virtual ~ModuleEntry() = default;
    virtual bool EseguiScelta(WindowShell& mainWindow, const QString& choice) = 0;
    /// Every code of the module's choice table, with its menu data.
    virtual QList<ModuleChoice> choices() const { return {}; }
    /// Whether the module's choice table has a row for the choice (whether or not it opens).
    virtual bool knowsChoice(const QString& choice) const {
        Q_UNUSED(choice);
        return false;
    }
};

/// Registers the module's entry point (nullptr: none). The caller keeps ownership.
void setModuleEntry(ModuleEntry* entry);
ModuleEntry* moduleEntry();

/// How a menu choice ended.
enum class ChoiceOutcome { Module, HostWindow, NotAvailable, Refused, Unknown };

/// The menu runner: strips one leading "_" from the choice, offers it to the module's entry
/// point, then opens the host window registered under it (with the text after ";" passed to
/// its initForm); a known choice nobody opens shows "Funzione non ancora disponibile", a code
/// known nowhere "Scelta inesistente: CODE". A module that fails on a host code still lets the
/// host window open.
ChoiceOutcome runChoice(WindowShell& shell, const QString& choice);

/// The answer to a choice that nothing opens yet.
inline QString notAvailableText() {
    return QStringLiteral("Funzione non ancora disponibile");
}

/// The answer to a code that is neither the module's nor a host window's.
inline QString unknownChoiceText(const QString& code) {
    return QStringLiteral("Scelta inesistente: ") + code;
}

/// Whether a choice is the module's or a host window's (the code before ";" for the host).
bool choiceExists(const QString& choice);

} // namespace arv
