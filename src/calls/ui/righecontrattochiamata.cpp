#include "righecontrattochiamata.h"

#include "host/host.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

FieldSet colonne() {
    FieldSet s{integerField("KContrattiR", "Contatore"), textField("IdProdotto", "Prodotto", 22),
               textField("Descrizione", "Descrizione", 60), dateField("DaData", "Dal"),
               dateField("AData", "Al")};
    FieldSet out;
    for (FieldDef f : s) {
        f.readOnly = true;
        f.hidden = f.name == QLatin1String("KContrattiR");
        out.append(f);
    }
    return out;
}

} // namespace

TFVeskViewDRigheContrattoChiamata::TFVeskViewDRigheContrattoChiamata(int kContrattiT,
                                                                     const QDate& data,
                                                                     QObject* parent)
    : TfdlgBase(FieldSet{}, parent), m_righe(colonne()) {
    setCaption(QStringLiteral("Righe da Contratto"));
    // Rows without dates are in force; dated rows when the call's day is inside them.
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT KContrattiR, IdProdotto, Descrizione, DaData, AData "
                              "FROM PAST_ContrattiR WHERE KContrattiT = :k "
                              "AND (DaData IS NULL OR DaData <= :d) AND (AData IS NULL OR AData >= :d2) "
                              "ORDER BY NumOrdine, KContrattiR"));
    q.bind(QStringLiteral(":k"), kContrattiT)
        .bind(QStringLiteral(":d"), data)
        .bind(QStringLiteral(":d2"), data)
        .exec();
    QList<QVariantMap> r;
    while (q.next())
        r.append({{QStringLiteral("KContrattiR"), q.integer(QStringLiteral("KContrattiR"))},
                  {QStringLiteral("IdProdotto"), q.text(QStringLiteral("IdProdotto"))},
                  {QStringLiteral("Descrizione"), q.text(QStringLiteral("Descrizione"))},
                  {QStringLiteral("DaData"), q.date(QStringLiteral("DaData"))},
                  {QStringLiteral("AData"), q.date(QStringLiteral("AData"))}});
    m_righe.load(r);
    m_corrente = r.isEmpty() ? -1 : 0;
}

QVariant TFVeskViewDRigheContrattoChiamata::rowValue(int row, const QString& field) const {
    return m_righe.value(row, field);
}

bool TFVeskViewDRigheContrattoChiamata::selectRow(int row) {
    if (row < 0 || row >= m_righe.count())
        return false;
    m_corrente = row;
    Q_EMIT rowsChanged();
    return true;
}

void TFVeskViewDRigheContrattoChiamata::conferma() {
    if (m_corrente < 0)
        throw UserError(QStringLiteral("Nessuna riga presente per il documento selezionato"));
    m_scelta = m_righe.values(m_corrente);
}

} // namespace arv
