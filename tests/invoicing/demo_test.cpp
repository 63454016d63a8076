// The demo's contracts are what the contract window would have written.

#include "contracts/contrattirepository.h"
#include "contracts/conversionevaluta.h"
#include "contracts/democontratti.h"
#include "contracts/ui/finestracontratti.h"
#include "core/configurazione.h"
#include "host/configstore.h"
#include "host/masters/demodata.h"
#include "host/masters/masters.h"
#include "invoicing/demofatturazione.h"
#include "platform/sqlquery.h"
#include "support/modulecompany.h"

using namespace arv;

namespace {

// Seeds demo masters for four customers in the user's working year. From the host it then builds
// the masters, a currency conversion and the amount parameters that the demo generators and the
// contract window share.
class DemoContrattiTest : public arv::test::ModuleCompanyTest {
protected:
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        // When the base fixture skipped the test, nothing else is built and the members stay
        // empty.
        if (IsSkipped())
            return;
        // The module configuration is a global: it is saved here and restored in TearDown, so
        // changes made by a test do not reach the next one.
        m_cfg = VESK_CfgModulo;
        DemoOptions o;
        o.customers = 4;
        o.year = m_host->user().DataLavoro.year();
        generaDatiDemo(db(), m_host->config(), o);
        m_masters = std::make_unique<Masters>(*m_host);
        m_conversione = std::make_unique<ConversioneValutaHost>(m_masters->currencies());
        m_p = ParametriImporti::daHost(*m_host, m_conversione.get());
        m_anno = o.year;
    }
    void TearDown() override {
        VESK_CfgModulo = m_cfg;
        // The conversion is released before the masters, because it was built from their
        // currencies.
        m_conversione.reset();
        m_masters.reset();
        ModuleCompanyTest::TearDown();
    }

    // Keys of every contract head in ascending order, so a loop over them visits each contract
    // once.
    QList<int> contratti() {
        SqlQuery q(db(), QStringLiteral("SELECT KContrattiT FROM PAST_ContrattiT ORDER BY KContrattiT"));
        q.exec();
        QList<int> out;
        while (q.next())
            out << q.integer(QStringLiteral("KContrattiT"));
        return out;
    }

    /// Every stored amount of every row of a contract, by row.
    QStringList importi(int k) {
        // Each row becomes its key followed by eleven stored amounts, joined with '|'. Two lists
        // are then equal only if every amount of every row matches exactly as text.
        QStringList out;
        for (const ContrattiR& r : ContrattiRepository(db()).righe(k)) {
            QStringList v{QString::number(r.KContrattiR)};
            for (const Decimal& d :
                 {r.Quantita, r.Prezzo, r.ImportoLordo, r.ImportoNetto, r.ImportoNN,
                  r.ControValoreL, r.ControValoreN, r.ControValoreNN, r.ControValoreLFat,
                  r.ControValoreNFat, r.ControValoreNNFat})
                v << d.toString();
            out << v.join(QLatin1Char('|'));
        }
        return out;
    }

    TRVESK_ConfigurazioneModulo m_cfg;
    std::unique_ptr<Masters> m_masters;
    std::unique_ptr<ConversioneValutaHost> m_conversione;
    ParametriImporti m_p;
    int m_anno = 0;
};

TEST_P(DemoContrattiTest, AMonthlyFeeIsTheYearSplitInTwelveAndBillsItsMonth) {
    // With four customers, 48 rows are created: twelve monthly rows for each customer's fee.
    ASSERT_EQ(creaCanoniDemo(db(), m_host->config(), m_anno, 4, m_p), 48);
    // The fourth customer's fee: 40 + 4 x 37 = 188 a month.
    SqlQuery q(db(), QStringLiteral(
                         "SELECT R.Mese, R.Prezzo, R.ControValoreNNFat, R.NrRataFrazionata, "
                         "R.IdUm, R.IdContoRicavoTp, R.IdContoRicavo FROM PAST_ContrattiR R "
                         "JOIN PAST_ContrattiT T ON T.KContrattiT = R.KContrattiT "
                         "WHERE T.IdContratto = '4' AND T.Serie = 3 ORDER BY R.Mese"));
    q.exec();
    // mese counts the rows in month order. Each row must carry that month both as Mese and as
    // instalment number, and there must be exactly twelve.
    int mese = 0;
    while (q.next()) {
        ++mese;
        EXPECT_EQ(q.integer(QStringLiteral("Mese")), mese);
        EXPECT_EQ(q.integer(QStringLiteral("NrRataFrazionata")), mese);
        EXPECT_EQ(q.decimal(QStringLiteral("Prezzo")), Decimal(188));
        EXPECT_EQ(q.decimal(QStringLiteral("ControValoreNNFat")), Decimal(188)) << mese;
        EXPECT_EQ(q.text(QStringLiteral("IdUm")), QStringLiteral("NR"));
        EXPECT_EQ(q.text(QStringLiteral("IdContoRicavoTp")), QStringLiteral("SC"));
        EXPECT_EQ(q.text(QStringLiteral("IdContoRicavo")), QStringLiteral("58010003"));
    }
    EXPECT_EQ(mese, 12);
    // Numbered in their series as the window numbers, and the window goes on numbering.
    EXPECT_EQ(ContrattiRepository(db()).ultimoNumero(m_anno, 3), QStringLiteral("4"));
    EXPECT_EQ(m_host->config().read(QStringLiteral("VESK"), QStringLiteral("01"),
                                    QStringLiteral("FlContratti")),
              QStringLiteral("1"));
    // Run again: the customers keep the fee they have.
    EXPECT_EQ(creaCanoniDemo(db(), m_host->config(), m_anno, 4, m_p), 0);
}

TEST_P(DemoContrattiTest, EveryDemoContractEditedAndSavedInTheWindowKeepsItsAmounts) {
    // Sixteen contracts in all: the four fee contracts plus twelve from the first generator.
    creaContrattiDemo(db(), 42, 12, m_p);
    creaCanoniDemo(db(), m_host->config(), m_anno, 4, m_p);
    const QList<int> chiavi = contratti();
    ASSERT_EQ(chiavi.size(), 16);
    for (int k : chiavi) {
        const QStringList prima = importi(k);
        TFVeskViewContratti w;
        w.setCode(QStringLiteral("VESK0002F"));
        w.load();
        // InitForm opens the window on contract k before "Modifica" puts it into editing.
        ASSERT_TRUE(w.followUp(QStringLiteral("InitForm"), {k}));
        ASSERT_TRUE(w.trigger(QStringLiteral("Modifica"))) << k;
        // Each row is retyped as a clerk would: its amounts are computed again, and the save
        // computes them once more.
        for (int i = 0; i < w.rowCount(); ++i) {
            w.selectRow(i);
            // Writing each quantity back unchanged makes the window recompute the row's amounts as
            // a clerk's edit would.
            w.setRowValue(QStringLiteral("Quantita"), w.rowValue(i, QStringLiteral("Quantita")));
        }
        // Prompts are cleared per contract, so a failed save reports only its own messages.
        m_prompter.clear();
        ASSERT_TRUE(w.trigger(QStringLiteral("Salva")))
            << k << " " << m_prompter.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(importi(k), prima) << "contract " << k;
    }
}

ARV_INSTANTIATE_BACKENDS(DemoContrattiTest);

} // namespace
