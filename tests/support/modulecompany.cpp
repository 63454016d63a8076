/*
 * Opens a host on the base fixture's company, installs the scripted prompter and runs the real
 * database upgrade, then empties the prompter; TearDown undoes this in reverse order.
 */
#include "modulecompany.h"

#include "core/dbupdate.h"

namespace arv::test {

void ModuleCompanyTest::SetUp() {
    CompanyTest::SetUp();
    if (IsSkipped())
        return;
    m_host = m_company->openHost();
    setCurrentPrompter(&m_prompter);
    TFVeskDMDBUpdate::forgetDone();
    TFVeskDMDBUpdate::ensureUpToDate(*m_host);
    m_prompter.clear();
}

void ModuleCompanyTest::TearDown() {
    setCurrentPrompter(nullptr);
    m_host.reset();
    CompanyTest::TearDown();
}

} // namespace arv::test
