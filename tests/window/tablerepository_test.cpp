/*
 * Tests TableRepository against every backend that ARV_INSTANTIATE_BACKENDS provides, using a
 * table of eleven articles built in the company database for each test. page() wraps selectPage
 * with a ListQuery and returns only the codes, in order. The tests check that the list filter
 * matches any part of any searched column regardless of case, including the integer column, and
 * treats typed % and _ as literal characters. They also check that countRows agrees with the
 * filter, that sorting and offset/limit paging keep one stable order, and that lookupSearch ranks
 * codes and lookupText finds a single description.
 */
#include "host/window/tablerepository.h"
#include "support/testcompany.h"

using namespace arv;
using arv::test::CompanyTest;

namespace {

/// Codes written apart by spaces.
QStringList list(const char* codes) {
    // Empty pieces are skipped, so "" gives an empty list, as the "zzqx" case expects.
    return QString::fromLatin1(codes).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

/// A small table of articles of its own, with a code, a description, a whole number among the
/// searched columns and an index on the description, as the masters have.
class TableSearchTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        // When the base setup has skipped the test, stop here so that nothing touches the
        // database.
        if (IsSkipped())
            return;
        m_db = m_company->connect();
        m_db->exec(QStringLiteral("CREATE TABLE ProvaRicerca (Codice VARCHAR(10) NOT NULL "
                                  "PRIMARY KEY, Descrizione VARCHAR(60) NOT NULL DEFAULT '', "
                                  "Scaffale INTEGER NOT NULL DEFAULT 0)"));
        m_db->exec(QStringLiteral("CREATE INDEX ProvaRicerca_1 ON ProvaRicerca (Descrizione)"));
        // The rows cover the tricky cases. a125 is lower-case, BA12 contains A12 in the middle, C1
        // has A12 only in its description, and "Sconto 50%" sits beside "Sconto 500". "Cavo rame"
        // appears twice for a sort tie, and "Cavo_rame" has a real underscore.
        const struct {
            const char* code;
            const char* text;
            int shelf;
        } rows[] = {{"A12", "Viti inox M6", 3},         {"A120", "Dadi ottone", 120},
                    {"a125", "VITE autofilettante", 7}, {"BA12", "Rondelle", 4},
                    {"C1", "Tubo per A12", 5},          {"C2", "avvitatore a batteria", 6},
                    {"D1", "Sconto 50%", 8},            {"D2", "Sconto 500", 912},
                    {"D3", "Cavo rame", 10},            {"D4", "Cavo rame", 11},
                    {"D5", "Cavo_rame", 2}};
        for (const auto& r : rows) {
            m_db->exec(QStringLiteral("INSERT INTO ProvaRicerca VALUES ('%1', '%2', %3)")
                           .arg(QString::fromLatin1(r.code), QString::fromLatin1(r.text))
                           .arg(r.shelf));
        }
        m_desc.table = QStringLiteral("ProvaRicerca");
        m_desc.fields = {FieldDef{.name = QStringLiteral("Codice"), .length = 10, .key = true},
                         FieldDef{.name = QStringLiteral("Descrizione"), .length = 60},
                         FieldDef{.name = QStringLiteral("Scaffale"), .type = FieldType::Integer}};
        // Scaffale is searched as well, which is why the filter "12" finds D2 on shelf 912.
        m_desc.searchColumns = {QStringLiteral("Codice"), QStringLiteral("Descrizione"),
                                QStringLiteral("Scaffale")};
        m_lookup = LookupDef{.table = QStringLiteral("ProvaRicerca"),
                             .codeColumn = QStringLiteral("Codice"),
                             .textColumn = QStringLiteral("Descrizione")};
    }
    void TearDown() override {
        m_db.reset();
        CompanyTest::TearDown();
    }

    QStringList codes(const QList<QVariantMap>& rows) const {
        QStringList out;
        for (const QVariantMap& r : rows)
            out << r.value(QStringLiteral("Codice")).toString();
        return out;
    }
    QStringList codes(const QList<LookupChoice>& choices) const {
        QStringList out;
        for (const LookupChoice& c : choices)
            out << c.code.toString();
        return out;
    }
    // The defaults mean no sort, ascending, from the first row. A limit of -1 returns every match,
    // as the filter test expects.
    QStringList page(const QString& filter, const QString& sort = {}, bool descending = false,
                     int offset = 0, int limit = -1) {
        ListQuery q;
        q.filter = filter;
        q.sortColumn = sort;
        q.descending = descending;
        q.offset = offset;
        q.limit = limit;
        return codes(TableRepository::selectPage(*m_db, m_desc, m_desc.fields, q));
    }

    std::unique_ptr<Db> m_db;
    TableDescription m_desc;
    LookupDef m_lookup;
};

TEST_P(TableSearchTest, TheListFilterFindsTextsWithoutCaseNumbersAndTypedWildcards) {
    const struct {
        const char* filter;
        const char* expected;
    } cases[] = {
        {"vit", "A12 a125 C2"}, // "Viti", "VITE", "avvitatore"
        {"  VIT ", "A12 a125 C2"},
        {"a12", "A12 A120 a125 BA12 C1"}, // codes of any case, and a description
        {"12", "A12 A120 a125 BA12 C1 D2"}, // D2 on shelf 912
        {"50%", "D1"},
        {"cavo_", "D5"},
        {"zzqx", ""},
    };
    for (const auto& c : cases) {
        const QString filter = QString::fromLatin1(c.filter);
        QStringList found = page(filter);
        found.sort(); // the key order of mixed-case codes is the database's collation
        QStringList expected = list(c.expected);
        expected.sort();
        EXPECT_EQ(found, expected) << c.filter;
        ListQuery q;
        q.filter = filter;
        // The count for the same filter must equal the number of rows a full page returns.
        EXPECT_EQ(TableRepository::countRows(*m_db, m_desc, q), expected.size()) << c.filter;
    }
}

TEST_P(TableSearchTest, AFilteredListSortedByAColumnKeepsThatOrderPageByPage) {
    // The order of the whole list, restricted to the matches: whatever the database's collation,
    // and ties on the description ("Cavo rame" twice) by code, descending the sort column only.
    for (const bool descending : {false, true}) {
        // The whole table in description order is the reference: each filtered page must be the
        // same order with non-matches removed.
        const QStringList all = page({}, QStringLiteral("Descrizione"), descending);
        for (const char* f : {"e", "vit", "a12", "rame"}) {
            const QString filter = QString::fromLatin1(f);
            const QStringList matches = page(filter);
            QStringList expected;
            for (const QString& c : all)
                if (matches.contains(c))
                    expected << c;
            // The sort column is matched regardless of case, so "descrizione" sorts like
            // "Descrizione".
            EXPECT_EQ(page(filter, QStringLiteral("descrizione"), descending), expected) << f;
            // Offset 1 and limit 2 must give the second and third entries of the same order.
            EXPECT_EQ(page(filter, QStringLiteral("Descrizione"), descending, 1, 2),
                      expected.mid(1, 2))
                << f;
        }
    }
    const QStringList rame = page(QStringLiteral("rame"), QStringLiteral("Descrizione"));
    // The two "Cavo rame" rows tie on description and are ordered by code ascending, so D4 follows
    // D3.
    EXPECT_EQ(rame.indexOf(QStringLiteral("D4")), rame.indexOf(QStringLiteral("D3")) + 1);
    // The rows containing "e", sorted by shelf descending, start with A120 (120), D4 (11) and D3
    // (10). D2 on shelf 912 has no "e".
    EXPECT_EQ(page(QStringLiteral("e"), QStringLiteral("Scaffale"), true, 0, 3),
              list("A120 D4 D3"));
}

TEST_P(TableSearchTest, LookupSearchPutsCodesStartingWithTheTextFirst) {
    // For "a12", the codes starting with the text (A12, A120, a125) come first. BA12, which
    // contains it in the middle, follows, then C1, which matches only in its description.
    const auto found = TableRepository::lookupSearch(*m_db, m_lookup, QStringLiteral("a12"), 0, 15);
    EXPECT_EQ(codes(found), list("A12 A120 a125 BA12 C1"));
    EXPECT_EQ(found.first().text, QStringLiteral("Viti inox M6"));
    // Offset 2 and limit 2 skip A12 and A120 and return the next two.
    EXPECT_EQ(codes(TableRepository::lookupSearch(*m_db, m_lookup, QStringLiteral("A12"), 2, 2)),
              list("a125 BA12"));
    // "Viti" does not contain "vite", so only a125's "VITE autofilettante" matches.
    EXPECT_EQ(codes(TableRepository::lookupSearch(*m_db, m_lookup, QStringLiteral("vite"), 0, 15)),
              list("a125"));
    EXPECT_EQ(codes(TableRepository::lookupSearch(*m_db, m_lookup, QStringLiteral("50%"), 0, 15)),
              list("D1"));
    // An empty text matches all eleven rows, and offset 9 leaves two.
    EXPECT_EQ(TableRepository::lookupSearch(*m_db, m_lookup, {}, 9, 15).size(), 2);
    EXPECT_EQ(TableRepository::lookupText(*m_db, m_lookup, QStringLiteral("C2")),
              QStringLiteral("avvitatore a batteria"));
    // A code that does not exist gives std::nullopt rather than an empty text.
    EXPECT_EQ(TableRepository::lookupText(*m_db, m_lookup, QStringLiteral("ZZ")), std::nullopt);
}

ARV_INSTANTIATE_BACKENDS(TableSearchTest);

} // namespace
