/*
 * Opens a company as the process's current host and routes the module's global helpers to it.
 * Host::open connects, upgrades or checks the host schema, logs the user in, loads the secret key
 * and the configuration, starts the reservation session on a writable company, and only then
 * records the host in g_current. The free functions all go through Host::current() and so throw
 * Error while no host is open.
 */
#include "host.h"

#include "hostschema.h"

#include "platform/error.h"

namespace arv {

namespace {
// Set by open() and cleared only by the destructor of that same host; it does not own the host.
Host* g_current = nullptr;
}

Host::Host(const Company& company, std::unique_ptr<Db> db)
    : m_company(company), m_db(std::move(db)) {}

std::unique_ptr<Host> Host::open(const Company& company, int userId, const QDate& workingDate) {
    std::unique_ptr<Host> host(new Host(company, company.connectChecked()));
    if (!company.readOnly()) {
        HostSchema::upgrade(host->db());
    } else if (!HostSchema::upToDate(host->db())) {
        throw UserError(QStringLiteral("%1: il database va prima aggiornato da un programma che "
                                       "può scriverlo")
                            .arg(readOnlyText(company)));
    }
    const auto user = UserRepository(host->db()).find(userId);
    if (!user)
        throw UserError(QStringLiteral("Utente %1 inesistente nella ditta %2")
                            .arg(userId)
                            .arg(company.code()));
    if (!user->FlAttivo)
        throw UserError(QStringLiteral("L'utente %1 non è attivo").arg(user->DsUtente));
    host->m_user = CurrentUser{user->IdUtente, user->DsUtente, user->Email,
                               workingDate.isValid() ? workingDate : QDate::currentDate()};
    // A missing or damaged key fails the operations on secrets only, each with its reason.
    QString keyProblem;
    try {
        host->m_secrets = std::make_unique<SecretBox>(company.secretKeyFile());
    } catch (const Error& e) {
        keyProblem = e.text();
    }
    // m_secrets is null here when the key failed to load, and the store receives the reason
    // instead.
    host->m_config = std::make_unique<ConfigStore>(host->db(), host->m_secrets.get(), keyProblem);
    // The session and its heartbeat start here, so every program (arv, vesk, batch runs) has
    // them; a read-only company has no session: nothing can be reserved in it.
    if (!company.readOnly())
        host->m_reservations = std::make_unique<Reservations>(host->db(), userId);
    // Recorded only after every step that can throw, so a failed open leaves the previous current
    // host, if any, in place.
    g_current = host.get();
    return host;
}

Host::~Host() {
    // Only this host's own registration is cleared; a host opened later keeps its place as
    // current.
    if (g_current == this)
        g_current = nullptr;
    m_reservations.reset(); // ends the session before the connection closes
}

Reservations& Host::reservations() {
    // Null only on a read-only company, since open() creates it on every writable one.
    if (!m_reservations)
        throw UserError(readOnlyText(m_company));
    return *m_reservations;
}

QString readOnlyText(const Company& company) {
    return QStringLiteral("Ditta in sola lettura (%1)").arg(company.folder());
}

Host& Host::current() {
    if (!g_current)
        throw Error(QStringLiteral("Nessuna ditta aperta"));
    return *g_current;
}

bool Host::hasCurrent() {
    return g_current != nullptr;
}

void Host::setWorkingDate(const QDate& date) {
    // An invalid date is refused and the previous working date is kept.
    if (!date.isValid())
        throw UserError(QStringLiteral("Data di lavoro non valida"));
    m_user.DataLavoro = date;
}

const CurrentUser& gUtente() {
    return Host::current().user();
}

QString LeggiConfigVar(const QString& module, const QString& section, const QString& key) {
    return Host::current().config().read(module, section, key);
}

// Throws UserError through reservations() when the current company is read-only, and Error when no
// host is open.
bool Prenota(const QString& lockName, const QString& menuCode, const QVariant& key) {
    return Host::current().reservations().Prenota(lockName, menuCode, key);
}

void Rilascia(const QString& lockName, const QString& menuCode, const QVariant& key) {
    Host::current().reservations().Rilascia(lockName, menuCode, key);
}

} // namespace arv
