/*
 * Adds two stock commands to the command line. One recomputes stock on hand from the movements and
 * reports each mismatch; the other lists stock on hand. Both build a StockService over the host's
 * database and configuration and write one JSON line per returned item. Quantities are sent as
 * strings made by their toString.
 */
#include "commands.h"
#include "host/stock/stockservice.h"
#include "output.h"

#include <QJsonObject>

namespace arv::cli {

namespace {

/// Recomputes the stock on hand from the movements: one JSON line per difference, then a
/// summary; exit code 1 when there is a difference.
int cmdVerify(CommandContext& ctx) {
    Host& host = ctx.host();
    const QList<DifferenzaEsistenza> diff = StockService(host.db(), host.config()).verifica();
    for (const DifferenzaEsistenza& d : diff) {
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("stock.differenza")},
                              {QStringLiteral("IdProdotto"), d.IdProdotto},
                              {QStringLiteral("IdMagazzino"), d.IdMagazzino},
                              {QStringLiteral("registrata"), d.Registrata.toString()},
                              {QStringLiteral("calcolata"), d.Calcolata.toString()}});
    }
    // The summary line is written even when nothing differs, so a caller always gets a count, for
    // example 0.
    printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("stock.verifica")},
                          {QStringLiteral("differenze"), static_cast<int>(diff.size())}});
    return diff.isEmpty() ? 0 : 1;
}

/// The stock on hand by article and warehouse at a date (--data, default now).
int cmdOnHand(CommandContext& ctx) {
    Host& host = ctx.host();
    const auto data = ctx.args().option(QStringLiteral("data"));
    const auto magazzino = ctx.args().option(QStringLiteral("magazzino"));
    const auto articolo = ctx.args().option(QStringLiteral("articolo"));
    // When an option is missing, the service gets a null QDate, warehouse 0 or an empty article
    // code. A non-numeric --magazzino fails in parseInt before any query runs.
    const QList<GiacenzaArticolo> list = StockService(host.db(), host.config())
        .elencoGiacenze(data ? parseDate(*data) : QDate(),
                        magazzino ? parseInt(*magazzino, QStringLiteral("--magazzino")) : 0,
                        articolo ? *articolo : QString());
    for (const GiacenzaArticolo& g : list) {
        printJson(QJsonObject{{QStringLiteral("IdProdotto"), g.IdProdotto},
                              {QStringLiteral("DsProdotto"), g.DsProdotto},
                              {QStringLiteral("IdMagazzino"), g.IdMagazzino},
                              {QStringLiteral("DsMagazzino"), g.DsMagazzino},
                              {QStringLiteral("Esistenza"), g.Esistenza.toString()}});
    }
    // Returns 0 even for an empty list; unlike verify, no result here counts as a failure.
    return 0;
}

// Both commands are registered under two-word paths, stock verify and stock onhand, each with its
// usage text.
const bool registered = registerCommands({
    {{QStringLiteral("stock"), QStringLiteral("verify")}, QStringLiteral("stock verify"),
     cmdVerify, true},
    {{QStringLiteral("stock"), QStringLiteral("onhand")},
     QStringLiteral("stock onhand [--data gg/mm/aaaa] [--magazzino N] [--articolo CODICE]"),
     cmdOnHand, true},
});

} // namespace

} // namespace arv::cli
