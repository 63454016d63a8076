#pragma once

#include <QGuiApplication>

namespace arv::test {

/// Prints lay text out with fonts, which needs the GUI application (offscreen in the tests).
inline void ensureGuiApp() {
    if (QGuiApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "arv_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);
}

} // namespace arv::test
