/*
 * Seeds maintenance-scheme demo data in one write transaction. It first adds two intervention
 * types when missing, then two scheme templates with their jobs. It then gives up to six contract
 * rows in force a scheme, alternating the two templates. For each row it stores, through
 * SchemiContratto and SchemiRepository, the copied scheme and, for the first four rows, the
 * planned dates. The presence of scheme 1 stops a second run. The returned count covers new types,
 * templates, jobs and what each contract row stores.
 */
#include "demoschemi.h"

#include "contracts/recordsql.h"
#include "schemirepository.h"

#include "platform/sqlquery.h"
#include "platform/transaction.h"

namespace arv {

int creaSchemiDemo(Db& db, const QDate& oggi, int idOperatore) {
    {
        // Only scheme 1 is checked; if it exists, nothing is written, even when other demo rows
        // are missing.
        SqlQuery known(db, QStringLiteral("SELECT KSchemaT FROM PAST_SchInterventiT WHERE IdSchema = 1"));
        if (known.exec().next())
            return 0;
    }
    WriteTx tx(db);
    int rows = 0;
    for (const auto& [id, ds] : {std::pair{"MAN", "Manutenzione programmata"},
                                 std::pair{"VER", "Verifica periodica"}}) {
        // INSERT … SELECT WHERE NOT EXISTS keeps an existing type untouched. rowsAffected is then
        // 0, so only new types are counted. The same code is bound under two parameter names.
        SqlQuery t(db, QStringLiteral("INSERT INTO PAST_TipIntervT (IdTipoIntervento, DsTipoIntervento) "
                                      "SELECT :id, :ds WHERE NOT EXISTS (SELECT 1 FROM PAST_TipIntervT "
                                      "WHERE IdTipoIntervento = :id2)"));
        t.bind(QStringLiteral(":id"), QString::fromLatin1(id))
            .bind(QStringLiteral(":ds"), QString::fromUtf8(ds))
            .bind(QStringLiteral(":id2"), QString::fromLatin1(id))
            .exec();
        rows += t.rowsAffected();
    }
    // Fields map to job columns: tipo to IdTipoIntervento, tecnico to IdTecnico, ritardo and unita
    // to Ritardo and FlGi_Me_An, periodo and unitaPeriodo to Periodicita and FlTipoPeriodicita,
    // numero to NrInterventi, ggFine and mmFine to GGFine and MMFine.
    struct Lavoro {
        const char* tipo;
        const char* tecnico;
        int ritardo;
        const char* unita;
        int numero;
        int periodo;
        const char* unitaPeriodo;
        int ggFine, mmFine;
    };
    const struct {
        int id;
        const char* ds;
        QList<Lavoro> lavori;
    } schemi[] = {
        {1, "Manutenzione semestrale", {{"MAN", "T01", 1, "M", 4, 6, "M", 0, 0}}},
        {2, "Verifiche trimestrali e revisione annuale",
         {{"VER", "T02", 15, "G", 8, 3, "M", 30, 6}, {"MAN", "T01", 1, "A", 2, 1, "A", 0, 0}}},
    };
    for (const auto& s : schemi) {
        int k = 0;
        {
            SqlQuery t(db, QStringLiteral("INSERT INTO PAST_SchInterventiT (IdSchema, DsSchema, Riferimento) "
                                          "VALUES (:id, :ds, 'C') RETURNING KSchemaT"));
            t.bind(QStringLiteral(":id"), s.id).bind(QStringLiteral(":ds"), QString::fromUtf8(s.ds)).exec().next();
            // The template key from RETURNING ties each job row to its scheme.
            k = t.integer(QStringLiteral("KSchemaT"));
        }
        ++rows;
        int ordine = 0;
        for (const Lavoro& l : s.lavori) {
            SqlQuery r(db, QStringLiteral(
                               "INSERT INTO PAST_SchInterventiR (KSchemaT, NumOrdine, IdTipoIntervento, "
                               "IdTecnico, FlTipoDataIniziale, FlGi_Me_An, Ritardo, Periodicita, "
                               "FlTipoPeriodicita, NrInterventi, GGFine, MMFine, FlTipoDataFinale) "
                               "VALUES (:k, :n, :tipo, :tec, 0, :u, :rit, :per, :up, :nr, :gg, :mm, :fine)"));
            r.bind(QStringLiteral(":k"), k)
                .bind(QStringLiteral(":n"), ordine += 1024)
                .bind(QStringLiteral(":tipo"), QString::fromLatin1(l.tipo))
                .bind(QStringLiteral(":tec"), QString::fromLatin1(l.tecnico))
                .bind(QStringLiteral(":u"), QString::fromLatin1(l.unita))
                .bind(QStringLiteral(":rit"), l.ritardo)
                .bind(QStringLiteral(":per"), l.periodo)
                .bind(QStringLiteral(":up"), QString::fromLatin1(l.unitaPeriodo))
                .bind(QStringLiteral(":nr"), l.numero)
                .bind(QStringLiteral(":gg"), l.ggFine)
                .bind(QStringLiteral(":mm"), l.mmFine)
                .bind(QStringLiteral(":fine"), l.ggFine != 0 ? 1 : 0)
                .exec();
            ++rows;
        }
    }
    // The first rows of the first contracts in force follow a scheme, alternately 1 and 2.
    QList<ContrattiR> righe;
    {
        // Only rows of contracts neither suspended nor cancelled, with a start date and not
        // recalculated, are picked, in key order.
        SqlQuery q(db, QStringLiteral("SELECT ") + recordsql::columns<ContrattiR>(QStringLiteral("R")) +
                           QStringLiteral(" FROM PAST_ContrattiR R JOIN PAST_ContrattiT T "
                                          "ON T.KContrattiT = R.KContrattiT WHERE T.FlSospeso = 0 "
                                          "AND T.FlAnnullato = 0 AND R.DaData IS NOT NULL "
                                          "AND R.FlRigaRicalcolata = 0 ORDER BY R.KContrattiR"));
        q.exec();
        righe = recordsql::readAll<ContrattiR>(q);
    }
    SchemiRepository repo(db);
    // The jobs of both templates are read once; index i % 2 matches scheme 1 + i % 2.
    const QList<SchInterventiR> lavori[] = {repo.lavoriSchema(1), repo.lavoriSchema(2)};
    // At most the first six eligible rows are used; with fewer, all of them are.
    for (int i = 0; i < righe.size() && i < 6; ++i) {
        ContrattiR riga = righe.at(i);
        // Rows 0, 2, 4 get scheme 1 and rows 1, 3, 5 get scheme 2.
        riga.IdSchema = 1 + i % 2;
        SqlQuery(db, QStringLiteral("UPDATE PAST_ContrattiR SET IdSchema = :s WHERE KContrattiR = :k"))
            .bind(QStringLiteral(":s"), riga.IdSchema)
            .bind(QStringLiteral(":k"), riga.KContrattiR)
            .exec();
        // The last two rows keep only their copies, for the missing-dates batch.
        SchemiContratto memoria(oggi, idOperatore);
        memoria.SMC_GeneroSchema(riga, lavori[i % 2], QString());
        if (i < 4)
            for (const ContrattiRSchema& s : QList<ContrattiRSchema>(memoria.schemi()))
                memoria.SMC_GeneraSchemaD(riga, s, true, true);
        repo.SMC_PostDati(riga.KContrattiR, memoria);
        // One for the update plus every stored copy and date; rows 4 and 5 add copies only.
        rows += 1 + static_cast<int>(memoria.schemi().size() + memoria.date().size());
    }
    tx.commit();
    return rows;
}

} // namespace arv
