#pragma once

#include "masterrecord.h"
#include "mastersettings.h"
#include "masterstore.h"

#include <QDate>
#include <optional>

namespace arv {

/// Decimals of a currency: prices and amounts.
struct DecimaliDivisa {
    int DecPrezzo = 2;
    int DecValore = 2;
};

/// An exchange rate and the day it was fixed. `Cambio` is the value of one unit of the currency
/// in the accounting currency, so a counter-value is amount x Cambio.
struct CambioDivisa {
    QDate DataCambio;
    Decimal Cambio;
};

/// Currencies, their decimals and exchange rates by date.
class CurrencyService {
public:
    CurrencyService(MasterStore& store, const MasterSettings& settings)
        : m_store(store), m_settings(settings) {}

    /// The accounting currency's code.
    QString monetaConto() const { return m_settings.monetaConto(); }
    /// True for the accounting currency (an empty code means it too).
    bool MonetaConto(const QString& idDivisa) const;
    std::optional<MasterRecord> divisa(const QString& idDivisa) const;
    /// Decimals of a currency; nullopt for an unknown one (callers apply their own fallback).
    std::optional<DecimaliDivisa> LeggiDecimaliDivisa(const QString& idDivisa) const;
    /// The currency exists, is in use and its validity covers the date (an invalid date skips
    /// the dates).
    bool divisaValida(const QString& idDivisa, const QDate& data) const;

    /// The rate of a currency at a date: the accounting currency 1 on that day; a fixed-rate
    /// currency its latest rate, dated the day asked; any other the latest rate fixed on or
    /// before the date. nullopt when the currency has none.
    std::optional<CambioDivisa> cambioAl(const QString& idDivisa, const QDate& data) const;
    /// The rate to use for a document: `cambio` when not zero, else the rate at the date.
    /// Throws UserError "Cambio della divisa X al gg/mm/aaaa non trovato" when there is none.
    Decimal GetCambioEURO(const QString& idDivisa, const QDate& data, const Decimal& cambio) const;
    /// The counter-value in the accounting currency: the amount itself in the accounting
    /// currency, else amount x rate (GetCambioEURO); rounded with KRound to `decimals`.
    Decimal CalcValoreEURO(const QString& idDivisa, int decimals, const QDate& data,
                           const Decimal& cambio, const Decimal& importo) const;
    /// The inverse: an accounting-currency amount in the currency, amount / rate rounded to
    /// `decimals` half away from zero.
    Decimal CalcValoreDivisa(const QString& idDivisa, int decimals, const QDate& data,
                             const Decimal& cambio, const Decimal& importoConto) const;

private:
    MasterStore& m_store;
    const MasterSettings& m_settings;
};

} // namespace arv
