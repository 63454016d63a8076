#pragma once

#include "host/host.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace arv::test {

enum class Backend { Sqlite, Postgres };

/// Both databases. PostgreSQL tests run on the server ARV_TEST_PG names
/// ("postgresql://postgres@127.0.0.1:54329/postgres") and are skipped when it names none.
std::vector<Backend> backends();
std::string backendName(const ::testing::TestParamInfo<Backend>& info);
/// Test names show the backend, not its bytes.
void PrintTo(Backend backend, std::ostream* os);

/// A fresh company for one test: a temporary folder and a database of its own (a new
/// PostgreSQL database on the test server, dropped at the end), built through the real
/// company creation.
class TestCompany {
public:
    explicit TestCompany(Backend backend);
    ~TestCompany();

    const Company& company() const { return m_company; }
    const QString& folder() const { return m_folder; }
    /// The database as vesk's --db takes it (empty for SQLite: the folder's own file).
    QString databaseArgument() const;
    std::unique_ptr<Host> openHost(int userId = 1) const;
    std::unique_ptr<Db> connect() const { return m_company.connect(); }
    Backend backend() const { return m_backend; }

private:
    Backend m_backend;
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_pgDatabase;
    Company m_company;
};

/// A test run on every backend, with a company ready in SetUp.
class CompanyTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TestCompany> m_company;
};

#define ARV_INSTANTIATE_BACKENDS(Suite)                                                        \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::ValuesIn(::arv::test::backends()),          \
                             ::arv::test::backendName)

} // namespace arv::test
