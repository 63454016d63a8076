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

namespace arv {

namespace {

/// The rows are what a clerk works on: at every size of the window they take at least three
/// fifths of the document, the head what it needs up to the rest (its tabs scroll), until the
/// user moves the handle.
class RowsTakeHalf : public QObject {
public:
    RowsTakeHalf(QSplitter* split, QWidget* head) : QObject(split), m_split(split), m_head(head) {
        split->installEventFilter(this);
        connect(split, &QSplitter::splitterMoved, this, [this] { m_moved = true; });
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && !m_moved) {
            const int total = m_split->height() - m_split->handleWidth();
            if (total > 0) {
                const int head = qMin(m_head->sizeHint().height(), total * 2 / 5);
                m_split->setSizes({head, total - head}); // not a move: no splitterMoved
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QSplitter* m_split;
    QWidget* m_head;
    bool m_moved = false;
};

} // namespace

DocumentView::DocumentView(ControllerRef controller, QWidget* parent)
    : WindowView(std::move(controller), parent) {
    WindowController& c = this->controller();
    QStringList head;
    QStringList totals;
    for (const FieldDef& f : c.fields())
        (f.calculated ? totals : head) << f.name;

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
    (new QVBoxLayout(headBox))->addWidget(form(head));
    auto* rowsBox = new QGroupBox(QStringLiteral("Righe"), document);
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
    new RowsTakeHalf(document, headBox);
    split->addWidget(document);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(split->count() - 1, 3);
    if (list) // the list as wide as its columns, at most a quarter of the window
        split->setSizes({list->sizeHint().width(), list->sizeHint().width() * 3});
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
