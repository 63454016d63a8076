/*
 * Dialog for editing the instalments of a split or distributed contract row. InitForm binds it to
 * a list owned by the caller, which must outlive the dialog, together with the row, the head and
 * the split id, and loads that list into an in-memory grid with a current row. Edits go to the
 * current row through setRowValue. Genera, enabled only for tnRipartizione, rebuilds the grid with
 * rateRipartizione from the panel values. conferma checks the grid with controllaRate before
 * copying it into the caller's list. mostraCon wraps all this in the callback the data module
 * takes.
 */
#include "frazionarighecontroller.h"

#include "contracts/righecontratto.h"
#include "platform/error.h"

namespace arv {

namespace {

FieldSet campiPannello() {
    LookupDef unita;
    unita.integerCode = true;
    unita.choices = {
        {0, QStringLiteral("Giorni")}, {1, QStringLiteral("Mesi")}, {2, QStringLiteral("Anni")}};
    return FieldSet{
        FieldDef{.name = QStringLiteral("NumeroRate"),
                 .caption = QStringLiteral("Numero rate"),
                 .type = FieldType::Integer,
                 .defaultValue = 0},
        FieldDef{.name = QStringLiteral("Valore"),
                 .caption = QStringLiteral("Periodicità"),
                 .type = FieldType::Integer,
                 .defaultValue = 0},
        FieldDef{.name = QStringLiteral("FlGi_Me_An"),
                 .caption = QStringLiteral("Unità"),
                 .type = FieldType::Lookup,
                 .defaultValue = 1,
                 .lookup = unita},
    };
}

// Decimals per column: price decimals for Prezzo, percentage decimals for QtaMonteOre, quantity
// decimals for every other column.
FieldSet campiRate(const ParametriImporti& p) {
    FieldSet f = campiDaRecord<RataFrazionata>([&p](const QString& name) {
        if (name == QLatin1String("Prezzo"))
            return p.GetDecimali(formato::kPrezzo);
        if (name == QLatin1String("QtaMonteOre"))
            return p.GetDecimali(formato::kPercentuale);
        return p.GetDecimali(formato::kQuantita);
    });
    // The split decides these; the user edits periods, amounts and allowances.
    for (const char* name : {"IdRigaFrazionata", "FlFrazionata"})
        f.find(QString::fromLatin1(name))->readOnly = true;
    return f;
}

// Reads a panel value through Decimal as a whole number, then narrows it to int.
int intero(const QVariant& v) {
    return static_cast<int>(Decimal::fromVariant(v).toLongLong());
}

} // namespace

TFVeskViewDContrattiFrazionaRighe::TFVeskViewDContrattiFrazionaRighe(
    const ParametriImporti& parametri, QObject* parent)
    : TfdlgBase(campiPannello(), parent), m_parametri(parametri), m_rate(campiRate(parametri)) {
    setCaption(QStringLiteral("Gestione Righe Frazionamento / Ripartizione"));
    addAction({QStringLiteral("Genera"), QStringLiteral("Genera"), QStringLiteral("dialog"),
               QString(), QStringLiteral("run")},
              [this] { genera(); });
}

void TFVeskViewDContrattiFrazionaRighe::InitForm(TNVESK_TipoFrazionamento tipo,
                                                 QList<RataFrazionata>& rate,
                                                 const ContrattiR& riga, const ContrattiT& testa,
                                                 const QString& idRigaFrazionata) {
    m_tipo = tipo;
    m_buffer = &rate;
    m_riga = riga;
    m_testa = testa;
    m_id = idRigaFrazionata;
    // The head's unit is clamped into 0..2, so a stored 5 shows as 2 ("Anni") and a negative value
    // as 0 ("Giorni").
    putValue(QStringLiteral("FlGi_Me_An"), qBound(0, testa.FlGi_Me_An, 2));
    mostra(rate);
}

TFVeskDMContratti::MostraFrazionamento TFVeskViewDContrattiFrazionaRighe::mostraCon(
    const ParametriImporti& parametri,
    std::function<void(TFVeskViewDContrattiFrazionaRighe&)> esegui) {
    // The callback keeps its own copies of the parameters and of the optional step; the dialog
    // lives only for one call, and its answer is what accepted() returns after that step.
    return [parametri, esegui](TNVESK_TipoFrazionamento tipo, QList<RataFrazionata>& rate,
                               const ContrattiR& riga, const ContrattiT& testa, const QString& id) {
        TFVeskViewDContrattiFrazionaRighe dialogo(parametri);
        dialogo.InitForm(tipo, rate, riga, testa, id);
        if (esegui)
            esegui(dialogo);
        return dialogo.accepted();
    };
}

void TFVeskViewDContrattiFrazionaRighe::mostra(const QList<RataFrazionata>& rate) {
    QList<QVariantMap> values;
    for (const RataFrazionata& r : rate)
        values.append(valoriDaRecord(r));
    m_rate.load(values);
    // The first instalment becomes current, or -1 when there are none, which makes setRowValue
    // throw and deleteRow do nothing.
    m_corrente = m_rate.count() > 0 ? 0 : -1;
    Q_EMIT rowsChanged();
}

QList<RataFrazionata> TFVeskViewDContrattiFrazionaRighe::rate() const {
    QList<RataFrazionata> out;
    for (int i = 0; i < m_rate.count(); ++i)
        out.append(recordDaValori<RataFrazionata>(m_rate.values(i)));
    return out;
}

QVariant TFVeskViewDContrattiFrazionaRighe::rowValue(int row, const QString& field) const {
    return m_rate.value(row, field);
}

bool TFVeskViewDContrattiFrazionaRighe::selectRow(int row) {
    if (row < 0 || row >= m_rate.count())
        return false;
    m_corrente = row;
    return true;
}

void TFVeskViewDContrattiFrazionaRighe::appendRow() {
    RataFrazionata r;
    r.IdRigaFrazionata = m_id;
    // Numbered after the current count (with 3 instalments the new one is 4), with the split id
    // and the row's quantity filled in.
    r.NrRataFrazionata = m_rate.count() + 1;
    r.Quantita = m_riga.Quantita;
    m_corrente = m_rate.append(valoriDaRecord(r));
    Q_EMIT rowsChanged();
}

void TFVeskViewDContrattiFrazionaRighe::setRowValue(const QString& field, const QVariant& value) {
    if (m_corrente < 0)
        throw UserError(QStringLiteral("Nessuna rata selezionata"));
    const FieldDef& f = m_rate.fields().require(field);
    if (f.readOnly)
        throw UserError(QStringLiteral("Campo non modificabile: ") + f.caption);
    checkFieldValue(f, value);
    m_rate.setValue(m_corrente, f.name, value);
    // A new start moves the invoicing month with it.
    if (f.name == QLatin1String("DataInizio") && value.toDate().isValid()) {
        m_rate.setValue(m_corrente, QStringLiteral("Mese"), value.toDate().month());
        m_rate.setValue(m_corrente, QStringLiteral("Anno"), value.toDate().year());
    }
    Q_EMIT rowsChanged();
}

void TFVeskViewDContrattiFrazionaRighe::deleteRow() {
    if (m_corrente < 0)
        return;
    m_rate.remove(m_corrente);
    // Deleting index 2 of 3 instalments leaves index 1 current; deleting the only one leaves -1.
    m_corrente = qMin(m_corrente, m_rate.count() - 1);
    Q_EMIT rowsChanged();
}

bool TFVeskViewDContrattiFrazionaRighe::isActionEnabled(const QString& name) const {
    if (name.compare(QLatin1String("Genera"), Qt::CaseInsensitive) == 0)
        return m_tipo == TNVESK_TipoFrazionamento::tnRipartizione;
    return TfdlgBase::isActionEnabled(name);
}

void TFVeskViewDContrattiFrazionaRighe::genera() {
    const int n = intero(value(QStringLiteral("NumeroRate")));
    const int valore = intero(value(QStringLiteral("Valore")));
    const int unita = intero(value(QStringLiteral("FlGi_Me_An")));
    // Refused counts are told before the allowance question.
    rateRipartizione(m_riga, n, valore, unita, false, m_id, m_parametri);
    mostra(
        rateRipartizione(m_riga, n, valore, unita, chiediFrazionaMonte(m_riga), m_id, m_parametri));
}

void TFVeskViewDContrattiFrazionaRighe::conferma() {
    const QList<RataFrazionata> r = rate();
    controllaRate(r);
    // The buffer is null until InitForm has run, and then nothing is written back.
    if (m_buffer)
        *m_buffer = r;
}

} // namespace arv
