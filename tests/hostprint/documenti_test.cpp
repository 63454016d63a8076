// The host's document prints read back from their PDFs, on both databases.

#include "guiapp.h"
#include "host/host.h"
#include "host/mail/messaggioemail.h"
#include "host/masters/demodata.h"
#include "host/masters/masters.h"
#include "host/print/inviofatture.h"
#include "host/print/formato.h"
#include "host/sales/totalidocumento.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "support/testcompany.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace arv;
using arv::test::CompanyTest;

namespace {

QString pdfText(const QString& path) {
    // pdftotext is run with -layout, which keeps the column spacing, and with "-" as the output
    // file, so the text comes back on standard output. If the tool does not finish within 30
    // seconds, cannot be started, or exits with a non-zero code, a marked string carrying its
    // stderr is returned instead of text. The contains() checks then fail, and SCOPED_TRACE shows
    // why, rather than the test aborting.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test runs on a company database that the fixture fills with demo data. The test prints
// documents to PDF files in a per-test temporary directory and then checks the text read back from
// them.
class DocumentiTest : public CompanyTest {
protected:
    void SetUp() override {
        // The GUI application is ensured before the base fixture runs. If the base fixture skipped
        // the backend, no host is opened and no data is generated.
        test::ensureGuiApp();
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        m_host = m_company->openHost();
        DemoOptions o;
        // The tests depend on these values: six customers, and documents dated 2026, which is why
        // numbers are expected as "N/2026" and parameters as Anno=2026.
        o.customers = 6;
        o.year = 2026;
        generaDatiDemo(m_host->db(), m_host->config(), o);
    }
    void TearDown() override {
        // The host is released first, so it is closed before the base fixture's teardown runs.
        m_host.reset();
        CompanyTest::TearDown();
    }

    /// The first document of a kind with at least two rows.
    QVariantMap firstDocument(const QString& head, const QString& rows, const QString& key) {
        // Table and column names are spliced in with arg() rather than bound, so only literal
        // names may be passed. %3 is the key column, used both in the head table and in the rows
        // table to count a document's rows. Ordering by key means the document with the lowest
        // qualifying key is chosen.
        SqlQuery q(m_host->db(),
                   QStringLiteral("SELECT T.%3 AS k, T.Anno, T.Numero FROM %1 T WHERE "
                                  "(SELECT COUNT(*) FROM %2 R WHERE R.%3 = T.%3) >= 2 "
                                  "ORDER BY T.%3")
                       .arg(head, rows, key));
        q.exec();
        // If no document of that kind has two rows, an empty map is returned. Every caller asserts
        // that it is not empty.
        if (!q.next())
            return {};
        // The key, year and number come back as ints under the column aliases k, Anno and Numero.
        return {{QStringLiteral("k"), q.integer(QStringLiteral("k"))},
                {QStringLiteral("Anno"), q.integer(QStringLiteral("Anno"))},
                {QStringLiteral("Numero"), q.integer(QStringLiteral("Numero"))}};
    }

    std::unique_ptr<Host> m_host;
    // The directory is removed together with the fixture, so the PDFs written in one test never
    // leak into the next.
    QTemporaryDir m_dir;
};

TEST_P(DocumentiTest, InvoicePdfShowsNumberRowsVatSummaryAndTotal) {
    const QVariantMap doc =
        firstDocument(QStringLiteral("FattureCliTeste"), QStringLiteral("FattureCliRighe"),
                      QStringLiteral("KFattCliT"));
    ASSERT_FALSE(doc.isEmpty());
    const int key = doc.value(QStringLiteral("k")).toInt();
    const QString pdf = m_dir.filePath(QStringLiteral("fattura.pdf"));
    stampaDocumentoVendita(*m_host, TipoDocumentoVendita::Fattura, key, PrintTarget::pdf(pdf));
    const QString text = pdfText(pdf);
    // The whole extracted text is attached to every failure in this scope, so a missing string can
    // be found by eye.
    SCOPED_TRACE(text.toStdString());

    EXPECT_TRUE(text.contains(QStringLiteral("FATTURA")));
    // The document number is printed as number slash year, for example invoice 5 of 2026 appears
    // as "5/2026".
    EXPECT_TRUE(text.contains(QStringLiteral("%1/%2")
                                  .arg(doc.value(QStringLiteral("Numero")).toInt())
                                  .arg(doc.value(QStringLiteral("Anno")).toInt())));
    SqlQuery rows(m_host->db(), QStringLiteral("SELECT Descrizione, ImportoNetto FROM "
                                               "FattureCliRighe WHERE KFattCliT = :k"));
    rows.bind(QStringLiteral(":k"), key).exec();
    int n = 0;
    while (rows.next()) {
        ++n;
        // Only the first 20 characters of each description are sought, so a longer description
        // passes as long as its start appears.
        EXPECT_TRUE(text.contains(rows.text(QStringLiteral("Descrizione")).left(20)));
        EXPECT_TRUE(text.contains(formatNumber(rows.decimal(QStringLiteral("ImportoNetto")),
                                               QStringLiteral("#,##0.00;;#"))));
    }
    // At least two rows must have been found, matching the filter firstDocument used to pick the
    // invoice.
    EXPECT_GE(n, 2);

    // The VAT summary and the total are the totals engine's.
    Masters masters(*m_host);
    TotaliDocumento engine(masters, m_host->config());
    // The totals are recomputed from the stored head and rows. The expected amounts therefore come
    // from the same engine and are not hard-coded.
    const auto [testa, righe] = engine.leggi(1, key);
    const RisultatoTotali r = engine.calcola(testa, righe);
    EXPECT_TRUE(text.contains(QStringLiteral("Riepilogo IVA")));
    ASSERT_FALSE(r.Iva.isEmpty());
    // Every VAT line the engine produces must show both its taxable base and its tax amount in the
    // printed summary.
    for (const IvaTotali& iva : r.Iva) {
        EXPECT_TRUE(text.contains(formatNumber(iva.Imponibile, QStringLiteral("#,##0.00"))));
        EXPECT_TRUE(text.contains(formatNumber(iva.ImportoIva, QStringLiteral("#,##0.00"))));
    }
    const QString total = formatNumber(r.TotaleDocumento, QStringLiteral("#,##0.00"));
    // The regex accepts any whitespace between the label, EUR and the amount, because -layout pads
    // the columns. The amount is escaped since it contains dots and a comma.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("TOTALE DOCUMENTO\\s+EUR\\s+") +
                                                 QRegularExpression::escape(total))));
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina 1 di 1")));
}

// The first row, the head and a letter of intent are edited directly in the database. Totals are
// recalculated, and the printed invoice must show each detail.
TEST_P(DocumentiTest, AnInvoiceSaysWhatItBills) {
    const QVariantMap doc =
        firstDocument(QStringLiteral("FattureCliTeste"), QStringLiteral("FattureCliRighe"),
                      QStringLiteral("KFattCliT"));
    ASSERT_FALSE(doc.isEmpty());
    const int key = doc.value(QStringLiteral("k")).toInt();
    Db& db = m_host->db();
    // Map keys are given without the colon; one is prepended on binding, so {"r", row} binds :r.
    const auto exec = [&](const QString& sql, const QVariantMap& values) {
        SqlQuery q(db, sql);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            q.bind(QLatin1Char(':') + it.key(), it.value());
        q.exec();
    };
    // The row with the lowest key is taken as the invoice's first row.
    SqlQuery first(db, QStringLiteral("SELECT MIN(KFattCliR) AS r FROM FattureCliRighe "
                                      "WHERE KFattCliT = :k"));
    first.bind(QStringLiteral(":k"), key).exec();
    ASSERT_TRUE(first.next());
    const int row = first.integer(QStringLiteral("r"));
    // A row with its notes and two discounts: 2 x 50,00 less 10% and 5% is 85,50.
    exec(QStringLiteral("UPDATE FattureCliRighe SET Note01 = :n1, Note02 = :n2, Quantita = 2, "
                        "Prezzo = 50, Sconto1 = 10, Sconto2 = 5, ImportoLordo = 100, "
                        "ImportoNetto = 85.5, ImportoNN = 85.5, IdIva = 'E08' WHERE KFattCliR = :r"),
         {{QStringLiteral("n1"), QStringLiteral("Rata Nr. 3/12")},
          {QStringLiteral("n2"), QStringLiteral("Matricola SN-4711")},
          {QStringLiteral("r"), row}});
    // Paid by transfer to the company's account, with collection costs; the customer's letter
    // of intent for the exemption.
    exec(QStringLiteral("UPDATE FattureCliTeste SET IdPagamento = 'B30', IdContoBonifici = "
                        "'18010001', SpeseIncasso = 2.5, FlSpeseIncasso = 1 WHERE KFattCliT = :k"),
         {{QStringLiteral("k"), key}});
    // The customer code is read so that the letter of intent is filed under the invoice's own
    // customer with IdContoTp 'CL'. The letter's IdEsenzione matches the IdIva just set on the
    // row.
    SqlQuery cliente(db, QStringLiteral("SELECT IdCliente FROM FattureCliTeste WHERE KFattCliT = :k"));
    cliente.bind(QStringLiteral(":k"), key).exec();
    ASSERT_TRUE(cliente.next());
    exec(QStringLiteral("INSERT INTO LettereIntento (IdContoTp, IdConto, Anno, NumProtocollo, "
                        "DataProtocollo, DataInizio, DataFine, IdEsenzione) VALUES ('CL', :c, "
                        "2026, '24011012345678901-000042', :p, :a, :b, 'E08')"),
         {{QStringLiteral("c"), cliente.text(QStringLiteral("IdCliente"))},
          {QStringLiteral("p"), QDate(2026, 1, 10)},
          {QStringLiteral("a"), QDate(2026, 1, 1)},
          {QStringLiteral("b"), QDate(2026, 12, 31)}});
    Masters masters(*m_host);
    TotaliDocumento engine(masters, m_host->config());
    // The totals are recomputed after the direct updates and must succeed before printing.
    ASSERT_TRUE(engine.TOTDOCS_Calcola(1, key));
    // The IBAN is read from the chart of accounts for the account set on the head. The expected
    // "Bonifico su IBAN" line therefore follows whatever the demo data holds.
    SqlQuery iban(db, QStringLiteral("SELECT Iban FROM PianoConti WHERE IdConto = '18010001'"));
    iban.exec();
    ASSERT_TRUE(iban.next());

    const QString pdf = m_dir.filePath(QStringLiteral("fattura.pdf"));
    stampaDocumentoVendita(*m_host, TipoDocumentoVendita::Fattura, key, PrintTarget::pdf(pdf));
    // pdftotext gives "fi" as its ligature.
    const QString text = pdfText(pdf).replace(QChar(0xFB01), QStringLiteral("fi"));
    SCOPED_TRACE(text.toStdString());
    // Each expected string names itself on failure. "10+5" is how the two discounts are expected
    // to be joined, and "85,50" is the row amount set above.
    for (const QString& expected :
         {QStringLiteral("Rata Nr. 3/12"), QStringLiteral("Matricola SN-4711"),
          QStringLiteral("Sconto %"), QStringLiteral("10+5"), QStringLiteral("85,50"),
          QStringLiteral("Art. 8 c.1 lett. c) DPR 633/72 - dichiarazione d'intento"),
          QStringLiteral("prot. 24011012345678901-000042"), QStringLiteral("10/01/2026"),
          QStringLiteral("Bonifico su IBAN ") + iban.text(QStringLiteral("Iban")),
          QStringLiteral("Bonifico bancario"), QStringLiteral("Spese"), QStringLiteral("2,50")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    // The total printed is the engine's, collection costs included.
    const auto [testa, righe] = engine.leggi(1, key);
    const RisultatoTotali r = engine.calcola(testa, righe);
    // TotaleSpese must equal the 2.5 collection cost set on the head, showing those costs enter
    // the total.
    EXPECT_EQ(r.TotaleSpese, Decimal::fromString(u"2.5"));
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral("TOTALE DOCUMENTO\\s+EUR\\s+") +
        QRegularExpression::escape(formatNumber(r.TotaleDocumento, QStringLiteral("#,##0.00"))))));
}

TEST_P(DocumentiTest, DeliveryNoteAndOfferPrintTheirOwnLayouts) {
    // Each kind is described by its print type, its head and rows tables, its key column and the
    // title expected on its printout.
    const struct {
        TipoDocumentoVendita tipo;
        const char *head, *rows, *key, *title;
    } kinds[] = {
        {TipoDocumentoVendita::Bolla, "BolleCliTeste", "BolleCliRighe", "KBolleCliT",
         "DOCUMENTO DI TRASPORTO"},
        {TipoDocumentoVendita::Offerta, "OfferteCliTeste", "OfferteCliRighe", "KOfferteCliT",
         "OFFERTA"},
    };
    for (const auto& k : kinds) {
        const QVariantMap doc = firstDocument(
            QString::fromLatin1(k.head), QString::fromLatin1(k.rows), QString::fromLatin1(k.key));
        ASSERT_FALSE(doc.isEmpty()) << k.head;
        // The file is named after the key column, so each kind writes its own PDF.
        const QString pdf = m_dir.filePath(QString::fromLatin1(k.key) + QStringLiteral(".pdf"));
        stampaDocumentoVendita(*m_host, k.tipo, doc.value(QStringLiteral("k")).toInt(),
                               PrintTarget::pdf(pdf));
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QString::fromLatin1(k.title))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("%1/%2")
                                      .arg(doc.value(QStringLiteral("Numero")).toInt())
                                      .arg(doc.value(QStringLiteral("Anno")).toInt())));
    }
    // A delivery note says how the goods travel.
    const QVariantMap ddt =
        firstDocument(QStringLiteral("BolleCliTeste"), QStringLiteral("BolleCliRighe"),
                      QStringLiteral("KBolleCliT"));
    // The transport fields are set on the same delivery note that the loop above printed.
    SqlQuery u(m_host->db(), QStringLiteral("UPDATE BolleCliTeste SET IdCausaleTrasp = 'RIP', "
                                            "Porto = 'Assegnato', Vettore = 'Trasporti Rapidi srl', "
                                            "DataInizioTrasp = :d, OraInizioTrasp = '08:45' "
                                            "WHERE KBolleCliT = :k"));
    // Date 7 April 2026 and time '08:45' are expected back printed together as "07/04/2026 08:45".
    u.bind(QStringLiteral(":d"), QDate(2026, 4, 7))
        .bind(QStringLiteral(":k"), ddt.value(QStringLiteral("k")).toInt())
        .exec();
    const QString ddtPdf = m_dir.filePath(QStringLiteral("trasporto.pdf"));
    stampaDocumentoVendita(*m_host, TipoDocumentoVendita::Bolla, ddt.value(QStringLiteral("k")).toInt(),
                           PrintTarget::pdf(ddtPdf));
    const QString ddtText = pdfText(ddtPdf);
    // The causale code 'RIP' must print as its description, "Riparazione", next to its label.
    for (const char* expected : {"Causale del trasporto", "Riparazione", "Porto", "Assegnato",
                                 "Vettore", "Trasporti Rapidi srl", "Inizio trasporto",
                                 "07/04/2026 08:45"})
        EXPECT_TRUE(ddtText.contains(QString::fromUtf8(expected))) << expected << ddtText.toStdString();

    // For the key 999999, the print is expected to throw UserError and to leave no file behind.
    EXPECT_THROW(stampaDocumentoVendita(*m_host, TipoDocumentoVendita::Fattura, 999999,
                                        PrintTarget::pdf(m_dir.filePath(QStringLiteral("x.pdf")))),
                 UserError);
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("x.pdf"))));
}

TEST_P(DocumentiTest, InvoicesMailedAsPdfToTheirCustomers) {
    // Each invoice head is joined to its customer's record to get the address the customer has on
    // file.
    SqlQuery q(m_host->db(),
               QStringLiteral("SELECT T.KFattCliT AS k, T.IdCliente, CL.EMail "
                              "FROM FattureCliTeste T JOIN Clienti CL ON "
                              "CL.IdContoTp = T.IdClienteTp AND CL.IdConto = T.IdCliente "
                              "ORDER BY T.KFattCliT"));
    q.exec();
    QList<int> keys;
    QStringList customers, mails;
    // The first invoices of two different customers are taken, skipping further invoices of a
    // customer already chosen, and the loop stops at two.
    while (q.next() && keys.size() < 2) {
        if (customers.contains(q.text(QStringLiteral("IdCliente"))))
            continue;
        keys << q.integer(QStringLiteral("k"));
        customers << q.text(QStringLiteral("IdCliente"));
        mails << q.text(QStringLiteral("EMail"));
    }
    ASSERT_EQ(keys.size(), 2);
    // The second customer has no address: its invoice is reported, the first still goes.
    SqlQuery clear(m_host->db(), QStringLiteral("UPDATE Clienti SET EMail = '' "
                                                "WHERE IdContoTp = 'CL' AND IdConto = :c"));
    // The second customer's address is emptied, so its invoice must be reported instead of sent.
    clear.bind(QStringLiteral(":c"), customers.at(1)).exec();
    // The first invoice was made from a contract of the second customer, billed to the first:
    // it goes to the customer it is addressed to, not to the contract's own.
    SqlQuery contratto(m_host->db(), QStringLiteral("UPDATE FattureCliTeste SET IdClienteFattTp = "
                                                    "'CL', IdClienteFatt = :c WHERE KFattCliT = :k"));
    // The first invoice's IdClienteFatt now points to the second customer, whose address is empty.
    // The mail is still expected at the first customer's address, so the recipient follows
    // IdCliente.
    contratto.bind(QStringLiteral(":c"), customers.at(1)).bind(QStringLiteral(":k"), keys.at(0)).exec();

    QList<MessaggioEmail> sent;
    // Sending goes through the injected invia callback, so no real mail server is contacted.
    InvioFattureEmail invio;
    invio.mittenteIndirizzo = QStringLiteral("fatture@ditta.example");
    // The callback checks there is exactly one attachment and that it starts with the PDF
    // signature. It records the message and reports success.
    invio.invia = [&](const MessaggioEmail& m, QString*) {
        EXPECT_EQ(m.allegati.size(), 1);
        QFile pdf(m.allegati.value(0));
        EXPECT_TRUE(pdf.open(QIODevice::ReadOnly) && pdf.read(4) == "%PDF");
        sent << m;
        return true;
    };
    QString errori;
    const QStringList done = inviaFattureEmail(*m_host, {keys.at(0), keys.at(1)}, invio, &errori);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().a, QStringList{mails.at(0)});
    EXPECT_TRUE(sent.first().oggetto.startsWith(QStringLiteral("Fattura ")));
    EXPECT_EQ(done.size(), 1);
    // Each entry of the returned list ends with the address the invoice went to.
    EXPECT_TRUE(done.first().endsWith(mails.at(0)));
    EXPECT_TRUE(errori.contains(QStringLiteral("non ha un indirizzo e-mail")))
        << errori.toStdString();

    // A refusal of the server is reported per invoice.
    invio.invia = [](const MessaggioEmail&, QString* why) {
        *why = QStringLiteral("550 mailbox unavailable");
        return false;
    };
    // With the only invoice refused, nothing counts as done, and the server's reason must appear
    // in errori.
    EXPECT_TRUE(inviaFattureEmail(*m_host, {keys.at(0)}, invio, &errori).isEmpty());
    EXPECT_TRUE(errori.contains(QStringLiteral("550 mailbox unavailable")));
}

TEST_P(DocumentiTest, VeskPrintsAnInvoiceToPdf) {
    const QVariantMap doc =
        firstDocument(QStringLiteral("FattureCliTeste"), QStringLiteral("FattureCliRighe"),
                      QStringLiteral("KFattCliT"));
    // The host is closed before the external program opens the same company.
    m_host.reset();
    const QString pdf = m_dir.filePath(QStringLiteral("vesk.pdf"));
    QStringList args{QStringLiteral("--company"), m_company->folder()};
    // The --db argument is passed only when the company names a database. Otherwise the folder
    // alone identifies it.
    if (!m_company->databaseArgument().isEmpty())
        args << QStringLiteral("--db") << m_company->databaseArgument();
    QProcess p;
    // VESK_PATH is a compile-time path to the command-line program. The invoice is chosen by
    // setting its key parameter with --set.
    p.start(QStringLiteral(VESK_PATH),
            QStringList(args)
                << QStringLiteral("print") << QStringLiteral("HOSTFATTURE")
                << QStringLiteral("--set")
                << QStringLiteral("KFattCliT=%1").arg(doc.value(QStringLiteral("k")).toInt())
                << QStringLiteral("--pdf") << pdf);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("%1/%2")
                                          .arg(doc.value(QStringLiteral("Numero")).toInt())
                                          .arg(doc.value(QStringLiteral("Anno")).toInt())));
    // No document: a message and a failed exit, no file.
    p.start(QStringLiteral(VESK_PATH),
            QStringList(args) << QStringLiteral("print") << QStringLiteral("HOSTFATTURE")
                              << QStringLiteral("--key") << QStringLiteral("999999")
                              << QStringLiteral("--pdf")
                              << m_dir.filePath(QStringLiteral("no.pdf")));
    ASSERT_TRUE(p.waitForFinished(60000));
    // The failure must show as exit code 1 and a message on standard output, with no PDF written.
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardOutput().contains("Documento non trovato"));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("no.pdf"))));
}

TEST_P(DocumentiTest, VeskRunsThePrintWindowOfARangeAndKeepsItsParameters) {
    m_host.reset();
    QStringList base{QStringLiteral("--company"), m_company->folder()};
    if (!m_company->databaseArgument().isEmpty())
        base << QStringLiteral("--db") << m_company->databaseArgument();
    // The helper runs the range print with the shared company arguments and stores standard output
    // in out. It returns the exit code; the result of waitForFinished is not checked.
    const auto vesk = [&](const QStringList& args, QString* out) {
        QProcess p;
        p.start(QStringLiteral(VESK_PATH), QStringList(base) << QStringLiteral("print")
                                                             << QStringLiteral("HOSTSTAMPAFATTURE")
                                                             << args);
        p.waitForFinished(60000);
        *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    };
    QString out;
    const QString first = m_dir.filePath(QStringLiteral("1.pdf"));
    // The range is invoices 2 to 3 of 2026.
    ASSERT_EQ(vesk({QStringLiteral("--set"), QStringLiteral("Anno=2026"), QStringLiteral("--set"),
                    QStringLiteral("NumeroDa=2"), QStringLiteral("--set"),
                    QStringLiteral("NumeroA=3"), QStringLiteral("--pdf"), first},
                   &out),
              0)
        << out.toStdString();
    const QString text = pdfText(first);
    EXPECT_TRUE(text.contains(QStringLiteral("2/2026")) && text.contains(QStringLiteral("3/2026")))
        << text.toStdString();
    // The leading space keeps "14/2026" from matching.
    EXPECT_FALSE(text.contains(QStringLiteral(" 4/2026")));
    // Each invoice on its own pages, numbered on its own.
    EXPECT_EQ(text.count(QStringLiteral("Pagina 1 di 1")), 2) << text.toStdString();

    // The same user's next run starts from those parameters.
    const QString again = m_dir.filePath(QStringLiteral("2.pdf"));
    // Without any --set, the run reuses the parameters stored by the previous run, so the text
    // must be identical.
    ASSERT_EQ(vesk({QStringLiteral("--pdf"), again}, &out), 0) << out.toStdString();
    EXPECT_EQ(pdfText(again), text);
    // --fresh forgets them: the whole year 2026, beyond the two documents.
    const QString fresh = m_dir.filePath(QStringLiteral("fresh.pdf"));
    // After --fresh, only Anno and NumeroA are given. The range then runs from the start to 4, and
    // four one-page invoices are expected.
    ASSERT_EQ(vesk({QStringLiteral("--fresh"), QStringLiteral("--set"), QStringLiteral("Anno=2026"),
                    QStringLiteral("--set"), QStringLiteral("NumeroA=4"), QStringLiteral("--pdf"),
                    fresh},
                   &out),
              0)
        << out.toStdString();
    EXPECT_EQ(pdfText(fresh).count(QStringLiteral("Pagina 1 di 1")), 4);

    // Nothing in the range: the message, exit code 1, no file.
    const QString none = m_dir.filePath(QStringLiteral("3.pdf"));
    // Year 1999 holds no invoices in the demo data, which is generated for 2026 only.
    EXPECT_EQ(vesk({QStringLiteral("--set"), QStringLiteral("Anno=1999"), QStringLiteral("--pdf"),
                    none},
                   &out),
              1);
    EXPECT_TRUE(out.contains(QStringLiteral("Nessun documento da stampare"))) << out.toStdString();
    EXPECT_FALSE(QFile::exists(none));
}

// Every test above runs once per database backend.
ARV_INSTANTIATE_BACKENDS(DocumentiTest);

} // namespace
