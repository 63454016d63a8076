/*
 * Builds the print of a window's list from its window controller. It checks that the window has a
 * list, loads every row, then lays out a header band with the caption and the column titles, one
 * detail line per row, and a footer with the date and the page number. Finally it fills an
 * in-memory row source with the texts the window displays. Columns share the printable width in
 * proportion to weightOf, and the page turns landscape past seven visible columns.
 */
#include "elenco.h"

#include "host/window/windowcontroller.h"
#include "platform/error.h"

namespace arv {

namespace {

/// A column's share of the width: its declared width, or one by its type.
double weightOf(const FieldDef& f) {
    // A declared width is kept but clamped to 4..40, so a width of 60 weighs 40 and a width of 2
    // weighs 4.
    if (f.width > 0)
        return std::clamp(f.width, 4, 40);
    switch (f.type) {
    case FieldType::Flag:
        return 4;
    case FieldType::Date:
        return 10;
    case FieldType::Integer:
    case FieldType::Decimal:
        return 12;
    case FieldType::Lookup:
        return 10;
    case FieldType::Text:
        break;
    }
    // Text columns weigh by their length, 20 when it is unknown, clamped to 6..40: a length of 3
    // weighs 6 and a length of 80 weighs 40.
    return std::clamp(f.length > 0 ? f.length : 20, 6, 40);
}

// Builds a one-line cell 4.5 high at y 0.5, which fits the 5-high detail band. An empty `field`
// makes it a fixed label showing `label`; otherwise it prints the dataset field of that name.
ReportElement text(double x, double w, const QString& field, const QString& label,
                   Qt::Alignment align, bool bold) {
    ReportElement e;
    e.kind = field.isEmpty() ? ReportElement::Kind::Label : ReportElement::Kind::Field;
    e.x = x;
    e.y = 0.5;
    e.w = w;
    e.h = 4.5;
    e.field = field;
    e.text = label;
    e.align = align | Qt::AlignVCenter;
    e.font.bold = bold;
    return e;
}

} // namespace

std::unique_ptr<Report> reportElenco(WindowController& controller) {
    if (!controller.rowFields())
        throw UserError(QStringLiteral("La finestra \"%1\" non ha un elenco da stampare")
                            .arg(controller.caption()));
    // All rows must be loaded before rowCount is read below; without this, only the rows fetched
    // so far would print.
    controller.fetchAllRows();
    QList<FieldDef> columns;
    for (const FieldDef& f : *controller.rowFields()) {
        if (!f.hidden)
            columns << f;
    }
    if (columns.isEmpty())
        throw UserError(
            QStringLiteral("L'elenco di \"%1\" non ha colonne visibili").arg(controller.caption()));

    ReportLayout l;
    l.name = QStringLiteral("elenco");
    l.landscape = columns.size() > 7;
    l.marginLeft = l.marginRight = 10;
    l.font.size = 8;
    // The printable width is the page width in mm minus both margins: 297 - 20 = 277 in landscape,
    // 210 - 20 = 190 in portrait.
    const double width = (l.landscape ? 297.0 : 210.0) - l.marginLeft - l.marginRight;
    double total = 0;
    for (const FieldDef& f : columns)
        total += weightOf(f);

    l.pageHeader.height = 16;
    ReportElement title = text(0, width, QString(), controller.caption(), Qt::AlignLeft, true);
    title.font.size = 12;
    title.h = 7;
    l.pageHeader.elements << title;
    ReportElement band;
    band.kind = ReportElement::Kind::Box;
    // The grey box spans y 9..15 under the title and sits behind the column heads, which are
    // placed at y 9.5.
    band.y = 9;
    band.w = width;
    band.h = 6;
    band.fill = QColor(0xe6, 0xe6, 0xe6);
    l.pageHeader.elements << band;

    l.main.dataset = QStringLiteral("elenco");
    l.main.detail.height = 5;
    double x = 0;
    for (const FieldDef& f : columns) {
        // Each column's width follows its weight: weights 4, 10 and 20 (total 34) on 190 mm give
        // about 22.4, 55.9 and 111.8 mm. Head and cell are inset 0.5 on each side.
        const double w = width * weightOf(f) / total;
        const bool number = f.type == FieldType::Integer || f.type == FieldType::Decimal;
        const Qt::Alignment align = number ? Qt::AlignRight : Qt::AlignLeft;
        ReportElement head =
            text(x + 0.5, w - 1, QString(), f.caption.isEmpty() ? f.name : f.caption, align, true);
        head.y = 9.5;
        l.pageHeader.elements << head;
        l.main.detail.elements << text(x + 0.5, w - 1, f.name, QString(), align, false);
        x += w;
    }
    l.pageFooter.height = 6;
    ReportElement date;
    date.kind = ReportElement::Kind::Date;
    date.y = 1;
    date.w = 40;
    date.h = 4;
    ReportElement page;
    page.kind = ReportElement::Kind::PageNumber;
    page.text = QStringLiteral("Pagina {N} di {M}");
    // The page number box ends exactly at the printable width, and the right alignment puts its
    // text flush with the last column.
    page.x = width - 40;
    page.y = 1;
    page.w = 40;
    page.h = 4;
    page.align = Qt::AlignRight | Qt::AlignVCenter;
    l.pageFooter.elements << date << page;

    // The rows as the window shows them (look-ups with their texts, flags as Sì/No).
    QList<QVariantMap> rows;
    for (int r = 0; r < controller.rowCount(); ++r) {
        QVariantMap row;
        // The keys are the field names, which the detail cells above read through their `field`.
        for (const FieldDef& f : columns)
            row.insert(f.name, controller.rowText(r, f.name));
        rows << row;
    }
    auto report = std::make_unique<Report>(std::move(l));
    report->setTitle(controller.caption());
    report->setSource(QStringLiteral("elenco"), std::make_shared<RowsSource>(rows));
    return report;
}

} // namespace arv
