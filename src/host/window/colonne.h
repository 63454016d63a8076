#pragma once

#include "fielddef.h"

namespace arv {

/// How a column of a record shows on a window, for windows whose fields are made from a
/// record's columns: as it is (a caption only), hidden, a check box, one of named values, a
/// code of another table with its description, read-only, a time of day, or a long text.
enum class ModoColonna { Come, Nascosto, Flag, Scelta, Codice, SolaLettura, Ora, Memo };

/// One column's caption and kind, in the tables windows describe their records with.
struct Colonna {
    const char* name;
    const char* caption;
    ModoColonna modo = ModoColonna::Come;
    const char* table = nullptr; ///< Codice: the table, its code and its description
    const char* code = nullptr;
    const char* text = nullptr;
    bool intero = false;                       ///< Codice: the codes are whole numbers
    const char* missing = nullptr;             ///< Codice: the refusal of a code not found
    QList<LookupChoice> (*scelte)() = nullptr; ///< Scelta: the named values
    const char* section = nullptr;             ///< opens a section (a tab, or a detail group)
};

/// Gives `f` the caption, kind and (when named) section of `c`. A code of the chart of accounts
/// looks among the general-ledger accounts; a code of whole numbers starts at 0.
void applicaColonna(FieldDef& f, const Colonna& c);

} // namespace arv
