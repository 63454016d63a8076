/*
 * Runs the "Cerca Contratto" dialog: filter fields come from campiFiltri, the result grid's
 * columns from colonne, and the "Cerca" action (F5) reads the filters through filtri, checks
 * customer, type and date order, then fills the grid from RicercaContratti. The grid rows live in
 * an EditingCopy with a current-row index that selectRow moves. conferma turns that row's
 * KContrattiT into the key scelto returns. Confirming while the grid is empty runs the search
 * first, so the typed filters alone are enough.
 */
#include "cercacontratticontroller.h"

#include "contracts/tabellecontrattirepository.h"
#include "host/host.h"
#include "platform/error.h"

namespace arv {

namespace {

FieldSet campiFiltri() {
    // The state filter is a look-up stored as an integer code. The four choices are the
    // FiltriContratti constants, and the field starts at 0.
    LookupDef stati;
    stati.integerCode = true;
    stati.choices = {{FiltriContratti::Tutti, QStringLiteral("Tutti")},
                     {FiltriContratti::Annullati, QStringLiteral("Annullati")},
                     {FiltriContratti::Sospesi, QStringLiteral("Sospesi")},
                     {FiltriContratti::InCorso, QStringLiteral("Né annullati né sospesi")}};
    FieldDef stato{.name = QStringLiteral("FlStato"),
                   .caption = QStringLiteral("Stato"),
                   .type = FieldType::Lookup,
                   .defaultValue = 0,
                   .lookup = stati};
    return {textField("IdConto", "Cliente", 8),
            textField("IdTipoContratto", "Tipo contratto", 3),
            integerField("Anno", "Anno"),
            textField("DaNumero", "Da numero", 8),
            textField("ANumero", "A numero", 8),
            dateField("DaData", "Da data"),
            dateField("AData", "A data"),
            stato,
            textField("IdAgente", "Agente", 8)};
}

FieldSet colonne() {
    // KContrattiT is listed with the visible columns because conferma reads the chosen contract's
    // key from it.
    FieldSet s{integerField("KContrattiT", "Contatore"),
               integerField("Anno", "Anno"),
               integerField("Serie", "Serie"),
               textField("IdContratto", "Numero", 8),
               dateField("Data", "Data"),
               textField("IdTipoContratto", "Tipo", 3),
               textField("IdConto", "Cliente", 8),
               textField("RagioneSociale", "Ragione sociale", 60),
               textField("DsContratto", "Descrizione", 60)};
    FieldSet out;
    for (FieldDef f : s) {
        f.readOnly = true;
        // Every column is read-only, and only the counter is hidden, so the key travels with each
        // row without being shown.
        f.hidden = f.name == QLatin1String("KContrattiT");
        out.append(f);
    }
    return out;
}

QString testo(const QVariant& v) {
    // Trimming makes a field typed as blanks count as empty, so cerca neither checks nor filters
    // on it.
    return v.toString().trimmed();
}

} // namespace

TFVeskViewDCercaContratti::TFVeskViewDCercaContratti(QObject* parent)
    : TfdlgBase(campiFiltri(), parent), m_righe(colonne()) {
    setCaption(QStringLiteral("Cerca Contratto"));
    addAction({QStringLiteral("Cerca"), QStringLiteral("Cerca"), QStringLiteral("dialog"),
               QStringLiteral("F5"), QStringLiteral("run")},
              [this] { cerca(); });
}

FiltriContratti TFVeskViewDCercaContratti::filtri() const {
    FiltriContratti f;
    f.idCliente = testo(value(QStringLiteral("IdConto")));
    f.idTipoContratto = testo(value(QStringLiteral("IdTipoContratto")));
    // An empty year becomes 0 through toInt, and an empty date becomes an invalid QDate through
    // toDate; cerca reads an invalid date as an open end.
    f.anno = value(QStringLiteral("Anno")).toInt();
    f.daNumero = testo(value(QStringLiteral("DaNumero")));
    f.aNumero = testo(value(QStringLiteral("ANumero")));
    f.daData = value(QStringLiteral("DaData")).toDate();
    f.aData = value(QStringLiteral("AData")).toDate();
    f.stato = value(QStringLiteral("FlStato")).toInt();
    f.idAgente = testo(value(QStringLiteral("IdAgente")));
    return f;
}

void TFVeskViewDCercaContratti::cerca() {
    Db& db = Host::current().db();
    const FiltriContratti f = filtri();
    RicercaContratti ricerca(db);
    // The customer is looked up only when one was typed, and an unknown code stops the search
    // before any query runs.
    if (!f.idCliente.isEmpty() && !ricerca.clienteEsiste(f.idCliente))
        throw UserError(QStringLiteral("Codice Cliente non valido!"));
    if (!f.idTipoContratto.isEmpty() &&
        !TabelleContrattiRepository(db).tipoContratto(f.idTipoContratto))
        throw UserError(QStringLiteral("Codice Tipo Contratto non valido!"));
    // The range is refused only when both ends are set and the end comes first. For example, from
    // 10/03 to 01/03 is refused, while from 10/03 with no end passes.
    if (f.daData.isValid() && f.aData.isValid() && f.aData < f.daData)
        throw UserError(QStringLiteral("La data finale è antecedente alla data iniziale!"));
    QList<QVariantMap> righe;
    // Each found contract becomes a map keyed by the column names of colonne, which is how
    // rowValue and conferma find its values by field name.
    for (const ContrattoTrovato& c : ricerca.cerca(f))
        righe.append({{QStringLiteral("KContrattiT"), c.KContrattiT},
                      {QStringLiteral("Anno"), c.Anno},
                      {QStringLiteral("Serie"), c.Serie},
                      {QStringLiteral("IdContratto"), c.IdContratto},
                      {QStringLiteral("Data"), c.Data},
                      {QStringLiteral("IdTipoContratto"), c.IdTipoContratto},
                      {QStringLiteral("IdConto"), c.IdConto},
                      {QStringLiteral("RagioneSociale"), c.RagioneSociale},
                      {QStringLiteral("DsContratto"), c.DsContratto}});
    m_righe.load(righe);
    // The first found row becomes current, or -1 when nothing matched; conferma refuses the -1.
    m_corrente = righe.isEmpty() ? -1 : 0;
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
}

QVariant TFVeskViewDCercaContratti::rowValue(int row, const QString& field) const {
    return m_righe.value(row, field);
}

bool TFVeskViewDCercaContratti::selectRow(int row) {
    // An index outside the grid is rejected with false and leaves the current row as it was.
    if (row < 0 || row >= m_righe.count())
        return false;
    m_corrente = row;
    return true;
}

void TFVeskViewDCercaContratti::conferma() {
    // Confirming before any search searches with the filters typed.
    if (m_righe.count() == 0)
        cerca();
    if (m_corrente < 0)
        throw UserError(QStringLiteral("Nessun contratto trovato !"));
    // Only the hidden key is taken, so scelto stays 0 until a confirm succeeds.
    m_scelto = m_righe.value(m_corrente, QStringLiteral("KContrattiT")).toInt();
}

} // namespace arv
