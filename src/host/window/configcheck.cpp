/*
 * Runs the configuration check. It first reads back each protected entry of the chosen module, or
 * of all modules. Then, when the host settings belong to the selection, it calls their
 * number-format and discount readers. Each failure is logged as an error without stopping the run.
 * Progress counts every entry plus one step for the settings, and the last result sums the
 * entries, the protected ones and the errors.
 */
#include "configcheck.h"

#include "host/host.h"
#include "host/hostsettings.h"
#include "platform/error.h"

namespace arv {

ConfigCheckController::ConfigCheckController()
    : TFDBChildPars(FieldSet{FieldDef{.name = QStringLiteral("Modulo"),
                                      .caption = QStringLiteral("Modulo (vuoto: tutti)"),
                                      .length = 40,
                                      .width = 12}}) {
    setCaption(QStringLiteral("Verifica configurazione"));
}

void ConfigCheckController::esegui(RunLog& log) {
    Host& host = Host::current();
    const QString module = value(QStringLiteral("Modulo")).toString().trimmed();
    const QList<ConfigStore::Entry> entries = host.config().list(module);
    const bool checkSettings =
        module.isEmpty() ||
        module.compare(QLatin1String(HostSettings::kModule), Qt::CaseInsensitive) == 0;
    // Example: 3 entries with the settings included give a total of 4 steps.
    const qint64 total = entries.size() + (checkSettings ? 1 : 0);
    qint64 done = 0;
    int protectedCount = 0;
    for (const ConfigStore::Entry& e : entries) {
        // Cancelling leaves at once, without the summary result.
        if (log.cancelRequested())
            return;
        log.progress(done++, total);
        if (!e.secret)
            continue;
        ++protectedCount;
        const QString where = QStringLiteral("%1/%2/%3").arg(e.module, e.section, e.key);
        try {
            host.config().read(e.module, e.section, e.key);
            log.result(QStringLiteral("%1: valore protetto leggibile").arg(where));
        } catch (const Error& err) {
            log.error(QStringLiteral("%1: %2").arg(where, err.text()));
        }
    }
    if (checkSettings) {
        const HostSettings settings = host.settings();
        // Each reader runs inside its own try, so one setting out of range does not hide the
        // others. Only UserError is caught; any other error still ends the run.
        const std::function<void()> checks[] = {
            [&] {
                for (int format = 1; format <= 9; ++format)
                    settings.decimals(format);
            },
            [&] { settings.rowDiscounts(); },
            [&] { settings.headDiscounts(); },
            [&] { settings.discountSign(); },
        };
        for (const auto& check : checks) {
            try {
                check();
            } catch (const UserError& err) {
                log.error(err.text());
            }
        }
        log.progress(done++, total);
    }
    log.result(QStringLiteral("Voci controllate: %1 (protette: %2); errori: %3")
                   .arg(entries.size())
                   .arg(protectedCount)
                   .arg(log.errors().size()));
    log.progress(total, total);
}

} // namespace arv
