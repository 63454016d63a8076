// The stock on hand over 100,000 movement rows, on SQLite and on PostgreSQL side by side: one
// article in one warehouse at a date (what every intervention row shows), and the on-hand list
// by article and warehouse, now and at a date.
//
//     build/bench/magazzino_bench                      # SQLite only
//     ARV_BENCH_PG=postgresql://postgres@127.0.0.1:54329/postgres build/bench/magazzino_bench
//
// ARV_TEST_PG is used when ARV_BENCH_PG is unset. Each backend gets a company of its own (on
// PostgreSQL a new database, dropped at the end); every benchmark name carries the backend.

#include "host/host.h"
#include "host/kmessage.h"
#include "host/stock/stockservice.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace arv;

namespace {

// The 100,000 rows go into 400 statements of 250 rows each, so the fill loop always ends with a
// full batch and nothing is left unsent.
constexpr int kMovimenti = 100'000;
constexpr int kArticoli = 1'000;
constexpr int kMagazzini = 10;
constexpr int kRighePerInsert = 250;

// Article codes ART0000..ART0999; the index wraps modulo kArticoli, so 1234 gives ART0234.
QString articolo(int i) {
    return QStringLiteral("ART%1").arg(i % kArticoli, 4, 10, QLatin1Char('0'));
}

/// Loads and unloads spread over 2026, a few hundred rows per statement, then the stock on
/// hand they make, in one transaction.
void riempi(Db& db) {
    // The whole fill runs in one write transaction, committed only after the Esistenze summary, so
    // a failure anywhere leaves no half-filled company.
    WriteTx tx(db);
    // The 2026 row of ProtMagazzino and the two causals CAR (FlEsistenza 1) and SCI (FlEsistenza
    // -1) come first, because every movement row refers to them.
    db.exec(QStringLiteral("INSERT INTO ProtMagazzino (Esercizio, DataInizio, DataFine, "
                           "Progressivo) VALUES (2026, '2026-01-01', '2026-12-31', 0)"));
    db.exec(QStringLiteral("INSERT INTO CausaliMag (IdCausale, DsCausale, FlClasse, FlEsistenza) "
                           "VALUES ('CAR', 'Carico', 0, 1)"));
    db.exec(QStringLiteral("INSERT INTO CausaliMag (IdCausale, DsCausale, FlClasse, FlEsistenza) "
                           "VALUES ('SCI', 'Scarico', 1, -1)"));
    for (int m = 1; m <= kMagazzini; ++m) {
        SqlQuery w(db, QStringLiteral("INSERT INTO Magazzini (IdMagazzino, DsMagazzino) VALUES (:m, :d)"));
        w.bind(QStringLiteral(":m"), m).bind(QStringLiteral(":d"), QStringLiteral("Magazzino %1").arg(m)).exec();
    }
    SqlQuery a(db, QStringLiteral("INSERT INTO Articoli (IdProdotto, DsProdotto1, IdUM1) "
                                  "VALUES (:p, :d, 'PZ')"));
    for (int i = 0; i < kArticoli; ++i)
        a.bind(QStringLiteral(":p"), articolo(i)).bind(QStringLiteral(":d"), articolo(i)).exec();
    // Each row uses seven placeholders suffixed with its index; :m appears twice, so IdMagazzino1
    // and IdMagazzino2 always hold the same warehouse.
    QStringList valori;
    for (int i = 0; i < kRighePerInsert; ++i)
        valori << QStringLiteral("(2026, :t%1, :c%1, :d%1, :m%1, :m%1, :p%1, :q%1, :e%1)").arg(i);
    SqlQuery r(db, QStringLiteral("INSERT INTO MovMagazzino (Esercizio, Protocollo, IdCausale, "
                                  "DataMovimento, IdMagazzino1, IdMagazzino2, IdProdotto, "
                                  "Quantita, Esistenza) VALUES ") +
                       valori.join(QStringLiteral(", ")));
    int n = 0;
    // Every third row is a load of 3q, the others unload q, with q from 1 to 7. Four rows share a
    // protocol, and dates cycle over 365 days. Warehouses change every 1,000 rows and articles
    // every row, so each article-warehouse pair gets 10 rows. For example, i = 1001 is an SCI with
    // q 1, Esistenza -1, protocol 251, warehouse 2 and ART0001.
    for (int i = 0; i < kMovimenti; ++i) {
        const bool carico = i % 3 == 0;
        const int q = 1 + i % 7;
        r.bind(QStringLiteral(":t%1").arg(n), 1 + i / 4)
            .bind(QStringLiteral(":c%1").arg(n), carico ? QStringLiteral("CAR") : QStringLiteral("SCI"))
            .bind(QStringLiteral(":d%1").arg(n), QDate(2026, 1, 1).addDays(i % 365))
            .bind(QStringLiteral(":m%1").arg(n), 1 + (i / kArticoli) % kMagazzini)
            .bind(QStringLiteral(":p%1").arg(n), articolo(i))
            .bind(QStringLiteral(":q%1").arg(n), q)
            .bind(QStringLiteral(":e%1").arg(n), carico ? 3 * q : -q);
        // Once all 250 placeholders are bound, the statement runs and binding starts over from
        // suffix 0.
        if (++n == kRighePerInsert) {
            r.exec();
            n = 0;
        }
    }
    r.finish();
    // The stock on hand is summed per article and IdMagazzino1 from the rows just written, which
    // gives 1,000 × 10 = 10,000 rows.
    db.exec(QStringLiteral("INSERT INTO Esistenze (IdProdotto, IdMagazzino, Esistenza) "
                           "SELECT IdProdotto, IdMagazzino1, SUM(Esistenza) FROM MovMagazzino "
                           "GROUP BY IdProdotto, IdMagazzino1"));
    tx.commit();
}

// Each backend owns a company kept in a temporary folder, with one Host left open for all its
// benchmarks.
struct Backend {
    QString name;
    QTemporaryDir dir;
    std::optional<DbLocation> server;
    QString pgDatabase;
    std::optional<Company> company;
    std::unique_ptr<Host> host;

    // An empty URL means SQLite. Otherwise a database named after the process id is created on the
    // server, so two runs at once do not collide.
    Backend(QString backendName, const QString& serverUrl) : name(std::move(backendName)) {
        QString database;
        if (!serverUrl.isEmpty()) {
            server = DbLocation::parse(serverUrl);
            pgDatabase = QStringLiteral("arv_magazzino_%1").arg(QCoreApplication::applicationPid());
            database = server->withDatabase(pgDatabase).display();
        }
        company = Company::create(dir.filePath(QStringLiteral("ditta")), QStringLiteral("BENCH"),
                                  QStringLiteral("Prova del magazzino"), database);
        host = Host::open(*company, 1);
        riempi(host->db());
        // Statistics are gathered on both backends after the fill, so the planners see the real
        // table sizes.
        host->db().exec(QStringLiteral("ANALYZE"));
    }
    // The host is released before the DROP, so its own connection is closed first. A failed drop
    // is only printed, so the destructor never throws.
    ~Backend() {
        host.reset();
        if (!server)
            return;
        try {
            auto admin = Db::open(*server);
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
        } catch (const Error& e) {
            std::fprintf(stderr, "drop of %s failed: %s\n", qPrintable(pgDatabase),
                         qPrintable(e.text()));
        }
    }
};

std::vector<std::unique_ptr<Backend>> g_backends;

// k advances by 37 modulo 1,000, so each iteration hits a different pair. For example, i = 1 gives
// ART0037 in warehouse 8. A null QDate asks for the current stock instead of the stock at 30
// September.
void giacenza(benchmark::State& state, Backend* b, bool allaData) {
    try {
        StockService s(b->host->db(), b->host->config());
        const QDate data = allaData ? QDate(2026, 9, 30) : QDate();
        int i = 0;
        for (auto _ : state) {
            const int k = (i++ * 37) % kArticoli;
            benchmark::DoNotOptimize(s.giacenza(articolo(k), 1 + k % kMagazzini, data));
        }
    } catch (const Error& e) {
        state.SkipWithError(e.text().toStdString().c_str());
    }
}

// magazzino 0 is what the "tutti" registrations pass, and 3 is what a single warehouse passes. The
// righe counter records the size of the last list returned.
void elenco(benchmark::State& state, Backend* b, bool allaData, int magazzino) {
    try {
        StockService s(b->host->db(), b->host->config());
        const QDate data = allaData ? QDate(2026, 9, 30) : QDate();
        qsizetype righe = 0;
        for (auto _ : state)
            righe = s.elencoGiacenze(data, magazzino).size();
        state.counters["righe"] = static_cast<double>(righe);
    } catch (const Error& e) {
        state.SkipWithError(e.text().toStdString().c_str());
    }
}

// Each measure is registered once per backend, in g_backends order, timed on wall-clock time.
void add(const std::string& what, const std::function<void(benchmark::State&, Backend*)>& m,
         benchmark::TimeUnit unit) {
    for (auto& b : g_backends) {
        auto* r = benchmark::RegisterBenchmark((what + "/" + b->name.toStdString()).c_str(),
                                               [m, backend = b.get()](benchmark::State& s) {
                                                   m(s, backend);
                                               });
        r->Unit(unit)->UseRealTime();
    }
}

// Single look-ups are reported in microseconds, and whole lists in milliseconds.
void registerAll() {
    add("Giacenza/articolo-magazzino/alla-data",
        [](benchmark::State& s, Backend* b) { giacenza(s, b, true); }, benchmark::kMicrosecond);
    add("Giacenza/articolo-magazzino/attuale",
        [](benchmark::State& s, Backend* b) { giacenza(s, b, false); }, benchmark::kMicrosecond);
    add("Elenco/un-magazzino/alla-data",
        [](benchmark::State& s, Backend* b) { elenco(s, b, true, 3); }, benchmark::kMillisecond);
    add("Elenco/tutti/alla-data",
        [](benchmark::State& s, Backend* b) { elenco(s, b, true, 0); }, benchmark::kMillisecond);
    add("Elenco/tutti/attuale",
        [](benchmark::State& s, Backend* b) { elenco(s, b, false, 0); }, benchmark::kMillisecond);
}

} // namespace

// The scripted prompter is installed before any company is created. An Error while building a
// backend exits with 2 before anything is registered.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ScriptedPrompter prompter;
    setCurrentPrompter(&prompter);
    try {
        std::fprintf(stderr, "Creazione di %d movimenti su SQLite...\n", kMovimenti);
        g_backends.push_back(std::make_unique<Backend>(QStringLiteral("SQLite"), QString()));
        QString pg = qEnvironmentVariable("ARV_BENCH_PG");
        if (pg.isEmpty())
            pg = qEnvironmentVariable("ARV_TEST_PG");
        if (!pg.isEmpty()) {
            std::fprintf(stderr, "Creazione dei movimenti su PostgreSQL...\n");
            g_backends.push_back(std::make_unique<Backend>(QStringLiteral("PostgreSQL"), pg));
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 2;
    }
    // Registration has to follow the construction of the backends, because add only walks the
    // backends that already exist.
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Clearing the backends here runs their destructors, and with them the PostgreSQL DROP, while
    // the application object and the prompter still exist.
    g_backends.clear();
    setCurrentPrompter(nullptr);
    return 0;
}
