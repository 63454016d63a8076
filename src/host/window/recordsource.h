#pragma once

#include "fielddef.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace arv {

/// Where a code-table window reads and writes its records: the table description's SQL
/// (TableRepository) or a host service such as the configuration store. Every write is one
/// transaction; a refusal throws UserError with the text to show, and leaves nothing written.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    /// Every record, or those whose search columns contain `search` (without case).
    virtual QList<QVariantMap> list(const QString& search) = 0;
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

} // namespace arv
