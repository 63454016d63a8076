/*
 * Tests email sending through TDMIVESK. Service type 1 talks SMTP to a local FakeSmtpServer whose
 * recorded sessions are inspected, while types 0 and 2 build a mailto URL handed to a URL opener
 * that the test captures. mail fills one message with two semicolon-separated recipients, a CC,
 * and a subject with a tab, a line break and a trailing space. TearDown resets the URL opener and
 * the process runner, so a hook set by one test cannot reach the next.
 */
#include "fakesmtpserver.h"
#include "support/modulecompany.h"

#include "core/dmivesk.h"
#include "host/desktop.h"
#include "host/mail/clientepostadesktop.h"
#include "platform/error.h"

#include <QUrlQuery>

using namespace arv;
using arv::test::FakeSmtpServer;

namespace {

rr_email mail(quint16 porta) {
    rr_email e;
    e.TipoServizioEmail = 1;
    e.HostSMTP = QStringLiteral("127.0.0.1");
    e.PortaSMTP = porta;
    e.UserDescrSMTP = QStringLiteral("Assistenza");
    e.FromAddressSMTP = QStringLiteral("assistenza@ditta.example");
    e.Address_des = QStringLiteral("tecnico1@ditta.example; tecnico2@ditta.example");
    e.DestDefCC = QStringLiteral("ufficio@ditta.example");
    // The tab, CR, LF and trailing space test subject cleaning: the SMTP test expects Chiamata 12
    // urgente, with the CR and LF each turned into a space.
    e.Oggetto = QStringLiteral("\tChiamata 12\r\nurgente ");
    e.Corpo = QStringLiteral("Cliente: Rossi\r\nGuasto: carta inceppata");
    return e;
}

class PostaTest : public arv::test::ModuleCompanyTest {
protected:
    void SetUp() override {
        arv::test::ensureCoreApp();
        ModuleCompanyTest::SetUp();
    }
    void TearDown() override {
        setUrlOpener(nullptr);
        setProcessRunner(nullptr);
        ModuleCompanyTest::TearDown();
    }
    TDMIVESK m_dmi;
};

// Each To and CC address must get its own RCPT TO. With no SMTP user there is no AUTH, and
// FlConfermaLettura adds a Disposition-Notification-To header.
TEST_P(PostaTest, SmtpSendsToEveryRecipientWithTheSubjectOnOneLine) {
    FakeSmtpServer server;
    rr_email e = mail(server.port());
    e.FlConfermaLettura = true;
    m_dmi.PERS_InvioEmail(e);
    const auto sessions = server.sessions();
    ASSERT_FALSE(sessions.isEmpty());
    const auto& s = sessions.front();
    const QByteArray comandi = s.commands.join('\n');
    EXPECT_TRUE(comandi.contains("RCPT TO:<tecnico1@ditta.example>")) << comandi.constData();
    EXPECT_TRUE(comandi.contains("RCPT TO:<tecnico2@ditta.example>"));
    EXPECT_TRUE(comandi.contains("RCPT TO:<ufficio@ditta.example>"));
    EXPECT_FALSE(comandi.contains("AUTH")); // no user, no login
    EXPECT_TRUE(s.data.contains("Subject: Chiamata 12  urgente\r\n")) << s.data.constData();
    EXPECT_TRUE(s.data.contains("Disposition-Notification-To:"));
}

TEST_P(PostaTest, SendingFailuresAreErrorsWithTheirReason) {
    // The server offers AUTH and rejects every RCPT with 550. The cases cover a user that makes
    // the sender address count as invalid, service type 7, which is not handled, and a plain send
    // whose error must carry the server's 550 reply.
    FakeSmtpServer server({{"AUTH PLAIN LOGIN"}, {{"RCPT", "550 5.1.1 mailbox unavailable"}}});
    const struct {
        int tipo;
        const char* utente;
        const char* testo;
    } cases[] = {
        {1, "utente:XYZ", "Indirizzo mittente non valido [assistenza@ditta.example]!"},
        {7, "", "Tipo servizio email [7] non gestito!"},
        {1, "", "Errore in invio email/fax: "},
    };
    for (const auto& c : cases) {
        rr_email e = mail(server.port());
        e.TipoServizioEmail = static_cast<qint16>(c.tipo);
        e.UserIdSMTP = QString::fromLatin1(c.utente);
        try {
            m_dmi.PERS_InvioEmail(e);
            ADD_FAILURE() << "no error for " << c.testo;
        } catch (const UserError& err) {
            EXPECT_TRUE(err.text().startsWith(QString::fromLatin1(c.testo))) << err.text().toStdString();
            if (c.tipo == 1 && !*c.utente) {
                EXPECT_TRUE(err.text().contains(QStringLiteral("550")));
            }
        }
    }
}

// Types 0 and 2 each open one mailto URL. Recipients are joined with commas, and the CC and the
// body, line breaks included, travel as query items.
TEST_P(PostaTest, TheDesktopClientGetsTheMessageToSendItself) {
    QList<QUrl> aperti;
    setUrlOpener([&](const QUrl& url) {
        aperti << url;
        return true;
    });
    rr_email e = mail(0);
    for (const qint16 tipo : {qint16(0), qint16(2)}) {
        e.TipoServizioEmail = tipo;
        m_dmi.PERS_InvioEmail(e);
    }
    ASSERT_EQ(aperti.size(), 2);
    const QString mailto = aperti[0].toString(QUrl::FullyDecoded);
    EXPECT_TRUE(mailto.startsWith(QStringLiteral("mailto:tecnico1@ditta.example,tecnico2@ditta.example")))
        << mailto.toStdString();
    const QUrlQuery q(aperti[0]);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("cc"), QUrl::FullyDecoded), QStringLiteral("ufficio@ditta.example"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("Cliente: Rossi\r\nGuasto: carta inceppata"));

    // An empty subject still opens the message, with a blank subject.
    e.Oggetto.clear();
    // The desktop path still opens a message when the subject is empty, with a single space as its
    // subject.
    m_dmi.PERS_InviaEmailOutlook(e);
    ASSERT_EQ(aperti.size(), 3);
    EXPECT_EQ(QUrlQuery(aperti[2]).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral(" "));
}

ARV_INSTANTIATE_BACKENDS(PostaTest);

} // namespace
