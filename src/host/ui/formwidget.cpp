/*
 * Lays out the editors of a controller's fields as a form. Fields are grouped into sections, which
 * become tabs when there is more than one, and each section page is scrollable and split into one
 * or more columns. The form keeps every FieldEditor and refreshes them all whenever the
 * controller's record or state changes. It also catches Enter in line edits to commit the field
 * and move on like Tab, and it lets the window's own shortcuts pass through the editors.
 */
#include "formwidget.h"

#include "windowview.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace arv {

namespace {

/// A page in a scroll area without a frame, so that a long section scrolls instead of pushing
/// the window past the screen.
QScrollArea* scrolled(QWidget* page, QWidget* parent) {
    // The resizable widget stretches the page to the area's width, so only content wider than the
    // area makes a horizontal bar appear.
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(page);
    return area;
}

/// Sections of more fields than this are laid out in two columns.
constexpr int kOneColumn = 9;

} // namespace

// True when an enabled action of any WindowView above the editor has the pressed key combination
// among its shortcuts.
bool isWindowShortcut(const QWidget* editor, const QKeyEvent* key) {
    const QKeySequence typed(key->keyCombination());
    // Every ancestor is checked, not just the nearest one, so nested window views all count.
    for (const QWidget* p = editor ? editor->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (!qobject_cast<const WindowView*>(p))
            continue;
        for (const QAction* a : p->actions())
            if (a->isEnabled() && a->shortcuts().contains(typed))
                return true;
    }
    return false;
}

FormWidget::FormWidget(WindowController& controller, const QStringList& fields, QWidget* parent,
                       int columns)
    : QWidget(parent), m_columns(columns) {
    QStringList names = fields;
    // An empty list means every field that isn't calculated, in the controller's order.
    if (names.isEmpty()) {
        for (const FieldDef& f : controller.fields())
            if (!f.calculated)
                names << f.name;
    }
    // Sections in the order of their first field; a field without one stays in the section of
    // the field before it.
    QStringList sectionNames;
    QList<QList<const FieldDef*>> sections;
    // Hidden fields before the first section (a counter) go with it, not into a blank tab.
    QList<const FieldDef*> leading;
    // For example, A in "Dati", B with no section, C in "Note" and D in "Dati" give Dati with A, B
    // and D, and Note with C. Names that the controller doesn't know are skipped.
    for (const QString& name : names) {
        const FieldDef* f = controller.fields().find(name);
        if (!f)
            continue;
        if (sections.isEmpty() && f->hidden && f->section.isEmpty()) {
            leading << f;
            continue;
        }
        // A field whose section was seen before rejoins that earlier section, wherever it appears
        // in the list.
        if (sections.isEmpty() || (!f->section.isEmpty() && f->section != sectionNames.last())) {
            const int known = static_cast<int>(sectionNames.indexOf(f->section));
            if (known >= 0 && !f->section.isEmpty()) {
                sections[known] << f;
                continue;
            }
            sectionNames << f->section;
            sections.append(QList<const FieldDef*>());
        }
        sections.last() << f;
    }
    // If every field was hidden and without a section, a nameless section is made to hold them.
    if (!leading.isEmpty()) {
        if (sections.isEmpty()) {
            sectionNames << QString();
            sections.append(QList<const FieldDef*>());
        }
        sections.first() = leading + sections.first();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A nameless section becomes the "Generale" tab; a single section is shown with no tabs at
    // all.
    if (sections.size() > 1) {
        m_tabs = new QTabWidget(this);
        m_tabs->setObjectName(QStringLiteral("sections"));
        for (int i = 0; i < sections.size(); ++i) {
            const QString title =
                sectionNames.at(i).isEmpty() ? QStringLiteral("Generale") : sectionNames.at(i);
            m_tabs->addTab(scrolled(sectionPage(sections.at(i), controller), m_tabs), title);
        }
        layout->addWidget(m_tabs);
    } else if (!sections.isEmpty()) {
        layout->addWidget(scrolled(sectionPage(sections.first(), controller), this));
    }
    // The editors follow the controller: every record or state change refreshes the values,
    // read-only state and visibility of all fields.
    connect(&controller, &WindowController::recordChanged, this, &FormWidget::refresh);
    connect(&controller, &WindowController::stateChanged, this, &FormWidget::refresh);
    refresh();
}

// Builds one section as a row of form layouts, one per column, with all fields of the section in
// order.
QWidget* FormWidget::sectionPage(const QList<const FieldDef*>& fields,
                                 WindowController& controller) {
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(16);
    int visible = 0;
    for (const FieldDef* f : fields)
        visible += f->hidden ? 0 : 1;
    // An explicit column count is capped at the number of visible fields, so 4 columns with 3
    // fields give 3. Without one, 12 visible fields give 2 columns.
    const int columns = m_columns > 0 ? qBound(1, m_columns, qMax(1, visible))
                        : visible > kOneColumn ? 2
                                               : 1;
    // This is a rounded-up division: 12 visible fields in 2 columns give 6 per column, and 7
    // fields give 4.
    const int perColumn = (visible + columns - 1) / columns;
    QFormLayout* form = nullptr;
    int placed = 0;
    for (const FieldDef* f : fields) {
        // A new column starts once the current columns hold their share of visible fields. Hidden
        // fields don't count, so they stay in the column being filled.
        if (!form || (placed >= perColumn * (row->count()) && row->count() < columns)) {
            form = new QFormLayout;
            form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
            form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
            form->setHorizontalSpacing(8);
            form->setVerticalSpacing(5);
            row->addLayout(form, 1);
        }
        auto* editor = new FieldEditor(controller, *f, page);
        // The editor's widgets belong to the page, while the FormWidget owns the editor object
        // itself.
        editor->setParent(this);
        if (isMemoField(*f)) // the caption beside the first line of a tall box
            editor->label()->setAlignment(Qt::AlignRight | Qt::AlignTop);
        form->addRow(editor->label(), editor->widget());
        // The form filters the focus widget's keys, which is where Enter and the shortcut
        // overrides are handled.
        editor->focusWidget()->installEventFilter(this);
        m_editors << editor;
        // The editor is recorded with its own form layout, so refresh can hide its row in the
        // right column.
        m_placed.append({editor, form});
        placed += f->hidden ? 0 : 1;
    }
    auto* outer = new QWidget;
    auto* v = new QVBoxLayout(outer);
    v->setContentsMargins(0, 0, 0, 0);
    // A long text takes the height left over; other fields stay at the top.
    const bool memo = std::any_of(fields.begin(), fields.end(),
                                  [](const FieldDef* f) { return !f->hidden && isMemoField(*f); });
    // Without a memo, a stretch below the page keeps the fields pressed to the top.
    v->addWidget(page, memo ? 1 : 0);
    if (!memo)
        v->addStretch(1);
    m_pages << outer;
    return outer;
}

// This is the widest page's minimum width plus room for a vertical scroll bar and margins, so a
// neighbouring pane can be sized to leave the form unclipped.
int FormWidget::contentWidth() const {
    int most = 0;
    for (const QWidget* p : m_pages)
        most = qMax(most, p->minimumSizeHint().width());
    return most + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12;
}

// The height is that of the tallest page plus the tab bar, capped at kTallest so that a long form
// scrolls.
QSize FormWidget::sizeHint() const {
    QSize most(0, 0);
    for (const QWidget* p : m_pages)
        most = most.expandedTo(p->sizeHint());
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int tabBar = m_tabs ? m_tabs->tabBar()->sizeHint().height() + 12 : 0;
    return QSize(most.width() + scrollBar + 12, qMin(most.height() + tabBar + 8, kTallest));
}

void FormWidget::refresh() {
    for (const Placed& p : m_placed) {
        p.editor->refresh();
        // A hidden field gives its row back to the form.
        p.layout->setRowVisible(p.editor->widget(), !p.editor->isHidden());
    }
}

// Focuses the first editor that is visible, enabled and writable, switching to the tab that holds
// it. Returns false when there is none.
bool FormWidget::focusFirstEditable() {
    for (FieldEditor* e : m_editors) {
        QWidget* w = e->focusWidget();
        auto* edit = qobject_cast<QLineEdit*>(w);
        auto* memo = qobject_cast<QPlainTextEdit*>(w);
        if (e->isHidden() || !w->isEnabled() || (edit && edit->isReadOnly()) ||
            (memo && memo->isReadOnly()))
            continue;
        if (m_tabs) {
            for (int i = 0; i < m_tabs->count(); ++i)
                if (m_tabs->widget(i)->isAncestorOf(w))
                    m_tabs->setCurrentIndex(i);
        }
        w->setFocus(Qt::OtherFocusReason);
        // Selecting the whole text lets the first keystroke replace the current value.
        if (edit)
            edit->selectAll();
        return true;
    }
    return false;
}

// Commits stop at the first refused field, so the editors after it keep their typed text.
bool FormWidget::commit() {
    for (FieldEditor* e : m_editors) {
        if (!e->commit())
            return false;
    }
    return true;
}

void FormWidget::discard() {
    for (FieldEditor* e : m_editors)
        e->discard();
}

// Handles only Enter without modifiers; the keypad modifier is ignored, so the keypad Enter
// behaves like Return.
bool FormWidget::eventFilter(QObject* watched, QEvent* event) {
    // Eaten unaccepted, the override lets the window's shortcut run.
    if (event->type() == QEvent::ShortcutOverride &&
        isWindowShortcut(qobject_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // In a text of several lines Enter starts a new line; Tab moves on.
    if (qobject_cast<QPlainTextEdit*>(w))
        return QWidget::eventFilter(watched, event);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // An open type-ahead list takes the Enter itself.
        if (edit->completer() && edit->completer()->popup() &&
            edit->completer()->popup()->isVisible())
            return false;
        // Only the editor that owns this line edit commits, and the Enter is consumed either way.
        for (FieldEditor* e : m_editors)
            if (e->focusWidget() == edit && !e->commit())
                return true; // refused: the cursor stays on the field
    }
    // Enter moves on like Tab, so that a form is filled from the keyboard alone.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &tab);
    return true;
}

} // namespace arv
