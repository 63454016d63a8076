// The contract window worked from the keyboard alone, offscreen, through key events.

#include "contracts/contrattirepository.h"
#include "contracts/ui/finestracontratti.h"
#include "contrattitest.h"
#include "host/ui/lookupdialog.h"
#include "host/ui/rowsgrid.h"
#include "host/ui/viewfactory.h"
#include "platform/sqlquery.h"
#include "uiapp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace arv;

namespace {

class TastieraContrattiTest : public arv::test::ContrattiTest {
protected:
    void SetUp() override {
        arv::test::uiApp();
        ContrattiTest::SetUp();
        if (IsSkipped())
            return;
        SqlQuery a(db(), QStringLiteral("SELECT IdProdotto FROM Articoli ORDER BY IdProdotto"));
        a.exec();
        while (a.next() && m_articoli.size() < 3)
            m_articoli << a.text(QStringLiteral("IdProdotto"));
        ASSERT_EQ(m_articoli.size(), 3);
    }

    /// Where the keys go: an open pop-up list, else the widget with the focus.
    static QWidget* destinatario() {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;
        return QApplication::focusWidget();
    }
    static void tasto(int key, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QWidget* w = destinatario();
        ASSERT_TRUE(w);
        QTest::keyClick(w, static_cast<Qt::Key>(key), mod);
    }
    static void scrivi(const QString& text) {
        for (const QChar c : text) {
            QWidget* w = destinatario();
            ASSERT_TRUE(w);
            QTest::keyClick(w, c.toLatin1());
        }
    }
    /// The caption of the grid's current column.
    static QString colonna(const RowsGrid& g) {
        return g.model()->headerData(g.currentIndex().column(), Qt::Horizontal).toString();
    }
    /// Enter until the cursor is on the column of that caption (at most a row's cells).
    static void vaiA(RowsGrid& g, const QString& caption) {
        for (int i = 0; i < 40 && colonna(g) != caption; ++i)
            tasto(Qt::Key_Return);
        ASSERT_EQ(colonna(g), caption);
    }

    QStringList m_articoli;
};

TEST_P(TastieraContrattiTest, AContractWithThreeRowsIsEnteredFromTheKeyboardAlone) {
    VESK_CfgModulo.FlContratti = 1;
    auto controller = std::make_unique<TFVeskViewContratti>();
    controller->setIdentity(QStringLiteral("TFVeskViewContratti"),
                            QStringLiteral("Gestione Contratti"), OpenMode::Document);
    controller->setCode(QStringLiteral("VESK0002F"));
    controller->load();
    TFVeskViewContratti& w = *controller;
    std::unique_ptr<QWidget> view(createView(std::move(controller)));
    view->resize(1100, 680);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto* grid = view->findChild<RowsGrid*>(QStringLiteral("rows"));
    ASSERT_TRUE(grid);

    // Nuovo, and the customer picked from its search list (F4): filter, Enter.
    QTest::keyClick(view.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(w.isEditing());
    auto* cliente = view->findChild<QLineEdit*>(QStringLiteral("IdConto"));
    ASSERT_TRUE(cliente);
    cliente->setFocus(Qt::TabFocusReason); // where the form's first fields lead with Tab
    bool scelto = false;
    QTimer attesa; // the search list is modal: its keys are typed once it shows
    attesa.setInterval(20);
    QObject::connect(&attesa, &QTimer::timeout, [&] {
        auto* d = qobject_cast<LookupDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        attesa.stop();
        auto* filtro = d->findChild<QLineEdit*>(QStringLiteral("lookupFilter"));
        QTest::keyClicks(filtro, m_cliente);
        QTest::keyClick(filtro, Qt::Key_Return);
        scelto = true;
    });
    attesa.start();
    QTest::keyClick(cliente, Qt::Key_F4);
    ASSERT_TRUE(scelto);
    EXPECT_EQ(w.value(QStringLiteral("IdConto")).toString(), m_cliente);
    // The list gone, the window is the active one again (the offscreen platform is told so).
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    EXPECT_EQ(QApplication::focusWidget(), cliente);

    // Row 1: Ctrl+Ins takes the cursor to the new row; the article's code typed whole.
    tasto(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(w.rowCount(), 1);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    // The current cell stands out of its selected row.
    {
        const QImage shot = grid->viewport()->grab().toImage();
        const QModelIndex current = grid->currentIndex();
        const QRect cell = grid->visualRect(current);
        const QRect beside = grid->visualRect(current.siblingAtColumn(current.column() + 1));
        const QColor selezione = grid->palette().color(QPalette::Highlight);
        EXPECT_EQ(shot.pixelColor(beside.center()), selezione); // the row is selected
        EXPECT_NE(shot.pixelColor(cell.center()), selezione);   // its cell is not
        EXPECT_EQ(shot.pixelColor(cell.left() + 1, cell.center().y()), selezione); // framed
    }
    vaiA(*grid, QStringLiteral("Articolo"));
    scrivi(m_articoli.at(0));
    tasto(Qt::Key_Return);
    EXPECT_EQ(w.rowValue(0, QStringLiteral("IdProdotto")).toString(), m_articoli.at(0));
    vaiA(*grid, QStringLiteral("Quantità"));
    scrivi(QStringLiteral("2"));
    tasto(Qt::Key_Return);

    // Row 2: the article by type-ahead: part of its code, the list, Down, Enter.
    tasto(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(w.rowCount(), 2);
    vaiA(*grid, QStringLiteral("Articolo"));
    scrivi(m_articoli.at(1).left(m_articoli.at(1).size() - 1));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    tasto(Qt::Key_Down);
    tasto(Qt::Key_Return);
    tasto(Qt::Key_Return);
    EXPECT_EQ(w.rowValue(1, QStringLiteral("IdProdotto")).toString(), m_articoli.at(1));
    vaiA(*grid, QStringLiteral("Quantità"));
    scrivi(QStringLiteral("3"));
    tasto(Qt::Key_Return);

    // Row 3: Enter past the last cell of the last row adds it.
    for (int i = 0; i < 200 && w.rowCount() < 3; ++i)
        tasto(Qt::Key_Return);
    ASSERT_EQ(w.rowCount(), 3);
    EXPECT_EQ(w.currentRow(), 2);
    vaiA(*grid, QStringLiteral("Articolo"));
    scrivi(m_articoli.at(2));
    tasto(Qt::Key_Return);
    vaiA(*grid, QStringLiteral("Quantità"));
    scrivi(QStringLiteral("4"));
    tasto(Qt::Key_Return);

    // Ctrl+S stores the contract with its three rows.
    tasto(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(w.isEditing()) << m_prompter.texts().join(QLatin1Char('|')).toStdString();
    const int k = w.value(QStringLiteral("KContrattiT")).toInt();
    ASSERT_GT(k, 0);
    const QList<ContrattiR> righe = ContrattiRepository(db()).righe(k);
    ASSERT_EQ(righe.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(righe.at(i).IdProdotto, m_articoli.at(i)) << i;
        EXPECT_EQ(righe.at(i).Quantita, Decimal(i + 2)) << i;
        EXPECT_FALSE(righe.at(i).Descrizione.isEmpty()) << i;
    }
}

TEST_P(TastieraContrattiTest, AtTheDesksSizeTheRowsTakeHalfAndTheListShowsWhoAndHowMuch) {
    VESK_CfgModulo.FlContratti = 1;
    ContrattiRepository repo(db());
    ContrattiT t = testa(QStringLiteral("12"), m_cliente);
    repo.inserisciTesta(t);
    for (const char* valore : {"300", "140.5"}) {
        ContrattiR r;
        r.KContrattiT = t.KContrattiT;
        r.IdProdotto = m_articolo;
        r.Descrizione = QStringLiteral("Canone");
        r.DaData = t.Data;
        r.AData = t.DataScadenza;
        r.Quantita = Decimal(1);
        r.ControValoreNNFat = Decimal::fromString(QString::fromLatin1(valore));
        repo.inserisciRiga(r);
    }
    SqlQuery c(db(), QStringLiteral("SELECT RagioneSociale FROM Clienti WHERE IdConto = :c"));
    c.bind(QStringLiteral(":c"), m_cliente).exec().next();
    const QString ragione = c.text(QStringLiteral("RagioneSociale"));

    auto controller = std::make_unique<TFVeskViewContratti>();
    controller->setIdentity(QStringLiteral("TFVeskViewContratti"),
                            QStringLiteral("Gestione Contratti"), OpenMode::Document);
    controller->load();
    std::unique_ptr<QWidget> view(createView(std::move(controller)));
    view->resize(1100, 690); // the window area at 1366x768 beside the menu
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QApplication::processEvents();

    auto* rows = view->findChild<QGroupBox*>(QStringLiteral("rowsBox"));
    ASSERT_TRUE(rows);
    EXPECT_GE(rows->height() * 2, view->height()) << rows->height() << " of " << view->height();

    // Number, start, customer's name and value, in that order and all in view.
    auto* list = view->findChild<QTableView*>(QStringLiteral("records"));
    ASSERT_TRUE(list);
    const QAbstractItemModel& m = *list->model();
    const QStringList captions = {QStringLiteral("Numero"), QStringLiteral("Data inizio"),
                                  QStringLiteral("Cliente"), QStringLiteral("Valore")};
    for (int col = 0; col < captions.size(); ++col) {
        EXPECT_EQ(m.headerData(col, Qt::Horizontal).toString(), captions.at(col));
        const QHeaderView& h = *list->horizontalHeader();
        EXPECT_LE(h.sectionViewportPosition(col) + h.sectionSize(col), list->viewport()->width())
            << captions.at(col).toStdString() << " cut";
    }
    EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("12"));
    EXPECT_EQ(m.index(0, 2).data().toString(), ragione);
    EXPECT_EQ(m.index(0, 3).data().toString(), QStringLiteral("440,50"));
}

ARV_INSTANTIATE_BACKENDS(TastieraContrattiTest);

} // namespace
