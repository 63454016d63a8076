#pragma once

#include "platform/db.h"

#include <QDate>

namespace arv {

/// The demo company's call code tables: call types, fault types, operator groups, open and
/// closing states, means (one that books an intervention, one that sends no mails), places,
/// objects with and without `Tempistica`, outcomes, knowledge-base topics and sub-topics.
/// Written through the windows' descriptions, so every check of the windows applies. Does
/// nothing when the call states are already filled. Returns the rows written.
int creaTabelleChiamateDemo(Db& db);

/// What the demo calls wrote.
struct EsitoDemoChiamate {
    int chiamate = 0;
    int prenotate = 0; ///< with the intervention their save wrote
    int chiuse = 0;
};
/// `n` demo calls of the first customers over the last weeks before `oggi`, saved one by one
/// through the window's save: open and closed ones, some with rows, every third open one for a
/// customer booked with its intervention (object with an intervention type, a technician).
/// Does nothing when calls exist or the masters they need are missing.
EsitoDemoChiamate creaChiamateDemo(Db& db, const QDate& oggi, int n);

} // namespace arv
