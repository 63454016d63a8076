#include "formwidget.h"
#include "rowsgrid.h"
#include "views.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace arv {

ParameterView::ParameterView(ControllerRef controller, QWidget* parent)
    : WindowView(std::move(controller), parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    FormWidget* fields = form();
    layout->addWidget(fields, this->controller().rowFields() ? 0 : 1);
    if (this->controller().rowFields()) {
        // A dialog with rows (instalments, choices): its row buttons and the grid.
        const auto& actions = this->controller().actions();
        if (std::any_of(actions.begin(), actions.end(),
                        [](const ActionDef& a) { return a.group == QLatin1String("rows"); }))
            layout->addWidget(actionBar({QStringLiteral("rows")}));
        auto* grid = new RowsGrid(this->controller(), this);
        grid->setObjectName(QStringLiteral("rows"));
        layout->addWidget(grid, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(actionBar({QStringLiteral("dialog"), QStringLiteral("print")}));
    layout->addLayout(buttons);
}

QSize ParameterView::preferredSize() const {
    if (controller().rowFields()) {
        // As wide as the grid's columns, within what a 1366-pixel screen shows.
        int width = 0;
        if (const auto* grid = findChild<RowsGrid*>(QStringLiteral("rows"))) {
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                width += grid->columnWidth(c);
            width += grid->verticalHeader()->sizeHint().width() + 60;
        }
        return QSize(qBound(680, width, 1240), 520);
    }
    // A long text to write (notes, a mail's body) gets room for a paragraph or two.
    if (findChild<QPlainTextEdit*>())
        return sizeHint().expandedTo(QSize(720, 420)) + QSize(0, 16);
    // A few fields: as large as they need, not a whole window.
    return sizeHint().expandedTo(QSize(440, 0)) + QSize(0, 16);
}

} // namespace arv
