#pragma once

#include "secretbox.h"

#include "platform/db.h"

#include <QList>
#include <QString>

#include <optional>

namespace arv {

/// The host configuration store: text values by module, section and key (compared without
/// case, and unique without case). Secret values (passwords) are kept encrypted with the
/// company's key and are never shown in clear: listings and displays mask them; only read()
/// gives the plain text, to the code that needs it.
class ConfigStore {
public:
    enum class Secrecy { Auto, Secret, Plain };
    struct Entry {
        QString module;
        QString section;
        QString key;
        QString display; ///< the value, or the mask for a secret
        bool secret = false;
    };

    /// `box` may be null: secrets then cannot be written or read, and an Error says why
    /// (`keyProblem`, the reason the key could not be loaded, when given).
    ConfigStore(Db& db, const SecretBox* box, QString keyProblem = {});

    /// The stored value as text; empty when absent.
    QString read(const QString& module, const QString& section, const QString& key) const;
    std::optional<QString> find(const QString& module, const QString& section,
                                const QString& key) const;
    /// Stores a value. With Auto, a key whose name speaks of a password or secret is secret,
    /// and so is a key already stored as secret.
    void write(const QString& module, const QString& section, const QString& key,
               const QString& value, Secrecy secrecy = Secrecy::Auto);
    /// Removes a value; true when there was one.
    bool remove(const QString& module, const QString& section, const QString& key);
    /// Every entry of a module (all modules when empty), secrets masked, ordered.
    QList<Entry> list(const QString& module = {}) const;
    /// The value as it may be shown: the mask for a secret.
    QString display(const QString& module, const QString& section, const QString& key) const;
    bool isSecret(const QString& module, const QString& section, const QString& key) const;

    static bool looksSecret(const QString& key);
    static QString mask() { return QStringLiteral("********"); }

private:
    struct Row {
        QString module, section, key, value;
        bool secret = false;
    };
    std::optional<Row> fetch(const QString& module, const QString& section,
                             const QString& key) const;
    const SecretBox& box() const;

    Db& m_db;
    const SecretBox* m_box;
    QString m_keyProblem;
};

} // namespace arv
