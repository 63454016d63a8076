#pragma once

#include "db.h"
#include "decimal.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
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

    /// Binds a value to a named placeholder. A Decimal must fit what both databases keep exactly
    /// (checkStorable); QDate and QDateTime bind in the database's canonical form; a QVariant
    /// holding a Decimal or date is converted too. A null QString binds as an empty text: NULL
    /// is written only through bindNull().
    template <class T> SqlQuery& bind(const QString& placeholder, const T& value) {
        if constexpr (std::is_convertible_v<T, QString> && !std::is_arithmetic_v<T>)
            bindVariant(placeholder, QVariant(QString(value)));
        else if constexpr (std::is_same_v<T, QVariant>)
            bindVariant(placeholder, value);
        else
            bindVariant(placeholder, QVariant::fromValue(value));
        return *this;
    }
    /// Binds a value by its place in the statement (0 for the first placeholder), converted as
    /// bind() does: for statements run thousands of times with many values, where finding each
    /// placeholder by name costs more than the write.
    SqlQuery& bindAt(int position, const QVariant& value);
    /// Binds every value of a Where.
    SqlQuery& bind(const Where& where);
    /// Binds NULL of the given type.
    SqlQuery& bindNull(const QString& placeholder, QMetaType::Type type = QMetaType::QString);

    /// Runs the statement; returns *this so that `q.exec().next()` reads.
    SqlQuery& exec();
    bool next();
    /// Ends the reading of a statement kept for reuse (its next exec prepares nothing again):
    /// SQLite will not commit while a statement still has rows to give.
    void finish() { m_query.finish(); }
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
    /// True once a failure on PostgreSQL inside a transaction replaced the prepared statement
    /// (see statementFailed): the text must be prepared again before it runs.
    bool lostPreparation() const { return m_lostPreparation; }
    const QString& sql() const { return m_sql; }

    /// The value converted for binding: Decimal to text (PostgreSQL) or to the integer or double
    /// SQLite stores, dates to the dialect's form. Throws UserError for a Decimal beyond
    /// checkStorable().
    static QVariant toDbValue(const Dialect& dialect, const QVariant& value);

    /// The limits of a number in the database, the same on both: NUMERIC(19,6) on PostgreSQL
    /// holds 13 integer digits and 6 decimals, and SQLite keeps it as a double, exact only up
    /// to 15 significant digits.
    static constexpr int kMaxIntegerDigits = 13;
    static constexpr int kMaxSignificantDigits = 15;
    static constexpr int kMaxDecimals = 6;
    /// Throws UserError naming the value and the limits when the database would not keep it
    /// exactly.
    static void checkStorable(const Decimal& value);

private:
    void bindVariant(const QString& placeholder, const QVariant& value);
    /// Notes a failed statement on the connection; on PostgreSQL inside a transaction keeps the
    /// statement until the rollback and gives this query a fresh one.
    void statementFailed();
    int columnIndex(const QString& column) const;
    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void fail(const QString& what, const QSqlError& error) const;

    Db& m_db;
    QString m_sql;
    QSqlQuery m_query;
    /// The result's description, read once per execution: a by-name read finds its column in
    /// the positions below instead of copying the whole record for every value.
    void describeResult() const;

    /// SQLite: the driver's type of each result column.
    mutable QList<int> m_columnTypes;
    /// The position of each column name as callers spell it, found once per execution.
    mutable QHash<QString, int> m_positions;
    mutable QSqlRecord m_record;
    mutable bool m_described = false;
    bool m_lostPreparation = false;
};

} // namespace arv
