#pragma once

#include "interventirecords.h"

#include "platform/db.h"

#include <QList>

namespace arv {

/// How the call of an intervention is checked: as the number is typed in the window, or again
/// when the intervention is saved.
enum class ModoControlloChiamata { Inserimento = 0, Salvataggio = 1 };

/// The call an intervention head names (`IdChiamata`, `AnnoChiamata`; a missing year is the
/// year of `Data`), found by number and year. Not found: "Numero Chiamata non trovato!" is
/// shown and the result is false. As the number is typed the head takes the call's key; a new
/// intervention also takes the call's account, destination, technician (when it has none),
/// intervention notes, installation and contract (when set), type and fault (when it has none),
/// and `righe` receives one row for each call row marked for the intervention, in the call's
/// order, with only what the call gives (the caller adds the new-row defaults first). On an
/// intervention being edited `FlChiamataChiusa` shows whether the call is closed.
bool ControllaChiamata(Db& db, InterventiT& testa, ModoControlloChiamata modo, bool nuovo,
                       QList<InterventiR>* righe = nullptr);

/// The maintenance scheme an intervention row of an installation row follows: the row's own,
/// else its installation's (0: none).
int schemaRigaImpianto(Db& db, int kImpiantiR);

/// The rows an intervention takes from a call: each call row with `FlIntervento` set, with the
/// head's technician, the configured row type of installation rows, the scheme of the
/// installation row (else of the installation) and quantity 1 when the call gave none.
QList<InterventiR> righeDaChiamata(Db& db, int kChiamateT, const QString& idTecnico);

} // namespace arv
