/*
 * Builds the desktop layout of the schedule dialog and registers it under the dialog's class name.
 * A vertical splitter holds the jobs group, with the "rows" action bar above the jobs grid, and
 * the dates group, whose grid is bound to the dialog's date controller. The "dialog" action bar
 * sits at the bottom right.
 */
#include "gestioneschemaview.h"

#include "host/ui/formwidget.h"
#include "host/ui/rowsgrid.h"
#include "host/ui/viewfactory.h"
#include "host/ui/windowview.h"
#include "interventions/ui/gestioneschema.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace arv {

namespace {

/// The schedule of one contract row: its jobs with their buttons, the planned dates of the
/// current job below (generated ones highlighted), and "Conferma" / "Annulla".
class GestioneSchemaView : public WindowView {
public:
    explicit GestioneSchemaView(ControllerRef controller) : WindowView(std::move(controller)) {
        // The cast relies on this view being registered only for the dialog's class name.
        auto& dialog = static_cast<TFVeskViewGestioneSchema&>(this->controller());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        FormWidget* fields = form();
        // The dialog is built with no form fields, so the form is normally left out.
        if (!fields->isEmpty())
            layout->addWidget(fields);
        auto* split = new QSplitter(Qt::Vertical, this);
        // Neither grid can be dragged down to zero height.
        split->setChildrenCollapsible(false);
        auto* jobs = new QGroupBox(QStringLiteral("Interventi dello schema"), split);
        auto* jobsLayout = new QVBoxLayout(jobs);
        jobsLayout->addWidget(actionBar({QStringLiteral("rows")}));
        auto* jobsGrid = new RowsGrid(dialog, jobs);
        jobsGrid->setObjectName(QStringLiteral("rows"));
        jobsLayout->addWidget(jobsGrid, 1);
        auto* dates = new QGroupBox(QStringLiteral("Date pianificate"), split);
        auto* datesLayout = new QVBoxLayout(dates);
        // The second grid reads and edits through `DateSchemaController`, not the dialog.
        auto* datesGrid = new RowsGrid(dialog.dateController(), dates);
        datesGrid->setObjectName(QStringLiteral("dates"));
        datesLayout->addWidget(datesGrid, 1);
        split->addWidget(jobs);
        split->addWidget(dates);
        layout->addWidget(split, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(actionBar({QStringLiteral("dialog")}));
        layout->addLayout(buttons);
    }
    QSize preferredSize() const override { return QSize(900, 620); }
};

} // namespace

void registerInterventionViews() {
    registerView(QStringLiteral("TFVeskViewGestioneSchema"),
                 [](ControllerRef c) -> WindowView* { return new GestioneSchemaView(std::move(c)); });
}

} // namespace arv
