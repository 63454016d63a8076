#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace arv {

/// 128-bit signed integer; `__extension__` keeps -Wpedantic quiet about the GNU type.
__extension__ typedef __int128 int128;

/// Exact decimal number for money, prices, quantities, percentages and exchange rates.
///
/// Fixed point with `kScale` fractional digits held in a 128-bit integer: values up to about
/// 1.7e26 are exact, so products such as quantity x price of amounts around 1e12 never overflow.
/// Addition, subtraction and multiplication are exact up to the last fractional digit
/// (multiplication rounds its 13th digit half away from zero). Division always names its
/// rounding: `divide(other, places)`. Overflow and division by zero throw `DecimalError`.
/// A `places` argument below 0 throws `DecimalError`; above kScale it means kScale for rounding
/// and division (a value never holds more digits) and pads zeros in text.
class Decimal {
public:
    static constexpr int kScale = 12;

    constexpr Decimal() = default;
    Decimal(int v);       // NOLINT(google-explicit-constructor): integers are exact
    Decimal(long long v); // NOLINT(google-explicit-constructor)
    Decimal(long v);      // NOLINT(google-explicit-constructor)

    /// The raw scaled integer (value x 10^kScale).
    static Decimal fromRaw(int128 raw);
    int128 raw() const { return m_raw; }

    /// Parses C-locale text: optional sign, digits, optional "." and digits ("-1234.5").
    /// Blanks around are ignored. More than kScale fractional digits are rounded half away
    /// from zero. Returns nullopt for anything else (empty text, letters, exponents).
    static std::optional<Decimal> parse(QStringView text);
    /// Parses Italian text: "." as thousands separator (optional), "," as decimal comma
    /// ("1.234,56", "-0,5", "12"). Returns nullopt when the text is not a number; grouping dots
    /// must fall every three digits, and "0.500" is refused rather than read as 500.
    static std::optional<Decimal> parseItalian(QStringView text);
    /// parse() that throws DecimalError naming the text.
    static Decimal fromString(QStringView text);

    /// Reads a database or widget value: integers exactly, strings through parse(), doubles
    /// through their shortest round-trip text (so 1.1 stays 1.1). Null/invalid gives 0.
    /// Throws DecimalError for a text that is not a number.
    static Decimal fromVariant(const QVariant& v);
    /// A double turned into its shortest round-trip text and parsed; for values that arrive as
    /// binary floating point (SQLite REAL). Never use double arithmetic on money.
    static Decimal fromDouble(double d);
    /// A double rounded to `significantDigits` (1..17) significant digits, half to even as the
    /// C library prints it. With 15, every decimal of at most 15 significant digits that was
    /// turned into a double comes back exactly (SQLite REAL columns and their SUMs).
    static Decimal fromDouble(double d, int significantDigits);

    /// C-locale text with trailing fractional zeros removed ("1.5", "-3", "0.000001").
    QString toString() const;
    /// C-locale text with exactly `places` fractional digits, rounded half away from zero.
    QString toString(int places) const;
    /// Italian text with exactly `places` digits, decimal comma and "." thousands grouping
    /// when `grouping` ("1.234,50").
    QString toItalian(int places, bool grouping = true) const;
    /// Value for binding into SQL: C-locale text (exact; both databases convert it).
    QVariant toVariant() const { return toString(); }
    /// Approximate value for display-only uses such as charts. Never for arithmetic.
    double toDouble() const;

    /// Rounds to `places` fractional digits (0..kScale), half away from zero.
    Decimal rounded(int places) const;
    /// Rounds away from zero to `places` fractional digits (any remainder rounds up in size).
    Decimal roundedUp(int places) const;
    /// Cuts to `places` fractional digits toward zero.
    Decimal truncated(int places) const;
    /// Integer part toward zero; throws DecimalError when it does not fit in 64 bits.
    long long toLongLong() const;

    /// Division rounded to `places` fractional digits (0..kScale), half away from zero.
    /// Throws DecimalError on division by zero.
    Decimal divide(const Decimal& divisor, int places = kScale) const;

    /// Digits of the integer part, without leading zeros (0 for values below 1 in size).
    int integerDigits() const;
    /// Fractional digits up to the last one that is not zero (0 for integral values).
    int fractionalDigits() const;

    bool isZero() const { return m_raw == 0; }
    bool isNegative() const { return m_raw < 0; }
    int sign() const { return m_raw < 0 ? -1 : (m_raw > 0 ? 1 : 0); }
    Decimal abs() const;

    Decimal operator-() const;
    Decimal& operator+=(const Decimal& o);
    Decimal& operator-=(const Decimal& o);
    Decimal& operator*=(const Decimal& o);

    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    friend Decimal operator*(Decimal a, const Decimal& b) { return a *= b; }

    friend bool operator==(const Decimal& a, const Decimal& b) = default;
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
        return a.m_raw <=> b.m_raw;
    }

private:
    int128 m_raw = 0;
};

} // namespace arv

Q_DECLARE_METATYPE(arv::Decimal)
