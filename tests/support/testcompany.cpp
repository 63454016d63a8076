/*
 * Builds one throwaway company per test, on SQLite or PostgreSQL, and runs gtest parameterised
 * fixtures over both. TestCompany creates its company in a temporary folder; for PostgreSQL it
 * also creates a uniquely named database on the server that ARV_TEST_PG names, and its destructor
 * drops that database. CompanyTest skips PostgreSQL runs when the variable is empty. Otherwise it
 * builds the company in SetUp and destroys it in TearDown.
 */
#include "testcompany.h"

#include "platform/error.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <atomic>

namespace arv::test {

namespace {

// Counts the PostgreSQL databases this process makes, so two companies in one run never share a
// name.
std::atomic<int> g_counter{0};

QString pgServer() {
    return qEnvironmentVariable("ARV_TEST_PG");
}

// Both backends go through Company::create with the same code and name. PostgreSQL also passes the
// server's location, with its database replaced by the per-test one.
Company makeCompany(Backend backend, const QString& folder, const QString& pgDatabase) {
    if (backend == Backend::Sqlite)
        return Company::create(folder, QStringLiteral("TEST"), QStringLiteral("Ditta di prova"));
    const DbLocation server = DbLocation::parse(pgServer());
    return Company::create(folder, QStringLiteral("TEST"), QStringLiteral("Ditta di prova"),
                           server.withDatabase(pgDatabase).display());
}

} // namespace

std::vector<Backend> backends() {
    return {Backend::Sqlite, Backend::Postgres};
}

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

void PrintTo(Backend backend, std::ostream* os) {
    *os << (backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

// The initialisers depend on the header's member order: m_dir exists before m_folder takes a path
// inside it, and m_pgDatabase is set before makeCompany reads it.
TestCompany::TestCompany(Backend backend)
    : m_backend(backend), m_folder(m_dir.filePath(QStringLiteral("ditta"))),
      // The server outlives test runs and a killed test leaves its database behind; process
      // ids come round again, so the name also takes a random part.
      m_pgDatabase(backend == Backend::Postgres
                       ? QStringLiteral("arv_t_%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++g_counter)
                             .arg(QRandomGenerator::global()->generate(), 8, 16,
                                  QLatin1Char('0'))
                       : QString()),
      m_company(makeCompany(backend, m_folder, m_pgDatabase)) {}

TestCompany::~TestCompany() {
    if (m_backend != Backend::Postgres)
        return;
    try {
        auto admin = Db::open(DbLocation::parse(pgServer()));
        // WITH (FORCE) drops the database even while connections to it are still open.
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase));
    } catch (const Error& e) {
        // A failed drop becomes a test failure instead of an exception, because a destructor must
        // not let one escape.
        ADD_FAILURE() << "drop of the test database failed: " << e.text().toStdString();
    }
}

QString TestCompany::databaseArgument() const {
    return m_backend == Backend::Postgres ? m_company.location().display() : QString();
}

std::unique_ptr<Host> TestCompany::openHost(int userId) const {
    return Host::open(m_company, userId);
}

void CompanyTest::SetUp() {
    if (GetParam() == Backend::Postgres && pgServer().isEmpty())
        GTEST_SKIP() << "ARV_TEST_PG names no PostgreSQL server (scripts/test.sh starts one)";
    m_company = std::make_unique<TestCompany>(GetParam());
}

void CompanyTest::TearDown() {
    m_company.reset();
}

} // namespace arv::test
