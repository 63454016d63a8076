#pragma once

#include <QString>

namespace arv {

/// Where a print goes.
enum class PrintOutput { Preview, Printer, Pdf };

/// A print's destination: the preview (arv only), a printer by name (the system's default
/// printer when empty; the default is never changed) or a PDF file written without a dialog.
struct PrintTarget {
    PrintOutput output = PrintOutput::Preview;
    QString pdfPath;     ///< Pdf: the file to write (replaced when it exists)
    QString printerName; ///< Printer: empty for the system's default printer
    int copies = 1;

    static PrintTarget preview() { return {}; }
    static PrintTarget pdf(const QString& path) { return {PrintOutput::Pdf, path, {}, 1}; }
    static PrintTarget printer(const QString& name = {}) {
        return {PrintOutput::Printer, {}, name, 1};
    }
};

} // namespace arv
