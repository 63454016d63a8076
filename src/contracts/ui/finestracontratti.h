#pragma once

#include "contrattistore.h"
#include "contracts/dmcontratti.h"
#include "host/window/dialogcontroller.h"
#include "host/window/documentcontroller.h"

#include <functional>

namespace arv {

/// "Gestione Contratti": the head and its rows.
DocumentDescription contrattiDescription(const ParametriImporti& p);

/// The head fields a free destination is typed in, in the order of its lines.
QStringList campiDestinazioneLibera();

/// The lines of a free destination (`FlTipoDest` 2) in `DatiDestinazione`: "RagioneSociale=",
/// "DatiAggiuntivi=", "Indirizzo=", "IdCAP=", "Localita=", "IdProvincia=", each value ended by
/// CR LF.
QString VESK_DatiDestinazione(const QString& ragioneSociale, const QString& datiAggiuntivi,
                              const QString& indirizzo, const QString& cap,
                              const QString& localita, const QString& provincia);

/// The contract window (VESK0002F). The head is checked field by field, the rows with
/// ControllaRighe when they are posted and ControlliTesta before the save; new rows take a
/// provisional key below 0 (never a stored row's) and `NumOrdine` above every stored row's.
/// "VESK0002F;<key>" opens the contract by its counter; "Apri" takes the contract's number (the
/// most recent contract with it comes first in the list).
class TFVeskViewContratti : public DocumentController {
    Q_OBJECT
public:
    /// The schedule of a row ("Schema"): the window and the row index; filled by the schedule
    /// dialog. Empty: "Funzione non ancora disponibile".
    using ApriSchemaRiga = std::function<void(TFVeskViewContratti&, int)>;
    static ApriSchemaRiga& apriSchemaRiga();

    /// The dialog of a customer's installations ("Impianti Cliente"), made by the installations'
    /// windows; empty: "Funzione non ancora disponibile".
    using DialogoImpiantiCliente = std::function<std::unique_ptr<TfdlgBase>(const QString& idConto)>;
    static DialogoImpiantiCliente& dialogoImpiantiCliente();

    /// How the split's dialog is shown: modal in the desktop; empty (vesk, tests): confirmed as
    /// the split proposes it.
    using MostraDialogo = std::function<void(TfdlgBase&)>;
    static MostraDialogo& mostraDialogo();
    /// Shows a dialog of the window through mostraDialogo(); without one, confirms it as it is.
    static void mostraOConferma(TfdlgBase& dialogo);

    /// How "Modifica Righe Frazionate" is shown when a changed instalment is left; empty
    /// (vesk, scripts): the other instalments stay as they are.
    using MostraAggiornamentoRate = std::function<void(class TFpersViewDContrattiFrazioneUpdate&)>;
    static MostraAggiornamentoRate& mostraAggiornamentoRate();

    TFVeskViewContratti();

    /// "InitForm" with a number opens the contract of that counter.
    bool followUp(const QString& operation, const QVariantList& arguments) override;
    void appendRow() override;
    void setRowValue(const QString& field, const QVariant& value) override;
    void deleteRow() override;
    bool isActionEnabled(const QString& name) const override;
    /// Leaving a changed instalment offers to copy its fields onto its siblings.
    bool selectRow(int row) override;

    SessioneContratto& sessione() { return m_store->sessione(); }
    const ContrattiT testa() const;
    /// The schedules being edited changed for this row: the save writes them.
    void schemaModificato(int riga);
    /// "Tot.Val.Att.": the sum of `ControValoreNNFat` of the rows shown.
    Decimal totaleAttivo() const { return m_totale; }

    /// ControllaRighe on row `riga`; throws UserError with the message.
    void ControllaRighe(int riga);
    /// ControlliTesta; throws UserError, or SilentAbort when the user said No.
    void ControlliTesta();
    /// Splits the current row into equal instalments ("Fraziona") or a distribution
    /// ("Ripartizione", contracts in months only); a row already split is refused.
    void fraziona(TNVESK_TipoFrazionamento tipo);
    /// Duplicates the current row; an instalment's copy is no longer part of its split.
    void duplicaRiga();
    /// "Forza Rif. Documento" on the current row: `Numero` 0 clears the reference, any other
    /// number marks it typed by hand (`KTestaDoc` -1).
    void forzaRiferimento(int numero, const QDate& data);
    /// The head notes ("Note Contratto", "Motivazione annullamento") in their dialog.
    void noteTesta();
    /// The current row's notes ("Note riga", "Note aggiuntive fatture") in their dialog.
    void noteRiga();
    /// "Contratto" (1) and "Disdetta Word" (2): the contract print's Word export of this stored
    /// contract; a cancellation letter written records `DataInvioDisdetta`.
    void documentoWord(int flWord);

protected:
    void computeTotals() override;
    void onRowValueChanged(const FieldDef& field) override;
    void onValueChanged(const FieldDef& field) override;
    void beforeValueChange(const FieldDef& field) override;
    void doNew() override;
    void doSave() override;

private:
    /// Builds a dialog over this window (`prepara` fills it) and shows it.
    template <class D, class F = void (*)(D&)>
    void mostra(TFVeskViewContratti& w, F prepara = [](D&) {}) {
        D dialogo(w);
        prepara(dialogo);
        mostraOConferma(dialogo);
    }
    ContrattiR rigaCorrente() const;
    /// Notes, "Valori", the allowances, the renewals and the rows in order.
    void installaAzioniConsultazione();
    /// Shows a dialog through `mostraDialogo`, or confirms it as it is.
    static void mostra(TfdlgBase& dialogo);
    /// The instalment changed since it was last left: offers its fields to its siblings.
    void propagaRata();
    void scriviRiga(int riga, const ContrattiR& r);
    void assegnaPrezzo(ContrattiR& r);
    /// The revenue account of an article row: proposed when empty, then it must exist and pass
    /// the analytic check.
    void controllaContoRicavo(ContrattiR& r);
    void leggiTipo();
    /// The provisional key of the next new row: below every key of the copy and below 0.
    int chiaveProvvisoria() const;
    /// (ceil(highest / 1024) + 1) x 1024 over the stored and the edited rows.
    int prossimoNumOrdine() const;

    explicit TFVeskViewContratti(ContrattiStore* store);

    ContrattiStore* m_store = nullptr;
    Decimal m_totale;
    QVariant m_valorePrecedente;
    int m_rataToccata = 0; ///< key of the instalment changed and not yet left
};

/// Registers the contract windows under the class names of the module's choice table.
void registerContractWindows();

} // namespace arv
