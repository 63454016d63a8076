#include "italiano.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace arv {

bool installaItaliano() {
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // qt_it is the catalogue that pulls in qtbase_it (and the other modules' texts) in turn.
    auto* qt = new QTranslator(app);
    if (!qt->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qt"),
                  QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}

} // namespace arv
