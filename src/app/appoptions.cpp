/*
 * Turns the program's command line into AppOptions and reports any argument it cannot accept by
 * throwing AppOptionsError with an Italian message. wantsOffscreen scans the raw argv before Qt
 * starts, while parse works on the argument list without the program name. parse walks the list
 * once: options that take a value consume the next argument, and repeatable ones append to a list.
 * After the walk it checks that --screenshot and --offscreen both come with --company.
 */
#include "appoptions.h"

#include <cstring>

namespace arv {

bool AppOptions::wantsOffscreen(int argc, char** argv) {
    // Starts at 1 to skip the program name; only the exact text "--offscreen" counts.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--offscreen") == 0)
            return true;
    return false;
}

QString AppOptions::usage() {
    return QStringLiteral("uso: arv [--company DIR [--db postgresql://utente@host/db] [--user N] "
                          "[--date gg/mm/aaaa]]\n"
                          "         [--offscreen --open CODICE [--action NOME --answer yes ...] --screenshot FILE.png [--size 1366x768]]\n");
}

AppOptions AppOptions::parse(const QStringList& arguments) {
    AppOptions o;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // Advances the shared index so the loop skips the value it returns. A trailing option such
        // as ["--user"] throws "manca il valore di --user".
        const auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw AppOptionsError{QStringLiteral("manca il valore di %1").arg(a)};
            return arguments.at(++i);
        };
        if (a == QLatin1String("--company")) {
            o.company = value();
        } else if (a == QLatin1String("--db")) {
            o.database = value();
        } else if (a == QLatin1String("--user")) {
            bool ok = false;
            const QString v = value();
            o.user = v.toInt(&ok);
            // toInt sets ok to false on non-numbers such as "abc"; zero and negative numbers are
            // rejected too.
            if (!ok || o.user <= 0)
                throw AppOptionsError{
                    QStringLiteral("--user vuole il numero di un utente: '%1'").arg(v)};
        } else if (a == QLatin1String("--date")) {
            const QString v = value();
            o.workingDate = QDate::fromString(v, QStringLiteral("dd/MM/yyyy"));
            // Text that does not match the day/month/year format, or names an impossible day such
            // as 31/02/2026, gives an invalid date and is refused.
            if (!o.workingDate.isValid())
                throw AppOptionsError{
                    QStringLiteral("data non valida: '%1' (usare gg/mm/aaaa)").arg(v)};
        } else if (a == QLatin1String("--offscreen")) {
            o.offscreen = true;
        } else if (a == QLatin1String("--open")) {
            o.open << value();
        } else if (a == QLatin1String("--screenshot")) {
            o.screenshot = value();
        } else if (a == QLatin1String("--action")) {
            o.actions << value();
        } else if (a == QLatin1String("--answer")) {
            o.answers << value();
        } else if (a == QLatin1String("--size")) {
            const QString v = value();
            const QStringList parts = v.split(QLatin1Char('x'));
            bool okW = false;
            bool okH = false;
            // QStringList::value returns an empty string for a missing part, so toInt fails
            // instead of reading out of range. "1366x768" gives 1366 and 768, while "800" has one
            // part and is refused, as is anything smaller than 320x240.
            const int w = parts.value(0).toInt(&okW);
            const int h = parts.value(1).toInt(&okH);
            if (parts.size() != 2 || !okW || !okH || w < 320 || h < 240)
                throw AppOptionsError{
                    QStringLiteral("--size vuole larghezza x altezza: '%1' (es. 1366x768)").arg(v)};
            o.size = QSize(w, h);
        } else {
            throw AppOptionsError{QStringLiteral("argomento sconosciuto: %1").arg(a)};
        }
    }
    // These checks run after the loop, so the order of the arguments does not matter.
    if (!o.screenshot.isEmpty() && o.company.isEmpty())
        throw AppOptionsError{QStringLiteral("--screenshot vuole anche --company")};
    if (o.offscreen && o.company.isEmpty())
        throw AppOptionsError{QStringLiteral("--offscreen vuole anche --company")};
    return o;
}

} // namespace arv
