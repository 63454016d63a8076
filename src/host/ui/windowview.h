#pragma once

#include "host/window/windowcontroller.h"

#include <QList>
#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QToolBar;

namespace arv {

class FormWidget;

/// The controller a view binds: owned by the view (a window), or kept by the caller (a modal
/// dialog on the caller's stack).
class ControllerRef {
public:
    ControllerRef(std::unique_ptr<WindowController> owned) // NOLINT: either form will do
        : m_owned(std::move(owned)), m_controller(m_owned.get()) {}
    ControllerRef(WindowController& kept) : m_controller(&kept) {} // NOLINT

    WindowController& get() const { return *m_controller; }
    std::unique_ptr<WindowController> release() { return std::move(m_owned); }

private:
    std::unique_ptr<WindowController> m_owned;
    WindowController* m_controller;
};

/// Base of the views: owns its controller, binds the controller's actions to buttons and the
/// fields to forms. Every action first hands what was typed to the controller; closing asks the
/// controller (the unsaved-changes question).
class WindowView : public QWidget {
    Q_OBJECT
public:
    explicit WindowView(ControllerRef controller, QWidget* parent = nullptr);
    ~WindowView() override;

    WindowController& controller() const { return *m_controller; }
    /// Runs an action of the controller after the forms handed over their typed texts.
    bool runAction(const QString& name);
    /// Hands every pending typed text to the controller; false at the first refusal.
    bool commitEditors();
    /// Puts the cursor in the first field that takes typing (after "Nuovo" and "Modifica");
    /// false when no form has one.
    bool focusFirstField();
    /// The next close happens without the controller's questions.
    void forceClose() { m_force = true; }
    /// A size that shows the window well when nothing is remembered.
    virtual QSize preferredSize() const;

Q_SIGNALS:
    /// The view is about to close (its size may be remembered).
    void closing();
    /// An action ran through runAction() (a button, its key, a script) and went through.
    void actionDone(const QString& name);

protected:
    void closeEvent(QCloseEvent* event) override;
    /// A toolbar with the controller's actions of the given groups, kept enabled as they are;
    /// `withText` false shows icons only (the caption and shortcut become the tooltip).
    QToolBar* actionBar(const QStringList& groups, bool withText = true);
    FormWidget* form(const QStringList& fields = {}, int columns = 0);
    /// A line that shows the controller's state ("Modifica") and what a subclass adds.
    QLabel* stateLine();
    virtual QString stateLineText() const;
    void updateActions();

private:
    std::unique_ptr<WindowController> m_owned;
    WindowController* m_controller;
    QList<FormWidget*> m_forms;
    QList<QPair<QAction*, QString>> m_actions;
    QList<QLabel*> m_stateLines;
    bool m_force = false;
};

} // namespace arv
