/*
 * Holds one process-wide list of the configuration keys that modules declare, and checks text
 * values against a declared key's type. registerModule swaps a module's whole set; find matches
 * module, section and key without case. configValueProblem uses find to validate, and
 * checkConfigValue turns its text into a UserError. Keys nobody declared, and blank values, pass
 * unchecked.
 */
#include "configkeys.h"

#include "platform/decimal.h"
#include "platform/error.h"

namespace arv {

ConfigKeyRegistry& ConfigKeyRegistry::instance() {
    static ConfigKeyRegistry registry;
    return registry;
}

void ConfigKeyRegistry::registerModule(const QString& module, const QList<ConfigKeyInfo>& keys) {
    // Every key already held for the module, in any case, is dropped first, so registering again
    // replaces the set rather than adding duplicates.
    m_keys.removeIf([&](const ConfigKeyInfo& k) {
        return k.module.compare(module, Qt::CaseInsensitive) == 0;
    });
    m_keys += keys;
}

const ConfigKeyInfo* ConfigKeyRegistry::find(const QString& module, const QString& section,
                                             const QString& key) const {
    // Linear scan that returns the first match as a pointer into m_keys; a later registerModule
    // changes the list and may leave that pointer dangling.
    for (const ConfigKeyInfo& k : m_keys) {
        if (k.module.compare(module, Qt::CaseInsensitive) == 0 &&
            k.section.compare(section, Qt::CaseInsensitive) == 0 &&
            k.key.compare(key, Qt::CaseInsensitive) == 0)
            return &k;
    }
    return nullptr;
}

QString configKeyTypeName(ConfigKeyType type) {
    switch (type) {
    case ConfigKeyType::Text:
        return QStringLiteral("Testo");
    case ConfigKeyType::Integer:
        return QStringLiteral("Numero intero");
    case ConfigKeyType::Flag:
        return QStringLiteral("Sì/No (1 o 0)");
    case ConfigKeyType::Decimal:
        return QStringLiteral("Numero decimale");
    case ConfigKeyType::Folder:
        return QStringLiteral("Cartella");
    }
    return {};
}

QString configValueProblem(const QString& module, const QString& section, const QString& key,
                           const QString& value) {
    const ConfigKeyInfo* k = ConfigKeyRegistry::instance().find(module, section, key);
    const QString v = value.trimmed();
    if (!k || v.isEmpty())
        return {};
    bool ok = true;
    switch (k->type) {
    case ConfigKeyType::Integer:
        // Parsed after trimming: "12" passes, while "1.5" or a number beyond int range fails.
        v.toInt(&ok);
        break;
    case ConfigKeyType::Flag:
        // Only exactly "0" or "1" fits; "true" or "01" is refused.
        ok = v == QLatin1String("0") || v == QLatin1String("1");
        break;
    case ConfigKeyType::Decimal:
        // The value fits when either the plain or the Italian parser of Decimal accepts it.
        ok = Decimal::parse(v).has_value() || Decimal::parseItalian(v).has_value();
        break;
    case ConfigKeyType::Text:
    case ConfigKeyType::Folder:
        break;
    }
    if (ok)
        return {};
    // The message quotes the value untrimmed, as given, and names the key in its registered
    // spelling.
    return QStringLiteral("Valore non valido per %1/%2/%3: \"%4\" (atteso: %5)")
        .arg(k->module, k->section, k->key, value, configKeyTypeName(k->type));
}

void checkConfigValue(const QString& module, const QString& section, const QString& key,
                      const QString& value) {
    const QString problem = configValueProblem(module, section, key, value);
    if (!problem.isEmpty())
        throw UserError(problem);
}

} // namespace arv
