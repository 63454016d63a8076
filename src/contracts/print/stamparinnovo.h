#pragma once

#include "contracts/rinnovocontratti.h"
#include "host/print/report.h"

#include <QDate>
#include <QStringList>
#include <memory>

namespace arv {

class Host;

/// What a renewal run leaves to print: its working table, its messages and how it ran.
struct RisultatoRinnovo {
    QList<RigaRinnovata> righe;
    QStringList risultati;
    QStringList errori;
    bool provvisoria = true;
    QDate data; ///< rows ending on or before it were due
};

/// The renewal's result as a print (layout "rinnovo", `<company>/modelli/stampe/rinnovo.json`
/// over the built-in one): the new rows grouped by contract with their totals and the grand
/// total, then the "Segnalazioni" (errors in bold). One dataset "righe": the rows have `_Parte`
/// 1, the message lines `_Parte` 2 with `_Risultato` or `_Errore`.
std::unique_ptr<Report> stampaRinnovo(Host& host, const RisultatoRinnovo& r);

} // namespace arv
