#pragma once

#include "tabledescription.h"

#include <QString>

namespace arv {

/// Menu codes of the host's own windows.
inline QString hostUsersCode() {
    return QStringLiteral("HOSTUTENTI");
}
inline QString hostConfigCode() {
    return QStringLiteral("HOSTCONFIG");
}
inline QString hostConfigCheckCode() {
    return QStringLiteral("HOSTVERIFICA");
}

/// The users' code table (Utenti).
TableDescription usersDescription();

/// Registers the host's own windows (users, configuration editor, configuration check) in the
/// window registry, under the menu area "Servizi". Running it again changes nothing.
void registerHostWindows();

} // namespace arv
