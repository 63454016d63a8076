/*
 * WindowView ties one controller to the widgets its subclasses build: actionBar, form and
 * stateLine make toolbars, forms and state lines and record them in m_actions, m_forms and
 * m_stateLines, which updateActions and commitEditors then walk. The constructor hooks the
 * controller's stateChanged and rowsChanged signals to refresh the title, the enabled actions and
 * the state lines, and its closeRequested signal to a forced, queued close. runAction hands every
 * form's typed text to the controller before triggering, and closeEvent asks the controller unless
 * forceClose was called.
 */
#include "windowview.h"

#include "formwidget.h"
#include "icons.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>

namespace arv {

WindowView::WindowView(ControllerRef controller, QWidget* parent)
    : QWidget(parent), m_owned(controller.release()), m_controller(&controller.get()) {
    setWindowTitle(m_controller->caption());
    connect(m_controller, &WindowController::stateChanged, this, [this] {
        setWindowTitle(m_controller->caption());
        updateActions();
    });
    connect(m_controller, &WindowController::rowsChanged, this, &WindowView::updateActions);
    connect(m_controller, &WindowController::closeRequested, this, [this] {
        forceClose();
        // The window goes once the action that asked for it has returned.
        QMetaObject::invokeMethod(
            this, [this] { (parentWidget() ? parentWidget() : this)->close(); },
            Qt::QueuedConnection);
    });
}

// Members are destroyed before the QWidget base, so without the explicit qDeleteAll the child
// widgets would outlive m_owned and could touch a deleted controller.
WindowView::~WindowView() {
    // The widgets go before the controller they point to.
    m_controller->disconnect(this);
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    m_owned.reset();
}

QSize WindowView::preferredSize() const {
    // The size hint is only ever enlarged: a hint of 500x600 becomes 640x600.
    return sizeHint().expandedTo(QSize(640, 420));
}

bool WindowView::commitEditors() {
    for (FormWidget* f : m_forms) {
        if (!f->commit())
            return false;
    }
    return true;
}

bool WindowView::runAction(const QString& name) {
    // "Pagina:Dati Fatturazione" shows a page of the form, as a click on its tab (screenshots,
    // demonstrations).
    if (name.startsWith(QLatin1String("Pagina:"))) {
        // Seven characters skip "Pagina:"; tab texts lose their '&' mnemonic markers and match
        // case-insensitively, and the first match in any tab widget wins.
        const QString pagina = name.mid(7).trimmed();
        for (QTabWidget* t : findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                if (t->tabText(i).remove(QLatin1Char('&')).compare(pagina, Qt::CaseInsensitive) == 0) {
                    t->setCurrentIndex(i);
                    return true;
                }
        return false;
    }
    // On a refused text only "Annulla" goes on, after every form throws its pending text away; an
    // unknown name gives a null action and returns false.
    if (!commitEditors()) {
        // "Annulla" must get rid of a refused text too; everything else waits for it.
        const ActionDef* a = m_controller->findAction(name);
        if (!a || a->name != QLatin1String("Annulla"))
            return false;
        for (FormWidget* f : m_forms)
            f->discard();
    }
    const bool ok = m_controller->trigger(name);
    // The enabled states are refreshed even when the action failed.
    updateActions();
    // A record to type: the cursor goes to its first field that takes typing.
    const ActionDef* a = m_controller->findAction(name);
    if (ok && a && (a->name == QLatin1String("Nuovo") || a->name == QLatin1String("Modifica")))
        focusFirstField();
    if (ok)
        Q_EMIT actionDone(name);
    return ok;
}

bool WindowView::focusFirstField() {
    for (FormWidget* f : m_forms) {
        if (f->focusFirstEditable())
            return true;
    }
    return false;
}

void WindowView::closeEvent(QCloseEvent* event) {
    // Because of short-circuiting, canClose is asked only once the forms committed; a forced close
    // skips both steps.
    if (!m_force && (!commitEditors() || !m_controller->canClose())) {
        event->ignore();
        return;
    }
    Q_EMIT closing();
    event->accept();
}

QToolBar* WindowView::actionBar(const QStringList& groups, bool withText) {
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(withText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(16, 16));
    for (const ActionDef& a : m_controller->actions()) {
        if (!groups.contains(a.group))
            continue;
        QAction* action = bar->addAction(actionIcon(a.icon), a.caption);
        action->setObjectName(a.name);
        if (!a.shortcut.isEmpty()) {
            // The action is also added to the view itself so that its key works while focus is in
            // any child of the view; a tooltip of its own replaces the caption-and-shortcut one.
            action->setShortcut(QKeySequence(a.shortcut));
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            action->setToolTip(QStringLiteral("%1 (%2)").arg(a.caption, a.shortcut));
            addAction(action);
        } else {
            action->setToolTip(a.caption);
        }
        if (!a.tooltip.isEmpty())
            action->setToolTip(a.tooltip);
        const QString name = a.name;
        // The name is captured by value; a click goes through runAction, so it commits first like
        // every other route.
        connect(action, &QAction::triggered, this, [this, name] { runAction(name); });
        m_actions.append({action, name});
    }
    // New buttons start with the controller's current enabled states.
    updateActions();
    return bar;
}

FormWidget* WindowView::form(const QStringList& fields, int columns) {
    auto* f = new FormWidget(*m_controller, fields, this, columns);
    m_forms << f;
    return f;
}

QLabel* WindowView::stateLine() {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("stateLine"));
    m_stateLines << label;
    // The new label gets its text at once, without waiting for a state change.
    updateActions();
    return label;
}

QString WindowView::stateLineText() const {
    return m_controller->stateText();
}

void WindowView::updateActions() {
    for (const auto& [action, name] : m_actions)
        action->setEnabled(m_controller->isActionEnabled(name));
    const QString text = stateLineText();
    for (QLabel* l : m_stateLines)
        l->setText(text);
}

} // namespace arv
