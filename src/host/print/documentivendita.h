#pragma once

#include "printtarget.h"
#include "report.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace arv {

class Host;

/// The host's sales documents that print, by their totals kind (FlTipoDocumento).
enum class TipoDocumentoVendita { Fattura = 1, Bolla = 2, Offerta = 4 };

/// The layout of a kind: "fattura", "ddt", "offerta" (looked up in the company's
/// modelli/stampe first).
QString layoutDocumentoVendita(TipoDocumentoVendita tipo);

/// The print of sales documents of one kind, one document after the other, each on new pages:
/// head (company block, customer, destination, number and date, payment), rows, VAT summary,
/// totals and instalments, computed by the totals engine. Throws UserError "Documento non
/// trovato" when a key names no document.
std::unique_ptr<Report> reportDocumentiVendita(Host& host, TipoDocumentoVendita tipo,
                                               const QList<int>& keys);

/// Prints one document (`key` is KFattCliT, KBolleCliT or KOfferteCliT) to the preview, a
/// printer or a PDF file. An invoice sent to a printer or a PDF is marked issued
/// (`segnaFatturaEmessa`); the preview changes nothing.
void stampaDocumentoVendita(Host& host, TipoDocumentoVendita tipo, int key,
                            const PrintTarget& target);

/// A file name for a document's PDF: the kind and its number as shown ("Fattura_12_2026.pdf",
/// "Fattura_12-2_2026.pdf").
QString nomePdfDocumentoVendita(Host& host, TipoDocumentoVendita tipo, int key);

} // namespace arv
