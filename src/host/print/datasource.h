#pragma once

#include "platform/where.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace arv {

class Db;

/// The records of a report's section. A source of a child section is asked once per master
/// record, with that record.
class DataSource {
public:
    virtual ~DataSource() = default;
    /// The records for `master` (empty for the main section).
    virtual QList<QVariantMap> records(const QVariantMap& master) = 0;
};

/// Records held in memory. As a child source it gives the records whose `detailKey` equals
/// the master's `masterKey` (set in the layout's section, or here).
class RowsSource : public DataSource {
public:
    explicit RowsSource(QList<QVariantMap> rows, QString masterKey = {}, QString detailKey = {})
        : m_rows(std::move(rows)), m_masterKey(std::move(masterKey)),
          m_detailKey(std::move(detailKey)) {}
    QList<QVariantMap> records(const QVariantMap& master) override;

private:
    QList<QVariantMap> m_rows;
    QString m_masterKey, m_detailKey;
};

/// Records of a query. The template may hold "{WHERE XWHERE}" / "{ WHERE XWHERE}" /
/// "{AND XWHERE}" and "{ORDER BY XORDERBY}" / "{ ORDER BY XORDERBY}", filled from `where`
/// and `orderBy`; every other ":Name" placeholder is bound to the master record's field of that
/// name (a child section: "WHERE R.KContrattiT = :KContrattiT"). Values are always bound.
/// Column names come back as the query names them (PostgreSQL folds unquoted names to lower
/// case, so `fieldNames` lists the names the layout uses, restored without case).
class QuerySource : public DataSource {
public:
    QuerySource(Db& db, QString sqlTemplate, Where where = {}, QString orderBy = {},
                QStringList fieldNames = {});
    QList<QVariantMap> records(const QVariantMap& master) override;

    /// Runs a statement once and returns its records (the same rules as records()).
    static QList<QVariantMap> read(Db& db, const QString& sql, const Where& where = {},
                                   const QVariantMap& values = {},
                                   const QStringList& fieldNames = {});

private:
    Db& m_db;
    QString m_sql;
    Where m_where;
    QStringList m_fieldNames;
};

} // namespace arv
