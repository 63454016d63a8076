#pragma once

#include "host/window/tabledescription.h"

namespace arv {

/// "Preferenze Utenti/Operatori": one row per host user on PAST_PreferenzeUtenti.
TableDescription preferenzeUtentiDescription();
/// Registers the core's windows under the class names of the module's choice table.
void registerCoreWindows();

} // namespace arv
