// Contract invoicing run by a real vesk process: killed in the middle of a group, run again.

#include "fakesmtpserver.h"
#include "support/testcompany.h"

#include "platform/sqlquery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

using namespace arv;
using arv::test::CompanyTest;
using arv::test::FakeSmtpServer;

namespace {

// Runs the vesk executable at VESK_PATH as a child process against the test company; each test
// first fills the company with the "demo" command.
class FatturazioneVeskTest : public CompanyTest {
protected:
    // Every command starts with the company folder, plus --db when the backend gives a database
    // argument.
    QStringList base() const {
        QStringList a{QStringLiteral("--company"), m_company->folder()};
        if (!m_company->databaseArgument().isEmpty())
            a << QStringLiteral("--db") << m_company->databaseArgument();
        return a;
    }
    /// The March run of the demo's monthly fees.
    QStringList marzo() const {
        // --answer yes answers the confirmation the run asks for before it starts.
        return base() << QStringLiteral("run") << QStringLiteral("VESK0022F") << QStringLiteral("--set")
                      << QStringLiteral("DataFattura=31/03/2026") << QStringLiteral("--set")
                      << QStringLiteral("Mese=3") << QStringLiteral("--set") << QStringLiteral("MeseA=3")
                      << QStringLiteral("--set") << QStringLiteral("Anno=2026") << QStringLiteral("--set")
                      << QStringLiteral("IdCausaleFatt=FAC") << QStringLiteral("--answer")
                      << QStringLiteral("yes");
    }
    // Waits up to 120 s. Returns the exit code, or -1 when the process did not end normally, such
    // as after a kill. Standard output and error are joined into out when it is given.
    int esegui(const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.start(QStringLiteral(VESK_PATH), args);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(p.waitForFinished(120000));
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Same convention as in the other fixtures: column n, and -1 when the query returns no row.
    int conta(Db& db, const QString& sql) {
        SqlQuery q(db, sql);
        q.exec();
        return q.next() ? q.integer(QStringLiteral("n")) : -1;
    }
};

TEST_P(FatturazioneVeskTest, AKilledRunLeavesWholeGroupsAndTheNextRunFinishes) {
    QString out;
    ASSERT_EQ(esegui(base() << QStringLiteral("demo") << QStringLiteral("--customers")
                            << QStringLiteral("4") << QStringLiteral("--contracts")
                            << QStringLiteral("1"),
                     &out),
              0)
        << out.toStdString();
    QTemporaryDir tmp;
    // The run gets this path through ARV_FATTURAZIONE_PAUSA_FILE. The test waits for the file to
    // appear and takes that as the sign that the run is inside the second customer's transaction.
    const QString segnale = tmp.filePath(QStringLiteral("pausa"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ARV_FATTURAZIONE_PAUSA_FILE"), segnale);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VESK_PATH), marzo());
    QElapsedTimer t;
    t.start();
    // Polls every 50 ms for up to 60 s, and stops early if the process has already ended; the
    // ASSERT below then prints its error output.
    while (!QFile::exists(segnale) && t.elapsed() < 60000 && p.state() != QProcess::NotRunning)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(segnale)) << p.readAllStandardError().toStdString();
    p.kill(); // SIGKILL, inside the second customer's transaction
    // The killed process is waited for before the database is opened, so the checks see only what
    // it left behind.
    p.waitForFinished(10000);

    std::unique_ptr<Db> db = m_company->connect();
    // The first customer's invoice is there, whole; nothing of the second.
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste WHERE IdCausale = "
                                        "'FAC' AND DataDocumento = '2026-03-31'")),
              1);
    // The register stands at 1: the second customer's number was never kept.
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT NumUltFatturaV AS n FROM ProtIVA WHERE Anno = 2026 "
                                        "AND Serie = 2")),
              1);
    // Only the first customer's March row points to an invoice (KTestaDoc not 0).
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR WHERE Anno = 2026 "
                                        "AND Mese = 3 AND KTestaDoc <> 0")),
              1);
    // No invoice row is left without its header.
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe WHERE KFattCliT "
                                        "NOT IN (SELECT KFattCliT FROM FattureCliTeste)")),
              0);

    // The second run must finish the other three customers, giving four invoices: four customers
    // with one contract each.
    ASSERT_EQ(esegui(marzo(), &out), 0) << out.toStdString();
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste WHERE IdCausale = "
                                        "'FAC' AND DataDocumento = '2026-03-31'")),
              4);
    // Consecutive numbers from 1, and the register at the last.
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT MAX(Numero) - MIN(Numero) + 1 AS n FROM "
                                        "FattureCliTeste WHERE IdCausale = 'FAC'")),
              4);
    // With four invoices, a MAX−MIN+1 of 4 means no gap (1,2,3,5 would give 5), and the register
    // must end on the last number, 4.
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT NumUltFatturaV AS n FROM ProtIVA WHERE Anno = 2026 "
                                        "AND Serie = 2")),
              4);
    // No March contract row is left without an invoice.
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR WHERE Anno = 2026 "
                                        "AND Mese = 3 AND KTestaDoc = 0")),
              0);
    // A third run has nothing to do.
    ASSERT_EQ(esegui(marzo(), &out), 0) << out.toStdString();
    // The third run still exits with 0 and only reports that there is nothing to invoice.
    EXPECT_TRUE(out.contains(QStringLiteral("Nessun contratto da fatturare")));
}

TEST_P(FatturazioneVeskTest, ARunWithErrorsEndsWithExitCodeOne) {
    QString out;
    ASSERT_EQ(esegui(base() << QStringLiteral("demo") << QStringLiteral("--customers")
                            << QStringLiteral("2") << QStringLiteral("--contracts")
                            << QStringLiteral("1"),
                     &out),
              0);
    QStringList args = marzo();
    // marzo holds this element once, so indexOf finds it and only the causal code changes to ZZZ.
    args.replace(args.indexOf(QStringLiteral("IdCausaleFatt=FAC")), QStringLiteral("IdCausaleFatt=ZZZ"));
    // An invalid causal code is an error, and errors make the process end with exit code 1.
    EXPECT_EQ(esegui(args, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("Codica causale fattura non valida"))) << out.toStdString();
}

TEST_P(FatturazioneVeskTest, ARunWithWarningsOnlyEndsWithExitCodeZero) {
    QString out;
    ASSERT_EQ(esegui(base() << QStringLiteral("demo") << QStringLiteral("--customers")
                            << QStringLiteral("2") << QStringLiteral("--contracts")
                            << QStringLiteral("1"),
                     &out),
              0)
        << out.toStdString();
    std::unique_ptr<Db> db = m_company->connect();
    // Demo contracts are paid as their customers are.
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiT T JOIN Clienti C "
                                        "ON C.IdContoTp = T.IdContoTp AND C.IdConto = T.IdConto "
                                        "WHERE T.IdPagamento <> C.IdPagamento")),
              0);
    // Transfers without the contract's bank account take the customer's, and one contract
    // has no payment terms at all: both are warnings, the invoices are written.
    SqlQuery(*db, QStringLiteral("UPDATE PAST_ContrattiT SET IdPagamento = 'B30', "
                                 "IdContoBonifici = ''"))
        .exec();
    // Every customer gets a transfer account, so contracts on B30 without their own account take
    // the customer's, which is the first warning.
    SqlQuery(*db, QStringLiteral("UPDATE Clienti SET IdContoBonifici = '18010001'")).exec();
    // The contract with the lowest key among those with March rows loses its payment terms, which
    // is the second warning.
    SqlQuery(*db, QStringLiteral("UPDATE PAST_ContrattiT SET IdPagamento = '' WHERE KContrattiT "
                                 "= (SELECT MIN(R.KContrattiT) FROM PAST_ContrattiR R WHERE "
                                 "R.Anno = 2026 AND R.Mese = 3)"))
        .exec();
    // Warnings alone still give exit code 0.
    EXPECT_EQ(esegui(marzo(), &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Assegnato c/to bonifici da anagrafica cliente")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("pagamento non specificato sul contratto")))
        << out.toStdString();
    // Only the presence of the text " avvisi" followed by a quote is checked, not the number of
    // warnings.
    EXPECT_TRUE(out.contains(QStringLiteral(" avvisi\""))) << out.toStdString();
    // At least one invoice dated 31/03 was written despite the warnings.
    EXPECT_GT(conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste WHERE "
                                        "DataDocumento = '2026-03-31'")),
              0);
}

TEST_P(FatturazioneVeskTest, ARunMailsItsInvoicesThroughTheDialogWhenAsked) {
    arv::test::ensureCoreApp();
    FakeSmtpServer server;
    QString out;
    ASSERT_EQ(esegui(base() << QStringLiteral("demo") << QStringLiteral("--customers")
                            << QStringLiteral("3") << QStringLiteral("--contracts")
                            << QStringLiteral("1"),
                     &out),
              0)
        << out.toStdString();
    const QList<QPair<QString, QString>> posta = {
        {QStringLiteral("Host"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("PortaSMTP"), QString::number(server.port())},
        {QStringLiteral("DefEmail"), QStringLiteral("fatture@ditta.example")}};
    for (const auto& [chiave, valore] : posta)
        ASSERT_EQ(esegui(base() << QStringLiteral("config") << QStringLiteral("set")
                                << QStringLiteral("VESK") << QStringLiteral("02") << chiave
                                << valore),
                  0);
    // "Conferma elaborazione ?", then "Inviare N fatture?".
    ASSERT_EQ(esegui(marzo() << QStringLiteral("--then") << QStringLiteral("EMail")
                             << QStringLiteral("--dialog-set")
                             << QStringLiteral("Oggetto=Fattura [Numero] di marzo")
                             << QStringLiteral("--answer") << QStringLiteral("yes"),
                     &out),
              0)
        << out.toStdString();
    // The two --answer yes answer the two questions in order; --then EMail starts the mailing
    // after the run, and --dialog-set fills its subject with the [Numero] placeholder.
    EXPECT_TRUE(out.contains(QStringLiteral("Invio fatture per e-mail"))) << out.toStdString();
    // Three customers with one contract each give three invoices to send.
    EXPECT_TRUE(out.contains(QStringLiteral("Inviare 3 fatture?"))) << out.toStdString();
    // One line per invoice in "Risultati", as the run writes it.
    int inviate = 0;
    // Counts lines that are result events mentioning " inviata a "; each true condition adds 1.
    for (const QString& line : out.split(QLatin1Char('\n')))
        inviate += line.contains(QStringLiteral("\"event\":\"result\"")) &&
                   line.contains(QStringLiteral(" inviata a "));
    EXPECT_EQ(inviate, 3) << out.toStdString();
    const auto sessions = server.sessions();
    // One SMTP session per invoice sent.
    EXPECT_EQ(sessions.size(), 3);
    for (const auto& s : sessions)
        EXPECT_TRUE(s.data.contains(" di marzo\r\n")) << s.data.left(400).constData();
    std::unique_ptr<Db> db = m_company->connect();
    // DISTINCT counts each invoice once, however many send records it has.
    EXPECT_EQ(conta(*db, QStringLiteral("SELECT COUNT(DISTINCT KFattCliT) AS n FROM FattureCliInvii "
                                        "WHERE KFattCliT IN (SELECT KFattCliT FROM FattureCliTeste "
                                        "WHERE DataDocumento = '2026-03-31')")),
              3);
}

// Runs every test of the fixture once per database backend.
ARV_INSTANTIATE_BACKENDS(FatturazioneVeskTest);

} // namespace
