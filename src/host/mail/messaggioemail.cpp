/*
 * Splits a semicolon-separated address text into trimmed, non-empty addresses for mail fields.
 */
#include "messaggioemail.h"

namespace arv {

QStringList dividiIndirizzi(const QString& testo) {
    QStringList out;
    for (const QString& parte : testo.split(QLatin1Char(';'))) {
        const QString t = parte.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

} // namespace arv
