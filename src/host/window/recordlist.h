#pragma once

#include "recordsource.h"
#include "tabledescription.h"

#include <optional>

namespace arv {

/// The list of a window's records, read a page at a time: filtered by what the user types (on
/// the search columns), sorted by any of its columns, with the count of the records the filter
/// matches. Its rows hold the key and the list's columns; the window reads a whole record when
/// it shows it. Views show it as the list above the form; `vesk` moves along it.
class RecordList {
public:
    static constexpr int kPageSize = 200;

    /// `source` is kept by the caller and outlives the list; null: a list that stays empty.
    RecordList(TableDescription description, RecordSource* source);

    const TableDescription& description() const { return m_desc; }
    const QList<FieldDef>& columns() const { return m_columns; }
    bool isAvailable() const { return m_source != nullptr; }

    /// Reads the first page and the count again (after a save, a delete, a new filter).
    void reload();
    /// Rows read so far; total() is how many the filter matches.
    int count() const { return static_cast<int>(m_rows.size()); }
    int total() const { return m_total; }
    bool canFetchMore() const { return count() < m_total; }
    /// Grows by one each time the list is read again from its start, so that a view can tell a
    /// new list from one that only grew.
    int generation() const { return m_generation; }
    /// Reads the next page.
    void fetchMore();
    /// Reads every remaining page.
    void fetchAll();

    const QVariantMap& row(int i) const { return m_rows.at(i); }
    QVariant value(int i, const QString& field) const;
    /// The key of row `i`.
    QVariantMap keyAt(int i) const;
    /// The row of the record with `key`, reading further pages until it is found; -1 when the
    /// filter leaves it out.
    int indexOf(const QVariantMap& key);
    /// The key of the record whose user code is `code`, whatever the filter; nullopt when none.
    std::optional<QVariantMap> keyOfCode(const QString& code);

    const QString& filter() const { return m_query.filter; }
    /// Shows the records whose search columns contain `text` (all when empty) and reloads.
    void setFilter(const QString& text);
    /// Shows only the records whose `column` holds one of `values` (an empty column: all) and
    /// reloads; `why` says what limits the list ("Fatture della generazione del 31/03/2026").
    void setKeys(const QString& column, const QVariantList& values, const QString& why = {});
    /// The list shows only some records (setKeys), and why: "" when it shows all.
    bool isLimited() const { return !m_query.inColumn.isEmpty(); }
    QString limitText() const;
    const QString& sortColumn() const { return m_query.sortColumn; }
    bool descending() const { return m_query.descending; }
    /// Sorts by a column of the list (empty: the description's order) and reloads; throws
    /// UserError for a column the list does not have.
    void setSort(const QString& column, bool descending);
    /// The text of an empty list: the description's hint, or that nothing matches the filter.
    QString emptyText() const;

private:
    bool sameKey(const QVariantMap& row, const QVariantMap& key) const;

    TableDescription m_desc;
    RecordSource* m_source;
    QList<FieldDef> m_columns;
    QList<QVariantMap> m_rows;
    ListQuery m_query;
    QString m_limit;
    int m_total = 0;
    int m_generation = 0;
};

} // namespace arv
