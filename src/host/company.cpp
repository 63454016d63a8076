#include "company.h"

#include "hostschema.h"
#include "secretbox.h"

#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace arv {

namespace {

const QString kSqliteFile = QStringLiteral("company.db");

void makeFolder(const QString& path) {
    if (!QDir().mkpath(path))
        throw UserError(QStringLiteral("Impossibile creare la cartella %1").arg(path));
}

/// A PostgreSQL database that does not exist yet is created through the server's maintenance
/// database. The name is checked to be a plain identifier before it reaches the statement.
void ensurePostgresDatabase(const DbLocation& loc) {
    try {
        Db::open(loc);
        return;
    } catch (const DbError&) {
        // Missing or unreachable: try to create it, which reports the real cause if it fails.
    }
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!plain.match(loc.databaseName).hasMatch()) {
        throw UserError(QStringLiteral("Nome del database non valido: %1").arg(loc.databaseName));
    }
    auto admin = Db::open(loc.withDatabase(QStringLiteral("postgres")));
    admin->exec(QStringLiteral("CREATE DATABASE ") + loc.databaseName);
}

} // namespace

QString Company::settingsFile(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("company.ini"));
}

bool Company::exists(const QString& folder) {
    return QFileInfo::exists(settingsFile(folder));
}

QString Company::path(const QString& relative) const {
    return QDir(m_folder).filePath(relative);
}

Company Company::create(const QString& folder, const QString& code, const QString& name,
                        const QString& database) {
    static const QRegularExpression codeRe(QStringLiteral("^[A-Za-z0-9_-]{1,20}$"));
    if (!codeRe.match(code).hasMatch()) {
        throw UserError(QStringLiteral("Codice ditta non valido: usare da 1 a 20 lettere, cifre, "
                                       "'_' o '-'"));
    }
    if (exists(folder))
        throw UserError(QStringLiteral("La cartella %1 contiene già una ditta").arg(folder));
    makeFolder(folder);
    Company c;
    c.m_folder = QDir(folder).absolutePath();
    c.m_code = code;
    c.m_name = name.trimmed().isEmpty() ? code : name.trimmed();
    c.m_location = database.trimmed().isEmpty()
                       ? DbLocation::sqlite(QDir(c.m_folder).filePath(kSqliteFile))
                       : DbLocation::parse(database);
    for (const QString& sub : {QStringLiteral("documenti"), QStringLiteral("modelli"),
                               QStringLiteral("VESK/DittaScript"), QStringLiteral(".arv")})
        makeFolder(c.path(sub));
    SecretBox::createKeyFile(c.secretKeyFile());

    if (c.m_location.kind == Dialect::Kind::Postgres)
        ensurePostgresDatabase(c.m_location);
    auto db = c.connect();
    HostSchema::upgrade(*db);
    {
        WriteTx tx(*db);
        SqlQuery del(*db, QStringLiteral("DELETE FROM HostDitta"));
        del.exec();
        SqlQuery ins(*db, QStringLiteral("INSERT INTO HostDitta (IdDitta, RagioneSociale, "
                                         "DataCreazione) VALUES (:id, :rs, :data)"));
        ins.bind(QStringLiteral(":id"), c.m_code)
            .bind(QStringLiteral(":rs"), c.m_name)
            .bind(QStringLiteral(":data"), QDateTime::currentDateTime())
            .exec();
        SqlQuery user(*db, QStringLiteral("SELECT COUNT(*) AS n FROM Utenti"));
        user.exec().next();
        if (user.integer(QStringLiteral("n")) == 0) {
            SqlQuery admin(*db, QStringLiteral("INSERT INTO Utenti (IdUtente, DsUtente) "
                                               "VALUES (1, :ds)"));
            admin.bind(QStringLiteral(":ds"), QStringLiteral("Amministratore")).exec();
        }
        tx.commit();
    }

    // Written last: a folder with company.ini is a company that is ready to open.
    QSettings ini(settingsFile(c.m_folder), QSettings::IniFormat);
    ini.setValue(QStringLiteral("company/code"), c.m_code);
    ini.setValue(QStringLiteral("company/name"), c.m_name);
    if (c.m_location.kind == Dialect::Kind::Postgres)
        ini.setValue(QStringLiteral("company/database"), c.m_location.display());
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw UserError(QStringLiteral("Impossibile scrivere %1").arg(settingsFile(c.m_folder)));
    return c;
}

Company Company::open(const QString& folder, const QString& databaseOverride) {
    if (!exists(folder)) {
        throw UserError(QStringLiteral("La cartella %1 non contiene una ditta "
                                       "(creala con 'vesk --company %1 init')")
                            .arg(folder));
    }
    QSettings ini(settingsFile(folder), QSettings::IniFormat);
    Company c;
    c.m_folder = QDir(folder).absolutePath();
    c.m_code = ini.value(QStringLiteral("company/code")).toString();
    c.m_name = ini.value(QStringLiteral("company/name")).toString();
    const QString stored = ini.value(QStringLiteral("company/database")).toString();
    if (!databaseOverride.trimmed().isEmpty())
        c.m_location = DbLocation::parse(databaseOverride);
    else if (!stored.isEmpty())
        c.m_location = DbLocation::parse(stored);
    else
        c.m_location = DbLocation::sqlite(QDir(c.m_folder).filePath(kSqliteFile));
    if (c.m_location.kind == Dialect::Kind::Sqlite && !QFileInfo::exists(c.m_location.sqliteFile)) {
        throw UserError(QStringLiteral("Database della ditta mancante: %1")
                            .arg(c.m_location.sqliteFile));
    }
    return c;
}

} // namespace arv
