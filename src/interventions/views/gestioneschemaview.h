#pragma once

namespace arv {

/// Registers the desktop views of the interventions' windows that need a layout of their own
/// ("Gestione Schema Manutenzione Programmate": the jobs above, the dates of the current job
/// below).
void registerInterventionViews();

} // namespace arv
