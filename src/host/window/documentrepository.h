#pragma once

#include "editingcopy.h"
#include "recordsource.h"
#include "platform/db.h"
#include "tabledescription.h"

#include <memory>
#include <optional>

namespace arv {

/// Where a document window reads and writes its head and rows.
class DocumentStore {
public:
    struct Document {
        QVariantMap head;
        QList<QVariantMap> rows;
    };

    virtual ~DocumentStore() = default;
    /// The document whose head has the key of `headKey`.
    virtual std::optional<Document> load(const QVariantMap& headKey) = 0;
    /// Writes the head and every pending row of `rows` (deleted, changed, new) in one
    /// transaction; returns the head as stored (with its key). A refusal or a failure throws and
    /// leaves nothing written; the arguments are never changed.
    virtual QVariantMap save(const QVariantMap& head, const QVariantMap& originalHead, bool isNew,
                             const EditingCopy& rows) = 0;
    /// Deletes the document, rows and head, in one transaction.
    virtual void remove(const QVariantMap& head) = 0;
    virtual QList<LookupChoice> lookupChoices(const FieldDef& field) = 0;
    /// Where the window's list of documents is read (their heads); null: the window has none.
    virtual std::unique_ptr<RecordSource> listSource(const TableDescription& head) {
        (void)head;
        return {};
    }
};

/// The SQL of a document description.
class TableDocumentStore : public DocumentStore {
public:
    TableDocumentStore(Db& db, DocumentDescription description);

    std::optional<Document> load(const QVariantMap& headKey) override;
    QVariantMap save(const QVariantMap& head, const QVariantMap& originalHead, bool isNew,
                     const EditingCopy& rows) override;
    void remove(const QVariantMap& head) override;
    QList<LookupChoice> lookupChoices(const FieldDef& field) override;
    std::unique_ptr<RecordSource> listSource(const TableDescription& head) override;

private:
    /// The rows' link columns filled with the head's key.
    QVariantMap linked(const QVariantMap& row, const QVariantMap& head) const;
    void validateAll(const QVariantMap& head, const EditingCopy& rows) const;

    Db& m_db;
    DocumentDescription m_desc;
};

} // namespace arv
