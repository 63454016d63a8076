#pragma once

#include "recordlist.h"
#include "windowcontroller.h"

namespace arv {

/// A window's list of records as rows of their own, so that a copy or an export of a document
/// window's list takes the documents and not the open document's rows.
class RecordListRows : public WindowController {
public:
    explicit RecordListRows(WindowController& window, QObject* parent = nullptr);
    WindowKind kind() const override { return WindowKind::Dialog; }
    const FieldSet* rowFields() const override { return &m_columns; }
    int rowCount() const override;
    QVariant rowValue(int row, const QString& field) const override;
    /// Reads the whole list (the window's list shows it too).
    void fetchAllRows() override;

private:
    const RecordList* list() const { return std::as_const(m_window).recordList(); }

    WindowController& m_window;
    FieldSet m_columns;
};

} // namespace arv
