/*
 * Builds the installation lists. TFFrameImpiantiElenco loads the heads that match a filter,
 * fetches a head's rows on demand and, only in work mode 1, opens an installation through a shared
 * callback. ElencoImpiantiDialogo shows heads in an editing copy, keeps the current row and stores
 * the chosen KImpiantiT on confirm. Its subclasses differ only in how they fill the list: a fixed
 * filter, a parameter form run by Esegui, warranties expiring soon, or one customer.
 * TFVeskViewDRigheImpianto lists the rows of all matching heads with a tick column instead.
 */
#include "elencoimpianticontroller.h"

#include "core/configurazione.h"
#include "host/dates.h"
#include "host/host.h"
#include "host/masters/masters.h"
#include "host/window/windowregistry.h"
#include "installations/impiantirepository.h"
#include "installations/impiantiservice.h"
#include "platform/error.h"

namespace arv {

namespace {

// Copies every field and marks the copy read-only, leaving the given set unchanged.
FieldSet solaLettura(const FieldSet& s) {
    FieldSet out;
    for (FieldDef f : s) {
        f.readOnly = true;
        out.append(f);
    }
    return out;
}

FieldDef nascosto(FieldDef f) {
    f.hidden = true;
    return f;
}

// Form values are compared trimmed, so a code made only of spaces counts as empty.
QString testo(const QVariant& v) {
    return v.toString().trimmed();
}

// Uses the current user's working date rather than the system date; it sets the date of active
// rows and the start of the warranty window.
QDate oggi() {
    return Host::current().user().DataLavoro;
}

} // namespace

// One callback for the whole process, default-constructed on first use. Every caller tests it
// before calling, so no list opens an installation until it has been given a target.
TFFrameImpiantiElenco::ApriImpianto& TFFrameImpiantiElenco::apriImpianto() {
    static ApriImpianto apri;
    return apri;
}

// KImpiantiT is hidden but kept, because conferma reads the chosen head's counter from it.
FieldSet TFFrameImpiantiElenco::colonneTeste() {
    return solaLettura({nascosto(integerField("KImpiantiT", "Contatore")),
                        integerField("Anno", "Anno"), integerField("Serie", "Serie"),
                        textField("IdImpianto", "Numero", 8), dateField("Data", "Data"),
                        textField("IdConto", "Cliente", 8),
                        textField("RagioneSociale", "Ragione sociale", 60),
                        textField("DsImpianto", "Descrizione", 50),
                        textField("IdTipoImpianto", "Tipo", 3),
                        textField("DsTipoImpianto", "Descrizione tipo", 50),
                        textField("IdContratto", "Contratto", 8),
                        textField("DsContratto", "Descrizione contratto", 50)});
}

// Read-only row columns, also reused after the tick and number columns of
// TFVeskViewDRigheImpianto.
FieldSet TFFrameImpiantiElenco::colonneRighe() {
    return solaLettura({nascosto(integerField("KImpiantiR", "Contatore")),
                        textField("IdProdotto", "Articolo", 22),
                        textField("Descrizione", "Descrizione", 60),
                        decimalField("Quantita", "Quantità", 3),
                        textField("MatricolaProduttore", "Matricola produttore", 40),
                        textField("CodInterno", "Matricola interna", 40),
                        dateField("DataInstallazione", "Installato il"),
                        dateField("DataScGaranzia", "Fine garanzia")});
}

// Stores the work mode that apri checks and replaces the loaded heads; rows are not read until
// righe asks for them.
void TFFrameImpiantiElenco::carica(int tipoLavoro, const FiltroImpianti& filtro) {
    m_tipoLavoro = tipoLavoro;
    m_teste = elencoImpianti(Host::current().db(), filtro);
}

void TFFrameImpiantiElenco::InitForm_DaChiamate(int tipoLavoro, const QString& idContoTp,
                                                const QString& idConto, int idDestinazione) {
    FiltroImpianti f;
    f.IdContoTp = idContoTp;
    f.IdConto = idConto;
    f.IdDestinazione = idDestinazione;
    carica(tipoLavoro, f);
}

// Only the customer code is set; the other filter fields keep their defaults.
void TFFrameImpiantiElenco::InitForm_DaContrattiCli(int tipoLavoro, const QString& idConto) {
    FiltroImpianti f;
    f.IdConto = idConto;
    carica(tipoLavoro, f);
}

void TFFrameImpiantiElenco::InitForm_DaAnalisi(int tipoLavoro, const FiltroImpianti& filtro) {
    carica(tipoLavoro, filtro);
}

// An index out of range gives no rows. With FlImpiantiAttivi 1 the working date is passed to the
// repository as the date of active rows; otherwise a null date is passed.
QList<QVariantMap> TFFrameImpiantiElenco::righe(int indice) const {
    if (indice < 0 || indice >= m_teste.size())
        return {};
    const QDate attive = VESK_CfgModulo.FlImpiantiAttivi == 1 ? oggi() : QDate();
    return ImpiantiRepository(Host::current().db())
        .righe(m_teste[indice].value(QStringLiteral("KImpiantiT")).toInt(), attive);
}

// Opens only in work mode 1 (the analysis run and the customer list), for a valid index and with a
// callback set; it then returns the callback's result. The filter list and the row picker load in
// mode 0, so for them it returns false.
bool TFFrameImpiantiElenco::apri(int indice) const {
    if (m_tipoLavoro != 1 || indice < 0 || indice >= m_teste.size() || !apriImpianto())
        return false;
    return apriImpianto()(m_teste[indice].value(QStringLiteral("KImpiantiT")).toInt());
}

// m_righe always has the head columns, whatever form fields campi a subclass passes.
ElencoImpiantiDialogo::ElencoImpiantiDialogo(const FieldSet& campi, QObject* parent)
    : TfdlgBase(campi, parent), m_righe(TFFrameImpiantiElenco::colonneTeste()) {}

QVariant ElencoImpiantiDialogo::rowValue(int row, const QString& field) const {
    return m_righe.value(row, field);
}

// Rows out of range are refused and the current row stays as it was.
bool ElencoImpiantiDialogo::selectRow(int row) {
    if (row < 0 || row >= m_righe.count())
        return false;
    m_corrente = row;
    return true;
}

void ElencoImpiantiDialogo::mostra() {
    mostra(m_elenco.teste());
}

// Loading resets the current row to the first, or to -1 when the list is empty, so conferma then
// refuses.
void ElencoImpiantiDialogo::mostra(const QList<QVariantMap>& teste) {
    m_righe.load(teste);
    m_corrente = m_righe.count() > 0 ? 0 : -1;
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
}

void ElencoImpiantiDialogo::conferma() {
    if (m_corrente < 0)
        throw UserError(QStringLiteral("Nessun impianto selezionato"));
    m_scelto = m_righe.value(m_corrente, QStringLiteral("KImpiantiT")).toInt();
}

Tfvesk0034d::Tfvesk0034d(const FiltroImpianti& filtro, QObject* parent)
    : ElencoImpiantiDialogo({}, parent) {
    setCaption(QStringLiteral("Elenco Impianti"));
    filtra(filtro);
}

// Mode 0: the list can be confirmed, but apri does nothing for it.
void Tfvesk0034d::filtra(const FiltroImpianti& filtro) {
    m_elenco.InitForm_DaAnalisi(0, filtro);
    mostra();
}

namespace {

// Customer and type accept any typed code (anyCode), so the form does not refuse them; filtro
// checks both when Esegui runs.
FieldSet parametriAnalisi() {
    FieldDef cliente = lookupField("IdConto", "Cliente", "Clienti", "IdConto", "RagioneSociale");
    cliente.lookup.where = {{QStringLiteral("IdContoTp"), QStringLiteral("CL")}};
    cliente.lookup.anyCode = true; // refused with its own message when run
    cliente.length = 8;
    FieldDef tipo = lookupField("IdTipoImpianto", "Tipo impianto", "PAST_TipiImpianto",
                                "IdTipoImpianto", "DsTipoImpianto");
    tipo.lookup.anyCode = true;
    tipo.length = 3;
    return {dateField("DaData", "Da data"),        dateField("AData", "A data"), cliente,
            integerField("SerieDa", "Da serie"),   integerField("SerieA", "A serie"),
            integerField("AnnoDa", "Da anno"),     integerField("AnnoA", "Ad anno"),
            textField("IdImpiantoDa", "Da numero", 8), textField("IdImpiantoA", "A numero", 8),
            tipo};
}

} // namespace

TFvesk0030d::TFvesk0030d(QObject* parent) : ElencoImpiantiDialogo(parametriAnalisi(), parent) {
    setCaption(QStringLiteral("Analisi Impianti"));
    addAction({QStringLiteral("Esegui"), QStringLiteral("Esegui"), QStringLiteral("dialog"),
               QStringLiteral("F5"), QStringLiteral("run")},
              [this] { esegui(); });
}

// Refuses an unknown customer or type before any query runs. IdContoTp is set to CL only together
// with a customer, so an empty customer leaves both unset.
FiltroImpianti TFvesk0030d::filtro() const {
    FiltroImpianti f;
    Masters masters(Host::current());
    f.IdConto = testo(value(QStringLiteral("IdConto")));
    if (!f.IdConto.isEmpty() &&
        !masters.store().exists(QStringLiteral("Clienti"), {QStringLiteral("CL"), f.IdConto}))
        throw UserError(QStringLiteral("Codice Cliente non trovato!"));
    if (!f.IdConto.isEmpty())
        f.IdContoTp = QStringLiteral("CL");
    f.IdTipoImpianto = testo(value(QStringLiteral("IdTipoImpianto")));
    if (!f.IdTipoImpianto.isEmpty() &&
        !ImpiantiRepository(Host::current().db()).tipo(f.IdTipoImpianto))
        throw UserError(QStringLiteral("Codice Tipo impianto non trovato!"));
    f.DaData = value(QStringLiteral("DaData")).toDate();
    f.AData = value(QStringLiteral("AData")).toDate();
    // An empty series bound sets no condition; 0 is a bound like any other.
    for (const auto& [campo, limite] : {std::pair{"SerieDa", &f.SerieDa}, std::pair{"SerieA", &f.SerieA}}) {
        const QVariant v = value(QString::fromLatin1(campo));
        // A blank SerieDa leaves f.SerieDa as FiltroImpianti sets it, while a typed 0 sets the
        // bound to 0.
        if (v.isValid() && !v.isNull() && !testo(v).isEmpty())
            *limite = v.toInt();
    }
    // Years use toInt directly, so a blank year gives 0, unlike the series.
    f.AnnoDa = value(QStringLiteral("AnnoDa")).toInt();
    f.AnnoA = value(QStringLiteral("AnnoA")).toInt();
    f.IdImpiantoDa = testo(value(QStringLiteral("IdImpiantoDa")));
    f.IdImpiantoA = testo(value(QStringLiteral("IdImpiantoA")));
    // Passes the same switch that selects the numeric IdImpianto sort in impiantiDescription.
    f.numeriNumerici = numerazioneImpiantiAutomatica();
    return f;
}

// Runs in mode 1, so confirming can open the chosen installation.
void TFvesk0030d::esegui() {
    m_elenco.InitForm_DaAnalisi(1, filtro());
    mostra();
    if (rowCount() == 0)
        Q_EMIT statusMessage(QStringLiteral("Nessun impianto trovato"));
}

// Confirming an empty list runs the search first; if it still finds nothing, the base conferma
// throws "Nessun impianto selezionato" and nothing is opened.
void TFvesk0030d::conferma() {
    if (rowCount() == 0)
        esegui();
    ElencoImpiantiDialogo::conferma();
    m_elenco.apri(currentRow());
}

TFVeskViewScadenzeGaranzie::TFVeskViewScadenzeGaranzie(QObject* parent)
    : ElencoImpiantiDialogo({}, parent) {
    const QDate dal = oggi();
    // The window runs from the working date to FlPopUpGiorniGarImp days later: with 15 it covers
    // today and the next 15 days. Both ends appear in the caption.
    const QDate al = dal.addDays(VESK_CfgModulo.FlPopUpGiorniGarImp);
    setCaption(QStringLiteral("Impianti - Controllo garanzie in scadenza") +
               QStringLiteral(" Dal : ") + DataToStringa(dal) + QStringLiteral(" al ") +
               DataToStringa(al));
    mostra(garanzieInScadenza(Host::current().db(), dal, al));
}

// Calls the shared callback directly, because m_elenco was never loaded here and its apri would
// return false.
void TFVeskViewScadenzeGaranzie::conferma() {
    ElencoImpiantiDialogo::conferma();
    if (TFFrameImpiantiElenco::apriImpianto())
        TFFrameImpiantiElenco::apriImpianto()(scelto());
}

TFVeskViewImpiantiCliente::TFVeskViewImpiantiCliente(const QString& idConto, QObject* parent)
    : ElencoImpiantiDialogo({}, parent) {
    setCaption(QStringLiteral("Elenco Impianti"));
    // Mode 1, so a confirmed customer installation opens.
    m_elenco.InitForm_DaContrattiCli(1, idConto);
    mostra();
    if (rowCount() == 0)
        Q_EMIT statusMessage(QStringLiteral("Nessun impianto trovato"));
}

void TFVeskViewImpiantiCliente::conferma() {
    ElencoImpiantiDialogo::conferma();
    m_elenco.apri(currentRow());
}

// Flattens the rows of every matching head into one list. Each row is tagged with its head's
// IdImpianto and starts with FlSeleziona unticked.
TFVeskViewDRigheImpianto::TFVeskViewDRigheImpianto(const FiltroImpianti& filtro, QObject* parent)
    : TfdlgBase({}, parent) {
    setCaption(QStringLiteral("Righe da Impianto"));
    FieldSet colonne;
    FieldDef tick = flagField("FlSeleziona", "Seleziona");
    colonne.append(tick);
    FieldDef numero = textField("IdImpianto", "Impianto", 8);
    numero.readOnly = true;
    colonne.append(numero);
    for (const FieldDef& f : TFFrameImpiantiElenco::colonneRighe())
        colonne.append(f);
    m_righe = EditingCopy(colonne);
    TFFrameImpiantiElenco elenco;
    elenco.InitForm_DaAnalisi(0, filtro);
    QList<QVariantMap> righe;
    for (int i = 0; i < elenco.teste().size(); ++i)
        for (QVariantMap r : elenco.righe(i)) {
            r.insert(QStringLiteral("FlSeleziona"), 0);
            r.insert(QStringLiteral("IdImpianto"),
                     elenco.teste()[i].value(QStringLiteral("IdImpianto")));
            righe << r;
        }
    m_righe.load(righe);
    // With no rows there is no current row, so setRowValue refuses any edit.
    m_corrente = righe.isEmpty() ? -1 : 0;
    addAction({QStringLiteral("SelTutti"), QStringLiteral("Sel. Tutti"), QStringLiteral("dialog")},
              [this] { selezionaTutte(true); });
    addAction({QStringLiteral("DeselTutti"), QStringLiteral("Desel. Tutti"),
               QStringLiteral("dialog")},
              [this] { selezionaTutte(false); });
}

QVariant TFVeskViewDRigheImpianto::rowValue(int row, const QString& field) const {
    return m_righe.value(row, field);
}

bool TFVeskViewDRigheImpianto::selectRow(int row) {
    if (row < 0 || row >= m_righe.count())
        return false;
    m_corrente = row;
    return true;
}

// Only FlSeleziona is editable, matched without regard to case.
bool TFVeskViewDRigheImpianto::isRowReadOnly(const QString& field) const {
    return field.compare(QLatin1String("FlSeleziona"), Qt::CaseInsensitive) != 0;
}

void TFVeskViewDRigheImpianto::setRowValue(const QString& field, const QVariant& value) {
    if (isRowReadOnly(field) || m_corrente < 0)
        throw UserError(QStringLiteral("Campo non modificabile"));
    // Any non-zero value is stored as 1, because scelte accepts only rows whose FlSeleziona equals
    // 1.
    m_righe.setValue(m_corrente, QStringLiteral("FlSeleziona"), value.toInt() != 0 ? 1 : 0);
    Q_EMIT rowsChanged();
}

// Ticks or clears every row in one pass and signals a single refresh.
void TFVeskViewDRigheImpianto::selezionaTutte(bool si) {
    for (int i = 0; i < m_righe.count(); ++i)
        m_righe.setValue(i, QStringLiteral("FlSeleziona"), si ? 1 : 0);
    Q_EMIT rowsChanged();
}

// Returns whole rows, including FlSeleziona and IdImpianto.
QList<QVariantMap> TFVeskViewDRigheImpianto::scelte() const {
    QList<QVariantMap> out;
    for (int i = 0; i < m_righe.count(); ++i)
        if (m_righe.value(i, QStringLiteral("FlSeleziona")).toInt() == 1)
            out << m_righe.values(i);
    return out;
}

void TFVeskViewDRigheImpianto::conferma() {
    // Confirming with no row ticked is refused with a message.
    if (scelte().isEmpty())
        throw UserError(QStringLiteral("E' necessario selezionare almeno una riga da copiare!"));
}

// Registers factories by class name, so the shells can open both windows by name.
void registerInstallationListWindows() {
    WindowRegistry& r = WindowRegistry::instance();
    r.registerClass({QStringLiteral("TFvesk0030d"), QStringLiteral("Analisi Impianti"), [] {
                         return std::unique_ptr<WindowController>(std::make_unique<TFvesk0030d>());
                     }});
    // No caption of the class: the window's own names its period ("… Dal : … al …"), which
    // the shells keep only when the class gives none.
    r.registerClass({QStringLiteral("TFVeskViewScadenzeGaranzie"), QString(), [] {
                         return std::unique_ptr<WindowController>(
                             std::make_unique<TFVeskViewScadenzeGaranzie>());
                     }});
}

} // namespace arv
