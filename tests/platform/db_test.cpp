#include "support/testcompany.h"

#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "platform/where.h"

using namespace arv;
using arv::test::CompanyTest;

namespace {

class DbTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        m_db = m_company->connect();
        const Dialect& d = m_db->dialect();
        m_db->exec(QStringLiteral("CREATE TABLE Prova (%1, Codice VARCHAR(20) NOT NULL, "
                                  "Data %2, Ora %3, Importo %4 NOT NULL DEFAULT 0)")
                       .arg(d.identityColumn(QStringLiteral("KProva")),
                            d.typeName(ColumnType::Date), d.typeName(ColumnType::DateTime),
                            d.typeName(ColumnType::Decimal)));
        m_db->exec(QStringLiteral("CREATE UNIQUE INDEX Prova_Codice ON Prova (Codice)"));
    }
    void TearDown() override {
        m_db.reset();
        CompanyTest::TearDown();
    }

    int insert(const QString& code, const QDate& date = {}, const Decimal& amount = 0) {
        SqlQuery q(*m_db, QStringLiteral("INSERT INTO Prova (Codice, Data, Importo) "
                                         "VALUES (:c, :d, :i) RETURNING KProva"));
        q.bind(QStringLiteral(":c"), code)
            .bind(QStringLiteral(":d"), date)
            .bind(QStringLiteral(":i"), amount)
            .exec();
        EXPECT_TRUE(q.next());
        return q.integer(QStringLiteral("KProva"));
    }

    int count(const QString& condition = QStringLiteral("1 = 1")) {
        SqlQuery q(*m_db, QStringLiteral("SELECT COUNT(*) AS n FROM Prova WHERE ") + condition);
        q.exec().next();
        return q.integer(QStringLiteral("n"));
    }

    std::unique_ptr<Db> m_db;
};

TEST_P(DbTest, DatesOnBoundaryDaysAreFoundAgain) {
    const QList<QDate> days = {QDate(2026, 1, 31), QDate(2026, 2, 1),   QDate(2024, 2, 29),
                               QDate(2026, 12, 31), QDate(2027, 1, 1)};
    int i = 0;
    for (const QDate& d : days)
        insert(QStringLiteral("D%1").arg(++i), d);
    insert(QStringLiteral("NODATE"));

    // A range whose ends are stored days must include both ends.
    SqlQuery q(*m_db, QStringLiteral("SELECT Codice, Data FROM Prova WHERE Data >= :a AND "
                                     "Data <= :b ORDER BY Data"));
    q.bind(QStringLiteral(":a"), QDate(2026, 1, 31)).bind(QStringLiteral(":b"), QDate(2026, 12, 31));
    q.exec();
    QList<QDate> found;
    while (q.next())
        found << q.date(QStringLiteral("Data"));
    EXPECT_EQ(found, (QList<QDate>{QDate(2026, 1, 31), QDate(2026, 2, 1), QDate(2026, 12, 31)}));

    SqlQuery eq(*m_db, QStringLiteral("SELECT Codice FROM Prova WHERE Data = :d"));
    eq.bind(QStringLiteral(":d"), QDate(2024, 2, 29)).exec();
    ASSERT_TRUE(eq.next());
    EXPECT_EQ(eq.text(QStringLiteral("Codice")), QStringLiteral("D3"));

    SqlQuery none(*m_db, QStringLiteral("SELECT Data FROM Prova WHERE Codice = 'NODATE'"));
    none.exec().next();
    EXPECT_FALSE(none.date(QStringLiteral("Data")).isValid());
}

TEST_P(DbTest, DateTimesKeepTheirSecondAndCompareOnIt) {
    const QDateTime t(QDate(2026, 3, 1), QTime(23, 59, 59, 500));
    SqlQuery ins(*m_db, QStringLiteral("INSERT INTO Prova (Codice, Ora) VALUES ('T', :t)"));
    ins.bind(QStringLiteral(":t"), t).exec();
    SqlQuery q(*m_db, QStringLiteral("SELECT Ora FROM Prova WHERE Ora <= :t"));
    q.bind(QStringLiteral(":t"), QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59))).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.dateTime(QStringLiteral("Ora")), QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)));
}

TEST_P(DbTest, DecimalsComeBackExactAndSumExactly) {
    const QList<Decimal> amounts = {Decimal::fromString(u"1234567.891234"),
                                    Decimal::fromString(u"0.1"), Decimal::fromString(u"0.2"),
                                    Decimal::fromString(u"-99999999.999999")};
    int i = 0;
    for (const Decimal& a : amounts)
        insert(QStringLiteral("A%1").arg(++i), {}, a);
    SqlQuery q(*m_db, QStringLiteral("SELECT Importo FROM Prova ORDER BY KProva"));
    q.exec();
    for (const Decimal& a : amounts) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.decimal(QStringLiteral("Importo")), a) << a.toString().toStdString();
    }
    SqlQuery sum(*m_db, QStringLiteral("SELECT SUM(Importo) AS s FROM Prova WHERE Codice IN ('A2', 'A3')"));
    sum.exec().next();
    EXPECT_EQ(sum.decimal(QStringLiteral("s")), Decimal::fromString(u"0.3"));
}

TEST_P(DbTest, RetriedInsertInsideSavepointSucceedsAfterUniqueViolation) {
    insert(QStringLiteral("N1"));
    insert(QStringLiteral("N2"));
    WriteTx tx(*m_db);
    insert(QStringLiteral("BEFORE"));
    int used = 0;
    retryOnUniqueViolation(*m_db, 100, [&](int attempt) {
        used = attempt + 1;
        insert(QStringLiteral("N%1").arg(used));
    });
    EXPECT_EQ(used, 3);
    // The transaction goes on after the failed statements (PostgreSQL would refuse otherwise).
    insert(QStringLiteral("AFTER"));
    tx.commit();
    EXPECT_EQ(count(QStringLiteral("Codice IN ('BEFORE', 'N3', 'AFTER')")), 3);
}

TEST_P(DbTest, FailedStatementsInATransactionLeaveNoPreparedStatementBehind) {
    if (!m_db->dialect().isPostgres())
        GTEST_SKIP() << "prepared statements live on the PostgreSQL server";
    const auto prepared = [&] {
        QSqlQuery q(m_db->handle());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")));
        q.next();
        return q.value(0).toInt();
    };
    insert(QStringLiteral("X"));
    const int before = prepared();
    {
        WriteTx tx(*m_db);
        EXPECT_THROW(retryOnUniqueViolation(*m_db, 5, [&](int) { insert(QStringLiteral("X")); }),
                     UniqueViolation);
        EXPECT_THROW(insert(QStringLiteral("X")), UniqueViolation); // no savepoint: all is lost
    }
    EXPECT_EQ(prepared(), before);
}

TEST_P(DbTest, RetryGivesUpAfterMaxAttemptsAndLeavesTheTransactionUsable) {
    insert(QStringLiteral("X"));
    WriteTx tx(*m_db);
    EXPECT_THROW(retryOnUniqueViolation(*m_db, 3, [&](int) { insert(QStringLiteral("X")); }),
                 UniqueViolation);
    insert(QStringLiteral("Y"));
    tx.commit();
    EXPECT_EQ(count(), 2);
}

TEST_P(DbTest, TransactionRollsBackUnlessCommitted) {
    {
        WriteTx tx(*m_db);
        insert(QStringLiteral("LOST"));
    }
    EXPECT_EQ(count(), 0);
    {
        WriteTx tx(*m_db);
        EXPECT_THROW(WriteTx second(*m_db), DbError);
        insert(QStringLiteral("KEPT"));
        tx.commit();
    }
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(m_db->inTransaction());
}

TEST_P(DbTest, CommitAfterAnUnrecoveredFailureIsAFailedSave) {
    WriteTx tx(*m_db);
    insert(QStringLiteral("A"));
    EXPECT_THROW(insert(QStringLiteral("A")), UniqueViolation);
    EXPECT_THROW(tx.commit(), DbError);
    EXPECT_EQ(count(), 0);
}

TEST_P(DbTest, SavepointRollbackUndoesOnlyItsPart) {
    WriteTx tx(*m_db);
    insert(QStringLiteral("KEEP"));
    {
        Savepoint sp(*m_db);
        insert(QStringLiteral("UNDO"));
    }
    tx.commit();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(count(QStringLiteral("Codice = 'KEEP'")), 1);
}

TEST_P(DbTest, WhereTemplatesBindTheirValues) {
    insert(QStringLiteral("A"), QDate(2026, 1, 1), 10);
    insert(QStringLiteral("B"), QDate(2026, 2, 1), 20);
    insert(QStringLiteral("O'Brien"), QDate(2026, 3, 1), 30);

    Where w;
    w.add(QStringLiteral("Data >= ?"), {QDate(2026, 2, 1)})
        .add(QStringLiteral("Importo > ?"), {QVariant::fromValue(Decimal(15))});
    const QString tmpl = QStringLiteral("SELECT Codice FROM Prova {WHERE XWHERE} ORDER BY Codice");
    SqlQuery q(*m_db, Where::apply(tmpl, w));
    q.bind(w).exec();
    QStringList codes;
    while (q.next())
        codes << q.text(QStringLiteral("Codice"));
    EXPECT_EQ(codes, (QStringList{QStringLiteral("B"), QStringLiteral("O'Brien")}));

    // A quote in a value is data, never SQL.
    Where quoted;
    quoted.eq(QStringLiteral("Codice"), QStringLiteral("O'Brien"));
    SqlQuery q2(*m_db, Where::apply(QStringLiteral("SELECT COUNT(*) AS n FROM Prova WHERE 1 = 1 "
                                                   "{AND XWHERE}"),
                                    quoted));
    q2.bind(quoted).exec().next();
    EXPECT_EQ(q2.integer(QStringLiteral("n")), 1);

    Where none;
    none.none(QStringLiteral("KProva"));
    SqlQuery q3(*m_db, Where::apply(QStringLiteral("SELECT COUNT(*) AS n FROM Prova {WHERE XWHERE}"), none));
    q3.bind(none).exec().next();
    EXPECT_EQ(q3.integer(QStringLiteral("n")), 0);
}

TEST_P(DbTest, CatalogueAnswersWithoutCase) {
    EXPECT_TRUE(m_db->tableExists(QStringLiteral("prova")));
    EXPECT_TRUE(m_db->tableExists(QStringLiteral("PROVA")));
    EXPECT_FALSE(m_db->tableExists(QStringLiteral("Prov")));
    EXPECT_TRUE(m_db->columnExists(QStringLiteral("Prova"), QStringLiteral("importo")));
    EXPECT_FALSE(m_db->columnExists(QStringLiteral("Prova"), QStringLiteral("Missing")));
}

TEST_P(DbTest, FailuresCarryTheStatementButNotTheValues) {
    try {
        SqlQuery q(*m_db, QStringLiteral("SELECT Nothing FROM Prova WHERE Codice = :c"));
        q.bind(QStringLiteral(":c"), QStringLiteral("segreto")).exec();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.detail().contains(QStringLiteral("SELECT Nothing")));
        EXPECT_FALSE(e.text().contains(QStringLiteral("segreto")));
    }
    SqlQuery q(*m_db, QStringLiteral("SELECT Codice FROM Prova"));
    q.exec();
    EXPECT_THROW(q.value(QStringLiteral("Missing")), DbError);
}

ARV_INSTANTIATE_BACKENDS(DbTest);

TEST(DbLocationTest, ParsesUrls) {
    const DbLocation loc =
        DbLocation::parse(QStringLiteral("postgresql://ufficio@db.example:6543/ditta1?sslmode=require"));
    EXPECT_EQ(loc.kind, Dialect::Kind::Postgres);
    EXPECT_EQ(loc.host, QStringLiteral("db.example"));
    EXPECT_EQ(loc.port, 6543);
    EXPECT_EQ(loc.databaseName, QStringLiteral("ditta1"));
    EXPECT_EQ(loc.user, QStringLiteral("ufficio"));
    EXPECT_TRUE(loc.password.isEmpty());
    EXPECT_EQ(loc.options, QStringLiteral("sslmode=require"));
    EXPECT_EQ(loc.display(),
              QStringLiteral("postgresql://ufficio@db.example:6543/ditta1?sslmode=require"));
    EXPECT_EQ(DbLocation::parse(QStringLiteral("/tmp/x/company.db")).kind, Dialect::Kind::Sqlite);
    EXPECT_THROW(DbLocation::parse(QStringLiteral("postgresql://host/")), UserError);
    EXPECT_THROW(DbLocation::parse(QStringLiteral("  ")), UserError);
}

TEST(DbLocationTest, APasswordInTheUrlIsRefusedWithoutRepeatingIt) {
    // It would be shown by vesk info, put in error texts and stored in company.ini.
    const char* urls[] = {
        "postgresql://ufficio:s3gr3t0@db.example:6543/ditta1",
        "postgresql://db.example/ditta1?password=s3gr3t0",
        "postgres://ufficio@db.example/ditta1?sslmode=require&PASSWORD=s3gr3t0",
        "postgresql://ufficio@db.example/ditta1?sslpassword=s3gr3t0",
        "postgresql://ufficio:s3gr3t0@db example/ditta1", // not even a valid URL
        "postgresql://db.example/ditta1?pass%77ord=s3gr3t0", // the name, once decoded
        "postgresql://db.example/ditta1?%73slpassword=s3gr3t0",
    };
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        try {
            DbLocation::parse(QString::fromLatin1(url));
            FAIL() << "accepted";
        } catch (const UserError& e) {
            EXPECT_FALSE(e.text().contains(QStringLiteral("s3gr3t0")));
            EXPECT_TRUE(e.text().contains(QStringLiteral("PGPASSWORD")));
            EXPECT_TRUE(e.text().contains(QStringLiteral("~/.pgpass")));
        }
    }
}

TEST(DbLocationTest, AnOptionThatIsNotOneWordIsRefused) {
    // The driver joins the options into "key=value key=value": a blank or "=" in a value, or a
    // name that is not a word, would smuggle in options of its own.
    const char* urls[] = {
        "postgresql://db.example/ditta1?sslmode=disable%20password%3Ds3gr3t0",
        "postgresql://db.example/ditta1?sslmode=disable%3Bpassword%3Ds3gr3t0",
        "postgresql://db.example/ditta1?sslmode=%27x%27",
        "postgresql://db.example/ditta1?ssl%20mode=require",
    };
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        try {
            DbLocation::parse(QString::fromLatin1(url));
            FAIL() << "accepted";
        } catch (const UserError& e) {
            EXPECT_FALSE(e.text().contains(QStringLiteral("s3gr3t0")));
            EXPECT_TRUE(e.text().contains(QStringLiteral("nell'indirizzo del database")))
                << e.text().toStdString();
        }
    }
    EXPECT_EQ(DbLocation::parse(QStringLiteral("postgresql://h/d?sslmode=require&connect_timeout=5"))
                  .options,
              QStringLiteral("sslmode=require;connect_timeout=5"));
}

TEST(DbOpenTest, WrongPasswordIsNotEchoed) {
    const QString server = qEnvironmentVariable("ARV_TEST_PG");
    if (server.isEmpty())
        GTEST_SKIP() << "no PostgreSQL server for the tests";
    DbLocation loc = DbLocation::parse(server).withDatabase(QStringLiteral("arv_missing_db"));
    loc.password = QStringLiteral("pw-that-must-not-show");
    try {
        Db::open(loc);
        FAIL() << "opened a missing database";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.text().contains(QStringLiteral("pw-that-must-not-show")));
    }
}

} // namespace

namespace {

TEST(SqlTextTest, QuotedLiteralsDoubleTheirQuotes) {
    EXPECT_EQ(arv::XWideQuotedStr(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(arv::XWideQuotedStr(QString()), QStringLiteral("''"));
}

} // namespace
