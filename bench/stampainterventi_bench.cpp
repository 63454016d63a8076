// The intervention print: 1,000 interventions of 10 rows each (with totals records and an
// installation history) printed with the standard layout to one PDF, on SQLite and on
// PostgreSQL.
//
//     build/bench/stampainterventi_bench              # SQLite only
//     ARV_TEST_PG=postgresql://postgres@127.0.0.1:54329/postgres build/bench/stampainterventi_bench
//
// Each backend gets a company of its own (a temporary folder; on PostgreSQL a new database,
// dropped at the end). The selection, the datasets, the layout and the PDF are timed together
// once; pages and pages per second are printed.

#include "contracts/recordsql.h"
#include "core/configurazione.h"
#include "core/dbupdate.h"
#include "host/company.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/demodata.h"
#include "host/print/report.h"
#include "interventions/interventirecords.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "prints/tfvesk0017d.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

using namespace arv;

namespace {

// Seeds a fresh company for each backend with demo data and synthetic interventions, then times
// building, rendering and writing the interventions report to a PDF, and prints page and
// intervention rates. misura creates the company, brings its schema up to date, generates demo
// customers and runs creaInterventi; the timer starts only after all seeding is done. main always
// measures SQLite and measures PostgreSQL only when ARV_TEST_PG is set; an Error thrown by either
// run ends the program with exit code 2.
constexpr int kInterventi = 1'000;
constexpr int kRighe = 10;

// Needs at least one 'CL' customer, since customers are picked with i % clienti.size(); misura's
// demo data provides 50.
void creaInterventi(Db& db) {
    SqlQuery c(db, QStringLiteral("SELECT IdConto FROM Clienti WHERE IdContoTp = 'CL' "
                                  "ORDER BY IdConto"));
    c.exec();
    QStringList clienti;
    while (c.next())
        clienti << c.text(QStringLiteral("IdConto"));
    WriteTx tx(db);
    // An installation for every two interventions: each work report lists the other one's rows
    // as its history, as a short report of a machine serviced twice a year would.
    for (int i = 1; i <= kInterventi / 2; ++i)
        SqlQuery(db, QStringLiteral("INSERT INTO PAST_ImpiantiT (KImpiantiT, Anno, Serie, "
                                    "IdImpianto, Data, DsImpianto, IdContoTp, IdConto) "
                                    "VALUES (:k, 2026, 0, :id, :d, 'Impianto', 'CL', :c)"))
            .bind(QStringLiteral(":k"), i)
            .bind(QStringLiteral(":id"), QStringLiteral("IMP%1").arg(i))
            .bind(QStringLiteral(":d"), QDate(2025, 1, 1))
            .bind(QStringLiteral(":c"), clienti.at(i % clienti.size()))
            .exec();
    for (int i = 0; i < kInterventi; ++i) {
        InterventiT t;
        t.Anno = 2026;
        t.IdIntervento = i + 1;
        t.Data = QDate(2026, 1, 1).addDays(i % 300);
        t.DataInter = t.Data;
        t.IdContoTp = QStringLiteral("CL");
        t.IdConto = clienti.at(i % clienti.size());
        // Every tenth intervention has no installation (0); the others get 1 + i / 2, so i = 2 and
        // i = 3 share installation 2 and i = 999 gets 500, the last one inserted above.
        t.KImpiantiT = i % 10 == 0 ? 0 : 1 + i / 2;
        t.FlFatto = 1;
        t.FlDaFatturare = 1;
        // Cycles the discount through 0, 5 and 10.
        t.Sconto1 = Decimal(i % 3 * 5);
        const int k = recordsql::insert(db, t, QStringLiteral("KInterventiT"));
        Decimal totale;
        for (int j = 0; j < kRighe; ++j) {
            InterventiR r;
            r.KInterventiT = k;
            r.NumOrdine = (j + 1) * 1024;
            r.ProgRiga = j + 1;
            r.RifProgRiga = j + 1;
            r.TipoRigo = j == kRighe - 1 ? 12 : 1;
            r.Descrizione = QStringLiteral("Lavoro %1 dell'intervento %2").arg(j + 1).arg(i + 1);
            r.Quantita = Decimal(1 + j % 3);
            // Prices stay within 10..99; for example i = 1, j = 0 gives 17, and with quantity 1 a
            // net amount of 17.
            r.Prezzo = Decimal(10 + (i * 7 + j) % 90);
            r.ImportoNetto = r.Quantita * r.Prezzo;
            totale += r.ImportoNetto;
            recordsql::insert(db, r, QStringLiteral("KInterventiR"));
        }
        // Two totals records per intervention, each carrying the sum of the row nets in Importo1
        // and zero in Importo2.
        for (const char* tipo : {"TII", "TDC"})
            SqlQuery(db, QStringLiteral("INSERT INTO PAST_InterventiTot (KInterventiT, "
                                        "TipoRecord, Progressivo, FlTipoDocumento, Importo1, "
                                        "Importo2) VALUES (:k, :t, 1, 0, :a, :b)"))
                .bind(QStringLiteral(":k"), k)
                .bind(QStringLiteral(":t"), QString::fromLatin1(tipo))
                .bind(QStringLiteral(":a"), totale)
                .bind(QStringLiteral(":b"), Decimal())
                .exec();
    }
    // All installations, heads, rows and totals are committed together in this single transaction.
    tx.commit();
}

void misura(const QString& nome, const QString& server) {
    QTemporaryDir dir;
    std::optional<DbLocation> location;
    QString pgDatabase;
    QString database;
    // An empty server means SQLite: database stays empty, so the company keeps its data in the
    // temporary folder.
    if (!server.isEmpty()) {
        location = DbLocation::parse(server);
        // The process id in the database name keeps two benchmarks on the same server from sharing
        // a database.
        pgDatabase = QStringLiteral("arv_stampaint_%1").arg(QCoreApplication::applicationPid());
        database = location->withDatabase(pgDatabase).display();
    }
    {
        // Kept inside this block so the company and host are destroyed before the database is
        // dropped below.
        const Company company =
            Company::create(dir.filePath(QStringLiteral("ditta")), QStringLiteral("BENCH"),
                            QStringLiteral("Prova della stampa interventi"), database);
        auto host = Host::open(company, 1, QDate(2026, 12, 31));
        TFVeskDMDBUpdate::ensureUpToDate(*host);
        DemoOptions o;
        o.customers = 50;
        generaDatiDemo(host->db(), host->config(), o);
        creaInterventi(host->db());
        // ANALYZE runs only on PostgreSQL, so the planner's statistics include the rows just
        // inserted before the timed query.
        if (location)
            host->db().exec(QStringLiteral("ANALYZE"));
        ParametriStampaInterventi p;
        p.AnnoDa = 2026;
        p.FlTipoStampaInt = 0;
        const QString pdf = dir.filePath(QStringLiteral("interventi.pdf"));
        // Only the selection, the render and the PDF write fall inside the timed span.
        QElapsedTimer t;
        t.start();
        std::unique_ptr<Report> report = reportInterventi(*host, p);
        if (!report)
            throw Error(QStringLiteral("nessun intervento selezionato"));
        const RenderedReport pagine = report->render();
        stampaRendered(pagine, PrintTarget::pdf(pdf));
        // Milliseconds become seconds; for example 2,500 ms gives 2.5 s, and 1,000 interventions /
        // 2.5 s prints 400 interventions/s.
        const double s = static_cast<double>(t.elapsed()) / 1000.0;
        std::printf("%-10s %5d interventi, %5d pagine in %7.2f s: %7.1f pagine/s, %7.1f "
                    "interventi/s\n",
                    qPrintable(nome), kInterventi, pagine.pageCount(), s, pagine.pageCount() / s,
                    kInterventi / s);
        std::fflush(stdout);
    }
    // Connects to the server's own database to drop the per-run database; FORCE drops it even if
    // sessions remain.
    if (location) {
        auto admin = Db::open(*location);
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Texts are measured with the fonts, as vesk does: a GUI application on the offscreen
    // platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The prompter is installed before any host is opened, and it lives as long as main.
    ScriptedPrompter prompter;
    setCurrentPrompter(&prompter);
    try {
        misura(QStringLiteral("SQLite"), QString());
        const QString pg = qEnvironmentVariable("ARV_TEST_PG");
        if (!pg.isEmpty())
            misura(QStringLiteral("PostgreSQL"), pg);
        else
            std::fprintf(stderr, "ARV_TEST_PG non impostato: solo SQLite\n");
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 2;
    }
    return 0;
}
