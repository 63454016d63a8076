/*
 * Cleans a text for the electronic invoice one character at a time: typographic punctuation, the
 * euro sign and line breaks are rewritten, and any other character outside printable Basic Latin
 * and Latin-1 is kept but named once in a single problem for the field, then the result is
 * trimmed.
 */
#include "testofpa.h"

namespace arv {

QString testoFPA(const QString& value, const QString& documento, const QString& campo,
                 QStringList& problemi) {
    QString out;
    out.reserve(value.size());
    QStringList rifiutati;
    // The loop walks UTF-16 units, so a character beyond U+FFFF arrives as two units, each above
    // 0xFF and each checked on its own.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case 0x2018: // ‘ ’ ‚ ‛ ′
        case 0x2019:
        case 0x201A:
        case 0x201B:
        case 0x2032:
            out += QLatin1Char('\'');
            continue;
        case 0x201C: // “ ” „ ‟ ″
        case 0x201D:
        case 0x201E:
        case 0x201F:
        case 0x2033:
            out += QLatin1Char('"');
            continue;
        case 0x2010: // hyphens, dashes and the minus sign
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
        case 0x2015:
        case 0x2212:
            out += QLatin1Char('-');
            continue;
        case 0x20AC:
            out += QStringLiteral("EUR");
            continue;
        case '\t':
        case '\n':
        case '\r':
            out += QLatin1Char(' ');
            continue;
        default:
            break;
        }
        // XML 1.0 has no room for the other control characters; the format for nothing past
        // Latin-1.
        if (c.unicode() > 0xFF || c.unicode() < 0x20 ||
            (c.unicode() >= 0x7F && c.unicode() < 0xA0)) {
            // A printable character is shown as itself and any other as four hex digits, e.g. 0x07
            // becomes "U+0007"; each shown form is listed only once however often it occurs.
            const QString shown =
                c.isPrint() ? QString(c)
                            : QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            if (!rifiutati.contains(shown))
                rifiutati << shown;
        }
        out += c;
    }
    if (!rifiutati.isEmpty())
        problemi << QStringLiteral("%1: caratteri non ammessi nella fattura elettronica "
                                   "(%2) in %3")
                        .arg(documento, rifiutati.join(QLatin1Char(' ')), campo);
    // Trimming drops the spaces that leading or trailing line breaks became: "“Caffè”\n" comes
    // back as "\"Caffè\"" with no problem, since è is 0xE8 and inside Latin-1.
    return out.trimmed();
}

} // namespace arv
