/*
 * Provides two kinds of records. RowsSource filters rows held in memory by key against the master
 * record. QuerySource fills its SQL template once when built and reruns it through read for each
 * master record. read binds every remaining ":Name" from the master's values, then binds the
 * Where's own values, runs the query and turns each row into a map. The map keys are the column
 * names, with their case restored from fieldNames.
 */
#include "datasource.h"

#include "platform/db.h"
#include "platform/sqlquery.h"
#include "report.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

namespace arv {

QList<QVariantMap> RowsSource::records(const QVariantMap& master) {
    // With no key or no master (the main section), every row is returned unfiltered.
    if (m_masterKey.isEmpty() || master.isEmpty())
        return m_rows;
    const QVariant key = recordValue(master, m_masterKey);
    QList<QVariantMap> out;
    for (const QVariantMap& row : m_rows) {
        // The keys are compared as text, so an int 5 matches a text "5". When detailKey is empty
        // the row is matched on the master's own key name.
        if (recordValue(row, m_detailKey.isEmpty() ? m_masterKey : m_detailKey).toString() ==
            key.toString())
            out.append(row);
    }
    return out;
}

QuerySource::QuerySource(Db& db, QString sqlTemplate, Where where, QString orderBy,
                         QStringList fieldNames)
    : m_db(db), m_sql(Where::apply(std::move(sqlTemplate), where, orderBy)),
      m_where(std::move(where)), m_fieldNames(std::move(fieldNames)) {
}

QList<QVariantMap> QuerySource::records(const QVariantMap& master) {
    // The template was filled once; the Where's placeholders are bound again on each run.
    return read(m_db, m_sql, m_where, master, m_fieldNames);
}

QList<QVariantMap> QuerySource::read(Db& db, const QString& sql, const Where& where,
                                     const QVariantMap& values, const QStringList& fieldNames) {
    // Fills any template placeholders still present. For QuerySource they were already filled at
    // construction.
    const QString filled = Where::apply(sql, where, QString());
    SqlQuery q(db, filled);
    // Every ":Name" that is not one of the Where's own placeholders takes the master's field.
    static const QRegularExpression placeholder(
        QStringLiteral("(?<![:\\w]):([A-Za-z_][A-Za-z0-9_]*)"));
    QStringList own;
    for (const auto& b : where.bindings())
        own << b.first;
    QStringList bound;
    auto it = placeholder.globalMatch(filled);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString name = m.captured(0);
        // The Where's own names are bound later by q.bind(where). A name that appears twice in the
        // text is bound only once.
        if (own.contains(name) || bound.contains(name))
            continue;
        bound << name;
        const QVariant v = recordValue(values, m.captured(1));
        // A field the master lacks is bound as NULL, so the query still runs and matches nothing
        // on it.
        if (v.isValid())
            q.bind(name, v);
        else
            q.bindNull(name);
    }
    q.bind(where);
    q.exec();
    QList<QVariantMap> out;
    QStringList names;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        // Names are taken from the first row's record only and reused for every later row.
        if (names.isEmpty()) {
            for (int i = 0; i < rec.count(); ++i) {
                QString n = rec.fieldName(i);
                // A wanted name that matches the column without regard to case replaces it, so
                // "kcontrattit" becomes "KContrattiT".
                for (const QString& wanted : fieldNames) {
                    if (wanted.compare(n, Qt::CaseInsensitive) == 0)
                        n = wanted;
                }
                names << n;
            }
        }
        QVariantMap row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names.at(i), q.value(i));
        out.append(row);
    }
    return out;
}

} // namespace arv
