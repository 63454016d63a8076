#pragma once

#include "host/window/windowcontroller.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace arv {

/// The editor of one field of a controller's record: a line edit for texts, numbers and dates,
/// a check box for flags, a combo box for lookups, with its label. What is typed goes to the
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

private:
    QString typedText() const;

    WindowController& m_controller;
    QString m_name;
    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
    QCheckBox* m_check = nullptr;
    QComboBox* m_combo = nullptr;
    bool m_busy = false;
};

} // namespace arv
