#pragma once

#include "host/window/windowregistry.h"

#include <QString>

namespace arv {

/// The menu area of the host's master tables.
inline QString masterMenuArea() {
    return QStringLiteral("Tabelle host");
}

/// One maintenance window of the masters: its choice code and class, the table it keeps and,
/// for head and rows windows, the rows' table with its link columns and the head columns shown.
struct MasterWindow {
    QString code;
    QString className;
    QString caption;
    QString table;
    QString rowsTable;
    QStringList links;
    QStringList headColumns; ///< empty: the whole head, written with its rows
};

/// Every maintenance window of the masters, in menu order.
const QList<MasterWindow>& masterWindows();
/// The window class of one of them: a code table over its table through MasterRecordSource, or
/// a head and rows window through MasterDocumentStore, on the current host's database.
WindowClass masterWindowClass(const MasterWindow& window);
/// Registers them in the window registry under the menu area "Tabelle host", and the sales
/// windows under "Vendite host" (registerSalesWindows). Running it again changes nothing.
void registerMasterWindows();

} // namespace arv
