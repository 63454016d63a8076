// Contract invoicing: the run, its groups and what they leave behind.

#include "fatturazionetest.h"

#include "platform/db.h"

using namespace arv;
using namespace arv::test;

namespace {

// Uses the contract-invoicing fixture as it is, with its builders (contratto, riga), run helper
// (esegui), counters (fatture, ultimoNumero, conta) and the documents of the last run (m_nuove,
// m_ultime).
class FatturazioneRunTest : public FatturazioneTest {};

// Two customers with three due rows between them. The fourth row is in month 11, so only the
// second customer's first row and both of the first customer's rows are invoiced.
TEST_P(FatturazioneRunTest, RerunOfTheMonthCreatesNoInvoice) {
    const int a = contratto(m_clienti[0], QStringLiteral("1"));
    riga(a, "100");
    riga(a, "50");
    const int b = contratto(m_clienti[1], QStringLiteral("2"));
    riga(b, "80");
    riga(b, "70", 11); // another month: not due
    const int primo = ultimoNumero();
    RunLog log;
    ASSERT_TRUE(esegui(parametri(), log)) << log.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fatture(), 2);
    EXPECT_EQ(ultimoNumero(), primo + 2);
    EXPECT_EQ(m_nuove.size(), 2);
    // Each invoiced row is linked to its document: head key set, FlTipoDoc 1, row key set. That
    // gives 3 rows, and the month-11 row stays unlinked.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR WHERE KTestaDoc <> 0 "
                                   "AND FlTipoDoc = 1 AND KRigoDoc <> 0")),
              3);
    // Totals on the head: 150 + 22 % VAT.
    SqlQuery t(db(), QStringLiteral("SELECT TotDocumento FROM FattureCliTeste WHERE IdCliente = :c"));
    t.bind(QStringLiteral(":c"), m_clienti[0]).exec();
    ASSERT_TRUE(t.next());
    // 100 + 50 = 150, plus 33 of VAT, gives 183.
    EXPECT_EQ(t.decimal(QStringLiteral("TotDocumento")).toString(), QStringLiteral("183"));

    // The rerun finds every due row already linked, so it creates nothing, takes no number and
    // reports that there is nothing to invoice.
    RunLog again;
    ASSERT_TRUE(esegui(parametri(), again));
    EXPECT_EQ(fatture(), 2);
    EXPECT_EQ(ultimoNumero(), primo + 2);
    EXPECT_TRUE(again.results().contains(QStringLiteral("Nessun contratto da fatturare")));
}

// Two contracts of one customer. FlRaggFattura 0 gives one invoice each. Values 1, 5 and 11 put
// them in one invoice. Value 7 is an unsupported grouping: the run fails and nothing is written.
TEST_P(FatturazioneRunTest, GroupingFollowsTheCustomersCode) {
    struct Caso {
        int flRagg;
        int fatture;
        bool errore;
    };
    for (const Caso& c : {Caso{0, 2, false}, Caso{1, 1, false}, Caso{5, 1, false},
                          Caso{11, 1, false}, Caso{7, 0, true}}) {
        SCOPED_TRACE(c.flRagg);
        // Each case starts from empty tables, clearing invoice rows and totals before heads and
        // contract rows before contract heads.
        db().exec(QStringLiteral("DELETE FROM FattureCliRighe"));
        db().exec(QStringLiteral("DELETE FROM FattureCliTot"));
        db().exec(QStringLiteral("DELETE FROM FattureCliTeste"));
        db().exec(QStringLiteral("DELETE FROM PAST_ContrattiR"));
        db().exec(QStringLiteral("DELETE FROM PAST_ContrattiT"));
        SqlQuery u(db(), QStringLiteral("UPDATE Clienti SET FlRaggFattura = :f WHERE IdConto = :c"));
        u.bind(QStringLiteral(":f"), c.flRagg).bind(QStringLiteral(":c"), m_clienti[0]).exec();
        riga(contratto(m_clienti[0], QStringLiteral("10")), "100");
        riga(contratto(m_clienti[0], QStringLiteral("11")), "200");
        RunLog log;
        EXPECT_EQ(esegui(parametri(), log), !c.errore);
        EXPECT_EQ(fatture(), c.fatture);
        if (c.errore) {
            EXPECT_TRUE(log.errors().first().endsWith(QStringLiteral(": Tipo raggruppamento non "
                                                                     "supportato.")))
                << log.errors().first().toStdString();
        }
    }
}

// Contracts 20 and 22 share the default payment and go into one invoice. Contract 21 pays with B30
// and gets its own invoice, which makes two.
TEST_P(FatturazioneRunTest, ADifferentPaymentGivesASecondInvoice) {
    riga(contratto(m_clienti[0], QStringLiteral("20")), "100");
    riga(contratto(m_clienti[0], QStringLiteral("21"), QStringLiteral("B30")), "100");
    riga(contratto(m_clienti[0], QStringLiteral("22")), "100");
    ASSERT_TRUE(esegui(parametri()));
    EXPECT_EQ(fatture(), 2);
}

// The second customer's contract 32 gets a reason that does not exist. That customer's whole group
// fails, including the valid contract 31, while the first customer's invoice from an earlier group
// is kept.
TEST_P(FatturazioneRunTest, AFailingGroupLeavesNothingAndEarlierGroupsStay) {
    riga(contratto(m_clienti[0], QStringLiteral("30")), "100");
    riga(contratto(m_clienti[1], QStringLiteral("31")), "100");
    const int cattivo = contratto(m_clienti[1], QStringLiteral("32"));
    riga(cattivo, "100");
    SqlQuery u(db(), QStringLiteral("UPDATE PAST_ContrattiT SET IdCausaleFat = 'ZZZ' WHERE "
                                    "KContrattiT = :k"));
    u.bind(QStringLiteral(":k"), cattivo).exec();
    const int primo = ultimoNumero();
    RunLog log;
    // Lines reach a listener (the panes, vesk's output) only once their group is over: one
    // that blocks never holds a transaction open.
    int mostrate = 0;
    // The listener counts the lines and checks at each one that no transaction is open. The count
    // must then equal all lines, so every line was delivered.
    log.setListener([&](const RunLog::Line& l) {
        ++mostrate;
        EXPECT_FALSE(db().inTransaction()) << l.text.toStdString();
    });
    EXPECT_FALSE(esegui(parametri(), log));
    EXPECT_EQ(mostrate, log.lines().size());
    // The first customer's invoice stands; nothing of the second's, not even in the results.
    EXPECT_EQ(log.results().filter(QStringLiteral("nuovo documento")).size(), 1)
        << log.results().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fatture(), 1);
    EXPECT_EQ(ultimoNumero(), primo + 1);
    EXPECT_EQ(m_ultime.size(), 1);
    EXPECT_EQ(m_nuove.size(), 1);
    SqlQuery f(db(), QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste WHERE IdCliente = :c"));
    f.bind(QStringLiteral(":c"), m_clienti[1]).exec();
    ASSERT_TRUE(f.next());
    EXPECT_EQ(f.integer(QStringLiteral("n")), 0);
    // The failed group's rollback leaves no invoice rows or totals without a head.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe WHERE KFattCliT NOT "
                                   "IN (SELECT KFattCliT FROM FattureCliTeste)")),
              0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTot WHERE KFattCliT NOT "
                                   "IN (SELECT KFattCliT FROM FattureCliTeste)")),
              0);
    // Only the first customer's contract row is linked to a document.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR WHERE KTestaDoc <> 0")), 1);
    EXPECT_TRUE(log.errors().contains(QStringLiteral("Operazione Interrotta in seguito ad errori")));
    EXPECT_TRUE(log.errors().first().endsWith(QStringLiteral(": causale fattura inesistente")));
    // The line that names the missing reason is written in bold.
    for (const RunLog::Line& l : log.lines()) {
        if (l.text.endsWith(QStringLiteral("causale fattura inesistente")))
            EXPECT_EQ(l.style, RunLog::Style::Bold);
    }
    // No reservation of the run is left.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM HostPrenotazioni WHERE NomeLock = "
                                   "'GenDocumenti'")),
              0);
}

// A second connection reserves contract b under the same lock name the run uses. The first
// customer's group, which holds both contracts, stops without an invoice. The message is logged
// and also shown through the prompter.
TEST_P(FatturazioneRunTest, AContractReservedElsewhereStopsItsGroup) {
    const int a = contratto(m_clienti[0], QStringLiteral("40"));
    riga(a, "100");
    const int b = contratto(m_clienti[0], QStringLiteral("41"));
    riga(b, "100");
    std::unique_ptr<Db> altra = m_company->connect();
    Reservations altro(*altra, 1, std::chrono::seconds(120), false);
    ASSERT_TRUE(altro.Prenota(QStringLiteral("GenDocumenti"), QStringLiteral("VESK0022F"), b));
    RunLog log;
    EXPECT_FALSE(esegui(parametri(), log));
    const QString atteso = QStringLiteral("Attenzione, il contratto <2026/1/41> è attualmente in "
                                          "uso da un altro utente.\nLa fatturazione al momento "
                                          "non può essere effettuata.");
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_EQ(log.errors().first(), atteso);
    EXPECT_EQ(log.lines().first().style, RunLog::Style::Bold);
    EXPECT_TRUE(m_prompter.texts().contains(atteso));
    EXPECT_EQ(fatture(), 0);
    // Only the other session's reservation is left.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM HostPrenotazioni WHERE NomeLock = "
                                   "'GenDocumenti'")),
              1);
    // Once the other session releases its reservation, the same run succeeds and writes one
    // invoice.
    altro.RilasciaTutti(QStringLiteral("VESK0022F"));
    EXPECT_TRUE(esegui(parametri()));
    EXPECT_EQ(fatture(), 1);
}

TEST_P(FatturazioneRunTest, AContractInvoicedByAnotherRunAfterTheSelectionIsLeftAlone) {
    // Two users invoice the same month: between this run's selection and its groups, another
    // run invoices one contract and commits. With grouping its invoice is the one this run's
    // search finds; without, this run would number an invoice of its own for the contract.
    for (const int raggruppa : {0, 1}) {
        // The loop runs without and with grouping, setting FlRaggFattura on every customer and
        // clearing the documents and contracts before each pass.
        SCOPED_TRACE(raggruppa);
        for (const char* t : {"FattureCliRighe", "FattureCliTot", "FattureCliTeste",
                              "PAST_ContrattiR", "PAST_ContrattiT"})
            db().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        SqlQuery u(db(), QStringLiteral("UPDATE Clienti SET FlRaggFattura = :f"));
        u.bind(QStringLiteral(":f"), raggruppa).exec();
        const int preso = contratto(m_clienti[0], QStringLiteral("80"));
        riga(preso, "100");
        riga(preso, "50");
        riga(contratto(m_clienti[1], QStringLiteral("81")), "70");
        const int primo = ultimoNumero();
        int righeAltro = -1;
        TFVeskDMFatturazioneContratti f(db(), m_host->config(), *m_masters,
                                        &m_host->reservations(), m_host->user().IdUtente,
                                        m_host->user().DataLavoro);
        // The selection hook runs after this run has picked its two contracts and before its
        // groups. Inside it, a second host invoices only contract 80 and commits. righeAltro keeps
        // the invoice-row count at that point, and since the tables were emptied those are all the
        // other run's rows.
        f.setSelezione([&](QList<ContrattoDaFatturare>& lista) {
            EXPECT_EQ(lista.size(), 2);
            std::unique_ptr<Host> altro = m_company->openHost();
            Masters masters(*altro);
            TFVeskDMFatturazioneContratti g(altro->db(), altro->config(), masters,
                                            &altro->reservations(), altro->user().IdUtente,
                                            altro->user().DataLavoro);
            g.setSelezione([&](QList<ContrattoDaFatturare>& sue) {
                for (ContrattoDaFatturare& c : sue)
                    c.FlSelez = c.testa.KContrattiT == preso;
                return true;
            });
            RunLog l;
            EXPECT_TRUE(g.GenerazioneFatture(parametri(), l));
            righeAltro = conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe"));
            return true;
        });
        RunLog log;
        EXPECT_TRUE(f.GenerazioneFatture(parametri(), log))
            << log.errors().join(QLatin1Char('\n')).toStdString();
        // The other run's invoice and one for the second contract: no number, heading or note
        // for the contract the other run took.
        EXPECT_EQ(fatture(), 2);
        EXPECT_EQ(ultimoNumero(), primo + 2);
        SqlQuery r(db(), QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe R JOIN "
                                        "FattureCliTeste T ON T.KFattCliT = R.KFattCliT WHERE "
                                        "T.IdCliente = :c"));
        r.bind(QStringLiteral(":c"), m_clienti[0]).exec();
        ASSERT_TRUE(r.next());
        EXPECT_GT(righeAltro, 0);
        // The first customer's invoice rows are exactly those the other run wrote, so this run
        // added none to that customer.
        EXPECT_EQ(r.integer(QStringLiteral("n")), righeAltro);
        EXPECT_TRUE(log.results().contains(QStringLiteral(
            "Contratto MAN-80/1  DEL: 01/01/2026 - Assistenza 80: già fatturato da un'altra "
            "elaborazione")))
            << log.results().join(QLatin1Char('\n')).toStdString();
        // Every contract row ends up linked to some document, whichever run invoiced it.
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR WHERE "
                                       "KTestaDoc = 0")),
                  0);
    }
}

// The first customer is Italian with neither VAT number nor tax code. Its contract is skipped with
// a warning counted as an error line, yet the run succeeds and the second customer is invoiced.
TEST_P(FatturazioneRunTest, CustomerWithoutTaxCodesIsSkippedAndTheRunGoesOn) {
    const int a = contratto(m_clienti[0], QStringLiteral("50"));
    riga(a, "100");
    riga(contratto(m_clienti[1], QStringLiteral("51")), "100");
    SqlQuery u(db(), QStringLiteral("UPDATE Clienti SET PartitaIVA = '', CodiceFiscale = '', "
                                    "IdIso = 'IT' WHERE IdConto = :c"));
    u.bind(QStringLiteral(":c"), m_clienti[0]).exec();
    RunLog log;
    EXPECT_TRUE(esegui(parametri(), log));
    EXPECT_EQ(fatture(), 1);
    ASSERT_EQ(log.errors().size(), 1);
    EXPECT_EQ(log.warningCount(), 1); // the run succeeds: a warning, not an error
    EXPECT_EQ(log.errors().first(),
              QStringLiteral("Contratto MAN-50/1  DEL: 01/01/2026 - Assistenza 50: Cliente %1 - "
                             "Partita IVA e codice fiscale non presenti sul cliente")
                  .arg(m_clienti[0]));
    // The skipped contract's row stays unlinked: no document key and FlTipoDoc 0.
    SqlQuery r(db(), QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR WHERE KContrattiT = "
                                    ":k AND KTestaDoc = 0 AND FlTipoDoc = 0"));
    r.bind(QStringLiteral(":k"), a).exec();
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.integer(QStringLiteral("n")), 1);
}

// With payment CON the down payment equals the whole total: 100 + 22 % VAT = 122.
TEST_P(FatturazioneRunTest, CashPaymentPaysTheWholeDocument) {
    riga(contratto(m_clienti[0], QStringLiteral("60"), QStringLiteral("CON")), "100");
    ASSERT_TRUE(esegui(parametri()));
    SqlQuery t(db(), QStringLiteral("SELECT Acconto, TotDocumento FROM FattureCliTeste"));
    t.exec();
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.decimal(QStringLiteral("TotDocumento")).toString(), QStringLiteral("122"));
    EXPECT_EQ(t.decimal(QStringLiteral("Acconto")).toString(), QStringLiteral("122"));
}

TEST_P(FatturazioneRunTest, CollectionCostsOnTheHeadAreBilledInTheTotal) {
    // R60: one Ri.Ba. instalment with 3,50 of costs, charged to a customer who pays them.
    SqlQuery u(db(), QStringLiteral("UPDATE Clienti SET FlSpeseIncasso = 1 WHERE IdConto = :c"));
    u.bind(QStringLiteral(":c"), m_clienti[0]).exec();
    riga(contratto(m_clienti[0], QStringLiteral("65"), QStringLiteral("R60")), "100");
    RunLog log;
    ASSERT_TRUE(esegui(parametri(), log)) << log.errors().join(QLatin1Char('\n')).toStdString();
    SqlQuery t(db(), QStringLiteral("SELECT KFattCliT, SpeseIncasso, TotDocumento FROM FattureCliTeste"));
    t.exec();
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.decimal(QStringLiteral("SpeseIncasso")).toString(), QStringLiteral("3.5"));
    // (100 + 3,50) + 22 % VAT: the head and the totals agree.
    EXPECT_EQ(t.decimal(QStringLiteral("TotDocumento")).toString(), QStringLiteral("126.27"));
    // The same 3,50 is also stored among the document totals as the 'SPV' record.
    SqlQuery spv(db(), QStringLiteral("SELECT Importo1 FROM FattureCliTot WHERE KFattCliT = :k "
                                      "AND TipoRecord = 'SPV'"));
    spv.bind(QStringLiteral(":k"), t.integer(QStringLiteral("KFattCliT"))).exec();
    ASSERT_TRUE(spv.next());
    EXPECT_EQ(spv.decimal(QStringLiteral("Importo1")).toString(), QStringLiteral("3.5"));
}

// parametri(1) makes a provisional run that writes only the review tables. Run twice, it replaces
// operator 1's review each time, so the count stays 1, while operator 99's head stays.
TEST_P(FatturazioneRunTest, ProvisionalRunTouchesOnlyThisOperatorsReview) {
    riga(contratto(m_clienti[0], QStringLiteral("70")), "100");
    // Another operator's review stays.
    db().exec(QStringLiteral("INSERT INTO FattureCliTProv (Anno, Serie, Numero, IdCausale, "
                             "IdClienteTp, IdCliente, DataDocumento, IdOperatore) VALUES (2026, 2, "
                             "1, 'FAC', 'CL', 'X', '2026-12-31', 99)"));
    const int primo = ultimoNumero();
    for (int volta = 0; volta < 2; ++volta) {
        RunLog log;
        ASSERT_TRUE(esegui(parametri(1), log)) << log.errors().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTProv WHERE "
                                       "IdOperatore = 1")),
                  1);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTProv WHERE "
                                       "IdOperatore = 99")),
                  1);
        EXPECT_GT(conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRProv")), 0);
        EXPECT_GT(conta(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTotProv")), 0);
    }
    // No final invoice exists, no number is taken and no contract row is linked.
    EXPECT_EQ(fatture(), 0);
    EXPECT_EQ(ultimoNumero(), primo);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR WHERE KTestaDoc <> 0")), 0);
    // conta reads column n, here the provisional head's Numero. It is the next number, primo + 1,
    // shown but not taken.
    EXPECT_EQ(conta(QStringLiteral("SELECT Numero AS n FROM FattureCliTProv WHERE IdOperatore = 1")),
              primo + 1);
}

ARV_INSTANTIATE_BACKENDS(FatturazioneRunTest);

} // namespace
