#pragma once

#include "stockservice.h"

#include <optional>

namespace arv {

/// A movement entered by hand: a load, an unload, an adjustment or a transfer, as a head with
/// its rows, numbered by the stock year's protocol.
struct MovimentoManuale {
    struct Riga {
        QString IdProdotto;
        QString IdUm;      ///< empty: the article's first unit
        Decimal Quantita;
        Decimal PrezzoMov; ///< 0: the article's standard cost
    };

    int Esercizio = 0; ///< 0 with Protocollo 0: a new movement
    int Protocollo = 0;
    QString IdCausale;
    QDate DataMovimento;
    int IdMagazzino = 0; ///< the warehouse the rows move
    int IdMagArrivo = 0; ///< where a transfer arrives
    QString RifDocumento;
    QString Note;
    QList<Riga> righe;
};

/// Loads, unloads, adjustments and transfers entered by hand. A reason with a counter reason
/// is a transfer: each row also writes its counter row (sub-number 1) into the arrival
/// warehouse. Works in the caller's transaction and throws UserError with the refusal.
/// Movements that come from documents (interventions) are changed only by their document.
class StockEntryService {
public:
    StockEntryService(Db& db, const ConfigStore& config, int idOperatore)
        : m_db(db), m_stock(db, config), m_idOperatore(idOperatore) {}

    /// Checks and writes the movement; a new one takes the next protocol of its year.
    void salva(MovimentoManuale& m);
    /// Deletes the movement, its rows' effects taken away.
    void elimina(int esercizio, int protocollo);
    std::optional<MovimentoManuale> leggi(int esercizio, int protocollo) const;
    StockService& stock() { return m_stock; }

private:
    void controlla(const MovimentoManuale& m, const CausaleMagazzino& causale) const;
    /// Refuses a movement that a document wrote.
    void soloManuale(int esercizio, int protocollo) const;
    void eliminaRighe(int esercizio, int protocollo);
    bool magazzinoEsiste(int idMagazzino) const;

    Db& m_db;
    StockService m_stock;
    int m_idOperatore;
};

} // namespace arv
