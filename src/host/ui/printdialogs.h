#pragma once

#include "host/print/report.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <memory>

class QWidget;

namespace arv {

namespace detail {
/// Holds the printer the preview draws on, built before the dialog that points to it.
struct PreviewPrinter {
    PreviewPrinter() : m_previewPrinter(QPrinter::HighResolution) {}
    QPrinter m_previewPrinter;
};
} // namespace detail

/// The preview of a laid-out report: pages drawn on demand, printed from its own button on the
/// printer chosen there (the system's default is never changed).
class AnteprimaStampa : private detail::PreviewPrinter, public QPrintPreviewDialog {
public:
    AnteprimaStampa(RenderedReport report, QWidget* parent = nullptr);
    /// Pages drawn so far (the preview draws when shown).
    int pagesPainted() const { return m_painted; }

private:
    RenderedReport m_report;
    int m_painted = 0;
};

/// Installs the desktop's print dialogs into the print framework: the preview (modal), the
/// printer dialog and the PDF file dialog, all over `parent`. Offscreen the preview is built
/// and closed again, so an offscreen run exercises it without waiting for a user.
void installPrintDialogs(QWidget* parent, bool offscreen);

} // namespace arv
