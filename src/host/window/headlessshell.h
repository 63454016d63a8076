#pragma once

#include "windowshell.h"

#include <memory>
#include <vector>

namespace arv {

/// A shell without a screen (vesk, tests): windows are controllers kept in opening order, the
/// last opened or brought forward is the current one.
class HeadlessShell : public WindowShell {
public:
    enum class Event { Opened, Focused, Closed };
    using Listener = std::function<void(Event event, WindowController& window)>;

    HeadlessShell();
    /// Closes every window without asking (unsaved changes are dropped).
    ~HeadlessShell() override;
    HeadlessShell(const HeadlessShell&) = delete;
    HeadlessShell& operator=(const HeadlessShell&) = delete;

    bool CreaFinestraProt(const WindowClass& windowClass, WindowVariable& variable,
                          OpenMode mode) override;
    void closeWindow(WindowController* window) override { discard(window); }

    /// Takes a window another one opened (a dialog) as the current one, until it closes.
    void adopt(std::unique_ptr<WindowController> window);
    WindowController* current() const { return m_current; }
    QList<WindowController*> windows() const;
    /// Closes a window after its own check (the unsaved-changes question); false when it stays.
    bool close(WindowController* window);
    /// Closes the windows that asked to be closed (a confirmed dialog). Call it after running
    /// an action: a window never goes away while its own action runs.
    void closeRequested();
    void setListener(Listener listener) { m_listener = std::move(listener); }

private:
    void discard(WindowController* window);
    void notify(Event event, WindowController& window);

    std::vector<std::unique_ptr<WindowController>> m_windows;
    QList<WindowController*> m_closing;
    WindowController* m_current = nullptr;
    Listener m_listener;
};

} // namespace arv
