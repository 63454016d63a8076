#pragma once

#include <QList>
#include <QString>

namespace arv {

/// The type of a configuration value, as the module converts it when reading.
enum class ConfigKeyType { Text, Integer, Flag, Decimal, Folder };

/// A configuration key a module reads: where it is, its type and what it is about.
struct ConfigKeyInfo {
    QString module;
    QString section;
    QString key;
    ConfigKeyType type = ConfigKeyType::Text;
    QString caption; ///< what the key is about (the part of the module it sets)
};

/// The keys the modules read, registered at start-up by each module from the list it reads its
/// configuration with; the configuration editor and `vesk config` check values against them.
class ConfigKeyRegistry {
public:
    static ConfigKeyRegistry& instance();
    /// Registers (or replaces) the keys of one module.
    void registerModule(const QString& module, const QList<ConfigKeyInfo>& keys);
    const QList<ConfigKeyInfo>& keys() const { return m_keys; }
    /// A key by module, section and key, in any case; nullptr when no module reads it.
    const ConfigKeyInfo* find(const QString& module, const QString& section,
                              const QString& key) const;

private:
    QList<ConfigKeyInfo> m_keys;
};

/// The type as the editor shows it ("Numero intero").
QString configKeyTypeName(ConfigKeyType type);
/// Why a value does not fit a known key's type (empty when it fits, or the key is unknown). An
/// empty value always fits: the module takes its default.
QString configValueProblem(const QString& module, const QString& section, const QString& key,
                           const QString& value);
/// Throws UserError with configValueProblem's text when the value does not fit.
void checkConfigValue(const QString& module, const QString& section, const QString& key,
                      const QString& value);

} // namespace arv
