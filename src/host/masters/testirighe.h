#pragma once

#include "platform/db.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace arv {

/// The text of the fixed text `idTesto` (`TestiFissi`.`Testo`); nothing when the code is not
/// there. The code is bound, never pasted into the statement.
std::optional<QString> leggiTestoFisso(Db& db, const QString& idTesto);

/// What a document row takes from the recovery item `idVoceRecupero`, by the row's column
/// names: `Descrizione` (the item's own description), `IdIva`, `IdTipoRicavo`, `IdConto`
/// (revenue account), `IdContoCCR`, `IdVoceCR`, `IdCommessa` (texts, empty when the item has
/// none). Nothing when the code is not there. The code is bound.
std::optional<QVariantMap> leggiVoceRecupero(Db& db, const QString& idVoceRecupero);

} // namespace arv
