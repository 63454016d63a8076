#pragma once

#include "platform/db.h"

namespace arv {

/// The demo company's call code tables: call types, fault types, operator groups, open and
/// closing states, means (one that books an intervention, one that sends no mails), places,
/// objects with and without `Tempistica`, outcomes, knowledge-base topics and sub-topics.
/// Written through the windows' descriptions, so every check of the windows applies. Does
/// nothing when the call states are already filled. Returns the rows written.
int creaTabelleChiamateDemo(Db& db);

} // namespace arv
