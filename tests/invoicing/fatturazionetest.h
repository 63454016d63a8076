/*
 * Fixture for in-process runs of contract invoicing on a demo company with four customers. SetUp
 * saves and resets the global module configuration, lists the CL customers, picks the first
 * article on VAT code 22, sets every customer to one invoice, and empties the three invoice
 * tables; TearDown puts the configuration back. A test makes a contract with contratto, adds rows
 * with riga using the returned key, then calls esegui with parametri(). Afterwards it reads the
 * outcome from m_ultime and m_nuove, or from the database through fatture and ultimoNumero.
 */
#pragma once

#include "contracts/contrattirepository.h"
#include "core/configurazione.h"
#include "host/host.h"
#include "host/masters/demodata.h"
#include "host/masters/masters.h"
#include "host/reservations.h"
#include "invoicing/fatturazionecontratti.h"
#include "platform/runlog.h"
#include "platform/sqlquery.h"
#include "support/modulecompany.h"

namespace arv::test {

// Turns a text literal into a Decimal, so tests write amounts as strings such as "100.50".
inline Decimal D(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

/// A company with the demo masters (causal FAC on register series 2, payments, VAT codes,
/// articles) and helpers to write contracts with rows due in December of the demo year.
class FatturazioneTest : public ModuleCompanyTest {
protected:
    // Year of every contract, row and run parameter here; ultimoNumero repeats 2026 inside its
    // SQL, so the two must change together.
    static constexpr int kAnno = 2026;

    void SetUp() override {
        ModuleCompanyTest::SetUp();
        if (IsSkipped())
            return;
        // The global configuration is kept for TearDown and replaced by a default one, so each
        // test starts from the same settings.
        m_cfg = VESK_CfgModulo;
        VESK_CfgModulo = TRVESK_ConfigurazioneModulo{};
        DemoOptions o;
        o.customers = 4;
        generaDatiDemo(db(), m_host->config(), o);
        SqlQuery c(db(), QStringLiteral("SELECT IdConto FROM Clienti WHERE IdContoTp = 'CL' "
                                        "ORDER BY IdConto"));
        c.exec();
        while (c.next())
            m_clienti << c.text(QStringLiteral("IdConto"));
        // Only CL customers are counted, and tests use at least three of them.
        ASSERT_GE(m_clienti.size(), 3);
        // One invoice per customer unless a test says otherwise.
        db().exec(QStringLiteral("UPDATE Clienti SET FlRaggFattura = 1, FlRifDestFattura = 0"));
        SqlQuery a(db(), QStringLiteral("SELECT IdProdotto FROM Articoli WHERE IdIva = '22' "
                                        "ORDER BY IdProdotto"));
        a.exec();
        // A fatal failure in SetUp stops the test before its body runs.
        ASSERT_TRUE(a.next());
        m_articolo = a.text(QStringLiteral("IdProdotto"));
        m_masters = std::make_unique<Masters>(*m_host);
        // The demo's own invoices go: each test counts what the run writes. The register
        // keeps its numbers.
        for (const char* t : {"FattureCliRighe", "FattureCliTot", "FattureCliTeste"})
            db().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    }
    void TearDown() override {
        VESK_CfgModulo = m_cfg;
        m_masters.reset();
        ModuleCompanyTest::TearDown();
    }

    /// A contract of `cliente` from January of the demo year, paid `pagamento`.
    int contratto(const QString& cliente, const QString& numero,
                  const QString& pagamento = QStringLiteral("RD0")) {
        ContrattiT t;
        t.Anno = kAnno;
        t.Serie = 1;
        t.IdContratto = numero;
        t.IdTipoContratto = QStringLiteral("MAN");
        t.DsContratto = QStringLiteral("Assistenza ") + numero;
        t.IdContoTp = QStringLiteral("CL");
        t.IdConto = cliente;
        t.Data = QDate(kAnno, 1, 1);
        t.Durata = 12;
        t.FlGi_Me_An = 1;
        t.IdDivisa = QStringLiteral("EUR");
        t.IdPagamento = pagamento;
        ContrattiRepository(db()).inserisciTesta(t);
        return t.KContrattiT;
    }
    /// A row due in `mese` worth `importo` in full (quantity 1).
    int riga(int kContratto, const char* importo, int mese = 12, int numOrdine = 0) {
        ContrattiR r;
        r.KContrattiT = kContratto;
        // An explicit numOrdine wins. Otherwise rows get 1024, 2048, 3072… from the fixture
        // counter, which leaves room for a test to place a row in between, such as 1536 between
        // the first two.
        r.NumOrdine = numOrdine ? numOrdine : (++m_ordine) * 1024;
        r.TipoRigo = 1;
        r.IdProdotto = m_articolo;
        r.Descrizione = QStringLiteral("Canone");
        r.IdIva = QStringLiteral("22");
        r.Quantita = D("1");
        r.Prezzo = D(importo);
        // With quantity 1, every gross, net and counter-value amount equals the price: a row of
        // "100" carries 100 in all nine fields.
        for (Decimal* v : {&r.ImportoLordo, &r.ImportoNetto, &r.ImportoNN, &r.ControValoreL,
                           &r.ControValoreN, &r.ControValoreNN, &r.ControValoreLFat,
                           &r.ControValoreNFat, &r.ControValoreNNFat})
            *v = D(importo);
        r.Mese = mese;
        r.Anno = kAnno;
        r.DaData = QDate(kAnno, mese, 1);
        // Last day of the month: for December, 1 Dec plus a month is 1 Jan, minus a day gives 31
        // Dec; for February 2026 it gives 28 Feb.
        r.AData = QDate(kAnno, mese, 1).addMonths(1).addDays(-1);
        return inserisci(r);
    }
    // Writes a row the test built itself and returns its KContrattiR as it stands after
    // inserisciRiga.
    int inserisci(ContrattiR& r) {
        ContrattiRepository(db()).inserisciRiga(r);
        return r.KContrattiR;
    }
    // December of kAnno only, dated 31 December, causal FAC; a nonzero provvisoria sets
    // FlProvvisoria.
    ParametriFatturazione parametri(int provvisoria = 0) const {
        ParametriFatturazione p;
        p.FlProvvisoria = provvisoria;
        p.DataFattura = QDate(kAnno, 12, 31);
        p.IdCausaleFatt = QStringLiteral("FAC");
        p.Mese = p.MeseA = 12;
        p.Anno = kAnno;
        return p;
    }
    /// Runs the invoicing as user `utente` (this host's user by default).
    bool esegui(const ParametriFatturazione& p, RunLog& log) {
        TFVeskDMFatturazioneContratti f(db(), m_host->config(), *m_masters,
                                        &m_host->reservations(), m_host->user().IdUtente,
                                        m_host->user().DataLavoro);
        // Both lists are read from the same object right after the run, before it goes out of
        // scope.
        const bool ok = f.GenerazioneFatture(p, log);
        m_ultime = f.ListaFattureGlobale();
        m_nuove = f.ElencoNuoveFatture();
        return ok;
    }
    bool esegui(const ParametriFatturazione& p) {
        RunLog log;
        return esegui(p, log);
    }
    int conta(const QString& sql) {
        SqlQuery q(db(), sql);
        q.exec();
        // The query must name its column n. With no row at all the result is -1, so a missing row
        // is not mistaken for a count of 0.
        return q.next() ? q.integer(QStringLiteral("n")) : -1;
    }
    int fatture() { return conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste")); }
    int ultimoNumero() {
        // Last number of the register on series 2, where FAC invoices are numbered.
        return conta(QStringLiteral("SELECT NumUltFatturaV AS n FROM ProtIVA WHERE Anno = 2026 "
                                    "AND Serie = 2"));
    }

    TRVESK_ConfigurazioneModulo m_cfg;
    std::unique_ptr<Masters> m_masters;
    QStringList m_clienti;
    QString m_articolo;
    int m_ordine = 0;
    // Each esegui overwrites both lists with those of its own run.
    QList<int> m_ultime;
    QStringList m_nuove;
};

} // namespace arv::test
