#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace arv {

/// An entry of the main menu or of the list of windows: a choice code, its caption and area,
/// and whether its window is built.
struct MenuEntry {
    QString area; ///< empty: a code that is not in the menu (listed only)
    QString code;
    QString caption;
    bool host = false;  ///< one of the host's own windows
    bool built = true;  ///< false: shown disabled, "Funzione non ancora disponibile"
    QString windowClass;
};

/// The areas of the main menu bar in order: the module's, the host's tables and services, then
/// any other area an entry names.
QStringList menuAreas();
/// Every code of the module's choice table and every host window, computed from the registered
/// module entry and the window registry: by area in menu order (the module's entries in their
/// choice-table position, then the host's), the codes outside the menu last.
QList<MenuEntry> menuEntries();
/// The same, only those under a menu area.
QList<MenuEntry> mainMenuEntries();

/// Captions with a unique Alt letter each: "&" before the first letter or digit not taken by an
/// earlier caption (a caption with none free gets none); "&" in a caption shows as itself.
QStringList withMnemonics(const QStringList& captions);

/// A typed choice as the menu runner takes it: trimmed, the code before ";" in capitals, the
/// key after it as typed.
QString normalizedChoice(const QString& typed);

} // namespace arv
