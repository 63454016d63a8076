#pragma once

#include "host/window/menucatalog.h"

#include <QList>
#include <QString>
#include <functional>

class QLineEdit;
class QMenu;
class QMenuBar;
class QTreeWidget;
class QWidget;

namespace arv {

/// The entries of the main menu (menu bar and tree), from the choice table and the registry.
QList<MenuEntry> mainMenuItems();
/// Adds a menu per area to `bar` after the menus already there (`trailing`: captions of menus
/// added later, so that their Alt letters stay free); each entry runs its code through `run`.
/// A choice whose window is not built is disabled, with the tooltip "Funzione non ancora
/// disponibile". Returns the `trailing` captions with their Alt letters.
QStringList fillMenuBar(QMenuBar* bar, const std::function<void(const QString& code)>& run,
                 const QStringList& trailing = {});
/// Gives the entries of a menu built by hand their Alt letters.
void markMenu(QMenu* menu);
/// The same entries as a tree (areas and their entries); activating an entry runs it.
QTreeWidget* makeMenuTree(QWidget* parent, const std::function<void(const QString& code)>& run);
/// Shows the entries whose caption or code contains `text` (any case) with their areas
/// expanded; an empty text shows everything again, areas collapsed.
void filterMenuTree(QTreeWidget* tree, const QString& text);
/// The menu tree under a filter box ("menuFilter") that filters it as one types.
QWidget* makeMenuPanel(QWidget* parent, const std::function<void(const QString& code)>& run);
/// The choice box: a typed code (with an optional ";key") runs through `run` on Enter; it
/// completes the codes of the menu as one types.
QLineEdit* makeChoiceBox(QWidget* parent, const std::function<void(const QString& code)>& run);

} // namespace arv
