#pragma once

#include "windowcontroller.h"

#include <QList>
#include <QString>

namespace arv {

/// The file kinds a list exports to, chosen by the file's suffix.
enum class ExportFormat { Xlsx, Csv };

/// The format of `path` from its suffix (.xlsx or .csv, without case); throws UserError naming
/// the suffixes allowed for anything else.
ExportFormat exportFormatOf(const QString& path);

/// The row fields a list shows, in order: what an export or a copy writes.
QList<FieldDef> exportColumns(const WindowController& controller);

/// Writes every row of the window's list (read whole first through fetchAllRows()) to `path`:
/// the visible row fields, their captions as the header. In .xlsx numbers and dates are typed
/// cells; .csv follows the Italian convention (";", decimal comma, dd/mm/yyyy, UTF-8 with BOM).
/// The file is written aside and renamed into place, so a failure leaves any old file as it was
/// and never half a file. Returns the rows written; throws UserError for a refused suffix or a
/// window without a list, Error for a failed write.
int exportRows(WindowController& controller, const QString& path);

/// `rows` (indexes of the controller's rows) as tab-separated text under a header line, the
/// values as the window shows them: what a spreadsheet takes when pasted.
QString rowsAsText(const WindowController& controller, const QList<int>& rows);

} // namespace arv
