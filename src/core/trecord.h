#pragma once

#include "platform/decimal.h"
#include "platform/dialect.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlField>
#include <QSqlRecord>
#include <QVector>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <type_traits>

namespace arv {

/// Kinds of record fields the mapper converts.
enum class FieldKind { Integer, Text, Flag, Decimal, Date, DateTime, Char, Enum };

/// One field of a plain record: its name (the same as the dataset column's) and how to read and
/// write it. C++ has no run-time reflection, so every record lists its fields in a static table.
template <class T> struct RecordField {
    QString name;
    FieldKind kind;
    std::function<QVariant(const T&)> get;
    std::function<void(T&, const QVariant&)> set; ///< an invalid QVariant empties the field
    QStringList enumNames;                        ///< for Enum: the names, value 0 first
};

template <class T> using RecordFields = QList<RecordField<T>>;

template <class M> constexpr FieldKind fieldKindOf() {
    if constexpr (std::is_same_v<M, bool>)
        return FieldKind::Flag;
    else if constexpr (std::is_integral_v<M>)
        return FieldKind::Integer;
    else if constexpr (std::is_same_v<M, QString>)
        return FieldKind::Text;
    else if constexpr (std::is_same_v<M, Decimal>)
        return FieldKind::Decimal;
    else if constexpr (std::is_same_v<M, QDate>)
        return FieldKind::Date;
    else if constexpr (std::is_same_v<M, QDateTime>)
        return FieldKind::DateTime;
    else if constexpr (std::is_same_v<M, QChar>)
        return FieldKind::Char;
    else
        static_assert(sizeof(M) == 0, "field type without a mapping");
}

/// A field bound to a member.
template <class T, class M> RecordField<T> field(const char* name, M T::*member) {
    return RecordField<T>{
        QString::fromLatin1(name), fieldKindOf<M>(),
        [member](const T& r) -> QVariant { return QVariant::fromValue(r.*member); },
        [member](T& r, const QVariant& v) {
            if (!v.isValid()) {
                r.*member = M{};
                return;
            }
            if constexpr (std::is_same_v<M, Decimal>)
                r.*member = Decimal::fromVariant(v);
            else if constexpr (std::is_same_v<M, QChar>)
                r.*member = v.toString().isEmpty() ? QChar() : v.toString().at(0);
            else
                r.*member = v.value<M>();
        },
        {}};
}

/// A field bound to an enumeration member whose values are 0, 1, 2 ... named in order.
template <class T, class E> RecordField<T> enumField(const char* name, E T::*member, QStringList names) {
    return RecordField<T>{
        QString::fromLatin1(name), FieldKind::Enum,
        [member](const T& r) -> QVariant { return static_cast<int>(r.*member); },
        [member](T& r, const QVariant& v) { r.*member = static_cast<E>(v.isValid() ? v.toInt() : 0); },
        std::move(names)};
}

/// Copies plain records to and from same-named dataset fields. `T` lists its fields in
/// `static const RecordFields<T>& fields()`.
template <class T> class TRecord {
public:
    /// Every field to its empty value (0, empty text, false, no date, the first enum value).
    static void Clear(T& record) { record = T{}; }

    /// Reads the fields the row has (names compared without case): a null empties the field; a
    /// flag takes a boolean or an integer other than 0; a date takes a date value or a text read
    /// as a date (empty when not one); an enumeration takes a number or the name of a value.
    static void FromDataSet(T& record, const QSqlRecord& row) {
        for (const RecordField<T>& f : T::fields()) {
            const int i = row.indexOf(f.name);
            if (i < 0)
                continue;
            const QVariant v = row.value(i);
            if (v.isNull()) {
                f.set(record, QVariant());
                continue;
            }
            f.set(record, convert(f, v));
        }
    }

    /// The column of each field in a result (-1 when it has none), for FromColumns.
    static QList<int> columnsOf(const QSqlRecord& row) {
        QList<int> out;
        for (const RecordField<T>& f : T::fields())
            out << row.indexOf(f.name);
        return out;
    }
    /// FromDataSet with the columns found once (columnsOf) and each value read by its column:
    /// for results of many rows, where looking every name up again on each row shows.
    template <class Value> static void FromColumns(T& record, const QList<int>& columns,
                                                   Value&& value) {
        const RecordFields<T>& fs = T::fields();
        for (qsizetype k = 0; k < fs.size() && k < columns.size(); ++k) {
            if (columns[k] < 0)
                continue;
            const QVariant v = value(columns[k]);
            fs[k].set(record, v.isNull() ? QVariant() : convert(fs[k], v));
        }
    }

    /// Writes the fields into the row's same-named fields: an empty value becomes NULL (no zero
    /// dates are stored); with `append`, fields the database numbers itself are left alone.
    static void ToDataSet(const T& record, QSqlRecord& row, bool append) {
        for (const RecordField<T>& f : T::fields()) {
            const int i = row.indexOf(f.name);
            if (i < 0)
                continue;
            if (append && row.field(i).isAutoValue())
                continue;
            const QVariant v = f.get(record);
            if (isEmpty(f, v))
                row.setNull(i);
            else
                row.setValue(i, f.kind == FieldKind::Decimal ? v.value<Decimal>().toVariant() : v);
        }
    }

private:
    static QVariant convert(const RecordField<T>& f, const QVariant& v) {
        switch (f.kind) {
        case FieldKind::Flag: {
            if (v.metaType().id() == QMetaType::Bool)
                return v.toBool();
            return Decimal::fromVariant(v).toLongLong() != 0;
        }
        case FieldKind::Date:
        case FieldKind::DateTime: {
            const int t = v.metaType().id();
            QDateTime dt;
            if (t == QMetaType::QDate || t == QMetaType::QDateTime) {
                dt = v.toDateTime();
            } else {
                dt = QDateTime::fromString(v.toString().trimmed(), Qt::ISODate);
                if (!dt.isValid()) {
                    const QDate d = QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
                    if (d.isValid())
                        dt = d.startOfDay();
                }
            }
            if (!dt.isValid())
                return QVariant();
            return f.kind == FieldKind::Date ? QVariant(dt.date()) : QVariant(dt);
        }
        case FieldKind::Enum: {
            bool ok = false;
            const int n = v.toInt(&ok);
            if (ok)
                return n;
            const auto idx = f.enumNames.indexOf(v.toString().trimmed());
            return idx < 0 ? 0 : static_cast<int>(idx);
        }
        case FieldKind::Integer:
            return static_cast<int>(Decimal::fromVariant(v).toLongLong());
        default:
            return v;
        }
    }

    static bool isEmpty(const RecordField<T>& f, const QVariant& v) {
        switch (f.kind) {
        case FieldKind::Text:
            return v.toString().isEmpty();
        case FieldKind::Date:
        case FieldKind::DateTime:
            return !v.toDateTime().isValid() && !v.toDate().isValid();
        case FieldKind::Char:
            return v.toChar().isNull();
        default:
            return false;
        }
    }
};

} // namespace arv
