/*
 * Converts amounts between a currency and the accounting currency, whose code comes from
 * MasterSettings, using rates from the Cambi table of the MasterStore. Each conversion path tests
 * MonetaConto first, so the accounting currency, or an empty code, never needs a rate. Otherwise
 * GetCambioEURO prefers a rate given by the document and falls back to cambioAl, throwing when
 * neither is found.
 */
#include "currencies.h"

#include "host/numeric.h"
#include "platform/error.h"

namespace arv {

bool CurrencyService::MonetaConto(const QString& idDivisa) const {
    const QString id = idDivisa.trimmed();
    // The comparison is trimmed and case-insensitive, so " eur " matches EUR.
    return id.isEmpty() || id.compare(monetaConto(), Qt::CaseInsensitive) == 0;
}

std::optional<MasterRecord> CurrencyService::divisa(const QString& idDivisa) const {
    return m_store.find(QStringLiteral("Divise"), {idDivisa.trimmed()});
}

std::optional<DecimaliDivisa> CurrencyService::LeggiDecimaliDivisa(const QString& idDivisa) const {
    // A blank code reads the accounting currency's decimals.
    const auto d = divisa(idDivisa.trimmed().isEmpty() ? monetaConto() : idDivisa);
    if (!d)
        return std::nullopt;
    return DecimaliDivisa{d->integer(QStringLiteral("DecPrezzo")),
                          d->integer(QStringLiteral("DecValore"))};
}

bool CurrencyService::divisaValida(const QString& idDivisa, const QDate& data) const {
    const auto d = divisa(idDivisa);
    // A set FlUtilizzo marks the currency as not in use.
    if (!d || d->flag(QStringLiteral("FlUtilizzo")))
        return false;
    if (!data.isValid())
        return true;
    const QDate from = d->date(QStringLiteral("DataInizio"));
    const QDate to = d->date(QStringLiteral("DataFine"));
    // Either bound may be missing, and a missing bound leaves that side of the period open.
    return (!from.isValid() || from <= data) && (!to.isValid() || to >= data);
}

std::optional<CambioDivisa> CurrencyService::cambioAl(const QString& idDivisa,
                                                      const QDate& data) const {
    if (MonetaConto(idDivisa))
        return CambioDivisa{data, Decimal(1)};
    const auto d = divisa(idDivisa);
    if (!d)
        return std::nullopt;
    const bool fixed = d->flag(QStringLiteral("FlCambioFisso"));
    // A fixed rate never changes, so any date finds it.
    const QDate top = fixed || !data.isValid() ? QDate(9999, 12, 31) : data;
    const auto rate =
        m_store.lastUpTo(QStringLiteral("Cambi"),
                         {{QStringLiteral("IdDivisa"), d->text(QStringLiteral("IdDivisa"))}},
                         QStringLiteral("DataCambio"), top);
    if (!rate)
        return std::nullopt;
    return CambioDivisa{fixed ? data : rate->date(QStringLiteral("DataCambio")),
                        rate->decimal(QStringLiteral("Cambio"))};
}

Decimal CurrencyService::GetCambioEURO(const QString& idDivisa, const QDate& data,
                                       const Decimal& cambio) const {
    if (MonetaConto(idDivisa))
        return Decimal(1);
    // A nonzero rate given by the document wins over the table, so the store is read only when
    // cambio is zero.
    if (!cambio.isZero())
        return cambio;
    const auto rate = cambioAl(idDivisa, data);
    if (!rate) {
        throw UserError(QStringLiteral("Cambio della divisa %1 al %2 non trovato")
                            .arg(idDivisa, data.toString(QStringLiteral("dd/MM/yyyy"))));
    }
    return rate->Cambio;
}

Decimal CurrencyService::CalcValoreEURO(const QString& idDivisa, int decimals, const QDate& data,
                                        const Decimal& cambio, const Decimal& importo) const {
    if (MonetaConto(idDivisa))
        return KRound(importo, decimals);
    // Example: 100 units at rate 1.1 with 2 decimals gives 110.00.
    return KRound(importo * GetCambioEURO(idDivisa, data, cambio), decimals);
}

Decimal CurrencyService::CalcValoreDivisa(const QString& idDivisa, int decimals, const QDate& data,
                                          const Decimal& cambio,
                                          const Decimal& importoConto) const {
    if (MonetaConto(idDivisa))
        return KRound(importoConto, decimals);
    // Example: 110 in the accounting currency at rate 1.1 gives 100.00 in the currency.
    return importoConto.divide(GetCambioEURO(idDivisa, data, cambio), decimals);
}

} // namespace arv
