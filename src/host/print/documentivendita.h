#pragma once

#include "host/mail/serversmtp.h"
#include "printtarget.h"
#include "report.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace arv {

class Host;
struct MessaggioEmail;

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
/// printer or a PDF file.
void stampaDocumentoVendita(Host& host, TipoDocumentoVendita tipo, int key,
                            const PrintTarget& target);

/// A file name for a document's PDF: the kind and its number as shown ("Fattura_12_2026.pdf",
/// "Fattura_12-2_2026.pdf").
QString nomePdfDocumentoVendita(Host& host, TipoDocumentoVendita tipo, int key);

/// How invoices are mailed: the SMTP server and the sender, subject and text ("%1" in them is
/// the invoice's "number/year"). `invia` replaces the SMTP sender (tests); it returns false
/// with the reason in its second argument.
struct InvioFattureEmail {
    ServerSmtp server;
    QString mittenteNome, mittenteIndirizzo;
    QString oggetto = QStringLiteral("Fattura %1");
    QString testo = QStringLiteral("In allegato la fattura %1.\n");
    std::function<bool(const MessaggioEmail& messaggio, QString* errore)> invia;
};

/// Mails each invoice as a PDF attachment to the e-mail address (`Clienti.EMail`) of the
/// customer it is addressed to (`IdCliente`, the one printed on it), one
/// message per invoice. Returns one line per invoice sent ("Fattura 12/2026 inviata a
/// x@y.it"); each invoice not sent (no address, unknown key, a failure of the server) adds a
/// line to `errori` and the others still go. The PDFs are written in a temporary folder that
/// is removed at the end.
QStringList inviaFattureEmail(Host& host, const QList<int>& kFattCliT,
                              const InvioFattureEmail& invio, QString* errori);

} // namespace arv
