#pragma once

#include "platform/decimal.h"

#include <span>

namespace arv {

/// The program's one rounding of amounts: the value is first rounded to 6 fractional digits,
/// then that result to `decimals` (0..12); both steps round half away from zero, so
/// 1.0049999 becomes 1.005 and then 1.01.
Decimal KRound(const Decimal& value, int decimals);

/// Single-step rounding to `decimals`, half away from zero.
Decimal Arrotonda(const Decimal& value, int decimals);

/// Rounds away from zero to `decimals`: any remainder makes the amount one unit larger in size
/// (1.001 -> 1.01, -1.001 -> -1.01 at 2 places).
Decimal ArrotondaSup(const Decimal& value, int decimals);

/// Compares two amounts at `decimals` (each rounded with KRound first); -1 decimals compares the
/// full values. Returns -1, 0 or 1; non-zero means they differ.
int CompDec(const Decimal& a, const Decimal& b, int decimals);

/// VAT of a net amount: KRound(amount x rate / 100, decimals).
Decimal CalcIva(const Decimal& amount, const Decimal& rate, int decimals);

/// Net and VAT of a gross amount (VAT included).
struct Scorporo {
    Decimal imponibile;
    Decimal iva;
};
/// The net is KRound(gross x 100 / (100 + rate), decimals) and the VAT is gross - net, so the
/// two always add up to the gross amount.
Scorporo ScorporaIva(const Decimal& gross, const Decimal& rate, int decimals);

/// Applies discount percentages in order, each on the running value:
/// x := x + s x (sign x x) / 100, where `sign` is the host's discount sign setting (1 or -1).
/// Unrounded.
Decimal applyDiscountChain(Decimal value, std::span<const Decimal> percentages, int sign);

} // namespace arv
