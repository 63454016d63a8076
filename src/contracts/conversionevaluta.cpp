#include "conversionevaluta.h"

#include "host/masters/currencies.h"
#include "host/numeric.h"

namespace arv {

Decimal ConversioneIdentita::converti(const QString&, int decimali, const QDate&,
                                      const Decimal& importo) const {
    return KRound(importo, decimali);
}

Decimal ConversioneValutaHost::converti(const QString& idDivisa, int decimali, const QDate& data,
                                        const Decimal& importo) const {
    // Rate 0 asks the host for the rate in force at the date: a fixed rate of 1 would give a
    // foreign amount the same figure in the accounting currency.
    return m_valute.CalcValoreEURO(idDivisa, decimali, data, Decimal(), importo);
}

} // namespace arv
