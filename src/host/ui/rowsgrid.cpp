#include "rowsgrid.h"

#include <QHeaderView>

namespace arv {

RowsModel::RowsModel(WindowController& controller, QObject* parent)
    : QAbstractTableModel(parent), m_controller(controller) {
    reload();
}

void RowsModel::reload() {
    beginResetModel();
    m_columns.clear();
    if (const FieldSet* fields = m_controller.rowFields()) {
        for (const FieldDef& f : *fields)
            if (!f.hidden)
                m_columns << f;
    }
    endResetModel();
}

const FieldDef* RowsModel::fieldAt(int column) const {
    return column >= 0 && column < m_columns.size() ? &m_columns.at(column) : nullptr;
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
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_controller.rowText(index.row(), f->name);
    if (role == Qt::TextAlignmentRole) {
        const bool number = f->type == FieldType::Integer || f->type == FieldType::Decimal;
        return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        const FieldDef* f = fieldAt(section);
        return f ? f->caption : QVariant();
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
    if (f && m_controller.rowsEditable() && !m_controller.isRowReadOnly(f->name))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool RowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const FieldDef* f = fieldAt(index.column());
    if (role != Qt::EditRole || !f)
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
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(&controller, &WindowController::rowsChanged, this, [this] {
        const int columns = m_model->columnCount();
        m_syncing = true;
        m_model->reload();
        m_syncing = false;
        if (m_model->columnCount() != columns) // a column hidden or shown again
            fitColumns();
        followController();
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
}

void RowsGrid::fitColumns() {
    const int ch = fontMetrics().averageCharWidth();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const FieldDef* f = m_model->fieldAt(c);
        const int chars = qMax(f->displayWidth(), static_cast<int>(f->caption.size()) + 2);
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

} // namespace arv
