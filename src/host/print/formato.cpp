/*
 * Turns values into the texts of printed reports. formatNumber splits a pattern into positive,
 * negative and zero sections, reads a section once into a NumberShape (literal prefix and suffix,
 * minimum integer digits, decimals, thousands flag), and applies it to the rounded magnitude with
 * Italian separators. formatDate walks a date pattern by runs of the same letter, or hands a
 * numeric pattern to DataToStringa. formatValue dispatches on the variant's type. For plain text
 * it tries a number, then an ISO date, before returning the text unchanged.
 */
#include "formato.h"

#include "host/dates.h"
#include "host/numeric.h"

#include <QLocale>

namespace arv {

namespace {

/// Splits a pattern at the ";" outside quotes.
QStringList sections(const QString& pattern) {
    // The list starts with one empty section, so a pattern without ";" yields one section and
    // "a;;b" yields three with an empty middle. Quote characters stay in the section text; shapeOf
    // drops them later.
    QStringList out{QString()};
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out.append(QString());
            continue;
        }
        out.last() += c;
    }
    return out;
}

/// One section read once: the literal text around the digits and the digits' shape.
struct NumberShape {
    QString prefix, suffix;
    int minInteger = 0;  ///< "0" before the point
    int decimals = 0;    ///< "0" and "#" after the point
    int minDecimals = 0; ///< up to the last "0" after the point
    bool thousands = false;
};

bool isPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

NumberShape shapeOf(const QString& section) {
    NumberShape s;
    // The digits run from the first to the last "0"/"#" outside quotes (a "." or "," right
    // after belongs to them too); the rest is literal text.
    QString literal;
    QString core;
    bool inCore = false, coreDone = false;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (inCore || coreDone ? s.suffix : s.prefix) += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            // A quote ends the digit run, so any "0" or "#" after it is treated as literal suffix
            // text.
            if (inCore) {
                inCore = false;
                coreDone = true;
            }
            continue;
        }
        const bool digitChar = isPlaceholder(c) || c == QLatin1Char(',') || c == QLatin1Char('.');
        const bool pointStart =
            c == QLatin1Char('.') && i + 1 < section.size() && isPlaceholder(section.at(i + 1));
        // A "," or "." joins the digits only once they have started, or, for a ".", when a
        // placeholder follows it directly (".00"). In "#,##0.00 €" the core is therefore
        // "#,##0.00" and " €" is the suffix, while a leading "," stays in the prefix.
        if (!coreDone && digitChar && (inCore || isPlaceholder(c) || pointStart)) {
            inCore = true;
            core += c;
        } else {
            if (inCore) {
                inCore = false;
                coreDone = true;
            }
            (coreDone ? s.suffix : s.prefix) += c;
        }
    }
    const qsizetype point = core.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? core : core.left(point);
    const QString decPart = point < 0 ? QString() : core.mid(point + 1);
    // For "#,##0.00": intPart is "#,##0", so thousands is true, minInteger is 1, decimals is 2 and
    // minDecimals is 2. For "0.0#": minInteger is 1, decimals is 2 and minDecimals is 1.
    s.thousands = intPart.contains(QLatin1Char(','));
    s.minInteger = static_cast<int>(intPart.count(QLatin1Char('0')));
    for (qsizetype i = 0; i < decPart.size(); ++i) {
        if (!isPlaceholder(decPart.at(i)))
            continue;
        ++s.decimals;
        if (decPart.at(i) == QLatin1Char('0'))
            s.minDecimals = s.decimals;
    }
    return s;
}

/// The magnitude `value` (not negative) in the shape.
QString applyShape(const Decimal& value, const NumberShape& s) {
    // The rounded value's text is split at its "." into integer and fraction digits. The fraction
    // holds exactly s.decimals digits before trimming.
    const QString plain = KRound(value, s.decimals).toString(s.decimals);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? plain : plain.left(point);
    QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    // A bare "0" integer part is dropped, so "#.##" prints 0.5 as ",5". A "0" in the pattern's
    // integer part restores it through minInteger.
    if (integer == QLatin1String("0"))
        integer.clear();
    while (integer.size() < s.minInteger)
        integer.prepend(QLatin1Char('0'));
    if (s.thousands) {
        // Separators are inserted from the right every three digits, after zero padding: "1234567"
        // becomes "1.234.567".
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, QLatin1Char('.'));
    }
    // Trailing zeros beyond minDecimals are cut: 1.5 with "0.0#" rounds to "1.50" and prints
    // "1,5", while "0.00" keeps "1,50".
    while (fraction.size() > s.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString out = s.prefix + integer;
    if (!fraction.isEmpty())
        out += QLatin1Char(',') + fraction;
    return out + s.suffix;
}

QString monthName(int month, bool full) {
    const QLocale it(QLocale::Italian, QLocale::Italy);
    return it.monthName(month, full ? QLocale::LongFormat : QLocale::ShortFormat);
}

QString dayName(int day, bool full) {
    const QLocale it(QLocale::Italian, QLocale::Italy);
    return it.dayName(day, full ? QLocale::LongFormat : QLocale::ShortFormat);
}

} // namespace

bool isNumberPattern(const QString& pattern) {
    return pattern.contains(QLatin1Char('0')) || pattern.contains(QLatin1Char('#'));
}

QString formatNumber(const Decimal& value, const QString& pattern) {
    if (pattern.isEmpty())
        return value.toItalian(value.fractionalDigits(), false);
    const QStringList parts = sections(pattern);
    const NumberShape positive = shapeOf(parts.at(0));
    const Decimal magnitude = value.abs();
    // Zero is judged after rounding to the positive section's decimals. So -0.004 with "0.00"
    // counts as zero and prints "0,00" with no minus sign.
    const bool zero = KRound(magnitude, positive.decimals).isZero();
    if (zero) {
        if (parts.size() >= 3 && !parts.at(2).isEmpty())
            return applyShape(Decimal(), shapeOf(parts.at(2)));
        return applyShape(Decimal(), positive);
    }
    if (value.isNegative()) {
        // A negative section receives the magnitude without a sign, so "0;(0)" prints -5 as "(5)".
        if (parts.size() >= 2 && !parts.at(1).isEmpty())
            return applyShape(magnitude, shapeOf(parts.at(1)));
        return QLatin1Char('-') + applyShape(magnitude, positive);
    }
    return applyShape(magnitude, positive);
}

QString formatDate(const QDate& value, const QString& pattern) {
    bool kind = false;
    // A pattern made only of digits selects a DataToStringa kind; an invalid date then prints as
    // "".
    const int n = pattern.toInt(&kind);
    if (kind)
        return value.isValid() ? DataToStringa(value, n) : QString();
    // Other patterns go through the QDateTime overload at midnight. An invalid date becomes an
    // invalid QDateTime, which prints "".
    return formatDate(value.isValid() ? QDateTime(value, QTime(0, 0)) : QDateTime(), pattern);
}

QString formatDate(const QDateTime& value, const QString& pattern) {
    if (!value.isValid())
        return {};
    bool kind = false;
    // A numeric pattern is handed back to the QDate overload, dropping the time. That overload
    // answers numeric patterns itself, so the two never loop.
    pattern.toInt(&kind);
    if (kind)
        return formatDate(value.date(), pattern);
    const QString p = pattern.isEmpty() ? QStringLiteral("dd/mm/yyyy") : pattern;
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool afterHour = false;
    // Walks the pattern by runs of one letter, ignoring case; n is the run's length. "dd/mm/yyyy"
    // reads as d×2, "/", m×2, "/", y×4, and any other run is copied as it stands.
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p.at(i).toLower();
        qsizetype n = 1;
        while (i + n < p.size() && p.at(i + n).toLower() == c)
            ++n;
        const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        switch (c.unicode()) {
        case 'd':
            out += n >= 4   ? dayName(d.dayOfWeek(), true)
                   : n == 3 ? dayName(d.dayOfWeek(), false)
                   : n == 2 ? two(d.day())
                            : QString::number(d.day());
            break;
        case 'm':
            // "m" or "mm" after an hour run means minutes, and only an "m" run clears afterHour.
            // So in "hh:mm dd/mm" the first "mm" is minutes and the second is the month.
            if (afterHour && n <= 2)
                out += n == 2 ? two(t.minute()) : QString::number(t.minute());
            else
                out += n >= 4   ? monthName(d.month(), true)
                       : n == 3 ? monthName(d.month(), false)
                       : n == 2 ? two(d.month())
                                : QString::number(d.month());
            afterHour = false;
            break;
        case 'y':
            // One or two "y" print the year's last two digits zero-padded; three or more print the
            // whole year.
            out += n <= 2 ? two(d.year() % 100) : QString::number(d.year());
            break;
        case 'h':
            out += n == 2 ? two(t.hour()) : QString::number(t.hour());
            afterHour = true;
            break;
        case 'n':
            out += n == 2 ? two(t.minute()) : QString::number(t.minute());
            break;
        case 's':
            out += n == 2 ? two(t.second()) : QString::number(t.second());
            break;
        default:
            out += p.mid(i, n);
            break;
        }
        i += n;
    }
    return out;
}

QString formatValue(const QVariant& value, const QString& pattern) {
    if (!value.isValid() || value.isNull())
        return {};
    // Decimal is checked before the switch because it is a custom meta type, which the switch on
    // built-in type ids cannot name.
    if (value.userType() == qMetaTypeId<Decimal>())
        return formatNumber(value.value<Decimal>(), pattern);
    switch (value.typeId()) {
    case QMetaType::QDate:
        return formatDate(value.toDate(), pattern);
    case QMetaType::QDateTime:
        return formatDate(value.toDateTime(), pattern);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(Decimal::fromVariant(value), pattern);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    default:
        break;
    }
    const QString text = value.toString();
    // Text holding a number is formatted only under a number pattern. Text that Decimal::parse
    // rejects falls through to the date check.
    if (!pattern.isEmpty() && isNumberPattern(pattern)) {
        if (const auto d = Decimal::parse(text))
            return formatNumber(*d, pattern);
    }
    if (!pattern.isEmpty()) {
        // A date column read as text (SQLite keeps dates as "yyyy-MM-dd").
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        // Only the first ten characters are parsed, so a stored date followed by a time formats as
        // its date. A pattern holding "0" or "#" leaves such text untouched.
        if (d.isValid() && text.size() >= 10 && !isNumberPattern(pattern))
            return formatDate(d, pattern);
    }
    return text;
}

} // namespace arv
