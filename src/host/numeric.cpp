#include "host/numeric.h"

#include "platform/error.h"

namespace arv {

namespace {

/// Every amount is first brought to 6 places; the second step then never sees the noise
/// beyond them (1.0049999 is 1.005000 before it becomes 1.01).
constexpr int kFirstStepPlaces = 6;

} // namespace

Decimal KRound(const Decimal& value, int decimals) {
    return value.rounded(kFirstStepPlaces).rounded(decimals);
}

Decimal Arrotonda(const Decimal& value, int decimals) {
    return value.rounded(decimals);
}

Decimal ArrotondaSup(const Decimal& value, int decimals) {
    return value.roundedUp(decimals);
}

int CompDec(const Decimal& a, const Decimal& b, int decimals) {
    const auto order = decimals == -1 ? a <=> b : KRound(a, decimals) <=> KRound(b, decimals);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

Decimal CalcIva(const Decimal& amount, const Decimal& rate, int decimals) {
    // rate/100 is exact for any rate with up to 10 decimals, so the product rounds only once.
    return KRound(amount * rate.divide(100), decimals);
}

Scorporo ScorporaIva(const Decimal& gross, const Decimal& rate, int decimals) {
    const Decimal net = KRound((gross * 100).divide(Decimal(100) + rate), decimals);
    return {net, gross - net};
}

Decimal applyDiscountChain(Decimal value, std::span<const Decimal> percentages, int sign) {
    if (sign != 1 && sign != -1) {
        throw DecimalError(
            QStringLiteral("Segno degli sconti non valido: %1 (ammessi 1 e -1)").arg(sign));
    }
    for (const Decimal& p : percentages) {
        // p/100 is exact for percentages with up to 10 decimals, so each step rounds once, at
        // the 13th digit of the product.
        const Decimal step = value * p.divide(100);
        value += sign < 0 ? -step : step;
    }
    return value;
}

} // namespace arv
