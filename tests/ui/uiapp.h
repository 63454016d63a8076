#pragma once

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace arv::test {

/// The application of a view test, made before any widget and never destroyed (widgets of the
/// test framework's statics may outlive it). Remembered settings (window places, the export
/// folder) go to a folder of the test, not the user's.
inline QApplication& uiApp() {
    static int argc = 1;
    static char name[] = "arv_ui_test";
    static char* argv[] = {name, nullptr};
    static QTemporaryDir settings;
    static QApplication* app = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QCoreApplication::setOrganizationName(QStringLiteral("arv-test"));
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace arv::test
