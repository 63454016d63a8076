#pragma once

#include "report.h"

#include <memory>

namespace arv {

class WindowController;

/// The simple print of a window's list (a code table's records, a document's rows): its
/// visible row columns as the window shows them, under a header with the window's caption that
/// is repeated on every page, landscape past seven columns, "Pagina N di M" at the foot. Reads
/// the whole list first (fetchAllRows). Throws UserError when the window has no list or no
/// visible column.
std::unique_ptr<Report> reportElenco(WindowController& controller);

} // namespace arv
