#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <memory>

namespace arv {

/// Layouts are JSON files (docs/architecture.md, "Prints"). Units are millimetres, fonts in
/// points. A layout has fixed bands (title, page header and footer, summary) and one data
/// section over a dataset, with groups, a detail band and child sections (sub-details) linked
/// to their master record by a key.

struct FontStyle {
    QString family;  ///< empty: the layout's font
    double size = 0; ///< 0: the layout's size
    bool bold = false;
    bool italic = false;
};

/// One thing drawn in a band.
struct ReportElement {
    enum class Kind { Label, Field, Memo, Image, Line, Box, PageNumber, Date };
    Kind kind = Kind::Label;
    double x = 0, y = 0, w = 0, h = 0;
    double x2 = 0, y2 = 0; ///< Line: the end point (relative to the band)
    QString text;          ///< Label text; Memo text with [Field] references; PageNumber form
    QString field;         ///< Field, Memo, Image: the field (or "dataset.field")
    QString format;        ///< number or date pattern; "@Name" takes it from a field's value
    QString file;          ///< Image: a file beside the layout (or in the company's folder)
    QString visible;       ///< visibility condition (see ReportBand::visible)
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    FontStyle font;
    double pen = 0.2;    ///< Line and Box: line width, 0 none
    QColor fill;         ///< Box: fill colour, invalid none
    bool border = false; ///< Field, Label, Memo: a box around
    bool sum = false;    ///< Field: the sum of the field over the band's scope
    bool grow = true;    ///< Memo: the band grows to show the whole text
};

/// A band: a strip of the page drawn for one record (or once).
struct ReportBand {
    double height = 0;
    /// Visibility: "Field" (not empty, not zero), "!Field", "Field = v", "Field <> v",
    /// "Field > v", "Field < v", "Field >= v", "Field <= v" (numbers compare as numbers).
    QString visible;
    bool newPageBefore = false;
    bool newPageAfter = false;
    bool atBottom = false; ///< placed at the bottom of the page (totals of an invoice)
    bool repeat = false;   ///< a header repeated at the top of each new page while open
    QList<ReportElement> elements;

    bool isEmpty() const { return height <= 0 && elements.isEmpty(); }
};

struct ReportGroup {
    QString field; ///< the group changes when this field's value changes
    ReportBand header, footer;
    /// Each group counts its own pages ("Pagina 1 di 2" of every invoice of a batch); its
    /// header should start a new page.
    bool restartPageNumbers = false;
};

/// A data section: its records come from the report's source `dataset`; a child section's
/// records are those whose `detailKey` equals the master record's `masterKey` (a source fed by
/// a query takes the master's fields as its bound values instead).
struct ReportSection {
    QString dataset;
    QString masterKey, detailKey;
    QList<ReportGroup> groups;
    ReportBand header; ///< once before the records (only when there are some)
    ReportBand detail;
    ReportBand footer; ///< once after them, with the sums of the section
    QList<ReportSection> children;
};

struct ReportLayout {
    QString name;
    QString folder; ///< where the file was found: images are looked up beside it
    QString pageSize = QStringLiteral("A4");
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    FontStyle font{QStringLiteral("DejaVu Sans"), 9, false, false};
    ReportBand title, pageHeader, pageFooter, summary;
    ReportSection main;

    /// Reads a layout; throws UserError "Modello di stampa NAME non valido: ..." naming the
    /// place of the fault.
    static ReportLayout fromJson(const QByteArray& json, const QString& name);
    /// Finds and reads the layout `name` ("fattura"): first `<company>/modelli/stampe/NAME.json`
    /// (a firm's own restyling), then the built-in `:/stampe/NAME.json`. Throws UserError
    /// "Modello di stampa non trovato: NAME" when neither exists.
    static ReportLayout load(const QString& name, const QString& companyFolder);
    /// The file `load` would read, or "" when none.
    static QString locate(const QString& name, const QString& companyFolder);
};

} // namespace arv
