/*
 * Holds window controllers without a screen. CreaFinestraProt builds and loads a window from its
 * class, then adopt takes ownership, makes it current and reports it to the listener. A close the
 * window asks for is only queued; closeRequested discards the queue later, while close asks the
 * window first.
 */
#include "headlessshell.h"

namespace arv {

HeadlessShell::HeadlessShell() = default;

// Windows are destroyed here without canClose and without a Closed event reaching the listener.
HeadlessShell::~HeadlessShell() {
    m_listener = nullptr;
    m_windows.clear();
}

void HeadlessShell::notify(Event event, WindowController& window) {
    if (m_listener)
        m_listener(event, window);
}

bool HeadlessShell::CreaFinestraProt(const WindowClass& windowClass, WindowVariable& variable,
                                     OpenMode mode) {
    // A variable that already holds a window brings that window forward instead of opening a
    // second one.
    if (variable) {
        m_current = variable.data();
        notify(Event::Focused, *m_current);
        return true;
    }
    std::unique_ptr<WindowController> window = windowClass.create();
    window->setIdentity(windowClass.className,
                        windowClass.caption.isEmpty() ? window->caption() : windowClass.caption,
                        mode);
    // When guarded returns false, the window was never adopted: it is destroyed on return and the
    // variable stays untouched.
    if (!WindowController::guarded([&] { window->load(); }))
        return false;
    variable = window.get();
    adopt(std::move(window));
    return true;
}

void HeadlessShell::adopt(std::unique_ptr<WindowController> window) {
    WindowController* w = window.get();
    // The window is the connection's context, so the connection ends with the window; a second
    // request does not queue it twice.
    QObject::connect(w, &WindowController::closeRequested, w, [this, w] {
        if (!m_closing.contains(w))
            m_closing.append(w);
    });
    m_windows.push_back(std::move(window));
    m_current = w;
    notify(Event::Opened, *w);
}

QList<WindowController*> HeadlessShell::windows() const {
    QList<WindowController*> out;
    for (const auto& w : m_windows)
        out << w.get();
    return out;
}

bool HeadlessShell::close(WindowController* window) {
    if (!window->canClose())
        return false;
    discard(window);
    return true;
}

void HeadlessShell::closeRequested() {
    // The list is copied and cleared first, because each discard also removes its window from
    // m_closing.
    const QList<WindowController*> closing = m_closing;
    m_closing.clear();
    for (WindowController* w : closing)
        discard(w);
}

void HeadlessShell::discard(WindowController* window) {
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
        if (it->get() != window)
            continue;
        notify(Event::Closed, *window);
        m_closing.removeAll(window);
        // The window is held until return, so it outlives its Closed event and the erase.
        std::unique_ptr<WindowController> gone = std::move(*it);
        m_windows.erase(it);
        // The last window in opening order becomes current, not the one focused before.
        m_current = m_windows.empty() ? nullptr : m_windows.back().get();
        return;
    }
}

} // namespace arv
