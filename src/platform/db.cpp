#include "db.h"

#include "error.h"
#include "sqlquery.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>

namespace arv {

namespace {

std::atomic<int> g_connectionCounter{0};

QString driverText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t;
}

} // namespace

DbLocation DbLocation::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw UserError(QStringLiteral("Database non indicato"));
    if (!trimmed.startsWith(QLatin1String("postgresql://")) &&
        !trimmed.startsWith(QLatin1String("postgres://"))) {
        return sqlite(trimmed);
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    DbLocation loc;
    loc.kind = Dialect::Kind::Postgres;
    loc.host = url.host();
    loc.port = url.port(5432);
    loc.user = url.userName();
    loc.password = url.password();
    loc.databaseName = url.path().mid(1);
    if (!url.isValid() || loc.databaseName.isEmpty() || loc.databaseName.contains(QLatin1Char('/')))
        throw UserError(QStringLiteral("Indirizzo del database non valido: %1").arg(loc.display()));
    if (loc.host.isEmpty())
        loc.host = QStringLiteral("localhost");
    const QUrlQuery query(url);
    QStringList options;
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        options << key + QLatin1Char('=') + value;
    loc.options = options.join(QLatin1Char(';'));
    return loc;
}

DbLocation DbLocation::sqlite(const QString& file) {
    DbLocation loc;
    loc.kind = Dialect::Kind::Sqlite;
    loc.sqliteFile = file;
    return loc;
}

QString DbLocation::display() const {
    if (kind == Dialect::Kind::Sqlite)
        return sqliteFile;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(host);
    url.setPort(port);
    url.setUserName(user);
    url.setPath(QLatin1Char('/') + databaseName);
    if (!options.isEmpty()) {
        QUrlQuery q;
        for (const QString& pair : options.split(QLatin1Char(';')))
            q.addQueryItem(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        url.setQuery(q);
    }
    return url.toString();
}

DbLocation DbLocation::withDatabase(const QString& name) const {
    DbLocation loc = *this;
    loc.databaseName = name;
    return loc;
}

Db::Db(const DbLocation& location, const QString& name)
    : m_location(location), m_dialect(location.kind), m_name(name) {}

std::unique_ptr<Db> Db::open(const DbLocation& location) {
    const QString name = QStringLiteral("arv-%1").arg(++g_connectionCounter);
    std::unique_ptr<Db> db(new Db(location, name));
    QSqlDatabase q;
    if (location.kind == Dialect::Kind::Sqlite) {
        q = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        q.setDatabaseName(location.sqliteFile);
        // Writers wait for each other instead of failing at once.
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000");
        if (location.readOnly) {
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
            // WAL needs its shared-memory file beside the database; where nobody can create it
            // nobody can write either, so the file is read as it is.
            const QString folder = QFileInfo(location.sqliteFile).absolutePath();
            if (!QFileInfo(folder).isWritable()) {
                options += QStringLiteral(";QSQLITE_OPEN_URI");
                QUrl uri = QUrl::fromLocalFile(QFileInfo(location.sqliteFile).absoluteFilePath());
                uri.setQuery(QStringLiteral("immutable=1"));
                q.setDatabaseName(uri.toString(QUrl::FullyEncoded));
            }
        }
        q.setConnectOptions(options);
    } else {
        q = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        q.setHostName(location.host);
        q.setPort(location.port);
        q.setDatabaseName(location.databaseName);
        q.setUserName(location.user);
        if (!location.password.isEmpty())
            q.setPassword(location.password);
        QString options = QStringLiteral("application_name=arv");
        if (!location.options.isEmpty())
            options += QLatin1Char(';') + location.options;
        q.setConnectOptions(options);
    }
    if (!q.isValid()) {
        throw DbError(QStringLiteral("Driver del database non disponibile"),
                      db->m_dialect.name());
    }
    if (!q.open()) {
        QString detail = driverText(q.lastError());
        if (!location.password.isEmpty())
            detail.replace(location.password, QStringLiteral("***"));
        throw DbError(QStringLiteral("Impossibile aprire il database %1").arg(location.display()),
                      detail);
    }
    db->configure();
    return db;
}

void Db::configure() {
    if (m_dialect.isSqlite()) {
        if (!m_location.readOnly)
            exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    } else {
        exec(QStringLiteral("SET client_min_messages TO WARNING"));
        exec(QStringLiteral("SET datestyle TO ISO, YMD"));
    }
}

Db::~Db() {
    if (m_txOpen)
        rollbackTransaction();
    m_parked.clear();
    {
        QSqlDatabase q = QSqlDatabase::database(m_name, false);
        if (q.isOpen())
            q.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<Db> Db::openAnother() const {
    return open(m_location);
}

QSqlDatabase Db::handle() const {
    return QSqlDatabase::database(m_name, false);
}

void Db::exec(const QString& sql) {
    QSqlQuery q(handle());
    if (!q.exec(sql)) {
        markStatementFailed();
        throw DbError(QStringLiteral("Errore del database"),
                      driverText(q.lastError()) + QStringLiteral(" [") + sql.simplified() +
                          QLatin1Char(']'),
                      q.lastError().nativeErrorCode());
    }
}

bool Db::tableExists(const QString& table) {
    SqlQuery q(*this, m_dialect.tableExistsQuery());
    q.bind(QStringLiteral(":name"), table).exec();
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

bool Db::columnExists(const QString& table, const QString& column) {
    SqlQuery q(*this, m_dialect.columnExistsQuery());
    q.bind(QStringLiteral(":table"), table).bind(QStringLiteral(":column"), column).exec();
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

void Db::beginTransaction() {
    if (m_txOpen)
        throw DbError(QStringLiteral("Transazione già aperta su questa connessione"), {});
    if (m_dialect.isSqlite()) {
        // IMMEDIATE takes the write lock now: a deferred transaction that reads first and
        // writes later can fail with "database is locked" when another writer got there.
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    } else if (!handle().transaction()) {
        throw DbError(QStringLiteral("Impossibile iniziare la transazione"),
                      driverText(handle().lastError()));
    }
    m_txOpen = true;
    m_txFailed = false;
}

void Db::commitTransaction() {
    if (!m_txOpen)
        throw DbError(QStringLiteral("Nessuna transazione aperta"), {});
    if (m_txFailed) {
        rollbackTransaction();
        throw DbError(QStringLiteral("Transazione annullata: un'istruzione non è riuscita"), {});
    }
    bool ok = true;
    QString detail;
    if (m_dialect.isSqlite()) {
        QSqlQuery q(handle());
        ok = q.exec(QStringLiteral("COMMIT"));
        if (!ok)
            detail = driverText(q.lastError());
    } else {
        ok = handle().commit();
        if (!ok)
            detail = driverText(handle().lastError());
    }
    if (!ok) {
        rollbackTransaction();
        throw DbError(QStringLiteral("Salvataggio non riuscito"), detail);
    }
    m_txOpen = false;
}

void Db::rollbackTransaction() noexcept {
    if (!m_txOpen)
        return;
    if (m_dialect.isSqlite()) {
        QSqlQuery q(handle());
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        handle().rollback();
    }
    m_txOpen = false;
    m_txFailed = false;
    releaseParkedStatements();
}

void Db::parkFailedStatement(QSqlQuery&& query) {
    m_parked.push_back(std::move(query));
}

} // namespace arv
