#pragma once

#include "discounts.h"
#include "masterrecord.h"
#include "masterstore.h"

#include <QDate>
#include <optional>

namespace arv {

/// A unit an article is sold in and how many base units one of it holds.
struct UnitaArticolo {
    QString IdUm;
    Decimal FattConv;
};

/// Articles with their units, discounts, state and the accounts' own article codes.
///
/// FlTipoCarico says how the article loads stock: 0 goods kept in stock; 10 service, 11 labour,
/// 12 expenses and 13 other items never move stock. FlStato 1 makes the article obsolete from
/// DataCambioStato on, with IdProdottoAlt as the article to use instead.
class ArticleService {
public:
    explicit ArticleService(MasterStore& store) : m_store(store) {}

    std::optional<MasterRecord> articolo(const QString& idProdotto) const;

    /// The base unit (factor 1), then the second and third units that have a factor.
    static QList<UnitaArticolo> unita(const MasterRecord& articolo);
    /// Base units in one `idUm` of the article: 1 for the base unit (and for an empty unit);
    /// nullopt when the article is not sold in that unit.
    static std::optional<Decimal> fattoreConversione(const MasterRecord& articolo,
                                                     const QString& idUm);
    /// Whether a row may change the unit: the article has a second or third unit.
    static bool unitaModificabile(const MasterRecord& articolo);
    /// Obsolete at the date: FlStato 1 and DataCambioStato not after the date (an obsolete
    /// article without the date is obsolete always).
    static bool obsoleto(const MasterRecord& articolo, const QDate& data);
    /// "Il prodotto risulta obsoleto <code>", with a second line "Utilizzare codice
    /// alternativo: ..." when the article names one.
    static QString messaggioObsoleto(const MasterRecord& articolo);
    /// Whether rows of the article move stock (FlTipoCarico not 10 to 13).
    static bool muoveMagazzino(const MasterRecord& articolo);
    static ScontiRiga sconti(const MasterRecord& articolo) { return scontiDi(articolo); }

    /// The article for a document row at a date: it must exist ("Codice prodotto non valido!")
    /// and not be obsolete (messaggioObsoleto). Throws UserError.
    MasterRecord prodottoValido(const QString& idProdotto, const QDate& data) const;
    /// The account's own code and description of the article, when one is in use.
    std::optional<MasterRecord> codiceConto(const QString& idProdotto, const QString& idContoTp,
                                            const QString& idConto) const;

private:
    MasterStore& m_store;
};

} // namespace arv
