#pragma once

#include "contracts/contrattirecords.h"
#include "contracts/ui/finestracontratti.h"
#include "core/configurazione.h"
#include "host/masters/demodata.h"
#include "platform/sqlquery.h"
#include "support/modulecompany.h"

namespace arv::test {

inline Decimal D(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

/// A company with the module and three demo customers and their articles, for the contract
/// window's tests: the customers' codes, the first article, the working date, and a contract
/// head of the working year. The module's configuration and the window's dialog hooks are put
/// back after each test.
class ContrattiTest : public ModuleCompanyTest {
protected:
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        if (IsSkipped())
            return;
        m_cfg = VESK_CfgModulo;
        DemoOptions o;
        o.customers = 3;
        generaDatiDemo(db(), m_host->config(), o);
        SqlQuery c(db(), QStringLiteral("SELECT IdConto FROM Clienti WHERE IdContoTp = 'CL' "
                                        "ORDER BY IdConto"));
        c.exec();
        while (c.next())
            m_clienti << c.text(QStringLiteral("IdConto"));
        ASSERT_GE(m_clienti.size(), 2);
        m_cliente = m_clienti.first();
        SqlQuery a(db(), QStringLiteral("SELECT IdProdotto FROM Articoli ORDER BY IdProdotto"));
        a.exec();
        ASSERT_TRUE(a.next());
        m_articolo = a.text(QStringLiteral("IdProdotto"));
        m_oggi = m_host->user().DataLavoro;
    }
    void TearDown() override {
        VESK_CfgModulo = m_cfg;
        TFVeskViewContratti::mostraDialogo() = nullptr;
        TFVeskViewContratti::mostraAggiornamentoRate() = nullptr;
        ModuleCompanyTest::TearDown();
    }

    /// A contract head from 1 January of `anno` (the working year when 0) lasting `mesi` months.
    ContrattiT testa(const QString& numero, const QString& cliente, int anno = 0, int mesi = 12) {
        ContrattiT t;
        t.Anno = anno ? anno : m_oggi.year();
        t.IdContratto = numero;
        t.IdContoTp = QStringLiteral("CL");
        t.IdConto = cliente;
        t.Data = QDate(t.Anno, 1, 1);
        t.DataStipula = t.Data;
        t.Durata = mesi;
        t.FlGi_Me_An = 1;
        t.DataScadenza = t.Data.addMonths(mesi).addDays(-1);
        return t;
    }

    TRVESK_ConfigurazioneModulo m_cfg;
    QStringList m_clienti;
    QString m_cliente;
    QString m_articolo;
    QDate m_oggi;
};

} // namespace arv::test
