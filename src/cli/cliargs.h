#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace arv::cli {

/// The command line: global options, the command words and the command's options.
/// Options are "--name value" or "--name=value"; flags listed in `flags` take no value.
class CliArgs {
public:
    /// Throws UsageError for an option without its value.
    CliArgs(const QStringList& arguments, const QStringList& flags);

    std::optional<QString> option(const QString& name) const;
    QString option(const QString& name, const QString& fallback) const;
    /// Every value of a repeatable option, in order ("--set A=1 --set B=2").
    QStringList options(const QString& name) const;
    bool flag(const QString& name) const { return m_flags.contains(name); }
    const QStringList& words() const { return m_words; }
    /// Word `i`, or an empty text.
    QString word(int i) const { return i < m_words.size() ? m_words.at(i) : QString(); }

private:
    QList<QPair<QString, QString>> m_options;
    QStringList m_flags;
    QStringList m_words;
};

/// Wrong use of the command line (exit code 2).
struct UsageError {
    QString text;
};

} // namespace arv::cli
