#pragma once

#include "platform/db.h"
#include "platform/decimal.h"

#include <optional>

namespace arv {

/// The host's customer offers as other documents take them over: a row taken (its quantity
/// shipped, settled and amount shipped raised) or given back (lowered by the same), and the
/// state of an offer head recomputed from its rows. Works in the caller's transaction; a
/// database failure throws DbError.
///
/// States, of rows and heads alike: 0 open ("Inevasa"), 1 partly taken, 2 closed ("Evasa").
/// A row is closed when shipped plus settled reach the offered quantity (`QuantitaOrd`); a row
/// without an offered quantity (a description) is closed while taken.
class OfferteClienti {
public:
    static constexpr int kModoEvasione = 2;     ///< the row is taken
    static constexpr int kModoRestituzione = 3; ///< the row is given back

    explicit OfferteClienti(Db& db) : m_db(db) {}

    /// Takes (mode 2) or gives back (mode 3) `quantita` shipped, `quantitaSaldo` settled and
    /// `importo` shipped on offer row `kOfferteCliR`, and sets the row's state. The key of the
    /// row's head; nullopt when the row no longer exists (nothing changes).
    std::optional<int> evadiRiga(int modo, int kOfferteCliR, const Decimal& quantitaSaldo,
                                 const Decimal& quantita, const Decimal& importo);
    /// Recomputes the state of offer head `kOfferteCliT` from its rows with an offered
    /// quantity: closed when all are, open when none was touched, else partly taken. Returns
    /// the state written; nullopt when the head no longer exists.
    std::optional<int> aggiornaStatoTesta(int kOfferteCliT);

private:
    Db& m_db;
};

} // namespace arv
