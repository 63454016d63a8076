#include "contrattiservice.h"

#include "core/configurazione.h"
#include "host/host.h"
#include "tabellecontrattirepository.h"

namespace arv {

ContrattiService ContrattiService::corrente() {
    return ContrattiService(Host::current().db(), VESK_CfgModulo.DsRigaIstat);
}

Decimal ContrattiService::VESK_PercentualeIstat(const QString& idTbRicPrezzo, const QDate& data) {
    const auto valore = TabelleContrattiRepository(m_db).valoreIndiceAl(idTbRicPrezzo, data);
    return valore ? valore->ValoreIndice : Decimal();
}

QString ContrattiService::VESK_DescrizioneIstat(const QString& idTbRicPrezzo, const QDate& data) {
    const auto valore = TabelleContrattiRepository(m_db).valoreIndiceAl(idTbRicPrezzo, data);
    if (valore && !valore->Descrizione.trimmed().isEmpty())
        return valore->Descrizione;
    const Decimal percentuale = valore ? valore->ValoreIndice : Decimal();
    return m_dsRigaIstat + QLatin1Char(' ') +
           percentuale.toString().replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char('%');
}

} // namespace arv
