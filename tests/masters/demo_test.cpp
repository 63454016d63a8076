/*
 * Generates the demonstration data into a company and checks it: the same seed must rebuild
 * identical master tables, another seed must give different ones, every generated row must pass
 * the store's validation, and the services must answer from it. dump turns a company's master
 * tables into text for comparison. The last test drives the same generation through the vesk
 * executable and reads the JSON lines it prints. Generation is accepted only in a company that has
 * no master records yet.
 */
#include "host/masters/demodata.h"
#include "host/masters/mastertables.h"
#include "host/masters/rowtypes.h"
#include "host/masters/taxcodes.h"
#include "mastersfixture.h"
#include "platform/error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace arv;
using arv::test::MastersTest;
using arv::test::TestCompany;

namespace {

/// Every row of every master table as text, in key order.
QStringList dump(Db& db) {
    // Rows come out table by table in masterTables order, each as its columns' text joined by '|',
    // so two companies compare line by line.
    MasterStore store(db);
    QStringList out;
    for (const MasterTable& t : masterTables()) {
        for (const MasterRecord& r : store.select(t.name())) {
            QStringList values;
            for (const QString& c : r.columns())
                values << r.text(c);
            out << t.name() + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return out;
}

class DemoTest : public MastersTest {
protected:
    // Articles and year are fixed at 5 and 2026, so only the seed and the customer count vary
    // between calls.
    DemoSummary generate(Host& host, quint64 seed, int customers) {
        DemoOptions o;
        o.seed = seed;
        o.customers = customers;
        o.articles = 5;
        o.year = 2026;
        return generaDatiDemo(host.db(), host.config(), o);
    }
};

TEST_P(DemoTest, SameSeedSameDataAndEveryRowPassesTheChecks) {
    // Two separate companies filled from seed 42 must dump identically, and seed 43 must give
    // different data.
    const DemoSummary summary = generate(*m_host, 42, 30);
    EXPECT_GT(summary.total(), 300);
    TestCompany other(GetParam());
    auto otherHost = other.openHost();
    generate(*otherHost, 42, 30);
    const QStringList data = dump(m_host->db());
    EXPECT_EQ(data, dump(otherHost->db()));

    TestCompany third(GetParam());
    auto thirdHost = third.openHost();
    generate(*thirdHost, 43, 30);
    EXPECT_NE(data, dump(thirdHost->db()));

    // The bulk writes skip the reference checks: the data must pass them all the same.
    MasterStore& s = store();
    // Checks are switched on just to validate; a failing row is reported with its table and the
    // loop goes on to the rest.
    s.setChecks(true);
    for (const MasterTable& t : masterTables()) {
        for (const MasterRecord& r : s.select(t.name())) {
            try {
                s.validate(r);
            } catch (const UserError& e) {
                ADD_FAILURE() << t.name().toStdString() << ": " << e.text().toStdString();
            }
        }
    }
    // Every customer's VAT number and tax code must pass their check routines, and all 30
    // requested customers must be of type CL.
    for (const MasterRecord& c : s.select(QStringLiteral("Clienti"))) {
        EXPECT_TRUE(isValidPartitaIva(c.text(QStringLiteral("PartitaIVA"))))
            << c.text(QStringLiteral("IdConto")).toStdString();
        EXPECT_TRUE(isValidCodiceFiscale(c.text(QStringLiteral("CodiceFiscale"))))
            << c.text(QStringLiteral("IdConto")).toStdString();
    }
    EXPECT_EQ(
        s.count(QStringLiteral("Clienti"), {{QStringLiteral("IdContoTp"), QStringLiteral("CL")}}),
        30);
    // A second run into the same company is refused with UserError and this exact text.
    try {
        generate(*m_host, 1, 10);
        ADD_FAILURE() << "generated twice";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("La ditta contiene già delle anagrafiche: i dati dimostrativi si "
                                 "generano solo in una ditta nuova"));
    }
}

TEST_P(DemoTest, TheDemoDataAnswersTheServices) {
    generate(*m_host, 5, 12);
    Masters& m = *m_masters;
    const QDate day(2026, 3, 16);
    // Answers the data must give on 16 March 2026: the list price of CA4-80 for customer 000012,
    // 22% VAT on 100, a dollar rate, the fiscal year, default row types, payment R36 with three
    // due dates and an obsolete article.
    TXParamLeggiPrezzoListino p;
    p.IdListino = QStringLiteral("001");
    p.IdContoTp = QStringLiteral("CL");
    p.IdConto = QStringLiteral("000012");
    p.IdProdotto = QStringLiteral("CA4-80");
    p.Data = day;
    p.Quantita = 12;
    EXPECT_EQ(m.prices().LeggiPrezzoListino(p).Prezzo, Decimal::fromString(u"3.99"));
    EXPECT_EQ(m.vat().CalcIva(Decimal(100), QStringLiteral("22"), QStringLiteral("EUR")),
              Decimal(22));
    EXPECT_TRUE(m.currencies().cambioAl(QStringLiteral("USD"), day));
    EXPECT_EQ(m.accounting().esercizioAl(day)->Esercizio, 2026);
    EXPECT_EQ(m.rowTypes().TRGetTipoRigoDefault(0, RuoloTipoRigo::Descrittivo), 2);
    EXPECT_EQ(m.rowTypes().TRGetTipoRigoDefault(1, RuoloTipoRigo::Prodotto), 1);
    // New contract rows take the product type; index adjustments a valued type of invoices.
    EXPECT_EQ(m.rowTypes().TRGetTipoRigoDefault(kTipoDocumentoContratti, RuoloTipoRigo::Prodotto),
              1);
    // Whatever type defaults to the product-description role for invoices must exist and be a
    // valued type.
    const auto istat = m.rowTypes().TRGetTipoRigoDefault(1, RuoloTipoRigo::DescrizioneProdotto);
    ASSERT_TRUE(istat);
    EXPECT_TRUE(m.rowTypes().TRGetTipoRigo(*istat, 1)->valorizzato());
    EXPECT_TRUE(m.payments().CheckPagamento(QStringLiteral("R36"), QStringLiteral("RB")));
    EXPECT_EQ(PaymentService::scadenze(*m.payments().pagamento(QStringLiteral("R36")), day).size(),
              3);
    EXPECT_TRUE(ArticleService::obsoleto(*m.articles().articolo(QStringLiteral("MFC-A3C20")), day));
}

struct VeskRun {
    int exitCode = -1;
    QList<QJsonObject> lines;
    QString err;
};

// Runs the executable at VESK_PATH, waits up to 120000 ms, records -1 when the process did not
// exit normally, parses each non-blank output line as a JSON object and keeps standard error as
// text.
VeskRun vesk(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(VESK_PATH), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    VeskRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            r.lines << QJsonDocument::fromJson(line).object();
    }
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST_P(DemoTest, VeskDemoFillsTheCompanyOnceAndRefusesBadNumbers) {
    // Closes the test's own host, so that only the external process opens the company.
    m_host.reset();
    QStringList base{QStringLiteral("--company"), m_company->folder(), QStringLiteral("--date"),
                     QStringLiteral("01/02/2026")};
    // --db is passed only when the company reports a database argument.
    if (!m_company->databaseArgument().isEmpty())
        base << QStringLiteral("--db") << m_company->databaseArgument();
    // A non-numeric --customers must end with exit code 2 and an error naming the option.
    const VeskRun bad =
        vesk(QStringList(base) << QStringLiteral("demo") << QStringLiteral("--customers")
                               << QStringLiteral("molti"));
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("--customers"))) << bad.err.toStdString();

    // A successful run ends with a demo.created event for 2026 reporting more than 200 rows; a
    // repeat exits with 1 and the refusal message.
    const VeskRun ok =
        vesk(QStringList(base) << QStringLiteral("demo") << QStringLiteral("--seed")
                               << QStringLiteral("3") << QStringLiteral("--customers")
                               << QStringLiteral("8"));
    ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    ASSERT_FALSE(ok.lines.isEmpty());
    const QJsonObject last = ok.lines.last();
    EXPECT_EQ(last.value(QStringLiteral("event")).toString(), QStringLiteral("demo.created"));
    EXPECT_EQ(last.value(QStringLiteral("year")).toInt(), 2026);
    EXPECT_GT(last.value(QStringLiteral("rows")).toInt(), 200);

    const VeskRun again = vesk(QStringList(base) << QStringLiteral("demo"));
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("contiene già delle anagrafiche")));
}

ARV_INSTANTIATE_BACKENDS(DemoTest);

} // namespace
