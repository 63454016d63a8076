#pragma once

#include "platform/db.h"

#include <QDate>

namespace arv {

class ConfigStore;

/// What the installations' demo made.
struct EsitoDemoImpianti {
    int tipi = 0;
    int impianti = 0;
    int righe = 0;
    int inScadenza = 0; ///< installations with a warranty ending within 30 days
    int righeDocumenti = 0;
};

/// Installation types with their series and warning days, the merchandise categories of the
/// demo articles mapped to them, an installation for each of the first `clienti` customers with
/// rows, registered serials, warranty dates (some ending within the pop-up's 30 days), counters,
/// and delivery-note rows tied to installations; the company's settings turn the warranty
/// pop-up on. Installations are saved through the window's save, delivery-note rows through
/// VESK_AggiornamentoImpianto; the same seed gives the same data.
EsitoDemoImpianti creaImpiantiDemo(Db& db, ConfigStore& config, quint32 seed, const QDate& oggi,
                                   int clienti, int idUtente);

} // namespace arv
