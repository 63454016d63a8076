#pragma once

#include "host/window/windowcontroller.h"

#include <QAbstractTableModel>
#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;
class QTimer;

namespace arv {

class RecordList;

/// The list of a window's records as a table model: its columns (a code of another table with
/// its description beside it, fixed choices by name), read a page at a time as it scrolls.
class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordListModel(WindowController& controller, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void reload();
    /// A page is being read (the list grows by rows added, not by a reset).
    bool isFetching() const { return m_fetching; }
    /// The field of a column; null for a description column.
    const FieldDef* sortField(int column) const;

private:
    struct Column {
        FieldDef field;
        bool description = false;
        QString caption;
    };
    const RecordList* list() const { return m_controller.recordList(); }

    WindowController& m_controller;
    QList<Column> m_columns;
    int m_rows = 0;
    int m_generation = -1;
    bool m_fetching = false;
};

/// The list above (or beside) a form: a filter box that filters as the user types (code and
/// description), a table whose headers sort, the count of the records, and a hint when there
/// are none ("Nessun calendario: premere Nuovo"); a list limited to some records (a run's
/// documents) says so above it, with "Mostra tutti". Choosing a row shows its record; Ctrl+F
/// comes to the filter box.
class RecordListPanel : public QWidget {
    Q_OBJECT
public:
    explicit RecordListPanel(WindowController& controller, QWidget* parent = nullptr);

    QLineEdit* filterBox() const { return m_filter; }
    QTableView* view() const { return m_view; }
    /// The line with the count ("12 record").
    QString countText() const;
    /// Wide enough for the columns, tall enough for ten rows.
    QSize sizeHint() const override;

private:
    void follow();
    void applyFilter();

    WindowController& m_controller;
    RecordListModel* m_model;
    QLineEdit* m_filter;
    QTableView* m_view;
    QLabel* m_count;
    QWidget* m_limitLine;
    QLabel* m_limit;
    QLabel* m_empty;
    QStackedWidget* m_stack;
    QTimer* m_debounce;
    bool m_syncing = false;
};

} // namespace arv
