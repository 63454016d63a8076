/*
 * Keeps a paged view of a RecordSource. m_query holds the filter, the key limit and the sort; each
 * setter changes it and calls reload, which bumps the generation and reads the first page again
 * from offset 0. fetchMore and fetchAll append further pages from offset count(). indexOf may
 * fetch more pages while it searches, and keyOfCode queries the source on its own, outside the
 * current filter. Field names in rows are matched exactly first, then without case.
 */
#include "recordlist.h"

#include "platform/error.h"

namespace arv {

RecordList::RecordList(TableDescription description, RecordSource* source)
    : m_desc(std::move(description)), m_source(source), m_columns(m_desc.listFields()) {
}

QVariant RecordList::value(int i, const QString& field) const {
    // An index out of range gives an invalid QVariant rather than failing.
    if (i < 0 || i >= count())
        return {};
    const QVariantMap& r = m_rows.at(i);
    const auto it = r.constFind(field);
    if (it != r.constEnd())
        return it.value();
    // The exact name is tried first; the scan without case is only a fallback.
    for (auto j = r.begin(); j != r.end(); ++j)
        if (j.key().compare(field, Qt::CaseInsensitive) == 0)
            return j.value();
    return {};
}

QVariantMap RecordList::keyAt(int i) const {
    QVariantMap key;
    for (const QString& k : m_desc.keyColumns())
        key.insert(k, value(i, k));
    return key;
}

void RecordList::reload() {
    ++m_generation;
    m_rows.clear();
    m_total = 0;
    if (!m_source)
        return;
    ListQuery q = m_query;
    q.offset = 0;
    q.limit = kPageSize;
    m_rows = m_source->page(q);
    // The count is asked only when the first page is full: a filter matching 150 records gives
    // total 150 with no count query, while 200 rows lead to count(q), such as 950, and
    // canFetchMore turns true.
    m_total = m_rows.size() < kPageSize ? static_cast<int>(m_rows.size()) : m_source->count(q);
}

void RecordList::fetchMore() {
    if (!m_source || !canFetchMore())
        return;
    ListQuery q = m_query;
    q.offset = count();
    q.limit = kPageSize;
    const QList<QVariantMap> more = m_source->page(q);
    m_rows += more;
    // Another user may have deleted records meanwhile: the count follows what was read.
    if (more.size() < kPageSize)
        m_total = count();
}

void RecordList::fetchAll() {
    if (!m_source || !canFetchMore())
        return;
    ListQuery q = m_query;
    q.offset = count();
    // A limit of -1 reads everything left in one call; total then follows what was read.
    q.limit = -1;
    m_rows += m_source->page(q);
    m_total = count();
}

bool RecordList::sameKey(const QVariantMap& row, const QVariantMap& key) const {
    const FieldSet fs = m_desc.fieldSet();
    for (auto it = key.begin(); it != key.end(); ++it) {
        const FieldDef& f = fs.require(it.key());
        QVariant mine;
        // The row's field is found without case; if several names match, the last one wins.
        for (auto r = row.begin(); r != row.end(); ++r)
            if (r.key().compare(f.name, Qt::CaseInsensitive) == 0)
                mine = r.value();
        // Text keys compare without case, as the configuration store does.
        const bool same =
            f.type == FieldType::Text
                ? mine.toString().compare(it.value().toString(), Qt::CaseInsensitive) == 0
                : sameFieldValue(f, mine, it.value());
        if (!same)
            return false;
    }
    return true;
}

int RecordList::indexOf(const QVariantMap& key) {
    if (key.isEmpty())
        return -1;
    // Already-loaded rows are searched first, then one page is fetched at a time and the search
    // resumes where it stopped, so a missing key can read the whole filtered list.
    int from = 0;
    for (;;) {
        for (int i = from; i < count(); ++i)
            if (sameKey(m_rows.at(i), key))
                return i;
        if (!canFetchMore())
            return -1;
        from = count();
        fetchMore();
    }
}

std::optional<QVariantMap> RecordList::keyOfCode(const QString& code) {
    const QString column = m_desc.userCodeColumn();
    if (!m_source || column.isEmpty())
        return std::nullopt;
    // A fresh query: the filter, the key limit and the sort are deliberately ignored. The code is
    // parsed as the column's field type, and one row is enough.
    ListQuery q;
    q.equals.insert(column, parseFieldText(m_desc.fieldSet().require(column), code));
    q.limit = 1;
    const QList<QVariantMap> rows = m_source->page(q);
    if (rows.isEmpty())
        return std::nullopt;
    QVariantMap key;
    for (const QString& k : m_desc.keyColumns()) {
        // Key columns are copied under the description's names, whatever case the source used.
        for (auto it = rows.first().begin(); it != rows.first().end(); ++it)
            if (it.key().compare(k, Qt::CaseInsensitive) == 0)
                key.insert(k, it.value());
    }
    return key;
}

void RecordList::setFilter(const QString& text) {
    m_query.filter = text.trimmed();
    reload();
}

void RecordList::setKeys(const QString& column, const QVariantList& values, const QString& why) {
    m_query.inColumn = column;
    m_query.inValues = values;
    // The reason is kept only while a column limits the list; clearing the column also clears it.
    m_limit = column.isEmpty() ? QString() : why;
    reload();
}

QString RecordList::limitText() const {
    if (!isLimited())
        return {};
    const QString what = m_limit.isEmpty() ? QStringLiteral("Elenco limitato") : m_limit;
    // For example, three values and no reason give "Elenco limitato (3)".
    return QStringLiteral("%1 (%2)").arg(what).arg(m_query.inValues.size());
}

void RecordList::setSort(const QString& column, bool descending) {
    // The column must be one of the list's columns (matched without case); an empty column is
    // accepted and means the description's order.
    if (!column.isEmpty()) {
        bool known = false;
        for (const FieldDef& f : m_columns)
            known = known || f.name.compare(column, Qt::CaseInsensitive) == 0;
        if (!known)
            throw UserError(QStringLiteral("Colonna inesistente nell'elenco: %1").arg(column));
    }
    m_query.sortColumn = column;
    m_query.descending = descending;
    reload();
}

QString RecordList::emptyText() const {
    if (!m_query.filter.isEmpty())
        return QStringLiteral("Nessun record contiene \"%1\"").arg(m_query.filter);
    return m_desc.emptyListText();
}

} // namespace arv
