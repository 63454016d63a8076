/*
 * Builds installation lists as SQL over PAST_ImpiantiT. elencoImpianti turns each set filter field
 * of a FiltroImpianti into a condition with its own named parameter. It joins the contract,
 * contract type, installation type and customer, and reads each row into a QVariantMap through
 * leggi. garanzieInScadenza lists installations that have a row whose warranty ends within a
 * range. Both queries sort numbers by length before text, so 2 precedes 10 when the earlier keys
 * are equal.
 */
#include "elencoimpianti.h"

#include "platform/sqlquery.h"

namespace arv {

namespace {

// Copies the named columns of the current row into a map, reading each list with its own type; a
// column named in two lists keeps the value read last.
QVariantMap leggi(const SqlQuery& q, const QStringList& testi, const QStringList& interi,
                  const QStringList& date) {
    QVariantMap out;
    for (const QString& c : testi)
        out.insert(c, q.text(c));
    for (const QString& c : interi)
        out.insert(c, q.integer(c));
    for (const QString& c : date)
        out.insert(c, q.date(c));
    return out;
}

/// A number at least `:p` (`confronto` ">=") or at most it ("<="): by value for automatic
/// numbers (a longer number is a higher one), as text for codes typed by hand.
QString numero(const QString& confronto, const QString& p, bool numerico) {
    if (!numerico)
        return QStringLiteral("I.IdImpianto %1 %2").arg(confronto, p);
    // The length test needs only the strict direction; equal lengths fall through to the
    // comparison in confronto.
    const QString piu = confronto.startsWith(QLatin1Char('>')) ? QStringLiteral(">")
                                                                 : QStringLiteral("<");
    // For ">=" and ":numda" this gives (LENGTH(I.IdImpianto) > LENGTH(:numda) OR
    // (LENGTH(I.IdImpianto) = LENGTH(:numdab) AND I.IdImpianto >= :numdac)). So 10 passes a lower
    // bound of 9, which text comparison alone would fail. Each placeholder has its own name, and
    // the caller binds all three to the same text.
    return QStringLiteral("(LENGTH(I.IdImpianto) %1 LENGTH(%2) OR (LENGTH(I.IdImpianto) = "
                          "LENGTH(%3) AND I.IdImpianto %4 %5))")
        .arg(piu, p, p + QStringLiteral("b"), confronto, p + QStringLiteral("c"));
}

} // namespace

QList<QVariantMap> elencoImpianti(Db& db, const FiltroImpianti& f) {
    // Conditions and their bindings are collected in step and joined with AND; a filter with
    // nothing set has no WHERE and returns every installation.
    QStringList dove;
    QList<std::pair<QString, QVariant>> valori;
    const auto uguale = [&](const char* colonna, const QString& p, const QVariant& v) {
        dove << QString::fromLatin1(colonna) + QStringLiteral(" = ") + p;
        valori.append({p, v});
    };
    if (!f.IdContoTp.isEmpty())
        uguale("I.IdContoTp", QStringLiteral(":tp"), f.IdContoTp);
    if (!f.IdConto.isEmpty())
        uguale("I.IdConto", QStringLiteral(":conto"), f.IdConto);
    // Tests presence rather than value, so a destination set to 0 still filters; SerieDa and
    // SerieA work the same way.
    if (f.IdDestinazione)
        uguale("I.IdDestinazione", QStringLiteral(":dest"), *f.IdDestinazione);
    if (!f.IdTipoImpianto.isEmpty())
        uguale("I.IdTipoImpianto", QStringLiteral(":tipo"), f.IdTipoImpianto);
    const auto limite = [&](const QString& condizione, const QString& p, const QVariant& v) {
        dove << condizione;
        valori.append({p, v});
    };
    // Zero keys, invalid dates and zero years mean no limit.
    if (f.EscludiKImpiantiT != 0)
        limite(QStringLiteral("I.KImpiantiT <> :escludi"), QStringLiteral(":escludi"),
               f.EscludiKImpiantiT);
    if (f.SoloKImpiantiT != 0)
        limite(QStringLiteral("I.KImpiantiT = :solo"), QStringLiteral(":solo"), f.SoloKImpiantiT);
    if (f.DaData.isValid())
        limite(QStringLiteral("I.Data >= :dada"), QStringLiteral(":dada"), f.DaData);
    if (f.AData.isValid())
        limite(QStringLiteral("I.Data <= :adata"), QStringLiteral(":adata"), f.AData);
    if (f.SerieDa)
        limite(QStringLiteral("I.Serie >= :serieda"), QStringLiteral(":serieda"), *f.SerieDa);
    if (f.SerieA)
        limite(QStringLiteral("I.Serie <= :seriea"), QStringLiteral(":seriea"), *f.SerieA);
    if (f.AnnoDa != 0)
        limite(QStringLiteral("I.Anno >= :annoda"), QStringLiteral(":annoda"), f.AnnoDa);
    if (f.AnnoA != 0)
        limite(QStringLiteral("I.Anno <= :annoa"), QStringLiteral(":annoa"), f.AnnoA);
    // The lower and upper number bounds share one path: blank or whitespace-only text is skipped,
    // and the bound is bound trimmed.
    for (const auto& [testo, confronto, p] :
         {std::tuple{f.IdImpiantoDa, QStringLiteral(">="), QStringLiteral(":numda")},
          std::tuple{f.IdImpiantoA, QStringLiteral("<="), QStringLiteral(":numa")}}) {
        if (testo.trimmed().isEmpty())
            continue;
        dove << numero(confronto, p, f.numeriNumerici);
        valori.append({p, testo.trimmed()});
        // The numeric form uses the parameter three times, under the names p, pb and pc.
        if (f.numeriNumerici) {
            valori.append({p + QStringLiteral("b"), testo.trimmed()});
            valori.append({p + QStringLiteral("c"), testo.trimmed()});
        }
    }
    // LEFT JOINs keep installations that have no contract, no type row or no matching customer.
    const QString sql =
        QStringLiteral("SELECT I.KImpiantiT, I.Anno, I.Serie, I.IdImpianto, I.Data, I.DsImpianto, "
                       "I.IdContoTp, I.IdConto, I.IdDestinazione, I.IdTipoImpianto, "
                       "I.KContrattiT, CL.RagioneSociale, C.Anno AS AnnoCon, "
                       "C.Serie AS SerieCon, C.IdContratto, C.DsContratto, C.IdTipoContratto, "
                       "TC.DsTipoContratto, TI.DsTipoImpianto "
                       "FROM PAST_ImpiantiT I "
                       "LEFT JOIN PAST_ContrattiT C ON C.KContrattiT = I.KContrattiT "
                       "LEFT JOIN PAST_TipiContratto TC ON TC.IdTipoContratto = C.IdTipoContratto "
                       "LEFT JOIN PAST_TipiImpianto TI ON TI.IdTipoImpianto = I.IdTipoImpianto "
                       "LEFT JOIN Clienti CL ON CL.IdContoTp = I.IdContoTp "
                       "AND CL.IdConto = I.IdConto ") +
        (dove.isEmpty() ? QString() : QStringLiteral("WHERE ") + dove.join(QStringLiteral(" AND "))) +
        QStringLiteral(" ORDER BY I.Anno, I.Data, I.Serie, LENGTH(I.IdImpianto), I.IdImpianto");
    SqlQuery q(db, sql);
    for (const auto& [p, v] : valori)
        q.bind(p, v);
    q.exec();
    QList<QVariantMap> out;
    // The integer reads include the contract's AnnoCon and SerieCon and the joined keys; Data is
    // the only date read.
    while (q.next())
        out.append(leggi(q,
                         {QStringLiteral("IdImpianto"), QStringLiteral("DsImpianto"),
                          QStringLiteral("IdContoTp"), QStringLiteral("IdConto"),
                          QStringLiteral("IdTipoImpianto"), QStringLiteral("RagioneSociale"),
                          QStringLiteral("IdContratto"), QStringLiteral("DsContratto"),
                          QStringLiteral("IdTipoContratto"), QStringLiteral("DsTipoContratto"),
                          QStringLiteral("DsTipoImpianto")},
                         {QStringLiteral("KImpiantiT"), QStringLiteral("Anno"),
                          QStringLiteral("Serie"), QStringLiteral("IdDestinazione"),
                          QStringLiteral("KContrattiT"), QStringLiteral("AnnoCon"),
                          QStringLiteral("SerieCon")},
                         {QStringLiteral("Data")}));
    return out;
}

// Both ends are inclusive: with al thirty days after dal, a warranty ending on al is listed.
// EXISTS lists an installation once, however many of its rows fall in the range.
QList<QVariantMap> garanzieInScadenza(Db& db, const QDate& dal, const QDate& al) {
    SqlQuery q(db, QStringLiteral(
                       "SELECT T.Anno, T.Serie, T.IdImpianto, T.IdConto, T.IdTipoImpianto, "
                       "T.DsImpianto, T.Data, C.RagioneSociale, T.KImpiantiT "
                       "FROM PAST_ImpiantiT T LEFT JOIN Clienti C ON C.IdContoTp = T.IdContoTp "
                       "AND C.IdConto = T.IdConto "
                       "WHERE EXISTS (SELECT 1 FROM PAST_ImpiantiR R "
                       "WHERE R.KImpiantiT = T.KImpiantiT AND R.DataScGaranzia >= :dal "
                       "AND R.DataScGaranzia <= :al) "
                       "ORDER BY T.Anno, T.Serie, LENGTH(T.IdImpianto), T.IdImpianto"));
    q.bind(QStringLiteral(":dal"), dal).bind(QStringLiteral(":al"), al).exec();
    QList<QVariantMap> out;
    while (q.next())
        out.append(leggi(q,
                         {QStringLiteral("IdImpianto"), QStringLiteral("IdConto"),
                          QStringLiteral("IdTipoImpianto"), QStringLiteral("DsImpianto"),
                          QStringLiteral("RagioneSociale")},
                         {QStringLiteral("Anno"), QStringLiteral("Serie"),
                          QStringLiteral("KImpiantiT")},
                         {QStringLiteral("Data")}));
    return out;
}

} // namespace arv
