#pragma once

#include "fielddef.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace arv {

/// One page of a list of records: those whose search columns contain `filter` (without case)
/// and whose `equals` columns hold the given values, ordered by `sortColumn` (a field of the
/// description, never input text) and then by the key, from `offset`, at most `limit` (-1: all).
struct ListQuery {
    QString filter;
    QVariantMap equals;
    /// With a column: only the records whose column holds one of `inValues` (none when empty),
    /// such as the documents a batch run wrote.
    QString inColumn;
    QVariantList inValues;
    QString sortColumn;
    bool descending = false;
    int offset = 0;
    int limit = -1;
};

/// Where a code-table window reads and writes its records: the table description's SQL
/// (TableRepository) or a host service such as the configuration store. Every write is one
/// transaction; a refusal throws UserError with the text to show, and leaves nothing written.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    /// Every record, or those whose search columns contain `search` (without case).
    virtual QList<QVariantMap> list(const QString& search) = 0;
    /// A page of the list. The rows may hold only the key and the list's columns; find() reads
    /// the whole record. The base sorts and cuts list() in memory, which suits small sources.
    virtual QList<QVariantMap> page(const ListQuery& query);
    /// How many records the filter of `query` matches (its sort and page are ignored).
    virtual int count(const ListQuery& query);
    /// The record with the key of `key`, read again.
    virtual std::optional<QVariantMap> find(const QVariantMap& key) = 0;
    /// Writes a new record; returns it as stored (with the key it was given).
    virtual QVariantMap insert(const QVariantMap& record) = 0;
    /// Writes a changed record; `original` is the record as it was loaded.
    virtual void update(const QVariantMap& original, const QVariantMap& record) = 0;
    virtual void remove(const QVariantMap& record) = 0;
    /// The choices of a lookup field.
    virtual QList<LookupChoice> lookupChoices(const FieldDef& field) = 0;
};

/// The records of `rows` that match `query`'s `equals`, sorted by its column, then cut to its
/// page: what RecordSource::page does in memory.
QList<QVariantMap> pageInMemory(QList<QVariantMap> rows, const ListQuery& query);

} // namespace arv
