#pragma once

namespace arv {

/// Registers the view of "Gestione Chiamate": the document view with two more pages beside the
/// call's head, "Stor.Chiamate" (the account's calls in a period, the chosen call's movements
/// and interventions; a double click opens a call) and "Impianti del cliente" (a double click
/// opens an installation).
void registerCallViews();

} // namespace arv
