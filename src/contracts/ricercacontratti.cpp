/*
 * Searches contracts by filters, and reads the rows of a customer's installations, straight from
 * the database with bound parameters. cerca builds its WHERE clause from the filters that are set
 * and binds the same ones afterwards. It applies the text contract-number range and the limit
 * while reading the rows, since that range cannot go into the SQL. righeImpianti returns each row
 * as a map with trimmed texts, integers, a decimal quantity and dates.
 */
#include "ricercacontratti.h"

#include "platform/sqlquery.h"

namespace arv {

namespace {

/// -1, 0, 1 as `a` comes before, with or after `b`: numbers as numbers.
int confrontaNumeri(const QString& a, const QString& b) {
    // For example, "9" and "10" compare as numbers, so "9" comes first; "A9" against "10" falls
    // back to a case-insensitive text comparison.
    bool na = false;
    bool nb = false;
    const qlonglong x = a.toLongLong(&na);
    const qlonglong y = b.toLongLong(&nb);
    if (na && nb)
        return x < y ? -1 : (x > y ? 1 : 0);
    return QString::compare(a, b, Qt::CaseInsensitive);
}

} // namespace

QList<ContrattoTrovato> RicercaContratti::cerca(const FiltriContratti& f, int limite) {
    // "WHERE 1 = 1" lets each set filter be appended as " AND ..." without tracking whether it is
    // the first.
    QString sql = QStringLiteral(
        "SELECT t.KContrattiT, t.Anno, t.Serie, t.IdContratto, t.Data, t.IdTipoContratto, "
        "t.IdConto, t.DsContratto, c.RagioneSociale FROM PAST_ContrattiT t "
        "LEFT JOIN Clienti c ON c.IdContoTp = t.IdContoTp AND c.IdConto = t.IdConto WHERE 1 = 1");
    if (!f.idCliente.isEmpty())
        sql += QStringLiteral(" AND t.IdConto = :cliente");
    if (!f.idTipoContratto.isEmpty())
        sql += QStringLiteral(" AND t.IdTipoContratto = :tipo");
    if (f.anno != 0)
        sql += QStringLiteral(" AND t.Anno = :anno");
    if (f.daData.isValid())
        sql += QStringLiteral(" AND t.Data >= :dadata");
    if (f.aData.isValid())
        sql += QStringLiteral(" AND t.Data <= :adata");
    // Tutti, or any other value, adds no state condition. InCorso means neither cancelled nor
    // suspended.
    if (f.stato == FiltriContratti::Annullati)
        sql += QStringLiteral(" AND t.FlAnnullato <> 0");
    else if (f.stato == FiltriContratti::Sospesi)
        sql += QStringLiteral(" AND t.FlSospeso <> 0");
    else if (f.stato == FiltriContratti::InCorso)
        sql += QStringLiteral(" AND t.FlAnnullato = 0 AND t.FlSospeso = 0");
    if (!f.idAgente.isEmpty())
        sql += QStringLiteral(" AND (t.IdAgente1 = :agente OR t.IdAgente2 = :agente2)");
    sql += QStringLiteral(" ORDER BY t.Anno DESC, t.Serie DESC, t.Data DESC, t.KContrattiT DESC");
    SqlQuery q(m_db, sql);
    // Binds exactly the placeholders added above, under the same conditions, so each one present
    // in the SQL gets a value.
    if (!f.idCliente.isEmpty())
        q.bind(QStringLiteral(":cliente"), f.idCliente);
    if (!f.idTipoContratto.isEmpty())
        q.bind(QStringLiteral(":tipo"), f.idTipoContratto);
    if (f.anno != 0)
        q.bind(QStringLiteral(":anno"), f.anno);
    if (f.daData.isValid())
        q.bind(QStringLiteral(":dadata"), f.daData);
    if (f.aData.isValid())
        q.bind(QStringLiteral(":adata"), f.aData);
    if (!f.idAgente.isEmpty()) {
        q.bind(QStringLiteral(":agente"), f.idAgente);
        q.bind(QStringLiteral(":agente2"), f.idAgente);
    }
    q.exec();
    QList<ContrattoTrovato> out;
    // Contract numbers are texts: the range is applied here, as numbers when they are numbers.
    while (q.next() && out.size() < limite) {
        ContrattoTrovato c;
        // The number is trimmed before the range comparison, so padding does not change the order.
        c.IdContratto = q.text(QStringLiteral("IdContratto")).trimmed();
        if (!f.daNumero.isEmpty() && confrontaNumeri(c.IdContratto, f.daNumero) < 0)
            continue;
        if (!f.aNumero.isEmpty() && confrontaNumeri(c.IdContratto, f.aNumero) > 0)
            continue;
        c.KContrattiT = q.integer(QStringLiteral("KContrattiT"));
        c.Anno = q.integer(QStringLiteral("Anno"));
        c.Serie = q.integer(QStringLiteral("Serie"));
        c.Data = q.date(QStringLiteral("Data"));
        c.IdTipoContratto = q.text(QStringLiteral("IdTipoContratto"));
        c.IdConto = q.text(QStringLiteral("IdConto"));
        c.DsContratto = q.text(QStringLiteral("DsContratto"));
        c.RagioneSociale = q.text(QStringLiteral("RagioneSociale"));
        out.append(c);
    }
    return out;
}

// True when any Clienti row has that IdConto, whatever its IdContoTp.
bool RicercaContratti::clienteEsiste(const QString& idConto) {
    SqlQuery q(m_db, QStringLiteral("SELECT IdConto FROM Clienti WHERE IdConto = :c"));
    return q.bind(QStringLiteral(":c"), idConto).exec().next();
}

QList<QVariantMap> RicercaContratti::righeImpianti(const QString& idContoTp,
                                                   const QString& idConto, int anno,
                                                   const QString& idImpianto) {
    // Each installation row comes with its installation's number and year; the year is renamed
    // AnnoImpianto.
    QString sql = QStringLiteral(
        "SELECT r.KImpiantiR, t.IdImpianto, t.Anno AS AnnoImpianto, r.TipoRigo, r.IdProdotto, "
        "r.DsCodProdotto, r.Descrizione, r.IdUm, r.Quantita, r.Note01, r.MatricolaProduttore, "
        "r.CodInterno, r.DataInstallazione, r.DataObsolescenza FROM PAST_ImpiantiR r "
        "JOIN PAST_ImpiantiT t ON t.KImpiantiT = r.KImpiantiT "
        "WHERE t.IdContoTp = :tp AND t.IdConto = :conto");
    if (anno != 0)
        sql += QStringLiteral(" AND t.Anno = :anno");
    if (!idImpianto.isEmpty())
        sql += QStringLiteral(" AND t.IdImpianto = :imp");
    // Most recent year first, then by installation, then in the rows' own order, with KImpiantiR
    // breaking ties.
    sql += QStringLiteral(" ORDER BY t.Anno DESC, t.IdImpianto, r.NumOrdine, r.KImpiantiR");
    SqlQuery q(m_db, sql);
    q.bind(QStringLiteral(":tp"), idContoTp).bind(QStringLiteral(":conto"), idConto);
    if (anno != 0)
        q.bind(QStringLiteral(":anno"), anno);
    if (!idImpianto.isEmpty())
        q.bind(QStringLiteral(":imp"), idImpianto);
    q.exec();
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap r;
        for (const char* c : {"IdImpianto", "IdProdotto", "DsCodProdotto", "Descrizione", "IdUm",
                              "Note01", "MatricolaProduttore", "CodInterno"})
            r.insert(QString::fromLatin1(c), q.text(QString::fromLatin1(c)).trimmed());
        for (const char* c : {"KImpiantiR", "AnnoImpianto", "TipoRigo"})
            r.insert(QString::fromLatin1(c), q.integer(QString::fromLatin1(c)));
        // Quantita stays a Decimal inside the QVariant rather than becoming a double.
        r.insert(QStringLiteral("Quantita"),
                 QVariant::fromValue(q.decimal(QStringLiteral("Quantita"))));
        for (const char* c : {"DataInstallazione", "DataObsolescenza"})
            r.insert(QString::fromLatin1(c), q.date(QString::fromLatin1(c)));
        out.append(r);
    }
    return out;
}

} // namespace arv
