/*
 * Adds two "crm" commands that read an operator's day through the CRM data module. richiesta
 * resolves the operator from --operatore and the day from --data, falling back to the logged
 * user's working date. cmdImpegni prints that day's agenda entries, and cmdVerifica runs the
 * module's availability check. That check may ask whether to go on, and --answer can queue the
 * reply before it runs.
 */
#include "commands.h"
#include "core/dmiveskcrm.h"
#include "host/dates.h"
#include "output.h"

#include <QJsonObject>

namespace arv::cli {

namespace {

struct Richiesta {
    int operatore = 0;
    QDate data;
};

// --operatore is checked before ctx.host(), so a missing operator is a usage error (exit 2) raised
// without opening the company; the host must be open before the working date is read.
Richiesta richiesta(CommandContext& ctx) {
    const auto operatore = ctx.args().option(QStringLiteral("operatore"));
    if (!operatore)
        throw UsageError{QStringLiteral("indicare l'operatore con --operatore N")};
    Host& host = ctx.host();
    const auto data = ctx.args().option(QStringLiteral("data"));
    return {parseInt(*operatore, QStringLiteral("--operatore")),
            data ? parseDate(*data) : host.user().DataLavoro};
}

/// The operator's commitments of the day in the CRM agenda, a JSON line each.
int cmdImpegni(CommandContext& ctx) {
    const Richiesta r = richiesta(ctx);
    for (const ImpegnoAgenda& i : DMIVESKCRM().impegniAgenda(r.operatore, r.data)) {
        printJson(QJsonObject{{QStringLiteral("KMovimenti"), i.KMovimenti},
                              {QStringLiteral("DsMovimento"), i.DsMovimento},
                              {QStringLiteral("OraIni"), testoOra(i.OraIni)},
                              {QStringLiteral("OraFin"), testoOra(i.OraFin)}});
    }
    return 0;
}

/// The availability check the module runs before giving the operator work that day: with
/// commitments it asks whether to go on (--answer yes|no, No when not given).
int cmdVerifica(CommandContext& ctx) {
    const Richiesta r = richiesta(ctx);
    if (const auto answer = ctx.args().option(QStringLiteral("answer"))) {
        if (*answer != QLatin1String("yes") && *answer != QLatin1String("no"))
            throw UsageError{QStringLiteral("--answer vuole yes o no")};
        // The answer is queued only when the current prompter is the scripted one, which runVesk
        // installs; otherwise the question takes its default, No.
        if (auto* scripted = dynamic_cast<ScriptedPrompter*>(&currentPrompter()))
            scripted->queueAnswer(*answer);
    }
    const bool disponibile =
        DMIVESKCRM().ControlloDisponibilitaUtente(0, r.operatore, r.data, Decimal(), Decimal());
    // "prosegui" carries the check's outcome, and the exit code is 0 whatever it is: a caller
    // reads the answer from the JSON line, not from the exit code.
    printJson(QJsonObject{{QStringLiteral("event"), QStringLiteral("crm.disponibilita")},
                          {QStringLiteral("operatore"), r.operatore},
                          {QStringLiteral("data"), r.data.toString(Qt::ISODate)},
                          {QStringLiteral("prosegui"), disponibile}});
    return 0;
}

// Registered at start-up through the file-level constant, like the other command files, so "crm
// impegni" and "crm verifica" are known before runVesk looks up the command.
const bool registered = registerCommands({
    {{QStringLiteral("crm"), QStringLiteral("impegni")},
     QStringLiteral("crm impegni --operatore N [--data gg/mm/aaaa]"), cmdImpegni},
    {{QStringLiteral("crm"), QStringLiteral("verifica")},
     QStringLiteral("crm verifica --operatore N [--data gg/mm/aaaa] [--answer yes|no]"),
     cmdVerifica},
});

} // namespace

} // namespace arv::cli
