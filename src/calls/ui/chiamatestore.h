#pragma once

#include "calls/salvataggiochiamata.h"
#include "host/window/documentrepository.h"

namespace arv {

/// The SQL of the calls window, all through the calls' repository and save: the call with its
/// rows, the one-transaction save with the booked intervention, the delete with its refusals.
/// The list and the look-ups are the description's.
class ChiamateStore : public DocumentStore {
public:
    ChiamateStore(Db& db, DocumentDescription description);

    std::optional<Document> load(const QVariantMap& headKey) override;
    QVariantMap save(const QVariantMap& head, const QVariantMap& originalHead, bool isNew,
                     const EditingCopy& rows) override;
    void remove(const QVariantMap& head) override;
    QList<LookupChoice> lookupChoices(const FieldDef& field) override;
    std::unique_ptr<RecordSource> listSource(const TableDescription& head) override;

    /// Whether the operator may delete calls (`FlAmministratore`).
    void setAmministratore(bool si) { m_amministratore = si; }
    const EsitoSalvataggioChiamata& esito() const { return m_esito; }

private:
    Db& m_db;
    TableDocumentStore m_tabella;
    bool m_amministratore = false;
    EsitoSalvataggioChiamata m_esito;
};

} // namespace arv
