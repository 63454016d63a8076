/*
 * Rebuilds the SaldiConti rows of one account from its invoice heads. One query reads each head
 * with its TDN totals record, and the amounts are summed per year in a map. The account's old rows
 * are then deleted, and one row per year is inserted with that year's sum, document count and
 * today's date.
 */
#include "saldiconti.h"

#include "platform/decimal.h"
#include "platform/sqlquery.h"

#include <QDate>
#include <QMap>

namespace arv {

void ricalcolaSaldiProgressivi(Db& db, const QString& idContoTp, const QString& idConto) {
    struct Saldo {
        Decimal fatturato;
        int documenti = 0;
    };
    // Summed here rather than in SQL: the amounts stay exact Decimals on both databases.
    QMap<int, Saldo> anni;
    SqlQuery& q = db.prepared(QStringLiteral(
                       "SELECT T.Anno, X.Importo3 FROM FattureCliTeste T LEFT JOIN FattureCliTot X "
                       "ON X.KFattCliT = T.KFattCliT AND X.TipoRecord = 'TDN' "
                       "WHERE T.IdClienteTp = :tp AND T.IdCliente = :c"));
    q.bind(QStringLiteral(":tp"), idContoTp).bind(QStringLiteral(":c"), idConto).exec();
    while (q.next()) {
        Saldo& s = anni[q.integer(QStringLiteral("Anno"))];
        s.fatturato += q.decimal(QStringLiteral("Importo3"));
        ++s.documenti;
    }
    // All the account's rows are deleted first, so a year left with no invoices loses its row, and
    // an account with no invoices ends with no rows at all.
    SqlQuery& del = db.prepared(QStringLiteral("DELETE FROM SaldiConti WHERE IdContoTp = :tp AND "
                                    "IdConto = :c"));
    del.bind(QStringLiteral(":tp"), idContoTp).bind(QStringLiteral(":c"), idConto).exec();
    SqlQuery& ins = db.prepared(QStringLiteral(
                         "INSERT INTO SaldiConti (IdContoTp, IdConto, Anno, Fatturato, "
                         "NumDocumenti, DataAggiornamento) VALUES (:tp, :c, :a, :f, :n, :d)"));
    // The date is read once, so every row of this rebuild carries the same DataAggiornamento even
    // across midnight.
    const QDate oggi = QDate::currentDate();
    for (auto it = anni.cbegin(); it != anni.cend(); ++it)
        ins.bind(QStringLiteral(":tp"), idContoTp)
            .bind(QStringLiteral(":c"), idConto)
            .bind(QStringLiteral(":a"), it.key())
            .bind(QStringLiteral(":f"), QVariant::fromValue(it->fatturato))
            .bind(QStringLiteral(":n"), it->documenti)
            .bind(QStringLiteral(":d"), oggi)
            .exec();
}

} // namespace arv
