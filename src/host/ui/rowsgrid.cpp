#include "rowsgrid.h"

#include "datepicker.h"
#include "formwidget.h"
#include "listactions.h"
#include "lookupdialog.h"
#include "platform/error.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

namespace arv {

namespace {

bool fixedChoices(const FieldDef& f) {
    return f.type == FieldType::Lookup && f.lookup.table.isEmpty() && !f.lookup.choices.isEmpty();
}

bool tableLookup(const FieldDef& f) {
    return f.type == FieldType::Lookup && !f.lookup.table.isEmpty();
}

/// The property of a code cell's editor naming its look-up field.
constexpr const char* kLookupField = "arvLookupField";
/// The property of a date cell's editor (F4 opens the calendar).
constexpr const char* kDateField = "arvDateField";

/// Editors of the cells: fixed choices in a list of names, codes of other tables with
/// type-ahead and F4; Enter hands the text over and moves on.
class RowsDelegate : public QStyledItemDelegate {
public:
    RowsDelegate(WindowController& controller, RowsModel* model, QObject* parent)
        : QStyledItemDelegate(parent), m_controller(controller), m_model(model) {}

    /// The current cell is drawn apart from its selected row, framed, so that a clerk sees
    /// where typing goes.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        if (!view || view->currentIndex() != index) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem current = option;
        current.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        // The view has painted the selected row under the cell already.
        const bool alternate = option.features & QStyleOptionViewItem::Alternate;
        painter->fillRect(option.rect, option.palette.brush(alternate ? QPalette::AlternateBase
                                                                      : QPalette::Base));
        QStyledItemDelegate::paint(painter, current, index);
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const FieldDef* f = m_model->fieldAt(index.column());
        if (f && fixedChoices(*f)) {
            auto* combo = new QComboBox(parent);
            for (const LookupChoice& c : f->lookup.choices)
                combo->addItem(c.text.isEmpty() ? c.code.toString() : c.text, c.code.toString());
            return combo;
        }
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (f && edit && tableLookup(*f)) {
            attachLookupCompleter(edit, m_controller, f->name);
            edit->setProperty(kLookupField, f->name);
            edit->setToolTip(QStringLiteral("F4: cerca"));
        } else if (f && edit && f->type == FieldType::Date) {
            edit->setProperty(kDateField, true);
            edit->setToolTip(QStringLiteral("gg/mm/aaaa (F4: calendario)"));
        }
        return w;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(qMax(0, combo->findData(index.data(Qt::EditRole).toString())));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // The controller's check may show a message: the editor's focus-out meanwhile must not
        // hand the same text over a second time.
        m_busy.insert(editor);
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            m_refused = !model->setData(index, combo->currentData(), Qt::EditRole);
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            m_refused = !model->setData(index, edit->text(), Qt::EditRole);
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
            m_refused = false;
        }
        m_busy.remove(editor);
    }
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (!editor)
            return QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::ShortcutOverride &&
            isWindowShortcut(editor, static_cast<QKeyEvent*>(event)))
            return true; // the window's key (Ctrl+Ins) before the editor's own
        // While its search list is open or its text is being checked, the editor stays: the
        // focus it loses to the list or to a message is not the end of the editing.
        if ((event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) &&
            m_busy.contains(editor))
            return false;
        if (event->type() != QEvent::KeyPress)
            return QStyledItemDelegate::eventFilter(object, event);
        auto* key = static_cast<QKeyEvent*>(event);
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (edit && isSearchKey(key) && edit->property(kLookupField).isValid()) {
            openSearch(edit);
            return true;
        }
        if (edit && isSearchKey(key) && edit->property(kDateField).isValid()) {
            openCalendar(edit);
            return true;
        }
        const bool popup = edit && edit->completer() && edit->completer()->popup() &&
                           edit->completer()->popup()->isVisible();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !popup) {
            handOver(editor);
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    /// Hands the editor's text to the row and moves on; a refused text stays in the editor.
    void handOver(QWidget* editor) {
        auto* self = const_cast<RowsDelegate*>(this);
        m_refused = false;
        Q_EMIT self->commitData(editor);
        if (m_refused) {
            editor->setFocus();
            return;
        }
        Q_EMIT self->closeEditor(editor, QAbstractItemDelegate::EditNextItem);
    }

    /// The search list of a code cell: no check runs while it is open; the code picked fills
    /// the cell and goes to the row, giving up keeps what was typed.
    void openSearch(QLineEdit* edit) {
        closeTypeAhead(edit);
        QPointer<QLineEdit> guard(edit);
        m_busy.insert(edit);
        const auto code = LookupDialog::pick(m_controller, edit->property(kLookupField).toString(),
                                             edit->text(), edit->window());
        m_busy.remove(edit);
        if (!guard)
            return;
        edit->setFocus();
        if (!code)
            return;
        edit->setText(*code);
        handOver(edit);
    }

    void openCalendar(QLineEdit* edit) {
        const FieldDef date{.type = FieldType::Date};
        QDate start;
        try {
            start = parseFieldText(date, edit->text()).toDate();
        } catch (const Error&) {
            // A date typed half-way: the calendar opens on today.
        }
        QPointer<QLineEdit> guard(edit);
        m_busy.insert(edit);
        const auto picked = pickDate(start, edit);
        m_busy.remove(edit);
        if (!guard)
            return;
        edit->setFocus();
        if (!picked)
            return;
        edit->setText(formatFieldText(date, *picked));
        handOver(edit);
    }

    WindowController& m_controller;
    RowsModel* m_model;
    mutable QSet<QWidget*> m_busy;
    mutable bool m_refused = false;
};

} // namespace

RowsModel::RowsModel(WindowController& controller, QObject* parent)
    : QAbstractTableModel(parent), m_controller(controller) {
    reload();
}

void RowsModel::reload() {
    beginResetModel();
    m_columns.clear();
    if (const FieldSet* fields = m_controller.rowFields()) {
        bool detail = false;
        for (const FieldDef& f : *fields) {
            // The first section is the grid's own; each later one opens a group of details.
            detail = detail || (!f.section.isEmpty() && &f != &*fields->begin());
            if (f.hidden)
                continue;
            m_columns.append({f, false, detail});
            if (tableLookup(f))
                m_columns.append({f, true, detail});
        }
    }
    endResetModel();
}

const FieldDef* RowsModel::fieldAt(int column) const {
    return column >= 0 && column < m_columns.size() ? &m_columns.at(column).field : nullptr;
}

bool RowsModel::isDescription(int column) const {
    return column >= 0 && column < m_columns.size() && m_columns.at(column).description;
}

bool RowsModel::isDetail(int column) const {
    return column >= 0 && column < m_columns.size() && m_columns.at(column).detail;
}

int RowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_controller.rowCount();
}

int RowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const {
    const FieldDef* f = fieldAt(index.column());
    if (!f || index.row() >= m_controller.rowCount())
        return {};
    if (f->type == FieldType::Flag && !isDescription(index.column())) {
        // A flag is a check box: no text, and Space or a click toggles it.
        if (role == Qt::CheckStateRole)
            return m_controller.rowValue(index.row(), f->name).toInt() != 0 ? Qt::Checked
                                                                            : Qt::Unchecked;
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (isDescription(index.column()))
            return m_controller.lookupText(f->name, m_controller.rowValue(index.row(), f->name));
        if (role == Qt::DisplayRole && fixedChoices(*f)) {
            const QString name =
                m_controller.lookupText(f->name, m_controller.rowValue(index.row(), f->name));
            if (!name.isEmpty())
                return name;
        }
        return m_controller.rowText(index.row(), f->name);
    }
    if (role == Qt::TextAlignmentRole) {
        const bool number = f->type == FieldType::Integer || f->type == FieldType::Decimal;
        return QVariant::fromValue((number && !isDescription(index.column()) ? Qt::AlignRight
                                                                              : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    }
    if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) &&
        m_controller.isRowHighlighted(index.row())) {
        const QPalette palette = QApplication::palette();
        return role == Qt::BackgroundRole ? palette.brush(QPalette::Highlight)
                                          : palette.brush(QPalette::HighlightedText);
    }
    return {};
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        const FieldDef* f = fieldAt(section);
        if (!f)
            return {};
        return isDescription(section) ? QStringLiteral("Descr. %1").arg(f->caption) : f->caption;
    }
    QString marker;
    if (m_controller.rowsEditable()) {
        const Stato s = m_controller.rowStato(section);
        marker = s == Stato::Changed ? QStringLiteral(" *")
                 : s == Stato::New   ? QStringLiteral(" +")
                                     : QString();
    }
    return QString::number(section + 1) + marker;
}

Qt::ItemFlags RowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const FieldDef* f = fieldAt(index.column());
    if (f && !isDescription(index.column()) && m_controller.rowsEditable() &&
        !m_controller.isRowReadOnly(f->name))
        flags |= f->type == FieldType::Flag ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

bool RowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const FieldDef* f = fieldAt(index.column());
    if (!f || isDescription(index.column()))
        return false;
    if (role == Qt::CheckStateRole && f->type == FieldType::Flag) {
        const bool on = value.toInt() == Qt::Checked;
        if (m_controller.currentRow() != index.row() && !m_controller.selectRow(index.row()))
            return false;
        return m_controller.trySetRowText(f->name, on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (role != Qt::EditRole)
        return false;
    if (value.toString() == m_controller.rowText(index.row(), f->name))
        return true;
    if (m_controller.currentRow() != index.row() && !m_controller.selectRow(index.row()))
        return false;
    return m_controller.trySetRowText(f->name, value.toString());
}

RowsGrid::RowsGrid(WindowController& controller, QWidget* parent)
    : QTableView(parent), m_controller(controller), m_model(new RowsModel(controller, this)) {
    setModel(m_model);
    setItemDelegate(new RowsDelegate(controller, m_model, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(&controller, &WindowController::rowsChanged, this, [this] {
        const int columns = m_model->columnCount();
        // The model is read anew: the cursor keeps its column, so that Enter after a typed
        // value goes on from there.
        const int column = currentIndex().column();
        // Read anew, the model drops a cell's editor, and the focus would leave with it.
        QWidget* focus = QApplication::focusWidget();
        const bool focused = focus && (focus == this || isAncestorOf(focus));
        m_syncing = true;
        m_model->reload();
        m_syncing = false;
        if (m_model->columnCount() != columns) { // a column hidden or shown again
            fitColumns();
            applyColumns();
        }
        const int row = m_controller.currentRow();
        if (column >= 0 && row >= 0 && row < m_model->rowCount() && !currentIndex().isValid()) {
            m_syncing = true;
            setCurrentIndex(m_model->index(row, column));
            m_syncing = false;
        }
        followController();
        // After the cursor is back: a grid that takes the focus without a current cell would
        // make the first row current.
        if (focused && !hasFocus())
            setFocus(Qt::OtherFocusReason);
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_syncing || !current.isValid() || current.row() == m_controller.currentRow())
                    return;
                m_syncing = true;
                m_controller.selectRow(current.row());
                m_syncing = false;
                followController();
            });
    fitColumns();
    followController();
    installListActions(this, controller);
    installColumnChooser();
}

void RowsGrid::fitColumns() {
    const int ch = fontMetrics().averageCharWidth();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const FieldDef* f = m_model->fieldAt(c);
        int chars = qMax(f->displayWidth(), static_cast<int>(f->caption.size()) + 2);
        if (m_model->isDescription(c))
            chars = 30;
        else if (fixedChoices(*f))
            chars = qMax(chars, 16);
        setColumnWidth(c, ch * qMin(chars, 40) + 16);
    }
}

void RowsGrid::followController() {
    const int row = m_controller.currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    m_syncing = true;
    setCurrentIndex(m_model->index(row, qMax(0, current.column())));
    m_syncing = false;
}

namespace {

/// The first cell of `row` that can be typed in (or ticked); invalid when there is none.
QModelIndex firstEditable(const RowsGrid& grid, int row) {
    const RowsModel* model = grid.rowsModel();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QModelIndex i = model->index(row, column);
        if ((model->flags(i) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) &&
            !grid.isColumnHidden(column))
            return i;
    }
    return {};
}

} // namespace

QModelIndex RowsGrid::nextEditable(const QModelIndex& from) const {
    const int columns = m_model->columnCount();
    int row = from.isValid() ? from.row() : 0;
    int column = from.isValid() ? from.column() + 1 : 0;
    for (; row < m_model->rowCount(); ++row, column = 0) {
        for (; column < columns; ++column) {
            const QModelIndex i = m_model->index(row, column);
            const auto takes = Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
            if ((m_model->flags(i) & takes) && !isColumnHidden(column))
                return i;
        }
    }
    return {};
}

void RowsGrid::startRow() {
    const int row = m_controller.currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    setFocus(Qt::ShortcutFocusReason);
    const QModelIndex first = firstEditable(*this, row);
    if (!first.isValid())
        return;
    setCurrentIndex(first);
    selectionModel()->select(first, QItemSelectionModel::ClearAndSelect |
                                        QItemSelectionModel::Rows);
    // The rows were just read anew and are laid out later: scrolled to once they are.
    QMetaObject::invokeMethod(
        this, [this] { scrollTo(currentIndex()); }, Qt::QueuedConnection);
}

void RowsGrid::moveOn() {
    if (!m_controller.rowsEditable()) {
        // A list that is only read: Enter goes down a row.
        const int row = currentIndex().row() + 1;
        if (row < m_model->rowCount())
            setCurrentIndex(m_model->index(row, qMax(0, currentIndex().column())));
        return;
    }
    QModelIndex next = nextEditable(currentIndex());
    if (!next.isValid()) {
        // Past the last cell: a new row, ready to be typed.
        if (!WindowController::guarded([this] { m_controller.appendRow(); }))
            return;
        // The new row's first cell (an index of column -1 would be no index at all, and the
        // search would start from the first row).
        next = firstEditable(*this, m_model->rowCount() - 1);
        if (!next.isValid())
            return;
    }
    setCurrentIndex(next);
}

int RowsGrid::toggledColumn() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return -1;
    const auto checkable = [this](int row, int column) {
        return (m_model->flags(m_model->index(row, column)) & Qt::ItemIsUserCheckable) != 0;
    };
    if (checkable(current.row(), current.column()))
        return current.column();
    // A row whose only changeable cell is a check box (a selection) toggles it from any cell.
    int found = -1;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const Qt::ItemFlags f = m_model->flags(m_model->index(current.row(), c));
        if (f & Qt::ItemIsEditable)
            return -1;
        if (f & Qt::ItemIsUserCheckable) {
            if (found >= 0)
                return -1;
            found = c;
        }
    }
    return found;
}

void RowsGrid::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state() != QAbstractItemView::EditingState) {
        moveOn();
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
        state() != QAbstractItemView::EditingState) {
        if (const int column = toggledColumn(); column >= 0) {
            const QModelIndex cell = m_model->index(currentIndex().row(), column);
            const bool on = cell.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            m_model->setData(cell, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void RowsGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void RowsGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (hint != QAbstractItemDelegate::EditNextItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    moveOn();
}

} // namespace arv
