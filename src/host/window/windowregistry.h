#pragma once

#include "windowcontroller.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace arv {

struct TableDescription;

/// A window's form variable: points to the window while it is open and is cleared when the
/// window closes (the controller's destruction clears it).
using WindowVariable = QPointer<WindowController>;

/// A window class: its name (one form variable and one remembered size per class), its caption
/// and how to make its controller.
struct WindowClass {
    QString className;
    QString caption;
    std::function<std::unique_ptr<WindowController>()> create;
};

/// A menu choice code that opens a window.
struct WindowEntry {
    QString code;
    WindowClass windowClass;
    OpenMode mode = OpenMode::Table;
    QString area; ///< the menu area it is listed under ("Servizi"); empty: not in the menu
};

/// The windows `arv` and `vesk` can open: window classes by name (the module's entry point opens
/// them by the class names of its choice table), the host's own choice codes, and the form
/// variables by name.
class WindowRegistry {
public:
    static WindowRegistry& instance();

    /// Registers (or replaces) a window class under its name.
    void registerClass(const WindowClass& windowClass);
    const WindowClass* findClass(const QString& className) const;
    /// The names of every registered class, sorted.
    QStringList classNames() const;
    /// Registers (or replaces) a host window a choice code opens, and its class.
    void add(const QString& code, const WindowClass& windowClass, OpenMode mode,
             const QString& area = {});
    /// The host window of a choice code; the code is what comes before ";" and compares exactly.
    const WindowEntry* find(const QString& choice) const;
    const QList<WindowEntry>& entries() const { return m_entries; }
    /// A form variable by name (made on first use; references stay valid). The host's own
    /// windows use their class name.
    WindowVariable& variable(const QString& name);

private:
    QList<WindowEntry> m_entries;
    std::map<QString, WindowClass> m_classes;
    std::map<QString, WindowVariable> m_variables;
};

/// The window class of a code-table window made from its description.
WindowClass codeTableClass(const QString& className, const TableDescription& description);

} // namespace arv
