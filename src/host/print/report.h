#pragma once

#include "datasource.h"
#include "printtarget.h"
#include "reportlayout.h"

#include <QDate>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace arv {

/// A value of a record by name, without case (PostgreSQL gives column names in lower case).
QVariant recordValue(const QVariantMap& record, const QString& field);

/// One thing placed on a page, in millimetres from the paper's top-left corner.
struct DrawOp {
    enum class Kind { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    QRectF rect;  ///< Line: from topLeft to bottomRight
    QString text; ///< Text; with pageCounter, "{N}" and "{M}" are replaced when drawn
    QFont font;
    int flags = 0; ///< Qt alignment and wrap flags
    double pen = 0;
    QColor fill;
    QImage image;
    bool pageCounter = false;
};

/// A report laid out in pages, ready to be painted on any device.
class RenderedReport {
public:
    QSizeF pageSize; ///< millimetres, as printed (landscape already turned)
    bool landscape = false;
    QString pageSizeName;
    QString title; ///< the document's title (PDF metadata, preview caption)
    QList<QList<DrawOp>> pages;
    /// The numbering run of each page: "{N}" and "{M}" count the pages of its run (a group with
    /// restartPageNumbers starts a run; one run when empty).
    QList<int> pageRuns;

    int pageCount() const { return static_cast<int>(pages.size()); }
    /// The page's number and the pages of its run, as "Pagina N di M" shows them.
    std::pair<int, int> pageNumber(int page) const;
    /// The texts of a page in the order drawn, page counters filled in (for tests and checks).
    QStringList texts(int page) const;
    /// Paints every page on a device (a QPdfWriter or QPrinter already set to the page size):
    /// starts a new page between pages. False when the painter could not start.
    bool paint(QPagedPaintDevice& device) const;
    /// Paints one page with an active painter.
    void paintPage(QPainter& painter, int page) const;
};

/// Calculated fields of a record, run when the record is read: `record` may be given new
/// fields ("_DsDurata"); `master` is the master section's current record (empty for the main
/// section).
using RecordHook = std::function<void(QVariantMap& record, const QVariantMap& master)>;

/// A print: a layout, the sources of its sections, the calculated-field hooks and the report's
/// own values (the company block, parameters), which every band can show.
///
///     Report r(ReportLayout::load("fattura", folder));
///     r.setSource("testa", std::make_shared<RowsSource>(heads));
///     r.setSource("righe", std::make_shared<QuerySource>(db, "SELECT ... WHERE K = :K"));
///     r.setHook("righe", [](QVariantMap& rec, const QVariantMap&) { rec["_X"] = ...; });
///     r.setValue("_RagioneSocialeDT", company);
///     stampaReport(r, PrintTarget::pdf(path));
class Report {
public:
    explicit Report(ReportLayout layout);
    const ReportLayout& layout() const { return m_layout; }
    ReportLayout& layout() { return m_layout; }

    void setSource(const QString& dataset, std::shared_ptr<DataSource> source);
    void setHook(const QString& dataset, RecordHook hook);
    /// A value every band can show by name (looked up after the records' fields).
    void setValue(const QString& name, const QVariant& value);
    QVariant valueOf(const QString& name) const;
    void setTitle(const QString& title) { m_title = title; }
    const QString& title() const { return m_title; }
    /// The date printed by Date elements (today when not set).
    void setPrintDate(const QDate& date) { m_printDate = date; }

    /// Reads the sources and lays the report out in pages. Throws UserError when a source
    /// named by the layout is missing.
    RenderedReport render();
    /// Whether the main section has any record (reads the main source).
    bool hasRecords();

private:
    friend class ReportRenderer;
    ReportLayout m_layout;
    QHash<QString, std::shared_ptr<DataSource>> m_sources;
    QHash<QString, RecordHook> m_hooks;
    QVariantMap m_values;
    QString m_title;
    QDate m_printDate;
};

/// Sends a report to its destination: a PDF written without dialogs, a named printer (the
/// system's default when the name is empty, never changed), or the preview, which needs the
/// desktop (setPreviewHandler); without it the preview is refused with a message.
/// Throws UserError ("Impossibile scrivere il file PDF ...", "Stampante non trovata: X").
void stampaReport(Report& report, const PrintTarget& target);
/// The same for a report already laid out.
void stampaRendered(const RenderedReport& rendered, const PrintTarget& target);

/// The desktop installs the preview window (QPrintPreviewDialog) here.
using PreviewHandler = std::function<void(const RenderedReport&)>;
void setPreviewHandler(PreviewHandler handler);
bool hasPreviewHandler();

/// The desktop installs the choice of a PDF file and of a printer (dialogs); without them a
/// print window asks nothing and refuses. Each returns "" when the user cancelled.
using PdfPathChooser = std::function<QString(const QString& suggestedName)>;
using PrinterChooser = std::function<QString()>;
void setPrintChoosers(PdfPathChooser pdf, PrinterChooser printer);
/// The file chosen for a PDF, or "" (cancelled, or no desktop).
QString choosePdfPath(const QString& suggestedName);
/// The printer chosen, "" for cancelled or no desktop; std::nullopt-like: `ok` false.
QString choosePrinter(bool* ok);

} // namespace arv
