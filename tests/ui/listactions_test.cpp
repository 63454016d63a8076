/*
 * Tests the copy, export and print actions that `installListActions` puts on a `RowsGrid` showing
 * a test list controller. The fixture does four things in order: it builds the shared application
 * before any widget, routes messages to a `ScriptedPrompter` that records them, fetches every row
 * and sets single selection. Each test triggers an action by key or directly. It then checks the
 * clipboard, the written file, the recorded prompter texts or the page texts caught by a preview
 * handler. TearDown clears the export chooser and prompter so no later test calls into lambdas
 * holding this test's locals.
 */
#include "host/kmessage.h"
#include "host/print/report.h"
#include "host/ui/listactions.h"
#include "host/ui/rowsgrid.h"
#include "testlist.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "uiapp.h"

using namespace arv;

namespace {

using arv::test::uiApp;

// Returns the first action whose text equals `text` exactly, or null; tests look actions up by
// their Italian caption, so a changed caption fails the ASSERT instead of dereferencing null.
QAction* actionNamed(QWidget& grid, const QString& text) {
    for (QAction* a : grid.actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

class ListActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setCurrentPrompter(&m_prompter);
        m_list.fetchAllRows();
        m_grid.setSelectionMode(QAbstractItemView::SingleSelection);
        installListActions(&m_grid, m_list); // the grid has them already: no second set
    }
    void TearDown() override {
        setExportPathChooser({});
        setCurrentPrompter(nullptr);
    }
    // Members are built in declaration order, so `m_app` must stay above `m_grid` for the
    // application to exist when the grid is constructed.
    QApplication& m_app = uiApp(); // before any widget
    ScriptedPrompter m_prompter;
    test::TestListController m_list;
    RowsGrid m_grid{m_list}; // installs the list's actions itself
};

TEST_F(ListActionsTest, CtrlCCopiesTheSelectedRowsWhateverTheSelectionMode) {
    m_grid.show();
    m_grid.activateWindow();
    m_grid.setFocus();
    // Key clicks reach the grid's shortcut only once its window is active and focused, so the test
    // stops here if activation never happens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_grid));
    QClipboard* clipboard = QGuiApplication::clipboard();

    m_grid.selectRow(1);
    clipboard->clear();
    QTest::keyClick(&m_grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), rowsAsText(m_list, {1}));

    // With extended selection, rows 2 then 0 are selected; `selectedListRows` still yields {0, 2},
    // so copied rows follow list order rather than click order.
    m_grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid.selectionModel()->clearSelection();
    for (const int row : {2, 0})
        m_grid.selectionModel()->select(m_grid.model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(selectedListRows(&m_grid), (QList<int>{0, 2}));
    clipboard->clear();
    QTest::keyClick(&m_grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), rowsAsText(m_list, {0, 2}));

    // Nothing selected: the current row.
    m_grid.selectionModel()->clearSelection();
    m_grid.setCurrentIndex(m_grid.model()->index(1, 0));
    // `setCurrentIndex` can also select the row, so the selection is cleared again to leave only a
    // current row with nothing selected.
    m_grid.selectionModel()->clearSelection();
    EXPECT_EQ(selectedListRows(&m_grid), QList<int>{1});
}

TEST_F(ListActionsTest, TheContextMenuExportsAndShowsAFailure) {
    EXPECT_EQ(m_grid.contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* copy = actionNamed(m_grid, QStringLiteral("Copia righe"));
    QAction* xlsx = actionNamed(m_grid, QStringLiteral("Esporta in Excel..."));
    QAction* csv = actionNamed(m_grid, QStringLiteral("Esporta in CSV..."));
    ASSERT_TRUE(copy && xlsx && csv);
    // The copy action carries the platform's standard Copy sequence, which is what makes the
    // Ctrl+C clicks above reach it.
    EXPECT_EQ(copy->shortcut(), QKeySequence(QKeySequence::Copy));

    QTemporaryDir dir;
    QString target = dir.filePath(QStringLiteral("scelto.csv"));
    QString suggested;
    ExportFormat asked = ExportFormat::Xlsx;
    // Stands in for the file dialog: records the suggested name and format and returns `target`,
    // captured by reference so reassigning `target` below redirects the next export.
    setExportPathChooser([&](QWidget*, const QString& name, ExportFormat format) {
        suggested = name;
        asked = format;
        return target;
    });
    csv->trigger();
    // The suggested name is the window's caption, made a valid file name.
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/Articoli- prezzi-sconti.csv")))
        << suggested.toStdString();
    EXPECT_EQ(asked, ExportFormat::Csv);
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Four CRLF endings are one header line plus three data rows, so this count depends on the
    // test list's row count.
    EXPECT_EQ(written.readAll().count("\r\n"), 4); // the header and every row
    EXPECT_TRUE(m_prompter.texts().isEmpty());

    // The next export starts in the folder chosen last; a failure is shown, not thrown.
    target = dir.filePath(QStringLiteral("manca/scelto.xlsx"));
    xlsx->trigger();
    EXPECT_EQ(asked, ExportFormat::Xlsx);
    // The suggestion now starts in `dir`, the folder of the previous choice, with the same
    // caption-based name and the extension switched to .xlsx.
    EXPECT_EQ(suggested, dir.filePath(QStringLiteral("Articoli- prezzi-sconti.xlsx")));
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_TRUE(m_prompter.texts().value(0).contains(QStringLiteral("la cartella non esiste")));
    EXPECT_EQ(m_prompter.shown().value(0).request.type, MsgType::Error);
}

TEST_F(ListActionsTest, TheContextMenuPrintsTheListInThePreview) {
    QAction* print = actionNamed(m_grid, QStringLiteral("Stampa elenco..."));
    ASSERT_TRUE(print);
    QStringList printed;
    // Collects every text of every page in page order; the handler is reset right after the
    // trigger so it cannot outlive `printed`.
    setPreviewHandler([&](const RenderedReport& r) {
        for (int p = 0; p < r.pageCount(); ++p)
            printed << r.texts(p);
    });
    print->trigger();
    setPreviewHandler(nullptr);
    // On failure prints the prompter's texts, where a print error would show instead of pages.
    ASSERT_FALSE(printed.isEmpty()) << m_prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(printed.first(), m_list.caption());
    // Every visible cell as the window shows it, row after row.
    QStringList cells;
    for (int r = 0; r < m_list.rowCount(); ++r) {
        for (const FieldDef& f : *m_list.rowFields()) {
            if (!f.hidden && !m_list.rowText(r, f.name).isEmpty())
                cells << m_list.rowText(r, f.name);
        }
    }
    // Each expected cell must appear at or after the previous match; `from` is not advanced past
    // the match, so two equal consecutive cells may match the same text.
    qsizetype from = 0;
    for (const QString& cell : cells) {
        const qsizetype at = printed.indexOf(cell, from);
        EXPECT_GE(at, from) << cell.toStdString();
        from = std::max(from, at);
    }
    // The last text is the page footer, which also shows the whole list fit on one page.
    EXPECT_EQ(printed.last(), QStringLiteral("Pagina 1 di 1"));
}

} // namespace
