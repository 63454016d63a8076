/*
 * Builds the description of the PAST_PreferenzeUtenti code table, keyed on a user picked from
 * Utenti plus one flag, and registers a code-table window class built from it under the name
 * TFVeskViewUtentiPreferenze.
 */
#include "finestrecore.h"

#include "host/window/windowregistry.h"

namespace arv {

TableDescription preferenzeUtentiDescription() {
    TableDescription d;
    d.table = QStringLiteral("PAST_PreferenzeUtenti");
    d.caption = QStringLiteral("Preferenze Utenti/Operatori");
    FieldDef utente = lookupField("IdUtente", "Utente", "Utenti", "IdUtente", "DsUtente", true);
    // The user lookup returned by lookupField is then made the table's key and a required field.
    utente.key = true;
    utente.required = true;
    d.fields = {utente, flagField("FlLetturaContratti", "Abilita Lettura/Conferma contratti")};
    d.emptyText = QStringLiteral("Nessuna preferenza: premere Nuovo");
    d.orderBy = QStringLiteral("IdUtente");
    d.duplicateMessage = QStringLiteral("Dati utente già configurati");
    return d;
}

void registerCoreWindows() {
    WindowRegistry::instance().registerClass(
        codeTableClass(QStringLiteral("TFVeskViewUtentiPreferenze"), preferenzeUtentiDescription()));
}

} // namespace arv
