/*
 * Window that generates invoices from contracts. It has a parameter page, a selection page listing
 * the matching contracts, and a run that invoices the ticked ones. loadSelection asks
 * TFVeskDMFatturazioneContratti for candidates and turns each into a row. esegui reads the same
 * parameters again, marks the chosen contracts through a selection callback and runs
 * GenerazioneFatture, keeping the invoice keys and whether the run was provisional. Those two
 * members drive the after-run actions: listing invoices, saving the log, and e-mailing, which only
 * a definitive run allows. The transfers account lives in m_contoBonifici and joins the parameters
 * on every read.
 */
#include "finestrafatturazione.h"

#include "core/configurazione.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "dialogdaticontabili.h"
#include "dialoginviofatture.h"
#include "esitofatturazione.h"
#include "host/mail/serversmtp.h"
#include "host/window/windowregistry.h"
#include "invoicing/fatturazionecontratti.h"
#include "platform/error.h"
#include "platform/runlog.h"
#include "platform/sqlquery.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QSet>
#include <QTextDocument>

namespace arv {

namespace {

// Choice fields start on value 0, the first entry of each list.
FieldDef scelta(const char* name, const char* caption, const QList<LookupChoice>& choices) {
    FieldDef f = choiceField(name, caption, choices);
    f.defaultValue = 0;
    return f;
}

// Parameter page fields; the causal lookup accepts only CausaliVen entries with FlTipoDocumento 1.
FieldSet parametri() {
    FieldDef causale = lookupField("IdCausaleFatt", "Causale fatture", "CausaliVen", "IdCausale",
                                   "DsCausale");
    causale.length = 3;
    causale.required = true;
    causale.lookup.where.insert(QStringLiteral("FlTipoDocumento"), 1);
    causale.lookup.missing = QStringLiteral("Codica causale fattura non valida");
    FieldDef data = dateField("DataFattura", "Data fatturazione", true);
    FieldDef mese = integerField("Mese", "Da Mese");
    FieldDef meseA = integerField("MeseA", "A Mese");
    FieldDef anno = integerField("Anno", "Anno");
    for (FieldDef* f : {&mese, &meseA})
        f->width = 3;
    anno.width = 5;
    return {scelta("FlProvvisoria", "Tipo generazione",
                   {{0, QStringLiteral("Definitiva")}, {1, QStringLiteral("Provvisoria")}}),
            data,
            causale,
            scelta("FlTipoFatturazione", "Tipo fatturazione",
                   {{0, QStringLiteral("Alla data di lavoro")},
                    {1, QStringLiteral("Quindicinale (15 del mese)")},
                    {2, QStringLiteral("Mensile (fine mese)")}}),
            customerRangeField("IdContoDa", "Da Cliente", 8),
            customerRangeField("IdContoA", "A Cliente", 8),
            customerRangeField("IdClienteFattDa", "Da Cliente Fattur.", 8),
            customerRangeField("IdClienteFattA", "A Cliente Fattur.", 8),
            rangeField("IdTipoContratto", "Da Tipo Contratto", 3, "PAST_TipiContratto",
                   "IdTipoContratto", "DsTipoContratto"),
            rangeField("IdTipoContrattoA", "A Tipo Contratto", 3, "PAST_TipiContratto",
                   "IdTipoContratto", "DsTipoContratto"),
            scelta("FlTipoSelezione", "Tipo selezione scadenza",
                   {{0, QStringLiteral("Per mese e anno")},
                    {1, QStringLiteral("Per data inizio")}}),
            mese,
            meseA,
            anno,
            dateField("DataScadenzaDa", "Da Data Inizio"),
            dateField("DataScadenzaA", "A Data Inizio"),
            flagField("FlLingua", "Gestione Documento in lingua"),
            rangeField("IdAgente1", "Codice agente", 3, "Agenti", "IdAgente", "DsAgente"),
            textField("IdAttivita", "Codice attività", 3),
            rangeField("IdZona", "Codice zona", 3, "Zone", "IdZona", "DsZona"),
            flagField("FlAnnullato", "Fattura Contratti Disdetti")};
}

FieldSet colonne() {
    // What a clerk checks first (whose, which contract, how many rows, how much) comes first,
    // so that it is in view at 1366 pixels.
    FieldDef numero = textField("Numero", "Numero", 20);
    numero.width = 15;
    FieldDef ragione = textField("RagioneSociale", "Ragione Sociale", 40);
    ragione.width = 28;
    FieldSet s{textField("IdConto", "Cliente", 8),
               ragione,
               numero,
               dateField("Data", "Data"),
               textField("IdTipoContratto", "Tipo", 3),
               integerField("Righe", "Righe"),
               decimalField("Importo", "Importo"),
               integerField("IdDestinazione", "Dest."),
               textField("ProtocolloContratto", "Protocollo", 15),
               flagField("FlAnnullato", "Disdetto"),
               integerField("IdStatoConto", "Stato"),
               textField("DsStatoConto", "Descrizione stato", 30)};
    FieldSet out;
    for (FieldDef f : s) {
        f.readOnly = true;
        out.append(f);
    }
    return out;
}

// Copies the page's values into the run parameters. Text fields are trimmed; flags, choices and
// numbers are read with toInt, so an empty field gives 0; dates are read as QDate. The transfers
// account is not a page field, so it is passed in.
ParametriFatturazione leggiParametri(const TFDBChildPars& w, const QString& contoBonifici) {
    const auto t = [&](const char* f) { return w.value(QString::fromLatin1(f)).toString().trimmed(); };
    const auto i = [&](const char* f) { return w.value(QString::fromLatin1(f)).toInt(); };
    ParametriFatturazione p;
    p.FlProvvisoria = i("FlProvvisoria");
    p.DataFattura = w.value(QStringLiteral("DataFattura")).toDate();
    p.IdCausaleFatt = t("IdCausaleFatt");
    p.IdContoDa = t("IdContoDa");
    p.IdContoA = t("IdContoA");
    p.IdClienteFattDa = t("IdClienteFattDa");
    p.IdClienteFattA = t("IdClienteFattA");
    p.IdTipoContratto = t("IdTipoContratto");
    p.IdTipoContrattoA = t("IdTipoContrattoA");
    p.FlTipoSelezione = i("FlTipoSelezione");
    p.Mese = i("Mese");
    p.MeseA = i("MeseA");
    p.Anno = i("Anno");
    p.DataScadenzaDa = w.value(QStringLiteral("DataScadenzaDa")).toDate();
    p.DataScadenzaA = w.value(QStringLiteral("DataScadenzaA")).toDate();
    p.FlLingua = i("FlLingua");
    p.IdAgente1 = t("IdAgente1");
    p.IdAttivita = t("IdAttivita");
    p.IdZona = t("IdZona");
    p.FlAnnullato = i("FlAnnullato");
    p.IdContoBonifici = contoBonifici;
    return p;
}


} // namespace

// One function-local hook shared by every window, empty until the program installs one;
// mostraFattureRun checks that it is set before calling it.
TfVeskViewContrattiFatturazione::ApriFatture& TfVeskViewContrattiFatturazione::apriFatture() {
    static ApriFatture hook;
    return hook;
}

TfVeskViewContrattiFatturazione::TfVeskViewContrattiFatturazione()
    : TFDBChildParsPage(parametri(), colonne()) {
    setSelectionNames(QStringLiteral("contratto selezionato"),
                      QStringLiteral("contratti selezionati"), QStringLiteral("Importo"));
    // The accounting data of the current contract's rows, as in intervention invoicing.
    addAction({QStringLiteral("Righe"), QStringLiteral("Modifica Iva/Ricavo"), QStringLiteral("run")},
              [this] {
                  // Works only on page 1 with a current row. KContrattiT is not a column but is
                  // kept in each row map by loadSelection, so rowValue can read it.
                  if (currentPage() != 1 || currentRow() < 0)
                      throw UserError(QStringLiteral("Nessun contratto selezionato"));
                  auto d = std::make_unique<TFVeskViewDRigheFatturazione>(
                      TNVESK_TipoDoc::tnContratto,
                      rowValue(currentRow(), QStringLiteral("KContrattiT")).toInt());
                  d->setIdentity(QStringLiteral("TFVeskViewDRigheFatturazione"), d->caption(),
                                 OpenMode::Document);
                  // The callback does nothing, so the selection list is not reloaded after the
                  // rows are edited.
                  presentaDialogo(std::move(d), [](TfdlgBase&) {});
              });
    addAction({QStringLiteral("AssegnaCC"), QStringLiteral("Assegna C/C"), QStringLiteral("run")},
              [this] { assegnaContoBonifici(); });
    addAction({QStringLiteral("Fatture"), QStringLiteral("&Fatture"), QStringLiteral("run")},
              [this] { mostraFatture(); });
    addAction({QStringLiteral("Risultato"), QStringLiteral("&Risultato"), QStringLiteral("run")},
              [this] { risultato(); });
    addAction({QStringLiteral("EMail"), QStringLiteral("e&Mail/Fax"), QStringLiteral("run")},
              [this] { invia(); });
    // A new run proposes the working month and date and the configured causal.
    QDate oggi = QDate::currentDate();
    // Without a current host the system date is used.
    if (Host::hasCurrent())
        oggi = Host::current().user().DataLavoro;
    setValue(QStringLiteral("DataFattura"), oggi);
    setValue(QStringLiteral("Mese"), oggi.month());
    setValue(QStringLiteral("MeseA"), oggi.month());
    setValue(QStringLiteral("Anno"), oggi.year());
    // With no configured causal the field is left for the user.
    if (!VESK_CfgModulo.IdCausaleFat.isEmpty())
        putValue(QStringLiteral("IdCausaleFatt"), VESK_CfgModulo.IdCausaleFat);
}

// Fatture and Risultato need a finished run; EMail also needs a definitive one, as recorded in
// m_provvisoria for the last run.
bool TfVeskViewContrattiFatturazione::isActionEnabled(const QString& name) const {
    if (name == QLatin1String("Fatture") || name == QLatin1String("Risultato"))
        return hasRun() && !isRunning();
    if (name == QLatin1String("EMail"))
        return hasRun() && !isRunning() && !m_provvisoria;
    return TFDBChildParsPage::isActionEnabled(name);
}

// After the base handling, only a change of FlTipoFatturazione resets DataFattura. Choice 1 moves
// the working date to the 15th of its month, choice 2 to the month's last day (the 30th in a
// 30-day month), and any other choice keeps it. A date typed by hand stays until this choice
// changes again.
void TfVeskViewContrattiFatturazione::onValueChanged(const FieldDef& field) {
    TFDBChildParsPage::onValueChanged(field);
    if (field.name != QLatin1String("FlTipoFatturazione"))
        return;
    QDate oggi = Host::hasCurrent() ? Host::current().user().DataLavoro : QDate::currentDate();
    switch (value(field.name).toInt()) {
    case 1:
        oggi = QDate(oggi.year(), oggi.month(), 15);
        break;
    case 2:
        oggi = QDate(oggi.year(), oggi.month(), oggi.daysInMonth());
        break;
    default:
        break;
    }
    putValue(QStringLiteral("DataFattura"), oggi);
}

void TfVeskViewContrattiFatturazione::validateParameters() {
    const TRVESK_ConfigurazioneModulo& cfg = VESK_CfgModulo;
    const bool ricavi = Masters(Host::current()).settings().gestioneTipiRicavo();
    // With adjustment on (FlAdeguamento 1) and no ISTAT product, the ISTAT account and VAT code
    // must both be set, plus the revenue type when the host manages revenue types.
    if (cfg.FlAdeguamento == 1 && cfg.IdProdottoIstat.trimmed().isEmpty() &&
        (cfg.IdContoIstat.trimmed().isEmpty() || cfg.IdIvaIstat.trimmed().isEmpty() ||
         (ricavi && cfg.IdTipoRicavoIstat.trimmed().isEmpty())))
        throw UserError(QStringLiteral("Attenzione parametri di configurazione istat -  non "
                                       "configurati correttamente !"));
    const ParametriFatturazione p = leggiParametri(*this, m_contoBonifici);
    // Months and year are checked only for selection by month: Mese 3 with MeseA 2, or a year
    // outside 1980 to 2100, is refused. Selection by start date skips these checks.
    if (p.FlTipoSelezione == 0 && (p.Mese < 1 || p.Mese > 12 || p.MeseA < p.Mese || p.MeseA > 12))
        throw UserError(QStringLiteral("Mesi non validi: da 1 a 12, il primo non oltre il secondo"));
    if (p.FlTipoSelezione == 0 && (p.Anno < 1980 || p.Anno > 2100))
        throw UserError(QStringLiteral("Anno non valido: %1").arg(p.Anno));
}

QList<QVariantMap> TfVeskViewContrattiFatturazione::loadSelection() {
    Host& host = Host::current();
    Masters masters(host);
    // Passes nullptr where esegui passes the host's reservations; here the engine only lists
    // candidates.
    TFVeskDMFatturazioneContratti f(host.db(), host.config(), masters, nullptr,
                                    host.user().IdUtente, host.user().DataLavoro);
    QList<QVariantMap> out;
    for (const ContrattoDaFatturare& c : f.InitSelezioniDocumenti(leggiParametri(*this, m_contoBonifici))) {
        // Importo sums ControValoreNFat over the contract's rows; Numero joins Anno, Serie and
        // IdContratto with slashes.
        Decimal importo;
        for (const ContrattiR& r : c.righe)
            importo += r.ControValoreNFat;
        out.append({{QStringLiteral("KContrattiT"), c.testa.KContrattiT},
                    {QStringLiteral("IdConto"), c.testa.IdConto},
                    {QStringLiteral("RagioneSociale"), c.RagioneSociale},
                    {QStringLiteral("IdDestinazione"), c.testa.IdDestinazione},
                    {QStringLiteral("IdTipoContratto"), c.testa.IdTipoContratto},
                    {QStringLiteral("Data"), c.testa.Data},
                    {QStringLiteral("Numero"), QStringLiteral("%1/%2/%3")
                                                   .arg(c.testa.Anno)
                                                   .arg(c.testa.Serie)
                                                   .arg(c.testa.IdContratto)},
                    {QStringLiteral("ProtocolloContratto"), c.testa.ProtocolloContratto},
                    {QStringLiteral("FlAnnullato"), c.testa.FlAnnullato},
                    {QStringLiteral("IdStatoConto"), c.IdStatoConto},
                    {QStringLiteral("DsStatoConto"), c.DsStatoConto},
                    {QStringLiteral("Righe"), int(c.righe.size())},
                    {QStringLiteral("Importo"), importo.toVariant()}});
    }
    // An empty result is reported to the user, and the empty list is still returned.
    if (out.isEmpty())
        KMessage(QStringLiteral("Nessun contratto da fatturare"), MsgType::Information);
    return out;
}

void TfVeskViewContrattiFatturazione::esegui(RunLog& log) {
    const QList<QVariantMap> scelti = selectedRows();
    // The chosen contracts' keys, looked up by the selection callback below; a contract chosen
    // twice counts once.
    QSet<int> chiavi;
    for (const QVariantMap& r : scelti)
        chiavi.insert(r.value(QStringLiteral("KContrattiT")).toInt());
    // With nothing chosen, a result line is written and the method returns without asking or
    // running.
    if (chiavi.isEmpty()) {
        log.result(QStringLiteral("Nessun contratto da fatturare"));
        return;
    }
    if (KMessage(QStringLiteral("Conferma elaborazione ?"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    Host& host = Host::current();
    Masters masters(host);
    const ParametriFatturazione p = leggiParametri(*this, m_contoBonifici);
    TFVeskDMFatturazioneContratti f(host.db(), host.config(), masters, &host.reservations(),
                                    host.user().IdUtente, host.user().DataLavoro);
    f.ControlloLimiti(p);
    // Whatever list the engine hands over, the callback ticks exactly the contracts chosen on the
    // selection page and then returns true.
    f.setSelezione([&](QList<ContrattoDaFatturare>& lista) {
        for (ContrattoDaFatturare& c : lista)
            c.FlSelez = chiavi.contains(c.testa.KContrattiT);
        return true;
    });
    // Set before the run, so the after-run actions match this run's kind even when it reports
    // errors.
    m_provvisoria = p.FlProvvisoria == 1;
    Q_EMIT statusMessage(QStringLiteral("Generazione fatture..."));
    const bool ok = f.GenerazioneFatture(p, log);
    // Invoice keys are taken whether or not the run reported errors.
    m_fatture = f.ListaFattureGlobale();
    if (ok) {
        log.result(QStringLiteral("Fatture generate o aggiornate: %1").arg(m_fatture.size()));
        KMessage(QStringLiteral("Operazione terminata correttamente"), MsgType::Information);
    } else {
        KMessage(QStringLiteral("Operazione Interrotta in seguito ad errori"), MsgType::Warning);
    }
}

void TfVeskViewContrattiFatturazione::assegnaContoBonifici() {
    assegnaContoBonificiRun(m_contoBonifici);
}

void TfVeskViewContrattiFatturazione::mostraFatture() {
    mostraFattureRun(m_fatture, m_provvisoria);
}

QStringList TfVeskViewContrattiFatturazione::salvaRisultato(const QString& cartella) const {
    return salvaRisultatoRun(runLog(), cartella);
}

void TfVeskViewContrattiFatturazione::risultato() {
    Host& host = Host::current();
    const QString cartella =
        QDir(host.company().documentsFolder()).filePath(QStringLiteral("fatturazione"));
    const QStringList files = salvaRisultato(cartella);
    KMessage(QStringLiteral("Risultato salvato in:\n") + files.join(QLatin1Char('\n')),
             MsgType::Information);
}

void TfVeskViewContrattiFatturazione::invia() {
    // Without invoices from the last run there is nothing to offer.
    if (m_fatture.isEmpty()) {
        KMessage(QStringLiteral("Nessuna fattura generata"), MsgType::Information);
        return;
    }
    // Called only for its check: a missing server raises its error before the list is built. The
    // result is discarded and built again when sending.
    invioDaConfigurazione(); // no server: said before the list is shown
    auto dialogo = std::make_unique<TFVeskViewDInvioFatture>(
        fattureDaInviare(Host::current(), m_fatture));
    dialogo->setIdentity(QStringLiteral("TFVeskViewDInvioFatture"), dialogo->caption(),
                         OpenMode::Document);
    presentaDialogo(std::move(dialogo), [this](TfdlgBase& d) {
        auto& scelta = static_cast<TFVeskViewDInvioFatture&>(d);
        // The callback receives the dialog as a TfdlgBase; it is the TFVeskViewDInvioFatture
        // created above, so the cast holds.
        inviaFatture(scelta.scelte(), scelta.oggetto(), scelta.testo());
    });
}

void TfVeskViewContrattiFatturazione::inviaFatture(const QList<FatturaDaInviare>& fatture,
                                                   const QString& oggetto,
                                                   const QString& testo) {
    // Settings are read again at send time. A blank subject or text from the dialog keeps what
    // InvioFattureEmail starts with.
    InvioFattureEmail invio = invioDaConfigurazione();
    if (!oggetto.trimmed().isEmpty())
        invio.oggetto = oggetto;
    if (!testo.trimmed().isEmpty())
        invio.testo = testo;
    int inviate = 0;
    // Invoices are sent one at a time inside runFurther, with progress after each. A cancel
    // request stops before the next invoice, leaving the rest unsent. Every outcome line goes to
    // the result pane and each failed one to the error pane as well, so the error pane lists only
    // failures.
    runFurther([&](RunLog& log) {
        Host& host = Host::current();
        const qint64 n = fatture.size();
        log.result(QStringLiteral("Invio fatture per e-mail: %1").arg(n), RunLog::Style::Bold);
        for (qint64 i = 0; i < n; ++i) {
            if (log.cancelRequested())
                return;
            log.progress(i, n);
            const EsitoInvio esito = inviaFatturaEmail(host, fatture.at(i), invio);
            log.result(esito.riga);
            if (esito.inviata)
                ++inviate;
            else
                log.error(esito.riga);
        }
        log.progress(n, n);
    });
    // inviate counts only successful sends; 5 chosen with one failure shows "Fatture inviate: 4 su
    // 5".
    KMessage(QStringLiteral("Fatture inviate: %1 su %2").arg(inviate).arg(fatture.size()),
             MsgType::Information);
}

// Registers the window under its class name with a factory that builds a new instance on each
// call.
void registerInvoicingWindows() {
    WindowRegistry::instance().registerClass(
        {QStringLiteral("TfVeskViewContrattiFatturazione"),
         QStringLiteral("Generazione fatture da contratti"), [] {
             return std::unique_ptr<WindowController>(
                 std::make_unique<TfVeskViewContrattiFatturazione>());
         }});
}

} // namespace arv
