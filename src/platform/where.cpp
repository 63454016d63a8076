/*
 * Builds SQL condition text with named bound values and splices it into statement templates. add
 * rewrites each unquoted "?" into a placeholder drawn from one process-wide counter and records
 * the value under that name, so merge and anyOf can join the lists of several objects without name
 * clashes. Conditions are kept in order as parenthesized strings and are joined with AND only when
 * whereClause, andClause or apply renders them. The bindings list is kept in the same order and is
 * what callers bind before executing.
 */
#include "where.h"

#include "error.h"

#include <atomic>

namespace arv {

namespace {
// Shared by every Where and pre-incremented, so names start at :w1 and never repeat within the
// process; being atomic, it lets several threads build conditions at once.
std::atomic<quint64> g_placeholderCounter{0};
}

Where& Where::add(const QString& condition, std::initializer_list<QVariant> values) {
    return add(condition, QList<QVariant>(values));
}

Where& Where::add(const QString& condition, const QList<QVariant>& values) {
    QString out;
    out.reserve(condition.size() + 8 * values.size());
    qsizetype used = 0;
    // Each apostrophe flips the state, so a doubled quote inside a literal flips twice and the
    // literal stays quoted; a "?" inside quotes is copied as text.
    bool quoted = false;
    for (const QChar c : condition) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == QLatin1Char('?') && !quoted) {
            // Example: "T.Anno = ?" with {2026} and the counter at 4 gives "(T.Anno = :w5)" and
            // the binding (":w5", 2026).
            if (used >= values.size())
                throw Error(QStringLiteral("Condizione con più segnaposto che valori: ") + condition);
            const QString name = QStringLiteral(":w%1").arg(++g_placeholderCounter);
            m_bindings.append({name, values.at(used++)});
            out += name;
        } else {
            out += c;
        }
    }
    // Checking here as well catches a value list that is too long for the text, not only one that
    // is too short.
    if (used != values.size())
        throw Error(QStringLiteral("Condizione con meno segnaposto che valori: ") + condition);
    m_conditions.append(QLatin1Char('(') + out + QLatin1Char(')'));
    return *this;
}

Where& Where::eq(const QString& column, const QVariant& value) {
    return add(column + QStringLiteral(" = ?"), {value});
}

Where& Where::none(const QString& counterColumn) {
    // The text has no "?", so it is added with no values.
    return add(counterColumn + QStringLiteral(" = -1"));
}

Where& Where::merge(const Where& other) {
    m_conditions += other.m_conditions;
    m_bindings += other.m_bindings;
    return *this;
}

Where& Where::anyOf(const QList<Where>& alternatives) {
    QStringList parts;
    for (const Where& w : alternatives) {
        if (w.isEmpty())
            continue;
        // Each alternative keeps its own ANDs inside its parentheses; its bindings are appended
        // under their unique names.
        parts << QLatin1Char('(') + w.m_conditions.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        m_bindings += w.m_bindings;
    }
    if (!parts.isEmpty())
        m_conditions.append(QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    return *this;
}

QString Where::whereClause() const {
    if (m_conditions.isEmpty())
        return {};
    return QStringLiteral(" WHERE ") + m_conditions.join(QStringLiteral(" AND "));
}

QString Where::andClause() const {
    if (m_conditions.isEmpty())
        return {};
    return QStringLiteral(" AND ") + m_conditions.join(QStringLiteral(" AND "));
}

QString Where::apply(QString sqlTemplate, const Where& where) {
    // Each spelling is replaced in turn; an empty Where yields "" here, so the token disappears
    // and the statement stays valid.
    sqlTemplate.replace(QStringLiteral("{WHERE XWHERE}"), where.whereClause());
    sqlTemplate.replace(QStringLiteral("{ WHERE XWHERE}"), where.whereClause());
    sqlTemplate.replace(QStringLiteral("{AND XWHERE}"), where.andClause());
    sqlTemplate.replace(QStringLiteral("{ AND XWHERE}"), where.andClause());
    return sqlTemplate;
}

QString Where::apply(QString sqlTemplate, const Where& where, const QString& orderBy) {
    // A blank orderBy gives no clause; the order tokens are replaced before the condition tokens.
    const QString order =
        orderBy.trimmed().isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + orderBy.trimmed();
    sqlTemplate.replace(QStringLiteral("{ORDER BY XORDERBY}"), order);
    sqlTemplate.replace(QStringLiteral("{ ORDER BY XORDERBY}"), order);
    return apply(sqlTemplate, where);
}

QString XWideQuotedStr(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace arv
