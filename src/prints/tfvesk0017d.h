#pragma once

#include "condizioniinterventi.h"
#include "host/print/printtarget.h"
#include "host/print/tfdbchildparsstampa.h"

#include <memory>

namespace arv {

class Host;
class Report;

/// "Stampa Interventi" (VESK0017D): the work reports of the interventions the parameters
/// select, in one of the layouts "vesk0017S" (standard), "vesk0017S_S" (summary),
/// "vesk0017S_SI" and "vesk0017S_TE" (variants), each looked up in the company's
/// `modelli/stampe` first. A new parameter record proposes the working year and the
/// configuration's `FlTipoStampaInt`.
class TFvesk0017D : public TFDBChildParsStampa {
    Q_OBJECT
public:
    TFvesk0017D();

protected:
    std::unique_ptr<Report> preparaStampa() override;
};

/// The intervention print of the parameters, ready to send; null after "Nessun documento da
/// stampare" (error) when nothing is selected. Reads the module's configuration
/// (`VESK_CfgModulo`: `FlTecnici`, `FlOrdStaInt`) and the company block.
std::unique_ptr<Report> reportInterventi(Host& host, const ParametriStampaInterventi& p);

/// Prints exactly one intervention by its key, whatever its invoicing and completion state,
/// with the configuration's layout variant, to the preview, a printer or a PDF file, without
/// dialogs: the intervention window's print and the intervention mailing's PDF. False, after
/// "Nessun documento da stampare", when the intervention does not exist. Throws UserError when
/// the destination refuses ("Impossibile scrivere il file PDF ...").
/// `flTipoStampaInt` chooses the layout variant (1 detailed, 2 without amounts, 3 times and
/// technicians); -1 takes the configuration's.
bool stampaIntervento(Host& host, int kInterventiT, const PrintTarget& target,
                      int flTipoStampaInt = -1);

/// Registers "Stampa Interventi" under its class name and the print of one intervention under
/// the intervention window's code (`vesk print VESK0016F --key N --pdf FILE`).
void registerInterventionPrintWindows();

} // namespace arv
