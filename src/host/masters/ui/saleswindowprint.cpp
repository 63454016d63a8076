// The print actions of the sales windows: the document shown, as it is stored, to the preview,
// a printer or a PDF file.

#include "host/host.h"
#include "host/print/destinazionestampa.h"
#include "host/print/documentivendita.h"
#include "platform/error.h"
#include "saleswindows.h"

namespace arv {

void SalesDocumentController::addPrintActions() {
    const QString group = QStringLiteral("print");
    addAction({QStringLiteral("Anteprima"), QStringLiteral("Anteprima"), group,
               QStringLiteral("F8"), QStringLiteral("preview")},
              [this] { printDocument(PrintOutput::Preview); });
    addAction({QStringLiteral("Stampa"), QStringLiteral("Stampa"), group, QStringLiteral("Ctrl+P"),
               QStringLiteral("print")},
              [this] { printDocument(PrintOutput::Printer); });
    addAction(
        {QStringLiteral("PDF"), QStringLiteral("PDF"), group, QString(), QStringLiteral("pdf")},
        [this] { printDocument(PrintOutput::Pdf); });
}

void SalesDocumentController::printDocument(PrintOutput output) {
    // The print reads the stored document: what is on screen must be saved first.
    if (!hasDocument() || documentKey() <= 0)
        throw UserError(QStringLiteral("Nessun documento da stampare"));
    if (isModified())
        throw UserError(QStringLiteral("Salvare il documento prima di stamparlo"));
    const auto tipo = static_cast<TipoDocumentoVendita>(static_cast<int>(m_kind));
    Host& host = Host::current();
    const auto target =
        destinazioneStampa(output, nomePdfDocumentoVendita(host, tipo, documentKey()));
    if (target)
        stampaDocumentoVendita(host, tipo, documentKey(), *target);
}

} // namespace arv
