#include "commands.h"
#include "host/stock/stockdemo.h"
#include "calls/chiamaterepository.h"
#include "calls/demochiamate.h"
#include "contracts/conversionevaluta.h"
#include "contracts/democontratti.h"
#include "invoicing/demofatturazione.h"
#include "invoicing/demofatturazioneinterventi.h"
#include "interventions/democalendari.h"
#include "interventions/demoschemi.h"
#include "interventions/ui/demointerventi.h"
#include "interventions/ui/demomeseinterventi.h"
#include "host/masters/demodata.h"
#include "host/masters/masters.h"
#include "installations/demoimpianti.h"
#include "output.h"

#include <QJsonObject>

namespace arv::cli {

namespace {

qint64 numberOption(const CommandContext& ctx, const QString& name, qint64 fallback, qint64 min,
                    qint64 max) {
    const auto text = ctx.args().option(name);
    if (!text)
        return fallback;
    bool ok = false;
    const qint64 v = text->toLongLong(&ok);
    if (!ok || v < min || v > max) {
        throw UsageError{QStringLiteral("--%1 vuole un numero da %2 a %3: '%4'")
                             .arg(name)
                             .arg(min)
                             .arg(max)
                             .arg(*text)};
    }
    return v;
}

int cmdDemo(CommandContext& ctx) {
    DemoOptions o;
    o.seed = static_cast<quint64>(numberOption(ctx, QStringLiteral("seed"), 1, 0, 2147483647));
    o.customers = static_cast<int>(numberOption(ctx, QStringLiteral("customers"), 40, 1, 999999));
    o.articles = static_cast<int>(numberOption(ctx, QStringLiteral("articles"), 0, 0, 99999));
    Host& host = ctx.host();
    // The data is current in the year of the working date unless told otherwise, so the same
    // seed and year always give the same data.
    o.year = static_cast<int>(
        numberOption(ctx, QStringLiteral("year"), host.user().DataLavoro.year(), 2000, 2098));
    const int contratti =
        static_cast<int>(numberOption(ctx, QStringLiteral("contracts"), 300, 0, 999999));
    const DemoSummary summary = generaDatiDemo(host.db(), host.config(), o);
    for (const auto& [table, rows] : summary.rows)
        printJson(QJsonObject{{QStringLiteral("table"), table}, {QStringLiteral("rows"), rows}});
    // Contracts over the customers just made, their amounts in the host's own settings.
    Masters masters(host);
    const ConversioneValutaHost conversione(masters.currencies());
    const ParametriImporti importi = ParametriImporti::daHost(host, &conversione);
    if (contratti > 0) {
        const EsitoDemoContratti c =
            creaContrattiDemo(host.db(), static_cast<quint32>(o.seed), contratti, importi);
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("demo.contracts")},
                              {QStringLiteral("types"), c.tipi},
                              {QStringLiteral("contracts"), c.contratti},
                              {QStringLiteral("rows"), c.righe},
                              {QStringLiteral("splitRows"), c.righeFrazionate}});
    }
    if (contratti > 0) {
        // Monthly fees due in every month of the year, so that any month can be invoiced.
        const int canoni =
            creaCanoniDemo(host.db(), host.config(), o.year, o.customers, importi);
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("demo.fees")},
                              {QStringLiteral("rows"), canoni}});
    }
    if (const int calendari = creaCalendariDemo(host.db()); calendari > 0)
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("demo.calendars")},
                              {QStringLiteral("rows"), calendari}});
    // Warehouses, the technicians' vans and users, types with their rows (before the schemes
    // name them), installation states and travel data.
    if (const int base = creaInterventiBaseDemo(host.db()); base > 0)
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("demo.interventions")},
                              {QStringLiteral("rows"), base}});
    // Stock years, standard costs, a year of loads and transfers to the vans just made.
    const EsitoDemoMagazzino mag = creaMagazzinoDemo(host.db(), host.config(), o.year,
                                                     static_cast<quint32>(o.seed),
                                                     host.user().IdUtente);
    if (mag.movimenti > 0)
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("demo.stock")},
                              {QStringLiteral("years"), mag.esercizi},
                              {QStringLiteral("costs"), mag.costi},
                              {QStringLiteral("movements"), mag.movimenti},
                              {QStringLiteral("rows"), mag.righe}});
    // Completed interventions of the working month, ready for "Fatturazione Interventi".
    if (const int fatti = creaInterventiFattiDemo(host.db(), host.config(), host.user().DataLavoro); fatti > 0)
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("demo.completed")},
                              {QStringLiteral("interventions"), fatti}});
    // Schemes go on the contracts above, with the calendars' technicians.
    if (const int schemi = creaSchemiDemo(host.db(), host.user().DataLavoro, host.user().IdUtente);
        schemi > 0)
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("demo.schemes")},
                              {QStringLiteral("rows"), schemi}});
    // The call code tables, after the schemes' intervention types that an object may propose.
    if (const int chiamate = creaTabelleChiamateDemo(host.db()); chiamate > 0)
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("demo.calls")},
                              {QStringLiteral("rows"), chiamate}});
    // Installations of the first customers, some delivery-note rows tied to them.
    const EsitoDemoImpianti imp =
        creaImpiantiDemo(host.db(), host.config(), static_cast<quint32>(o.seed),
                         host.user().DataLavoro, qMin(o.customers, 16), host.user().IdUtente);
    if (imp.impianti > 0)
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("demo.installations")},
                              {QStringLiteral("types"), imp.tipi},
                              {QStringLiteral("installations"), imp.impianti},
                              {QStringLiteral("rows"), imp.righe},
                              {QStringLiteral("expiring"), imp.inScadenza},
                              {QStringLiteral("documentRows"), imp.righeDocumenti}});
    // Calls in every state, some booked with their interventions, through the window's save.
    if (const EsitoDemoChiamate c = creaChiamateDemo(host.db(), host.user().DataLavoro, 24);
        c.chiamate > 0)
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("demo.callsEntered")},
                              {QStringLiteral("calls"), c.chiamate},
                              {QStringLiteral("booked"), c.prenotate},
                              {QStringLiteral("closed"), c.chiuse}});
    // The save of an intervention updates its call through the calls' rule, installed here as
    // the windows install it: without it a call-linked save would leave its call untouched.
    installaRegoleChiamate();
    // A month of work reports through the intervention save: open ones, done ones unloading
    // the technicians' vans or using contract hour bundles, one closing a call.
    if (const EsitoDemoMeseInterventi m = creaMeseInterventiDemo(host.db(), host.user().DataLavoro);
        m.interventi > 0)
        printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("demo.interventionsSaved")},
                              {QStringLiteral("interventions"), m.interventi},
                              {QStringLiteral("open"), m.aperti},
                              {QStringLiteral("done"), m.fatti},
                              {QStringLiteral("withMaterial"), m.conMateriale},
                              {QStringLiteral("onHourBundles"), m.suMonteOre},
                              {QStringLiteral("callsClosed"), m.chiamateChiuse},
                              {QStringLiteral("rows"), m.righe}});
    printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("demo.created")},
                          {QStringLiteral("seed"), static_cast<qint64>(o.seed)},
                          {QStringLiteral("customers"), o.customers},
                          {QStringLiteral("articles"), o.articles},
                          {QStringLiteral("year"), o.year},
                          {QStringLiteral("rows"), summary.total()}});
    return 0;
}

const bool registered = registerCommands({
    {{QStringLiteral("demo")},
     QStringLiteral("demo [--seed N] [--customers N] [--articles N] [--year AAAA] [--contracts N]"),
     cmdDemo},
});

} // namespace

} // namespace arv::cli
