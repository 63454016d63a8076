// A customisation package: takes the menu choice "VESKESEMPIO" over and leaves every other
// choice to the module.

#include "core/modulo.h"
#include "core/personalizzazioni.h"
#include "host/classregistry.h"
#include "host/kmessage.h"

namespace {

class SceltaEsempio : public arv::TDMIVESKSCE {
public:
    bool VESK_EseguiScelta(arv::WindowHost& form, const QString& choice) override {
        if (choice != QLatin1String("VESKESEMPIO"))
            return arv::TDMIVESKSCE::VESK_EseguiScelta(form, choice);
        arv::KMessage(QStringLiteral("Personalizzazione di esempio attiva"),
                      arv::MsgType::Information);
        return true;
    }
};

} // namespace

ARV_PERSONALIZZAZIONE {
    arv::XRegisterDMClass<arv::TDMIVESKSCE, SceltaEsempio>(QStringLiteral("TDMIVESKSCE"));
}
