#pragma once

struct sqlite3;

namespace arv {

/// Replaces SQLite's sum() and total() on one connection with exact decimal sums. SQLite keeps
/// NUMERIC values as doubles and adds them as doubles, so a sum of many 0.1 drifts past the
/// 15th digit; these add each value as the decimal it stands for (its 15 significant digits)
/// and give the double of the exact result. Same results otherwise: NULL (sum) or 0.0 (total)
/// without values, an integer when every value is one, "integer overflow" beyond 64 bits.
/// Both also work as window functions. Returns SQLite's result code.
int installExactSqliteSums(sqlite3* db);

} // namespace arv
