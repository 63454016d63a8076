/*
 * Builds the window of a code table: two action bars on top, a record list above the record's form
 * in a vertical splitter, and a state line below. The list panel shares the view's controller, and
 * its filter box becomes the view's search field. stateLineText reads the table controller to
 * describe the current record.
 */
#include "formwidget.h"
#include "host/window/codetablecontroller.h"
#include "host/window/recordlist.h"
#include "recordlistview.h"
#include "views.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace arv {

CodeTableView::CodeTableView(ControllerRef controller, QWidget* parent)
    : WindowView(std::move(controller), parent) {
    // Nine default row heights set the list's minimum height, and the splitter can't collapse
    // either pane, so the form never hides the list.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    auto* top = new QHBoxLayout;
    top->addWidget(actionBar({QStringLiteral("navigator")}));
    top->addWidget(actionBar({QStringLiteral("browse")}, false));
    top->addStretch(1);
    layout->addLayout(top);

    // The list above, the record below: the list keeps room for ten rows, the form scrolls.
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    m_list = new RecordListPanel(this->controller(), splitter);
    m_list->view()->setMinimumHeight(m_list->view()->verticalHeader()->defaultSectionSize() * 9);
    // The search box is the list panel's own filter box, so typing there filters the list shown
    // above the form.
    m_search = m_list->filterBox();
    splitter->addWidget(m_list);
    splitter->addWidget(form());
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    layout->addWidget(stateLine());
}

CodeTableController& CodeTableView::table() const {
    // The static cast requires the view's controller to be a CodeTableController; any other
    // controller would give undefined behaviour.
    return static_cast<CodeTableController&>(controller());
}

QSize CodeTableView::preferredSize() const {
    const QSize hint = sizeHint();
    // A hint of 800x500 gives width 824 and height 540, which is raised to the 560 floor.
    return QSize(qBound(760, hint.width() + 24, 1280), qBound(560, hint.height() + 40, 900));
}

QString CodeTableView::stateLineText() const {
    const CodeTableController& t = table();
    QString text = t.stateText();
    const RecordList* l = t.recordList();
    // With 12 records and row index 2 this appends "record 3 di 12". With no list or no records it
    // says none. With records but no current row it adds nothing.
    if (l && l->total() > 0 && t.currentRow() >= 0)
        text += QStringLiteral(" - record %1 di %2").arg(t.currentRow() + 1).arg(l->total());
    else if (!l || l->total() == 0)
        text += QStringLiteral(" - nessun record");
    // An active search is shown in quotes after the record part.
    if (!t.searchText().isEmpty())
        text += QStringLiteral(" (filtro: \"%1\")").arg(t.searchText());
    return text;
}

} // namespace arv
