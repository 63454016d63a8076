/*
 * Shows another window's record list as this controller's own rows, reading the count, values and
 * full fetch through the wrapped window's list.
 */
#include "recordlistrows.h"

namespace arv {

RecordListRows::RecordListRows(WindowController& window, QObject* parent)
    : WindowController(parent), m_window(window) {
    setCaption(window.caption());
    if (const RecordList* l = list())
        m_columns = FieldSet(l->columns());
}

int RecordListRows::rowCount() const {
    return list() ? list()->count() : 0;
}

QVariant RecordListRows::rowValue(int row, const QString& field) const {
    return list() ? list()->value(row, field) : QVariant();
}

void RecordListRows::fetchAllRows() {
    if (RecordList* l = m_window.recordList())
        l->fetchAll();
    // Emitted on the wrapped window even without a list, so its own view refreshes after the
    // fetch.
    Q_EMIT m_window.listChanged();
}

} // namespace arv
