#include "noleggio.h"

#include "host/host.h"
#include "host/numeric.h"
#include "tabellecontrattirepository.h"

#include <optional>

namespace arv {

namespace {

/// Days from `da` to `a`, both included, when both are set and `a` is not before `da`.
std::optional<long long> giorniCompresi(const QDate& da, const QDate& a) {
    if (!da.isValid() || !a.isValid() || a < da)
        return std::nullopt;
    return da.daysTo(a) + 1;
}

/// The daily price of a kind-3 rental is fixed at 2 decimals, not at the host's price format.
constexpr int kDecimaliPrezzoGiornaliero = 2;

} // namespace

GiorniNoleggio GiorniNoleggio::leggi(Db& db) {
    return GiorniNoleggio(TabelleContrattiRepository(db).dateFestivita());
}

bool GiorniNoleggio::VESK_ControlloGiornoNoleggio(const QDate& data) const {
    const int dow = data.dayOfWeek();
    if (dow == Qt::Saturday || dow == Qt::Sunday)
        return false;
    return !m_festivita.contains(data);
}

int GiorniNoleggio::giorniLavorativi(const QDate& da, const QDate& a) const {
    int n = 0;
    for (QDate d = da; d.isValid() && d <= a; d = d.addDays(1))
        if (VESK_ControlloGiornoNoleggio(d))
            ++n;
    return n;
}

bool VESK_ControlloGiornoNoleggio(const QDate& data) {
    return GiorniNoleggio::leggi(Host::current().db()).VESK_ControlloGiornoNoleggio(data);
}

void calcolaQuantitaNoleggio(ContrattiR& riga, const ContrattiT& testa,
                             const GiorniNoleggio& giorni) {
    switch (riga.FlNoleggio) {
    case noleggio::kGiorniSolari: {
        const bool disdetto = riga.DataDisdNoleggio.isValid();
        if (disdetto)
            riga.FlRinnovoAutomatico = 0;
        if (const auto n =
                giorniCompresi(riga.DaData, disdetto ? riga.DataDisdNoleggio : riga.AData))
            riga.Quantita = Decimal(*n);
        break;
    }
    case noleggio::kGiorniLavorativi:
        if (giorniCompresi(riga.DaData, riga.DataDisdNoleggio))
            riga.Quantita = Decimal(giorni.giorniLavorativi(riga.DaData, riga.DataDisdNoleggio));
        break;
    case noleggio::kPrezzoGiornaliero: {
        // Until a cancellation date sets the days, the row is billed at its period price.
        const auto giorniNoleggio = giorniCompresi(riga.DaData, riga.DataDisdNoleggio);
        if (!giorniNoleggio)
            break;
        riga.Quantita = Decimal(*giorniNoleggio);
        // The period price becomes a daily price only once: FlNoleggioRic remembers it.
        const auto periodo = giorniCompresi(riga.DaData, riga.AData);
        if (testa.FlGi_Me_An == static_cast<int>(UnitaDurata::Mesi) && riga.FlNoleggioRic == 0 &&
            periodo) {
            riga.Prezzo = KRound(riga.Prezzo.divide(Decimal(*periodo)), kDecimaliPrezzoGiornaliero);
            riga.FlNoleggioRic = 1;
        }
        break;
    }
    default:
        break;
    }
}

void VESK_calcolaQuantitaNoleggio(ContrattiR& riga, const ContrattiT& testa) {
    if (riga.FlNoleggio == noleggio::kGiorniLavorativi)
        calcolaQuantitaNoleggio(riga, testa, GiorniNoleggio::leggi(Host::current().db()));
    else
        calcolaQuantitaNoleggio(riga, testa, GiorniNoleggio());
}

} // namespace arv
