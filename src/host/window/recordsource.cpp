/*
 * Gives RecordSource a default paging and counting built on its list(). The rows list() returns
 * are kept when they match the query's equals values and in-column values. They are then sorted
 * stably by the sort column with a type-aware, case-insensitive comparison and cut to the page.
 * count() reruns the virtual page() without offset or limit and counts the result.
 */
#include "recordsource.h"

#include "platform/decimal.h"

#include <QDate>
#include <algorithm>

namespace arv {

namespace {

/// Orders two values of one column: numbers and dates by value, texts without case.
int compareValues(const QVariant& a, const QVariant& b) {
    // The branch is chosen by the left value's type alone: a Decimal there makes both sides read
    // as Decimal.
    if (a.canConvert<Decimal>() && a.userType() == qMetaTypeId<Decimal>()) {
        const Decimal x = Decimal::fromVariant(a);
        const Decimal y = Decimal::fromVariant(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Int and LongLong both compare as 64-bit integers, so an Int value against a LongLong one
    // still orders by number.
    switch (a.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qlonglong x = a.toLongLong();
        const qlonglong y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case QMetaType::QDate: {
        const QDate x = a.toDate();
        const QDate y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        // Any other type compares as text ignoring case, so "abc" equals "ABC" and numbers held as
        // text order by characters: "10" before "9".
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    }
}

bool matches(const QVariantMap& row, const QVariantMap& equals) {
    for (auto it = equals.begin(); it != equals.end(); ++it) {
        QVariant mine;
        // The row's key is found without case; when two keys of the row differ only by case, the
        // later one in map order wins.
        for (auto r = row.begin(); r != row.end(); ++r)
            if (r.key().compare(it.key(), Qt::CaseInsensitive) == 0)
                mine = r.value();
        // Compared as text without case, so 5 and "5" match, and "ab" matches "AB".
        if (mine.toString().compare(it.value().toString(), Qt::CaseInsensitive) != 0)
            return false;
    }
    // An empty equals map keeps every row.
    return true;
}

} // namespace

QList<QVariantMap> pageInMemory(QList<QVariantMap> rows, const ListQuery& query) {
    QList<QVariantMap> kept;
    for (const QVariantMap& r : rows) {
        if (!matches(r, query.equals))
            continue;
        // With an in-column, the row's column must compare equal to one of inValues; an empty
        // inValues list therefore drops every row.
        if (!query.inColumn.isEmpty()) {
            bool dentro = false;
            for (auto it = r.begin(); it != r.end() && !dentro; ++it)
                if (it.key().compare(query.inColumn, Qt::CaseInsensitive) == 0)
                    for (const QVariant& v : query.inValues)
                        dentro = dentro || compareValues(it.value(), v) == 0;
            if (!dentro)
                continue;
        }
        kept << r;
    }
    if (!query.sortColumn.isEmpty()) {
        QString column = query.sortColumn;
        // The sort column takes the key spelling the first kept row uses, because
        // QVariantMap::value looks keys up with case.
        if (!kept.isEmpty())
            for (auto it = kept.first().begin(); it != kept.first().end(); ++it)
                if (it.key().compare(column, Qt::CaseInsensitive) == 0)
                    column = it.key();
        // stable_sort keeps list()'s order among rows with equal sort values.
        std::stable_sort(kept.begin(), kept.end(), [&](const QVariantMap& a, const QVariantMap& b) {
            const int c = compareValues(a.value(column), b.value(column));
            // Descending flips the comparison instead of reversing afterwards, so equal rows still
            // keep their source order.
            return query.descending ? c > 0 : c < 0;
        });
    } else if (query.descending) {
        // With no sort column, descending only reverses the order list() returned.
        std::reverse(kept.begin(), kept.end());
    }
    // A negative offset counts as 0 and limit -1 takes the rest; e.g. 25 kept rows, offset 20,
    // limit 10 give rows 20 to 24.
    return kept.mid(qMax(0, query.offset), query.limit < 0 ? -1 : query.limit);
}

QList<QVariantMap> RecordSource::page(const ListQuery& query) {
    return pageInMemory(list(query.filter), query);
}

int RecordSource::count(const ListQuery& query) {
    // Clears the page window so the virtual page() returns every match, whichever subclass
    // implements it.
    ListQuery all = query;
    all.offset = 0;
    all.limit = -1;
    return static_cast<int>(page(all).size());
}

} // namespace arv
