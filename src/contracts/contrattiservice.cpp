/*
 * Loads a contract row and its head, adds a quantity, recomputes the row's amounts with the
 * current host's parameters and exchange rates, and saves the row; installaRegoleContratti
 * registers that function as the quantity rule.
 */
#include "contrattiservice.h"

#include "contrattirepository.h"
#include "conversionevaluta.h"
#include "core/dmivesk.h"
#include "host/host.h"
#include "host/masters/masters.h"
#include "importicontratto.h"

namespace arv {

bool aggiungiQuantitaRigaContratto(Db& db, int kContrattiR, const Decimal& q) {
    ContrattiRepository contratti(db);
    auto riga = contratti.riga(kContrattiR);
    if (!riga)
        return false;
    const auto testa = contratti.testa(riga->KContrattiT);
    if (!testa)
        return false;
    Host& host = Host::current();
    Masters masters(host);
    const ConversioneValutaHost conversione(masters.currencies());
    // The quantity changes before the recompute so the amounts follow the new total; false comes
    // back when the update finds the row gone.
    riga->Quantita += q;
    VESK_CalcolaImportiRigoContratto(*testa, *riga, false,
                                     ParametriImporti::daHost(host, &conversione));
    return contratti.aggiornaRiga(*riga);
}

void installaRegoleContratti() {
    setAggiuntaQuantitaContratto(aggiungiQuantitaRigaContratto);
}

} // namespace arv
