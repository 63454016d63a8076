/*
 * Computes a contract row's amounts: gross, net after the row discounts, net-net after the head
 * and payment discounts, their values converted into the account currency and the share of each
 * that falls into the row's period for invoicing. `ParametriImporti` carries the host's decimals,
 * discount counts, sign, working date and optional currency converter, and every calculation takes
 * it. `calcolaImportiRigo` chains the steps, and `VESK_CalcolaImportiRigoContratto` writes them
 * either to the stored fields or to the display-only ones. `ricalcolaImportiSalvataggio` restarts
 * from the stored gross and net.
 */
#include "importicontratto.h"

#include "core/orari.h"
#include "host/host.h"
#include "host/hostsettings.h"
#include "host/numeric.h"

#include <span>

namespace arv {

namespace {

// Used by `converti` when the parameters carry no converter.
const ConversioneIdentita kIdentita;

/// Decimals of the invoiceable share: fixed at 2 whatever the host's formats say.
constexpr int kDecimaliFatturabile = 2;

} // namespace

// Format 0, negative formats and formats beyond the table all fall back to 2 decimals.
int ParametriImporti::GetDecimali(int formato) const {
    if (formato < 1 || formato >= static_cast<int>(decimali.size()))
        return 2;
    return decimali[static_cast<std::size_t>(formato)];
}

Decimal ParametriImporti::converti(const QString& idDivisa, const Decimal& importo) const {
    const ConversioneValuta& c = conversione ? *conversione : kIdentita;
    return c.converti(idDivisa, GetDecimali(formato::kValoreConto), dataLavoro, importo);
}

// Slot 0 of the table is never read from the settings and keeps its default.
ParametriImporti ParametriImporti::daImpostazioni(const HostSettings& settings,
                                                  const QDate& dataLavoro,
                                                  const ConversioneValuta* conversione) {
    ParametriImporti p;
    for (int f = 1; f < static_cast<int>(p.decimali.size()); ++f)
        p.decimali[static_cast<std::size_t>(f)] = settings.decimals(f);
    p.scontiRiga = settings.rowDiscounts();
    p.scontiTesta = settings.headDiscounts();
    p.segno = settings.discountSign();
    p.dataLavoro = dataLavoro;
    p.conversione = conversione;
    return p;
}

ParametriImporti ParametriImporti::daHost(const Host& host, const ConversioneValuta* conversione) {
    return daImpostazioni(host.settings(), host.user().DataLavoro, conversione);
}

// Months, durata 12, periodi 1, 1200 from 15 Jan to 14 Jul. If `CalcolaMesi` yields 7, then d is 1
// because the start is after the 1st, and 7 is no multiple of 12. The result is 1200 × 6 × 1 / 12
// = 600.
Decimal CalcolaFatturabile(int durata, int periodi, int unita, int flFrazionata, const QDate& aData,
                           const QDate& daData, const Decimal& importo) {
    if (importo.isZero())
        return Decimal();
    // A period without both ends cannot be measured: the row counts whole, as for years.
    if (durata == 0 || periodi == 0 || !aData.isValid() || !daData.isValid())
        return importo;
    // A period that ends before it starts has nothing to invoice: never a negative share.
    if (aData < daData)
        return Decimal();
    if (unita == static_cast<int>(UnitaDurata::Mesi)) {
        if (flFrazionata == 1)
            return importo;
        const int mesi = CalcolaMesi(aData, daData);
        int d = daData.day() > 1 ? 1 : 0;
        // A period of whole durations counts every month it touches, except on split rows.
        if ((mesi == durata || mesi % durata == 0) && flFrazionata == 0)
            d = 0;
        // Multiplied before the one division, so that only the final rounding is seen.
        const Decimal quota = (importo * Decimal(mesi - d) * Decimal(periodi)).divide(durata);
        return KRound(quota, kDecimaliFatturabile);
    }
    // Days are counted inclusively: durata 365, 1 Jan to 31 Jan gives 31 days, and 1000 × 31 / 365
    // rounds to 84.93.
    if (unita == static_cast<int>(UnitaDurata::Giorni)) {
        const qint64 giorni = daData.daysTo(aData) + 1;
        if (giorni == durata)
            return importo;
        return KRound((importo * Decimal(static_cast<long long>(giorni))).divide(durata),
                      kDecimaliFatturabile);
    }
    // Any unit other than months and days, years included, invoices the whole amount.
    return importo;
}

Decimal nettoRigoContratto(const ContrattiR& riga, const ParametriImporti& p) {
    const std::array<Decimal, 5> sconti = riga.sconti();
    // Only the first `scontiRiga` row discounts apply, and a count outside 0 to 5 is clamped into
    // that range.
    const auto n = static_cast<std::size_t>(qBound(0, p.scontiRiga, 5));
    const Decimal g = riga.Quantita * riga.Prezzo;
    return KRound(applyDiscountChain(g, std::span<const Decimal>(sconti.data(), n), p.segno),
                  p.GetDecimali(formato::kImporto));
}

Decimal nettoNettoContratto(const Decimal& netto, const ContrattiT& testa,
                            const ParametriImporti& p) {
    const std::array<Decimal, 5> sconti = testa.sconti();
    const int n = qBound(0, p.scontiTesta, 5);
    Decimal nn = netto;
    for (int k = 0; k < n; ++k) {
        // Each head discount is a share of the net, not of what the previous ones left.
        const Decimal step = netto * sconti[static_cast<std::size_t>(k)].divide(100);
        // With a negative sign, a net of 100 and head discounts of 10 and 5 give 100 − 10 − 5 =
        // 85, where a chain would give 85.5.
        nn += p.segno < 0 ? -step : step;
    }
    const Decimal pagamento[] = {testa.ScontoPagamento};
    nn = applyDiscountChain(nn, pagamento, p.segno);
    return KRound(nn, p.GetDecimali(formato::kImporto));
}

// Rows excluded from invoicing, and rentals by working days or by daily price, take no period
// share.
bool rigaConFatturabile(const ContrattiR& riga) {
    return riga.FlDaFatturare == 0 && riga.FlNoleggio != noleggio::kGiorniLavorativi &&
           riga.FlNoleggio != noleggio::kPrezzoGiornaliero;
}

ImportiRigo calcolaImportiRigo(const ContrattiT& testa, const ContrattiR& riga,
                               const ParametriImporti& p) {
    ImportiRigo r;
    // Gross, net and net-net use the host's amount decimals; the converted values use those of the
    // account value format inside `converti`.
    const int dec = p.GetDecimali(formato::kImporto);
    r.ImportoLordo = KRound(riga.Quantita * riga.Prezzo, dec);
    r.ImportoNetto = nettoRigoContratto(riga, p);
    r.ImportoNN = nettoNettoContratto(r.ImportoNetto, testa, p);
    r.ControValoreL = p.converti(testa.IdDivisa, r.ImportoLordo);
    r.ControValoreN = p.converti(testa.IdDivisa, r.ImportoNetto);
    r.ControValoreNN = p.converti(testa.IdDivisa, r.ImportoNN);
    const ImportiFatturabili f =
        importiFatturabili(testa, riga, r.ControValoreL, r.ControValoreN, r.ControValoreNN);
    r.ControValoreLFat = f.L;
    r.ControValoreNFat = f.N;
    r.ControValoreNNFat = f.NN;
    return r;
}

void VESK_CalcolaImportiRigoContratto(const ContrattiT& testa, ContrattiR& riga,
                                      bool soloVisualizzazione, const ParametriImporti& p) {
    const ImportiRigo r = calcolaImportiRigo(testa, riga, p);
    // The display path fills only five underscore fields and leaves every stored amount as it was.
    if (soloVisualizzazione) {
        riga._ImportoLordo = r.ImportoLordo;
        riga._ImportoNetto = r.ImportoNetto;
        riga._ControValNN = r.ControValoreNN;
        riga._ControValoreNFat = r.ControValoreNFat;
        riga._ControValoreNNFat = r.ControValoreNNFat;
        return;
    }
    riga.ImportoLordo = r.ImportoLordo;
    riga.ImportoNetto = r.ImportoNetto;
    riga.ImportoNN = r.ImportoNN;
    riga.ControValoreL = r.ControValoreL;
    riga.ControValoreN = r.ControValoreN;
    riga.ControValoreNN = r.ControValoreNN;
    riga.ControValoreLFat = r.ControValoreLFat;
    riga.ControValoreNFat = r.ControValoreNFat;
    riga.ControValoreNNFat = r.ControValoreNNFat;
}

void ricalcolaImportiSalvataggio(const ContrattiT& testa, ContrattiR& riga,
                                 const ParametriImporti& p) {
    // The stored gross and net are kept as they are, and only the values derived from them are
    // recomputed.
    riga.ImportoNN = nettoNettoContratto(riga.ImportoNetto, testa, p);
    riga.ControValoreL = p.converti(testa.IdDivisa, riga.ImportoLordo);
    riga.ControValoreN = p.converti(testa.IdDivisa, riga.ImportoNetto);
    riga.ControValoreNN = p.converti(testa.IdDivisa, riga.ImportoNN);
    const ImportiFatturabili f =
        importiFatturabili(testa, riga, riga.ControValoreL, riga.ControValoreN, riga.ControValoreNN);
    riga.ControValoreLFat = f.L;
    riga.ControValoreNFat = f.N;
    riga.ControValoreNNFat = f.NN;
}

ImportiFatturabili importiFatturabili(const ContrattiT& testa, const ContrattiR& riga,
                                      const Decimal& controValoreL, const Decimal& controValoreN,
                                      const Decimal& controValoreNN) {
    // A row excluded from invoicing gets a default-constructed result for all three values.
    if (riga.FlDaFatturare != 0)
        return {};
    // Rentals by working days or by daily price already count their own days in the quantity.
    if (!rigaConFatturabile(riga))
        return {controValoreL, controValoreN, controValoreNN};
    const auto quota = [&](const Decimal& importo) {
        return CalcolaFatturabile(testa.Durata, riga.Periodi, testa.FlGi_Me_An, riga.FlFrazionata,
                                  riga.AData, riga.DaData, importo);
    };
    return {quota(controValoreL), quota(controValoreN), quota(controValoreNN)};
}

} // namespace arv
