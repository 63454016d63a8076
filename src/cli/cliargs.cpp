/*
 * Splits the command line in one pass into plain words, value-less flags and named options with
 * values. A lone "--" makes every later argument a word. Options are kept in order with
 * duplicates, so option() can return the last value and options() can return all of them.
 */
#include "cliargs.h"

namespace arv::cli {

CliArgs::CliArgs(const QStringList& arguments, const QStringList& flags) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--")) {
            m_words += arguments.mid(i + 1);
            break;
        }
        if (!a.startsWith(QLatin1String("--")) || a.size() == 2) {
            m_words << a;
            continue;
        }
        QString name = a.mid(2);
        QString value;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        // A name with "=" is always a valued option, even when it is listed as a flag: "--help=x"
        // stores option help with value "x".
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        } else if (flags.contains(name)) {
            m_flags << name;
            continue;
        } else {
            if (i + 1 >= arguments.size())
                throw UsageError{QStringLiteral("manca il valore di --%1").arg(name)};
            value = arguments.at(++i);
        }
        m_options.append({name, value});
    }
}

// Scans the whole list so the last occurrence wins: "--user 2 --user 3" gives "3"; no occurrence
// gives an empty optional.
std::optional<QString> CliArgs::option(const QString& name) const {
    std::optional<QString> found;
    for (const auto& [n, v] : m_options)
        if (n == name)
            found = v;
    return found;
}

QString CliArgs::option(const QString& name, const QString& fallback) const {
    return option(name).value_or(fallback);
}

QStringList CliArgs::options(const QString& name) const {
    QStringList out;
    for (const auto& [n, v] : m_options)
        if (n == name)
            out << v;
    return out;
}

} // namespace arv::cli
