/*
 * Turns a report layout and its data into pages of positioned draw operations measured in
 * millimetres. The constructor fixes the page size and collects the names of summed fields. run
 * then opens the report-wide scope, places the title, walks the main section, places the summary
 * and closes the last page. runSection fetches each dataset's records, filters them by master key,
 * opens and closes groups as their keys change and recurses into child sections for every record.
 * emitBand measures each band and starts a new page when the band would pass the limit set by the
 * page footer. Field values come from a stack of current records (frames) and the report's own
 * values, and sums live in a stack of scopes that accumulate feeds all at once.
 */
#include "reportrenderer.h"

#include "formato.h"
#include "platform/error.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPageSize>
#include <QRegularExpression>

namespace arv {

namespace {

/// Texts are measured at a fixed resolution, so preview, printer and PDF break pages alike.
constexpr double kMeasureDpi = 1200.0;

// A 1×1 image whose only role is to carry the 1200 dpi resolution for font metrics, so
// measurements depend on no screen or printer; 0.0254 metres per inch turns dots per inch into
// dots per metre.
const QImage& measureDevice() {
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(kMeasureDpi / 0.0254);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

// Measuring pixels to millimetres: 1200 px make one inch, so 600 px give 12.7 mm.
double pxToMm(double px) {
    return px * 25.4 / kMeasureDpi;
}

// Only A5, A3 and Letter are told apart; any other name, empty included, lays out as A4.
QPageSize::PageSizeId pageSizeId(const QString& name) {
    if (name == QLatin1String("A5"))
        return QPageSize::A5;
    if (name == QLatin1String("A3"))
        return QPageSize::A3;
    if (name == QLatin1String("Letter"))
        return QPageSize::Letter;
    return QPageSize::A4;
}

// A summed field is keyed by the part after its last dot, in lower case, so "Righe.Importo" and
// "importo" feed one total; accumulate compares lower-case record keys against this set.
void collectSums(const ReportBand& band, QSet<QString>& out) {
    for (const ReportElement& e : band.elements) {
        if (e.sum && !e.field.isEmpty())
            out.insert(e.field.section(QLatin1Char('.'), -1).toLower());
    }
}

// Walks the groups, the bands and every nested child section, so a sum field anywhere in the tree
// is accumulated from the first record on.
void collectSums(const ReportSection& s, QSet<QString>& out) {
    for (const ReportGroup& g : s.groups) {
        collectSums(g.header, out);
        collectSums(g.footer, out);
    }
    collectSums(s.header, out);
    collectSums(s.detail, out);
    collectSums(s.footer, out);
    for (const ReportSection& c : s.children)
        collectSums(c, out);
}

/// A value's text for conditions: a Decimal (amounts of the records) as its number.
QString conditionText(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

// Decides a condition that is a bare name. Missing, null, false, an empty picture, empty bytes,
// blank text and any text that reads as a zero number are false; other text is true, so "0.00" is
// false while "no" is true.
bool truthy(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // A picture (the company logo) is there when it has pixels.
    if (v.typeId() == QMetaType::QImage)
        return !v.value<QImage>().isNull();
    if (v.typeId() == QMetaType::QByteArray)
        return !v.toByteArray().isEmpty();
    const QString t = conditionText(v).trimmed();
    if (t.isEmpty())
        return false;
    if (const auto d = Decimal::parse(t))
        return !d->isZero();
    return true;
}

} // namespace

// The page size is stored already turned for landscape, so width and height are the ones bands are
// laid on; the output gets the same turned size plus the landscape flag, and the title falls back
// to the layout's name.
ReportRenderer::ReportRenderer(Report& report) : m_report(report), m_layout(report.layout()) {
    QSizeF size = QPageSize(pageSizeId(m_layout.pageSize)).size(QPageSize::Millimeter);
    if (m_layout.landscape)
        size.transpose();
    m_pageWidth = size.width();
    m_pageHeight = size.height();
    m_out.pageSize = size;
    m_out.landscape = m_layout.landscape;
    m_out.pageSizeName = m_layout.pageSize;
    m_out.title = report.title().isEmpty() ? m_layout.name : report.title();
    collectSums(m_layout.title, m_sumFields);
    collectSums(m_layout.summary, m_sumFields);
    collectSums(m_layout.pageHeader, m_sumFields);
    collectSums(m_layout.pageFooter, m_sumFields);
    collectSums(m_layout.main, m_sumFields);
}

// The first scope belongs to the whole report: title, summary, page header and page footer draw
// with it, so their sums cover every record accumulated so far. A main section without a dataset
// is skipped, leaving only title and summary.
RenderedReport ReportRenderer::run() {
    m_scopes.append(Scope{});
    newPage();
    emitBand(m_layout.title, &m_scopes.first());
    if (!m_layout.main.dataset.isEmpty())
        runSection(m_layout.main, {});
    emitBand(m_layout.summary, &m_scopes.first());
    finishPage();
    return std::move(m_out);
}

void ReportRenderer::runSection(const ReportSection& s, const QVariantMap& master) {
    // Sources and hooks are keyed in lower case, so the layout's dataset name matches whatever its
    // case; an unknown dataset stops the whole print.
    const auto source = m_report.m_sources.value(s.dataset.toLower());
    if (!source)
        throw UserError(QStringLiteral("Stampa: dati \"%1\" non forniti").arg(s.dataset));
    QList<QVariantMap> records = source->records(master);
    // Example: a master whose key reads 42 keeps the child records whose detailKey reads "42",
    // compared as text; a record lacking the detailKey field is kept too. The top section has an
    // empty master, so nothing is filtered.
    if (!s.masterKey.isEmpty() && !master.isEmpty()) {
        // A list of every child record keeps those of this master; a query bound to the master
        // already did.
        const QString key = recordValue(master, s.masterKey).toString();
        QList<QVariantMap> mine;
        for (const QVariantMap& r : std::as_const(records)) {
            const QVariant v = recordValue(r, s.detailKey);
            if (!v.isValid() || v.toString() == key)
                mine.append(r);
        }
        records = mine;
    }
    // A section with no records prints neither header nor footer and opens no scope.
    if (records.isEmpty())
        return;
    // The dataset's hook may change each record, given its master, before any band sees it.
    if (const auto hook = m_report.m_hooks.value(s.dataset.toLower())) {
        for (QVariantMap& r : records)
            hook(r, master);
    }

    // The section gets its own scope and a frame starting at its first record, so the header
    // already reads that record's fields; repeatsAtStart lets the end of the section drop every
    // repeated header it added.
    m_scopes.append(Scope{});
    const int sectionScope = static_cast<int>(m_scopes.size()) - 1;
    const qsizetype repeatsAtStart = m_repeats.size();
    m_frames.append(Frame{s.dataset, records.first()});
    // Only a non-empty header marked repeat is kept, with a copy of the frames as they are now, so
    // newPage redraws it with the records it was first printed with.
    const auto pushRepeat = [this](const ReportBand& band) {
        if (band.repeat && !band.isEmpty())
            m_repeats.append(Repeat{&band, m_frames});
    };
    emitBand(s.header, &m_scopes.last());
    pushRepeat(s.header);

    const int nGroups = static_cast<int>(s.groups.size());
    QStringList keys(nGroups);
    QList<qsizetype> groupRepeats(nGroups, 0);
    // Closes groups from the innermost out to `from`: each footer prints while its group's scope
    // is on top, then that scope goes and the repeated headers are cut back to where they stood
    // when the group opened.
    const auto closeGroups = [&](int from) {
        for (int g = nGroups - 1; g >= from; --g) {
            emitBand(s.groups.at(g).footer, &m_scopes.last());
            m_scopes.removeLast();
            m_repeats.resize(groupRepeats.at(g));
        }
    };
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QVariantMap& rec = records.at(i);
        // changed ends as the outermost group whose key, read as text, differs from the previous
        // record. Example: groups Cliente and Mese, keys (A, 02) after (A, 01) give changed = 1,
        // so only Mese closes and reopens; (B, 01) gives 0 and both do.
        int changed = nGroups;
        for (int g = 0; g < nGroups; ++g) {
            const QString k = recordValue(rec, s.groups.at(g).field).toString();
            if (i == 0 || k != keys.at(g)) {
                changed = std::min(changed, g);
            }
        }
        if (i > 0 && changed < nGroups)
            closeGroups(changed); // with the previous record still current
        m_frames.last().record = rec;
        // On the first record every group opens; afterwards only the changed one and those inside
        // it. groupRepeats is taken before the header's own repeat is pushed, so closing the group
        // removes that repeat too.
        for (int g = (i == 0 ? 0 : changed); g < nGroups; ++g) {
            keys[g] = recordValue(rec, s.groups.at(g).field).toString();
            groupRepeats[g] = m_repeats.size();
            m_scopes.append(Scope{});
            // The restart is only flagged here; emitBand applies it on the page where the header
            // actually lands.
            if (s.groups.at(g).restartPageNumbers)
                m_newRun = true;
            emitBand(s.groups.at(g).header, &m_scopes.last());
            pushRepeat(s.groups.at(g).header);
        }
        // Sums grow before the detail prints, so a running total shown in the detail includes the
        // current record.
        accumulate(rec);
        emitBand(s.detail, &m_scopes.last());
        for (const ReportSection& child : s.children)
            runSection(child, rec);
    }
    closeGroups(0);
    // After closeGroups(0) the section scope is on top again; the footer shows sums over all the
    // section's records.
    emitBand(s.footer, &m_scopes[sectionScope]);
    m_repeats.resize(repeatsAtStart);
    m_frames.removeLast();
    m_scopes.removeLast();
}

// Every open scope receives the value, so report, section and group totals grow together, and each
// total covers only the records since its scope opened.
void ReportRenderer::accumulate(const QVariantMap& record) {
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        const QString name = it.key().toLower();
        if (!m_sumFields.contains(name))
            continue;
        // A text that is not a number (a summed column holding a code) counts as nothing.
        const QVariant& raw = it.value();
        Decimal v;
        if (raw.typeId() == QMetaType::QString) {
            if (const auto d = Decimal::parse(raw.toString().trimmed()))
                v = *d;
        } else {
            // A text that fails to parse leaves v default-constructed.
            v = Decimal::fromVariant(raw);
        }
        for (Scope& s : m_scopes)
            s.sums[name] += v;
    }
}

// Order matters: a break owed by the previous band's newPageAfter comes first, then a requested
// break (skipped when already at the body top, so no blank page), then the fit check. A band
// taller than a page is placed anyway once at the top, instead of breaking again and again.
void ReportRenderer::emitBand(const ReportBand& band, const Scope* scope) {
    if (band.isEmpty() || !visible(band.visible))
        return;
    const double h = measure(band);
    const bool atTop = m_y <= m_bodyTop + 0.001;
    if (m_pendingBreak || (band.newPageBefore && !atTop))
        newPage();
    // A bottom band is pushed down to end exactly at the limit, just above the page footer: with
    // limit 280 mm and height 20 mm it starts at 260, unless the flow is already lower.
    if (band.atBottom) {
        if (m_y + h > m_limit + 0.001)
            newPage();
        m_y = std::max(m_y, m_limit - h);
    } else if (m_y + h > m_limit + 0.001 && m_y > m_bodyTop + 0.001) {
        newPage();
    }
    // On the first page with nothing placed yet the run number stays; otherwise it grows, and this
    // page takes the new number so pages can be numbered within the run.
    if (m_newRun) {
        // The group that counts its own pages starts on this page.
        m_newRun = false;
        if (m_out.pages.size() > 1 || m_y > m_bodyTop + 0.001)
            ++m_run;
        m_out.pageRuns.last() = m_run;
    }
    draw(band, m_y, h, scope);
    m_y += h;
    if (band.newPageAfter)
        m_pendingBreak = true;
}

// Closes the previous page with its footer, then prepares the body: the limit is the bottom margin
// less the page footer's height, and the page header and repeated headers are drawn before bodyTop
// is fixed. The footer's height is reserved even when its visibility condition is false.
void ReportRenderer::newPage() {
    if (!m_out.pages.isEmpty())
        finishPage();
    m_out.pages.append(QList<DrawOp>());
    m_out.pageRuns.append(m_run);
    m_pendingBreak = false;
    m_y = m_layout.marginTop;
    m_limit = m_pageHeight - m_layout.marginBottom;
    if (!m_layout.pageFooter.isEmpty())
        m_limit -= measure(m_layout.pageFooter);
    if (!m_layout.pageHeader.isEmpty() && visible(m_layout.pageHeader.visible)) {
        const double h = measure(m_layout.pageHeader);
        draw(m_layout.pageHeader, m_y, h, &m_scopes.first());
        m_y += h;
    }
    // The open headers that repeat, each with the records it was printed with.
    const QList<Frame> current = m_frames;
    // Repeated headers draw with no scope, so their summed fields show a default Decimal;
    // afterwards the frames are restored, so the band being placed still reads the current record.
    for (const Repeat& r : std::as_const(m_repeats)) {
        m_frames = r.frames;
        const double h = measure(*r.band);
        draw(*r.band, m_y, h, nullptr);
        m_y += h;
    }
    m_frames = current;
    m_bodyTop = m_y;
}

// The footer sits at a fixed place, its height above the bottom margin, however far the body got.
void ReportRenderer::finishPage() {
    const ReportBand& f = m_layout.pageFooter;
    if (f.isEmpty() || !visible(f.visible))
        return;
    const double h = measure(f);
    draw(f, m_pageHeight - m_layout.marginBottom - h, h, &m_scopes.first());
}

// A band keeps its designed height unless a visible growing memo needs more, and then the memo's
// bottom sets it: band 10 mm, memo at y 2 needing 15 mm gives 17 mm. Memo text is measured with no
// scope, so summed totals are not in the text being sized.
double ReportRenderer::measure(const ReportBand& band) {
    double h = band.height;
    for (const ReportElement& e : band.elements) {
        if (e.kind != ReportElement::Kind::Memo || !e.grow || !visible(e.visible))
            continue;
        const double need = textHeight(memoText(e, nullptr), fontOf(e.font), e.w);
        h = std::max(h, e.y + std::max(e.h, need));
    }
    return h;
}

// Turns each visible element into a DrawOp on the last page, offset by the left margin and the
// band's top; the height argument is unused and elements keep their own sizes.
void ReportRenderer::draw(const ReportBand& band, double top, double height, const Scope* scope) {
    Q_UNUSED(height);
    QList<DrawOp>& page = m_out.pages.last();
    const double left = m_layout.marginLeft;
    for (const ReportElement& e : band.elements) {
        if (!visible(e.visible))
            continue;
        DrawOp op;
        op.rect = QRectF(left + e.x, top + e.y, e.w, e.h);
        op.font = fontOf(e.font);
        op.flags = static_cast<int>(e.align);
        op.pen = e.border ? e.pen : 0;
        switch (e.kind) {
        case ReportElement::Kind::Label:
            op.text = e.text;
            op.flags |= Qt::TextSingleLine;
            break;
        case ReportElement::Kind::Field:
            op.text = fieldText(e, scope);
            op.flags |= Qt::TextSingleLine;
            break;
        case ReportElement::Kind::Memo: {
            op.text = memoText(e, scope);
            // A memo drops the designed vertical alignment: it starts at the top and wraps words.
            op.flags = (static_cast<int>(e.align) & ~Qt::AlignVertical_Mask) | Qt::AlignTop |
                       Qt::TextWordWrap;
            if (e.grow)
                op.rect.setHeight(std::max(e.h, textHeight(op.text, op.font, e.w)));
            break;
        }
        case ReportElement::Kind::Date:
            // The report's print date when it is set, otherwise today.
            op.text = formatDate(m_report.m_printDate.isValid() ? m_report.m_printDate
                                                                : QDate::currentDate(),
                                 e.format);
            op.flags |= Qt::TextSingleLine;
            break;
        case ReportElement::Kind::PageNumber:
            op.text = e.text;
            // The op carries the element's text and a page-counter mark rather than a number.
            op.pageCounter = true;
            op.flags |= Qt::TextSingleLine;
            break;
        case ReportElement::Kind::Line:
            op.kind = DrawOp::Kind::Line;
            op.rect = QRectF(QPointF(left + e.x, top + e.y), QPointF(left + e.x2, top + e.y2));
            op.pen = e.pen;
            break;
        case ReportElement::Kind::Box:
            op.kind = DrawOp::Kind::Rect;
            op.pen = e.pen;
            op.fill = e.fill;
            break;
        case ReportElement::Kind::Image:
            op.kind = DrawOp::Kind::Image;
            op.image = imageOf(e);
            // An element with no readable picture adds nothing to the page.
            if (op.image.isNull())
                continue;
            break;
        }
        if (op.kind == DrawOp::Kind::Text && op.rect.width() <= 0) {
            // No width: as wide as the text, from x (or up to x when aligned right).
            const QFontMetricsF fm(op.font, &measureDevice());
            // Example: 240 px at 1200 dpi is 5.08 mm, widened to 5.58 mm; aligned right with x at
            // 100 mm, the text spans 94.42 to 100.
            const double w = pxToMm(fm.horizontalAdvance(op.text)) + 0.5;
            if (e.align & Qt::AlignRight)
                op.rect.moveLeft(op.rect.left() - w);
            op.rect.setWidth(w);
        }
        // A text without a height gets one line of its font.
        if (op.kind == DrawOp::Kind::Text && op.rect.height() <= 0)
            op.rect.setHeight(pxToMm(QFontMetricsF(op.font, &measureDevice()).height()));
        page.append(op);
    }
}

// A dotted name such as "Righe.Importo" reads only the innermost frame of dataset Righe and stops
// there, found or not; when no frame has that dataset, the whole name is searched as a plain
// field. Plain names search the frames from innermost outwards, then the report's values, ignoring
// case throughout.
bool ReportRenderer::findValue(const QString& name, QVariant* out) const {
    const auto find = [](const QVariantMap& rec, const QString& field, QVariant* v) {
        for (auto it = rec.constBegin(); it != rec.constEnd(); ++it) {
            if (it.key().compare(field, Qt::CaseInsensitive) == 0) {
                *v = it.value();
                return true;
            }
        }
        return false;
    };
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString dataset = name.left(dot);
        const QString field = name.mid(dot + 1);
        for (qsizetype i = m_frames.size() - 1; i >= 0; --i) {
            if (m_frames.at(i).dataset.compare(dataset, Qt::CaseInsensitive) == 0)
                return find(m_frames.at(i).record, field, out);
        }
    }
    for (qsizetype i = m_frames.size() - 1; i >= 0; --i) {
        if (find(m_frames.at(i).record, name, out))
            return true;
    }
    return find(m_report.m_values, name, out);
}

QVariant ReportRenderer::lookup(const QString& name) const {
    QVariant v;
    findValue(name, &v);
    return v;
}

// A condition is a bare name, a leading ! that negates, or name, operator, value. Operators are
// tried longest first, so "Tot>=100" splits at >= and not at =; one at position 0 is ignored.
// Example: Importo 12.50 with "Importo > 10" compares as numbers, cmp is 1, visible. With a
// numeric right side, an empty or null left counts as a default Decimal; otherwise both sides
// compare as case-sensitive texts.
bool ReportRenderer::visible(const QString& condition) const {
    const QString c = condition.trimmed();
    if (c.isEmpty())
        return true;
    if (c.startsWith(QLatin1Char('!')))
        return !visible(c.mid(1));
    static const QStringList ops{QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>"),
                                 QStringLiteral("!="), QStringLiteral("="),  QStringLiteral(">"),
                                 QStringLiteral("<")};
    for (const QString& op : ops) {
        const qsizetype at = c.indexOf(op);
        if (at <= 0)
            continue;
        const QVariant left = lookup(c.left(at).trimmed());
        QString right = c.mid(at + op.size()).trimmed();
        // The quotes are not paired: any value starting with ' or " loses its first and last
        // character.
        if (right.size() >= 2 &&
            (right.startsWith(QLatin1Char('\'')) || right.startsWith(QLatin1Char('"'))))
            right = right.mid(1, right.size() - 2);
        int cmp = 0;
        const auto ln = Decimal::parse(conditionText(left).trimmed());
        const auto rn = Decimal::parse(right);
        if (rn && (ln || left.isNull() || conditionText(left).isEmpty())) {
            const Decimal l = ln ? *ln : Decimal();
            cmp = l < *rn ? -1 : (l > *rn ? 1 : 0);
        } else {
            cmp = QString::compare(conditionText(left), right);
        }
        if (op == QLatin1String(">="))
            return cmp >= 0;
        if (op == QLatin1String("<="))
            return cmp <= 0;
        if (op == QLatin1String("<>") || op == QLatin1String("!="))
            return cmp != 0;
        if (op == QLatin1String("="))
            return cmp == 0;
        if (op == QLatin1String(">"))
            return cmp > 0;
        return cmp < 0;
    }
    return truthy(lookup(c));
}

// A format starting with @ names a value that holds the real pattern. A summed element prints its
// scope's total for the field's last dotted part, or a default Decimal when no scope is given.
QString ReportRenderer::fieldText(const ReportElement& e, const Scope* scope) const {
    QString format = e.format;
    if (format.startsWith(QLatin1Char('@')))
        format = lookup(format.mid(1)).toString();
    if (e.sum) {
        const QString name = e.field.section(QLatin1Char('.'), -1).toLower();
        const Decimal total = scope ? scope->sums.value(name) : Decimal();
        return formatNumber(total, format);
    }
    if (e.field.isEmpty())
        return e.text;
    return formatValue(lookup(e.field), format);
}

// Without a field the memo's text is a template: "Totale [Importo:0.00] euro" replaces the bracket
// with Importo formatted by 0.00 and copies the rest as it is.
QString ReportRenderer::memoText(const ReportElement& e, const Scope* scope) const {
    if (!e.field.isEmpty())
        return fieldText(e, scope);
    // "[Field]" and "[Field:pattern]" take the field's value.
    static const QRegularExpression ref(QStringLiteral("\\[([A-Za-z_][\\w.]*)(?::([^\\]]*))?\\]"));
    QString out;
    qsizetype last = 0;
    auto it = ref.globalMatch(e.text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += e.text.mid(last, m.capturedStart() - last);
        out += formatValue(lookup(m.captured(1)), m.captured(2));
        last = m.capturedEnd();
    }
    out += e.text.mid(last);
    return out;
}

// A field may hold a QImage, encoded bytes or a path as text. A fixed file is read relative to the
// layout's folder, returns a null image when its name contains "..", and is cached by path, a
// failed load included.
QImage ReportRenderer::imageOf(const ReportElement& e) {
    if (!e.field.isEmpty()) {
        const QVariant v = lookup(e.field);
        if (v.canConvert<QImage>() && v.typeId() == QMetaType::QImage)
            return v.value<QImage>();
        if (v.typeId() == QMetaType::QByteArray)
            return QImage::fromData(v.toByteArray());
        if (!v.toString().isEmpty())
            return QImage(v.toString());
        return {};
    }
    if (e.file.isEmpty() || e.file.contains(QStringLiteral("..")))
        return {};
    const QString path = QDir(m_layout.folder).filePath(e.file);
    if (!m_images.contains(path))
        m_images.insert(path, QImage(path));
    return m_images.value(path);
}

// An empty family or a size of zero or below falls back to the layout's font; no hinting keeps
// glyph widths independent of the device, matching the fixed-resolution measuring.
QFont ReportRenderer::fontOf(const FontStyle& style) const {
    QFont f(style.family.isEmpty() ? m_layout.font.family : style.family);
    f.setPointSizeF(style.size > 0 ? style.size : m_layout.font.size);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Empty text still takes one line. The width in millimetres becomes measuring pixels (50 mm is
// about 2362 px); zero or less wraps at a million pixels, in practice not at all.
double ReportRenderer::textHeight(const QString& text, const QFont& font, double width) const {
    const QFontMetricsF fm(font, &measureDevice());
    if (text.isEmpty())
        return pxToMm(fm.height());
    const double w = width > 0 ? width * kMeasureDpi / 25.4 : 1e6;
    const QRectF r = fm.boundingRect(QRectF(0, 0, w, 1e7), Qt::TextWordWrap | Qt::AlignLeft, text);
    return pxToMm(r.height());
}

} // namespace arv
