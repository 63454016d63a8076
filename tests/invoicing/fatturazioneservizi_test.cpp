// Contract invoicing and the host services it calls: the articles' translations and the
// customers' progressive balances.

#include "fatturazionetest.h"

#include "host/masters/masterstore.h"
#include "platform/error.h"

using namespace arv;
using namespace arv::test;

namespace {

// Checks two services that contract invoicing calls: article translations and the customers'
// progressive balances. mese builds the run parameters for one month, traduzione inserts a
// translation through the master store, which can reject it with UserError, and rigaArticolo reads
// the article row of the first invoice in m_ultime. saldo and totaleFatture both render
// "amount/count" with two decimals, so a balance can be compared directly with the sum of the
// invoice heads.
class FatturazioneServiziTest : public FatturazioneTest {
protected:
    /// A run in month `mese` (invoice dated its last day) of the rows due in it.
    ParametriFatturazione mese(int m, int lingua = 0) const {
        ParametriFatturazione p = parametri();
        p.Mese = p.MeseA = m;
        // The first day of the next month minus one day; for m = 2 this is the last day of
        // February.
        p.DataFattura = QDate(kAnno, m, 1).addMonths(1).addDays(-1);
        p.FlLingua = lingua;
        return p;
    }
    void traduzione(const QString& tabella, const QString& codice, int lingua, const char* ds,
                    const char* note) {
        MasterRecord r(QStringLiteral("Traduzioni"));
        r.set(QStringLiteral("Tabella"), tabella)
            .set(QStringLiteral("Codice"), codice)
            .set(QStringLiteral("IdLingua"), lingua)
            .set(QStringLiteral("Descrizione"), ds)
            .set(QStringLiteral("Note"), note);
        m_masters->store().insert(r);
    }
    /// Description and notes of the article row of the invoice written last.
    QPair<QString, QString> rigaArticolo() {
        SqlQuery q(db(), QStringLiteral("SELECT Descrizione, Note02 FROM FattureCliRighe WHERE "
                                        "KFattCliT = :k AND IdProdotto = :p"));
        q.bind(QStringLiteral(":k"), m_ultime.value(0)).bind(QStringLiteral(":p"), m_articolo);
        q.exec();
        // A missing row yields a placeholder text, so the failure message shows it instead of an
        // empty pair.
        if (!q.next())
            return {QStringLiteral("<nessuna riga>"), QString()};
        return {q.text(QStringLiteral("Descrizione")), q.text(QStringLiteral("Note02"))};
    }
    /// Invoiced amount and documents of the customer's balance in the demo year ("-" if none).
    QString saldo(const QString& cliente) {
        SqlQuery q(db(), QStringLiteral("SELECT Fatturato, NumDocumenti FROM SaldiConti WHERE "
                                        "IdContoTp = 'CL' AND IdConto = :c AND Anno = :a"));
        q.bind(QStringLiteral(":c"), cliente).bind(QStringLiteral(":a"), kAnno).exec();
        if (!q.next())
            return QStringLiteral("-");
        return q.decimal(QStringLiteral("Fatturato")).toString(2) + QLatin1Char('/') +
               QString::number(q.integer(QStringLiteral("NumDocumenti")));
    }
    /// The sum of the document totals of the customer's invoices, from the heads.
    QString totaleFatture(const QString& cliente) {
        SqlQuery q(db(), QStringLiteral("SELECT TotDocumento FROM FattureCliTeste WHERE "
                                        "IdClienteTp = 'CL' AND IdCliente = :c"));
        q.bind(QStringLiteral(":c"), cliente).exec();
        Decimal t;
        int n = 0;
        while (q.next()) {
            t += q.decimal(QStringLiteral("TotDocumento"));
            ++n;
        }
        // Same format as saldo, e.g. "122.00/1", so the two compare as strings.
        return t.toString(2) + QLatin1Char('/') + QString::number(n);
    }
};

TEST_P(FatturazioneServiziTest, ArticleRowsTakeTheCustomersLanguageWhenTheRunAsksForIt) {
    db().exec(QStringLiteral("UPDATE Clienti SET IdLingua = 2 WHERE IdContoTp = 'CL' AND "
                             "IdConto = '%1'").arg(m_clienti[0]));
    traduzione(QStringLiteral("Articoli"), m_articolo, 2, "Maintenance fee", "Monthly service");
    struct Caso {
        const char* nome;
        int flLingua, settingNote, noteArticolo;
        const char* descrizione;
        const char* note;
    };
    // Without a language run the contract's text "Canone" is kept. With one, the description is
    // translated, but the notes are translated only when the host setting is on and the article
    // has no fixed notes.
    const Caso casi[] = {
        {"documenti non in lingua", 0, 1, 0, "Canone", ""},
        {"note non tradotte senza l'impostazione", 1, 0, 0, "Maintenance fee", ""},
        {"note tradotte", 1, 1, 0, "Maintenance fee", "Monthly service"},
        {"articolo con note fisse", 1, 1, 1, "Maintenance fee", ""},
    };
    int m = 0;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ++m;
        m_host->config().write(QStringLiteral("HOST"), QStringLiteral("VENDITE"),
                               QStringLiteral("FlNoteFisse"), QString::number(c.settingNote));
        SqlQuery a(db(), QStringLiteral("UPDATE Articoli SET FlNoteFisse = :f WHERE "
                                        "IdProdotto = :p"));
        a.bind(QStringLiteral(":f"), c.noteArticolo).bind(QStringLiteral(":p"), m_articolo).exec();
        // Each case uses its own month m, so each run invoices only that case's row.
        riga(contratto(m_clienti[0], QString::number(m)), "100", m);
        ASSERT_TRUE(esegui(mese(m, c.flLingua)));
        EXPECT_EQ(rigaArticolo(),
                  qMakePair(QString::fromUtf8(c.descrizione), QString::fromUtf8(c.note)));
    }
    // A customer without a language keeps the contract's texts.
    riga(contratto(m_clienti[1], QStringLiteral("9")), "100", 6);
    ASSERT_TRUE(esegui(mese(6, 1)));
    EXPECT_EQ(rigaArticolo().first, QStringLiteral("Canone"));
}

TEST_P(FatturazioneServiziTest, TranslationCodesAreArticlesOnlyForTheArticlesTable) {
    // Article codes must exist and the language must be non-zero; both inserts are refused.
    EXPECT_THROW(traduzione(QStringLiteral("Articoli"), QStringLiteral("NONESISTE"), 2, "X", ""),
                 UserError);
    EXPECT_THROW(traduzione(QStringLiteral("Articoli"), m_articolo, 0, "X", ""), UserError);
    // Another table's codes are its own: no article is looked for.
    EXPECT_NO_THROW(traduzione(QStringLiteral("Causali"), QStringLiteral("FAC"), 2, "Invoice", ""));
}

TEST_P(FatturazioneServiziTest, DefinitiveRunsKeepTheCustomersBalancesProvisionalOnesDoNot) {
    riga(contratto(m_clienti[0], QStringLiteral("1")), "100", 1);
    riga(contratto(m_clienti[0], QStringLiteral("2")), "100.50", 2);
    riga(contratto(m_clienti[1], QStringLiteral("3")), "250", 1);
    ParametriFatturazione prova = mese(1);
    prova.FlProvvisoria = 1;
    // A provisional run writes no balance at all for either customer.
    ASSERT_TRUE(esegui(prova));
    EXPECT_EQ(saldo(m_clienti[0]), QStringLiteral("-"));
    EXPECT_EQ(saldo(m_clienti[1]), QStringLiteral("-"));

    RunLog log;
    ASSERT_TRUE(esegui(mese(1), log));
    EXPECT_TRUE(log.errors().isEmpty()) << log.errors().join(QLatin1Char('\n')).toStdString();
    // The invoice of 100 shows as a document total of 122.00 and one document.
    EXPECT_EQ(saldo(m_clienti[0]), QStringLiteral("122.00/1"));
    EXPECT_EQ(saldo(m_clienti[1]), totaleFatture(m_clienti[1]));
    EXPECT_EQ(saldo(m_clienti[0]), totaleFatture(m_clienti[0]));
    // The next month's invoice adds to the balance; another customer's stays as it was.
    ASSERT_TRUE(esegui(mese(2)));
    // February's 100.50 adds 122.61: 122.00 + 122.61 = 244.61 over two documents.
    EXPECT_EQ(saldo(m_clienti[0]), QStringLiteral("244.61/2"));
    EXPECT_EQ(saldo(m_clienti[0]), totaleFatture(m_clienti[0]));
    EXPECT_EQ(saldo(m_clienti[1]), QStringLiteral("305.00/1"));
    // A provisional run of a later month leaves the balances alone.
    riga(contratto(m_clienti[0], QStringLiteral("4")), "50", 3);
    prova = mese(3);
    prova.FlProvvisoria = 1;
    ASSERT_TRUE(esegui(prova));
    EXPECT_EQ(saldo(m_clienti[0]), QStringLiteral("244.61/2"));
}

TEST_P(FatturazioneServiziTest, ABalanceThatCannotBeComputedIsReportedAndTheInvoicesStand) {
    riga(contratto(m_clienti[0], QStringLiteral("1")), "100", 1);
    // Without SaldiConti the balance update fails, but the run still succeeds, the invoice is kept
    // and exactly one error names the customer's account.
    db().exec(QStringLiteral("DROP TABLE SaldiConti"));
    RunLog log;
    ASSERT_TRUE(esegui(mese(1), log));
    EXPECT_EQ(fatture(), 1);
    ASSERT_EQ(log.errors().size(), 1);
    EXPECT_EQ(log.errors().first(),
              QStringLiteral("Conto: CL-%1 : Errore in calcolo saldi progressivi")
                  .arg(m_clienti[0]));
}

ARV_INSTANTIATE_BACKENDS(FatturazioneServiziTest);

} // namespace
