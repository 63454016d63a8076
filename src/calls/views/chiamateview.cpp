/*
 * Adds two tabs to the view of the call window. The view takes the window's controller, finds its
 * "sections" tab widget and adds "Stor.Chiamate" (period field, then a grid of calls beside the
 * detail text) and "Impianti del cliente" (a grid of installations). Both tabs are built on the
 * controllers embedded in TFVeskViewGestioneChiamate. registerCallViews ties this view to that
 * window class.
 */
#include "chiamateview.h"

#include "calls/ui/finestrachiamate.h"
#include "calls/ui/storicochiamate.h"
#include "host/ui/formwidget.h"
#include "host/ui/rowsgrid.h"
#include "host/ui/viewfactory.h"
#include "host/ui/views.h"
#include "installations/ui/elencoimpianticontroller.h"

#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace arv {

namespace {

class ChiamateView : public DocumentView {
public:
    explicit ChiamateView(ControllerRef controller) : DocumentView(std::move(controller)) {
        // The static_cast relies on registerCallViews, which creates this view only for the
        // TFVeskViewGestioneChiamate class name.
        auto& finestra = static_cast<TFVeskViewGestioneChiamate&>(this->controller());
        auto* sezioni = findChild<QTabWidget*>(QStringLiteral("sections"));
        // Without a "sections" tab widget the view stays as the base class built it, with no extra
        // tabs.
        if (!sezioni)
            return;

        TFVeskViewDStoricoChiamate& storico = finestra.storicoIncorporato();
        auto* paginaStorico = new QWidget(sezioni);
        auto* ls = new QVBoxLayout(paginaStorico);
        ls->addWidget(new FormWidget(storico, {QStringLiteral("FlStorico")}, paginaStorico));
        auto* split = new QSplitter(Qt::Horizontal, paginaStorico);
        // Neither pane can be collapsed; the stretch factors 3 and 2 below give the grid three
        // fifths of the width.
        split->setChildrenCollapsible(false);
        auto* chiamate = new RowsGrid(storico, split);
        chiamate->setObjectName(QStringLiteral("storico"));
        split->addWidget(chiamate);
        split->addWidget(new FormWidget(storico, {QStringLiteral("_Dettaglio")}, split));
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 2);
        ls->addWidget(split, 1);
        // A double click opens that row's call through the window, which asks about unsaved
        // changes first. guarded wraps the call, and a refusal changes nothing.
        connect(chiamate, &QAbstractItemView::doubleClicked, this, [&finestra](const QModelIndex& i) {
            WindowController::guarded([&] { finestra.apriDaStorico(i.row()); });
        });
        sezioni->addTab(paginaStorico, QStringLiteral("Stor.Chiamate"));

        Tfvesk0034d& impianti = finestra.impiantiIncorporati();
        auto* paginaImpianti = new QWidget(sezioni);
        auto* li = new QVBoxLayout(paginaImpianti);
        auto* elenco = new RowsGrid(impianti, paginaImpianti);
        elenco->setObjectName(QStringLiteral("impianti"));
        li->addWidget(elenco, 1);
        connect(elenco, &QAbstractItemView::doubleClicked, this, [&impianti](const QModelIndex& i) {
            WindowController::guarded([&] {
                // Only a positive counter with an installation opener set does anything; otherwise
                // the double click is ignored.
                const int k = impianti.rowValue(i.row(), QStringLiteral("KImpiantiT")).toInt();
                if (k > 0 && TFFrameImpiantiElenco::apriImpianto())
                    TFFrameImpiantiElenco::apriImpianto()(k);
            });
        });
        sezioni->addTab(paginaImpianti, QStringLiteral("Impianti del cliente"));
    }
};

} // namespace

void registerCallViews() {
    registerView(QStringLiteral("TFVeskViewGestioneChiamate"),
                 [](ControllerRef c) -> WindowView* { return new ChiamateView(std::move(c)); });
}

} // namespace arv
