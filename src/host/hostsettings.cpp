/*
 * Reads the host's whole-number settings from the configuration store under module HOST, each with
 * a default and an allowed range, and turns a stored value outside that range into a UserError
 * naming the setting.
 */
#include "hostsettings.h"

#include "platform/error.h"

#include <array>

namespace arv {

int readIntSetting(const ConfigStore& config, const QString& module, const QString& section,
                   const QString& key, int fallback, int min, int max) {
    // Blank or whitespace-only text counts as absent and returns fallback without checking it
    // against min and max; " 12 " is read as 12.
    const QString text = config.read(module, section, key).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < min || v > max) {
        throw UserError(QStringLiteral("Impostazione %1/%2/%3 non valida: '%4' (ammessi i valori "
                                       "da %5 a %6)")
                            .arg(module, section, key, text)
                            .arg(min)
                            .arg(max));
    }
    return v;
}

int HostSettings::readInt(const QString& section, const QString& key, int fallback, int min,
                          int max) const {
    // The module is always kModule, so callers name only the section and the key.
    return readIntSetting(m_config, QString::fromLatin1(kModule), section, key, fallback, min, max);
}

int HostSettings::decimals(int format) const {
    // Indexed by the format number itself, so entry 0 is never read; format 5 takes defaults[5],
    // which is 4 decimals.
    static constexpr std::array<int, 10> defaults{2, 0, 2, 3, 2, 4, 6, 2, 2, 2};
    if (format < 1 || format > 9)
        throw Error(QStringLiteral("Formato numerico inesistente: %1").arg(format));
    return readInt(QStringLiteral("FORMATI"), QStringLiteral("Decimali%1").arg(format),
                   defaults[static_cast<size_t>(format)], 0, 9);
}

int HostSettings::defaultWarehouse() const {
    return readInt(QStringLiteral("MAGAZZINO"), QStringLiteral("IdMagazzino"), 1, 0, 999999);
}

bool HostSettings::confirmSaves() const {
    return readInt(QStringLiteral("DOCUMENTI"), QStringLiteral("FlConfermaRegistrazione"), 0, 0,
                   1) == 1;
}

int HostSettings::rowDiscounts() const {
    return readInt(QStringLiteral("SCONTI"), QStringLiteral("ScontiRiga"), 3, 0, 5);
}

int HostSettings::headDiscounts() const {
    return readInt(QStringLiteral("SCONTI"), QStringLiteral("ScontiTestata"), 2, 0, 5);
}

int HostSettings::discountSign() const {
    // The range -1..1 lets 0 pass readInt, so 0 is rejected here and only 1 and -1 come back.
    const int v = readInt(QStringLiteral("SCONTI"), QStringLiteral("Segno"), -1, -1, 1);
    if (v == 0)
        throw UserError(QStringLiteral("Impostazione HOST/SCONTI/Segno non valida: '0' (ammessi 1 "
                                       "o -1)"));
    return v;
}

} // namespace arv
