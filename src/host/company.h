#pragma once

#include "platform/db.h"

#include <QDir>
#include <QString>

namespace arv {

/// A company: its folder (documents, upgrade scripts, models and settings live under it) and its
/// database (a SQLite file in the folder, or a PostgreSQL database named in the folder's
/// company.ini without its password).
class Company {
public:
    /// Creates the folder, the database and the host's tables. `database` empty means a SQLite
    /// file "company.db" in the folder. Throws UserError when the folder already holds a
    /// company.
    static Company create(const QString& folder, const QString& code, const QString& name,
                          const QString& database = {});
    /// Opens an existing company folder; `databaseOverride` (a URL) replaces the stored
    /// location. Throws UserError when the folder is no company.
    static Company open(const QString& folder, const QString& databaseOverride = {});
    /// Whether `folder` holds a company.
    static bool exists(const QString& folder);

    const QString& folder() const { return m_folder; }
    const QString& code() const { return m_code; }
    const QString& name() const { return m_name; }
    const DbLocation& location() const { return m_location; }

    /// A path under the company folder ("VESK/DittaScript" -> "<folder>/VESK/DittaScript").
    QString path(const QString& relative) const;
    /// Where linked documents are kept.
    QString documentsFolder() const { return path(QStringLiteral("documenti")); }
    /// The key file that protects the configuration's secrets.
    QString secretKeyFile() const { return path(QStringLiteral(".arv/secret.key")); }

    /// Opens a connection to the company's database.
    std::unique_ptr<Db> connect() const { return Db::open(m_location); }

private:
    static QString settingsFile(const QString& folder);

    QString m_folder;
    QString m_code;
    QString m_name;
    DbLocation m_location;
};

} // namespace arv
