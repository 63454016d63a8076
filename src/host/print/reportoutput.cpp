// Where a laid-out report goes: a PDF file, a printer or the desktop's preview.

#include "platform/error.h"
#include "report.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

namespace arv {

namespace {

// The preview callback lives in a function-local static, created on first use and empty until
// setPreviewHandler fills it; stampaRendered tests it before calling.
PreviewHandler& previewHandler() {
    static PreviewHandler h;
    return h;
}

// Empty until setPrintChoosers installs one, and then choosePdfPath answers with a null string.
PdfPathChooser& pdfChooser() {
    static PdfPathChooser c;
    return c;
}

PrinterChooser& printerChooser() {
    static PrinterChooser c;
    return c;
}

// RenderedReport keeps its size already turned when landscape, so it is turned back to give
// QPageSize the portrait size, with the orientation set apart: 297×210 mm landscape becomes
// 210×297 plus Landscape. The margins are zero because the renderer adds the layout's margins
// itself.
QPageLayout pageLayoutOf(const RenderedReport& r) {
    const QSizeF portrait = r.landscape ? r.pageSize.transposed() : r.pageSize;
    return QPageLayout(
        QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch),
        r.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
        QPageLayout::Millimeter);
}

void writePdf(const RenderedReport& rendered, const QString& path) {
    // A blank or spaces-only path is refused before any file is touched.
    if (path.trimmed().isEmpty())
        throw UserError(QStringLiteral("Indicare il file PDF da scrivere"));
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throw UserError(
            QStringLiteral("Cartella inesistente: %1").arg(info.absoluteDir().absolutePath()));
    // Written aside and renamed: a failure leaves no half file and the old one untouched.
    QSaveFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly))
        throw UserError(QStringLiteral("Impossibile scrivere il file PDF %1: %2")
                            .arg(path, file.errorString()));
    {
        // The writer lives in this block so it is gone before commit; a throw from paint leaves
        // the block, and the uncommitted QSaveFile discards its temporary file.
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(rendered.title);
        writer.setCreator(QStringLiteral("arv"));
        writer.setPageLayout(pageLayoutOf(rendered));
        if (!rendered.paint(writer))
            throw UserError(QStringLiteral("Impossibile scrivere il file PDF %1").arg(path));
    }
    // Only here does the new file replace the old one; a failed rename is reported with the file's
    // error text.
    if (!file.commit())
        throw UserError(QStringLiteral("Impossibile scrivere il file PDF %1: %2")
                            .arg(path, file.errorString()));
}

void sendToPrinter(const RenderedReport& rendered, const PrintTarget& target) {
    QPrinter printer(QPrinter::HighResolution);
    // A named printer must be among the installed ones; with no name the printer keeps the system
    // default, so a missing default is refused here rather than at paint.
    if (!target.printerName.isEmpty()) {
        if (!QPrinterInfo::availablePrinterNames().contains(target.printerName))
            throw UserError(QStringLiteral("Stampante non trovata: %1").arg(target.printerName));
        // Chosen for this print only: the system's default printer stays as it is.
        printer.setPrinterName(target.printerName);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        throw UserError(QStringLiteral("Nessuna stampante predefinita nel sistema"));
    }
    // Full page, so coordinates start at the paper's edge like the zero-margin layout.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(rendered));
    // Zero or negative copies still print one.
    printer.setCopyCount(std::max(1, target.copies));
    printer.setDocName(rendered.title);
    if (!rendered.paint(printer))
        throw UserError(QStringLiteral("Impossibile stampare su %1").arg(printer.printerName()));
}

} // namespace

void stampaRendered(const RenderedReport& rendered, const PrintTarget& target) {
    switch (target.output) {
    case PrintOutput::Pdf:
        writePdf(rendered, target.pdfPath);
        return;
    case PrintOutput::Printer:
        sendToPrinter(rendered, target);
        return;
    case PrintOutput::Preview:
        // Only a host that installed a handler can preview; otherwise the request fails with a
        // hint to choose PDF or a printer.
        if (!previewHandler())
            throw UserError(QStringLiteral("Anteprima non disponibile senza schermo: stampare "
                                           "su PDF o su una stampante"));
        previewHandler()(rendered);
        return;
    }
}

void stampaReport(Report& report, const PrintTarget& target) {
    stampaRendered(report.render(), target);
}

void setPreviewHandler(PreviewHandler handler) {
    previewHandler() = std::move(handler);
}

bool hasPreviewHandler() {
    return static_cast<bool>(previewHandler());
}

void setPrintChoosers(PdfPathChooser pdf, PrinterChooser printer) {
    pdfChooser() = std::move(pdf);
    printerChooser() = std::move(printer);
}

QString choosePdfPath(const QString& suggestedName) {
    return pdfChooser() ? pdfChooser()(suggestedName) : QString();
}

// ok turns false when no chooser is installed or the chooser returns a null string; an empty but
// non-null name counts as chosen.
QString choosePrinter(bool* ok) {
    if (!printerChooser()) {
        if (ok)
            *ok = false;
        return {};
    }
    const QString name = printerChooser()();
    if (ok)
        *ok = !name.isNull();
    return name;
}

} // namespace arv
