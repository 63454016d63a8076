#pragma once

#include "core/definizioni.h"

#include <QString>

namespace arv {

class Db;
class Masters;

/// The accounting data of a source row of invoicing: VAT code, revenue account and, for an
/// intervention row, its row type.
struct DatiContabiliRiga {
    QString IdIva;
    QString IdContoRicavo;
    int TipoRigo = 0;
};

/// The stored data of an intervention row (`tnIntervento`, key KInterventiR) or a contract row
/// (`tnContratto`, key KContrattiR). Throws UserError "Rigo non trovato" for a missing row.
DatiContabiliRiga leggiDatiContabiliRiga(Db& db, TNVESK_TipoDoc origine, int chiave);

/// Checks the data against the host's tables ("Codice iva non trovato", "Codice conto non
/// trovato", "Codice Tipo Rigo non trovato"; all required: "Codice Iva o Conto Ricavo non
/// impostati!") and writes it into the stored row; a contract row keeps its type.
void scriviDatiContabiliRiga(Db& db, Masters& masters, TNVESK_TipoDoc origine, int chiave,
                             const DatiContabiliRiga& dati);

} // namespace arv
