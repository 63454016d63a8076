/*
 * Tests loading of customisation packages, shared libraries found in given folders, by
 * caricaPersonalizzazioni. The tests copy the built example package into the company's
 * personalizzazioni folder with explicit permissions. NoWindows answers no to every window request
 * and logs it, so an empty log shows the package answered a choice by itself. Packages refused for
 * their permissions or because they are not libraries produce a warning each, while the other
 * files still load. TearDown removes the TDMIVESKSCE registration the example makes and frees the
 * module, so no test sees another's package.
 */
#include "support/modulecompany.h"

#include "core/modulo.h"
#include "core/personalizzazioni.h"
#include "host/classregistry.h"

#include <QDir>
#include <QFile>

using namespace arv;

namespace {

/// The dispatcher's program with no windows: the package must answer before any is asked for.
class NoWindows : public WindowHost {
public:
    QStringList log;

    bool hasWindow(const QString& c) const override {
        Q_UNUSED(c);
        return false;
    }
    bool isOpen(const QString& v) const override {
        Q_UNUSED(v);
        return false;
    }
    bool CreaFinestraProt(const ChoiceRow& row, const QString& caption) override {
        Q_UNUSED(caption);
        log << row.windowClass;
        return false;
    }
    bool followUp(const QString& v, const FollowUpCall& call) override {
        Q_UNUSED(call);
        log << v;
        return false;
    }
    void closeWindow(const QString& v) override { log << v; }
    void runMenu(const QString& m, const QString& c) override { log << m + c; }
    bool openPopup(const QString& n) override {
        log << n;
        return false;
    }
    void addToolbarButton(const QString& caption, const QString& popup) override {
        log << caption + popup;
    }
};

// Owner read, write and execute, group and others read and execute only; adding WriteGroup is what
// gets a file refused.
const QFile::Permissions kRwxrXrX = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther;

class PersonalizzazioniTest : public arv::test::ModuleCompanyTest {
protected:
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        // When the base class skips this backend, no folder is created.
        if (IsSkipped())
            return;
        liberaModulo();
        m_folder = m_company->folder() + QStringLiteral("/personalizzazioni");
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }
    void TearDown() override {
        ClassRegistry::instance().unregister(ClassRegistry::Space::DataModule,
                                             QStringLiteral("TDMIVESKSCE"));
        liberaModulo();
        ModuleCompanyTest::TearDown();
    }
    /// Copies the built example into the package folder under `name` with `permissions` (set
    /// explicitly: the build's umask must not decide what the test sees).
    void copiaEsempio(const QString& name, QFile::Permissions permissions) {
        const QString target = m_folder + QLatin1Char('/') + name;
        // ARV_EXAMPLE_PACKAGE is the path of the built example library, given to the test at build
        // time.
        ASSERT_TRUE(QFile::copy(QStringLiteral(ARV_EXAMPLE_PACKAGE), target));
        ASSERT_TRUE(QFile::setPermissions(target, permissions));
    }
    bool registrato() const {
        return ClassRegistry::instance().isRegistered(ClassRegistry::Space::DataModule,
                                                      QStringLiteral("TDMIVESKSCE"));
    }

    QString m_folder;
    NoWindows m_windows;
};

TEST_P(PersonalizzazioniTest, TheExamplePackageTakesItsChoiceOver) {
    copiaEsempio(QStringLiteral("esempio.so"), kRwxrXrX);
    // A folder that does not exist is passed alongside the real one and costs no warning; the
    // result lists only the names of the files loaded.
    EXPECT_EQ(caricaPersonalizzazioni({m_company->folder() + QStringLiteral("/mancante"), m_folder}),
              QStringList{QStringLiteral("esempio.so")});
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join(QLatin1Char('\n')).toStdString();

    // The package answers VESKESEMPIO with an information message and asks NoWindows for nothing.
    EXPECT_TRUE(EseguiScelta(m_windows, QStringLiteral("VESKESEMPIO")));
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_EQ(m_prompter.shown()[0].request.text, QStringLiteral("Personalizzazione di esempio attiva"));
    EXPECT_EQ(m_prompter.shown()[0].request.type, MsgType::Information);
    EXPECT_TRUE(m_windows.log.isEmpty());

    // Other choices still reach the module's own table.
    m_prompter.clear();
    // VESK0002F is not taken over, so it reaches the module's table, and because NoWindows has no
    // windows it shows the not-yet-available message.
    EXPECT_TRUE(EseguiScelta(m_windows, QStringLiteral("VESK0002F")));
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Funzione non ancora disponibile")});
}

TEST_P(PersonalizzazioniTest, UnsafeOrBrokenFilesAreRefusedAndTheOthersStillLoad) {
    const struct {
        const char* name;
        const char* reason;
    } refused[] = {
        {"aperto.so", "scrivibile dal gruppo o da altri utenti"},
        {"finto.so", "impossibile caricare la libreria"},
    };
    // Group-writable, so it is refused before loading even though it is a real library.
    copiaEsempio(QStringLiteral("aperto.so"), kRwxrXrX | QFile::WriteGroup);
    {
        QFile fake(m_folder + QStringLiteral("/finto.so"));
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        fake.write("non sono una libreria\n");
    }
    copiaEsempio(QStringLiteral("zeta.so"), kRwxrXrX);

    // Only zeta.so loads. Each refused file gives one warning that names its full path and reason,
    // in the same order as the refused table.
    EXPECT_EQ(caricaPersonalizzazioni({m_folder}), QStringList{QStringLiteral("zeta.so")});
    const QStringList texts = m_prompter.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(refused[i].name);
        EXPECT_EQ(m_prompter.shown()[i].request.type, MsgType::Warning);
        EXPECT_TRUE(texts[i].startsWith(QStringLiteral("Personalizzazione ") + m_folder +
                                        QLatin1Char('/') + QLatin1String(refused[i].name) +
                                        QStringLiteral(" non caricata: ")))
            << texts[i].toStdString();
        EXPECT_TRUE(texts[i].contains(QLatin1String(refused[i].reason))) << texts[i].toStdString();
    }
    // The TDMIVESKSCE registration comes from zeta.so, the one package that loaded.
    EXPECT_TRUE(registrato());
}

} // namespace

ARV_INSTANTIATE_BACKENDS(PersonalizzazioniTest);
