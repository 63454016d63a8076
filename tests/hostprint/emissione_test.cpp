// An invoice leaves the firm on paper, as a PDF or by mail: from then on it is issued.

#include "guiapp.h"
#include "host/host.h"
#include "host/mail/messaggioemail.h"
#include "host/masters/demodata.h"
#include "host/print/documentivendita.h"
#include "host/print/inviofatture.h"
#include "host/print/report.h"
#include "host/sales/registroiva.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "support/testcompany.h"

#include <QTemporaryDir>

using namespace arv;
using arv::test::CompanyTest;

namespace {

// The fixture opens a host on the test company's backend and fills it with demo data for four
// customers in 2026. It then marks every invoice as not yet issued and keeps the first four
// invoice keys.
class EmissioneTest : public CompanyTest {
protected:
    void SetUp() override {
        test::ensureGuiApp();
        CompanyTest::SetUp();
        // If the base set-up skipped this backend, the rest of the set-up is left out.
        if (IsSkipped())
            return;
        m_host = m_company->openHost();
        DemoOptions o;
        o.customers = 4;
        o.year = 2026;
        generaDatiDemo(m_host->db(), m_host->config(), o);
        // Every demo invoice is still open, so that each one shows what issued it.
        SqlQuery(m_host->db(), QStringLiteral("UPDATE FattureCliTeste SET FlStampa = 0")).exec();
        // The keys come in ascending order, so the same four invoices are picked on each run. The
        // loop stops at four even when the demo made more.
        SqlQuery q(m_host->db(), QStringLiteral("SELECT KFattCliT FROM FattureCliTeste "
                                                "ORDER BY KFattCliT"));
        q.exec();
        while (q.next() && m_fatture.size() < 4)
            m_fatture << q.integer(QStringLiteral("KFattCliT"));
    }
    void TearDown() override {
        // The handler set in the test captures a counter local to the test by reference. Clearing
        // it here keeps a later preview from touching a dead variable. The host is released before
        // the base tear-down runs.
        setPreviewHandler(nullptr);
        m_host.reset();
        CompanyTest::TearDown();
    }
    // Returns FlStampa for invoice k, or -1 when no row has that key. This way a missing invoice
    // never passes as an unissued one (0).
    int stampato(int k) {
        SqlQuery q(m_host->db(), QStringLiteral("SELECT FlStampa FROM FattureCliTeste WHERE "
                                                "KFattCliT = :k"));
        q.bind(QStringLiteral(":k"), k).exec();
        return q.next() ? q.integer(QStringLiteral("FlStampa")) : -1;
    }

    std::unique_ptr<Host> m_host;
    QList<int> m_fatture;
    QTemporaryDir m_dir;
};

TEST_P(EmissioneTest, PrintPdfAndMailIssueAnInvoiceThePreviewDoesNot) {
    ASSERT_EQ(m_fatture.size(), 4);
    int anteprime = 0;
    // Each preview hands its rendered report here, so the counter tells how many previews were
    // shown.
    setPreviewHandler([&](const RenderedReport&) { ++anteprime; });
    const QString pdf = m_dir.filePath(QStringLiteral("f.pdf"));
    stampaDocumentoVendita(*m_host, TipoDocumentoVendita::Fattura, m_fatture[0],
                           PrintTarget::preview());
    EXPECT_EQ(anteprime, 1);
    // A preview was shown, yet the invoice stays unissued.
    EXPECT_EQ(stampato(m_fatture[0]), 0);

    stampaDocumentoVendita(*m_host, TipoDocumentoVendita::Fattura, m_fatture[1],
                           PrintTarget::pdf(pdf));
    EXPECT_EQ(stampato(m_fatture[1]), 1);
    // A reprint changes nothing.
    stampaDocumentoVendita(*m_host, TipoDocumentoVendita::Fattura, m_fatture[1],
                           PrintTarget::pdf(pdf));
    EXPECT_EQ(stampato(m_fatture[1]), 1);

    // Mail: only a message the server took issues its invoice.
    SqlQuery(m_host->db(), QStringLiteral("UPDATE Clienti SET EMail = 'a@b.example'")).exec();
    // The update just above gives every customer an address, so the mail path has a recipient.
    // invia stands in for the sending, and returning true means the server took the message.
    InvioFattureEmail invio;
    invio.invia = [](const MessaggioEmail&, QString*) { return true; };
    QString errori;
    // The returned list holds what was sent: one entry here. Any collected errors are printed when
    // this fails.
    EXPECT_EQ(inviaFattureEmail(*m_host, {m_fatture[2]}, invio, &errori).size(), 1)
        << errori.toStdString();
    EXPECT_EQ(stampato(m_fatture[2]), 1);
    // This sender refuses with a reason and returns false, so the invoice must stay at 0.
    invio.invia = [](const MessaggioEmail&, QString* why) {
        *why = QStringLiteral("550 rifiutato");
        return false;
    };
    EXPECT_TRUE(inviaFattureEmail(*m_host, {m_fatture[3]}, invio, &errori).isEmpty());
    EXPECT_EQ(stampato(m_fatture[3]), 0);

    // The export marks through the same call; an unknown invoice is named.
    segnaFatturaEmessa(m_host->db(), m_fatture[3]);
    EXPECT_EQ(stampato(m_fatture[3]), 1);
    // An invoice key with no row raises UserError rather than passing silently.
    EXPECT_THROW(segnaFatturaEmessa(m_host->db(), 999999), UserError);
}

// Runs every test of the fixture once for each database backend.
ARV_INSTANTIATE_BACKENDS(EmissioneTest);

} // namespace
