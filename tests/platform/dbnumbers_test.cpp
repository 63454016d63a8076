#include "support/testcompany.h"

#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

using namespace arv;
using arv::test::CompanyTest;

namespace {

Decimal D(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

/// Numbers in a NUMERIC(19,6) column: what is accepted comes back exactly, on both databases,
/// and what one of them could not keep is refused by both.
class DbNumbersTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        m_db = m_company->connect();
        const Dialect& d = m_db->dialect();
        m_db->exec(QStringLiteral("CREATE TABLE Numeri (%1, Gruppo VARCHAR(10) NOT NULL, "
                                  "Importo %2 NOT NULL DEFAULT 0)")
                       .arg(d.identityColumn(QStringLiteral("KNumeri")),
                            d.typeName(ColumnType::Decimal)));
    }
    void TearDown() override {
        m_db.reset();
        CompanyTest::TearDown();
    }

    void insert(const Decimal& amount, const QString& group = QStringLiteral("G")) {
        SqlQuery q(*m_db, QStringLiteral("INSERT INTO Numeri (Gruppo, Importo) VALUES (:g, :i)"));
        q.bind(QStringLiteral(":g"), group).bind(QStringLiteral(":i"), amount).exec();
    }

    /// The value of one query column, read both as Decimal and through value() as the windows'
    /// generic rows do; the two must agree.
    Decimal one(const QString& sql, const Decimal& bound = 0) {
        SqlQuery q(*m_db, sql);
        if (sql.contains(QLatin1String(":x")))
            q.bind(QStringLiteral(":x"), bound);
        q.exec();
        EXPECT_TRUE(q.next()) << sql.toStdString();
        const Decimal viaValue = Decimal::fromVariant(q.value(0));
        EXPECT_EQ(q.decimal(q.record().fieldName(0)), viaValue);
        return viaValue;
    }

    std::unique_ptr<Db> m_db;
};

TEST_P(DbNumbersTest, ValuesWithinTheLimitsComeBackExactly) {
    const char* values[] = {
        "9999999999999.99",  // the largest amount: 13 integer digits, 2 decimals
        "-9999999999999.99", "1234567890123", "999999999.999999", "123456789.123456",
        "0.000001",          "-0.000001",     "0.1",             "-123.45",
    };
    int n = 0;
    for (const char* v : values) {
        const Decimal d = D(v);
        SCOPED_TRACE(v);
        insert(d, QStringLiteral("R%1").arg(++n));
        SqlQuery q(*m_db, QStringLiteral("SELECT Importo FROM Numeri WHERE Gruppo = :g"));
        q.bind(QStringLiteral(":g"), QStringLiteral("R%1").arg(n)).exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.decimal(QStringLiteral("Importo")), d);
        EXPECT_EQ(Decimal::fromVariant(q.value(QStringLiteral("Importo"))), d);
    }
}

TEST_P(DbNumbersTest, ValuesBeyondTheLimitsAreRefusedAndNothingIsWritten) {
    insert(D("5"));
    struct Row {
        const char* value;
        const char* shown; // as the message names it
    };
    const Row rows[] = {
        {"10000000000000", "10.000.000.000.000"},                 // 14 integer digits
        {"-10000000000000", "-10.000.000.000.000"},
        {"9999999999999999.99", "9.999.999.999.999.999,99"},     // typed in a window
        {"123456789012.123456", "123.456.789.012,123456"},       // 18 significant digits
        {"1234567890.123456", "1.234.567.890,123456"},           // 16 significant digits
        {"9999999999999.999", "9.999.999.999.999,999"},          // 16 significant digits
        {"0.0000001", "0,0000001"},                              // 7 decimals
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        WriteTx tx(*m_db);
        try {
            insert(D(r.value));
            FAIL() << "accepted";
        } catch (const UserError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromLatin1(r.shown))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("15 cifre significative")));
        }
        // Nothing ran: the transaction is still good.
        EXPECT_FALSE(m_db->transactionFailed());
        tx.commit();
    }
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) AS n FROM Numeri")), 1);
    EXPECT_EQ(one(QStringLiteral("SELECT SUM(Importo) AS s FROM Numeri")), 5);
    // A comparison value is held to the same limits.
    EXPECT_THROW(one(QStringLiteral("SELECT COUNT(*) AS n FROM Numeri WHERE Importo > :x"),
                     D("0.1234567")),
                 UserError);
}

TEST_P(DbNumbersTest, SumsOfManySmallValuesAndComparisonsStayExact) {
    {
        WriteTx tx(*m_db);
        // Enough rows for double addition to drift past the 15th digit.
        for (int i = 0; i < 1000; ++i) {
            insert(D("0.1"), QStringLiteral("DECIMI"));
            insert(D("0.01"), QStringLiteral("CENT"));
        }
        insert(D("9999999999999.99"), QStringLiteral("MAX"));
        insert(D("0.000001"), QStringLiteral("MIN"));
        insert(D("1234567890123"), QStringLiteral("BIG"));
        tx.commit();
    }
    const QString sum = QStringLiteral("SELECT SUM(Importo) AS s FROM Numeri WHERE Gruppo = '%1'");
    EXPECT_EQ(one(sum.arg(QStringLiteral("DECIMI"))), D("100"));
    EXPECT_EQ(one(sum.arg(QStringLiteral("CENT"))), D("10"));
    EXPECT_EQ(one(QStringLiteral("SELECT SUM(Importo) AS s FROM Numeri WHERE Gruppo IN "
                                 "('DECIMI', 'CENT')")),
              D("110"));
    EXPECT_EQ(one(QStringLiteral("SELECT SUM(Importo) AS s FROM Numeri WHERE Gruppo = 'NESSUNO'")),
              0);
    // Printed by SQLite in exponent form ("1.0e-06", "2.0e+15"): still read exactly.
    EXPECT_EQ(one(sum.arg(QStringLiteral("MIN"))), D("0.000001"));
    EXPECT_EQ(one(QStringLiteral("SELECT SUM(Importo) * 1000 AS s FROM Numeri "
                                 "WHERE Gruppo = 'BIG'")),
              D("1234567890123000"));

    // Bound values compare with stored ones, and with sums (SQLite would rank a text above
    // every number there).
    const QString count = QStringLiteral("SELECT COUNT(*) AS n FROM Numeri WHERE Importo = :x");
    EXPECT_EQ(one(count, D("0.1")), 1000);
    EXPECT_EQ(one(count, D("0.01")), 1000);
    EXPECT_EQ(one(count, D("9999999999999.99")), 1);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) AS n FROM Numeri WHERE Importo > :x"),
                  D("9999999999999.98")),
              1);
    const QString having = QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT Gruppo FROM Numeri "
                                          "GROUP BY Gruppo HAVING SUM(Importo) %1 :x) g");
    EXPECT_EQ(one(having.arg(QLatin1Char('>')), D("99.99")), 3); // DECIMI, MAX and BIG
    EXPECT_EQ(one(having.arg(QLatin1Char('<')), D("10.01")), 2); // CENT and MIN
    EXPECT_EQ(one(having.arg(QLatin1Char('=')), D("100")), 1);   // exact sums compare exactly
}

ARV_INSTANTIATE_BACKENDS(DbNumbersTest);

} // namespace
