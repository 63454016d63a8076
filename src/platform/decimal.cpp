#include "platform/decimal.h"

#include "platform/error.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace arv {

namespace {

__extension__ typedef unsigned __int128 uint128;

/// Largest magnitude a Decimal holds; the negative range is kept symmetric so that negation and
/// abs() never overflow.
constexpr uint128 kMaxMagnitude = (uint128(1) << 127) - 1;

constexpr std::array<uint128, 39> makePowers() {
    std::array<uint128, 39> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) {
        p[i] = p[i - 1] * 10;
    }
    return p;
}
constexpr std::array<uint128, 39> kPow10 = makePowers();
constexpr uint128 kOne = kPow10[Decimal::kScale];

[[noreturn]] void throwOverflow() {
    throw DecimalError(QStringLiteral("Valore numerico fuori dai limiti ammessi"));
}

[[noreturn]] void throwNotANumber(const QString& text) {
    throw DecimalError(QStringLiteral("Valore numerico non valido: %1").arg(text));
}

uint128 magnitude(int128 v) {
    return v < 0 ? uint128(0) - uint128(v) : uint128(v);
}

int128 fromMagnitude(bool negative, uint128 mag) {
    if (mag > kMaxMagnitude) {
        throwOverflow();
    }
    const auto v = static_cast<int128>(mag);
    return negative ? -v : v;
}

uint128 mulChecked(uint128 a, uint128 b) {
    uint128 r = 0;
    if (__builtin_mul_overflow(a, b, &r)) {
        throwOverflow();
    }
    return r;
}

uint128 addChecked(uint128 a, uint128 b) {
    uint128 r = 0;
    if (__builtin_add_overflow(a, b, &r)) {
        throwOverflow();
    }
    return r;
}

/// Negative places are a caller's mistake; more than kScale places cannot change a value.
int effectivePlaces(int places) {
    if (places < 0) {
        throw DecimalError(QStringLiteral("Numero di decimali non valido: %1").arg(places));
    }
    return std::min(places, Decimal::kScale);
}

enum class Rounding { HalfAwayFromZero, AwayFromZero, TowardZero };

/// Rounds a magnitude to a multiple of `unit`. The result may exceed kMaxMagnitude by less
/// than `unit`; callers that store it go through fromMagnitude().
uint128 roundMagnitude(uint128 mag, uint128 unit, Rounding mode) {
    uint128 q = 0;
    uint128 r = 0;
    if (mag <= std::numeric_limits<std::uint64_t>::max() &&
        unit <= std::numeric_limits<std::uint64_t>::max()) {
        // Most amounts fit in 64 bits, where division is a single instruction.
        const auto m64 = static_cast<std::uint64_t>(mag);
        const auto u64 = static_cast<std::uint64_t>(unit);
        q = m64 / u64;
        r = m64 % u64;
    } else {
        q = mag / unit;
        r = mag % unit;
    }
    // r >= unit - r is 2r >= unit without overflowing: the half rounds away from zero.
    if (r != 0 &&
        (mode == Rounding::AwayFromZero || (mode == Rounding::HalfAwayFromZero && r >= unit - r))) {
        ++q;
    }
    return q * unit;
}

Decimal roundWith(int128 raw, int places, Rounding mode) {
    const int p = effectivePlaces(places);
    if (p == Decimal::kScale) {
        return Decimal::fromRaw(raw);
    }
    const uint128 mag = roundMagnitude(magnitude(raw), kPow10[Decimal::kScale - p], mode);
    return Decimal::fromRaw(fromMagnitude(raw < 0, mag));
}

/// Writes the decimal digits of `v` ending at `end`; returns the first digit written.
char* writeDigits(uint128 v, char* end) {
    // Chunks of 19 digits keep most of the work in 64-bit arithmetic.
    constexpr std::uint64_t kChunk = 10'000'000'000'000'000'000ULL;
    char* p = end;
    while (v >= kChunk) {
        auto chunk = static_cast<std::uint64_t>(v % kChunk);
        v /= kChunk;
        for (int i = 0; i < 19; ++i) {
            *--p = static_cast<char>('0' + chunk % 10);
            chunk /= 10;
        }
    }
    auto rest = static_cast<std::uint64_t>(v);
    do {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    return p;
}

/// Text of a raw value. `places` < 0 strips trailing fractional zeros; otherwise exactly
/// `places` digits after rounding half away from zero.
QString format(int128 raw, int places, char point, bool grouping) {
    uint128 mag = magnitude(raw);
    if (places >= 0 && places < Decimal::kScale) {
        // Cannot overflow: the rounded magnitude is below 2^127 + unit.
        mag = roundMagnitude(mag, kPow10[Decimal::kScale - places], Rounding::HalfAwayFromZero);
    }
    const bool negative = raw < 0 && mag != 0;
    const uint128 intPart = mag / kOne;
    auto frac = static_cast<std::uint64_t>(mag % kOne);

    std::array<char, 48> intBuf{};
    char* intEnd = intBuf.data() + intBuf.size();
    const char* intBegin = writeDigits(intPart, intEnd);
    const auto intLen = static_cast<int>(intEnd - intBegin);

    std::array<char, Decimal::kScale> fracBuf{};
    for (int i = Decimal::kScale - 1; i >= 0; --i) {
        fracBuf[static_cast<std::size_t>(i)] = static_cast<char>('0' + frac % 10);
        frac /= 10;
    }
    int fracLen = 0;
    int padLen = 0;
    if (places < 0) {
        fracLen = Decimal::kScale;
        while (fracLen > 0 && fracBuf[static_cast<std::size_t>(fracLen - 1)] == '0') {
            --fracLen;
        }
    } else {
        fracLen = std::min(places, Decimal::kScale);
        padLen = places - fracLen;
    }

    // Sign, 39 digits with 12 group separators, point, 12 digits: one buffer, one conversion.
    std::array<char, 72> buf{};
    char* o = buf.data();
    if (negative) {
        *o++ = '-';
    }
    for (int i = 0; i < intLen; ++i) {
        if (grouping && i > 0 && (intLen - i) % 3 == 0) {
            *o++ = '.';
        }
        *o++ = intBegin[i];
    }
    if (fracLen + padLen > 0) {
        *o++ = point;
        o = std::copy_n(fracBuf.data(), fracLen, o);
    }
    QString out = QString::fromLatin1(buf.data(), o - buf.data());
    if (padLen > 0) {
        out += QString(padLen, QLatin1Char('0'));
    }
    return out;
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

/// Shared parser. `point` is the decimal separator; with `italianGroups` the integer part may
/// carry "." every three digits ("1.234.567"), but then every group must be complete.
std::optional<Decimal> parseText(QStringView text, QChar point, bool italianGroups) {
    const QStringView s = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }

    uint128 intMag = 0;
    int intDigits = 0;
    int groupDigits = 0;
    bool grouped = false;
    bool firstGroupHasLeadingZero = false;
    while (i < n) {
        const QChar c = s[i];
        if (isDigit(c)) {
            if (intDigits == 0) {
                firstGroupHasLeadingZero = c == QLatin1Char('0');
            }
            // Beyond the range, whatever the digits: report "not representable".
            if (__builtin_mul_overflow(intMag, uint128(10), &intMag) ||
                __builtin_add_overflow(intMag, uint128(c.unicode() - '0'), &intMag)) {
                return std::nullopt;
            }
            ++intDigits;
            ++groupDigits;
        } else if (italianGroups && c == QLatin1Char('.')) {
            // A leading "0." group is a C-locale decimal typed by mistake ("0.500" is not 500).
            const bool groupOk =
                grouped ? groupDigits == 3
                        : groupDigits >= 1 && groupDigits <= 3 && !firstGroupHasLeadingZero;
            if (!groupOk) {
                return std::nullopt;
            }
            grouped = true;
            groupDigits = 0;
        } else {
            break;
        }
        ++i;
    }
    if (grouped && groupDigits != 3) {
        return std::nullopt;
    }

    std::uint64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < n && s[i] == point) {
        ++i;
        for (; i < n && isDigit(s[i]); ++i) {
            const auto digit = static_cast<std::uint64_t>(s[i].unicode() - '0');
            if (fracDigits < Decimal::kScale) {
                frac = frac * 10 + digit;
            } else if (fracDigits == Decimal::kScale) {
                // Only the first dropped digit decides the half-away-from-zero rounding.
                roundUp = digit >= 5;
            }
            ++fracDigits;
        }
        for (int k = fracDigits; k < Decimal::kScale; ++k) {
            frac *= 10;
        }
    }
    if (i != n || intDigits + fracDigits == 0) {
        return std::nullopt;
    }

    uint128 mag = 0;
    if (__builtin_mul_overflow(intMag, kOne, &mag) ||
        __builtin_add_overflow(mag, uint128(frac) + (roundUp ? 1 : 0), &mag) ||
        mag > kMaxMagnitude) {
        return std::nullopt;
    }
    const auto v = static_cast<int128>(mag);
    return Decimal::fromRaw(negative ? -v : v);
}

/// Shortest round-trip text of a binary floating value in plain notation (never an exponent:
/// 1e-07 is written "0.0000001"), parsed exactly.
template <typename Float> Decimal fromFloating(Float d) {
    if (!std::isfinite(d)) {
        throwNotANumber(QString::number(static_cast<double>(d)));
    }
    // Fixed notation of the largest double has 309 digits.
    std::array<char, 400> buf{};
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::fixed);
    if (res.ec != std::errc{}) {
        throwOverflow();
    }
    const QString text = QString::fromLatin1(buf.data(), res.ptr - buf.data());
    const std::optional<Decimal> r = parseText(text, QLatin1Char('.'), false);
    if (!r) {
        throwOverflow();
    }
    return *r;
}

} // namespace

Decimal::Decimal(int v) : m_raw(int128(v) * int128(kOne)) {
}
Decimal::Decimal(long long v) : m_raw(int128(v) * int128(kOne)) {
}
Decimal::Decimal(long v) : m_raw(int128(v) * int128(kOne)) {
}

Decimal Decimal::fromRaw(int128 raw) {
    Decimal d;
    d.m_raw = raw;
    return d;
}

std::optional<Decimal> Decimal::parse(QStringView text) {
    return parseText(text, QLatin1Char('.'), false);
}

std::optional<Decimal> Decimal::parseItalian(QStringView text) {
    return parseText(text, QLatin1Char(','), true);
}

Decimal Decimal::fromString(QStringView text) {
    const std::optional<Decimal> d = parse(text);
    if (!d) {
        throwNotANumber(text.toString());
    }
    return *d;
}

Decimal Decimal::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        return {};
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return Decimal(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return fromRaw(int128(v.toULongLong()) * int128(kOne));
    case QMetaType::Double:
        return fromDouble(v.toDouble());
    case QMetaType::Float:
        // Its own shortest text: 0.1f is "0.1", not the double 0.100000001490116.
        return fromFloating(v.toFloat());
    case QMetaType::QString:
        return fromString(v.toString());
    case QMetaType::QByteArray:
        return fromString(QString::fromUtf8(v.toByteArray()));
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        return v.value<Decimal>();
    }
    if (v.canConvert<QString>()) {
        return fromString(v.toString());
    }
    throwNotANumber(QString::fromLatin1(v.typeName()));
}

Decimal Decimal::fromDouble(double d) {
    return fromFloating(d);
}

Decimal Decimal::fromDouble(double d, int significantDigits) {
    if (!std::isfinite(d)) {
        throwNotANumber(QString::number(d));
    }
    significantDigits = std::clamp(significantDigits, 1, 17);
    // Scientific text with the wanted digits ("1.23450000000000e+03"), then written out in
    // plain notation so that the exact parser reads it.
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), d,
                                   std::chars_format::scientific, significantDigits - 1);
    if (res.ec != std::errc{}) {
        throwOverflow();
    }
    const std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    const std::size_t e = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    for (const char c : text.substr(0, e)) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    int exponent = 0;
    const std::string_view expText = text.substr(e + 1);
    std::from_chars(expText.data() + (expText.front() == '+' ? 1 : 0),
                    expText.data() + expText.size(), exponent);
    // The point goes after digit number exponent + 1.
    const int pointAt = exponent + 1;
    std::string plain;
    if (pointAt <= 0) {
        plain = "0." + std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
    } else if (pointAt >= static_cast<int>(digits.size())) {
        plain = digits + std::string(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    } else {
        plain = digits.substr(0, static_cast<std::size_t>(pointAt)) + "." +
                digits.substr(static_cast<std::size_t>(pointAt));
    }
    if (negative) {
        plain.insert(plain.begin(), '-');
    }
    const std::optional<Decimal> r =
        parseText(QString::fromLatin1(plain.data(), static_cast<qsizetype>(plain.size())),
                  QLatin1Char('.'), false);
    if (!r) {
        throwOverflow();
    }
    return *r;
}

int Decimal::integerDigits() const {
    uint128 whole = magnitude(m_raw) / kOne;
    int n = 0;
    for (; whole != 0; whole /= 10) {
        ++n;
    }
    return n;
}

int Decimal::fractionalDigits() const {
    uint128 frac = magnitude(m_raw) % kOne;
    if (frac == 0) {
        return 0;
    }
    int n = kScale;
    for (; frac % 10 == 0; frac /= 10) {
        --n;
    }
    return n;
}

QString Decimal::toString() const {
    return format(m_raw, -1, '.', false);
}

QString Decimal::toString(int places) const {
    (void)effectivePlaces(places);
    return format(m_raw, places, '.', false);
}

QString Decimal::toItalian(int places, bool grouping) const {
    (void)effectivePlaces(places);
    return format(m_raw, places, ',', grouping);
}

double Decimal::toDouble() const {
    return static_cast<double>(m_raw) / static_cast<double>(kOne);
}

Decimal Decimal::rounded(int places) const {
    return roundWith(m_raw, places, Rounding::HalfAwayFromZero);
}

Decimal Decimal::roundedUp(int places) const {
    return roundWith(m_raw, places, Rounding::AwayFromZero);
}

Decimal Decimal::truncated(int places) const {
    return roundWith(m_raw, places, Rounding::TowardZero);
}

long long Decimal::toLongLong() const {
    const int128 whole = m_raw / int128(kOne);
    if (whole > std::numeric_limits<long long>::max() ||
        whole < std::numeric_limits<long long>::min()) {
        throwOverflow();
    }
    return static_cast<long long>(whole);
}

Decimal Decimal::divide(const Decimal& divisor, int places) const {
    const int p = effectivePlaces(places);
    if (divisor.m_raw == 0) {
        throw DecimalError(QStringLiteral("Divisione per zero"));
    }
    const bool negative = (m_raw < 0) != (divisor.m_raw < 0);
    const uint128 a = magnitude(m_raw);
    const uint128 b = magnitude(divisor.m_raw);
    // The scales cancel: a/b is the quotient's value, wanted with p fractional digits.
    const uint128 scaleUp = kPow10[static_cast<std::size_t>(p)];
    uint128 q = 0;
    uint128 r = 0;
    if (a <= ~uint128(0) / scaleUp) {
        const uint128 n = a * scaleUp;
        q = n / b;
        r = n % b;
    } else {
        // Long division, one digit at a time, so a large dividend never overflows.
        q = a / b;
        r = a % b;
        for (int k = 0; k < p; ++k) {
            uint128 digit = 0;
            if (r <= ~uint128(0) / 10) {
                const uint128 r10 = r * 10;
                digit = r10 / b;
                r = r10 % b;
            } else {
                // r * 10 would overflow: add r ten times modulo b (r < b throughout).
                uint128 acc = 0;
                for (int t = 0; t < 10; ++t) {
                    if (acc >= b - r) {
                        acc -= b - r;
                        ++digit;
                    } else {
                        acc += r;
                    }
                }
                r = acc;
            }
            q = addChecked(mulChecked(q, 10), digit);
        }
    }
    if (r != 0 && r >= b - r) {
        q = addChecked(q, 1);
    }
    return fromRaw(fromMagnitude(negative, mulChecked(q, kPow10[Decimal::kScale - p])));
}

Decimal Decimal::abs() const {
    return fromRaw(fromMagnitude(false, magnitude(m_raw)));
}

Decimal Decimal::operator-() const {
    return fromRaw(fromMagnitude(m_raw >= 0, magnitude(m_raw)));
}

Decimal& Decimal::operator+=(const Decimal& o) {
    int128 r = 0;
    if (__builtin_add_overflow(m_raw, o.m_raw, &r) || magnitude(r) > kMaxMagnitude) {
        throwOverflow();
    }
    m_raw = r;
    return *this;
}

Decimal& Decimal::operator-=(const Decimal& o) {
    int128 r = 0;
    if (__builtin_sub_overflow(m_raw, o.m_raw, &r) || magnitude(r) > kMaxMagnitude) {
        throwOverflow();
    }
    m_raw = r;
    return *this;
}

Decimal& Decimal::operator*=(const Decimal& o) {
    const bool negative = (m_raw < 0) != (o.m_raw < 0);
    const uint128 a = magnitude(m_raw);
    const uint128 b = magnitude(o.m_raw);
    constexpr uint128 k64 = std::numeric_limits<std::uint64_t>::max();
    uint128 mag = 0;
    if (a <= k64 && b <= k64) {
        // Both below 2^64: the full product fits, one division rounds it.
        mag = roundMagnitude(a * b, kOne, Rounding::HalfAwayFromZero) / kOne;
    } else {
        // a*b/S split on both operands: ai*bi*S + ai*bf + af*bi + af*bf/S. All terms share one
        // sign, so an overflowing term means an overflowing result; only the last term has a
        // remainder, which rounds half away from zero.
        const uint128 ai = a / kOne;
        const uint128 af = a % kOne;
        const uint128 bi = b / kOne;
        const uint128 bf = b % kOne;
        const uint128 low = roundMagnitude(af * bf, kOne, Rounding::HalfAwayFromZero) / kOne;
        mag = mulChecked(mulChecked(ai, bi), kOne);
        mag = addChecked(mag, mulChecked(ai, bf));
        mag = addChecked(mag, mulChecked(af, bi));
        mag = addChecked(mag, low);
    }
    m_raw = fromMagnitude(negative, mag);
    return *this;
}

} // namespace arv
