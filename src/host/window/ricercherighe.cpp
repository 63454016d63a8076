/*
 * Builds the lookup fields for fixed texts and recovery items: each has a ten-character code, its
 * own table and code columns, and its own message for a code that is not found.
 */
#include "ricercherighe.h"

namespace arv {

LookupDef testiFissiLookup() {
    // The lookup is taken from the field, so the table, columns and message are defined once.
    return testoFissoField("IdTesto", "Testo").lookup;
}

LookupDef vociRecuperoLookup() {
    return voceRecuperoField("IdVoceRecupero", "Voce di recupero").lookup;
}

FieldDef testoFissoField(const char* name, const char* caption) {
    FieldDef f = lookupField(name, caption, "TestiFissi", "IdTesto", "DsTesto");
    f.length = 10;
    f.lookup.missing = QStringLiteral("Codice testo fisso non valido");
    return f;
}

FieldDef voceRecuperoField(const char* name, const char* caption) {
    FieldDef f = lookupField(name, caption, "VociRecupero", "IdVoceRecupero", "DsVoceRecupero");
    f.length = 10;
    f.lookup.missing = QStringLiteral("Codice voce di recupero non valido");
    return f;
}

} // namespace arv
