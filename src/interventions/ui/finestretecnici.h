#pragma once

#include "host/window/tabledescription.h"

namespace arv {

/// "Anagrafica Operatori / Tecnici": a technician, the host user he logs in as (one technician
/// in use per user, checked in the save's transaction), calendar, warehouse and options.
TableDescription tecniciDescription();
/// "Rilevazione Stato impianti su interventi": the states an installation is found in.
TableDescription statoImpiantiDescription();
/// "Manutenzione Progressivi": the numbering records by kind, year and series.
TableDescription progressiviDescription();
/// "Dati Aggiuntivi Clienti / Destinazioni": travel data and copy addresses of an account or of
/// one of its destinations (0 = the account itself).
TableDescription datiClientiDescription();
/// Registers the four windows under the class names of the module's choice table.
void registerTechnicianWindows();

} // namespace arv
