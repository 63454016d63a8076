/*
 * Tests how ClientePostaDesktop hands a message to the desktop. Without attachments it opens a
 * mailto URL; with attachments it runs xdg-email. When xdg-email cannot start, it falls back to
 * the mailto URL and tells the user which files to attach. The fixture replaces the URL opener and
 * the process runner with lambdas that record every call, so nothing really opens, and
 * m_runnerStarts sets what the fake runner reports. TearDown clears both hooks after each test.
 */
#include "host/desktop.h"
#include "host/mail/clientepostadesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace arv;

namespace {

MessaggioEmail messageWithText() {
    MessaggioEmail m;
    m.mittenteIndirizzo = QStringLiteral("ufficio@ditta.example");
    // The leading space on the second address does not appear in either the URL or the xdg-email
    // arguments.
    m.a = {QStringLiteral("rossi@example.com"), QStringLiteral(" bianchi@example.com")};
    m.cc = {QStringLiteral("capo@example.com")};
    m.ccn = {QStringLiteral("archivio@example.com")};
    m.oggetto = QStringLiteral("Ricambi & accessori? Sì");
    // The subject and body carry reserved characters, accented letters, and both bare \n and \r\n
    // line ends.
    m.testo = QStringLiteral("Riga 1\nRiga 2 già\r\nfine=1+1");
    return m;
}

class DesktopMailTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUrlOpener([this](const QUrl& u) {
            m_opened << u;
            return true;
        });
        setProcessRunner([this](const QString& program, const QStringList& args) {
            m_runs << (QStringList{program} + args);
            return m_runnerStarts;
        });
    }
    void TearDown() override {
        setUrlOpener(nullptr);
        setProcessRunner(nullptr);
    }

    QList<QUrl> m_opened;
    QList<QStringList> m_runs;
    bool m_runnerStarts = true;
};

TEST_F(DesktopMailTest, MailtoEncodesEveryReservedCharacterAndLineBreak) {
    const MessaggioEmail m = messageWithText();
    // Both kinds of line break become %0D%0A. Reserved characters are escaped: & as %26, ? as %3F,
    // = as %3D, + as %2B and space as %20. Accented letters become their UTF-8 bytes, for example
    // ì as %C3%AC. The blind copy travels as bcc.
    const QByteArray expected = "mailto:rossi@example.com,bianchi@example.com?cc=capo@example.com"
                                "&bcc=archivio@example.com"
                                "&subject=Ricambi%20%26%20accessori%3F%20S%C3%AC"
                                "&body=Riga%201%0D%0ARiga%202%20gi%C3%A0%0D%0Afine%3D1%2B1";
    const EsitoPostaDesktop esito = ClientePostaDesktop().apri(m);
    EXPECT_TRUE(esito.aperto);
    EXPECT_FALSE(esito.allegatiDaAggiungere);
    EXPECT_TRUE(m_runs.isEmpty());
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0].toEncoded(), expected);
}

TEST_F(DesktopMailTest, AttachmentsGoThroughXdgEmailOrAreLeftToTheUser) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rapporto intervento.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
    }
    MessaggioEmail m = messageWithText();
    m.allegati = {pdf};

    EsitoPostaDesktop esito = ClientePostaDesktop().apri(m);
    EXPECT_TRUE(esito.aperto);
    EXPECT_FALSE(esito.allegatiDaAggiungere);
    EXPECT_TRUE(m_opened.isEmpty());
    ASSERT_EQ(m_runs.size(), 1);
    // Options come first, then --attach with the path, then the recipients as the last arguments.
    // The subject and body are passed unencoded.
    EXPECT_EQ(
        m_runs[0],
        (QStringList{QStringLiteral("xdg-email"), QStringLiteral("--utf8"), QStringLiteral("--cc"),
                     QStringLiteral("capo@example.com"), QStringLiteral("--bcc"),
                     QStringLiteral("archivio@example.com"), QStringLiteral("--subject"), m.oggetto,
                     QStringLiteral("--body"), m.testo, QStringLiteral("--attach"), pdf,
                     QStringLiteral("rossi@example.com"), QStringLiteral("bianchi@example.com")}));

    // Without xdg-email the message still opens, and the user is told what to attach.
    m_runnerStarts = false;
    // With the runner reporting a failure, apri still opens the mailto URL and sets
    // allegatiDaAggiungere. Its message names the file with native separators.
    esito = ClientePostaDesktop().apri(m);
    EXPECT_TRUE(esito.aperto);
    EXPECT_TRUE(esito.allegatiDaAggiungere);
    EXPECT_TRUE(esito.messaggio.contains(QDir::toNativeSeparators(pdf)))
        << esito.messaggio.toStdString();
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0], ClientePostaDesktop::indirizzoMailto(m));

    // A missing file opens nothing.
    m_runs.clear();
    m_opened.clear();
    m.allegati << dir.filePath(QStringLiteral("manca.pdf"));
    // Adding a file that does not exist makes apri fail before either hook is called, and the
    // message names that file.
    esito = ClientePostaDesktop().apri(m);
    EXPECT_FALSE(esito.aperto);
    EXPECT_TRUE(esito.messaggio.contains(QStringLiteral("manca.pdf")));
    EXPECT_TRUE(m_runs.isEmpty());
    EXPECT_TRUE(m_opened.isEmpty());
}

} // namespace
