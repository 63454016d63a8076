/*
 * Drives the intervention window, a DocumentController over an InterventiStore with one head
 * record and its rows. Company settings are read once by daHost into
 * ImpostazioniFinestraInterventi, and they decide the description and which head and row fields
 * show. To edit, the record is read again with the store in per-modifica mode, and InizializzaDati
 * rebuilds the row counters and the decimals from what was loaded. A save posts the typed row,
 * checks the rows again and passes DatiSalvataggioIntervento to the saving service. It then shows
 * the stored record and may go on to a prepared follow-up or a new report. computeTotals runs the
 * rows to be invoiced through TotaliDocumento and writes the results into the underscore display
 * fields.
 */
#include "finestrainterventi.h"

#include "interventistore.h"

#include "contracts/contrattirepository.h"
#include "contracts/righecontratto.h"
#include "core/configurazione.h"
#include "core/dmivesk.h"
#include "core/modulo.h"
#include "core/impianticontrolli.h"
#include "core/numerazione.h"
#include "host/host.h"
#include "host/hostsettings.h"
#include "host/kmessage.h"
#include "host/reservations.h"
#include "host/masters/masters.h"
#include "host/sales/totalidocumento.h"
#include "host/window/recordlist.h"
#include "host/window/windowregistry.h"
#include "interventions/chiamataintervento.h"
#include "interventions/gestioneinterventi.h"
#include "interventions/salvataggiointervento.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

// A null variant becomes an empty string, so a missing value and a blank value compare the same.
QString testo(const QVariant& v) {
    return v.toString().trimmed();
}

// The comparison ignores case, so "idconto" matches "IdConto".
bool uguale(const QString& campo, const char* nome) {
    return campo.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0;
}

/// The operator's technician when the configuration limits the window to his interventions
/// and he is not an administrator; empty otherwise.
QString tecnicoDaFiltrare() {
    // The filter applies only when FlFiltroTecnici is exactly 1. Any other value turns it off.
    if (VESK_CfgModulo.FlFiltroTecnici != 1)
        return {};
    Host& host = Host::current();
    SqlQuery q(host.db(), QStringLiteral("SELECT IdTecnico, FlAmministratore FROM PAST_Tecnici "
                                         "WHERE IdOperatore = :u ORDER BY IdTecnico"));
    q.bind(QStringLiteral(":u"), host.user().IdUtente).exec();
    // Only the first technician by IdTecnico that is linked to the user is looked at. If that one
    // is an administrator, or the user has no technician, no filter applies.
    if (q.next() && q.integer(QStringLiteral("FlAmministratore")) != 1)
        return q.text(QStringLiteral("IdTecnico")).trimmed();
    return {};
}

// The pointer is returned raw and owning, and the constructor wraps it in a unique_ptr straight
// away.
InterventiStore* nuovoStore(const ImpostazioniFinestraInterventi& s) {
    // The list is made with the window: it must know its technician from the start.
    auto* store = new InterventiStore(Host::current().db(), interventiDescription(s));
    store->setTecnico(tecnicoDaFiltrare());
    return store;
}

} // namespace

// The result is a plain snapshot. Settings changed later reach only windows that are built after
// the change.
ImpostazioniFinestraInterventi ImpostazioniFinestraInterventi::daHost() {
    Host& host = Host::current();
    const HostSettings hs(host.config());
    const MasterSettings ms(host.config());
    ImpostazioniFinestraInterventi s;
    s.decimaliValore = hs.decimals(4);
    s.decimaliPrezzo = hs.decimals(5);
    s.decimaliQuantita = hs.decimals(3);
    s.decimaliPercentuali = hs.decimals(7);
    s.decimaliCambio = hs.decimals(6);
    s.scontiRiga = hs.rowDiscounts();
    s.scontiTesta = hs.headDiscounts();
    s.segnoSconti = hs.discountSign();
    // Prices are shown unless the company says "N".
    s.prezziVisibili = host.config()
                           .read(QStringLiteral("HOST"), QStringLiteral("DOCUMENTI"),
                                 QStringLiteral("FlPrezzoDocum"))
                           .trimmed()
                           .compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
    s.tipiRicavo = ms.gestioneTipiRicavo();
    s.centriCosto = ms.livelloAnalitica() > 0;
    // Only a value read as 1 turns the option on. The project setting below follows the same rule.
    s.destinazioneAmm = readIntSetting(host.config(), QStringLiteral("HOST"),
                                       QStringLiteral("DOCUMENTI"),
                                       QStringLiteral("FlDestinazioneAmm"), 1, 0, 1) == 1;
    s.progettoInTesta = readIntSetting(host.config(), QStringLiteral("HOST"),
                                       QStringLiteral("PROGETTI"),
                                       QStringLiteral("GesProgettoTesta"), 0, 0, 1) == 1;
    s.lettereIntento = ms.gestioneLettereIntento();
    // E-mail is on whenever the module configures a Host that is not blank.
    s.mail = !VESK_CfgModulo.Host.trimmed().isEmpty();
    return s;
}

// This is a function-local static, so every window instance shares one SceltaMultipla, created on
// the first call.
TFVeskViewGestioneInterventi::SceltaMultipla& TFVeskViewGestioneInterventi::sceltaMultipla() {
    static SceltaMultipla s;
    return s;
}

// Every window shares one callback, and it stays empty until something assigns it.
std::function<bool(const QString&)>& TFVeskViewGestioneInterventi::apriScelta() {
    static std::function<bool(const QString&)> apri;
    return apri;
}

TFVeskViewGestioneInterventi::TFVeskViewGestioneInterventi()
    : TFVeskViewGestioneInterventi(ImpostazioniFinestraInterventi::daHost()) {}

// The description is built from imp twice: once for the controller, and once inside nuovoStore for
// the store.
TFVeskViewGestioneInterventi::TFVeskViewGestioneInterventi(const ImpostazioniFinestraInterventi& imp)
    : DocumentController(interventiDescription(imp), std::unique_ptr<DocumentStore>(nuovoStore(imp))),
      m_imp(imp),
      m_servizio(creaGestioneInterventi()),
      m_masters(std::make_unique<Masters>(Host::current())) {
    Host& host = Host::current();
    // The operator's technician limits the list, unless he is an administrator.
    m_tecnicoFiltro = tecnicoDaFiltrare();
    m_decimaliValore = m_imp.decimaliValore;
    m_decimaliPrezzo = m_imp.decimaliPrezzo;
    // Which fields show: discounts in use, prices by the user's preference, revenue types or
    // accounts, cost centres, the administrative destination, the apparatus, per-row
    // technicians.
    for (int n = m_imp.scontiTesta + 1; n <= 5; ++n)
        setFieldHidden(QStringLiteral("Sconto%1").arg(n), true);
    // Row fields are changed in place through this pointer. nascondiRiga skips names that the row
    // set lacks, so a missing field is not an error.
    FieldSet* righe = rowFieldsToChange();
    const auto nascondiRiga = [righe](const QString& campo, bool nascosto) {
        if (FieldDef* f = righe->find(campo))
            f->hidden = nascosto;
    };
    // The head loop above hides discounts past scontiTesta; with 2, Sconto3 to Sconto5 go. Rows
    // follow scontiRiga in the same way: with 3, Sconto4 and Sconto5 hide, and all five hide when
    // prices are not visible.
    for (int n = 1; n <= 5; ++n)
        nascondiRiga(QStringLiteral("Sconto%1").arg(n), n > m_imp.scontiRiga || !m_imp.prezziVisibili);
    for (const char* c : {"Prezzo", "_ImportoNetto", "_ImportoLordo", "_ImportoNN", "_ControValNN"})
        nascondiRiga(QString::fromLatin1(c), !m_imp.prezziVisibili);
    // Revenue type and revenue account are alternatives, so exactly one of the two row fields
    // shows.
    nascondiRiga(QStringLiteral("IdTipoRicavo"), !m_imp.tipiRicavo);
    nascondiRiga(QStringLiteral("IdContoRicavo"), m_imp.tipiRicavo);
    nascondiRiga(QStringLiteral("IdContoCCR"), !m_imp.centriCosto);
    nascondiRiga(QStringLiteral("IdVoceCR"), !m_imp.centriCosto);
    // The project shows on the head or on the rows, never on both, and on neither when projects
    // are switched off.
    const bool progetti = VESK_CfgModulo.FlAbilitaProgetti == 1;
    setFieldHidden(QStringLiteral("IdProgetto"), !progetti || !m_imp.progettoInTesta);
    nascondiRiga(QStringLiteral("IdProgetto"), !progetti || m_imp.progettoInTesta);
    for (const char* c : {"IdDestinazioneAmm", "_RagSocDA"})
        setFieldHidden(QString::fromLatin1(c), !m_imp.destinazioneAmm);
    for (const char* c : {"IdApparato", "IdModello", "DsMatricola", "DsAccessorio"})
        setFieldHidden(QString::fromLatin1(c), !VESK_CfgModulo.FlSezioneApparato);
    // With technicians per row, the head's second time range, technician count and total duration
    // hide, and the rows show IdTecnico and their times. Without them the reverse holds, and
    // CatRiga becomes read-only.
    const bool perRiga = VESK_CfgModulo.FlTecnici == 1;
    for (const char* c : {"OraIniSec", "OraFinSec", "NrTecnici", "DurataTotale"})
        setFieldHidden(QString::fromLatin1(c), perRiga);
    for (const char* c : {"IdTecnico", "OraIni", "OraFin"})
        nascondiRiga(QString::fromLatin1(c), !perRiga);
    if (FieldDef* cat = righe->find(QStringLiteral("CatRiga")))
        cat->readOnly = !perRiga;
    // The row types of interventions, chosen by their names: a handful, read once.
    if (FieldDef* tipo = righe->find(QStringLiteral("TipoRigo"))) {
        SqlQuery q(host.db(), QStringLiteral(
                                  "SELECT T.TipoRigo, T.DsTipoRigo FROM TipiRigo T WHERE EXISTS "
                                  "(SELECT 1 FROM TipiRigoCfg C WHERE C.TipoRigo = T.TipoRigo "
                                  "AND C.FlTipoDocumento = :k) ORDER BY T.TipoRigo"));
        q.bind(QStringLiteral(":k"), kTipoDocumentoRigheInterventi).exec();
        QList<LookupChoice> scelte;
        while (q.next())
            scelte.append({q.integer(QStringLiteral("TipoRigo")), q.text(QStringLiteral("DsTipoRigo"))});
        // If no type is found, the field keeps its original look-up. Otherwise the look-up is
        // replaced entirely, and only its missing message is carried over.
        if (!scelte.isEmpty()) {
            const QString mancante = tipo->lookup.missing;
            tipo->lookup = LookupDef{};
            tipo->lookup.choices = scelte;
            tipo->lookup.integerCode = true;
            tipo->lookup.missing = mancante;
        }
    }
    setFieldHidden(QStringLiteral("KLettera"), !m_imp.lettereIntento);
    // The work report is a head of five pages and a grid: the head takes a little more.
    setProperty("quotaTestata", 62);
    setProperty("quotaMinimaElenco", 24);
    installaAzioni();
}

TFVeskViewGestioneInterventi::~TFVeskViewGestioneInterventi() = default;

void TFVeskViewGestioneInterventi::load() {
    // Heads written without one of the two customer codes get it from the other.
    DMIVESK().UpdateInterventiT();
    DocumentController::load();
}

bool TFVeskViewGestioneInterventi::followUp(const QString& operation, const QVariantList& arguments) {
    // InitForm with one numeric argument is handled here. For example, "57" opens key 57, or warns
    // and returns false when it is absent; "0" leaves the list as it is; "abc" goes on to the base
    // handling.
    if (operation == QLatin1String("InitForm") && arguments.size() == 1) {
        bool numero = false;
        const int k = arguments.first().toInt(&numero);
        if (numero && k > 0) {
            if (openDocument({{QStringLiteral("KInterventiT"), k}}))
                return true;
            KMessage(QStringLiteral("Documento non trovato: %1").arg(k), MsgType::Warning);
            return false;
        }
        if (numero)
            return true; // 0 or less: the list, newest first, on the newest
    }
    return DocumentController::followUp(operation, arguments);
}

InterventiT TFVeskViewGestioneInterventi::testa() const {
    // Only the head's first record is read.
    return recordDaValori<InterventiT>(record().values(0));
}

InterventiR TFVeskViewGestioneInterventi::riga(int i) const {
    return recordDaValori<InterventiR>(rows().values(i));
}

// Only fields that the record carries and whose value differs are written, so putValue and its
// side effects run only on real changes.
void TFVeskViewGestioneInterventi::scriviTesta(const InterventiT& t) {
    const QVariantMap nuovi = valoriDaRecord(t);
    const QVariantMap ora = record().values(0);
    for (const FieldDef& f : fields()) {
        if (!nuovi.contains(f.name))
            continue;
        const QVariant v = nuovi.value(f.name);
        if (!sameFieldValue(f, ora.value(f.name), v))
            putValue(f.name, v);
    }
}

void TFVeskViewGestioneInterventi::scriviRiga(int i, const InterventiR& r) {
    const QVariantMap nuovi = valoriDaRecord(r);
    const QVariantMap ora = rows().values(i);
    for (const FieldDef& f : rows().fields()) {
        // Stato is never written from the record, so each row's editing state is left to the
        // editing copy.
        if (!nuovi.contains(f.name) || uguale(f.name, "Stato"))
            continue;
        const QVariant v = nuovi.value(f.name);
        if (!sameFieldValue(f, ora.value(f.name), v))
            putRowValue(i, f.name, v);
    }
}

bool TFVeskViewGestioneInterventi::isReadOnly(const QString& field) const {
    // Names that are not head fields, rows included, go straight to the base rule.
    if (!fields().contains(field))
        return DocumentController::isReadOnly(field);
    // A head linked to a call keeps the customer of the call.
    if ((uguale(field, "IdConto")) && value(QStringLiteral("KChiamateT")).toInt() > 0)
        return true;
    // The transfer account can be edited only when the payment check against BO succeeds.
    if (uguale(field, "IdContoBonifici"))
        return !m_masters->payments().CheckPagamento(testo(value(QStringLiteral("IdPagamento"))),
                                                     QStringLiteral("BO"));
    // The exchange date and rate are locked when there is no currency, when it is the account
    // currency, or when its FlMonetaUE is 1. Any other currency falls through to the later rules.
    if (uguale(field, "DataCambio") || uguale(field, "Cambio")) {
        const QString divisa = testo(value(QStringLiteral("IdDivisa")));
        if (divisa.isEmpty() || m_masters->currencies().MonetaConto(divisa))
            return true;
        const auto r = m_masters->store().find(QStringLiteral("Divise"), {divisa});
        if (r && r->has(QStringLiteral("FlMonetaUE")) && r->integer(QStringLiteral("FlMonetaUE")) == 1)
            return true;
    }
    if (uguale(field, "FlFatturaSospesa"))
        return value(QStringLiteral("FlDaFatturare")).toInt() != 1 ||
               DocumentController::isReadOnly(field);
    // The free-destination fields can be edited only with FlTipoDest 2, and IdDestinazione only
    // with 1, so at most one kind of destination is editable.
    for (const QString& f : campiDestinazioneLiberaIntervento())
        if (field.compare(f, Qt::CaseInsensitive) == 0)
            return value(QStringLiteral("FlTipoDest")).toInt() != 2;
    if (uguale(field, "IdDestinazione"))
        return value(QStringLiteral("FlTipoDest")).toInt() != 1;
    return DocumentController::isReadOnly(field);
}

// ---- Opening, navigator ----------------------------------------------------------------

void TFVeskViewGestioneInterventi::InizializzaDati() {
    // The working copy of a stored intervention: nothing of the bundles' excess survives a load.
    m_contaRighe = 0;
    m_maxNumOrdine = 0;
    m_maxNumRiga = 0;
    m_assegnataLettera = false;
    m_varTesta = false;
    m_kContratto = 0;
    // The highest KInterventiR, ProgRiga and NumOrdine among the loaded rows become the counters.
    // For example, rows with ProgRiga 1, 3, 2 leave m_maxNumRiga at 3.
    for (int i = 0; i < rows().count(); ++i) {
        const InterventiR r = riga(i);
        m_contaRighe = qMax(m_contaRighe, r.KInterventiR);
        m_maxNumRiga = qMax(m_maxNumRiga, r.ProgRiga);
        m_maxNumOrdine = qMax(m_maxNumOrdine, r.NumOrdine);
    }
    m_esenzione = testo(value(QStringLiteral("IdEsenzione")));
    m_tipoIntervento = testo(value(QStringLiteral("IdTipoIntervento")));
    const QString divisa = testo(value(QStringLiteral("IdDivisa")));
    // Decimals come from the head currency, or from the account currency when it is blank. When
    // nothing is found, the values from the constructor or the previous load stay.
    if (const auto d = m_masters->currencies().LeggiDecimaliDivisa(
            divisa.isEmpty() ? m_masters->currencies().monetaConto() : divisa)) {
        m_decimaliValore = d->DecValore;
        m_decimaliPrezzo = d->DecPrezzo;
    }
}

void TFVeskViewGestioneInterventi::doNew() {
    // The order matters: the base gives an empty document first, InizializzaDati then resets the
    // counters on the now empty rows, and only after that is the head filled.
    DocumentController::doNew();
    m_rigaToccata = -1;
    Host& host = Host::current();
    InizializzaDati();
    InterventiT t = testa();
    t.Data = host.user().DataLavoro;
    t.DataInter = t.Data;
    t.DataPrev = t.Data;
    t.Anno = t.Data.year();
    t.IdUtente = QString::number(host.user().IdUtente);
    t.IdContoTp = QStringLiteral("CL");
    t.FlTipoDocumento = -1;
    if (!VESK_CfgModulo.IdTesto.trimmed().isEmpty())
        t.IdTesto = VESK_CfgModulo.IdTesto.trimmed();
    if (!m_tecnicoFiltro.isEmpty())
        t.IdTecnico = m_tecnicoFiltro;
    // A number below 1 means the year has no intervention protocol, and the new document is
    // refused.
    const int n = NumerazioneDocumenti(host.db()).RecuperaNumDoc(
        static_cast<int>(TipoProtocollo::Interventi), t.Anno, 0);
    if (n < 1)
        throw UserError(QStringLiteral("Protocolli Interventi non presenti!"));
    t.IdIntervento = n;
    scriviTesta(t);
    // These are cleared after InizializzaDati has read them from the new head, so the new report
    // starts with no remembered exemption or type.
    m_esenzione.clear();
    m_tipoIntervento.clear();
    computeTotals();
}

void TFVeskViewGestioneInterventi::doEdit() {
    // The record is read again for its working copy, in which what a stored row took beyond
    // its bundle is worked out again at this save.
    auto& store = static_cast<InterventiStore&>(documentStore());
    const QVariantMap chiave = shownKey();
    const int riga = currentRow();
    // Per-modifica mode is on only for this one read. It is turned off before the result is
    // checked, so a failed read does not leave it set.
    store.setPerModifica(true);
    const bool letto = openDocument(chiave);
    store.setPerModifica(false);
    if (!letto)
        throw UserError(QStringLiteral("Documento non trovato"));
    // The clerk stays on the row she was on.
    if (riga >= 0 && riga < rows().count())
        DocumentController::selectRow(riga);
    // A UserError from the base edit is thrown again naming the holder when a reservation holder
    // is found, and unchanged otherwise.
    try {
        DocumentController::doEdit();
    } catch (const UserError&) {
        // Another user holds the reservation: say who.
        if (const auto h = Host::current().reservations().holder(lockName(), lockKey()))
            throw UserError(QStringLiteral("Documento in uso da altro utente: %1").arg(h->userName));
        throw;
    }
    InizializzaDati();
    const InterventiT t = testa();
    // rinuncia always throws, so each branch below stops at the first refusal.
    const auto rinuncia = [this] {
        // Back to browsing: the reservation goes with it.
        setEditState(EditState::Browse);
        throw SilentAbort();
    };
    // Type 4 with a number only asks for confirmation. A report with a document date and a number
    // is refused outright when FlModIntFat is 1, and then the question that follows is never
    // reached; otherwise it is asked.
    if (t.FlTipoDocumento == 4 && t.Numero != 0) {
        if (KMessage(QStringLiteral("Attenzione intervento già evaso su offerta. Procedo con modifica ? "),
                     MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
            rinuncia();
    } else if (t.DataDocumento.isValid() && t.Numero != 0) {
        if (VESK_CfgModulo.FlModIntFat == 1) {
            KMessage(QStringLiteral("Attenzione intervento già evaso su documenti di vendita. "
                                    "operazione non consentita "),
                     MsgType::Error);
            rinuncia();
        }
        if (KMessage(QStringLiteral("Attenzione intervento già evaso su documenti di vendita. Procedo "
                                    "con modifica ? "),
                     MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
            rinuncia();
    }
}

QString TFVeskViewGestioneInterventi::deleteQuestionText() const {
    // A work report another user is editing is refused before the question, naming him.
    if (hasDocument() && Host::hasCurrent()) {
        Reservations& r = Host::current().reservations();
        // Dead sessions are freed first, so a stale reservation does not block. Only a holder in
        // another session stops the deletion.
        r.freeDeadSessions();
        if (const auto h = r.holder(lockName(), lockKey()); h && h->sessionId != r.sessionId())
            throw UserError(QStringLiteral("Documento in uso da altro utente: %1").arg(h->userName));
    }
    return DocumentController::deleteQuestionText();
}

DatiSalvataggioIntervento TFVeskViewGestioneInterventi::datiSalvataggio(int tipoOperazione) const {
    DatiSalvataggioIntervento d;
    d.tipoOperazione = tipoOperazione;
    d.testa = testa();
    for (const EditingCopy::Row& r : rows().allRows()) {
        RigaLavoroIntervento l;
        l.riga = recordDaValori<InterventiR>(r.values);
        // The amounts as the window last worked them out (a head discount changes them on
        // rows nobody touched).
        if (r.values.value(QStringLiteral("_ImportoNetto")).isValid()) {
            l.riga.ImportoLordo = Decimal::fromVariant(r.values.value(QStringLiteral("_ImportoLordo")));
            l.riga.ImportoNetto = Decimal::fromVariant(r.values.value(QStringLiteral("_ImportoNetto")));
        }
        // For a deletion every row is sent with state 0. Otherwise each row carries the number of
        // its editing state.
        l.stato = tipoOperazione == DatiSalvataggioIntervento::Cancellazione ? 0 : statoNumber(r.stato);
        d.righe.append(l);
    }
    d.varTesta = m_varTesta;
    d.modificato = isModified();
    // Free-destination values are sent in the order of campiDestinazioneLiberaIntervento.
    for (const QString& campo : campiDestinazioneLiberaIntervento())
        d.destinazioneLibera << testo(value(campo));
    d.gesProgettoTesta = m_imp.progettoInTesta;
    return d;
}

void TFVeskViewGestioneInterventi::doDelete() {
    const int vecchio = currentRecord();
    creaSalvataggioIntervento()->SalvataggioDati(datiSalvataggio(DatiSalvataggioIntervento::Cancellazione));
    m_rigaToccata = -1;
    refreshList({});
    // The intervention now in the deleted one's place.
    const int quanti = recordList() ? recordList()->count() : 0;
    // The position is clamped to the refreshed list. Index 7 with 5 left shows 4, and an empty
    // list shows -1.
    showListRow(quanti > 0 ? qBound(0, vecchio, quanti - 1) : -1);
}

void TFVeskViewGestioneInterventi::doSave() {
    // Both follow-up flags are reset at the start, so a save that throws leaves nothing for salva
    // to act on.
    m_seguito.reset();
    m_nuovoInserimento = false;
    // The row being typed is posted first, then every row typed or changed is checked again:
    // nothing the row check refuses is saved.
    postaRiga();
    const bool fatto = value(QStringLiteral("FlFatto")).toInt() == 1;
    for (int i = 0; i < rows().count(); ++i) {
        // A row saved while the hours were not known is checked again once the work is done.
        const int categoria = rows().value(i, QStringLiteral("CatRiga")).toInt();
        // For example, on a report with FlFatto 1, a loaded row of category 3 with quantity 0 is
        // checked again, while one with quantity 2 is skipped.
        const bool senzaOre = fatto && categoria >= 2 && categoria <= 4 &&
                              Decimal::fromVariant(rows().value(i, QStringLiteral("Quantita"))).isZero();
        if (rows().stato(i) == Stato::Loaded && !senzaOre)
            continue;
        try {
            ControllaRighe(i, 0);
        } catch (...) {
            DocumentController::selectRow(i);
            throw;
        }
    }
    const int operazione = nuovo() ? DatiSalvataggioIntervento::Inserimento
                                   : DatiSalvataggioIntervento::Modifica;
    const EsitoSalvataggioIntervento esito =
        creaSalvataggioIntervento()->SalvataggioDati(datiSalvataggio(operazione));
    // Saved: the window shows it as stored.
    m_varTesta = false;
    m_rigaToccata = -1;
    // The key returned by the save is used both to show the record and to refresh the list.
    const QVariantMap chiave{{QStringLiteral("KInterventiT"), esito.kInterventiT}};
    showRecord(chiave);
    refreshList(chiave);
    // A preview is printed only when the save result asks for one.
    if (esito.stampa)
        WindowController::guarded([this] { stampaInterventoMostrato(PrintOutput::Preview); });
    if (esito.chiudiFinestra)
        Q_EMIT closeRequested();
    if (esito.seguito)
        m_seguito = std::make_shared<InterventoPreparato>(*esito.seguito);
    m_nuovoInserimento = esito.nuovoInserimento;
}

void TFVeskViewGestioneInterventi::salva() {
    if (hasOtherChanges())
        Q_EMIT statusMessage(savingText());
    doSave();
    setEditState(EditState::Browse);
    // After an insert: the follow-up of a bundle's excess, or a new work report.
    const std::shared_ptr<InterventoPreparato> seguito = std::move(m_seguito);
    const bool nuovoInserimento = std::exchange(m_nuovoInserimento, false);
    if (seguito) {
        avviaInterventoPreparato(*seguito);
    } else if (nuovoInserimento) {
        doNew();
        setEditState(EditState::Insert);
        Q_EMIT recordChanged();
        Q_EMIT rowsChanged();
    }
}

void TFVeskViewGestioneInterventi::avviaInterventoPreparato(const InterventoPreparato& p) {
    doNew();
    setEditState(EditState::Insert);
    InterventiT t = p.testa;
    // The prepared head's key is zeroed, so it is saved as a new intervention.
    t.KInterventiT = 0;
    scriviTesta(t);
    // The type is the follow-up's: its rows are not appended again.
    m_tipoIntervento = testo(value(QStringLiteral("IdTipoIntervento")));
    m_esenzione = testo(value(QStringLiteral("IdEsenzione")));
    // Keys, numbering and state are not copied from the prepared rows, so each appended row keeps
    // its own.
    static const QStringList kPropri = {QStringLiteral("KInterventiR"), QStringLiteral("KInterventiT"),
                                        QStringLiteral("NumOrdine"),    QStringLiteral("ProgRiga"),
                                        QStringLiteral("RifProgRiga"),  QStringLiteral("Stato")};
    for (const RigaLavoroIntervento& l : p.righe) {
        appendRow();
        const int i = currentRow();
        QVariantMap valori = rows().values(i);
        const QVariantMap preparata = valoriDaRecord(l.riga);
        for (auto it = preparata.constBegin(); it != preparata.constEnd(); ++it)
            if (!kPropri.contains(it.key(), Qt::CaseInsensitive))
                valori.insert(it.key(), it.value());
        scriviRiga(i, recordDaValori<InterventiR>(valori));
        // The amounts are worked out again for each row, and m_rigaToccata is reset so that no row
        // counts as touched by the clerk.
        CalcolaImportiRigo(i, false);
        m_rigaToccata = -1;
    }
    aggiornaAnagrafiche();
    ricalcolaDurata();
    computeTotals();
    Q_EMIT recordChanged();
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
}

bool TFVeskViewGestioneInterventi::confirmCancel() {
    // An unchanged document is left without a question.
    return !isModified() || KMessage(QStringLiteral("Conferma abbandono modifiche?"), MsgType::Confirmation,
                                     MsgButtons::YesNo) == mrYes;
}

void TFVeskViewGestioneInterventi::doCancel() {
    m_rigaToccata = -1;
    DocumentController::doCancel();
}

void TFVeskViewGestioneInterventi::startEditingHere() {
    // When already editing, nothing happens.
    if (!isEditing()) {
        if (!hasDocument())
            throw UserError(QStringLiteral("Nessun intervento selezionato"));
        doEdit();
        setEditState(EditState::Edit);
    }
}

// ---- Display fields and totals ---------------------------------------------------------

void TFVeskViewGestioneInterventi::aggiornaAnagrafiche() {
    const QVariantMap v = anagraficheIntervento(*m_masters, Host::current().db(), testa());
    for (auto it = v.constBegin(); it != v.constEnd(); ++it)
        putValue(it.key(), it.value());
}

void TFVeskViewGestioneInterventi::computeTotals() {
    // The summary of the rows that will be invoiced: not deleted, not excluded.
    QHash<QString, QVariant> riepilogo;
    // Without a current host or masters the summary stays empty before the fields are written.
    if (Host::hasCurrent() && m_masters) {
        try {
            const InterventiT t = testa();
            TestaTotali tt;
            tt.FlTipoDocumento = 0;
            tt.KDoc = t.KInterventiT;
            // The invoice customer replaces the intervention customer when it is set, and an empty
            // account type falls back to CL.
            tt.IdClienteTp = t.IdClienteFatt.isEmpty() ? t.IdContoTp : t.IdClienteFattTp;
            tt.IdCliente = t.IdClienteFatt.isEmpty() ? t.IdConto : t.IdClienteFatt;
            if (tt.IdClienteTp.isEmpty())
                tt.IdClienteTp = QStringLiteral("CL");
            tt.IdDivisa = t.IdDivisa;
            tt.Cambio = t.Cambio;
            tt.DataDocumento = t.DataDocumento;
            tt.DataRiserva = t.DataInter.isValid() ? t.DataInter : t.Data;
            // The payment is passed on only when the masters can find it.
            if (!t.IdPagamento.isEmpty() && m_masters->payments().pagamento(t.IdPagamento))
                tt.IdPagamento = t.IdPagamento;
            const Decimal sconti[] = {t.Sconto1, t.Sconto2, t.Sconto3, t.Sconto4, t.Sconto5,
                                      t.ScontoPagamento};
            // The five head discounts are followed by the payment discount, six slots in all.
            for (int i = 0; i < 6; ++i)
                tt.Sconti[i] = sconti[i];
            QList<RigaTotali> righe;
            for (int i = 0; i < rows().count(); ++i) {
                const InterventiR r = riga(i);
                // Rows excluded from invoicing, or with TipoRigo 0, do not count.
                if (r.FlNonFatturare != 0 || r.TipoRigo == 0)
                    continue;
                RigaTotali rt;
                rt.TipoRigo = r.TipoRigo;
                rt.IdProdotto = r.IdProdotto;
                rt.IdIva = r.IdIva;
                rt.IdConto = r.IdContoRicavo;
                rt.IdContoCCR = r.IdContoCCR;
                // While editing, the amounts the window worked out in the underscore fields are
                // used; otherwise the stored amounts are.
                rt.ImportoNetto = isEditing() ? Decimal::fromVariant(rows().value(i, QStringLiteral("_ImportoNetto")))
                                              : r.ImportoNetto;
                rt.ImportoNN = isEditing() ? Decimal::fromVariant(rows().value(i, QStringLiteral("_ImportoNN")))
                                           : r.ImportoNN;
                righe.append(rt);
            }
            TotaliDocumento engine(*m_masters, Host::current().config());
            riepilogo = engine.calcola(tt, righe).riepilogo();
        } catch (const Error&) {
            // A work report still incomplete (a row without VAT code) shows no totals yet.
            riepilogo.clear();
        }
    }
    m_riepilogo = riepilogo;
    // Each total goes into its underscore field. A name missing from the summary gives
    // Decimal::fromVariant an invalid variant.
    for (const QString& campo : campiTotaliIntervento())
        putValue(QLatin1Char('_') + campo, QVariant::fromValue(Decimal::fromVariant(riepilogo.value(campo))));
}

void registerInterventionWindow() {
    // The factory builds the window through the default constructor, so each registered window
    // reads the company settings when it is created.
    WindowRegistry::instance().registerClass(
        {QStringLiteral("TFVeskViewGestioneInterventi"), QStringLiteral("Gestione Interventi"), [] {
             return std::unique_ptr<WindowController>(std::make_unique<TFVeskViewGestioneInterventi>());
         }});
}

} // namespace arv
