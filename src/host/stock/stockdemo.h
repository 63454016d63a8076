#pragma once

#include "host/configstore.h"
#include "platform/db.h"

namespace arv {

/// What the stock demo wrote.
struct EsitoDemoMagazzino {
    int esercizi = 0;
    int costi = 0;      ///< articles given a standard cost
    int movimenti = 0;  ///< movement heads
    int righe = 0;      ///< movement rows, counter rows included
};

/// Demo stock, through the same services as the windows: the stock years around `anno`, a
/// standard cost for every stocked article, and a year of weekly loads into the main warehouse
/// (1) with transfers every other week to each van (the technicians' warehouses). Runs once:
/// a company that has movements is left as it is. One transaction; the same for the same seed.
EsitoDemoMagazzino creaMagazzinoDemo(Db& db, const ConfigStore& config, int anno, quint32 seed,
                                     int idOperatore);

} // namespace arv
