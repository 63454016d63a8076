#pragma once

#include "host/window/windowcontroller.h"

#include <QList>
#include <QVariantMap>

namespace arv::test {

/// A list read a page at a time, with a column of every type and a hidden one: only the first
/// row is loaded until fetchAllRows(). Rows are held as values by field name; `failAt` makes
/// reading that row throw, as a database gone away halfway through would.
class TestListController : public WindowController {
    Q_OBJECT
public:
    TestListController();

    WindowKind kind() const override { return WindowKind::CodeTable; }
    const FieldSet* rowFields() const override { return &m_fields; }
    FieldSet* rowFieldsToChange() override { return &m_fields; }
    int rowCount() const override { return m_loaded; }
    void fetchAllRows() override { m_loaded = static_cast<int>(rows.size()); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_current; }
    bool selectRow(int row) override;

    QList<QVariantMap> rows;
    int failAt = -1;

private:
    FieldSet m_fields;
    int m_loaded = 1;
    int m_current = -1;
};

/// A window without a list (a dialog's kind).
class TestNoListController : public WindowController {
    Q_OBJECT
public:
    WindowKind kind() const override { return WindowKind::Dialog; }
};

} // namespace arv::test
