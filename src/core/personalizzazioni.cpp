/*
 * Loads customisation packages: for each folder in order, every *.so file is checked, loaded, and
 * its exported registration function called with the interface version. Any refusal is shown as a
 * warning naming the file and its reason, and loading goes on with the next file.
 * cartellePersonalizzazioni builds the folder list that caricaPersonalizzazioni takes, with the
 * installation folders first.
 */
#include "personalizzazioni.h"

#include "host/fileguard.h"
#include "host/kmessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace arv {

namespace {

using RegistraFn = int (*)(int);

void avvisa(const QString& file, const QString& motivo) {
    KMessage(QStringLiteral("Personalizzazione %1 non caricata: %2").arg(file, motivo),
             MsgType::Warning);
}

bool carica(const QFileInfo& info) {
    const QString path = info.absoluteFilePath();
    // The file is checked before load, so a library refused here never has its code mapped or run.
    if (const QString motivo = unsafeFileReason(info); !motivo.isEmpty()) {
        avvisa(path, motivo);
        return false;
    }
    QLibrary library(path);
    if (!library.load()) {
        avvisa(path, QStringLiteral("impossibile caricare la libreria (%1)")
                         .arg(library.errorString()));
        return false;
    }
    // The library stays loaded for the life of the process (QLibrary never unloads on
    // destruction): the classes it registered live in its code.
    const auto registra = reinterpret_cast<RegistraFn>(library.resolve(kSimboloPersonalizzazioni));
    if (!registra) {
        avvisa(path, QStringLiteral("manca la funzione %1 (%2)")
                         .arg(QLatin1String(kSimboloPersonalizzazioni), library.errorString()));
        return false;
    }
    // 0 is success; 1 is the reply to another interface version, as ARV_PERSONALIZZAZIONE returns
    // it; any other code is a failed registration.
    const int esito = registra(kApiPersonalizzazioni);
    if (esito == 1) {
        avvisa(path, QStringLiteral("è stata compilata per un'altra versione dell'interfaccia "
                                    "(questo programma usa la versione %1)")
                         .arg(kApiPersonalizzazioni));
        return false;
    }
    if (esito != 0) {
        avvisa(path, QStringLiteral("la registrazione delle classi è fallita (codice %1)")
                         .arg(esito));
        return false;
    }
    return true;
}

} // namespace

QStringList caricaPersonalizzazioni(const QStringList& folders) {
    QStringList caricati;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (folder.isEmpty() || !dir.exists())
            continue;
        // Hidden files are included too. Sorting by name makes the load order the same on every
        // start.
        const QFileInfoList files = dir.entryInfoList(
            {QStringLiteral("*.so")}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
        for (const QFileInfo& info : files) {
            if (carica(info))
                caricati << info.fileName();
        }
    }
    return caricati;
}

QStringList cartellePersonalizzazioni(const QString& companyFolder) {
    const QString bin = QCoreApplication::applicationDirPath();
    // Two folders relative to the executable come first; the company's folder is appended last, so
    // its packages register last.
    QStringList folders{QDir::cleanPath(bin + QStringLiteral("/../lib/arv/personalizzazioni")),
                        QDir::cleanPath(bin + QStringLiteral("/personalizzazioni"))};
    if (!companyFolder.isEmpty())
        folders << QDir::cleanPath(companyFolder + QStringLiteral("/personalizzazioni"));
    return folders;
}

} // namespace arv
