/*
 * Maps the pressed print button to a PrintTarget, asking for a printer or a PDF path when needed.
 * An empty result means the user cancelled the choice.
 */
#include "destinazionestampa.h"

#include "report.h"

namespace arv {

std::optional<PrintTarget> destinazioneStampa(PrintOutput output, const QString& nomePdf) {
    switch (output) {
    case PrintOutput::Preview:
        return PrintTarget();
    case PrintOutput::Printer: {
        bool scelta = false;
        const QString stampante = choosePrinter(&scelta);
        // The printer dialog was closed: nothing prints.
        if (hasPreviewHandler() && !scelta)
            return std::nullopt;
        return PrintTarget::printer(stampante);
    }
    case PrintOutput::Pdf: {
        const QString file = choosePdfPath(nomePdf);
        // An empty path from the file dialog means the user cancelled.
        if (file.isEmpty())
            return std::nullopt;
        return PrintTarget::pdf(file);
    }
    }
    // Reached only for a value outside the three listed outputs.
    return std::nullopt;
}

} // namespace arv
