/*
 * Tests the contract update runs against every backend, using ContrattiTest's company, customer
 * and article. One helper adds a contract with one row still to invoice and one tied to an
 * invoice. Another gives the customer a head discount and a payment that carries its own discount.
 * The tests run aggiornaCondizioniContratti or aggiornaContratti and read heads and rows back
 * through ContrattiRepository. They check the recomputed amounts, that a contract reserved
 * elsewhere is skipped and later released, that a concurrent save is kept, and how the index table
 * window saves and deletes its values.
 */
#include "contracts/aggiornacontratti.h"
#include "contracts/contrattirepository.h"
#include "contracts/tabellecontrattirepository.h"
#include "contracts/ui/finestrerinnovo.h"
#include "core/modulo.h"
#include "host/reservations.h"
#include "platform/sqlquery.h"
#include "contrattitest.h"

using namespace arv;
using arv::test::D;

namespace {

class AggiornaContrattiTest : public arv::test::ContrattiTest {
protected:
    /// A contract of the customer with an uninvoiced row and an invoiced one, both 100 net.
    int contratto(const QString& numero, const QString& cliente) {
        ContrattiRepository repo(db());
        ContrattiT t = testa(numero, cliente, 2025);
        repo.inserisciTesta(t);
        // fattura 0 leaves the row uninvoiced, while 55 sets FlTipoDoc 1 and KTestaDoc 55, marking
        // the row as invoiced so the runs must keep its amounts.
        for (int fattura : {0, 55}) {
            ContrattiR r;
            r.KContrattiT = t.KContrattiT;
            r.IdProdotto = m_articolo;
            r.DaData = t.Data;
            r.AData = t.DataScadenza;
            r.Quantita = D("1");
            r.Prezzo = D("100");
            r.ImportoLordo = D("100");
            r.ImportoNetto = D("100");
            r.ImportoNN = D("100");
            r.ControValoreNN = D("100");
            r.ControValoreNNFat = D("100");
            r.Periodi = 1;
            r.FlTipoDoc = fattura ? 1 : 0;
            r.KTestaDoc = fattura;
            repo.inserisciRiga(r);
        }
        return t.KContrattiT;
    }

    /// The customer's head discount becomes 10% and its payment carries a 2% discount.
    QString condizioniCliente(const QString& cliente) {
        // Takes the first payment by code, gives it a 2% discount, and sets it on the customer
        // together with a 10% head discount; the payment code is returned for the checks.
        SqlQuery p(db(), QStringLiteral("SELECT IdPagamento FROM Pagamenti ORDER BY IdPagamento"));
        p.exec();
        EXPECT_TRUE(p.next());
        const QString pagamento = p.text(QStringLiteral("IdPagamento"));
        SqlQuery(db(), QStringLiteral("UPDATE Pagamenti SET ScontoPagamento = 2 WHERE IdPagamento = :p"))
            .bind(QStringLiteral(":p"), pagamento)
            .exec();
        SqlQuery(db(), QStringLiteral("UPDATE Clienti SET Sconto1 = 10, IdPagamento = :p "
                                      "WHERE IdContoTp = 'CL' AND IdConto = :c"))
            .bind(QStringLiteral(":p"), pagamento)
            .bind(QStringLiteral(":c"), cliente)
            .exec();
        return pagamento;
    }

    QList<ContrattiR> righe(int k) { return ContrattiRepository(db()).righe(k); }
};

TEST_P(AggiornaContrattiTest, NewConditionsRecomputeTheRowsStillToInvoice) {
    const int k = contratto(QStringLiteral("1"), m_cliente);
    const QString pagamento = condizioniCliente(m_cliente);
    ParametriAggiornaCondizioni p;
    p.IdContoDa = m_cliente;
    p.IdContoA = m_cliente;
    p.FlAggiornaPagamento = true;
    p.FlAggiornaSconti = true;
    RunLog log;
    // One contract is updated. The uninvoiced row becomes 100 less 10%, which is 90, less 2%,
    // which is 88.2; the invoiced row stays at 100.
    EXPECT_EQ(aggiornaCondizioniContratti(*m_host, p, log), 1);
    const ContrattiT t = *ContrattiRepository(db()).testa(k);
    EXPECT_EQ(t.Sconto1, D("10"));
    EXPECT_EQ(t.IdPagamento, pagamento);
    EXPECT_EQ(t.ScontoPagamento, D("2"));
    const QList<ContrattiR> r = righe(k);
    ASSERT_EQ(r.size(), 2);
    // 100 less 10% of the net, less 2% for the payment.
    EXPECT_EQ(r[0].ImportoNN, D("88.2"));
    EXPECT_EQ(r[0].ControValoreNNFat, D("88.2"));
    EXPECT_EQ(r[1].ImportoNN, D("100")) << "an invoiced row keeps what was billed";
    EXPECT_EQ(r[1].ControValoreNNFat, D("100"));
}

TEST_P(AggiornaContrattiTest, AContractBeingEditedIsLeftAlone) {
    const int k = contratto(QStringLiteral("2"), m_cliente);
    condizioniCliente(m_cliente);
    auto altra = m_company->connect();
    // A Reservations on a second connection holds the contract for the VESK0002F window. The run
    // then updates nothing, logs an error and leaves the payment discount at 0.
    Reservations altro(*altra, 2);
    ASSERT_TRUE(altro.Prenota(QStringLiteral("VESK_ContrattiT"), QStringLiteral("VESK0002F"), k));
    ParametriAggiornaContratti p;
    p.FlAggiornaPagamento = true;
    RunLog log;
    EXPECT_EQ(aggiornaContratti(*m_host, {k}, p, log), 0);
    EXPECT_TRUE(log.hasErrors());
    EXPECT_EQ(ContrattiRepository(db()).testa(k)->ScontoPagamento, D("0"));
    altro.RilasciaTutti(QStringLiteral("VESK0002F"));
    RunLog ancora;
    // Once released, the run updates the contract. Only the payment was requested, so the row is
    // 100 less 2%, which is 98, with no head discount.
    EXPECT_EQ(aggiornaContratti(*m_host, {k}, p, ancora), 1);
    EXPECT_EQ(righe(k)[0].ImportoNN, D("98"));
    // Released at the end: the contract window can take it again.
    EXPECT_TRUE(altro.Prenota(QStringLiteral("VESK_ContrattiT"), QStringLiteral("VESK0002F"), k));
}

TEST_P(AggiornaContrattiTest, ASaveThatCameInBetweenIsKept) {
    if (!db().dialect().isPostgres())
        GTEST_SKIP() << "SQLite's write lock keeps every other writer out while the run lasts";
    const int k = contratto(QStringLiteral("3"), m_cliente);
    condizioniCliente(m_cliente);
    // Another user saves the contract after the run read it and before it reserved it.
    auto altra = m_company->connect();
    // The hook runs with each contract key after the run reads that contract and before it
    // reserves it. Here it saves a new description from another connection, and it is emptied
    // right after the run so later runs do not call it.
    aggiornaContrattiDopoLettura() = [&](int chiave) {
        SqlQuery(*altra, QStringLiteral("UPDATE PAST_ContrattiT SET DsContratto = 'Cambiata altrove' "
                                        "WHERE KContrattiT = :k"))
            .bind(QStringLiteral(":k"), chiave)
            .exec();
    };
    ParametriAggiornaCondizioni p;
    p.IdContoDa = m_cliente;
    p.IdContoA = m_cliente;
    p.FlAggiornaSconti = true;
    RunLog log;
    const int fatte = aggiornaCondizioniContratti(*m_host, p, log);
    aggiornaContrattiDopoLettura() = {};
    EXPECT_EQ(fatte, 1);
    const ContrattiT t = *ContrattiRepository(db()).testa(k);
    // Both changes survive: the description written in between and the discount written by the
    // run.
    EXPECT_EQ(t.DsContratto, QStringLiteral("Cambiata altrove"));
    EXPECT_EQ(t.Sconto1, D("10"));
}

TEST_P(AggiornaContrattiTest, IndexTablesNeedACodeAndNumberTheirValues) {
    TFVeskViewIndiciIstat w;
    // The window is built directly rather than through the choice table, with its code set before
    // load.
    w.setCode(QStringLiteral("VESK0006F"));
    w.load();
    ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
    w.setValue(QStringLiteral("DsTbRicPrezzo"), QStringLiteral("FOI"));
    // With only the description filled, the save fails on the missing code, even though a yes is
    // queued for the confirmation.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_FALSE(w.trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(m_prompter.texts().contains(QStringLiteral("Campo obbligatorio, inserire un valore!")));
    w.setValue(QStringLiteral("IdTbRicPrezzo"), QStringLiteral("FOI"));
    // Each appended row gets its ContaRighe number as it is added: 1, then 2.
    for (int i = 0; i < 2; ++i) {
        w.appendRow();
        w.setRowValue(QStringLiteral("DataValidita"), QDate(2025 + i, 1, 1));
        w.setRowValue(QStringLiteral("ValoreIndice"), QVariant::fromValue(D(i ? "2.5" : "1.5")));
        EXPECT_EQ(w.rowValue(i, QStringLiteral("ContaRighe")).toInt(), i + 1);
    }
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Salva"))) << m_prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m_prompter.texts().contains(QStringLiteral("Conferma registrazione?")));
    EXPECT_EQ(TabelleContrattiRepository(db()).valoriIndice(QStringLiteral("FOI")).size(), 2);
    // Both values are stored, and for a date after both, VESK_PercentualeIstat returns the later
    // value, 2.5.
    EXPECT_EQ(DMIVESK().VESK_PercentualeIstat(QStringLiteral("FOI"), QDate(2026, 6, 1)), D("2.5"));

    // Deleting a value asks first; No keeps it.
    ASSERT_TRUE(w.selectRow(0));
    // Answering no to the delete confirmation keeps both rows.
    m_prompter.queueAnswer(QStringLiteral("no"));
    w.trigger(QStringLiteral("EliminaRiga"));
    EXPECT_EQ(w.rowCount(), 2);
    EXPECT_TRUE(m_prompter.texts().contains(QStringLiteral("Conferma cancellazione?")));
}

ARV_INSTANTIATE_BACKENDS(AggiornaContrattiTest);

} // namespace
