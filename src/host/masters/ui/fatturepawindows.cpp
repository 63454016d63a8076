/*
 * Provides the electronic invoice export window and its registration. The controller takes a
 * period, an optional series and a re-export flag, validates them, then passes each invoice found
 * by EsportazioneFatturePA::daEsportare to esporta, writing results, refusals and progress to the
 * run log. registerFatturePAWindows lists the company configuration keys the export reads and adds
 * two windows: the export itself and a read-only table of the exported files.
 */
#include "fatturepawindows.h"

#include "host/configkeys.h"
#include "host/fatturapa/esportazionefatturepa.h"
#include "host/fatturapa/fatturapa.h"
#include "host/host.h"
#include "host/window/codetablecontroller.h"
#include "host/window/windowregistry.h"
#include "masterdescriptions.h"
#include "mastersources.h"
#include "platform/error.h"
#include "saleswindows.h"

namespace arv {

namespace {

FieldSet parametri() {
    // The period defaults to the month of the working date, or of the system date when no host is
    // current: a working date on the 15th of a 30-day month gives the 1st to the 30th.
    const QDate oggi = Host::hasCurrent() ? gUtente().DataLavoro : QDate::currentDate();
    const QDate primo(oggi.year(), oggi.month(), 1);
    FieldDef da = dateField("DataDa", "Dal", true);
    da.defaultValue = primo;
    FieldDef a = dateField("DataA", "Al", true);
    a.defaultValue = primo.addMonths(1).addDays(-1);
    FieldDef serie = integerField("Serie", "Serie (vuoto: tutte)");
    FieldDef riesporta = flagField("Riesporta", "Riesporta anche le fatture già esportate");
    return FieldSet{da, a, serie, riesporta};
}

} // namespace

EsportazioneFatturePAController::EsportazioneFatturePAController() : TFDBChildPars(parametri()) {
    setCaption(QStringLiteral("Esportazione fatture elettroniche"));
}

void EsportazioneFatturePAController::validateParameters() {
    const QDate da = value(QStringLiteral("DataDa")).toDate();
    const QDate a = value(QStringLiteral("DataA")).toDate();
    if (!da.isValid() || !a.isValid())
        throw UserError(QStringLiteral("Indicare il periodo delle fatture da esportare"));
    // A one-day period, with both dates equal, is accepted.
    if (a < da)
        throw UserError(QStringLiteral("La data finale precede quella iniziale"));
}

void EsportazioneFatturePAController::esegui(RunLog& log) {
    Host& host = Host::current();
    EsportazioneFatturePA exp(host);
    const QVariant serie = value(QStringLiteral("Serie"));
    // An empty series field becomes nullopt, which selects every series; Riesporta counts as set
    // for any nonzero value.
    const QList<int> fatture = exp.daEsportare(
        value(QStringLiteral("DataDa")).toDate(), value(QStringLiteral("DataA")).toDate(),
        serie.isNull() ? std::nullopt : std::optional<int>(serie.toInt()),
        value(QStringLiteral("Riesporta")).toInt() != 0);
    int esportate = 0, rifiutate = 0;
    for (int i = 0; i < fatture.size(); ++i) {
        // Cancelling returns at once, leaving out the final progress and the summary line.
        if (log.cancelRequested())
            return;
        log.progress(i, fatture.size());
        EsitoFatturaPA e;
        // A file name already present ends the whole run, unlike a refused invoice. The loop only
        // breaks, so the summary still reports what was done.
        try {
            e = exp.esporta(fatture.at(i));
        } catch (const FileFatturaPAEsistente& stop) {
            log.error(stop.text());
            break;
        }
        if (e.esportata()) {
            ++esportate;
            log.result(QStringLiteral("%1: %2 (%3)").arg(e.documento, e.nomeFile, e.formato));
        } else {
            // A refused invoice is counted once, however many errors it logs.
            ++rifiutate;
            for (const QString& errore : e.errori)
                log.error(errore);
        }
    }
    // Progress is closed at full even when an existing file name stopped the loop early.
    log.progress(fatture.size(), fatture.size());
    log.result(QStringLiteral("Fatture esportate: %1; rifiutate: %2; cartella: %3")
                   .arg(esportate)
                   .arg(rifiutate)
                   .arg(exp.cartella()));
}

void registerFatturePAWindows() {
    // The company record's keys the electronic invoice reads: "Configurazione" lists them with
    // their type, set or not.
    QList<ConfigKeyInfo> keys;
    // Every key goes under module HOST, section DITTA, and is a text unless a type is given.
    const auto key = [&](const char* name, const char* caption,
                         ConfigKeyType type = ConfigKeyType::Text) {
        keys.append({QStringLiteral("HOST"), QStringLiteral("DITTA"), QString::fromLatin1(name),
                     type, QString::fromUtf8(caption)});
    };
    namespace k = chiavi_fatturapa;
    key("PartitaIva", "Partita IVA della ditta");
    key("CodiceFiscale", "Codice fiscale della ditta");
    key("Indirizzo", "Sede: via");
    key(k::kNumeroCivico, "Sede: numero civico");
    key("IdCAP", "Sede: CAP");
    key("Localita", "Sede: comune");
    key("IdProvincia", "Sede: provincia");
    key("IdIso", "Sede: nazione (IT)");
    key(k::kRegimeFiscale, "Regime fiscale (RF01..RF19)");
    key(k::kUfficioRea, "REA: ufficio (sigla della provincia)");
    key(k::kNumeroRea, "REA: numero");
    key(k::kCapitaleSociale, "REA: capitale sociale", ConfigKeyType::Decimal);
    key(k::kSocioUnico, "REA: socio unico (SU) o più soci (SM)");
    key(k::kStatoLiquidazione, "REA: in liquidazione (LS) o no (LN)");
    key(k::kCartella, "Cartella delle fatture elettroniche", ConfigKeyType::Folder);
    key(k::kPaeseTrasmittente, "Intermediario: paese");
    key(k::kCodiceTrasmittente, "Intermediario: codice fiscale");
    ConfigKeyRegistry::instance().registerModule(QStringLiteral("HOST"), keys);

    WindowRegistry& r = WindowRegistry::instance();
    r.add(fatturePACode(),
          WindowClass{QStringLiteral("TFHostEsportazioneFatturePA"),
                      QStringLiteral("Esportazione fatture elettroniche"),
                      [] {
                          return std::unique_ptr<WindowController>(
                              std::make_unique<EsportazioneFatturePAController>());
                      }},
          OpenMode::Document, salesMenuArea());
    // The log is the export's own record: read-only, never deleted from the window.
    TableDescription d = masterDescription(QStringLiteral("FatturePAFile"),
                                           QStringLiteral("File delle fatture elettroniche"));
    // Every column, keys included, becomes read-only. Both rules below throw whatever the record,
    // so this window can neither save nor delete.
    for (FieldDef& f : d.fields)
        f.readOnly = true;
    const auto refuse = [](Db&, const QVariantMap&) {
        throw UserError(QStringLiteral("L'elenco dei file esportati non si modifica: lo scrive "
                                       "l'esportazione delle fatture elettroniche"));
    };
    d.writeRules = {refuse};
    d.deleteRules = {refuse};
    r.add(fatturePAFileCode(),
          WindowClass{QStringLiteral("TFHostViewFatturePAFile"),
                      QStringLiteral("File delle fatture elettroniche"),
                      [d] {
                          // The description is captured by value, so each window opened gets its
                          // own copy and a new record source on the current host's database.
                          return std::unique_ptr<WindowController>(
                              std::make_unique<CodeTableController>(
                                  d, std::make_unique<MasterRecordSource>(
                                         Host::current().db(), QStringLiteral("FatturePAFile"))));
                      }},
          OpenMode::Table, salesMenuArea());
}

} // namespace arv
