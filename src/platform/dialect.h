#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QString>
#include <QVariant>

namespace arv {

/// Column kinds of the schema, mapped to each database's own types.
enum class ColumnType { Integer, Small, Decimal, Date, DateTime, Text, Memo };

/// The differences between SQLite and PostgreSQL that the rest of the program must not see.
class Dialect {
public:
    enum class Kind { Sqlite, Postgres };

    explicit Dialect(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    bool isSqlite() const { return m_kind == Kind::Sqlite; }
    bool isPostgres() const { return m_kind == Kind::Postgres; }
    /// "SQLite" or "PostgreSQL".
    QString name() const;

    /// The column declaration of a database-assigned integer key.
    QString identityColumn(const QString& column) const;
    /// The type of a column kind; `length` for Text, precision/scale fixed for Decimal.
    QString typeName(ColumnType type, int length = 0) const;
    /// " LIMIT n" (both databases speak it; kept here so a third one can differ).
    QString limit(int rows) const;

    /// Dates are stored in one canonical form per database: SQLite holds 'yyyy-MM-dd' text and
    /// PostgreSQL a DATE. An invalid date binds as NULL.
    QVariant dateValue(const QDate& date) const;
    /// The host's name for dateValue(): a date as the value bound in its place.
    QVariant FormatDataSQL(const QDate& date) const { return dateValue(date); }
    /// Date-times: SQLite 'yyyy-MM-dd HH:mm:ss' text, PostgreSQL TIMESTAMP (seconds only).
    QVariant dateTimeValue(const QDateTime& dateTime) const;
    /// Reads a date as either database returns it (text or QDate); NULL or '' gives an invalid
    /// date. Throws DbError for a text in another form.
    static QDate readDate(const QVariant& value);
    static QDateTime readDateTime(const QVariant& value);

    /// True when the error is a unique-index violation.
    bool isUniqueViolation(const QSqlError& error) const;
    /// True when the statement gave up waiting for a lock another connection holds.
    bool isLockTimeout(const QSqlError& error) const;

    /// SELECT of one column "n" counting the tables named `:name` (case-insensitive) in the
    /// connection's own schema.
    QString tableExistsQuery() const;
    /// SELECT of one column "n" counting the columns `:column` of table `:table`.
    QString columnExistsQuery() const;
    /// SELECT of one column "name" listing the connection's own tables.
    QString listTablesQuery() const;

private:
    Kind m_kind;
};

} // namespace arv
