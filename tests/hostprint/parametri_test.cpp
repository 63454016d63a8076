// The print windows' base: parameters kept per user, conditions with bound values, nothing to
// print, and the query templates' placeholders.

#include "guiapp.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/demodata.h"
#include "host/print/condizioni.h"
#include "host/print/parametristampa.h"
#include "host/print/tfdbchildparsstampa.h"
#include "platform/sqlquery.h"
#include "support/testcompany.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace arv;
using arv::test::CompanyTest;

namespace {

// Runs pdftotext in layout mode with its output on stdout ("-"), waiting at most 30 s. If the tool
// is missing or fails, the result is empty, so the contains checks fail instead of crashing.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// A list of customers by a code range, ordered by code or by name.
class StampaClienti : public TFDBChildParsStampa {
public:
    // Four parameters: the code range bounds, a reference date and an order choice. The code is
    // the key under which the parameters are kept per user.
    StampaClienti()
        : TFDBChildParsStampa(FieldSet{textField("IdConto", "Da cliente", 20),
                                       textField("IdContoA", "A cliente", 20),
                                       dateField("DataRif", "Data riferimento"),
                                       integerField("FlOrdinamento", "Ordinamento")}) {
        setCode(QStringLiteral("PROVA0001D"));
    }

protected:
    // Fills in the working date only when DataRif is not a valid date, so a date kept from a
    // previous run wins.
    void completaParametri() override {
        if (!value(QStringLiteral("DataRif")).toDate().isValid())
            setValue(QStringLiteral("DataRif"), gUtente().DataLavoro);
    }
    // Restricts to accounts of type CL through a bound value and adds the code range from the two
    // fields. It orders by name when FlOrdinamento is 1, otherwise by code.
    std::unique_ptr<Report> preparaStampa() override {
        CondizioniStampa c;
        c.clausola(QStringLiteral("CL.IdContoTp = ?"), {QStringLiteral("CL")});
        c.intervallo(QStringLiteral("CL.IdConto"), value(QStringLiteral("IdConto")),
                     value(QStringLiteral("IdContoA")));
        const QString order = value(QStringLiteral("FlOrdinamento")).toInt() == 1
                                  ? QStringLiteral("CL.RagioneSociale")
                                  : QStringLiteral("CL.IdConto");
        // The brace groups in the SQL disappear when their WHERE or ORDER BY part is empty, as the
        // last test below shows.
        auto source = std::make_shared<QuerySource>(
            host().db(),
            QStringLiteral("SELECT CL.IdConto, CL.RagioneSociale FROM Clienti CL "
                           "{ WHERE XWHERE}{ ORDER BY XORDERBY}"),
            c.where(), order);
        // An empty result shows the "nothing to print" message and returns no report, so no output
        // is produced.
        if (source->records({}).isEmpty()) {
            KMessage(nessunDocumentoText(), MsgType::Error);
            return {};
        }
        // The title memo prints the reference date in dd/mm/yyyy, taken from the report value set
        // below.
        auto r = std::make_unique<Report>(ReportLayout::fromJson(
            R"({"title": {"height": 6, "elements": [{"type": "memo", "x": 0, "y": 0, "w": 100,
                  "text": "Clienti al [DataRif:dd/mm/yyyy]"}]},
                "main": {"dataset": "clienti", "detail": {"height": 5, "elements": [
                  {"type": "field", "x": 0, "y": 0, "w": 30, "h": 5, "field": "IdConto"},
                  {"type": "field", "x": 30, "y": 0, "w": 100, "h": 5, "field": "RagioneSociale"}]}}})",
            QStringLiteral("clienti")));
        r->setSource(QStringLiteral("clienti"), source);
        r->setValue(QStringLiteral("DataRif"), value(QStringLiteral("DataRif")));
        return r;
    }
};

// The fixture opens a host with six demo customers. A scripted prompter collects the messages the
// window shows, so tests can read them back.
class ParametriTest : public CompanyTest {
protected:
    void SetUp() override {
        test::ensureGuiApp();
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        m_host = m_company->openHost();
        DemoOptions o;
        o.customers = 6;
        generaDatiDemo(m_host->db(), m_host->config(), o);
        // From here on, KMessage goes to m_prompter. TearDown detaches it before the host is
        // released.
        setCurrentPrompter(&m_prompter);
    }
    void TearDown() override {
        setCurrentPrompter(nullptr);
        m_host.reset();
        CompanyTest::TearDown();
    }

    // Reads the company names for a code range directly from the database, as the reference the
    // printed PDF is checked against.
    QStringList customers(const QString& from, const QString& to) {
        SqlQuery q(m_host->db(), QStringLiteral("SELECT RagioneSociale FROM Clienti WHERE "
                                                "IdContoTp = 'CL' AND IdConto >= :a AND "
                                                "IdConto <= :b ORDER BY IdConto"));
        q.bind(QStringLiteral(":a"), from).bind(QStringLiteral(":b"), to).exec();
        QStringList out;
        while (q.next())
            out << q.text(QStringLiteral("RagioneSociale"));
        return out;
    }

    std::unique_ptr<Host> m_host;
    ScriptedPrompter m_prompter;
    QTemporaryDir m_dir;
};

TEST_P(ParametriTest, PrintsTheRangeAndKeepsTheParametersForTheUser) {
    // Codes 000002 to 000003 must give exactly two customers, or the text checks below would prove
    // little.
    const QStringList wanted = customers(QStringLiteral("000002"), QStringLiteral("000003"));
    ASSERT_EQ(wanted.size(), 2);
    const QString pdf = m_dir.filePath(QStringLiteral("clienti.pdf"));
    {
        // The window lives only in this scope. The second window must therefore get its values
        // from what was kept, not from this object.
        StampaClienti w;
        w.load();
        w.setText(QStringLiteral("IdConto"), QStringLiteral("000002"));
        w.setText(QStringLiteral("IdContoA"), QStringLiteral("000003"));
        w.setDestinazione(PrintTarget::pdf(pdf));
        // trigger reports whether the action ran. stampato says whether something was printed, and
        // the run log's errors explain a failure.
        ASSERT_TRUE(w.trigger(QStringLiteral("Esegui")));
        EXPECT_TRUE(w.stampato()) << w.runLog().errors().join(QLatin1Char('\n')).toStdString();
    }
    const QString text = pdfText(pdf);
    for (const QString& name : wanted)
        EXPECT_TRUE(text.contains(name)) << text.toStdString();
    EXPECT_FALSE(
        text.contains(customers(QStringLiteral("000004"), QStringLiteral("000004")).value(0)));
    // Qt's "dd/MM/yyyy" here matches the report's "dd/mm/yyyy", where mm means the month.
    EXPECT_TRUE(
        text.contains(QStringLiteral("Clienti al %1")
                          .arg(gUtente().DataLavoro.toString(QStringLiteral("dd/MM/yyyy")))));

    // Opened again, the window proposes what this user printed last, the date included.
    StampaClienti again;
    // load proposes the last printed values, including DataRif, which completaParametri would
    // otherwise also set to the working date.
    again.load();
    EXPECT_EQ(again.value(QStringLiteral("IdConto")).toString(), QStringLiteral("000002"));
    EXPECT_EQ(again.value(QStringLiteral("IdContoA")).toString(), QStringLiteral("000003"));
    EXPECT_EQ(again.value(QStringLiteral("DataRif")).toDate(), gUtente().DataLavoro);
    // Another user has his own.
    EXPECT_TRUE(ParametriStampa(m_host->db(), gUtente().IdUtente + 1)
                    .leggi(QStringLiteral("PROVA0001D"))
                    .isEmpty());
}

TEST_P(ParametriTest, TypedBoundsAreBoundNeverPasted) {
    // The quote-laden text goes in only as a bound value, so it matches no customer code.
    StampaClienti w;
    w.setText(QStringLiteral("IdConto"), QStringLiteral("x' OR '1'='1"));
    const QString pdf = m_dir.filePath(QStringLiteral("nulla.pdf"));
    w.setDestinazione(PrintTarget::pdf(pdf));
    w.trigger(QStringLiteral("Esegui"));
    // Nothing matched, so the window reports no print, shows the "no document" message and writes
    // no file.
    EXPECT_FALSE(w.stampato());
    EXPECT_TRUE(m_prompter.texts().contains(TFDBChildParsStampa::nessunDocumentoText()));
    EXPECT_FALSE(QFile::exists(pdf));
    // The bound survives the keeping as typed.
    StampaClienti again;
    again.load();
    // The bound is kept as typed, even though the run printed nothing.
    EXPECT_EQ(again.value(QStringLiteral("IdConto")).toString(), QStringLiteral("x' OR '1'='1"));
}

// Runs the parameter tests once for each database backend.
ARV_INSTANTIATE_BACKENDS(ParametriTest);

// Only set values make clauses. IdTipo and Data have no lower bound, so each gives only "<=".
// Serie gives only a lower bound and Anno only an upper one. ugualeSalvo adds nothing when its two
// numbers are equal (99, 99) and an equality for FlPredisposto.
TEST(CondizioniStampa, OnlyTheSetParametersMakeClauses) {
    CondizioniStampa c;
    c.intervallo(QStringLiteral("T.IdTipo"), QString(), QStringLiteral("B"))
        .dateIntervallo(QStringLiteral("T.Data"), QDate(), QDate(2026, 3, 15))
        .intervalloDa(QStringLiteral("T.Serie"), 0, -1, 0)  // series 0 counts, -1 is off
        .intervalloDa(QStringLiteral("T.Anno"), 0, 2026, 1) // year 0 is off
        .ugualeSalvo(QStringLiteral("T.FlRicevuto"), 99, 99)
        .ugualeSalvo(QStringLiteral("T.FlPredisposto"), 1, 99);
    CondizioniStampa agente1, agente2;
    agente1.intervallo(QStringLiteral("T.IdAgente1"), QStringLiteral("A1"), QStringLiteral("A2"));
    agente2.intervallo(QStringLiteral("T.IdAgente2"), QStringLiteral("A1"), QStringLiteral("A2"));
    // The two agent groups are joined with OR inside one parenthesis, then ANDed with the rest.
    c.unaDelle({agente1, agente2});
    QString sql = Where::apply(QStringLiteral("SELECT * FROM T{ WHERE XWHERE}{ ORDER BY XORDERBY}"),
                               c.where(), QStringLiteral("T.Anno"));
    // Bound names like ":w3" become "?", so the expected SQL does not depend on how the bindings
    // are numbered.
    static const QRegularExpression names(QStringLiteral(":w\\d+"));
    sql.replace(names, QStringLiteral("?"));
    EXPECT_EQ(
        sql.toStdString(),
        std::string("SELECT * FROM T WHERE (T.IdTipo <= ?) AND (T.Data <= ?) AND (T.Serie >= ?) "
                    "AND (T.Anno <= ?) AND (T.FlPredisposto = ?) AND "
                    "(((T.IdAgente1 >= ?) AND (T.IdAgente1 <= ?)) OR "
                    "((T.IdAgente2 >= ?) AND (T.IdAgente2 <= ?))) ORDER BY T.Anno"));
    // One bound value each for IdTipo, Data, Serie, Anno and FlPredisposto, plus two for each
    // agent range: 5 + 2 + 2 = 9.
    EXPECT_EQ(c.where().bindings().size(), 9);

    // Empty, every spelling of the placeholders vanishes.
    const QString tmpl = QStringLiteral("SELECT 1 FROM T{WHERE XWHERE}{ WHERE XWHERE} "
                                        "{AND XWHERE}{ AND XWHERE}{ORDER BY XORDERBY}"
                                        "{ ORDER BY XORDERBY}");
    // With no conditions and no order, all six placeholder spellings vanish. Only the template's
    // own space before the ORDER BY groups is left.
    EXPECT_EQ(Where::apply(tmpl, Where(), QString()).toStdString(), "SELECT 1 FROM T ");
}

} // namespace
