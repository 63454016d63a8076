#pragma once

#include "host/window/windowcontroller.h"

#include <QDialog>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QTableView;
class QTimer;

namespace arv {

class LookupModel;

/// The search list of a look-up field (F4 or the button beside the field): a filter box over a
/// list of codes and descriptions read a page at a time from the database, so that it opens at
/// once on a table of any size. Enter or a double click picks the current code; Esc gives up.
class LookupDialog : public QDialog {
    Q_OBJECT
public:
    LookupDialog(const WindowController& controller, const QString& field, const QString& filter,
                 QWidget* parent = nullptr);
    ~LookupDialog() override;

    /// The code picked (after exec() accepted).
    QString pickedCode() const;

    /// Opens the search list over `parent` and gives the code picked, or nothing.
    static std::optional<QString> pick(const WindowController& controller, const QString& field,
                                       const QString& filter, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter();

    LookupModel* m_model;
    QLineEdit* m_filter;
    QTableView* m_view;
    QTimer* m_debounce;
};

/// The keys that open a field's search list or calendar: F4, or Alt+Down.
bool isSearchKey(const QKeyEvent* event);

/// The type-ahead list is at least this wide (pixels) and shows this many rows before it
/// scrolls.
constexpr int kTypeAheadWidth = 400;
constexpr int kTypeAheadRows = 10;

/// Type-ahead on a look-up code editor: as the user types, the first matching codes (by code
/// or description) pop up in columns with their descriptions and the look-up's extra columns;
/// picking one puts its code in the editor.
void attachLookupCompleter(QLineEdit* edit, const WindowController& controller,
                           const QString& field);

/// Closes the type-ahead list of an editor and drops a search still waiting to run, before a
/// search list or a message takes the screen.
void closeTypeAhead(QLineEdit* edit);

} // namespace arv
