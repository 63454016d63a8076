#include "support/testcompany.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace arv;
using arv::test::CompanyTest;

namespace {

struct VeskRun {
    int exitCode = -1;
    QList<QJsonObject> lines;
    QString err;
};

VeskRun vesk(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(VESK_PATH), args);
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    VeskRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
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
    QStringList base() const {
        QStringList a{QStringLiteral("--company"), m_company->folder()};
        if (!m_company->databaseArgument().isEmpty())
            a << QStringLiteral("--db") << m_company->databaseArgument();
        return a;
    }
};

TEST_P(VeskTest, ConfigSetAndGetRoundTrip) {
    VeskRun set = vesk(base() << QStringLiteral("config") << QStringLiteral("set") << QStringLiteral("VESK")
                          << QStringLiteral("01") << QStringLiteral("NrGiorni") << QStringLiteral("-90"));
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    VeskRun get = vesk(base() << QStringLiteral("config") << QStringLiteral("get") << QStringLiteral("vesk")
                          << QStringLiteral("01") << QStringLiteral("NRGIORNI"));
    ASSERT_EQ(get.exitCode, 0) << get.err.toStdString();
    ASSERT_EQ(get.lines.size(), 1);
    EXPECT_EQ(get.lines[0].value(QStringLiteral("value")).toString(), QStringLiteral("-90"));

    VeskRun missing = vesk(base() << QStringLiteral("config") << QStringLiteral("get")
                              << QStringLiteral("VESK") << QStringLiteral("01") << QStringLiteral("Nope"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.lines.value(0).value(QStringLiteral("present")).toBool());
}

TEST_P(VeskTest, APasswordReadFromStdinIsNeverPrinted) {
    VeskRun set = vesk(base() << QStringLiteral("config") << QStringLiteral("set") << QStringLiteral("VESK")
                          << QStringLiteral("06") << QStringLiteral("UserPassword") << QStringLiteral("-"),
                   "hunter2\n");
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    VeskRun list = vesk(base() << QStringLiteral("config") << QStringLiteral("list"));
    VeskRun get = vesk(base() << QStringLiteral("config") << QStringLiteral("get") << QStringLiteral("VESK")
                          << QStringLiteral("06") << QStringLiteral("UserPassword"));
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
    ASSERT_EQ(list.lines.size(), 2);
    EXPECT_EQ(list.lines[1].value(QStringLiteral("IdUtente")).toInt(), 2);
}

ARV_INSTANTIATE_BACKENDS(VeskTest);

TEST(VeskCliTest, InitCreatesAWorkingCompanyAndErrorsAreClear) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("nuova"));
    VeskRun init = vesk({QStringLiteral("--company"), folder, QStringLiteral("init"), QStringLiteral("--code"),
                     QStringLiteral("ACME")});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_EQ(init.lines[0].value(QStringLiteral("event")).toString(), QStringLiteral("company.created"));
    VeskRun info = vesk({QStringLiteral("--company"), folder, QStringLiteral("info")});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_EQ(info.lines[0].value(QStringLiteral("code")).toString(), QStringLiteral("ACME"));

    VeskRun again = vesk({QStringLiteral("--company"), folder, QStringLiteral("init")});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("contiene già una ditta")));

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
    };
    for (const auto& c : cases) {
        VeskRun r = vesk(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
}

} // namespace
