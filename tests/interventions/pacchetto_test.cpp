/*
 * Checks that a customisation package loaded at run time replaces one operation of the
 * intervention service. Technician T1's row first gets warehouse 7. The built test package is then
 * copied into the company's personalizzazioni folder, made executable and loaded. After that, a
 * newly created service gives warehouse 99, while the rest of the row fill, such as the customer
 * code C1, is unchanged. TearDown unregisters the replacement class before the base teardown, so
 * later tests create the standard service.
 */
#include "gestioneinterventitest.h"

#include "core/personalizzazioni.h"
#include "host/classregistry.h"

#include <QDir>
#include <QFile>

using namespace arv;
using namespace arv::test;

namespace {

class PacchettoTest : public GestioneInterventiTest {
protected:
    void TearDown() override {
        ClassRegistry::instance().unregister(ClassRegistry::Space::DataModule,
                                             QStringLiteral("TFVeskDMGestioneInterventi"));
        GestioneInterventiTest::TearDown();
    }
};

TEST_P(PacchettoTest, APackageReplacesOneOperationOfTheService) {
    InterventiT t = testa();
    t.IdTecnico = QStringLiteral("T1");
    InterventiR prima;
    ASSERT_TRUE(creaGestioneInterventi()->GenerazioneInterventoR(t, prima));
    EXPECT_EQ(prima.IdMagazzino, 7);

    const QString cartella = m_company->folder() + QStringLiteral("/personalizzazioni");
    ASSERT_TRUE(QDir().mkpath(cartella));
    const QString file = cartella + QStringLiteral("/magazzino.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ARV_TEST_PACKAGE), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther |
                                                QFile::ExeOther));
    // On failure, the prompter's texts are streamed so the reason the package was not loaded shows
    // in the test output.
    ASSERT_EQ(caricaPersonalizzazioni({cartella}), QStringList{QStringLiteral("magazzino.so")})
        << m_prompter.texts().join(QLatin1Char('\n')).toStdString();

    // Every creator asks the registry: the replaced operation serves the whole row fill.
    InterventiR dopo;
    ASSERT_TRUE(creaGestioneInterventi()->GenerazioneInterventoR(t, dopo));
    EXPECT_EQ(dopo.IdMagazzino, 99);
    EXPECT_EQ(dopo.IdConto, QStringLiteral("C1"));
}

ARV_INSTANTIATE_BACKENDS(PacchettoTest);

} // namespace
