/*
 * Shows and edits the maintenance schedule of one contract row on a working copy (`m_lavoro`) of
 * the contract's schedules. The dialog lists the row's jobs as its rows, and
 * `DateSchemaController` lists the planned dates of the current job, reading and changing the same
 * copy through the dialog. Each edit rebuilds the whole record from its value map and then calls
 * `segnaModificato`. `mostra` rebuilds the job keys and then refreshes the dates grid. `InitForm`
 * (or `initForm` by key) must run before any editing, because it replaces the placeholder copy
 * made in the constructor. `conferma` writes the row back to the database when the dialog was
 * opened by key, and hands it back to the contract's schedules in memory.
 */
#include "gestioneschema.h"

#include "contracts/contrattirepository.h"
#include "contracts/righecontratto.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/window/windowregistry.h"
#include "interventions/schemirepository.h"
#include "platform/error.h"

namespace arv {

namespace {

// Names of the computed columns, matched case-insensitively in the two `rowValue` methods; they
// must equal the names given in `campiDate` and `campiLavori`.
const QString kGenerato = QStringLiteral("_Generato");
const QString kNrDate = QStringLiteral("_NrDate");

// Returns a copy marked read-only, which `isRowReadOnly` and `setRowValue` then refuse to change.
FieldDef sola(FieldDef f) {
    f.readOnly = true;
    return f;
}

// A hidden, read-only text column whose caption is its own name; it is used for the `GUID` and
// `GUIDD` keys.
FieldDef nascosto(const char* name) {
    FieldDef f = textField(name, name, 50);
    f.readOnly = true;
    f.hidden = true;
    return f;
}

// An integer column five wide that defaults to 0.
FieldDef numero(const char* name, const char* caption) {
    FieldDef f = integerField(name, caption);
    f.width = 5;
    f.defaultValue = 0;
    return f;
}

// A one-character unit column; `controllaParametro` accepts only "G", "M", "A" or empty in it.
FieldDef unita(const char* name, const char* caption) {
    FieldDef f = textField(name, caption, 1);
    f.width = 3;
    return f;
}

// Columns of the jobs grid. The links, the order and `_NrDate` are read-only; `_NrDate` is
// calculated by `rowValue` from the job's dates.
FieldSet campiLavori() {
    FieldDef dataIniziale = choiceField("FlTipoDataIniziale", "Data iniziale",
                                        {{0, QStringLiteral("Inizio riga")},
                                         {1, QStringLiteral("Giorno e mese")},
                                         {2, QStringLiteral("Data del giorno")}});
    FieldDef dataFinale = choiceField("FlTipoDataFinale", "Data finale",
                                      {{0, QStringLiteral("Solo numero")},
                                       {1, QStringLiteral("Giorno e mese")}});
    FieldDef nrDate = integerField("_NrDate", "Date generate");
    nrDate.calculated = true;
    return {nascosto("GUID"),
            sola(linkField("KContrattiR")),
            sola(linkField("KContrattiT")),
            sola(linkField("KSchemaR")),
            sola(numero("NumOrdine", "Ordine")),
            lookupField("IdTipoIntervento", "Tipo intervento", "PAST_TipIntervT",
                        "IdTipoIntervento", "DsTipoIntervento"),
            lookupField("IdTecnico", "Tecnico", "PAST_Tecnici", "IdTecnico", "DsTecnico"),
            dataIniziale,
            numero("GGInizio", "GG inizio"),
            numero("MMInizio", "MM inizio"),
            numero("Ritardo", "Ritardo"),
            unita("FlGi_Me_An", "G/M/A ritardo"),
            dateField("DataInizio", "Data Inizio Primo Intervento"),
            dateField("DataPrimo", "Data Primo Intervento"),
            numero("NrInterventi", "Numero"),
            numero("Periodicita", "Periodicità"),
            unita("FlTipoPeriodicita", "G/M/A periodo"),
            dataFinale,
            numero("GGFine", "GG fine"),
            numero("MMFine", "MM fine"),
            sola(nrDate)};
}

// Columns of the dates grid. Only `DataIntervento` and `IdTecnico` can be edited; `_Generato` is
// computed by `rowValue` from `KInterventiT`.
FieldSet campiDate() {
    FieldDef generato = flagField("_Generato", "Generato");
    generato.calculated = true;
    FieldDef tecnico =
        lookupField("IdTecnico", "Tecnico", "PAST_Tecnici", "IdTecnico", "DsTecnico");
    return {nascosto("GUIDD"),
            nascosto("GUID"),
            sola(linkField("KContrattiR")),
            dateField("DataIntervento", "Data intervento", true),
            tecnico,
            sola(linkField("KInterventiT")),
            sola(dateField("DataGenerazione", "Data generazione")),
            sola(linkField("IdOperatore")),
            sola(numero("_IdIntervento", "Numero intervento")),
            sola(dateField("_Data", "Data intervento generato")),
            sola(dateField("_DataInter", "Data esecuzione")),
            sola(flagField("_FlFatto", "Eseguito")),
            sola(generato)};
}

/// What a job's parameters may hold: units "G", "M", "A" (or none), days and months of a date.
void controllaParametro(const QString& name, const QVariant& value) {
    // Units are compared after trimming and upper-casing, so " m" passes; `setRowValue` stores
    // that same normalised form.
    if (name == QLatin1String("FlGi_Me_An") || name == QLatin1String("FlTipoPeriodicita")) {
        const QString v = value.toString().trimmed().toUpper();
        if (!v.isEmpty() && v != QLatin1String("G") && v != QLatin1String("M") &&
            v != QLatin1String("A"))
            throw UserError(QStringLiteral("Unità non valida: %1 (G giorni, M mesi, A anni)").arg(v));
    } else if (name == QLatin1String("GGInizio") || name == QLatin1String("GGFine")) {
        // Zero passes as "no day"; the day is not checked against the month, so 31 with month 2 is
        // accepted here.
        if (const int v = value.toInt(); v < 0 || v > 31)
            throw UserError(QStringLiteral("Giorno non valido: %1").arg(v));
    } else if (name == QLatin1String("MMInizio") || name == QLatin1String("MMFine")) {
        if (const int v = value.toInt(); v < 0 || v > 12)
            throw UserError(QStringLiteral("Mese non valido: %1").arg(v));
    } else if (name == QLatin1String("NrInterventi") || name == QLatin1String("Periodicita") ||
               name == QLatin1String("Ritardo")) {
        // Only negative counts are refused; 0 is allowed.
        if (value.toInt() < 0)
            throw UserError(QStringLiteral("Valore non valido: %1").arg(value.toInt()));
    }
}

/// The parameters whose change moves the job's first dates.
bool muoveDate(const QString& name) {
    // `Periodicita`, `NrInterventi` and the end fields are not listed, so changing them leaves
    // `DataInizio` and `DataPrimo` as they are.
    for (const char* p : {"FlTipoDataIniziale", "FlGi_Me_An", "GGInizio", "MMInizio", "Ritardo"})
        if (name == QLatin1String(p))
            return true;
    return false;
}

// Action names are compared case-insensitively.
bool stessoNome(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- the dates of the current job ----

DateSchemaController::DateSchemaController(TFVeskViewGestioneSchema& dialogo)
    : m_dialogo(dialogo), m_campi(campiDate()) {
    setCaption(QStringLiteral("Date interventi"));
}

int DateSchemaController::rowCount() const {
    return static_cast<int>(m_guidd.size());
}

void DateSchemaController::aggiorna() {
    // Keeps the same date selected across a reload. If its key is gone, `indexOf` gives -1 and
    // `qMax` selects row 0; an empty list gives -1.
    const QString prima = m_corrente >= 0 ? m_guidd.value(m_corrente) : QString();
    m_guidd.clear();
    for (const ContrattiRSchemaD& d : m_dialogo.lavoro().dateSchema(m_dialogo.guidCorrente()))
        m_guidd << d.GUIDD;
    m_corrente = m_guidd.isEmpty() ? -1 : qMax(0, static_cast<int>(m_guidd.indexOf(prima)));
    Q_EMIT rowsChanged();
}

// Finds the date by its key in the whole date list of the working copy, not only among the current
// job's dates.
QVariant DateSchemaController::rowValue(int row, const QString& field) const {
    const QString guidd = m_guidd.value(row);
    for (const ContrattiRSchemaD& d : m_dialogo.lavoro().date()) {
        if (d.GUIDD != guidd)
            continue;
        // Reports 1 once the date has an intervention. `isRowHighlighted` uses this value, and
        // `dataModificabile` refuses such dates.
        if (field.compare(kGenerato, Qt::CaseInsensitive) == 0)
            return d.KInterventiT != 0 ? 1 : 0;
        const FieldDef* f = m_campi.find(field);
        // An unknown field gives a null value; known fields are read from the record's value map
        // under their declared name.
        return f ? valoriDaRecord(d).value(f->name) : QVariant();
    }
    return {};
}

bool DateSchemaController::selectRow(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    m_corrente = row;
    return true;
}

bool DateSchemaController::rowsEditable() const {
    return !m_dialogo.readOnly();
}

bool DateSchemaController::isRowReadOnly(const QString& field) const {
    const FieldDef* f = m_campi.find(field);
    // Decides per field only. A date that already has an intervention looks editable here and is
    // refused later by `dataModificabile`.
    return m_dialogo.readOnly() || !f || f->readOnly || f->calculated;
}

bool DateSchemaController::isRowHighlighted(int row) const {
    return rowValue(row, kGenerato).toInt() == 1;
}

void DateSchemaController::appendRow() {
    throw UserError(QStringLiteral("Le date si aggiungono solo con Genera Schema"));
}

// Checks in order: read-only dialog, then no selection (with `m_corrente` at -1 every date is
// skipped, giving "Nessuna data selezionata"), then a date that already has an intervention. The
// reference points into the working copy's date list and is valid only until that list changes.
ContrattiRSchemaD& DateSchemaController::dataModificabile() {
    if (m_dialogo.readOnly())
        throw UserError(QStringLiteral("Schema in sola lettura"));
    const QString guidd = m_guidd.value(m_corrente);
    for (ContrattiRSchemaD& d : m_dialogo.lavoro().date()) {
        if (m_corrente < 0 || d.GUIDD != guidd)
            continue;
        if (d.KInterventiT != 0)
            throw UserError(QString::fromUtf8("Intervento già generato"));
        return d;
    }
    throw UserError(QStringLiteral("Nessuna data selezionata"));
}

void DateSchemaController::setRowValue(const QString& field, const QVariant& value) {
    const FieldDef& f = m_campi.require(field);
    // Runs before the field checks, so read-only, no selection and an existing intervention are
    // reported ahead of "Campo non modificabile".
    ContrattiRSchemaD& d = dataModificabile();
    if (f.readOnly || f.calculated)
        throw UserError(QStringLiteral("Campo non modificabile: ") + f.caption);
    checkFieldValue(f, value);
    // Blank values skip the lookup check, so the technician can be cleared.
    if (f.type == FieldType::Lookup && !value.toString().trimmed().isEmpty())
        checkLookup(f, value);
    // The field is changed by a round trip: record to map, insert the value, then rebuild the
    // whole record in place.
    QVariantMap v = valoriDaRecord(d);
    v.insert(f.name, value);
    d = recordDaValori<ContrattiRSchemaD>(v);
    m_dialogo.segnaModificato();
    aggiorna();
}

void DateSchemaController::deleteRow() {
    ContrattiRSchemaD& d = dataModificabile();
    // The key is copied first because `removeIf` invalidates `d`.
    const QString guidd = d.GUIDD;
    // Removes every date that has this key.
    m_dialogo.lavoro().date().removeIf([&](const ContrattiRSchemaD& x) { return x.GUIDD == guidd; });
    m_dialogo.segnaModificato();
    // The removed key is no longer found, so `aggiorna` selects the first remaining date.
    aggiorna();
}

// ---- the dialog ----

TFVeskViewGestioneSchema::TFVeskViewGestioneSchema()
    : TfdlgBase(FieldSet{}), m_campi(campiLavori()),
      m_lavoro(std::make_unique<SchemiContratto>(QDate::currentDate(), 0)),
      m_date(std::make_unique<DateSchemaController>(*this)) {
    // The placeholder copy (today, user 0) keeps `lavoro()` valid before `InitForm`. `m_date` only
    // stores a reference to the dialog, so building it here is enough.
    setCaption(QStringLiteral("Gestione Schema Manutenzione Programmate"));
    // Both actions belong to the "rows" group, which the desktop view shows above the jobs grid.
    addAction({QStringLiteral("GeneraSchema"), QStringLiteral("Genera Schema"),
               QStringLiteral("rows"), QString(), QStringLiteral("run")},
              [this] { generaSchema(); });
    addAction({QStringLiteral("GeneraTutti"), QStringLiteral("Genera Tutti"),
               QStringLiteral("rows"), QString(), QStringLiteral("run")},
              [this] { generaTutti(); });
}

TFVeskViewGestioneSchema::~TFVeskViewGestioneSchema() = default;

bool TFVeskViewGestioneSchema::InitForm(bool readOnly, const ContrattiR& riga,
                                        const QString& tecnico, SchemiContratto& memoria,
                                        SchemiRepository& repo) {
    // `memoria` is copied, so it stays untouched until `conferma`; `m_contratto` keeps its
    // address, so it must outlive the dialog.
    m_readOnly = readOnly;
    m_riga = riga;
    m_contratto = &memoria;
    m_lavoro = std::make_unique<SchemiContratto>(memoria);
    m_modificato = false;
    // The row's jobs are copied from its scheme only when the dialog may edit, the row has no jobs
    // yet, and it has a scheme. Errors from the repository or the generation are shown first,
    // followed by the general message.
    if (!readOnly && m_lavoro->schemiRiga(riga.KContrattiR).isEmpty() && riga.IdSchema != 0) {
        bool fatto = false;
        try {
            fatto = m_lavoro->SMC_GeneroSchema(riga, repo.lavoriSchema(riga.IdSchema), tecnico);
        } catch (const Error& e) {
            KMessage(e.text(), MsgType::Error);
        }
        if (!fatto) {
            KMessage(QStringLiteral("Errore in generazione schema contratti"), MsgType::Error);
            return false;
        }
        // A successful copy counts as a change, so `conferma` hands the new jobs back even if
        // nothing else is edited.
        m_modificato = !m_lavoro->schemiRiga(riga.KContrattiR).isEmpty();
    }
    mostra(0);
    Q_EMIT stateChanged();
    return true;
}

bool TFVeskViewGestioneSchema::initForm(const QString& keyText) {
    bool ok = false;
    // For example, "125;l" opens row 125 read-only. "abc" or "0" fails `ok && k > 0` and ends in
    // the "not found" warning.
    const int k = keyText.section(QLatin1Char(';'), 0, 0).trimmed().toInt(&ok);
    const bool soloLettura =
        keyText.section(QLatin1Char(';'), 1, 1).trimmed().compare(QLatin1String("L"),
                                                                  Qt::CaseInsensitive) == 0;
    Host& host = Host::current();
    const std::optional<ContrattiR> riga =
        ok && k > 0 ? ContrattiRepository(host.db()).riga(k) : std::nullopt;
    if (!riga) {
        KMessage(QStringLiteral("Riga di contratto non trovata: ") + keyText, MsgType::Warning);
        return false;
    }
    SchemiRepository repo(host.db());
    // The dialog owns the schedules of the whole contract, read with the user's working date and
    // id. `InitForm` copies them, and `m_contratto` then points at this object. The technician
    // comes from the contract head and is empty when the head is missing.
    m_proprio = std::make_unique<SchemiContratto>(host.user().DataLavoro, host.user().IdUtente);
    repo.SMC_GetDati(riga->KContrattiT, *m_proprio);
    const std::optional<ContrattiT> testa = ContrattiRepository(host.db()).testa(riga->KContrattiT);
    if (!InitForm(soloLettura, *riga, testa ? testa->IdTecnico : QString(), *m_proprio, repo))
        return false;
    // Set only after a successful `InitForm`, so a dialog started through `SMC_GestioneSchema`
    // never writes to the database.
    m_salva = true;
    return true;
}

QString TFVeskViewGestioneSchema::guidCorrente() const {
    return m_guid.value(m_corrente);
}

void TFVeskViewGestioneSchema::mostra(int corrente) {
    m_guid.clear();
    for (const ContrattiRSchema& s : m_lavoro->schemiRiga(m_riga.KContrattiR))
        m_guid << s.GUID;
    // The selection is clamped: after deleting the third of three jobs with row 2 current, row 1
    // becomes current.
    m_corrente = m_guid.isEmpty() ? -1 : qBound(0, corrente, static_cast<int>(m_guid.size()) - 1);
    Q_EMIT rowsChanged();
    m_date->aggiorna();
}

ContrattiRSchema& TFVeskViewGestioneSchema::schema(int row) {
    // The row's key is looked up in the full job list. A negative row or a key that is not found
    // throws, and the reference is valid only until that list changes.
    const int i = m_lavoro->indiceSchema(m_guid.value(row));
    if (row < 0 || i < 0)
        throw UserError(QStringLiteral("Nessun intervento dello schema selezionato"));
    return m_lavoro->schemi()[i];
}

const ContrattiRSchema& TFVeskViewGestioneSchema::schema(int row) const {
    // The const overload reuses the non-const lookup, which does not modify anything.
    return const_cast<TFVeskViewGestioneSchema*>(this)->schema(row);
}

QVariant TFVeskViewGestioneSchema::rowValue(int row, const QString& field) const {
    if (row < 0 || row >= rowCount())
        return {};
    const ContrattiRSchema& s = schema(row);
    // The date count is taken from the job's current dates each time it is read.
    if (field.compare(kNrDate, Qt::CaseInsensitive) == 0)
        return static_cast<int>(m_lavoro->dateSchema(s.GUID).size());
    const FieldDef* f = m_campi.find(field);
    return f ? valoriDaRecord(s).value(f->name) : QVariant();
}

bool TFVeskViewGestioneSchema::selectRow(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    m_corrente = row;
    m_date->aggiorna();
    return true;
}

bool TFVeskViewGestioneSchema::isRowReadOnly(const QString& field) const {
    const FieldDef* f = m_campi.find(field);
    return m_readOnly || !f || f->readOnly || f->calculated;
}

void TFVeskViewGestioneSchema::appendRow() {
    throw UserError(QStringLiteral("Gli interventi dello schema vengono dallo schema del contratto"));
}

void TFVeskViewGestioneSchema::setRowValue(const QString& field, const QVariant& value) {
    if (m_readOnly)
        throw UserError(QStringLiteral("Schema in sola lettura"));
    const FieldDef& f = m_campi.require(field);
    if (f.readOnly || f.calculated)
        throw UserError(QStringLiteral("Campo non modificabile: ") + f.caption);
    checkFieldValue(f, value);
    if (f.type == FieldType::Lookup && !f.lookup.table.isEmpty() &&
        !value.toString().trimmed().isEmpty())
        checkLookup(f, value);
    // Runs after the general value and lookup checks, and before anything is written; a refused
    // value leaves the job unchanged.
    controllaParametro(f.name, value);
    ContrattiRSchema& s = schema(m_corrente);
    QVariantMap v = valoriDaRecord(s);
    const bool unita = f.name == QLatin1String("FlGi_Me_An") ||
                       f.name == QLatin1String("FlTipoPeriodicita");
    // For example, " m" is stored as "M".
    v.insert(f.name, unita ? QVariant(value.toString().trimmed().toUpper()) : value);
    s = recordDaValori<ContrattiRSchema>(v);
    // How the job starts decides its first dates; the dates already planned stay as they are.
    if (muoveDate(f.name))
        ricalcolaDateSchema(s, m_riga.DaData, m_lavoro->oggi());
    segnaModificato();
    Q_EMIT rowsChanged();
}

void TFVeskViewGestioneSchema::deleteRow() {
    if (m_readOnly)
        throw UserError(QStringLiteral("Schema in sola lettura"));
    const QString guid = guidCorrente();
    if (guid.isEmpty())
        return;
    // A job that already has dates cannot be deleted; its dates would lose their job.
    if (m_lavoro->haDate(guid))
        throw UserError(QString::fromUtf8("Schema Interventi già generati"));
    m_lavoro->schemi().removeIf([&](const ContrattiRSchema& s) { return s.GUID == guid; });
    segnaModificato();
    // `mostra` clamps the old index, so the next job, or the last one, becomes current.
    mostra(m_corrente);
}

bool TFVeskViewGestioneSchema::isActionEnabled(const QString& name) const {
    // "Genera Schema" needs a current job; "Genera Tutti" needs the row to have at least one job.
    if (stessoNome(name, "GeneraSchema"))
        return !m_readOnly && m_corrente >= 0;
    if (stessoNome(name, "GeneraTutti"))
        return !m_readOnly && !m_guid.isEmpty();
    return TfdlgBase::isActionEnabled(name);
}

void TFVeskViewGestioneSchema::segnaModificato() {
    // `stateChanged` is emitted only on the first change, not on every edit.
    if (!m_modificato) {
        m_modificato = true;
        Q_EMIT stateChanged();
    }
}

void TFVeskViewGestioneSchema::generaSchema() {
    const int prima = static_cast<int>(m_lavoro->date().size());
    // A refused generation ends with `SilentAbort`, so no second message follows.
    if (!m_lavoro->SMC_GeneraSchemaD(m_riga, schema(m_corrente), false, false))
        throw SilentAbort();
    // The copy is marked as changed only when the number of dates differs afterwards.
    if (m_lavoro->date().size() != prima)
        segnaModificato();
    mostra(m_corrente);
}

void TFVeskViewGestioneSchema::generaTutti() {
    const int prima = static_cast<int>(m_lavoro->date().size());
    bool tutti = true;
    // Loops over a copy of the keys and passes each job by value, so the generation never works on
    // a reference into the list it changes. A failure does not stop the loop; the refresh happens
    // first and the abort is raised at the end.
    for (const QString& guid : QStringList(m_guid)) {
        const int i = m_lavoro->indiceSchema(guid);
        if (i >= 0 && !m_lavoro->SMC_GeneraSchemaD(m_riga, ContrattiRSchema(m_lavoro->schemi()[i]),
                                                   false, true))
            tutti = false;
    }
    if (m_lavoro->date().size() != prima)
        segnaModificato();
    mostra(m_corrente);
    if (!tutti)
        throw SilentAbort();
}

void TFVeskViewGestioneSchema::conferma() {
    if (m_readOnly || !m_modificato)
        return;
    const int k = m_riga.KContrattiR;
    // The database is written only when the dialog was opened by key.
    if (m_salva) {
        SchemiRepository(Host::current().db()).SMC_PostDati(k, *m_lavoro);
    }
    if (m_contratto) {
        // Replaces rather than appends: the row's old jobs and dates are removed from the
        // contract's schedules, then the jobs and those dates of the copy that belong to this row
        // are added.
        m_contratto->rimuoviRiga(k);
        for (const ContrattiRSchema& s : m_lavoro->schemiRiga(k))
            m_contratto->schemi() << s;
        for (const ContrattiRSchemaD& d : m_lavoro->date())
            if (d.KContrattiR == k)
                m_contratto->date() << d;
    }
    // Cleared so that a second `conferma` does nothing.
    m_modificato = false;
}

bool SMC_GestioneSchema(bool readOnly, const ContrattiR& riga, const QString& tecnico,
                        SchemiContratto& memoria, SchemiRepository& repo,
                        const std::function<void(TFVeskViewGestioneSchema&)>& mostra) {
    TFVeskViewGestioneSchema dialogo;
    // When `InitForm` fails, `mostra` is never called and the result is false.
    if (!dialogo.InitForm(readOnly, riga, tecnico, memoria, repo))
        return false;
    if (mostra)
        mostra(dialogo);
    return dialogo.accepted();
}

QString gestioneSchemaCode() {
    return QStringLiteral("VESKGESTIONESCHEMA");
}

} // namespace arv
