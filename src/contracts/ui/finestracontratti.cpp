/*
 * Runs the contracts window: a head record with its rows, edited through DocumentController, with
 * a ContrattiStore whose session carries the masters, currency conversion, amount parameters,
 * working date and operator. Head edits go through beforeValueChange, then onValueChanged, which
 * validates, fills defaults from the contract type and customer, and recalculates every row. Row
 * edits go through setRowValue, which checks before the base stores, then onRowValueChanged, which
 * derives dates, article data, prices and amounts. Row actions such as split, duplicate and forced
 * reference work on ContrattiR copies and write back only the fields that changed. Saving runs the
 * row checks, then the head checks, then the base save.
 */
#include "finestracontratti.h"

#include "contracts/contrattirepository.h"
#include "contracts/print/tfvesk0003d.h"
#include "contracts/noleggio.h"
#include "contracts/righecontratto.h"
#include "contracts/tabellecontrattirepository.h"
#include "contracts/ui/cercacontratticontroller.h"
#include "contracts/ui/copiarighecontroller.h"
#include "contracts/ui/finestretabellecontratti.h"
#include "contracts/ui/forzariferimentocontroller.h"
#include "contracts/ui/frazionarighecontroller.h"
#include "core/configurazione.h"
#include "core/dmivesk.h"
#include "core/modulo.h"
#include "core/numerazione.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/window/windowregistry.h"
#include "interventions/schemirepository.h"
#include "platform/error.h"

namespace arv {

namespace {

// Head field that computeTotals fills with the sum of every row's ControValoreNNFat.
const QString kTotale = QStringLiteral("_TotValAtt");

// Values are trimmed, so a field holding only spaces counts as empty in every check below.
QString testo(const QVariant& v) {
    return v.toString().trimmed();
}

} // namespace

// Hook shared by all windows, empty until something assigns it; the "Schema" action refuses to run
// while it is empty.
TFVeskViewContratti::ApriSchemaRiga& TFVeskViewContratti::apriSchemaRiga() {
    static ApriSchemaRiga hook;
    return hook;
}

namespace {

// The amount parameters are built before the store because the store's field description depends
// on them. The conversion object is handed to the parameters as a raw pointer, then moved into the
// session; moving a unique_ptr keeps the object where it is, so that pointer stays valid as long
// as the session holds it.
ContrattiStore* nuovoStore() {
    Host& host = Host::current();
    auto masters = std::make_unique<Masters>(host);
    auto conversione = std::make_unique<ConversioneValutaHost>(masters->currencies());
    const ParametriImporti p = ParametriImporti::daHost(host, conversione.get());
    auto* store = new ContrattiStore(host.db(), contrattiDescription(p));
    SessioneContratto& s = store->sessione();
    s.masters = std::move(masters);
    s.conversione = std::move(conversione);
    s.parametri = p;
    s.oggi = host.user().DataLavoro;
    s.idOperatore = host.user().IdUtente;
    return store;
}

} // namespace

// Default construction builds a fresh store from the current host and delegates.
TFVeskViewContratti::TFVeskViewContratti() : TFVeskViewContratti(nuovoStore()) {}

// The store is created with new and handed to the base as a unique_ptr, so the base owns it;
// m_store is only a typed alias of that same object and must not be deleted here.
TFVeskViewContratti::TFVeskViewContratti(ContrattiStore* store)
    : DocumentController(contrattiDescription(store->sessione().parametri),
                         std::unique_ptr<DocumentStore>(store)),
      m_store(store) {
    // Rows whose invoice was deleted in the host become invoiceable again; never in the way.
    ContrattiRepository(Host::current().db()).ripristinaRigheFattureEliminateSePossibile();
    // Row actions are grouped under "rows"; search and customer systems go under "navigator".
    const QString righe = QStringLiteral("rows");
    addAction({QStringLiteral("DuplicaRiga"), QStringLiteral("Duplica riga"), righe},
              [this] { duplicaRiga(); });
    addAction({QStringLiteral("Fraziona"), QStringLiteral("Fraziona"), righe},
              [this] { fraziona(TNVESK_TipoFrazionamento::tnFrazionamento); });
    addAction({QStringLiteral("Ripartizione"), QStringLiteral("Ripartizione"), righe},
              [this] { fraziona(TNVESK_TipoFrazionamento::tnRipartizione); });
    // Fails with a message when no row is selected or no schedule opener has been installed, and
    // otherwise passes this window and the selected row index to the hook.
    addAction({QStringLiteral("Schema"), QStringLiteral("Schema"), righe}, [this] {
        if (currentRow() < 0)
            throw UserError(QStringLiteral("Nessuna riga selezionata"));
        if (!apriSchemaRiga())
            throw UserError(QStringLiteral("Funzione non ancora disponibile"));
        apriSchemaRiga()(*this, currentRow());
    });
    addAction({QStringLiteral("CopiaRigheContratto"), QStringLiteral("Copia righe da contratto"),
               righe},
              [this] { mostra<TFVeskViewDCopiaRigheContratto>(*this); });
    addAction({QStringLiteral("CopiaRigheImpianti"), QStringLiteral("Copia righe da impianti"),
               righe},
              [this] {
                  // This dialog is given a callback that calls mostraRighe on it.
                  mostra<TFVeskViewDCopiaRigheImpianti>(*this, [](auto& d) { d.mostraRighe(); });
              });
    addAction({QStringLiteral("ForzaRifDocumento"), QStringLiteral("Forza Rif. Documento"), righe},
              [this] { mostra<TFVeskViewDForzaRiferimento>(*this); });
    addAction({QStringLiteral("CercaContratto"), QStringLiteral("Cerca Contratto"),
               QStringLiteral("navigator")},
              [this] {
                  // The chosen contract opens only when the dialog was accepted and it reports a
                  // positive key; a key of 0 or less opens nothing.
                  TFVeskViewDCercaContratti d;
                  mostraOConferma(d);
                  if (d.accepted() && d.scelto() > 0)
                      openDocument({{QStringLiteral("KContrattiT"), d.scelto()}});
              });
    addAction({QStringLiteral("ImpiantiCliente"), QStringLiteral("Impianti Cliente"),
               QStringLiteral("navigator")},
              [this] {
                  // The customer's systems need the head's customer code, so a blank or space-only
                  // IdConto is refused before the dialog factory is asked.
                  const QString conto = value(QStringLiteral("IdConto")).toString().trimmed();
                  if (conto.isEmpty())
                      throw UserError(QStringLiteral("Impostare il cliente del contratto"));
                  // Same pattern as the schedule hook: a factory that has not been set makes the
                  // action fail with a message.
                  if (!dialogoImpiantiCliente())
                      throw UserError(QStringLiteral("Funzione non ancora disponibile"));
                  std::unique_ptr<TfdlgBase> d = dialogoImpiantiCliente()(conto);
                  mostraOConferma(*d);
              });
    installaAzioniConsultazione();
}

// Static factory for the customer systems dialog, shared by all windows and empty until assigned.
TFVeskViewContratti::DialogoImpiantiCliente& TFVeskViewContratti::dialogoImpiantiCliente() {
    static DialogoImpiantiCliente dialogo;
    return dialogo;
}

// When no show hook is installed the dialog is confirmed straight away by triggering "Conferma",
// so the action still completes without showing anything.
void TFVeskViewContratti::mostraOConferma(TfdlgBase& dialogo) {
    if (mostraDialogo())
        mostraDialogo()(dialogo);
    else
        dialogo.trigger(QStringLiteral("Conferma"));
}

// "InitForm" with one positive whole-number argument opens that contract; for example an argument
// "42" converts to 42 and opens KContrattiT 42. A key not found warns and returns false; other
// operations, and arguments that are not positive numbers, go to the base.
bool TFVeskViewContratti::followUp(const QString& operation, const QVariantList& arguments) {
    if (operation == QLatin1String("InitForm") && arguments.size() == 1) {
        bool numero = false;
        const int k = arguments.first().toInt(&numero);
        if (numero && k > 0) {
            if (openDocument({{QStringLiteral("KContrattiT"), k}}))
                return true;
            KMessage(QStringLiteral("Documento non trovato: %1").arg(k), MsgType::Warning);
            return false;
        }
    }
    return DocumentController::followUp(operation, arguments);
}

// The head is the single record row at index 0, turned into a ContrattiT.
const ContrattiT TFVeskViewContratti::testa() const {
    return recordDaValori<ContrattiT>(record().values(0));
}

ContrattiR TFVeskViewContratti::rigaCorrente() const {
    return recordDaValori<ContrattiR>(rows().values(currentRow()));
}

// Writes only the fields whose value differs under sameFieldValue, so fields the record change did
// not touch raise no row change.
void TFVeskViewContratti::scriviRiga(int riga, const ContrattiR& r) {
    const QVariantMap nuovi = valoriDaRecord(r);
    const QVariantMap ora = rows().values(riga);
    for (const FieldDef& f : rows().fields()) {
        const QVariant v = nuovi.value(f.name);
        if (!sameFieldValue(f, ora.value(f.name), v))
            putRowValue(riga, f.name, v);
    }
}

// The row's key is added to schemiToccati so its schedule is written on save; IdSchema is then
// written back with its own value so the row goes through putRowValue without any visible change.
void TFVeskViewContratti::schemaModificato(int riga) {
    const int k = rows().value(riga, QStringLiteral("KContrattiR")).toInt();
    sessione().schemiToccati.insert(k);
    putRowValue(riga, QStringLiteral("IdSchema"), rows().value(riga, QStringLiteral("IdSchema")));
}

// The sum is kept both in m_totale and in the head field; for example rows worth 100.50 and 20
// give 120.50.
void TFVeskViewContratti::computeTotals() {
    Decimal totale;
    for (int i = 0; i < rows().count(); ++i)
        totale += Decimal::fromVariant(rows().value(i, QStringLiteral("ControValoreNNFat")));
    m_totale = totale;
    putValue(kTotale, QVariant::fromValue(totale));
}

// Static show hook, shared by all windows; mostraOConferma and the split dialog confirm directly
// when it is empty.
TFVeskViewContratti::MostraDialogo& TFVeskViewContratti::mostraDialogo() {
    static MostraDialogo mostra;
    return mostra;
}

int TFVeskViewContratti::chiaveProvvisoria() const {
    // Provisional keys are below 0: never the key of a stored row, loaded or not, so that
    // schedules held under a provisional key cannot land on a stored row.
    int minimo = 0;
    // allRows is scanned rather than the visible rows, so a deleted row's key is not reused
    // either.
    for (const EditingCopy::Row& r : rows().allRows())
        minimo = qMin(minimo, r.values.value(QStringLiteral("KContrattiR")).toInt());
    // With keys 15, 16, -1 and -2 the minimum is -2 and the new key is -3; with no row below 0 the
    // result is -1. Each call sees the rows written before it, so successive calls give distinct
    // keys.
    return minimo - 1;
}

// The highest order number is the larger of the stored archive maximum and any row in the window.
int TFVeskViewContratti::prossimoNumOrdine() const {
    int massimo = m_store->sessione().maxNumOrdineArchivio;
    for (const EditingCopy::Row& r : rows().allRows())
        massimo = qMax(massimo, r.values.value(QStringLiteral("NumOrdine")).toInt());
    // The result is a multiple of 1024 strictly above the highest: 0 gives 1024, 1024 gives 2048,
    // and 2050 gives (3073 / 1024 + 1) * 1024 = 4096.
    return ((massimo + 1023) / 1024 + 1) * 1024;
}

void TFVeskViewContratti::appendRow() {
    // Key, order number, head and previous row are read before the base appends, because after the
    // append the new blank row is current and is the last row.
    const int chiave = chiaveProvvisoria();
    const int numOrdine = prossimoNumOrdine();
    const ContrattiT t = testa();
    const ContrattiR precedente =
        rows().count() > 0 ? recordDaValori<ContrattiR>(rows().values(rows().count() - 1))
                           : ContrattiR();
    DocumentController::appendRow();
    const int i = currentRow();
    ContrattiR r = rigaCorrente();
    r.KContrattiR = chiave;
    r.KContrattiT = t.KContrattiT;
    r.NumOrdine = numOrdine;
    r.IdContoTp = t.IdContoTp;
    r.IdConto = t.IdConto;
    r.IdDestinazione = t.IdDestinazione;
    // A head without a start date gives the new row the session's working date as start.
    r.DaData = t.Data.isValid() ? t.Data : sessione().oggi;
    // With FlDataRigaContratto set to 1, the row starts where the previous last row started, when
    // that row has a start.
    if (VESK_CfgModulo.FlDataRigaContratto == 1 && precedente.DaData.isValid())
        r.DaData = precedente.DaData;
    // A contract without a duration gives its rows no end: the user types it.
    r.AData = t.DataScadenza.isValid() && t.DataScadenza >= r.DaData ? t.DataScadenza : QDate();
    r.Mese = r.DaData.month();
    r.Anno = r.DaData.year();
    r.AnnoCompetenza = r.DaData.year();
    // Each new row starts with one period.
    r.Periodi = 1;
    // The contracts document's product type; a company that configured only its invoices'
    // row types gets theirs.
    const RowTypeService& tipi = sessione().masters->rowTypes();
    std::optional<int> tipoRigo =
        tipi.TRGetTipoRigoDefault(TDMIVESK::kDocContratti, RuoloTipoRigo::Prodotto);
    if (!tipoRigo)
        tipoRigo = tipi.TRGetTipoRigoDefault(1, RuoloTipoRigo::Prodotto);
    if (tipoRigo)
        r.TipoRigo = *tipoRigo;
    // The contract type's renewal, adjustment, rental and revenue account settings become the
    // row's defaults only when the type is found; otherwise those fields keep what the base row
    // had.
    if (const auto tipo = TabelleContrattiRepository(Host::current().db())
                              .tipoContratto(t.IdTipoContratto)) {
        r.FlRinnovoAutomatico = tipo->FlRinnovoAutomatico;
        r.FlAdeguamento = tipo->FlAdeguamento;
        r.FlNoleggio = tipo->FlNoleggio;
        r.IdContoRicavo = tipo->IdContoRicavo;
    }
    // The defaults are written back in one pass over changed fields, then the totals follow the
    // new row.
    scriviRiga(i, r);
    computeTotals();
}

void TFVeskViewContratti::setRowValue(const QString& field, const QVariant& value) {
    const FieldDef& f = rows().fields().require(field);
    // Date checks compare the typed value against the other end of the same row, so the pair is
    // checked as it would be after the change. An empty date on either side skips the order check.
    if (currentRow() >= 0 && f.type == FieldType::Date &&
        (f.name == QLatin1String("DaData") || f.name == QLatin1String("AData"))) {
        const ContrattiR r = rigaCorrente();
        const QDate nuova = value.toDate();
        const QDate da = f.name == QLatin1String("DaData") ? nuova : r.DaData;
        const QDate a = f.name == QLatin1String("AData") ? nuova : r.AData;
        if (da.isValid() && a.isValid() && a < da)
            throw UserError(QStringLiteral("La data finale è antecedente alla data iniziale!"));
        // Only a row start is checked against the head's start; an end before the head start is
        // caught by the order check only.
        if (f.name == QLatin1String("DaData") && nuova.isValid() && testa().Data.isValid() &&
            nuova < testa().Data)
            throw UserError(QStringLiteral("Data antecedente alla data di inizio contratto!"));
    }
    // A non-blank product code must exist among the articles; blank clears it without a check.
    if (f.name == QLatin1String("IdProdotto") && !testo(value).isEmpty() &&
        !sessione().masters->store().exists(QStringLiteral("Articoli"), {testo(value)}))
        throw UserError(QStringLiteral("Codice prodotto non valido!"));
    // A counter type of 0 means none and is accepted; any other value must be found in the counter
    // type table.
    if (f.name == QLatin1String("IdTipoContatore") && value.toInt() != 0 &&
        !TabelleContrattiRepository(Host::current().db()).tipoContatore(value.toInt()))
        throw UserError(QStringLiteral("Codice Tipo Contatore non trovato"));
    // Reached only when every check passed, so a refused value never reaches the row.
    DocumentController::setRowValue(field, value);
}

void TFVeskViewContratti::assegnaPrezzo(ContrattiR& r) {
    // Pricing runs on a map copy of the row together with the head's values; when it returns
    // false, r is left exactly as it was.
    QVariantMap riga = valoriDaRecord(r);
    int kContratto = 0;
    bool flQuantita = false;
    TDatiListino listino;
    const QVariantMap t = record().values(0);
    if (!DMIVESK().AssegnaPrezzoRigoDoc(t, riga, TDMIVESK::kDocContratti, 0, kContratto,
                                        flQuantita, listino))
        return;
    // The currency check applies only when a list price was found and both the list and the head
    // name a currency.
    const QString divisa = testo(t.value(QStringLiteral("IdDivisa")));
    if (listino.Trovato && !listino.IdDivisa.isEmpty() && !divisa.isEmpty() &&
        listino.IdDivisa != divisa) {
        // A price in another currency would be billed as if it were in the contract's.
        r.Prezzo = Decimal();
        KMessage(QStringLiteral("Prezzo non utilizzabile (Divisa diversa da quella del documento)"),
                 MsgType::Warning);
        return;
    }
    // Only the price and the five discounts are taken from the priced copy; every other field of r
    // stays as the caller set it.
    const ContrattiR prezzato = recordDaValori<ContrattiR>(riga);
    r.Prezzo = prezzato.Prezzo;
    r.Sconto1 = prezzato.Sconto1;
    r.Sconto2 = prezzato.Sconto2;
    r.Sconto3 = prezzato.Sconto3;
    r.Sconto4 = prezzato.Sconto4;
    r.Sconto5 = prezzato.Sconto5;
    // A passing notice, not a box to close at every priced row.
    if (listino.Trovato)
        Q_EMIT statusMessage(QStringLiteral("Prodotto presente su listino del cliente / contratto"));
}

void TFVeskViewContratti::onRowValueChanged(const FieldDef& field) {
    // Editing an instalment row (one with IdRigaFrazionata) records that row's key in
    // m_rataToccata.
    const int i = currentRow();
    if (!rows().value(i, QStringLiteral("IdRigaFrazionata")).toString().isEmpty())
        m_rataToccata = rows().value(i, QStringLiteral("KContrattiR")).toInt();
    const ContrattiT t = testa();
    ContrattiR r = rigaCorrente();
    if (field.name == QLatin1String("DaData") && r.DaData.isValid()) {
        // Outside the contract's period the row takes the period of its own start.
        if (t.Data.isValid() && t.DataScadenza.isValid() &&
            (r.DaData < t.Data || r.DaData > t.DataScadenza) && t.Durata > 0) {
            QDate inizio = t.Data;
            QDate fine;
            // Steps through consecutive periods from the head start, each one Durata units long in
            // the head's unit, until a period ends on or after the row start. For a 12-month
            // duration and a row starting in month 14, the first period ends before it, the next
            // starts the following day and its end becomes AData. The loop stops after 1000
            // periods, and an invalid end leaves AData empty.
            for (int n = 0; n < 1000; ++n) {
                fine = DMIVESK().VESK_CalcolaScandenza(t.FlGi_Me_An, 1, t.Durata, inizio);
                if (!fine.isValid() || fine >= r.DaData)
                    break;
                inizio = fine.addDays(1);
            }
            r.AData = fine;
        } else if (!r.AData.isValid()) {
            r.AData = t.DataScadenza;
        }
        // Month, year and competence year always follow a changed start.
        r.Mese = r.DaData.month();
        r.Anno = r.DaData.year();
        r.AnnoCompetenza = r.DaData.year();
    }
    // A product change fills data from the article when it is found: description (first 60
    // characters, only if empty), first unit, VAT code and revenue type. Quantity becomes 1 when
    // it is zero, and the price is then looked up.
    if (field.name == QLatin1String("IdProdotto") && !r.IdProdotto.isEmpty()) {
        if (const auto a = sessione().masters->store().find(QStringLiteral("Articoli"),
                                                            {r.IdProdotto})) {
            if (r.Descrizione.isEmpty() && a->has(QStringLiteral("DsProdotto1")))
                r.Descrizione = a->text(QStringLiteral("DsProdotto1")).left(60);
            // The article's first unit is the one it is sold and priced in.
            if (a->has(QStringLiteral("IdUM1")))
                r.IdUm = a->text(QStringLiteral("IdUM1"));
            if (a->has(QStringLiteral("IdIva")))
                r.IdIva = a->text(QStringLiteral("IdIva"));
            if (a->has(QStringLiteral("IdTipoRicavo")))
                r.IdTipoRicavo = a->text(QStringLiteral("IdTipoRicavo"));
        }
        if (r.Quantita.isZero())
            r.Quantita = Decimal(1);
        assegnaPrezzo(r);
    }
    // The rental quantity is recomputed only when the rental flag or the rental cancellation date
    // changes.
    if (field.name == QLatin1String("FlNoleggio") || field.name == QLatin1String("DataDisdNoleggio"))
        VESK_calcolaQuantitaNoleggio(r, t);
    // Amounts are computed with the flag false, then with true, on the same row, as the split and
    // its instalments also do; onValueChanged repeats only the true pass.
    VESK_CalcolaImportiRigoContratto(t, r, false, sessione().parametri);
    VESK_CalcolaImportiRigoContratto(t, r, true, sessione().parametri);
    scriviRiga(i, r);
}

// Only delegates to the base row deletion.
void TFVeskViewContratti::deleteRow() {
    DocumentController::deleteRow();
}

// Names are compared without case. The row actions need a selected row; copying rows needs an open
// document.
bool TFVeskViewContratti::isActionEnabled(const QString& name) const {
    if (name.compare(QLatin1String("DuplicaRiga"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Fraziona"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Ripartizione"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Schema"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("ForzaRifDocumento"), Qt::CaseInsensitive) == 0)
        return currentRow() >= 0;
    if (name.compare(QLatin1String("CopiaRigheContratto"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("CopiaRigheImpianti"), Qt::CaseInsensitive) == 0)
        return hasDocument();
    return DocumentController::isActionEnabled(name);
}

void TFVeskViewContratti::fraziona(TNVESK_TipoFrazionamento tipo) {
    const int i = currentRow();
    if (i < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    // Rows that are already split (FlFrazionata set) or are instalments of a split are refused,
    // and a distribution needs a contract counted in months.
    const ContrattiT t = testa();
    const ContrattiR r = rigaCorrente();
    // An instalment split again would leave two splits sharing rows.
    if (r.FlFrazionata != 0 || !r.IdRigaFrazionata.isEmpty())
        throw UserError(tipo == TNVESK_TipoFrazionamento::tnFrazionamento
                            ? QStringLiteral("Riga non abilitata al frazionamento !")
                            : QStringLiteral("Riga non abilitata alla ripartizione/frazionamento !"));
    if (tipo == TNVESK_TipoFrazionamento::tnRipartizione && t.FlGi_Me_An != static_cast<int>(UnitaDurata::Mesi))
        throw UserError(QStringLiteral("Riga non abilitata alla ripartizione/frazionamento !"));
    // The split works on a copy of the rows shown; what it did is written back here.
    QList<ContrattiR> visibili;
    // Every visible row is copied into a RigheContratto, so the split works on its own list; the
    // window is changed only after FrazionaRighe succeeds.
    for (int j = 0; j < rows().count(); ++j)
        visibili.append(recordDaValori<ContrattiR>(rows().values(j)));
    RigheContratto copia(sessione().parametri);
    copia.carica(visibili);
    TFVeskDMContratti dm(sessione().parametri);
    dm.setDb(&Host::current().db());
    // The split dialog is shown through the same static show hook as mostraOConferma, or confirmed
    // straight away when no hook is set; the lambda captures nothing, so it can outlive this call.
    dm.setMostraFrazionamento(TFVeskViewDContrattiFrazionaRighe::mostraCon(
        sessione().parametri, [](TFVeskViewDContrattiFrazionaRighe& d) {
            if (mostraDialogo())
                mostraDialogo()(d);
            else
                d.trigger(QStringLiteral("Conferma"));
        }));
    // One order number is computed before the split and shared by every new instalment.
    const int numOrdine = prossimoNumOrdine();
    // A false result, such as a cancelled dialog, leaves the window untouched.
    if (!dm.FrazionaRighe(tipo, t, numOrdine, copia, i))
        return;
    // The window enters edit mode only after the split succeeded, and only if it was browsing.
    if (editState() == EditState::Browse)
        doEdit();
    // The split row may have changed in the copy, so it is recalculated and written back first.
    ContrattiR prima = copia.riga(i);
    VESK_CalcolaImportiRigoContratto(t, prima, false, sessione().parametri);
    VESK_CalcolaImportiRigoContratto(t, prima, true, sessione().parametri);
    scriviRiga(i, prima);
    // Rows the split added follow the original ones in the copy; each gets a new provisional key,
    // computed after the previous instalment was written, so keys never repeat.
    for (int j = static_cast<int>(visibili.size()); j < copia.count(); ++j) {
        ContrattiR rata = copia.riga(j);
        rata.KContrattiR = chiaveProvvisoria();
        rata.NumOrdine = numOrdine;
        VESK_CalcolaImportiRigoContratto(t, rata, false, sessione().parametri);
        VESK_CalcolaImportiRigoContratto(t, rata, true, sessione().parametri);
        DocumentController::appendRow();
        scriviRiga(currentRow(), rata);
    }
    // The selection goes back to the row that was split, since each append moved it to the last
    // row.
    selectRow(i);
    computeTotals();
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
}

void TFVeskViewContratti::duplicaRiga() {
    if (currentRow() < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    // The source is read before appendRow, which moves the selection to the new last row.
    ContrattiR copia = rigaCorrente();
    appendRow();
    const ContrattiR nuova = rigaCorrente();
    // The copy keeps only the new row's key and order number; every other field, dates and prices
    // included, comes from the source row.
    copia.KContrattiR = nuova.KContrattiR;
    copia.NumOrdine = nuova.NumOrdine;
    // The copy is a row of its own: not an instalment, not invoiced, not a renewal.
    copia.FlFrazionata = 0;
    copia.IdRigaFrazionata.clear();
    copia.NrRataFrazionata = 0;
    copia.FlTipoDoc = 0;
    copia.KTestaDoc = 0;
    copia.KRigoDoc = 0;
    copia.Serie = 0;
    copia.Numero = 0;
    copia.DataDocumento = QDate();
    copia.KRigaRinnovo = 0;
    copia.FlRigaRicalcolata = 0;
    copia.QtaCopieUt = Decimal();
    copia.ValCopieUt = Decimal();
    copia.IdSchema = 0;
    // currentRow is now the appended row, so the copy lands there and not on the source.
    scriviRiga(currentRow(), copia);
    computeTotals();
    Q_EMIT rowsChanged();
}

void TFVeskViewContratti::forzaRiferimento(int numero, const QDate& data) {
    if (currentRow() < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    ContrattiR r = rigaCorrente();
    // A row with a positive KTestaDoc has a real invoice and cannot take a forced reference.
    if (r.KTestaDoc > 0)
        throw UserError(QStringLiteral("La riga è già fatturata: riferimento non modificabile"));
    if (!isEditing())
        doEdit();
    // A number of 0 clears the reference, date and document mark; any other number sets the date
    // and marks KTestaDoc with -1, which is never a real document key.
    r.Numero = numero;
    r.DataDocumento = numero == 0 ? QDate() : data;
    r.KTestaDoc = numero == 0 ? 0 : -1;
    scriviRiga(currentRow(), r);
    // The row's key goes into riferimentoForzato so the session knows the reference was forced.
    sessione().riferimentoForzato.insert(r.KContrattiR);
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
}


void TFVeskViewContratti::beforeValueChange(const FieldDef& field) {
    // Once a document exists, its number or code can change only while it is being inserted.
    if (field.name == QLatin1String("IdContratto") && hasDocument() &&
        editState() != EditState::Insert)
        throw UserError(QStringLiteral("Impossibile modificare numero/codice contratto!"));
    // The value before the change is kept so onValueChanged can put it back when it refuses the
    // new one.
    m_valorePrecedente = value(field.name);
    DocumentController::beforeValueChange(field);
}

void TFVeskViewContratti::leggiTipo() {
    const ContrattiT t = testa();
    const auto tipo = TabelleContrattiRepository(Host::current().db()).tipoContratto(t.IdTipoContratto);
    // An unknown or empty contract type changes nothing in the head.
    if (!tipo)
        return;
    // Series, cancellation terms, duration and its unit come from the type, overwriting what the
    // head had.
    putValue(QStringLiteral("Serie"), tipo->SerieContratti);
    putValue(QStringLiteral("FlDisdire"), tipo->FlDisdire);
    putValue(QStringLiteral("NumGiorniAntiDisdire"), tipo->NumGiorniAntiDisdire);
    putValue(QStringLiteral("Durata"), tipo->Durata);
    putValue(QStringLiteral("FlGi_Me_An"), tipo->FlGi_Me_An);
}

/// Proposes the next number of the year and series when numbering is automatic.
static void numeraTesta(TFVeskViewContratti& w, const std::function<void(const QString&,
                                                                         const QVariant&)>& put) {
    const ContrattiT t = w.testa();
    // With FlContratti at 0 numbering is manual: the number is cleared and ControlliTesta later
    // asks for it.
    if (VESK_CfgModulo.FlContratti == 0) {
        put(QStringLiteral("IdContratto"), QString());
        return;
    }
    // The number depends on the head's year and series, so callers renumber after either changes.
    const int n = NumerazioneDocumenti(Host::current().db())
                      .RecuperaNumDoc(static_cast<int>(TipoProtocollo::Contratti), t.Anno, t.Serie);
    if (n < 1)
        throw UserError(QStringLiteral("Protocolli Contratti non presenti!"));
    put(QStringLiteral("IdContratto"), QString::number(n));
}

/// A new technician of the contract offers itself to the open schedule dates (asked once); a
/// date already generated keeps the technician of its intervention. The dates change in the
/// window's copy, and the save writes the rows they belong to.
static void aggiornaTecnicoSchemi(SessioneContratto& s, int kContratto, const QString& tecnico) {
    // Nothing happens without schedules in the session or with an empty technician.
    if (!s.schemi || tecnico.isEmpty())
        return;
    QSet<int> righe;
    // Rows are collected before the update: only dates not yet turned into an intervention
    // (KInterventiT 0) whose technician differs. They are marked touched only if UpdateSMC reports
    // at least one change.
    for (const ContrattiRSchemaD& d : s.schemi->date())
        if (d.KInterventiT == 0 && d.IdTecnico != tecnico)
            righe.insert(d.KContrattiR);
    SchemiRepository repo(Host::current().db());
    if (UpdateSMC(0, kContratto, tecnico, repo, s.schemi.get()) > 0)
        s.schemiToccati.unite(righe);
}

void TFVeskViewContratti::onValueChanged(const FieldDef& field) {
    const bool nuovo = editState() == EditState::Insert;
    const auto put = [this](const QString& f, const QVariant& v) { putValue(f, v); };
    // Puts the value saved in beforeValueChange back into the field, then throws, so a refused
    // head value never stays in the record.
    const auto rifiuta = [&](const QString& messaggio) {
        putValue(field.name, m_valorePrecedente);
        throw UserError(messaggio);
    };
    const QString n = field.name;
    // An agency is checked only when non-zero: it needs a bank first and must exist for that bank.
    if (n == QLatin1String("IdAgenzia") && value(n).toInt() != 0) {
        const int banca = value(QStringLiteral("IdBanca")).toInt();
        if (banca == 0)
            rifiuta(QStringLiteral("Deve essere prima specificata una banca!"));
        if (!sessione().masters->payments().agenzia(banca, value(n).toInt()))
            rifiuta(QStringLiteral("Codice Agenzia non valido!"));
    }
    // The contract type is handled only for a new document: an unknown type is refused, otherwise
    // its defaults are read and a number is proposed.
    if (n == QLatin1String("IdTipoContratto") && nuovo) {
        if (!testo(value(n)).isEmpty() &&
            !TabelleContrattiRepository(Host::current().db()).tipoContratto(testo(value(n))))
            rifiuta(QStringLiteral("Tipo contratto non trovato"));
        leggiTipo();
        numeraTesta(*this, put);
    } else if (n == QLatin1String("DataStipula")) {
        const QDate d = value(n).toDate();
        // The comparison uses the year as loaded, not the last typed value, so an existing
        // document cannot move to another year in any number of steps.
        const QDate prima = record().allRows().first().original.value(n).toDate();
        if (!nuovo && d.isValid() && prima.isValid() && d.year() != prima.year())
            rifiuta(QStringLiteral("Impossibile cambiare anno del documento!"));
        // For a new document a stipulation year other than the working year warns; a stipulation
        // year other than Anno sets Anno and proposes a number for the new year.
        if (nuovo && d.isValid()) {
            if (d.year() != sessione().oggi.year())
                KMessage(QStringLiteral("Attenzione anno stipula, diversa da esercizio corrente...!"),
                         MsgType::Warning);
            if (d.year() != value(QStringLiteral("Anno")).toInt()) {
                putValue(QStringLiteral("Anno"), d.year());
                numeraTesta(*this, put);
            }
        }
    } else if (n == QLatin1String("IdConto") && !testo(value(n)).isEmpty()) {
        // An empty account type defaults to "CL"; the customer is looked up with that type and
        // code and must exist.
        const QString tp = testo(value(QStringLiteral("IdContoTp"))).isEmpty()
                               ? QStringLiteral("CL")
                               : testo(value(QStringLiteral("IdContoTp")));
        const auto cliente =
            sessione().masters->store().find(QStringLiteral("Clienti"), {tp, testo(value(n))});
        if (!cliente)
            rifiuta(QStringLiteral("Codice cliente non valido"));
        putValue(QStringLiteral("IdContoTp"), tp);
        // The customer's conditions become the contract's.
        for (const char* c : {"IdPagamento", "IdDivisa", "IdListino", "IdAgente1", "IdAgente2",
                              "IdEsclusione"})
            if (cliente->has(QString::fromLatin1(c)))
                putValue(QString::fromLatin1(c), cliente->text(QString::fromLatin1(c)));
        for (const char* c : {"IdBanca", "IdAgenzia"})
            if (cliente->has(QString::fromLatin1(c)))
                putValue(QString::fromLatin1(c), cliente->integer(QString::fromLatin1(c)));
        for (const char* c : {"Sconto1", "Sconto2", "ScontoPagamento"})
            if (cliente->has(QString::fromLatin1(c)))
                putValue(QString::fromLatin1(c),
                         QVariant::fromValue(cliente->decimal(QString::fromLatin1(c))));
    }
    // The technician's schedules update only when the trimmed value actually changed.
    if (n == QLatin1String("IdTecnico") && testo(value(n)) != testo(m_valorePrecedente))
        aggiornaTecnicoSchemi(sessione(), value(QStringLiteral("KContrattiT")).toInt(),
                              testo(value(n)));
    // The head's end follows start, duration, unit and contract type; with no start it becomes
    // empty.
    if (n == QLatin1String("Data") || n == QLatin1String("Durata") ||
        n == QLatin1String("FlGi_Me_An") || n == QLatin1String("IdTipoContratto")) {
        const ContrattiT t = testa();
        putValue(QStringLiteral("DataScadenza"),
                 t.Data.isValid()
                     ? DMIVESK().VESK_CalcolaScandenza(t.FlGi_Me_An, 1, t.Durata, t.Data)
                     : QDate());
    }
    // Head discounts and currency change every row's amounts.
    const ContrattiT t = testa();
    // Every head change passes over all rows, but a row is written back only when one of its two
    // computed totals changed.
    for (int i = 0; i < rows().count(); ++i) {
        ContrattiR r = recordDaValori<ContrattiR>(rows().values(i));
        const ContrattiR prima = r;
        VESK_CalcolaImportiRigoContratto(t, r, true, sessione().parametri);
        if (r._ControValoreNNFat != prima._ControValoreNNFat || r._ControValNN != prima._ControValNN)
            scriviRiga(i, r);
    }
    DocumentController::onValueChanged(field);
}

void TFVeskViewContratti::doNew() {
    // The base creates the blank document before the defaults go in.
    DocumentController::doNew();
    const QDate oggi = sessione().oggi;
    putValue(QStringLiteral("Data"), oggi);
    putValue(QStringLiteral("DataStipula"), oggi);
    putValue(QStringLiteral("Anno"), oggi.year());
    putValue(QStringLiteral("IdContoTp"), QStringLiteral("CL"));
    putValue(QStringLiteral("IdListino"), VESK_CfgModulo.IdListino);
    putValue(QStringLiteral("IdTipoContratto"), VESK_CfgModulo.IdTipoContratto);
    // Session state of the previous document is reset: no archive order numbers, fresh schedules,
    // and no touched or forced rows.
    sessione().maxNumOrdineArchivio = 0;
    sessione().schemi = std::make_unique<SchemiContratto>(oggi, sessione().idOperatore);
    sessione().schemiToccati.clear();
    sessione().riferimentoForzato.clear();
    // The type's defaults are read after IdTipoContratto is set, and the end date after the type's
    // duration is known.
    leggiTipo();
    const ContrattiT t = testa();
    if (t.Data.isValid())
        putValue(QStringLiteral("DataScadenza"),
                 DMIVESK().VESK_CalcolaScandenza(t.FlGi_Me_An, 1, t.Durata, t.Data));
    // Numbering can throw, for example when the protocol is missing; it runs under guarded and
    // after every default above is already in place.
    WindowController::guarded([&] {
        numeraTesta(*this, [this](const QString& f, const QVariant& v) { putValue(f, v); });
    });
}

void TFVeskViewContratti::ControllaRighe(int i) {
    ContrattiR r = recordDaValori<ContrattiR>(rows().values(i));
    Masters& masters = *sessione().masters;
    const MasterStore& store = masters.store();
    // A row without a type (0) or of a type contracts do not allow would never be billed.
    if (!masters.rowTypes().TRGetTipoRigo(r.TipoRigo, TDMIVESK::kDocContratti))
        throw UserError(QStringLiteral("Tipo rigo non valido"));
    // A row cannot manage both an allowance (FlCopie) and a counter at once.
    if (r.FlCopie != 0 && r.IdTipoContatore != 0)
        throw UserError(QStringLiteral("Attenzione. non è possibile Abilitare una gestione Monte "
                                       "e Contatore insieme !"));
    // Without a counter the counter price is cleared, so no excess price survives on a plain row.
    if (r.IdTipoContatore == 0)
        r.PrezzoContatore = Decimal();
    // FlCopie 3 needs the hours of its allowance.
    if (r.FlCopie == 3 && r.QtaMonteOre.isZero())
        throw UserError(QStringLiteral("Gestione Monte Ore. Non sono stete specificate le ore da "
                                       "utilizzare !"));
    if (r.DaData.isValid() && r.AData.isValid() && r.AData < r.DaData)
        throw UserError(QStringLiteral("La data finale è antecedente alla data iniziale!"));
    // Product checks apply only to rows with a product: start date, existing article, revenue type
    // when revenue types are managed, quantity and prices.
    if (!r.IdProdotto.isEmpty()) {
        if (!r.DaData.isValid())
            throw UserError(QStringLiteral("Inserire un valore nel campo Da Data!"));
        if (!store.exists(QStringLiteral("Articoli"), {r.IdProdotto}))
            throw UserError(QStringLiteral("Codice prodotto errato"));
        if (masters.settings().gestioneTipiRicavo() &&
            !masters.accounting().tipoRicavo(r.IdTipoRicavo))
            throw UserError(QStringLiteral("Tipo ricavo errato "));
        // A zero quantity only warns on counter rows and is allowed with FlCopie 13; any other row
        // is refused.
        if (r.Quantita.isZero()) {
            if (r.IdTipoContatore != 0)
                KMessage(QStringLiteral("Quantità non impostata"), MsgType::Warning);
            else if (r.FlCopie != 13)
                throw UserError(QStringLiteral("Quantita non Impostata "));
        }
        if (r.IdTipoContatore != 0 && r.PrezzoContatore.isZero())
            KMessage(QStringLiteral("Prezzo contatore per eccedenze non impostato"),
                     MsgType::Warning);
        if (r.Prezzo.isZero() && r.IdTipoContatore == 0)
            KMessage(QStringLiteral("Prezzo non impostato"), MsgType::Warning);
        // The product code defaults to the article code when empty.
        if (r.DsCodProdotto.isEmpty())
            r.DsCodProdotto = r.IdProdotto;
        controllaContoRicavo(r);
    }
    // The check may have changed the row (counter price, product code, revenue account), so it is
    // written back.
    scriviRiga(i, r);
}

void TFVeskViewContratti::controllaContoRicavo(ContrattiR& r) {
    Masters& masters = *sessione().masters;
    // An empty account is first proposed by VESK_ImpostaContiRigoDoc; cost center and analytic
    // item are taken from the proposal only where still empty.
    if (r.IdContoRicavo.trimmed().isEmpty()) {
        // An empty account is proposed as an invoice row's would be: revenue type, article,
        // the counterpart configuration.
        QVariantMap riga = valoriDaRecord(r);
        DMIVESK().VESK_ImpostaContiRigoDoc(TDMIVESK::kDocContratti, record().values(0), riga);
        const ContrattiR proposto = recordDaValori<ContrattiR>(riga);
        r.IdContoRicavo = proposto.IdContoRicavo;
        if (r.IdContoCCR.isEmpty())
            r.IdContoCCR = proposto.IdContoCCR;
        if (r.IdVoceCR.isEmpty())
            r.IdVoceCR = proposto.IdVoceCR;
    }
    // If still empty, the revenue type (the row's, else its article's) gives the account; without
    // that type the article's own account is used.
    if (r.IdContoRicavo.trimmed().isEmpty()) {
        // A row without a row type still has the revenue type of its article.
        const auto articolo = masters.store().find(QStringLiteral("Articoli"), {r.IdProdotto});
        QString tipoRicavo = r.IdTipoRicavo;
        if (tipoRicavo.isEmpty() && articolo && articolo->has(QStringLiteral("IdTipoRicavo")))
            tipoRicavo = articolo->text(QStringLiteral("IdTipoRicavo"));
        if (const auto ricavo = masters.accounting().tipoRicavo(tipoRicavo)) {
            r.IdContoRicavo = ricavo->IdContoRicavo;
            if (r.IdContoCCR.isEmpty())
                r.IdContoCCR = ricavo->IdContoCCR;
            if (r.IdVoceCR.isEmpty())
                r.IdVoceCR = ricavo->IdVoceCR;
        } else if (articolo && articolo->has(QStringLiteral("IdContoRicavo"))) {
            r.IdContoRicavo = articolo->text(QStringLiteral("IdContoRicavo"));
        }
    }
    // Any fallback that found nothing ends in an error, before the account type is set.
    if (r.IdContoRicavo.trimmed().isEmpty())
        throw UserError(QStringLiteral("Conto di ricavo non specificato in tabella contropartite"));
    // Revenue accounts are general-ledger accounts: the invoice row carries the type beside it.
    r.IdContoRicavoTp = QStringLiteral("SC");
    if (!masters.store().exists(QStringLiteral("PianoConti"),
                                {QStringLiteral("SC"), r.IdContoRicavo.trimmed()}))
        throw UserError(QStringLiteral("Conto di ricavo non valido"));
    // The analytic check shows its own message.
    if (!DMIVESK().VESK_ControllaDatiCCR(valoriDaRecord(r), true, true))
        throw SilentAbort();
}

void TFVeskViewContratti::ControlliTesta() {
    const ContrattiT t = testa();
    const MasterStore& store = sessione().masters->store();
    // The head needs an existing customer of its account type.
    if (t.IdConto.isEmpty() || !store.exists(QStringLiteral("Clienti"), {t.IdContoTp, t.IdConto}))
        throw UserError(QStringLiteral("Codice cliente non valido"));
    if (t.IdContratto.trimmed().isEmpty()) {
        // The clerk types the next number: the last one of the series tells which it is.
        const QString ultimo =
            ContrattiRepository(Host::current().db()).ultimoNumero(t.Anno, t.Serie);
        throw UserError(
            ultimo.isEmpty()
                ? QStringLiteral("Numero contratto non impostato! Nessun contratto nella serie "
                                 "%1 del %2")
                      .arg(t.Serie)
                      .arg(t.Anno)
                : QStringLiteral("Numero contratto non impostato! Ultimo numero della serie %1 "
                                 "del %2: %3")
                      .arg(t.Serie)
                      .arg(t.Anno)
                      .arg(ultimo));
    }
    // Destination type 1 without a destination code falls back to 0; type 1 with a code must exist
    // for the customer.
    int tipoDest = t.FlTipoDest;
    if (tipoDest == 1 && t.IdDestinazione == 0)
        tipoDest = 0;
    if (tipoDest == 1 &&
        !store.exists(QStringLiteral("Destinazioni"), {t.IdContoTp, t.IdConto, t.IdDestinazione}))
        throw UserError(QStringLiteral("Codice destinazione errato"));
    putValue(QStringLiteral("FlTipoDest"), tipoDest);
    // A destination code is kept only for type 1; every other type stores 0.
    if (tipoDest != 1)
        putValue(QStringLiteral("IdDestinazione"), 0);
    QString dati;
    // Type 2 builds the free destination text from the fields campiDestinazioneLibera lists, which
    // must be at least six; every other type stores an empty text.
    if (tipoDest == 2) {
        QStringList v;
        for (const QString& campo : campiDestinazioneLibera())
            v << testo(value(campo));
        dati = VESK_DatiDestinazione(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    putValue(QStringLiteral("DatiDestinazione"), dati);
    // The invoicing customer is optional; when given, it must exist, with account type "CL" when
    // none is set.
    if (!t.IdClienteFatt.isEmpty() &&
        !store.exists(QStringLiteral("Clienti"),
                      {t.IdClienteFattTp.isEmpty() ? QStringLiteral("CL") : t.IdClienteFattTp,
                       t.IdClienteFatt}))
        throw UserError(QStringLiteral("Codice cliente di fatturazione errato"));
    // Only a warning: a bank-transfer payment without the credit account does not stop the save.
    if (t.IdContoBonifici.trimmed().isEmpty() &&
        sessione().masters->payments().CheckPagamento(t.IdPagamento, QStringLiteral("BO")))
        KMessage(QStringLiteral("Attenzione il c/c accredito bonifici non è stato inserito"),
                 MsgType::Warning);
    // A contract without rows is saved only if the user answers yes.
    if (rows().count() == 0 &&
        KMessage(QStringLiteral("Nessun rigo presente nel documento! Continui ?"),
                 MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
}

void TFVeskViewContratti::doSave() {
    // propagaRata runs before any check, so the checks see the rows as it leaves them.
    propagaRata();
    // Rows still as loaded are not checked again; only new or changed rows are.
    for (int i = 0; i < rows().count(); ++i) {
        if (rows().stato(i) == Stato::Loaded)
            continue;
        try {
            ControllaRighe(i);
        } catch (const UserError& e) {
            // A failing row is selected and its message is prefixed with its 1-based position, for
            // example "Riga 3: Tipo rigo non valido".
            selectRow(i);
            throw UserError(QStringLiteral("Riga %1: %2").arg(i + 1).arg(e.text()));
        }
    }
    // The head is checked after the rows, so a row error is reported first.
    ControlliTesta();
    if (Host::current().settings().confirmSaves() &&
        KMessage(QStringLiteral(" Conferma registrazione ? "), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    // The number shown before saving is kept to compare with the one the save assigned.
    const QString proposto = testo(value(QStringLiteral("IdContratto")));
    DocumentController::doSave();
    // A number that the save changed, for example from a proposed 15 to 16, is reported; 0 means
    // the session records no change.
    if (const int n = sessione().numeroCambiato; n != 0 && QString::number(n) != proposto)
        KMessage(QStringLiteral("Il numero assegnato a questo documento e': %1").arg(n),
                 MsgType::Information);
}

// Registers the contracts window under its class name and caption, then the table and print
// windows.
void registerContractWindows() {
    WindowRegistry& r = WindowRegistry::instance();
    r.registerClass({QStringLiteral("TFVeskViewContratti"), QStringLiteral("Gestione Contratti"),
                     [] {
                         return std::unique_ptr<WindowController>(
                             std::make_unique<TFVeskViewContratti>());
                     }});
    registerContractTableWindows();
    registerContractPrintWindows();
}

} // namespace arv
