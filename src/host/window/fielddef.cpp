/*
 * Defines the behaviour of a single field and of a set of fields. A field has an empty value and
 * an initial value, and its own test of emptiness and display width. A FieldSet finds fields
 * case-insensitively and throws for unknown names through require. Builder functions create the
 * kinds of fields used by the windows. Text is turned into values and back by Italian conventions:
 * comma decimals, gg/mm/aaaa dates, sì/no flags and hh:mm times. checkFieldValue enforces
 * required, length and range rules, and sameFieldValue compares values by type, which EditingCopy
 * uses to decide whether a row changed.
 */
#include "fielddef.h"

#include "platform/decimal.h"
#include "platform/error.h"

#include <QDate>
#include <QRegularExpression>

namespace arv {

QVariant FieldDef::emptyValue() const {
    switch (type) {
    case FieldType::Text:
        return QString::fromLatin1("");
    case FieldType::Integer:
        // An empty integer is null rather than 0, so "no value" and zero stay distinct.
        return QVariant();
    case FieldType::Decimal:
        return QVariant::fromValue(Decimal());
    case FieldType::Date:
        return QDate();
    case FieldType::Flag:
        return 0;
    case FieldType::Lookup:
        // Lookups with whole-number codes start null, and text-code lookups start as an empty
        // string.
        return lookup.integerCode ? QVariant() : QVariant(QString::fromLatin1(""));
    }
    return {};
}

QVariant FieldDef::initialValue() const {
    // A default is used only when it is a valid QVariant; otherwise the empty value is used.
    return defaultValue.isValid() ? defaultValue : emptyValue();
}

bool FieldDef::isEmpty(const QVariant& value) const {
    switch (type) {
    case FieldType::Text:
        return value.toString().trimmed().isEmpty();
    case FieldType::Date:
        return !value.toDate().isValid();
    case FieldType::Decimal:
    case FieldType::Flag:
        // Because these types are never empty, a required decimal or flag field never fails the
        // required check.
        return false; // zero is a value
    case FieldType::Lookup:
        // A whole-number code of a table is 0 when there is none (no counter type, no bank).
        if (lookup.integerCode && !lookup.table.isEmpty() && !value.isNull() &&
            value.toString().trimmed() == QLatin1String("0"))
            return true;
        [[fallthrough]];
    // Choice fields, which have no table, are not affected by the rule above, so a 0 among their
    // choices counts as a real value.
    case FieldType::Integer:
        return value.isNull() || value.toString().trimmed().isEmpty();
    }
    return value.isNull();
}

int FieldDef::displayWidth() const {
    // An explicit width always takes precedence over the type-based widths below.
    if (width > 0)
        return width;
    switch (type) {
    case FieldType::Text:
        // Short texts are mostly codes in capitals and digits, a third wider than the average
        // letter: a tax code of 16 shows whole.
        if (length > 0 && length <= 24)
            return qMax(6, length + length / 3 + 1);
        // Longer texts are capped at 40, so length 30 gives 30 and length 100 gives 40. Without a
        // length the width is 30.
        return length > 0 ? qMin(length, 40) : 30;
    case FieldType::Integer:
        return 8;
    case FieldType::Decimal:
        return 14;
    case FieldType::Date:
        return 12; // "gg/mm/aaaa" and its digits, which are wider than the average letter
    case FieldType::Flag:
        return 4;
    case FieldType::Lookup:
        return 12;
    }
    return 12;
}

int FieldSet::indexOf(const QString& name) const {
    for (int i = 0; i < size(); ++i) {
        // Names match case-insensitively and the first match wins.
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const FieldDef* FieldSet::find(const QString& name) const {
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_fields.at(i);
}

FieldDef* FieldSet::find(const QString& name) {
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_fields[i];
}

const FieldDef& FieldSet::require(const QString& name) const {
    if (const FieldDef* f = find(name))
        return *f;
    // An unknown field name reaches the user as a UserError, not as a null pointer.
    throw UserError(QStringLiteral("Campo inesistente: %1").arg(name));
}

QStringList FieldSet::names() const {
    QStringList out;
    for (const FieldDef& f : m_fields)
        out << f.name;
    return out;
}

QStringList FieldSet::keyNames() const {
    QStringList out;
    for (const FieldDef& f : m_fields)
        if (f.key)
            out << f.name;
    return out;
}

namespace {

QString u8(const char* text) {
    // Names and captions are decoded as UTF-8, so accented captions such as "Località" keep their
    // letters.
    return QString::fromUtf8(text);
}

} // namespace

FieldDef textField(const char* name, const char* caption, int length, bool required) {
    return FieldDef{.name = u8(name), .caption = u8(caption), .length = length,
                    .required = required};
}

FieldDef memoField(const char* name, const char* caption) {
    return FieldDef{.name = u8(name), .caption = u8(caption), .width = 60};
}

FieldDef flagField(const char* name, const char* caption) {
    return FieldDef{.name = u8(name), .caption = u8(caption), .type = FieldType::Flag};
}

FieldDef integerField(const char* name, const char* caption) {
    return FieldDef{.name = u8(name), .caption = u8(caption), .type = FieldType::Integer};
}

FieldDef decimalField(const char* name, const char* caption, int decimals) {
    return FieldDef{
        .name = u8(name), .caption = u8(caption), .type = FieldType::Decimal, .decimals = decimals};
}

FieldDef timeField(const char* name, const char* caption) {
    FieldDef f = decimalField(name, caption, 2);
    f.width = 6;
    f.timeOfDay = true;
    return f;
}

FieldDef dateField(const char* name, const char* caption, bool required) {
    return FieldDef{
        .name = u8(name), .caption = u8(caption), .type = FieldType::Date, .required = required};
}

FieldDef counterField(const char* name) {
    // Counter fields are key fields filled by the identity generator and hidden from the user.
    return FieldDef{.name = u8(name),
                    .caption = QStringLiteral("Contatore"),
                    .type = FieldType::Integer,
                    .key = true,
                    .keyGen = KeyGen::Identity,
                    .hidden = true};
}

FieldDef linkField(const char* name) {
    return FieldDef{.name = u8(name), .type = FieldType::Integer, .hidden = true};
}

FieldDef lookupField(const char* name, const char* caption, const char* table,
                     const char* codeColumn, const char* textColumn, bool integerCode) {
    FieldDef f{.name = u8(name), .caption = u8(caption), .type = FieldType::Lookup};
    f.lookup = LookupDef{.table = u8(table),
                         .codeColumn = u8(codeColumn),
                         .textColumn = u8(textColumn),
                         .integerCode = integerCode,
                         .extraColumns = lookupExtraColumns(u8(table))};
    return f;
}

QList<LookupColumn> lookupExtraColumns(const QString& table) {
    // Only the Clienti table, matched case-insensitively, gets extra columns; every other table
    // gets none.
    if (table.compare(QLatin1String("Clienti"), Qt::CaseInsensitive) == 0)
        return {{QStringLiteral("Localita"), QStringLiteral("Località")},
                {QStringLiteral("PartitaIVA"), QStringLiteral("Partita IVA")}};
    return {};
}

FieldDef rangeField(const char* name, const char* caption, int length, const char* table,
                    const char* codeColumn, const char* textColumn) {
    FieldDef f = lookupField(name, caption, table, codeColumn, textColumn);
    f.length = length;
    // anyCode marks the lookup as a range bound. Whatever that flag enables is handled elsewhere.
    f.lookup.anyCode = true;
    return f;
}

FieldDef customerRangeField(const char* name, const char* caption, int length) {
    FieldDef f = rangeField(name, caption, length, "Clienti", "IdConto", "RagioneSociale");
    // Limits the customer lookup to rows whose IdContoTp is "CL".
    f.lookup.where.insert(QStringLiteral("IdContoTp"), QStringLiteral("CL"));
    return f;
}

FieldDef choiceField(const char* name, const char* caption, const QList<LookupChoice>& choices) {
    FieldDef f{.name = u8(name), .caption = u8(caption), .type = FieldType::Lookup};
    f.lookup = LookupDef{.choices = choices, .integerCode = true};
    // New rows start on the first choice, or null when there are no choices.
    f.defaultValue = choices.isEmpty() ? QVariant() : choices.first().code;
    return f;
}

namespace {

[[noreturn]] void refuse(const FieldDef& f, const QString& text, const QString& hint) {
    // The message names the field by its caption, or by its name when there is no caption.
    throw UserError(QStringLiteral("Valore non valido per \"%1\": '%2' (%3)")
                        .arg(f.caption.isEmpty() ? f.name : f.caption, text, hint));
}

QVariant parseInteger(const FieldDef& f, const QString& t) {
    // An empty text clears the integer to null, and toInt refuses both non-digits and values that
    // do not fit in an int.
    if (t.isEmpty())
        return QVariant();
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        refuse(f, t, QStringLiteral("serve un numero intero"));
    return v;
}

QVariant parseDecimal(const FieldDef& f, const QString& t) {
    if (t.isEmpty())
        return QVariant::fromValue(Decimal());
    const auto d = Decimal::parseItalian(t);
    if (!d)
        refuse(f, t, QStringLiteral("serve un numero, con la virgola per i decimali: 12,50"));
    // Text with more decimals than the field allows is refused rather than rounded. With 2
    // decimals, "12,505" is refused and "12,50" is accepted.
    if (d->rounded(f.decimals) != *d) {
        refuse(f, t, QStringLiteral("al massimo %1 decimali").arg(f.decimals));
    }
    return QVariant::fromValue(*d);
}

/// A time of day as hours.minutes: the separator may be ":", "." or "," ("8:30" is 8,30), so
/// that "8.30" is not read as the Italian thousands of 830.
QVariant parseTime(const FieldDef& f, const QString& t) {
    if (t.isEmpty())
        return QVariant::fromValue(Decimal());
    QString norm = t;
    // Every separator becomes a comma, so "8:30" and "8.30" both read as 8,30. The value is kept
    // as hours.minutes, not as a fraction of an hour.
    norm.replace(QLatin1Char(':'), QLatin1Char(',')).replace(QLatin1Char('.'), QLatin1Char(','));
    // A second separator, as in "8:30:00", is refused.
    if (norm.count(QLatin1Char(',')) > 1)
        refuse(f, t, QStringLiteral("usare ore e minuti: 8:30"));
    return parseDecimal(f, norm);
}

/// A year typed with two digits: up to twenty years ahead of today, else the century before.
int fullYear(int year, int digits) {
    if (digits > 2)
        return year;
    const int now = QDate::currentDate().year();
    const int century = now / 100 * 100;
    // With a current year now in century c, two digits y give c + y unless that exceeds now + 20;
    // in that case they give c - 100 + y. Four-digit years pass unchanged.
    return century + year > now + 20 ? century - 100 + year : century + year;
}

/// Dates as clerks type them: "130226", "13022026", "13/2/26", "13.2.2026", "13-2" (this
/// year), and the ISO form of scripts "2026-02-13". A date that does not exist ("31/02/2026")
/// is refused as such, not as a wrong form.
QVariant parseDate(const FieldDef& f, const QString& t) {
    if (t.isEmpty())
        return QDate();
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    static const QRegularExpression parts(
        QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})(?:[/.-](\\d{2}|\\d{4}))?$"));
    int day = 0;
    int month = 0;
    int year = 0;
    // The ISO form is tried first and needs a four-digit year. The digits-only form needs two
    // digits each for day and month. The separated form allows one-digit day and month, and its
    // year may be left out.
    if (const auto isoDate = iso.match(t); isoDate.hasMatch()) {
        year = isoDate.captured(1).toInt();
        month = isoDate.captured(2).toInt();
        day = isoDate.captured(3).toInt();
    } else {
        auto m = digits.match(t);
        if (!m.hasMatch())
            m = parts.match(t);
        if (!m.hasMatch())
            refuse(f, t, QStringLiteral("usare gg/mm/aaaa"));
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        const QString y = m.captured(3);
        // Without a year the current year is used, so "13-2" means the 13th of February of this
        // year.
        year = y.isEmpty() ? QDate::currentDate().year()
                           : fullYear(y.toInt(), static_cast<int>(y.size()));
    }
    const QDate d(year, month, day);
    // A date of the right form but with an impossible day or month gets its own message.
    if (!d.isValid())
        throw UserError(QStringLiteral("Data inesistente per \"%1\": '%2'")
                            .arg(f.caption.isEmpty() ? f.name : f.caption, t));
    return d;
}

QVariant parseFlag(const FieldDef& f, const QString& t) {
    // The text is lower-cased first, so "Sì", "SI" and "True" are accepted too. Empty text means
    // no.
    const QString l = t.toLower();
    if (l == QLatin1String("1") || l == QStringLiteral("sì") || l == QLatin1String("si") ||
        l == QLatin1String("s") || l == QLatin1String("true") || l == QLatin1String("yes"))
        return 1;
    if (l.isEmpty() || l == QLatin1String("0") || l == QLatin1String("no") ||
        l == QLatin1String("n") || l == QLatin1String("false"))
        return 0;
    refuse(f, t, QStringLiteral("usare sì o no"));
}

/// A time of day kept as hours.minutes (8,30) shown as "08:30".
QString timeText(const Decimal& value) {
    // Example: 8,30 gives "8,30", so hours "8" and minutes "30", and the result is "08:30". Any
    // "." the Italian text puts in the hours is removed.
    const QString plain = value.rounded(2).toItalian(2); // "8,30"; a time is never negative
    const qsizetype comma = plain.indexOf(QLatin1Char(','));
    const QString hours = plain.left(comma).remove(QLatin1Char('.'));
    return hours.rightJustified(2, QLatin1Char('0')) + QLatin1Char(':') + plain.mid(comma + 1);
}

} // namespace

QVariant parseFieldText(const FieldDef& field, const QString& text) {
    const QString t = text.trimmed();
    switch (field.type) {
    case FieldType::Text:
        // Key texts are trimmed, while other texts keep the spaces exactly as typed. All other
        // types parse the trimmed text.
        return field.key ? t : text;
    case FieldType::Integer:
        return parseInteger(field, t);
    case FieldType::Decimal:
        return field.timeOfDay ? parseTime(field, t) : parseDecimal(field, t);
    case FieldType::Date:
        return parseDate(field, t);
    case FieldType::Flag:
        return parseFlag(field, t);
    case FieldType::Lookup:
        // A text-code lookup keeps the trimmed code as a string.
        return field.lookup.integerCode ? parseInteger(field, t) : QVariant(t);
    }
    return text;
}

QString formatFieldText(const FieldDef& field, const QVariant& value) {
    switch (field.type) {
    case FieldType::Text:
        return value.toString();
    case FieldType::Integer:
        // Null shows as empty text rather than "0".
        return value.isNull() ? QString() : QString::number(value.toLongLong());
    case FieldType::Decimal:
        if (field.timeOfDay)
            return timeText(Decimal::fromVariant(value));
        return Decimal::fromVariant(value).toItalian(field.decimals);
    case FieldType::Date: {
        const QDate d = value.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case FieldType::Flag:
        return value.toInt() != 0 ? QStringLiteral("Sì") : QStringLiteral("No");
    case FieldType::Lookup:
        // Empty lookup values show as blank, so a whole-number code of 0 with a table shows as
        // nothing.
        return field.isEmpty(value) ? QString() : value.toString();
    }
    return value.toString();
}

void checkFieldValue(const FieldDef& field, const QVariant& value) {
    const QString caption = field.caption.isEmpty() ? field.name : field.caption;
    if (field.required && field.isEmpty(value))
        throw UserError(QStringLiteral("Il campo \"%1\" è obbligatorio").arg(caption));
    // The length counts QChar units of the string.
    if (field.type == FieldType::Text && field.length > 0 &&
        value.toString().size() > field.length) {
        throw UserError(
            QStringLiteral("Il campo \"%1\" supera %2 caratteri").arg(caption).arg(field.length));
    }
    if (field.type == FieldType::Decimal && (field.minimum || field.maximum)) {
        const Decimal v = Decimal::fromVariant(value);
        const auto testo = [&](const Decimal& d) { return d.toItalian(field.decimals, false); };
        // When both bounds are set, a value outside them gets the combined message first.
        if (field.minimum && field.maximum && (v < *field.minimum || v > *field.maximum))
            throw UserError(QStringLiteral("Il campo \"%1\" deve essere compreso tra %2 e %3")
                                .arg(caption, testo(*field.minimum), testo(*field.maximum)));
        if (field.minimum && v < *field.minimum)
            throw UserError(QStringLiteral("Il campo \"%1\" non può essere inferiore a %2")
                                .arg(caption, testo(*field.minimum)));
        if (field.maximum && v > *field.maximum)
            throw UserError(QStringLiteral("Il campo \"%1\" non può superare %2")
                                .arg(caption, testo(*field.maximum)));
    }
}

void boundDiscounts(QList<FieldDef>& fields) {
    static const QRegularExpression sconto(QStringLiteral("^(Sconto[1-5]|ScontoPagamento)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (FieldDef& f : fields) {
        // Only decimal fields named Sconto1 to Sconto5 or ScontoPagamento, matched
        // case-insensitively on the whole name, get the bounds of -100 to 100.
        if (f.type != FieldType::Decimal || !sconto.match(f.name).hasMatch())
            continue;
        f.minimum = Decimal(-100);
        f.maximum = Decimal(100);
    }
}

bool sameFieldValue(const FieldDef& field, const QVariant& a, const QVariant& b) {
    switch (field.type) {
    case FieldType::Decimal:
        // Decimals compare by value, so 12,5 and 12,50 are the same.
        return Decimal::fromVariant(a) == Decimal::fromVariant(b);
    case FieldType::Date:
        return a.toDate() == b.toDate();
    case FieldType::Integer:
    case FieldType::Flag:
        // A null integer and 0 differ, because nullness is compared before the numbers.
        return a.isNull() == b.isNull() && a.toLongLong() == b.toLongLong();
    case FieldType::Lookup:
        if (field.lookup.integerCode)
            return a.isNull() == b.isNull() && a.toLongLong() == b.toLongLong();
        // Text codes compare exactly, with case and spaces counted.
        return a.toString() == b.toString();
    case FieldType::Text:
        return a.toString() == b.toString();
    }
    return a == b;
}

} // namespace arv
