// Batch windows as a clerk works them, offscreen: the selection page with its buttons, its count
// and check boxes, and a batch window filling the main window's work area.

#include "host/kmessage.h"
#include "host/ui/mainwindow.h"
#include "host/ui/rowsgrid.h"
#include "host/ui/viewfactory.h"
#include "host/ui/windowview.h"
#include "testwindows.h"
#include "uiapp.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace arv;

namespace {

// A fixture for tests that need no database: the shared UI application, plus a scripted prompter
// that is current only between SetUp and TearDown.
class BatchDeskTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::uiApp();
        setCurrentPrompter(&m_prompter);
    }
    void TearDown() override { setCurrentPrompter(nullptr); }
    ScriptedPrompter m_prompter;
};

/// Whether the window shows a button for the action, ready to be pressed.
bool buttonShown(QWidget& view, const QString& action) {
    // Finds actions by object name and walks the widgets each is attached to. Only a tool button
    // that is both visible and enabled counts, so a hidden or greyed button gives false.
    for (QAction* a : view.findChildren<QAction*>(action))
        for (QObject* o : a->associatedObjects())
            if (auto* b = qobject_cast<QToolButton*>(o); b && b->isVisible() && b->isEnabled())
                return true;
    return false;
}

TEST_F(BatchDeskTest, TheSelectionPageShowsItsButtonsTheCountAndChecksThatSpaceToggles) {
    std::unique_ptr<WindowView> view(createView(std::make_unique<test::TestPagesController>()));
    view->resize(1000, 700);
    view->show();
    // Four items are asked for here, which is the count the selection page's summary must show
    // once Avanti moves on to it.
    view->controller().setText(QStringLiteral("Numero"), QStringLiteral("4"));
    ASSERT_TRUE(view->runAction(QStringLiteral("Avanti")));
    // Lets queued show and layout events run, so the buttons' visibility has settled before it is
    // checked.
    QApplication::processEvents();

    EXPECT_TRUE(buttonShown(*view, QStringLiteral("SelTutti")));
    EXPECT_TRUE(buttonShown(*view, QStringLiteral("DeselTutti")));
    auto* summary = view->findChild<QLabel*>(QStringLiteral("selectionSummary"));
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->isVisible());
    // The summary gives the number of selected items and their total, written with a comma for
    // decimals.
    EXPECT_EQ(summary->text(), QStringLiteral("4 elementi selezionati, € 102,00"));

    // "Sel." is a check box: ticked, no text; Space on any cell of the row clears it.
    auto* grid = view->findChild<RowsGrid*>(QStringLiteral("selection"));
    ASSERT_TRUE(grid);
    const QModelIndex sel = grid->model()->index(0, 0);
    EXPECT_EQ(sel.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_TRUE(sel.data(Qt::DisplayRole).toString().isEmpty());
    EXPECT_TRUE(grid->model()->flags(sel) & Qt::ItemIsUserCheckable);
    grid->setFocus();
    // The current cell is row 1, column 2, so Space works from a cell outside the check box
    // column. Clearing row 1 takes the total from 102,00 to 81,50, which means that row is worth
    // 20,50.
    grid->setCurrentIndex(grid->model()->index(1, 2));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(view->controller().rowValue(1, QStringLiteral("FlSeleziona")).toInt(), 0);
    EXPECT_EQ(summary->text(), QStringLiteral("3 elementi selezionati, € 81,50"));
    // A second Space on the same current cell ticks the row again.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(view->controller().rowValue(1, QStringLiteral("FlSeleziona")).toInt(), 1);

    // DeselTutti clears every row, so both the count and the total drop to zero.
    ASSERT_TRUE(view->runAction(QStringLiteral("DeselTutti")));
    EXPECT_EQ(summary->text(), QStringLiteral("0 elementi selezionati, € 0,00"));

    // The items take most of the height, the panes the rest.
    auto* pages = view->findChild<QStackedWidget*>();
    auto* panes = view->findChild<QTabWidget*>();
    ASSERT_TRUE(pages && panes);
    // The layout is settled before the pages' height is compared with the panes'.
    QApplication::processEvents();
    EXPECT_GT(pages->height(), panes->height());
}

TEST_F(BatchDeskTest, ABatchWindowFillsTheWorkArea) {
    // Stored settings are cleared and remembered placement is turned off, so a position saved by
    // an earlier run cannot change the geometry checked below.
    QSettings().clear();
    MainWindow main;
    main.setRememberPlacement(false);
    main.resize(1366, 768);
    main.show();
    QApplication::processEvents();
    // A window class built on the spot, whose factory hands the same test controller back as a
    // WindowController.
    const WindowClass cls{QStringLiteral("TFProvaArea"), QStringLiteral("Prova"), [] {
                              return std::unique_ptr<WindowController>(
                                  std::make_unique<test::TestPagesController>());
                          }};
    WindowVariable variable;
    ASSERT_TRUE(main.CreaFinestraProt(cls, variable, OpenMode::Document));
    QMdiSubWindow* sub = main.subWindowOf(variable.data());
    ASSERT_TRUE(sub);
    const QSize area = main.mdiArea()->viewport()->size();
    // The sub-window may fall up to 24 pixels short of the viewport on each side, but it must not
    // reach past the viewport's right or bottom edge.
    EXPECT_GE(sub->width(), area.width() - 24);
    EXPECT_GE(sub->height(), area.height() - 24);
    EXPECT_LE(sub->geometry().right(), area.width());
    EXPECT_LE(sub->geometry().bottom(), area.height());
}

} // namespace
