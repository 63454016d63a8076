#pragma once

#include "host/window/windowcontroller.h"

#include <QAbstractTableModel>
#include <QTableView>

namespace arv {

/// The rows of a controller as a table model: the visible row fields as columns, the row
/// number and its state as the vertical header ("*" changed, "+" new). Cells of editable rows
/// hand their text to the controller, which may refuse it (shown through KMessage).
class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsModel(WindowController& controller, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// Reads the columns and rows again.
    void reload();
    const FieldDef* fieldAt(int column) const;

private:
    WindowController& m_controller;
    QList<FieldDef> m_columns;
};

/// A table view over a RowsModel that keeps the controller's current row and its own selection
/// in step: choosing a row asks the controller, which may refuse (unsaved changes kept).
class RowsGrid : public QTableView {
    Q_OBJECT
public:
    explicit RowsGrid(WindowController& controller, QWidget* parent = nullptr);
    RowsModel* rowsModel() const { return m_model; }

private:
    void followController();
    void fitColumns();

    WindowController& m_controller;
    RowsModel* m_model;
    bool m_syncing = false;
};

} // namespace arv
