/*
 * Builds the desktop shell around an MDI area. The constructor lays out the area, the module
 * toolbar and the status labels, then buildMenus adds the File menu, the area menus, the Finestre
 * menu, the menu dock and the choice box; the area menus, the tree and the choice box run codes
 * through runMenuChoice. CreaFinestraProt opens one sub-window per form variable and hooks the
 * view's closing signal so that it saves the placement and clears the variable; place then sizes
 * the window from saved settings or from the view's preferred size. Placements are read and
 * written under a per-class settings key, and only while m_remember is set. closeEvent lets the
 * application close only once every sub-window is gone.
 */
#include "mainwindow.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "host/window/tfdbchild.h"
#include "icons.h"
#include "menubuilder.h"
#include "platform/error.h"
#include "viewfactory.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace arv {

namespace {
// place and remember both build their keys from this prefix, so a class's geometry and maximized
// flag sit in one settings group.
QString placementKey(const QString& className) {
    return QStringLiteral("finestre/") + className;
}
} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("arv - Gestione assistenza tecnica"));
    m_mdi = new QMdiArea(this);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    // Qt's saveState and restoreState tell toolbars and docks apart by their object names.
    m_moduleBar = addToolBar(QStringLiteral("Moduli"));
    m_moduleBar->setObjectName(QStringLiteral("moduleToolBar"));
    m_moduleBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_company = new QLabel(this);
    m_user = new QLabel(this);
    m_date = new QLabel(this);
    m_date->setToolTip(QStringLiteral("Doppio clic o File > Data di lavoro per cambiarla"));
    // Permanent widgets sit at the right of the status bar, and the temporary messages of
    // showMessage don't cover them.
    statusBar()->addPermanentWidget(m_company);
    statusBar()->addPermanentWidget(m_user);
    statusBar()->addPermanentWidget(m_date);
    buildMenus();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus() {
    const auto run = [this](const QString& code) { runMenuChoice(code); };
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Data di lavoro..."), this, &MainWindow::changeWorkingDate);
    file->addSeparator();
    file->addAction(QStringLiteral("Esci"), QKeySequence::Quit, this, &QWidget::close);
    markMenu(file);
    // File is already on the bar, so its caption, the areas and "Finestre" all go into one call
    // that gives the Alt letters. The marked "Finestre" comes back as item 0.
    const QStringList trailing = fillMenuBar(menuBar(), run, {QStringLiteral("Finestre")});
    // value(0) gives an empty title instead of failing if the list comes back empty.
    QMenu* windows = menuBar()->addMenu(trailing.value(0));
    windows->addAction(QStringLiteral("Sovrapponi"), this, &MainWindow::cascade);
    windows->addAction(QStringLiteral("Affianca"), m_mdi, &QMdiArea::tileSubWindows);
    windows->addAction(QStringLiteral("Chiudi tutte"), m_mdi, &QMdiArea::closeAllSubWindows);

    auto* dock = new QDockWidget(QStringLiteral("Menu"), this);
    dock->setObjectName(QStringLiteral("menuDock"));
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    dock->setWidget(makeMenuPanel(dock, run));
    dock->setMinimumWidth(240);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    windows->addSeparator();
    // The dock can be closed, and this toggle action is how the user brings it back.
    windows->addAction(dock->toggleViewAction());
    // This runs after every entry is added, so the dock's toggle action gets a letter too.
    markMenu(windows);

    // A choice typed by its code, as the menu would run it.
    QToolBar* choiceBar = addToolBar(QStringLiteral("Scelta"));
    choiceBar->setObjectName(QStringLiteral("choiceToolBar"));
    auto* label = new QLabel(QStringLiteral("Scelta:"), choiceBar);
    label->setContentsMargins(4, 0, 4, 0);
    choiceBar->addWidget(label);
    m_choiceBox = makeChoiceBox(choiceBar, run);
    m_choiceBox->setMaximumWidth(260);
    label->setBuddy(m_choiceBox);
    choiceBar->addWidget(m_choiceBox);
}

void MainWindow::showSession(const QString& company, const QString& user, const QDate& date) {
    m_company->setText(QStringLiteral("Ditta: %1").arg(company));
    m_user->setText(QStringLiteral("Utente: %1").arg(user));
    m_date->setText(
        QStringLiteral("Data di lavoro: %1").arg(date.toString(QStringLiteral("dd/MM/yyyy"))));
}

// The calendar starts from the current user's working date and the result is written to the host,
// so without a current host nothing is shown.
void MainWindow::changeWorkingDate() {
    if (!Host::hasCurrent())
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Data di lavoro"));
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setSelectedDate(gUtente().DataLavoro);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    // Annulla or closing the dialog leaves the date unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return;
    Host& host = Host::current();
    host.setWorkingDate(calendar->selectedDate());
    // The label is refreshed from the host's user record after the change, not from the calendar.
    showSession(host.company().code() + QStringLiteral(" - ") + host.company().name(),
                host.user().DsUtente, host.user().DataLavoro);
}

ChoiceOutcome MainWindow::runMenuChoice(const QString& choice) {
    // The code shows for three seconds while the menu runner handles it, and the runner's outcome
    // goes back to the caller.
    statusBar()->showMessage(choice, 3000);
    return runChoice(*this, choice);
}

QMdiSubWindow* MainWindow::subWindowOf(const WindowController* window) const {
    // Linear search. Sub-windows whose widget is not a WindowView are skipped, and nullptr means
    // this controller has no window here.
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (auto* view = qobject_cast<WindowView*>(sub->widget());
            view && &view->controller() == window)
            return sub;
    }
    return nullptr;
}

bool MainWindow::CreaFinestraProt(const WindowClass& windowClass, WindowVariable& variable,
                                  OpenMode mode) {
    // A set variable means the window is already open. It is restored if minimized and then
    // activated, and no second window is made. The result is true even when no sub-window is found
    // for it.
    if (variable) {
        if (QMdiSubWindow* sub = subWindowOf(variable.data())) {
            if (sub->isMinimized())
                sub->showNormal();
            m_mdi->setActiveSubWindow(sub);
        }
        return true;
    }
    std::unique_ptr<WindowController> controller = windowClass.create();
    controller->setIdentity(
        windowClass.className,
        windowClass.caption.isEmpty() ? controller->caption() : windowClass.caption, mode);
    // When the load fails, the controller is still owned here and is destroyed before any view or
    // sub-window exists.
    if (!WindowController::guarded([&] { controller->load(); }))
        return false;
    // The raw pointer is taken before ownership moves into createView, so the lambdas and the
    // variable can still refer to the controller.
    WindowController* c = controller.get();
    // A data-entry window's passing status, painted at once since the work follows in the
    // same turn of the event loop.
    if (auto* child = qobject_cast<TFDBChild*>(c)) {
        connect(child, &TFDBChild::statusMessage, this, [this](const QString& text) {
            statusBar()->showMessage(text, 3000);
            statusBar()->repaint();
        });
    }
    WindowView* view = createView(std::move(controller));
    QMdiSubWindow* sub = m_mdi->addSubWindow(view);
    // Closing the sub-window deletes it, and the view inside goes with it as its child.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(actionIcon(QStringLiteral("window")));
    const QString className = windowClass.className;
    // The variable is cleared as the window closes, not when Qt gets round to deleting it, so
    // that the same choice right after opens a new window. Form variables outlive windows.
    WindowVariable* held = &variable;
    // The held->data() == c test keeps an older window's closing from clearing a newer window that
    // now holds the variable.
    connect(view, &WindowView::closing, this, [this, sub, className, held, c] {
        remember(sub, className);
        if (held->data() == c)
            *held = nullptr;
    });
    // The variable is set only once the closing hook is connected, so every controller it points
    // to has a window that will clear it.
    variable = c;
    place(sub, className, *view);
    return true;
}

void MainWindow::place(QMdiSubWindow* sub, const QString& className, const WindowView& view) {
    const QSize area = m_mdi->viewport()->size();
    QSettings settings;
    const QString key = placementKey(className);
    const QRect saved =
        m_remember ? settings.value(key + QStringLiteral("/geometry")).toRect() : QRect();
    if (saved.isValid()) {
        // The size the user gave the window, kept inside the area: a place remembered on a
        // larger screen must not leave the window's edges out of reach.
        const QSize size = saved.size().boundedTo(area).expandedTo(QSize(320, 240));
        // For example, with an area of 1000x700 and a saved 900x600 at (300,200), the size stays
        // 900x600, x is bounded to [0,100] and y to [0,100], so the window lands at (100,100).
        const QPoint at(qBound(0, saved.x(), qMax(0, area.width() - size.width())),
                        qBound(0, saved.y(), qMax(0, area.height() - size.height())));
        sub->setGeometry(QRect(at, size));
    } else if (const QSize wanted = view.preferredSize().expandedTo(QSize(320, 240));
               wanted.width() > area.width() || wanted.height() > area.height()) {
        // A window larger than the area takes the whole area rather than hang past its edges.
        sub->setGeometry(QRect(QPoint(0, 0), area));
    } else {
        // Cascaded after the windows already open, never past the right or bottom edge.
        const int n = static_cast<int>(m_mdi->subWindowList().size()) - 1;
        const int step = 12 + 24 * (n % 8);
        sub->setGeometry(QRect(QPoint(qMin(step, area.width() - wanted.width()),
                                      qMin(step, area.height() - wanted.height())),
                               wanted));
    }
    // The normal geometry is set first, so un-maximizing later returns to it.
    if (m_remember && settings.value(key + QStringLiteral("/maximized")).toBool())
        sub->showMaximized();
    else
        sub->show();
    m_mdi->setActiveSubWindow(sub);
}

void MainWindow::cascade() {
    // Each window one step below and to the right of the one before, shrunk where it would
    // hang past the area's edges (Qt's own cascade keeps a size larger than the area).
    const QSize area = m_mdi->viewport()->size();
    int n = 0;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        // Hidden and minimized windows keep their place and take no step.
        if (!sub->isVisible() || sub->isMinimized())
            continue;
        // A maximized window is returned to normal first so that it gets a cascade position.
        if (sub->isMaximized())
            sub->showNormal();
        // The offsets go 0, 24, ..., 168 and then start again at 0 for the ninth window.
        const int step = 24 * (n++ % 8);
        // The size is capped at the room left after the step, but it never goes below the window's
        // minimum hint, itself capped at the area. For example, with an area of 800x600, a 900x500
        // window and a step of 48, the size becomes 752x500 and the window is placed at (48,48).
        const QSize size = sub->size()
                               .boundedTo(QSize(area.width() - step, area.height() - step))
                               .expandedTo(sub->minimumSizeHint().boundedTo(area));
        sub->setGeometry(QRect(QPoint(qMax(0, qMin(step, area.width() - size.width())),
                                      qMax(0, qMin(step, area.height() - size.height()))),
                               size));
        // Raising in creation order leaves the most recent window on top.
        sub->raise();
    }
}

void MainWindow::remember(QMdiSubWindow* sub, const QString& className) {
    if (!m_remember)
        return;
    QSettings settings;
    const QString key = placementKey(className);
    settings.setValue(key + QStringLiteral("/maximized"), sub->isMaximized());
    // The maximized flag is written on every close, but the geometry only for a normal window, so
    // a maximized or minimized one keeps the last normal size for the next opening.
    if (!sub->isMaximized() && !sub->isMinimized())
        settings.setValue(key + QStringLiteral("/geometry"), sub->geometry());
}

void MainWindow::closeWindow(WindowController* window) {
    // Nothing happens when the controller has no window here. Otherwise the view gets forceClose
    // before the sub-window is closed.
    if (QMdiSubWindow* sub = subWindowOf(window)) {
        if (auto* view = qobject_cast<WindowView*>(sub->widget()))
            view->forceClose();
        sub->close();
    }
}

void MainWindow::addToolButton(const QString& caption, const QString& icon,
                               std::function<void()> action) {
    QAction* a = m_moduleBar->addAction(actionIcon(icon), caption);
    // The icon name doubles as the object name, so the button can be found by it.
    a->setObjectName(icon);
    // A missing action still gives a button, shown disabled with the not-available tooltip.
    if (!action) {
        a->setEnabled(false);
        a->setToolTip(notAvailableText());
        return;
    }
    // The std::function is captured by value, so it lives as long as the connection.
    connect(a, &QAction::triggered, this, [action] { action(); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Each window is asked to close, and a window may refuse.
    m_mdi->closeAllSubWindows();
    // A window that is still visible refused to close, so the main window stays open as well.
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (sub->isVisible()) {
            event->ignore(); // a window kept its unsaved changes
            return;
        }
    }
    event->accept();
}

} // namespace arv
