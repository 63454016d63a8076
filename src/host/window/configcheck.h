#pragma once

#include "parscontroller.h"

namespace arv {

/// "Verifica configurazione": reads every value of the configuration store (of one module, or
/// all) and the host's settings, and reports those that cannot be used: a protected value the
/// company's key no longer opens, a number format or discount setting out of its range.
class ConfigCheckController : public TFDBChildPars {
    Q_OBJECT
public:
    ConfigCheckController();

protected:
    void esegui(RunLog& log) override;
};

} // namespace arv
