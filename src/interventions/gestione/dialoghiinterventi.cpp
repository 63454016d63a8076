#include "dialoghiinterventi.h"

#include "host/host.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

FieldSet colonneContratti() {
    FieldDef numero = textField("IdContratto", "Numero", 8);
    numero.readOnly = true;
    FieldDef descrizione = textField("DsContratto", "Descrizione", 50);
    descrizione.readOnly = true;
    FieldDef data = dateField("Data", "Data");
    data.readOnly = true;
    FieldDef scadenza = dateField("DataScadenza", "Scadenza");
    scadenza.readOnly = true;
    FieldDef tipo = textField("IdTipoContratto", "Tipo contratto", 8);
    tipo.readOnly = true;
    FieldDef anno = integerField("Anno", "Anno");
    anno.readOnly = true;
    FieldDef chiave = counterField("KContrattiT");
    return FieldSet({chiave, numero, anno, data, scadenza, tipo, descrizione});
}

} // namespace

TFVeskViewDContrattiDaCollegare::TFVeskViewDContrattiDaCollegare(const QString& idContoTp,
                                                                 const QString& idConto,
                                                                 int idDestinazione,
                                                                 const QDate& data, QObject* parent)
    : TfdlgBase({}, parent), m_righe(colonneContratti()) {
    setCaption(QStringLiteral("Ricerca Contratti  da collegare"));
    // Neither cancelled nor terminated at the intervention's date.
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT KContrattiT, Anno, IdContratto, Data, DataScadenza, "
                              "IdTipoContratto, DsContratto FROM PAST_ContrattiT T "
                              "WHERE T.IdContoTp = :tp AND T.IdConto = :c AND T.IdDestinazione = :d "
                              "AND (T.DataAnnullamento IS NULL OR T.DataAnnullamento >= :a) "
                              "AND (T.DataInvioDisdetta IS NULL OR T.DataInvioDisdetta >= :i) "
                              "ORDER BY Anno DESC, LENGTH(IdContratto) DESC, IdContratto DESC"));
    const QDate riferimento = data.isValid() ? data : Host::current().user().DataLavoro;
    q.bind(QStringLiteral(":tp"), idContoTp.isEmpty() ? QStringLiteral("CL") : idContoTp)
        .bind(QStringLiteral(":c"), idConto)
        .bind(QStringLiteral(":d"), idDestinazione)
        .bind(QStringLiteral(":a"), riferimento)
        .bind(QStringLiteral(":i"), riferimento)
        .exec();
    QList<QVariantMap> righe;
    while (q.next())
        righe.append({{QStringLiteral("KContrattiT"), q.integer(QStringLiteral("KContrattiT"))},
                      {QStringLiteral("Anno"), q.integer(QStringLiteral("Anno"))},
                      {QStringLiteral("IdContratto"), q.text(QStringLiteral("IdContratto"))},
                      {QStringLiteral("Data"), q.date(QStringLiteral("Data"))},
                      {QStringLiteral("DataScadenza"), q.date(QStringLiteral("DataScadenza"))},
                      {QStringLiteral("IdTipoContratto"), q.text(QStringLiteral("IdTipoContratto"))},
                      {QStringLiteral("DsContratto"), q.text(QStringLiteral("DsContratto"))}});
    m_righe.load(righe);
    m_corrente = righe.isEmpty() ? -1 : 0;
}

QVariant TFVeskViewDContrattiDaCollegare::rowValue(int row, const QString& field) const {
    return m_righe.value(row, field);
}

bool TFVeskViewDContrattiDaCollegare::selectRow(int row) {
    if (row < 0 || row >= m_righe.count())
        return false;
    m_corrente = row;
    return true;
}

void TFVeskViewDContrattiDaCollegare::conferma() {
    if (m_corrente < 0)
        throw UserError(QStringLiteral("Contratto non trovato!"));
    m_scelto = m_righe.value(m_corrente, QStringLiteral("KContrattiT")).toInt();
}

TFVeskViewDForzaRifIntervento::TFVeskViewDForzaRifIntervento(int numero, const QDate& data,
                                                             QObject* parent)
    : TfdlgBase(FieldSet({integerField("Numero", "Numero documento"),
                          dateField("DataDocumento", "Data documento")}),
                parent) {
    setCaption(QStringLiteral("Forza Rif. Documento"));
    setValue(QStringLiteral("Numero"), numero);
    setValue(QStringLiteral("DataDocumento"), data);
}

int TFVeskViewDForzaRifIntervento::numero() const {
    return value(QStringLiteral("Numero")).toInt();
}

QDate TFVeskViewDForzaRifIntervento::data() const {
    return value(QStringLiteral("DataDocumento")).toDate();
}

void TFVeskViewDForzaRifIntervento::conferma() {
    if (numero() < 0)
        throw UserError(QStringLiteral("Numero documento non valido"));
    if (numero() != 0 && !data().isValid())
        throw UserError(QStringLiteral("Indicare la data del documento"));
}

TFVeskViewDSceltaCodice::TFVeskViewDSceltaCodice(const QString& caption, const FieldDef& campo,
                                                 QObject* parent)
    : TfdlgBase(FieldSet({campo}), parent), m_campo(campo.name) {
    setCaption(caption);
}

QString TFVeskViewDSceltaCodice::codice() const {
    return value(m_campo).toString().trimmed();
}

void TFVeskViewDSceltaCodice::conferma() {
    if (codice().isEmpty())
        throw UserError(QStringLiteral("Indicare un codice"));
}

} // namespace arv
