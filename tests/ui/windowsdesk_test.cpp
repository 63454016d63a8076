// Every registered window as the desk sees it: where windows open in the main window, the
// toolbar's choices not built yet, Qt's own texts in Italian, the save dialogs' folder, and no
// database name shown as a caption.

#include "app/moduleentry.h"
#include "host/host.h"
#include "host/italiano.h"
#include "host/ui/listactions.h"
#include "host/ui/mainwindow.h"
#include "host/ui/viewfactory.h"
#include "host/window/recordlist.h"
#include "host/window/windowregistry.h"
#include "support/modulecompany.h"
#include "testwindows.h"
#include "uiapp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <cstdio>

using namespace arv;

namespace {

using arv::test::uiApp;

// The application comes before the module company, and the test document tables are created only
// when the base did not skip.
class WindowsDeskTest : public test::ModuleCompanyTest {
protected:
    void SetUp() override {
        uiApp();
        ModuleCompanyTest::SetUp();
        if (IsSkipped())
            return;
        test::createTestDocumentTables(db());
    }
};

// `QRect::right()` and `bottom()` are left+width-1 and top+height-1. So a 900x560 rectangle at the
// origin has right 899 and fits a 900x560 area under the strict comparison.
bool inside(const QRect& r, const QSize& area) {
    return r.left() >= 0 && r.top() >= 0 && r.right() < area.width() &&
           r.bottom() < area.height();
}

TEST_P(WindowsDeskTest, WindowsOpenInsideTheAreaAndCascadeWithinIt) {
    MainWindow main;
    // Placement memory is off so saved geometries cannot move the windows this test measures.
    main.setRememberPlacement(false);
    main.resize(900, 560);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The viewport's size is the space subwindows may occupy, excluding the area's frame and
    // scroll bars.
    const QSize area = main.mdiArea()->viewport()->size();

    // A document window wants more than the area: it takes the area.
    WindowVariable document;
    const WindowClass big{QStringLiteral("TestDocumento"), QStringLiteral("Documento"), [] {
                              return std::unique_ptr<WindowController>(
                                  std::make_unique<test::TestDocumentController>());
                          }};
    ASSERT_TRUE(main.CreaFinestraProt(big, document, OpenMode::Document));
    // An oversized document window is clamped to the whole area, placed at the origin.
    EXPECT_EQ(main.subWindowOf(document.data())->geometry(), QRect(QPoint(0, 0), area));

    // Small windows cascade, the later ones pulled back from the right and bottom edges.
    QList<WindowVariable> dialogs(9);
    for (int i = 0; i < dialogs.size(); ++i) {
        // Each dialog gets its own class name, so each opens its own window instead of reusing
        // one.
        const WindowClass small{QStringLiteral("TestDialogo%1").arg(i), QStringLiteral("Nome"),
                                [] {
                                    return std::unique_ptr<WindowController>(
                                        std::make_unique<test::TestDialogController>());
                                }};
        ASSERT_TRUE(main.CreaFinestraProt(small, dialogs[i], OpenMode::Table));
    }
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
        EXPECT_TRUE(inside(sub->geometry(), area)) << sub->windowTitle().toStdString();
    // The first two dialogs must not sit at the same point, showing the windows were offset from
    // each other.
    EXPECT_NE(main.subWindowOf(dialogs[0].data())->pos(),
              main.subWindowOf(dialogs[1].data())->pos());

    // "Sovrapponi" keeps every window inside too, the large one shrunk.
    main.cascade();
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
        EXPECT_TRUE(inside(sub->geometry(), area)) << sub->windowTitle().toStdString();
    main.mdiArea()->closeAllSubWindows();
}

TEST_P(WindowsDeskTest, AToolbarChoiceNotBuiltYetIsDisabledLikeTheMenus) {
    MainWindow main;
    ShellWindowHost host(main);
    // The choice names no built window, so its button is disabled with the not-available text,
    // while a button with its own callback stays enabled.
    host.addToolbarButton(QStringLiteral("Lista chiamate aperte"),
                          QStringLiteral("VESK_AproPopUpChiamate"));
    main.addToolButton(QStringLiteral("Pronta"), QStringLiteral("pronta"), [] {});
    auto* unbuilt = main.moduleToolBar()->findChild<QAction*>(
        QStringLiteral("VESK_AproPopUpChiamate"));
    auto* built = main.moduleToolBar()->findChild<QAction*>(QStringLiteral("pronta"));
    ASSERT_TRUE(unbuilt);
    ASSERT_TRUE(built);
    EXPECT_FALSE(unbuilt->isEnabled());
    EXPECT_EQ(unbuilt->toolTip(), notAvailableText());
    EXPECT_TRUE(built->isEnabled());
}

TEST_P(WindowsDeskTest, QtsOwnTextsAreItalianAndFilesAreSavedInTheCompanysDocuments) {
    // Qt's own strings are translated once the Italian translator is installed; QLineEdit's
    // "Select All" is the sample.
    ASSERT_TRUE(installaItaliano());
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "Select All"),
              QStringLiteral("Seleziona tutto"));
    const QString folder = saveFolder();
    // Canonical paths compare the folders after resolving links and relative parts; the existence
    // check follows because a missing folder's canonical path is empty.
    EXPECT_EQ(QDir(folder).canonicalPath(),
              QDir(Host::current().company().documentsFolder()).canonicalPath());
    EXPECT_TRUE(QDir(folder).exists());
}

/// A caption that is a name from the database rather than words: "IdContoCCR", "FlAnnullato",
/// "Sconto1", "Id_Riga". Words in capitals ("IVA", "CAP") and plain words are captions.
bool looksLikeAColumnName(const QString& caption) {
    // The whole caption must be one identifier: a letter, then only letters, digits or
    // underscores, so any space rules it out.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    // A lower-upper pair, a letter before a digit, or an underscore marks a joined name:
    // "IdContoCCR" (dC), "Sconto1" (o1), "Id_Riga" (_), while "IVA" and "Cliente" match none.
    static const QRegularExpression joined(QStringLiteral("[a-z][A-Z]|[A-Za-z][0-9]|_"));
    const QString c = caption.trimmed();
    return identifier.match(c).hasMatch() && joined.match(c).hasMatch();
}

void checkCaptions(const QString& window, const QString& part, const QList<FieldDef>& fields,
                   QStringList& faults) {
    for (const FieldDef& f : fields) {
        if (f.hidden)
            continue;
        // Hidden fields are not shown, so only visible ones with an empty or column-like caption
        // are faults.
        if (f.caption.trimmed().isEmpty() || looksLikeAColumnName(f.caption))
            faults << QStringLiteral("%1 %2 %3: \"%4\"").arg(window, part, f.name, f.caption);
    }
}

/// Windows whose captions are being written now, in work of their own: their faults are listed
/// but do not fail. Remove a window from here as soon as its captions are in.
const QStringList kCaptionsInProgress = {};

// Every registered window is created and its form fields, grid columns and list columns are
// checked; a window that throws when created is reported and the rest still run.
TEST_P(WindowsDeskTest, NoWindowShowsADatabaseNameAsACaption) {
    registerWindows();
    QStringList faults;
    QStringList pending;
    const WindowRegistry& registry = WindowRegistry::instance();
    for (const QString& name : registry.classNames()) {
        std::unique_ptr<WindowController> c;
        try {
            c = registry.findClass(name)->create();
        } catch (const std::exception& e) {
            ADD_FAILURE() << name.toStdString() << " does not open: " << e.what();
            continue;
        }
        checkCaptions(name, QStringLiteral("campo"), c->fields().list(), faults);
        if (const FieldSet* rows = c->rowFields())
            checkCaptions(name, QStringLiteral("colonna"), rows->list(), faults);
        if (const RecordList* list = c->recordList())
            checkCaptions(name, QStringLiteral("elenco"), list->columns(), faults);
    }
    for (const QString& fault : faults) {
        // A fault's first word is the window's class name, which decides whether the fault only
        // waits.
        if (kCaptionsInProgress.contains(fault.section(u' ', 0, 0)))
            pending << fault;
    }
    // Waiting faults are taken out only after the scan so the list being read is not changed
    // during it.
    for (const QString& fault : pending)
        faults.removeOne(fault);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " captions:\n"
                                  << faults.join(u'\n').toStdString();
    // Waiting faults are printed without failing the test.
    if (!pending.isEmpty())
        std::printf("%d captions still to write in %s\n", static_cast<int>(pending.size()),
                    qPrintable(kCaptionsInProgress.join(QStringLiteral(", "))));
}

TEST_P(WindowsDeskTest, CodedValuesShowTheirNamesAndANewCustomerIsACustomer) {
    registerWindows();
    // A series is named by its register in any year; a language by its own table.
    db().exec(QStringLiteral("INSERT INTO ProtIVA (Anno, Serie, DsRegistro) "
                             "VALUES (2025, 2, 'Registro della filiale')"));
    db().exec(QStringLiteral("INSERT INTO Lingue (IdLingua, DsLingua) VALUES (2, 'Tedesco')"));
    // The bytes are kept in a local because the case table below holds only a pointer into them,
    // valid while `userName` lives.
    const QByteArray userName = m_host->user().DsUtente.toUtf8();
    // Opens and loads a registered window; a missing class fails the EXPECT and returns null,
    // which the ASSERT in the loop then stops on.
    const auto open = [](const char* className) {
        const WindowClass* w = WindowRegistry::instance().findClass(QString::fromLatin1(className));
        EXPECT_TRUE(w) << className;
        std::unique_ptr<WindowController> c = w ? w->create() : nullptr;
        if (c)
            c->load();
        return c;
    };
    const struct {
        const char* window;
        const char* field;
        QVariant code;
        const char* name;
    } cases[] = {
        {"TFHostViewCausaliVen", "FlTipoDocumento", 1, "Fattura"},
        {"TFHostViewCausaliVen", "FlTipoRegistro", 1, "Fatture di vendita"},
        {"TFHostViewTipiRigoCfg", "FlTipoDocumento", 11, "Nota di credito"},
        {"TFHostViewConfigContiCR", "FlTipoDocumento", -1, "Tutti i documenti"},
        {"TFHostViewAgenti", "FlTipoProvvig", 1, "All'incasso"},
        {"TFHostViewTipiMovimento", "FlTipoPagamento", QStringLiteral("RB"), "Ricevuta bancaria"},
        {"TFHostViewModelliWordD", "FlTipoDocumento", 120, "Contratti e disdette"},
        {"TFHostViewContiFissi", "IdCampo", QStringLiteral("IdContoOmaggi"), "Conto omaggi"},
        {"TFHostViewTraduzioni", "Tabella", QStringLiteral("Articoli"), "Articoli"},
        {"TFHostViewCausaliVen", "SerieRegistro", 2, "Registro della filiale"},
        {"TFHostViewModelliWordD", "IdLingua", 2, "Tedesco"},
        {"TFHostViewClienti", "IdLingua", 2, "Tedesco"},
        {"TFHostViewModelliWordD", "IdUtente", m_host->user().IdUtente,
         userName.constData()},
    };
    // Each case asks one window to turn a stored code into the name shown, through the field's
    // lookup.
    for (const auto& c : cases) {
        auto window = open(c.window);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->lookupText(QString::fromLatin1(c.field), c.code),
                  QString::fromUtf8(c.name))
            << c.window << " " << c.field;
    }
    auto customers = open("TFHostViewClienti");
    ASSERT_TRUE(customers);
    // A new record in the customers window starts with account type "CL".
    ASSERT_TRUE(customers->trigger(QStringLiteral("Nuovo")));
    EXPECT_EQ(customers->value(QStringLiteral("IdContoTp")).toString(), QStringLiteral("CL"));
}

TEST_P(WindowsDeskTest, DocumentListsShowNumberDateCustomerAndTotalInViewAtTheDesksSize) {
    registerWindows();
    // One header row per document table, so each list below has a row to lay out.
    for (const char* head : {"FattureCliTeste", "BolleCliTeste", "OfferteCliTeste"})
        db().exec(QStringLiteral("INSERT INTO %1 (Anno, Serie, Numero, DataDocumento, IdClienteTp, "
                                 "IdCliente) VALUES (2026, 1, 1, '2026-03-02', 'CL', 'C1')")
                      .arg(QLatin1String(head)));
    for (const char* code : {"HOSTFATTURE", "HOSTBOLLE", "HOSTOFFERTE"}) {
        const WindowEntry* entry = WindowRegistry::instance().find(QString::fromLatin1(code));
        ASSERT_TRUE(entry) << code;
        std::unique_ptr<WindowController> c = entry->windowClass.create();
        c->load();
        std::unique_ptr<QWidget> view(createView(std::move(c)));
        view->resize(1100, 690); // the window area at 1366x768 beside the menu
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QApplication::processEvents();
        auto* list = view->findChild<QTableView*>(QStringLiteral("records"));
        ASSERT_TRUE(list) << code;
        const QStringList captions = {QStringLiteral("Numero"), QStringLiteral("Data"),
                                      QStringLiteral("Cliente"), QStringLiteral("Totale")};
        const QHeaderView& h = *list->horizontalHeader();
        // The first four columns must carry these captions in this order and end within the
        // viewport, so none is cut at this size.
        for (int col = 0; col < captions.size(); ++col) {
            EXPECT_EQ(list->model()->headerData(col, Qt::Horizontal).toString(), captions.at(col))
                << code;
            EXPECT_LE(h.sectionViewportPosition(col) + h.sectionSize(col),
                      list->viewport()->width())
                << code << ": " << captions.at(col).toStdString() << " cut";
        }
    }
}

// Runs every WindowsDeskTest case once for each database backend.
ARV_INSTANTIATE_BACKENDS(WindowsDeskTest);

} // namespace
