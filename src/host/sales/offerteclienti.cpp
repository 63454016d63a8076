/*
 * Updates customer offer rows and heads as other documents take them over or give them back,
 * inside the caller's transaction. evadiRiga reads one row (locked on PostgreSQL), moves its
 * shipped and settled quantities and shipped amount up or down, derives the row state from them
 * and writes it back, returning the key of the row's head. That key is what aggiornaStatoTesta
 * takes: it recounts the states of the head's rows with an offered quantity and writes the head's
 * state.
 */
#include "offerteclienti.h"

#include "platform/sqlquery.h"

namespace arv {

std::optional<int> OfferteClienti::evadiRiga(int modo, int kOfferteCliR,
                                             const Decimal& quantitaSaldo, const Decimal& quantita,
                                             const Decimal& importo) {
    // The row is read under a row lock: two documents taking the same offer row both count.
    const QString lock = m_db.dialect().isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
    SqlQuery r(m_db, QStringLiteral("SELECT KOfferteCliT, QuantitaOrd, QuantitaSpe, QuantitaSal, "
                                    "ImportoSpedito FROM OfferteCliRighe "
                                    "WHERE KOfferteCliR = :k") +
                         lock);
    r.bind(QStringLiteral(":k"), kOfferteCliR).exec();
    if (!r.next())
        return std::nullopt;
    const int testa = r.integer(QStringLiteral("KOfferteCliT"));
    // Give-back mode subtracts the passed amounts; any other mode value adds them.
    const Decimal segno(modo == kModoRestituzione ? -1 : 1);
    const Decimal ordinata = r.decimal(QStringLiteral("QuantitaOrd"));
    const Decimal spedita = r.decimal(QStringLiteral("QuantitaSpe")) + segno * quantita;
    const Decimal saldata = r.decimal(QStringLiteral("QuantitaSal")) + segno * quantitaSaldo;
    const Decimal importoSpedito = r.decimal(QStringLiteral("ImportoSpedito")) + segno * importo;
    r.finish();
    // Worked states: ordered 10 with shipped 6 and settled 4 reaches 10, so 2; shipped 3 and
    // settled 0 gives 1; both zero gives 0. A row with no ordered quantity is 2 after a take and 0
    // after a give-back.
    int stato = 0;
    if (ordinata.isZero())
        stato = modo == kModoRestituzione ? 0 : 2;
    else if (spedita + saldata >= ordinata)
        stato = 2;
    else if (!spedita.isZero() || !saldata.isZero())
        stato = 1;
    SqlQuery u(m_db, QStringLiteral("UPDATE OfferteCliRighe SET QuantitaSpe = :spe, "
                                    "QuantitaSal = :sal, ImportoSpedito = :imp, FlStato = :st "
                                    "WHERE KOfferteCliR = :k"));
    u.bind(QStringLiteral(":spe"), spedita)
        .bind(QStringLiteral(":sal"), saldata)
        .bind(QStringLiteral(":imp"), importoSpedito)
        .bind(QStringLiteral(":st"), stato)
        .bind(QStringLiteral(":k"), kOfferteCliR)
        .exec();
    return testa;
}

std::optional<int> OfferteClienti::aggiornaStatoTesta(int kOfferteCliT) {
    SqlQuery e(m_db, QStringLiteral("SELECT KOfferteCliT FROM OfferteCliTeste "
                                    "WHERE KOfferteCliT = :k"));
    e.bind(QStringLiteral(":k"), kOfferteCliT).exec();
    if (!e.next())
        return std::nullopt;
    e.finish();
    SqlQuery q(m_db, QStringLiteral("SELECT FlStato FROM OfferteCliRighe WHERE KOfferteCliT = :k "
                                    "AND QuantitaOrd <> 0"));
    q.bind(QStringLiteral(":k"), kOfferteCliT).exec();
    // Worked example: rows with states 2, 2, 1 give chiuse 2 and toccate 3, so the head becomes 1.
    // A head with no rows having an offered quantity gets righe 0 and toccate 0, so 0.
    int righe = 0, chiuse = 0, toccate = 0;
    while (q.next()) {
        const int s = q.integer(QStringLiteral("FlStato"));
        ++righe;
        chiuse += s == 2 ? 1 : 0;
        toccate += s != 0 ? 1 : 0;
    }
    const int stato = righe > 0 && chiuse == righe ? 2 : toccate > 0 ? 1 : 0;
    SqlQuery u(m_db, QStringLiteral("UPDATE OfferteCliTeste SET FlStato = :s "
                                    "WHERE KOfferteCliT = :k"));
    u.bind(QStringLiteral(":s"), stato).bind(QStringLiteral(":k"), kOfferteCliT).exec();
    return stato;
}

} // namespace arv
