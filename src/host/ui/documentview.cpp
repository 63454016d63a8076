#include "formwidget.h"
#include "rowsgrid.h"
#include "views.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace arv {

DocumentView::DocumentView(ControllerRef controller, QWidget* parent)
    : WindowView(std::move(controller), parent) {
    WindowController& c = this->controller();
    QStringList head;
    QStringList totals;
    for (const FieldDef& f : c.fields())
        (f.calculated ? totals : head) << f.name;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* top = new QHBoxLayout;
    top->addWidget(actionBar({QStringLiteral("navigator")}));
    top->addWidget(actionBar({QStringLiteral("browse")}));
    top->addStretch(1);
    layout->addLayout(top);
    auto* headBox = new QGroupBox(QStringLiteral("Testata"), this);
    (new QVBoxLayout(headBox))->addWidget(form(head));
    layout->addWidget(headBox);

    auto* rowsBox = new QGroupBox(QStringLiteral("Righe"), this);
    auto* rowsLayout = new QVBoxLayout(rowsBox);
    rowsLayout->addWidget(actionBar({QStringLiteral("rows")}));
    auto* grid = new RowsGrid(c, rowsBox);
    grid->setObjectName(QStringLiteral("rows"));
    rowsLayout->addWidget(grid, 1);
    layout->addWidget(rowsBox, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(stateLine(), 1);
    if (!totals.isEmpty()) {
        auto* totalsBox = new QGroupBox(QStringLiteral("Totali"), this);
        (new QVBoxLayout(totalsBox))->addWidget(form(totals));
        bottom->addWidget(totalsBox);
    }
    layout->addLayout(bottom);
}

QSize DocumentView::preferredSize() const {
    return QSize(960, 640);
}

} // namespace arv
