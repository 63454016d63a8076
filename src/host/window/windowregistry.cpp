/*
 * Holds one process-wide table of window classes by name, the host's choice entries in the order
 * they were first added, and form variables by name. Adding an entry also registers its class, so
 * findClass and classNames cover host windows too.
 */
#include "windowregistry.h"

#include "codetablecontroller.h"

namespace arv {

WindowRegistry& WindowRegistry::instance() {
    // Built on the first call and shared by every later one.
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::registerClass(const WindowClass& windowClass) {
    m_classes[windowClass.className] = windowClass;
}

const WindowClass* WindowRegistry::findClass(const QString& className) const {
    const auto it = m_classes.find(className);
    return it == m_classes.end() ? nullptr : &it->second;
}

QStringList WindowRegistry::classNames() const {
    QStringList out;
    for (const auto& [name, windowClass] : m_classes)
        out << name;
    return out;
}

void WindowRegistry::add(const QString& code, const WindowClass& windowClass, OpenMode mode,
                         const QString& area) {
    registerClass(windowClass);
    WindowEntry entry{code, windowClass, mode, area};
    // A repeated code replaces its entry in place, so the entry keeps its position in entries().
    for (WindowEntry& e : m_entries) {
        if (e.code == code) {
            e = entry;
            return;
        }
    }
    m_entries.append(entry);
}

const WindowEntry* WindowRegistry::find(const QString& choice) const {
    const QString code = choice.section(QLatin1Char(';'), 0, 0);
    for (const WindowEntry& e : m_entries)
        if (e.code == code)
            return &e;
    return nullptr;
}

WindowVariable& WindowRegistry::variable(const QString& name) {
    return m_variables[name];
}

WindowClass codeTableClass(const QString& className, const TableDescription& description) {
    // The lambda holds its own copy of the description and builds every controller it makes from
    // that copy.
    return WindowClass{className, description.caption, [description] {
                           return std::unique_ptr<WindowController>(
                               std::make_unique<CodeTableController>(description));
                       }};
}

} // namespace arv
