#pragma once

#include "platform/db.h"

namespace arv {

/// The demo company's working calendar: the national holidays list "NAZ", the calendar "STD"
/// (Monday to Friday, 8.30-12.30 and 14.00-18.00, with the August closing) and two technicians
/// who work by it. Does nothing when "NAZ" is already there. Returns the rows written.
int creaCalendariDemo(Db& db);

} // namespace arv
