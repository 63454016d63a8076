#pragma once

#include "host/print/printtarget.h"
#include "host/window/documentcontroller.h"
#include "interventions/interventirecords.h"

#include <functional>
#include <memory>

namespace arv {

class TFVeskDMGestioneInterventi;
class Masters;
struct DatiSalvataggioIntervento;
struct InterventoPreparato;

/// What the intervention window shows and how it computes, read once when it opens: number
/// formats, discounts in use, the user's price preference, the host's revenue-type, cost-centre,
/// administrative-destination, project and declaration settings, the module's configuration.
struct ImpostazioniFinestraInterventi {
    int decimaliValore = 2;      ///< amounts (document currency)
    int decimaliPrezzo = 4;
    int decimaliQuantita = 3;
    int decimaliPercentuali = 2;
    int decimaliCambio = 6;
    int scontiRiga = 3;
    int scontiTesta = 2;
    int segnoSconti = -1;
    bool prezziVisibili = true;     ///< HOST/DOCUMENTI/FlPrezzoDocum "S"
    bool tipiRicavo = false;        ///< revenue types instead of revenue accounts
    bool centriCosto = false;       ///< cost-centre fields
    bool destinazioneAmm = true;    ///< HOST/DOCUMENTI/FlDestinazioneAmm
    bool progettoInTesta = false;   ///< HOST/PROGETTI/GesProgettoTesta: the head's project
    bool lettereIntento = false;    ///< declarations of intent managed
    bool mail = false;              ///< a mail server is configured

    static ImpostazioniFinestraInterventi daHost();
};

/// "Gestione Interventi": the work report head and its rows.
DocumentDescription interventiDescription(const ImpostazioniFinestraInterventi& s);
/// The suffixes of the address blocks: customer, billing customer ("FF"), destination ("DD"),
/// administrative destination ("DA"); and the display fields of each block.
QStringList suffissiAnagrafica();
QStringList campiAnagrafica();
/// The head fields a free destination is typed in, in the order of its lines.
QStringList campiDestinazioneLiberaIntervento();
/// The summary's fields the "Dati Fatturazione" page shows (each as "_" + name).
QStringList campiTotaliIntervento();

/// The display fields of a head: the address blocks of customer, billing customer, destination
/// and administrative destination, the bank agency, the contract and the installation.
QVariantMap anagraficheIntervento(Masters& masters, Db& db, const InterventiT& t);

/// The intervention window (VESK0016F; "VESK0016F;<key>" opens one intervention). A clerk
/// types a technician's work report: customer, call, contract and installation by code, the
/// type that brings its rows, times and durations, the rows with their article data, bundle
/// checks and amounts; the totals follow every change. Edit and delete reserve the record.
/// The save is the intervention save service's; it is reached through `salva()`.
class TFVeskViewGestioneInterventi : public DocumentController {
    Q_OBJECT
public:
    TFVeskViewGestioneInterventi();
    ~TFVeskViewGestioneInterventi() override;

    void load() override;
    bool followUp(const QString& operation, const QVariantList& arguments) override;
    bool isReadOnly(const QString& field) const override;
    bool isRowReadOnly(const QString& field) const override;
    bool isActionEnabled(const QString& name) const override;
    bool selectRow(int row) override;
    void appendRow() override;
    void deleteRow() override;
    void setRowValue(const QString& field, const QVariant& value) override;

    const ImpostazioniFinestraInterventi& impostazioni() const { return m_imp; }
    /// The head as a record, and row `i` of the working copy.
    InterventiT testa() const;
    InterventiR riga(int i) const;
    /// The operator's technician the list is limited to (empty: every intervention).
    const QString& tecnicoFiltro() const { return m_tecnicoFiltro; }
    /// The highest order number given so far (stored rows and new ones).
    int maxNumOrdine() const { return m_maxNumOrdine; }

    /// The row check run when a row is posted (flag 0) or added from a type (flag 1); throws
    /// UserError "Controllo righe : " + the reason.
    void ControllaRighe(int riga, int flag);
    /// The row amounts into the display fields (`_ImportoLordo`…) and, unless only displayed,
    /// into the stored ones.
    void CalcolaImportiRigo(int riga, bool soloVisualizzazione);
    /// Appends the rows of an intervention type (`IdTipoIntervento`).
    void accodaRigheTipo(const QString& idTipoIntervento);
    /// Refreshes every row with a category ("Aggiorna dati righe interventi tipo
    /// durata/trasferta" without its question).
    void AggiornaDatiTipoIntervento();
    /// The summary of the working rows not deleted and not excluded from invoicing.
    QHash<QString, QVariant> riepilogo() const { return m_riepilogo; }

    /// How the window's questions with several choices are asked: "Aggiunta righe intervento"
    /// (0 append, 1 replace, 2 nothing, 3 refresh the type data), "Tipo Stampa Intervento".
    /// Empty (vesk, tests): asked through KMessage as a numbered input.
    using SceltaMultipla = std::function<int(const QString& titolo, const QStringList& scelte)>;
    static SceltaMultipla& sceltaMultipla();
    /// Opens another window of the program by choice code ("VESK0069F;12", the customer's
    /// contacts); empty: nothing opens.
    static std::function<bool(const QString&)>& apriScelta();
    /// The working state as the save takes it (0 insert, 1 edit, 2 delete).
    DatiSalvataggioIntervento datiSalvataggio(int tipoOperazione) const;

    /// Prints the stored intervention shown, after "Tipo Stampa Intervento" when configured.
    void stampaInterventoMostrato(PrintOutput output);

protected:
    void doNew() override;
    void doEdit() override;
    void doSave() override;
    void doDelete() override;
    void doCancel() override;
    /// "Conferma abbandono modifiche?" when something was typed.
    bool confirmCancel() override;
    void beforeValueChange(const FieldDef& field) override;
    void onValueChanged(const FieldDef& field) override;
    void onRowValueChanged(const FieldDef& field) override;
    void computeTotals() override;
    QString deleteQuestionText() const override;

private:
    explicit TFVeskViewGestioneInterventi(const ImpostazioniFinestraInterventi& imp);
    void installaAzioni();
    /// InizializzaDati: the working rows of the intervention shown, with the window's fields.
    void InizializzaDati();
    void scriviTesta(const InterventiT& t);
    void scriviRiga(int i, const InterventiR& r);
    void aggiornaAnagrafiche();
    void rinumeraNuovo();
    void ControllaEsenzione(int modo);
    void selezionaLettera(bool interattivo);
    void aggiornaEsenzioneRighe();
    void regolaTipoIntervento(bool daContratto);
    void regolaOrari(const QString& campo);
    void regolaDurate();
    void regolaDivisa();
    void regolaPagamento();
    void regolaCliente();
    void regolaDestinazione();
    void regolaChiamata();
    void aggiornaTecnicoRighe();
    void segnaRigheModificate();
    void leggiDatiProdotto(int i, bool assegnaPrezzo);
    void completaRigaValorizzata(InterventiR& r);
    bool quantitaDaOrari(const InterventiR& r, int flag) const;
    void controllaMonte(int i);
    void controllaMonteValore(int i);
    void assegnaPrezzo(InterventiR& r);
    void aggiornaGiacenza(int i);
    void ricalcolaDurata();
    void startEditingHere();
    void collegaContratto(int kContrattiT);
    void collegaImpianto(int kImpiantiT);
    void righeDaContratto();
    void rigaDaContratto(int kContrattiR);
    void righeDaImpianto();
    void rigaDaImpianto(const QVariantMap& rigaImpianto);
    void modificaNota(const QString& caption, const QString& campo, bool riga);
    void cercaDescrizione();
    void applicaVoceRecupero(const QVariantMap& voce);
    void ordinamentoRighe();
    bool nuovo() const { return editState() == EditState::Insert; }
    /// "Salva": the save, then the follow-up intervention or a new insert when due.
    void salva();
    /// Starts an insert filled with a prepared intervention (the follow-up of a bundle's excess).
    void avviaInterventoPreparato(const InterventoPreparato& p);
    /// Numbered choice through sceltaMultipla().
    int scegli(const QString& titolo, const QStringList& scelte);
    /// "Aggiunta righe intervento": 0 append, 1 replace, 2 nothing, 3 refresh the type data.
    int scegliAggiuntaRighe();
    /// Posts the row being typed (its check) and drops a new row left untouched.
    void postaRiga();

    ImpostazioniFinestraInterventi m_imp;
    std::unique_ptr<TFVeskDMGestioneInterventi> m_servizio;
    std::unique_ptr<Masters> m_masters;
    QString m_tecnicoFiltro;
    QVariant m_valorePrecedente;
    QHash<QString, QVariant> m_riepilogo;
    int m_contaRighe = 0;
    int m_maxNumOrdine = 0;
    int m_maxNumRiga = 0;
    QString m_idCommessaOld;
    QString m_idProgettoOld;
    QString m_esenzione;
    QString m_tipoIntervento;
    int m_kContratto = 0;
    int m_decimaliValore = 2;
    int m_decimaliPrezzo = 4;
    bool m_assegnataLettera = false;
    bool m_varTesta = false;
    bool m_inRicalcolo = false;
    int m_rigaToccata = -1; ///< the row changed since it was entered, checked when left
    /// What the last save left to do once the window is back to browsing.
    std::shared_ptr<InterventoPreparato> m_seguito;
    bool m_nuovoInserimento = false;
};

void registerInterventionWindow();

} // namespace arv
