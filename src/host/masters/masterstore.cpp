/*
 * Reads and writes master table rows described by MasterTable definitions, and builds SQL with
 * numbered named placeholders. Every value bound for a column first goes through convert(), which
 * coerces it to the column's kind or throws a UserError with the column label. A write runs
 * normalized() first, which fills defaults from blank() and checks required fields. It then runs
 * inside inWrite(), where validate() runs the reference lookups and the table's own check when
 * m_checks is set, and then the statement. Reads build each record through fromQuery(), with one
 * value for each defined column.
 */
#include "masterstore.h"

#include "mastertables.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QDate>

namespace arv {

namespace {

// Example: columns {IdConto, Data}, prefix "k" and " AND " give "IdConto = :k0 AND Data = :k1".
// Binders must use the same prefix and index order.
QString placeholders(const QStringList& columns, const QString& prefix, const QString& joiner) {
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i)
        parts << QStringLiteral("%1 = :%2%3").arg(columns[i], prefix).arg(i);
    return parts.join(joiner);
}

// Integer zero also counts as blank, so a lookup whose columns hold only 0 or empty text is
// skipped.
bool isBlank(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return true;
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().trimmed().isEmpty();
    if (v.metaType().id() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().isZero();
    if (v.metaType().id() == QMetaType::QDate)
        return !v.toDate().isValid();
    return v.toLongLong() == 0;
}

// Renders a value for messages: dates as dd/MM/yyyy and text trimmed.
QString valueText(const QVariant& v) {
    if (v.metaType().id() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString().trimmed();
}

// Example: key {"CL", 123} gives "CL/123".
QString keyText(const QVariantList& key) {
    QStringList parts;
    for (const QVariant& v : key)
        parts << valueText(v);
    return parts.join(QLatin1Char('/'));
}

// An empty choice list accepts any integer; otherwise the value must equal one of the listed
// codes.
bool admitted(const MasterColumn& c, int value) {
    if (c.choices.isEmpty())
        return true;
    for (const auto& [code, caption] : c.choices) {
        if (code == value)
            return true;
    }
    return false;
}

// Coerces v to the kind of column c, or throws a UserError that names c.label.
QVariant convert(const MasterColumn& c, const QVariant& v) {
    const QString label = c.label;
    switch (c.kind) {
    case MasterColKind::Code:
    case MasterColKind::Text:
    case MasterColKind::Memo: {
        QString s = v.metaType().id() == qMetaTypeId<Decimal>() ? v.value<Decimal>().toString()
                                                                : v.toString();
        // Only Code columns are trimmed; Text and Memo keep their spaces.
        if (c.kind == MasterColKind::Code)
            s = s.trimmed();
        // A length of 0 or less means no limit. For codes the limit applies after trimming, so "
        // AB " fits a length of 2.
        if (c.length > 0 && s.size() > c.length) {
            throw UserError(QStringLiteral("%1: il testo \"%2\" supera %3 caratteri")
                                .arg(label, s)
                                .arg(c.length));
        }
        // A null string comes back as an empty string, so text columns never get a null QString.
        return s.isNull() ? QString::fromLatin1("") : s;
    }
    case MasterColKind::Small:
    case MasterColKind::Integer:
    case MasterColKind::Identity: {
        // A missing or null number becomes 0.
        if (!v.isValid() || v.isNull())
            return 0;
        qlonglong n = 0;
        bool ok = true;
        if (v.metaType().id() == qMetaTypeId<Decimal>()) {
            const Decimal d = v.value<Decimal>();
            // A Decimal is accepted only when it is whole: 3.00 gives 3, while 3.5 is rejected.
            ok = d.truncated(0) == d;
            n = ok ? d.toLongLong() : 0;
        } else if (v.metaType().id() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            // A blank string gives 0; any other string must parse completely as an integer.
            n = s.isEmpty() ? 0 : s.toLongLong(&ok);
        } else {
            n = v.toLongLong(&ok);
        }
        // Small allows -32768..32767, and the other integer kinds allow -2147483648..2147483647.
        const qlonglong limit = c.kind == MasterColKind::Small ? 32767 : 2147483647;
        if (!ok || n > limit || n < -limit - 1)
            throw UserError(
                QStringLiteral("%1: valore non valido \"%2\"").arg(label, valueText(v)));
        // Flag columns take only 0 and 1, and the choice list is checked after that; a flag set to
        // 2 throws with the " (ammessi 0 e 1)" hint.
        if ((c.flag && n != 0 && n != 1) || !admitted(c, static_cast<int>(n))) {
            throw UserError(QStringLiteral("%1: valore non ammesso %2").arg(label).arg(n) +
                            (c.flag ? QStringLiteral(" (ammessi 0 e 1)") : QString()));
        }
        return static_cast<int>(n);
    }
    case MasterColKind::Decimal:
        try {
            // A failed conversion becomes a UserError that shows the value as given.
            return QVariant::fromValue(Decimal::fromVariant(v));
        } catch (const DecimalError&) {
            throw UserError(
                QStringLiteral("%1: numero non valido \"%2\"").arg(label, valueText(v)));
        }
    case MasterColKind::Date: {
        // A QDate passes through even when invalid, and blank input becomes an invalid QDate,
        // meaning no date.
        if (v.metaType().id() == QMetaType::QDate || isBlank(v))
            return v.metaType().id() == QMetaType::QDate ? v.toDate() : QDate();
        const QString s = v.toString().trimmed();
        // ISO yyyy-MM-dd is tried first, then dd/MM/yyyy; text in any other format throws.
        QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            throw UserError(QStringLiteral("%1: data non valida \"%2\"").arg(label, s));
        return d;
    }
    }
    // Reached only for a kind the switch does not list; the value is returned unchanged.
    return v;
}

} // namespace

// An unknown table is a programming error (Error), not a user message.
const MasterTable& MasterStore::table(const QString& name) {
    const MasterTable* def = findMasterTable(name);
    if (!def)
        throw Error(QStringLiteral("Tabella anagrafica sconosciuta: %1").arg(name));
    return *def;
}

// Every defined column gets the table's default, under the spelling used in the definition.
MasterRecord MasterStore::blank(const QString& tableName) const {
    const MasterTable& def = table(tableName);
    MasterRecord r(def.name());
    for (const MasterColumn& c : def.columns())
        r.set(c.name, def.defaultValue(c));
    return r;
}

// Each defined column is read with the getter for its kind; result columns not in the definition
// are ignored.
MasterRecord MasterStore::fromQuery(const MasterTable& def, const SqlQuery& q) {
    MasterRecord r(def.name());
    for (const MasterColumn& c : def.columns()) {
        switch (c.kind) {
        case MasterColKind::Code:
        case MasterColKind::Text:
        case MasterColKind::Memo:
            r.set(c.name, q.text(c.name));
            break;
        case MasterColKind::Small:
        case MasterColKind::Integer:
        case MasterColKind::Identity:
            r.set(c.name, q.integer(c.name));
            break;
        case MasterColKind::Decimal:
            r.set(c.name, q.decimal(c.name));
            break;
        case MasterColKind::Date:
            r.set(c.name, q.date(c.name));
            break;
        }
    }
    return r;
}

std::optional<MasterRecord> MasterStore::find(const QString& tableName,
                                              const QVariantList& key) const {
    const MasterTable& def = table(tableName);
    const QStringList& cols = def.keyColumns();
    // Key values must come in keyColumns order, one for each key column.
    if (key.size() != cols.size())
        throw Error(QStringLiteral("Chiave incompleta per la tabella %1").arg(def.name()));
    SqlQuery q(m_db, QStringLiteral("SELECT * FROM %1 WHERE %2")
                         .arg(def.name(),
                              placeholders(cols, QStringLiteral("k"), QStringLiteral(" AND "))));
    for (int i = 0; i < cols.size(); ++i)
        q.bind(QStringLiteral(":k%1").arg(i), convert(*def.column(cols[i]), key[i]));
    q.exec();
    if (!q.next())
        return std::nullopt;
    return fromQuery(def, q);
}

bool MasterStore::exists(const QString& tableName, const QVariantList& key) const {
    return find(tableName, key).has_value();
}

namespace {

// Builds " WHERE ..." with the definition's spelling of each column, so filter names never reach
// the SQL as given. An unknown name throws, and an empty filter gives an empty string.
QString filterClause(const MasterTable& def, const MasterFilter& filter) {
    QStringList cols;
    for (const auto& [column, value] : filter) {
        const MasterColumn* c = def.column(column);
        if (!c)
            throw Error(QStringLiteral("Colonna %1 inesistente in %2").arg(column, def.name()));
        cols << c->name;
    }
    return cols.isEmpty() ? QString()
                          : QStringLiteral(" WHERE ") +
                                placeholders(cols, QStringLiteral("f"), QStringLiteral(" AND "));
}

// Must run after filterClause() on the same filter. That call has already rejected unknown
// columns, so column() is not null here, and the :f indexes follow the same order.
void bindFilter(SqlQuery& q, const MasterTable& def, const MasterFilter& filter) {
    for (int i = 0; i < filter.size(); ++i)
        q.bind(QStringLiteral(":f%1").arg(i),
               convert(*def.column(filter[i].first), filter[i].second));
}

} // namespace

QList<MasterRecord> MasterStore::select(const QString& tableName, const MasterFilter& filter,
                                        const QStringList& orderBy) const {
    const MasterTable& def = table(tableName);
    QStringList order;
    // With no orderBy the key columns are used. Each item is "Column" or "Column DESC" in any
    // case: "Data desc" passes, while "Data ASC" or "a b c" throw.
    for (const QString& item : orderBy.isEmpty() ? def.keyColumns() : orderBy) {
        const QStringList parts = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const MasterColumn* c = parts.isEmpty() ? nullptr : def.column(parts.first());
        const bool desc =
            parts.size() == 2 && parts[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        if (!c || parts.size() > 2 || (parts.size() == 2 && !desc))
            throw Error(QStringLiteral("Ordinamento non valido per %1: %2").arg(def.name(), item));
        order << (desc ? c->name + QStringLiteral(" DESC") : c->name);
    }
    SqlQuery q(m_db,
               QStringLiteral("SELECT * FROM %1%2 ORDER BY %3")
                   .arg(def.name(), filterClause(def, filter), order.join(QStringLiteral(", "))));
    bindFilter(q, def, filter);
    q.exec();
    QList<MasterRecord> out;
    while (q.next())
        out << fromQuery(def, q);
    return out;
}

int MasterStore::count(const QString& tableName, const MasterFilter& filter) const {
    const MasterTable& def = table(tableName);
    SqlQuery q(m_db, QStringLiteral("SELECT COUNT(*) AS n FROM %1%2")
                         .arg(def.name(), filterClause(def, filter)));
    bindFilter(q, def, filter);
    // COUNT(*) always yields one row, so next() is not tested.
    q.exec().next();
    return q.integer(QStringLiteral("n"));
}

// Returns the matching row with the greatest value of column that is not above atMost. For
// example, with a date column this is the latest row dated on or before the given day.
std::optional<MasterRecord> MasterStore::lastUpTo(const QString& tableName,
                                                  const MasterFilter& filter, const QString& column,
                                                  const QVariant& atMost) const {
    const MasterTable& def = table(tableName);
    const MasterColumn* c = def.column(column);
    if (!c)
        throw Error(QStringLiteral("Colonna %1 inesistente in %2").arg(column, def.name()));
    const QString where = filterClause(def, filter);
    // %3 is WHERE when the filter is empty and AND otherwise; the dialect supplies the text that
    // limits the result to one row.
    SqlQuery q(m_db, QStringLiteral("SELECT * FROM %1%2 %3 %4 <= :top ORDER BY %4 DESC%5")
                         .arg(def.name(), where,
                              where.isEmpty() ? QStringLiteral("WHERE") : QStringLiteral("AND"),
                              c->name, m_db.dialect().limit(1)));
    bindFilter(q, def, filter);
    // atMost is converted like the column, so a dd/MM/yyyy text works for a date column.
    q.bind(QStringLiteral(":top"), convert(*c, atMost));
    q.exec();
    if (!q.next())
        return std::nullopt;
    return fromQuery(def, q);
}

// Starts from blank(), so columns the record lacks take their defaults. Each given column must
// exist and is converted.
MasterRecord MasterStore::normalized(const MasterRecord& record) const {
    const MasterTable& def = table(record.table());
    MasterRecord out = blank(def.name());
    for (const QString& name : record.columns()) {
        const MasterColumn* c = def.column(name);
        if (!c)
            throw Error(QStringLiteral("Colonna %1 inesistente in %2").arg(name, def.name()));
        out.set(c->name, convert(*c, record.value(name)));
    }
    for (const MasterColumn& c : def.columns()) {
        // Every Code column, whether part of the key or not, and every Date column in the key must
        // be non-blank.
        const bool keyDate = c.kind == MasterColKind::Date && def.keyColumns().contains(c.name);
        if ((c.kind == MasterColKind::Code || keyDate) && isBlank(out.value(c.name)))
            throw UserError(
                QStringLiteral("Campo obbligatorio, inserire un valore! (%1)").arg(c.label));
    }
    return out;
}

// For each lookup: skip it when its onlyWhen column's text differs from the required value, or
// when all its source columns are blank. Otherwise count target rows matching the source values
// and the fixed targetValues.
void MasterStore::checkReferences(const MasterTable& def, const MasterRecord& record) {
    for (const MasterLookup& l : def.lookups()) {
        if (!l.onlyWhen.first.isEmpty() &&
            record.value(l.onlyWhen.first).toString() != l.onlyWhen.second.toString())
            continue;
        QVariantList values;
        bool blank = true;
        for (const QString& c : l.columns) {
            values << record.value(c);
            blank = blank && isBlank(record.value(c));
        }
        if (blank)
            continue;
        const MasterTable& target = table(l.table);
        QStringList cols = l.targetColumns;
        for (const auto& [column, value] : l.targetValues)
            cols << column;
        // The placeholders list targetColumns first, then the targetValues columns, which is the
        // order the two binding loops below follow.
        SqlQuery q(m_db, QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2")
                             .arg(target.name(), placeholders(cols, QStringLiteral("r"),
                                                              QStringLiteral(" AND "))));
        int i = 0;
        for (const QVariant& v : values)
            q.bind(QStringLiteral(":r%1").arg(i++), v);
        for (const auto& [column, value] : l.targetValues)
            q.bind(QStringLiteral(":r%1").arg(i++), value);
        q.exec().next();
        // No target row means the reference is unknown; the message gets the source values, for
        // example "CL/000123".
        if (q.integer(QStringLiteral("n")) == 0)
            throw UserError(withValue(l.message, keyText(values)));
    }
}

void MasterStore::validate(const MasterRecord& record) {
    // Normalizing runs even with checks off, so conversion and required-field errors always
    // surface.
    const MasterRecord r = normalized(record);
    if (!m_checks)
        return;
    const MasterTable& def = table(r.table());
    checkReferences(def, r);
    // The table's own check gets the normalized record and this store, so it can run queries of
    // its own.
    if (def.check())
        def.check()(r, *this);
}

template <class F> void MasterStore::inWrite(F&& work) {
    if (m_db.inTransaction() && !m_checks) {
        // Bulk writes: a failure ends the caller's whole transaction anyway.
        work();
    } else if (m_db.inTransaction()) {
        // Inside a caller's transaction with checks on, a savepoint wraps the work; release() runs
        // only when work returns without throwing.
        Savepoint sp(m_db);
        work();
        sp.release();
    } else {
        // Outside a transaction the write gets its own transaction, committed only after the work
        // succeeds.
        WriteTx tx(m_db);
        work();
        tx.commit();
    }
}

// Returns the identity value assigned by the database, or 0 when the table has none.
int MasterStore::insert(const MasterRecord& record) {
    const MasterTable& def = table(record.table());
    const MasterRecord r = normalized(record);
    QVariantList key;
    // The key is taken before the write so a duplicate-key message can show it.
    for (const QString& k : def.keyColumns())
        key << r.value(k);
    int assigned = 0;
    try {
        inWrite([&] {
            validate(r);
            QStringList cols;
            for (const MasterColumn& c : def.columns()) {
                // An identity column holding 0 is left out so the database assigns it; a non-zero
                // value is inserted as given.
                if (c.kind != MasterColKind::Identity || r.integer(c.name) != 0)
                    cols << c.name;
            }
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks << QStringLiteral(":c%1").arg(i);
            QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(def.name(), cols.join(QStringLiteral(", ")),
                                   marks.join(QStringLiteral(", ")));
            // Both databases return the assigned counter (SQLite since 3.35).
            if (def.hasIdentity())
                sql += QStringLiteral(" RETURNING ") + def.identityColumn();
            SqlQuery q(m_db, sql);
            for (int i = 0; i < cols.size(); ++i)
                q.bind(QStringLiteral(":c%1").arg(i), r.value(cols[i]));
            q.exec();
            // assigned stays 0 when the table has no identity column.
            if (def.hasIdentity() && q.next())
                assigned = q.integer(def.identityColumn());
        });
    } catch (const UniqueViolation&) {
        // A unique-key violation from the database becomes a user message naming the key.
        throw UserError(QStringLiteral("Codice già esistente: %1").arg(keyText(key)));
    }
    return assigned;
}

void MasterStore::update(const MasterRecord& record) {
    const MasterTable& def = table(record.table());
    MasterRecord complete = record;
    // Columns the record does not carry keep what is stored.
    QVariantList storedKey;
    // The stored row is found with the key as the record carries it; find() converts each key
    // value first.
    for (const QString& k : def.keyColumns())
        storedKey << record.value(k);
    if (const auto stored = find(def.name(), storedKey)) {
        for (const MasterColumn& c : def.columns()) {
            if (!record.has(c.name))
                complete.set(c.name, stored->value(c.name));
        }
    }
    const MasterRecord r = normalized(complete);
    QStringList cols;
    for (const MasterColumn& c : def.columns()) {
        // Key columns are never SET; they only select the row.
        if (!def.keyColumns().contains(c.name))
            cols << c.name;
    }
    QVariantList key;
    for (const QString& k : def.keyColumns())
        key << r.value(k);
    inWrite([&] {
        validate(r);
        SqlQuery q(
            m_db,
            QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(def.name(), placeholders(cols, QStringLiteral("c"), QStringLiteral(", ")),
                     placeholders(def.keyColumns(), QStringLiteral("k"), QStringLiteral(" AND "))));
        for (int i = 0; i < cols.size(); ++i)
            q.bind(QStringLiteral(":c%1").arg(i), r.value(cols[i]));
        for (int i = 0; i < key.size(); ++i)
            q.bind(QStringLiteral(":k%1").arg(i), key[i]);
        q.exec();
        // If no row was stored, no row is updated and this throws, so update() never inserts.
        if (q.rowsAffected() != 1)
            throw UserError(QStringLiteral("Record inesistente: %1").arg(keyText(key)));
    });
}

// Before deleting, each deleteChecks entry counts rows in another table that use the key, and any
// such row stops the delete with the entry's message.
void MasterStore::remove(const QString& tableName, const QVariantList& key) {
    const MasterTable& def = table(tableName);
    const QStringList& cols = def.keyColumns();
    if (key.size() != cols.size())
        throw Error(QStringLiteral("Chiave incompleta per la tabella %1").arg(def.name()));
    QVariantList values;
    for (int i = 0; i < cols.size(); ++i)
        values << convert(*def.column(cols[i]), key[i]);
    inWrite([&] {
        for (const MasterUse& use : def.deleteChecks()) {
            // The module's tables exist only once the module has been installed.
            if (!m_db.tableExists(use.table))
                continue;
            // An empty column name skips that key column (the user knows the other ones).
            QStringList conditions;
            for (int i = 0; i < use.columns.size(); ++i) {
                // Each use column pairs with the key value at the same index; for example
                // {"IdConto", ""} checks only the first key value.
                if (!use.columns[i].isEmpty())
                    conditions << QStringLiteral("%1 = :u%2").arg(use.columns[i]).arg(i);
            }
            SqlQuery q(m_db, QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2")
                                 .arg(use.table, conditions.join(QStringLiteral(" AND "))));
            for (int i = 0; i < use.columns.size(); ++i) {
                if (!use.columns[i].isEmpty())
                    q.bind(QStringLiteral(":u%1").arg(i), values.value(i));
            }
            q.exec().next();
            if (q.integer(QStringLiteral("n")) > 0)
                throw UserError(withValue(use.message, keyText(values)));
        }
        SqlQuery q(m_db, QStringLiteral("DELETE FROM %1 WHERE %2")
                             .arg(def.name(), placeholders(cols, QStringLiteral("k"),
                                                           QStringLiteral(" AND "))));
        for (int i = 0; i < values.size(); ++i)
            q.bind(QStringLiteral(":k%1").arg(i), values[i]);
        q.exec();
        // A missing row gives a user message instead of a silent no-op.
        if (q.rowsAffected() != 1)
            throw UserError(QStringLiteral("Record inesistente: %1").arg(keyText(values)));
    });
}

} // namespace arv
