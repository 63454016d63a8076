/*
 * Finds the selling price of an article for a document. LeggiPrezzoListino checks the date,
 * article and unit, then tries the given sales agreement and, failing that, the price list, each
 * writing into one TDatiListino. A promotion may then override a price that did not come from an
 * agreement, and finish converts the currency and rounds. The unnamed helpers choose rows: validAt
 * tests validity dates, pick searches the asked unit and then the base unit, and better ranks
 * candidates. CercaContratto is a separate search, while TestPromozione also serves the reading.
 */
#include "pricing.h"

#include "host/numeric.h"
#include "platform/error.h"

namespace arv {

namespace {

// An invalid date on either side leaves that side open; both bounds are inclusive, so a row ending
// on the date still counts.
bool validAt(const MasterRecord& r, const QDate& date) {
    const QDate from = r.date(QStringLiteral("DataInizio"));
    const QDate to = r.date(QStringLiteral("DataFine"));
    return (!from.isValid() || from <= date) && (!to.isValid() || to >= date);
}

/// A priced row chosen for a unit: the row and whether its price is per base unit.
struct Pick {
    // perBaseUnit is true when the row came from the base-unit pass, so its price must be
    // multiplied by the unit's factor.
    MasterRecord row;
    bool perBaseUnit = false;
};

/// Later in this order wins: higher quantity break, later start, higher counter.
bool better(const MasterRecord& a, const MasterRecord& b, const QString& counter) {
    // True when a should replace b: quantity break first, then start date, where an invalid start
    // counts as earliest so a dated row beats an undated one, and last the counter column, higher
    // winning.
    const Decimal qa = a.decimal(QStringLiteral("QtaMinima"));
    const Decimal qb = b.decimal(QStringLiteral("QtaMinima"));
    if (qa != qb)
        return qa > qb;
    const QDate da = a.date(QStringLiteral("DataInizio"));
    const QDate db = b.date(QStringLiteral("DataInizio"));
    if (da != db)
        return !db.isValid() || (da.isValid() && da > db);
    return a.integer(counter) > b.integer(counter);
}

/// The best row among `rows` for the asked unit and quantity at the date: rows priced in the
/// asked unit first, then rows priced in the base unit (with the quantity in base units).
std::optional<Pick> pick(const QList<MasterRecord>& rows, const MasterRecord& article,
                         const QString& idUm, const Decimal& quantity, const Decimal& baseQuantity,
                         const QDate& date, const QString& counter) {
    // An empty asked unit, or one equal to IdUM1 ignoring case, makes the asked unit the base, and
    // a row with an empty unit counts as base; the second pass is then skipped because the first
    // already saw the base rows. Example: asking 2 of a unit with factor 12 looks first at rows in
    // that unit with a break up to 2, then at base rows with a break up to 24.
    const QString base = article.text(QStringLiteral("IdUM1"));
    const bool askedIsBase = idUm.isEmpty() || idUm.compare(base, Qt::CaseInsensitive) == 0;
    for (const bool perBase : {false, true}) {
        if (perBase && askedIsBase)
            break;
        std::optional<MasterRecord> best;
        for (const MasterRecord& r : rows) {
            const QString um = r.text(QStringLiteral("IdUm"));
            const bool rowIsBase = um.isEmpty() || um.compare(base, Qt::CaseInsensitive) == 0;
            const bool fits =
                perBase || askedIsBase ? rowIsBase : um.compare(idUm, Qt::CaseInsensitive) == 0;
            const Decimal qty = perBase ? baseQuantity : quantity;
            if (!fits || !validAt(r, date) || r.decimal(QStringLiteral("QtaMinima")) > qty)
                continue;
            if (!best || better(r, *best, counter))
                best = r;
        }
        if (best)
            return Pick{*best, perBase};
    }
    return std::nullopt;
}

} // namespace

// Nessuna, like any value outside the enumerators, gives an empty string.
QString TDatiListino::DsOrigine() const {
    switch (Origine) {
    case OriginePrezzo::Listino:
        return QStringLiteral("Listino");
    case OriginePrezzo::ListinoCliente:
        return QStringLiteral("Listino cliente");
    case OriginePrezzo::Contratto:
        return QStringLiteral("Contratto di vendita");
    case OriginePrezzo::Promozione:
        return QStringLiteral("Promozione");
    case OriginePrezzo::Nessuna:
        break;
    }
    return {};
}

// A fitting agreement scores 2 for a specific destination plus 1 for a specific list: 3 for both,
// 2 for destination only, 1 for list only and 0 for neither, so destination outweighs list. On an
// equal score, a start date not earlier than the best one's replaces it.
std::optional<ContrattoVendita> PriceService::CercaContratto(const TXParamCercaContratto& p) const {
    std::optional<MasterRecord> best;
    int bestScore = -1;
    for (const MasterRecord& c : m_store.select(QStringLiteral("ContrattiVenT"),
                                                {{QStringLiteral("IdContoTp"), p.IdContoTp},
                                                 {QStringLiteral("IdConto"), p.IdConto}})) {
        const int dest = c.integer(QStringLiteral("IdDestinazione"));
        const QString list = c.text(QStringLiteral("IdListino"));
        const QString currency = c.text(QStringLiteral("IdDivisa"));
        if (c.flag(QStringLiteral("FlUtilizzo")) || !validAt(c, p.Data))
            continue;
        if ((dest != 0 && dest != p.IdDestinazione) || (!list.isEmpty() && list != p.IdListino))
            continue;
        // An empty document currency means the accounting currency; an agreement without currency
        // fits either.
        const QString docCurrency = p.IdDivisa.isEmpty() ? m_currencies.monetaConto() : p.IdDivisa;
        if (!currency.isEmpty() && currency != docCurrency)
            continue;
        // Rows are ordered by key, so on equal scores the latest agreement wins.
        const int score = (dest != 0 ? 2 : 0) + (list.isEmpty() ? 0 : 1);
        const bool later =
            best && score == bestScore &&
            c.date(QStringLiteral("DataInizio")) >= best->date(QStringLiteral("DataInizio"));
        if (score > bestScore || later) {
            best = c;
            bestScore = score;
        }
    }
    if (!best)
        return std::nullopt;
    return ContrattoVendita{best->integer(QStringLiteral("KContrattoVen")),
                            best->flag(QStringLiteral("FlQuantita")),
                            best->text(QStringLiteral("DsContratto"))};
}

// With an empty idListino only promotions without a list qualify. A list-specific promotion beats
// a general one whatever its date; between two of the same kind the one starting no earlier wins,
// so on equal starts the later one in select order wins.
std::optional<MasterRecord> PriceService::TestPromozione(const QString& idProdotto,
                                                         const QDate& data,
                                                         const QString& idListino) const {
    std::optional<MasterRecord> best;
    for (const MasterRecord& pr : m_store.select(QStringLiteral("Promozioni"),
                                                 {{QStringLiteral("IdProdotto"), idProdotto}})) {
        const QString list = pr.text(QStringLiteral("IdListino"));
        if (!validAt(pr, data) || (!list.isEmpty() && list != idListino))
            continue;
        if (!best) {
            best = pr;
            continue;
        }
        const bool ownList = !list.isEmpty();
        const bool bestOwnList = !best->text(QStringLiteral("IdListino")).isEmpty();
        if (ownList != bestOwnList
                ? ownList
                : pr.date(QStringLiteral("DataInizio")) >= best->date(QStringLiteral("DataInizio")))
            best = pr;
    }
    return best;
}

// Returns false, leaving out untouched, when there is no agreement, it is unknown, flagged or out
// of date, or no row fits; the reading then turns to the list. The factor is dereferenced
// unchecked because LeggiPrezzoListino has already refused units without one.
bool PriceService::fromAgreement(const TXParamLeggiPrezzoListino& p, const MasterRecord& art,
                                 TDatiListino& out) const {
    if (p.KContratto <= 0)
        return false;
    const auto head = m_store.find(QStringLiteral("ContrattiVenT"), {p.KContratto});
    if (!head || head->flag(QStringLiteral("FlUtilizzo")) || !validAt(*head, p.Data))
        return false;
    const auto rows = m_store.select(QStringLiteral("ContrattiVenR"),
                                     {{QStringLiteral("KContrattoVen"), p.KContratto},
                                      {QStringLiteral("IdProdotto"), p.IdProdotto}});
    const Decimal factor = *ArticleService::fattoreConversione(art, p.IdUm);
    const auto chosen = pick(rows, art, p.IdUm, p.Quantita, p.Quantita * factor, p.Data,
                             QStringLiteral("KContrattoVenR"));
    if (!chosen)
        return false;
    const QString currency = head->text(QStringLiteral("IdDivisa"));
    out.Origine = OriginePrezzo::Contratto;
    out.KContratto = p.KContratto;
    // An agreement without its own currency prices in the document's currency as asked, which
    // finish fills in when it is empty.
    out.IdDivisa = currency.isEmpty() ? p.IdDivisa : currency;
    out.Prezzo =
        chosen->row.decimal(QStringLiteral("Prezzo")) * (chosen->perBaseUnit ? factor : Decimal(1));
    out.Sconti = scontiDi(chosen->row);
    out.QtaMinima = chosen->row.decimal(QStringLiteral("QtaMinima"));
    // The validity dates come from the agreement head, not from the chosen row.
    out.DataInizio = head->date(QStringLiteral("DataInizio"));
    out.DataFine = head->date(QStringLiteral("DataFine"));
    return true;
}

// An empty list gives false without touching out, and an unknown one throws; rows for another
// account never qualify at any level.
bool PriceService::fromList(const TXParamLeggiPrezzoListino& p, const MasterRecord& art,
                            TDatiListino& out) const {
    if (p.IdListino.isEmpty())
        return false;
    const auto list = m_store.find(QStringLiteral("Listini"), {p.IdListino});
    if (!list)
        throw UserError(QStringLiteral("Codice Listino non valido: %1").arg(p.IdListino));
    const auto rows = m_store.select(
        QStringLiteral("ListiniPrezzi"),
        {{QStringLiteral("IdListino"), p.IdListino}, {QStringLiteral("IdProdotto"), p.IdProdotto}});
    const Decimal factor = *ArticleService::fattoreConversione(art, p.IdUm);
    // Levels: the destination's prices, the customer's, the list's own.
    for (int level = 0; level < 3; ++level) {
        QList<MasterRecord> own;
        for (const MasterRecord& r : rows) {
            const QString conto = r.text(QStringLiteral("IdConto"));
            const int dest = r.integer(QStringLiteral("IdDestinazione"));
            const bool forAccount = !conto.isEmpty() && conto == p.IdConto &&
                                    r.text(QStringLiteral("IdContoTp")) == p.IdContoTp;
            // Level 0 takes rows of this account with the same non-zero destination, level 1 rows
            // of this account for every destination, and level 2 rows with no account; the first
            // level with a pick wins, and levels 0 and 1 count as customer list.
            if ((level == 0 && forAccount && dest != 0 && dest == p.IdDestinazione) ||
                (level == 1 && forAccount && dest == 0) || (level == 2 && conto.isEmpty()))
                own << r;
        }
        const auto chosen = pick(own, art, p.IdUm, p.Quantita, p.Quantita * factor, p.Data,
                                 QStringLiteral("KPrezzo"));
        if (!chosen)
            continue;
        out.Origine = level < 2 ? OriginePrezzo::ListinoCliente : OriginePrezzo::Listino;
        out.IdDivisa = list->text(QStringLiteral("IdDivisa"));
        out.Prezzo = chosen->row.decimal(QStringLiteral("Prezzo")) *
                     (chosen->perBaseUnit ? factor : Decimal(1));
        out.Sconti = scontiDi(chosen->row);
        out.QtaMinima = chosen->row.decimal(QStringLiteral("QtaMinima"));
        out.DataInizio = chosen->row.date(QStringLiteral("DataInizio"));
        out.DataFine = chosen->row.date(QStringLiteral("DataFine"));
        return true;
    }
    // The list's currency is kept even without a price, so a later promotion of this list stays in
    // that currency.
    out.IdDivisa = list->text(QStringLiteral("IdDivisa"));
    return false;
}

// Fills an empty currency with the document's, converts when the two differ, then rounds to the
// price decimals of the final currency; a currency without a decimals entry leaves the price
// unrounded.
void PriceService::finish(const TXParamLeggiPrezzoListino& p, TDatiListino& out) const {
    const QString docCurrency = p.IdDivisa.isEmpty() ? m_currencies.monetaConto() : p.IdDivisa;
    if (out.IdDivisa.isEmpty())
        out.IdDivisa = docCurrency;
    if (out.IdDivisa != docCurrency) {
        // A price in another currency goes through the accounting currency, each side at its
        // rate of the day (the document's own rate when it has one); a currency without a rate
        // at that date refuses the price, naming the list and the currency.
        const auto dec = m_currencies.LeggiDecimaliDivisa(docCurrency);
        if (!dec)
            throw UserError(QStringLiteral("Codice divisa non valido: %1").arg(docCurrency));
        try {
            // When MonetaConto says the price is already in the accounting currency, the
            // GetCambioEURO step is skipped.
            const Decimal conto =
                m_currencies.MonetaConto(out.IdDivisa)
                    ? out.Prezzo
                    : out.Prezzo * m_currencies.GetCambioEURO(out.IdDivisa, p.Data, Decimal());
            out.Prezzo =
                m_currencies.CalcValoreDivisa(docCurrency, dec->DecPrezzo, p.Data, p.Cambio, conto);
        } catch (const UserError& e) {
            throw UserError(QStringLiteral("Listino %1 in divisa %2 non convertibile in %3: %4")
                                .arg(out.IdListino.isEmpty() ? QStringLiteral("-") : out.IdListino,
                                     out.IdDivisa, docCurrency, e.text()));
        }
        out.IdDivisa = docCurrency;
    }
    if (const auto dec = m_currencies.LeggiDecimaliDivisa(out.IdDivisa))
        out.Prezzo = KRound(out.Prezzo, dec->DecPrezzo);
}

TDatiListino PriceService::LeggiPrezzoListino(const TXParamLeggiPrezzoListino& p) const {
    if (!p.Data.isValid())
        throw UserError(QStringLiteral("Data di lettura del prezzo non valida"));
    const auto art = m_articles.articolo(p.IdProdotto);
    if (!art)
        throw UserError(QStringLiteral("Codice prodotto non valido: %1").arg(p.IdProdotto));
    if (!ArticleService::fattoreConversione(*art, p.IdUm))
        throw UserError(QStringLiteral("Unità di misura non valida!"));
    TDatiListino out;
    out.IdListino = p.IdListino;
    out.IdUm = p.IdUm.isEmpty() ? art->text(QStringLiteral("IdUM1")) : p.IdUm;
    // The || skips the list once the agreement has priced; Origine stays Nessuna when neither
    // found a price.
    out.Trovato = fromAgreement(p, *art, out) || fromList(p, *art, out);
    // A promotion replaces list prices and applies even when nothing was found; a zero promotion
    // price keeps the price found but still takes over the origin, discounts and dates.
    if (out.Origine != OriginePrezzo::Contratto) {
        if (const auto promo = TestPromozione(p.IdProdotto, p.Data, p.IdListino)) {
            out.Origine = OriginePrezzo::Promozione;
            out.KPromozione = promo->integer(QStringLiteral("KPromozione"));
            const Decimal price = promo->decimal(QStringLiteral("Prezzo"));
            if (!price.isZero()) {
                const Decimal factor = *ArticleService::fattoreConversione(*art, p.IdUm);
                // The promotion price is per base unit, so it is scaled to the asked unit.
                out.Prezzo = price * factor;
                // A general promotion, or one with no known currency, is in the accounting
                // currency; a list promotion keeps the list currency that fromList set.
                if (promo->text(QStringLiteral("IdListino")).isEmpty() || out.IdDivisa.isEmpty())
                    out.IdDivisa = m_currencies.monetaConto();
                out.Trovato = true;
            }
            out.Sconti = scontiDi(*promo);
            out.DataInizio = promo->date(QStringLiteral("DataInizio"));
            out.DataFine = promo->date(QStringLiteral("DataFine"));
        }
    }
    // With neither price nor promotion, finish is skipped: the price stays at its default and the
    // currency is the document's.
    if (!out.Trovato && out.Origine != OriginePrezzo::Promozione) {
        out.IdDivisa = p.IdDivisa.isEmpty() ? m_currencies.monetaConto() : p.IdDivisa;
        return out;
    }
    finish(p, out);
    return out;
}

} // namespace arv
