#include "company.h"

#include "platform/dberrors.h"

#include "fileguard.h"
#include "hostschema.h"
#include "secretbox.h"

#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QDateTime>
#include <QFile>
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

/// SQLite keeps its locks and WAL index in memory shared between the processes of one machine:
/// on a network folder two machines would both think they hold the lock.
void refuseNetworkFolder(const DbLocation& loc) {
    if (loc.kind != Dialect::Kind::Sqlite)
        return;
    const QString fs = networkFileSystemOf(loc.sqliteFile);
    if (fs.isEmpty())
        return;
    throw UserError(QStringLiteral("Il database %1 è su una cartella di rete (%2): una ditta "
                                   "SQLite si usa da un solo computer, su un suo disco. Per "
                                   "lavorare da più postazioni usare PostgreSQL "
                                   "(--db postgresql://utente@server/ditta)")
                        .arg(loc.sqliteFile, fs));
}

/// A file that is no SQLite database (empty, another kind) is refused before SQLite would
/// make it one.
void checkSqliteHeader(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Database della ditta non leggibile: %1").arg(file));
    if (f.read(16) != QByteArray("SQLite format 3\0", 16)) {
        throw UserError(QStringLiteral("Il file %1 non è il database di una ditta%2")
                            .arg(file, f.size() == 0 ? QStringLiteral(" (è vuoto)") : QString()));
    }
}

/// Whether the program may write `path`: a file or folder without any write permission is
/// read-only on purpose, even for root, who could write it anyway.
bool writable(const QString& path) {
    const QFileInfo info(path);
    const auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isWritable() && (info.permissions() & anyWrite);
}

/// A connection that can only look: SQLite read-only (no journal mode change on a file that
/// may be another program's), PostgreSQL as usual. Null for a SQLite file not there yet.
std::unique_ptr<Db> openForCheck(const DbLocation& loc) {
    if (loc.kind == Dialect::Kind::Sqlite) {
        if (!QFileInfo::exists(loc.sqliteFile))
            return nullptr;
        // A process killed while writing (an interrupted init) leaves a hot journal, which only
        // a writer can roll back: a read-only look would fail with "attempt to write a readonly
        // database". A writer's first read rolls it back, and the check goes on.
        const QFileInfo journal(loc.sqliteFile + QStringLiteral("-journal"));
        if (!loc.readOnly && journal.exists() && journal.size() > 0)
            return Db::open(loc);
        DbLocation readOnly = loc;
        readOnly.readOnly = true;
        return Db::open(readOnly);
    }
    return Db::open(loc);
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

Company Company::prepare(const QString& folder, const QString& database) {
    Company c;
    c.m_folder = QDir(folder).absolutePath();
    c.m_location = database.trimmed().isEmpty()
                       ? DbLocation::sqlite(QDir(c.m_folder).filePath(kSqliteFile))
                       : DbLocation::parse(database);
    refuseNetworkFolder(c.m_location);
    return c;
}

void Company::makeFolders() const {
    for (const QString& sub : {QStringLiteral("documenti"), QStringLiteral("modelli"),
                               QStringLiteral("VESK/DittaScript"), QStringLiteral(".arv")})
        makeFolder(path(sub));
}

void Company::writeSettings() const {
    QSettings ini(settingsFile(m_folder), QSettings::IniFormat);
    ini.setValue(QStringLiteral("company/code"), m_code);
    ini.setValue(QStringLiteral("company/name"), m_name);
    if (m_location.kind == Dialect::Kind::Postgres)
        ini.setValue(QStringLiteral("company/database"), m_location.display());
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw UserError(QStringLiteral("Impossibile scrivere %1").arg(settingsFile(m_folder)));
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
    Company c = prepare(folder, database);
    c.m_code = code;
    c.m_name = name.trimmed().isEmpty() ? code : name.trimmed();
    if (c.m_location.kind == Dialect::Kind::Postgres)
        ensurePostgresDatabase(c.m_location);
    // Checked before anything is written: a database with data is never made a new company,
    // and the key of a company already in it is never replaced.
    if (auto probe = openForCheck(c.m_location); probe && !HostSchema::isEmpty(*probe)) {
        const QString where = c.m_location.display();
        if (HostSchema::holdsCompany(*probe)) {
            throw UserError(QStringLiteral("Il database %1 contiene già una ditta: per usarla da "
                                           "questa cartella collegarla con 'vesk --company %2 "
                                           "--db %1 init --attach'")
                                .arg(where, folder));
        }
        throw UserError(QStringLiteral("Il database %1 non è vuoto: una nuova ditta si crea "
                                       "solo in un database vuoto")
                            .arg(where));
    }
    makeFolder(c.m_folder);
    c.makeFolders();
    LogTecnico::imposta(c.path(QStringLiteral(".arv/arv.log")));
    SecretBox::createKeyFile(c.secretKeyFile());

    auto db = c.connect();
    {
        // One transaction: a database holds the host's tables only together with its company.
        WriteTx tx(*db);
        HostSchema::upgrade(*db);
        SqlQuery ins(*db, QStringLiteral("INSERT INTO HostDitta (IdDitta, RagioneSociale, "
                                         "DataCreazione) VALUES (:id, :rs, :data)"));
        ins.bind(QStringLiteral(":id"), c.m_code)
            .bind(QStringLiteral(":rs"), c.m_name)
            .bind(QStringLiteral(":data"), QDateTime::currentDateTime())
            .exec();
        SqlQuery admin(*db, QStringLiteral("INSERT INTO Utenti (IdUtente, DsUtente) "
                                           "VALUES (1, :ds)"));
        admin.bind(QStringLiteral(":ds"), QStringLiteral("Amministratore")).exec();
        tx.commit();
    }
    // Written last: a folder with company.ini is a company that is ready to open.
    c.writeSettings();
    return c;
}

Company Company::attach(const QString& folder, const QString& database) {
    if (exists(folder))
        throw UserError(QStringLiteral("La cartella %1 contiene già una ditta").arg(folder));
    Company c = prepare(folder, database);
    if (c.m_location.kind == Dialect::Kind::Sqlite) {
        if (!QFileInfo::exists(c.m_location.sqliteFile)) {
            throw UserError(QStringLiteral("Database della ditta mancante: %1")
                                .arg(c.m_location.sqliteFile));
        }
        checkSqliteHeader(c.m_location.sqliteFile);
    }
    {
        auto probe = openForCheck(c.m_location);
        if (!HostSchema::holdsCompany(*probe)) {
            throw UserError(QStringLiteral("Il database %1 non contiene una ditta da collegare")
                                .arg(c.m_location.display()));
        }
        SqlQuery q(*probe, QStringLiteral("SELECT IdDitta, RagioneSociale FROM HostDitta "
                                          "ORDER BY IdDitta"));
        q.exec().next();
        c.m_code = q.text(QStringLiteral("IdDitta"));
        c.m_name = q.text(QStringLiteral("RagioneSociale"));
    }
    makeFolder(c.m_folder);
    c.makeFolders();
    // A key already there is the one the stored secrets were protected with: it is kept.
    SecretBox::createKeyFile(c.secretKeyFile());
    c.writeSettings();
    return c;
}

Company Company::open(const QString& folder, const QString& databaseOverride) {
    if (!exists(folder)) {
        throw UserError(QStringLiteral("La cartella %1 non contiene una ditta "
                                       "(creala con 'vesk --company %1 init')")
                            .arg(folder));
    }
    QSettings ini(settingsFile(folder), QSettings::IniFormat);
    const QString stored = ini.value(QStringLiteral("company/database")).toString();
    Company c = prepare(folder, !databaseOverride.trimmed().isEmpty() ? databaseOverride : stored);
    c.m_code = ini.value(QStringLiteral("company/code")).toString();
    c.m_name = ini.value(QStringLiteral("company/name")).toString();
    if (c.m_location.kind == Dialect::Kind::Sqlite) {
        if (!QFileInfo::exists(c.m_location.sqliteFile)) {
            throw UserError(QStringLiteral("Database della ditta mancante: %1")
                                .arg(c.m_location.sqliteFile));
        }
        checkSqliteHeader(c.m_location.sqliteFile);
        c.m_location.readOnly =
            !writable(c.m_location.sqliteFile) ||
            !writable(QFileInfo(c.m_location.sqliteFile).absolutePath());
    }
    return c;
}

std::unique_ptr<Db> Company::connectChecked() const {
    // The drivers' texts of failures told to the user in plain words go to the company's log.
    if (QFileInfo(path(QStringLiteral(".arv"))).isDir())
        LogTecnico::imposta(path(QStringLiteral(".arv/arv.log")));
    auto probe = openForCheck(m_location);
    if (!probe || !HostSchema::holdsCompany(*probe)) {
        throw UserError(QStringLiteral("Il database %1 non contiene una ditta e non è stato "
                                       "modificato (una nuova ditta si crea con 'vesk "
                                       "--company DIR init')")
                            .arg(m_location.display()));
    }
    // The probe is the connection itself where it is not the read-only look of a writer.
    if (m_location.kind == Dialect::Kind::Postgres || m_location.readOnly)
        return probe;
    probe.reset();
    return connect();
}

} // namespace arv
