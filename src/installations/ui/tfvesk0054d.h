#pragma once

#include "host/window/parscontroller.h"
#include "installations/generazioneimpianti.h"

namespace arv {

/// "Generazione Automatica Impianti" (VESK0054D): date mode and date, document reason and date
/// range; "Avanti" lists the document rows to tie to installations, "Esegui" asks and generates
/// the selected ones in one transaction. Only with FlImpianti = 2.
class TFvesk0054d : public TFDBChildParsPage {
    Q_OBJECT
public:
    TFvesk0054d();
    ParametriGenerazioneImpianti parametri() const;

protected:
    void validateParameters() override;
    QList<QVariantMap> loadSelection() override;
    void esegui(RunLog& log) override;
};

} // namespace arv
