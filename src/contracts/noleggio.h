#pragma once

#include "contrattirecords.h"
#include "platform/db.h"

#include <QDate>
#include <QSet>

namespace arv {

/// The chargeable days of rentals: Monday to Friday, except the contracts' holiday dates
/// (PAST_DateFestivita).
class GiorniNoleggio {
public:
    GiorniNoleggio() = default;
    explicit GiorniNoleggio(QSet<QDate> festivita) : m_festivita(std::move(festivita)) {}
    /// Reads the holiday dates now: they are read again before each computation, so a date
    /// added meanwhile counts at once.
    static GiorniNoleggio leggi(Db& db);

    /// False on Saturday, Sunday and a holiday date.
    bool VESK_ControlloGiornoNoleggio(const QDate& data) const;
    /// Chargeable days from `da` to `a`, both included; 0 when `a` is before `da`.
    int giorniLavorativi(const QDate& da, const QDate& a) const;

private:
    QSet<QDate> m_festivita;
};

/// VESK_ControlloGiornoNoleggio on the current host's holiday dates.
bool VESK_ControlloGiornoNoleggio(const QDate& data);

/// Sets the quantity of a rental row from its period, by rental kind (`FlNoleggio`):
/// 1 calendar days from `DaData` to the cancellation date, or to `AData` when not cancelled (a
/// cancellation also stops automatic renewal); 2 working days from `DaData` to the
/// cancellation date; 3 calendar days to the cancellation date, and then, on contracts in
/// months, the period price becomes a daily price once (`FlNoleggioRic`), rounded to 2
/// decimals: without a cancellation date a kind-3 row keeps its quantity and period price.
/// A quantity or price is computed only when both dates it needs are set and the end is not
/// before the start; otherwise it is left as it was.
void calcolaQuantitaNoleggio(ContrattiR& riga, const ContrattiT& testa,
                             const GiorniNoleggio& giorni);
/// The same on the current host, reading its holiday dates first (kind 2 only).
void VESK_calcolaQuantitaNoleggio(ContrattiR& riga, const ContrattiT& testa);

} // namespace arv
