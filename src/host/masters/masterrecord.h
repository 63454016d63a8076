#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace arv {

/// One row of a master table: values by column name, compared without case (PostgreSQL folds
/// unquoted names to lower case). Texts are QString, numbers int, amounts Decimal, dates QDate
/// (invalid = no date). The column keeps the spelling it was first set with.
class MasterRecord {
public:
    MasterRecord() = default;
    explicit MasterRecord(QString table) : m_table(std::move(table)) {}

    const QString& table() const { return m_table; }
    bool has(const QString& column) const { return indexOf(column) >= 0; }
    /// The value; an invalid QVariant when the record has no such column.
    QVariant value(const QString& column) const;
    QString text(const QString& column) const;
    int integer(const QString& column) const;
    Decimal decimal(const QString& column) const;
    QDate date(const QString& column) const;
    bool flag(const QString& column) const { return integer(column) != 0; }

    /// Sets a column, adding it when missing. Returns *this for chains.
    MasterRecord& set(const QString& column, const QVariant& value);
    MasterRecord& set(const QString& column, const QString& value) {
        return set(column, QVariant(value));
    }
    MasterRecord& set(const QString& column, const char* value) {
        return set(column, QVariant(QString::fromUtf8(value)));
    }
    MasterRecord& set(const QString& column, int value) { return set(column, QVariant(value)); }
    MasterRecord& set(const QString& column, const Decimal& value) {
        return set(column, QVariant::fromValue(value));
    }
    MasterRecord& set(const QString& column, const QDate& value) {
        return set(column, QVariant(value));
    }

    QStringList columns() const;
    bool operator==(const MasterRecord& other) const;

private:
    int indexOf(const QString& column) const;

    QString m_table;
    QList<QPair<QString, QVariant>> m_values;
};

} // namespace arv
