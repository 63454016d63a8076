#pragma once

#include "testcompany.h"

#include "host/kmessage.h"

namespace arv::test {

/// A company with the module installed (through the real upgrade), its host open and a
/// scripted prompter in place that has recorded nothing yet.
class ModuleCompanyTest : public CompanyTest {
protected:
    void SetUp() override;
    void TearDown() override;
    Db& db() { return m_host->db(); }

    std::unique_ptr<Host> m_host;
    ScriptedPrompter m_prompter;
};

} // namespace arv::test
