// Totals of a 500-row invoice: the computation alone (rows grouped on 3 VAT codes and 5
// revenue accounts, head discounts, two instalments, a foreign currency) and the whole
// TOTDOCS_Calcola on SQLite (read the document, compute, compare and write the records).
#include "host/company.h"
#include "host/host.h"
#include "host/masters/masters.h"
#include "host/sales/totalidocumento.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace arv;

// Rows written into the invoice; both benchmarks multiply iterations by it, so the reported items
// per second are invoice rows per second.
constexpr int kRighe = 500;

// Builds, in a temporary folder, a company with the master data and the single invoice the
// benchmarks total. `dir` must stay declared before `company`, because members are built in
// declaration order and `company` is created from `dir.path()`.
struct Ditta {
    QTemporaryDir dir;
    Company company;
    std::unique_ptr<Host> host;
    std::unique_ptr<Masters> masters;
    // Key of the invoice header, taken from the RETURNING clause of its insert and passed to both
    // benchmarks.
    int kDoc = 0;

    Ditta() : company(Company::create(dir.path() + QStringLiteral("/ditta"), QStringLiteral("B"),
                                      QStringLiteral("Banco"))) {
        host = Host::open(company, 1);
        masters = std::make_unique<Masters>(*host);
        MasterStore& s = masters->store();
        // Builds one record of table `t` from column/value pairs and inserts it into the master
        // store.
        const auto put = [&](const QString& t, const QList<QPair<QString, QVariant>>& v) {
            MasterRecord r(t);
            for (const auto& [c, x] : v)
                r.set(c, x);
            s.insert(r);
        };
        // Three VAT codes, each with a rate equal to its code: "22" gets rate 22, "4" gets rate 4.
        for (const char* iva : {"22", "10", "4"})
            put(QStringLiteral("Iva"), {{QStringLiteral("IdIva"), QString::fromLatin1(iva)},
                                        {QStringLiteral("Aliquota"), QVariant::fromValue(Decimal::fromString(QString::fromLatin1(iva)))}});
        put(QStringLiteral("Divise"), {{QStringLiteral("IdDivisa"), QStringLiteral("EUR")}});
        put(QStringLiteral("Divise"), {{QStringLiteral("IdDivisa"), QStringLiteral("USD")}});
        // A USD exchange rate of 0.913, dated before the invoice date, for the header's USD
        // currency.
        put(QStringLiteral("Cambi"), {{QStringLiteral("IdDivisa"), QStringLiteral("USD")},
                                      {QStringLiteral("DataCambio"), QDate(2026, 1, 1)},
                                      {QStringLiteral("Cambio"), QVariant::fromValue(Decimal::fromString(u"0.913"))}});
        put(QStringLiteral("TipiRigo"), {{QStringLiteral("TipoRigo"), 1}, {QStringLiteral("FlProdotto"), 1}});
        put(QStringLiteral("TipiMovimento"), {{QStringLiteral("IdTipoMovimento"), QStringLiteral("RB")}});
        // Payment R60 refers to movement type RB, inserted just above, and asks for two
        // instalments.
        put(QStringLiteral("Pagamenti"), {{QStringLiteral("IdPagamento"), QStringLiteral("R60")},
                                          {QStringLiteral("IdTipoMovimento"), QStringLiteral("RB")},
                                          {QStringLiteral("NumeroRate"), 2}});
        Db& db = host->db();
        // The header and all 500 rows are written in one write transaction, committed after the
        // row loop.
        WriteTx tx(db);
        {
            // Header in USD with payment R60 and head discounts of 10 and 5; RETURNING hands back
            // the generated key.
            SqlQuery h(db, QStringLiteral("INSERT INTO FattureCliTeste (Anno, Serie, Numero, DataDocumento, "
                                          "IdClienteTp, IdCliente, IdDivisa, IdPagamento, Sconto1, Sconto2) "
                                          "VALUES (2026, 1, 1, :d, 'CL', '000001', 'USD', 'R60', 10, 5) "
                                          "RETURNING KFattCliT"));
            h.bind(QStringLiteral(":d"), QDate(2026, 3, 31)).exec();
            // Moves onto the single returned row before its key is read.
            h.next();
            kDoc = h.integer(QStringLiteral("KFattCliT"));
        }
        // One prepared statement is reused for every row with fresh bindings; `:v` appears twice,
        // so ImportoNetto and ImportoNN always get the same amount.
        SqlQuery r(db, QStringLiteral("INSERT INTO FattureCliRighe (KFattCliT, NumOrdine, TipoRigo, "
                                      "IdIva, IdConto, ImportoNetto, ImportoNN) VALUES (:k, :o, 1, :i, :c, :v, :v)"));
        static const char* ive[] = {"22", "10", "4"};
        // Row i gets NumOrdine 1024*(i+1), VAT code ive[i % 3], account "R0" plus i % 5 (R00 to
        // R04) and amount (10 + i % 97).37. For example, i = 98 gives NumOrdine 101376, VAT "4",
        // account R03 and 11.37.
        for (int i = 0; i < kRighe; ++i) {
            r.bind(QStringLiteral(":k"), kDoc)
                .bind(QStringLiteral(":o"), 1024 * (i + 1))
                .bind(QStringLiteral(":i"), QString::fromLatin1(ive[i % 3]))
                .bind(QStringLiteral(":c"), QStringLiteral("R0%1").arg(i % 5))
                .bind(QStringLiteral(":v"), Decimal::fromString(QStringLiteral("%1.37").arg(10 + i % 97)))
                .exec();
        }
        tx.commit();
    }
};

// A function-local static, so the company is built on the first call only and both benchmarks then
// work on the same database.
Ditta& ditta() {
    static Ditta d;
    return d;
}

void BM_Calcola500Righe(benchmark::State& state) {
    Ditta& d = ditta();
    TotaliDocumento engine(*d.masters, d.host->config());
    // The document is read once, outside the timed loop, so only the computation is measured.
    const auto [testa, righe] = engine.leggi(1, d.kDoc);
    for (auto _ : state) {
        RisultatoTotali r = engine.calcola(testa, righe);
        benchmark::DoNotOptimize(r.TotaleDocumento);
    }
    state.SetItemsProcessed(state.iterations() * kRighe);
}
BENCHMARK(BM_Calcola500Righe)->Unit(benchmark::kMillisecond);

void BM_TOTDOCS_Calcola500Righe(benchmark::State& state) {
    Ditta& d = ditta();
    TotaliDocumento engine(*d.masters, d.host->config());
    for (auto _ : state) {
        // Each iteration runs the whole procedure on the database; a false return marks the
        // benchmark as failed.
        if (!engine.TOTDOCS_Calcola(1, d.kDoc))
            state.SkipWithError("totals failed");
    }
    state.SetItemsProcessed(state.iterations() * kRighe);
}
BENCHMARK(BM_TOTDOCS_Calcola500Righe)->Unit(benchmark::kMillisecond);

} // namespace
