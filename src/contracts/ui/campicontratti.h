#pragma once

#include "host/window/fielddef.h"

#include <QList>

namespace arv {

/// The contract's rows as the grid shows them: every column with an Italian caption, flags as
/// check boxes, coded values by their names, codes of other tables as look-ups with their
/// descriptions. What a clerk reads first comes first (row type, article, description, period,
/// quantity, price, discounts, amount); the technical columns follow in sections ("Dettagli
/// riga", "Fatturazione", ...), which the grid starts without and its column chooser shows.
/// Fields of `righe` not named here keep their place at the end.
void descriviRigheContratto(QList<FieldDef>& righe);

/// The head's fields not described with a rule of their own: captions, flags, choices, look-ups
/// and the tabs they go in, so that the head fits a small screen in two columns per tab.
void descriviTestaContratto(QList<FieldDef>& testa);

/// The states of a suspended contract (`FlSospeso`) as the prints and selections read them:
/// 0 running, 1 suspended, 2 blocked.
QList<LookupChoice> statiSospensione();

} // namespace arv
