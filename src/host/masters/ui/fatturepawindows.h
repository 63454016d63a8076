#pragma once

#include "host/window/parscontroller.h"

namespace arv {

/// The window codes of the electronic invoices: the export of a period and the list of the
/// files written.
inline QString fatturePACode() {
    return QStringLiteral("HOSTFATTUREPA");
}
inline QString fatturePAFileCode() {
    return QStringLiteral("HOSTFATTUREPAFILE");
}

/// "Esportazione fatture elettroniche": every invoice and credit note dated in the period (of
/// one series, when given) not yet exported, or all of them again with "Riesporta", each to its
/// file. "Risultati" lists the files, "Errori" the refusals (the other invoices go on); a file
/// name already in the folder stops the run. Headless: `vesk run HOSTFATTUREPA --set
/// DataDa=... --set DataA=...`, exit code 1 when any invoice was refused.
class EsportazioneFatturePAController : public TFDBChildPars {
    Q_OBJECT
public:
    EsportazioneFatturePAController();

protected:
    void validateParameters() override;
    void esegui(RunLog& log) override;
};

/// Registers the export window and the list of exported files under "Vendite host".
void registerFatturePAWindows();

} // namespace arv
