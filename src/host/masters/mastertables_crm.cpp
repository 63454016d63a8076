/*
 * Declares the four CRM master tables, for operators, activity types, activities and their
 * participants, which crmTables returns as one list. A participant row joins an activity to an
 * operator and is looked up against both. In turn, the operator and activity tables name
 * TARN_MovimentiD as their user. Activities look up their type and a customer account, and
 * validators on operators and activities throw UserError for missing or inconsistent values.
 */
#include "host/dates.h"
#include "masterrecord.h"
#include "mastertables.h"
#include "platform/error.h"

namespace arv {

namespace {

// The host's customer-relations agenda: operators, activity types and the activities with the
// operators taking part. The service module reads it to warn about a user's commitments.

MasterTable utentiCrm() {
    // Operators are keyed by a small number, and the validator below requires that number and a
    // name.
    MasterTable t(QStringLiteral("TARN_Utenti"), QStringLiteral("Operatori CRM"));
    t.small(QStringLiteral("IdOperatore"), QStringLiteral("Operatore (utente)"))
        .text(QStringLiteral("DsOperatore"), 60, QStringLiteral("Nome"))
        .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
        .key({QStringLiteral("IdOperatore")})
        .usedBy(QStringLiteral("TARN_MovimentiD"), {QStringLiteral("IdOperatore")},
                QStringLiteral("L'operatore %1 partecipa a delle attività"))
        .validator([](const MasterRecord& r, MasterStore&) {
            // Zero and negative numbers are refused, so every stored operator number is at least
            // 1.
            if (r.integer(QStringLiteral("IdOperatore")) <= 0)
                throw UserError(QStringLiteral("Indicare il numero dell'operatore"));
            // A name made only of spaces is refused, because trimmed() reduces it to an empty
            // string.
            if (r.text(QStringLiteral("DsOperatore")).trimmed().isEmpty())
                throw UserError(QStringLiteral("Indicare il nome dell'operatore"));
        });
    return t;
}

MasterTable tipiAttivita() {
    MasterTable t(QStringLiteral("TARN_TipoAttivita"), QStringLiteral("Tipi di attività CRM"));
    t.code(QStringLiteral("IdTipoAttivita"), 6, QStringLiteral("Codice"))
        .text(QStringLiteral("DsTipoAttivita"), 60, QStringLiteral("Descrizione"))
        .flag(QStringLiteral("FlAgenda"), QStringLiteral("Mostrata in agenda"))
        .key({QStringLiteral("IdTipoAttivita")})
        .usedBy(QStringLiteral("TARN_Movimenti"), {QStringLiteral("IdTipoAttivita")},
                QStringLiteral("Il tipo di attività %1 è usato da delle attività"));
    return t;
}

MasterTable attivita() {
    MasterTable t(QStringLiteral("TARN_Movimenti"), QStringLiteral("Attività CRM"));
    // Activities get a generated KMovimenti key in place of a declared key. They are indexed by
    // date and by account type and number, and participants refer to them by that generated key.
    t.identity(QStringLiteral("KMovimenti"))
        .text(QStringLiteral("IdTipoAttivita"), 6, QStringLiteral("Tipo attività"))
        .text(QStringLiteral("DsMovimento"), 80, QStringLiteral("Descrizione"))
        .date(QStringLiteral("DataInizio"), QStringLiteral("Data"))
        .decimal(QStringLiteral("OraIni"), QStringLiteral("Dalle ore"), 2)
        .decimal(QStringLiteral("OraFin"), QStringLiteral("Alle ore"), 2)
        .text(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto"))
        .text(QStringLiteral("IdConto"), 8, QStringLiteral("Conto"))
        .small(QStringLiteral("IdDestinazione"), QStringLiteral("Destinazione"))
        .memo(QStringLiteral("Note"), QStringLiteral("Note"))
        .index({QStringLiteral("DataInizio")})
        .index({QStringLiteral("IdContoTp"), QStringLiteral("IdConto")})
        .lookup({{QStringLiteral("IdTipoAttivita")},
                 QStringLiteral("TARN_TipoAttivita"),
                 {QStringLiteral("IdTipoAttivita")},
                 QStringLiteral("Tipo attività inesistente: %1")})
        .lookup({{QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                 QStringLiteral("Clienti"),
                 {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                 QStringLiteral("Conto inesistente: %1")})
        .usedBy(QStringLiteral("TARN_MovimentiD"), {QStringLiteral("KMovimenti")},
                QStringLiteral("L'attività %1 ha dei partecipanti: eliminarli prima"))
        .validator([](const MasterRecord& r, MasterStore&) {
            // The type may not be empty; when present, the lookup into TARN_TipoAttivita checks
            // that it exists.
            if (r.text(QStringLiteral("IdTipoAttivita")).isEmpty())
                throw UserError(QStringLiteral("Indicare il tipo di attività"));
            if (!r.date(QStringLiteral("DataInizio")).isValid())
                throw UserError(QStringLiteral("Indicare la data dell'attività"));
            // Both times go through controllaOra before they are compared. An end of zero skips
            // the order test: start 14 with end 0 passes, start 14 with end 9 fails, and equal
            // times pass.
            const Decimal inizio = r.decimal(QStringLiteral("OraIni"));
            const Decimal fine = r.decimal(QStringLiteral("OraFin"));
            controllaOra(inizio);
            controllaOra(fine);
            if (!fine.isZero() && fine < inizio)
                throw UserError(QStringLiteral("L'ora di fine precede l'ora di inizio"));
        });
    return t;
}

MasterTable partecipanti() {
    MasterTable t(QStringLiteral("TARN_MovimentiD"), QStringLiteral("Partecipanti alle attività"));
    // One row per operator taking part in an activity. The index on the activity and operator pair
    // is flagged true, unlike the index on the operator alone.
    t.identity(QStringLiteral("KMovimentiD"))
        .integer(QStringLiteral("KMovimenti"), QStringLiteral("Attività"))
        .small(QStringLiteral("IdOperatore"), QStringLiteral("Operatore"))
        .index({QStringLiteral("KMovimenti"), QStringLiteral("IdOperatore")}, true)
        .index({QStringLiteral("IdOperatore")})
        .lookup({{QStringLiteral("KMovimenti")},
                 QStringLiteral("TARN_Movimenti"),
                 {QStringLiteral("KMovimenti")},
                 QStringLiteral("Attività inesistente: %1")})
        .lookup({{QStringLiteral("IdOperatore")},
                 QStringLiteral("TARN_Utenti"),
                 {QStringLiteral("IdOperatore")},
                 QStringLiteral("Operatore CRM inesistente: %1")});
    return t;
}

} // namespace

// Returns the tables in the order operators, types, activities, participants.
QList<MasterTable> crmTables() {
    return {utentiCrm(), tipiAttivita(), attivita(), partecipanti()};
}

} // namespace arv
