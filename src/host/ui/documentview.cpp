#include "formwidget.h"
#include "recordlistview.h"
#include "rowsgrid.h"
#include "views.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

namespace arv {

namespace {

/// A splitter whose first pane takes `first(total)` of its length at every size of the window,
/// the second the rest, until the user moves the handle.
class FirstPaneSize : public QObject {
public:
    FirstPaneSize(QSplitter* split, std::function<int(int)> first)
        : QObject(split), m_split(split), m_first(std::move(first)) {
        split->installEventFilter(this);
        connect(split, &QSplitter::splitterMoved, this, [this] { m_moved = true; });
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && !m_moved) {
            const int length = m_split->orientation() == Qt::Vertical ? m_split->height()
                                                                      : m_split->width();
            const int total = length - m_split->handleWidth();
            if (total > 0) {
                const int first = m_first(total);
                m_split->setSizes({first, total - first}); // not a move: no splitterMoved
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QSplitter* m_split;
    std::function<int(int)> m_first;
    bool m_moved = false;
};

} // namespace

DocumentView::DocumentView(ControllerRef controller, QWidget* parent)
    : WindowView(std::move(controller), parent) {
    WindowController& c = this->controller();
    QStringList head;
    QStringList totals;
    // Calculated figures go to the totals line; a calculated text of several lines (an address
    // block) is read with the head.
    for (const FieldDef& f : c.fields())
        (f.calculated && !(f.type == FieldType::Text && f.length == 0) ? totals : head) << f.name;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(actionBar({QStringLiteral("navigator")}));
    top->addWidget(actionBar({QStringLiteral("browse")}, false));
    // A document that prints (invoices, delivery notes) has "Anteprima", "Stampa", "PDF".
    top->addWidget(actionBar({QStringLiteral("print")}));
    top->addStretch(1);
    layout->addLayout(top);

    // The documents' list on the left, the document on the right: head above its rows.
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    RecordListPanel* list = nullptr;
    if (c.recordList()) {
        list = new RecordListPanel(c, split);
        list->setMinimumWidth(fontMetrics().averageCharWidth() * 30);
        split->addWidget(list);
    }
    auto* document = new QSplitter(Qt::Vertical, split);
    document->setChildrenCollapsible(false);
    auto* headBox = new QGroupBox(QStringLiteral("Testata"), document);
    FormWidget* headForm = form(head);
    (new QVBoxLayout(headBox))->addWidget(headForm);
    auto* rowsBox = new QGroupBox(QStringLiteral("Righe"), document);
    rowsBox->setObjectName(QStringLiteral("rowsBox"));
    auto* rowsLayout = new QVBoxLayout(rowsBox);
    rowsLayout->addWidget(actionBar({QStringLiteral("rows")}));
    auto* grid = new RowsGrid(c, rowsBox);
    grid->setObjectName(QStringLiteral("rows"));
    rowsLayout->addWidget(grid, 1);
    // A row added from the keyboard is typed at once: the cursor goes to its first cell.
    connect(this, &WindowView::actionDone, grid, [grid](const QString& name) {
        if (name == QLatin1String("AggiungiRiga"))
            grid->startRow();
    });
    document->addWidget(headBox);
    document->addWidget(rowsBox);
    document->setStretchFactor(0, 0);
    document->setStretchFactor(1, 1);
    // The rows are what a clerk works on: at every size of the window they take at least two
    // thirds of the document (more than half of the window with its bars), the head what it
    // needs up to the rest (its tabs scroll).
    // A window whose documents are mostly head (a call: a few reported products) names the
    // share of the head in its "quotaTestata" property, a percentage.
    const int quota = qBound(0, c.property("quotaTestata").toInt(), 80);
    new FirstPaneSize(document, [headBox, quota](int total) {
        return qMin(headBox->sizeHint().height(), quota > 0 ? total * quota / 100 : total / 3);
    });
    split->addWidget(document);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(split->count() - 1, 3);
    // The documents' list is as wide as the columns a clerk reads first, up to 45 % of the
    // window, while the document keeps the width its head needs (the list never below 40 %, or
    // below the share a window with a wide head names in its "quotaMinimaElenco" property).
    const int minimoElenco = c.property("quotaMinimaElenco").isValid()
                                 ? qBound(20, c.property("quotaMinimaElenco").toInt(), 45)
                                 : 40;
    if (list)
        new FirstPaneSize(split, [list, headForm, minimoElenco](int total) {
            const int wanted = qMin(list->sizeHint().width(), total * 45 / 100);
            const int room = total - headForm->contentWidth() - 40; // the frames around it
            return qMax(total * minimoElenco / 100, qMin(wanted, room));
        });
    layout->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(stateLine(), 1);
    if (!totals.isEmpty()) {
        // Totals are many short figures: four to a line beside the state, framed by nothing,
        // so the rows keep the height.
        auto* totalsBox = new QWidget(this);
        totalsBox->setObjectName(QStringLiteral("totali"));
        auto* totalsLayout = new QVBoxLayout(totalsBox);
        totalsLayout->setContentsMargins(0, 0, 0, 0);
        FormWidget* figures = form(totals, 4);
        figures->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        totalsLayout->addWidget(figures);
        bottom->addWidget(totalsBox);
    }
    layout->addLayout(bottom);
}

QSize DocumentView::preferredSize() const {
    const QSize hint = sizeHint();
    return QSize(qBound(960, hint.width() + 24, 1320), qBound(600, hint.height() + 40, 900));
}

} // namespace arv
