#include "host/kmessage.h"
#include "host/masters/demodata.h"
#include "host/masters/ui/masterwindows.h"
#include "host/window/codetablecontroller.h"
#include "host/window/documentcontroller.h"
#include "mastersfixture.h"

using namespace arv;
using arv::test::MastersTest;

namespace {

class MasterWindowsTest : public MastersTest {
protected:
    void SetUp() override {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        registerMasterWindows();
        setCurrentPrompter(&m_prompter);
    }
    void TearDown() override {
        setCurrentPrompter(nullptr);
        MastersTest::TearDown();
    }
    template <class C> std::unique_ptr<C> open(const QString& code) {
        const WindowEntry* e = WindowRegistry::instance().find(code);
        EXPECT_TRUE(e) << code.toStdString();
        std::unique_ptr<WindowController> w = e->windowClass.create();
        w->load();
        auto* typed = dynamic_cast<C*>(w.get());
        EXPECT_TRUE(typed) << code.toStdString();
        w.release();
        return std::unique_ptr<C>(typed);
    }
    QString shown() const { return m_prompter.texts().join(QLatin1Char('|')); }

    ScriptedPrompter m_prompter;
};

TEST_P(MasterWindowsTest, EveryWindowOpensUnderTheHostTablesMenuOnTheDemoData) {
    DemoOptions o;
    o.customers = 6;
    generaDatiDemo(m_host->db(), m_host->config(), o);
    for (const MasterWindow& mw : masterWindows()) {
        const WindowEntry* e = WindowRegistry::instance().find(mw.code);
        ASSERT_TRUE(e) << mw.code.toStdString();
        EXPECT_EQ(e->area, QStringLiteral("Tabelle host"));
        std::unique_ptr<WindowController> w = e->windowClass.create();
        ASSERT_NO_THROW(w->load()) << mw.code.toStdString();
        if (mw.rowsTable.isEmpty()) {
            EXPECT_EQ(w->rowCount(), store().count(mw.table)) << mw.code.toStdString();
        }
    }
    auto pay = open<DocumentController>(QStringLiteral("HOSTPAGAMENTI"));
    ASSERT_TRUE(pay->initForm(QStringLiteral("R36")));
    EXPECT_EQ(pay->rowCount(), 3);
    EXPECT_EQ(pay->value(QStringLiteral("FlTrattamIva")).toInt(), 1);
    EXPECT_EQ(pay->rowValue(2, QStringLiteral("Percentuale")).value<Decimal>(),
              Decimal::fromString(u"33.34"));
    EXPECT_TRUE(shown().isEmpty()) << shown().toStdString();
}

TEST_P(MasterWindowsTest, CodeTablesWriteThroughTheChecksOfTheirTable) {
    auto zones = open<CodeTableController>(QStringLiteral("HOSTZONE"));
    ASSERT_TRUE(zones->trigger(QStringLiteral("Nuovo")));
    zones->setText(QStringLiteral("IdZona"), QStringLiteral("NOV"));
    zones->setText(QStringLiteral("DsZona"), QStringLiteral("Nord-Ovest"));
    ASSERT_TRUE(zones->trigger(QStringLiteral("Salva"))) << shown().toStdString();
    EXPECT_EQ(store()
                  .find(QStringLiteral("Zone"), {QStringLiteral("NOV")})
                  ->text(QStringLiteral("DsZona")),
              QStringLiteral("Nord-Ovest"));

    auto customers = open<CodeTableController>(QStringLiteral("HOSTCLIENTI"));
    ASSERT_TRUE(customers->trigger(QStringLiteral("Nuovo")));
    customers->setText(QStringLiteral("IdContoTp"), QStringLiteral("CL"));
    customers->setText(QStringLiteral("IdConto"), QStringLiteral("000001"));
    customers->setText(QStringLiteral("PartitaIVA"), QStringLiteral("12345678901"));
    customers->setText(QStringLiteral("IdZona"), QStringLiteral("NOV"));
    EXPECT_FALSE(customers->trigger(QStringLiteral("Salva")));
    EXPECT_EQ(shown(), QStringLiteral("Partita IVA non valida: 12345678901"));
    EXPECT_EQ(customers->editState(), EditState::Insert);
    customers->setText(QStringLiteral("PartitaIVA"), QStringLiteral("12345678903"));
    ASSERT_TRUE(customers->trigger(QStringLiteral("Salva"))) << shown().toStdString();
    EXPECT_EQ(store().count(QStringLiteral("Clienti")), 1);

    m_prompter.clear();
    zones->load();
    ASSERT_TRUE(zones->initForm(QStringLiteral("NOV")));
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_FALSE(zones->trigger(QStringLiteral("Elimina")));
    EXPECT_TRUE(shown().endsWith(QStringLiteral("La zona NOV è assegnata a dei clienti")))
        << shown().toStdString();
    EXPECT_TRUE(store().exists(QStringLiteral("Zone"), {QStringLiteral("NOV")}));
}

TEST_P(MasterWindowsTest, HeadAndRowsWindowsNumberTheirRowsAndKeepTheHeadWhenAskedTo) {
    put(QStringLiteral("TipiMovimento"),
        {{QStringLiteral("IdTipoMovimento"), QStringLiteral("BO")},
         {QStringLiteral("FlTipoPagamento"), QStringLiteral("BO")}});
    auto pay = open<DocumentController>(QStringLiteral("HOSTPAGAMENTI"));
    ASSERT_TRUE(pay->trigger(QStringLiteral("Nuovo")));
    pay->setText(QStringLiteral("IdPagamento"), QStringLiteral("B36"));
    pay->setText(QStringLiteral("DsPagamento"), QStringLiteral("Bonifico 30/60"));
    pay->setText(QStringLiteral("IdTipoMovimento"), QStringLiteral("BO"));
    for (const char* days : {"30", "60"}) {
        ASSERT_TRUE(pay->trigger(QStringLiteral("AggiungiRiga")));
        pay->setRowText(QStringLiteral("Decorrenza"), QString::fromLatin1(days));
        pay->setRowText(QStringLiteral("Percentuale"), QStringLiteral("50"));
    }
    ASSERT_TRUE(pay->trigger(QStringLiteral("Salva"))) << shown().toStdString();
    const auto rates = store().select(QStringLiteral("PagamentiD"));
    ASSERT_EQ(rates.size(), 2);
    EXPECT_EQ(rates[1].integer(QStringLiteral("NumRata")), 2);
    EXPECT_EQ(rates[1].integer(QStringLiteral("Decorrenza")), 60);
    EXPECT_EQ(m_masters->payments().pagamento(QStringLiteral("B36"))->Rate.size(), 2);

    put(QStringLiteral("Clienti"),
        {{QStringLiteral("IdContoTp"), QStringLiteral("CL")},
         {QStringLiteral("IdConto"), QStringLiteral("000001")},
         {QStringLiteral("RagioneSociale"), QStringLiteral("Ottica Bruno")}});
    auto dest = open<DocumentController>(QStringLiteral("HOSTDESTINAZIONI"));
    ASSERT_TRUE(dest->initForm(QStringLiteral("CL;000001")));
    EXPECT_EQ(dest->text(QStringLiteral("RagioneSociale")), QStringLiteral("Ottica Bruno"));
    EXPECT_TRUE(dest->isReadOnly(QStringLiteral("RagioneSociale")));
    ASSERT_TRUE(dest->trigger(QStringLiteral("AggiungiRiga")));
    dest->setRowText(QStringLiteral("DatiAggiuntivi"), QStringLiteral("Magazzino"));
    dest->setRowText(QStringLiteral("EMail"), QStringLiteral("magazzino@ottica.example"));
    ASSERT_TRUE(dest->trigger(QStringLiteral("Salva"))) << shown().toStdString();
    EXPECT_TRUE(store().exists(QStringLiteral("Destinazioni"),
                               {QStringLiteral("CL"), QStringLiteral("000001"), 1}));
    EXPECT_EQ(store()
                  .find(QStringLiteral("Clienti"), {QStringLiteral("CL"), QStringLiteral("000001")})
                  ->text(QStringLiteral("RagioneSociale")),
              QStringLiteral("Ottica Bruno"));
    // A customer is created in its own window, not from its destinations.
    ASSERT_TRUE(dest->trigger(QStringLiteral("Nuovo")));
    dest->setText(QStringLiteral("IdContoTp"), QStringLiteral("CL"));
    dest->setText(QStringLiteral("IdConto"), QStringLiteral("000002"));
    EXPECT_FALSE(dest->trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(
        shown().endsWith(QStringLiteral("Il record di testata si inserisce dalla sua anagrafica")));
    EXPECT_FALSE(store().exists(QStringLiteral("Clienti"),
                                {QStringLiteral("CL"), QStringLiteral("000002")}));
}

ARV_INSTANTIATE_BACKENDS(MasterWindowsTest);

} // namespace
