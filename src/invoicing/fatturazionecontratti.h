#pragma once

#include "contracts/contrattirecords.h"
#include "fatturazionebase.h"
#include "host/masters/masterrecord.h"
#include "host/masters/rowtypes.h"
#include "host/sales/registroiva.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <utility>
#include <memory>
#include <optional>

namespace arv {

class ConfigStore;
class Reservations;
class RunLog;
class SqlQuery;
class TotaliDocumento;
struct TestaTotali;
struct RigaTotali;
struct RisultatoTotali;
struct Adeguamento;

/// The parameters of a contract invoicing run ("Generazione fatture da contratti").
struct ParametriFatturazione {
    int FlProvvisoria = 0; ///< 0 definitive, 1 provisional
    QDate DataFattura;
    QString IdCausaleFatt;
    QString IdContoDa, IdContoA;
    QString IdClienteFattDa, IdClienteFattA;
    QString IdTipoContratto, IdTipoContrattoA;
    int FlTipoSelezione = 0; ///< 0 by month and year, 1 by start-date range
    int Mese = 0, MeseA = 0, Anno = 0;
    QDate DataScadenzaDa, DataScadenzaA;
    int FlLingua = 0;
    QString IdAgente1, IdAttivita, IdZona;
    int FlAnnullato = 0;
    QString IdContoBonifici; ///< chosen with "Assegna C/C" for transfer payments
};

/// A contract of the run's list: its head, the customer's name and state, whether it is
/// selected (`FlSelez`), and its due rows in invoice order.
struct ContrattoDaFatturare {
    ContrattiT testa;
    QString RagioneSociale;
    int IdStatoConto = 0;
    QString DsStatoConto;
    bool FlSelez = true;
    QList<ContrattiR> righe;
};

/// Contract invoicing: turns the due rows of the selected contracts into the host's sales
/// invoices, customer by customer, one transaction per customer. Headless; the window
/// "Generazione fatture da contratti" and `vesk run VESK0022F` drive it.
class TFVeskDMFatturazioneContratti : public TFVeskDMFatturazioneContrattiInterventi {
public:
    /// `reservations` may be null only for a provisional run.
    TFVeskDMFatturazioneContratti(Db& db, ConfigStore& config, Masters& masters,
                                  Reservations* reservations, int idOperatore,
                                  const QDate& dataLavoro);
    ~TFVeskDMFatturazioneContratti() override;

    /// The manual choice of contracts ("Selezione Contratti da Fatturare"): edits `FlSelez`
    /// of the list; false when the user gives up. Unset: every contract is invoiced.
    using Selezione = std::function<bool(QList<ContrattoDaFatturare>&)>;
    void setSelezione(Selezione s) { m_selezione = std::move(s); }

    /// The checks before a run (`ControlloLimiti`): a date, an existing causal, the register's
    /// last date (a question) and the accounting period. Throws UserError; SilentAbort when
    /// the user declines.
    void ControlloLimiti(const ParametriFatturazione& p);

    /// The run: selection, then every customer group in its own transaction. False when a
    /// group failed (the groups before it stay committed).
    bool GenerazioneFatture(const ParametriFatturazione& p, RunLog& log);

    /// The contract list and, with `conRighe`, their due rows for the parameters
    /// (`InitSelezioniDocumenti`).
    QList<ContrattoDaFatturare> InitSelezioniDocumenti(const ParametriFatturazione& p,
                                                       bool conRighe = true);

    /// Invoices the run wrote and committed (KFattCliT of the head table used).
    const QList<int>& ListaFattureGlobale() const { return m_listaFattureGlobale; }
    /// New invoices committed, as "Anno#Serie#Numero".
    const QStringList& ElencoNuoveFatture() const { return m_elencoNuoveFatture; }
    /// The head table of the last run (FattureCliTeste or FattureCliTProv).
    QString tabellaTeste() const;

    /// Why an index adjustment without its own article cannot be billed: the invoices have no
    /// valued row type without article ("Descrizione valorizzata") configured.
    static QString testoTipoRigoIstatMancante();

    /// Reads the grouping digit of `FlRaggFattura`: 0 none, 1 by customer, 2 by customer and
    /// destination; nullopt for a digit that is refused.
    static std::optional<int> tipoRaggruppamento(int flRaggFattura);
    /// The administrative destination counts: the tens digit is 1 or the value is 0.
    static bool destinazioneAmministrativa(int flRaggFattura);

private:
    struct Stato;
    struct Gruppo;

    bool GenerazioneGruppoFatture(const QString& idConto, QList<ContrattoDaFatturare*>& contratti,
                                  RunLog& log);
    void elaboraContratto(ContrattoDaFatturare& c, Gruppo& g, RunLog& log);
    /// The group's due rows, read again once it holds its contracts.
    void righeDovute(const QList<ContrattoDaFatturare*>& contratti);
    static void leggiRighe(SqlQuery& r, QList<ContrattoDaFatturare*> lista);
    static void leggiRighe(SqlQuery& r, QList<ContrattoDaFatturare>& lista);
    bool controllaRighe(const ContrattoDaFatturare& c, RunLog& log);
    bool CheckRaggruppa(ContrattoDaFatturare& c, Gruppo& g, QString& errore, RunLog& log);
    bool AggiornaTestaFattura(const ContrattoDaFatturare& c, Gruppo& g);
    bool GeneraNuovaFattura(ContrattoDaFatturare& c, Gruppo& g, RunLog& log);
    bool CalcolaNumeroFattura(Gruppo& g, int& numero);
    bool GeneraRighe(ContrattoDaFatturare& c, Gruppo& g, RunLog& log);
    bool ScriviIntestazioneContratto(const ContrattoDaFatturare& c, Gruppo& g, const QDate& a,
                                     const QDate& b, int tipo, const ContrattiR* riga);
    void AggiungeRigheImpianti(const ContrattoDaFatturare& c, Gruppo& g);
    int GetMaxNumOrdine(int kFattCliT);
    void marcaRiga(const ContrattiR& riga, const RecordDocumento& testa, int kRigo);
    void scriviAdeguamento(const ContrattoDaFatturare& c, Gruppo& g, Adeguamento& a);
    void GenerazioneTotaliFatture(Gruppo& g);
    int CopiaFattura(int kFattCliT);
    void InizializzaTabelle();
    std::pair<TestaTotali, QList<RigaTotali>> leggiTotali(int kFattCliT);
    void registraTotali(int kFattCliT, const TestaTotali& testa, const RisultatoTotali& r,
                        bool sostituisci);
    void registraLettera(int kFattCliT, const RisultatoTotali& r);

    RecordDocumento rigaDescrittiva(Gruppo& g, const QString& descrizione, const QString& note);
    int scriviRiga(Gruppo& g, RecordDocumento& riga);
    std::optional<MasterRecord> cliente(const QString& idConto);
    std::optional<MasterRecord> causale(const QString& idCausale);
    std::optional<MasterRecord> articolo(const QString& idProdotto);
    std::optional<TipoRigoInfo> tipoRigo(int tipo);
    QString codiceIva(const RecordDocumento& testa, const ContrattiR& riga, int classe);
    /// The row's description and notes in the invoice's language, when the run asks for it.
    void traduciRiga(const RecordDocumento& testa, const std::optional<MasterRecord>& articolo,
                     RecordDocumento& riga);
    QString riferimentoContratto(const ContrattiT& t) const;
    SqlQuery& preparata(const QString& sql);

    Db& m_db;
    ConfigStore& m_config;
    Reservations* m_reservations;
    int m_idOperatore;
    QDate m_dataLavoro;
    Selezione m_selezione;
    std::unique_ptr<Stato> m_s;
    QList<int> m_listaFattureGlobale;
    QStringList m_elencoNuoveFatture;
    QString m_ultimoErrore;
};

} // namespace arv
