/*
 * Reads and writes the VAT code and revenue account of an intervention row or a contract row, plus
 * the row type for intervention rows only. Writing checks that the values are present, looks each
 * one up in the master tables, and then updates inside a write transaction.
 */
#include "daticontabiliriga.h"

#include "host/masters/masters.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

namespace arv {

namespace {

bool intervento(TNVESK_TipoDoc origine) {
    return origine == TNVESK_TipoDoc::tnIntervento;
}

void controllaOrigine(TNVESK_TipoDoc origine) {
    // Only interventions and contracts are accepted; any other origin throws before any SQL runs.
    if (origine != TNVESK_TipoDoc::tnIntervento && origine != TNVESK_TipoDoc::tnContratto)
        throw UserError(QStringLiteral("Origine del rigo non gestita"));
}

} // namespace

DatiContabiliRiga leggiDatiContabiliRiga(Db& db, TNVESK_TipoDoc origine, int chiave) {
    controllaOrigine(origine);
    SqlQuery q(db, intervento(origine)
                       ? QStringLiteral("SELECT IdIva, IdContoRicavo, TipoRigo FROM "
                                        "PAST_InterventiR WHERE KInterventiR = :k")
                       : QStringLiteral("SELECT IdIva, IdContoRicavo, TipoRigo FROM "
                                        "PAST_ContrattiR WHERE KContrattiR = :k"));
    q.bind(QStringLiteral(":k"), chiave).exec();
    if (!q.next())
        throw UserError(QStringLiteral("Rigo non trovato"));
    // `TipoRigo` is read for contract rows too, although `scriviDatiContabiliRiga` never writes it
    // for them.
    return {q.text(QStringLiteral("IdIva")), q.text(QStringLiteral("IdContoRicavo")),
            q.integer(QStringLiteral("TipoRigo"))};
}

void scriviDatiContabiliRiga(Db& db, Masters& masters, TNVESK_TipoDoc origine, int chiave,
                             const DatiContabiliRiga& dati) {
    controllaOrigine(origine);
    const QString iva = dati.IdIva.trimmed();
    const QString conto = dati.IdContoRicavo.trimmed();
    const bool conTipo = intervento(origine);
    // The values are trimmed first. A zero row type is refused only for interventions.
    if (iva.isEmpty() || conto.isEmpty() || (conTipo && dati.TipoRigo == 0))
        throw UserError(QStringLiteral("Codice Iva o Conto Ricavo non impostati!"));
    MasterStore& store = masters.store();
    if (!store.find(QStringLiteral("Iva"), {iva}))
        throw UserError(QStringLiteral("Codice iva non trovato"));
    // The account is looked up under the fixed first key "SC" together with the code.
    if (!store.find(QStringLiteral("PianoConti"), {QStringLiteral("SC"), conto}))
        throw UserError(QStringLiteral("Codice conto non trovato"));
    if (conTipo && !store.find(QStringLiteral("TipiRigo"), {dati.TipoRigo}))
        throw UserError(QStringLiteral("Codice Tipo Rigo non trovato"));
    WriteTx tx(db);
    SqlQuery u(db, conTipo ? QStringLiteral("UPDATE PAST_InterventiR SET IdIva = :iva, "
                                            "IdContoRicavo = :conto, TipoRigo = :tipo WHERE "
                                            "KInterventiR = :k")
                           : QStringLiteral("UPDATE PAST_ContrattiR SET IdIva = :iva, "
                                            "IdContoRicavo = :conto WHERE KContrattiR = :k"));
    u.bind(QStringLiteral(":iva"), iva).bind(QStringLiteral(":conto"), conto);
    // `:tipo` is bound only for interventions, because only that statement contains it.
    if (conTipo)
        u.bind(QStringLiteral(":tipo"), dati.TipoRigo);
    u.bind(QStringLiteral(":k"), chiave).exec();
    // The commit is reached only when exactly one row was updated.
    if (u.rowsAffected() != 1)
        throw UserError(QStringLiteral("Rigo non trovato"));
    tx.commit();
}

} // namespace arv
