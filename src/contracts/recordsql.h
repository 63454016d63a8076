#pragma once

#include "core/trecord.h"
#include "platform/db.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace arv::recordsql {

/// Statements built from a record's field table, so that every column a record names is read and
/// written under the same name. Fields whose name starts with "_" are display fields and never
/// reach the database. Values are always bound: texts as they are (an empty text stays '', never
/// NULL, so that conditions such as `IdRigaFrazionata = ''` hold), an invalid date as NULL.

template <class T> bool stored(const RecordField<T>& f) {
    return !f.name.startsWith(QLatin1Char('_'));
}

/// The stored columns, optionally prefixed by a table alias ("R.KContrattiR, R.NumOrdine, ...").
template <class T> QString columns(const QString& alias = {}) {
    QStringList out;
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    for (const RecordField<T>& f : T::fields())
        if (stored(f))
            out << prefix + f.name;
    return out.join(QStringLiteral(", "));
}

/// "SELECT <columns> FROM <table>" followed by `rest` (conditions, order).
template <class T> QString select(const QString& rest = {}) {
    return QStringLiteral("SELECT ") + columns<T>() + QStringLiteral(" FROM ") +
           QString::fromLatin1(T::kTable) + rest;
}

/// Every row of an executed query, through the record mapper.
template <class T> QList<T> readAll(SqlQuery& q) {
    QList<T> out;
    while (q.next()) {
        T r;
        TRecord<T>::FromDataSet(r, q.record());
        out.append(std::move(r));
    }
    return out;
}

/// Inserts the record. With `identity` the database numbers that column, whose value is returned
/// (RETURNING, spoken by SQLite 3.35+ and PostgreSQL); otherwise every stored column is written
/// and 0 returned. Throws DbError (UniqueViolation for a taken key).
template <class T> int insert(Db& db, const T& r, const QString& identity = {}) {
    QStringList cols;
    QStringList marks;
    for (const RecordField<T>& f : T::fields()) {
        if (!stored(f) || f.name.compare(identity, Qt::CaseInsensitive) == 0)
            continue;
        cols << f.name;
        marks << QLatin1Char(':') + f.name;
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QString::fromLatin1(T::kTable), cols.join(QStringLiteral(", ")),
                           marks.join(QStringLiteral(", ")));
    if (!identity.isEmpty())
        sql += QStringLiteral(" RETURNING ") + identity;
    SqlQuery q(db, sql);
    for (const RecordField<T>& f : T::fields()) {
        if (stored(f) && f.name.compare(identity, Qt::CaseInsensitive) != 0)
            q.bind(QLatin1Char(':') + f.name, f.get(r));
    }
    q.exec();
    if (identity.isEmpty())
        return 0;
    if (!q.next())
        throw DbError(QStringLiteral("Errore del database"),
                      QStringLiteral("nessuna chiave restituita da ") + sql);
    return q.integer(identity);
}

/// Updates every stored column but the keys of the record found by `keys`; returns the rows
/// changed (0 when the record is gone).
template <class T> int update(Db& db, const T& r, const QStringList& keys) {
    QStringList sets;
    QStringList where;
    for (const RecordField<T>& f : T::fields()) {
        if (!stored(f))
            continue;
        if (keys.contains(f.name, Qt::CaseInsensitive))
            where << f.name + QStringLiteral(" = :k_") + f.name;
        else
            sets << f.name + QStringLiteral(" = :") + f.name;
    }
    SqlQuery q(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                       .arg(QString::fromLatin1(T::kTable), sets.join(QStringLiteral(", ")),
                            where.join(QStringLiteral(" AND "))));
    for (const RecordField<T>& f : T::fields()) {
        if (!stored(f))
            continue;
        const bool key = keys.contains(f.name, Qt::CaseInsensitive);
        q.bind((key ? QStringLiteral(":k_") : QStringLiteral(":")) + f.name, f.get(r));
    }
    return q.exec().rowsAffected();
}

} // namespace arv::recordsql
