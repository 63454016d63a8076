#pragma once

#include "host/window/documentrepository.h"

namespace arv {

class Masters;
struct InterventiR;

/// The stock on hand of a row's article in its warehouse at `data`; nothing for a row without
/// article or warehouse, or whose article never moves stock (services, labour, expenses).
QVariant giacenzaRiga(Masters& masters, Db& db, const InterventiR& riga, const QDate& data);

/// Where the intervention window reads its documents: the head and its rows through the
/// intervention records, the list newest first (limited to one technician when the operator's
/// technician filters the window). Writing is the save service's, not the store's.
class InterventiStore : public DocumentStore {
public:
    InterventiStore(Db& db, DocumentDescription description);

    std::optional<Document> load(const QVariantMap& headKey) override;
    /// Never reached: the window saves and deletes through the intervention save service.
    QVariantMap save(const QVariantMap& head, const QVariantMap& originalHead, bool isNew,
                     const EditingCopy& rows) override;
    void remove(const QVariantMap& head) override;
    QList<LookupChoice> lookupChoices(const FieldDef& field) override;
    std::unique_ptr<RecordSource> listSource(const TableDescription& head) override;

    /// Only this technician's interventions in the list (empty: all).
    void setTecnico(const QString& idTecnico) { m_tecnico = idTecnico; }
    /// The next load is the working copy of an edit: the rows' bundle excess (`QuantitaFatt`,
    /// `FlCopie`) starts from nothing, to be worked out again.
    void setPerModifica(bool si) { m_perModifica = si; }

private:
    Db& m_db;
    TableDocumentStore m_tabella;
    QString m_tecnico;
    bool m_perModifica = false;
};

} // namespace arv
