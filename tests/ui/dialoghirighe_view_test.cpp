// The rows' ordering and memo dialogs at the desk, offscreen: the keys that move rows, the memo
// as a box of several lines.

#include "host/kmessage.h"
#include "host/ui/rowsgrid.h"
#include "host/ui/viewfactory.h"
#include "host/ui/windowview.h"
#include "host/window/tfdlgmemo.h"
#include "host/window/tfdlgordinamentorighe.h"
#include "uiapp.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace arv;

namespace {

// Makes a QString from a UTF-8 literal, to keep the object names and texts below short.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

class DialoghiRigheViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::uiApp();
        setCurrentPrompter(&m_prompter);
    }
    void TearDown() override { setCurrentPrompter(nullptr); }

    /// The dialog's view in a window of its own, shown and active.
    std::unique_ptr<WindowView> show(TfdlgBase& d) {
        std::unique_ptr<WindowView> v(createView(d));
        // Sized to what the view asks for, so the memo's size checks measure the dialog's own
        // layout.
        v->resize(v->preferredSize());
        v->show();
        v->activateWindow();
        // EXPECT rather than ASSERT, since gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(v.get()));
        return v;
    }
    ScriptedPrompter m_prompter;
};

TEST_F(DialoghiRigheViewTest, CtrlUpAndCtrlDownMoveTheCurrentRowOfTheGrid) {
    QList<RigaDaOrdinare> righe;
    // Three rows with ids 1 to 3, described as Riga 1 to Riga 3. ordineAttuale reads the order
    // back as these ids.
    for (int i = 1; i <= 3; ++i)
        righe.append({i, {{s("Descrizione"), QStringLiteral("Riga %1").arg(i)}}});
    TfdlgOrdinamentoRighe d(s("TipoRigo;Descrizione"), {s("Tipo rigo"), s("Descrizione")}, righe);
    auto v = show(d);
    auto* grid = v->findChild<RowsGrid*>(QStringLiteral("rows"));
    ASSERT_TRUE(grid);
    for (const char* name : {"Primo", "Su", "Giu", "Ultimo"})
        EXPECT_TRUE(v->findChild<QAction*>(s(name))) << name;
    grid->setFocus();
    // Ctrl+Down swaps current row 0 with the row below, so 1,2,3 becomes 2,1,3 and the current row
    // follows to 1.
    QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(d.ordineAttuale(), (QVariantList{2, 1, 3}));
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // Ctrl+Down then Ctrl+Up moves the row to position 2 and back again, leaving 2,1,3.
    QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(d.ordineAttuale(), (QVariantList{2, 1, 3}));
    // The row below, then the top.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(d.currentRow(), 2);
    // Ctrl+Home moves id 3 to the top, so 2,1,3 becomes 3,2,1. With the current row now first, Su
    // is disabled.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(d.ordineAttuale(), (QVariantList{3, 2, 1}));
    EXPECT_FALSE(v->findChild<QAction*>(s("Su"))->isEnabled());
    // No message was prompted during any of the moves.
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join(u'|').toStdString();
}

TEST_F(DialoghiRigheViewTest, AMemoIsABoxOfSeveralLinesWhereEnterStartsANewLine) {
    TfdlgMemo d(s("Descrizione aggiuntiva fattura"), s("Prima riga"), false);
    auto v = show(d);
    auto* memo = v->findChild<QPlainTextEdit*>(s("Testo"));
    ASSERT_TRUE(memo);
    // Sizes are measured in the memo's own font metrics, so the checks hold at any font size.
    EXPECT_GE(memo->height(), memo->fontMetrics().lineSpacing() * 6);
    // In a dialog of its own the text has room for a paragraph or two.
    EXPECT_GE(memo->width(), memo->fontMetrics().averageCharWidth() * 60);
    EXPECT_GE(memo->height(), memo->fontMetrics().lineSpacing() * 15);
    EXPECT_FALSE(memo->isReadOnly());
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    // Return inside the memo adds a line break rather than confirming, and focus stays in the box.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, s("Seconda riga"));
    EXPECT_TRUE(memo->hasFocus());
    v->findChild<QAction*>(s("Conferma"))->trigger();
    EXPECT_TRUE(d.accepted());
    EXPECT_EQ(d.testo(), s("Prima riga\nSeconda riga"));

    // The third argument set to true opens the memo read-only, showing its text unchanged.
    TfdlgMemo browsed(s("Descrizione guasto"), s("Da non cambiare"), true);
    auto b = show(browsed);
    auto* ro = b->findChild<QPlainTextEdit*>(s("Testo"));
    ASSERT_TRUE(ro);
    EXPECT_TRUE(ro->isReadOnly());
    EXPECT_EQ(ro->toPlainText(), s("Da non cambiare"));
}

} // namespace
