/*
 * Builds the call search dialog: a filter form with the fields of campiFiltri, and a read-only
 * result grid held in an EditingCopy with the columns of colonne. cerca reads the filters into a
 * FiltriChiamate, runs cercaChiamate on the current host's database and reloads the grid with its
 * first row selected. selectRow moves the current row, and conferma turns it into the chosen
 * counter. trovate returns the KChiamateT of every row found, in grid order.
 */
#include "ricercachiamatedialog.h"

#include "host/host.h"
#include "platform/error.h"

namespace arv {

namespace {

// Choice filter whose default is -1, the "Tutte" entry of both lists built with it, so an
// untouched filter puts no restriction on the search.
FieldDef scelta(const char* name, const char* caption, const QList<LookupChoice>& scelte) {
    FieldDef f = choiceField(name, caption, scelte);
    f.defaultValue = -1;
    return f;
}

// Lookup filter with lookup.anyCode set, so the field accepts a code typed by hand as well as one
// picked from the table.
FieldDef codice(const char* name, const char* caption, const char* table, const char* code,
                const char* text) {
    FieldDef f = lookupField(name, caption, table, code, text);
    f.lookup.anyCode = true;
    return f;
}

FieldSet campiFiltri() {
    // The state filter is built here rather than through codice because it passes the extra true
    // to lookupField; it still sets anyCode like the others.
    FieldDef stato = lookupField("IdStatoChi", "Stato chiamata", "PAST_StatoChi", "IdStatoChi",
                                 "DsStatoChi", true);
    stato.lookup.anyCode = true;
    return {integerField("Anno", "Anno"),
            dateField("DaData", "Da data"),
            dateField("AData", "A data"),
            scelta("TipoCl", "Tipo anagrafica",
                   {{-1, QStringLiteral("Tutte")},
                    {0, QStringLiteral("Cliente")},
                    {1, QStringLiteral("Cliente provvisorio")},
                    {2, QStringLiteral("Fornitore")}}),
            textField("IdConto", "Cliente / Fornitore", 8),
            integerField("IdDestinazione", "Destinazione"),
            integerField("IdChiamata", "Numero chiamata"),
            codice("IdTipoChiamata", "Tipo chiamata", "PAST_TipiChiamata", "IdTipoChiamata",
                   "DsTipoChiamata"),
            scelta("FlChiusa", "Aperte / chiuse",
                   {{-1, QStringLiteral("Tutte")},
                    {0, QStringLiteral("Aperte")},
                    {1, QStringLiteral("Chiuse")}}),
            stato,
            codice("IdGruppo", "Gruppo", "PAST_Gruppi", "IdGruppo", "DsGruppo"),
            codice("IdTecnico", "Tecnico iniziale", "PAST_Tecnici", "IdTecnico", "DsTecnico"),
            codice("IdTecnicoAtt", "Tecnico attuale", "PAST_Tecnici", "IdTecnico", "DsTecnico"),
            codice("IdTecnicoRic", "Tecnico richiedente", "PAST_Tecnici", "IdTecnico", "DsTecnico"),
            codice("IdOggetto", "Oggetto", "PAST_Oggetti", "IdOggetto", "DsOggetto"),
            dateField("DataScad", "Scadenza entro il")};
}

FieldSet colonne() {
    FieldSet s{integerField("KChiamateT", "Contatore"),
               integerField("Anno", "Anno"),
               integerField("IdChiamata", "Numero"),
               dateField("Data", "Data"),
               textField("OraInizio", "Ora", 5),
               textField("IdConto", "Conto", 8),
               textField("RagioneSociale", "Ragione sociale", 60),
               textField("IdOggetto", "Oggetto", 5),
               textField("DsOggetto1", "Descrizione oggetto", 50),
               textField("IdTecnicoAtt", "Tecnico", 6),
               choiceField("FlChiusa", "Stato",
                           {{0, QStringLiteral("Aperta")}, {1, QStringLiteral("Chiusa")}})};
    // Every column becomes read-only; KChiamateT stays in the rows but is hidden, because conferma
    // and trovate read the counter from it.
    FieldSet out;
    for (FieldDef f : s) {
        f.readOnly = true;
        f.hidden = f.name == QLatin1String("KChiamateT");
        out.append(f);
    }
    return out;
}

// Trimmed text of a filter value; a null or invalid value gives an empty string.
QString testo(const QVariant& v) {
    return v.toString().trimmed();
}

} // namespace

TFVeskViewDRicercaChiamate::TFVeskViewDRicercaChiamate(QObject* parent)
    : TfdlgBase(campiFiltri(), parent), m_righe(colonne()) {
    setCaption(QStringLiteral("Ricerca Chiamate"));
    addAction({QStringLiteral("Cerca"), QStringLiteral("Cerca"), QStringLiteral("dialog"),
               QStringLiteral("F5"), QStringLiteral("run")},
              [this] { cerca(); });
}

FiltriChiamate TFVeskViewDRicercaChiamate::filtri() const {
    FiltriChiamate f;
    // Integer filters left empty come out as 0 through toInt.
    f.Anno = value(QStringLiteral("Anno")).toInt();
    f.DaData = value(QStringLiteral("DaData")).toDate();
    f.AData = value(QStringLiteral("AData")).toDate();
    // Only an invalid value (nothing chosen) becomes -1, "Tutte"; a chosen 0, customer, stays 0
    // and is not mistaken for no filter. FlChiusa below follows the same rule.
    f.TipoCl = value(QStringLiteral("TipoCl")).isValid() ? value(QStringLiteral("TipoCl")).toInt() : -1;
    f.IdConto = testo(value(QStringLiteral("IdConto")));
    f.IdDestinazione = value(QStringLiteral("IdDestinazione")).toInt();
    f.IdChiamata = value(QStringLiteral("IdChiamata")).toInt();
    f.IdTipoChiamata = testo(value(QStringLiteral("IdTipoChiamata")));
    f.FlChiusa = value(QStringLiteral("FlChiusa")).isValid() ? value(QStringLiteral("FlChiusa")).toInt() : -1;
    f.IdStatoChi = value(QStringLiteral("IdStatoChi")).toInt();
    f.IdGruppo = testo(value(QStringLiteral("IdGruppo")));
    f.IdTecnico = testo(value(QStringLiteral("IdTecnico")));
    f.IdTecnicoAtt = testo(value(QStringLiteral("IdTecnicoAtt")));
    f.IdTecnicoRic = testo(value(QStringLiteral("IdTecnicoRic")));
    f.IdOggetto = testo(value(QStringLiteral("IdOggetto")));
    f.DataScad = value(QStringLiteral("DataScad")).toDate();
    return f;
}

void TFVeskViewDRicercaChiamate::cerca() {
    const FiltriChiamate f = filtri();
    // The range is checked only when both ends are set. For example, DaData 10/03 and AData 01/03
    // throws before any query, while a single end is passed on as it stands.
    if (f.DaData.isValid() && f.AData.isValid() && f.AData < f.DaData)
        throw UserError(QStringLiteral("La data finale è antecedente alla data iniziale!"));
    const QList<QVariantMap> righe = cercaChiamate(Host::current().db(), f);
    m_righe.load(righe);
    // After each search the first row becomes current, or -1 when nothing was found, which
    // conferma reports as an error.
    m_corrente = righe.isEmpty() ? -1 : 0;
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
}

QVariantList TFVeskViewDRicercaChiamate::trovate() const {
    QVariantList k;
    for (int i = 0; i < m_righe.count(); ++i)
        k << m_righe.value(i, QStringLiteral("KChiamateT"));
    return k;
}

QVariant TFVeskViewDRicercaChiamate::rowValue(int row, const QString& field) const {
    return m_righe.value(row, field);
}

bool TFVeskViewDRicercaChiamate::selectRow(int row) {
    // Rows outside 0..count-1 are refused and leave the current row as it was.
    if (row < 0 || row >= m_righe.count())
        return false;
    m_corrente = row;
    Q_EMIT rowsChanged();
    return true;
}

void TFVeskViewDRicercaChiamate::conferma() {
    // Confirming before any search searches with the filters typed.
    if (m_righe.count() == 0)
        cerca();
    // Reached with -1 only when the automatic search found nothing. A grid that is already filled
    // is not searched again, so filters changed after the last Cerca are not applied.
    if (m_corrente < 0)
        throw UserError(QStringLiteral("Nessuna chiamata trovata !"));
    // The choice is the hidden counter of the current row, which scelta() returns.
    m_scelta = m_righe.value(m_corrente, QStringLiteral("KChiamateT")).toInt();
}

} // namespace arv
