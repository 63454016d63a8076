/*
 * Gives a grid over a controller's rows its copy, export and print actions and holds the helpers
 * they run. Each action's lambda holds the controller through a QPointer and does nothing once it
 * is gone. Copy maps the grid's selected indexes back through any proxies to controller rows and
 * puts rowsAsText of them on the clipboard. Export asks for a path, through a replaceable chooser
 * or the save dialog, remembers the chosen folder in QSettings and runs exportRows under a wait
 * cursor, reporting a failure only after the cursor is restored.
 */
#include "listactions.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "host/print/elenco.h"
#include "platform/error.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <algorithm>

namespace arv {

namespace {

const QString kFolderKey = QStringLiteral("esportazione/cartella");

// A function-local static, made on first use; while it holds an empty std::function the save
// dialog is used.
ExportPathChooser& chooserOverride() {
    static ExportPathChooser chooser;
    return chooser;
}

/// The row of the controller behind an index of the grid, through any sorting or filtering
/// proxy in between.
int sourceRow(QModelIndex index) {
    // Loops because proxies can be stacked; stops at the first model that is not a
    // QAbstractProxyModel.
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model()))
        index = proxy->mapToSource(index);
    return index.row();
}

/// The window's caption as a file name: characters no file system takes become "-".
QString suggestedName(const WindowController& c, ExportFormat format) {
    QString name = c.caption().trimmed();
    // Example: a caption "Fatture 1/2" gives "Fatture 1-2.xlsx"; a caption empty after trimming
    // gives "elenco.xlsx" or "elenco.csv".
    for (QChar& ch : name) {
        if (QStringLiteral("/\\:*?\"<>|").contains(ch) || ch.category() == QChar::Other_Control)
            ch = QLatin1Char('-');
    }
    if (name.isEmpty())
        name = QStringLiteral("elenco");
    return name + (format == ExportFormat::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
}

QString askForPath(QWidget* parent, const QString& suggested, ExportFormat format) {
    const bool xlsx = format == ExportFormat::Xlsx;
    QFileDialog dialog(parent, xlsx ? QStringLiteral("Esporta in Excel")
                                    : QStringLiteral("Esporta in CSV"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(xlsx ? QStringLiteral("Cartella di lavoro Excel (*.xlsx)")
                              : QStringLiteral("Testo separato da punto e virgola (*.csv)"));
    dialog.setDefaultSuffix(xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    // The suggested path is split into the folder the dialog opens in and the file name it
    // preselects; setDefaultSuffix adds the extension when the user types none.
    dialog.setDirectory(QFileInfo(suggested).absolutePath());
    dialog.selectFile(QFileInfo(suggested).fileName());
    // An empty result stands for cancel, which exportList takes as nothing to do.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void copyRows(const QTableView* grid, const WindowController& c) {
    QGuiApplication::clipboard()->setText(rowsAsText(c, selectedListRows(grid)));
}

} // namespace

QString saveFolder() {
    if (Host::hasCurrent()) {
        const QString folder = Host::current().company().documentsFolder();
        // mkpath also succeeds when the folder exists; with no current host, or when it cannot be
        // made, the user's documents folder is used.
        if (QDir().mkpath(folder))
            return folder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

namespace {

void exportList(QTableView* grid, WindowController& c, ExportFormat format) {
    // The folder chosen last, else the company's documents.
    QSettings settings;
    const QString folder = settings.value(kFolderKey, saveFolder()).toString();
    const QString suggested = QDir(folder).filePath(suggestedName(c, format));
    const ExportPathChooser& chooser = chooserOverride();
    const QString path = chooser ? chooser(grid->window(), suggested, format)
                                 : askForPath(grid->window(), suggested, format);
    if (path.isEmpty())
        return;
    // The folder is stored only once a path is chosen, so a cancelled dialog keeps the previous
    // one.
    settings.setValue(kFolderKey, QFileInfo(path).absolutePath());

    // The message comes after the wait cursor is gone.
    QString failure;
    MsgType type = MsgType::Error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The clauses are tried in order, so UserError is matched before Error and shown as a warning;
    // SilentAbort leaves the text empty, so nothing is shown at all.
    try {
        exportRows(c, path);
    } catch (const SilentAbort&) {
    } catch (const UserError& e) {
        failure = e.text();
        type = MsgType::Warning;
    } catch (const Error& e) {
        failure = e.text();
    } catch (const std::exception& e) {
        failure = QStringLiteral("Errore interno: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    // Each handler swallows its exception, so the cursor is restored on every path out of the try
    // before any message appears.
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty())
        KMessage(failure, type);
}

} // namespace

// Each selected cell adds its row, so a row selected across columns comes in several times;
// sorting and unique leave one entry per controller row, ascending. Example: cells (3,0), (3,1)
// and (1,0) give [1, 3].
QList<int> selectedListRows(const QTableView* grid) {
    QList<int> rows;
    if (const QItemSelectionModel* selection = grid->selectionModel()) {
        for (const QModelIndex& index : selection->selectedIndexes())
            rows << sourceRow(index);
    }
    // With no selection the current cell's row is taken; with neither, the list stays empty.
    if (rows.isEmpty() && grid->currentIndex().isValid())
        rows << sourceRow(grid->currentIndex());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void setExportPathChooser(ExportPathChooser chooser) {
    chooserOverride() = std::move(chooser);
}

void installListActions(QTableView* grid, WindowController& controller) {
    // Once per grid: a second set would make Ctrl+C ambiguous.
    if (grid->findChild<QAction*>(QStringLiteral("actCopiaRighe"), Qt::FindDirectChildrenOnly))
        return;
    // The actions belong to the grid and may fire after the controller is destroyed; the QPointer
    // turns null then, and every lambda checks it first.
    const QPointer<WindowController> c(&controller);

    auto* copy = new QAction(QStringLiteral("Copia righe"), grid);
    copy->setObjectName(QStringLiteral("actCopiaRighe"));
    copy->setShortcut(QKeySequence::Copy);
    // Only while the grid has the focus: Ctrl+C in a form's field copies that field's text.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(copy, &QAction::triggered, grid, [grid, c] {
        if (c)
            copyRows(grid, *c);
    });

    auto* separator = new QAction(grid);
    separator->setSeparator(true);

    auto* xlsx = new QAction(QStringLiteral("Esporta in Excel..."), grid);
    xlsx->setObjectName(QStringLiteral("actEsportaExcel"));
    QObject::connect(xlsx, &QAction::triggered, grid, [grid, c] {
        if (c)
            exportList(grid, *c, ExportFormat::Xlsx);
    });
    auto* csv = new QAction(QStringLiteral("Esporta in CSV..."), grid);
    csv->setObjectName(QStringLiteral("actEsportaCsv"));
    QObject::connect(csv, &QAction::triggered, grid, [grid, c] {
        if (c)
            exportList(grid, *c, ExportFormat::Csv);
    });

    // The simple print of the list, in the preview (which prints it too).
    auto* print = new QAction(QStringLiteral("Stampa elenco..."), grid);
    print->setObjectName(QStringLiteral("actStampaElenco"));
    // The report is built and printed inside WindowController::guarded, with the preview as its
    // target.
    QObject::connect(print, &QAction::triggered, grid, [c] {
        if (c)
            WindowController::guarded([&] { stampaReport(*reportElenco(*c), PrintTarget::preview()); });
    });

    // This order is the order of the context menu, which ActionsContextMenu builds from the grid's
    // actions.
    grid->addActions({copy, separator, xlsx, csv, print});
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

} // namespace arv
