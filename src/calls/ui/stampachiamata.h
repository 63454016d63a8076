#pragma once

#include "host/print/printtarget.h"

namespace arv {

class Host;

/// Prints call `kChiamateT` (layout "chiamata": the company, number, date and state, the
/// account's address block, type, means, technician, deadline, booked intervention, object,
/// notes and rows). Throws UserError when the call does not exist.
void stampaChiamata(Host& host, int kChiamateT, const PrintTarget& target);

/// Registers the print under "VESK0069F" (`vesk print VESK0069F --key N --pdf FILE`).
void registraStampaChiamate();

} // namespace arv
