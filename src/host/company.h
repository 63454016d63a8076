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
    /// company, when the database is not empty (a company in it is attached, never created
    /// again) or when a SQLite file would live on a network folder.
    static Company create(const QString& folder, const QString& code, const QString& name,
                          const QString& database = {});
    /// Makes `folder` the folder of the company a database already holds (a lost company.ini,
    /// a server database reached from another machine): writes company.ini with the stored
    /// code and name and creates a key file only when there is none. The database is not
    /// changed. Throws UserError when the folder already holds a company or the database holds
    /// none.
    static Company attach(const QString& folder, const QString& database = {});
    /// Opens an existing company folder; `databaseOverride` (a URL) replaces the stored
    /// location. Throws UserError when the folder is no company, the SQLite file is missing or
    /// no database, or lives on a network folder. A SQLite file or folder nobody may write
    /// opens read-only.
    static Company open(const QString& folder, const QString& databaseOverride = {});
    /// Whether `folder` holds a company.
    static bool exists(const QString& folder);

    const QString& folder() const { return m_folder; }
    const QString& code() const { return m_code; }
    const QString& name() const { return m_name; }
    const DbLocation& location() const { return m_location; }
    /// Whether the company can only be read (SQLite file or its folder not writable).
    bool readOnly() const { return m_location.readOnly; }

    /// A path under the company folder ("VESK/DittaScript" -> "<folder>/VESK/DittaScript").
    QString path(const QString& relative) const;
    /// Where linked documents are kept.
    QString documentsFolder() const { return path(QStringLiteral("documenti")); }
    /// The key file that protects the configuration's secrets.
    QString secretKeyFile() const { return path(QStringLiteral(".arv/secret.key")); }

    /// Opens a connection to the company's database.
    std::unique_ptr<Db> connect() const { return Db::open(m_location); }
    /// Opens a connection after making sure the database holds this company; a database that
    /// holds none is refused before anything is written to it.
    std::unique_ptr<Db> connectChecked() const;

private:
    static QString settingsFile(const QString& folder);
    static Company prepare(const QString& folder, const QString& database);
    void makeFolders() const;
    void writeSettings() const;

    QString m_folder;
    QString m_code;
    QString m_name;
    DbLocation m_location;
};

} // namespace arv
