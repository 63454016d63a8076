/*
 * Tests how company folders and their databases are created, opened and attached, on SQLite and
 * PostgreSQL. Each check runs the operation through refusal(), which turns a thrown UserError into
 * its text. It then asserts both the message and that the refused database, file or key is
 * unchanged, byte for byte or table for table. ScratchDatabase supplies a second database beside
 * the fixture's company; its table list and, for SQLite, its raw bytes are the before and after
 * evidence. The parameterised CompanyOpenTest cases take their backend from GetParam(), while
 * CompanyFilesTest works on SQLite files directly, including a forked child killed mid-transaction
 * and a network file system simulated through an environment variable.
 */
#include "support/testcompany.h"

#include "host/fileguard.h"
#include "host/hostschema.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

using namespace arv;
using arv::test::Backend;
using arv::test::CompanyTest;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare equal.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    // On failure ASSERT_TRUE only returns from this void helper, so the calling test carries on.
    // Truncate makes an empty data argument leave an empty file rather than the old bytes.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Runs f and returns the text of a UserError it throws, or the marker "(accepted)" when it returns
// normally. Other exception types pass straight through to the test.
template <class F> QString refusal(F&& f) {
    try {
        f();
    } catch (const UserError& e) {
        return e.text();
    }
    return QStringLiteral("(accepted)");
}

/// A database besides the test company's: a SQLite file in `dir`, or a new PostgreSQL database
/// on the test server (dropped at the end).
class ScratchDatabase {
public:
    // For SQLite only the path is set, and nothing exists until open() is called. For PostgreSQL
    // the server comes from ARV_TEST_PG and a database named after the process id is created at
    // once; for example, pid 4321 gives arv_t_4321_altro.
    ScratchDatabase(Backend backend, const QString& dir) : m_backend(backend) {
        if (backend == Backend::Sqlite) {
            m_location = DbLocation::sqlite(dir + QStringLiteral("/altro.sqlite"));
            return;
        }
        m_server = DbLocation::parse(qEnvironmentVariable("ARV_TEST_PG"));
        m_location = m_server.withDatabase(
            QStringLiteral("arv_t_%1_altro").arg(QCoreApplication::applicationPid()));
        Db::open(m_server)->exec(QStringLiteral("CREATE DATABASE ") + m_location.databaseName);
    }
    // FORCE lets the drop go through even if connections are still open. A SQLite file is not
    // removed here.
    ~ScratchDatabase() {
        if (m_backend == Backend::Postgres) {
            Db::open(m_server)->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                                         .arg(m_location.databaseName));
        }
    }
    // The value the company calls take as their database argument: a bare file path for SQLite, or
    // the location's display string for PostgreSQL.
    QString argument() const {
        return m_backend == Backend::Sqlite ? m_location.sqliteFile : m_location.display();
    }
    /// Table names, lower-cased.
    QStringList tables() const {
        auto db = Db::open(m_location);
        // Lower-casing in SQL makes SQLite's Estranea and PostgreSQL's folded estranea compare the
        // same. ORDER BY keeps the list stable for equality checks.
        SqlQuery q(*db, db->dialect().isSqlite()
                            ? QStringLiteral("SELECT lower(name) AS t FROM sqlite_master "
                                             "WHERE type = 'table' ORDER BY 1")
                            : QStringLiteral("SELECT lower(table_name) AS t FROM "
                                             "information_schema.tables WHERE table_schema = "
                                             "current_schema() ORDER BY 1"));
        q.exec();
        QStringList out;
        while (q.next())
            out << q.text(QStringLiteral("t"));
        return out;
    }
    std::unique_ptr<Db> open() const { return Db::open(m_location); }

private:
    Backend m_backend;
    DbLocation m_server;
    DbLocation m_location;
};

class CompanyOpenTest : public CompanyTest {};

TEST_P(CompanyOpenTest, ADatabaseThatIsNoCompanyIsRefusedAndLeftAsItWas) {
    ScratchDatabase other(GetParam(), m_company->folder());
    other.open()->exec(QStringLiteral("CREATE TABLE Estranea (A INTEGER)"));
    // The bytes are read before the open, so any write by Host::open shows up even if it leaves
    // the tables alone. PostgreSQL has no file, so there only the table list is compared.
    const QByteArray before = GetParam() == Backend::Sqlite ? bytesOf(other.argument()) : QByteArray();
    const Company c = Company::open(m_company->folder(), other.argument());
    EXPECT_TRUE(refusal([&] { Host::open(c, 1); }).contains(QStringLiteral("non contiene una ditta")));
    EXPECT_EQ(other.tables(), QStringList{QStringLiteral("estranea")});
    if (GetParam() == Backend::Sqlite) {
        EXPECT_EQ(bytesOf(other.argument()), before);
    }

    // Nor does creating a company take a database that holds other data.
    QTemporaryDir dir;
    // The other database, which holds a foreign table, is given as the new company's target; its
    // one table must survive the refusal.
    EXPECT_TRUE(refusal([&] {
                    Company::create(dir.filePath(QStringLiteral("n")), QStringLiteral("N"), {},
                                    other.argument());
                }).contains(QStringLiteral("non è vuoto")));
    EXPECT_EQ(other.tables(), QStringList{QStringLiteral("estranea")});
}

TEST_P(CompanyOpenTest, InitNeverTakesOverACompanyAndAttachKeepsItsDataAndKey) {
    {
        // The inner block closes this host before the folder's files are changed. UserPassword is
        // stored as a secret, so reading it back later proves the kept key still decrypts data
        // written before.
        auto host = m_company->openHost();
        host->config().write(QStringLiteral("VESK"), QStringLiteral("06"),
                             QStringLiteral("UserPassword"), QStringLiteral("hunter2"));
    }
    const QString folder = m_company->folder();
    const QString key = m_company->company().secretKeyFile();
    const QByteArray keyBefore = bytesOf(key);
    // The folder lost its company.ini: a new company must not be made over the old one.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/company.ini")));
    const QString database = m_company->databaseArgument();
    // With company.ini gone but the database still holding a company, create must refuse and point
    // to init --attach. The key file must keep its bytes, and no company.ini may be written.
    EXPECT_TRUE(refusal([&] {
                    Company::create(folder, QStringLiteral("ALTRA"), QStringLiteral("Altra"), database);
                }).contains(QStringLiteral("init --attach")));
    EXPECT_EQ(bytesOf(key), keyBefore);
    EXPECT_FALSE(Company::exists(folder));

    // Attach takes the code and name back from the company already in the database, rather than
    // making new ones.
    const Company attached = Company::attach(folder, database);
    EXPECT_EQ(attached.code(), QStringLiteral("TEST"));
    EXPECT_EQ(attached.name(), QStringLiteral("Ditta di prova"));
    EXPECT_EQ(bytesOf(key), keyBefore);
    auto host = Host::open(Company::open(folder), 1);
    EXPECT_EQ(host->config().read(QStringLiteral("VESK"), QStringLiteral("06"),
                                  QStringLiteral("UserPassword")),
              QStringLiteral("hunter2"));
    // Exactly one HostDitta row, the attached company, must be present.
    SqlQuery q(host->db(), QStringLiteral("SELECT IdDitta FROM HostDitta"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("IdDitta")), QStringLiteral("TEST"));
    EXPECT_FALSE(q.next());

    // Attaching needs a company in the database, and a folder that is not one yet.
    EXPECT_TRUE(refusal([&] { Company::attach(folder, database); })
                    .contains(QStringLiteral("contiene già una ditta")));
    // A database holding only a foreign table, attached to a fresh path inside a temporary
    // directory, so the missing company is the only cause left for the refusal.
    ScratchDatabase noCompany(GetParam(), folder);
    noCompany.open()->exec(QStringLiteral("CREATE TABLE Estranea (A INTEGER)"));
    QTemporaryDir dir;
    EXPECT_TRUE(refusal([&] { Company::attach(dir.filePath(QStringLiteral("x")), noCompany.argument()); })
                    .contains(QStringLiteral("non contiene una ditta")));
}

TEST_P(CompanyOpenTest, ADamagedKeyFailsOnlyTheSecrets) {
    {
        auto host = m_company->openHost();
        // The plain setting is written while the key is still good. Each damaged form is then
        // tried in turn: an empty file, then text that is no key.
        host->config().write(QStringLiteral("VESK"), QStringLiteral("01"), QStringLiteral("NrGiorni"),
                             QStringLiteral("-90"));
    }
    for (const QByteArray& damaged : {QByteArray(), QByteArray("not a key\n")}) {
        writeBytes(m_company->company().secretKeyFile(), damaged);
        auto host = m_company->openHost();
        EXPECT_EQ(host->config().read(QStringLiteral("VESK"), QStringLiteral("01"),
                                      QStringLiteral("NrGiorni")),
                  QStringLiteral("-90"));
        // Reading the plain setting must still work, but writing a secret must throw. Any Error is
        // caught here, not only UserError, and its text must say the key is empty or damaged.
        try {
            host->config().write(QStringLiteral("VESK"), QStringLiteral("06"),
                                 QStringLiteral("UserPassword"), QStringLiteral("x"));
            ADD_FAILURE() << "a secret was written without a key";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("vuota o danneggiata"))) << e.text().toStdString();
        }
    }
}

ARV_INSTANTIATE_BACKENDS(CompanyOpenTest);

TEST(CompanyFilesTest, AnEmptyOrForeignCompanyFileIsRefusedUntouched) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("d"));
    Company::create(folder, QStringLiteral("D"), {});
    const QString file = folder + QStringLiteral("/company.db");
    // An empty file and arbitrary text must both be refused with the same message and keep exactly
    // the bytes written.
    for (const QByteArray& content : {QByteArray(), QByteArray("testo qualsiasi")}) {
        writeBytes(file, content);
        EXPECT_TRUE(refusal([&] { Host::open(Company::open(folder), 1); })
                        .contains(QStringLiteral("non è il database di una ditta")));
        EXPECT_EQ(bytesOf(file), content);
    }
}

TEST(CompanyFilesTest, AnInitKilledInTheMiddleOfItsTransactionCanBeRedone) {
    // A process that dies with the creation's transaction open leaves its journal behind
    // (rollback journal or WAL): the next init rolls it back and creates the company.
    for (const char* modo : {"DELETE", "WAL"}) {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("d"));
        // Only .arv is made in advance, so when create runs later the folder holds the leftover
        // database and .arv but no company.ini.
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/.arv")));
        const QByteArray file = (folder + QStringLiteral("/company.db")).toLocal8Bit();
        // The child writes the half-made database through raw sqlite3, so nothing in the code
        // under test commits or rolls back the transaction.
        const pid_t figlio = fork();
        ASSERT_GE(figlio, 0);
        if (figlio == 0) {
            sqlite3* h = nullptr;
            if (sqlite3_open(file.constData(), &h) != SQLITE_OK)
                _exit(2);
            // cache_size=2 keeps almost no pages in memory. Inserting 200 blobs of 4000 bytes
            // (about 800 KB) therefore pushes pages out to disk while the transaction is still
            // open. BEGIN IMMEDIATE takes the write lock before any change.
            const QByteArray sql = QByteArray("PRAGMA journal_mode=") + modo +
                                   "; PRAGMA cache_size=2; BEGIN IMMEDIATE; "
                                   "CREATE TABLE HostDitta (IdDitta TEXT); "
                                   "CREATE TABLE Mezza (x BLOB); "
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                   "WHERE i < 200) INSERT INTO Mezza SELECT randomblob(4000) FROM n;";
            if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                _exit(3);
            ::kill(getpid(), SIGKILL); // as kill -9 in the middle of the creation
            // Reached only if the signal failed to kill the child. The exit codes 2, 3 and 4 tell
            // apart which step went wrong in the message of the check below.
            _exit(4);
        }
        int stato = 0;
        ASSERT_EQ(waitpid(figlio, &stato, 0), figlio);
        ASSERT_TRUE(WIFSIGNALED(stato)) << modo << " exit " << WEXITSTATUS(stato);
        // WAL mode leaves company.db-wal and rollback mode leaves company.db-journal. A non-empty
        // leftover proves the crash state really exists before create runs.
        const QString resto = QString::fromLocal8Bit(file) +
                              (qstrcmp(modo, "WAL") == 0 ? QStringLiteral("-wal")
                                                         : QStringLiteral("-journal"));
        ASSERT_TRUE(QFileInfo(resto).size() > 0) << modo;

        Company::create(folder, QStringLiteral("D"), {});
        auto host = Host::open(Company::open(folder), 1);
        EXPECT_EQ(host->company().code(), QStringLiteral("D"));
        // The new company must be there, and the table from the killed transaction must be gone.
        EXPECT_FALSE(host->db().tableExists(QStringLiteral("Mezza"))) << modo;
    }
}

TEST(CompanyFilesTest, TheKeyIsWrittenOnceForItsOwnerOnly) {
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral(".arv/secret.key"));
    // A zero umask means the permissions checked come from createKeyFile alone, not from the
    // process's default mask. The old mask is restored right after.
    const mode_t old = ::umask(0);
    const bool written = SecretBox::createKeyFile(key);
    ::umask(old);
    ASSERT_TRUE(written);
    // The User bits, which Qt reports for the current user, are masked out, so owner read and
    // write must be the only bits left.
    EXPECT_EQ(QFileInfo(key).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray first = bytesOf(key);
    EXPECT_EQ(first.size(), 64);
    // A second call must report failure and leave the first key's 64 bytes untouched.
    EXPECT_FALSE(SecretBox::createKeyFile(key));
    EXPECT_EQ(bytesOf(key), first);
    // Exactly one file must remain in .arv: the key itself.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral(".arv"))).entryList(QDir::Files | QDir::Hidden).size(),
              1); // no temporary file left behind
}

TEST(CompanyFilesTest, SqliteIsRefusedOnNetworkFolders) {
    const struct {
        unsigned long type;
        const char* name;
    } types[] = {{0x6969, "NFS"}, {0x517B, "SMB"}, {0xFF534D42, "CIFS"}, {0xFE534D42, "SMB2"},
                 {0xEF53, ""}, {0x01021994, ""}};
    for (const auto& t : types)
        EXPECT_EQ(networkFileSystemName(t.type), QString::fromLatin1(t.name)) << t.type;

    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("locale"));
    // The local company is made before the variable is set, so only its open runs under the
    // simulated type.
    Company::create(local, QStringLiteral("L"), {});
    // The value matches the 0x6969 entry above, and both refusals below are expected to name NFS
    // and suggest PostgreSQL.
    qputenv("ARV_TEST_FS_TYPE", "6969");
    const QString onCreate = refusal([&] { Company::create(dir.filePath(QStringLiteral("r")), QStringLiteral("R"), {}); });
    const QString onOpen = refusal([&] { Company::open(local); });
    qunsetenv("ARV_TEST_FS_TYPE");
    for (const QString& text : {onCreate, onOpen}) {
        EXPECT_TRUE(text.contains(QStringLiteral("cartella di rete (NFS)"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("PostgreSQL"))) << text.toStdString();
    }
    // A refused create must not leave its target folder behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("r"))));
}

} // namespace
