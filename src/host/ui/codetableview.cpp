#include "formwidget.h"
#include "host/window/codetablecontroller.h"
#include "rowsgrid.h"
#include "views.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace arv {

CodeTableView::CodeTableView(ControllerRef controller, QWidget* parent)
    : WindowView(std::move(controller), parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* top = new QHBoxLayout;
    top->addWidget(actionBar({QStringLiteral("navigator")}));
    top->addWidget(actionBar({QStringLiteral("browse")}, false));
    top->addStretch(1);
    auto* searchLabel = new QLabel(QStringLiteral("Cerca:"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("testo da cercare"));
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(220);
    searchLabel->setBuddy(m_search);
    top->addWidget(searchLabel);
    top->addWidget(m_search);
    layout->addLayout(top);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* grid = new RowsGrid(this->controller(), splitter);
    grid->setObjectName(QStringLiteral("records"));
    auto* box = new QGroupBox(QStringLiteral("Dettaglio"), splitter);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(form());
    splitter->addWidget(grid);
    splitter->addWidget(box);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);
    layout->addWidget(stateLine());

    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (!commitEditors() || !table().search(m_search->text()))
            m_search->setText(table().searchText());
    });
    connect(&this->controller(), &WindowController::rowsChanged, this, [this] {
        if (!m_search->hasFocus())
            m_search->setText(table().searchText());
    });
}

CodeTableController& CodeTableView::table() const {
    return static_cast<CodeTableController&>(controller());
}

QSize CodeTableView::preferredSize() const {
    return QSize(780, 540);
}

QString CodeTableView::stateLineText() const {
    const CodeTableController& t = table();
    QString text = t.stateText();
    if (t.rowCount() > 0 && t.currentRow() >= 0)
        text += QStringLiteral(" - record %1 di %2").arg(t.currentRow() + 1).arg(t.rowCount());
    else
        text += QStringLiteral(" - nessun record");
    if (!t.searchText().isEmpty())
        text += QStringLiteral(" (ricerca: \"%1\")").arg(t.searchText());
    return text;
}

} // namespace arv
