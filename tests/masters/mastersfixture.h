#pragma once

#include "host/masters/masters.h"
#include "support/testcompany.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace arv {
/// Decimals in failure messages as numbers.
inline void PrintTo(const Decimal& d, std::ostream* os) {
    *os << d.toString().toStdString();
}
} // namespace arv

namespace arv::test {

/// A company with its host open and the master services on it.
class MastersTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        m_host = m_company->openHost();
        m_masters = std::make_unique<Masters>(*m_host);
    }
    void TearDown() override {
        m_masters.reset();
        m_host.reset();
        CompanyTest::TearDown();
    }

    MasterStore& store() { return m_masters->store(); }

    /// Inserts a row given as column/value pairs; returns the counter of identity tables.
    int put(const QString& table, std::initializer_list<std::pair<QString, QVariant>> values) {
        MasterRecord r(table);
        for (const auto& [column, value] : values)
            r.set(column, value);
        return store().insert(r);
    }

    std::unique_ptr<Host> m_host;
    std::unique_ptr<Masters> m_masters;
};

inline QVariant dec(const char* text) {
    return QVariant::fromValue(Decimal::fromString(QString::fromLatin1(text)));
}

} // namespace arv::test
