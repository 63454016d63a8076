/*
 * Tests SmtpSender against FakeSmtpServer. A full message is sent, its commands and DATA are
 * checked, and it is parsed back (dot-unstuffed, split into MIME parts, encoded words and
 * quoted-printable decoded) to compare with what was written. Other tests cover the AUTH form
 * chosen from the user and the EHLO capabilities, and the refusal to authenticate when STARTTLS
 * cannot complete. They also check that error texts name the failing step without the password.
 * The last two tests cover the user field's colon suffix and semicolon address lists.
 */
#include "fakesmtpserver.h"
#include "host/mail/serversmtp.h"
#include "host/mail/smtpsender.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace arv;
using arv::test::FakeSmtpServer;

namespace {

// A 20-second timeout makes a stuck exchange fail the test instead of hanging it. No user is set,
// so no AUTH is sent unless a test sets one.
ServerSmtp serverOn(quint16 port) {
    ServerSmtp s;
    s.host = QStringLiteral("127.0.0.1");
    s.porta = port;
    s.timeoutSecondi = 20;
    return s;
}

MessaggioEmail simpleMessage() {
    MessaggioEmail m;
    m.mittenteNome = QStringLiteral("Ufficio Assistenza");
    m.mittenteIndirizzo = QStringLiteral("assistenza@ditta.example");
    m.a = {QStringLiteral("cliente@example.com")};
    m.oggetto = QStringLiteral("Intervento");
    m.testo = QStringLiteral("Buongiorno");
    return m;
}

// --- reading a received message back -------------------------------------------------------

QByteArray unstuff(const QByteArray& data) {
    // Undoes dot-stuffing by dropping one leading '.' from every line: ".." becomes "." and
    // "..ancora" becomes ".ancora". Splitting on '\n' leaves each '\r' in place, so the join
    // restores the CRLF line ends.
    QByteArrayList lines = data.split('\n');
    for (QByteArray& l : lines) {
        if (l.startsWith('.'))
            l.remove(0, 1);
    }
    return lines.join('\n');
}

QString decodeWords(const QByteArray& value) {
    // Whitespace between two encoded words is not part of the text.
    static const QRegularExpression word(QStringLiteral(R"(=\?UTF-8\?B\?([^?]*)\?=)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QByteArray out;
    qsizetype pos = 0;
    const QString text = QString::fromLatin1(value);
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QByteArray between = text.mid(pos, m.capturedStart() - pos).toLatin1();
        // Text before the first encoded word is always kept. Between two encoded words it is
        // dropped only when blank, so words separated by a space or a fold join directly.
        if (pos == 0 || !between.trimmed().isEmpty())
            out += between;
        // Decoded bytes are collected and converted from UTF-8 only at the end, so a character
        // whose bytes are split across two words still decodes.
        out += QByteArray::fromBase64(m.captured(1).toLatin1());
        pos = m.capturedEnd();
    }
    out += text.mid(pos).toLatin1();
    return QString::fromUtf8(out);
}

// '=' followed by CRLF is a soft line break and vanishes. Otherwise the next two hex digits make
// one byte: "=C3=A8" yields the UTF-8 bytes of è.
QByteArray decodeQuotedPrintable(const QByteArray& qp) {
    QByteArray out;
    for (qsizetype i = 0; i < qp.size(); ++i) {
        if (qp[i] != '=') {
            out += qp[i];
        } else if (qp.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else {
            out += static_cast<char>(qp.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
    }
    return out;
}

/// A MIME entity: headers by lower-case name (unfolded), and its body.
struct Part {
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
    QList<Part> parts;
};

Part parse(const QByteArray& entity) {
    Part p;
    // The header ends at the first blank line, and the body is everything after it.
    const qsizetype split = entity.indexOf("\r\n\r\n");
    const QByteArray head = entity.left(split);
    p.body = entity.mid(split + 4);
    QByteArray unfolded = head;
    // A CRLF followed by a space or a tab continues the previous header, so both collapse to a
    // single space.
    unfolded.replace("\r\n ", " ").replace("\r\n\t", " ");
    for (const QByteArray& line : unfolded.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // '\r' left by the split is removed by trimmed(). A header that appears twice keeps its
        // last value.
        p.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    const QByteArray type = p.headers.value("content-type");
    // Only a quoted boundary parameter is recognised; without one, the entity has no parts.
    const qsizetype b = type.indexOf("boundary=\"");
    if (b >= 0) {
        // The offset 10 is the length of `boundary="`, so `boundary="XYZ"` gives the delimiter
        // "--XYZ".
        const QByteArray boundary = "--" + type.mid(b + 10, type.indexOf('"', b + 10) - b - 10);
        const QByteArrayList chunks = p.body.split('\n');
        QByteArray current;
        bool inPart = false;
        for (const QByteArray& l : chunks) {
            const QByteArray line = l.endsWith('\r') ? l.chopped(1) : l;
            // A delimiter line opens a new part, and "--XYZ--" closes the last one. Lines before
            // the first delimiter or after the closing one are skipped. The CRLF before a
            // delimiter belongs to it and is chopped off. Parts are parsed recursively, so nested
            // multiparts work.
            if (line == boundary || line == boundary + "--") {
                if (inPart)
                    p.parts << parse(current.chopped(2));
                current.clear();
                inPart = line == boundary;
                continue;
            }
            if (inPart)
                current += line + "\r\n";
        }
    }
    return p;
}

class SmtpSenderTest : public ::testing::Test {
protected:
    // Created once for the whole suite, because the sockets of both the sender and the fake server
    // need a core application.
    static void SetUpTestSuite() { arv::test::ensureCoreApp(); }
};

TEST_F(SmtpSenderTest, AFullMessageTravelsAndReadsBackAsWritten) {
    QTemporaryDir dir;
    QByteArray pdf;
    // Since 7 and 256 share no factor, i*7 % 256 runs through every byte value. The trailing
    // "\r\n.\r\n" puts the DATA terminator inside the raw file, which the encoding must keep from
    // ending the message early.
    for (int i = 0; i < 3000; ++i)
        pdf += static_cast<char>(i * 7 % 256);
    pdf += "\r\n.\r\n";
    const QString pdfPath = dir.filePath(QStringLiteral("rapporto 12.pdf"));
    {
        QFile f(pdfPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
    }
    FakeSmtpServer server;
    ServerSmtp smtp = serverOn(server.port());
    smtp.utente = QStringLiteral("mario");
    smtp.password = QStringLiteral("s3greta!");
    MessaggioEmail m = simpleMessage();
    // The accented sender name has to travel as an encoded word in From.
    m.mittenteNome = QStringLiteral("Assistenza Città");
    m.a = {QStringLiteral("tecnico@example.com"), QStringLiteral("capo@example.com")};
    m.cc = {QStringLiteral("ufficio@example.com")};
    m.ccn = {QStringLiteral("archivio@example.com")};
    m.oggetto = QStringLiteral("Riparazione già eseguita");
    // A line of just ".", a long line of accents (soft breaks) and a line ending in a space.
    m.testo = QStringLiteral("Gentile cliente,\n.\n%1\nfine \n..ancora")
                  .arg(QStringLiteral("perché è già così ").repeated(8));
    m.allegati = {pdfPath};
    // The read receipt and priority requests should appear as the Disposition-Notification-To and
    // X-Priority headers.
    m.confermaLettura = true;
    m.priorita = 1;

    SmtpSender sender(smtp);
    ASSERT_TRUE(sender.invia(m)) << sender.ultimoErrore().toStdString();
    EXPECT_TRUE(sender.ultimoErrore().isEmpty());

    const auto sessions = server.sessions();
    ASSERT_EQ(sessions.size(), 1);
    const QByteArrayList& c = sessions[0].commands;
    // At least 9 commands: EHLO, AUTH, MAIL, four RCPT, DATA and QUIT.
    ASSERT_GE(c.size(), 9);
    EXPECT_TRUE(c[0].startsWith("EHLO "));
    // The PLAIN initial response is base64 of NUL, user, NUL, password: 1 + 5 + 1 + 8 = 15 bytes.
    EXPECT_EQ(c[1], "AUTH PLAIN " + QByteArray("\0mario\0s3greta!", 15).toBase64());
    // One RCPT for each To, Cc and Bcc address, in that order. There is no STARTTLS because the
    // default script does not offer it.
    EXPECT_EQ(c.mid(2), (QByteArrayList{
                            "MAIL FROM:<assistenza@ditta.example>", "RCPT TO:<tecnico@example.com>",
                            "RCPT TO:<capo@example.com>", "RCPT TO:<ufficio@example.com>",
                            "RCPT TO:<archivio@example.com>", "DATA", "QUIT"}));

    const QByteArray& wire = sessions[0].data;
    EXPECT_TRUE(wire.contains("\r\n..\r\n")) << "a body line of '.' goes dot-stuffed";
    for (const QByteArray& line : wire.split('\n'))
        EXPECT_LE(line.size(), 78) << line.constData();
    EXPECT_FALSE(wire.contains("archivio")) << "blind copies stay out of the message";

    const Part msg = parse(unstuff(wire));
    EXPECT_EQ(decodeWords(msg.headers.value("subject")), m.oggetto);
    EXPECT_EQ(decodeWords(msg.headers.value("from")),
              QStringLiteral("Assistenza Città <assistenza@ditta.example>"));
    EXPECT_EQ(msg.headers.value("to"), "tecnico@example.com, capo@example.com");
    EXPECT_EQ(msg.headers.value("cc"), "ufficio@example.com");
    EXPECT_TRUE(
        msg.headers.value("disposition-notification-to").contains("<assistenza@ditta.example>"));
    EXPECT_TRUE(msg.headers.value("x-priority").startsWith("1"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(R"(^\w{3}, \d\d \w{3} \d{4} \d\d:\d\d:\d\d [+-]\d{4}$)"))
            .match(QString::fromLatin1(msg.headers.value("date")))
            .hasMatch())
        << msg.headers.value("date").constData();
    EXPECT_TRUE(msg.headers.value("message-id").endsWith("@ditta.example>"));
    EXPECT_EQ(msg.headers.value("mime-version"), "1.0");

    ASSERT_EQ(msg.parts.size(), 2);
    EXPECT_TRUE(msg.parts[0].headers.value("content-type").contains("charset=UTF-8"));
    QString expectedBody = m.testo;
    // The expected body has CRLF line ends, and the trailing space of "fine " must survive the
    // encoding.
    expectedBody.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    EXPECT_EQ(QString::fromUtf8(decodeQuotedPrintable(msg.parts[0].body)).toStdString(),
              expectedBody.toStdString());
    const Part& att = msg.parts[1];
    EXPECT_TRUE(att.headers.value("content-disposition").contains("filename=\"rapporto 12.pdf\""));
    // The attachment must decode back to exactly the bytes written, embedded terminator included.
    EXPECT_EQ(QByteArray::fromBase64(att.body), pdf);
}

TEST_F(SmtpSenderTest, AuthenticationFollowsTheUserAndWhatTheServerOffers) {
    struct Case {
        const char* name;
        QByteArrayList capabilities;
        QString user;
        QByteArrayList expectedBeforeMail; // after EHLO
    };
    const QByteArray u = QByteArray("tecnico").toBase64();
    const QByteArray p = QByteArray("pw").toBase64();
    // With no user, the sender sends neither AUTH nor STARTTLS, even though the server offers
    // both. The old "AUTH=" capability form must also lead to LOGIN.
    const Case cases[] = {
        {"no user: no AUTH and no STARTTLS", {"STARTTLS", "AUTH PLAIN LOGIN"}, {}, {}},
        {"LOGIN only", {"AUTH LOGIN"}, QStringLiteral("tecnico"), {"AUTH LOGIN", u, p}},
        {"old AUTH= form", {"AUTH=LOGIN"}, QStringLiteral("tecnico"), {"AUTH LOGIN", u, p}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FakeSmtpServer server({k.capabilities, {}});
        ServerSmtp smtp = serverOn(server.port());
        smtp.utente = k.user;
        smtp.password = QStringLiteral("pw");
        SmtpSender sender(smtp);
        EXPECT_TRUE(sender.invia(simpleMessage())) << sender.ultimoErrore().toStdString();
        const auto sessions = server.sessions();
        ASSERT_EQ(sessions.size(), 1);
        const QByteArrayList& c = sessions[0].commands;
        // The commands between EHLO at index 0 and MAIL are the ones compared. The ASSERT requires
        // that something came before MAIL.
        const qsizetype mail = c.indexOf("MAIL FROM:<assistenza@ditta.example>");
        ASSERT_GE(mail, 1);
        EXPECT_EQ(c.mid(1, mail - 1), k.expectedBeforeMail);
    }
}

TEST_F(SmtpSenderTest, APasswordWaitsForStartTlsWhenTheServerOffersIt) {
    FakeSmtpServer server({{"STARTTLS", "AUTH PLAIN LOGIN"}, {}});
    ServerSmtp smtp = serverOn(server.port());
    smtp.utente = QStringLiteral("mario");
    smtp.password = QStringLiteral("segreta");
    SmtpSender sender(smtp);
    // The fake server cannot encrypt: the send must stop rather than authenticate in the clear.
    EXPECT_FALSE(sender.invia(simpleMessage()));
    EXPECT_TRUE(sender.ultimoErrore().contains(QLatin1String("STARTTLS")))
        << sender.ultimoErrore().toStdString();
    const auto sessions = server.sessions();
    ASSERT_EQ(sessions.size(), 1);
    for (const QByteArray& line : sessions[0].commands)
        EXPECT_FALSE(line.startsWith("AUTH")) << line.constData();
    // The exact exchange is checked only when Qt has SSL support. Otherwise the test requires only
    // that no AUTH was sent.
    if (QSslSocket::supportsSsl()) {
        const QByteArrayList& c = sessions[0].commands;
        EXPECT_EQ(c.mid(1), (QByteArrayList{"STARTTLS", "<tls handshake>"}));
    }
}

TEST_F(SmtpSenderTest, FailuresNameTheStepAndNeverTheSecret) {
    // Base64 of NUL, "mario", NUL, "segreta": 1 + 5 + 1 + 7 = 14 bytes.
    const QByteArray plain = QByteArray("\0mario\0segreta", 14).toBase64();
    struct Case {
        const char* name;
        std::function<void(FakeSmtpServer::Script&)> script;
        std::function<void(ServerSmtp&, MessaggioEmail&)> change;
        QStringList inError;
        bool connects;
        QByteArray lastCommand; // before QUIT
    };
    const Case cases[] = {
        {"connection refused",
         {},
         [](ServerSmtp& s, MessaggioEmail&) {
             // The server is bound to get a free port and is destroyed when the lambda ends, so
             // the port is closed and the connection is refused.
             QTcpServer closed;
             closed.listen(QHostAddress::LocalHost);
             s.porta = closed.serverPort();
         },
         {QStringLiteral("connessione a 127.0.0.1:")},
         false,
         {}},
        {"recipient refused",
         [](FakeSmtpServer::Script& s) { s.replies.insert("RCPT", "550 5.1.1 User unknown"); },
         {},
         {QStringLiteral("RCPT TO <cliente@example.com>"),
          QStringLiteral("550 5.1.1 User unknown")},
         true,
         "RCPT TO:<cliente@example.com>"},
        {"authentication refused, the server echoing the credentials",
         [plain](FakeSmtpServer::Script& s) {
             // The reply echoes both the encoded credentials and the password, so the error text
             // has to leave them out.
             s.replies.insert("AUTH", "535 5.7.8 Bad credentials " + plain + " segreta");
         },
         [](ServerSmtp& s, MessaggioEmail&) {
             s.utente = QStringLiteral("mario");
             s.password = QStringLiteral("segreta");
         },
         {QStringLiteral("AUTH PLAIN"), QStringLiteral("535 5.7.8 Bad credentials")},
         true,
         "AUTH PLAIN " + plain},
        {"message refused at its end",
         [](FakeSmtpServer::Script& s) { s.replies.insert(".", "554 5.7.1 Spam"); },
         {},
         {QStringLiteral("fine del messaggio"), QStringLiteral("554 5.7.1 Spam")},
         true,
         "DATA"},
        {"no recipients",
         {},
         [](ServerSmtp&, MessaggioEmail& m) { m.a.clear(); },
         {QStringLiteral("Nessun destinatario")},
         false,
         {}},
        {"missing attachment",
         {},
         [](ServerSmtp&, MessaggioEmail& m) {
             m.allegati = {QStringLiteral("/nessuna/cartella/rapporto.pdf")};
         },
         {QStringLiteral("Allegato non trovato: /nessuna/cartella/rapporto.pdf")},
         false,
         {}},
        {"invalid recipient",
         {},
         [](ServerSmtp&, MessaggioEmail& m) {
             // An address containing a CRLF and a second RCPT must be rejected before any
             // connection is made.
             m.cc = {QStringLiteral("x@example.com>\r\nRCPT TO:<y@example.com")};
         },
         {QStringLiteral("Indirizzo email non valido")},
         false,
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FakeSmtpServer::Script script;
        if (k.script)
            k.script(script);
        FakeSmtpServer server(script);
        ServerSmtp smtp = serverOn(server.port());
        MessaggioEmail m = simpleMessage();
        if (k.change)
            k.change(smtp, m);
        SmtpSender sender(smtp);
        EXPECT_FALSE(sender.invia(m));
        const QString error = sender.ultimoErrore();
        for (const QString& part : k.inError)
            EXPECT_TRUE(error.contains(part)) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1String("segreta"))) << error.toStdString();
        EXPECT_FALSE(error.contains(QString::fromLatin1(plain))) << error.toStdString();
        const auto sessions = server.sessions();
        // Cases that fail before talking to the fake server leave no session. This includes the
        // refused connection, which targets another port.
        ASSERT_EQ(sessions.size(), k.connects ? 1 : 0);
        if (k.connects) {
            const QByteArrayList& c = sessions[0].commands;
            ASSERT_GE(c.size(), 2);
            EXPECT_EQ(c.last(), "QUIT");
            // The command before QUIT is the one that failed. For the message refused at its end
            // this is DATA, because the final "." arrives as data, not as a command.
            EXPECT_EQ(c[c.size() - 2], k.lastCommand);
        }
    }
}

TEST(SmtpUserField, ColonSuffixChoosesTheSecurity) {
    struct Case {
        QString field;
        std::optional<UtenteSmtp> expected;
    };
    const Case cases[] = {
        {QStringLiteral("mario"), UtenteSmtp{QStringLiteral("mario"), SicurezzaSmtp::Nessuna}},
        {QStringLiteral(" mario "), UtenteSmtp{QStringLiteral(" mario "), SicurezzaSmtp::Nessuna}},
        {QStringLiteral("mario : tls"),
         UtenteSmtp{QStringLiteral("mario"), SicurezzaSmtp::StartTls}},
        {QStringLiteral("a:SSL"), UtenteSmtp{QStringLiteral("a"), SicurezzaSmtp::SslTls}},
        {QStringLiteral("a@b.it:Ssl"), UtenteSmtp{QStringLiteral("a@b.it"), SicurezzaSmtp::SslTls}},
        {QStringLiteral("a:xyz"), std::nullopt},
        {QStringLiteral("a:"), std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.field.toStdString());
        // The part after the colon is trimmed and matched case-insensitively against tls and ssl,
        // and the user is trimmed. Without a colon, the field is kept as it is, spaces included.
        // An unknown or empty suffix gives nullopt.
        const auto got = leggiUtenteSmtp(k.field);
        ASSERT_EQ(got.has_value(), k.expected.has_value());
        if (got) {
            EXPECT_EQ(got->utente, k.expected->utente);
            EXPECT_EQ(got->sicurezza, k.expected->sicurezza);
        }
    }

    ServerSmtp s;
    s.utente = QStringLiteral("prima");
    s.sicurezza = SicurezzaSmtp::StartTls;
    try {
        // An unknown suffix throws a UserError naming the sender address, and s is left unchanged.
        applicaUtenteSmtp(s, QStringLiteral("a:xyz"), QStringLiteral("ufficio@ditta.example"));
        FAIL() << "an unknown suffix is refused";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("Indirizzo mittente non valido [ufficio@ditta.example]!"));
    }
    EXPECT_EQ(s.utente, QStringLiteral("prima"));
    // A field with no suffix resets the security to Nessuna. An empty sender address does not
    // throw here.
    applicaUtenteSmtp(s, QStringLiteral("mario"), QString());
    EXPECT_EQ(s.sicurezza, SicurezzaSmtp::Nessuna);
}

TEST(MailAddresses, SemicolonListsAreTrimmedWithoutEmptyItems) {
    // Items are trimmed, and the empty ones produced by ";;", by blanks or by a trailing ';' are
    // dropped.
    EXPECT_EQ(dividiIndirizzi(QStringLiteral(" a@x.it ;; b@y.it ; ;")),
              (QStringList{QStringLiteral("a@x.it"), QStringLiteral("b@y.it")}));
    EXPECT_TRUE(dividiIndirizzi(QStringLiteral(" ; ")).isEmpty());
}

} // namespace
