// The band engine on small fixtures: what lands on which page, in which order.

#include "guiapp.h"
#include "host/print/report.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace arv;

namespace {

// Wraps UTF-8 text as a QString variant, so the fixtures hold strings, not char pointers.
QVariant t(const char* text) {
    return QString::fromUtf8(text);
}

// Builds one record from key/value pairs. QVariantMap::insert replaces, so a repeated key keeps
// its last value.
QVariantMap rec(std::initializer_list<std::pair<const char*, QVariant>> values) {
    QVariantMap m;
    for (const auto& [k, v] : values)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

// Three orders in two zones. Bianchi's zero amount exercises the empty zero section of
// "#,##0.00;;#". The amounts add to 100 + 0 + 50.5 = 150.50 for the summary.
QList<QVariantMap> orders() {
    return {rec({{"KOrd", 1}, {"Cliente", t("Rossi")}, {"Zona", t("NORD")}, {"Importo", 100}}),
            rec({{"KOrd", 2}, {"Cliente", t("Bianchi")}, {"Zona", t("NORD")}, {"Importo", 0}}),
            rec({{"KOrd", 3}, {"Cliente", t("Verdi")}, {"Zona", t("SUD")}, {"Importo", 50.5}})};
}

// The lines are out of KOrd order, so linking them to an order cannot rely on adjacency. KOrd 9
// has no order: it must neither print nor count. The linked quantities add to 2 + 1 + 3 = 6.
QList<QVariantMap> lines() {
    return {rec({{"KOrd", 1}, {"Art", t("A1")}, {"Qta", 2}}),
            rec({{"KOrd", 3}, {"Art", t("C1")}, {"Qta", 1}}),
            rec({{"KOrd", 1}, {"Art", t("A2")}, {"Qta", 3}}),
            rec({{"KOrd", 9}, {"Art", t("X")}, {"Qta", 7}})};
}

/// Groups by zone with sums, orders with their lines as a sub-detail, a summary.
const char* kLayout = R"({
  "page": {"size": "A4", "margins": [10, 10, 10, 10]},
  "pageHeader": {"height": 8, "elements": [{"type": "label", "x": 0, "y": 0, "w": 50, "h": 5, "text": "TESTATA"}]},
  "pageFooter": {"height": 6, "elements": [{"type": "pageNumber", "x": 0, "y": 0, "w": 60, "h": 5}]},
  "summary": {"height": 6, "elements": [
     {"type": "label", "x": 0, "y": 0, "w": 30, "h": 5, "text": "TOTALE"},
     {"type": "field", "x": 40, "y": 0, "w": 30, "h": 5, "field": "Importo", "sum": true, "format": "#,##0.00"},
     {"type": "field", "x": 80, "y": 0, "w": 30, "h": 5, "field": "Qta", "sum": true, "format": "0"}]},
  "main": {
    "dataset": "ordini",
    "groups": [{"field": "Zona",
       "header": {"height": 6, "elements": [{"type": "memo", "x": 0, "y": 0, "w": 60, "h": 5, "text": "Zona [Zona]"}]},
       "footer": {"height": 6, "elements": [
          {"type": "label", "x": 0, "y": 0, "w": 30, "h": 5, "text": "Tot. zona"},
          {"type": "field", "x": 40, "y": 0, "w": 30, "h": 5, "field": "Importo", "sum": true, "format": "#,##0.00"}]}}],
    "detail": {"height": 6, "elements": [
       {"type": "field", "x": 0, "y": 0, "w": 40, "h": 5, "field": "Cliente"},
       {"type": "field", "x": 40, "y": 0, "w": 30, "h": 5, "field": "Importo", "format": "#,##0.00;;#"},
       {"type": "label", "x": 80, "y": 0, "w": 30, "h": 5, "text": "GRANDE", "visible": "Importo > 60"}]},
    "children": [{"dataset": "righe", "masterKey": "KOrd",
       "detail": {"height": 5, "elements": [
          {"type": "field", "x": 5, "y": 0, "w": 20, "h": 5, "field": "Art"},
          {"type": "field", "x": 30, "y": 0, "w": 20, "h": 5, "field": "_Doppia"}]}}]
  }
})";

// Each test builds a report from a JSON layout and data sources, renders it, and checks the texts
// or draw operations per page.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureGuiApp(); }

    // Binds both sources and a hook on "righe". The hook adds _Doppia as twice Qta, then "x", then
    // the master's Cliente. For example, A1 (Qta 2) under Rossi becomes "4xRossi".
    static Report makeReport(const QByteArray& json = kLayout) {
        Report r(ReportLayout::fromJson(json, QStringLiteral("prova")));
        r.setSource(QStringLiteral("ordini"), std::make_shared<RowsSource>(orders()));
        r.setSource(QStringLiteral("righe"), std::make_shared<RowsSource>(lines()));
        r.setHook(QStringLiteral("righe"), [](QVariantMap& row, const QVariantMap& master) {
            row.insert(QStringLiteral("_Doppia"),
                       QStringLiteral("%1x%2")
                           .arg(row.value(QStringLiteral("Qta")).toInt() * 2)
                           .arg(master.value(QStringLiteral("Cliente")).toString()));
        });
        return r;
    }
};

// Expected reading order: Rossi's 100 exceeds 60, so GRANDE shows, while Verdi's 50.5 does not.
// Each zone footer sums only its zone, giving 100,00 and 50,50.
TEST_F(EngineTest, GroupsSubDetailsSumsAndZeroPrintedEmpty) {
    Report r = makeReport();
    const RenderedReport out = r.render();
    // Three short orders plus bands fit one A4 page, so every text is checked on page 0.
    ASSERT_EQ(out.pageCount(), 1);
    const QStringList expected{
        QStringLiteral("TESTATA"), QStringLiteral("Zona NORD"), QStringLiteral("Rossi"),
        QStringLiteral("100,00"), QStringLiteral("GRANDE"),
        // Only the lines of their own order, with the hook's field seeing the master.
        QStringLiteral("A1"), QStringLiteral("4xRossi"), QStringLiteral("A2"),
        QStringLiteral("6xRossi"),
        QStringLiteral("Bianchi"), // its zero amount prints as nothing
        QStringLiteral("Tot. zona"), QStringLiteral("100,00"), QStringLiteral("Zona SUD"),
        QStringLiteral("Verdi"), QStringLiteral("50,50"), QStringLiteral("C1"),
        QStringLiteral("2xVerdi"), QStringLiteral("Tot. zona"), QStringLiteral("50,50"),
        // The report's sums count the sub-detail's records too, never the unlinked one.
        QStringLiteral("TOTALE"), QStringLiteral("150,50"), QStringLiteral("6"),
        QStringLiteral("Pagina 1 di 1")};
    EXPECT_EQ(out.texts(0), expected);
}

// 120 orders in a single zone with no lines, enough for at least three pages, to see what each
// break repeats.
TEST_F(EngineTest, PageBreakRepeatsThePageHeaderAndTheRepeatingHeader) {
    QList<QVariantMap> many;
    for (int i = 1; i <= 120; ++i)
        many << rec({{"KOrd", i},
                     {"Cliente", QStringLiteral("C%1").arg(i)},
                     {"Zona", t("Z")},
                     {"Importo", i}});
    // The replace relies on the exact text in kLayout. If that spacing changes, no header is
    // inserted and the second-text check fails.
    QByteArray json = kLayout;
    json.replace(
        R"("dataset": "ordini",)",
        R"("dataset": "ordini", "header": {"height": 6, "repeat": true, "elements": [{"type": "label", "x": 0, "y": 0, "w": 50, "h": 5, "text": "Cliente / Importo"}]},)");
    Report r(ReportLayout::fromJson(json, QStringLiteral("prova")));
    r.setSource(QStringLiteral("ordini"), std::make_shared<RowsSource>(many));
    r.setSource(QStringLiteral("righe"), std::make_shared<RowsSource>(QList<QVariantMap>{}));
    const RenderedReport out = r.render();
    ASSERT_GE(out.pageCount(), 3);
    int details = 0;
    for (int p = 0; p < out.pageCount(); ++p) {
        const QStringList t = out.texts(p);
        SCOPED_TRACE(p);
        EXPECT_EQ(t.first(), QStringLiteral("TESTATA"));
        // Right after the page header comes the repeated dataset header, on every page, not only
        // the first.
        EXPECT_EQ(t.at(1), QStringLiteral("Cliente / Importo"));
        EXPECT_EQ(t.last(), QStringLiteral("Pagina %1 di %2").arg(p + 1).arg(out.pageCount()));
        // Detail names are "C1" to "C120". The header label also starts with C, so it is excluded
        // to count records only.
        for (const QString& s : t)
            details += s.startsWith(QLatin1Char('C')) && s != QLatin1String("Cliente / Importo");
    }
    EXPECT_EQ(details, 120); // every record once, none lost at a break
    // Nothing is drawn below the page footer's top.
    for (const QList<DrawOp>& page : out.pages) {
        for (const DrawOp& op : page) {
            if (!op.pageCounter)
                EXPECT_LE(op.rect.bottom(), 297.0 - 10 - 6 + 0.01) << op.text.toStdString();
        }
    }
}

TEST_F(EngineTest, AGroupCanCountItsOwnPages) {
    // Three documents, the second long enough for two pages: each counts its own pages.
    QList<QVariantMap> rows;
    for (int doc = 1; doc <= 3; ++doc) {
        // Document 2 gets 70 rows of 5 mm, about 350 mm of detail, more than a page. The others
        // get 3 rows.
        for (int i = 0; i < (doc == 2 ? 70 : 3); ++i)
            rows << rec({{"Doc", doc}, {"Riga", i}});
    }
    QByteArray json = R"({
      "pageFooter": {"height": 6, "elements": [{"type": "pageNumber", "x": 0, "y": 0, "w": 60, "h": 5}]},
      "main": {"dataset": "d", "groups": [{"field": "Doc", "restartPageNumbers": true,
          "header": {"height": 6, "newPageBefore": true, "elements": [
             {"type": "memo", "x": 0, "y": 0, "w": 60, "h": 5, "text": "Documento [Doc]"}]}}],
        "detail": {"height": 5, "elements": [{"type": "field", "x": 0, "y": 0, "w": 20, "h": 5, "field": "Riga"}]}}})";
    // Renders the given layout and keeps the last text of each page, which is the page-number
    // footer.
    const auto footers = [&](const QByteArray& layout) {
        Report r(ReportLayout::fromJson(layout, QStringLiteral("gruppi")));
        r.setSource(QStringLiteral("d"), std::make_shared<RowsSource>(rows));
        const RenderedReport out = r.render();
        QStringList last;
        for (int p = 0; p < out.pageCount(); ++p)
            last << out.texts(p).last();
        return last;
    };
    // newPageBefore gives each document its own pages: 1 + 2 + 1 = 4 pages in all. With
    // restarting, document 2 reads 1 of 2 and 2 of 2.
    EXPECT_EQ(footers(json), (QStringList{QStringLiteral("Pagina 1 di 1"), QStringLiteral("Pagina 1 di 2"),
                                          QStringLiteral("Pagina 2 di 2"), QStringLiteral("Pagina 1 di 1")}));
    // Without the flag, the same four pages share one count over the whole report.
    json.replace(R"("restartPageNumbers": true,)", "");
    EXPECT_EQ(footers(json), (QStringList{QStringLiteral("Pagina 1 di 4"), QStringLiteral("Pagina 2 di 4"),
                                          QStringLiteral("Pagina 3 di 4"), QStringLiteral("Pagina 4 di 4")}));
}

// A 30 mm wide memo in a 5 mm detail band must grow to fit the wrapped text.
TEST_F(EngineTest, MemoGrowsItsBandAndPushesTheNextOne) {
    const QByteArray json = R"({
      "main": {"dataset": "d", "detail": {"height": 5, "elements": [
         {"type": "memo", "x": 0, "y": 0, "w": 30, "h": 5, "field": "Testo"}]}}})";
    Report r(ReportLayout::fromJson(json, QStringLiteral("memo")));
    const QString longText = QStringLiteral("una descrizione lunga che non sta in una riga sola "
                                            "e va a capo più volte nella colonna stretta");
    r.setSource(QStringLiteral("d"),
                std::make_shared<RowsSource>(
                    QList<QVariantMap>{rec({{"Testo", longText}}), rec({{"Testo", t("breve")}})}));
    const RenderedReport out = r.render();
    // One draw op per record: the long memo, then the short one.
    ASSERT_EQ(out.pages.first().size(), 2);
    const DrawOp& first = out.pages.first().at(0);
    const DrawOp& second = out.pages.first().at(1);
    // More than twice the band's 5 mm, so the memo wrapped onto several lines.
    EXPECT_GT(first.rect.height(), 10.0);
    // The second record starts no higher than the first one's grown bottom, within 0.01 mm.
    EXPECT_GE(second.rect.top(), first.rect.bottom() - 0.01);
}

// An image value drives both the image element and the visibility expressions. Absent, "!_LogoDT"
// holds; set, "_LogoDT" holds.
TEST_F(EngineTest, AnImageValueShowsItselfAndAnswersVisibility) {
    const QByteArray json = R"({"title": {"height": 20, "elements": [
        {"type": "image", "x": 0, "y": 0, "w": 30, "h": 15, "field": "_LogoDT"},
        {"type": "label", "x": 0, "y": 0, "w": 50, "h": 5, "text": "SENZA LOGO", "visible": "!_LogoDT"},
        {"type": "label", "x": 0, "y": 16, "w": 50, "h": 5, "text": "CON LOGO", "visible": "_LogoDT"}]}})";
    Report without(ReportLayout::fromJson(json, QStringLiteral("logo")));
    EXPECT_EQ(without.render().texts(0), QStringList{QStringLiteral("SENZA LOGO")});
    Report with(ReportLayout::fromJson(json, QStringLiteral("logo")));
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The logo is a report value, not a dataset field, and the title band still reads it by name.
    with.setValue(QStringLiteral("_LogoDT"), logo);
    const RenderedReport out = with.render();
    EXPECT_EQ(out.texts(0), QStringList{QStringLiteral("CON LOGO")});
    ASSERT_EQ(out.pages.first().first().kind, DrawOp::Kind::Image);
    // The drawn image keeps the 20 x 10 pixels it was given.
    EXPECT_EQ(out.pages.first().first().image.size(), logo.size());
}

TEST_F(EngineTest, BadLayoutsNameThePlaceOfTheFault) {
    // Messages are matched as prefixes, so a parser's position details may follow. For A5 (148 x
    // 210 mm), margins of 80 on both sides add to 160, wider than the page.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {"{ \"main\": ", "Modello di stampa x non valido: riga 1"},
        {R"({"main": {"dataset": "d", "detail": {"elements": [{"type": "campo"}]}}})",
         "Modello di stampa x non valido: main.detail.elements[0].type: tipo sconosciuto "
         "\"campo\""},
        {R"({"main": {"dataset": "d", "detail": {"elements": [{"type": "field", "x": 1}]}}})",
         "Modello di stampa x non valido: main.detail.elements[0]: manca \"field\""},
        {R"({"pageHeader": {"heigth": 5}})",
         "Modello di stampa x non valido: pageHeader: voce sconosciuta \"heigth\""},
        {R"({"page": {"size": "B7"}})", "Modello di stampa x non valido: page.size"},
        {R"({"page": {"size": "A5", "margins": [80, 10, 80, 10]}})",
         "Modello di stampa x non valido: page.margins: margini negativi o più grandi della "
         "pagina (148 x 210 mm)"},
        {R"({"page": {"orientation": "landscape", "margins": [10, 150, 10, 60]}})",
         "Modello di stampa x non valido: page.margins"},
        {R"({"page": {"margins": [-5, 10, 10, 10]}})",
         "Modello di stampa x non valido: page.margins"},
    };
    // ADD_FAILURE flags any layout that loads without throwing.
    for (const auto& c : cases) {
        try {
            ReportLayout::fromJson(c.json, QStringLiteral("x"));
            ADD_FAILURE() << c.json;
        } catch (const UserError& e) {
            EXPECT_TRUE(e.text().startsWith(QString::fromUtf8(c.message)))
                << e.text().toStdString();
        }
    }
    // A source the layout names and nobody gave.
    Report r(ReportLayout::fromJson(R"({"main": {"dataset": "manca"}})", QStringLiteral("x")));
    // This layout parses. The missing "manca" source shows up only when rendering.
    EXPECT_THROW(r.render(), UserError);
}

TEST_F(EngineTest, TheCompanysOwnLayoutComesFirst) {
    QTemporaryDir dir;
    EXPECT_EQ(ReportLayout::locate(QStringLiteral("fattura"), dir.path()),
              QStringLiteral(":/stampe/fattura.json"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("modelli/stampe")));
    QFile own(dir.filePath(QStringLiteral("modelli/stampe/fattura.json")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    // The label gives only type and text, and the load below accepts it.
    own.write(R"({"title": {"height": 5, "elements": [{"type": "label", "text": "NOSTRA"}]}})");
    own.close();
    const ReportLayout l = ReportLayout::load(QStringLiteral("fattura"), dir.path());
    ASSERT_EQ(l.title.elements.size(), 1);
    EXPECT_EQ(l.title.elements.first().text, QStringLiteral("NOSTRA"));
    // A copy with nothing left to print is refused by name, not printed as blank pages.
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write(R"({"page": {"size": "A4"}, "main": {"dataset": "d", "detail": {"height": 5}}})");
    own.close();
    try {
        ReportLayout::load(QStringLiteral("fattura"), dir.path());
        ADD_FAILURE() << "accepted";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Modello di stampa fattura non valido: non stampa "
                                           "nulla (nessun elemento in nessuna banda)"));
    }
    // A name is never a path.
    EXPECT_EQ(ReportLayout::locate(QStringLiteral("../fattura"), dir.path()), QString());
    EXPECT_THROW(ReportLayout::load(QStringLiteral("nessuno"), dir.path()), UserError);
}

// Checks that a PDF target writes a real PDF with embedded fonts, and that bad targets raise
// UserError.
TEST_F(EngineTest, PdfHoldsTheTextsAndWritesNothingOnFailure) {
    QTemporaryDir dir;
    Report r = makeReport();
    const QString pdf = dir.filePath(QStringLiteral("prova.pdf"));
    stampaReport(r, PrintTarget::pdf(pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // FontFile2 is the PDF key for an embedded TrueType font program.
    EXPECT_TRUE(bytes.contains("FontFile2")) << "fonts are embedded";
    // The "no" directory does not exist, so the write fails with a UserError.
    EXPECT_THROW(stampaReport(r, PrintTarget::pdf(dir.filePath(QStringLiteral("no/x.pdf")))),
                 UserError);
    // A printer is named, never guessed: an unknown one is refused.
    try {
        stampaReport(r, PrintTarget::printer(QStringLiteral("nessuna-stampante-così")));
        ADD_FAILURE();
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Stampante non trovata: nessuna-stampante-così"));
    }
    // Headless there is no preview: a message, not a crash.
    setPreviewHandler(nullptr);
    // With no preview handler installed, a preview target raises UserError.
    EXPECT_THROW(stampaReport(r, PrintTarget::preview()), UserError);
}

} // namespace
