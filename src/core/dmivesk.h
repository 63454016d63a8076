#pragma once

#include "host/host.h"
#include "host/masters/pricing.h"

#include <QDate>
#include <QList>
#include <QVariantMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace arv {

/// A user's preferences (table PAST_PreferenzeUtenti).
struct PreferenzeUtente {
    int IdUtente = 0;
    int FlLetturaContratti = 0;
};

/// What field hiding needs of a window: its fields and pages by name.
class CampiFinestra {
public:
    virtual ~CampiFinestra() = default;
    /// Hides the edit, combo or check box bound to this field of the main dataset (the name in
    /// upper case; fields compare without case).
    virtual void nascondiCampo(const QString& campoMaiuscolo) = 0;
    virtual void nascondiPagina(const QString& nome) = 0;
    /// Hides the label of that exact name ("lbl" + the line as written).
    virtual void nascondiEtichetta(const QString& nome) = 0;
};

/// A sales document the intervention heads are marked with.
struct DocumentoVendita {
    int FlTipoDocumento = 0; ///< 0 delivery note, 1 invoice, 4 offer
    int KTestaDoc = 0;       ///< KBolleCliT, KFattCliT or KOfferteCliT of the document
    int Numero = 0;
    int Serie = 0;
    QDate DataDocumento;
};

/// The module's service object: lookups and the rule operations that windows share. A
/// customisation package registers a subclass under "TDMIVESK" to change any of them.
class TDMIVESK {
public:
    virtual ~TDMIVESK() = default;

    /// The preferences row of a user, if any.
    virtual std::optional<PreferenzeUtente> lkPreferenzeUtenti(int idUtente);

    /// The field-hiding file for the current company and user: the first that exists of
    /// modelli/VESK/<company>_<user>.cfg, <company>.cfg, VESK_<user>.cfg, VESK.cfg.
    virtual QString fileAbilitazioneCampi() const;
    /// Hides the fields, pages and labels listed in the file's section [SECTION].
    virtual void VESK_AbilitazioneCampi(const QString& sezione, CampiFinestra& finestra);

    /// Marks each listed intervention with the sales document that carries it; empties the list.
    virtual void VESK_AggiornoInterventi(const DocumentoVendita& documento, QList<int>& interventi);
    /// Fills empty customer codes of intervention heads from the account and back.
    virtual void UpdateInterventiT();
    /// The technician to propose for a contract: by FlTecnicoIni, that of the contract's latest
    /// intervention (1) or of the latest intervention of a contract of the same type (2);
    /// otherwise, or when none is found, the given default.
    virtual QString VESK_RecuperaTecnicoIntCont(const QString& predefinito, int kContrattiT);
    /// Shows the account's suspended or blocked contracts, if any. Always true.
    virtual bool VESK_ControllaStatoContratti(const QString& idContoTp, const QString& idConto);
    /// Opens the web map search of an account's address (the query percent-encoded, the service
    /// configured as HOST/MAPPE/Indirizzo); returns the address opened.
    virtual QUrl VESK_VisualizzaMappa(const QString& nome, const QString& indirizzo,
                                      const QString& cap, const QString& localita,
                                      const QString& provincia);

    /// The account check for a document dated `data` (see AccountService::testConto): a missing
    /// or obsolete account is refused with its message; other states only warn. `senzaData`:
    /// the document has no date to test an obsolete account against.
    virtual bool VESK_TestContoTp(const QString& idContoTp, const QString& idConto, int livello,
                                  const QDate& data, bool senzaData = false);
    /// The fiscal year of a date, or -1 with the message (no year, or a closed one when
    /// `controllaChiusura`).
    virtual int TrovaEsercizioBase(const QDate& data, bool controllaChiusura);
    /// Sets the head's IdEsenzione from its customer, destination and invoice-to customer at the
    /// date, dropping exemptions not valid then. The account is IdClienteTp/IdCliente when the
    /// head has them, else IdContoTp/IdConto; `contoAltro` looks the invoice-to account up among
    /// the provisional customers instead of the customers.
    virtual void PERS_ImpostaIdEsenzione(bool contoAltro, QVariantMap& testa, const QDate& data);

    /// Document kinds priced by AssegnaPrezzoRigoDoc: interventions and calls, contracts.
    static constexpr int kDocInterventi = 9000;
    static constexpr int kDocContratti = 9001;
    /// Prices a document row (`Prezzo`, `Sconto1`..`Sconto5`) from the host's price lists.
    /// Call kind 0: the article's own discounts first, then the list's price and discounts;
    /// kind 1: only when a promotion or a quantity agreement applies; kind 2: nothing is written,
    /// the caller reads `risultato`. `kContratto`/`flQuantita` carry the sales agreement (found
    /// when 0). A failed price reading leaves the price at 0, shows why, and still succeeds;
    /// any other failure is shown and gives false.
    virtual bool AssegnaPrezzoRigoDoc(const QVariantMap& testa, QVariantMap& riga, int tipoDocumento,
                                      int tipoChiamata, int& kContratto, bool& flQuantita,
                                      TDatiListino& risultato);

    /// Revenue account, cost centre, cost item and project of a document row.
    struct ContiRigo {
        QString IdContoRicavo;
        QString IdContoCCR;
        QString IdVoceCR;
        QString IdCommessa;
    };
    /// The accounts of a row that carries an article: from its revenue type (when the host
    /// manages them) or its article, then by the levels of the row-account configuration of the
    /// document kind, or else filled from the account's counterpart, its distribution on cost
    /// centres at the head's date and the fixed accounts. An account the host's check refuses
    /// at the head's date is dropped. False, with "Codice prodotto non valido", for an unknown
    /// article; nullopt-like empty result for rows without an article.
    virtual bool VESK_CalcolaContiRigo(int tipoDocumento, const QVariantMap& testa,
                                       const QVariantMap& riga, ContiRigo& conti);
    /// VESK_CalcolaContiRigo written into the row's IdContoRicavo, IdContoCCR, IdVoceCR,
    /// IdCommessa.
    virtual bool VESK_ImpostaContiRigoDoc(int tipoDocumento, const QVariantMap& testa, QVariantMap& riga);
    /// The analytic data of a row: cost centre (when the analytic level is 1 or 3) and cost
    /// item (when the host manages them) must be valid codes; messages only when `messaggi`.
    virtual bool VESK_ControllaDatiCCR(const QVariantMap& riga, bool obbligatorio, bool messaggi);

    /// Document kind the module's windows pass to VESK_CheckRiferimento.
    static constexpr int kDocRiferimentoModulo = 799;
    /// Checks a public-procurement reference for a record (IdContoTp, IdConto, IdDestinazione,
    /// IdCausale): it must exist and belong to the record's account (and destination, where the
    /// host asks it); a suspended, closed or not yet open reference only warns. True at once
    /// when the reference is empty or the host does not manage references.
    virtual bool VESK_CheckRiferimento(int tipoDocumento, const QString& riferimento,
                                       const QDate& dataRiferimento, const QVariantMap& record);

protected:
    Db& db() const { return Host::current().db(); }
};

/// The lines of section [sezione] of a field-hiding file (blank and ";" lines skipped).
QStringList righeSezioneCfg(const QString& file, const QString& sezione);

} // namespace arv
