/*
 * Opens and drives one connection to a company database, either a SQLite file or a PostgreSQL
 * server. DbLocation::parse turns the user's text into a location and refuses URLs that carry a
 * password, or options that could smuggle in more libpq options. Db::open registers a uniquely
 * named QSqlDatabase and opens it; configure() then sets the session options and the lock wait. A
 * statement failing in exec calls markStatementFailed, which sets m_txFailed and, on SQLite,
 * m_txLost, so that commitTransaction rolls back instead of committing. Prepared statements are
 * cached in m_prepared, and failed ones wait in m_parked until rollback.
 */
#include "db.h"

#include "dberrors.h"
#include "error.h"
#include "sqlitesum.h"
#include "sqlquery.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <sqlite3.h>

#include <atomic>

namespace arv {

namespace {

// Gives each connection a distinct QSqlDatabase name: "arv-1", "arv-2" and so on. Being atomic, it
// never hands the same number to two threads opening at once.
std::atomic<int> g_connectionCounter{0};

// The server's own message is preferred; the driver's text is used only when the server gave none.
QString driverText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t;
}

QString testoPassword() {
    return QStringLiteral(
        "L'indirizzo del database non può contenere la password, che verrebbe mostrata e "
        "salvata in chiaro: indicarla nella variabile d'ambiente PGPASSWORD o nel file "
        "~/.pgpass");
}

/// Whether the URL text carries a password: "user:secret@" or a password option in the query.
/// Checked on the raw text too, so that a URL QUrl cannot parse is caught as well.
bool urlHoldsPassword(const QString& text, const QUrl& url) {
    if (!url.password().isEmpty())
        return true;
    static const QRegularExpression userInfo(QStringLiteral("^[a-z]+://[^/@?]*:[^/@?]*@"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Matches "?password=" or "&sslpassword=" anywhere in the text, in any case.
    static const QRegularExpression option(QStringLiteral("[?&](ssl)?password="),
                                           QRegularExpression::CaseInsensitiveOption);
    return userInfo.match(text).hasMatch() || option.match(text).hasMatch();
}

/// The connection of a SQLite database, or nullptr for another driver.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
    if (!db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // QPSQL exposes a handle of another type name, so only a SQLite connection passes this check.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

[[noreturn]] void throwFailure(const Dialect& dialect, const QSqlError& error,
                               const QString& sql) {
    // The detail is the driver text followed by the statement on one line, as in "no such table: X
    // [SELECT * FROM X]".
    const QString detail = driverText(error) + QStringLiteral(" [") + sql.simplified() +
                           QLatin1Char(']');
    if (dialect.isLockTimeout(error))
        throw LockTimeout(Db::lockTimeoutText(), detail, error.nativeErrorCode());
    const QString azione = azioneErroreDatabase(dialect, error);
    // When azioneErroreDatabase has a text for the user, the technical detail goes only to
    // LogTecnico and the DbError carries an empty detail.
    if (!azione.isEmpty()) {
        LogTecnico::scrivi(detail);
        throw DbError(azione, {}, error.nativeErrorCode());
    }
    throw DbError(QStringLiteral("Errore del database"), detail, error.nativeErrorCode());
}

} // namespace

QString Db::lockTimeoutText() {
    return QStringLiteral("Dati in uso da un altro utente: operazione non eseguita, riprovare "
                          "tra poco");
}

void Db::throwStatementError(const QSqlError& error, const QString& sql) const {
    throwFailure(m_dialect, error, sql);
}

DbLocation DbLocation::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw UserError(QStringLiteral("Database non indicato"));
    // The prefix test is case-sensitive. Any text without one of these two prefixes, including a
    // relative path, becomes a SQLite file path.
    if (!trimmed.startsWith(QLatin1String("postgresql://")) &&
        !trimmed.startsWith(QLatin1String("postgres://"))) {
        return sqlite(trimmed);
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    // The password check runs before anything else, so no later error can show the URL.
    if (urlHoldsPassword(trimmed, url)) {
        // The text is not repeated: it holds the password.
        throw UserError(testoPassword());
    }
    DbLocation loc;
    loc.kind = Dialect::Kind::Postgres;
    loc.host = url.host();
    // Without a port in the URL, the PostgreSQL default 5432 is used.
    loc.port = url.port(5432);
    loc.user = url.userName();
    // The path "/ditta" gives "ditta". "/" gives an empty name and "/a/b" contains a slash, and
    // both are refused below.
    loc.databaseName = url.path().mid(1);
    // The error message shows display(), which is rebuilt from the parsed parts and therefore
    // never contains a password.
    if (!url.isValid() || loc.databaseName.isEmpty() || loc.databaseName.contains(QLatin1Char('/')))
        throw UserError(QStringLiteral("Indirizzo del database non valido: %1").arg(loc.display()));
    if (loc.host.isEmpty())
        loc.host = QStringLiteral("localhost");
    const QUrlQuery query(url);
    QStringList options;
    // The driver reads the options as "key=value" pairs separated by blanks: a name or a
    // value that is not one plain word would add options of its own (a password, too).
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z_]+$"));
    // Values are fully decoded first, so an encoded space or quote is caught by the check on the
    // decoded value.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0 ||
            key.compare(QLatin1String("sslpassword"), Qt::CaseInsensitive) == 0)
            throw UserError(testoPassword());
        // The pattern allows letters and underscores, so "connect_timeout" passes.
        if (!nome.match(key).hasMatch())
            throw UserError(QStringLiteral("Opzione non valida nell'indirizzo del database: il "
                                           "nome di un'opzione è fatto di sole lettere"));
        for (const QChar c : value)
            if (c.isSpace() || c == QLatin1Char('=') || c == QLatin1Char(';') ||
                c == QLatin1Char('\'') || c == QLatin1Char('\\'))
                throw UserError(QStringLiteral("Opzione \"%1\" non valida nell'indirizzo del "
                                               "database: il valore non può contenere spazi, "
                                               "\"=\", \";\", apici o barre inverse")
                                    .arg(key));
        // An empty value passes the checks: "?sslmode=" gives "sslmode=".
        options << key + QLatin1Char('=') + value;
    }
    // "?sslmode=require&connect_timeout=5" becomes "sslmode=require;connect_timeout=5", the form
    // that Db::open appends to the driver's connect options.
    loc.options = options.join(QLatin1Char(';'));
    return loc;
}

DbLocation DbLocation::sqlite(const QString& file) {
    DbLocation loc;
    loc.kind = Dialect::Kind::Sqlite;
    loc.sqliteFile = file;
    return loc;
}

// The URL is rebuilt from the fields, and a password is never set on it. The options are split
// back on ';' and each pair on its first '='. This round trip holds because parse refuses ';' and
// '=' inside values.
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
    // Everything else, including password, options and readOnly, is copied unchanged.
    DbLocation loc = *this;
    loc.databaseName = name;
    return loc;
}

Db::Db(const DbLocation& location, const QString& name)
    : m_location(location), m_dialect(location.kind), m_name(name) {}

std::unique_ptr<Db> Db::open(const DbLocation& location) {
    const QString name = QStringLiteral("arv-%1").arg(++g_connectionCounter);
    // db is built before the QSqlDatabase is registered. If any later step throws, the unique_ptr
    // runs ~Db, which removes the registered name. q is declared after db, so it is destroyed
    // first and holds no copy by then.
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
        // Only a password set by the program is passed on; a password from a URL is refused in
        // parse.
        if (!location.password.isEmpty())
            q.setPassword(location.password);
        // Keepalives notice a dead server or a broken network instead of waiting forever;
        // the URL's own options come after, so they win.
        QString options = QStringLiteral("application_name=arv;connect_timeout=15;keepalives=1;"
                                         "keepalives_idle=30;keepalives_interval=10;"
                                         "keepalives_count=3");
        // The URL's options are appended after the defaults:
        // "...;keepalives_count=3;connect_timeout=5".
        if (!location.options.isEmpty())
            options += QLatin1Char(';') + location.options;
        q.setConnectOptions(options);
    }
    // isValid() is false when the Qt driver for the dialect cannot be loaded, and the message then
    // names the dialect.
    if (!q.isValid()) {
        throw DbError(QStringLiteral("Driver del database non disponibile"),
                      db->m_dialect.name());
    }
    if (!q.open()) {
        QString detail = driverText(q.lastError());
        // Any echo of the password in the driver's message is masked before it goes into the
        // DbError.
        if (!location.password.isEmpty())
            detail.replace(location.password, QStringLiteral("***"));
        throw DbError(QStringLiteral("Impossibile aprire il database %1").arg(location.display()),
                      detail);
    }
    // A failure in configure() throws, and the unique_ptr still tears the connection down.
    db->configure();
    return db;
}

void Db::configure() {
    if (m_dialect.isSqlite()) {
        // WAL is set only on a connection that may write; a read-only open leaves the journal mode
        // as it is.
        if (!m_location.readOnly)
            exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        sqlite3* h = sqliteHandle(handle());
        // A SQLite connection is refused unless the functions from sqlitesum install on its native
        // handle.
        if (!h || installExactSqliteSums(h) != SQLITE_OK)
            throw DbError(QStringLiteral("Impossibile preparare il database"), m_location.display());
    } else {
        exec(QStringLiteral("SET client_min_messages TO WARNING"));
        exec(QStringLiteral("SET datestyle TO ISO, YMD"));
        // The server probes an idle client too: when a client machine dies or its network
        // drops, its session ends within about a minute and its reservations are freed.
        exec(QStringLiteral("SET tcp_keepalives_idle = 30"));
        exec(QStringLiteral("SET tcp_keepalives_interval = 10"));
        exec(QStringLiteral("SET tcp_keepalives_count = 3"));
    }
    setLockWait(kDefaultLockWaitMs);
}

void Db::setLockWait(int milliseconds) {
    // Negative values are clamped, so -5 becomes 0; the number is written into the statement as an
    // integer.
    const int ms = qMax(0, milliseconds);
    if (m_dialect.isSqlite())
        exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
    else
        exec(QStringLiteral("SET lock_timeout = %1").arg(ms));
}

SqlQuery& Db::prepared(const QString& sql) {
    // The cache is keyed by the exact SQL text, so two spellings of one statement get two entries.
    auto it = m_prepared.find(sql);
    // A missing entry or one whose preparation was lost gets a fresh SqlQuery. insert replaces the
    // old shared_ptr under the same key.
    if (it == m_prepared.end() || it.value()->lostPreparation())
        it = m_prepared.insert(sql, std::make_shared<SqlQuery>(*this, sql));
    else
        it.value()->finish(); // a reader that stopped early must not hold SQLite's read lock
    // The returned reference is owned by m_prepared and lives until that entry is replaced or ~Db
    // clears the cache.
    return *it.value();
}

Db::~Db() {
    // An open transaction is rolled back first, while the connection can still run statements.
    if (m_txOpen)
        rollbackTransaction();
    // Prepared and parked statements belong to this connection, so they are freed before it is
    // closed.
    m_prepared.clear();
    m_parked.clear();
    {
        // q lives in an inner scope so that no QSqlDatabase copy of the connection remains when
        // removeDatabase runs.
        QSqlDatabase q = QSqlDatabase::database(m_name, false);
        if (q.isOpen())
            q.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<Db> Db::openAnother() const {
    // The new connection uses the same location, including readOnly and any program-set password.
    return open(m_location);
}

QSqlDatabase Db::handle() const {
    // false means a connection that was closed is returned as it is, not reopened.
    return QSqlDatabase::database(m_name, false);
}

void Db::exec(const QString& sql) {
    // After SQLite has dropped the transaction, nothing may run, or it would run outside the
    // transaction.
    checkTransactionUsable();
    QSqlQuery q(handle());
    if (!q.exec(sql)) {
        // The failure is recorded before the throw, so a later commitTransaction refuses the
        // transaction even if the caller catches the exception.
        markStatementFailed();
        throwStatementError(q.lastError(), sql);
    }
}

void Db::markStatementFailed() {
    // Outside a transaction nothing is recorded; a failing autocommit statement has already ended.
    if (!m_txOpen)
        return;
    m_txFailed = true;
    // SQLite undoes the whole transaction by itself on some errors (disk full, I/O error, out
    // of memory) and goes back to autocommit: what follows would be saved one statement at a
    // time.
    if (m_dialect.isSqlite()) {
        sqlite3* h = sqliteHandle(handle());
        // A non-zero autocommit while m_txOpen is set means SQLite has no transaction left, even
        // though this object still thinks one is open.
        if (h && sqlite3_get_autocommit(h) != 0)
            m_txLost = true;
    }
}

void Db::checkTransactionUsable() const {
    if (m_txLost) {
        throw DbError(QStringLiteral("Transazione annullata dal database dopo un errore di "
                                     "scrittura (disco pieno?): nessuna modifica è stata "
                                     "salvata"),
                      {});
    }
}

bool Db::tableExists(const QString& table) {
    SqlQuery q(*this, m_dialect.tableExistsQuery());
    q.bind(QStringLiteral(":name"), table).exec();
    // The statement binds the name as a value, so any text can be tested.
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

bool Db::columnExists(const QString& table, const QString& column) {
    SqlQuery q(*this, m_dialect.columnExistsQuery());
    q.bind(QStringLiteral(":table"), table).bind(QStringLiteral(":column"), column).exec();
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

void Db::beginTransaction() {
    // One transaction per connection: a second begin throws instead of nesting. Savepoints cover
    // nesting.
    if (m_txOpen)
        throw DbError(QStringLiteral("Transazione già aperta su questa connessione"), {});
    if (m_dialect.isSqlite()) {
        // IMMEDIATE takes the write lock now: a deferred transaction that reads first and
        // writes later can fail with "database is locked" when another writer got there.
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    } else if (!handle().transaction()) {
        // The flags change only after BEGIN succeeds, so a failed begin leaves the state as it
        // was.
        throw DbError(QStringLiteral("Impossibile iniziare la transazione"),
                      driverText(handle().lastError()));
    }
    m_txOpen = true;
    m_txFailed = false;
    m_txLost = false;
}

void Db::commitTransaction() {
    if (!m_txOpen)
        throw DbError(QStringLiteral("Nessuna transazione aperta"), {});
    // The order matters. A lost transaction is reported first, then a failed statement; only a
    // clean transaction reaches COMMIT. Every path that throws rolls back first, so m_txOpen is
    // always false afterwards.
    if (m_txLost) {
        rollbackTransaction();
        throw DbError(QStringLiteral("Salvataggio non riuscito: il database ha annullato la "
                                     "transazione dopo un errore di scrittura (disco pieno?); "
                                     "nessuna modifica è stata salvata"),
                      {});
    }
    if (m_txFailed) {
        rollbackTransaction();
        throw DbError(QStringLiteral("Transazione annullata: un'istruzione non è riuscita"), {});
    }
    bool ok = true;
    QSqlError errore;
    if (m_dialect.isSqlite()) {
        // COMMIT runs on a raw QSqlQuery instead of exec(), so its failure is not recorded by
        // markStatementFailed but classified here.
        QSqlQuery q(handle());
        ok = q.exec(QStringLiteral("COMMIT"));
        if (!ok)
            errore = q.lastError();
    } else {
        ok = handle().commit();
        if (!ok)
            errore = handle().lastError();
    }
    if (!ok) {
        // After a failed commit, the transaction is rolled back before the error is classified
        // like a failing statement: either the user action text with the detail logged, or a
        // generic message with the driver's text.
        rollbackTransaction();
        const QString azione = azioneErroreDatabase(m_dialect, errore);
        if (!azione.isEmpty()) {
            LogTecnico::scrivi(driverText(errore) + QStringLiteral(" [COMMIT]"));
            throw DbError(azione, {}, errore.nativeErrorCode());
        }
        throw DbError(QStringLiteral("Salvataggio non riuscito"), driverText(errore));
    }
    // m_txOpen is cleared only after a successful commit; the failure paths clear it through
    // rollbackTransaction.
    m_txOpen = false;
}

// Results are ignored, so the function can run from destructors and error paths without throwing.
void Db::rollbackTransaction() noexcept {
    if (!m_txOpen)
        return;
    if (m_dialect.isSqlite()) {
        // A lost transaction has nothing left to roll back.
        if (!m_txLost) {
            // The transaction was opened with BEGIN IMMEDIATE through exec, so on SQLite it is
            // closed with a plain ROLLBACK statement as well.
            QSqlQuery q(handle());
            q.exec(QStringLiteral("ROLLBACK"));
        }
    } else {
        handle().rollback();
    }
    m_txOpen = false;
    m_txFailed = false;
    m_txLost = false;
    // Parked statements are freed only now, once the transaction accepts commands again.
    releaseParkedStatements();
}

void Db::parkFailedStatement(QSqlQuery&& query) {
    m_parked.push_back(std::move(query));
}

} // namespace arv
