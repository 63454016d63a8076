// Intervention invoicing run by a real vesk process: killed in the middle of a group, run again.

#include "contracts/recordsql.h"
#include "interventions/gestioneinterventi.h"
#include "platform/sqlquery.h"
#include "support/testcompany.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

using namespace arv;
using arv::test::CompanyTest;

namespace {

// Runs the vesk executable at VESK_PATH as a separate process against the test company, so a run
// can be killed part-way or judged by its exit code.
class FatturazioneInterventiVeskTest : public CompanyTest {
protected:
    // --db is passed only when the company has a database argument.
    QStringList base() const {
        QStringList a{QStringLiteral("--company"), m_company->folder()};
        if (!m_company->databaseArgument().isEmpty())
            a << QStringLiteral("--db") << m_company->databaseArgument();
        return a;
    }
    /// The run of March's completed interventions.
    QStringList marzo() const {
        QStringList a = base() << QStringLiteral("run") << QStringLiteral("VESK0050D");
        for (const char* s : {"DataFattura=31/03/2026", "IdCausaleFatt=FAC", "DataDa=01/03/2026",
                              "DataA=31/03/2026"})
            a << QStringLiteral("--set") << QString::fromLatin1(s);
        return a << QStringLiteral("--answer") << QStringLiteral("yes");
    }
    // Waits up to 120 s and returns the exit code, or -1 if the process did not exit normally,
    // e.g. when killed. Standard output and error are joined into out.
    int esegui(const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.start(QStringLiteral(VESK_PATH), args);
        EXPECT_TRUE(p.waitForFinished(120000));
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Reads column n of the first row, or returns -1 when the query gives no row.
    int conta(Db& db, const QString& sql) {
        SqlQuery q(db, sql);
        q.exec();
        return q.next() ? q.integer(QStringLiteral("n")) : -1;
    }
    /// The demo company and one completed intervention of March for each of `n` customers.
    void preparaInterventi(int n) {
        QString out;
        ASSERT_EQ(esegui(base() << QStringLiteral("demo") << QStringLiteral("--customers")
                                << QString::number(n),
                         &out),
                  0)
            << out.toStdString();
        std::unique_ptr<Db> db = m_company->connect();
        for (const char* t : {"PAST_InterventiR", "PAST_InterventiT"})
            db->exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        SqlQuery c(*db, QStringLiteral("SELECT IdConto FROM Clienti WHERE IdContoTp = 'CL' "
                                       "ORDER BY IdConto"));
        c.exec();
        QStringList clienti;
        while (c.next())
            clienti << c.text(QStringLiteral("IdConto"));
        SqlQuery a(*db,
                   QStringLiteral("SELECT MIN(IdProdotto) AS p FROM Articoli WHERE IdIva = '22'"));
        a.exec();
        ASSERT_TRUE(a.next());
        const QString articolo = a.text(QStringLiteral("p"));
        for (int i = 0; i < n && i < clienti.size(); ++i) {
            InterventiT t;
            t.Anno = 2026;
            t.IdIntervento = 9000 + i;
            t.Data = t.DataInter = QDate(2026, 3, 10);
            t.IdContoTp = QStringLiteral("CL");
            t.IdConto = clienti[i];
            t.IdDivisa = QStringLiteral("EUR");
            t.IdPagamento = QStringLiteral("RD0");
            t.FlFatto = t.FlDaFatturare = 1;
            InterventiR r;
            r.KInterventiT = recordsql::insert(*db, t, QStringLiteral("KInterventiT"));
            r.TipoRigo = 1;
            r.IdProdotto = articolo;
            r.Descrizione = QStringLiteral("Manodopera");
            r.IdIva = QStringLiteral("22");
            r.Quantita = Decimal(2);
            r.Prezzo = Decimal(40);
            r.ImportoLordo = r.ImportoNetto = r.ImportoNN = Decimal(80);
            interventi::inserisciRiga(*db, r);
        }
    }
    // Counts only the invoices marzo() creates: causale FAC dated 31 March 2026.
    int fattureMarzo(Db& db) {
        return conta(db, QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste WHERE "
                                        "IdCausale = 'FAC' AND DataDocumento = '2026-03-31'"));
    }
};

// The process creates the file named in ARV_FATTURAZIONE_PAUSA_FILE; the test waits up to 60 s for
// it and then kills the process. Only the first customer's invoice, one number and one mark may
// survive, with no orphan rows. A second run must finish the other three with numbers continuing
// without a gap, and a third finds nothing.
TEST_P(FatturazioneInterventiVeskTest, AKilledRunLeavesWholeGroupsAndTheNextRunFinishes) {
    preparaInterventi(4);
    std::unique_ptr<Db> db = m_company->connect();
    const int primo = conta(*db, QStringLiteral("SELECT NumUltFatturaV AS n FROM ProtIVA WHERE "
                                                "Anno = 2026 AND Serie = 2"));
    QTemporaryDir tmp;
    const QString segnale = tmp.filePath(QStringLiteral("pausa"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ARV_FATTURAZIONE_PAUSA_FILE"), segnale);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VESK_PATH), marzo());
    QElapsedTimer t;
    t.start();
    // Also stops waiting if the process exits early, so the assert below can report its output.
    while (!QFile::exists(segnale) && t.elapsed() < 60000 && p.state() != QProcess::NotRunning)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(segnale))
        << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
    p.kill(); // SIGKILL, inside the second customer's transaction
    p.waitForFinished(10000);

    EXPECT_EQ(fattureMarzo(*db), 1);
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT NumUltFatturaV AS n FROM ProtIVA WHERE Anno = 2026 "
                                        "AND Serie = 2")),
              primo + 1);
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_InterventiT WHERE "
                                        "KTestaDoc <> 0")),
              1);
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe WHERE KFattCliT "
                                        "NOT IN (SELECT KFattCliT FROM FattureCliTeste)")),
              0);

    QString out;
    ASSERT_EQ(esegui(marzo(), &out), 0) << out.toStdString();
    EXPECT_EQ(fattureMarzo(*db), 4);
    // MAX - MIN + 1 = 4 with four invoices means the numbers have no gap, e.g. 11 to 14.
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT MAX(Numero) - MIN(Numero) + 1 AS n FROM "
                                        "FattureCliTeste WHERE IdCausale = 'FAC' AND DataDocumento "
                                        "= '2026-03-31'")),
              4);
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT NumUltFatturaV AS n FROM ProtIVA WHERE Anno = 2026 "
                                        "AND Serie = 2")),
              primo + 4);
    // No intervention is left unmarked after the second run.
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_InterventiT WHERE "
                                        "KTestaDoc = 0")),
              0);
    ASSERT_EQ(esegui(marzo(), &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Nessun intervento da fatturare")))
        << out.toStdString();
}

// Grouping 7 for every customer makes each group fail, which vesk reports with exit code 1 and no
// invoice. With grouping 1 the provisional run exits 0 and writes two provisional heads for the
// two interventions.
TEST_P(FatturazioneInterventiVeskTest, ARunWithErrorsEndsWithExitCodeOne) {
    preparaInterventi(2);
    std::unique_ptr<Db> db = m_company->connect();
    SqlQuery(*db, QStringLiteral("UPDATE Clienti SET FlRaggFattura = 7")).exec();
    QString out;
    EXPECT_EQ(esegui(marzo(), &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("Tipo raggruppamento non supportato.")))
        << out.toStdString();
    EXPECT_EQ(fattureMarzo(*db), 0);
    // A provisional run writes only the provisional tables.
    SqlQuery(*db, QStringLiteral("UPDATE Clienti SET FlRaggFattura = 1")).exec();
    ASSERT_EQ(esegui(marzo() << QStringLiteral("--set") << QStringLiteral("FlProvvisoria=1"), &out),
              0)
        << out.toStdString();
    EXPECT_EQ(fattureMarzo(*db), 0);
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTProv")), 2);
}

// Only the demo is built: it must leave completed, uninvoiced interventions, and each of them must
// have a TDC totals record.
TEST_P(FatturazioneInterventiVeskTest, TheDemosCompletedInterventionsCarryTheTotalsTheyPrint) {
    QString out;
    ASSERT_EQ(esegui(base() << QStringLiteral("demo") << QStringLiteral("--customers")
                            << QStringLiteral("6"),
                     &out),
              0)
        << out.toStdString();
    std::unique_ptr<Db> db = m_company->connect();
    EXPECT_GT(conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_InterventiT WHERE "
                                        "FlFatto = 1 AND DataDocumento IS NULL")),
              0);
    // The work report prints the totals an intervention was saved with: none may lack them.
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_InterventiT T WHERE "
                                        "T.FlFatto = 1 AND T.DataDocumento IS NULL AND NOT EXISTS "
                                        "(SELECT 1 FROM PAST_InterventiTot X WHERE X.KInterventiT "
                                        "= T.KInterventiT AND X.TipoRecord = 'TDC')")),
              0);
}

ARV_INSTANTIATE_BACKENDS(FatturazioneInterventiVeskTest);

} // namespace
