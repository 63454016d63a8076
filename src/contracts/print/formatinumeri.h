#pragma once

#include "platform/decimal.h"

#include <QString>
#include <QVariant>

namespace arv {

/// A number written with a pattern of the prints (formatNumber), plus the word-processor
/// service's trailing "|#", which prints zero as an empty text.
QString formattaNumero(const Decimal& value, const QString& pattern);
/// As above for a value of a record (formatValue): Decimals and, with "|#", numeric texts.
QString formattaValore(const QVariant& value, const QString& pattern = {});

} // namespace arv
