// The electronic invoice of the sales-invoice window: the stored invoice's file, written on
// "Fattura elettronica", and the question before an exported invoice is deleted.

#include "host/fatturapa/esportazionefatturepa.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "platform/error.h"
#include "saleswindows.h"

namespace arv {

// Puts "Fattura elettronica" in the print group under Ctrl+E; the action runs
// exportElectronicInvoice on this controller.
void SalesDocumentController::addElectronicInvoiceAction() {
    addAction({QStringLiteral("FatturaElettronica"), QStringLiteral("Fattura elettronica"),
               QStringLiteral("print"), QStringLiteral("Ctrl+E"), QStringLiteral("folder")},
              [this] { exportElectronicInvoice(); });
}

void SalesDocumentController::exportElectronicInvoice() {
    // The file is written from the stored invoice: what is on screen must be saved first.
    if (!hasDocument() || documentKey() <= 0)
        throw UserError(QStringLiteral("Nessuna fattura da esportare"));
    // Unsaved edits refuse the export rather than writing a file that differs from the screen.
    if (isModified())
        throw UserError(QStringLiteral("Salvare la fattura prima di esportarla"));
    EsportazioneFatturePA exp(Host::current());
    // A non-empty name means an earlier export exists; answering No returns before any file is
    // written.
    const QString prima = exp.ultimoFile(documentKey());
    if (!prima.isEmpty() &&
        KMessage(QStringLiteral("La fattura è già stata esportata nel file %1.\nEsportarla di "
                                "nuovo con un nuovo progressivo?")
                     .arg(prima),
                 MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
        return;
    EsitoFatturaPA e;
    try {
        e = exp.esporta(documentKey());
    } catch (const FileFatturaPAEsistente& stop) {
        throw UserError(stop.text());
    }
    // When nothing was exported, every reported error is shown, one per line.
    if (!e.esportata())
        throw UserError(e.errori.join(QLatin1Char('\n')));
    KMessage(QStringLiteral("Fattura elettronica %1 scritta nel file %2 (%3)")
                 .arg(e.documento, e.percorso, e.formato),
             MsgType::Information);
}

void SalesDocumentController::doDelete() {
    // Only a stored invoice is checked; a No answer returns before the base delete, so nothing is
    // removed.
    if (m_kind == SalesKind::Fatture && documentKey() > 0) {
        const QString file = EsportazioneFatturePA(Host::current()).ultimoFile(documentKey());
        if (!file.isEmpty() &&
            KMessage(QStringLiteral("La fattura è stata esportata come fattura elettronica nel "
                                    "file %1.\nEliminarla comunque?")
                         .arg(file),
                     MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
            return;
    }
    DocumentController::doDelete();
}

} // namespace arv
