#pragma once

#include "db.h"
#include "decimal.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <type_traits>

namespace arv {

class Where;

/// A prepared statement with bound values only. Every call's result is checked: a failure
/// throws DbError (UniqueViolation for a unique index), with the driver's text and the
/// statement but never the values.
///
///     SqlQuery q(db, "SELECT DsUtente FROM Utenti WHERE IdUtente = :id");
///     q.bind(":id", 3).exec();
///     while (q.next()) name = q.text("DsUtente");
class SqlQuery {
public:
    SqlQuery(Db& db, const QString& sql);

    /// Binds a value to a named placeholder. Decimal binds as exact text, QDate and QDateTime
    /// in the database's canonical form; a QVariant holding a Decimal or date is converted too.
    /// A null QString binds as an empty text: NULL is written only through bindNull().
    template <class T> SqlQuery& bind(const QString& placeholder, const T& value) {
        if constexpr (std::is_convertible_v<T, QString> && !std::is_arithmetic_v<T>)
            bindVariant(placeholder, QVariant(QString(value)));
        else if constexpr (std::is_same_v<T, QVariant>)
            bindVariant(placeholder, value);
        else
            bindVariant(placeholder, QVariant::fromValue(value));
        return *this;
    }
    /// Binds every value of a Where.
    SqlQuery& bind(const Where& where);
    /// Binds NULL of the given type.
    SqlQuery& bindNull(const QString& placeholder, QMetaType::Type type = QMetaType::QString);

    /// Runs the statement; returns *this so that `q.exec().next()` reads.
    SqlQuery& exec();
    bool next();
    /// Rows changed by an INSERT, UPDATE or DELETE.
    int rowsAffected() const;

    /// The column's value; throws DbError when the result has no such column (names compare
    /// without case: PostgreSQL folds unquoted names to lower case).
    QVariant value(const QString& column) const;
    QVariant value(int index) const;
    bool isNull(const QString& column) const;
    QString text(const QString& column) const;
    int integer(const QString& column) const;
    qint64 int64(const QString& column) const;
    Decimal decimal(const QString& column) const;
    QDate date(const QString& column) const;
    QDateTime dateTime(const QString& column) const;
    QSqlRecord record() const { return m_query.record(); }
    const QString& sql() const { return m_sql; }

    /// The value converted for binding: Decimal to text, dates to the dialect's form.
    static QVariant toDbValue(const Dialect& dialect, const QVariant& value);

private:
    void bindVariant(const QString& placeholder, const QVariant& value);
    int columnIndex(const QString& column) const;
    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void fail(const QString& what, const QSqlError& error) const;

    Db& m_db;
    QString m_sql;
    QSqlQuery m_query;
};

} // namespace arv
