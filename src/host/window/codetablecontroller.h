#pragma once

#include "recordsource.h"
#include "tabledescription.h"
#include "tfdbchild.h"

#include <memory>

namespace arv {

/// A code-table window made from a table description: the table's records as its list (its
/// rows, read a page at a time, filtered and sorted), the current one as its record, the
/// navigator, moving between records ("Primo", "Precedente", "Successivo", "Ultimo"), "Apri" by
/// the user code, "Cerca" (a text looked for in the search columns) and "Aggiorna". A new
/// code-table window is its description plus a registration of its class, which the module's
/// choice table then opens by class name:
///
///     TableDescription d;
///     d.table = "PAST_TipiGuasto";
///     d.caption = "Tipi di Guasto";
///     d.fields = {textField("IdTipoGuasto", "Codice", 10, true),
///                 textField("DsTipoGuasto", "Descrizione", 60)};
///     d.fields[0].key = true;
///     d.emptyText = "Nessun tipo di guasto: premere Nuovo";
///     WindowRegistry::instance().registerClass(codeTableClass("Tfvesk0009f", d));
class CodeTableController : public TFDBChild {
    Q_OBJECT
public:
    /// `source` empty: the description's own SQL on the current host's database.
    explicit CodeTableController(TableDescription description,
                                 std::unique_ptr<RecordSource> source = {});
    ~CodeTableController() override;

    WindowKind kind() const override { return WindowKind::CodeTable; }
    const TableDescription& description() const { return m_desc; }

    void load() override;
    /// Positions on the record whose user code is `keyText` (or, for a table without one, whose
    /// key parts, separated by ";", are `keyText`).
    bool initForm(const QString& keyText) override;
    /// Positions on the record with the key of `key`; false when it is not in the list.
    bool locate(const QVariantMap& key);
    /// Shows the records whose search columns contain `text` (all when empty); asks about
    /// unsaved changes first. False when the question kept the editing.
    bool search(const QString& text) { return filterList(text); }
    QString searchText() const { return recordList()->filter(); }

    const FieldSet* rowFields() const override { return &m_listFields; }
    FieldSet* rowFieldsToChange() override { return &m_listFields; }
    int rowCount() const override { return recordList()->count(); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return currentRecord(); }
    bool selectRow(int row) override { return selectRecord(row); }
    void fetchAllRows() override;

protected:
    RecordSource& source() { return *m_source; }
    /// The record as it is written (a subclass may complete it).
    virtual QVariantMap recordToWrite() const;
    /// Reads the list again and positions on `key`, or near the old position when `key` is not
    /// in the list (then false).
    bool reload(const QVariantMap& key = {});

    bool hasCurrent() const override { return m_shown; }
    QString lockName() const override { return m_desc.lockName; }
    QVariant lockKey() const override;
    void doNew() override;
    void doDelete() override;
    void doSave() override;
    void doCancel() override;
    QList<LookupChoice> readLookup(const FieldDef& field) const override;
    void showRecord(const QVariantMap& key) override;
    QVariantMap shownKey() const override;
    bool showFirstAfterFilter() const override { return true; }

private:
    QVariantMap keyOf(const QVariantMap& record) const;

    TableDescription m_desc;
    FieldSet m_listFields;
    std::unique_ptr<RecordSource> m_source;
    QVariantMap m_shownRecord;
    bool m_shown = false;
};

} // namespace arv
