/*
 * Reads the host options of the module kModule from the configuration store. Integer options go
 * through readIntSetting with a fallback and an allowed range. Each flag is true only when the
 * value read is exactly 1.
 */
#include "mastersettings.h"

#include "host/hostsettings.h"

#include "platform/error.h"

namespace arv {

int MasterSettings::readInt(const QString& section, const QString& key, int fallback, int min,
                            int max) const {
    // Every integer option goes through this call, always under the module kModule; the fallback
    // and min..max bounds are passed through as given.
    return readIntSetting(m_config, QString::fromLatin1(kModule), section, key, fallback, min, max);
}

QString MasterSettings::monetaConto() const {
    const QString v = m_config
                          .read(QString::fromLatin1(kModule), QStringLiteral("CONTABILITA"),
                                QStringLiteral("IdDivisaConto"))
                          .trimmed();
    // A missing, empty or whitespace-only value gives "EUR"; any other value is returned trimmed.
    return v.isEmpty() ? QStringLiteral("EUR") : v;
}

bool MasterSettings::gestioneTipiRicavo() const {
    // Flags are read with fallback 0 and range 0..1.
    return readInt(QStringLiteral("CONTABILITA"), QStringLiteral("FlTipiRicavo"), 0, 0, 1) == 1;
}

int MasterSettings::livelloAnalitica() const {
    // The level is read as a value from 0 to 3, with 0 when nothing is set.
    return readInt(QStringLiteral("CONTABILITA"), QStringLiteral("LivelloAnalitica"), 0, 0, 3);
}

bool MasterSettings::gestioneVociCR() const {
    return readInt(QStringLiteral("CONTABILITA"), QStringLiteral("FlVociCR"), 0, 0, 1) == 1;
}

bool MasterSettings::gestioneLettereIntento() const {
    return readInt(QStringLiteral("VENDITE"), QStringLiteral("FlLettereIntento"), 0, 0, 1) == 1;
}

bool MasterSettings::gestioneRiferimentiNAM() const {
    return readInt(QStringLiteral("VENDITE"), QStringLiteral("FlRiferimentiNAM"), 0, 0, 1) == 1;
}

bool MasterSettings::riferimentiNAMDestinazione() const {
    return readInt(QStringLiteral("VENDITE"), QStringLiteral("FlRifNAMDestinazione"), 0, 0, 1) == 1;
}

} // namespace arv
