/*
 * Runs the vesk command-line program as a child process and checks its exit codes, the JSON
 * objects it prints one per line on standard output, and its messages on standard error. The vesk
 * helper starts the program at VESK_PATH, feeds optional input, waits, and parses each non-blank
 * output line. VeskTest adds --company and, when set, --db for the backend's test company. The
 * cases cover configuration values and secrets, users, init and attach, output that cannot be
 * written, non-UTF-8 arguments, a damaged key file and a read-only company. A standalone test
 * creates a new company and checks usage and error messages.
 */
#include "support/testcompany.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>

using namespace arv;
using arv::test::CompanyTest;

namespace {

// The result of one run: exitCode stays -1 unless the program exits normally, lines holds one JSON
// object per output line, and err holds all of standard error.
struct VeskRun {
    int exitCode = -1;
    QList<QJsonObject> lines;
    QString err;
};

VeskRun vesk(const QStringList& args, const QByteArray& input = {},
             const std::function<void(QProcess&)>& setUp = {}) {
    // setUp runs before start so it can redirect the process's channels, as the /dev/full cases
    // do.
    QProcess p;
    if (setUp)
        setUp(p);
    p.start(QStringLiteral(VESK_PATH), args);
    // Closing the write channel after the input means a program reading standard input sees end of
    // file after the given bytes.
    p.write(input);
    p.closeWriteChannel();
    // Waits up to 60 seconds. A timeout fails the test, but whatever output was produced is still
    // parsed.
    EXPECT_TRUE(p.waitForFinished(60000));
    VeskRun r;
    // A crash is reported as -1, so it cannot pass for exit code 0, 1 or 2.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        // Each non-blank line must be one JSON document. A parse error fails the test, but the
        // line still adds an empty object, which keeps the line count intact.
        QJsonParseError e{};
        const QJsonDocument d = QJsonDocument::fromJson(line, &e);
        EXPECT_EQ(e.error, QJsonParseError::NoError) << line.toStdString();
        r.lines << d.object();
    }
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

class VeskTest : public CompanyTest {
protected:
    // --db is added only when the company has a database argument; otherwise --company alone names
    // the company.
    QStringList base() const {
        QStringList a{QStringLiteral("--company"), m_company->folder()};
        if (!m_company->databaseArgument().isEmpty())
            a << QStringLiteral("--db") << m_company->databaseArgument();
        return a;
    }
};

TEST_P(VeskTest, ConfigSetAndGetRoundTrip) {
    // The section and key are read back with different case (VESK/vesk, NrGiorni/NRGIORNI), so
    // lookups must ignore case. The value -90 is accepted as a value, not parsed as an option.
    VeskRun set = vesk(base() << QStringLiteral("config") << QStringLiteral("set") << QStringLiteral("VESK")
                          << QStringLiteral("01") << QStringLiteral("NrGiorni") << QStringLiteral("-90"));
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    VeskRun get = vesk(base() << QStringLiteral("config") << QStringLiteral("get") << QStringLiteral("vesk")
                          << QStringLiteral("01") << QStringLiteral("NRGIORNI"));
    ASSERT_EQ(get.exitCode, 0) << get.err.toStdString();
    ASSERT_EQ(get.lines.size(), 1);
    EXPECT_EQ(get.lines[0].value(QStringLiteral("value")).toString(), QStringLiteral("-90"));

    // A key that is not set exits 1 and still prints a line whose present field is false.
    VeskRun missing = vesk(base() << QStringLiteral("config") << QStringLiteral("get")
                              << QStringLiteral("VESK") << QStringLiteral("01") << QStringLiteral("Nope"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.lines.value(0).value(QStringLiteral("present")).toBool());
}

TEST_P(VeskTest, APasswordReadFromStdinIsNeverPrinted) {
    // The value "-" makes set read the secret from standard input. The reveal below returns it
    // without the trailing newline.
    VeskRun set = vesk(base() << QStringLiteral("config") << QStringLiteral("set") << QStringLiteral("VESK")
                          << QStringLiteral("06") << QStringLiteral("UserPassword") << QStringLiteral("-"),
                   "hunter2\n");
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    VeskRun list = vesk(base() << QStringLiteral("config") << QStringLiteral("list"));
    VeskRun get = vesk(base() << QStringLiteral("config") << QStringLiteral("get") << QStringLiteral("VESK")
                          << QStringLiteral("06") << QStringLiteral("UserPassword"));
    // No output line of set, list or get may carry the plain secret in its value field; only
    // --reveal prints it.
    for (const VeskRun* r : {&set, &list, &get}) {
        for (const QJsonObject& o : r->lines)
            EXPECT_NE(o.value(QStringLiteral("value")).toString(), QStringLiteral("hunter2"));
    }
    VeskRun reveal = vesk(base() << QStringLiteral("config") << QStringLiteral("get") << QStringLiteral("VESK")
                             << QStringLiteral("06") << QStringLiteral("UserPassword")
                             << QStringLiteral("--reveal"));
    EXPECT_EQ(reveal.lines.value(0).value(QStringLiteral("value")).toString(), QStringLiteral("hunter2"));
}

TEST_P(VeskTest, UsersAreAddedAndListed) {
    // The two name words are joined into DsUtente. An email in an invalid form exits 1 with its
    // message on standard error.
    VeskRun add = vesk(base() << QStringLiteral("user") << QStringLiteral("add") << QStringLiteral("Marco")
                          << QStringLiteral("Bianchi") << QStringLiteral("--email")
                          << QStringLiteral("marco@example.it"));
    ASSERT_EQ(add.exitCode, 0) << add.err.toStdString();
    EXPECT_EQ(add.lines[0].value(QStringLiteral("DsUtente")).toString(), QStringLiteral("Marco Bianchi"));
    VeskRun bad = vesk(base() << QStringLiteral("user") << QStringLiteral("add") << QStringLiteral("X")
                          << QStringLiteral("--email") << QStringLiteral("nope"));
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("Indirizzo e-mail non valido")));
    VeskRun list = vesk(base() << QStringLiteral("user") << QStringLiteral("list"));
    // The list holds the user present before and the one just added with IdUtente 2; the refused
    // add left no row.
    ASSERT_EQ(list.lines.size(), 2);
    EXPECT_EQ(list.lines[1].value(QStringLiteral("IdUtente")).toInt(), 2);
    // A report that cannot be written does not make the job fail after the user was added:
    // a cron job that retries on failure would add the user twice.
    VeskRun cieco = vesk(base() << QStringLiteral("user") << QStringLiteral("add")
                                << QStringLiteral("Cron"),
                         {}, [](QProcess& p) {
                             p.setStandardOutputFile(QStringLiteral("/dev/full"));
                         });
    // Writes to /dev/full fail, yet the add exits 0 and states on standard error that user 3 was
    // added but its report was not written. The list then shows three users.
    EXPECT_EQ(cieco.exitCode, 0) << cieco.err.toStdString();
    EXPECT_TRUE(cieco.err.contains(QStringLiteral("utente 3 aggiunto; impossibile scrivere")))
        << cieco.err.toStdString();
    EXPECT_EQ(vesk(base() << QStringLiteral("user") << QStringLiteral("list")).lines.size(), 3);
}

// Returns the whole file, or an empty array when it cannot be opened, so a removed file compares
// as empty.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_P(VeskTest, InitNeverRewritesACompanyAndAttachKeepsItsKey) {
    // The database, the ini and the secret key are snapshotted byte for byte, and unchanged
    // compares them again after a refused step.
    const QString folder = m_company->folder();
    const QStringList files{folder + QStringLiteral("/company.db"), folder + QStringLiteral("/company.ini"),
                            m_company->company().secretKeyFile()};
    QList<QByteArray> before;
    for (const QString& f : files)
        before << bytesOf(f);
    const auto unchanged = [&](const char* when) {
        for (int i = 0; i < files.size(); ++i)
            EXPECT_EQ(bytesOf(files[i]), before[i]) << when << " " << files[i].toStdString();
    };
    // init on a folder that already holds a company exits 1 and changes none of the three files,
    // even with a different --code.
    VeskRun again = vesk(base() << QStringLiteral("init") << QStringLiteral("--code") << QStringLiteral("ALTRA"));
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("contiene già una ditta"))) << again.err.toStdString();
    unchanged("init on a company");

    // company.ini lost: init refuses the company still in the database, attach takes it back.
    ASSERT_TRUE(QFile::remove(files[1]));
    // Without company.ini, plain init still refuses because the database holds a company; it
    // points to init --attach and does not recreate the ini.
    VeskRun lost = vesk(base() << QStringLiteral("init"));
    EXPECT_EQ(lost.exitCode, 1);
    EXPECT_TRUE(lost.err.contains(QStringLiteral("init --attach"))) << lost.err.toStdString();
    EXPECT_FALSE(QFile::exists(files[1]));
    // --attach reports company.attached with the code stored in the database and leaves the
    // database and key unchanged. The recreated ini is not compared; it is checked only through
    // info working afterwards.
    VeskRun attach = vesk(base() << QStringLiteral("init") << QStringLiteral("--attach"));
    ASSERT_EQ(attach.exitCode, 0) << attach.err.toStdString();
    EXPECT_EQ(attach.lines.value(0).value(QStringLiteral("event")).toString(), QStringLiteral("company.attached"));
    EXPECT_EQ(attach.lines.value(0).value(QStringLiteral("code")).toString(), QStringLiteral("TEST"));
    EXPECT_EQ(bytesOf(files[0]), before[0]);
    EXPECT_EQ(bytesOf(files[2]), before[2]);
    EXPECT_EQ(vesk(base() << QStringLiteral("info")).exitCode, 0);
}

TEST_P(VeskTest, ResultsThatCannotBeWrittenAreAFailure) {
    // Unlike user add, these commands change nothing, so failing to write their results is
    // reported as exit 1.
    for (const QStringList& command : {QStringList{QStringLiteral("user"), QStringLiteral("list")},
                                       QStringList{QStringLiteral("info")}}) {
        VeskRun r = vesk(base() + command, {}, [](QProcess& p) {
            p.setStandardOutputFile(QStringLiteral("/dev/full"));
        });
        EXPECT_EQ(r.exitCode, 1) << command.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("impossibile scrivere i risultati"))) << r.err.toStdString();
    }
}

TEST_P(VeskTest, ArgumentsThatAreNotUtf8AreRefused) {
    // The shell passes the byte 0xFF as it is, which QProcess's arguments cannot.
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("exec \"$0\" \"$@\" \"$(printf 'Ros\\351')\""),
                     QStringLiteral(VESK_PATH)};
    // sh receives the script, then VESK_PATH as $0 and the base arguments as $@. The script
    // appends one more argument, built by printf, that is not valid UTF-8.
    args << base() << QStringLiteral("user") << QStringLiteral("add");
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), args);
    ASSERT_TRUE(p.waitForFinished(60000));
    // Such an argument is a usage error with exit 2, and no user is added, so the list still has
    // one line.
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("non è testo UTF-8")));
    EXPECT_EQ(vesk(base() << QStringLiteral("user") << QStringLiteral("list")).lines.size(), 1);
}

TEST_P(VeskTest, ADamagedKeyFailsOnlyTheSecrets) {
    // Truncating the key file to empty leaves info and user list working. Only setting a secret
    // fails, with exit 1 and the message about an empty or damaged key.
    QFile key(m_company->company().secretKeyFile());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.close();
    EXPECT_EQ(vesk(base() << QStringLiteral("info")).exitCode, 0);
    EXPECT_EQ(vesk(base() << QStringLiteral("user") << QStringLiteral("list")).exitCode, 0);
    VeskRun secret = vesk(base() << QStringLiteral("config") << QStringLiteral("set") << QStringLiteral("VESK")
                             << QStringLiteral("06") << QStringLiteral("UserPassword") << QStringLiteral("x"));
    EXPECT_EQ(secret.exitCode, 1);
    EXPECT_TRUE(secret.err.contains(QStringLiteral("vuota o danneggiata"))) << secret.err.toStdString();
}

TEST_P(VeskTest, AReadOnlyCompanyIsReadAndRefusesChanges) {
    // Only the SQLite backend keeps the company in a file whose permissions can be dropped.
    if (GetParam() != arv::test::Backend::Sqlite)
        GTEST_SKIP() << "a read-only file or folder is a SQLite company's";
    // A value is stored first, so the config get below has something to read under the lock.
    ASSERT_EQ(vesk(base() << QStringLiteral("config") << QStringLiteral("set") << QStringLiteral("VESK")
                      << QStringLiteral("01") << QStringLiteral("NrGiorni") << QStringLiteral("-90"))
                  .exitCode,
              0);
    const QString folder = m_company->folder();
    const QString file = folder + QStringLiteral("/company.db");
    const QByteArray before = bytesOf(file);
    // Only read and execute bits are set, so the file can be read and the folder entered and
    // listed, but neither can be written.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // The first pass locks the database file, the second the folder. Each pass expects read
    // commands to exit 0, and write commands to exit 1 with the read-only message. It then
    // restores the permissions and checks that the database bytes did not change.
    for (const QString& locked : {file, folder}) {
        const QFileDevice::Permissions was = QFile::permissions(locked);
        ASSERT_TRUE(QFile::setPermissions(locked, readOnly));
        for (const QStringList& read : {QStringList{QStringLiteral("info")},
                                        QStringList{QStringLiteral("user"), QStringLiteral("list")},
                                        QStringList{QStringLiteral("versions")},
                                        QStringList{QStringLiteral("config"), QStringLiteral("get"),
                                                    QStringLiteral("VESK"), QStringLiteral("01"),
                                                    QStringLiteral("NrGiorni")}}) {
            VeskRun r = vesk(base() + read);
            EXPECT_EQ(r.exitCode, 0) << read.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
        }
        for (const QStringList& write : {QStringList{QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("X")},
                                         QStringList{QStringLiteral("config"), QStringLiteral("set"),
                                                     QStringLiteral("VESK"), QStringLiteral("01"),
                                                     QStringLiteral("NrGiorni"), QStringLiteral("1")}}) {
            VeskRun r = vesk(base() + write);
            EXPECT_EQ(r.exitCode, 1) << write.join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("Ditta in sola lettura"))) << r.err.toStdString();
        }
        // The permissions are restored before the next pass, so the folder case starts with a
        // writable file.
        ASSERT_TRUE(QFile::setPermissions(locked, was));
        EXPECT_EQ(bytesOf(file), before);
    }
}

ARV_INSTANTIATE_BACKENDS(VeskTest);

TEST(VeskCliTest, InitCreatesAWorkingCompanyAndErrorsAreClear) {
    // The folder nuova does not exist yet; init creates it inside a temporary directory that is
    // removed when the test ends.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("nuova"));
    VeskRun init = vesk({QStringLiteral("--company"), folder, QStringLiteral("init"), QStringLiteral("--code"),
                     QStringLiteral("ACME")});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_EQ(init.lines[0].value(QStringLiteral("event")).toString(), QStringLiteral("company.created"));
    VeskRun info = vesk({QStringLiteral("--company"), folder, QStringLiteral("info")});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_EQ(info.lines[0].value(QStringLiteral("code")).toString(), QStringLiteral("ACME"));
    // A new company's contracts and invoices have a default product row type, so a new
    // contract row is one the invoicing carries; the demo then takes the same types.
    {
        // The new company's SQLite file is opened directly under its own connection name. q is
        // reset and the database closed before removeDatabase, because Qt warns when a connection
        // is removed while queries still use it.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nuova"));
        d.setDatabaseName(folder + QStringLiteral("/company.db"));
        ASSERT_TRUE(d.open());
        QSqlQuery q(d);
        // Exactly one default row type (FlTipoDefault 2) is expected for each of document types 1
        // and 9001.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT FlTipoDocumento, COUNT(*) FROM TipiRigoCfg "
                                          "WHERE FlTipoDefault = 2 AND FlTipoDocumento IN (1, 9001) "
                                          "GROUP BY FlTipoDocumento ORDER BY FlTipoDocumento")));
        QStringList defaults;
        while (q.next())
            defaults << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        EXPECT_EQ(defaults, QStringList({QStringLiteral("1:1"), QStringLiteral("9001:1")}));
        q = QSqlQuery();
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("nuova"));
    // demo with two customers must succeed on the fresh company.
    VeskRun demo = vesk({QStringLiteral("--company"), folder, QStringLiteral("demo"),
                         QStringLiteral("--customers"), QStringLiteral("2")});
    EXPECT_EQ(demo.exitCode, 0) << demo.err.toStdString();

    // A second init, even without --code, is refused.
    VeskRun again = vesk({QStringLiteral("--company"), folder, QStringLiteral("init")});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("contiene già una ditta")));

    // Usage errors exit 2 and runtime errors exit 1, and each case needs only its text somewhere
    // on standard error. A missing --company, an unknown command, too few config get arguments and
    // an impossible date are usage errors. An absent folder, user 7, refused report parameters and
    // an unknown document key exit 1.
    const struct {
        QStringList args;
        int exit;
        const char* says;
    } cases[] = {
        {{QStringLiteral("config"), QStringLiteral("get")}, 2, "--company"},
        {{QStringLiteral("--company"), folder, QStringLiteral("frobnicate")}, 2, "comando sconosciuto"},
        {{QStringLiteral("--company"), folder, QStringLiteral("config"), QStringLiteral("get"),
          QStringLiteral("VESK")},
         2, "uso:"},
        {{QStringLiteral("--company"), dir.filePath(QStringLiteral("none")), QStringLiteral("info")}, 1,
         "non contiene una ditta"},
        {{QStringLiteral("--company"), folder, QStringLiteral("--user"), QStringLiteral("7"),
          QStringLiteral("info")},
         1, "Utente 7 inesistente"},
        {{QStringLiteral("--company"), folder, QStringLiteral("--date"), QStringLiteral("31/02/2026"),
          QStringLiteral("info")},
         2, "data non valida"},
        // Refused parameters are told on stderr too, not only in the JSON line.
        {{QStringLiteral("--company"), folder, QStringLiteral("run"), QStringLiteral("VESK0022F"),
          QStringLiteral("--set"), QStringLiteral("Mese=13"), QStringLiteral("--set"),
          QStringLiteral("MeseA=13")},
         1, "Mesi non validi"},
        {{QStringLiteral("--company"), folder, QStringLiteral("print"), QStringLiteral("HOSTFATTURE"),
          QStringLiteral("--key"), QStringLiteral("999999"), QStringLiteral("--pdf"),
          dir.filePath(QStringLiteral("f.pdf"))},
         1, "Documento non trovato"},
    };
    for (const auto& c : cases) {
        VeskRun r = vesk(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
}

} // namespace
