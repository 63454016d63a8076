#pragma once

#include "fatturazionebase.h"
#include "host/masters/masterrecord.h"
#include "interventions/interventirecords.h"
#include "platform/decimal.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace arv {

class ConfigStore;
class Reservations;
class RunLog;
class SqlQuery;

/// The parameters of an intervention invoicing run ("Fatturazione Interventi").
struct ParametriFatturazioneInterventi {
    int FlProvvisoria = 0; ///< 0 definitive, 1 provisional
    QDate DataFattura;
    QString IdCausaleFatt;
    /// 0 only customers invoiced at any date, 1 also those invoiced fortnightly; other: all.
    int FlTipoFatturazione = 0;
    QString IdContoDa, IdContoA; ///< on the customer or on the invoice-to customer
    QDate DataDa, DataA;
    QString IdMastro;
    int FlPerNumero = 0; ///< select by year and number instead of dates
    int Anno = 0, IdInterventoDa = 0, IdInterventoA = 0;
    int FlNumFatt = 0, NumeroFatt = 0; ///< the first number of the new invoices
    int FlDataInizioPag = 0;
    QDate DataInizioPag;
    int FlTrattaRegistro = 0, NumRegistro = 0; ///< not available: refused when set
    int FattDdtNoPrezzo = 0; ///< also interventions with valued rows at price zero
    QString IdTipoIntervento, IdAgente1, IdAttivita, IdZona;
    QString IdContoBonifici; ///< chosen with "Assegna C/C" for transfer payments
};

/// An intervention of the run's list, with what the selection dialog shows of it.
struct InterventoDaFatturare {
    InterventiT testa;
    QString RagioneSociale, DsContatto, RagioneSocialeCliFat, IdZona, DsStatoConto;
    int IdStatoConto = 0;
    bool FlSelez = true;
};

/// The pricing input of one invoice row (`TKRigoDoc`): its quantity, price and discounts, the
/// head's discounts and payment discount, how many of each the host manages and their sign,
/// the currency's value decimals, and the counter-value in the accounting currency.
struct TKRigoDoc {
    Decimal Quantita, Prezzo;
    std::array<Decimal, 5> ScontiRiga{}, ScontiTesta{};
    Decimal ScontoPagamento;
    int scontiRiga = 3, scontiTesta = 2, segno = -1;
    int decValore = 2; ///< the row currency's value decimals (6 when the currency is unknown)
    std::function<Decimal(const Decimal&)> controValore; ///< unset: the amount itself
};

/// The six amounts of an invoice row: kind 1 `ImportoLordo`, 2 `ImportoNetto`, 3 `ImportoNN`,
/// 4..6 their counter-values. Each discount in use applies to the running value,
/// x := x + segno x x x discount / 100; lordo and netto and the head-discounted value are
/// rounded with KRound to the value decimals. Any other kind gives 0.
Decimal InternalCalcoloValori(const TKRigoDoc& r, int kind);

/// Intervention invoicing: turns completed, billable interventions into the host's sales
/// invoices, customer by customer (or intervention by intervention, by the host's sales
/// setting `FlTipoOrdFatt`), one transaction per group, and marks each invoiced head.
/// Headless; the window "Fatturazione Interventi" and `vesk run VESK0050D` drive it.
class TFVeskDMFatturazioneInterventi : public TFVeskDMFatturazioneContrattiInterventi {
public:
    /// `reservations` may be null only for a provisional run.
    TFVeskDMFatturazioneInterventi(Db& db, ConfigStore& config, Masters& masters,
                                   Reservations* reservations, int idOperatore,
                                   const QDate& dataLavoro);
    ~TFVeskDMFatturazioneInterventi() override;

    /// The manual choice ("Selezione Interventi da Fatturare"): edits `FlSelez`; false when
    /// the user gives up. Unset: every listed intervention is invoiced.
    using Selezione = std::function<bool(QList<InterventoDaFatturare>&)>;
    void setSelezione(Selezione s) { m_selezione = std::move(s); }

    /// The run's causal: it must exist and be an invoice (document type 1 or 11). Throws
    /// UserError "Codice causale fattura non valido !" / "Tipo documento non valido, solo di
    /// tipo fattura !".
    void ControllaCausale(const QString& idCausale);
    /// The checks before a run, in order. Throws UserError; SilentAbort when the user declines.
    void ControlloLimiti(const ParametriFatturazioneInterventi& p);

    /// The run. False when a group failed (the groups before it stay committed).
    bool GenerazioneFatture(const ParametriFatturazioneInterventi& p, RunLog& log);

    /// The interventions the parameters select, in the run's order, without those that have
    /// no billable row.
    QList<InterventoDaFatturare> InitSelezioniDocumenti(const ParametriFatturazioneInterventi& p);

    const QList<int>& ListaFattureGlobale() const { return m_listaFattureGlobale; }
    const QStringList& ElencoNuoveFatture() const { return m_elencoNuoveFatture; }
    QString tabellaTeste() const;

    /// Grouping from the units digit of `FlRaggFattura`: 0 none, 1 by customer, 2 by customer
    /// and destination, 3 and 4 the same merging equal rows; nullopt for any other digit.
    static std::optional<int> tipoRaggruppamento(int flRaggFattura);

    /// Missing row types for invoices: the message that closes the window, else empty.
    QString tipiRigoMancanti();

protected:
    /// Extension points: more rows after the references of an intervention, and a last look
    /// at a new head. Here they write nothing and say yes.
    virtual bool Righe_GeneraDescrizioniAggiuntive(int& conta, const InterventiT& intervento);
    virtual bool TestataBeforePost(const InterventiT& intervento);

private:
    struct Stato;
    struct Gruppo;

    bool GenerazioneGruppoFatture(const QList<InterventoDaFatturare*>& interventi, RunLog& log);
    /// The group's heads and billable rows, read in sets of keys once it holds them.
    void leggiGruppo(const QList<InterventoDaFatturare*>& interventi, Gruppo& g);
    void elaboraIntervento(const InterventoDaFatturare& voce, Gruppo& g, RunLog& log);
    bool CheckRaggruppa(Gruppo& g, QString& errore, RunLog& log);
    bool AggiornaTestaFattura(Gruppo& g);
    bool GeneraNuovaFattura(bool unisci, Gruppo& g, RunLog& log);
    bool CalcolaNumeroFattura(Gruppo& g, int& numero, QString& errore);
    bool GeneraRighe(bool unisci, Gruppo& g, RunLog& log);
    void scriviValori(Gruppo& g, RecordDocumento& r);
    /// An equal row of the same invoice for grouping 3 and 4 (0: none).
    int cercaUguale(Gruppo& g, const RecordDocumento& r);
    /// Adds `quantita` to a merged row and computes its amounts again.
    void unisciRiga(Gruppo& g, int kRigo, const Decimal& quantita);
    void GenerazioneTotaliFatture(Gruppo& g);
    void marca(Gruppo& g);
    void InizializzaTabelle();
    RecordDocumento rigaDescrittiva(Gruppo& g, const QString& descrizione, const QString& note);
    int scriviRiga(Gruppo& g, RecordDocumento& riga);
    std::optional<MasterRecord> cliente(const QString& idConto);
    std::optional<MasterRecord> causale(const QString& idCausale);
    std::optional<MasterRecord> articolo(const QString& idProdotto);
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
};

} // namespace arv
