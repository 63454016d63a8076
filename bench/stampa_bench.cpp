// The band engine on a long list: laying out 5,000 rows in groups with sums, and the same
// written to a PDF. Reports rows per second.

#include "host/print/report.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace arv;

namespace {

// Page header and page footer, one group on Gruppo with a memo header and a footer summing
// Importo, a three-field detail band, and a summary with the grand total of Importo.
const char* kLayout = R"({
  "pageHeader": {"height": 8, "elements": [{"type": "label", "x": 0, "y": 0, "w": 80, "h": 6, "text": "Elenco"}]},
  "pageFooter": {"height": 6, "elements": [{"type": "pageNumber", "x": 0, "y": 0, "w": 60, "h": 5}]},
  "main": {"dataset": "d",
    "groups": [{"field": "Gruppo",
      "header": {"height": 6, "elements": [{"type": "memo", "x": 0, "y": 0, "w": 80, "h": 5, "text": "Gruppo [Gruppo]"}]},
      "footer": {"height": 6, "elements": [{"type": "field", "x": 100, "y": 0, "w": 30, "h": 5, "field": "Importo", "sum": true, "format": "#,##0.00"}]}}],
    "detail": {"height": 5, "elements": [
      {"type": "field", "x": 0, "y": 0, "w": 30, "h": 5, "field": "Codice"},
      {"type": "memo", "x": 30, "y": 0, "w": 70, "h": 5, "field": "Descrizione"},
      {"type": "field", "x": 100, "y": 0, "w": 30, "h": 5, "field": "Importo", "format": "#,##0.00;;#", "align": "right"}]}},
  "summary": {"height": 6, "elements": [{"type": "field", "x": 100, "y": 0, "w": 30, "h": 5, "field": "Importo", "sum": true, "format": "#,##0.00"}]}
})";

// Gruppo is i / 50, so 5,000 rows form 100 groups of 50. Importo is a string such as "123.23" for
// i = 123.
QList<QVariantMap> rows(int n) {
    QList<QVariantMap> out;
    for (int i = 0; i < n; ++i)
        out << QVariantMap{{QStringLiteral("Gruppo"), i / 50},
                           {QStringLiteral("Codice"), QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0'))},
                           {QStringLiteral("Descrizione"), QStringLiteral("Articolo di prova numero %1").arg(i)},
                           {QStringLiteral("Importo"), QStringLiteral("%1.%2").arg(i).arg(i % 100)}};
    return out;
}

// Creates one application per process on the offscreen platform, so no display is needed. The argc
// and argv are static because Qt requires them to outlive the application.
void ensureApp() {
    static int argc = 1;
    static char name[] = "stampa_bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

void BM_Impaginazione(benchmark::State& state) {
    ensureApp();
    // Rows and layout are built once, outside the timed loop. Each iteration lays out a fresh
    // Report.
    const auto data = rows(static_cast<int>(state.range(0)));
    const ReportLayout layout = ReportLayout::fromJson(kLayout, QStringLiteral("bench"));
    for (auto _ : state) {
        Report r(layout);
        r.setSource(QStringLiteral("d"), std::make_shared<RowsSource>(data));
        benchmark::DoNotOptimize(r.render().pageCount());
    }
    // Items processed are iterations × rows, so the library reports rows per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Impaginazione)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Pdf(benchmark::State& state) {
    ensureApp();
    const auto data = rows(static_cast<int>(state.range(0)));
    const ReportLayout layout = ReportLayout::fromJson(kLayout, QStringLiteral("bench"));
    // Every iteration writes to the same bench.pdf in this folder, overwriting the previous file.
    QTemporaryDir dir;
    for (auto _ : state) {
        Report r(layout);
        r.setSource(QStringLiteral("d"), std::make_shared<RowsSource>(data));
        stampaReport(r, PrintTarget::pdf(dir.filePath(QStringLiteral("bench.pdf"))));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Same data and layout as BM_Impaginazione, so the difference between the two is the cost of
// writing the PDF.
BENCHMARK(BM_Pdf)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
