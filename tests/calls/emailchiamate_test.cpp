/*
 * Checks the e-mails sent for a call against a local fake SMTP server. It covers which technicians
 * and customer addresses receive them, which sender is used, the office and destination copy
 * lists, how a refused mail is reported, and the editable mail body. SetUp saves the global module
 * configuration and replaces it with one that points at the local host and seeds accounts,
 * contacts, a destination and technicians. TearDown restores the saved configuration. Each
 * scenario starts its own server and sets PortaSMTP to its port before sending, then searches the
 * commands that server recorded.
 */
#include "fakesmtpserver.h"
#include "support/modulecompany.h"

#include "calls/chiamaterepository.h"
#include "calls/emailchiamate.h"
#include "core/configurazione.h"
#include "platform/sqlquery.h"

using namespace arv;
using arv::test::FakeSmtpServer;

namespace {

/// Customer C1 with a contact and destination 1 (each with its own address), technicians T1
/// (two addresses), T2 and T3 of group G1 who receive mails, T4 of G1 who does not, and a call
/// of C1 taken by T1 for T2.
class EmailChiamateTest : public arv::test::ModuleCompanyTest {
protected:
    // The core application object is ensured before the base setup runs, ahead of any server or
    // send in the scenarios.
    void SetUp() override {
        arv::test::ensureCoreApp();
        ModuleCompanyTest::SetUp();
        // When the base fixture skips the test, nothing is seeded and the configuration is left as
        // it was.
        if (IsSkipped())
            return;
        // The configuration is saved for TearDown and then rebuilt from defaults, so only the
        // settings assigned below affect the sends.
        m_cfg = VESK_CfgModulo;
        VESK_CfgModulo = TRVESK_ConfigurazioneModulo{};
        VESK_CfgModulo.Host = QStringLiteral("127.0.0.1");
        VESK_CfgModulo.UserId = QStringLiteral("assistenza");
        VESK_CfgModulo.UserPassWord = QStringLiteral("segreta");
        VESK_CfgModulo.DefEmail = QStringLiteral("assistenza@ditta.example");
        // The trailing ";" is deliberate: a later test checks that it yields no empty recipient.
        VESK_CfgModulo.DestDefCC = QStringLiteral("ufficio@ditta.example;");
        // Both flags on: technicians' and customer mails are enabled.
        VESK_CfgModulo.FlEmailTec = 1;
        VESK_CfgModulo.FlEmailCli = 1;
        // T1 has two addresses in one field separated by ";". T4 belongs to G1 but has FlRicEmail
        // 0. Destination 1 has its own copy address in PAST_DatiCliDes.
        for (const char* sql : {
                 "INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale, EMail) VALUES "
                 "('CL', 'C1', 'Rossi', 'conto@rossi.example')",
                 "INSERT INTO Contatti (IdContoTp, IdConto, Progressivo, EMail) VALUES "
                 "('CL', 'C1', 1, 'contatto@rossi.example')",
                 "INSERT INTO Destinazioni (IdContoTp, IdConto, IdDestinazione, RagioneSociale, EMail) "
                 "VALUES ('CL', 'C1', 1, 'Filiale', 'filiale@rossi.example')",
                 "INSERT INTO PAST_DatiCliDes (IdContoTp, IdConto, IdDestinazione, EmailCC) VALUES "
                 "('CL', 'C1', 1, 'capo@rossi.example')",
                 "INSERT INTO ClientiProvv (IdContoTp, IdConto, RagioneSociale, EMail) VALUES "
                 "('CP', 'P1', 'Nuovo', 'nuovo@example.com')",
                 "INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico, IdGruppo, EMail, FlRicEmail) VALUES "
                 "('T1', 'Uno', 'G1', 't1@ditta.example;t1bis@ditta.example', 1), "
                 "('T2', 'Due', 'G1', 't2@ditta.example', 1), "
                 "('T3', 'Tre', 'G1', 't3@ditta.example', 1), "
                 "('T4', 'Quattro', 'G1', 't4@ditta.example', 0)"})
            db().exec(QString::fromUtf8(sql));
    }
    // Restores the global configuration so settings changed by one test do not carry into the
    // next.
    void TearDown() override {
        VESK_CfgModulo = m_cfg;
        ModuleCompanyTest::TearDown();
    }
    // Every call here belongs to C1, group G1, and is taken by T1. The technician argument fills
    // both IdTecnico and IdTecnicoAtt, and an empty one leaves only the group to decide the
    // recipients.
    int chiamata(const QString& tecnico, int destinazione = 0, int contatto = 0) {
        QVariantMap t{{QStringLiteral("Anno"), 2026},
                      {QStringLiteral("Data"), QDate(2026, 12, 14)},
                      {QStringLiteral("OraInizio"), QStringLiteral("09:30")},
                      {QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                      {QStringLiteral("IdConto"), QStringLiteral("C1")},
                      {QStringLiteral("IdDestinazione"), destinazione},
                      {QStringLiteral("IdContatto"), contatto},
                      {QStringLiteral("IdGruppo"), QStringLiteral("G1")},
                      {QStringLiteral("IdTecnicoRic"), QStringLiteral("T1")},
                      {QStringLiteral("IdTecnico"), tecnico},
                      {QStringLiteral("IdTecnicoAtt"), tecnico},
                      {QStringLiteral("DsOggetto1"), QStringLiteral("Stampante ferma")}};
        return inserisciChiamata(db(), t);
    }
    // Joins each session's commands one per line, with "--" between sessions. A test can then
    // search the whole exchange or count a command across sessions.
    static QByteArray comandi(FakeSmtpServer& s) {
        QByteArray out;
        for (const auto& sessione : s.sessions())
            out += sessione.commands.join('\n') + "\n--\n";
        return out;
    }
    // Configuration saved in SetUp and put back in TearDown.
    TRVESK_ConfigurazioneModulo m_cfg;
};

// The sender is the taking technician T1, but only the first of T1's two addresses. The recipient
// is the call's own technician, T2 alone. The customer is not mailed when only technicians are
// chosen.
TEST_P(EmailChiamateTest, TechniciansGetTheCallFromTheFirstAddressOfTheSender) {
    {
        FakeSmtpServer server;
        VESK_CfgModulo.PortaSMTP = server.port();
        InviaEMailCliTec(db(), chiamata(QStringLiteral("T2")), 0, DestinatariEmailChiamata::Tecnici);
        const QByteArray c = comandi(server);
        EXPECT_TRUE(c.contains("MAIL FROM:<t1@ditta.example>")) << c.constData();
        EXPECT_TRUE(c.contains("RCPT TO:<t2@ditta.example>"));
        EXPECT_FALSE(c.contains("t3@ditta.example"));
        EXPECT_FALSE(c.contains("conto@rossi.example")); // the customer is not mailed here
    }
    {
        // No technician of its own: the group's technicians who receive mails.
        FakeSmtpServer server;
        VESK_CfgModulo.PortaSMTP = server.port();
        // With no technician of its own, the call goes to every G1 technician with FlRicEmail 1,
        // including both of T1's addresses. T4 gets nothing.
        InviaEMailCliTec(db(), chiamata(QString()), 0, DestinatariEmailChiamata::Tecnici);
        const QByteArray c = comandi(server);
        for (const char* a : {"t1@ditta.example", "t1bis@ditta.example", "t2@ditta.example", "t3@ditta.example"})
            EXPECT_TRUE(c.contains(QByteArray("RCPT TO:<") + a + ">")) << a << c.constData();
        EXPECT_FALSE(c.contains("t4@ditta.example"));
    }
    // A recipient who receives no mail: nothing goes, and the user is told.
    FakeSmtpServer server;
    VESK_CfgModulo.PortaSMTP = server.port();
    // T4 is the only recipient and receives no mail. No RCPT is sent, and the prompter shows that
    // the recipient address is not specified.
    InviaEMailCliTec(db(), chiamata(QStringLiteral("T4")), 0, DestinatariEmailChiamata::Tecnici);
    EXPECT_TRUE(m_prompter.texts().contains(QStringLiteral("Indirizzo email destinatario non specificato")));
    EXPECT_FALSE(comandi(server).contains("RCPT"));
}

// The address comes from the destination first, then the contact, then the account. For example,
// contact 1 with destination 1 gives the destination's address, and contact 1 alone gives the
// contact's. TipoCl 1 reads the provisional account, and an empty account code gives an empty
// string.
TEST_P(EmailChiamateTest, TheCustomerAddressComesFromDestinationContactOrAccount) {
    const struct {
        int tipoCl;
        const char* tp;
        const char* conto;
        int contatto;
        int destinazione;
        const char* atteso;
    } casi[] = {{0, "CL", "C1", 1, 1, "filiale@rossi.example"},
                {0, "CL", "C1", 1, 0, "contatto@rossi.example"},
                {0, "CL", "C1", 0, 0, "conto@rossi.example"},
                {1, "CP", "P1", 0, 0, "nuovo@example.com"},
                {0, "CL", "", 0, 0, ""}};
    for (const auto& c : casi)
        EXPECT_EQ(VESK_RecuperaEmailAnagrafica(db(), c.tipoCl, QString::fromLatin1(c.tp),
                                               QString::fromLatin1(c.conto), c.contatto, c.destinazione),
                  QString::fromLatin1(c.atteso))
            << c.conto << c.contatto << c.destinazione;
}

// The customer mail goes from the configured default sender to the contact and is copied to
// DestDefCC. Exactly two RCPT commands are sent.
TEST_P(EmailChiamateTest, TheCustomerMailCopiesTheOfficeOrTheDestinationsOwnList) {
    {
        FakeSmtpServer server;
        VESK_CfgModulo.PortaSMTP = server.port();
        InviaEMailCliTec(db(), chiamata(QStringLiteral("T2"), 0, 1), 0, DestinatariEmailChiamata::Cliente);
        const QByteArray c = comandi(server);
        EXPECT_TRUE(c.contains("MAIL FROM:<assistenza@ditta.example>")) << c.constData();
        EXPECT_TRUE(c.contains("RCPT TO:<contatto@rossi.example>"));
        EXPECT_TRUE(c.contains("RCPT TO:<ufficio@ditta.example>"));
        // The trailing ";" of the configured list names nobody.
        EXPECT_FALSE(c.contains("RCPT TO:<>"));
        EXPECT_EQ(c.count("RCPT TO:"), 2);
    }
    // With destination 1 the destination's address and its own copy list replace the office copy.
    FakeSmtpServer server;
    VESK_CfgModulo.PortaSMTP = server.port();
    InviaEMailCliTec(db(), chiamata(QStringLiteral("T2"), 1), 0, DestinatariEmailChiamata::Cliente);
    const QByteArray c = comandi(server);
    EXPECT_TRUE(c.contains("RCPT TO:<filiale@rossi.example>")) << c.constData();
    EXPECT_TRUE(c.contains("RCPT TO:<capo@rossi.example>"));
    EXPECT_FALSE(c.contains("ufficio@ditta.example"));
}

TEST_P(EmailChiamateTest, ARefusedMailSaysSoAndEditingTheBodyCanStopIt) {
    // The fake server is set up to advertise AUTH PLAIN LOGIN and to answer MAIL with a 550
    // refusal, so every send fails after login.
    FakeSmtpServer server({{"AUTH PLAIN LOGIN"}, {{"MAIL", "550 5.7.1 relay denied"}}});
    VESK_CfgModulo.PortaSMTP = server.port();
    const int k = chiamata(QStringLiteral("T2"));
    // Tutti sends both the customer and the technicians' mail. Each refused send shows the error
    // once, two in all, and a failed send leaves the call in place.
    InviaEMailCliTec(db(), k, 0, DestinatariEmailChiamata::Tutti);
    EXPECT_EQ(m_prompter.texts().count(QStringLiteral("Errore durante invio e-mail!")), 2);
    EXPECT_TRUE(leggiTestaChiamata(db(), k).has_value());

    // "Corpo email": the texts read back are sent; cancelling sends nothing.
    VESK_CfgModulo.FlEmailCli = 3;
    // Technicians' mail is turned off, so only the customer mail reaches the editor callback under
    // FlEmailCli 3.
    VESK_CfgModulo.FlEmailTec = 0;
    FakeSmtpServer buono;
    VESK_CfgModulo.PortaSMTP = buono.port();
    int mostrate = 0;
    // One "yes" answer is queued for each send below.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    InviaEMailCliTec(db(), k, 0, DestinatariEmailChiamata::Cliente,
                     [&](const EmailDaModificare& e, const InvioEmailModificata& invia) {
                         // The editor receives the proposed subject, which starts with "conto -
                         // Chiamata n° ". Calling invia with an edited copy sends that copy, here
                         // to a replaced recipient.
                         ++mostrate;
                         EXPECT_TRUE(e.oggetto.startsWith(QStringLiteral("conto - Chiamata n° ")));
                         EmailDaModificare m = e;
                         m.destinatario = QStringLiteral("altro@rossi.example");
                         invia(m);
                     });
    m_prompter.queueAnswer(QStringLiteral("yes"));
    // This callback never calls invia, so nothing is sent: one MAIL FROM in all, from the first
    // send.
    InviaEMailCliTec(db(), k, 0, DestinatariEmailChiamata::Cliente,
                     [&](const EmailDaModificare&, const InvioEmailModificata&) { ++mostrate; });
    EXPECT_EQ(mostrate, 2);
    const QByteArray c = comandi(buono);
    EXPECT_EQ(c.count("MAIL FROM:"), 1) << c.constData();
    EXPECT_TRUE(c.contains("RCPT TO:<altro@rossi.example>"));
}

// Instantiates the parameterised fixture so each TEST_P above runs.
ARV_INSTANTIATE_BACKENDS(EmailChiamateTest);

} // namespace
