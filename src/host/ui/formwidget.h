#pragma once

#include "fieldeditor.h"

#include <QList>
#include <QWidget>

class QFormLayout;
class QKeyEvent;
class QTabWidget;

namespace arv {

/// Whether a key typed in `editor` is the shortcut of an action of the window around it: the
/// window's own keys (Ctrl+Ins "Aggiungi riga") go before an editor's binding of the same key
/// (a line edit copies on Ctrl+Ins), so that a window is worked from the keyboard wherever the
/// cursor is.
bool isWindowShortcut(const QWidget* editor, const QKeyEvent* key);

/// A form of labelled editors for some fields of a controller's record. Fields are grouped by
/// the sections their descriptions declare: one tab per section when there are several, each
/// in a scroll area, so that a form of fifty fields still fits a small screen. A section of many
/// fields is laid out in two columns. Hidden fields take no place. Enter moves to the next
/// field, as in the host's other windows.
class FormWidget : public QWidget {
    Q_OBJECT
public:
    /// `fields` empty: every field of the record that is not calculated. `columns` 0: one
    /// column, or two past nine fields; otherwise that many (a wide, low box of totals).
    FormWidget(WindowController& controller, const QStringList& fields, QWidget* parent = nullptr,
               int columns = 0);

    void refresh();
    /// Hands every pending typed text to the controller; false at the first refusal.
    bool commit();
    /// Drops every pending typed text.
    void discard();
    bool isEmpty() const { return m_editors.isEmpty(); }
    /// Gives the keyboard focus to the first shown field that takes typing, bringing its tab
    /// forward; false when there is none.
    bool focusFirstEditable();
    /// The tabs of the sections, null when the form has one section.
    QTabWidget* tabs() const { return m_tabs; }
    /// The size that shows the largest section whole (a scroll area alone would hint a small
    /// fixed size), no taller than `kTallest` so that a list above keeps its room.
    QSize sizeHint() const override;
    /// The width its widest page needs to show without a sideways scroll bar.
    int contentWidth() const;
    static constexpr int kTallest = 420;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placed {
        FieldEditor* editor;
        QFormLayout* layout;
    };
    QWidget* sectionPage(const QList<const FieldDef*>& fields, WindowController& controller);

    int m_columns = 0;

    QList<FieldEditor*> m_editors;
    QList<Placed> m_placed;
    QList<QWidget*> m_pages;
    QTabWidget* m_tabs = nullptr;
};

} // namespace arv
