// Look-ups and window lists on 100,000 articles, on SQLite and on PostgreSQL side by side.
//
//     build/bench/lookup_bench                      # SQLite only
//     ARV_BENCH_PG=postgresql://postgres@127.0.0.1:54329/postgres build/bench/lookup_bench
//
// ARV_TEST_PG is used when ARV_BENCH_PG is unset; without either the PostgreSQL half is left
// out. Each backend gets a company of its own (a temporary folder; on PostgreSQL a new database,
// dropped at the end) holding the articles, and every benchmark name carries the backend.
// ARV_BENCH_FOLDER=DIR keeps the SQLite company in DIR. Google Benchmark's options apply (--benchmark_filter=SQLite, --benchmark_repetitions=3...).

#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/ui/masterdescriptions.h"
#include "host/masters/ui/masterwindows.h"
#include "host/window/codetablecontroller.h"
#include "host/window/recordlist.h"
#include "host/window/tablerepository.h"
#include "host/window/windowregistry.h"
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

constexpr int kArticles = 100'000;
constexpr int kRowsPerInsert = 250;

/// Codes A0000..M9999: ten letters of 10,000 numbers, so that "A12" starts a hundred codes.
QString articleCode(int i) {
    static const char letters[] = "ABCDEFGHKM";
    return QStringLiteral("%1%2")
        .arg(QLatin1Char(letters[i / 10'000]))
        .arg(i % 10'000, 4, 10, QLatin1Char('0'));
}

/// A small generator of its own, so that every run holds the same articles.
struct Rng {
    quint32 state = 12345;
    int below(int n) {
        state = state * 1'103'515'245u + 12'345u;
        return static_cast<int>((state >> 8) % static_cast<quint32>(n));
    }
};

/// Descriptions as a hardware and office-supplies catalogue writes them: a thing, what it is
/// made of or for, and a size ("Viti inox testa svasata M6x20").
QString articleText(Rng& rng) {
    static const char* const things[] = {
        "Viti",     "Vite",        "Bulloni",  "Dadi",     "Rondelle", "Tasselli",
        "Cavo",     "Toner",       "Tamburo",  "Carta",    "Rotolo",   "Staffa",
        "Guarnizione", "Cuscinetto", "Fusibile", "Interruttore", "Morsetto", "Fascetta"};
    static const char* const kinds[] = {"inox",    "zincato", "ottone",     "nylon",
                                        "acciaio", "nero",    "colore",     "termico",
                                        "rinforzato", "testa svasata", "testa esagonale"};
    static const char* const sizes[] = {"M4x10", "M5x16", "M6x20", "M8x30", "M10x40",
                                        "A4",    "A3",    "57 mm", "80 mm", "3x1,5"};
    return QStringLiteral("%1 %2 %3 serie %4")
        .arg(QString::fromLatin1(things[rng.below(std::size(things))]),
             QString::fromLatin1(kinds[rng.below(std::size(kinds))]),
             QString::fromLatin1(sizes[rng.below(std::size(sizes))]))
        .arg(100 + rng.below(900));
}

/// Writes the articles in one transaction, a few hundred rows per statement.
void insertArticles(Db& db) {
    static const char* const units[] = {"NR", "PZ", "CF", "KG"};
    Rng rng;
    WriteTx tx(db);
    constexpr int kColumns = 7;
    QStringList rows;
    for (int i = 0; i < kRowsPerInsert; ++i) {
        QStringList marks;
        for (int c = 0; c < kColumns; ++c)
            marks << QStringLiteral(":p%1").arg(i * kColumns + c);
        rows << QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    SqlQuery q(db, QStringLiteral("INSERT INTO Articoli (IdProdotto, DsProdotto1, DsProdotto2, "
                                  "IdUM1, IdIva, IdTipoRicavo, FlTipoCarico) VALUES ") +
                       rows.join(QStringLiteral(", ")));
    for (int first = 0; first < kArticles; first += kRowsPerInsert) {
        int n = 0;
        for (int i = first; i < first + kRowsPerInsert; ++i) {
            const QString mark = QStringLiteral(":p%1");
            q.bind(mark.arg(n++), articleCode(i));
            q.bind(mark.arg(n++), articleText(rng));
            q.bind(mark.arg(n++), i % 7 == 0 ? QStringLiteral("Confezione da 100") : QString());
            q.bind(mark.arg(n++), QString::fromLatin1(units[i % 4]));
            q.bind(mark.arg(n++), QStringLiteral("22"));
            q.bind(mark.arg(n++), QStringLiteral("MAT"));
            q.bind(mark.arg(n++), i % 20 == 0 ? 10 : 0);
        }
        q.exec();
    }
    tx.commit();
}

/// A company of one backend holding the articles, with a connection kept open for the
/// benchmarks; on PostgreSQL its database is dropped at the end.
struct Backend {
    QString name;
    QTemporaryDir dir;
    std::optional<DbLocation> server;
    QString pgDatabase;
    std::optional<Company> company;
    std::unique_ptr<Db> db;

    Backend(QString backendName, const QString& serverUrl) : name(std::move(backendName)) {
        QString database;
        if (!serverUrl.isEmpty()) {
            server = DbLocation::parse(serverUrl);
            pgDatabase =
                QStringLiteral("arv_lookup_%1").arg(QCoreApplication::applicationPid());
            database = server->withDatabase(pgDatabase).display();
        }
        // ARV_BENCH_FOLDER keeps the SQLite company there, to look at its plans afterwards.
        const QString kept = qEnvironmentVariable("ARV_BENCH_FOLDER");
        const QString folder = !kept.isEmpty() && !server ? kept
                                                          : dir.filePath(QStringLiteral("ditta"));
        company = Company::create(folder, QStringLiteral("BENCH"),
                                  QStringLiteral("Prova delle ricerche"), database);
        // Host::open brings the masters' tables up to date.
        Host::open(*company, 1).reset();
        db = company->connect();
        insertArticles(*db);
        // Statistics as PostgreSQL's autovacuum would have gathered them on a real company.
        if (server)
            db->exec(QStringLiteral("ANALYZE Articoli"));
    }
    ~Backend() {
        db.reset();
        if (!server)
            return;
        try {
            auto admin = Db::open(*server);
            admin->exec(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
        } catch (const Error& e) {
            std::fprintf(stderr, "drop of %s failed: %s\n", qPrintable(pgDatabase),
                         qPrintable(e.text()));
        }
    }
};

std::vector<std::unique_ptr<Backend>> g_backends;

const TableDescription& articles() {
    static const TableDescription d = masterDescription(QStringLiteral("Articoli"));
    return d;
}

/// The look-up of an article code as a field referring to the articles has it.
const LookupDef& articleLookup() {
    static const LookupDef l = articles().fieldSet().require(QStringLiteral("IdProdottoAlt")).lookup;
    return l;
}

void fail(benchmark::State& state, const Error& e) {
    state.SkipWithError(e.text().toStdString().c_str());
}

void typeAhead(benchmark::State& state, Backend* b, QString text) {
    try {
        for (auto _ : state) {
            const auto rows = TableRepository::lookupSearch(*b->db, articleLookup(), text, 0, 15);
            benchmark::DoNotOptimize(rows.size());
        }
    } catch (const Error& e) {
        fail(state, e);
    }
}

void searchList(benchmark::State& state, Backend* b, QString text, int offset) {
    try {
        for (auto _ : state) {
            const auto rows =
                TableRepository::lookupSearch(*b->db, articleLookup(), text, offset, 100);
            benchmark::DoNotOptimize(rows.size());
        }
    } catch (const Error& e) {
        fail(state, e);
    }
}

void lookupText(benchmark::State& state, Backend* b) {
    const QVariant code = articleCode(54'321);
    try {
        for (auto _ : state)
            benchmark::DoNotOptimize(TableRepository::lookupText(*b->db, articleLookup(), code));
    } catch (const Error& e) {
        fail(state, e);
    }
}

/// RecordList::reload (first page and count) with a filter and a sort.
void listReload(benchmark::State& state, Backend* b, QString filter, QString sort) {
    try {
        TableRepository repo(*b->db, articles());
        RecordList list(articles(), &repo);
        list.setSort(sort, false);
        list.setFilter(filter);
        for (auto _ : state) {
            list.reload();
            benchmark::DoNotOptimize(list.total());
        }
        state.counters["righe"] = list.total();
    } catch (const Error& e) {
        fail(state, e);
    }
}

/// RecordList::fetchMore: the next page of 200 as the user scrolls, from the start to row
/// 20,000 and again.
void listFetchMore(benchmark::State& state, Backend* b, QString sort) {
    try {
        TableRepository repo(*b->db, articles());
        RecordList list(articles(), &repo);
        list.setSort(sort, false);
        for (auto _ : state) {
            if (list.count() >= 20'000) {
                state.PauseTiming();
                list.reload();
                state.ResumeTiming();
            }
            list.fetchMore();
        }
    } catch (const Error& e) {
        fail(state, e);
    }
}

/// The article window as the menu opens it: its controller made and loaded.
void openWindow(benchmark::State& state, Backend* b) {
    try {
        ScriptedPrompter prompter;
        setCurrentPrompter(&prompter);
        auto host = Host::open(*b->company, 1);
        const WindowEntry* e = WindowRegistry::instance().find(QStringLiteral("HOSTARTICOLI"));
        if (!e)
            throw Error(QStringLiteral("Finestra HOSTARTICOLI non registrata"));
        for (auto _ : state) {
            std::unique_ptr<WindowController> w = e->windowClass.create();
            w->load();
            benchmark::DoNotOptimize(w->rowCount());
        }
        host.reset();
        setCurrentPrompter(nullptr);
    } catch (const Error& e) {
        setCurrentPrompter(nullptr);
        fail(state, e);
    }
}

using Measure = std::function<void(benchmark::State&, Backend*)>;

/// Registers `what` once per backend, one after the other, so that the report shows them side
/// by side ("TypeAhead/codice_A12/SQLite", then ".../PostgreSQL").
void add(const std::string& what, const Measure& measure, int iterations = 0) {
    for (auto& b : g_backends) {
        auto* r = benchmark::RegisterBenchmark(
            (what + "/" + b->name.toStdString()).c_str(),
            [measure, backend = b.get()](benchmark::State& s) { measure(s, backend); });
        // PostgreSQL works in another process: the time that counts is the elapsed one.
        r->Unit(benchmark::kMillisecond)->UseRealTime();
        if (iterations > 0)
            r->Iterations(iterations);
    }
}

void registerAll() {
    const struct {
        const char* label;
        const char* text;
    } typed[] = {{"codice_A12", "A12"},
                 {"parola_inox", "inox"},
                 {"parola_svasata", "svasata"},
                 {"nessuno_zzqx", "zzqx"}};
    for (const auto& t : typed)
        add(std::string("TypeAhead/") + t.label,
            [text = QString::fromLatin1(t.text)](benchmark::State& s, Backend* b) {
                typeAhead(s, b, text);
            });
    add("RicercaF4/tutti_pagina1", [](benchmark::State& s, Backend* b) { searchList(s, b, {}, 0); });
    add("RicercaF4/tutti_offset50000",
        [](benchmark::State& s, Backend* b) { searchList(s, b, {}, 50'000); });
    add("RicercaF4/viti_pagina1",
        [](benchmark::State& s, Backend* b) { searchList(s, b, QStringLiteral("viti"), 0); });
    add("RicercaF4/viti_offset5000",
        [](benchmark::State& s, Backend* b) { searchList(s, b, QStringLiteral("viti"), 5'000); });
    add("LookupText", [](benchmark::State& s, Backend* b) { lookupText(s, b); });
    const struct {
        const char* label;
        const char* filter;
        const char* sort;
    } lists[] = {{"senza_filtro", "", ""},
                 {"filtro_v", "v", ""},
                 {"filtro_vit", "vit", ""},
                 {"filtro_viti_ino", "viti ino", ""},
                 {"filtro_nessuno", "zzqx", ""},
                 {"per_descrizione", "", "DsProdotto1"},
                 {"filtro_vit_per_descrizione", "vit", "DsProdotto1"}};
    for (const auto& l : lists)
        add(std::string("Lista/reload_") + l.label,
            [f = QString::fromLatin1(l.filter), o = QString::fromLatin1(l.sort)](
                benchmark::State& s, Backend* b) { listReload(s, b, f, o); });
    add("Lista/fetchMore", [](benchmark::State& s, Backend* b) { listFetchMore(s, b, {}); });
    add("Lista/fetchMore_per_descrizione", [](benchmark::State& s, Backend* b) {
        listFetchMore(s, b, QStringLiteral("DsProdotto1"));
    });
    add("Finestra/HOSTARTICOLI_apertura", [](benchmark::State& s, Backend* b) { openWindow(s, b); },
        1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        ScriptedPrompter prompter;
        setCurrentPrompter(&prompter);
        registerMasterWindows();
        std::fprintf(stderr, "Creazione di %d articoli su SQLite...\n", kArticles);
        g_backends.push_back(std::make_unique<Backend>(QStringLiteral("SQLite"), QString()));
        QString pg = qEnvironmentVariable("ARV_BENCH_PG");
        if (pg.isEmpty())
            pg = qEnvironmentVariable("ARV_TEST_PG");
        if (!pg.isEmpty()) {
            std::fprintf(stderr, "Creazione di %d articoli su PostgreSQL...\n", kArticles);
            g_backends.push_back(std::make_unique<Backend>(QStringLiteral("PostgreSQL"), pg));
        } else {
            std::fprintf(stderr, "ARV_BENCH_PG e ARV_TEST_PG non impostati: solo SQLite\n");
        }
        setCurrentPrompter(nullptr);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 2;
    }
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_backends.clear();
    return 0;
}
