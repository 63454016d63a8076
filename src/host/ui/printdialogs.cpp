/*
 * Connects the print framework's preview and choosers to Qt dialogs. AnteprimaStampa draws on its
 * own printer, set to the report's page size with no margins, and paints every page of the report
 * on each paint request, counting the pages painted. installPrintDialogs registers lambdas that
 * hold the parent through a QPointer, so a deleted parent becomes a null parent.
 */
#include "printdialogs.h"

#include "listactions.h"

#include <QDir>
#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QStandardPaths>

namespace arv {

AnteprimaStampa::AnteprimaStampa(RenderedReport report, QWidget* parent)
    : QPrintPreviewDialog(&m_previewPrinter, parent), m_report(std::move(report)) {
    // When the report is landscape its size is transposed to portrait before it becomes a
    // QPageSize, and the layout's orientation turns it again. For example, 297x210 landscape
    // becomes 210x297 with Landscape set.
    const QSizeF portrait = m_report.landscape ? m_report.pageSize.transposed() : m_report.pageSize;
    m_previewPrinter.setFullPage(true);
    m_previewPrinter.setPageLayout(QPageLayout(
        QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch),
        m_report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
        QPageLayout::Millimeter));
    m_previewPrinter.setDocName(m_report.title);
    setWindowTitle(QStringLiteral("Anteprima - ") + m_report.title);
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        QPainter painter(p);
        // m_painted grows on every paint request, so a preview that repaints counts its pages more
        // than once.
        for (int i = 0; i < m_report.pageCount(); ++i) {
            if (i > 0)
                p->newPage();
            m_report.paintPage(painter, i);
            ++m_painted;
        }
    });
    resize(1000, 720);
}

void installPrintDialogs(QWidget* parent, bool offscreen) {
    QPointer<QWidget> owner(parent);
    setPreviewHandler([owner, offscreen](const RenderedReport& report) {
        AnteprimaStampa preview(report, owner);
        if (offscreen) {
            preview.show();
            preview.close();
            return;
        }
        preview.exec();
    });
    setPrintChoosers(
        [owner](const QString& suggested) {
            return QFileDialog::getSaveFileName(owner, QStringLiteral("Salva PDF"),
                                                QDir(saveFolder()).filePath(suggested),
                                                QStringLiteral("Documenti PDF (*.pdf)"));
        },
        [owner]() -> QString {
            QPrinter printer(QPrinter::HighResolution);
            QPrintDialog dialog(&printer, owner);
            dialog.setWindowTitle(QStringLiteral("Stampa"));
            if (dialog.exec() != QDialog::Accepted)
                return QString(); // null: cancelled
            // A name, never null: an empty one would mean cancelled.
            return printer.printerName().isNull() ? QStringLiteral("") : printer.printerName();
        });
}

} // namespace arv
