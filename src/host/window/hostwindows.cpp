/*
 * Describes the Utenti code table and registers it as one of the host's own windows, along with
 * the configuration editor and the configuration check. usersDescription sets four columns, the
 * search columns and the rules run on validation, write and delete. The write rule reads the
 * logged-in user only when a host is current, so the description also works without one.
 * registerHostWindows adds each window under its menu code and the area "Servizi"; the last two
 * are built by factories.
 */
#include "hostwindows.h"

#include "configcheck.h"
#include "configeditor.h"
#include "host/host.h"
#include "host/users.h"
#include "platform/error.h"
#include "windowregistry.h"

namespace arv {

TableDescription usersDescription() {
    TableDescription d;
    d.table = QStringLiteral("Utenti");
    d.caption = QStringLiteral("Utenti");
    // KeyGen::Next gives a blank IdUtente the highest code plus one on save. FlAttivo makes new
    // users start active.
    d.fields = {
        FieldDef{.name = QStringLiteral("IdUtente"),
                 .caption = QStringLiteral("Codice"),
                 .type = FieldType::Integer,
                 .key = true,
                 .keyGen = KeyGen::Next,
                 .width = 8},
        FieldDef{.name = QStringLiteral("DsUtente"),
                 .caption = QStringLiteral("Nome"),
                 .length = 80,
                 .required = true,
                 .width = 34},
        FieldDef{.name = QStringLiteral("Email"),
                 .caption = QStringLiteral("E-mail"),
                 .length = 120,
                 .width = 34},
        FieldDef{.name = QStringLiteral("FlAttivo"),
                 .caption = QStringLiteral("Attivo"),
                 .type = FieldType::Flag,
                 .defaultValue = 1},
    };
    d.searchColumns = {QStringLiteral("DsUtente"), QStringLiteral("Email")};
    d.duplicateMessage = QStringLiteral("Il codice utente %1 è già usato");
    d.lockName = QStringLiteral("Utenti");
    d.validations = {[](const QVariantMap& r) {
        const QVariant id = r.value(QStringLiteral("IdUtente"));
        // A blank code takes the next free number on save, so it passes the check as 1.
        UserRepository::validate(User{id.isNull() ? 1 : id.toInt(),
                                      r.value(QStringLiteral("DsUtente")).toString(),
                                      r.value(QStringLiteral("Email")).toString(),
                                      r.value(QStringLiteral("FlAttivo")).toInt() != 0});
    }};
    d.writeRules = {[](Db&, const QVariantMap& r) {
        // Refuses to save the logged-in user as inactive. hasCurrent is tested first, so gUtente
        // is never read without a host. Example: logged in as 3, saving IdUtente 3 with FlAttivo 0
        // throws.
        if (Host::hasCurrent() && r.value(QStringLiteral("FlAttivo")).toInt() == 0 &&
            r.value(QStringLiteral("IdUtente")).toInt() == gUtente().IdUtente)
            throw UserError(QStringLiteral("Impossibile disattivare l'utente collegato"));
    }};
    d.deleteRules = {[](Db& db, const QVariantMap& r) {
        if (Host::hasCurrent() && r.value(QStringLiteral("IdUtente")).toInt() == gUtente().IdUtente)
            throw UserError(QStringLiteral("Impossibile eliminare l'utente collegato"));
        // Counts the users through the same Db the delete runs on. With only one user left,
        // deleting it is refused even when no host is current.
        if (UserRepository(db).list().size() <= 1)
            throw UserError(QStringLiteral("Impossibile eliminare l'unico utente della ditta"));
    }};
    return d;
}

void registerHostWindows() {
    WindowRegistry& r = WindowRegistry::instance();
    const QString area = QStringLiteral("Servizi");
    r.add(hostUsersCode(), codeTableClass(QStringLiteral("TFHostViewUtenti"), usersDescription()),
          OpenMode::Table, area);
    r.add(hostConfigCode(),
          WindowClass{QStringLiteral("TFHostViewConfigurazione"), QStringLiteral("Configurazione"),
                      [] {
                          // The explicit conversion makes the lambda's deduced return type
                          // unique_ptr<WindowController>, not a pointer to the derived controller.
                          return std::unique_ptr<WindowController>(
                              std::make_unique<ConfigEditorController>());
                      }},
          OpenMode::Table, area);
    // The check opens in Document mode; the other two windows open in Table mode.
    r.add(hostConfigCheckCode(),
          WindowClass{QStringLiteral("TFHostVerificaConfigurazione"),
                      QStringLiteral("Verifica configurazione"),
                      [] {
                          return std::unique_ptr<WindowController>(
                              std::make_unique<ConfigCheckController>());
                      }},
          OpenMode::Document, area);
}

} // namespace arv
