#pragma once

// What the invoicing windows (contracts and interventions) offer after a run: the run's
// invoices ("&Fatture"), the panes saved ("&Risultato") and the mail server for "e&Mail/Fax".

#include "host/print/inviofatture.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace arv {

class RunLog;

/// Shows a run's invoices (KFattCliT): the host's invoice list limited to them when the program
/// installed one (TfVeskViewContrattiFatturazione::apriFatture) and the run was definitive, else
/// one line per invoice in a message.
void mostraFattureRun(const QList<int>& fatture, bool provvisoria);

/// Saves the panes of `log` as "Risultato" and "Errori" (.html, and .pdf where the program can
/// draw) in `cartella`; returns the files written. Throws UserError for a file not written.
QStringList salvaRisultatoRun(const RunLog& log, const QString& cartella);

/// "Assegna C/C": asks the transfers' bank account of the run. An empty answer, confirmed,
/// clears `conto`; a code that is not a bank account of the chart is refused.
void assegnaContoBonificiRun(QString& conto);

/// The mail server and sender of the module's settings; refused when no server is set.
InvioFattureEmail invioDaConfigurazione();

} // namespace arv
