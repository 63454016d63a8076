/*
 * Tests TFTavoDMDBFunzioni on each backend: scripts split into batches by GO lines, the version
 * register, checks on objects and columns, and script files. A last test, with no database, checks
 * splitSqliteStatements. The fixture opens its own connection, creates table Nota and installs a
 * scripted prompter, so messages are counted in m_prompter instead of being shown. TearDown
 * removes the prompter before dropping the connection. Tests read Nota back through notes().
 */
#include "support/testcompany.h"

#include "host/kmessage.h"
#include "library/dbfunzioni.h"
#include "library/sqlbatch.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

using namespace arv;
using arv::test::CompanyTest;

namespace {

class DbFunzioniTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        m_db = m_company->connect();
        m_db->exec(QStringLiteral("CREATE TABLE Nota (Testo VARCHAR(80))"));
        setCurrentPrompter(&m_prompter);
    }
    void TearDown() override {
        setCurrentPrompter(nullptr);
        m_db.reset();
        CompanyTest::TearDown();
    }
    // Sorted by text, so comparisons do not depend on the order in which batches ran.
    QStringList notes() {
        SqlQuery q(*m_db, QStringLiteral("SELECT Testo FROM Nota ORDER BY Testo"));
        q.exec();
        QStringList out;
        while (q.next())
            out << q.text(QStringLiteral("Testo"));
        return out;
    }
    // The text goes between the quotes as it is; the test values contain no quote.
    static QString ins(const char* text) {
        return QStringLiteral("INSERT INTO Nota (Testo) VALUES ('%1')").arg(QString::fromLatin1(text));
    }

    std::unique_ptr<Db> m_db;
    ScriptedPrompter m_prompter;
};

TEST_P(DbFunzioniTest, ScriptBatchRules) {
    const struct {
        const char* name;
        QStringList lines;
        bool ok;
        int messages;
        QStringList notes;
    } cases[] = {
        {"one batch without GO", {ins("a")}, true, 0, {QStringLiteral("a")}},
        {"GO last runs no empty batch",
         {ins("a"), QStringLiteral("GO"), QString(), ins("b"), QStringLiteral("GO")}, true, 0,
         {QStringLiteral("a"), QStringLiteral("b")}},
        {"blank lines inside a batch are dropped",
         {QStringLiteral("INSERT INTO Nota (Testo)"), QStringLiteral("   "), QStringLiteral("VALUES ('c')")},
         true, 0, {QStringLiteral("c")}},
        {"lower-case go and a Windows line end separate",
         {ins("d"), QStringLiteral("go"), ins("e"), QStringLiteral("GO\r"), ins("f")}, true, 0,
         {QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")}},
        {"an indented GO is SQL, and the next batch still runs",
         {ins("g"), QStringLiteral(" GO"), QStringLiteral("GO"), ins("h")}, false, 1, {QStringLiteral("h")}},
    };
    // Last case: " GO" is indented, so it is not a separator. "INSERT g" plus " GO" runs as one
    // batch, which fails with one message and inserts nothing. The next "GO" separates, "INSERT h"
    // runs, and the call returns false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty table and an empty message list.
        m_db->exec(QStringLiteral("DELETE FROM Nota"));
        m_prompter.clear();
        EXPECT_EQ(TFTavoDMDBFunzioni::EseguiScript(c.lines, *m_db), c.ok);
        EXPECT_EQ(m_prompter.shown().size(), c.messages);
        EXPECT_EQ(notes(), c.notes);
    }
}

// Inside a write transaction a failing middle batch leaves the batches around it in place: after
// the commit both a and b are there.
TEST_P(DbFunzioniTest, AFailedBatchInsideATransactionSpoilsNothingElse) {
    WriteTx tx(*m_db);
    const QStringList lines = {ins("a"), QStringLiteral("GO"), QStringLiteral("INSERT INTO Missing VALUES (1)"),
                               QStringLiteral("GO"), ins("b")};
    EXPECT_FALSE(TFTavoDMDBFunzioni::EseguiScript(lines, *m_db));
    tx.commit();
    EXPECT_EQ(notes(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

// IF NOT EXISTS lets the same line succeed twice with no message.
TEST_P(DbFunzioniTest, AddColumnIfMissingRunsTwiceHarmlessly) {
    const QStringList lines = {QStringLiteral("ALTER TABLE Nota ADD COLUMN IF NOT EXISTS Extra SMALLINT NOT NULL DEFAULT 0")};
    EXPECT_TRUE(TFTavoDMDBFunzioni::EseguiScript(lines, *m_db));
    EXPECT_TRUE(TFTavoDMDBFunzioni::EseguiScript(lines, *m_db));
    EXPECT_TRUE(m_db->columnExists(QStringLiteral("Nota"), QStringLiteral("Extra")));
    EXPECT_TRUE(m_prompter.shown().isEmpty());
}

TEST_P(DbFunzioniTest, VersionRegister) {
    EXPECT_FALSE(m_db->tableExists(QStringLiteral("TavoVersione")));
    // Before any version is recorded, the register reports version 1, "Versione iniziale".
    const TRTavoVersione first = TFTavoDMDBFunzioni::RecuperaVersione(QStringLiteral("MODULO"), *m_db);
    EXPECT_EQ(first.IdVersione, 1);
    EXPECT_EQ(first.DsVersione, QStringLiteral("Versione iniziale"));
    EXPECT_TRUE(TFTavoDMDBFunzioni::TestVersione(QStringLiteral("MODULO"), 1, *m_db));
    EXPECT_FALSE(TFTavoDMDBFunzioni::TestVersione(QStringLiteral("MODULO"), 2, *m_db));
    EXPECT_FALSE(TFTavoDMDBFunzioni::TestVersione(QStringLiteral("ALTRO"), 1, *m_db));

    // Numbers are identifiers: the highest is returned, whatever order they came in.
    for (int v : {2021021, 4, 201010})
        EXPECT_TRUE(TFTavoDMDBFunzioni::AggiornaVersione({QStringLiteral("MODULO"), v, QStringLiteral("x"),
                                                          QDateTime::currentDateTime()},
                                                         *m_db));
    // The highest number wins, not the last one recorded: 2021021 was written before 4 and 201010.
    EXPECT_EQ(TFTavoDMDBFunzioni::RecuperaVersione(QStringLiteral("MODULO"), *m_db).IdVersione, 2021021);
    // A row recorded twice is refused and shown.
    EXPECT_FALSE(TFTavoDMDBFunzioni::AggiornaVersione({QStringLiteral("MODULO"), 4, QStringLiteral("x"),
                                                       QDateTime::currentDateTime()},
                                                      *m_db));
    // The duplicate produces the only message of the test.
    EXPECT_EQ(m_prompter.shown().size(), 1);
}

TEST_P(DbFunzioniTest, ObjectsAndColumns) {
    // The name is checked as "NOTA" against a table created as Nota.
    EXPECT_TRUE(TFTavoDMDBFunzioni::TestEsistenzaOggettoDB(0, QStringLiteral("NOTA"), *m_db));
    EXPECT_FALSE(TFTavoDMDBFunzioni::TestEsistenzaOggettoDB(0, QStringLiteral("Nessuna"), *m_db));

    m_db->exec(ins("riga"));
    const TRTavoDBCampo campo{QStringLiteral("Nota"), QStringLiteral("Stato"), 0, QStringLiteral("N'uovo"), 10};
    // The default holds an apostrophe and reaches the existing row unchanged.
    EXPECT_TRUE(TFTavoDMDBFunzioni::AggiornoCampo(campo, *m_db));
    SqlQuery q(*m_db, QStringLiteral("SELECT Stato FROM Nota"));
    q.exec().next();
    EXPECT_EQ(q.text(QStringLiteral("Stato")), QStringLiteral("N'uovo"));
    // A second call on the existing column changes nothing.
    m_db->exec(QStringLiteral("UPDATE Nota SET Stato = 'cambiato'"));
    // The column already exists, so its values stay as the UPDATE left them.
    EXPECT_TRUE(TFTavoDMDBFunzioni::AggiornoCampo(campo, *m_db));
    SqlQuery again(*m_db, QStringLiteral("SELECT Stato FROM Nota"));
    again.exec().next();
    EXPECT_EQ(again.text(QStringLiteral("Stato")), QStringLiteral("cambiato"));

    // A table name carrying a semicolon is refused with UserError.
    EXPECT_THROW(TFTavoDMDBFunzioni::AggiornoCampo({QStringLiteral("Nota; DROP TABLE Nota"),
                                                    QStringLiteral("X"), 0, QString(), 5},
                                                   *m_db),
                 UserError);
    // True when the statement runs, false for a missing table or a blank statement.
    EXPECT_TRUE(TFTavoDMDBFunzioni::UpdateColumn(QStringLiteral("UPDATE Nota SET Stato = 'z'"), *m_db));
    EXPECT_FALSE(TFTavoDMDBFunzioni::UpdateColumn(QStringLiteral("UPDATE Nessuna SET x = 1"), *m_db));
    EXPECT_FALSE(TFTavoDMDBFunzioni::UpdateColumn(QStringLiteral("  "), *m_db));
}

TEST_P(DbFunzioniTest, ScriptFiles) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("s.sql")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("INSERT INTO Nota (Testo) VALUES ('file')\r\nGO\r\n");
    f.close();
    QFile(dir.filePath(QStringLiteral("empty.sql"))).open(QIODevice::WriteOnly);
    // A CRLF file ending in GO runs its one batch; an empty file and a missing file both return
    // false.
    EXPECT_TRUE(TFTavoDMDBFunzioni::CreazioneOggettoDB(dir.path(), QStringLiteral("s.sql"), *m_db));
    EXPECT_FALSE(TFTavoDMDBFunzioni::CreazioneOggettoDB(dir.path(), QStringLiteral("empty.sql"), *m_db));
    EXPECT_FALSE(TFTavoDMDBFunzioni::CreazioneOggettoDB(dir.path(), QStringLiteral("none.sql"), *m_db));
    EXPECT_EQ(notes(), QStringList{QStringLiteral("file")});
}

ARV_INSTANTIATE_BACKENDS(DbFunzioniTest);

// Semicolons inside quotes, comments and a trigger body do not split, so the batch gives three
// statements and the trigger stays whole.
TEST(SqliteSplitTest, SemicolonsInsideQuotesCommentsAndTriggersDoNotSplit) {
    const QString batch = QStringLiteral(
        "INSERT INTO a VALUES ('x;y');\n"
        "-- a comment; still a comment\n"
        "CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE b SET n = n + 1; DELETE FROM c; END;\n"
        "/* block; comment */ SELECT \"odd;name\" FROM a\n");
    const QStringList parts = splitSqliteStatements(batch);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("INSERT")));
    EXPECT_TRUE(parts[1].contains(QStringLiteral("DELETE FROM c; END;")));
    EXPECT_TRUE(parts[2].contains(QStringLiteral("\"odd;name\"")));
    // A comment and whitespace alone give no statement.
    EXPECT_TRUE(splitSqliteStatements(QStringLiteral("-- only a comment;\n  ")).isEmpty());
}

} // namespace
