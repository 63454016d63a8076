#include "sqlitesum.h"

#include "decimal.h"
#include "error.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>

namespace arv {

namespace {

/// The running sum, kept in SQLite's zero-filled aggregate memory (so plain data only). That
/// memory is aligned for 8 bytes, not the 16 a 128-bit integer wants (an optimised build stores
/// it with aligned instructions and crashes): the sum is kept as bytes and copied in and out.
struct ExactSum {
    unsigned char raw[sizeof(int128)]; // Decimal::raw() of the sum
    sqlite3_int64 count;               // values added and not yet taken away
    int real;                          // a value was not an integer
    int overflow;                      // the sum left Decimal's range
};

Decimal sumOf(const ExactSum& s) {
    int128 raw;
    std::memcpy(&raw, s.raw, sizeof raw);
    return Decimal::fromRaw(raw);
}

void keepSum(ExactSum& s, const Decimal& sum) {
    const int128 raw = sum.raw();
    std::memcpy(s.raw, &raw, sizeof raw);
}

/// The decimal a value stands for: integers exactly, doubles by their 15 significant digits
/// (what a decimal written as a double keeps), texts as SQLite reads them as numbers.
Decimal decimalOf(sqlite3_value* v, bool& real) {
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER:
        return Decimal(static_cast<long long>(sqlite3_value_int64(v)));
    default:
        real = true;
        return Decimal::fromDouble(sqlite3_value_double(v), 15);
    }
}

void addValue(sqlite3_context* ctx, sqlite3_value* v, int direction) {
    auto* s = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, sizeof(ExactSum)));
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (sqlite3_value_type(v) == SQLITE_NULL || s->overflow)
        return;
    try {
        bool real = false;
        const Decimal d = decimalOf(v, real);
        Decimal sum = sumOf(*s);
        if (direction > 0)
            sum += d;
        else
            sum -= d;
        keepSum(*s, sum);
        s->count += direction;
        if (real)
            s->real = 1;
    } catch (const DecimalError&) {
        s->overflow = 1;
    }
}

void step(sqlite3_context* ctx, int, sqlite3_value** argv) {
    addValue(ctx, argv[0], +1);
}

void inverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    addValue(ctx, argv[0], -1);
}

void result(sqlite3_context* ctx) {
    const bool total = sqlite3_user_data(ctx) != nullptr;
    auto* s = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0) {
        if (total)
            sqlite3_result_double(ctx, 0.0);
        else
            sqlite3_result_null(ctx);
        return;
    }
    if (s->overflow) {
        sqlite3_result_error(ctx, "integer overflow", -1);
        return;
    }
    const Decimal sum = sumOf(*s);
    if (s->real || total) {
        sqlite3_result_double(ctx, sum.toString().toDouble());
        return;
    }
    try {
        sqlite3_result_int64(ctx, sum.toLongLong());
    } catch (const DecimalError&) {
        sqlite3_result_error(ctx, "integer overflow", -1);
    }
}

} // namespace

int installExactSqliteSums(sqlite3* db) {
    static int totalMarker = 0;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_window_function(db, "sum", 1, flags, nullptr, step, result, result,
                                            inverse, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_create_window_function(db, "total", 1, flags, &totalMarker, step, result,
                                            result, inverse, nullptr);
    }
    return rc;
}

} // namespace arv
