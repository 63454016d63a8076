#pragma once

#include "platform/decimal.h"

#include <QString>
#include <QVariant>

namespace arv {

/// A number written with a display pattern of the prints, the Italian way (decimal comma,
/// dot grouping): "#,##0.00" (grouped, two decimals), "#,##0.00;;#" (zero printed empty),
/// "#,###." (no mandatory digit: zero gives an empty integer part), "0.00". A third section
/// "#" or a trailing "|#" print zero as an empty text. Rounds with KRound to the pattern's
/// places.
QString formattaNumero(const Decimal& value, const QString& pattern);
/// As above for a value of a record: numbers and texts holding a number; other values as
/// their text (dates dd/MM/yyyy).
QString formattaValore(const QVariant& value, const QString& pattern = {});

} // namespace arv
