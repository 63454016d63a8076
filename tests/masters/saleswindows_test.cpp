/*
 * Tests the sales document windows (invoices, delivery notes, offers) by driving their controllers
 * as a user would, with a ScriptedPrompter answering questions and collecting messages.
 * SalesWindowsTest::SetUp builds the small firm described below. open() creates and loads a window
 * by its code, and enter() types a new document's head and rows through setText and setRowText.
 * Each test then triggers actions such as Nuovo, Salva, Elimina, Annulla or PDF and checks the
 * window's values against rows read back with SQL. DemoSalesTest works instead on generated demo
 * data.
 */
#include "host/kmessage.h"
#include "host/print/report.h"
#include "host/masters/demodata.h"
#include "host/masters/ui/masterwindows.h"
#include "host/masters/ui/saleswindows.h"
#include "host/sales/totalidocumento.h"
#include "host/window/recordlist.h"
#include "mastersfixture.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

using namespace arv;
using arv::test::dec;
using arv::test::MastersTest;

namespace {

/// A firm that invoices two articles (VAT 22% and 10%) from one price list to one customer,
/// with the VAT register of 2026 series 1.
class SalesWindowsTest : public MastersTest {
protected:
    void SetUp() override {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        // The window classes must be registered before open() can find HOSTFATTURE and the other
        // codes.
        registerMasterWindows();
        // Questions and messages go to m_prompter; shown() reads them back.
        setCurrentPrompter(&m_prompter);
        put(QStringLiteral("UnitaMisura"), {{QStringLiteral("IdUm"), QStringLiteral("NR")}});
        put(QStringLiteral("Divise"), {{QStringLiteral("IdDivisa"), QStringLiteral("EUR")}});
        for (const char* iva : {"22", "10"})
            put(QStringLiteral("Iva"), {{QStringLiteral("IdIva"), QString::fromLatin1(iva)},
                                        {QStringLiteral("Aliquota"), dec(iva)}});
        // Row type 1 is the product row the articles use; one test deletes this table to make the
        // totals fail.
        put(QStringLiteral("TipiRigo"), {{QStringLiteral("TipoRigo"), 1},
                                         {QStringLiteral("FlClasseRigo"), 0},
                                         {QStringLiteral("FlProdotto"), 1}});
        put(QStringLiteral("ContiFissi"), {{QStringLiteral("IdCampo"), QStringLiteral("IdRicavoForfait")},
                                           {QStringLiteral("Valore"), QStringLiteral("R01")}});
        put(QStringLiteral("Listini"), {{QStringLiteral("IdListino"), QStringLiteral("001")},
                                        {QStringLiteral("IdDivisa"), QStringLiteral("EUR")}});
        // A1 costs 10 at 22% VAT and A2 costs 5 at 10%. So 3 A1 and 2 A2 give 30 + 10 = 40
        // taxable, 6.60 + 1.00 = 7.60 VAT and 47.60 in all, the figures the first test expects.
        for (auto [art, iva, prezzo] : {std::tuple{"A1", "22", "10"}, {"A2", "10", "5"}}) {
            put(QStringLiteral("Articoli"), {{QStringLiteral("IdProdotto"), QString::fromLatin1(art)},
                                             {QStringLiteral("DsProdotto1"), QString::fromLatin1(art)},
                                             {QStringLiteral("IdUM1"), QStringLiteral("NR")},
                                             {QStringLiteral("IdIva"), QString::fromLatin1(iva)}});
            put(QStringLiteral("ListiniPrezzi"),
                {{QStringLiteral("IdListino"), QStringLiteral("001")},
                 {QStringLiteral("IdProdotto"), QString::fromLatin1(art)},
                 {QStringLiteral("IdUm"), QStringLiteral("NR")},
                 {QStringLiteral("DataInizio"), QDate(2026, 1, 1)},
                 {QStringLiteral("Prezzo"), dec(prezzo)}});
        }
        // The customer carries list 001, so typed rows take their prices from it.
        put(QStringLiteral("Clienti"), {{QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                                        {QStringLiteral("IdConto"), QStringLiteral("000001")},
                                        {QStringLiteral("RagioneSociale"), QStringLiteral("Rossi")},
                                        {QStringLiteral("IdListino"), QStringLiteral("001")}});
        put(QStringLiteral("ProtIVA"), {{QStringLiteral("Anno"), 2026}, {QStringLiteral("Serie"), 1}});
    }
    void TearDown() override {
        // Hooks and the prompter are set globally; clearing them keeps later tests from seeing
        // this test's hooks or a pointer to the destroyed m_prompter.
        clearSalesWindowHooks();
        setCurrentPrompter(nullptr);
        MastersTest::TearDown();
    }
    Db& db() { return m_host->db(); }
    // Defaults to the invoice window; the controller is loaded before it is returned.
    std::unique_ptr<SalesDocumentController> open(const QString& code = QStringLiteral("HOSTFATTURE")) {
        std::unique_ptr<WindowController> w = WindowRegistry::instance().find(code)->windowClass.create();
        w->load();
        auto* typed = dynamic_cast<SalesDocumentController*>(w.release());
        return std::unique_ptr<SalesDocumentController>(typed);
    }
    /// A new document of the customer dated 15/03/2026 with rows of (article, quantity).
    void enter(SalesDocumentController& w, std::initializer_list<std::pair<const char*, const char*>> rows) {
        // Nuovo must succeed before fields are typed; on failure the prompter's texts explain why.
        ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo"))) << shown().toStdString();
        w.setText(QStringLiteral("DataDocumento"), QStringLiteral("15/03/2026"));
        w.setText(QStringLiteral("IdCliente"), QStringLiteral("000001"));
        for (const auto& [art, qty] : rows) {
            w.appendRow();
            w.setRowText(QStringLiteral("IdProdotto"), QString::fromLatin1(art));
            w.setRowText(QStringLiteral("Quantita"), QString::fromLatin1(qty));
        }
    }
    // Binds :k only when the query names it, so the same helper runs keyed and unkeyed counts; -1
    // means no row came back.
    int scalar(const QString& sql, int k = 0) {
        SqlQuery q(db(), sql);
        if (sql.contains(QLatin1String(":k")))
            q.bind(QStringLiteral(":k"), k);
        q.exec();
        return q.next() ? q.integer(QStringLiteral("n")) : -1;
    }
    Decimal headTotal(int k) {
        SqlQuery q(db(), QStringLiteral("SELECT TotDocumento FROM FattureCliTeste WHERE KFattCliT = :k"));
        q.bind(QStringLiteral(":k"), k).exec();
        // -1 marks a missing head, which the deletion checks rely on.
        return q.next() ? q.decimal(QStringLiteral("TotDocumento")) : Decimal(-1);
    }
    // Every text the prompter showed, joined with '|', so one contains() can look for any message.
    QString shown() const { return m_prompter.texts().join(QLatin1Char('|')); }

    ScriptedPrompter m_prompter;
};

TEST_P(SalesWindowsTest, ANewInvoiceGetsItsNumberPricedRowsVatAndTotals) {
    auto w = open();
    enter(*w, {{"A1", "3"}, {"A2", "2"}});
    // Priced from the customer's list; the totals box follows as the rows are typed.
    EXPECT_EQ(w->rowValue(0, QStringLiteral("Prezzo")).value<Decimal>(), Decimal(10));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("IdIva")).toString(), QStringLiteral("22"));
    // Row 1 is 2 A2 at 5, so its net amount is 10.
    EXPECT_EQ(w->rowValue(1, QStringLiteral("ImportoNetto")).value<Decimal>(), Decimal(10));
    EXPECT_EQ(w->value(QStringLiteral("TotaleImponibile")).value<Decimal>(), Decimal(40));
    // 30 at 22% gives 6.60 and 10 at 10% gives 1.00.
    EXPECT_EQ(w->value(QStringLiteral("TotaleIva")).value<Decimal>(), Decimal::fromString(u"7.60"));
    EXPECT_EQ(w->value(QStringLiteral("TotaleDocumento")).value<Decimal>(),
              Decimal::fromString(u"47.60"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << shown().toStdString();

    // Key of the saved head, used to check the stored rows and totals.
    const int k = w->documentKey();
    EXPECT_EQ(w->value(QStringLiteral("Numero")).toInt(), 1);
    EXPECT_EQ(headTotal(k), Decimal::fromString(u"47.60"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe WHERE KFattCliT = :k"), k), 2);
    // One VAT total row for each rate, 22% and 10%.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTot WHERE KFattCliT = :k AND "
                                    "TipoRecord = 'IVA'"), k), 2);
    // The save took number 1 from the 2026 series 1 register.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NumUltFatturaV AS n FROM ProtIVA")), 1);
    EXPECT_EQ(w->value(QStringLiteral("TotaleDocumento")).value<Decimal>(),
              Decimal::fromString(u"47.60"));

    // A second document in the same window takes number 2; the list then holds both, and no
    // message was shown on the way.
    enter(*w, {{"A1", "1"}});
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << shown().toStdString();
    EXPECT_EQ(w->value(QStringLiteral("Numero")).toInt(), 2);
    EXPECT_EQ(w->recordList()->count(), 2);
    EXPECT_TRUE(shown().isEmpty()) << shown().toStdString();
}

TEST_P(SalesWindowsTest, DiscountsBeyondAHundredPercentAreRefusedAsTheyAreTyped) {
    // Discounts are checked on invoices, delivery notes and offers; accepted texts are stored as
    // typed, while refused ones throw UserError and keep the earlier value.
    const struct {
        const char* text;
        const char* stored; ///< null: refused, the previous value stays
    } cases[] = {{"100", "100"}, {"-100", "-100"}, {"100,01", nullptr}, {"-150", nullptr}};
    for (const char* code : {"HOSTFATTURE", "HOSTBOLLE", "HOSTOFFERTE"}) {
        auto w = open(QString::fromLatin1(code));
        enter(*w, {{"A1", "3"}});
        for (const auto& c : cases) {
            const QString text = QString::fromLatin1(c.text);
            // Read before each attempt, so a refused text can be shown to leave the row unchanged.
            const Decimal prima = w->rowValue(0, QStringLiteral("Sconto1")).value<Decimal>();
            if (c.stored) {
                w->setRowText(QStringLiteral("Sconto1"), text);
                // Accepted values are also typed into the head's ScontoPagamento; refused ones are
                // tried on Sconto2.
                w->setText(QStringLiteral("ScontoPagamento"), text);
                EXPECT_EQ(w->rowValue(0, QStringLiteral("Sconto1")).value<Decimal>(),
                          Decimal::fromString(QString::fromLatin1(c.stored)))
                    << code << " " << c.text;
                continue;
            }
            EXPECT_THROW(w->setRowText(QStringLiteral("Sconto1"), text), UserError)
                << code << " " << c.text;
            EXPECT_THROW(w->setText(QStringLiteral("Sconto2"), text), UserError)
                << code << " " << c.text;
            EXPECT_EQ(w->rowValue(0, QStringLiteral("Sconto1")).value<Decimal>(), prima);
        }
    }
}

TEST_P(SalesWindowsTest, DeletingARowRewritesOnlyWhatChanged) {
    auto w = open();
    enter(*w, {{"A1", "3"}, {"A2", "2"}});
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << shown().toStdString();
    const int k = w->documentKey();
    // The surviving row's key is kept to show that the save updated it in place rather than
    // inserting it again.
    const int kept = w->rowValue(0, QStringLiteral("KFattCliR")).toInt();

    ASSERT_TRUE(w->selectRow(1));
    w->deleteRow();
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << shown().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe WHERE KFattCliT = :k"), k), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT KFattCliR AS n FROM FattureCliRighe WHERE KFattCliT = :k"), k),
              kept);
    // The 10% VAT entry is gone, the document's totals follow the remaining row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTot WHERE KFattCliT = :k AND "
                                    "TipoRecord = 'IVA'"), k), 1);
    // Only 3 A1 remain: 30 + 6.60 VAT = 36.60.
    EXPECT_EQ(headTotal(k), Decimal::fromString(u"36.60"));
    // What the window saved is exactly the engine's: totalling again writes nothing.
    TotaliDocumento engine(*m_masters, m_host->config());
    // Recomputing with the totals engine must find nothing to change, which proves that the window
    // stored exactly the engine's figures.
    ASSERT_TRUE(engine.TOTDOCS_Calcola(1, k));
    EXPECT_EQ(engine.scritture(), 0);
}

TEST_P(SalesWindowsTest, AnInvoicePrintedOrPostedIsNotDeleted) {
    struct Case {
        const char* flag;
        const char* message;
    };
    // Each flag is set straight in the table; the window must then refuse the deletion with the
    // matching message even though the user answers yes.
    for (const Case& c : {Case{"FlStampa", "è stampata"}, Case{"FlContab", "è contabilizzata"}}) {
        auto w = open();
        enter(*w, {{"A1", "1"}});
        ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << shown().toStdString();
        const int k = w->documentKey();
        SqlQuery(db(), QStringLiteral("UPDATE FattureCliTeste SET %1 = 1 WHERE KFattCliT = :k")
                           .arg(QString::fromLatin1(c.flag)))
            .bind(QStringLiteral(":k"), k)
            .exec();
        // Reloaded so the window sees the flag written behind its back.
        w->load();
        ASSERT_TRUE(w->openDocument({{QStringLiteral("KFattCliT"), k}}));
        // Cleared so the contains() below sees only this attempt's messages.
        m_prompter.clear();
        m_prompter.queueAnswer(QStringLiteral("yes"));
        EXPECT_FALSE(w->trigger(QStringLiteral("Elimina")));
        EXPECT_TRUE(shown().contains(QString::fromUtf8(c.message))) << shown().toStdString();
        // The head is still there with 1 A1: 10 + 2.20 VAT = 12.20.
        EXPECT_EQ(headTotal(k), Decimal::fromString(u"12.20")) << c.flag;
    }
    // An invoice neither printed nor posted goes, and the last one gives its number back.
    auto w = open();
    enter(*w, {{"A1", "1"}});
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva")));
    const int k = w->documentKey();
    // The two flagged invoices kept numbers 1 and 2, so this one is 3.
    EXPECT_EQ(w->value(QStringLiteral("Numero")).toInt(), 3);
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Elimina"))) << shown().toStdString();
    EXPECT_EQ(headTotal(k), Decimal(-1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTot WHERE KFattCliT = :k"), k), 0);
    // Deleting the last number, 3, gives it back and the register returns to 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NumUltFatturaV AS n FROM ProtIVA")), 2);
}

TEST_P(SalesWindowsTest, AFailureOfTheTotalsRollsTheSaveBackAndKeepsWhatWasTyped) {
    auto w = open();
    enter(*w, {{"A1", "1"}});
    // The row type vanishes under the window: the engine refuses the row.
    SqlQuery(db(), QStringLiteral("DELETE FROM TipiRigo")).exec();
    EXPECT_FALSE(w->trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(shown().contains(QStringLiteral("Totali non calcolati"))) << shown().toStdString();
    // The failed save left no head, no rows and an untouched register.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NumUltFatturaV AS n FROM ProtIVA")), 0);
    // What was typed stays in the window for the user to fix.
    EXPECT_EQ(w->rowCount(), 1);
    EXPECT_EQ(w->rowValue(0, QStringLiteral("IdProdotto")).toString(), QStringLiteral("A1"));
}

TEST_P(SalesWindowsTest, ModuleHooksRunAroundTheSaveAndOnRowsAndAddButtons) {
    QStringList seen;
    SalesWindowHooks h;
    // The hooks record each call in seen: an extra Evadi button, a row-field change, and the three
    // save stages. beforeSave refuses more than one row, inSave writes RifOrdine through the
    // save's Db and key, and afterSave checks that its key is the window's.
    h.buttons.append({ActionDef{QStringLiteral("Evadi"), QStringLiteral("Evadi"),
                                QStringLiteral("rows")},
                      [&](SalesDocumentController&) { seen << QStringLiteral("Evadi"); }});
    h.rowChanged = [&](SalesDocumentController&, int row, const QString& field) {
        seen << QStringLiteral("row%1:%2").arg(row).arg(field);
    };
    h.beforeSave = [&](SalesDocumentController& w) {
        if (w.rowCount() > 1)
            throw UserError(QStringLiteral("Una riga sola"));
        seen << QStringLiteral("before");
    };
    h.inSave = [&](SalesDocumentController&, Db& db, int k) {
        SqlQuery q(db, QStringLiteral("UPDATE FattureCliTeste SET RifOrdine = 'modulo' WHERE "
                                      "KFattCliT = :k"));
        q.bind(QStringLiteral(":k"), k).exec();
        seen << QStringLiteral("in");
    };
    h.afterSave = [&](SalesDocumentController& w, int k) {
        seen << QStringLiteral("after:%1").arg(k == w.documentKey());
    };
    addSalesWindowHooks(SalesKind::Fatture, h);
    auto w = open();
    ASSERT_TRUE(w->trigger(QStringLiteral("Evadi")));
    enter(*w, {{"A1", "1"}, {"A2", "1"}});
    // beforeSave throws with two rows, so the save is refused with its message and nothing is
    // written; "before" is not recorded because the throw comes first.
    EXPECT_FALSE(w->trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(shown().endsWith(QStringLiteral("Una riga sola")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste")), 0);
    w->deleteRow();
    // With one row left the save passes, and the window shows the RifOrdine written by inSave.
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << shown().toStdString();
    EXPECT_EQ(w->value(QStringLiteral("RifOrdine")).toString(), QStringLiteral("modulo"));
    // Expected order: the button, then each typed field of both rows, then before, in and after;
    // after:1 means afterSave received the window's own document key.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Evadi"), QStringLiteral("row0:IdProdotto"),
                                 QStringLiteral("row0:Quantita"), QStringLiteral("row1:IdProdotto"),
                                 QStringLiteral("row1:Quantita"), QStringLiteral("before"),
                                 QStringLiteral("in"), QStringLiteral("after:1")}));
}

TEST_P(SalesWindowsTest, DeliveryNotesAndOffersNumberByYearAndSeriesAndKeepTheirTotals) {
    for (const char* code : {"HOSTBOLLE", "HOSTOFFERTE"}) {
        auto w = open(QString::fromLatin1(code));
        // Each kind numbers from 1 on its own, and the window keeps the saved totals: 2 A1 = 20 +
        // 4.40 VAT = 24.40.
        for (int n = 1; n <= 2; ++n) {
            enter(*w, {{"A1", "2"}});
            ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << code << shown().toStdString();
            EXPECT_EQ(w->value(QStringLiteral("Numero")).toInt(), n) << code;
        }
        EXPECT_EQ(w->value(QStringLiteral("TotDocumento")).value<Decimal>(),
                  Decimal::fromString(u"24.40"))
            << code;
    }
    // Neither touches the VAT register.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NumUltFatturaV AS n FROM ProtIVA")), 0);
}

/// The demo company, without the small firm of the fixture.
class DemoSalesTest : public MastersTest {
protected:
    void TearDown() override {
        setCurrentPrompter(nullptr);
        MastersTest::TearDown();
    }
};

TEST_P(DemoSalesTest, TheDemoYearOfInvoicesIsNumberedTotalledAndShownByTheWindow) {
    registerMasterWindows();
    ScriptedPrompter prompter;
    setCurrentPrompter(&prompter);
    DemoOptions o;
    // Six customers are enough for the demo year to produce more than 100 invoices.
    o.customers = 6;
    generaDatiDemo(m_host->db(), m_host->config(), o);
    const int invoices = store().count(QStringLiteral("FattureCliTeste"));
    EXPECT_GT(invoices, 100);
    // The register's last number equals the number of invoices, so every demo invoice was numbered
    // through it.
    EXPECT_EQ(store().find(QStringLiteral("ProtIVA"), {2026, 1})->integer(QStringLiteral("NumUltFatturaV")),
              invoices);
    EXPECT_GT(store().count(QStringLiteral("BolleCliTeste")), 10);
    EXPECT_GT(store().count(QStringLiteral("OfferteCliTeste")), 5);

    std::unique_ptr<WindowController> w =
        WindowRegistry::instance().find(QStringLiteral("HOSTFATTURE"))->windowClass.create();
    w->load();
    EXPECT_EQ(w->recordList()->count(), invoices);
    // The first invoice of the year (the list shows the newest first): its totals as the window
    // computes them are those stored, a new totalling writes nothing, and it is printed and
    // posted, so it stays.
    ASSERT_TRUE(w->selectRecord(w->recordList()->count() - 1));
    const int k = w->value(QStringLiteral("KFattCliT")).toInt();
    const auto head = store().find(QStringLiteral("FattureCliTeste"), {k});
    ASSERT_TRUE(head);
    EXPECT_FALSE(head->decimal(QStringLiteral("TotDocumento")).isZero());
    EXPECT_EQ(w->value(QStringLiteral("TotaleDocumento")).value<Decimal>(),
              head->decimal(QStringLiteral("TotDocumento")));
    TotaliDocumento engine(*m_masters, m_host->config());
    ASSERT_TRUE(engine.TOTDOCS_Calcola(1, k));
    EXPECT_EQ(engine.scritture(), 0);
    prompter.queueAnswer(QStringLiteral("yes"));
    // The demo invoice is printed and posted, so Elimina fails even with a yes and the head stays.
    EXPECT_FALSE(w->trigger(QStringLiteral("Elimina")));
    EXPECT_TRUE(store().exists(QStringLiteral("FattureCliTeste"), {k}));
}

TEST_P(SalesWindowsTest, ANewInvoiceTakesTheSeriesOfItsCausalsRegister) {
    put(QStringLiteral("ProtIVA"), {{QStringLiteral("Anno"), 2026}, {QStringLiteral("Serie"), 2}});
    // FAT uses the series 1 register and FAC the series 2 one; picking a causal sets the
    // document's series.
    for (auto [causale, serie] : {std::pair{"FAT", 1}, {"FAC", 2}})
        put(QStringLiteral("CausaliVen"), {{QStringLiteral("IdCausale"), QString::fromLatin1(causale)},
                                           {QStringLiteral("FlTipoDocumento"), 1},
                                           {QStringLiteral("FlTipoRegistro"), 1},
                                           {QStringLiteral("SerieRegistro"), serie}});
    auto w = open();
    enter(*w, {{"A1", "1"}});
    w->setText(QStringLiteral("IdCausale"), QStringLiteral("FAC"));
    EXPECT_EQ(w->value(QStringLiteral("Serie")).toInt(), 2);
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << shown().toStdString();
    EXPECT_EQ(w->value(QStringLiteral("Serie")).toInt(), 2);
    // The first number of the series 2 register.
    EXPECT_EQ(w->value(QStringLiteral("Numero")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NumUltFatturaV AS n FROM ProtIVA WHERE Anno = 2026 "
                                    "AND Serie = 2")),
              1);

    // A series typed against the causal's register is refused by name, nothing written.
    enter(*w, {{"A1", "1"}});
    w->setText(QStringLiteral("IdCausale"), QStringLiteral("FAT"));
    EXPECT_EQ(w->value(QStringLiteral("Serie")).toInt(), 1);
    // Typing series 2 against FAT's series 1 register is accepted in the field but refused on
    // save, by name.
    w->setText(QStringLiteral("Serie"), QStringLiteral("2"));
    m_prompter.clear();
    EXPECT_FALSE(w->trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(shown().contains(QStringLiteral(
        "Serie 2 non valida per la causale FAT: il suo registro IVA è della serie 1")))
        << shown().toStdString();
    // Only the first invoice is stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste")), 1);
}

TEST_P(SalesWindowsTest, CollectionCostsEnterTheTotalsShownAndStored) {
    put(QStringLiteral("TipiMovimento"), {{QStringLiteral("IdTipoMovimento"), QStringLiteral("RB")}});
    // Payment R60 with movement type RB and one installment, so the head accepts collection costs.
    put(QStringLiteral("Pagamenti"), {{QStringLiteral("IdPagamento"), QStringLiteral("R60")},
                                      {QStringLiteral("IdTipoMovimento"), QStringLiteral("RB")},
                                      {QStringLiteral("NumeroRate"), 1}});
    auto w = open();
    enter(*w, {{"A1", "3"}, {"A2", "2"}});
    w->setText(QStringLiteral("IdPagamento"), QStringLiteral("R60"));
    w->setText(QStringLiteral("SpeseIncasso"), QStringLiteral("5"));
    // 30 + 5 at 22%, 10 at 10%.
    EXPECT_EQ(w->value(QStringLiteral("TotaleSpese")).value<Decimal>(), Decimal(5));
    EXPECT_EQ(w->value(QStringLiteral("TotaleImponibile")).value<Decimal>(), Decimal(45));
    // 35 at 22% gives 7.70 and 10 at 10% gives 1.00; 45 + 8.70 = 53.70.
    EXPECT_EQ(w->value(QStringLiteral("TotaleDocumento")).value<Decimal>(),
              Decimal::fromString(u"53.70"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << shown().toStdString();
    const int k = w->documentKey();
    EXPECT_EQ(headTotal(k), Decimal::fromString(u"53.70"));
    // The collection costs are stored as one SPV total row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTot WHERE KFattCliT = :k "
                                    "AND TipoRecord = 'SPV'"),
                     k),
              1);
}

TEST_P(SalesWindowsTest, APriceFromAListInAnotherCurrencyIsConvertedOrRefusedByName) {
    put(QStringLiteral("Divise"), {{QStringLiteral("IdDivisa"), QStringLiteral("USD")}});
    // The only USD rate starts on 1 March, at 0.9 euro to the dollar.
    put(QStringLiteral("Cambi"), {{QStringLiteral("IdDivisa"), QStringLiteral("USD")},
                                  {QStringLiteral("DataCambio"), QDate(2026, 3, 1)},
                                  {QStringLiteral("Cambio"), dec("0.9")}});
    put(QStringLiteral("Listini"), {{QStringLiteral("IdListino"), QStringLiteral("USD")},
                                    {QStringLiteral("IdDivisa"), QStringLiteral("USD")}});
    put(QStringLiteral("ListiniPrezzi"), {{QStringLiteral("IdListino"), QStringLiteral("USD")},
                                          {QStringLiteral("IdProdotto"), QStringLiteral("A1")},
                                          {QStringLiteral("IdUm"), QStringLiteral("NR")},
                                          {QStringLiteral("DataInizio"), QDate(2026, 1, 1)},
                                          {QStringLiteral("Prezzo"), dec("12")}});
    auto w = open();
    // Starts a EUR document on the given date with the USD list, types A1 and returns the price
    // the row took; the prompter is cleared first, so its texts come from pricing alone.
    const auto riga = [&](const QString& data) {
        EXPECT_TRUE(w->trigger(QStringLiteral("Nuovo"))) << shown().toStdString();
        w->setText(QStringLiteral("DataDocumento"), data);
        w->setText(QStringLiteral("IdCliente"), QStringLiteral("000001"));
        w->setText(QStringLiteral("IdDivisa"), QStringLiteral("EUR"));
        w->setText(QStringLiteral("IdListino"), QStringLiteral("USD"));
        w->appendRow();
        m_prompter.clear();
        w->setRowText(QStringLiteral("IdProdotto"), QStringLiteral("A1"));
        return w->rowValue(0, QStringLiteral("Prezzo")).value<Decimal>();
    };
    // 12 dollars at 0.9 euro each, the rate of the document's date.
    EXPECT_EQ(riga(QStringLiteral("15/03/2026")), Decimal::fromString(u"10.8"));
    // The first document has a row, so Annulla asks first and the queued yes lets it go.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Annulla")));
    // No rate before March: the list is refused by name and the price is not taken.
    EXPECT_NE(riga(QStringLiteral("15/02/2026")), Decimal(12));
    EXPECT_TRUE(shown().contains(QStringLiteral("Listino USD in divisa USD non convertibile in EUR")))
        << shown().toStdString();
}

TEST_P(SalesWindowsTest, CancellingANewDocumentWithRowsAsksFirst) {
    auto w = open();
    enter(*w, {{"A1", "1"}});
    m_prompter.clear();
    // No (the default): the document and its row stay.
    EXPECT_FALSE(w->trigger(QStringLiteral("Annulla")));
    EXPECT_EQ(m_prompter.shown().size(), 1);
    EXPECT_EQ(m_prompter.shown().value(0).request.caption,
              QStringLiteral("Conferma Abbandono Modifiche"));
    EXPECT_EQ(w->rowCount(), 1);
    EXPECT_TRUE(w->isEditing());
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_TRUE(w->trigger(QStringLiteral("Annulla")));
    EXPECT_FALSE(w->isEditing());
    // A new document without rows goes without a question.
    ASSERT_TRUE(w->trigger(QStringLiteral("Nuovo")));
    m_prompter.clear();
    EXPECT_TRUE(w->trigger(QStringLiteral("Annulla")));
    EXPECT_TRUE(m_prompter.texts().isEmpty());
}

TEST_P(SalesWindowsTest, PrintActionsPrintTheStoredDocumentOnly) {
    // Prints lay text out with fonts: the GUI application, offscreen.
    static int argc = 1;
    static char name[] = "masters_test";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("fattura.pdf"));
    QString suggested;
    // The first chooser records the suggested file name and returns the temporary PDF path; the
    // second is left unset.
    setPrintChoosers(
        [&](const QString& s) {
            suggested = s;
            return pdf;
        },
        nullptr);
    auto w = open();
    enter(*w, {{"A1", "3"}, {"A2", "2"}});
    // Not saved yet: nothing stored to print.
    EXPECT_FALSE(w->trigger(QStringLiteral("PDF")));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << shown().toStdString();
    // An edit after saving makes the stored document differ from the window's, so printing is
    // refused with a message and no file is written.
    w->setText(QStringLiteral("Note"), QStringLiteral("cambiata"));
    EXPECT_FALSE(w->trigger(QStringLiteral("PDF")));
    EXPECT_TRUE(shown().contains(QStringLiteral("Salvare il documento prima di stamparlo")));
    EXPECT_FALSE(QFile::exists(pdf));
    // Annulla drops the edit and brings back the stored document, which can then be printed.
    ASSERT_TRUE(w->trigger(QStringLiteral("Annulla"))) << shown().toStdString();

    ASSERT_TRUE(w->trigger(QStringLiteral("PDF"))) << shown().toStdString();
    // Reset so no later test calls a chooser that captures this test's locals.
    setPrintChoosers(nullptr, nullptr);
    EXPECT_EQ(suggested, QStringLiteral("Fattura_1_2026.pdf"));
    QProcess text;
    // pdftotext extracts the PDF's text to standard output, so the customer and the total (with
    // comma decimals) can be searched.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Rossi"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("47,60"))) << out.toStdString();
    // Headless there is no preview: a message.
    EXPECT_FALSE(w->trigger(QStringLiteral("Anteprima")));
}

ARV_INSTANTIATE_BACKENDS(SalesWindowsTest);
TEST_P(DemoSalesTest, TheInvoiceListAnswersByNameAndDateNewestFirstAndShowsARunsInvoices) {
    registerMasterWindows();
    ScriptedPrompter prompter;
    setCurrentPrompter(&prompter);
    DemoOptions o;
    o.customers = 6;
    generaDatiDemo(m_host->db(), m_host->config(), o);
    std::unique_ptr<WindowController> w =
        WindowRegistry::instance().find(QStringLiteral("HOSTFATTURE"))->windowClass.create();
    w->load();
    RecordList& list = *w->recordList();
    // total() counts every invoice, while count() counts the rows loaded; it is saved to check
    // that the limit is lifted later.
    const int all = list.total();
    ASSERT_GT(all, 10);
    const QDate newest = list.value(0, QStringLiteral("DataDocumento")).toDate();
    EXPECT_GE(newest, list.value(list.count() - 1, QStringLiteral("DataDocumento")).toDate());
    EXPECT_EQ(w->currentRecord(), 0);

    // Counts rows for a query with one bound :v, to compare with the list's filtered totals.
    const auto count = [&](const QString& sql, const QVariant& v) {
        SqlQuery q(m_host->db(), sql);
        q.bind(QStringLiteral(":v"), v).exec();
        return q.next() ? q.integer(QStringLiteral("n")) : -1;
    };
    // A customer by its name (one written in plain letters, which both databases fold alike):
    // the list keeps its invoices and the form shows the first.
    QString ragione;
    SqlQuery nomi(m_host->db(), QStringLiteral("SELECT DISTINCT C.RagioneSociale FROM Clienti C "
                                               "JOIN FattureCliTeste T ON T.IdClienteTp = "
                                               "C.IdContoTp AND T.IdCliente = C.IdConto"));
    nomi.exec();
    // Takes the first customer name that is longer than 3 characters, is all ASCII and has no % or
    // _, so the LIKE count below matches the same rows on every backend.
    while (ragione.isEmpty() && nomi.next()) {
        const QString n = nomi.text(QStringLiteral("RagioneSociale"));
        bool plain = n.size() > 3;
        for (const QChar c : n)
            plain = plain && c.unicode() < 128 && c != QLatin1Char('%') && c != QLatin1Char('_');
        if (plain)
            ragione = n;
    }
    ASSERT_FALSE(ragione.isEmpty());
    // The filter is typed in lower case, so the list must match the name regardless of case.
    ASSERT_TRUE(w->filterList(ragione.toLower()));
    EXPECT_EQ(list.total(), count(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste T "
                                                 "JOIN Clienti C ON C.IdContoTp = T.IdClienteTp "
                                                 "AND C.IdConto = T.IdCliente "
                                                 "WHERE upper(C.RagioneSociale) LIKE :v"),
                                  QStringLiteral("%") + ragione.toUpper() + QStringLiteral("%")));
    ASSERT_GT(list.total(), 0);
    // After filtering, the form shows the list's first entry.
    EXPECT_EQ(w->value(QStringLiteral("KFattCliT")).toInt(),
              list.value(0, QStringLiteral("KFattCliT")).toInt());
    // A day as the list shows it.
    ASSERT_TRUE(w->filterList(newest.toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_EQ(list.total(), count(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste "
                                                 "WHERE DataDocumento = :v"),
                                  newest));
    ASSERT_TRUE(w->filterList(QString()));

    // A run's invoices: the list says so until it is shown whole again.
    list.setKeys(QStringLiteral("KFattCliT"),
                 {list.value(1, QStringLiteral("KFattCliT")), list.value(2, QStringLiteral("KFattCliT"))},
                 QStringLiteral("Fatture della generazione da contratti"));
    EXPECT_EQ(list.total(), 2);
    EXPECT_EQ(list.limitText(), QStringLiteral("Fatture della generazione da contratti (2)"));
    // Clearing the limit restores every invoice; a second clear finds no limit and returns false.
    ASSERT_TRUE(w->clearListLimit());
    EXPECT_EQ(list.total(), all);
    EXPECT_FALSE(w->clearListLimit());
}

ARV_INSTANTIATE_BACKENDS(DemoSalesTest);

} // namespace
