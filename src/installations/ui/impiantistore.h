#pragma once

#include "host/window/documentrepository.h"

#include <QDate>

namespace arv {

/// The SQL of the installation window, all through ImpiantiRepository and the installation
/// service: the installation with its rows (only those in service at the working date with
/// FlImpiantiAttivi), the save with numbering and the delete with its refusal. The list and the
/// look-ups are the description's.
class ImpiantiStore : public DocumentStore {
public:
    ImpiantiStore(Db& db, DocumentDescription description, QDate oggi);

    std::optional<Document> load(const QVariantMap& headKey) override;
    QVariantMap save(const QVariantMap& head, const QVariantMap& originalHead, bool isNew,
                     const EditingCopy& rows) override;
    void remove(const QVariantMap& head) override;
    QList<LookupChoice> lookupChoices(const FieldDef& field) override;
    std::unique_ptr<RecordSource> listSource(const TableDescription& head) override;

    /// The highest `NumOrdine` of every stored row of the installation shown (loaded or not).
    int maxNumOrdineArchivio() const { return m_maxNumOrdine; }
    /// The number the last save took instead of the one proposed; empty when it kept it.
    const QString& numeroCambiato() const { return m_numeroCambiato; }
    /// The counters the last save gave its new rows, by their provisional keys.
    const QHash<int, int>& chiaviNuove() const { return m_chiaviNuove; }

private:
    Db& m_db;
    TableDocumentStore m_tabella;
    QDate m_oggi;
    int m_maxNumOrdine = 0;
    QString m_numeroCambiato;
    QHash<int, int> m_chiaviNuove;
};

} // namespace arv
