#pragma once

#include <QString>
#include <QStringList>

#include <QtGlobal>

namespace arv {

/// The version of the interface between the program and a customisation package. A package
/// built for another version refuses to register.
inline constexpr int kApiPersonalizzazioni = 1;
/// The C function every customisation package exports (see ARV_PERSONALIZZAZIONE).
inline constexpr char kSimboloPersonalizzazioni[] = "arv_registra_personalizzazione";

/// Loads every shared library (*.so, in name order) of the folders, in the order given, and
/// calls its registration function; later packages replace what earlier ones registered. A
/// library that is unsafe, fails to load, lacks the function or refuses is reported with a
/// warning and the others go on. Missing folders are skipped. Returns the file names loaded.
QStringList caricaPersonalizzazioni(const QStringList& folders);

/// The folders customisation packages are loaded from, installation first, then the company
/// (`companyFolder` empty: the installation's only).
QStringList cartellePersonalizzazioni(const QString& companyFolder);

} // namespace arv

/// Defines a package's registration function; the body that follows registers its classes:
///
///     ARV_PERSONALIZZAZIONE {
///         arv::XRegisterDMClass<arv::TDMIVESKSCE, MiaScelta>(QStringLiteral("TDMIVESKSCE"));
///     }
///
/// The function answers 1 to another interface version and 2 when the body throws, so no
/// exception crosses the C boundary.
#define ARV_PERSONALIZZAZIONE                                                                  \
    static void arvRegistraClassi();                                                           \
    extern "C" Q_DECL_EXPORT int arv_registra_personalizzazione(int apiVersion) {              \
        if (apiVersion != ::arv::kApiPersonalizzazioni)                                        \
            return 1;                                                                          \
        try {                                                                                  \
            arvRegistraClassi();                                                               \
        } catch (...) {                                                                        \
            return 2;                                                                          \
        }                                                                                      \
        return 0;                                                                              \
    }                                                                                          \
    static void arvRegistraClassi()
