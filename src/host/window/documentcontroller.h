#pragma once

#include "documentrepository.h"
#include "tfdbchild.h"

#include <memory>

namespace arv {

/// Base of the document windows: a head (the record) and its rows in an editing copy, each row
/// with its `Stato`, and a totals hook run after every change. "Salva" writes head and rows in
/// one transaction; when it fails, the head and every row stay as they were typed, with their
/// states, ready for another try. Row actions: "AggiungiRiga", "EliminaRiga"; "Cerca" opens a
/// document by its key.
class DocumentController : public TFDBChild {
    Q_OBJECT
public:
    /// `store` empty: the description's own SQL on the current host's database.
    explicit DocumentController(DocumentDescription description,
                                std::unique_ptr<DocumentStore> store = {});
    ~DocumentController() override;

    WindowKind kind() const override { return WindowKind::Document; }
    const DocumentDescription& description() const { return m_desc; }

    /// Shows the first document of the list.
    void load() override;
    /// Opens the document whose user code is `keyText` (or, without a user code, whose key
    /// parts, separated by ";", are `keyText`).
    bool initForm(const QString& keyText) override;
    /// Opens a document by its head key, after the unsaved-changes question; false when the
    /// question kept the editing or the document does not exist.
    bool openDocument(const QVariantMap& headKey);
    bool hasDocument() const { return m_hasDocument; }
    const EditingCopy& rows() const { return m_rows; }

    const FieldSet* rowFields() const override { return &m_rows.fields(); }
    FieldSet* rowFieldsToChange() override { return &m_rows.fields(); }
    int rowCount() const override { return m_rows.count(); }
    QVariant rowValue(int row, const QString& field) const override;
    Stato rowStato(int row) const override { return m_rows.stato(row); }
    int currentRow() const override { return m_currentRow; }
    bool selectRow(int row) override;
    bool rowsEditable() const override { return true; }
    bool isRowReadOnly(const QString& field) const override;
    void appendRow() override;
    void setRowValue(const QString& field, const QVariant& value) override;
    void deleteRow() override;
    bool isActionEnabled(const QString& name) const override;

protected:
    /// Recomputes the totals (calculated head fields) from head and rows; the base does nothing.
    virtual void computeTotals() {}
    /// After a value of the current row changed (rules between row fields).
    virtual void onRowValueChanged(const FieldDef& field);
    /// Sets a row value with no read-only check (computed row fields).
    void putRowValue(int row, const QString& field, const QVariant& value);
    /// Shows the rows in a new order (their present indexes, each once); the current row
    /// becomes the first.
    void reorderRows(const QList<int>& visibleOrder);
    /// Where the documents are read and written.
    DocumentStore& documentStore() { return *m_store; }

    bool hasCurrent() const override { return m_hasDocument; }
    QString lockName() const override { return m_desc.head.lockName; }
    QVariant lockKey() const override { return m_desc.head.keyText(record().values(0)); }
    bool hasOtherChanges() const override { return m_rows.isModified(); }
    void doNew() override;
    void doDelete() override;
    void doSave() override;
    void doCancel() override;
    void onValueChanged(const FieldDef& field) override;
    QList<LookupChoice> readLookup(const FieldDef& field) const override;
    void showRecord(const QVariantMap& key) override;
    QVariantMap shownKey() const override;
    /// The document beside the list follows a new filter: the first document it leaves.
    bool showFirstAfterFilter() const override { return true; }

private:
    void show(const DocumentStore::Document& doc);
    void clearDocument();
    void startEditing();
    QVariantMap headKey(const QVariantMap& head) const;
    void checkRows() const;

    DocumentDescription m_desc;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<RecordSource> m_listSource;
    EditingCopy m_rows;
    int m_currentRow = -1;
    bool m_hasDocument = false;
    QVariantMap m_lastKey;
};

} // namespace arv
