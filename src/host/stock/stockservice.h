#pragma once

#include "host/configstore.h"
#include "platform/db.h"
#include "platform/decimal.h"

#include <QDate>
#include <QList>
#include <QVariantMap>

#include <optional>

namespace arv {

/// A stock reason (`CausaliMag`): its class (4 transfer), its effect on the stock on hand
/// (-1 decrease, 0 none, 1 increase), its counter reason and its lot flag.
struct CausaleMagazzino {
    QString IdCausale;
    QString DsCausale;
    int FlClasse = 0;
    int FlEsistenza = 0;
    QString IdContropartita;
    int FlPartita = 0;

    bool trasferimento() const { return FlClasse == 4; }
    /// A movement of the reason writes a counter movement (sub-number 1).
    bool conContropartita() const { return !IdContropartita.isEmpty(); }
};

/// The stock on hand of one article in one warehouse.
struct GiacenzaArticolo {
    QString IdProdotto;
    QString DsProdotto;
    QString IdUm;
    int IdMagazzino = 0;
    QString DsMagazzino;
    Decimal Esistenza;
};

/// A stock on hand that differs from the sum of its movements.
struct DifferenzaEsistenza {
    QString IdProdotto;
    int IdMagazzino = 0;
    Decimal Registrata; ///< what `Esistenze` holds
    Decimal Calcolata;  ///< the sum of the movements' effects
};

/// One movement row as it is written: the columns of `MovMagazzino` by name.
using RigaMovimento = QVariantMap;

/// The host's stock: years and protocol, movement rows and the stock-level service. Every
/// operation works in the caller's transaction; failures throw (UserError for what a user can
/// mend, DbError from the database).
///
/// The stock on hand is kept in `Esistenze` by article and warehouse, in the article's first
/// unit: each movement row adds its effect (the reason's effect times the quantity times the
/// unit's factor) to the warehouse `IdMagazzino1`, and stores that effect in its own
/// `Esistenza`, so that taking it away subtracts exactly what it added. Stock may go below
/// zero: material is often used before its load is recorded.
class StockService {
public:
    /// The stock switch's value that turns stock management off.
    static constexpr int kGestioneDisattivata = 2;

    StockService(Db& db, const ConfigStore& config) : m_db(db), m_config(config) {}

    /// The stock switch (HOST/MAGAZZINO/FlGestioneMagazzino, default 1).
    int interruttore() const;
    bool gestioneAttiva() const { return interruttore() != kGestioneDisattivata; }

    /// The stock year whose dates hold `data`; nullopt when none does.
    std::optional<int> esercizio(const QDate& data) const;
    /// Raises the year's protocol by one in one statement and gives the new value; nullopt
    /// when the year has no protocol record. Two transactions never get the same number, and
    /// a rollback gives it back.
    std::optional<int> nuovoProtocollo(int esercizio);

    std::optional<CausaleMagazzino> causale(const QString& idCausale) const;
    /// Base units in one `idUm` of the article (1 for its first unit or an empty unit).
    /// Throws UserError when the article is unknown or has no such unit.
    Decimal fattore(const QString& idProdotto, const QString& idUm) const;
    /// The movement price: the article's standard cost for one `idUm`, 0 without one.
    Decimal prezzoMovimento(const QString& idProdotto, const QString& idUm) const;

    /// Inserts a movement row (`Esistenza` is computed here) and adds its effect; its key.
    int inserisciRiga(RigaMovimento riga);
    /// Rewrites row `k`: its old effect taken away, the new one added.
    void aggiornaRiga(int k, RigaMovimento riga);
    /// Takes row `k`'s effect away and deletes it.
    void eliminaRiga(int k);
    /// The row of a document's row (kind, row key, sub-number); nullopt when there is none.
    std::optional<RigaMovimento> rigaDocumento(int tipoDocum, int kRigoDoc, int subNumOrdine) const;
    std::optional<RigaMovimento> riga(int k) const;
    /// Adds `delta` (first unit) to the stock on hand of an article in a warehouse.
    void aggiungiEsistenza(const QString& idProdotto, int idMagazzino, const Decimal& delta);

    /// The stock on hand at the end of `data` (the sum of the effects of the movements up to
    /// it); without a date, the stock kept now.
    Decimal giacenza(const QString& idProdotto, int idMagazzino, const QDate& data = {}) const;
    /// The stock on hand by article and warehouse at the end of `data` (none: now), rows that
    /// never moved left out; `idMagazzino` 0 and an empty `idProdotto` mean all.
    QList<GiacenzaArticolo> elencoGiacenze(const QDate& data = {}, int idMagazzino = 0,
                                           const QString& idProdotto = {}) const;
    /// Every stock on hand that is not the sum of its movements (a missing one counts as 0).
    QList<DifferenzaEsistenza> verifica() const;

    /// The columns of a movement row, in table order.
    static const QStringList& colonneRiga();

private:
    Decimal effetto(const RigaMovimento& riga) const;
    void scrivi(std::optional<int> k, RigaMovimento& riga);

    Db& m_db;
    const ConfigStore& m_config;
};

} // namespace arv
