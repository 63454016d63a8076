/*
 * Exercises the host kernel on each database backend: the configuration store (keys without case,
 * secrets encrypted at rest, concurrent writers), the user repository and opening a host as a
 * given user, the numbered schema upgrade steps, validation of host settings, company folders, the
 * class registry and the scripted prompter. The CompanyTest fixture gives m_company, from which
 * each test opens a host or a bare connection. Tests that alter the schema first delete the rows
 * of HostSchemaVersione for the steps they undo, so upgrade runs only those steps again and
 * returns how many it ran.
 */
#include "support/testcompany.h"

#include "host/hostschema.h"
#include "host/kmessage.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <atomic>
#include <mutex>
#include <thread>

using namespace arv;
using arv::test::CompanyTest;

namespace {

// Adds nothing to CompanyTest; ARV_INSTANTIATE_BACKENDS runs its tests on each backend.
class HostKernelTest : public CompanyTest {};

TEST_P(HostKernelTest, ConfigurationRoundTripsWithoutCase) {
    auto host = m_company->openHost();
    // Before any write, the global lookup gives an empty string for an absent key.
    EXPECT_EQ(LeggiConfigVar(QStringLiteral("VESK"), QStringLiteral("01"), QStringLiteral("NrGiorni")),
              QString());
    host->config().write(QStringLiteral("VESK"), QStringLiteral("01"), QStringLiteral("NrGiorni"),
                         QStringLiteral("-90"));
    // Module and key match without case on read: a lowercase lookup finds the value written in
    // mixed case.
    EXPECT_EQ(LeggiConfigVar(QStringLiteral("vesk"), QStringLiteral("01"), QStringLiteral("nrgiorni")),
              QStringLiteral("-90"));
    // Writing with another case updates the same entry.
    host->config().write(QStringLiteral("Vesk"), QStringLiteral("01"), QStringLiteral("NRGIORNI"),
                         QStringLiteral("-30"));
    // Only one entry is left. It keeps the key's spelling from the first write and the value from
    // the last one.
    const auto entries = host->config().list(QStringLiteral("VESK"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].key, QStringLiteral("NrGiorni"));
    EXPECT_EQ(entries[0].display, QStringLiteral("-30"));
    // remove reports true for an existing entry, and find fails afterwards.
    EXPECT_TRUE(host->config().remove(QStringLiteral("VESK"), QStringLiteral("01"),
                                      QStringLiteral("NrGiorni")));
    EXPECT_FALSE(host->config().find(QStringLiteral("VESK"), QStringLiteral("01"),
                                     QStringLiteral("NrGiorni")));
    // An empty section is refused with UserError.
    EXPECT_THROW(host->config().write(QStringLiteral("VESK"), QString(), QStringLiteral("K"),
                                      QStringLiteral("v")),
                 UserError);
}

TEST_P(HostKernelTest, SecretsAreEncryptedAtRestAndMaskedWhenShown) {
    auto host = m_company->openHost();
    ConfigStore& cfg = host->config();
    // UserPassword is written without Secret, yet it reads back in clear and displays masked. The
    // raw check below shows it is stored protected as well. Chiave is marked Secret explicitly.
    cfg.write(QStringLiteral("VESK"), QStringLiteral("06"), QStringLiteral("UserPassword"),
              QStringLiteral("pa55word"));
    cfg.write(QStringLiteral("VESK"), QStringLiteral("06"), QStringLiteral("Chiave"),
              QStringLiteral("x1"), ConfigStore::Secrecy::Secret);
    cfg.write(QStringLiteral("VESK"), QStringLiteral("06"), QStringLiteral("Server"),
              QStringLiteral("smtp.example"));

    EXPECT_EQ(cfg.read(QStringLiteral("VESK"), QStringLiteral("06"), QStringLiteral("UserPassword")),
              QStringLiteral("pa55word"));
    EXPECT_EQ(cfg.display(QStringLiteral("VESK"), QStringLiteral("06"), QStringLiteral("UserPassword")),
              ConfigStore::mask());
    // Reads HostConfig directly, bypassing the store. Only Server may be plain text; every other
    // value must carry the protected form that SecretBox recognises.
    SqlQuery raw(host->db(), QStringLiteral("SELECT Chiave, Valore FROM HostConfig"));
    raw.exec();
    while (raw.next()) {
        const QString key = raw.text(QStringLiteral("Chiave"));
        const QString value = raw.text(QStringLiteral("Valore"));
        if (key == QLatin1String("Server"))
            EXPECT_EQ(value, QStringLiteral("smtp.example"));
        else
            EXPECT_TRUE(SecretBox::isProtected(value)) << key.toStdString();
    }
    // No listed entry shows the password in clear.
    for (const auto& e : cfg.list())
        EXPECT_NE(e.display, QStringLiteral("pa55word"));
    // A key once secret stays secret when rewritten.
    cfg.write(QStringLiteral("VESK"), QStringLiteral("06"), QStringLiteral("Chiave"), QStringLiteral("x2"));
    EXPECT_TRUE(cfg.isSecret(QStringLiteral("VESK"), QStringLiteral("06"), QStringLiteral("Chiave")));
    // Reading still returns the rewritten secret in clear.
    EXPECT_EQ(cfg.read(QStringLiteral("VESK"), QStringLiteral("06"), QStringLiteral("Chiave")),
              QStringLiteral("x2"));
}

TEST_P(HostKernelTest, UsersAndWorkingDate) {
    auto host = m_company->openHost();
    UserRepository users(host->db());
    const User anna = users.add(QStringLiteral("Anna Rossi"), QStringLiteral("anna@example.it"));
    // The first added user gets id 2. Asking for id 2 again is refused as taken, and a blank name
    // and a malformed mail are refused too. That leaves two users, the new one and one already
    // present.
    EXPECT_EQ(anna.IdUtente, 2);
    EXPECT_THROW(users.add(QStringLiteral("Altro"), {}, 2), UserError);
    EXPECT_THROW(users.add(QStringLiteral("  ")), UserError);
    EXPECT_THROW(users.add(QStringLiteral("Bruno"), QStringLiteral("non-una-mail")), UserError);
    EXPECT_EQ(users.list().size(), 2);

    // Opening a host as user 2 with a working date sets the global current user and date. An
    // unknown user id is refused.
    auto other = Host::open(m_company->company(), 2, QDate(2026, 1, 31));
    EXPECT_EQ(gUtente().DsUtente, QStringLiteral("Anna Rossi"));
    EXPECT_EQ(gUtente().DataLavoro, QDate(2026, 1, 31));
    EXPECT_THROW(Host::open(m_company->company(), 99), UserError);
}

TEST_P(HostKernelTest, UpgradeRunsOnceAndIsRecorded) {
    auto db = m_company->connect();
    // A fresh company already records the current schema version, so upgrade runs zero steps. The
    // listed tables must all exist.
    EXPECT_EQ(HostSchema::recordedVersion(*db), HostSchema::currentVersion());
    EXPECT_EQ(HostSchema::upgrade(*db), 0);
    for (const char* t : {"Utenti", "HostConfig", "HostSessioni", "HostPrenotazioni", "HostDitta"})
        EXPECT_TRUE(db->tableExists(QString::fromLatin1(t))) << t;
}

TEST_P(HostKernelTest, AStepMissingBelowOneAlreadyRunStillRuns) {
    auto db = m_company->connect();
    // Step 8 made on another branch of the program after later steps had run here.
    db->exec(QStringLiteral("ALTER TABLE HostSessioni DROP COLUMN AvvioProcesso"));
    db->exec(QStringLiteral("DELETE FROM HostSchemaVersione WHERE Versione = 8"));
    // Deleting only the record of step 8 makes the schema out of date even though later steps stay
    // recorded. Upgrade runs just that step and restores the column.
    EXPECT_FALSE(HostSchema::upToDate(*db));
    EXPECT_EQ(HostSchema::upgrade(*db), 1);
    EXPECT_TRUE(db->columnExists(QStringLiteral("HostSessioni"), QStringLiteral("AvvioProcesso")));
    EXPECT_TRUE(HostSchema::upToDate(*db));
}

// Runs the HostKernelTest tests on each backend.
ARV_INSTANTIATE_BACKENDS(HostKernelTest);

TEST_P(HostKernelTest, TheLanguagesAlreadyInUseAreNamedWhenTheirTableIsMade) {
    auto db = m_company->connect();
    // A company from before the languages' table: a customer and a translation in language 3.
    db->exec(QStringLiteral("DROP TABLE Lingue"));
    db->exec(QStringLiteral("DELETE FROM HostSchemaVersione WHERE Versione = 70"));
    db->exec(QStringLiteral("INSERT INTO Clienti (IdContoTp, IdConto, IdLingua) "
                            "VALUES ('CL', 'C1', 3)"));
    db->exec(QStringLiteral("INSERT INTO Traduzioni (Tabella, Codice, IdLingua) "
                            "VALUES ('Articoli', 'A1', 3)"));
    // Running step 70 again creates Lingue with one row per language id already used by customers
    // or translations, named "Lingua" plus the id. Id 0 is left out.
    EXPECT_EQ(HostSchema::upgrade(*db), 1);
    SqlQuery q(*db, QStringLiteral("SELECT IdLingua, DsLingua FROM Lingue ORDER BY IdLingua"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(QStringLiteral("IdLingua")), 3);
    EXPECT_EQ(q.text(QStringLiteral("DsLingua")), QStringLiteral("Lingua 3"));
    EXPECT_FALSE(q.next()); // language 0 (none) is no language
}

TEST_P(HostKernelTest, KeysDifferingOnlyInCaseStayOneEntryWhenWrittenTogether) {
    auto host = m_company->openHost();
    // Two threads write the same 100 keys, each with its own connection and store: one writes them
    // in upper case, the other in lower case.
    constexpr int kKeys = 100;
    QStringList errors;
    std::mutex errorsMutex;
    std::atomic<int> ready{0};
    // Two programs setting the same keys, typed in different case, at the same time.
    auto writer = [&](bool upper) {
        try {
            auto db = m_company->connect();
            ConfigStore store(*db, nullptr);
            // The ready counter holds both threads until both connections are open, so their
            // writes overlap.
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            for (int i = 0; i < kKeys; ++i) {
                const QString key = QStringLiteral("Chiave%1").arg(i);
                store.write(QStringLiteral("PROVA"), QStringLiteral("01"),
                            upper ? key.toUpper() : key.toLower(), QString::number(i));
            }
        } catch (const Error& e) {
            // Errors from either thread are gathered under the mutex and checked only after both
            // joins.
            std::lock_guard lock(errorsMutex);
            errors << e.text();
        }
    };
    std::thread a(writer, true);
    std::thread b(writer, false);
    a.join();
    b.join();
    EXPECT_EQ(errors, QStringList());
    // Counts the rows for both spellings of the module in the raw table. Exactly one row per key
    // shows the writes in different case merged instead of adding duplicates.
    SqlQuery q(host->db(), QStringLiteral("SELECT COUNT(*) AS n FROM HostConfig WHERE Modulo = 'PROVA' "
                                          "OR Modulo = 'prova'"));
    q.exec().next();
    EXPECT_EQ(q.integer(QStringLiteral("n")), kKeys);
}

TEST_P(HostKernelTest, TheUpgradeFoldsKeysDifferingInCaseIntoTheNewest) {
    auto db = m_company->connect();
    // The store as it was before keys were unique without case, with duplicates in it.
    db->exec(QStringLiteral("DROP INDEX HostConfig_SenzaMaiuscole"));
    // Dropping the column and the records of steps 7 and 8 makes both steps run again.
    db->exec(QStringLiteral("ALTER TABLE HostSessioni DROP COLUMN AvvioProcesso"));
    db->exec(QStringLiteral("DELETE FROM HostSchemaVersione WHERE Versione IN (7, 8)"));
    auto insert = [&](const QString& module, const QString& key, const QString& value) {
        SqlQuery ins(*db, QStringLiteral("INSERT INTO HostConfig (Modulo, Sezione, Chiave, Valore) "
                                         "VALUES (:m, '01', :k, :v)"));
        ins.bind(QStringLiteral(":m"), module)
            .bind(QStringLiteral(":k"), key)
            .bind(QStringLiteral(":v"), value)
            .exec();
    };
    // Three spellings of one key are inserted in this order with values 1, 2 and 3, then one
    // distinct key.
    insert(QStringLiteral("VESK"), QStringLiteral("NrGiorni"), QStringLiteral("1"));
    insert(QStringLiteral("vesk"), QStringLiteral("NRGIORNI"), QStringLiteral("2"));
    insert(QStringLiteral("Vesk"), QStringLiteral("nrgiorni"), QStringLiteral("3"));
    insert(QStringLiteral("VESK"), QStringLiteral("Altra"), QStringLiteral("4"));
    EXPECT_EQ(HostSchema::upgrade(*db), 2); // this step and the one after it
    ConfigStore store(*db, nullptr);
    // The upgrade folds the three duplicates into one entry holding 3, the newest insert. Beside
    // Altra that makes two entries.
    const auto entries = store.list(QStringLiteral("vesk"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(store.read(QStringLiteral("VESK"), QStringLiteral("01"), QStringLiteral("NrGiorni")),
              QStringLiteral("3"));
    // The restored index makes a raw insert of ALTRA, which differs from Altra only in case, fail
    // with DbError.
    EXPECT_THROW(insert(QStringLiteral("VESK"), QStringLiteral("ALTRA"), QStringLiteral("5")), DbError);
}

// s is copied before the writes but still sees each new value. Settings are therefore read from
// the configuration when called, and a bad value fails on read rather than on write.
TEST(HostSettingsTest, DefaultsAndRefusedValues) {
    arv::test::TestCompany company(arv::test::Backend::Sqlite);
    auto host = company.openHost();
    HostSettings s = host->settings();
    EXPECT_EQ(s.decimals(4), 2);
    // The defaults checked are 3 row discounts and sign -1.
    EXPECT_EQ(s.rowDiscounts(), 3);
    EXPECT_EQ(s.discountSign(), -1);
    host->config().write(QStringLiteral("HOST"), QStringLiteral("SCONTI"), QStringLiteral("ScontiRiga"),
                         QStringLiteral("5"));
    EXPECT_EQ(s.rowDiscounts(), 5);
    // Row-discount counts above 5, non-numeric or negative are each refused when read.
    for (const char* bad : {"6", "tre", "-1"}) {
        host->config().write(QStringLiteral("HOST"), QStringLiteral("SCONTI"),
                             QStringLiteral("ScontiRiga"), QString::fromLatin1(bad));
        EXPECT_THROW(s.rowDiscounts(), UserError) << bad;
    }
    host->config().write(QStringLiteral("HOST"), QStringLiteral("SCONTI"), QStringLiteral("Segno"),
                         QStringLiteral("0"));
    // A discount sign of 0 is refused.
    EXPECT_THROW(s.discountSign(), UserError);
}

// Opening a folder with no company fails, and a code with a space and "!" is refused. Creating
// makes the script and documents folders. Creating again in the same folder fails, and reopening
// reads the name back. The secret key file must not be readable by group or others.
TEST(CompanyTest, FolderRules) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a"));
    EXPECT_THROW(Company::open(folder), UserError);
    EXPECT_THROW(Company::create(folder, QStringLiteral("bad code!"), {}), UserError);
    const Company c = Company::create(folder, QStringLiteral("ACME"), QStringLiteral("Acme S.r.l."));
    EXPECT_TRUE(QFileInfo::exists(c.path(QStringLiteral("VESK/DittaScript"))));
    EXPECT_TRUE(QFileInfo::exists(c.documentsFolder()));
    EXPECT_THROW(Company::create(folder, QStringLiteral("ACME"), {}), UserError);
    const Company again = Company::open(folder);
    EXPECT_EQ(again.name(), QStringLiteral("Acme S.r.l."));
    EXPECT_EQ(QFileInfo(c.secretKeyFile()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

// A minimal hierarchy for the registry test: name tells which class was built.
struct Base {
    virtual ~Base() = default;
    virtual QString name() const { return QStringLiteral("base"); }
};
struct Custom : Base {
    QString name() const override { return QStringLiteral("custom"); }
};

TEST(ClassRegistryTest, GivesTheRegisteredSubclassOrTheClassItself) {
    // Before any registration, the lookup builds the requested class itself. Later lookups show
    // names match without case.
    EXPECT_EQ(XGetDMClass<Base>(QStringLiteral("TDMProva"))->name(), QStringLiteral("base"));
    XRegisterDMClass<Base, Custom>(QStringLiteral("TDMProva"));
    EXPECT_EQ(XGetDMClass<Base>(QStringLiteral("tdmprova"))->name(), QStringLiteral("custom"));
    // Without replace, a second registration is ignored, or refused with raise.
    XRegisterDMClass<Base, Base>(QStringLiteral("TDMProva"), false, false);
    EXPECT_EQ(XGetDMClass<Base>(QStringLiteral("TDMProva"))->name(), QStringLiteral("custom"));
    EXPECT_THROW((XRegisterDMClass<Base, Base>(QStringLiteral("TDMProva"), false, true)), Error);
    // Dialogs live in their own space.
    EXPECT_EQ(XGetDialogClass<Base>(QStringLiteral("TDMProva"))->name(), QStringLiteral("base"));
    // Removes the registration so the registry is left as before for other tests.
    ClassRegistry::instance().unregister(ClassRegistry::Space::DataModule, QStringLiteral("TDMProva"));
}

TEST(PrompterTest, ScriptedAnswersGoToTheQuestionsTheyFit) {
    // Installs a prompter that answers from a queue and records what was shown. The global
    // prompter is set back to nullptr at the end.
    ScriptedPrompter p;
    setCurrentPrompter(&p);
    p.queueAnswer(QStringLiteral("yes"));
    // A plain message does not eat an answer meant for a question.
    EXPECT_EQ(KMessage(QStringLiteral("Salvato"), MsgType::Information), mrOk);
    EXPECT_EQ(KMessage(QStringLiteral("Eliminare?"), MsgType::Confirmation, MsgButtons::YesNo), mrYes);
    // Unanswered: the documented default.
    EXPECT_EQ(KMessage(QStringLiteral("Ancora?"), MsgType::Confirmation, MsgButtons::YesNo), mrNo);
    // shown records, for each prompt, whether a queued answer was taken.
    EXPECT_FALSE(p.shown().last().answered);
    p.queueAnswer(QStringLiteral("12/2026"));
    EXPECT_EQ(KInputBox(QStringLiteral("Periodo"), QStringLiteral("Mese")), QStringLiteral("12/2026"));
    // With no answer queued, an input box gives nullopt.
    EXPECT_EQ(KInputBox(QStringLiteral("Periodo"), QStringLiteral("Mese")), std::nullopt);
    // texts keeps every shown message in order, the plain message first.
    EXPECT_EQ(p.texts().first(), QStringLiteral("Salvato"));
    setCurrentPrompter(nullptr);
}

} // namespace
