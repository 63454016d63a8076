/*
 * Micro-benchmarks for Decimal. BM_DiscountChainLines totals 100,000 generated lines: it applies a
 * three-step discount chain to quantity times price and rounds each net to two decimals. The other
 * benchmarks each time one operation on fixed values: large multiplication, division, plain and
 * Italian parsing, formatting, and conversion from double.
 */
#include "host/numeric.h"
#include "platform/decimal.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using arv::Decimal;

constexpr int kLines = 100'000;

/// Document lines with varied quantities and prices, as a price list would produce them.
struct Line {
    Decimal quantity;
    Decimal price;
    Decimal discounts[3];
};

std::vector<Line> makeLines() {
    std::vector<Line> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        // i = 0 gives 1 / 1 = 1.000 and i = 2 gives 3 / 4 = 0.750, at three decimals.
        const Decimal quantity = Decimal(1 + i % 250).divide(Decimal(i % 3 == 0 ? 1 : 4), 3);
        const Decimal price = Decimal(100 + i * 37 % 999'983).divide(Decimal(100), 2);
        lines.push_back({quantity,
                         price,
                         {Decimal(i % 30), Decimal(i % 7).divide(Decimal(2), 1), Decimal(i % 3)}});
    }
    return lines;
}

void BM_DiscountChainLines(benchmark::State& state) {
    const std::vector<Line> lines = makeLines();
    for (auto _ : state) {
        Decimal total;
        for (const Line& l : lines) {
            const Decimal net = arv::applyDiscountChain(l.quantity * l.price, l.discounts, -1);
            // Each net is rounded before it is added, so total is the sum of rounded lines rather
            // than a rounded sum.
            total += arv::KRound(net, 2);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DiscountChainLines)->Unit(benchmark::kMillisecond);

/// Products past 2^64 in raw form take the split multiplication.
void BM_MultiplyLarge(benchmark::State& state) {
    // Without the decimal point the operands have 14 and 12 digits, so their product has about 26,
    // well past 2^64 (about 1.8e19).
    const Decimal a = Decimal::fromString(u"999999999999.99");
    const Decimal b = Decimal::fromString(u"999999.999999");
    for (auto _ : state) {
        benchmark::DoNotOptimize(a * b);
    }
}
BENCHMARK(BM_MultiplyLarge);

void BM_Divide(benchmark::State& state) {
    const Decimal a = Decimal::fromString(u"1234567.891");
    const Decimal b = Decimal::fromString(u"3.7");
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.divide(b, 6));
    }
}
BENCHMARK(BM_Divide);

void BM_Parse(benchmark::State& state) {
    const QString text = QStringLiteral("-1234567.891234");
    for (auto _ : state) {
        benchmark::DoNotOptimize(Decimal::parse(text));
    }
}
BENCHMARK(BM_Parse);

void BM_ParseItalian(benchmark::State& state) {
    // Dots group thousands and the comma marks decimals, the Italian form of the text in BM_Parse.
    const QString text = QStringLiteral("-1.234.567,891234");
    for (auto _ : state) {
        benchmark::DoNotOptimize(Decimal::parseItalian(text));
    }
}
BENCHMARK(BM_ParseItalian);

void BM_ToString(benchmark::State& state) {
    const Decimal d = Decimal::fromString(u"-1234567.891234");
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.toString());
    }
}
BENCHMARK(BM_ToString);

void BM_ToItalian(benchmark::State& state) {
    const Decimal d = Decimal::fromString(u"-1234567.891234");
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.toItalian(2));
    }
}
BENCHMARK(BM_ToItalian);

void BM_FromDouble(benchmark::State& state) {
    // ClobberMemory makes the compiler treat memory as changed after each conversion, so the call
    // is repeated rather than hoisted out of the loop.
    double d = 1234.5678;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Decimal::fromDouble(d));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FromDouble);

} // namespace
