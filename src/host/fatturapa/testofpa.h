#pragma once

#include <QString>
#include <QStringList>

namespace arv {

/// A text brought into the electronic invoice's character set (Basic Latin and Latin-1):
/// typographic quotes, apostrophes and dashes become plain ones, "€" becomes "EUR", line breaks
/// and tabs become spaces. Any other character outside the set adds a problem to `problemi`
/// ("Fattura 12/2026: caratteri non ammesso «…» in descrizione di un rigo") and is kept, so
/// that nothing is written.
QString testoFPA(const QString& value, const QString& documento, const QString& campo,
                 QStringList& problemi);

} // namespace arv
