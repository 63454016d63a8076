#pragma once

#include "esportawordcontratti.h"
#include "host/print/tfdbchildparsstampa.h"

#include <QString>

namespace arv {

struct ReportLayout;

/// "Ristampa Contratti" (VESK0003D): the contract print's parameters; "Esegui" prints the
/// contracts (FlWord 0) with the layout "contratti", or writes their Word documents (1
/// contracts, 2 cancellation letters) and lists them.
class Tfvesk0003d : public TFDBChildParsStampa {
    Q_OBJECT
public:
    Tfvesk0003d();
    /// The outcome of the last Word export.
    const EsitoEsportazioneWord& esitoWord() const { return m_esito; }

    /// `ImpostaLogoDitta`: places the logo and the company name of a layout from
    /// `<cartella>/<IdUtente>/<name>.ini`, else `<cartella>/<name>.ini` (sections "Logo" and
    /// "RagioneSociale", keys "Top" and "Left" in millimetres; the company's memo goes right
    /// under the name at its left). Without either file the layout stays as it is.
    static void ImpostaLogoDitta(ReportLayout& layout, const QString& cartella, int idUtente);

protected:
    void completaParametri() override;
    std::unique_ptr<Report> preparaStampa() override;
    void esegui(RunLog& log) override;

private:
    EsitoEsportazioneWord m_esito;
    bool m_word = false;
    RunLog* m_log = nullptr; ///< the running batch, for the export's progress
};

/// Registers "Ristampa Contratti" under its class name.
void registerContractPrintWindows();

} // namespace arv
