/*
 * Keeps the rows of a window in memory, each with its values, the values as loaded and a Stato.
 * Callers use visible indexes, and rawIndex maps each one to a storage index by skipping Deleted
 * rows. setValue, remove, accept and revert move rows between states. allRows exposes storage
 * order, Deleted rows included, for the save.
 */
#include "editingcopy.h"

#include "platform/error.h"

#include <stdexcept>

namespace arv {

// Values come in two layers: first each field's initial value, then the given values on top. Keys
// that match a field case-insensitively are stored under the field's own name, and unknown keys
// are kept as given.
QVariantMap EditingCopy::withDefaults(const QVariantMap& values) const {
    QVariantMap out;
    for (const FieldDef& f : m_fields)
        out.insert(f.name, f.initialValue());
    for (auto it = values.begin(); it != values.end(); ++it) {
        const FieldDef* f = m_fields.find(it.key());
        out.insert(f ? f->name : it.key(), it.value());
    }
    return out;
}

void EditingCopy::load(const QList<QVariantMap>& rows) {
    m_rows.clear();
    for (const QVariantMap& r : rows) {
        QVariantMap v;
        for (const FieldDef& f : m_fields)
            v.insert(f.name, f.emptyValue());
        for (auto it = r.begin(); it != r.end(); ++it) {
            const FieldDef* f = m_fields.find(it.key());
            v.insert(f ? f->name : it.key(), it.value());
        }
        // The values and the original start identical, so a later setValue can tell whether
        // anything really differs.
        m_rows.append(Row{v, v, Stato::Loaded});
    }
}

int EditingCopy::count() const {
    int n = 0;
    for (const Row& r : m_rows)
        if (r.stato != Stato::Deleted)
            ++n;
    return n;
}

// Counts only non-Deleted rows. With states Loaded, Deleted, New, visible row 1 is storage index
// 2, and visible row 2 throws std::out_of_range.
int EditingCopy::rawIndex(int row) const {
    int visible = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).stato != Stato::Deleted && ++visible == row)
            return i;
    }
    throw std::out_of_range("editing copy row");
}

const QVariantMap& EditingCopy::values(int row) const {
    return m_rows.at(rawIndex(row)).values;
}

QVariant EditingCopy::value(int row, const QString& field) const {
    const FieldDef* f = m_fields.find(field);
    return values(row).value(f ? f->name : field);
}

Stato EditingCopy::stato(int row) const {
    return m_rows.at(rawIndex(row)).stato;
}

int EditingCopy::append(const QVariantMap& values) {
    m_rows.append(Row{withDefaults(values), {}, Stato::New});
    // The new row is last in storage and not Deleted, so its visible index is count() - 1.
    return count() - 1;
}

void EditingCopy::setValue(int row, const QString& field, const QVariant& value) {
    const FieldDef& f = m_fields.require(field);
    Row& r = m_rows[rawIndex(row)];
    r.values.insert(f.name, value);
    // A New row has no original to compare against, so it stays New whatever is written.
    if (r.stato == Stato::New)
        return;
    bool same = true;
    for (const FieldDef& each : m_fields) {
        // Calculated fields are never written, so they change nothing that needs saving.
        if (each.calculated)
            continue;
        if (!sameFieldValue(each, r.values.value(each.name), r.original.value(each.name))) {
            same = false;
            break;
        }
    }
    // Every written field is compared with the original, so typing a value back restores Loaded
    // rather than leaving a needless update.
    r.stato = same ? Stato::Loaded : Stato::Changed;
}

void EditingCopy::remove(int row) {
    const int i = rawIndex(row);
    if (m_rows.at(i).stato == Stato::New)
        m_rows.removeAt(i);
    else
        m_rows[i].stato = Stato::Deleted;
}

bool EditingCopy::isModified() const {
    for (const Row& r : m_rows)
        if (r.stato != Stato::Loaded)
            return true;
    return false;
}

void EditingCopy::accept() {
    QList<Row> kept;
    for (Row r : m_rows) {
        if (r.stato == Stato::Deleted)
            continue;
        r.original = r.values;
        r.stato = Stato::Loaded;
        kept.append(r);
    }
    m_rows = kept;
}

void EditingCopy::revert() {
    QList<Row> kept;
    for (Row r : m_rows) {
        if (r.stato == Stato::New)
            continue;
        r.values = r.original;
        r.stato = Stato::Loaded;
        kept.append(r);
    }
    m_rows = kept;
}

void EditingCopy::reorder(const QList<int>& visibleOrder) {
    // The list must be a permutation of the visible indexes. For count 3, [2, 0, 1] is accepted,
    // while [0, 0, 1] and [0, 1] are refused.
    if (visibleOrder.size() != count())
        throw UserError(QStringLiteral("Ordinamento righe non valido"));
    QList<Row> ordered;
    QList<bool> taken(count(), false);
    for (int v : visibleOrder) {
        if (v < 0 || v >= count() || taken[v])
            throw UserError(QStringLiteral("Ordinamento righe non valido"));
        taken[v] = true;
        ordered.append(m_rows.at(rawIndex(v)));
    }
    // Deleted rows go after the visible ones, so the visible indexes in the new order are 0, 1, 2
    // and so on.
    for (const Row& r : m_rows)
        if (r.stato == Stato::Deleted)
            ordered.append(r);
    m_rows = ordered;
}

} // namespace arv
