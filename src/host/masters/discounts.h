#pragma once

#include "platform/decimal.h"

#include <QString>
#include <array>
#include <functional>

namespace arv {

class MasterRecord;

/// The five discount percentages of a row, head, article or price (Sconto1..Sconto5).
using ScontiRiga = std::array<Decimal, 5>;

/// The discounts Sconto1..Sconto5 of a record (zero where it has none).
ScontiRiga scontiDi(const MasterRecord& record);
/// True when any discount is not zero.
bool haSconti(const ScontiRiga& sconti);

/// The host's discount writer: writes the first `inUse` discounts (the host's number of row
/// discounts, 0..5) into the fields "Sconto1".."Sconto5" of a row through `set`, and zero into
/// the fields beyond them, so a row never keeps a discount the host does not apply.
void ScriviSconti(const ScontiRiga& sconti, int inUse,
                  const std::function<void(const QString& field, const Decimal& value)>& set);

} // namespace arv
