/*
 * Shows a window's record list as a table, with its filter, sorting, count and limit around it.
 * The model builds its columns once from the list's visible fields, turning a lookup of another
 * table into a code column and a description column. It keeps only a row count and a generation,
 * and reads every cell from the controller's list when asked. The panel wires a debounced filter
 * box, clickable sort headers, a count label, a limit line and an empty hint around the view.
 * follow() brings all of them back in line with the controller on listChanged, and m_syncing keeps
 * its own selection change from being sent back as a new choice.
 */
#include "recordlistview.h"

#include "host/window/recordlist.h"
#include "host/window/tfdbchild.h"
#include "host/window/recordlistrows.h"
#include "listactions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace arv {

RecordListModel::RecordListModel(WindowController& controller, QObject* parent)
    : QAbstractTableModel(parent), m_controller(controller) {
    if (const RecordList* l = list()) {
        // A document is found by its customer's name: the list shows the name where the field
        // stands and the code at the end. A code table shows the code and its name side by side.
        const bool document = controller.kind() == WindowKind::Document;
        QList<Column> codes;
        for (const FieldDef& f : l->columns()) {
            if (f.hidden)
                continue;
            // Plain fields, and lookups of fixed choices (no table), take one column; data() shows
            // the fixed choices by name.
            if (f.type != FieldType::Lookup || f.lookup.table.isEmpty()) {
                m_columns.append({f, false, f.caption});
            } else if (document) {
                m_columns.append({f, true, f.caption});
                codes.append({f, false, QStringLiteral("Codice %1").arg(f.caption.toLower())});
            } else {
                // In a code table the code column is followed at once by its description column.
                m_columns.append({f, false, f.caption});
                m_columns.append({f, true, QStringLiteral("Descr. %1").arg(f.caption)});
            }
        }
        // The document's code columns come last, in the order of their fields.
        m_columns += codes;
    }
    // m_generation starts at -1, so this first reload resets the model unless the list's own
    // generation is -1.
    reload();
}

void RecordListModel::reload() {
    const RecordList* l = list();
    const int count = l ? l->count() : 0;
    const int generation = l ? l->generation() : 0;
    // The same generation with no fewer rows means rows were only added: with 50 rows shown and
    // the list now at 100, rows 50 to 99 are inserted and the scroll position stays. A new
    // generation or fewer rows resets the model, which drops the selection.
    if (generation == m_generation && count >= m_rows) {
        // The same list, perhaps with more rows read: the view keeps its place.
        if (count > m_rows) {
            beginInsertRows({}, m_rows, count - 1);
            m_rows = count;
            endInsertRows();
        }
        // Rows already shown may hold new values, so every cell is marked changed even when no row
        // was added.
        if (m_rows > 0)
            Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    m_rows = count;
    m_generation = generation;
    endResetModel();
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

const FieldDef* RecordListModel::sortField(int column) const {
    // Description columns give null, so clicking their header asks for no sort.
    if (column < 0 || column >= m_columns.size() || m_columns.at(column).description)
        return nullptr;
    return &m_columns.at(column).field;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const Column& c = m_columns.at(index.column());
    // A description column reads the same code value as its code column and turns it into text
    // below.
    const QVariant value = list()->value(index.row(), c.field.name);
    if (role == Qt::DisplayRole) {
        // A fixed-choice lookup falls back to the formatted value when its name is empty. A
        // description column returns its lookup text even when that is empty.
        const bool named = c.field.type == FieldType::Lookup && c.field.lookup.table.isEmpty();
        if (c.description || named) {
            const QString text = m_controller.lookupText(c.field.name, value);
            if (c.description || !text.isEmpty())
                return text;
        }
        return formatFieldText(c.field, value);
    }
    if (role == Qt::TextAlignmentRole) {
        // Numbers align right, except in a description column, which shows a name.
        const bool number = !c.description && (c.field.type == FieldType::Integer ||
                                               c.field.type == FieldType::Decimal);
        return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= m_columns.size())
        return {};
    return m_columns.at(section).caption;
}

bool RecordListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && list() && list()->canFetchMore();
}

void RecordListModel::fetchMore(const QModelIndex& parent) {
    // m_fetching stops a second read from starting while one is running.
    if (parent.isValid() || !canFetchMore(parent) || m_fetching)
        return;
    // The rows read are added below the others, so that the view keeps its place.
    m_fetching = true;
    // While the flag is set, follow() returns at once, so a listChanged raised during the read
    // does not reload; the new rows are inserted below instead.
    m_controller.fetchMoreRecords();
    m_fetching = false;
    const int count = list()->count();
    // When the read added nothing (end of the list, or a failed read), no rows are inserted.
    if (count <= m_rows)
        return;
    beginInsertRows({}, m_rows, count - 1);
    m_rows = count;
    endInsertRows();
}

RecordListPanel::RecordListPanel(WindowController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_model(new RecordListModel(controller, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* top = new QHBoxLayout;
    // The "&e" mnemonic and the buddy below make Alt+E move the focus to the filter box.
    auto* label = new QLabel(QStringLiteral("C&erca:"), this);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("filter"));
    m_filter->setPlaceholderText(QStringLiteral("filtra per codice o descrizione (Ctrl+F)"));
    m_filter->setClearButtonEnabled(true);
    label->setBuddy(m_filter);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("count"));
    top->addWidget(label);
    top->addWidget(m_filter, 1);
    top->addWidget(m_count);
    layout->addLayout(top);
    m_limitLine = new QWidget(this);
    auto* limitBox = new QHBoxLayout(m_limitLine);
    limitBox->setContentsMargins(0, 0, 0, 0);
    m_limit = new QLabel(m_limitLine);
    m_limit->setObjectName(QStringLiteral("limit"));
    auto* all = new QPushButton(QStringLiteral("Mostra tutti"), m_limitLine);
    all->setObjectName(QStringLiteral("showAll"));
    connect(all, &QPushButton::clicked, this,
            [this] { WindowController::guarded([this] { m_controller.clearListLimit(); }); });
    limitBox->addWidget(m_limit, 1);
    limitBox->addWidget(all);
    m_limitLine->hide();
    layout->addWidget(m_limitLine);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("records"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setSortingEnabled(false); // the database sorts: the header only asks for it
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    const int ch = fontMetrics().averageCharWidth();
    // Worked width, with a character width of 7: a Decimal with displayWidth 15 and caption
    // "Totale" gives own 12 and chars max(12, 8) = 12, so 7*12+14 = 98 pixels. A description
    // column (no field) gives 18 chars, so 140 pixels. No column goes past 36 chars.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const FieldDef* f = m_model->sortField(c);
        // Amounts of a list are seldom above a million; a name shows its first words.
        const int own = f && f->type == FieldType::Decimal ? qMin(f->displayWidth(), 12)
                        : f                                 ? f->displayWidth()
                                                            : 18;
        const int chars = qMax(own, f ? static_cast<int>(f->caption.size()) + 2 : 0);
        m_view->setColumnWidth(c, ch * qMin(chars, 36) + 14);
    }
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("emptyHint"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setEnabled(false);
    m_stack = new QStackedWidget(this);
    // The view is the stack's first page and the empty hint its second; follow() switches between
    // them.
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_empty);
    layout->addWidget(m_stack, 1);

    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    // Each edit restarts the timer, so the filter runs 200 ms after the last key. textEdited fires
    // only on the user's typing, so setText in follow() and applyFilter() does not start it.
    m_debounce->setInterval(200);
    connect(m_debounce, &QTimer::timeout, this, &RecordListPanel::applyFilter);
    connect(m_filter, &QLineEdit::textEdited, m_debounce, qOverload<>(&QTimer::start));
    // Enter skips the wait, filters at once and moves the focus to the table.
    connect(m_filter, &QLineEdit::returnPressed, this, [this] {
        m_debounce->stop();
        applyFilter();
        m_view->setFocus();
    });
    // Bound to the parent with WidgetWithChildrenShortcut, Ctrl+F works from any of the parent's
    // child widgets, such as the form, not only from the panel.
    auto* find = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), parent ? parent : this,
                               nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        m_filter->setFocus();
        m_filter->selectAll();
    });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const FieldDef* f = m_model->sortField(column);
        const RecordList* l = m_controller.recordList();
        if (!f || !l)
            return;
        // Clicking the column already sorted flips its direction; any other column starts
        // ascending. Sorted by a column ascending, a click makes it descending, and the next click
        // makes it ascending again.
        const bool same = l->sortColumn().compare(f->name, Qt::CaseInsensitive) == 0;
        const bool descending = same && !l->descending();
        // The indicator moves only when guarded reports that the sort went through.
        if (WindowController::guarded([&] { m_controller.sortList(f->name, descending); }))
            m_view->horizontalHeader()->setSortIndicator(
                column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // m_syncing ignores the current-row change that follow() makes itself, and
                // choosing the record already current asks nothing.
                if (m_syncing || !current.isValid() ||
                    current.row() == m_controller.currentRecord())
                    return;
                m_syncing = true;
                m_controller.selectRecord(current.row());
                m_syncing = false;
                // follow() then puts the view's current row on the record the controller actually
                // holds, which may not be the row clicked.
                follow();
            });
    connect(&controller, &WindowController::listChanged, this, &RecordListPanel::follow);
    // While a record is edited the filter takes no typing: what is typed belongs to the record.
    if (auto* child = qobject_cast<TFDBChild*>(&controller)) {
        // The filter box is enabled only while the record is not being edited, and follows each
        // stateChanged.
        const auto followState = [this, child] { m_filter->setEnabled(!child->isEditing()); };
        connect(child, &WindowController::stateChanged, this, followState);
        followState();
    }
    // Section -1 shows no sort arrow until a header is clicked.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // A code table's rows are its list: copy and export take them. A document's rows are its
    // own (its grid exports them), so its list of documents is handed over as rows of their own.
    if (controller.kind() == WindowKind::CodeTable)
        installListActions(m_view, controller);
    else
        installListActions(m_view, *new RecordListRows(controller, this));
    follow();
}

QSize RecordListPanel::sizeHint() const {
    // A document's list beside its form asks room for what a clerk reads first (number, date,
    // customer, total); the rest is a scroll away.
    const int shown = m_controller.kind() == WindowKind::Document
                          ? qMin(4, m_model->columnCount())
                          : m_model->columnCount();
    // The width is the sum of the first columns shown, plus the scroll bar and 24 pixels of frame.
    int width = 24 + m_view->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < shown; ++c)
        width += m_view->columnWidth(c);
    const int rows = m_view->verticalHeader()->defaultSectionSize() * 10;
    return QSize(width, rows + m_view->horizontalHeader()->sizeHint().height() +
                            m_filter->sizeHint().height() + 16);
}

void RecordListPanel::applyFilter() {
    const RecordList* l = m_controller.recordList();
    // Text that differs from the list's filter only by surrounding spaces asks for no new filter.
    if (!l || m_filter->text().trimmed() == l->filter())
        return;
    // When filterList fails, the box shows the list's filter again.
    if (!m_controller.filterList(m_filter->text()))
        m_filter->setText(l->filter()); // the question kept the editing
}

QString RecordListPanel::countText() const {
    const RecordList* l = m_controller.recordList();
    if (!l)
        return {};
    // Counts use Italian grouping, so 12345 reads "12.345 record".
    if (l->total() == 1)
        return QStringLiteral("1 record");
    return QStringLiteral("%1 record").arg(QLocale(QLocale::Italian).toString(l->total()));
}

void RecordListPanel::follow() {
    // While a page is read, fetchMore() inserts the rows itself, and a reset here would throw away
    // the scroll position.
    if (m_model->isFetching())
        return;
    const RecordList* l = m_controller.recordList();
    m_syncing = true;
    m_model->reload();
    const int row = m_controller.currentRecord();
    // A current record of -1, or one whose row is not read yet, leaves the view's current index as
    // it is.
    if (row >= 0 && row < m_model->rowCount())
        m_view->setCurrentIndex(m_model->index(row, 0));
    m_syncing = false;
    m_count->setText(countText());
    m_limitLine->setVisible(l && l->isLimited());
    m_limit->setText(l ? l->limitText() : QString());
    const bool empty = !l || l->total() == 0;
    m_empty->setText(l ? l->emptyText() : QString());
    m_stack->setCurrentWidget(empty ? static_cast<QWidget*>(m_empty) : m_view);
    // The box is not rewritten while it has the focus, so text being typed is not replaced.
    if (l && !m_filter->hasFocus() && m_filter->text().trimmed() != l->filter())
        m_filter->setText(l->filter());
}

} // namespace arv
