/*
 * Shows a call history in two dialogs. TFVeskViewDStoricoChiamate keeps the account, the
 * destination and the reference day, reads the account's calls through storicoChiamate for the
 * period in FlStorico into a read-only grid, and rewrites the _Dettaglio text from
 * dettaglioChiamata whenever the current row moves. Changing the period or the account reloads the
 * list. TFVeskViewDMovimentiChiamata loads one call's movements once, at construction. Both share
 * the column helpers and the movimenti query.
 */
#include "storicochiamate.h"

#include "calls/regolechiamate.h"
#include "calls/ricercachiamate.h"
#include "host/host.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

// Makes every column read-only and hides the two counters. The counters stay in the rows so that
// dettaglio and conferma can read KChiamateT.
FieldSet soloLettura(FieldSet s) {
    FieldSet out;
    for (FieldDef f : s) {
        f.readOnly = true;
        f.hidden = f.name == QLatin1String("KChiamateT") || f.name == QLatin1String("KChiamateD");
        out.append(f);
    }
    return out;
}

FieldSet colonneChiamate() {
    return soloLettura({integerField("KChiamateT", "Contatore"), integerField("Anno", "Anno"),
                        integerField("IdChiamata", "Numero"), dateField("Data", "Data"),
                        textField("OraInizio", "Ora", 5), textField("IdOggetto", "Oggetto", 5),
                        textField("DsOggetto1", "Descrizione oggetto", 50),
                        textField("IdTecnicoAtt", "Tecnico", 6),
                        choiceField("FlChiusa", "Stato",
                                    {{0, QStringLiteral("Aperta")}, {1, QStringLiteral("Chiusa")}}),
                        integerField("IdIntervento", "Intervento")});
}

FieldSet colonneMovimenti() {
    return soloLettura({integerField("KChiamateD", "Contatore"), dateField("DataMov", "Data"),
                        textField("OraMov", "Ora", 5), textField("IdTecnico", "Tecnico", 6),
                        textField("IdEsito", "Esito", 5), textField("IdTipoMez", "Mezzo", 5),
                        integerField("IdStatoChi", "Stato"), memoField("NoteInt", "Note")});
}

// Movements of one call ordered by date, then time, then counter, so movements with the same date
// and time follow their counter. Each row is a map with the keys of colonneMovimenti.
QList<QVariantMap> movimenti(Db& db, int kChiamateT) {
    SqlQuery q(db, QStringLiteral("SELECT KChiamateD, DataMov, OraMov, IdTecnico, IdEsito, IdTipoMez, "
                                  "IdStatoChi, NoteInt FROM PAST_ChiamateD WHERE KChiamateT = :k "
                                  "ORDER BY DataMov, OraMov, KChiamateD"));
    q.bind(QStringLiteral(":k"), kChiamateT).exec();
    QList<QVariantMap> out;
    while (q.next())
        out.append({{QStringLiteral("KChiamateD"), q.integer(QStringLiteral("KChiamateD"))},
                    {QStringLiteral("DataMov"), q.date(QStringLiteral("DataMov"))},
                    {QStringLiteral("OraMov"), q.text(QStringLiteral("OraMov"))},
                    {QStringLiteral("IdTecnico"), q.text(QStringLiteral("IdTecnico"))},
                    {QStringLiteral("IdEsito"), q.text(QStringLiteral("IdEsito"))},
                    {QStringLiteral("IdTipoMez"), q.text(QStringLiteral("IdTipoMez"))},
                    {QStringLiteral("IdStatoChi"), q.integer(QStringLiteral("IdStatoChi"))},
                    {QStringLiteral("NoteInt"), q.text(QStringLiteral("NoteInt"))}});
    return out;
}

} // namespace

// Builds the text from "Movimenti:" and one indented line per movement: date as dd/MM/yyyy, time,
// technician and notes, with simplified folding the notes onto one line. Then come "Interventi:"
// and one line per intervention. A call with neither still gets both headings.
QString dettaglioChiamata(Db& db, int kChiamateT) {
    QStringList righe{QStringLiteral("Movimenti:")};
    for (const QVariantMap& m : movimenti(db, kChiamateT))
        righe << QStringLiteral("  %1 %2 %3 %4")
                     .arg(m.value(QStringLiteral("DataMov")).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                          m.value(QStringLiteral("OraMov")).toString(),
                          m.value(QStringLiteral("IdTecnico")).toString(),
                          m.value(QStringLiteral("NoteInt")).toString().simplified());
    righe << QStringLiteral("Interventi:");
    SqlQuery i(db, QStringLiteral("SELECT Anno, IdIntervento, DataInter, IdTecnico, FlFatto "
                                  "FROM PAST_InterventiT WHERE KChiamateT = :k ORDER BY DataInter, IdIntervento"));
    i.bind(QStringLiteral(":k"), kChiamateT).exec();
    while (i.next())
        righe << QStringLiteral("  n° %1/%2 del %3 %4%5")
                     .arg(i.integer(QStringLiteral("IdIntervento")))
                     .arg(i.integer(QStringLiteral("Anno")))
                     .arg(i.date(QStringLiteral("DataInter")).toString(QStringLiteral("dd/MM/yyyy")),
                          i.text(QStringLiteral("IdTecnico")),
                          i.integer(QStringLiteral("FlFatto")) == 1 ? QStringLiteral(" (eseguito)")
                                                                    : QString());
    return righe.join(QLatin1Char('\n'));
}

TFVeskViewDStoricoChiamate::TFVeskViewDStoricoChiamate(QString idContoTp, QString idConto,
                                                       int idDestinazione, QDate oggi,
                                                       QObject* parent)
    : TfdlgBase(FieldSet{[] {
                             // The period field defaults to 0, the working year. The _Dettaglio
                             // memo is read-only and calculated, and only dettaglio fills it.
                             FieldDef f = choiceField("FlStorico", "Periodo",
                                                      {{0, QStringLiteral("Anno corrente")},
                                                       {1, QStringLiteral("Tutti gli anni")},
                                                       {2, QStringLiteral("Dall'anno precedente")}});
                             f.defaultValue = 0;
                             return f;
                         }(),
                         [] {
                             FieldDef f = memoField("_Dettaglio", "Movimenti e interventi");
                             f.readOnly = true;
                             f.calculated = true;
                             return f;
                         }()},
                parent),
      m_idContoTp(std::move(idContoTp)), m_idConto(std::move(idConto)),
      m_idDestinazione(idDestinazione), m_oggi(oggi), m_righe(colonneChiamate()) {
    setCaption(QStringLiteral("Stor.Chiamate"));
    // The period is set before the first aggiorna, which reads it back from the form.
    putValue(QStringLiteral("FlStorico"), 0);
    aggiorna();
}

// Reloads the rows and makes the first one current (-1 when empty). The detail is recomputed
// before the signal so the grid and the text agree.
void TFVeskViewDStoricoChiamate::aggiorna() {
    const QList<QVariantMap> r =
        storicoChiamate(Host::current().db(), m_idContoTp, m_idConto, m_idDestinazione,
                        value(QStringLiteral("FlStorico")).toInt(), m_oggi);
    m_righe.load(r);
    m_corrente = r.isEmpty() ? -1 : 0;
    dettaglio();
    Q_EMIT rowsChanged();
}

void TFVeskViewDStoricoChiamate::impostaConto(const QString& idContoTp, const QString& idConto,
                                              int idDestinazione) {
    // The same account and destination reload nothing and emit nothing, so the list and its
    // selection survive when the window shows another call of that account.
    if (idContoTp == m_idContoTp && idConto == m_idConto && idDestinazione == m_idDestinazione)
        return;
    m_idContoTp = idContoTp;
    m_idConto = idConto;
    m_idDestinazione = idDestinazione;
    aggiorna();
    Q_EMIT recordChanged();
}

void TFVeskViewDStoricoChiamate::dettaglio() {
    // With no current row the detail is cleared.
    putValue(QStringLiteral("_Dettaglio"),
             m_corrente < 0 ? QString()
                            : dettaglioChiamata(Host::current().db(),
                                                m_righe.value(m_corrente, QStringLiteral("KChiamateT")).toInt()));
}

void TFVeskViewDStoricoChiamate::onValueChanged(const FieldDef& field) {
    // Only a change of period reloads the list; every change still reaches the base handling
    // afterwards.
    if (field.name == QLatin1String("FlStorico"))
        aggiorna();
    TfdlgBase::onValueChanged(field);
}

QVariant TFVeskViewDStoricoChiamate::rowValue(int row, const QString& field) const {
    return m_righe.value(row, field);
}

bool TFVeskViewDStoricoChiamate::selectRow(int row) {
    // Out-of-range rows are refused; a valid row becomes current and rewrites the detail.
    if (row < 0 || row >= m_righe.count())
        return false;
    m_corrente = row;
    dettaglio();
    Q_EMIT rowsChanged();
    return true;
}

void TFVeskViewDStoricoChiamate::conferma() {
    // With an empty list there is nothing to open; otherwise scelta returns the current row's
    // counter.
    if (m_corrente < 0)
        throw UserError(QStringLiteral("Nessuna chiamata trovata !"));
    m_scelta = m_righe.value(m_corrente, QStringLiteral("KChiamateT")).toInt();
}

TFVeskViewDMovimentiChiamata::TFVeskViewDMovimentiChiamata(int kChiamateT, QObject* parent)
    : TfdlgBase(FieldSet{}, parent), m_righe(colonneMovimenti()) {
    setCaption(QStringLiteral("Elenco Movimenti Collegati"));
    const QList<QVariantMap> r = movimenti(Host::current().db(), kChiamateT);
    m_righe.load(r);
    m_corrente = r.isEmpty() ? -1 : 0;
}

QVariant TFVeskViewDMovimentiChiamata::rowValue(int row, const QString& field) const {
    return m_righe.value(row, field);
}

bool TFVeskViewDMovimentiChiamata::selectRow(int row) {
    if (row < 0 || row >= m_righe.count())
        return false;
    m_corrente = row;
    Q_EMIT rowsChanged();
    return true;
}

} // namespace arv
