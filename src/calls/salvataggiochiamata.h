#pragma once

#include "platform/db.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace arv {

/// A row of the call window's editing copy: `stato` 0 loaded, 1 changed, 2 new, 3 deleted.
struct RigaChiamataSalvata {
    int stato = 0;
    QVariantMap valori;
};

/// What a save of a call did.
struct EsitoSalvataggioChiamata {
    QVariantMap testa;        ///< the head as stored, with its counter and number
    int numeroCambiato = 0;   ///< the number taken instead of the one proposed (0: kept)
    int kInterventiT = 0;     ///< the intervention written by this save (0: none)
    int idIntervento = 0;
    bool apriIntervento = false; ///< the user asked to change the intervention after the save
};

/// The refusal of a change or delete of a call that has movements.
QString chiamataMovimentataText();

/// Refuses (UserError) editing a call that has movements.
void VESK_ControllaModificaChiamata(Db& db, int kChiamateT);
/// Refuses (UserError) deleting a call: operators who are not administrators, calls with
/// movements, calls an intervention refers to.
void VESK_ControllaEliminazioneChiamata(Db& db, int kChiamateT, bool amministratore);

/// Saves a call in one transaction (`SalvataggioDati`): a new head takes the proposed number or
/// the next free one (only a number taken moves it; any other failure stops with "Errore in
/// salvataggio testa documento: "), the rows by their state, the booked intervention when
/// `FlPrenIntervento` 1 on a customer's call that has none yet, the call's open/closed state on
/// its interventions, then the head. An edit re-reads the stored call first: a movement added
/// meanwhile refuses the save, and the columns others write (`FlChiusa`, `DataChi`,
/// `IdIntervento`, `KInterventiT`, `DataIntervento`) keep their stored values unless the window
/// changed them. Throws UserError / DbError; nothing is then written. Questions go through
/// KMessage; nothing happens (SilentAbort) when a transaction is already open.
EsitoSalvataggioChiamata SalvataggioDati(Db& db, const QVariantMap& testa,
                                         const QVariantMap& originale, bool nuova,
                                         const QList<RigaChiamataSalvata>& righe);

/// Deletes a call, its rows, and gives its number back, in one transaction; the checks of
/// VESK_ControllaEliminazioneChiamata run inside it.
void EliminaChiamata(Db& db, int kChiamateT, bool amministratore);

/// Writes the intervention booked by `chiamata` (stored head, with `KChiamateT`) and its rows
/// from the stored call rows `righe`, inside the caller's transaction; writes `IdIntervento`,
/// `KInterventiT` (and a missing `DataIntervento` / `DataPrev`) into `chiamata`. Throws
/// UserError "generazione intervento" + the reason.
EsitoSalvataggioChiamata ScriviIntervento(Db& db, QVariantMap& chiamata,
                                          const QList<QVariantMap>& righe);

} // namespace arv
