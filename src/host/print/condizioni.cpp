/*
 * Turns a print's parameters into one Where held in m_where. Each builder method first decides
 * whether its parameter is set, using impostato or its own integer check, then adds a clause whose
 * values are bound, and returns *this so calls can be chained. Clauses build up in call order.
 * unaDelle folds the Wheres of other builders into one alternative condition, and tra or nessuno
 * give an IN list or an empty selection. The caller reads the result through where() to fill a
 * query template.
 */
#include "condizioni.h"

#include "platform/decimal.h"

namespace arv {

bool CondizioniStampa::impostato(const QVariant& value) {
    // An invalid or null variant is never set, whatever its type.
    if (!value.isValid() || value.isNull())
        return false;
    // A date counts only when valid and a text only when not blank after trimming. Every other
    // type counts as set, so an integer 0 or a false bool still adds its clause.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().isValid();
    case QMetaType::QDateTime:
        return value.toDateTime().isValid();
    case QMetaType::QString:
        return !value.toString().trimmed().isEmpty();
    default:
        return true;
    }
}

CondizioniStampa& CondizioniStampa::intervallo(const QString& column, const QVariant& from,
                                               const QVariant& to) {
    // The two bounds are checked on their own: from "" and to "Z" add only the "<= ?" clause.
    if (impostato(from))
        m_where.add(column + QStringLiteral(" >= ?"), {from});
    if (impostato(to))
        m_where.add(column + QStringLiteral(" <= ?"), {to});
    return *this;
}

CondizioniStampa& CondizioniStampa::dateIntervallo(const QString& column, const QVariant& from,
                                                   const QVariant& to) {
    // A text is parsed as an ISO date (yyyy-MM-dd) and anything else goes through toDate. Text
    // that does not parse gives an invalid QDate, which impostato then rejects, so that bound is
    // skipped.
    const auto date = [](const QVariant& v) {
        return v.typeId() == QMetaType::QString
                   ? QVariant(QDate::fromString(v.toString(), Qt::ISODate))
                   : QVariant(v.toDate());
    };
    return intervallo(column, date(from), date(to));
}

CondizioniStampa& CondizioniStampa::intervalloDa(const QString& column, const QVariant& from,
                                                 const QVariant& to, int minimo) {
    // A bound counts only when its trimmed text parses as an integer of at least minimo. With
    // minimo 1, "0" is skipped and " 5 " binds the integer 5 rather than the text.
    const auto set = [minimo](const QVariant& v) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        return impostato(v) && ok && n >= minimo;
    };
    if (set(from))
        m_where.add(column + QStringLiteral(" >= ?"), {from.toString().trimmed().toInt()});
    if (set(to))
        m_where.add(column + QStringLiteral(" <= ?"), {to.toString().trimmed().toInt()});
    return *this;
}

CondizioniStampa& CondizioniStampa::uguale(const QString& column, const QVariant& value) {
    if (impostato(value))
        m_where.eq(column, value);
    return *this;
}

CondizioniStampa& CondizioniStampa::ugualeSalvo(const QString& column, const QVariant& value,
                                                int qualsiasi) {
    bool ok = false;
    // With qualsiasi 99: "99" adds nothing, "3" binds the integer 3, and a non-numeric text such
    // as "A" binds the original value.
    const int n = value.toString().trimmed().toInt(&ok);
    if (impostato(value) && !(ok && n == qualsiasi))
        m_where.eq(column, ok ? QVariant(n) : value);
    return *this;
}

CondizioniStampa& CondizioniStampa::clausola(const QString& condition,
                                             const QList<QVariant>& values) {
    // Added even when values is empty or the condition has no placeholders.
    m_where.add(condition, values);
    return *this;
}

CondizioniStampa& CondizioniStampa::unaDelle(const QList<CondizioniStampa>& alternatives) {
    QList<Where> wheres;
    // Each alternative's Where is copied and handed to anyOf as a single group.
    for (const CondizioniStampa& c : alternatives)
        wheres << c.m_where;
    m_where.anyOf(wheres);
    return *this;
}

CondizioniStampa& CondizioniStampa::nessuno(const QString& counterColumn) {
    m_where.none(counterColumn);
    return *this;
}

CondizioniStampa& CondizioniStampa::tra(const QString& column, const QList<QVariant>& values) {
    // An empty list would give "IN ()", so it falls back to the empty selection of nessuno
    // instead.
    if (values.isEmpty())
        return nessuno(column);
    QStringList marks;
    // One "?" per value, so three values give "column IN (?, ?, ?)", bound in list order.
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    m_where.add(column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) +
                    QLatin1Char(')'),
                values);
    return *this;
}

} // namespace arv
