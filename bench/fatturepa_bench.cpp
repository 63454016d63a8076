// Electronic invoices: the export of 5,000 files, and many programs exporting at once.
//
//     fatturepa_bench [--files 5000] [--processes 0] [--db sqlite|postgresql://SERVER/DB]
//
// Builds a demo company (a year of invoices) in a temporary folder (on PostgreSQL a new database
// on the server the URL names, dropped at the end) and exports its invoices over and over, each
// time under a new progressive, until the number of files is reached: reports files per second.
// With --processes N, N worker processes of this program export the files at once instead, and
// the end checks that no progressive was given twice, that the counter stands at the number of
// files logged, that the progressives have no gap and that every logged file is in the folder.
// Exit code 0 when all hold. Run by hand (bench/README.md), never by ctest.

#include "host/company.h"
#include "host/fatturapa/esportazionefatturepa.h"
#include "host/fatturapa/fatturapa.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/demodata.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

using namespace arv;

namespace {

/// Exports `files` files from the company's invoices in turn; returns how many were written.
int esporta(Host& host, int files) {
    EsportazioneFatturePA exp(host);
    const QList<int> fatture =
        exp.daEsportare(QDate(2000, 1, 1), QDate(2100, 12, 31), std::nullopt, true);
    if (fatture.isEmpty())
        throw UserError(QStringLiteral("Nessuna fattura da esportare"));
    int scritti = 0;
    for (int i = 0; i < files; ++i) {
        const EsitoFatturaPA e = exp.esporta(fatture.at(i % fatture.size()));
        if (!e.esportata())
            throw UserError(e.errori.join(QLatin1Char('\n')));
        ++scritti;
    }
    return scritti;
}

int lavoratore(const QString& folder, int files) {
    auto host = Host::open(Company::open(folder), 1);
    return esporta(*host, files) == files ? 0 : 1;
}

int controlla(Host& host, const QString& cartella) {
    SqlQuery q(host.db(), QStringLiteral("SELECT Progressivo, NomeFile FROM FatturePAFile"));
    q.exec();
    QSet<QString> visti;
    int righe = 0, doppi = 0, mancanti = 0;
    while (q.next()) {
        ++righe;
        const QString p = q.text(QStringLiteral("Progressivo"));
        if (visti.contains(p))
            ++doppi;
        visti.insert(p);
        if (!QFile::exists(QDir(cartella).filePath(q.text(QStringLiteral("NomeFile")))))
            ++mancanti;
    }
    SqlQuery u(host.db(), QStringLiteral("SELECT Ultimo FROM FatturePAProgressivo"));
    u.exec();
    const int ultimo = u.next() ? u.integer(QStringLiteral("Ultimo")) : -1;
    int lacune = 0;
    for (int n = 1; n <= ultimo; ++n) {
        if (!visti.contains(codiceProgressivoFPA(n)))
            ++lacune;
    }
    std::printf("file registrati %d, progressivi doppi %d, contatore %d, lacune %d, file "
                "mancanti %d\n",
                righe, doppi, ultimo, lacune, mancanti);
    return doppi == 0 && ultimo == righe && lacune == 0 && mancanti == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ScriptedPrompter prompter;
    setCurrentPrompter(&prompter);
    const QStringList args = app.arguments();
    const auto arg = [&](const char* name, const QString& fallback) {
        const int i = int(args.indexOf(QString::fromLatin1(name)));
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
    };
    try {
        if (args.contains(QStringLiteral("--worker")))
            return lavoratore(arg("--worker", {}), arg("--files", QStringLiteral("100")).toInt());
        const int files = arg("--files", QStringLiteral("5000")).toInt();
        const int processes = arg("--processes", QStringLiteral("0")).toInt();
        const QString db = arg("--db", QStringLiteral("sqlite"));
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("ditta"));
        std::optional<DbLocation> location;
        QString pgDatabase, database;
        if (db != QLatin1String("sqlite")) {
            location = DbLocation::parse(db);
            pgDatabase = QStringLiteral("arv_fatturepa_%1").arg(QCoreApplication::applicationPid());
            database = location->withDatabase(pgDatabase).display();
        }
        int esito = 0;
        {
            const Company company = Company::create(folder, QStringLiteral("BENCH"),
                                                    QStringLiteral("Ditta di prova"), database);
            auto host = Host::open(company, 1);
            DemoOptions o;
            o.customers = 40;
            generaDatiDemo(host->db(), host->config(), o);
            const QString cartella = EsportazioneFatturePA(*host).cartella();
            QElapsedTimer t;
            t.start();
            if (processes <= 0) {
                esporta(*host, files);
            } else {
                QList<QProcess*> workers;
                for (int i = 0; i < processes; ++i) {
                    auto* p = new QProcess(&app);
                    p->setProcessChannelMode(QProcess::ForwardedChannels);
                    p->start(QCoreApplication::applicationFilePath(),
                             {QStringLiteral("--worker"), folder, QStringLiteral("--files"),
                              QString::number(files / processes)});
                    workers << p;
                }
                for (QProcess* p : workers) {
                    p->waitForFinished(-1);
                    if (p->exitCode() != 0)
                        esito = 1;
                }
            }
            const double s = static_cast<double>(t.elapsed()) / 1000.0;
            std::printf("%s, %d processi: %d file in %.2f s: %.0f file/s\n",
                        location ? "PostgreSQL" : "SQLite", processes, files, s, files / s);
            esito = std::max(esito, controlla(*host, cartella));
        }
        if (location) {
            auto admin = Db::open(*location);
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
        }
        return esito;
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 2;
    }
}
