#pragma once

#include "classregistry.h"
#include "company.h"
#include "configstore.h"
#include "hostsettings.h"
#include "reservations.h"
#include "secretbox.h"
#include "users.h"

#include <QDate>

#include <memory>

namespace arv {

/// The logged-in user and the working date (the current day for every operation).
struct CurrentUser {
    int IdUtente = 0;
    QString DsUtente;
    QString Email;
    QDate DataLavoro;
};

/// The host as the module sees it: the open company with its database connection, the user,
/// the configuration store, reservations and settings. One is current in the process.
class Host {
public:
    /// Opens the company's database, brings the host tables up to date and logs `userId` in
    /// with `workingDate` (today when invalid). Throws UserError for an unknown user or a
    /// database that holds no company (left untouched). A read-only company opens without
    /// upgrade and without a session, and only when its host tables are up to date.
    static std::unique_ptr<Host> open(const Company& company, int userId,
                                      const QDate& workingDate = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    /// The host opened last and still open; throws Error when none is.
    static Host& current();
    static bool hasCurrent();

    const Company& company() const { return m_company; }
    Db& db() { return *m_db; }
    ConfigStore& config() { return *m_config; }
    /// The session's reservations; throws UserError on a read-only company, which has none.
    Reservations& reservations();
    HostSettings settings() const { return HostSettings(*m_config); }
    ClassRegistry& registry() { return ClassRegistry::instance(); }

    const CurrentUser& user() const { return m_user; }
    void setWorkingDate(const QDate& date);

private:
    Host(const Company& company, std::unique_ptr<Db> db);

    Company m_company;
    std::unique_ptr<Db> m_db;
    std::unique_ptr<SecretBox> m_secrets;
    std::unique_ptr<ConfigStore> m_config;
    std::unique_ptr<Reservations> m_reservations;
    CurrentUser m_user;
};

/// The refusal of a change to a read-only company ("Ditta in sola lettura").
QString readOnlyText(const Company& company);
/// The logged-in user of the current host.
const CurrentUser& gUtente();
/// A value of the current host's configuration store; empty when absent.
QString LeggiConfigVar(const QString& module, const QString& section, const QString& key);
/// Reserves a record for the current user's session.
bool Prenota(const QString& lockName, const QString& menuCode, const QVariant& key);
void Rilascia(const QString& lockName, const QString& menuCode, const QVariant& key);

} // namespace arv
