#pragma once

#include "recordsource.h"
#include "tabledescription.h"
#include "tfdbchild.h"

#include <memory>

namespace arv {

/// A code-table window made from a table description: the table's records as its rows (the
/// list), the current one as its record, the navigator, moving between records ("Primo",
/// "Precedente", "Successivo", "Ultimo"), "Cerca" (a text looked for in the search columns) and
/// "Aggiorna". A new code-table window is its description plus a registration of its class,
/// which the module's choice table then opens by class name:
///
///     TableDescription d;
///     d.table = "PAST_TipiGuasto";
///     d.caption = "Tipi di Guasto";
///     d.fields = {FieldDef{.name = "IdTipoGuasto", .caption = "Codice", .length = 10, .key =
///     true},
///                 FieldDef{.name = "DsTipoGuasto", .caption = "Descrizione", .length = 60}};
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
    /// Positions on the record whose key is `keyText` (parts separated by ";").
    bool initForm(const QString& keyText) override;
    /// Positions on the record with the key of `key`; false when it is not in the list.
    bool locate(const QVariantMap& key);
    /// Shows the records whose search columns contain `text` (all when empty); asks about
    /// unsaved changes first. False when the question kept the editing.
    bool search(const QString& text);
    const QString& searchText() const { return m_search; }

    const FieldSet* rowFields() const override { return &m_listFields; }
    FieldSet* rowFieldsToChange() override { return &m_listFields; }
    int rowCount() const override { return static_cast<int>(m_list.size()); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_current; }
    bool selectRow(int row) override;
    bool isActionEnabled(const QString& name) const override;

protected:
    RecordSource& source() { return *m_source; }
    /// The record as it is written (a subclass may complete it).
    virtual QVariantMap recordToWrite() const;
    /// Reads the list again and positions on `key`, or near the old position when `key` is not
    /// in the list (then false).
    bool reload(const QVariantMap& key = {});

    bool hasCurrent() const override { return m_current >= 0; }
    QString lockName() const override { return m_desc.lockName; }
    QVariant lockKey() const override;
    void doNew() override;
    void doDelete() override;
    void doSave() override;
    void doCancel() override;
    QList<LookupChoice> readLookup(const FieldDef& field) const override;

private:
    void showCurrent();
    int indexOf(const QVariantMap& key) const;
    QVariantMap keyOf(const QVariantMap& record) const;

    TableDescription m_desc;
    FieldSet m_listFields;
    std::unique_ptr<RecordSource> m_source;
    QList<QVariantMap> m_list;
    int m_current = -1;
    QString m_search;
};

} // namespace arv
