/*
 * Reads and writes maintenance schedules: a template's jobs, a contract's schedule copies
 * (PAST_ContrattiRSchema) and the planned dates under each copy (PAST_ContrattiRSchemaD), plus the
 * selections of the generation batch. SMC_GetDati loads every copy and date of a whole contract
 * into a SchemiContratto. SMC_PostDati then rewrites one contract row from that memory by deleting
 * the row's stored copies and dates and inserting them again. A date links to an intervention
 * through KInterventiT, where 0 marks it open. The open-date queries, liberaDateIntervento and
 * UpdateSMC all work on that marker. Writes join the caller's transaction when one is open and
 * otherwise open their own.
 */
#include "schemirepository.h"

#include "contracts/recordsql.h"
#include "host/kmessage.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "platform/where.h"

#include <QHash>
#include <QSet>

namespace arv {

// The type description is taken from the lowest KTipoInterventoT carrying the job's
// IdTipoIntervento, so a job still gives one row when several type headers share a code. The LEFT
// JOINs with COALESCE return an empty name instead of dropping a job whose technician or type is
// missing.
QList<SchInterventiR> SchemiRepository::lavoriSchema(int idSchema) {
    SqlQuery q(m_db, QStringLiteral(
                         "SELECT R.KSchemaR, R.KSchemaT, R.NumOrdine, R.IdTipoIntervento, "
                         "R.IdTecnico, R.FlTipoDataIniziale, R.FlGi_Me_An, R.Ritardo, "
                         "R.Periodicita, R.FlTipoPeriodicita, R.NrInterventi, R.GGInizio, "
                         "R.MMInizio, R.GGFine, R.MMFine, R.FlTipoDataFinale, "
                         "COALESCE(TE.DsTecnico, '') AS _DsTecnico, "
                         "COALESCE(TI.DsTipoIntervento, '') AS _DsTipoIntervento "
                         "FROM PAST_SchInterventiT T "
                         "JOIN PAST_SchInterventiR R ON R.KSchemaT = T.KSchemaT "
                         "LEFT JOIN PAST_Tecnici TE ON TE.IdTecnico = R.IdTecnico "
                         "LEFT JOIN PAST_TipIntervT TI ON TI.KTipoInterventoT = "
                         "(SELECT MIN(X.KTipoInterventoT) FROM PAST_TipIntervT X "
                         "WHERE X.IdTipoIntervento = R.IdTipoIntervento) "
                         "WHERE T.IdSchema = :s ORDER BY R.NumOrdine, R.KSchemaR"));
    q.bind(QStringLiteral(":s"), idSchema).exec();
    return recordsql::readAll<SchInterventiR>(q);
}

bool SchemiRepository::lavoroEsiste(int kSchemaR) {
    SqlQuery q(m_db, QStringLiteral("SELECT KSchemaR FROM PAST_SchInterventiR WHERE KSchemaR = :k"));
    q.bind(QStringLiteral(":k"), kSchemaR).exec();
    // True as soon as the key yields a row.
    return q.next();
}

void SchemiRepository::SMC_GetDati(int kContrattiT, SchemiContratto& memoria) {
    // Copies come ordered by row and then NumOrdine; the dates below come ordered by copy GUID and
    // then day. Both lists replace whatever memoria held.
    SqlQuery s(m_db, QStringLiteral("SELECT ") + recordsql::columns<ContrattiRSchema>(QStringLiteral("S")) +
                         QStringLiteral(" FROM PAST_ContrattiRSchema S JOIN PAST_ContrattiR R "
                                        "ON R.KContrattiR = S.KContrattiR "
                                        "WHERE R.KContrattiT = :k ORDER BY S.KContrattiR, S.NumOrdine"));
    s.bind(QStringLiteral(":k"), kContrattiT).exec();
    QList<ContrattiRSchema> schemi = recordsql::readAll<ContrattiRSchema>(s);
    // The copy's own contract key may be unset on old records: the row's is the true one.
    for (ContrattiRSchema& c : schemi)
        c.KContrattiT = kContrattiT;

    // The intervention is joined only for a nonzero link, so KInterventoEsistente is 0 both for an
    // open date and for a date pointing to a deleted intervention.
    SqlQuery d(m_db, QStringLiteral("SELECT ") + recordsql::columns<ContrattiRSchemaD>(QStringLiteral("D")) +
                         QStringLiteral(
                             ", COALESCE(TE.DsTecnico, '') AS _DsTecnico, I.DataInter AS _DataInter, "
                             "I.Data AS _Data, COALESCE(I.IdIntervento, 0) AS _IdIntervento, "
                             "COALESCE(I.FlFatto, 0) AS _FlFatto, "
                             "COALESCE(I.KInterventiT, 0) AS KInterventoEsistente "
                             "FROM PAST_ContrattiRSchemaD D "
                             "JOIN PAST_ContrattiRSchema S ON S.GUID = D.GUID "
                             "JOIN PAST_ContrattiR R ON R.KContrattiR = S.KContrattiR "
                             "LEFT JOIN PAST_Tecnici TE ON TE.IdTecnico = D.IdTecnico "
                             "LEFT JOIN PAST_InterventiT I ON I.KInterventiT = D.KInterventiT "
                             "AND D.KInterventiT <> 0 "
                             "WHERE R.KContrattiT = :k ORDER BY D.GUID, D.DataIntervento"));
    d.bind(QStringLiteral(":k"), kContrattiT).exec();
    QList<ContrattiRSchemaD> date;
    while (d.next()) {
        ContrattiRSchemaD r;
        TRecord<ContrattiRSchemaD>::FromDataSet(r, d.record());
        // Example: a date stored with KInterventiT 57 whose intervention 57 is gone gets
        // KInterventoEsistente 0, so it comes back open in memory with KInterventiT 0.
        if (d.integer(QStringLiteral("KInterventoEsistente")) == 0)
            r.KInterventiT = 0;
        date << r;
    }
    memoria.schemi() = schemi;
    memoria.date() = date;
}

void SchemiRepository::SMC_PostDati(int kContrattiR, SchemiContratto& memoria) {
    // Inside a caller's transaction the writes simply join it and the caller decides the outcome.
    // Otherwise WriteTx wraps them, and if scriviSenzaTx throws, commit is not reached.
    if (m_db.inTransaction()) {
        scriviSenzaTx(kContrattiR, memoria);
        return;
    }
    WriteTx tx(m_db);
    scriviSenzaTx(kContrattiR, memoria);
    tx.commit();
}

void SchemiRepository::scriviSenzaTx(int kContrattiR, SchemiContratto& memoria) {
    // The links to interventions that exist now, read inside the transaction.
    QHash<QString, ContrattiRSchemaD> generate;
    {
        // This is read before the delete below removes these rows. It keeps, keyed by GUIDD, every
        // date of the row whose intervention still exists.
        SqlQuery q(m_db, QStringLiteral("SELECT ") + recordsql::columns<ContrattiRSchemaD>(QStringLiteral("D")) +
                             QStringLiteral(" FROM PAST_ContrattiRSchemaD D "
                                            "JOIN PAST_InterventiT I ON I.KInterventiT = D.KInterventiT "
                                            "WHERE D.KContrattiR = :k AND D.KInterventiT <> 0"));
        q.bind(QStringLiteral(":k"), kContrattiR).exec();
        for (const ContrattiRSchemaD& d : recordsql::readAll<ContrattiRSchemaD>(q))
            generate.insert(d.GUIDD, d);
    }
    // Release is reached only when the delete succeeds. A DbError from it is turned into a
    // UserError with a fixed message.
    try {
        Savepoint sp(m_db);
        SMC_DeleteRigheManutenzioneProgrammata(kContrattiR);
        sp.release();
    } catch (const DbError&) {
        throw UserError(QStringLiteral("Errore in eliminazione schema contratti riga"));
    }
    QSet<QString> guids;
    // memoria holds the copies of the whole contract, so only those of this row are inserted.
    // Their GUIDs decide which dates belong here.
    for (const ContrattiRSchema& s : memoria.schemi()) {
        if (s.KContrattiR != kContrattiR)
            continue;
        recordsql::insert(m_db, s);
        guids.insert(s.GUID);
    }
    QSet<QString> scritte;
    // The loop takes references, so a link restored here is kept in memory as well.
    for (ContrattiRSchemaD& d : memoria.date()) {
        if (!guids.contains(d.GUID))
            continue;
        const auto stored = generate.constFind(d.GUIDD);
        // Example: memory holds date G1 open, but the stored G1 points to intervention 57, so 57
        // is written and set in memory. A nonzero link in memory is written as it stands.
        if (d.KInterventiT == 0 && stored != generate.cend())
            d.KInterventiT = stored->KInterventiT;
        recordsql::insert(m_db, d);
        scritte.insert(d.GUIDD);
    }
    // A generated date memory never saw (planned while the copy was open) stays with its job.
    for (const ContrattiRSchemaD& d : generate) {
        // A generated date is written back, and added to memory, only when its copy is still among
        // this row's copies.
        if (!scritte.contains(d.GUIDD) && guids.contains(d.GUID)) {
            recordsql::insert(m_db, d);
            memoria.date() << d;
        }
    }
}

void SchemiRepository::SMC_PostDatiDettaglio(const QList<ContrattiRSchemaD>& date) {
    // Each date is inserted as given. The method uses its own transaction only when none is open.
    std::optional<WriteTx> tx;
    if (!m_db.inTransaction())
        tx.emplace(m_db);
    for (const ContrattiRSchemaD& d : date)
        recordsql::insert(m_db, d);
    if (tx)
        tx->commit();
}

void SchemiRepository::SMC_DeleteRigheManutenzioneProgrammata(int kContrattiR) {
    std::optional<WriteTx> tx;
    if (!m_db.inTransaction())
        tx.emplace(m_db);
    // Dates go first because their match by GUID reads the copies table. Deleting the copies first
    // would leave dates whose own KContrattiR differs unmatched.
    SqlQuery(m_db, QStringLiteral("DELETE FROM PAST_ContrattiRSchemaD WHERE KContrattiR = :k1 "
                                  "OR GUID IN (SELECT GUID FROM PAST_ContrattiRSchema "
                                  "WHERE KContrattiR = :k2)"))
        .bind(QStringLiteral(":k1"), kContrattiR)
        .bind(QStringLiteral(":k2"), kContrattiR)
        .exec();
    SqlQuery(m_db, QStringLiteral("DELETE FROM PAST_ContrattiRSchema WHERE KContrattiR = :k"))
        .bind(QStringLiteral(":k"), kContrattiR)
        .exec();
    if (tx)
        tx->commit();
}

namespace {

// Open dates of a contract across all its rows: no intervention (KInterventiT 0) and a nonempty
// GUIDD. The check and the update below share this text, so they act on the same set.
const QString kDateAperteContratto = QStringLiteral(
    "FROM PAST_ContrattiRSchemaD DD JOIN PAST_ContrattiRSchema D ON D.GUID = DD.GUID "
    "JOIN PAST_ContrattiR R ON R.KContrattiR = D.KContrattiR "
    "WHERE R.KContrattiT = :k AND DD.KInterventiT = 0 AND DD.GUIDD <> ''");

} // namespace

bool SchemiRepository::esistonoDateAperte(int kContrattiT) {
    // True at the first open date found.
    SqlQuery q(m_db, QStringLiteral("SELECT DD.GUIDD ") + kDateAperteContratto);
    q.bind(QStringLiteral(":k"), kContrattiT).exec();
    return q.next();
}

int SchemiRepository::aggiornaTecnicoDateAperte(int kContrattiT, const QString& tecnico) {
    // The update selects its rows through the shared subquery. The count returned is the driver's
    // rowsAffected.
    SqlQuery q(m_db, QStringLiteral("UPDATE PAST_ContrattiRSchemaD SET IdTecnico = :t "
                                    "WHERE GUIDD IN (SELECT DD.GUIDD ") +
                         kDateAperteContratto + QLatin1Char(')'));
    q.bind(QStringLiteral(":t"), tecnico).bind(QStringLiteral(":k"), kContrattiT).exec();
    return q.rowsAffected();
}

int SchemiRepository::liberaDateIntervento(int kInterventiT) {
    // 0 is the open marker itself, so freeing with it would match every open date. The method
    // returns 0 and leaves the rows untouched.
    if (kInterventiT == 0)
        return 0;
    SqlQuery q(m_db, QStringLiteral("UPDATE PAST_ContrattiRSchemaD SET KInterventiT = 0 "
                                    "WHERE KInterventiT = :k"));
    q.bind(QStringLiteral(":k"), kInterventiT).exec();
    return q.rowsAffected();
}

QList<QVariantMap> SchemiRepository::righeSenzaSchema(const FiltriGeneraSchemi& f,
                                                      const QDate& oggi) {
    return selezione(f, oggi, false);
}

QList<QVariantMap> SchemiRepository::schemiSenzaDate(const FiltriGeneraSchemi& f,
                                                     const QDate& oggi) {
    return selezione(f, oggi, true);
}

QList<QVariantMap> SchemiRepository::selezione(const FiltriGeneraSchemi& f, const QDate& oggi,
                                               bool dettaglio) {
    Where w;
    // Each bound adds one positional condition unless it is invalid or an empty string. Example:
    // clienteDa "C001" with clienteA "" gives only "T.IdConto >= ?".
    const auto range = [&w](const QString& column, const QVariant& da, const QVariant& a) {
        if (da.isValid() && !(da.typeId() == QMetaType::QString && da.toString().isEmpty()))
            w.add(column + QStringLiteral(" >= ?"), {da});
        if (a.isValid() && !(a.typeId() == QMetaType::QString && a.toString().isEmpty()))
            w.add(column + QStringLiteral(" <= ?"), {a});
    };
    range(QStringLiteral("T.IdConto"), f.clienteDa, f.clienteA);
    range(QStringLiteral("T.IdTipoContratto"), f.tipoDa, f.tipoA);
    range(QStringLiteral("T.IdCatContratto"), f.categoriaDa, f.categoriaA);
    range(QStringLiteral("T.IdContratto"), f.numeroDa, f.numeroA);
    // Invalid dates become invalid variants, so range skips them just like empty text.
    range(QStringLiteral("T.Data"), f.dataDa.isValid() ? QVariant(f.dataDa) : QVariant(),
          f.dataA.isValid() ? QVariant(f.dataA) : QVariant());
    range(QStringLiteral("T.IdAgente1"), f.agenteDa, f.agenteA);
    // For series, year and scheme, 0 means no filter.
    if (f.serie != 0)
        w.add(QStringLiteral("T.Serie = ?"), {f.serie});
    if (f.anno != 0)
        w.add(QStringLiteral("T.Anno = ?"), {f.anno});
    if (f.idSchema != 0)
        w.add(QStringLiteral("R.IdSchema = ?"), {f.idSchema});
    // A contract cancelled from a day still to come is still in force; suspended contracts
    // and rows a renewal recomputed plan nothing.
    QString sql = QStringLiteral(
        "SELECT T.KContrattiT, T.Anno, T.Serie, T.IdContratto, T.Data, T.IdConto, "
        "T.IdTipoContratto, T.IdTecnico, R.KContrattiR, R.NumOrdine, R.IdSchema, R.DaData, "
        "R.Descrizione");
    // With dettaglio the query also joins the copies and keeps only copies with a GUID and no
    // dates. Without it, it keeps rows that name a scheme but have no copy at all.
    if (dettaglio)
        sql += QStringLiteral(", S.GUID, S.IdTipoIntervento, S.NrInterventi, S.DataPrimo");
    sql += QStringLiteral(" FROM PAST_ContrattiT T JOIN PAST_ContrattiR R ON R.KContrattiT = T.KContrattiT");
    if (dettaglio)
        sql += QStringLiteral(" JOIN PAST_ContrattiRSchema S ON S.KContrattiR = R.KContrattiR");
    sql += QStringLiteral(
        " WHERE (T.FlAnnullato = 0 OR (T.FlAnnullato = 1 AND T.DataAnnullamento >= :oggi)) "
        "AND T.FlSospeso = 0 AND R.FlRigaRicalcolata = 0");
    if (dettaglio)
        sql += QStringLiteral(" AND S.GUID <> '' AND NOT EXISTS (SELECT 1 FROM "
                              "PAST_ContrattiRSchemaD X WHERE X.GUID = S.GUID)");
    else
        sql += QStringLiteral(" AND R.IdSchema <> 0 AND NOT EXISTS (SELECT 1 FROM "
                              "PAST_ContrattiRSchema X WHERE X.KContrattiR = R.KContrattiR)");
    // The Where conditions follow the fixed WHERE as further ANDs. In dettaglio mode the copy's
    // NumOrdine is appended as the last sort key.
    sql += w.andClause() +
           QStringLiteral(" ORDER BY T.Anno, T.Serie, T.IdContratto, R.NumOrdine, R.KContrattiR");
    if (dettaglio)
        sql += QStringLiteral(", S.NumOrdine");
    SqlQuery q(m_db, sql);
    // :oggi is bound by name and the Where values positionally through bind(w).
    q.bind(QStringLiteral(":oggi"), oggi).bind(w).exec();
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap m;
        // Keys and counts go into the map as integers, codes and descriptions as text, Data and
        // DaData as dates. dettaglio adds the copy's four fields.
        for (const char* c : {"KContrattiT", "Anno", "Serie", "KContrattiR", "NumOrdine", "IdSchema"})
            m.insert(QString::fromLatin1(c), q.integer(QString::fromLatin1(c)));
        for (const char* c : {"IdContratto", "IdConto", "IdTipoContratto", "IdTecnico", "Descrizione"})
            m.insert(QString::fromLatin1(c), q.text(QString::fromLatin1(c)));
        m.insert(QStringLiteral("Data"), q.date(QStringLiteral("Data")));
        m.insert(QStringLiteral("DaData"), q.date(QStringLiteral("DaData")));
        if (dettaglio) {
            m.insert(QStringLiteral("GUID"), q.text(QStringLiteral("GUID")));
            m.insert(QStringLiteral("IdTipoIntervento"), q.text(QStringLiteral("IdTipoIntervento")));
            m.insert(QStringLiteral("NrInterventi"), q.integer(QStringLiteral("NrInterventi")));
            m.insert(QStringLiteral("DataPrimo"), q.date(QStringLiteral("DataPrimo")));
        }
        out << m;
    }
    return out;
}

int UpdateSMC(int modo, int kContrattiT, const QString& tecnico, SchemiRepository& repo,
              SchemiContratto* memoria) {
    // Mode 1 looks at the stored dates. Any other mode scans memoria, and there any date with
    // KInterventiT 0 counts as open. With a null memoria and a mode other than 1, nothing is open.
    bool aperte = false;
    if (modo == 1) {
        aperte = repo.esistonoDateAperte(kContrattiT);
    } else if (memoria) {
        for (const ContrattiRSchemaD& d : memoria->date())
            aperte = aperte || d.KInterventiT == 0;
    }
    // Without open dates no question is asked and nothing changes.
    if (!aperte)
        return 0;
    // Any answer but Yes returns 0 with no update.
    if (KMessage(QStringLiteral("Aggiorno tecnico su schema interventi ?"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        return 0;
    if (modo == 1)
        return repo.aggiornaTecnicoDateAperte(kContrattiT, tecnico);
    return memoria ? memoria->aggiornaTecnicoDateAperte(tecnico) : 0;
}

} // namespace arv
