#pragma once

#include "masterstore.h"

#include <optional>

namespace arv {

/// The document kind of the module's contracts in the row-type settings (TipiRigoCfg): its
/// settings say which types a contract row may take and which are carried into invoices.
inline constexpr int kTipoDocumentoContratti = 9001;

/// The uses a document kind gives its row types, for the rows the programs write themselves.
enum class RuoloTipoRigo {
    Nessuno = 0,
    Descrittivo = 1,         ///< text only
    Prodotto = 2,            ///< an article with quantity and price
    RecuperoSpese = 3,       ///< an amount without article and quantity
    DescrizioneProdotto = 4, ///< a priced row without article
    Omaggio = 5              ///< an article given away
};

/// What the host says of a row type in a document kind.
///
/// Classes: 0 goods or service, 1 gift at full value, 2 description only, 3 other row without
/// value, 4 and 5 gift with taxable value.
struct TipoRigoInfo {
    int TipoRigo = 0;
    QString DsTipoRigo;
    int FlClasseRigo = 0;
    bool Prodotto = false;      ///< the row carries an article
    bool Provvigioni = false;   ///< the row bears commission
    bool IgnoraImporto = false; ///< the row's amount stays out of the totals
    bool RichiediUm = false;    ///< the row needs a unit
    bool QtaUnitaria = false;   ///< a valued row with quantity 1
    bool MovMag = false;        ///< the row moves stock
    bool EsportaFat = true;     ///< the row is carried into invoices
    RuoloTipoRigo Ruolo = RuoloTipoRigo::Nessuno;

    bool descrittivo() const { return FlClasseRigo == 2; }
    bool valorizzato() const { return FlClasseRigo != 2 && FlClasseRigo != 3; }
    bool omaggio() const { return FlClasseRigo == 1 || FlClasseRigo == 4 || FlClasseRigo == 5; }
};

/// Row types (TipiRigo) and their settings per document kind and causal (TipiRigoCfg).
///
/// A document kind with settings accepts only the row types configured for it; the settings of
/// a causal, when it has any, replace those of the kind (causal empty). A kind without
/// settings accepts every row type in use with its own class. Document kinds follow the
/// sales documents: 0 delivery note, 1 invoice, 4 offer, 11 credit note.
class RowTypeService {
public:
    explicit RowTypeService(MasterStore& store) : m_store(store) {}

    /// The descriptor of a row type in a document kind; nullopt when the type is unknown,
    /// out of use or not allowed in the kind.
    std::optional<TipoRigoInfo> TRGetTipoRigo(int tipoRigo, int tipoDocumento,
                                              const QString& idCausale = {}) const;
    /// The row type a document kind uses for a purpose; nullopt when none is configured.
    std::optional<int> TRGetTipoRigoDefault(int tipoDocumento, RuoloTipoRigo ruolo,
                                            const QString& idCausale = {}) const;
    /// The purpose of a row written without a type, from its content: no article, quantity 0
    /// and price 0 a description; no article, quantity 0 and a price an expense recovery; no
    /// article with quantity and price a priced description; an article with quantity and no
    /// price a gift; an article with quantity and price a product. Anything else: Nessuno.
    static RuoloTipoRigo ruoloDaContenuto(bool articolo, const Decimal& quantita,
                                          const Decimal& prezzo);
    /// Whether a row of the type lets the user edit a field (named as the row's column): a
    /// description row only its texts; the article, its code and the warehouse only on rows
    /// with an article; the unit where an article or the type asks for one; the quantity
    /// unless the type fixes it at 1; price, discounts, VAT, revenue and analytic data only on
    /// valued rows. Fields the type does not govern are editable.
    static bool TRImpostaCampo(const TipoRigoInfo& tipo, const QString& campo);

private:
    QList<MasterRecord> settings(int tipoDocumento, const QString& idCausale) const;

    MasterStore& m_store;
};

} // namespace arv
