#pragma once

#include "platform/decimal.h"
#include "report.h"

#include <QHash>
#include <QSet>

namespace arv {

/// Lays a report out in pages: walks the sections record by record, opens and closes groups,
/// runs the child sections of each record, keeps the sums of every open scope and breaks pages
/// with the page footer, the page header and the repeated headers. Internal to Report.
class ReportRenderer {
public:
    explicit ReportRenderer(Report& report);
    RenderedReport run();

private:
    struct Frame {
        QString dataset;
        QVariantMap record;
    };
    struct Scope {
        QHash<QString, Decimal> sums; ///< by field name, lower case
    };
    struct Repeat {
        const ReportBand* band;
        QList<Frame> frames;
    };

    void runSection(const ReportSection& section, const QVariantMap& master);
    void openGroup(const ReportGroup& group);
    void closeGroup(const ReportGroup& group);
    void accumulate(const QVariantMap& record);

    /// Places a flowing band; `scope` gives its sums.
    void emitBand(const ReportBand& band, const Scope* scope);
    void newPage();
    void finishPage();
    double measure(const ReportBand& band);
    void draw(const ReportBand& band, double top, double height, const Scope* scope);

    bool findValue(const QString& name, QVariant* out) const;
    QVariant lookup(const QString& name) const;
    bool visible(const QString& condition) const;
    QString fieldText(const ReportElement& e, const Scope* scope) const;
    QString memoText(const ReportElement& e, const Scope* scope) const;
    QImage imageOf(const ReportElement& e);
    QFont fontOf(const FontStyle& style) const;
    /// The height in millimetres a text needs in a width, word-wrapped.
    double textHeight(const QString& text, const QFont& font, double width) const;

    Report& m_report;
    const ReportLayout& m_layout;
    RenderedReport m_out;
    QList<Frame> m_frames;
    QList<Scope> m_scopes;
    QList<Repeat> m_repeats;
    QSet<QString> m_sumFields;
    QHash<QString, QImage> m_images;
    double m_pageHeight = 0, m_pageWidth = 0;
    double m_y = 0, m_bodyTop = 0, m_limit = 0;
    bool m_pendingBreak = false;
    int m_run = 0;         ///< the numbering run of the pages being made
    bool m_newRun = false; ///< the next band placed starts a run on its page
};

} // namespace arv
