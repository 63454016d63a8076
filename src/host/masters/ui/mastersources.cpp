/*
 * Adapts the masters' store to the generic window interfaces. MasterRecordSource serves a single
 * code table, and MasterDocumentStore serves a head table with its rows table. Window values
 * travel as QVariantMaps: toRecord turns them into MasterRecords, keyOf extracts the key in key
 * order, and toMap turns stored records back into maps. Writes go through MasterStore so the
 * table's checks run, while paged lists are read in SQL through TableRepository. A document's head
 * and pending rows are written inside one WriteTx, committed only after every row has succeeded.
 */
#include "mastersources.h"

#include "masterdescriptions.h"

#include "host/window/tablerepository.h"

#include "platform/error.h"
#include "platform/transaction.h"

namespace arv {

namespace {

// Joins the key values as text with slashes, for messages; e.g. {"C", 12} gives "C/12".
QString keyText(const QVariantList& key) {
    QStringList parts;
    for (const QVariant& v : key)
        parts << v.toString();
    return parts.join(QLatin1Char('/'));
}

// Keys are equal when they have the same length and every value matches as text, so an integer 1
// and a string "1" count as the same key.
bool sameKey(const QVariantList& a, const QVariantList& b) {
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].toString() != b[i].toString())
            return false;
    }
    return true;
}

} // namespace

MasterRecordSource::MasterRecordSource(Db& db, QString table)
    : m_store(db), m_table(std::move(table)), m_description(masterDescription(m_table)) {
}

QList<QVariantMap> MasterRecordSource::page(const ListQuery& query) {
    return TableRepository::selectPage(m_store.db(), m_description, m_description.listFields(),
                                       query);
}

int MasterRecordSource::count(const ListQuery& query) {
    return TableRepository::countRows(m_store.db(), m_description, query);
}

QVariantMap MasterRecordSource::toMap(const MasterRecord& record) {
    QVariantMap out;
    for (const QString& c : record.columns())
        out.insert(c, record.value(c));
    return out;
}

// Values whose name is not a column of the table are dropped; the rest are stored under the
// column's own name as column() returns it, not under the map key as given.
MasterRecord MasterRecordSource::toRecord(const QString& table, const QVariantMap& values) {
    const MasterTable& def = MasterStore::table(table);
    MasterRecord r(def.name());
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (def.column(it.key()))
            r.set(def.column(it.key())->name, it.value());
    }
    return r;
}

QVariantList MasterRecordSource::keyOf(const QString& table, const QVariantMap& values) {
    const MasterTable& def = MasterStore::table(table);
    const MasterRecord r = toRecord(table, values);
    QVariantList key;
    for (const QString& k : def.keyColumns())
        key << r.value(k);
    return key;
}

// A non-empty fixed list wins, and a field with no referred table returns its fixed list even if
// empty; otherwise every row of the referred table becomes one choice of its code column and text
// column.
QList<LookupChoice> MasterRecordSource::choices(MasterStore& store, const FieldDef& field) {
    if (!field.lookup.choices.isEmpty() || field.lookup.table.isEmpty())
        return field.lookup.choices;
    QList<LookupChoice> out;
    for (const MasterRecord& r : store.select(field.lookup.table))
        out.append({r.value(field.lookup.codeColumn), r.text(field.lookup.textColumn)});
    return out;
}

// Filters in memory over every row. An empty search after trimming keeps all rows; otherwise a row
// is kept when any Code or Text column contains the text ignoring case, e.g. "  ros " matches
// "Rossi". The column loop stops at the first match.
QList<QVariantMap> MasterRecordSource::list(const QString& search) {
    const MasterTable& def = MasterStore::table(m_table);
    const QString text = search.trimmed();
    QList<QVariantMap> out;
    for (const MasterRecord& r : m_store.select(m_table)) {
        bool match = text.isEmpty();
        for (const MasterColumn& c : def.columns()) {
            if (match)
                break;
            const bool textual = c.kind == MasterColKind::Code || c.kind == MasterColKind::Text;
            match = textual && r.text(c.name).contains(text, Qt::CaseInsensitive);
        }
        if (match)
            out << toMap(r);
    }
    return out;
}

std::optional<QVariantMap> MasterRecordSource::find(const QVariantMap& key) {
    const auto r = m_store.find(m_table, keyOf(m_table, key));
    if (!r)
        return std::nullopt;
    return toMap(*r);
}

// The counter returned by the insert goes into the identity column, when there is one, before
// reading back, so a key made of that column finds the stored row; if find returns nothing, the
// submitted values are returned.
QVariantMap MasterRecordSource::insert(const QVariantMap& record) {
    const MasterTable& def = MasterStore::table(m_table);
    const int counter = m_store.insert(toRecord(m_table, record));
    QVariantMap saved = record;
    if (def.hasIdentity())
        saved.insert(def.identityColumn(), counter);
    return find(saved).value_or(saved);
}

// A key change is refused; the record is written by its key with the new values.
void MasterRecordSource::update(const QVariantMap& original, const QVariantMap& record) {
    if (!sameKey(keyOf(m_table, original), keyOf(m_table, record)))
        throw UserError(QStringLiteral("Il codice di un record esistente non si può cambiare"));
    m_store.update(toRecord(m_table, record));
}

void MasterRecordSource::remove(const QVariantMap& record) {
    m_store.remove(m_table, keyOf(m_table, record));
}

QList<LookupChoice> MasterRecordSource::lookupChoices(const FieldDef& field) {
    return choices(m_store, field);
}

MasterDocumentStore::MasterDocumentStore(Db& db, QString head, QString rows, QStringList links,
                                         bool headWritable)
    : m_store(db), m_head(std::move(head)), m_rows(std::move(rows)), m_links(std::move(links)),
      m_headWritable(headWritable) {
}

// Pairs each link column with the head key value at the same position, e.g. links IdContoTp,
// IdConto and head key {"C", "001"} give IdContoTp = C and IdConto = 001. Entries beyond the
// shorter of the two lists are ignored.
MasterFilter MasterDocumentStore::linkFilter(const QVariantMap& head) const {
    const QVariantList key = MasterRecordSource::keyOf(m_head, head);
    MasterFilter filter;
    for (int i = 0; i < m_links.size() && i < key.size(); ++i)
        filter.append({m_links[i], key[i]});
    return filter;
}

std::optional<DocumentStore::Document> MasterDocumentStore::load(const QVariantMap& headKey) {
    const auto head = m_store.find(m_head, MasterRecordSource::keyOf(m_head, headKey));
    if (!head)
        return std::nullopt;
    Document doc{MasterRecordSource::toMap(*head), {}};
    for (const MasterRecord& r : m_store.select(m_rows, linkFilter(doc.head)))
        doc.rows << MasterRecordSource::toMap(r);
    return doc;
}

QVariantMap MasterDocumentStore::save(const QVariantMap& head, const QVariantMap& originalHead,
                                      bool isNew, const EditingCopy& rows) {
    const MasterTable& headDef = MasterStore::table(m_head);
    const MasterTable& rowDef = MasterStore::table(m_rows);
    QVariantMap saved = head;
    WriteTx tx(m_store.db());
    // A read-only head is never written: a new one is refused, and an existing one must already be
    // stored before its rows are written.
    if (!m_headWritable) {
        if (isNew)
            throw UserError(
                QStringLiteral("Il record di testata si inserisce dalla sua anagrafica"));
        if (!m_store.exists(m_head, MasterRecordSource::keyOf(m_head, head)))
            throw UserError(QStringLiteral("Record di testata inesistente: %1")
                                .arg(keyText(MasterRecordSource::keyOf(m_head, head))));
    } else if (isNew) {
        // The counter is placed in saved so that the link filter below carries the key just
        // assigned to the rows.
        const int counter = m_store.insert(MasterRecordSource::toRecord(m_head, head));
        if (headDef.hasIdentity())
            saved.insert(headDef.identityColumn(), counter);
    } else {
        if (!sameKey(MasterRecordSource::keyOf(m_head, originalHead),
                     MasterRecordSource::keyOf(m_head, head)))
            throw UserError(QStringLiteral("Il codice di un record esistente non si può cambiare"));
        m_store.update(MasterRecordSource::toRecord(m_head, head));
    }
    const MasterFilter links = linkFilter(saved);
    // The rows' own number: the last key column beyond the links when it is a whole number.
    const QString numbered = rowDef.keyColumns().constLast();
    const MasterColumn* numberedCol = rowDef.column(numbered);
    // Numbering applies only when the rows table has no identity, and its last key column is not a
    // link and is Small or Integer.
    const bool numbers =
        !rowDef.hasIdentity() && !m_links.contains(numbered, Qt::CaseInsensitive) &&
        (numberedCol->kind == MasterColKind::Small || numberedCol->kind == MasterColKind::Integer);
    // This is the highest stored number among this head's rows, e.g. rows 1 and 3 give 3, so two
    // new rows left at 0 become 4 and 5; it stays 0 when numbering does not apply.
    int highest = 0;
    for (const MasterRecord& r : m_store.select(m_rows, links))
        highest = std::max(highest, numbers ? r.integer(numbered) : 0);
    // Deletions first, so a row may take back a key a deleted one had.
    for (const EditingCopy::Row& row : rows.allRows()) {
        if (row.stato == Stato::Deleted)
            m_store.remove(m_rows, MasterRecordSource::keyOf(m_rows, row.original));
    }
    // n counts every row in list order, deleted and unchanged ones included, so "Riga n" names the
    // row's position in the editing copy.
    int n = 0;
    for (const EditingCopy::Row& row : rows.allRows()) {
        ++n;
        if (row.stato == Stato::Deleted || row.stato == Stato::Loaded)
            continue;
        MasterRecord r = MasterRecordSource::toRecord(m_rows, row.values);
        for (const auto& [column, value] : links)
            r.set(column, value);
        try {
            if (row.stato == Stato::New) {
                // A positive number typed by the user is kept; only 0 or less takes the next one.
                if (numbers && r.integer(numbered) <= 0)
                    r.set(numbered, ++highest);
                m_store.insert(r);
            } else {
                const QVariantList oldKey = MasterRecordSource::keyOf(m_rows, row.original);
                // A changed key is written as removing the old row and inserting the new one,
                // since update writes by the record's key.
                if (!sameKey(oldKey, MasterRecordSource::keyOf(m_rows, row.values))) {
                    m_store.remove(m_rows, oldKey);
                    m_store.insert(r);
                } else {
                    m_store.update(r);
                }
            }
        } catch (const UserError& e) {
            // The row's error is rethrown with its position; commit is then never reached.
            throw UserError(QStringLiteral("Riga %1: %2").arg(n).arg(e.text()));
        }
    }
    tx.commit();
    return saved;
}

// Each row linked to the head is removed through the store by its full key, and the head is
// removed last, all in one transaction.
void MasterDocumentStore::remove(const QVariantMap& head) {
    if (!m_headWritable)
        throw UserError(QStringLiteral("Il record di testata si elimina dalla sua anagrafica"));
    WriteTx tx(m_store.db());
    for (const MasterRecord& r : m_store.select(m_rows, linkFilter(head))) {
        QVariantList key;
        for (const QString& k : MasterStore::table(m_rows).keyColumns())
            key << r.value(k);
        m_store.remove(m_rows, key);
    }
    m_store.remove(m_head, MasterRecordSource::keyOf(m_head, head));
    tx.commit();
}

std::unique_ptr<RecordSource> MasterDocumentStore::listSource(const TableDescription& head) {
    // The heads are read a page at a time in SQL; writes still go through the masters' store.
    return std::make_unique<TableRepository>(m_store.db(), head);
}

QList<LookupChoice> MasterDocumentStore::lookupChoices(const FieldDef& field) {
    return MasterRecordSource::choices(m_store, field);
}

} // namespace arv
