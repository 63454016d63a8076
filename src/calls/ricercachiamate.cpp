/*
 * Reads call lists for the call search and for an account's history. Each function builds a Where
 * filter and passes it to `leggi`. `leggi` joins the call heads to the customer or
 * provisional-customer name and returns each row as a QVariantMap with fixed keys, the newest date
 * first. Only the search refreshes provisional customers first and caps the number of rows.
 */
#include "ricercachiamate.h"

#include "chiamaterepository.h"

#include "platform/sqlquery.h"
#include "platform/where.h"

namespace arv {

namespace {

// Indexed by the filter's TipoCl, which `cercaChiamate` range-checks before using it.
const QString kTipiConto[] = {QStringLiteral("CL"), QStringLiteral("CP"), QStringLiteral("FO")};

// `extra` is appended after the ORDER BY, so it may carry only trailing clauses such as LIMIT. The
// filter's values are bound from the same Where that shaped the text.
QList<QVariantMap> leggi(Db& db, const Where& w, const QString& extra) {
    // The name comes from the customers or suppliers, or from the provisional customers.
    const QString sql = Where::apply(
        QStringLiteral("SELECT T.KChiamateT, T.Anno, T.IdChiamata, T.Data, T.OraInizio, "
                       "T.IdContoTp, T.IdConto, COALESCE(C.RagioneSociale, P.RagioneSociale, '') "
                       "AS RagioneSociale, T.IdDestinazione, T.IdOggetto, T.DsOggetto1, "
                       "T.IdTecnicoAtt, T.FlChiusa, T.IdIntervento FROM PAST_ChiamateT T "
                       "LEFT JOIN Clienti C ON C.IdContoTp = T.IdContoTp AND C.IdConto = T.IdConto "
                       "LEFT JOIN ClientiProvv P ON P.IdContoTp = T.IdContoTp AND P.IdConto = T.IdConto "
                       "{WHERE XWHERE} ORDER BY T.Data DESC, T.IdChiamata") + extra,
        w);
    SqlQuery q(db, sql);
    q.bind(w).exec();
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap r;
        // Numeric columns are read as integers and code columns as text, so a NULL becomes 0 or an
        // empty string. `Data` stays a date.
        for (const char* c : {"KChiamateT", "Anno", "IdChiamata", "IdDestinazione", "FlChiusa",
                              "IdIntervento"})
            r.insert(QString::fromLatin1(c), q.integer(QString::fromLatin1(c)));
        for (const char* c : {"OraInizio", "IdContoTp", "IdConto", "RagioneSociale", "IdOggetto",
                              "DsOggetto1", "IdTecnicoAtt"})
            r.insert(QString::fromLatin1(c), q.text(QString::fromLatin1(c)));
        r.insert(QStringLiteral("Data"), q.date(QStringLiteral("Data")));
        out << r;
    }
    return out;
}

} // namespace

QList<QVariantMap> cercaChiamate(Db& db, const FiltriChiamate& f, int limite) {
    // Runs before every search, not before the history.
    VESK_UpdateClientiProvvisoriChiamate(db);
    Where w;
    if (f.Anno > 0)
        w.add(QStringLiteral("T.Anno = ?"), {f.Anno});
    if (f.DaData.isValid())
        w.add(QStringLiteral("T.Data >= ?"), {f.DaData});
    if (f.AData.isValid())
        w.add(QStringLiteral("T.Data <= ?"), {f.AData});
    // A TipoCl outside 0 to 2, such as -1, means any account type.
    if (f.TipoCl >= 0 && f.TipoCl <= 2)
        w.add(QStringLiteral("T.IdContoTp = ?"), {kTipiConto[f.TipoCl]});
    // Blank text filters are left out. The others are trimmed and must match exactly.
    const auto testo = [&](const char* colonna, const QString& valore) {
        if (!valore.trimmed().isEmpty())
            w.add(QStringLiteral("T.%1 = ?").arg(QLatin1String(colonna)), {valore.trimmed()});
    };
    testo("IdConto", f.IdConto);
    if (f.IdDestinazione > 0)
        w.add(QStringLiteral("T.IdDestinazione = ?"), {f.IdDestinazione});
    if (f.IdChiamata > 0)
        w.add(QStringLiteral("T.IdChiamata = ?"), {f.IdChiamata});
    testo("IdTipoChiamata", f.IdTipoChiamata);
    // Any FlChiusa other than 0 or 1 lists both open and closed calls.
    if (f.FlChiusa == 0 || f.FlChiusa == 1)
        w.add(QStringLiteral("T.FlChiusa = ?"), {f.FlChiusa});
    if (f.IdStatoChi > 0)
        w.add(QStringLiteral("T.IdStatoChi = ?"), {f.IdStatoChi});
    testo("IdGruppo", f.IdGruppo);
    testo("IdTecnico", f.IdTecnico);
    testo("IdTecnicoAtt", f.IdTecnicoAtt);
    testo("IdTecnicoRic", f.IdTecnicoRic);
    testo("IdOggetto", f.IdOggetto);
    // Not a date range: it finds calls due on or before this date.
    if (f.DataScad.isValid())
        w.add(QStringLiteral("T.DataScad <= ?"), {f.DataScad});
    // A limit of 0 or below still reads one row.
    return leggi(db, w, QStringLiteral(" LIMIT %1").arg(qMax(1, limite)));
}

QList<QVariantMap> storicoChiamate(Db& db, const QString& idContoTp, const QString& idConto,
                                   int idDestinazione, int flStorico, const QDate& oggi) {
    Where w;
    // The account type and code are always required; the history never spans accounts.
    w.add(QStringLiteral("T.IdContoTp = ?"), {idContoTp.trimmed()});
    w.add(QStringLiteral("T.IdConto = ?"), {idConto.trimmed()});
    // A destination of 0 takes every destination of the account.
    if (idDestinazione != 0)
        w.add(QStringLiteral("T.IdDestinazione = ?"), {idDestinazione});
    // `flStorico` 0 keeps the year of `oggi`, 2 keeps that year and the one before, and any other
    // value keeps every year. The history has no row limit.
    if (flStorico == 0)
        w.add(QStringLiteral("T.Anno = ?"), {oggi.year()});
    else if (flStorico == 2)
        w.add(QStringLiteral("T.Anno >= ?"), {oggi.year() - 1});
    return leggi(db, w, QString());
}

} // namespace arv
