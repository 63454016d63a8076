/*
 * Exercises the VESK schema upgrade: a first-install script runs, then each script listed by
 * versioni() in order, and every applied version is recorded in TavoVersione under the module's
 * id. FolderUpdate points the upgrade at a temporary folder. writeLoggingScripts fills that folder
 * with scripts that only append their own file name to ScriptLog, so ran() and register_() show
 * what ran and what was recorded. SetUp calls forgetDone so that each test starts without the
 * process's memory of a finished upgrade. Later tests cover permission refusals, script copying,
 * the upgrade lock and two processes starting at once.
 */
#include "support/testcompany.h"

#include "core/dbupdate.h"
#include "core/scriptset.h"
#include "host/fileguard.h"
#include "host/kmessage.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace arv;
using arv::test::CompanyTest;

namespace {

// The module id as text, used to filter TavoVersione rows.
const QString kModulo = QString::fromLatin1(TFVeskDMDBUpdate::kModulo);
// Owner read-write and everyone else read-only; adding group or other write permission makes a
// script refused.
const QFileDevice::Permissions kSafe = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ReadOther;

/// The upgrade reading its scripts from a folder the test writes.
class FolderUpdate : public TFVeskDMDBUpdate {
public:
    FolderUpdate(Host& host, QString folder) : TFVeskDMDBUpdate(host), m_folder(std::move(folder)) {}
    // Scripts are read from the folder passed to the constructor.
    QString GetCartellaDitta() const override { return m_folder; }

private:
    QString m_folder;
};

class DbUpdateTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        // When the base has skipped the test there is nothing to open.
        if (IsSkipped())
            return;
        m_host = m_company->openHost();
        // Messages from the upgrade go to m_prompter, so tests count them with shown() and
        // texts().
        setCurrentPrompter(&m_prompter);
        TFVeskDMDBUpdate::forgetDone();
    }
    void TearDown() override {
        // The prompter is detached before the host goes away.
        setCurrentPrompter(nullptr);
        m_host.reset();
        CompanyTest::TearDown();
    }

    void write(const QString& file, const QString& text) {
        QFile f(m_scripts.filePath(file));
        // A failing ASSERT here ends only this helper, not the test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        // Whatever the umask: a script others may write is refused.
        f.setPermissions(kSafe);
    }
    /// A script folder whose versioned scripts only note that they ran.
    void writeLoggingScripts() {
        write(QString::fromLatin1(TFVeskDMDBUpdate::kPrimaInstallazione),
              QStringLiteral("CREATE TABLE ScriptLog (F VARCHAR(40))\nGO\n"
                             "CREATE TABLE PAST_InterventiT (KInterventiT INTEGER)\nGO\n"));
        // Each versioned script inserts its own file name, so ScriptLog lists the scripts that
        // ran.
        for (const auto& v : TFVeskDMDBUpdate::versioni())
            write(v.file, QStringLiteral("INSERT INTO ScriptLog (F) VALUES ('%1')\nGO\n").arg(v.file));
    }
    // A new FolderUpdate is made for each call, so two calls in one test model two starts.
    void update() { FolderUpdate(*m_host, m_scripts.path()).UpdateDB(); }
    QStringList ran() {
        SqlQuery q(m_host->db(), QStringLiteral("SELECT F FROM ScriptLog"));
        q.exec();
        QStringList out;
        while (q.next())
            out << q.text(QStringLiteral("F"));
        return out;
    }
    QList<int> register_() {
        SqlQuery q(m_host->db(), QStringLiteral("SELECT IdVersione FROM TavoVersione WHERE IdModulo = :m "
                                                "ORDER BY IdVersione"));
        q.bind(QStringLiteral(":m"), kModulo).exec();
        QList<int> out;
        while (q.next())
            out << q.integer(QStringLiteral("IdVersione"));
        return out;
    }
    // Rows are counted from 1: files({1}) is the file of versioni().at(0).
    static QStringList files(std::initializer_list<int> rows) {
        QStringList out;
        for (int r : rows)
            out << TFVeskDMDBUpdate::versioni().at(r - 1).file;
        return out;
    }

    std::unique_ptr<Host> m_host;
    ScriptedPrompter m_prompter;
    QTemporaryDir m_scripts;
};

TEST_P(DbUpdateTest, ShippedScriptsBuildTheWholeSchemaAndRecordEveryVersion) {
    // Uses the shipped scripts, not a test folder, and must run without a single message.
    TFVeskDMDBUpdate::ensureUpToDate(*m_host);
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join(QLatin1Char('\n')).toStdString();

    SqlQuery q(m_host->db(), QStringLiteral("SELECT IdVersione, DsVersione FROM TavoVersione WHERE IdModulo = :m"));
    q.bind(QStringLiteral(":m"), kModulo).exec();
    QMap<int, QString> recorded;
    while (q.next())
        recorded.insert(q.integer(QStringLiteral("IdVersione")), q.text(QStringLiteral("DsVersione")));
    // Version 1 is the first install, and every versioni() row adds its own IdVersione and
    // description.
    QMap<int, QString> expected{{1, QStringLiteral("Versione iniziale")}};
    for (const auto& v : TFVeskDMDBUpdate::versioni())
        expected.insert(v.IdVersione, v.DsVersione);
    EXPECT_EQ(recorded, expected);

    const auto tables = ScriptSet::tables();
    ASSERT_GT(tables.size(), 40);
    for (const auto& [table, columns] : tables) {
        ASSERT_TRUE(m_host->db().tableExists(table)) << table.toStdString();
        for (const QString& c : columns)
            EXPECT_TRUE(m_host->db().columnExists(table, c)) << table.toStdString() << "." << c.toStdString();
    }
    // The shipped scripts are copied into the company's VESK/DittaScript folder: one .sql file per
    // row plus the first-install script.
    EXPECT_EQ(QDir(m_host->company().path(QStringLiteral("VESK/DittaScript")))
                  .entryList({QStringLiteral("*.sql")})
                  .size(),
              TFVeskDMDBUpdate::versioni().size() + 1);

    // Once done for this database, it is not run again in the process; a new process finds
    // every version recorded and runs nothing, showing nothing.
    m_prompter.clear();
    TFVeskDMDBUpdate::forgetDone();
    // forgetDone drops the in-process memory, so this call reads the register as a new process
    // would.
    TFVeskDMDBUpdate::ensureUpToDate(*m_host);
    EXPECT_TRUE(m_prompter.texts().isEmpty());
    EXPECT_EQ(register_().size(), TFVeskDMDBUpdate::versioni().size() + 1);
}

TEST_P(DbUpdateTest, FirstInstallThenEveryRowOnceThenNothing) {
    writeLoggingScripts();
    update();
    QStringList all;
    for (const auto& v : TFVeskDMDBUpdate::versioni())
        all << v.file;
    EXPECT_EQ(ran(), all);
    EXPECT_EQ(register_().size(), TFVeskDMDBUpdate::versioni().size() + 1);
    // A second start runs nothing: the log is unchanged and nothing is shown.
    update();
    EXPECT_EQ(ran(), all);
    EXPECT_TRUE(m_prompter.texts().isEmpty());
}

TEST_P(DbUpdateTest, AMissingLaterScriptIsRetriedAtTheNextStart) {
    writeLoggingScripts();
    // at(8) is row 9 and at(4) is row 5.
    const QString row9 = TFVeskDMDBUpdate::versioni().at(8).file;
    const QString row5 = TFVeskDMDBUpdate::versioni().at(4).file;
    QFile::remove(m_scripts.filePath(row9));
    QFile::remove(m_scripts.filePath(row5));
    update();
    // Row 5 is recorded although missing; row 9 is not, and rows after it still ran.
    EXPECT_TRUE(register_().contains(202104));
    EXPECT_FALSE(register_().contains(220831));
    // Row 20 still ran after the gap left by row 9.
    EXPECT_TRUE(ran().contains(TFVeskDMDBUpdate::versioni().at(19).file));
    const int before = static_cast<int>(ran().size());

    writeLoggingScripts();
    update();
    // With the files back, only row 9 runs; mid(before) skips the entries logged at the first
    // start.
    EXPECT_EQ(ran().mid(before), QStringList{row9});
    EXPECT_TRUE(register_().contains(220831));
}

TEST_P(DbUpdateTest, AFailedLaterScriptIsNotRecordedButAnEarlyOneIs) {
    writeLoggingScripts();
    // Rows 6 and 12 fail on a table that does not exist, and each failure is shown once. As the
    // test's name says, the early row's version is still recorded while the later row's is not.
    write(TFVeskDMDBUpdate::versioni().at(5).file, QStringLiteral("INSERT INTO Missing VALUES (1)"));
    write(TFVeskDMDBUpdate::versioni().at(11).file, QStringLiteral("INSERT INTO Missing VALUES (1)"));
    update();
    EXPECT_EQ(m_prompter.shown().size(), 2);
    EXPECT_TRUE(register_().contains(2021021));
    EXPECT_FALSE(register_().contains(230831));
}

TEST_P(DbUpdateTest, ARegisterAtThreeRunsOnlyRowThreeOfTheFirstRows) {
    writeLoggingScripts();
    Db& db = m_host->db();
    // The tables the first-install script would create are made by hand.
    db.exec(QStringLiteral("CREATE TABLE ScriptLog (F VARCHAR(40))"));
    db.exec(QStringLiteral("CREATE TABLE PAST_InterventiT (KInterventiT INTEGER)"));
    // Versions 2 and 3 are then recorded for the module.
    TFTavoDMDBFunzioni::RecuperaVersione(kModulo, db);
    for (int v : {2, 3})
        TFTavoDMDBFunzioni::AggiornaVersione({kModulo, v, QStringLiteral("x"), QDateTime::currentDateTime()}, db);
    update();
    const QStringList log = ran();
    EXPECT_FALSE(log.contains(files({1}).first()));
    EXPECT_FALSE(log.contains(files({2}).first()));
    // Rows 1 and 2 are skipped and row 3 comes first, so two fewer scripts run than versioni()
    // holds, and version 4 gets recorded.
    EXPECT_EQ(log.first(), files({3}).first());
    EXPECT_EQ(log.size(), TFVeskDMDBUpdate::versioni().size() - 2);
    EXPECT_TRUE(register_().contains(4));
}

TEST_P(DbUpdateTest, AFailedFirstInstallBatchDoesNotSpoilTheOthers) {
    writeLoggingScripts();
    // GO separates batches. The middle batch is broken, so one message is shown, while the batch
    // after it still creates PAST_InterventiT and every version is recorded.
    write(QString::fromLatin1(TFVeskDMDBUpdate::kPrimaInstallazione),
          QStringLiteral("CREATE TABLE ScriptLog (F VARCHAR(40))\nGO\n"
                         "CREATE TABLE Broken (\nGO\n"
                         "CREATE TABLE PAST_InterventiT (KInterventiT INTEGER)\nGO\n"));
    update();
    EXPECT_EQ(m_prompter.shown().size(), 1);
    EXPECT_TRUE(m_host->db().tableExists(QStringLiteral("PAST_InterventiT")));
    EXPECT_EQ(register_().size(), TFVeskDMDBUpdate::versioni().size() + 1);
}

TEST_P(DbUpdateTest, AMissingFirstInstallScriptStopsTheUpgrade) {
    // With an empty folder there is no first-install script: UserError is thrown, and not even
    // TavoVersione is created.
    EXPECT_THROW(update(), UserError);
    EXPECT_FALSE(m_host->db().tableExists(QStringLiteral("TavoVersione")));
}

TEST_P(DbUpdateTest, AScriptOthersMayHaveWrittenIsRefusedNamingTheFileAndWhy) {
    writeLoggingScripts();
    const QString first = m_scripts.filePath(QString::fromLatin1(TFVeskDMDBUpdate::kPrimaInstallazione));
    const QString row5 = m_scripts.filePath(TFVeskDMDBUpdate::versioni().at(4).file);
    // Returns the refusal's text, or "(accepted)" when the upgrade goes through.
    const auto refusal = [&] {
        try {
            update();
        } catch (const UserError& e) {
            return e.text();
        }
        return QStringLiteral("(accepted)");
    };
    // A group-writable first-install script stops everything before any table is made; the message
    // gives the full path and the chmod remedy.
    QFile::setPermissions(first, kSafe | QFileDevice::WriteGroup);
    EXPECT_EQ(refusal(), QStringLiteral("Script %1 rifiutato: il file è scrivibile dal gruppo o da "
                                        "altri utenti (togliere il permesso con chmod go-w)")
                             .arg(first));
    EXPECT_FALSE(m_host->db().tableExists(QStringLiteral("PAST_InterventiT")));
    QFile::setPermissions(first, kSafe);

    // A world-writable row 5 is refused after rows 1 to 4 have run, and the message starts with
    // its path.
    QFile::setPermissions(row5, kSafe | QFileDevice::WriteOther);
    const QString text = refusal();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Script %1 rifiutato: ").arg(row5))) << text.toStdString();
    EXPECT_EQ(ran(), files({1, 2, 3, 4}));
    QFile::setPermissions(row5, kSafe);
    // Only root can give the file to another uid; that refusal names foreign ownership, and the
    // file is handed back to root afterwards.
    if (::getuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(row5).constData(), 4242, 4242), 0);
        EXPECT_TRUE(refusal().contains(QStringLiteral("appartiene a un altro utente")));
        ASSERT_EQ(::chown(QFile::encodeName(row5).constData(), 0, 0), 0);
    }
    // With kSafe permissions back, the next start runs row 5.
    update();
    EXPECT_TRUE(ran().contains(files({5}).first()));
}

TEST_P(DbUpdateTest, ShippedScriptsAreCopiedSafeAndWhole) {
    const QString folder = m_scripts.filePath(QStringLiteral("DittaScript"));
    const Dialect& dialect = m_host->db().dialect();
    // Under umask 0002 new files would stay group-writable, so install has to drop group write
    // itself; the old mask is put back right after.
    const mode_t old = ::umask(0002);
    const QStringList written = ScriptSet::install(dialect, folder);
    ::umask(old);
    EXPECT_EQ(written, ScriptSet::files(dialect));
    // Only the scripts themselves: no temporary file is left beside them.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), ScriptSet::files(dialect));
    for (const QString& name : written) {
        const QFileInfo info(QDir(folder).filePath(name));
        EXPECT_EQ(unsafeFileReason(info), QString()) << name.toStdString();
        // Each copy has the exact UTF-8 byte size of its shipped text.
        EXPECT_EQ(QFile(info.filePath()).size(), ScriptSet::text(dialect, name).toUtf8().size());
    }
    // A copy of the shipped text that others could write is replaced by a safe one.
    const QString first = QDir(folder).filePath(QString::fromLatin1(TFVeskDMDBUpdate::kPrimaInstallazione));
    QFile::setPermissions(first, kSafe | QFileDevice::WriteOther);
    // Only the copy with the wrong permissions is rewritten, so install returns that one name.
    EXPECT_EQ(ScriptSet::install(dialect, folder),
              QStringList{QString::fromLatin1(TFVeskDMDBUpdate::kPrimaInstallazione)});
    EXPECT_EQ(unsafeFileReason(QFileInfo(first)), QString());
}

TEST_P(DbUpdateTest, ALockLeftByAKilledUpgradeDoesNotStopTheNextStart) {
    // What a program killed in the middle of an upgrade left behind.
    const QString scripts = m_company->company().path(QStringLiteral("VESK/DittaScript"));
    // An empty lock file that no process holds.
    QFile lock(QDir(scripts).filePath(QStringLiteral("upgrade.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    TFVeskDMDBUpdate::ensureUpToDate(*m_host);
    // The upgrade ran despite the file, and nothing is left to do.
    EXPECT_FALSE(TFVeskDMDBUpdate::AggiornamentoNecessario(m_host->db()));
}

TEST_P(DbUpdateTest, AnUpToDateCompanyStartsWithoutTheUpgradeLock) {
    TFVeskDMDBUpdate::ensureUpToDate(*m_host);
    // forgetDone makes this start check the register again rather than skip the check.
    TFVeskDMDBUpdate::forgetDone();
    // Another program holds the lock (a long upgrade of its own, or one that hangs).
    const QString scripts = m_company->company().path(QStringLiteral("VESK/DittaScript"));
    // flock holds the file lock on this descriptor until it is closed.
    const int fd = ::open(QFile::encodeName(QDir(scripts).filePath(QStringLiteral("upgrade.lock")))
                              .constData(),
                          O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    auto other = m_company->connect();
    if (other->dialect().isPostgres()) {
        // On Postgres a second connection also takes an advisory lock, so a start that waited for
        // it would block.
        other->exec(QStringLiteral("SELECT pg_advisory_lock(7254002)"));
        // Waiting for the lock would fail the start here instead of hanging the test.
        m_host->db().exec(QStringLiteral("SET lock_timeout = '5s'"));
    }
    // An up-to-date company must start without taking either lock.
    EXPECT_NO_THROW(TFVeskDMDBUpdate::ensureUpToDate(*m_host));
    ::close(fd);
}

TEST_P(DbUpdateTest, TwoProgramsStartingTogetherInstallOnce) {
    // Runs the program's versions command twice at once against the same company, passing the
    // database argument when there is one.
    QStringList args{QStringLiteral("--company"), m_company->folder()};
    if (!m_company->databaseArgument().isEmpty())
        args << QStringLiteral("--db") << m_company->databaseArgument();
    args << QStringLiteral("versions");
    QProcess a, b;
    a.start(QStringLiteral(VESK_PATH), args);
    b.start(QStringLiteral(VESK_PATH), args);
    // Waits up to two minutes for each process.
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    for (QProcess* p : {&a, &b}) {
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // Neither output may contain message events, and each must list every version once plus
        // the first install.
        EXPECT_FALSE(out.contains(QStringLiteral("\"event\":\"message\""))) << out.toStdString();
        EXPECT_EQ(out.count(QStringLiteral("\"IdModulo\"")), TFVeskDMDBUpdate::versioni().size() + 1);
    }
}

ARV_INSTANTIATE_BACKENDS(DbUpdateTest);

} // namespace
