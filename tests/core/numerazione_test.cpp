/*
 * Tests document numbering through NumerazioneDocumenti and the filing of linked files through
 * VESK_PreparaFile, once per database backend. progressivo reads the stored counter for a document
 * kind and year in series 0 straight from PAST_ProtDoc, so each test can check what a call left in
 * the table as well as what it returned. The tests cover the counter's rules, two writers
 * competing for numbers on separate connections, and how linked files are named and copied without
 * overwriting what is already on disk.
 */
#include "support/modulecompany.h"

#include "core/dbupdate.h"
#include "core/numerazione.h"
#include "host/kmessage.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QDir>
#include <QFile>

#include <thread>

using namespace arv;
using arv::test::CompanyTest;

namespace {

class NumerazioneTest : public arv::test::ModuleCompanyTest {
protected:
    int progressivo(int tipo, int anno) {
        SqlQuery q(m_host->db(), QStringLiteral("SELECT Progressivo FROM PAST_ProtDoc WHERE FlTipoDocumento = :t "
                                                "AND Anno = :a AND Serie = 0"));
        q.bind(QStringLiteral(":t"), tipo).bind(QStringLiteral(":a"), anno).exec();
        // Returns -1 when no row exists, so a missing counter can be told apart from a stored 0.
        return q.next() ? q.integer(QStringLiteral("Progressivo")) : -1;
    }

};

TEST_P(NumerazioneTest, NextAndStoredNumbers) {
    NumerazioneDocumenti n(m_host->db());
    // Asking for the next number of a new kind and year gives 1 and, as the following check shows,
    // leaves a row holding 0.
    EXPECT_EQ(n.RecuperaNumDoc(400, 2026), 1);
    EXPECT_EQ(progressivo(400, 2026), 0);
    // Saving 9 makes the next number 10. In the steps that follow, mode 0 keeps the larger value
    // (7 leaves 9, 12 raises it to 12). Mode 1 steps the counter back by one only when the number
    // given is the last one stored (9 turns 9 into 8, while 5 leaves 8).
    ASSERT_TRUE(n.SalvaNumDoc(400, 2026, true, QDate(2026, 3, 1), 0, 9));
    EXPECT_EQ(n.RecuperaNumDoc(400, 2026), 10);
    const struct {
        int mode, numero, expected;
    } steps[] = {{0, 7, 9}, {1, 9, 8}, {1, 5, 8}, {0, 12, 12}, {1, 12, 11}};
    for (const auto& s : steps) {
        ASSERT_TRUE(n.SalvaNumDoc(400, 2026, false, QDate(2026, 3, 1), s.mode, s.numero));
        EXPECT_EQ(progressivo(400, 2026), s.expected) << s.mode << " " << s.numero;
    }
    EXPECT_TRUE(m_prompter.shown().isEmpty());
    // Years and kinds are numbered apart.
    EXPECT_EQ(n.RecuperaNumDoc(400, 2027), 1);
    EXPECT_EQ(n.RecuperaNumDoc(300, 2026), 1);

    // With the check enabled, a date before the 1 March of the last save shows the warning, yet 13
    // is still stored.
    ASSERT_TRUE(n.SalvaNumDoc(400, 2026, true, QDate(2026, 2, 1), 0, 13));
    EXPECT_EQ(m_prompter.texts(),
              QStringList{QStringLiteral("Attenzione: data documento antecedente ad ultimo documento registrato")});
    EXPECT_EQ(progressivo(400, 2026), 13);
}

// Two threads, each with its own connection, take 15 numbers apiece inside write transactions. A
// clash on ProvaDoc's primary key is retried with proposed + attempt, and the number actually used
// is saved. The end state must be 30 rows numbered exactly 1 to 30, with the counter at 30.
TEST_P(NumerazioneTest, TwoWritersNeverShareANumber) {
    m_host->db().exec(QStringLiteral("CREATE TABLE ProvaDoc (Numero INTEGER NOT NULL PRIMARY KEY)"));
    constexpr int kPerWriter = 15;
    auto writer = [this] {
        auto db = m_company->connect();
        NumerazioneDocumenti n(*db);
        for (int i = 0; i < kPerWriter; ++i) {
            WriteTx tx(*db);
            const int proposed = n.RecuperaNumDoc(300, 2026);
            int used = 0;
            retryOnUniqueViolation(*db, 100, [&](int attempt) {
                used = proposed + attempt;
                SqlQuery ins(*db, QStringLiteral("INSERT INTO ProvaDoc (Numero) VALUES (:n)"));
                ins.bind(QStringLiteral(":n"), used).exec();
            });
            // Saves the number actually used rather than the one proposed, so the counter follows
            // any retries and the next proposal starts past them.
            ASSERT_TRUE(n.SalvaNumDoc(300, 2026, false, QDate(2026, 1, 1), 0, used));
            tx.commit();
        }
    };
    std::thread a(writer);
    std::thread b(writer);
    a.join();
    b.join();
    SqlQuery q(m_host->db(), QStringLiteral("SELECT COUNT(*) AS n, MIN(Numero) AS lo, MAX(Numero) AS hi FROM ProvaDoc"));
    q.exec().next();
    EXPECT_EQ(q.integer(QStringLiteral("n")), 2 * kPerWriter);
    EXPECT_EQ(q.integer(QStringLiteral("lo")), 1);
    EXPECT_EQ(q.integer(QStringLiteral("hi")), 2 * kPerWriter);
    EXPECT_EQ(progressivo(300, 2026), 2 * kPerWriter);
}

// With a year and a record, the name is prefix, year, record padded to 6 digits and counter padded
// to 10 digits, such as INT2024_000123_0000000001.pdf. Without them it is prefix and counter only.
// INT numbering continues at 2 across both forms, while IMP starts its own count at 1.
TEST_P(NumerazioneTest, LinkedFilesAreNamedAndCopied) {
    QTemporaryDir src;
    const QString file = src.filePath(QStringLiteral("rapporto.pdf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF");
    f.close();
    const QString docs = m_company->folder() + QStringLiteral("/documenti/vesk");
    EXPECT_EQ(VESK_PreparaFile(m_host->db(), docs, file, QStringLiteral("INT"), 2024, 123),
              QStringLiteral("INT2024_000123_0000000001.pdf"));
    EXPECT_EQ(VESK_PreparaFile(m_host->db(), docs, file, QStringLiteral("INT")),
              QStringLiteral("INT0000000002.pdf"));
    EXPECT_EQ(VESK_PreparaFile(m_host->db(), docs, file, QStringLiteral("IMP")),
              QStringLiteral("IMP0000000001.pdf"));
    EXPECT_TRUE(QFile::exists(docs + QStringLiteral("/INT2024_000123_0000000001.pdf")));
    // Filing a document that is already in place under its name leaves it there.
    const QString placed = docs + QStringLiteral("/IMP0000000001.pdf");
    // The source already sits in the documents folder, so filing it as TER gives a new name and
    // the IMP file is still there afterwards.
    EXPECT_EQ(VESK_PreparaFile(m_host->db(), docs, placed, QStringLiteral("TER")), QStringLiteral("TER0000000001.pdf"));
    EXPECT_TRUE(QFile::exists(placed));
    try {
        // An empty documents folder raises UserError with the folder-not-set message instead of
        // writing anywhere.
        VESK_PreparaFile(m_host->db(), QString(), file, QStringLiteral("TER"));
        FAIL();
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Attenzione cartella documenti non settata!"));
    }
}

// IMP0000000001 and IMP0000000002 already exist while the counter starts from scratch. The new
// file must get 3, both existing contents must stay unchanged, and the next call must move on to
// 4.
TEST_P(NumerazioneTest, ALinkedFileNeverReplacesADocumentAlreadyInPlace) {
    QTemporaryDir src;
    const QString docs = m_company->folder() + QStringLiteral("/documenti/vesk");
    ASSERT_TRUE(QDir().mkpath(docs));
    const auto put = [](const QString& path, const QByteArray& content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    const auto content = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Documents of other records restored from a backup, while the counter starts again.
    put(docs + QStringLiteral("/IMP0000000001.pdf"), "primo");
    put(docs + QStringLiteral("/IMP0000000002.pdf"), "secondo");
    const QString file = src.filePath(QStringLiteral("rapporto.pdf"));
    put(file, "nuovo");
    EXPECT_EQ(VESK_PreparaFile(m_host->db(), docs, file, QStringLiteral("IMP")),
              QStringLiteral("IMP0000000003.pdf"));
    EXPECT_EQ(content(docs + QStringLiteral("/IMP0000000001.pdf")), QByteArray("primo"));
    EXPECT_EQ(content(docs + QStringLiteral("/IMP0000000002.pdf")), QByteArray("secondo"));
    EXPECT_EQ(content(docs + QStringLiteral("/IMP0000000003.pdf")), QByteArray("nuovo"));
    EXPECT_EQ(VESK_PreparaFile(m_host->db(), docs, file, QStringLiteral("IMP")),
              QStringLiteral("IMP0000000004.pdf"));
}

ARV_INSTANTIATE_BACKENDS(NumerazioneTest);

} // namespace
