/*
 * Turns a Report's layout and data into pages of DrawOps and paints them on a device. Report
 * collects its sources and hooks under lower-cased dataset names, plus named values. render hands
 * the whole Report to ReportRenderer, which returns a RenderedReport. RenderedReport keeps every
 * op in millimetres: paintPage scales them to device pixels and fills in page counters from
 * pageRuns.
 */
#include "report.h"

#include "formato.h"
#include "platform/error.h"
#include "reportrenderer.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

namespace arv {

// Exact lookup first. Otherwise the keys are scanned in map order and the first case-insensitive
// match wins, so "Totale" finds "totale".
QVariant recordValue(const QVariantMap& record, const QString& field) {
    const auto exact = record.constFind(field);
    if (exact != record.constEnd())
        return exact.value();
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

namespace {

QString pageText(const DrawOp& op, std::pair<int, int> number) {
    // Without pageCounter the text is returned as is, even when it contains "{N}".
    if (!op.pageCounter)
        return op.text;
    QString t = op.text;
    t.replace(QStringLiteral("{N}"), QString::number(number.first));
    t.replace(QStringLiteral("{M}"), QString::number(number.second));
    return t;
}

} // namespace

std::pair<int, int> RenderedReport::pageNumber(int page) const {
    // A pageRuns that does not match the pages makes the whole report one run: page index 2 of 5
    // gives (3, 5).
    if (pageRuns.size() != pages.size())
        return {page + 1, pageCount()};
    // Walks back and forward over neighbouring pages with the same run. For runs [0,0,1,1,1], page
    // index 3 gives first 2, last 4, hence (2, 3).
    const int run = pageRuns.at(page);
    int first = page;
    while (first > 0 && pageRuns.at(first - 1) == run)
        --first;
    int last = page;
    while (last + 1 < pageRuns.size() && pageRuns.at(last + 1) == run)
        ++last;
    return {page - first + 1, last - first + 1};
}

QStringList RenderedReport::texts(int page) const {
    QStringList out;
    if (page < 0 || page >= pages.size())
        return out;
    for (const DrawOp& op : pages.at(page)) {
        if (op.kind == DrawOp::Kind::Text && !op.text.isEmpty())
            out << pageText(op, pageNumber(page));
    }
    return out;
}

void RenderedReport::paintPage(QPainter& painter, int page) const {
    // Device dots per millimetre: at 300 dpi k is about 11.81, so 10 mm becomes about 118 px.
    const double k = painter.device()->logicalDpiX() / 25.4;
    const auto px = [k](const QRectF& r) {
        return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
    };
    for (const DrawOp& op : pages.at(page)) {
        switch (op.kind) {
        case DrawOp::Kind::Text:
            painter.setFont(op.font);
            painter.setPen(Qt::black);
            painter.drawText(px(op.rect), op.flags, pageText(op, pageNumber(page)));
            // The border is drawn after the text with no brush, so it does not cover the text.
            if (op.pen > 0) {
                painter.setPen(QPen(Qt::black, op.pen * k));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(px(op.rect));
            }
            break;
        case DrawOp::Kind::Line:
            painter.setPen(QPen(Qt::black, op.pen * k));
            // The endpoints are the rect's top-left and bottom-right corners, each scaled by k.
            painter.drawLine(QPointF(op.rect.left() * k, op.rect.top() * k),
                             QPointF(op.rect.right() * k, op.rect.bottom() * k));
            break;
        case DrawOp::Kind::Rect:
            // A pen of 0 means no outline, and an invalid fill means no fill.
            painter.setPen(op.pen > 0 ? QPen(Qt::black, op.pen * k) : QPen(Qt::NoPen));
            painter.setBrush(op.fill.isValid() ? QBrush(op.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(px(op.rect));
            break;
        case DrawOp::Kind::Image: {
            // Fitted inside its box, keeping its proportions.
            const QRectF box = px(op.rect);
            QSizeF size = op.image.size();
            // For example, a 400x200 image in a 100x100 box is drawn 100x50, anchored at the box's
            // top-left corner.
            size.scale(box.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(box.topLeft(), size), op.image);
            break;
        }
        }
    }
}

bool RenderedReport::paint(QPagedPaintDevice& device) const {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < pageCount(); ++i) {
        // A new page is started only between pages, so the device's first page holds page 0 and no
        // blank page trails.
        if (i > 0)
            device.newPage();
        paintPage(painter, i);
    }
    return painter.end();
}

Report::Report(ReportLayout layout) : m_layout(std::move(layout)) {
}

void Report::setSource(const QString& dataset, std::shared_ptr<DataSource> source) {
    // Lower-casing lets setSource("Righe") match a layout's "righe". Setting the same dataset
    // again replaces the source.
    m_sources.insert(dataset.toLower(), std::move(source));
}

void Report::setHook(const QString& dataset, RecordHook hook) {
    m_hooks.insert(dataset.toLower(), std::move(hook));
}

void Report::setValue(const QString& name, const QVariant& value) {
    // Names are stored as given; valueOf finds them without regard to case.
    m_values.insert(name, value);
}

QVariant Report::valueOf(const QString& name) const {
    return recordValue(m_values, name);
}

RenderedReport Report::render() {
    return ReportRenderer(*this).run();
}

bool Report::hasRecords() {
    // A layout with no main dataset counts as having records.
    if (m_layout.main.dataset.isEmpty())
        return true;
    const auto source = m_sources.value(m_layout.main.dataset.toLower());
    // A missing source gives false. The records are read with an empty master.
    return source && !source->records({}).isEmpty();
}

} // namespace arv
