/*
 * Invoices interventions from a parameter page and a read-only selection page, building a fresh
 * TFVeskDMFatturazioneInterventi engine for each cause check, selection load and run, and feeding
 * it the page values through leggiParametri. Each selection row carries its KInterventiT key; the
 * run marks the engine's own list with the selected keys through setSelezione, generates the
 * invoices, then keeps the engine's invoice keys and the provisional flag in m_fatture and
 * m_provvisoria. "&Fatture", "&Risultato" and "e&Mail/Fax" work from those two members, and
 * mailing is added to the same run log as a further step once the choice dialog is confirmed.
 * m_contoBonifici, passed to the shared helper by "Assegna C/C", goes into every parameter read.
 */
#include "finestrafatturazioneinterventi.h"

#include "core/configurazione.h"
#include "dialogdaticontabili.h"
#include "dialoginviofatture.h"
#include "esitofatturazione.h"
#include "finestrafatturazione.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/reservations.h"
#include "host/window/windowregistry.h"
#include "invoicing/fatturazioneinterventi.h"
#include "platform/error.h"
#include "platform/runlog.h"
#include "platform/sqlquery.h"

#include <QDir>
#include <QSet>

namespace arv {

namespace {

// Builds a choice field preset to 0, which in each use here is the first listed choice
// ("Definitiva", "Alla data di lavoro").
FieldDef scelta(const char* name, const char* caption, const QList<LookupChoice>& choices) {
    FieldDef f = choiceField(name, caption, choices);
    f.defaultValue = 0;
    return f;
}

FieldSet parametri() {
    FieldDef causale =
        lookupField("IdCausaleFatt", "Causale fatture", "CausaliVen", "IdCausale", "DsCausale");
    // The cause code is limited to three characters and required; a code missing from CausaliVen
    // shows the given message.
    causale.length = 3;
    causale.required = true;
    causale.lookup.missing = QStringLiteral("Codice causale fattura non valido !");
    FieldDef anno = integerField("Anno", "Anno");
    anno.width = 5;
    FieldDef registro = integerField("NumRegistro", "Num. registro");
    // The register number and the IVA-sectional flag are shown but not editable here, yet
    // leggiParametri still passes their values to the engine.
    registro.readOnly = true;
    FieldDef sezionale = flagField("FlTrattaRegistro", "Specifica sezionale Iva");
    sezionale.readOnly = true;
    return {scelta("FlProvvisoria", "Tipo generazione",
                   {{0, QStringLiteral("Definitiva")}, {1, QStringLiteral("Provvisoria")}}),
            dateField("DataFattura", "Data fatturazione", true),
            causale,
            scelta("FlTipoFatturazione", "Tipo fatturazione",
                   {{0, QStringLiteral("Alla data di lavoro")},
                    {1, QStringLiteral("Quindicinale (15 del mese)")},
                    {2, QStringLiteral("Mensile (fine mese)")}}),
            customerRangeField("IdContoDa", "Da Cliente", 8),
            customerRangeField("IdContoA", "A Cliente", 8),
            dateField("DataDa", "Da data"),
            dateField("DataA", "A data"),
            textField("IdMastro", "Mastro", 8),
            flagField("FlPerNumero", "Selezione per numero Intervento"),
            anno,
            integerField("IdInterventoDa", "Da numero"),
            integerField("IdInterventoA", "A numero"),
            flagField("FlNumFatt", "Specifica primo numero fattura"),
            integerField("NumeroFatt", "Numero prima fattura"),
            flagField("FlDataInizioPag", "Specifica data inizio pagamento"),
            dateField("DataInizioPag", "Data inizio pagamento"),
            sezionale,
            registro,
            flagField("FattDdtNoPrezzo", "Fattura Interventi senza prezzo"),
            rangeField("IdTipoIntervento", "Tipo Intervento", 3, "PAST_TipIntervT",
                       "IdTipoIntervento", "DsTipoIntervento"),
            rangeField("IdAgente1", "Codice agente", 3, "Agenti", "IdAgente", "DsAgente"),
            textField("IdAttivita", "Codice attività", 3),
            rangeField("IdZona", "Codice zona", 3, "Zone", "IdZona", "DsZona")};
}

// Columns of the selection page; KInterventiT and FlSeleziona travel in the row maps without being
// columns.
FieldSet colonne() {
    FieldDef ragione = textField("RagioneSociale", "Ragione Sociale", 40);
    ragione.width = 26;
    FieldDef ragioneFatt = textField("RagioneSocialeCliFat", "Ragione Sociale Fatt.", 40);
    ragioneFatt.width = 20;
    FieldSet s{textField("IdConto", "Cliente", 8),
               ragione,
               integerField("IdDestinazione", "DD"),
               textField("DsContatto", "Contatto", 30),
               textField("IdZona", "Zona", 3),
               dateField("DataInter", "Data Interv."),
               textField("Numero", "Nr. Intervento", 12),
               textField("NumDocLav", "Nr.Doc.Lavoro", 15),
               integerField("IdStatoConto", "Stato"),
               textField("DsStatoConto", "Descrizione", 20),
               textField("IdClienteFatt", "Cliente Fatt.", 8),
               ragioneFatt};
    FieldSet out;
    // Each field is taken by value, so read-only is set on the copy that is appended, leaving s
    // untouched.
    for (FieldDef f : s) {
        f.readOnly = true;
        out.append(f);
    }
    return out;
}

// Reads each parameter by field name: texts trimmed, flags and choices as ints, dates as QDate; an
// empty number field reads as 0 through toInt. The transfer account comes from the member, not
// from a page field.
ParametriFatturazioneInterventi leggiParametri(const TFDBChildPars& w, const QString& bonifici) {
    const auto t = [&](const char* f) {
        return w.value(QString::fromLatin1(f)).toString().trimmed();
    };
    const auto i = [&](const char* f) { return w.value(QString::fromLatin1(f)).toInt(); };
    const auto d = [&](const char* f) { return w.value(QString::fromLatin1(f)).toDate(); };
    ParametriFatturazioneInterventi p;
    p.FlProvvisoria = i("FlProvvisoria");
    p.DataFattura = d("DataFattura");
    p.IdCausaleFatt = t("IdCausaleFatt");
    p.FlTipoFatturazione = i("FlTipoFatturazione");
    p.IdContoDa = t("IdContoDa");
    p.IdContoA = t("IdContoA");
    p.DataDa = d("DataDa");
    p.DataA = d("DataA");
    p.IdMastro = t("IdMastro");
    p.FlPerNumero = i("FlPerNumero");
    p.Anno = i("Anno");
    p.IdInterventoDa = i("IdInterventoDa");
    p.IdInterventoA = i("IdInterventoA");
    p.FlNumFatt = i("FlNumFatt");
    p.NumeroFatt = i("NumeroFatt");
    p.FlDataInizioPag = i("FlDataInizioPag");
    p.DataInizioPag = d("DataInizioPag");
    p.FlTrattaRegistro = i("FlTrattaRegistro");
    p.NumRegistro = i("NumRegistro");
    p.FattDdtNoPrezzo = i("FattDdtNoPrezzo");
    p.IdTipoIntervento = t("IdTipoIntervento");
    p.IdAgente1 = t("IdAgente1");
    p.IdAttivita = t("IdAttivita");
    p.IdZona = t("IdZona");
    p.IdContoBonifici = bonifici;
    return p;
}

// Each caller declares its Masters before calling this, so it outlives the returned engine. Checks
// and selection pass null reservations; only esegui passes the host's, so only a run can reserve
// under this window.
std::unique_ptr<TFVeskDMFatturazioneInterventi> motore(Reservations* prenotazioni,
                                                       Masters& masters) {
    Host& host = Host::current();
    return std::make_unique<TFVeskDMFatturazioneInterventi>(host.db(), host.config(), masters,
                                                            prenotazioni, host.user().IdUtente,
                                                            host.user().DataLavoro);
}

} // namespace

TFVeskViewInterventiFatturazione::TFVeskViewInterventiFatturazione()
    : TFDBChildParsPage(parametri(), colonne()) {
    setSelectionNames(QStringLiteral("intervento selezionato"),
                      QStringLiteral("interventi selezionati"));
    addAction(
        {QStringLiteral("Righe"), QStringLiteral("Modifica Iva/Ricavo"), QStringLiteral("run")},
        [this] { righe(); });
    addAction({QStringLiteral("AssegnaCC"), QStringLiteral("Assegna C/C"), QStringLiteral("run")},
              [this] { assegnaContoBonifici(); });
    addAction({QStringLiteral("Fatture"), QStringLiteral("&Fatture"), QStringLiteral("run")},
              [this] { mostraFattureRun(m_fatture, m_provvisoria); });
    addAction({QStringLiteral("Risultato"), QStringLiteral("&Risultato"), QStringLiteral("run")},
              [this] {
                  // The panes go under "fatturazione" in the company's documents folder, and the
                  // message lists each file written.
                  const QString cartella = QDir(Host::current().company().documentsFolder())
                                               .filePath(QStringLiteral("fatturazione"));
                  KMessage(QStringLiteral("Risultato salvato in:\n") +
                               salvaRisultatoRun(runLog(), cartella).join(QLatin1Char('\n')),
                           MsgType::Information);
              });
    addAction({QStringLiteral("EMail"), QStringLiteral("e&Mail/Fax"), QStringLiteral("run")},
              [this] { invia(); });
    // Without a current host the proposed dates fall back to today's date instead of the user's
    // work date.
    QDate oggi = QDate::currentDate();
    if (Host::hasCurrent())
        oggi = Host::current().user().DataLavoro;
    // Proposed values, put beside the fields' rules (the year waits for its check box).
    putValue(QStringLiteral("DataFattura"), oggi);
    // The "Da data" proposal is day 1 of the work date's month, so a work date on day 20 proposes
    // day 1 of that same month.
    putValue(QStringLiteral("DataDa"), QDate(oggi.year(), oggi.month(), 1));
    putValue(QStringLiteral("DataA"), oggi);
    putValue(QStringLiteral("Anno"), oggi.year());
    // An empty configured cause leaves the field blank rather than writing an empty value.
    if (!VESK_CfgModulo.IdCausaleFatInt.isEmpty())
        putValue(QStringLiteral("IdCausaleFatt"), VESK_CfgModulo.IdCausaleFatInt);
}

// Skipped when no host exists; any Error while releasing is swallowed so the destructor never
// throws.
TFVeskViewInterventiFatturazione::~TFVeskViewInterventiFatturazione() {
    // Whatever a run left reserved under this window goes with it.
    if (Host::hasCurrent()) {
        try {
            Host::current().reservations().RilasciaTutti(QStringLiteral("VESK0050D"));
        } catch (const Error&) {
        }
    }
}

void TFVeskViewInterventiFatturazione::load() {
    Masters masters(Host::current());
    // The engine is built without reservations just to ask which row types are missing; any
    // non-empty answer becomes the UserError text and stops the load.
    const QString manca = motore(nullptr, masters)->tipiRigoMancanti();
    if (!manca.isEmpty())
        throw UserError(manca);
}

// "Fatture" and "Risultato" need a finished, idle run; mailing also refuses a provisional run;
// "Righe" needs the selection page (index 1) with a current row.
bool TFVeskViewInterventiFatturazione::isActionEnabled(const QString& name) const {
    if (name == QLatin1String("Fatture") || name == QLatin1String("Risultato"))
        return hasRun() && !isRunning();
    if (name == QLatin1String("EMail"))
        return hasRun() && !isRunning() && !m_provvisoria;
    if (name == QLatin1String("Righe"))
        return currentPage() == 1 && currentRow() >= 0 && !isRunning();
    return TFDBChildParsPage::isActionEnabled(name);
}

// With FlPerNumero at 1 the year and number range open and the date range locks; at any other
// value the opposite. The base rules can still lock any of them.
bool TFVeskViewInterventiFatturazione::isReadOnly(const QString& field) const {
    // Companion fields follow their check boxes.
    const auto spento = [&](const char* box) {
        // A box counts as off for any value other than 1, including an empty one.
        return value(QString::fromLatin1(box)).toInt() != 1;
    };
    if (field == QLatin1String("Anno") || field == QLatin1String("IdInterventoDa") ||
        field == QLatin1String("IdInterventoA"))
        return spento("FlPerNumero") || TFDBChildParsPage::isReadOnly(field);
    if (field == QLatin1String("DataDa") || field == QLatin1String("DataA"))
        return !spento("FlPerNumero") || TFDBChildParsPage::isReadOnly(field);
    if (field == QLatin1String("NumeroFatt"))
        return spento("FlNumFatt") || TFDBChildParsPage::isReadOnly(field);
    if (field == QLatin1String("DataInizioPag"))
        return spento("FlDataInizioPag") || TFDBChildParsPage::isReadOnly(field);
    return TFDBChildParsPage::isReadOnly(field);
}

bool TFVeskViewInterventiFatturazione::isRowHighlighted(int row) const {
    // A row is highlighted only when its FlSeleziona value is exactly 1.
    return rowValue(row, QStringLiteral("FlSeleziona")).toInt() == 1;
}

void TFVeskViewInterventiFatturazione::onValueChanged(const FieldDef& field) {
    // The base handler runs first, so its own reactions to the change happen before the cause
    // check or date proposal.
    TFDBChildParsPage::onValueChanged(field);
    if (field.name == QLatin1String("IdCausaleFatt")) {
        const QString c = value(field.name).toString().trimmed();
        // An empty cause is not checked here; a filled one is checked against the engine at once.
        if (!c.isEmpty()) {
            Masters masters(Host::current());
            motore(nullptr, masters)->ControllaCausale(c);
        }
        return;
    }
    if (field.name != QLatin1String("FlTipoFatturazione"))
        return;
    // The invoice date follows the billing type: 1 moves the work date to day 15 of its month, 2
    // to the month's last day (28, 29, 30 or 31), any other value keeps the work date.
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

void TFVeskViewInterventiFatturazione::validateParameters() {
    Masters masters(Host::current());
    auto f = motore(nullptr, masters);
    // The rest of the checks come with the run, after "Conferma elaborazione ?".
    f->ControllaCausale(leggiParametri(*this, m_contoBonifici).IdCausaleFatt);
}

QList<QVariantMap> TFVeskViewInterventiFatturazione::loadSelection() {
    Masters masters(Host::current());
    QList<QVariantMap> out;
    // Each engine row becomes a map keyed by column name; "Numero" joins year and number with a
    // slash, so intervention 57 of year Y reads "Y/57".
    for (const InterventoDaFatturare& i :
         motore(nullptr, masters)->InitSelezioniDocumenti(leggiParametri(*this, m_contoBonifici)))
        out.append({{QStringLiteral("KInterventiT"), i.testa.KInterventiT},
                    {QStringLiteral("IdConto"), i.testa.IdConto},
                    {QStringLiteral("RagioneSociale"), i.RagioneSociale},
                    {QStringLiteral("IdDestinazione"), i.testa.IdDestinazione},
                    {QStringLiteral("DsContatto"), i.DsContatto},
                    {QStringLiteral("IdZona"), i.IdZona},
                    {QStringLiteral("DataInter"), i.testa.DataInter},
                    {QStringLiteral("Numero"),
                     QStringLiteral("%1/%2").arg(i.testa.Anno).arg(i.testa.IdIntervento)},
                    {QStringLiteral("NumDocLav"), i.testa.NumDocLav},
                    {QStringLiteral("IdStatoConto"), i.IdStatoConto},
                    {QStringLiteral("DsStatoConto"), i.DsStatoConto},
                    {QStringLiteral("IdClienteFatt"), i.testa.IdClienteFatt},
                    {QStringLiteral("RagioneSocialeCliFat"), i.RagioneSocialeCliFat}});
    // An empty result still returns the empty list after the message.
    if (out.isEmpty())
        KMessage(QStringLiteral("Nessun intervento da fatturare"), MsgType::Information);
    return out;
}

void TFVeskViewInterventiFatturazione::esegui(RunLog& log) {
    // Keys go into a set, so a key appearing on two selected rows counts once.
    QSet<int> chiavi;
    for (const QVariantMap& r : selectedRows())
        chiavi.insert(r.value(QStringLiteral("KInterventiT")).toInt());
    // Nothing selected writes a result line and ends without asking or touching the engine.
    if (chiavi.isEmpty()) {
        log.result(QStringLiteral("Nessun intervento da fatturare"));
        return;
    }
    // Answering anything but Yes aborts silently, leaving m_fatture and m_provvisoria as the
    // previous run left them.
    if (KMessage(QStringLiteral("Conferma elaborazione ?"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    Host& host = Host::current();
    Masters masters(host);
    const ParametriFatturazioneInterventi p = leggiParametri(*this, m_contoBonifici);
    auto f = motore(&host.reservations(), masters);
    // Limits are checked before the selection callback is installed and before generation starts.
    f->ControlloLimiti(p);
    // The callback captures chiavi by reference, which holds because GenerazioneFatture runs
    // inside esegui; it marks each intervention by whether its key was selected and returns true.
    f->setSelezione([&](QList<InterventoDaFatturare>& lista) {
        for (InterventoDaFatturare& i : lista)
            i.FlSelez = chiavi.contains(i.testa.KInterventiT);
        return true;
    });
    // Set before generating, so the mail action's provisional check reflects this run even if it
    // fails.
    m_provvisoria = p.FlProvvisoria == 1;
    Q_EMIT statusMessage(QStringLiteral("Generazione fatture..."));
    const bool ok = f->GenerazioneFatture(p, log);
    // The invoice list is read whether or not generation succeeded; the count appears in the log
    // only on success.
    m_fatture = f->ListaFattureGlobale();
    if (ok) {
        log.result(QStringLiteral("Fatture generate o aggiornate: %1").arg(m_fatture.size()));
        KMessage(QStringLiteral("Operazione terminata correttamente"), MsgType::Information);
    } else {
        KMessage(QStringLiteral("Operazione Interrotta in seguito ad errori"), MsgType::Warning);
    }
}

void TFVeskViewInterventiFatturazione::righe() {
    // Uses the current row's intervention key; the action's enabling rule guarantees a row on the
    // selection page.
    const int k = rowValue(currentRow(), QStringLiteral("KInterventiT")).toInt();
    auto dialogo = std::make_unique<TFVeskViewDRigheFatturazione>(TNVESK_TipoDoc::tnIntervento, k);
    dialogo->setIdentity(QStringLiteral("TFVeskViewDRigheFatturazione"), dialogo->caption(),
                         OpenMode::Document);
    // The close callback does nothing, so edits made in the dialog do not reload the selection.
    presentaDialogo(std::move(dialogo), [](TfdlgBase&) {});
}

void TFVeskViewInterventiFatturazione::assegnaContoBonifici() {
    // The shared helper receives the member, so the chosen account reaches the next parameter
    // read.
    assegnaContoBonificiRun(m_contoBonifici);
}

void TFVeskViewInterventiFatturazione::invia() {
    // With no invoices from the last run the dialog is never opened.
    if (m_fatture.isEmpty()) {
        KMessage(QStringLiteral("Nessuna fattura generata"), MsgType::Information);
        return;
    }
    // Called once before the dialog so a missing mail server is reported before the invoice list
    // is shown; its value is discarded here.
    invioDaConfigurazione(); // no server: said before the list is shown
    auto dialogo =
        std::make_unique<TFVeskViewDInvioFatture>(fattureDaInviare(Host::current(), m_fatture));
    dialogo->setIdentity(QStringLiteral("TFVeskViewDInvioFatture"), dialogo->caption(),
                         OpenMode::Document);
    presentaDialogo(std::move(dialogo), [this](TfdlgBase& d) {
        auto& scelta = static_cast<TFVeskViewDInvioFatture&>(d);
        const QList<FatturaDaInviare> fatture = scelta.scelte();
        InvioFattureEmail invio = invioDaConfigurazione();
        // The configured subject and text stay unless the dialog's are non-blank after trimming.
        if (!scelta.oggetto().trimmed().isEmpty())
            invio.oggetto = scelta.oggetto();
        if (!scelta.testo().trimmed().isEmpty())
            invio.testo = scelta.testo();
        runFurther([&](RunLog& log) {
            Host& host = Host::current();
            const qint64 n = fatture.size();
            log.result(QStringLiteral("Invio fatture per e-mail: %1").arg(n), RunLog::Style::Bold);
            // Progress is reported before each invoice and as n of n at the end; a cancel returns
            // between invoices, skipping the final progress.
            for (qint64 i = 0; i < n; ++i) {
                if (log.cancelRequested())
                    return;
                log.progress(i, n);
                const EsitoInvio esito = inviaFatturaEmail(host, fatture.at(i), invio);
                log.result(esito.riga);
                // Every invoice gets a result line; unsent ones repeat that line in the error
                // pane.
                if (!esito.inviata)
                    log.error(esito.riga);
            }
            log.progress(n, n);
        });
    });
}

void registerInterventiFatturazioneWindows() {
    // Each call of the factory creates a new window instance under the class name
    // "TFVeskViewInterventiFatturazione", captioned "Fatturazione Interventi".
    WindowRegistry::instance().registerClass(
        {QStringLiteral("TFVeskViewInterventiFatturazione"),
         QStringLiteral("Fatturazione Interventi"), [] {
             return std::unique_ptr<WindowController>(
                 std::make_unique<TFVeskViewInterventiFatturazione>());
         }});
}

} // namespace arv
