/*
 * Exercises a document window with a head and rows, through TestDocumentController, over the test
 * tables TestDocT and TestDocR on each backend. The fixture creates those tables on the host and
 * sends prompts to a ScriptedPrompter. addRow and saveFirstDocument type documents as a user
 * would. dbText reads a query's first column back, joined by commas, so each test can compare what
 * reached the database with what the window still holds. The tests cover a save writing head and
 * rows together, a failing row leaving the database untouched while the window keeps everything
 * typed, and row states across a save.
 */
#include "host/kmessage.h"
#include "platform/decimal.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "printers.h"
#include "support/testcompany.h"
#include "testwindows.h"

using namespace arv;
using arv::test::CompanyTest;
using arv::test::TestDocumentController;

namespace {

class DocumentWindowTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        m_host = m_company->openHost();
        // The document tables are created on this host's database before any window opens, so
        // every TestDocumentController in the tests finds them empty.
        arv::test::createTestDocumentTables(m_host->db());
        setCurrentPrompter(&m_prompter);
    }
    void TearDown() override {
        setCurrentPrompter(nullptr);
        m_host.reset();
        CompanyTest::TearDown();
    }
    // Each call adds a row, then types into the current row, which the tests rely on being the one
    // just added.
    void addRow(DocumentController& w, const QString& ds, const QString& qta,
                const QString& prezzo) {
        ASSERT_TRUE(w.trigger(QStringLiteral("AggiungiRiga")));
        w.setRowText(QStringLiteral("DsRigo"), ds);
        w.setRowText(QStringLiteral("Qta"), qta);
        w.setRowText(QStringLiteral("Prezzo"), prezzo);
    }
    /// Document 1 with rows "A" (2 x 10) and "B" (1 x 5), saved.
    void saveFirstDocument(DocumentController& w) {
        ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
        w.setText(QStringLiteral("DsDoc"), QStringLiteral("Primo"));
        addRow(w, QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("10"));
        addRow(w, QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("5"));
        // On failure the prompter's texts are streamed, so a refused save shows why.
        ASSERT_TRUE(w.trigger(QStringLiteral("Salva")))
            << m_prompter.texts().join(u'|').toStdString();
    }
    // Reads only the first column of each result row, in the order the query returns them.
    QString dbText(const QString& sql) {
        SqlQuery q(m_host->db(), sql);
        q.exec();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out.join(QLatin1Char(','));
    }
    // Takes every row from allRows, including ones marked Deleted but not yet written.
    QList<Stato> rowStates(const DocumentController& w) {
        QList<Stato> out;
        for (const auto& r : w.rows().allRows())
            out << r.stato;
        return out;
    }

    std::unique_ptr<Host> m_host;
    ScriptedPrompter m_prompter;
};

TEST_P(DocumentWindowTest, ANewDocumentIsWrittenWithItsRowsAndTotals) {
    TestDocumentController w;
    saveFirstDocument(w);
    EXPECT_EQ(w.editState(), EditState::Browse);
    // A lookup takes only the codes of its table.
    ASSERT_EQ(w.lookupChoices(QStringLiteral("IdUtente")).size(), 1);
    EXPECT_EQ(w.lookupChoices(QStringLiteral("IdUtente")).at(0).text,
              QStringLiteral("Amministratore"));
    // A code that is not among the lookup's choices (99) throws without starting an edit. A valid
    // one (1) starts an edit that saves.
    EXPECT_THROW(w.setText(QStringLiteral("IdUtente"), QStringLiteral("99")), UserError);
    EXPECT_EQ(w.editState(), EditState::Browse);
    w.setText(QStringLiteral("IdUtente"), QStringLiteral("1"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Salva")));
    EXPECT_EQ(dbText(QStringLiteral("SELECT IdUtente FROM TestDocT")), QStringLiteral("1"));
    EXPECT_EQ(w.value(QStringLiteral("NumDoc")).toInt(), 1);
    // The total is 2 x 10 + 1 x 5 = 25, shown with a decimal comma and two decimals.
    EXPECT_EQ(w.text(QStringLiteral("_Totale")), QStringLiteral("25,00"));
    EXPECT_EQ(rowStates(w), (QList<Stato>{Stato::Loaded, Stato::Loaded}));
    EXPECT_EQ(
        dbText(QStringLiteral("SELECT DsRigo FROM TestDocR WHERE NumDoc = 1 ORDER BY NumOrdine")),
        QStringLiteral("A,B"));
    // Order numbers of new rows go 1024, then 2048.
    EXPECT_EQ(dbText(QStringLiteral("SELECT NumOrdine FROM TestDocR ORDER BY NumOrdine")),
              QStringLiteral("1024,2048"));
    EXPECT_FALSE(w.isModified());
}

TEST_P(DocumentWindowTest, AFailingRowRollsBackTheWholeSaveAndKeepsTheEditingCopy) {
    TestDocumentController w;
    saveFirstDocument(w);

    w.setText(QStringLiteral("DsDoc"), QStringLiteral("Primo rivisto"));
    ASSERT_TRUE(w.selectRow(0));
    w.setRowText(QStringLiteral("Qta"), QStringLiteral("3"));
    ASSERT_TRUE(w.selectRow(1));
    ASSERT_TRUE(w.trigger(QStringLiteral("EliminaRiga")));
    addRow(w, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1")); // clashes with row A
    // Changing A's quantity to 3, deleting B and adding a second A gives Changed, Deleted, New.
    // The total, 3 x 10 + 1 x 1 = 31, no longer counts the deleted row.
    EXPECT_EQ(rowStates(w), (QList<Stato>{Stato::Changed, Stato::Deleted, Stato::New}));
    EXPECT_EQ(w.text(QStringLiteral("_Totale")), QStringLiteral("31,00"));

    EXPECT_FALSE(w.trigger(QStringLiteral("Salva")));
    EXPECT_EQ(m_prompter.texts().last(),
              QStringLiteral("Riga 2: descrizione già presente nel documento"));
    // Nothing reached the database: the head change went back with the failing row.
    EXPECT_EQ(dbText(QStringLiteral("SELECT DsDoc FROM TestDocT")), QStringLiteral("Primo"));
    EXPECT_EQ(dbText(QStringLiteral("SELECT DsRigo FROM TestDocR ORDER BY NumOrdine")),
              QStringLiteral("A,B"));
    EXPECT_EQ(
        Decimal::fromVariant(dbText(QStringLiteral("SELECT Qta FROM TestDocR WHERE DsRigo = 'A'"))),
        Decimal(2));
    // Everything typed is still there, in editing.
    EXPECT_EQ(w.editState(), EditState::Edit);
    EXPECT_EQ(w.text(QStringLiteral("DsDoc")), QStringLiteral("Primo rivisto"));
    EXPECT_EQ(rowStates(w), (QList<Stato>{Stato::Changed, Stato::Deleted, Stato::New}));

    // The new row is still current after the refused save, so renaming it to C removes the clash.
    w.setRowText(QStringLiteral("DsRigo"), QStringLiteral("C"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Salva")));
    EXPECT_EQ(dbText(QStringLiteral("SELECT DsDoc FROM TestDocT")),
              QStringLiteral("Primo rivisto"));
    // The deleted loaded row was written as a DELETE; the new one got the next order number.
    EXPECT_EQ(dbText(QStringLiteral("SELECT DsRigo FROM TestDocR ORDER BY NumOrdine")),
              QStringLiteral("A,C"));
    // The new row takes 3072, one step of 1024 past the 2048 that B held, even though B is deleted
    // in this same save.
    EXPECT_EQ(dbText(QStringLiteral("SELECT NumOrdine FROM TestDocR ORDER BY NumOrdine")),
              QStringLiteral("1024,3072"));
    EXPECT_EQ(rowStates(w), (QList<Stato>{Stato::Loaded, Stato::Loaded}));
}

TEST_P(DocumentWindowTest, ANumberTheDatabaseCannotKeepExactlyIsRefusedAndStaysTyped) {
    TestDocumentController w;
    ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
    w.setText(QStringLiteral("DsDoc"), QStringLiteral("Grande"));
    // The price has 16 whole and 2 decimal digits, 18 in all, beyond the 15 significant digits the
    // message states.
    addRow(w, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("9.999.999.999.999.999,99"));
    EXPECT_FALSE(w.trigger(QStringLiteral("Salva")));
    ASSERT_FALSE(m_prompter.texts().isEmpty());
    EXPECT_EQ(m_prompter.texts().last(),
              QStringLiteral("Riga 1: Valore non memorizzabile esattamente: "
                             "9.999.999.999.999.999,99 (al massimo 15 cifre significative, 13 "
                             "intere e 6 decimali)"));
    EXPECT_EQ(dbText(QStringLiteral("SELECT COUNT(*) FROM TestDocT")), QStringLiteral("0"));
    EXPECT_EQ(w.editState(), EditState::Insert);
    EXPECT_EQ(w.text(QStringLiteral("DsDoc")), QStringLiteral("Grande"));
    // The window keeps the exact typed value after the refusal.
    EXPECT_EQ(Decimal::fromVariant(w.rowValue(0, QStringLiteral("Prezzo"))),
              Decimal::fromString(u"9999999999999999.99"));

    // The largest amount the databases keep is saved and read back exactly.
    w.setRowText(QStringLiteral("Prezzo"), QStringLiteral("9.999.999.999.999,99"));
    // This price has 13 whole and 2 decimal digits, 15 in all, so it fits the limit and is read
    // back unchanged.
    ASSERT_TRUE(w.trigger(QStringLiteral("Salva"))) << m_prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(Decimal::fromVariant(dbText(QStringLiteral("SELECT Prezzo FROM TestDocR"))),
              Decimal::fromString(u"9999999999999.99"));
}

TEST_P(DocumentWindowTest, ANewDocumentWithAFailingRowLeavesNoHeadBehind) {
    TestDocumentController w;
    // Typing into an empty window starts an insert without Nuovo.
    w.setText(QStringLiteral("DsDoc"), QStringLiteral("Nuovo")); // typing starts a new document
    EXPECT_EQ(w.editState(), EditState::Insert);
    addRow(w, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"));
    addRow(w, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_FALSE(w.trigger(QStringLiteral("Salva")));
    EXPECT_EQ(dbText(QStringLiteral("SELECT COUNT(*) FROM TestDocT")), QStringLiteral("0"));
    EXPECT_EQ(w.editState(), EditState::Insert);
    // The two rows with the same description make the save fail. The head's insert goes back with
    // them: no TestDocT row remains, NumDoc is null again, and both rows stay in the window.
    EXPECT_TRUE(w.value(QStringLiteral("NumDoc")).isNull()); // the number the insert took is gone
    EXPECT_EQ(w.rowCount(), 2);

    // Annulla on an unsaved new document drops the head and all its rows.
    ASSERT_TRUE(w.trigger(QStringLiteral("Annulla")));
    EXPECT_EQ(w.rowCount(), 0);
    EXPECT_FALSE(w.hasDocument());
}

TEST_P(DocumentWindowTest, OpeningAnotherDocumentAsksAboutUnsavedRows) {
    TestDocumentController w;
    saveFirstDocument(w);
    ASSERT_TRUE(w.trigger(QStringLiteral("EliminaRiga")));
    EXPECT_TRUE(w.isModified());
    // Apri takes two answers in turn, 1 and then no. With only the first queued, the question left
    // unanswered cancels, and the document keeps its one remaining row. With both queued, the
    // deletion is discarded and both rows come back.
    m_prompter.queueAnswer(QStringLiteral("1"));
    EXPECT_FALSE(w.trigger(QStringLiteral("Apri"))); // unanswered question: Cancel
    EXPECT_EQ(w.rowCount(), 1);
    m_prompter.queueAnswer(QStringLiteral("1"));
    m_prompter.queueAnswer(QStringLiteral("no"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Apri")));
    EXPECT_EQ(w.rowCount(), 2);
    EXPECT_FALSE(w.isModified());
}

ARV_INSTANTIATE_BACKENDS(DocumentWindowTest);

} // namespace
