#pragma once

#include "platform/db.h"

#include <QString>
#include <QStringList>

namespace arv {

/// The address block of a call's account (`VESK_CompilaAnagrafica`), as the call window, the
/// call print and the mails show it. `righe` is cleared; with an account code it takes, from
/// the destination `idDestinazione` (when not 0) or else from the customer (`tipoCl` 0),
/// provisional customer (1) or supplier (2): the name; the additional data when not empty; the
/// street; postal code, town and province trimmed and joined by single blanks; a line of one
/// blank; "Telefono : " phone "   Fax : " fax; "Cellulare: " mobile and "e-mail   : " address
/// when not empty. `note` takes the row's `Note01` when it has one, else empty. No row: no lines.
void VESK_CompilaAnagrafica(Db& db, int tipoCl, const QString& idContoTp, const QString& idConto,
                            QString& note, QStringList& righe, int idDestinazione);

} // namespace arv
