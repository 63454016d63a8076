/*
 * Implements MasterRecord as an ordered list of column/value pairs. Every read and write finds its
 * column through indexOf, a case-insensitive linear scan. The typed getters convert the stored
 * QVariant, with Decimal and QDate values treated apart from plain QVariant conversion. set()
 * replaces a value or appends a new column, and operator== compares two records column by column.
 */
#include "masterrecord.h"

#include "platform/dialect.h"

namespace arv {

// Returns the first column whose name matches without case, or -1. A lookup costs one pass over
// the columns.
int MasterRecord::indexOf(const QString& column) const {
    for (int i = 0; i < m_values.size(); ++i) {
        if (m_values[i].first.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant MasterRecord::value(const QString& column) const {
    const int i = indexOf(column);
    // An unknown column reads as an invalid QVariant, which every typed getter below receives.
    return i < 0 ? QVariant() : m_values[i].second;
}

QString MasterRecord::text(const QString& column) const {
    const QVariant v = value(column);
    // Decimal is a custom metatype, so it is checked first; otherwise the generic toString would
    // handle it.
    if (v.metaType().id() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().isValid() ? v.toDate().toString(Qt::ISODate) : QString();
    return v.toString();
}

int MasterRecord::integer(const QString& column) const {
    const QVariant v = value(column);
    if (v.metaType().id() == qMetaTypeId<Decimal>())
        return static_cast<int>(v.value<Decimal>().toLongLong());
    return v.toInt();
}

Decimal MasterRecord::decimal(const QString& column) const {
    const QVariant v = value(column);
    if (v.metaType().id() == qMetaTypeId<Decimal>())
        return v.value<Decimal>();
    // Values that are not Decimal are converted through Decimal::fromVariant, so this getter
    // follows that function's rules.
    return Decimal::fromVariant(v);
}

QDate MasterRecord::date(const QString& column) const {
    // How dates are read from text or other types is left to Dialect::readDate.
    return Dialect::readDate(value(column));
}

MasterRecord& MasterRecord::set(const QString& column, const QVariant& value) {
    const int i = indexOf(column);
    // A new column keeps the spelling it is given; setting "idconto" after "IdConto" overwrites
    // the value but keeps "IdConto".
    if (i < 0)
        m_values.append({column, value});
    else
        m_values[i].second = value;
    return *this;
}

QStringList MasterRecord::columns() const {
    QStringList out;
    for (const auto& [name, value] : m_values)
        out << name;
    return out;
}

// The table name and column order are ignored, and names match without case. Equal sizes plus
// every own column found in the other record mean both records hold the same columns.
bool MasterRecord::operator==(const MasterRecord& other) const {
    if (m_values.size() != other.m_values.size())
        return false;
    for (const auto& [name, v] : m_values) {
        const int j = other.indexOf(name);
        if (j < 0)
            return false;
        const QVariant& w = other.m_values[j].second;
        // If either side holds a Decimal, both sides are compared through decimal(), so an int on
        // one side and a Decimal on the other compare by value.
        if (v.metaType().id() == qMetaTypeId<Decimal>() ||
            w.metaType().id() == qMetaTypeId<Decimal>()) {
            if (other.decimal(name) != decimal(name))
                return false;
        } else if (v.metaType().id() == QMetaType::QDate || w.metaType().id() == QMetaType::QDate) {
            if (other.date(name) != date(name))
                return false;
        } else if (v != w) {
            return false;
        }
    }
    return true;
}

} // namespace arv
