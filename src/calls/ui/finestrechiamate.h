#pragma once

#include "host/window/tabledescription.h"

namespace arv {

/// "Clienti Provvisori Assistenza": the host's provisional customers, where the code of the
/// customer a provisional customer has become (`IdCliente`) is entered; written through the
/// host's masters with their checks.
TableDescription clientiProvvisoriDescription();

/// Registers the code-table windows of calls and "Clienti Provvisori Assistenza" under the
/// class names of the module's choice table.
void registerCallWindows();

} // namespace arv
