#pragma once

#include "printtarget.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace arv {

class Host;

/// A print of one document by its key (a sales invoice, a delivery note), for the windows'
/// "Stampa" / "PDF" and `vesk print CODE --key N --pdf FILE`.
struct StampaDocumentoDef {
    QString codice;      ///< the menu code of the document's window ("HOSTFATTURE")
    QString campoChiave; ///< the head's key field ("KFattCliT"), also accepted as --set
    QString nomeFile;    ///< base of a suggested PDF name ("Fattura")
    std::function<void(Host& host, int key, const PrintTarget& target)> stampa;
};

/// Registers a document print under its window's code (replacing one of the same code).
void registraStampaDocumento(const StampaDocumentoDef& def);
/// The print of a window's documents; null when the code has none.
const StampaDocumentoDef* stampaDocumento(const QString& codice);
/// The codes with a document print.
QStringList codiciStampeDocumento();

/// Registers the host's own document prints (invoices, delivery notes, offers); once per process.
void registraStampeHost();

} // namespace arv
