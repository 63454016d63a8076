/*
 * Applies the word-processor service's trailing "|#" on top of the prints' number and value
 * formatting: the suffix is removed before formatNumber or formatValue sees the pattern, and a
 * zero then becomes an empty text.
 */
#include "formatinumeri.h"

#include "host/print/formato.h"

namespace arv {

QString formattaNumero(const Decimal& value, const QString& pattern) {
    QString p = pattern;
    // The word-processor service's "|#": zero is printed as nothing.
    if (p.endsWith(QLatin1String("|#"))) {
        p.chop(2);
        if (value.isZero())
            return {};
    }
    return formatNumber(value, p);
}

QString formattaValore(const QVariant& value, const QString& pattern) {
    if (value.metaType() == QMetaType::fromType<Decimal>() ||
        (pattern.endsWith(QLatin1String("|#")) && isNumberPattern(pattern))) {
        // Only a numeric text that parses as a Decimal takes the "|#" path; a text that does not
        // parse falls through to formatValue with the pattern unchanged.
        const auto d = value.metaType() == QMetaType::fromType<Decimal>()
                           ? std::optional<Decimal>(value.value<Decimal>())
                           : Decimal::parse(value.toString());
        if (d)
            return formattaNumero(*d, pattern);
    }
    return formatValue(value, pattern);
}

} // namespace arv
