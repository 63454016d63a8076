#pragma once

#include "articles.h"
#include "currencies.h"
#include "discounts.h"
#include "masterrecord.h"
#include "masterstore.h"

#include <QDate>
#include <optional>

namespace arv {

/// What the sales-agreement search looks for.
struct TXParamCercaContratto {
    QString IdDivisa;
    QString IdContoTp;
    QString IdConto;
    int IdDestinazione = 0;
    QString IdListino;
    QDate Data;
};

/// A sales agreement found for an account.
struct ContrattoVendita {
    int KContratto = 0;
    bool FlQuantita = false; ///< its prices go by quantity
    QString DsContratto;
};

/// What the price reading is asked.
struct TXParamLeggiPrezzoListino {
    QString IdListino;
    QString IdContoTp;
    QString IdConto;
    int IdDestinazione = 0;
    QString IdProdotto;
    QString IdDivisa; ///< the document's currency (empty: the accounting currency)
    QDate Data;
    Decimal Quantita;
    QString IdUm;       ///< the row's unit (empty: the article's base unit)
    Decimal Cambio;     ///< the document's rate (0: the rate of the day)
    int KContratto = 0; ///< the sales agreement to price from (0: none)
};

/// Where a price came from.
enum class OriginePrezzo {
    Nessuna = 0,
    Listino = 1,
    ListinoCliente = 2,
    Contratto = 3,
    Promozione = 4
};

/// The result of the price reading.
struct TDatiListino {
    bool Trovato = false;
    OriginePrezzo Origine = OriginePrezzo::Nessuna;
    Decimal Prezzo;   ///< per unit of IdUm, in IdDivisa, rounded to the currency's price decimals
    QString IdDivisa; ///< the price's currency: the document's, or the list's when that differs
    QString IdUm;
    ScontiRiga Sconti{};
    QString IdListino;
    int KContratto = 0;
    int KPromozione = 0;
    Decimal QtaMinima; ///< the quantity break the price belongs to
    QDate DataInizio;
    QDate DataFine;

    bool haSconti() const { return arv::haSconti(Sconti); }
    /// The origin as shown beside a price ("Listino cliente", "Promozione", ...).
    QString DsOrigine() const;
};

/// Price lists, sales agreements and promotions.
///
/// A price is looked up, in this order: in the sales agreement passed (its rows for the
/// article); else in the price list, first among the prices of the destination, then of the
/// customer, then the list's own; a promotion of the article in force at the date (for that
/// list or for every list) then replaces price and discounts, except for agreement prices.
/// Among the rows of one level, a row in the row's unit wins over a row in the base unit
/// (whose price is multiplied by the unit's factor); the highest quantity break not above
/// the quantity wins, then the latest start of validity. A price in the accounting currency
/// is converted into a foreign document currency at the document's rate; a price in another
/// currency keeps it, so the caller can refuse it.
class PriceService {
public:
    PriceService(MasterStore& store, const CurrencyService& currencies)
        : m_store(store), m_currencies(currencies), m_articles(store) {}

    /// The account's sales agreement in force at the date for the destination (one of the
    /// destination before one for every destination), price list and currency (an agreement
    /// without list or currency fits any). nullopt when there is none.
    std::optional<ContrattoVendita> CercaContratto(const TXParamCercaContratto& p) const;
    /// The price reading. An unknown article, unit or price list, or a missing date, throw
    /// UserError; no price found gives Trovato false and price 0.
    TDatiListino LeggiPrezzoListino(const TXParamLeggiPrezzoListino& p) const;
    /// The promotion of an article in force at the date (one of the list before one for every
    /// list; the latest begun first).
    std::optional<MasterRecord> TestPromozione(const QString& idProdotto, const QDate& data,
                                               const QString& idListino = {}) const;

private:
    bool fromAgreement(const TXParamLeggiPrezzoListino& p, const MasterRecord& art,
                       TDatiListino& out) const;
    bool fromList(const TXParamLeggiPrezzoListino& p, const MasterRecord& art,
                  TDatiListino& out) const;
    void finish(const TXParamLeggiPrezzoListino& p, TDatiListino& out) const;

    MasterStore& m_store;
    const CurrencyService& m_currencies;
    ArticleService m_articles;
};

} // namespace arv
