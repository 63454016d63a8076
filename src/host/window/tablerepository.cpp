/*
 * Derives TableDescription's key, user code and list columns, and implements TableRepository,
 * which turns a description into SQL. Table and column names come from the description, and record
 * values are bound as parameters. Reads go through select or readRows, which convert each column
 * by its field type. Pages and counts share one Where built from the search text, the equals
 * values and the in-column, and pages are ordered with the key as tie-breaker. Writes validate,
 * open a WriteTx, run the write rules or delete checks inside it, execute, and commit only when
 * all of this succeeds; UniqueViolation becomes a UserError naming the key.
 */
#include "tablerepository.h"

#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "platform/where.h"

#include <QDate>
#include <stdexcept>

namespace arv {

QStringList TableDescription::keyColumns() const {
    return fieldSet().keyNames();
}

// An explicit userCode wins. Otherwise a single-column key is the user code unless it is an
// identity, which the database assigns; a key of two or more columns gives an empty result.
QString TableDescription::userCodeColumn() const {
    if (!userCode.isEmpty())
        return userCode;
    const QStringList keys = keyColumns();
    if (keys.size() != 1)
        return {};
    const FieldSet fs = fieldSet();
    const FieldDef* f = fs.find(keys.first());
    return f && f->keyGen != KeyGen::Identity ? f->name : QString();
}

// Looks through the table fields before the list extras, without case, so a field hides an extra
// of the same name; the pointer points into this description.
const FieldDef* TableDescription::listField(const QString& name) const {
    for (const QList<FieldDef>* set : {&fields, &listExtras})
        for (const FieldDef& f : *set)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return &f;
    return nullptr;
}

QList<FieldDef> TableDescription::listFields() const {
    QList<FieldDef> out;
    // listOrder is followed exactly: a name that is neither a field nor an extra throws
    // logic_error instead of being dropped.
    if (!listOrder.isEmpty()) {
        for (const QString& n : listOrder) {
            const FieldDef* f = listField(n);
            if (!f)
                throw std::logic_error("list column not described: " + n.toStdString());
            FieldDef shown = *f;
            shown.hidden = false; // named for the list: shown there, even when the form hides it
            out << shown;
        }
        return out;
    }
    // Without listOrder, the fields marked inList come next, in field order, followed by the
    // extras.
    for (const FieldDef& f : fields)
        if (f.inList)
            out << f;
    if (!out.isEmpty())
        return out + listExtras;
    // With nothing marked, names are gathered in turn: the user code, the keys, the search
    // columns, then short fields.
    const FieldSet fs = fieldSet();
    QStringList names;
    if (!userCodeColumn().isEmpty())
        names << userCodeColumn();
    // Keys hidden in the form stay out, and names are compared without case so none repeats.
    // Search columns that are fields follow, in the field's own spelling.
    for (const QString& k : keyColumns())
        if (!fs.require(k).hidden && !names.contains(k, Qt::CaseInsensitive))
            names << k;
    for (const QString& c : searchColumns)
        if (!names.contains(c, Qt::CaseInsensitive) && fs.contains(c))
            names << fs.require(c).name;
    // Short visible fields fill the list up to eight columns; long texts and memos stay in the
    // form, where they have room.
    for (const FieldDef& f : fields) {
        // The cap of eight stops only this loop: the user code, keys and search columns gathered
        // above are never dropped, even past eight.
        if (names.size() >= 8)
            break;
        // A non-text field always counts as short. A text counts when its length is 1 to 60, or,
        // with no length, when its width is 1 to 40; e.g. length 80 stays out, while length 0 with
        // width 30 goes in.
        const bool shortText = f.type != FieldType::Text || (f.length > 0 && f.length <= 60) ||
                               (f.length == 0 && f.width > 0 && f.width <= 40);
        if (!f.hidden && !f.calculated && shortText && !names.contains(f.name, Qt::CaseInsensitive))
            names << f.name;
    }
    for (const QString& n : names)
        out << fs.require(n);
    return out + listExtras;
}

QString TableDescription::emptyListText() const {
    return emptyText.isEmpty() ? QStringLiteral("Nessun record: premere Nuovo") : emptyText;
}

QString TableDescription::keyText(const QVariantMap& record) const {
    QStringList parts;
    const FieldSet fs = fieldSet();
    // Each key column is formatted as the list shows it and joined with ';' in key order.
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

// Nullable integers and integer lookup codes become an invalid QVariant instead of 0, so an empty
// field stays empty. Flags are read as integers without that null check, and texts, decimals and
// dates go through SqlQuery's typed readers.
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
    // Reached only for a type the switch does not name; falls back to the raw value.
    return q.value(f.name);
}

// A field with an expression is selected as "(expression) AS name", so readRows can still read it
// by the field's name.
QString columnList(const QList<FieldDef>& fields) {
    QStringList names;
    for (const FieldDef& f : fields)
        names << (f.expression.isEmpty() ? f.name
                                         : QStringLiteral("(%1) AS %2").arg(f.expression, f.name));
    return names.join(QStringLiteral(", "));
}

// The description's orderBy text, or else the key columns joined by commas; pageOrder later splits
// this text on commas.
QString orderOf(const TableDescription& d) {
    return d.orderBy.isEmpty() ? d.keyColumns().join(QStringLiteral(", ")) : d.orderBy;
}

// The default text is used when the description has none, and withValue fills it with the record's
// key text.
QString duplicateText(const TableDescription& d, const QVariantMap& record) {
    const QString msg = d.duplicateMessage.isEmpty() ? QStringLiteral("Il codice %1 è già presente")
                                                     : d.duplicateMessage;
    return withValue(msg, d.keyText(record));
}

// The first key field with any generation, identity or next; only insertRow's Next case picks a
// number from it.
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
    // An identity key is left out of the column list so the database assigns it. A value missing
    // from the record is written as the field's emptyValue().
    for (const FieldDef& f : fields) {
        if (f.key && f.keyGen == KeyGen::Identity) {
            identity = &f;
            continue;
        }
        cols << f.name;
        // Placeholders are :v0, :v1 and so on, numbered by position in values; the bind loop below
        // uses the same numbering.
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
    // The generated identity is written back into the caller's map, so insertRow returns the
    // record with its new key.
    if (identity && q.next())
        record.insert(identity->name, q.integer(identity->name));
}

/// A typed text for LIKE ... ESCAPE '!', in capitals: '!' escapes the wildcards the user typed,
/// so that "50%" looks for a percent sign.
QString likeText(const QString& typed) {
    // Upper-cased first to match the upper-cased column. '!' is doubled before the wildcards are
    // escaped, or the '!' added before '%' would be doubled too; e.g. "a_5%" becomes "A!_5!%".
    QString out = typed.toUpper();
    out.replace(QLatin1Char('!'), QStringLiteral("!!"))
        .replace(QLatin1Char('%'), QStringLiteral("!%"))
        .replace(QLatin1Char('_'), QStringLiteral("!_"));
    return out;
}

/// "The column contains the pattern, without case", the pattern upper-cased. SQLite's upper()
/// and LIKE both fold ASCII letters only, so there the column needs no upper() (nor a cast:
/// LIKE reads numbers as text): the rows found are the same, and the scan of a large table
/// takes a third of the time.
QString likeWithoutCase(Db& db, const QString& column) {
    if (db.dialect().isSqlite())
        return QStringLiteral("%1 LIKE ? ESCAPE '!'").arg(column);
    // On other databases the column is cast to text and upper-cased, so numeric columns can be
    // searched with LIKE as well.
    return QStringLiteral("upper(CAST(%1 AS VARCHAR(250))) LIKE ? ESCAPE '!'").arg(column);
}

/// A day typed as lists show dates: d/m/yyyy or d/m/yy, with "/", "." or "-"; invalid when the
/// text is no such date.
QDate typedDay(const QString& typed) {
    // E.g. "31.3.26" becomes "31/3/26", giving day 31, month 3 and year 26 + 2000 = 2026. A
    // three-digit year or a part that is not a number gives an invalid date, and QDate itself
    // rejects days such as 31/2.
    QString t = typed.trimmed();
    t.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('/'));
    const QStringList parts = t.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool okDay = false, okMonth = false, okYear = false;
    const int dd = parts.at(0).toInt(&okDay);
    const int mm = parts.at(1).toInt(&okMonth);
    int yy = parts.at(2).toInt(&okYear);
    if (!okDay || !okMonth || !okYear || (parts.at(2).size() != 2 && parts.at(2).size() != 4))
        return {};
    if (parts.at(2).size() == 2)
        yy += 2000;
    return QDate(yy, mm, dd);
}

/// The fixed values a lookup's table rows must hold (the accounts of one kind).
Where lookupWhere(const LookupDef& lookup) {
    // Each fixed column and value pair becomes a bound equality on the lookup's table.
    Where w;
    for (auto it = lookup.where.begin(); it != lookup.where.end(); ++it)
        w.eq(it.key(), it.value());
    return w;
}

} // namespace

TableRepository::TableRepository(Db& db, TableDescription description)
    : m_db(db), m_desc(std::move(description)) {
}

// Built from the original record on update, so the stored row is found even when the record's key
// was changed.
Where TableRepository::keyWhere(const TableDescription& d, const QVariantMap& record) {
    Where w;
    for (const QString& k : d.keyColumns())
        w.eq(k, record.value(k));
    return w;
}

// Text that is empty after trimming adds no condition, so the list shows every row.
Where TableRepository::searchWhere(Db& db, const TableDescription& d, const QString& search) {
    Where w;
    const QString s = search.trimmed();
    if (s.isEmpty())
        return w;
    QStringList columns = d.searchColumns;
    // Default search columns: every stored text field, plus key columns of any type.
    if (columns.isEmpty()) {
        for (const FieldDef& f : stored(d))
            if (f.type == FieldType::Text || f.key)
                columns << f.name;
    }
    // The pattern is bound as a value, never spliced into the SQL: %TEXT% with the user's
    // wildcards escaped.
    const QString pattern = QLatin1Char('%') + likeText(s) + QLatin1Char('%');
    const QDate day = typedDay(s);
    const FieldSet fields = d.fieldSet();
    QStringList parts;
    QList<QVariant> values;
    for (const QString& c : columns) {
        const FieldDef* f = fields.find(c);
        // A date column matches a day typed as the list shows it ("31/03/2026").
        if (f && f->type == FieldType::Date) {
            if (day.isValid()) {
                parts << c + QStringLiteral(" = ?");
                values << day;
            }
            // A date column never takes a LIKE; when the text is no valid day, it adds nothing.
            continue;
        }
        parts << likeWithoutCase(db, c);
        values << pattern;
        // A code of another table matches its description too: a customer by its name. The
        // names come from the description, never from what was typed.
        if (f && f->type == FieldType::Lookup && !f->lookup.table.isEmpty() &&
            !f->lookup.textColumn.isEmpty()) {
            // L.codeColumn = table.column ties the lookup row to this row. The lookup's fixed
            // values are bound after this column's own pattern, matching the order of the ? marks
            // in the text.
            QString sub = QStringLiteral("EXISTS (SELECT 1 FROM %1 L WHERE L.%2 = %3.%4")
                              .arg(f->lookup.table, f->lookup.codeColumn, d.table, c);
            for (auto it = f->lookup.where.begin(); it != f->lookup.where.end(); ++it) {
                sub += QStringLiteral(" AND L.%1 = ?").arg(it.key());
                values << it.value();
            }
            parts << sub + QStringLiteral(" AND ") +
                         likeWithoutCase(db, QStringLiteral("L.") + f->lookup.textColumn) +
                         QLatin1Char(')');
            values << pattern;
        }
    }
    // When every column was a date and the text is no date, "1 = 0" returns no rows instead of all
    // of them.
    if (parts.isEmpty())
        parts << QStringLiteral("1 = 0");
    // The alternatives are put in parentheses so that conditions added later to this Where do not
    // attach to the last OR alone.
    w.add(QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')'), values);
    return w;
}

namespace {

/// Runs a SELECT of `fields` and reads every row by the fields' types.
QList<QVariantMap> readRows(Db& db, const QString& sql, const Where& where,
                            const QList<FieldDef>& fields) {
    // The Where's values are bound before exec; each row becomes a map keyed by field name.
    SqlQuery q(db, sql);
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

} // namespace

// Only stored fields are selected, ordered by orderOf: orderBy or the key columns.
QList<QVariantMap> TableRepository::select(Db& db, const TableDescription& d, const Where& where) {
    const QList<FieldDef> fields = stored(d);
    return readRows(db,
                    QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                        .arg(columnList(fields), d.table, where.whereClause(), orderOf(d)),
                    where, fields);
}

// Rules run in the order listed; the first one that throws stops the rest.
void TableRepository::validate(const TableDescription& d, const QVariantMap& record) {
    for (const RecordRule& rule : d.validations)
        rule(record);
}

QVariantMap TableRepository::insertRow(Db& db, const TableDescription& d,
                                       const QVariantMap& record) {
    QVariantMap out = record;
    const FieldDef* gen = generatedKey(d);
    // A number is picked only for a Next key left empty; a key the user typed is inserted as
    // given.
    const bool pickNumber =
        gen && gen->keyGen == KeyGen::Next && gen->isEmpty(record.value(gen->name));
    try {
        if (pickNumber) {
            // Each attempt reads MAX+1 over the table and inserts with it, e.g. a maximum of 41
            // gives 42. The read and the insert form a single unit, so another attempt reads a
            // fresh maximum.
            retryOnUniqueViolation(db, 100, [&](int) {
                SqlQuery next(db, QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 AS n FROM %2")
                                      .arg(gen->name, d.table));
                next.exec().next();
                // out keeps the picked number, so both the duplicate message and the returned
                // record show it.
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
    // Every stored field except an identity key is written, key columns included, so a changed
    // user key is saved.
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
    // The rows touched: update() takes anything but 1 to mean the record is gone.
    return q.rowsAffected();
}

int TableRepository::deleteRow(Db& db, const TableDescription& d, const QVariantMap& record) {
    const Where w = keyWhere(d, record);
    SqlQuery q(db, QStringLiteral("DELETE FROM %1%2").arg(d.table, w.whereClause()));
    q.bind(w).exec();
    return q.rowsAffected();
}

void TableRepository::checkDelete(Db& db, const TableDescription& d, const QVariantMap& record) {
    const FieldSet fs = d.fieldSet();
    for (const ReferenceCheck& c : d.deleteChecks) {
        // The other table holds the record's user code (or the column the check names), not
        // necessarily its key: a calendar is used by code, while its key is a counter.
        const QString column = !c.keyColumn.isEmpty() ? c.keyColumn
                               : !d.userCodeColumn().isEmpty()
                                   ? d.userCodeColumn()
                                   : d.keyColumns().value(0);
        // The column is the check's keyColumn, else the user code column, else the first key
        // column.
        const FieldDef* f = fs.find(column);
        // A record with no value in that column cannot be referred to, so the check is skipped.
        if (!f || f->isEmpty(record.value(f->name)))
            continue;
        // One referring row is enough to refuse the delete; the table and column names come from
        // the description.
        SqlQuery q(db, QStringLiteral("SELECT 1 AS n FROM %1 WHERE %2 = :k").arg(c.table, c.column));
        q.bind(QStringLiteral(":k"), record.value(f->name)).exec();
        // When the message has %1, it is filled with the value formatted as the list shows it.
        if (q.next())
            throw UserError(c.message.contains(QLatin1String("%1"))
                                ? c.message.arg(formatFieldText(*f, record.value(f->name)))
                                : c.message);
    }
    // The custom delete rules run only after every reference check has passed.
    for (const DbRecordRule& rule : d.deleteRules)
        rule(db, record);
}

QList<LookupChoice> TableRepository::lookup(Db& db, const LookupDef& lookup) {
    // A lookup without a table returns its fixed choices unchanged. Otherwise its rows are ordered
    // by code, and each code is read as an integer or as text according to integerCode.
    if (lookup.table.isEmpty())
        return lookup.choices;
    const Where w = lookupWhere(lookup);
    SqlQuery q(db, QStringLiteral("SELECT %1 AS code, %2 AS text FROM %3%4 ORDER BY %1")
                       .arg(lookup.codeColumn, lookup.textColumn, lookup.table, w.whereClause()));
    q.bind(w).exec();
    QList<LookupChoice> out;
    while (q.next()) {
        const QVariant code = lookup.integerCode ? QVariant(q.integer(QStringLiteral("code")))
                                                 : QVariant(q.text(QStringLiteral("code")));
        out << LookupChoice{code, q.text(QStringLiteral("text"))};
    }
    return out;
}

namespace {

/// The columns a page reads: the key, then the asked columns, each once.
QList<FieldDef> pageColumns(const TableDescription& d, const QList<FieldDef>& columns) {
    // The key columns always come first, so every page row can be found again with find().
    QList<FieldDef> out;
    const FieldSet fs = d.fieldSet();
    QStringList seen;
    for (const QString& k : d.keyColumns()) {
        out << fs.require(k);
        seen << k.toLower();
    }
    for (const FieldDef& f : columns) {
        // Calculated fields are read only when they carry an expression. Names are compared in
        // lower case, so a column already read as a key is not read twice.
        if ((!f.calculated || !f.expression.isEmpty()) && !seen.contains(f.name.toLower())) {
            out << f;
            seen << f.name.toLower();
        }
    }
    return out;
}

// Combines the search text, the equals values and the in-column into one Where, shared by
// selectPage and countRows.
Where listWhere(Db& db, const TableDescription& d, const ListQuery& query) {
    Where w = TableRepository::searchWhere(db, d, query.filter);
    const FieldSet fs = d.fieldSet();
    for (auto it = query.equals.begin(); it != query.equals.end(); ++it) {
        // require() throws for an equals key that is not a field, so only described columns reach
        // the SQL.
        const FieldDef& f = fs.require(it.key());
        if (f.type == FieldType::Text) // codes are found without case, as users type them
            w.add(QStringLiteral("upper(%1) = ?").arg(f.name), {it.value().toString().toUpper()});
        else
            w.eq(f.name, it.value());
    }
    if (!query.inColumn.isEmpty()) {
        const FieldDef& f = fs.require(query.inColumn);
        // An empty inValues list goes to none(), matching ListQuery's rule that no record
        // qualifies.
        if (query.inValues.isEmpty()) {
            w.none(f.name);
        } else {
            QStringList marks;
            // One ? per value, bound in order; e.g. three values give "IN (?, ?, ?)".
            for (qsizetype i = 0; i < query.inValues.size(); ++i)
                marks << QStringLiteral("?");
            w.add(QStringLiteral("%1 IN (%2)").arg(f.name, marks.join(QStringLiteral(", "))),
                  QList<QVariant>(query.inValues));
        }
    }
    return w;
}

QString pageOrder(Db& db, const TableDescription& d, const ListQuery& query) {
    QStringList parts;
    QString sorted;
    if (!query.sortColumn.isEmpty()) {
        // The sort column is looked up among the fields: a name that is no field is refused, so
        // no outside text reaches the statement.
        const FieldDef* f = d.listField(query.sortColumn);
        if (!f)
            f = &d.fieldSet().require(query.sortColumn); // throws: no such column
        sorted = f->name;
        // With a filter, SQLite would walk the sort column's index and read every row it points
        // to in that order until a page matches: for a text found in few rows, or only at the
        // end of the order, that is the whole table read at random. The unary + (which keeps
        // the value and its collation) leaves it to read the table once and sort the matches.
        // A list extra has no index to walk, and PostgreSQL sorts by an output name only bare.
        const bool scan = db.dialect().isSqlite() && !query.filter.trimmed().isEmpty() &&
                          f->expression.isEmpty();
        // E.g. on SQLite, with a filter and the sort column Nome descending, the part is "+Nome
        // DESC".
        parts << (scan ? QStringLiteral("+") : QString()) + sorted +
                     (query.descending ? QStringLiteral(" DESC") : QString());
    }
    const QString base = orderOf(d);
    // The base order follows as tie-breaker, without the sort column. Its columns take DESC only
    // when descending is asked for with no sort column, so rows with equal sort values keep
    // ascending key order.
    for (const QString& c : base.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString col = c.trimmed();
        if (col == sorted)
            continue;
        parts << col + (query.descending && query.sortColumn.isEmpty() ? QStringLiteral(" DESC")
                                                                       : QString());
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

QList<QVariantMap> TableRepository::selectPage(Db& db, const TableDescription& d,
                                               const QList<FieldDef>& columns,
                                               const ListQuery& query) {
    const QList<FieldDef> fields = pageColumns(d, columns);
    const Where w = listWhere(db, d, query);
    QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                      .arg(columnList(fields), d.table, w.whereClause(), pageOrder(db, d, query));
    // A negative limit reads every row, and a negative offset counts as 0; e.g. limit 50 and
    // offset 100 give "LIMIT 50 OFFSET 100".
    if (query.limit >= 0)
        sql += QStringLiteral(" LIMIT %1 OFFSET %2").arg(query.limit).arg(qMax(0, query.offset));
    return readRows(db, sql, w, fields);
}

int TableRepository::countRows(Db& db, const TableDescription& d, const ListQuery& query) {
    const Where w = listWhere(db, d, query);
    // Uses the same listWhere as selectPage, so count and pages agree; the sort and page settings
    // are ignored.
    SqlQuery q(db, QStringLiteral("SELECT COUNT(*) AS n FROM %1%2").arg(d.table, w.whereClause()));
    q.bind(w).exec().next();
    return q.integer(QStringLiteral("n"));
}

QList<QVariantMap> TableRepository::page(const ListQuery& query) {
    // Pages read the list's columns plus the key; find() reads the whole record.
    return selectPage(m_db, m_desc, m_desc.listFields(), query);
}

int TableRepository::count(const ListQuery& query) {
    return countRows(m_db, m_desc, query);
}

QList<LookupChoice> TableRepository::lookupSearch(Db& db, const LookupDef& lookup,
                                                  const QString& text, int offset, int limit) {
    const QString t = text.trimmed();
    // Fixed choices are filtered in memory by code or text, without case, and then cut to the
    // page; a negative limit takes all of them.
    if (lookup.table.isEmpty()) {
        QList<LookupChoice> out;
        for (const LookupChoice& c : lookup.choices)
            if (t.isEmpty() || c.code.toString().contains(t, Qt::CaseInsensitive) ||
                c.text.contains(t, Qt::CaseInsensitive))
                out << c;
        return out.mid(offset, limit < 0 ? -1 : limit);
    }
    const QString escaped = likeText(t);
    // As likeWithoutCase(): on SQLite the columns need no upper().
    const bool sqlite = db.dialect().isSqlite();
    // On other databases both sides of LIKE are upper case: the pattern from likeText, and the
    // columns through upper().
    const QString code = sqlite ? lookup.codeColumn
                                : QStringLiteral("upper(CAST(%1 AS VARCHAR(250)))")
                                      .arg(lookup.codeColumn);
    const QString desc =
        sqlite ? lookup.textColumn : QStringLiteral("upper(%1)").arg(lookup.textColumn);
    const Where w = lookupWhere(lookup);
    // The extra columns come from the field's description, never from what was typed.
    QString extra;
    // The extra columns are read as x0, x1 and so on, and added to choice.extra in the same order.
    for (qsizetype i = 0; i < lookup.extraColumns.size(); ++i)
        extra += QStringLiteral(", %1 AS x%2").arg(lookup.extraColumns.at(i).column).arg(i);
    // "WHERE 1 = 1" lets the lookup's fixed conditions and the text filter all be appended with
    // AND.
    QString sql = QStringLiteral("SELECT %1 AS code, %2 AS text%5 FROM %3 WHERE 1 = 1%4")
                      .arg(lookup.codeColumn, lookup.textColumn, lookup.table, w.andClause(),
                           extra);
    // Codes that start with the text come first, then the other codes or texts that contain it,
    // each group ordered by code; e.g. for "12", code 120 comes before code 512.
    if (!t.isEmpty())
        sql += QStringLiteral(" AND (%1 LIKE :any ESCAPE '!' OR %2 LIKE :any2 ESCAPE '!')"
                              " ORDER BY CASE WHEN %1 LIKE :start ESCAPE '!' THEN 0 ELSE 1 END, %3")
                   .arg(code, desc, lookup.codeColumn);
    else
        sql += QStringLiteral(" ORDER BY %1").arg(lookup.codeColumn);
    // Here the limit is clamped at 0, so a negative limit returns no rows.
    sql += QStringLiteral(" LIMIT %1 OFFSET %2").arg(qMax(0, limit)).arg(qMax(0, offset));
    SqlQuery q(db, sql);
    q.bind(w);
    if (!t.isEmpty()) {
        // The same contains-pattern is bound under two names, one for each LIKE.
        q.bind(QStringLiteral(":any"), QLatin1Char('%') + escaped + QLatin1Char('%'));
        q.bind(QStringLiteral(":any2"), QLatin1Char('%') + escaped + QLatin1Char('%'));
        q.bind(QStringLiteral(":start"), escaped + QLatin1Char('%'));
    }
    q.exec();
    QList<LookupChoice> out;
    while (q.next()) {
        const QVariant c = lookup.integerCode ? QVariant(q.integer(QStringLiteral("code")))
                                              : QVariant(q.text(QStringLiteral("code")));
        LookupChoice choice{c, q.text(QStringLiteral("text"))};
        for (qsizetype i = 0; i < lookup.extraColumns.size(); ++i)
            choice.extra << q.text(QStringLiteral("x%1").arg(i));
        out << choice;
    }
    return out;
}

std::optional<QString> TableRepository::lookupText(Db& db, const LookupDef& lookup,
                                                   const QVariant& code) {
    // Fixed choices compare codes as text, so 5 and "5" are the same code.
    if (lookup.table.isEmpty()) {
        for (const LookupChoice& c : lookup.choices)
            if (c.code.toString() == code.toString())
                return c.text;
        return std::nullopt;
    }
    const Where w = lookupWhere(lookup);
    SqlQuery q(db, QStringLiteral("SELECT %1 AS text FROM %2 WHERE %3 = :c%4")
                       .arg(lookup.textColumn, lookup.table, lookup.codeColumn, w.andClause()));
    q.bind(w);
    // An integer-coded lookup binds the code as an int, so a code given as the text "7" still
    // matches 7.
    q.bind(QStringLiteral(":c"), lookup.integerCode ? QVariant(code.toInt()) : code).exec();
    if (!q.next())
        return std::nullopt;
    return q.text(QStringLiteral("text"));
}

// Full rows of every stored field, filtered only by the search text.
QList<QVariantMap> TableRepository::list(const QString& search) {
    return select(m_db, m_desc, searchWhere(m_db, m_desc, search));
}

// The key map may hold only the key columns; the row is read whole again.
std::optional<QVariantMap> TableRepository::find(const QVariantMap& key) {
    const QList<QVariantMap> rows = select(m_db, m_desc, keyWhere(m_desc, key));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QVariantMap TableRepository::insert(const QVariantMap& record) {
    // Validation runs before the transaction opens, and the write rules run inside it before the
    // insert. The returned map carries any generated key.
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
    // No updated row means the original key no longer exists; the throw skips the commit.
    if (updateRow(m_db, m_desc, original, record) != 1)
        throw UserError(QStringLiteral("Il record è stato eliminato da un altro utente"));
    tx.commit();
}

void TableRepository::remove(const QVariantMap& record) {
    // The reference checks, the delete rules and the DELETE share one transaction; any refusal
    // skips the commit.
    WriteTx tx(m_db);
    checkDelete(m_db, m_desc, record);
    if (deleteRow(m_db, m_desc, record) != 1)
        throw UserError(QStringLiteral("Il record è già stato eliminato da un altro utente"));
    tx.commit();
}

// Every choice of the field's lookup, read through lookup() with this repository's database.
QList<LookupChoice> TableRepository::lookupChoices(const FieldDef& field) {
    return lookup(m_db, field.lookup);
}

} // namespace arv
