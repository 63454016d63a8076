#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace arv {

/// An entry of the main menu: a choice code and its caption, under an area.
struct MenuEntry {
    QString area;
    QString code;
    QString caption;
};

/// The areas of the main menu, in menu order.
QStringList menuAreas();
/// The module's choice codes with their captions, grouped by area (menu order inside an area).
const QList<MenuEntry>& moduleMenu();

} // namespace arv
