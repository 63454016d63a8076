#pragma once

#include "host/window/listexport.h"

#include <functional>

class QTableView;
class QWidget;

namespace arv {

/// Gives a grid over a controller's rows the list's own actions: Ctrl+C and "Copia righe" copy
/// the selected rows (the current one when nothing is selected) as tab-separated text with a
/// header; "Esporta in Excel..." and "Esporta in CSV..." ask for a file and export the whole
/// list. The grid's rows are the controller's rows (through any proxy models). Sets the grid's
/// context menu to these actions; the grid's selection mode is left as it is.
void installListActions(QTableView* grid, WindowController& controller);

/// The rows of the grid the copy takes, in the list's order.
QList<int> selectedListRows(const QTableView* grid);

/// Asks for the file of an export (the save dialog); empty when cancelled.
using ExportPathChooser =
    std::function<QString(QWidget* parent, const QString& suggested, ExportFormat format)>;
/// Replaces the save dialog (tests); an empty chooser restores the dialog.
void setExportPathChooser(ExportPathChooser chooser);

/// The folder save dialogs open in: the open company's documents folder (made when missing),
/// else the user's documents.
QString saveFolder();

} // namespace arv
