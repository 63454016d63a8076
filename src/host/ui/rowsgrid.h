#pragma once

#include "host/window/windowcontroller.h"

#include <QAbstractTableModel>
#include <QTableView>

namespace arv {

/// The rows of a controller as a table model: the visible row fields as columns (a code of
/// another table followed by its description, fixed choices by their names, flags as check
/// boxes that Space or a click toggles), the row number and
/// its state as the vertical header ("*" changed, "+" new). Cells of editable rows hand their
/// text to the controller, which may refuse it (shown through KMessage).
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
    /// Whether the column shows the description of the code in the column before it.
    bool isDescription(int column) const;
    /// Whether the column is one of a row's details: a row field that opens a section, and
    /// those after it, hold the details the grid starts without (the column chooser shows them).
    bool isDetail(int column) const;

private:
    struct Column {
        FieldDef field;
        bool description = false;
        bool detail = false;
    };
    WindowController& m_controller;
    QList<Column> m_columns;
};

/// A table view over a RowsModel that keeps the controller's current row and its own selection
/// in step: choosing a row asks the controller, which may refuse (unsaved changes kept). Enter
/// moves to the next cell, and past the last cell of the last row adds a row where rows can be
/// added; F4 on a code cell opens its search list. Flags are check boxes (Space toggles them);
/// the current cell stands out of its selected row. "Colonne..." (context menu, or the
/// header's) shows or hides columns; the choice is kept per window and user.
class RowsGrid : public QTableView {
    Q_OBJECT
public:
    explicit RowsGrid(WindowController& controller, QWidget* parent = nullptr);
    RowsModel* rowsModel() const { return m_model; }

    /// Shows or hides the column of a row field (with its description) and keeps the choice
    /// for this window and user.
    void setFieldShown(const QString& field, bool shown);
    bool isFieldShown(const QString& field) const;
    /// Back to the window's own columns: the details hidden, the choice forgotten.
    void resetColumns();
    /// Takes the keyboard to the first cell of the current row that can be typed in (a row just
    /// added), so that a row is filled from the keyboard.
    void startRow();
    /// The menu of the columns, each a check box; what it ticks is kept as setFieldShown does.
    void chooseColumns(const QPoint& where);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// A grid made smaller (the window placed, the head grown) still shows its current cell.
    void resizeEvent(QResizeEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void followController();
    void fitColumns();
    /// The next editable cell after `from` (row by row); invalid when there is none.
    QModelIndex nextEditable(const QModelIndex& from) const;
    void moveOn();
    /// The check-box column Space toggles on the current row, -1 for none.
    int toggledColumn() const;
    /// Hides the columns the user's choice (or, without one, the description) leaves out.
    void applyColumns();
    void installColumnChooser();
    QString columnsKey() const;

    WindowController& m_controller;
    RowsModel* m_model;
    bool m_syncing = false;
    QStringList m_shown; ///< the fields the user chose to see; empty: the window's own columns
};

} // namespace arv
