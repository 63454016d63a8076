#pragma once

#include <QList>
#include <QString>
#include <functional>

class QMenuBar;
class QTreeWidget;
class QWidget;

namespace arv {

/// An entry of the main menu.
struct MainMenuItem {
    QString area;
    QString code;
    QString caption;
    bool host = false; ///< one of the host's own windows
};

/// The main menu: the module's choice codes by area, and the host's own windows under their
/// area after the module's entries.
QList<MainMenuItem> mainMenuItems();
/// Adds a menu per area to `bar`; each entry runs its code through `run`.
void fillMenuBar(QMenuBar* bar, const std::function<void(const QString& code)>& run);
/// The same entries as a tree (areas and their entries); activating an entry runs it.
QTreeWidget* makeMenuTree(QWidget* parent, const std::function<void(const QString& code)>& run);

} // namespace arv
