#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <initializer_list>

namespace arv {

/// Conditions joined with AND, with bound values. Stands for the query templates' placeholders
/// "{WHERE XWHERE}" and "{AND XWHERE}" (also written "{ WHERE XWHERE}", "{ AND XWHERE}"), and,
/// with an order, "{ORDER BY XORDERBY}" / "{ ORDER BY XORDERBY}"; each vanishes when empty:
///
///     Where w;
///     w.add("T.Anno = ?", {2026}).add("T.Data <= ?", {date});
///     SqlQuery q(db, Where::apply("SELECT * FROM PAST_ContrattiT T {WHERE XWHERE}", w));
///     q.bind(w).exec();
///
/// Each "?" of a condition becomes a placeholder of its own, unique in the process, so several
/// Where objects can feed one statement. Conditions are program text, never user input.
class Where {
public:
    /// Appends `condition` with its values, one per "?" (outside quoted literals).
    Where& add(const QString& condition, std::initializer_list<QVariant> values = {});
    Where& add(const QString& condition, const QList<QVariant>& values);
    /// `column = value`.
    Where& eq(const QString& column, const QVariant& value);
    /// An empty selection: `counterColumn = -1` (counters are positive).
    Where& none(const QString& counterColumn);
    /// Appends the conditions of another Where.
    Where& merge(const Where& other);
    /// Appends one condition true when any of the alternatives holds: "((a AND b) OR (c))".
    /// Empty alternatives are left out; nothing is added when all are empty.
    Where& anyOf(const QList<Where>& alternatives);

    bool isEmpty() const { return m_conditions.isEmpty(); }
    /// " WHERE c1 AND c2", or "" when there is no condition.
    QString whereClause() const;
    /// " AND c1 AND c2", or "".
    QString andClause() const;
    const QList<QPair<QString, QVariant>>& bindings() const { return m_bindings; }

    /// Replaces "{WHERE XWHERE}" and "{AND XWHERE}" (with or without the blank after the
    /// brace) in a statement template.
    static QString apply(QString sqlTemplate, const Where& where);
    /// The same, and "{ORDER BY XORDERBY}" / "{ ORDER BY XORDERBY}" by " ORDER BY `orderBy`",
    /// or by nothing when `orderBy` is empty. The order is program text, never user input.
    static QString apply(QString sqlTemplate, const Where& where, const QString& orderBy);

private:
    QStringList m_conditions;
    QList<QPair<QString, QVariant>> m_bindings;
};

/// The SQL literal of a text with its quotes doubled ('O''Brien'). Only for statements that
/// cannot take bound values, such as a column default in DDL; query values are always bound.
QString XWideQuotedStr(const QString& text);

} // namespace arv
