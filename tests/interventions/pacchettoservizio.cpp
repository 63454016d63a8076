// A test customisation package: every technician's rows take stock from warehouse 99.

#include "core/personalizzazioni.h"
#include "host/classregistry.h"
#include "interventions/gestioneinterventi.h"

namespace {

class MagazzinoUnico : public arv::TFVeskDMGestioneInterventi {
public:
    int VESK_AssegnaMagazzinoTecnico(const QString&) override { return 99; }
};

} // namespace

ARV_PERSONALIZZAZIONE {
    arv::XRegisterDMClass<arv::TFVeskDMGestioneInterventi, MagazzinoUnico>(
        QStringLiteral("TFVeskDMGestioneInterventi"));
}
