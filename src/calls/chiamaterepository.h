#pragma once

#include "platform/db.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariantMap>
#include <QStringList>
#include <optional>

namespace arv {

/// Updates the call an intervention belongs to, found by (`IdChiamata`, `Anno`) = the
/// intervention's (`IdChiamata`, `AnnoChiamata`). Mode 1 (insert) and 2 (edit): an intervention
/// with `FlChiamataChiusa` 1 closes the call (`FlChiusa` 1, its `IdIntervento`, `DataIntervento`
/// and `DataChi` = its `DataInter`); otherwise the call is open and both dates are cleared.
/// Mode 3 (delete): when the intervention had closed the call, it is reopened on the answer
/// the caller passes as `RiapriChiamata` (asked before its transaction), or else on
/// "Riaprire la chiamata?" (Yes reopens it, No keeps it closed); always the booking is cleared (`FlPrenIntervento` 0,
/// `IdTipoIntervento`, `IdIntervento`, the intervention's `KInterventiT`) with `DataIntervento`
/// and `DataChi`. An intervention without a call (`IdChiamata` 0) changes nothing.
/// Runs in the caller's transaction. False, after the message, when the call is not found
/// ("Chiamata non trovata") or the update fails: the caller's save fails with it.
bool AggiornaChiamata(Db& db, int modo, const QVariantMap& testaIntervento);

/// Calls of provisional customers ("CP") whose provisional record has received the code of an
/// existing customer (`ClientiProvv.IdCliente`) become that customer's calls ("CL", `TipoCl`
/// 0). Codes match as the host keeps them: without case and trailing blanks. One statement;
/// returns the calls converted. Run before every search of the call lists.
int VESK_UpdateClientiProvvisoriChiamate(Db& db);

/// The name (`DsUtente`) of host user `idUtente`; empty when there is none.
QString VESK_CercaOperatore(Db& db, int idUtente);

/// The technician linked to host user `idUtente` (`PAST_Tecnici.IdOperatore`); empty if none.
QString tecnicoOperatore(Db& db, int idUtente);

/// `NumOrdine` for a new row of call `kChiamateT` (see VESK_NumOrdineNuovaRiga).
int numOrdineNuovaRigaChiamata(Db& db, int kChiamateT);

/// A new call head as entry starts it: `Data` the working date and its `Anno`, `OraInizio`
/// the time `ora` ("HH:MM"), open (`FlChiusa` 0), entered by hand (`FlTipoChiamata` 1), the
/// requesting technician the one linked to the user.
QVariantMap nuovaChiamata(Db& db, const QDate& dataLavoro, const QTime& ora, int idUtente);
/// A new movement of `chiamata` as entry starts it: date and time of the event, the caller's
/// references, the object and the knowledge data of the call.
QVariantMap nuovoMovimentoChiamata(const QVariantMap& chiamata, const QDate& dataLavoro,
                                   const QTime& ora);

/// Inserts a call head (columns of PAST_ChiamateT found in `testa` without case; unknown keys
/// are ignored). `IdChiamata` 0 takes the next number of the calls' numbering for `Anno`
/// (kind 300), moving on while another call holds it; a number given is kept, and refused with
/// "Numero chiamata N/ANNO già presente" when taken. The number used is recorded in the
/// numbering. Writes `KChiamateT` and `IdChiamata` into `testa`; runs in the caller's
/// transaction (its own when none is open).
/// `spostaNumero`: a number given and taken moves on to the next free one instead (the window's
/// proposed number).
int inserisciChiamata(Db& db, QVariantMap& testa, bool spostaNumero = false);

/// The columns of a call head (without `KChiamateT`) and of a call row (without `KChiamateR`).
const QStringList& colonneTestaChiamata();
const QStringList& colonneRigaChiamata();
/// A call head by its counter, keyed by the column names as written above (never folded).
std::optional<QVariantMap> leggiTestaChiamata(Db& db, int kChiamateT);
/// The stored rows of a call, in `NumOrdine`, `KChiamateR` order, keyed like the head.
QList<QVariantMap> leggiRigheChiamata(Db& db, int kChiamateT);

/// Hands AggiornaChiamata to the service object, through which the intervention save reaches it.
void installaRegoleChiamate();

} // namespace arv
