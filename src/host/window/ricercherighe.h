#pragma once

#include "fielddef.h"

namespace arv {

/// The searches a document row offers on its description: the host's fixed texts
/// (`TestiFissi`, code `IdTesto`) and recovery items (`VociRecupero`, code `IdVoceRecupero`),
/// both by code and description. Read a page at a time through
/// TableRepository::lookupSearch / WindowController::searchLookup; the chosen code is then
/// read whole with leggiTestoFisso / leggiVoceRecupero (host/masters/testirighe.h).
LookupDef testiFissiLookup();
LookupDef vociRecuperoLookup();
/// A field holding a fixed text's code, with its description beside it.
FieldDef testoFissoField(const char* name, const char* caption);
/// A field holding a recovery item's code, with its description beside it.
FieldDef voceRecuperoField(const char* name, const char* caption);

} // namespace arv
