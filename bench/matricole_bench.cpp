// One serial-number check (CheckMatricola, and the register check CheckArticoloMatricola) over
// 200,000 installation rows and 200,000 contract rows, on SQLite and on PostgreSQL side by side.
//
//     build/bench/matricole_bench                      # SQLite only
//     ARV_BENCH_PG=postgresql://postgres@127.0.0.1:54329/postgres build/bench/matricole_bench
//
// ARV_TEST_PG is used when ARV_BENCH_PG is unset. Each backend gets a company of its own (on
// PostgreSQL a new database, dropped at the end); every benchmark name carries the backend.

#include "core/configurazione.h"
#include "core/dbupdate.h"
#include "core/matricole.h"
#include "host/host.h"
#include "host/kmessage.h"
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

// kTeste heads times kRighePerTesta rows gives 20,000 × 10 = 200,000 rows per table. That total is
// a multiple of kRighePerInsert (200), so the batches in riempi divide the rows exactly.
constexpr int kTeste = 20'000;
constexpr int kRighePerTesta = 10; // 200,000 rows for installations, as many for contracts
constexpr int kArticoli = 500;
constexpr int kRighePerInsert = 200;

// Takes the serial modulo kArticoli and zero-pads it to four digits. Serial 123,457 gives 457 and
// so "ART0457"; contract serial 1,123,457 also gives "ART0457"; serial 7 gives "ART0007".
QString articolo(int i) {
    return QStringLiteral("ART%1").arg(i % kArticoli, 4, 10, QLatin1Char('0'));
}

/// Heads, then their rows a few hundred per statement, in one transaction.
void riempi(Db& db, const QString& testa, const QString& righe, const QString& chiave,
            const QString& numero, int base) {
    // A single write transaction spans all 20,000 heads and their rows, and nothing is committed
    // until the end.
    WriteTx tx(db);
    // The table and column names are substituted with arg before any binding, and the statement is
    // reused for every head. RETURNING hands back the generated key that the rows of that head
    // must carry.
    SqlQuery h(db, QStringLiteral("INSERT INTO %1 (Anno, Serie, %2, IdContoTp, IdConto) "
                                  "VALUES (2026, 1, :n, 'CL', 'C1') RETURNING %3")
                       .arg(testa, numero, chiave));
    // Builds 200 placeholder tuples, (:k0, :o0, ...) up to (:k199, ...), so that one exec sends
    // 200 rows. The number in each name is the slot in the batch.
    QStringList valori;
    for (int i = 0; i < kRighePerInsert; ++i)
        valori << QStringLiteral("(:k%1, :o%1, :a%1, :m%1, :i%1)").arg(i);
    SqlQuery r(db, QStringLiteral("INSERT INTO %1 (%2, NumOrdine, IdProdotto, MatricolaProduttore, "
                                  "CodInterno) VALUES ")
                       .arg(righe, chiave) +
                       valori.join(QStringLiteral(", ")));
    // n is the next free slot in the current batch of kRighePerInsert rows.
    int n = 0;
    QList<int> chiavi;
    for (int t = 0; t < kTeste; ++t) {
        // Head numbers run from "1" to "20000"; next() moves onto the row returned by RETURNING.
        h.bind(QStringLiteral(":n"), QString::number(t + 1)).exec().next();
        const int k = h.integer(chiave);
        h.finish(); // SQLite commits only with no statement open
        for (int j = 0; j < kRighePerTesta; ++j) {
            // The serial is unique across both tables: base + t × 10 + j. For example t = 12,345
            // and j = 7 give 123,457, so SN123457 and IN123457. Contracts use base 1,000,000, so
            // their serials never meet the installations' serials.
            const int s = base + t * kRighePerTesta + j;
            // NumOrdine steps by 1024: 1024, 2048, … 10240 within each head.
            r.bind(QStringLiteral(":k%1").arg(n), k)
                .bind(QStringLiteral(":o%1").arg(n), (j + 1) * 1024)
                .bind(QStringLiteral(":a%1").arg(n), articolo(s))
                .bind(QStringLiteral(":m%1").arg(n), QStringLiteral("SN%1").arg(s))
                .bind(QStringLiteral(":i%1").arg(n), QStringLiteral("IN%1").arg(s));
            // Once all 200 slots are bound the batch is executed and the slots are rebound from 0.
            // The values of the next batch overwrite the previous bindings.
            if (++n == kRighePerInsert) {
                r.exec();
                n = 0;
            }
        }
    }
    // The row statement is closed before the commit, for the same SQLite reason as the head query.
    r.finish();
    tx.commit();
}

// Holds one company per database backend. It is built and filled once in main, then shared by
// every benchmark on that backend until g_backends is cleared.
struct Backend {
    QString name;
    QTemporaryDir dir;
    // server is set only for PostgreSQL. Its presence decides both the ANALYZE after loading and
    // the database drop in the destructor.
    std::optional<DbLocation> server;
    QString pgDatabase;
    std::optional<Company> company;
    std::unique_ptr<Host> host;

    Backend(QString backendName, const QString& serverUrl) : name(std::move(backendName)) {
        QString database;
        if (!serverUrl.isEmpty()) {
            server = DbLocation::parse(serverUrl);
            // The process id goes into the database name, so two runs against the same server use
            // different databases.
            pgDatabase = QStringLiteral("arv_matricole_%1").arg(QCoreApplication::applicationPid());
            database = server->withDatabase(pgDatabase).display();
        }
        company = Company::create(dir.filePath(QStringLiteral("ditta")), QStringLiteral("BENCH"),
                                  QStringLiteral("Prova delle matricole"), database);
        host = Host::open(*company, 1);
        // Called for every Backend before ensureUpToDate, because main can build two Backends in
        // the same process.
        TFVeskDMDBUpdate::forgetDone();
        TFVeskDMDBUpdate::ensureUpToDate(*host);
        Db& db = host->db();
        // Installation rows get serials 0–199,999 and contract rows 1,000,000–1,199,999.
        riempi(db, QStringLiteral("PAST_ImpiantiT"), QStringLiteral("PAST_ImpiantiR"),
               QStringLiteral("KImpiantiT"), QStringLiteral("IdImpianto"), 0);
        riempi(db, QStringLiteral("PAST_ContrattiT"), QStringLiteral("PAST_ContrattiR"),
               QStringLiteral("KContrattiT"), QStringLiteral("IdContratto"), 1'000'000);
        // Only ART0007 is added to Articoli, with FlGesMatricole set. checkArticolo queries this
        // article.
        db.exec(QStringLiteral("INSERT INTO Articoli (IdProdotto, DsProdotto1, FlGesMatricole) "
                               "VALUES ('ART0007', 'Multifunzione', 1)"));
        // After the bulk load, PostgreSQL's planner statistics are refreshed so the timed queries
        // run on current statistics.
        if (server)
            db.exec(QStringLiteral("ANALYZE"));
    }
    // The host is released first so its connection is gone before the drop. WITH (FORCE) ends any
    // session still attached. A failed drop is only printed, so the destructor never throws.
    ~Backend() {
        host.reset();
        if (!server)
            return;
        try {
            // The admin connection uses the location parsed from the URL, not the benchmark
            // database, which cannot be dropped while connected to it.
            auto admin = Db::open(*server);
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
        } catch (const Error& e) {
            std::fprintf(stderr, "drop of %s failed: %s\n", qPrintable(pgDatabase),
                         qPrintable(e.text()));
        }
    }
};

// Filled in main before registration. The registered lambdas hold raw Backend pointers, so the
// vector is cleared only after the benchmarks have run.
std::vector<std::unique_ptr<Backend>> g_backends;

/// A serial held by one row (the 123,457th of its kind), checked by a new document.
void checkMatricola(benchmark::State& state, Backend* b, TNVESK_TipoDoc tipo,
                    TNVESK_CollMatricola modo) {
    try {
        // VESK_CfgModulo is global and shared by every benchmark, so each one sets the matching
        // mode before it runs.
        VESK_CfgModulo.FlMatCollegata = modo;
        // Aims at the row riempi wrote for head t = 12,345 (number "12346") and row j = 7. For
        // contracts the serial becomes 1,123,457.
        const int s = (tipo == TNVESK_TipoDoc::tnContratto ? 1'000'000 : 0) + 123'457;
        TRVESK_CheckMatricola chk;
        chk.Inizializza();
        chk.FlTipoDoc = tipo;
        chk.IdProdotto = articolo(s);
        // In internal mode the internal code is looked up (IN…); in the producer and "both" modes
        // the producer serial (SN…) is looked up.
        chk.IdMatricola = modo == TNVESK_CollMatricola::tnMatInterna
                              ? QStringLiteral("IN%1").arg(s)
                              : QStringLiteral("SN%1").arg(s);
        chk.FlTipoBlocco = TNVESK_TipoBlocco::tnNessuno;
        TFVeskDMMatricole m(b->host->db());
        // Only the matricolePresenti call is timed. Its size goes to DoNotOptimize so the result
        // is consumed.
        for (auto _ : state)
            benchmark::DoNotOptimize(m.matricolePresenti(chk).size());
        // One extra, untimed call records how many rows were found as the "trovate" counter.
        state.counters["trovate"] = static_cast<double>(m.matricolePresenti(chk).size());
    } catch (const Error& e) {
        state.SkipWithError(e.text().toStdString().c_str());
    }
}

void checkArticolo(benchmark::State& state, Backend* b) {
    try {
        VESK_CfgModulo.FlMatCollegata = TNVESK_CollMatricola::tnMatProduttore;
        TFVeskDMMatricole m(b->host->db());
        for (auto _ : state)
            benchmark::DoNotOptimize(m.CheckArticoloMatricola(
                QStringLiteral("ART0007"), QStringLiteral("SN7"), TNVESK_TipoBlocco::tnNessuno));
    } catch (const Error& e) {
        state.SkipWithError(e.text().toStdString().c_str());
    }
}

// Registers one benchmark per backend, named "what/SQLite" or "what/PostgreSQL". The lambda copies
// m and keeps a raw pointer to the Backend.
void add(const std::string& what, const std::function<void(benchmark::State&, Backend*)>& m) {
    for (auto& b : g_backends) {
        auto* r = benchmark::RegisterBenchmark((what + "/" + b->name.toStdString()).c_str(),
                                               [m, backend = b.get()](benchmark::State& s) {
                                                   m(s, backend);
                                               });
        // Real time is reported because the work includes waiting on the database, which the
        // calling thread's CPU time would not show.
        r->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

void registerAll() {
    const struct {
        const char* label;
        TNVESK_TipoDoc tipo;
        TNVESK_CollMatricola modo;
    } casi[] = {
        {"Impianti/produttore", TNVESK_TipoDoc::tnImpianto, TNVESK_CollMatricola::tnMatProduttore},
        {"Impianti/interna", TNVESK_TipoDoc::tnImpianto, TNVESK_CollMatricola::tnMatInterna},
        {"Impianti/entrambe", TNVESK_TipoDoc::tnImpianto, TNVESK_CollMatricola::tnMatEntrambe},
        {"Contratti/produttore", TNVESK_TipoDoc::tnContratto, TNVESK_CollMatricola::tnMatProduttore},
        {"Contratti/entrambe", TNVESK_TipoDoc::tnContratto, TNVESK_CollMatricola::tnMatEntrambe},
    };
    for (const auto& c : casi)
        add(std::string("CheckMatricola/") + c.label,
            [tipo = c.tipo, modo = c.modo](benchmark::State& s, Backend* b) {
                checkMatricola(s, b, tipo, modo);
            });
    add("CheckArticoloMatricola", [](benchmark::State& s, Backend* b) { checkArticolo(s, b); });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Removes the benchmark library's own flags from argc/argv.
    benchmark::Initialize(&argc, argv);
    // The scripted prompter stays current for the whole run and is detached before it goes out of
    // scope.
    ScriptedPrompter prompter;
    setCurrentPrompter(&prompter);
    try {
        std::fprintf(stderr, "Creazione di %d righe impianto e contratto su SQLite...\n",
                     kTeste * kRighePerTesta);
        g_backends.push_back(std::make_unique<Backend>(QStringLiteral("SQLite"), QString()));
        QString pg = qEnvironmentVariable("ARV_BENCH_PG");
        if (pg.isEmpty())
            pg = qEnvironmentVariable("ARV_TEST_PG");
        // PostgreSQL is set up only when ARV_BENCH_PG or ARV_TEST_PG is set; SQLite is always set
        // up.
        if (!pg.isEmpty()) {
            std::fprintf(stderr, "Creazione delle righe su PostgreSQL...\n");
            g_backends.push_back(std::make_unique<Backend>(QStringLiteral("PostgreSQL"), pg));
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        // If setup fails, nothing is registered and the exit code is 2.
        return 2;
    }
    // Must follow backend creation, since add registers one benchmark for each entry already in
    // g_backends.
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs the Backend destructors, including the PostgreSQL drop, while the application and the
    // prompter still exist.
    g_backends.clear();
    setCurrentPrompter(nullptr);
    return 0;
}
