// The contract renewal from cron: vesk run VESK0021F with its parameters and exit code.

#include "support/testcompany.h"

#include "host/reservations.h"
#include "platform/sqlquery.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace arv;

namespace {

// Raw stdout and stderr as text; this test searches them for phrases instead of parsing JSON.
struct Esito {
    int exitCode = -1;
    QString out;
    QString err;
};

class RinnovoVeskTest : public arv::test::CompanyTest {
protected:
    // The child gets a copy of the system environment with QT_QPA_PLATFORM=offscreen, so it runs
    // without a display and can still lay out a print. The limit is 120 s.
    Esito vesk(const QStringList& args) {
        QStringList a{QStringLiteral("--company"), m_company->folder()};
        if (!m_company->databaseArgument().isEmpty())
            a << QStringLiteral("--db") << m_company->databaseArgument();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VESK_PATH), a + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // The number of contract rows: the definitive renewal adds rows, while the provisional one
    // leaves the count as it is.
    int righe() {
        const auto db = m_company->connect();
        SqlQuery q(*db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR"));
        q.exec().next();
        return q.integer(QStringLiteral("n"));
    }
    /// The first contract the renewal would take.
    int primoContratto() {
        // The lowest contract head with a row flagged for automatic renewal and not yet
        // recalculated, where the head is neither suspended nor cancelled.
        const auto db = m_company->connect();
        SqlQuery q(*db, QStringLiteral(
                            "SELECT MIN(T.KContrattiT) AS n FROM PAST_ContrattiT T JOIN PAST_ContrattiR R "
                            "ON R.KContrattiT = T.KContrattiT WHERE R.FlRinnovoAutomatico = 1 AND "
                            "R.FlRigaRicalcolata = 0 AND T.FlSospeso = 0 AND T.FlAnnullato = 0"));
        q.exec().next();
        return q.integer(QStringLiteral("n"));
    }
    // Both the working date and the Data parameter are 31/12/2026, and the pre-given answer means
    // no question waits for input. `tipo` goes to FlProvvisoria: "1" leaves the rows unchanged and
    // "0" adds them, as the checks below show.
    QStringList rinnovo(const QString& tipo, const QString& file = {}) {
        QStringList a{QStringLiteral("--date"), QStringLiteral("31/12/2026"), QStringLiteral("run"),
                      QStringLiteral("VESK0021F"), QStringLiteral("--set"),
                      QStringLiteral("Data=31/12/2026"), QStringLiteral("--set"),
                      QStringLiteral("FlProvvisoria=") + tipo, QStringLiteral("--answer"),
                      QStringLiteral("yes")};
        // FileRisultato is passed only when a file name is given.
        if (!file.isEmpty())
            a << QStringLiteral("--set") << QStringLiteral("FileRisultato=") + file;
        return a;
    }
    QTemporaryDir m_dir;
};

TEST_P(RinnovoVeskTest, RenewsFromCronAndFailsWhileAContractIsInUse) {
    // Eight contracts, so there are rows due for renewal.
    ASSERT_EQ(vesk({QStringLiteral("demo"), QStringLiteral("--contracts"), QStringLiteral("8")}).exitCode, 0);
    const int prima = righe();

    // A provisional run must finish with its message and write no rows.
    const Esito provvisorio = vesk(rinnovo(QStringLiteral("1")));
    ASSERT_EQ(provvisorio.exitCode, 0) << provvisorio.err.toStdString();
    EXPECT_TRUE(provvisorio.out.contains(QStringLiteral("Operazione terminata")));
    EXPECT_EQ(righe(), prima);

    // Another user holds a contract: the run stops, says why, exits 1 and writes nothing.
    auto altra = m_company->connect();
    {
        // The reservation is made through a second connection, so vesk sees the contract as held
        // by someone else. The runs after this block expect to succeed again.
        Reservations altro(*altra, 2);
        ASSERT_TRUE(altro.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"),
                                  primoContratto()));
        // The definitive run while the contract is held.
        const Esito occupato = vesk(rinnovo(QStringLiteral("0")));
        EXPECT_EQ(occupato.exitCode, 1);
        EXPECT_TRUE(occupato.err.contains(QStringLiteral("Il rinnovo al momento non può essere "
                                                         "effettuato.")))
            << occupato.err.toStdString();
        EXPECT_EQ(righe(), prima);
    }

    // vesk lays the print out on the offscreen platform: a ".pdf" name gets the printed result.
    const QString pdf = m_dir.filePath(QStringLiteral("rinnovo.pdf"));
    // A provisional run asked for a PDF: it still writes no rows.
    const Esito conPdf = vesk(rinnovo(QStringLiteral("1"), pdf));
    ASSERT_EQ(conPdf.exitCode, 0) << conPdf.out.toStdString();
    EXPECT_EQ(righe(), prima);
    QProcess testo;
    // pdftotext with "-" writes the extracted text to stdout, which is read back below.
    testo.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(testo.waitForFinished(30000));
    // simplified() collapses line breaks and runs of spaces, so phrases split across lines in the
    // PDF still match.
    const QString stampato = QString::fromUtf8(testo.readAllStandardOutput()).simplified();
    for (const char* atteso : {"Elaborazione provvisoria", "Totale contratto", "Totale generale"})
        EXPECT_TRUE(stampato.contains(QLatin1String(atteso))) << atteso << stampato.toStdString();

    const QString html = m_dir.filePath(QStringLiteral("rinnovo.html"));
    // A definitive run writing HTML: rows are added and the file carries the report title.
    const Esito definitivo = vesk(rinnovo(QStringLiteral("0"), html));
    ASSERT_EQ(definitivo.exitCode, 0) << definitivo.err.toStdString();
    EXPECT_GT(righe(), prima);
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("Rinnovo Contratti")));

    // Nothing due by a date long gone.
    const Esito ancora = vesk(rinnovo(QStringLiteral("0")) << QStringLiteral("--set")
                                                           << QStringLiteral("Data=01/01/2000"));
    EXPECT_EQ(ancora.exitCode, 0);
    EXPECT_TRUE(ancora.out.contains(QStringLiteral("Nessun contratto da rinnovare")));
}

ARV_INSTANTIATE_BACKENDS(RinnovoVeskTest);

} // namespace
