/*
 * Supplies the ordered name lists for three of the module's enumerations and the field tables
 * through which the generic record code reads, writes and clears four of the module's record
 * types. In each list, the name at position i belongs to the enumerator whose integer value is i,
 * so the lists must follow the declaration order of their enums. Each fields() builds its table
 * once, in a function-local static, and returns the same reference on every later call.
 */
#include "definizioni.h"

namespace arv {

// Index 4 is tnImpianto and index 6 is tnFatturaContratto, matching the enum values, so inserting
// or reordering a name shifts every name after it.
QStringList tipoDocNames() {
    return {QStringLiteral("tnGenerico"),          QStringLiteral("tnIntervento"),
            QStringLiteral("tnContratto"),         QStringLiteral("tnChiamata"),
            QStringLiteral("tnImpianto"),          QStringLiteral("tnFatturaIntervento"),
            QStringLiteral("tnFatturaContratto")};
}

// Four names for the values 0 to 3 of TNVESK_TipoBlocco, in the same order as the enum.
QStringList tipoBloccoNames() {
    return {QStringLiteral("tnNessuno"), QStringLiteral("tnAvviso"), QStringLiteral("tnRichiedi"),
            QStringLiteral("tnBloccante")};
}

// Names for TNVESK_CollMatricola, from tnMatNonCollegato at 0 to tnMatEntrambe at 3.
QStringList collMatricolaNames() {
    return {QStringLiteral("tnMatNonCollegato"), QStringLiteral("tnMatProduttore"),
            QStringLiteral("tnMatInterna"), QStringLiteral("tnMatEntrambe")};
}

const RecordFields<TRVESK_CheckMatricola>& TRVESK_CheckMatricola::fields() {
    using R = TRVESK_CheckMatricola;
    // FlTipoDoc and FlTipoBlocco are registered with their name lists, so each stored value pairs
    // with the name at that position; the other six members are plain fields under their own
    // names.
    static const RecordFields<R> f = {
        enumField("FlTipoDoc", &R::FlTipoDoc, tipoDocNames()),
        field("KTestaDoc", &R::KTestaDoc),
        field("IdProdotto", &R::IdProdotto),
        field("IdMatricola", &R::IdMatricola),
        field("IdContoTp", &R::IdContoTp),
        field("IdConto", &R::IdConto),
        field("IdDestinazione", &R::IdDestinazione),
        enumField("FlTipoBlocco", &R::FlTipoBlocco, tipoBloccoNames()),
    };
    return f;
}

const RecordFields<TRVESK_RifNuovoImpianto>& TRVESK_RifNuovoImpianto::fields() {
    using R = TRVESK_RifNuovoImpianto;
    // Five plain fields, named exactly as the struct's members.
    static const RecordFields<R> f = {
        field("IdImpianto", &R::IdImpianto), field("Serie", &R::Serie), field("Data", &R::Data),
        field("KImpiantiT", &R::KImpiantiT), field("KContrattiT", &R::KContrattiT),
    };
    return f;
}

const RecordFields<TRVESK_ManProContrattiDataInizio>& TRVESK_ManProContrattiDataInizio::fields() {
    using R = TRVESK_ManProContrattiDataInizio;
    // Seven plain fields, one per member, in declaration order.
    static const RecordFields<R> f = {
        field("FlTipoDataIniziale", &R::FlTipoDataIniziale),
        field("FlGi_me_an", &R::FlGi_me_an),
        field("GGInizio", &R::GGInizio),
        field("MMInizio", &R::MMInizio),
        field("Ritardo", &R::Ritardo),
        field("DataInizioContratto", &R::DataInizioContratto),
        field("DataInizio", &R::DataInizio),
    };
    return f;
}

const RecordFields<TRVESK_AnagraficaEmail>& TRVESK_AnagraficaEmail::fields() {
    using R = TRVESK_AnagraficaEmail;
    // The four keys that GetAnagraficaDaEmail fills from an address lookup.
    static const RecordFields<R> f = {
        field("IdContoTp", &R::IdContoTp),
        field("IdConto", &R::IdConto),
        field("IdDestinazione", &R::IdDestinazione),
        field("IdContatto", &R::IdContatto),
    };
    return f;
}

} // namespace arv
