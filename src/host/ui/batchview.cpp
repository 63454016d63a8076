/*
 * Lays out a batch window as a stack of pages above a run line and two read-only panes. The pages
 * are the parameter form plus, for a TFDBChildParsPage controller, a selection page with row
 * buttons, a ticked-items summary and a grid. The run line holds action bars and a progress bar.
 * Listeners installed on the controller's RunLog write each log line as HTML into the results or
 * errors pane and drive the bar; the destructor removes them. stateChanged resets the panes when a
 * run starts, and recordChanged switches the visible page.
 */
#include "formwidget.h"
#include "host/window/parscontroller.h"
#include "rowsgrid.h"
#include "views.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace arv {

BatchView::BatchView(ControllerRef controller, QWidget* parent)
    : WindowView(std::move(controller), parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    m_pages = new QStackedWidget(this);
    auto* params = new QGroupBox(QStringLiteral("Parametri"), m_pages);
    (new QVBoxLayout(params))->addWidget(form());
    m_pages->addWidget(params);
    // Only a paged controller gets a second page; otherwise the stack holds just the parameters,
    // and showPage clamps to it.
    if (auto* paged = qobject_cast<TFDBChildParsPage*>(&batch())) {
        // The selection: its row buttons, how many items are ticked (and their amount), the
        // items.
        auto* selection = new QGroupBox(QStringLiteral("Selezione"), m_pages);
        auto* box = new QVBoxLayout(selection);
        auto* top = new QHBoxLayout;
        top->addWidget(actionBar({QStringLiteral("rows")}));
        m_summary = new QLabel(selection);
        m_summary->setObjectName(QStringLiteral("selectionSummary"));
        top->addWidget(m_summary, 1);
        box->addLayout(top);
        auto* grid = new RowsGrid(this->controller(), selection);
        grid->setObjectName(QStringLiteral("selection"));
        box->addWidget(grid, 1);
        m_pages->addWidget(selection);
        // The summary is refreshed on every rowsChanged and once right away, so it is filled
        // before the first change.
        const auto summarise = [this, paged] { m_summary->setText(paged->selectionSummary()); };
        connect(paged, &WindowController::rowsChanged, m_summary, summarise);
        summarise();
    }
    layout->addWidget(m_pages);

    auto* runLine = new QHBoxLayout;
    if (batch().pageCount() > 1)
        runLine->addWidget(actionBar({QStringLiteral("pages")}));
    runLine->addWidget(actionBar({QStringLiteral("run")}));
    // Print windows: "Stampa" and "PDF" beside "Esegui", which shows the preview.
    runLine->addWidget(actionBar({QStringLiteral("print")}));
    m_progress = new QProgressBar(this);
    // A range of 0 to 1 at value 0 shows 0% before any run has reported progress.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("%p%"));
    runLine->addWidget(m_progress, 1);
    layout->addLayout(runLine);

    m_panes = new QTabWidget(this);
    m_results = new QPlainTextEdit(m_panes);
    m_errors = new QPlainTextEdit(m_panes);
    for (QPlainTextEdit* pane : {m_results, m_errors}) {
        pane->setReadOnly(true);
        pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    m_results->setObjectName(QStringLiteral("Risultati"));
    m_errors->setObjectName(QStringLiteral("Errori"));
    m_panes->addTab(m_results, QStringLiteral("Risultati"));
    m_panes->addTab(m_errors, QStringLiteral("Errori"));
    layout->addWidget(m_panes, 1);
    layout->addWidget(stateLine());
    m_layout = layout;

    RunLog& log = batch().runLog();
    log.setListener([this](const RunLog::Line& line) {
        // The time prefix and the text are escaped together, so markup in the text shows
        // literally. Newlines become <br> afterwards, because the HTML append would otherwise fold
        // them into spaces.
        QString text = (line.at.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') +
                        line.text).toHtmlEscaped();
        text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        if (line.style == RunLog::Style::Bold)
            text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
        else if (line.style == RunLog::Style::Underline)
            text = QStringLiteral("<u>") + text + QStringLiteral("</u>");
        // An error line also brings the errors pane to the front, so a failure is not hidden
        // behind the results.
        if (line.kind == RunLog::Kind::Error) {
            m_errors->appendHtml(text);
            m_panes->setCurrentWidget(m_errors);
        } else {
            m_results->appendHtml(text);
        }
    });
    log.setProgressListener([this](qint64 done, qint64 total) {
        // The total is raised to at least 1, and done is capped at the total. With done 7 and
        // total 5, the range becomes 0 to 5 and the value 5; with total 0, the range is 0 to 1.
        m_progress->setRange(0, static_cast<int>(qMax<qint64>(total, 1)));
        m_progress->setValue(static_cast<int>(qMin(done, total)));
        // Runs happen on the user-interface thread: let the window paint and "Interrompi" be
        // pressed between items.
        QApplication::processEvents();
    });
    connect(&this->controller(), &WindowController::stateChanged, this, [this] {
        // A running batch with an empty log is taken as a run just begun, so the previous run's
        // output and progress are cleared once.
        if (batch().isRunning() && batch().runLog().lines().isEmpty()) {
            m_results->clear();
            m_errors->clear();
            m_panes->setCurrentWidget(m_results);
            m_progress->setValue(0);
        }
        // A successful finish fills the bar, even if the last progress report stopped short of the
        // total.
        if (!batch().isRunning() && batch().hasRun() && !batch().lastRunFailed())
            m_progress->setValue(m_progress->maximum());
    });
    connect(&this->controller(), &WindowController::recordChanged, this, &BatchView::showPage);
    showPage();
}

BatchView::~BatchView() {
    // Both listeners capture this, so they are cleared to stop later log lines or progress reports
    // from reaching a destroyed view.
    batch().runLog().setListener(nullptr);
    batch().runLog().setProgressListener(nullptr);
}

// The cast is unchecked: the controller must be a TFDBChildPars.
TFDBChildPars& BatchView::batch() const {
    return static_cast<TFDBChildPars&>(controller());
}

void BatchView::showPage() {
    // Clamped to the last page that exists; with only the parameters page, a current page of 1
    // shows page 0.
    const int page = qMin(batch().currentPage(), m_pages->count() - 1);
    m_pages->setCurrentIndex(page);
    // The parameters take what they need and the panes the rest of the height; the selection
    // shares it with the panes, most of it to the items.
    m_layout->setStretchFactor(m_pages, page > 0 ? 2 : 0);
    m_layout->setStretchFactor(m_panes, 1);
}

QSize BatchView::preferredSize() const {
    // The whole work area: the placement bounds it to what the area has.
    return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace arv
