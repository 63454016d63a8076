#pragma once

#include "definizioni.h"

#include "host/host.h"
#include "host/masters/pricing.h"
#include "host/masters/rowtypes.h"
#include "platform/decimal.h"

#include <QDate>
#include <QList>
#include <QVariantMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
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

/// A mail as the module hands it to its senders.
struct rr_email {
    qint16 TipoServizioEmail = 1; ///< 0 mail client (MAPI), 1 SMTP, 2 desktop mail client
    QString HostSMTP;
    int PortaSMTP = 0;
    QString UserIdSMTP; ///< may end with ":TLS" or ":SSL" to choose the transport security
    QString PasswordSMTP;
    QString UserDescrSMTP;   ///< sender name
    QString FromAddressSMTP; ///< sender address
    bool FlConfermaLettura = false;
    int Priorita = 0;
    QString Oggetto;
    QString Corpo;
    QString Address_des; ///< recipients, ";"-separated
    QString Allegato;    ///< attachments, ";"-separated
    int FlEmailInt = 0;  ///< 0 internal mail (to technicians), 1 mail to a customer
    QString DestDefCC;   ///< copy recipients, ";"-separated
    int FlTipoInvio = 0;
};

class WindowHost;

/// Adds a quantity to a contract row's own quantity and recomputes its amounts by the contract
/// row rules; installed by the contracts subsystem, which sits above the service object.
/// False when the row is not found.
using AggiuntaQuantitaContratto = std::function<bool(Db& db, int kContrattiR, const Decimal& q)>;
void setAggiuntaQuantitaContratto(AggiuntaQuantitaContratto aggiunta);

/// Updates the call of an intervention being saved (mode 1 insert, 2 edit) or deleted (3), in
/// the caller's transaction; installed by the calls subsystem, which sits above interventions.
using AggiornamentoChiamata =
    std::function<bool(Db& db, int modo, const QVariantMap& testaIntervento)>;
void setAggiornamentoChiamata(AggiornamentoChiamata aggiornamento);

/// The module's service object: lookups and the rule operations that windows share. A
/// customisation package registers a subclass under "TDMIVESK" to change any of them.
class TDMIVESK {
public:
    virtual ~TDMIVESK() = default;

    /// Moves an intervention row's quantity (`Quantita`) and net amount (`ImportoNetto`) into
    /// the bundle of contract row `kContrattiR`; mode 1 takes them back. Quantity and hour
    /// bundles (`FlCopie` 1, 3) count `QtaCopieUt`, value bundles (2, 4) `ValCopieUt`;
    /// `FlCopie` 13 adds to the row's own quantity and recomputes its amounts. A row not found
    /// changes nothing. Runs in the caller's transaction; false only on a database error.
    /// `arrotonda` is the caller's rounding setting, kept for subclasses.
    virtual bool PERS_AggiornaQuantitaCopie(int modo, int kContrattiR,
                                            const QVariantMap& rigaIntervento, bool arrotonda);
    /// The installation row `KImpiantiR` of an intervention row takes over its counter readings
    /// (a reading above the stored one becomes current, dated `DataInter`, the stored one
    /// previous) and, for a fiscal visit later than the last, the register resets and the visit
    /// date shift; a visit on the last date (the same one saved again) corrects the current
    /// resets in place. `operazione` is the caller's write (kept for subclasses). Runs in the
    /// caller's transaction; false when it fails (the caller reports it).
    virtual bool PERS_AggiornaImpianto(int operazione, const QVariantMap& testaIntervento,
                                       const QVariantMap& rigaIntervento);
    /// Sends a mail: SMTP (1), or opened in the desktop mail client (0 and 2). Throws UserError
    /// with the reason when it cannot be sent.
    virtual void PERS_InvioEmail(const rr_email& email);
    /// Opens the mail in the desktop mail client for the user to send.
    virtual void PERS_InviaEmailOutlook(const rr_email& email);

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
    static constexpr int kDocContratti = kTipoDocumentoContratti;
    /// Prices a document row (`Prezzo`, `Sconto1`..`Sconto5`) from the host's price lists.
    /// Call kind 0: the article's own discounts first, then the list's price and discounts;
    /// kind 1: only when a promotion or a quantity agreement applies; kind 2: nothing is written,
    /// the caller reads `risultato`. `kContratto`/`flQuantita` carry the sales agreement (found
    /// when 0). Prices are read at the working date, or at the head's `DataPrezzo` when set.
    /// A failed price reading leaves the price at 0, shows why, and still succeeds; any other
    /// failure is shown and gives false.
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

    /// The price-index percentage in force for index table `idTbRicPrezzo` at `data`: the value
    /// with the latest validity date not after it; 0 when there is none.
    virtual Decimal VESK_PercentualeIstat(const QString& idTbRicPrezzo, const QDate& data);
    /// The description of that value: its own when it has one, otherwise the configured index
    /// text (DsRigaIstat), a space, the percentage with a decimal comma and "%" ("ISTAT 2,5%").
    virtual QString VESK_DescrizioneIstat(const QString& idTbRicPrezzo, const QDate& data);
    /// Last day of the first period starting on `inizio` (units 0 days, 1 months, 2 years).
    virtual QDate VESK_CalcolaScandenza(int unita, int periodi, int durata, const QDate& inizio);
    /// First day of the period that ends on `fine`.
    virtual QDate VESK_CalcolaInizio(int unita, int periodi, int durata, const QDate& fine);

    /// The start-up pop-ups: open calls, expiring contracts, expiring installation warranties.
    /// Each opens its window in the program's main window; false when the program has none.
    virtual bool VESK_AproPopUpChiamate(WindowHost& main);
    virtual bool VESK_AproPopUpScadenzeContratti(WindowHost& main);
    virtual bool VESK_AproPopUpScadenzeGaranzieImpianti(WindowHost& main);

    /// The call of an intervention follows the intervention's save or delete (mode 1 insert,
    /// 2 edit, 3 delete; see the calls subsystem's AggiornaChiamata). Runs in the caller's
    /// transaction; false, after the message, fails the caller's save. True when no calls
    /// subsystem is installed.
    virtual bool AggiornaChiamata(int modo, const QVariantMap& testaIntervento);
    /// The number of movements (PAST_ChiamateD rows) of a call.
    virtual int GetNumeroRigheChiamate(int kChiamateT);
    /// The account that owns a mail address: an account or destination address first, else a
    /// contact's. The record is emptied first and stays empty when nothing is found.
    virtual void GetAnagraficaDaEmail(const QString& indirizzo, TRVESK_AnagraficaEmail& anagrafica);

protected:
    Db& db() const { return Host::current().db(); }
};

/// The lines of section [sezione] of a field-hiding file (blank and ";" lines skipped).
QStringList righeSezioneCfg(const QString& file, const QString& sezione);

} // namespace arv
