#pragma once

#include "windowview.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class QProgressBar;
class QStackedWidget;
class QTabWidget;

namespace arv {

class CodeTableController;
class RecordListPanel;
class RowsGrid;
class TFDBChildPars;

/// A code table: the navigator, the records as a list with its filter box and count, the
/// current record as a form below it, and a line with the state and the position.
class CodeTableView : public WindowView {
    Q_OBJECT
public:
    explicit CodeTableView(ControllerRef controller, QWidget* parent = nullptr);
    QSize preferredSize() const override;

protected:
    QString stateLineText() const override;

private:
    CodeTableController& table() const;
    RecordListPanel* m_list;
    QLineEdit* m_search;
};

/// A document: navigator, the list of documents beside the document, its head form, the rows
/// grid with its row buttons, the totals.
class DocumentView : public WindowView {
    Q_OBJECT
public:
    explicit DocumentView(ControllerRef controller, QWidget* parent = nullptr);
    QSize preferredSize() const override;
};

/// A parameter-and-batch window: the parameters (and the selection page with its row buttons and
/// the count of the items ticked), "Esegui" and "Interrompi" with a progress bar, and the
/// "Risultati" and "Errori" panes filled as the run writes them. It asks for the whole work
/// area.
class BatchView : public WindowView {
    Q_OBJECT
public:
    explicit BatchView(ControllerRef controller, QWidget* parent = nullptr);
    ~BatchView() override;
    QSize preferredSize() const override;

private:
    TFDBChildPars& batch() const;
    void showPage();

    QVBoxLayout* m_layout = nullptr;
    QStackedWidget* m_pages;
    QLabel* m_summary = nullptr;
    QProgressBar* m_progress;
    QTabWidget* m_panes;
    QPlainTextEdit* m_results;
    QPlainTextEdit* m_errors;
};

/// A dialog or a print window: the fields as a form, the rows (a dialog may have some) as a grid
/// with their buttons, and the dialog's or the print's buttons at the bottom.
class ParameterView : public WindowView {
    Q_OBJECT
public:
    explicit ParameterView(ControllerRef controller, QWidget* parent = nullptr);
    QSize preferredSize() const override;
};

} // namespace arv
