#pragma once

#include "fielddef.h"

#include <QList>
#include <QVariantMap>

namespace arv {

/// State of a row of an editing copy, with the numbers the `Stato` column holds.
enum class Stato { Loaded = 0, Changed = 1, New = 2, Deleted = 3 };

/// The in-memory copy of the rows a window edits. Each row carries its `Stato`: rows read from
/// the database start Loaded; a change makes a Loaded row Changed (and putting every value back
/// makes it Loaded again); appended rows are New; removing a New row drops it, removing a loaded
/// one marks it Deleted, so that the save writes a DELETE. Deleted rows are kept for the save but
/// are not among the visible rows, which is what indexes count.
class EditingCopy {
public:
    struct Row {
        QVariantMap values;
        QVariantMap original; ///< as loaded (empty for New rows)
        Stato stato = Stato::Loaded;
    };

    EditingCopy() = default;
    explicit EditingCopy(FieldSet fields) : m_fields(std::move(fields)) {}

    const FieldSet& fields() const { return m_fields; }
    FieldSet& fields() { return m_fields; }

    /// Replaces the content with rows read from the database (all Loaded). Values missing from
    /// a row take the field's empty value.
    void load(const QList<QVariantMap>& rows);
    void clear() { m_rows.clear(); }

    /// Visible rows (not Deleted).
    int count() const;
    const QVariantMap& values(int row) const;
    QVariant value(int row, const QString& field) const;
    Stato stato(int row) const;
    /// Appends a New row with the fields' initial values overlaid by `values`; returns its index.
    int append(const QVariantMap& values = {});
    /// Sets a value (the field's canonical name is used). Throws UserError for an unknown field
    /// and std::out_of_range for a bad row.
    void setValue(int row, const QString& field, const QVariant& value);
    /// Removes a visible row: a New row vanishes, a loaded one becomes Deleted.
    void remove(int row);

    /// Puts the visible rows in the order of `visibleOrder` (their present indexes, each once);
    /// deleted rows keep their place at the end. States and values do not change.
    void reorder(const QList<int>& visibleOrder);

    /// Some row is not Loaded.
    bool isModified() const;
    /// Every row, Deleted ones included, in order: what a save writes.
    const QList<Row>& allRows() const { return m_rows; }
    /// After a successful write: Deleted rows go, the others become Loaded with their values as
    /// the new originals.
    void accept();
    /// Discards every change: New rows go, the others get their loaded values back.
    void revert();

private:
    int rawIndex(int row) const;
    QVariantMap withDefaults(const QVariantMap& values) const;

    FieldSet m_fields;
    QList<Row> m_rows;
};

/// The `Stato` of a row as its number.
inline int statoNumber(Stato s) {
    return static_cast<int>(s);
}

} // namespace arv
