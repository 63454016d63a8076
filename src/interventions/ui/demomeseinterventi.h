#pragma once

#include "platform/db.h"

#include <QDate>

namespace arv {

/// What the month of demo interventions wrote.
struct EsitoDemoMeseInterventi {
    int interventi = 0;   ///< interventions saved
    int aperti = 0;       ///< still to do
    int fatti = 0;        ///< done
    int conMateriale = 0; ///< done with material taken from the technician's van
    int suMonteOre = 0;   ///< done on a contract's hour bundle
    int chiamateChiuse = 0;
    int righe = 0;
};

/// A month of work reports (the month of `dataLavoro`), each saved through the intervention
/// save as the window saves it: two a working day for the technicians with a van, the days up
/// to `dataLavoro` mostly done, the later ones open. Done ones either take material from the
/// technician's van (type "RIC", which moves stock with the unloading reason "SCI"; never more
/// than the van holds; labour alone when no stock year takes the month) or use a contract's hour
/// bundle (a bundle row for the month is added to the contract when none covers it); the latest
/// open call without intervention is closed by one of them. Deterministic; runs
/// once (a company that has the type "RIC" is left as it is). Each intervention is its own
/// transaction, as at the desk.
EsitoDemoMeseInterventi creaMeseInterventiDemo(Db& db, const QDate& dataLavoro);

} // namespace arv
