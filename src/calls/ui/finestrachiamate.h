#pragma once

#include "calls/salvataggiochiamata.h"
#include "host/print/printtarget.h"
#include "host/window/documentcontroller.h"

#include <functional>

namespace arv {

/// "Gestione Chiamate": the call head and its rows.
DocumentDescription chiamateDescription();

class ChiamateStore;
class TFVeskViewDStoricoChiamate;
class Tfvesk0034d;

/// The calls window (VESK0069F; "VESK0069F;<counter>" opens a call). A call is entered from the
/// keyboard: account by code or name for the chosen kind (customer, provisional customer,
/// supplier), means, type and object by code; the object proposes descriptions, place, deadline
/// and the booking of an intervention. The save checks the head in the window's order, asks
/// the technician's calendar about a booked day, and writes call, rows and the booked
/// intervention in one transaction (`SalvataggioDati`). A call with movements is neither edited
/// nor deleted; only administrators delete, and never a call with interventions.
class TFVeskViewGestioneChiamate : public DocumentController {
    Q_OBJECT
public:
    TFVeskViewGestioneChiamate();
    ~TFVeskViewGestioneChiamate() override;

    /// Refuses the opening when the host has no descriptive row type.
    void load() override;
    bool followUp(const QString& operation, const QVariantList& arguments) override;
    bool isReadOnly(const QString& field) const override;
    bool isActionEnabled(const QString& name) const override;
    void appendRow() override;

    /// The checks before saving, in the window's order; they may fill the group, the planned
    /// date, the technician. Throws UserError (or SilentAbort after the calendar's answer).
    void ControlliPrimaDelSalvataggio();
    /// What the last save did (number moved, intervention written).
    const EsitoSalvataggioChiamata& ultimoEsito() const;
    /// The operator's technician and whether he is an administrator.
    const QString& tecnicoOperatore() const { return m_tecnicoOperatore; }
    bool amministratore() const { return m_amministratore; }

    /// Where an intervention opens after the save when the user asked for it ("VESK0016F;k");
    /// empty (tests, vesk): nothing opens.
    static std::function<bool(int kInterventiT)>& apriIntervento();
    /// Prints the call shown, as stored, to the preview, a printer or a PDF.
    void stampaChiamataMostrata(PrintOutput output);

    /// The pages the window shows beside the call's head: the account's calls ("Stor.Chiamate",
    /// its period and the chosen call's movements) and the account's installations. They follow
    /// the call shown.
    TFVeskViewDStoricoChiamate& storicoIncorporato();
    Tfvesk0034d& impiantiIncorporati();
    /// Opens the call of row `riga` of the embedded history (after the unsaved-changes
    /// question); false when refused.
    bool apriDaStorico(int riga);

protected:
    void doNew() override;
    void doEdit() override;
    void doSave() override;
    void doDelete() override;
    void beforeValueChange(const FieldDef& field) override;
    void onValueChanged(const FieldDef& field) override;
    void onRowValueChanged(const FieldDef& field) override;
    void computeTotals() override;

private:
    explicit TFVeskViewGestioneChiamate(ChiamateStore* store);
    void regolaConto();
    void regolaOggetto();
    void regolaPrenotazione();
    void regolaDataPrevista();
    void regolaContratto();
    void impostaRicercaConto();
    void controllaContrattoImpianto() const;
    void controllaData(bool interattivo);
    void startEditingHere();
    void collegaImpianto();
    void collegaContratto();
    void righeDaContratto();
    void righeDaImpianto();
    bool nuova() const { return editState() == EditState::Insert; }

    void aggiornaPannelli();

    ChiamateStore* m_store = nullptr;
    std::unique_ptr<TFVeskViewDStoricoChiamate> m_storico;
    std::unique_ptr<Tfvesk0034d> m_impianti;
    QString m_filtroImpianti;
    QString m_tecnicoOperatore;
    bool m_amministratore = false;
    QVariant m_valorePrecedente;
};

void registerCallDocumentWindows();

} // namespace arv
