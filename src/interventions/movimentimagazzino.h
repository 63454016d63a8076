#pragma once

#include "interventirecords.h"

#include "host/stock/stockservice.h"

namespace arv {

/// The stock movement of a done intervention: its protocol, its head and one row per
/// intervention row, in the host's stock tables. Every operation works in the caller's
/// transaction, shows its own failure through KMessage and gives false; the save turns false
/// into its own error and rolls back. With the host's stock switched off nothing is touched.
///
/// Modes: 1 update (insert when missing), 2 insert, 3 delete. The document kind of
/// interventions is kTipoDocumMovimentoInterventi (50). A package replaces any operation by
/// subclassing.
class MovimentiMagazzinoInterventi {
public:
    MovimentiMagazzinoInterventi(Db& db, const ConfigStore& config);
    /// Over the current host's database and configuration.
    MovimentiMagazzinoInterventi();
    virtual ~MovimentiMagazzinoInterventi() = default;

    /// Takes a new protocol of the stock year of `DataInter` for the reason the save decided
    /// (the intervention type's, else the configuration's) and sets `ProtMagazzino`. Without a
    /// reason, or with stock switched off, it takes none and succeeds.
    virtual bool GetProtMagazzino(InterventiT& testa, const QString& idCausale);
    /// Writes, rewrites or deletes the movement head of the intervention. `magazzino1` and
    /// `magazzino2` are the warehouses of the head (the save passes the first row's twice).
    virtual bool GenTestaMovMagazzino(int modo, int tipoDocum, const QString& idCausale,
                                      int magazzino1, int magazzino2, const InterventiT& testa);
    /// Writes, rewrites or deletes the movement of one intervention row and keeps the stock on
    /// hand. A row whose quantity to move (`Quantita` - `QuantitaFatt`) is 0, or whose article
    /// never moves stock, has no movement: one left from before is taken away.
    virtual bool GenMovimentoMagazzino(int modo, int tipoDocum, const QString& idCausale,
                                       const InterventiR& riga, const InterventiT& testa);

    /// The stock year the intervention's movement head was written in; nullopt when it has
    /// none. The head keeps its year when the intervention's date moves into another: the
    /// save then moves the movement itself.
    std::optional<int> esercizioMovimento(const InterventiT& testa) const;
    /// Whether a reason may move stock for interventions: it must exist and be neither a
    /// transfer nor a reason with a counter reason (an intervention has no arrival warehouse).
    bool causaleAmmessaPerInterventi(const QString& idCausale) const;
    /// The stock on hand an intervention row shows (`_Giacenza`): its article in its warehouse
    /// at `DataInter` when the intervention has a stock protocol, else at `dataLavoro`.
    Decimal giacenzaRiga(const InterventiT& testa, const InterventiR& riga,
                         const QDate& dataLavoro) const;
    /// "INT-" and the intervention's number on six digits (7 gives "INT-000007").
    static QString rifDocumento(int idIntervento);
    StockService& stock() { return m_stock; }

private:
    bool fallito(const QString& message) const;
    RigaMovimento riempiRiga(const InterventiR& riga, const InterventiT& testa, int tipoDocum,
                             const QString& idCausale) const;
    /// Takes a found movement row (and its counter row) away.
    void eliminaMovimento(int tipoDocum, const RigaMovimento& trovata);

    Db& m_db;
    StockService m_stock;
};

} // namespace arv
