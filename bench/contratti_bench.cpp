/*
 * Times VESK_CalcolaImportiRigoContratto over a fixed set of 100 contract heads and 100,000 rows
 * built by crea. Each benchmark iteration recomputes every row, pairing row i with head i mod 100,
 * and the rate counter reports rows per second.
 */
#include "contracts/importicontratto.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using arv::ContrattiR;
using arv::ContrattiT;
using arv::Decimal;

constexpr int kRighe = 100'000;

/// Contract rows as a large company holds them: yearly, quarterly and partial periods, row
/// discounts, excluded rows and rentals, over heads with and without discounts.
struct Dati {
    std::vector<ContrattiT> teste;
    std::vector<ContrattiR> righe;
};

Dati crea() {
    Dati d;
    for (int t = 0; t < 100; ++t) {
        ContrattiT h;
        h.IdDivisa = QStringLiteral("EUR");
        // Every tenth head (t = 0, 10, 20 ...) has Durata 365 with FlGi_Me_An 0; the others have
        // 12 with 1.
        h.Durata = t % 10 == 0 ? 365 : 12;
        h.FlGi_Me_An = t % 10 == 0 ? 0 : 1;
        h.Sconto1 = Decimal(t % 4 * 5);
        h.Sconto2 = Decimal(t % 3);
        h.ScontoPagamento = Decimal(t % 5 == 0 ? 2 : 0);
        d.teste.push_back(h);
    }
    d.righe.reserve(kRighe);
    for (int i = 0; i < kRighe; ++i) {
        ContrattiR r;
        r.DaData = QDate(2025, 1 + i % 12, i % 3 == 0 ? 15 : 1);
        // Rows with i divisible by 4 span twelve months and the others three: i = 0 runs 15 Jan
        // 2025 to 14 Jan 2026, and i = 1 runs 1 Feb to 30 Apr 2025.
        r.AData = r.DaData.addMonths(i % 4 == 0 ? 12 : 3).addDays(-1);
        r.Periodi = 1 + i % 4;
        r.FlFrazionata = i % 7 == 0 ? 1 : 0;
        r.FlDaFatturare = i % 50 == 0 ? 1 : 0;
        r.FlNoleggio = i % 11 == 0 ? 2 : 0;
        r.Quantita = Decimal(1 + i % 250).divide(i % 3 == 0 ? 1 : 4, 3);
        // i * 37 stays below 3.7 million for i under 100,000, so the int product does not
        // overflow; i = 1 gives 137 / 100 = 1.37.
        r.Prezzo = Decimal(100 + i * 37 % 999'983).divide(100, 2);
        r.Sconto1 = Decimal(i % 30);
        r.Sconto2 = Decimal(i % 7).divide(2, 1);
        d.righe.push_back(r);
    }
    return d;
}

void BM_ImportiRigheContratto(benchmark::State& state) {
    Dati d = crea();
    const arv::ParametriImporti p;
    for (auto _ : state) {
        for (std::size_t i = 0; i < d.righe.size(); ++i)
            arv::VESK_CalcolaImportiRigoContratto(d.teste[i % d.teste.size()], d.righe[i], false,
                                                  p);
        // Using the last row's result keeps the whole pass from being optimised away.
        benchmark::DoNotOptimize(d.righe.back().ControValoreNNFat);
    }
    state.SetItemsProcessed(state.iterations() * kRighe);
    state.counters["righe/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRighe,
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportiRigheContratto)->Unit(benchmark::kMillisecond);

} // namespace
