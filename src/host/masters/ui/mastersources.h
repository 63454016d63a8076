#pragma once

#include "host/masters/masterstore.h"
#include "host/window/documentrepository.h"
#include "host/window/recordsource.h"

namespace arv {

/// A code-table window's records through the masters' repository: the window's writes get
/// every check of the table (codes, lengths, references, the table's rule, uses that forbid a
/// delete), each in its own transaction.
class MasterRecordSource : public RecordSource {
public:
    MasterRecordSource(Db& db, QString table);

    QList<QVariantMap> list(const QString& search) override;
    /// The list a page at a time in SQL, from the table's window description (its list
    /// columns and search columns): a master of 100,000 rows opens and filters at once.
    QList<QVariantMap> page(const ListQuery& query) override;
    int count(const ListQuery& query) override;
    std::optional<QVariantMap> find(const QVariantMap& key) override;
    QVariantMap insert(const QVariantMap& record) override;
    void update(const QVariantMap& original, const QVariantMap& record) override;
    void remove(const QVariantMap& record) override;
    QList<LookupChoice> lookupChoices(const FieldDef& field) override;

    /// A record of the table as the window's values.
    static QVariantMap toMap(const MasterRecord& record);
    /// The window's values of a record of `table` (columns the table lacks are left out).
    static MasterRecord toRecord(const QString& table, const QVariantMap& values);
    /// The key values of a record of `table`, in key order.
    static QVariantList keyOf(const QString& table, const QVariantMap& values);
    /// The codes and texts of a lookup field (its fixed list, or the referred table's rows).
    static QList<LookupChoice> choices(MasterStore& store, const FieldDef& field);

private:
    MasterStore m_store;
    QString m_table;
    TableDescription m_description;
};

/// A head and rows window over two master tables (see masterDocument): the head and every
/// pending row written in one transaction with the tables' checks; new rows take the head's
/// key in their link columns and the next number of their own key.
class MasterDocumentStore : public DocumentStore {
public:
    MasterDocumentStore(Db& db, QString head, QString rows, QStringList links, bool headWritable);

    std::optional<Document> load(const QVariantMap& headKey) override;
    QVariantMap save(const QVariantMap& head, const QVariantMap& originalHead, bool isNew,
                     const EditingCopy& rows) override;
    void remove(const QVariantMap& head) override;
    QList<LookupChoice> lookupChoices(const FieldDef& field) override;
    std::unique_ptr<RecordSource> listSource(const TableDescription& head) override;

private:
    MasterFilter linkFilter(const QVariantMap& head) const;

    MasterStore m_store;
    QString m_head;
    QString m_rows;
    QStringList m_links;
    bool m_headWritable;
};

} // namespace arv
