/*
 * Prints one call. It reads the call's head and adds computed fields whose names start with an
 * underscore: the account's address block, the state text, and the type, means and technician
 * descriptions. It then fills the "chiamata" layout with the head as source "testa", the call's
 * rows as "righe" and the company block as plain values, and sends the report to the target.
 * registraStampaChiamate binds this print to the window class VESK0069F with key field KChiamateT.
 */
#include "stampachiamata.h"

#include "calls/anagraficachiamata.h"
#include "calls/chiamaterepository.h"
#include "calls/regolechiamate.h"
#include "host/host.h"
#include "host/print/datasource.h"
#include "host/print/ditta.h"
#include "host/print/report.h"
#include "host/print/reportlayout.h"
#include "host/print/stamparegistry.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

// Returns the first column of the first row found for the trimmed code. A blank code gives an
// empty string without running the query; a code not found also gives an empty string.
QString descrizione(Db& db, const QString& sql, const QString& codice) {
    if (codice.trimmed().isEmpty())
        return {};
    SqlQuery q(db, sql);
    q.bind(QStringLiteral(":c"), codice.trimmed()).exec();
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

void stampaChiamata(Host& host, int kChiamateT, const PrintTarget& target) {
    Db& db = host.db();
    std::optional<QVariantMap> testa = leggiTestaChiamata(db, kChiamateT);
    if (!testa)
        throw UserError(QStringLiteral("Chiamata non trovata"));
    QVariantMap& t = *testa;
    QStringList righe;
    QString note;
    // The address lines come back in righe and are joined with newlines into _Anagrafica.
    VESK_CompilaAnagrafica(db, t.value(QStringLiteral("TipoCl")).toInt(),
                           t.value(QStringLiteral("IdContoTp")).toString(),
                           t.value(QStringLiteral("IdConto")).toString(), note, righe,
                           t.value(QStringLiteral("IdDestinazione")).toInt());
    t.insert(QStringLiteral("_Anagrafica"), righe.join(QLatin1Char('\n')));
    t.insert(QStringLiteral("_Stato"), VESK_DescrStatoChiamata(t.value(QStringLiteral("FlChiusa")).toInt()));
    t.insert(QStringLiteral("_DsTipoChiamata"),
             descrizione(db, QStringLiteral("SELECT DsTipoChiamata FROM PAST_TipiChiamata WHERE IdTipoChiamata = :c"),
                         t.value(QStringLiteral("IdTipoChiamata")).toString()));
    t.insert(QStringLiteral("_DsTipoMez"),
             descrizione(db, QStringLiteral("SELECT DsTipoMez FROM PAST_TipoMez WHERE IdTipoMez = :c"),
                         t.value(QStringLiteral("IdTipoMez")).toString()));
    // The technician described is the current one, IdTecnicoAtt.
    t.insert(QStringLiteral("_DsTecnico"),
             descrizione(db, QStringLiteral("SELECT DsTecnico FROM PAST_Tecnici WHERE IdTecnico = :c"),
                         t.value(QStringLiteral("IdTecnicoAtt")).toString()));
    Report report(ReportLayout::load(QStringLiteral("chiamata"), host.company().folder()));
    // Number first, then year: IdChiamata 12 with Anno N gives "Chiamata 12/N".
    report.setTitle(QStringLiteral("Chiamata %1/%2")
                        .arg(t.value(QStringLiteral("IdChiamata")).toInt())
                        .arg(t.value(QStringLiteral("Anno")).toInt()));
    report.setSource(QStringLiteral("testa"), std::make_shared<RowsSource>(QList<QVariantMap>{t}));
    report.setSource(QStringLiteral("righe"),
                     std::make_shared<RowsSource>(leggiRigheChiamata(db, kChiamateT)));
    const QVariantMap ditta = bloccoDitta(host);
    // Each key of the company block becomes a report value under the same name.
    for (auto it = ditta.constBegin(); it != ditta.constEnd(); ++it)
        report.setValue(it.key(), it.value());
    stampaReport(report, target);
}

void registraStampaChiamate() {
    registraStampaDocumento({QStringLiteral("VESK0069F"), QStringLiteral("KChiamateT"),
                             QStringLiteral("Chiamata"), stampaChiamata});
}

} // namespace arv
