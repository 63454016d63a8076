#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QString>

namespace arv {

class CurrencyService;

/// Turns an amount in a document currency into the accounting currency (the host's
/// CalcValoreEURO). The contract computations reach the host's exchange rates only through this
/// interface.
class ConversioneValuta {
public:
    virtual ~ConversioneValuta() = default;
    /// The counter-value of `importo` in currency `idDivisa` at `data`, rounded to `decimali`
    /// with KRound. Throws UserError when the currency has no rate at that date.
    virtual Decimal converti(const QString& idDivisa, int decimali, const QDate& data,
                             const Decimal& importo) const = 0;
};

/// Every currency counts as the accounting currency: the amount, rounded. For tests, the
/// benchmark and companies that invoice in one currency only.
class ConversioneIdentita : public ConversioneValuta {
public:
    Decimal converti(const QString& idDivisa, int decimali, const QDate& data,
                     const Decimal& importo) const override;
};

/// The host's exchange rates: CalcValoreEURO with the rate in force for the currency at the
/// date (the accounting currency, or no currency, is itself). The service must outlive it.
class ConversioneValutaHost : public ConversioneValuta {
public:
    explicit ConversioneValutaHost(const CurrencyService& valute) : m_valute(valute) {}
    Decimal converti(const QString& idDivisa, int decimali, const QDate& data,
                     const Decimal& importo) const override;

private:
    const CurrencyService& m_valute;
};

} // namespace arv
