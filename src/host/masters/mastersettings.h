#pragma once

#include "host/configstore.h"

namespace arv {

/// Host options the master services follow, kept in the configuration store under module
/// "HOST" with the defaults of a firm that never changed them.
///
/// Section "CONTABILITA": "IdDivisaConto" the accounting currency ("EUR"); "FlTipiRicavo" 1 when
/// revenue accounts come from revenue types (0); "LivelloAnalitica" 0 no analytic accounting,
/// 1 cost centres required, 2 cost centres optional, 3 cost centres required on every row (0);
/// "FlVociCR" 1 when cost items are managed (0).
/// Section "VENDITE": "FlLettereIntento" 1 when exemption letters are managed (0);
/// "FlRiferimentiNAM" 1 when public-procurement references are managed (0);
/// "FlRifNAMDestinazione" 1 when a reference bound to a destination must match the
/// document's destination (0).
class MasterSettings {
public:
    static constexpr auto kModule = "HOST";

    explicit MasterSettings(const ConfigStore& config) : m_config(config) {}

    QString monetaConto() const;
    bool gestioneTipiRicavo() const;
    int livelloAnalitica() const;
    bool gestioneVociCR() const;
    bool gestioneLettereIntento() const;
    bool gestioneRiferimentiNAM() const;
    bool riferimentiNAMDestinazione() const;

private:
    int readInt(const QString& section, const QString& key, int fallback, int min, int max) const;

    const ConfigStore& m_config;
};

} // namespace arv
