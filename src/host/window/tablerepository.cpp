#include "tablerepository.h"

#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "platform/where.h"

namespace arv {

QStringList TableDescription::keyColumns() const {
    return fieldSet().keyNames();
}

QString TableDescription::keyText(const QVariantMap& record) const {
    QStringList parts;
    const FieldSet fs = fieldSet();
    for (const QString& k : keyColumns())
        parts << formatFieldText(fs.require(k), record.value(k));
    return parts.join(QLatin1Char(';'));
}

namespace {

/// Columns that live in the table (calculated display fields do not).
QList<FieldDef> stored(const TableDescription& d) {
    QList<FieldDef> out;
    for (const FieldDef& f : d.fields)
        if (!f.calculated)
            out << f;
    return out;
}

QVariant readValue(const SqlQuery& q, const FieldDef& f) {
    switch (f.type) {
    case FieldType::Text:
        return q.text(f.name);
    case FieldType::Integer:
        return q.isNull(f.name) ? QVariant() : QVariant(q.integer(f.name));
    case FieldType::Decimal:
        return QVariant::fromValue(q.decimal(f.name));
    case FieldType::Date:
        return q.date(f.name);
    case FieldType::Flag:
        return q.integer(f.name);
    case FieldType::Lookup:
        if (f.lookup.integerCode)
            return q.isNull(f.name) ? QVariant() : QVariant(q.integer(f.name));
        return q.text(f.name);
    }
    return q.value(f.name);
}

QString columnList(const QList<FieldDef>& fields) {
    QStringList names;
    for (const FieldDef& f : fields)
        names << f.name;
    return names.join(QStringLiteral(", "));
}

QString orderOf(const TableDescription& d) {
    return d.orderBy.isEmpty() ? d.keyColumns().join(QStringLiteral(", ")) : d.orderBy;
}

QString duplicateText(const TableDescription& d, const QVariantMap& record) {
    const QString msg = d.duplicateMessage.isEmpty() ? QStringLiteral("Il codice %1 è già presente")
                                                     : d.duplicateMessage;
    return withValue(msg, d.keyText(record));
}

const FieldDef* generatedKey(const TableDescription& d) {
    for (const FieldDef& f : d.fields)
        if (f.key && f.keyGen != KeyGen::None)
            return &f;
    return nullptr;
}

/// One INSERT of the record; with an identity key the column is left to the database and read
/// back through RETURNING, which both SQLite (3.35 and later) and PostgreSQL speak.
void insertOnce(Db& db, const TableDescription& d, QVariantMap& record) {
    QStringList cols;
    QStringList marks;
    QList<QVariant> values;
    const QList<FieldDef> fields = stored(d);
    const FieldDef* identity = nullptr;
    for (const FieldDef& f : fields) {
        if (f.key && f.keyGen == KeyGen::Identity) {
            identity = &f;
            continue;
        }
        cols << f.name;
        marks << QStringLiteral(":v%1").arg(values.size());
        values << record.value(f.name, f.emptyValue());
    }
    QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(d.table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (identity)
        sql += QStringLiteral(" RETURNING ") + identity->name;
    SqlQuery q(db, sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral(":v%1").arg(i), values.at(i));
    q.exec();
    if (identity && q.next())
        record.insert(identity->name, q.integer(identity->name));
}

} // namespace

TableRepository::TableRepository(Db& db, TableDescription description)
    : m_db(db), m_desc(std::move(description)) {
}

Where TableRepository::keyWhere(const TableDescription& d, const QVariantMap& record) {
    Where w;
    for (const QString& k : d.keyColumns())
        w.eq(k, record.value(k));
    return w;
}

Where TableRepository::searchWhere(const TableDescription& d, const QString& search) {
    Where w;
    const QString s = search.trimmed();
    if (s.isEmpty())
        return w;
    QStringList columns = d.searchColumns;
    if (columns.isEmpty()) {
        for (const FieldDef& f : stored(d))
            if (f.type == FieldType::Text || f.key)
                columns << f.name;
    }
    // '!' escapes the wildcards the user typed, so that "50%" looks for a percent sign.
    QString pattern = s;
    pattern.replace(QLatin1Char('!'), QStringLiteral("!!"))
        .replace(QLatin1Char('%'), QStringLiteral("!%"))
        .replace(QLatin1Char('_'), QStringLiteral("!_"));
    pattern = QLatin1Char('%') + pattern.toUpper() + QLatin1Char('%');
    QStringList parts;
    QList<QVariant> values;
    for (const QString& c : columns) {
        parts << QStringLiteral("upper(CAST(%1 AS VARCHAR(250))) LIKE ? ESCAPE '!'").arg(c);
        values << pattern;
    }
    w.add(QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')'), values);
    return w;
}

QList<QVariantMap> TableRepository::select(Db& db, const TableDescription& d, const Where& where) {
    const QList<FieldDef> fields = stored(d);
    SqlQuery q(db, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                       .arg(columnList(fields), d.table, where.whereClause(), orderOf(d)));
    q.bind(where).exec();
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap r;
        for (const FieldDef& f : fields)
            r.insert(f.name, readValue(q, f));
        out << r;
    }
    return out;
}

void TableRepository::validate(const TableDescription& d, const QVariantMap& record) {
    for (const RecordRule& rule : d.validations)
        rule(record);
}

QVariantMap TableRepository::insertRow(Db& db, const TableDescription& d,
                                       const QVariantMap& record) {
    QVariantMap out = record;
    const FieldDef* gen = generatedKey(d);
    const bool pickNumber =
        gen && gen->keyGen == KeyGen::Next && gen->isEmpty(record.value(gen->name));
    try {
        if (pickNumber) {
            retryOnUniqueViolation(db, 100, [&](int) {
                SqlQuery next(db, QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 AS n FROM %2")
                                      .arg(gen->name, d.table));
                next.exec().next();
                out.insert(gen->name, next.integer(QStringLiteral("n")));
                insertOnce(db, d, out);
            });
        } else {
            insertOnce(db, d, out);
        }
    } catch (const UniqueViolation&) {
        throw UserError(duplicateText(d, out));
    }
    return out;
}

int TableRepository::updateRow(Db& db, const TableDescription& d, const QVariantMap& original,
                               const QVariantMap& record) {
    QStringList sets;
    QList<QVariant> values;
    for (const FieldDef& f : stored(d)) {
        if (f.key && f.keyGen == KeyGen::Identity)
            continue;
        sets << QStringLiteral("%1 = :v%2").arg(f.name).arg(values.size());
        values << record.value(f.name, f.emptyValue());
    }
    const Where w = keyWhere(d, original);
    SqlQuery q(db, QStringLiteral("UPDATE %1 SET %2%3")
                       .arg(d.table, sets.join(QStringLiteral(", ")), w.whereClause()));
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral(":v%1").arg(i), values.at(i));
    try {
        q.bind(w).exec();
    } catch (const UniqueViolation&) {
        throw UserError(duplicateText(d, record));
    }
    return q.rowsAffected();
}

int TableRepository::deleteRow(Db& db, const TableDescription& d, const QVariantMap& record) {
    const Where w = keyWhere(d, record);
    SqlQuery q(db, QStringLiteral("DELETE FROM %1%2").arg(d.table, w.whereClause()));
    q.bind(w).exec();
    return q.rowsAffected();
}

void TableRepository::checkDelete(Db& db, const TableDescription& d, const QVariantMap& record) {
    const QStringList keys = d.keyColumns();
    for (const ReferenceCheck& c : d.deleteChecks) {
        if (keys.isEmpty())
            break;
        SqlQuery q(
            db,
            QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2 = :k").arg(c.table, c.column));
        q.bind(QStringLiteral(":k"), record.value(keys.first())).exec().next();
        if (q.integer(QStringLiteral("n")) > 0)
            throw UserError(c.message.contains(QLatin1String("%1"))
                                ? c.message.arg(d.keyText(record))
                                : c.message);
    }
    for (const DbRecordRule& rule : d.deleteRules)
        rule(db, record);
}

QList<LookupChoice> TableRepository::lookup(Db& db, const LookupDef& lookup) {
    if (lookup.table.isEmpty())
        return lookup.choices;
    SqlQuery q(db, QStringLiteral("SELECT %1 AS code, %2 AS text FROM %3 ORDER BY %1")
                       .arg(lookup.codeColumn, lookup.textColumn, lookup.table));
    q.exec();
    QList<LookupChoice> out;
    while (q.next()) {
        const QVariant code = lookup.integerCode ? QVariant(q.integer(QStringLiteral("code")))
                                                 : QVariant(q.text(QStringLiteral("code")));
        out << LookupChoice{code, q.text(QStringLiteral("text"))};
    }
    return out;
}

QList<QVariantMap> TableRepository::list(const QString& search) {
    return select(m_db, m_desc, searchWhere(m_desc, search));
}

std::optional<QVariantMap> TableRepository::find(const QVariantMap& key) {
    const QList<QVariantMap> rows = select(m_db, m_desc, keyWhere(m_desc, key));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QVariantMap TableRepository::insert(const QVariantMap& record) {
    validate(m_desc, record);
    WriteTx tx(m_db);
    for (const DbRecordRule& rule : m_desc.writeRules)
        rule(m_db, record);
    QVariantMap out = insertRow(m_db, m_desc, record);
    tx.commit();
    return out;
}

void TableRepository::update(const QVariantMap& original, const QVariantMap& record) {
    validate(m_desc, record);
    WriteTx tx(m_db);
    for (const DbRecordRule& rule : m_desc.writeRules)
        rule(m_db, record);
    if (updateRow(m_db, m_desc, original, record) != 1)
        throw UserError(QStringLiteral("Il record è stato eliminato da un altro utente"));
    tx.commit();
}

void TableRepository::remove(const QVariantMap& record) {
    WriteTx tx(m_db);
    checkDelete(m_db, m_desc, record);
    if (deleteRow(m_db, m_desc, record) != 1)
        throw UserError(QStringLiteral("Il record è già stato eliminato da un altro utente"));
    tx.commit();
}

QList<LookupChoice> TableRepository::lookupChoices(const FieldDef& field) {
    return lookup(m_db, field.lookup);
}

} // namespace arv
