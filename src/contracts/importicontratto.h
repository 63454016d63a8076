#pragma once

#include "contrattirecords.h"
#include "conversionevaluta.h"
#include "platform/decimal.h"

#include <QDate>
#include <array>

namespace arv {

class Host;
class HostSettings;

/// What the row computations take from the host: the decimals of its number formats, the
/// discounts in use with their sign, the working date and the currency conversion.
struct ParametriImporti {
    /// Decimals by number format (index 1..9): 2 accounting-currency amounts, 3 quantities,
    /// 4 document-currency amounts, 5 prices, 7 percentages; the host's defaults.
    std::array<int, 10> decimali = {0, 0, 2, 3, 2, 4, 6, 2, 2, 2};
    int scontiRiga = 3;  ///< row discounts in use (0..5)
    int scontiTesta = 2; ///< head discounts in use (0..5)
    int segno = -1;      ///< discount sign: -1 lowers the value
    QDate dataLavoro;    ///< the date of the conversions
    /// The conversion into the accounting currency; null means ConversioneIdentita.
    const ConversioneValuta* conversione = nullptr;

    /// The decimals of a host number format (1..9); 2 outside the range.
    int GetDecimali(int formato) const;
    /// `importo` in currency `idDivisa` converted at the working date, format-2 decimals.
    Decimal converti(const QString& idDivisa, const Decimal& importo) const;

    /// The settings of the current host (decimals, discounts, sign, the user's working date)
    /// with `conversione`, which must outlive the result. Throws UserError for a bad setting.
    static ParametriImporti daHost(const Host& host, const ConversioneValuta* conversione);
    static ParametriImporti daImpostazioni(const HostSettings& settings, const QDate& dataLavoro,
                                           const ConversioneValuta* conversione);
};

/// Number formats the contract rows use.
namespace formato {
inline constexpr int kValoreConto = 2;
inline constexpr int kQuantita = 3;
inline constexpr int kImporto = 4;
inline constexpr int kPrezzo = 5;
inline constexpr int kPercentuale = 7;
} // namespace formato

/// The invoiceable part of an amount for a row period inside the contract's duration.
/// Months (`unita` 1): the amount / `durata` x (months touched - d) x `periodi`, where d is 1
/// when the period starts after the 1st, except for whole-duration periods of rows that are not
/// split; split rows with a duration and periods take the whole amount. Days (`unita` 0): the
/// amount for the days of the period, the whole amount for exactly `durata` days. Rounded to
/// 2 decimals with KRound. Years, a zero duration or periods, or a missing date: the whole
/// amount; a zero amount gives 0.
Decimal CalcolaFatturabile(int durata, int periodi, int unita, int flFrazionata, const QDate& aData,
                           const QDate& daData, const Decimal& importo);

/// The amounts of a contract row.
struct ImportiRigo {
    Decimal ImportoLordo;
    Decimal ImportoNetto;
    Decimal ImportoNN;
    Decimal ControValoreL;
    Decimal ControValoreN;
    Decimal ControValoreNN;
    Decimal ControValoreLFat;
    Decimal ControValoreNFat;
    Decimal ControValoreNNFat;
};

/// The net amount: quantity x price with the row discounts in use applied in cascade on the
/// running value, rounded to format-4 decimals.
Decimal nettoRigoContratto(const ContrattiR& riga, const ParametriImporti& p);
/// The net-net amount of a contract row from its net: each head discount in use is taken on the
/// net itself (not on the running value), then the payment discount on the running value;
/// rounded to format-4 decimals. Every computation of a contract row's `ImportoNN` uses it.
Decimal nettoNettoContratto(const Decimal& netto, const ContrattiT& testa,
                            const ParametriImporti& p);
/// Whether a row's amounts count as invoiceable: not excluded from invoicing (`FlDaFatturare`
/// 0) and not a rental charged by working days or by daily price.
bool rigaConFatturabile(const ContrattiR& riga);

/// The invoiceable values of a row, in the company currency.
struct ImportiFatturabili {
    Decimal L, N, NN;
};

/// The one stored form of `ControValoreLFat`, `ControValoreNFat`, `ControValoreNNFat`, which
/// invoicing bills at quantity 1: the invoiceable share (CalcolaFatturabile) of the converted
/// gross, net and net-net; 0 for a row excluded from invoicing; the whole converted amounts for
/// rentals by working days or by daily price. Every writer of contract rows uses it.
ImportiFatturabili importiFatturabili(const ContrattiT& testa, const ContrattiR& riga,
                                      const Decimal& controValoreL, const Decimal& controValoreN,
                                      const Decimal& controValoreNN);

/// Every amount of a row: gross, net, net-net in the head currency (format 4), their
/// conversions (format 2), and the invoiceable values (importiFatturabili).
ImportiRigo calcolaImportiRigo(const ContrattiT& testa, const ContrattiR& riga,
                               const ParametriImporti& p);

/// Computes the row's amounts into its stored fields, or, with `soloVisualizzazione`, only into
/// the display fields `_ImportoLordo`, `_ImportoNetto`, `_ControValNN`, `_ControValoreNFat`,
/// `_ControValoreNNFat`.
void VESK_CalcolaImportiRigoContratto(const ContrattiT& testa, ContrattiR& riga,
                                      bool soloVisualizzazione, const ParametriImporti& p);

/// The recomputation a contract's save does on every row it writes: `ImportoNN` from the
/// stored net (nettoNettoContratto), the three conversions and the invoiceable values
/// (importiFatturabili), the same form as VESK_CalcolaImportiRigoContratto.
void ricalcolaImportiSalvataggio(const ContrattiT& testa, ContrattiR& riga,
                                 const ParametriImporti& p);

} // namespace arv
