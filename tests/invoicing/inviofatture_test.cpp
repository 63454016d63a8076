// Mailing a run's invoices: the list the clerk ticks, the questions before sending, the sending
// through the SMTP sender to a fake server and its record per invoice.

#include "fakesmtpserver.h"
#include "support/modulecompany.h"

#include "core/configurazione.h"
#include "host/masters/demodata.h"
#include "host/print/inviofatture.h"
#include "invoicing/ui/dialoginviofatture.h"
#include "invoicing/ui/finestrafatturazione.h"
#include "platform/sqlquery.h"

#include <QGuiApplication>

using namespace arv;
using arv::test::FakeSmtpServer;

namespace {

// Creates a QGuiApplication only when no application object exists yet. argc and argv are static
// because Qt keeps using them for the application's whole life. The object is never deleted and
// lasts until the process ends.
void ensureGuiApp() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "arv_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);
}

class InvioFattureTest : public arv::test::ModuleCompanyTest {
protected:
    void SetUp() override {
        // Runs before the base SetUp; an application object that already exists is kept as it is.
        ensureGuiApp();
        ModuleCompanyTest::SetUp();
        if (IsSkipped())
            return;
        // Saved here and restored in TearDown.
        m_cfg = VESK_CfgModulo;
        DemoOptions o;
        o.customers = 6;
        generaDatiDemo(db(), m_host->config(), o);
        // Three invoices of three customers: the second customer has no address.
        SqlQuery q(db(), QStringLiteral("SELECT T.KFattCliT AS k, T.IdCliente AS c FROM "
                                        "FattureCliTeste T ORDER BY T.KFattCliT"));
        q.exec();
        QStringList clienti;
        // Walks the invoices in key order and keeps the first one of each new customer until there
        // are three: keys 10 (c1), 11 (c1), 12 (c2), 13 (c3) give 10, 12, 13.
        while (q.next() && m_fatture.size() < 3) {
            if (clienti.contains(q.text(QStringLiteral("c"))))
                continue;
            clienti << q.text(QStringLiteral("c"));
            m_fatture << q.integer(QStringLiteral("k"));
        }
        ASSERT_EQ(m_fatture.size(), 3);
        SqlQuery clear(db(), QStringLiteral("UPDATE Clienti SET EMail = '' "
                                            "WHERE IdContoTp = 'CL' AND IdConto = :c"));
        // Clears the address of the second chosen customer, so m_fatture.at(1) is the invoice
        // without an e-mail.
        clear.bind(QStringLiteral(":c"), clienti.at(1)).exec();
    }
    void TearDown() override {
        VESK_CfgModulo = m_cfg;
        ModuleCompanyTest::TearDown();
    }
    // Writes the SMTP host, port and default sender into the VESK 02 configuration that the
    // sending code reads.
    void serverDiPosta(quint16 porta) {
        m_host->config().write(QStringLiteral("VESK"), QStringLiteral("02"), QStringLiteral("Host"),
                               QStringLiteral("127.0.0.1"));
        m_host->config().write(QStringLiteral("VESK"), QStringLiteral("02"),
                               QStringLiteral("PortaSMTP"), QString::number(porta));
        m_host->config().write(QStringLiteral("VESK"), QStringLiteral("02"),
                               QStringLiteral("DefEmail"), QStringLiteral("fatture@ditta.example"));
    }
    // Number of send records of invoice k, or -1 if the count query returns no row.
    int invii(int k) {
        SqlQuery q(db(), QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliInvii "
                                        "WHERE KFattCliT = :k"));
        q.bind(QStringLiteral(":k"), k).exec();
        return q.next() ? q.integer(QStringLiteral("n")) : -1;
    }

    TRVESK_ConfigurazioneModulo m_cfg;
    QList<int> m_fatture;
};

TEST_P(InvioFattureTest, TheListTicksWhatWasNotSentAndAsksBeforeSendingAgain) {
    // Records the third invoice as sent once, so it has a last-sent date and starts unticked.
    registraInvioFattura(db(), m_fatture.at(2), QStringLiteral("x@y.example"), 1);
    const QList<FatturaDaInviare> fatture = fattureDaInviare(*m_host, m_fatture);
    ASSERT_EQ(fatture.size(), 3);
    EXPECT_FALSE(fatture.at(0).cliente.isEmpty());
    EXPECT_FALSE(fatture.at(0).indirizzo.isEmpty());
    EXPECT_TRUE(fatture.at(1).email.isEmpty());
    EXPECT_TRUE(fatture.at(2).ultimoInvio.isValid());

    TFVeskViewDInvioFatture d(fatture);
    ASSERT_EQ(d.rowCount(), 3);
    const auto ticked = [&] {
        QList<int> out;
        for (int i = 0; i < d.rowCount(); ++i)
            out << d.rowValue(i, QStringLiteral("FlSeleziona")).toInt();
        return out;
    };
    // Unsent invoices start ticked, including the one without an address; the one already sent
    // does not.
    EXPECT_EQ(ticked(), (QList<int>{1, 1, 0}));
    EXPECT_FALSE(d.rowValue(2, QStringLiteral("UltimoInvio")).toString().isEmpty());
    // [Numero] and [Cliente] are replaced by the invoice's number and customer.
    EXPECT_EQ(compilaTestoInvio(QStringLiteral("Fattura [Numero] a [Cliente]"), fatture.at(0)),
              QStringLiteral("Fattura %1 a %2").arg(fatture.at(0).numero, fatture.at(0).cliente));

    // The one sent already, ticked again: asked first; "no" keeps the dialog open.
    ASSERT_TRUE(d.selectRow(2));
    d.setRowText(QStringLiteral("FlSeleziona"), QStringLiteral("1"));
    // Queued answers are used in order by the next questions the dialog asks.
    m_prompter.queueAnswer(QStringLiteral("no"));
    EXPECT_FALSE(d.trigger(QStringLiteral("Conferma")));
    EXPECT_FALSE(d.accepted());
    EXPECT_TRUE(m_prompter.texts().last().contains(QStringLiteral("Inviarle di nuovo?")));
    // "yes", then the count of what goes.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_TRUE(d.trigger(QStringLiteral("Conferma")));
    EXPECT_TRUE(d.accepted());
    // Now all three are ticked, the one without an address included.
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Inviare 3 fatture?"));
    EXPECT_EQ(d.scelte().size(), 3);

    // Nothing ticked: refused with a message.
    TFVeskViewDInvioFatture nessuna(fatture);
    // A fresh dialog on the same list; DeselTutti clears every tick.
    ASSERT_TRUE(nessuna.trigger(QStringLiteral("DeselTutti")));
    EXPECT_FALSE(nessuna.trigger(QStringLiteral("Conferma")));
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Nessuna fattura selezionata"));
}

TEST_P(InvioFattureTest, EachInvoiceGoesThroughTheMailServerWithALineAndARecord) {
    FakeSmtpServer server;
    serverDiPosta(server.port());
    TfVeskViewContrattiFatturazione w;
    // Only the first two invoices: one with an address, one without.
    const QList<FatturaDaInviare> fatture = fattureDaInviare(*m_host, m_fatture.mid(0, 2));
    w.inviaFatture(fatture, QStringLiteral("Fattura [Numero] inviata"),
                   QStringLiteral("In allegato la fattura [Numero]."));

    // One line per invoice in "Risultati" after the heading; the one without an address is
    // also an error, and only the other is recorded.
    const QStringList risultati = w.runLog().results();
    // A heading followed by one line per invoice.
    ASSERT_EQ(risultati.size(), 3) << risultati.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(risultati.at(1).startsWith(QStringLiteral("Fattura %1 inviata a ")
                                               .arg(fatture.at(0).numero)));
    EXPECT_TRUE(risultati.at(2).contains(QStringLiteral("non ha un indirizzo e-mail")));
    // The invoice without an address is the only error.
    EXPECT_EQ(w.runLog().errors().size(), 1);
    EXPECT_EQ(invii(m_fatture.at(0)), 1);
    EXPECT_EQ(invii(m_fatture.at(1)), 0);
    // After sending, the list built again shows a last-sent date for the first invoice.
    EXPECT_TRUE(fattureDaInviare(*m_host, {m_fatture.at(0)}).first().ultimoInvio.isValid());

    const auto sessions = server.sessions();
    // The invoice without an address never reaches the server, so there is one session.
    ASSERT_EQ(sessions.size(), 1);
    const QByteArray data = sessions.first().data;
    EXPECT_TRUE(data.contains(QStringLiteral("Subject: Fattura %1 inviata\r\n")
                                  .arg(fatture.at(0).numero)
                                  .toUtf8()))
        << data.left(600).constData();
    // The message carries a PDF attachment.
    EXPECT_TRUE(data.contains("application/pdf"));
}

ARV_INSTANTIATE_BACKENDS(InvioFattureTest);

} // namespace
