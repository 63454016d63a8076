/*
 * Tests the paged record list over a database table, the code-table window built on it, delete
 * checks, lookup queries and time parsing, each run on every backend through
 * `ARV_INSTANTIATE_BACKENDS`. The fixture creates a Ricambi table of 450 parts and an empty
 * Macchine table that names parts by code, and routes prompts to a scripted prompter. Tests build
 * a `TableDescription` (`parts()`) and read through `TableRepository` and `RecordList`, or drive a
 * `CodeTableController` by action names and check what the prompter was shown.
 */
#include "host/kmessage.h"
#include "host/window/codetablecontroller.h"
#include "host/window/recordlist.h"
#include "host/window/tablerepository.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "printers.h"
#include "support/testcompany.h"

using namespace arv;
using arv::test::CompanyTest;

namespace {

/// A table of 450 parts with a counter key and a code users know, and a table of machines that
/// name a part by its code: enough rows for three pages of a list.
class RecordListTest : public CompanyTest {
protected:
    // Enough rows that `reload` plus two `fetchMore` calls are needed to read them all.
    static constexpr int kParts = 450;

    void SetUp() override {
        CompanyTest::SetUp();
        // When the base class skips the backend, the tables must not be created.
        if (IsSkipped())
            return;
        m_host = m_company->openHost();
        Db& db = m_host->db();
        const Dialect& d = db.dialect();
        // The counter column comes from the dialect, so KRicambio is numbered by the database in
        // insert order: part i gets counter i.
        db.exec(QStringLiteral("CREATE TABLE Ricambi (%1, IdRicambio VARCHAR(10) NOT NULL, "
                               "DsRicambio VARCHAR(60) NOT NULL, Tipo INTEGER NOT NULL, "
                               "Attivo SMALLINT NOT NULL)")
                    .arg(d.identityColumn(QStringLiteral("KRicambio"))));
        db.exec(QStringLiteral("CREATE TABLE Macchine (IdMacchina VARCHAR(10) NOT NULL, "
                               "IdRicambio VARCHAR(10) NOT NULL)"));
        // All 450 inserts go in one write transaction, committed once.
        WriteTx tx(db);
        for (int i = 1; i <= kParts; ++i) {
            SqlQuery q(db, QStringLiteral("INSERT INTO Ricambi (IdRicambio, DsRicambio, Tipo, "
                                          "Attivo) VALUES (:id, :ds, :tipo, 1)"));
            // Codes are zero-padded (R0001…R0450) so text order matches number order. Each
            // multiple of 50 (nine parts, R0050 to R0450) gets the description "Tamburo 50% nero".
            // Tipo cycles 1, 2, 0.
            q.bind(QStringLiteral(":id"), QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')))
                .bind(QStringLiteral(":ds"), i % 50 == 0 ? QStringLiteral("Tamburo 50% nero")
                                                         : QStringLiteral("Ricambio %1").arg(i))
                .bind(QStringLiteral(":tipo"), i % 3)
                .exec();
        }
        tx.commit();
        // Messages and questions go to `m_prompter` for the tests to answer and inspect;
        // `TearDown` removes it before the host goes.
        setCurrentPrompter(&m_prompter);
    }
    void TearDown() override {
        setCurrentPrompter(nullptr);
        m_host.reset();
        CompanyTest::TearDown();
    }
    // IdRicambio is the code users type and the sort order. The delete check refuses deleting a
    // part while a Macchine row holds its code in IdRicambio, with the message's %1 filled with
    // that code.
    static TableDescription parts() {
        TableDescription t;
        t.table = QStringLiteral("Ricambi");
        t.caption = QStringLiteral("Ricambi");
        t.fields = {counterField("KRicambio"), textField("IdRicambio", "Codice", 10, true),
                    textField("DsRicambio", "Descrizione", 60),
                    choiceField("Tipo", "Tipo", {{0, QStringLiteral("Toner")},
                                                 {1, QStringLiteral("Tamburo")},
                                                 {2, QStringLiteral("Altro")}}),
                    flagField("Attivo", "Attivo")};
        t.userCode = QStringLiteral("IdRicambio");
        t.orderBy = QStringLiteral("IdRicambio");
        t.searchColumns = {QStringLiteral("IdRicambio"), QStringLiteral("DsRicambio")};
        t.emptyText = QStringLiteral("Nessun ricambio: premere Nuovo");
        t.deleteChecks = {{QStringLiteral("Macchine"), QStringLiteral("IdRicambio"),
                           QStringLiteral("Ricambio %1 montato su delle macchine")}};
        return t;
    }

    std::unique_ptr<Host> m_host;
    ScriptedPrompter m_prompter;
};

TEST_P(RecordListTest, TheListIsReadAPageAtATimeFilteredAndSortedInSql) {
    TableRepository source(m_host->db(), parts());
    RecordList list(parts(), &source);
    list.reload();
    // `reload` reads only the first page, while `total` counts every matching row.
    EXPECT_EQ(list.count(), RecordList::kPageSize);
    EXPECT_EQ(list.total(), kParts);
    // The rows hold the key and the list's columns, not the whole record.
    EXPECT_TRUE(list.row(0).contains(QStringLiteral("KRicambio")));
    EXPECT_EQ(list.value(0, QStringLiteral("IdRicambio")).toString(), QStringLiteral("R0001"));
    list.fetchMore();
    list.fetchMore();
    EXPECT_EQ(list.count(), kParts);
    EXPECT_FALSE(list.canFetchMore());

    // The filter looks in code and description without case; a typed "%" is a percent sign.
    const struct {
        const char* filter;
        int matches;
    } filters[] = {{"r000", 9}, {"RICAMBIO 44", 11}, {"50%", 9}, {"nulla", 0}, {"", kParts}};
    for (const auto& f : filters) {
        list.setFilter(QString::fromUtf8(f.filter));
        EXPECT_EQ(list.total(), f.matches) << f.filter;
    }
    list.setFilter(QString());
    EXPECT_EQ(list.emptyText(), QStringLiteral("Nessun ricambio: premere Nuovo"));
    list.setFilter(QStringLiteral("nulla"));
    // With a filter set, the empty text names the filter instead of the table's own hint.
    EXPECT_EQ(list.emptyText(), QStringLiteral("Nessun record contiene \"nulla\""));

    list.setFilter(QString());
    // The column name matches without case, and the descending sort puts R0450 first.
    list.setSort(QStringLiteral("idricambio"), true);
    EXPECT_EQ(list.value(0, QStringLiteral("IdRicambio")).toString(), QStringLiteral("R0450"));
    // A sort text that is not a column is refused as a UserError.
    EXPECT_THROW(list.setSort(QStringLiteral("KRicambio; DROP TABLE Ricambi"), false), UserError);

    // Finding a record reads further pages; a code is found whatever the filter and its case.
    list.setSort(QString(), false);
    // Found in lower case; R0420 sits at zero-based index 419, and reaching it reads the remaining
    // pages.
    const auto key = list.keyOfCode(QStringLiteral("r0420"));
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(list.indexOf(*key), 419);
    EXPECT_EQ(list.count(), kParts); // three pages read
    EXPECT_FALSE(list.keyOfCode(QStringLiteral("X9")).has_value());
}

TEST_P(RecordListTest, AWindowOpensAndMovesByTheCodeUsersKnow) {
    CodeTableController w(parts());
    // `load` shows the first record in code order.
    w.load();
    EXPECT_EQ(w.value(QStringLiteral("IdRicambio")).toString(), QStringLiteral("R0001"));
    // Opening by code ignores case and makes the zero-based row 300 current for R0301.
    ASSERT_TRUE(w.initForm(QStringLiteral("r0301")));
    EXPECT_EQ(w.value(QStringLiteral("DsRicambio")).toString(), QStringLiteral("Ricambio 301"));
    EXPECT_EQ(w.currentRow(), 300);
    ASSERT_TRUE(w.trigger(QStringLiteral("Ultimo")));
    EXPECT_EQ(w.value(QStringLiteral("IdRicambio")).toString(), QStringLiteral("R0450"));
    // At the last record, the move to the next one is disabled.
    EXPECT_FALSE(w.isActionEnabled(QStringLiteral("Successivo")));
    EXPECT_FALSE(w.initForm(QStringLiteral("R9999")));
    // An unknown code is refused, and the prompter is told which code was not found.
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Record non trovato: R9999"));

    // "Apri" asks for the code, never for the counter.
    m_prompter.queueAnswer(QStringLiteral("R0002"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Apri")));
    EXPECT_EQ(m_prompter.shown().last().request.text, QStringLiteral("Codice:"));
    EXPECT_EQ(w.value(QStringLiteral("IdRicambio")).toString(), QStringLiteral("R0002"));

    // The filter shows its first record; a record saved outside the filter is shown anyway.
    ASSERT_TRUE(w.filterList(QStringLiteral("tamburo")));
    // "tamburo" matches the nine parts whose number is a multiple of 50, and R0050 is the first in
    // code order.
    EXPECT_EQ(w.rowCount(), 9);
    EXPECT_EQ(w.value(QStringLiteral("IdRicambio")).toString(), QStringLiteral("R0050"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Modifica")));
    w.setText(QStringLiteral("DsRicambio"), QStringLiteral("Rullo"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Salva")));
    // The saved description "Rullo" no longer matches the filter, yet the record stays shown and
    // the search text is cleared.
    EXPECT_EQ(w.value(QStringLiteral("IdRicambio")).toString(), QStringLiteral("R0050"));
    EXPECT_EQ(w.searchText(), QString());
}

TEST_P(RecordListTest, ADeleteIsRefusedWhileARowNamesTheRecordsCode) {
    // The machine names part R0002 by its code; part R0001 has counter 1, which a check
    // comparing counters with codes would take for a use of "1", or miss "R0002".
    m_host->db().exec(QStringLiteral("INSERT INTO Macchine VALUES ('M1', 'R0002')"));
    // '1' is part R0001's counter, not any part's code.
    m_host->db().exec(QStringLiteral("INSERT INTO Macchine VALUES ('M2', '1')"));
    CodeTableController w(parts());
    w.load();
    // The answer is queued ahead of the delete; the check still refuses it, and the message names
    // R0002.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(w.initForm(QStringLiteral("R0002")));
    EXPECT_FALSE(w.trigger(QStringLiteral("Elimina")));
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Ricambio R0002 montato su delle macchine"));
    // A refused delete leaves all 450 parts.
    EXPECT_EQ(w.recordList()->total(), kParts);

    ASSERT_TRUE(w.initForm(QStringLiteral("R0001")));
    m_prompter.queueAnswer(QStringLiteral("yes"));
    // R0001's code appears in no Macchine row, so the delete goes through.
    ASSERT_TRUE(w.trigger(QStringLiteral("Elimina")));
    EXPECT_EQ(w.recordList()->total(), kParts - 1);
    // After the delete, the total drops by one and the window shows the next record, R0002.
    EXPECT_EQ(w.value(QStringLiteral("IdRicambio")).toString(), QStringLiteral("R0002"));
}

TEST_P(RecordListTest, LookUpsAreSearchedAPageAtATimeAndCheckedOneCodeAtATime) {
    Db& db = m_host->db();
    LookupDef parts{.table = QStringLiteral("Ricambi"),
                    .codeColumn = QStringLiteral("IdRicambio"),
                    .textColumn = QStringLiteral("DsRicambio")};
    // Codes that start with the text come before those whose description holds it.
    const auto found = TableRepository::lookupSearch(db, parts, QStringLiteral("r010"), 0, 5);
    ASSERT_EQ(found.size(), 5);
    EXPECT_EQ(found.first().code.toString(), QStringLiteral("R0100"));
    EXPECT_EQ(TableRepository::lookupSearch(db, parts, QStringLiteral("50%"), 0, 100).size(), 9);
    // From offset 440 only ten of the 450 codes remain.
    EXPECT_EQ(TableRepository::lookupSearch(db, parts, QString(), 440, 100).size(), 10);
    EXPECT_EQ(TableRepository::lookupText(db, parts, QStringLiteral("R0007")),
              QStringLiteral("Ricambio 7"));
    EXPECT_FALSE(TableRepository::lookupText(db, parts, QStringLiteral("R9999")).has_value());
    // Fixed values of other columns narrow the table (the accounts of one kind).
    parts.where.insert(QStringLiteral("Tipo"), 1);
    EXPECT_FALSE(TableRepository::lookupText(db, parts, QStringLiteral("R0003")).has_value());
    EXPECT_TRUE(TableRepository::lookupText(db, parts, QStringLiteral("R0004")).has_value());
}

ARV_INSTANTIATE_BACKENDS(RecordListTest);

// Time fields take ":", "." or "," as the separator before the minutes. A decimal field reads "."
// as grouping ("8.300" is 8300) and "," as the decimal mark.
TEST(FieldText, TimesOfDayTakeAnySeparatorWhileOtherNumbersStayItalian) {
    const FieldDef time = timeField("T1MDa", "Dalle");
    const FieldDef amount = decimalField("Importo", "Importo", 2);
    const struct {
        const FieldDef* field;
        const char* typed;
        const char* value; // empty: refused
    } cases[] = {{&time, "8:30", "8.30"},   {&time, "8.30", "8.30"}, {&time, "8,30", "8.30"},
                 {&time, "17", "17"},       {&time, "8.3.0", ""},   {&time, "8:305", ""},
                 {&amount, "8.300", "8300"}, {&amount, "8,30", "8.30"}};
    for (const auto& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        // An empty expected value marks a case that must be refused.
        if (*c.value == '\0') {
            EXPECT_THROW(parseFieldText(*c.field, typed), UserError) << c.typed;
            continue;
        }
        EXPECT_EQ(Decimal::fromVariant(parseFieldText(*c.field, typed)),
                  Decimal::fromString(QString::fromLatin1(c.value)))
            << c.typed;
    }
}

// Replacements table whose IdRicambio is a lookup on Ricambi, so the filter can match a part's
// description through it, and whose Data can be searched by a day typed the Italian way.
TEST_P(RecordListTest, AListFindsACodeByItsDescriptionAndADayAsTypedAndSaysWhenLimited) {
    Db& db = m_host->db();
    db.exec(QStringLiteral("CREATE TABLE Sostituzioni (KSost INTEGER NOT NULL, "
                           "IdRicambio VARCHAR(10) NOT NULL, Data %1)")
                .arg(db.dialect().typeName(ColumnType::Date)));
    const struct {
        int key;
        const char* part;
        QDate day;
    } rows[] = {{1, "R0050", QDate(2026, 3, 31)},
                {2, "R0007", QDate(2026, 3, 31)},
                {3, "R0100", QDate(2026, 4, 1)}};
    for (const auto& r : rows) {
        SqlQuery q(db, QStringLiteral("INSERT INTO Sostituzioni VALUES (:k, :r, :d)"));
        q.bind(QStringLiteral(":k"), r.key)
            .bind(QStringLiteral(":r"), QString::fromLatin1(r.part))
            .bind(QStringLiteral(":d"), r.day)
            .exec();
    }
    TableDescription t;
    t.table = QStringLiteral("Sostituzioni");
    t.fields = {integerField("KSost", "Numero"),
                lookupField("IdRicambio", "Ricambio", "Ricambi", "IdRicambio", "DsRicambio"),
                dateField("Data", "Data")};
    t.fields[0].key = true;
    // Newest day first, then by key, so key 3 (1 April) leads.
    t.orderBy = QStringLiteral("Data DESC, KSost");
    t.searchColumns = {QStringLiteral("IdRicambio"), QStringLiteral("Data")};
    TableRepository source(db, t);
    RecordList list(t, &source);
    list.reload();
    EXPECT_EQ(list.value(0, QStringLiteral("KSost")).toInt(), 3); // the newest first

    // The part's description ("Tamburo 50% nero" is R0050's and R0100's), its code, a day typed
    // the Italian way with any separator; a text that only looks like a date finds nothing.
    const struct {
        const char* filter;
        int matches;
    } filters[] = {{"tamburo", 2}, {"r0007", 1}, {"31/03/2026", 2},
                   {"31.3.26", 2},  {"1-4-2026", 1}, {"31/02/2026", 0}};
    for (const auto& f : filters) {
        list.setFilter(QString::fromUtf8(f.filter));
        EXPECT_EQ(list.total(), f.matches) << f.filter;
    }
    list.setFilter(QString());

    // Limited to some records, the list says so until it is shown whole again.
    EXPECT_FALSE(list.isLimited());
    // Limiting to keys 1 and 3 leaves two rows, and the label is shown with that count.
    list.setKeys(QStringLiteral("KSost"), {1, 3}, QStringLiteral("Sostituzioni del giro"));
    EXPECT_EQ(list.total(), 2);
    EXPECT_EQ(list.limitText(), QStringLiteral("Sostituzioni del giro (2)"));
    // An empty column and key list lifts the limit, and the label goes with it.
    list.setKeys(QString(), {});
    EXPECT_FALSE(list.isLimited());
    EXPECT_EQ(list.limitText(), QString());
    EXPECT_EQ(list.total(), 3);
}

} // namespace
