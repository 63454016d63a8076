#pragma once

#include "host/masters/masterstore.h"
#include "host/window/documentrepository.h"
#include "saleswindows.h"

#include <functional>

namespace arv {

/// Where a sales window reads and writes its documents. A save is one transaction: a new head
/// takes its number (invoices from the VAT register, the other kinds the next number of year
/// and series), the rows are written with the head's counter, customer and date, the totals
/// engine rewrites the totals records and the head's totals, and `inSave` runs last; a refusal
/// or an engine failure anywhere rolls everything back, the register's number included.
class SalesDocumentStore : public DocumentStore {
public:
    SalesDocumentStore(Db& db, const SalesWindow& window);

    std::optional<Document> load(const QVariantMap& headKey) override;
    QVariantMap save(const QVariantMap& head, const QVariantMap& originalHead, bool isNew,
                     const EditingCopy& rows) override;
    /// Refused for an invoice printed (FlStampa) or posted (FlContab); an invoice that was the
    /// last one of its register gives its number back.
    void remove(const QVariantMap& head) override;
    QList<LookupChoice> lookupChoices(const FieldDef& field) override;
    std::unique_ptr<RecordSource> listSource(const TableDescription& head) override;

    /// Runs inside the save's transaction after the totals (the module's hooks).
    std::function<void(Db& db, int kDoc)> inSave;

private:
    /// Inserts the head with its number and returns its counter; a number already used throws
    /// UniqueViolation, so that the numbering moves on.
    int insertHead(const MasterRecord& head);
    int number(MasterRecord& head);
    void writeRows(int kDoc, const MasterRecord& head, const EditingCopy& rows);

    MasterStore m_store;
    SalesWindow m_window;
};

} // namespace arv
