#pragma once

#include "platform/db.h"
#include "recordsource.h"
#include "tabledescription.h"

#include <optional>

namespace arv {

class Where;

/// The SQL of a table description: the only place where a code-table window's statements are
/// made. Statement helpers run inside the caller's transaction; the RecordSource operations open
/// their own (one per save or delete).
class TableRepository : public RecordSource {
public:
    TableRepository(Db& db, TableDescription description);

    const TableDescription& description() const { return m_desc; }

    QList<QVariantMap> list(const QString& search) override;
    /// A page of the list in SQL (LIMIT/OFFSET): the key and the list's columns only.
    QList<QVariantMap> page(const ListQuery& query) override;
    int count(const ListQuery& query) override;
    std::optional<QVariantMap> find(const QVariantMap& key) override;
    QVariantMap insert(const QVariantMap& record) override;
    void update(const QVariantMap& original, const QVariantMap& record) override;
    void remove(const QVariantMap& record) override;
    QList<LookupChoice> lookupChoices(const FieldDef& field) override;

    /// Rows of the table matching `where`, ordered by the description's order.
    static QList<QVariantMap> select(Db& db, const TableDescription& d, const Where& where);
    /// Inserts a record; returns it with the key the insert assigned (next number or identity).
    /// A unique-key violation becomes UserError with the description's duplicate message.
    static QVariantMap insertRow(Db& db, const TableDescription& d, const QVariantMap& record);
    /// Updates the record found by the key of `original`; returns the rows changed.
    static int updateRow(Db& db, const TableDescription& d, const QVariantMap& original,
                         const QVariantMap& record);
    /// Deletes the record found by its key; returns the rows deleted.
    static int deleteRow(Db& db, const TableDescription& d, const QVariantMap& record);
    /// Runs the description's delete checks and rules; throws UserError on the first refusal.
    static void checkDelete(Db& db, const TableDescription& d, const QVariantMap& record);
    /// Runs the description's validations (no database).
    static void validate(const TableDescription& d, const QVariantMap& record);
    /// The codes and texts of a lookup (its table ordered by code, or its fixed list).
    static QList<LookupChoice> lookup(Db& db, const LookupDef& lookup);
    /// A page of a lookup's choices whose code or text contains `text` (without case), those
    /// whose code starts with it first, then by code: what type-ahead and the search list show.
    static QList<LookupChoice> lookupSearch(Db& db, const LookupDef& lookup, const QString& text,
                                            int offset, int limit);
    /// The text of one code of a lookup; nullopt when the code is not there.
    static std::optional<QString> lookupText(Db& db, const LookupDef& lookup, const QVariant& code);
    /// Selects a page of `query` over the description's table, reading `columns` only.
    static QList<QVariantMap> selectPage(Db& db, const TableDescription& d,
                                         const QList<FieldDef>& columns, const ListQuery& query);
    static int countRows(Db& db, const TableDescription& d, const ListQuery& query);
    /// The key of `record` as a condition.
    static Where keyWhere(const TableDescription& d, const QVariantMap& record);
    /// A search text as a condition over the description's search columns (case-insensitive).
    static Where searchWhere(Db& db, const TableDescription& d, const QString& search);

private:
    Db& m_db;
    TableDescription m_desc;
};

} // namespace arv
