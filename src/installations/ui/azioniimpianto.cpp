#include "azioniimpianto.h"

#include "host/host.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace arv {

namespace {

FieldSet colonneContratti() {
    FieldSet s{integerField("KContrattiT", "Contatore"), integerField("Anno", "Anno"),
               integerField("Serie", "Serie"),        textField("IdContratto", "Numero", 8),
               dateField("Data", "Data"),             textField("IdTipoContratto", "Tipo", 3),
               textField("DsContratto", "Descrizione", 50)};
    FieldSet out;
    for (FieldDef f : s) {
        f.readOnly = true;
        f.hidden = f.name == QLatin1String("KContrattiT");
        out.append(f);
    }
    return out;
}

} // namespace

TFVeskViewDContrattiImpianto::TFVeskViewDContrattiImpianto(const QString& idContoTp,
                                                           const QString& idConto,
                                                           int idDestinazione, QObject* parent)
    : TfdlgBase({}, parent), m_righe(colonneContratti()) {
    setCaption(QStringLiteral("Contratti del cliente"));
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT KContrattiT, Anno, Serie, IdContratto, Data, "
                              "IdTipoContratto, DsContratto FROM PAST_ContrattiT "
                              "WHERE IdContoTp = :tp AND IdConto = :c AND IdDestinazione = :d "
                              "AND FlAnnullato = 0 "
                              "ORDER BY Anno DESC, Serie, LENGTH(IdContratto) DESC, "
                              "IdContratto DESC"));
    q.bind(QStringLiteral(":tp"), idContoTp)
        .bind(QStringLiteral(":c"), idConto)
        .bind(QStringLiteral(":d"), idDestinazione)
        .exec();
    QList<QVariantMap> righe;
    while (q.next())
        righe.append({{QStringLiteral("KContrattiT"), q.integer(QStringLiteral("KContrattiT"))},
                      {QStringLiteral("Anno"), q.integer(QStringLiteral("Anno"))},
                      {QStringLiteral("Serie"), q.integer(QStringLiteral("Serie"))},
                      {QStringLiteral("IdContratto"), q.text(QStringLiteral("IdContratto"))},
                      {QStringLiteral("Data"), q.date(QStringLiteral("Data"))},
                      {QStringLiteral("IdTipoContratto"), q.text(QStringLiteral("IdTipoContratto"))},
                      {QStringLiteral("DsContratto"), q.text(QStringLiteral("DsContratto"))}});
    m_righe.load(righe);
    m_corrente = righe.isEmpty() ? -1 : 0;
}

QVariant TFVeskViewDContrattiImpianto::rowValue(int row, const QString& field) const {
    return m_righe.value(row, field);
}

bool TFVeskViewDContrattiImpianto::selectRow(int row) {
    if (row < 0 || row >= m_righe.count())
        return false;
    m_corrente = row;
    return true;
}

void TFVeskViewDContrattiImpianto::conferma() {
    if (m_corrente < 0)
        throw UserError(QStringLiteral("Contratto non trovato!"));
    m_scelto = m_righe.value(m_corrente, QStringLiteral("KContrattiT")).toInt();
}

QSet<QString> colonneEscluseCopiaImpianti(const QString& cartellaDitta) {
    QSet<QString> out;
    QFile f(QDir(cartellaDitta).filePath(QStringLiteral("CFGCopiaRigheImpianti.ini")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    for (const QString& riga : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString r = riga.trimmed();
        if (r.isEmpty() || r.startsWith(QLatin1Char(';')) || r.startsWith(QLatin1Char('[')))
            continue;
        // "Campi=A,B" and a bare list read alike.
        const QString valori = r.contains(QLatin1Char('=')) ? r.section(QLatin1Char('='), 1) : r;
        for (const QString& c :
             valori.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts))
            out.insert(c.toUpper());
    }
    return out;
}

} // namespace arv
