#pragma once

#include "host/window/windowcontroller.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace arv {

/// A text without a length limit described as a long one (memoField, a master's memo column):
/// edited in a box of several lines, where Enter starts a new line and Tab moves on.
bool isMemoField(const FieldDef& field);

/// The editor of one field of a controller's record: a line edit for texts, numbers and dates,
/// a text box of several lines for a long text (isMemoField), a check box for flags, a combo box of names for fields with fixed choices, and for a code of
/// another table a line edit with type-ahead, a search button (F4) and the code's description
/// beside it; with its label. What is typed goes to the
/// controller when the editor is left (or an action runs); a refused value is shown through
/// KMessage and stays in the editor, so nothing typed is lost.
class FieldEditor : public QObject {
    Q_OBJECT
public:
    FieldEditor(WindowController& controller, const FieldDef& field, QWidget* parent);

    const QString& name() const { return m_name; }
    QLabel* label() const { return m_label; }
    QWidget* widget() const;
    /// Shows the controller's value and the field's state (read-only, hidden, masked).
    void refresh();
    /// Hands a pending typed text to the controller; false when it was refused.
    bool commit();
    /// Drops a pending typed text and shows the controller's value again.
    void discard();
    /// Whether the field is hidden now (a hidden field takes no place in its form).
    bool isHidden() const;
    /// The widget that takes the keyboard focus.
    QWidget* focusWidget() const;
    /// Opens the search list of a look-up field (F4 or Alt+Down); false for other fields.
    bool openSearch();
    /// Opens the calendar of a date field (F4 or Alt+Down); false for other fields.
    bool openCalendar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString typedText() const;
    /// A text typed and not yet handed to the controller.
    bool hasTyped() const;
    void setTyped(bool typed);
    bool isEditReadOnly() const;

    WindowController& m_controller;
    QString m_name;
    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QCheckBox* m_check = nullptr;
    QComboBox* m_combo = nullptr;
    QWidget* m_box = nullptr;       ///< a look-up: the code, the search button, the description
    QLabel* m_description = nullptr;
    bool m_busy = false;
    bool m_searching = false; ///< a search list or calendar is open: no check meanwhile
};

} // namespace arv
