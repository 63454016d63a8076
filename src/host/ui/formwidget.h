#pragma once

#include "fieldeditor.h"

#include <QList>
#include <QWidget>

namespace arv {

/// A form of labelled editors for some fields of a controller's record, in one column, or two
/// when there are many. Follows the controller's changes.
class FormWidget : public QWidget {
    Q_OBJECT
public:
    /// `fields` empty: every field of the record that is not calculated.
    FormWidget(WindowController& controller, const QStringList& fields, QWidget* parent = nullptr);

    void refresh();
    /// Hands every pending typed text to the controller; false at the first refusal.
    bool commit();
    /// Drops every pending typed text.
    void discard();
    bool isEmpty() const { return m_editors.isEmpty(); }

private:
    QList<FieldEditor*> m_editors;
};

} // namespace arv
