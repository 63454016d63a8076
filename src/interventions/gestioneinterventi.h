#pragma once

#include "interventirecords.h"

#include "platform/db.h"
#include "platform/decimal.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

namespace arv {

class Masters;

/// Row types of intervention rows are those of the host's kind 0 (delivery notes and
/// interventions), which the totals engine reads too.
inline constexpr int kTipoDocumentoRigheInterventi = 0;

/// The amounts' settings of one row computation: decimals of the document currency and of the
/// accounting currency, discounts in use and their sign.
struct ParametriImportiIntervento {
    int decimaliValore = 2;   ///< the document currency's value decimals
    int decimaliConto = 2;    ///< the host's amount format 2
    int scontiRiga = 3;
    int scontiTesta = 2;
    int segno = -1;
};

/// A row's net after the head discounts in use and the payment discount (each step
/// x := x + s x (m x x) / 100 on the running value), rounded once to the value decimals.
Decimal nettoNettoIntervento(const InterventiT& testa, const Decimal& importoNetto,
                             const ParametriImportiIntervento& p);

/// The one row-amount rule of interventions: g := quantity x price; each row discount in use on
/// the unrounded g; `ImportoLordo` and `ImportoNetto` rounded (KRound) to the value decimals;
/// the head discounts in use and the payment discount on the rounded net; each step
/// x := x + s x (m x x) / 100. The counter-values come from `controValore`.
void calcolaImportiRigaIntervento(const InterventiT& testa, InterventiR& riga,
                                  const ParametriImportiIntervento& p,
                                  const std::function<Decimal(const Decimal&)>& controValore);

/// The intervention service: the one place where an intervention head or row is filled, for
/// every creator (window, calls, meter readings, planned generation). Works on plain records in
/// the caller's transaction and never commits, except the duplication. A failure is shown
/// through KMessage and gives false (or -1); the caller rolls back. A customisation package
/// replaces any operation by registering a subclass under "TFVeskDMGestioneInterventi".
class TFVeskDMGestioneInterventi {
public:
    TFVeskDMGestioneInterventi();
    virtual ~TFVeskDMGestioneInterventi();

    /// Copies intervention `kInterventiT` to `data` in one transaction (head, rows in order,
    /// number, totals); the key of the copy, -1 when it failed (shown, nothing written).
    virtual int DuplicazioneIntervento(int kInterventiT, const QDate& data);
    /// Completes a head before it is stored: date and year, proposed number, user, technician
    /// check, dates, customer data from the billing customer, exchange rate.
    virtual bool GenerazioneInterventoT(InterventiT& testa);
    /// Completes a row: article data, row type by content, VAT, technician and warehouse, the
    /// customer's article code, amounts (`calcolaImporti`) and revenue accounts.
    virtual bool GenerazioneInterventoR(const InterventiT& testa, InterventiR& riga,
                                        bool calcolaImporti = true);
    /// Meter readings invoiced by the intervention are set free (before it is deleted).
    virtual void AzzeraRiferimentiSuContatori(int kInterventiT);
    /// `Durata` from the two time slots, `DurataTotale` = `Durata` x max(`NrTecnici`, 1).
    virtual void INT_calcolaDurataTesta(InterventiT& testa);
    /// With per-row technicians, a labour row's quantity is its own slot's duration.
    virtual void INT_calcolaDurataRigaTecnico(InterventiR& riga);
    /// With a time unit configured and the head being edited: the rows' quantities in that
    /// unit; otherwise the head's `Durata`.
    virtual Decimal INT_CalcolaDurataRighe(const InterventiT& testa, const QList<InterventiR>& righe,
                                           bool inModifica);
    /// A row of a category links to the first hour bundle of the head's contract valid at
    /// `DataInter` (by `NumOrdine`, then key).
    virtual void INT_AbbinamentoMonteContratto(const InterventiT& testa, InterventiR& riga);
    /// The automatic quantity of a row of categories 1 to 4.
    virtual void INT_AggiornaRigheTipoIntervento(InterventiT& testa, InterventiR& riga,
                                                 const QString& capDestinazione,
                                                 const QString& capCliente);
    /// The closed flag of a call on every intervention of it.
    virtual void INT_AggiornoStatoChiamataSuInterventoDaChiamate(int kChiamateT, int stato);
    virtual bool INT_LeggiDatiContratto(int kContrattiT, InterventiT& testa);
    virtual bool INT_LeggiDatiCliente(InterventiT& testa, const QString& idConto, int idDestinazione,
                                      bool clienteFattura);
    virtual bool INT_LeggiDatiDivisa(InterventiT& testa, const QString& idDivisa);
    /// Travel hours and amount: the account's extra data first, else the postal code's.
    virtual void VESK_DatiTrasferta(InterventiT& testa, const QString& capCliente,
                                    const QString& capDestinazione);
    /// Amounts of a row written by calls and planned generation: the one rule, two decimals.
    virtual void VESK_CalcolaImportiRiga(const InterventiT& testa, InterventiR& riga);
    /// The warehouse of a technician's rows: his own, else the module's, else the host's.
    virtual int VESK_AssegnaMagazzinoTecnico(const QString& idTecnico);
    /// Inserts a new head under the unique (year, number) index: a number another user took
    /// moves to the next one (a savepoint each try, up to 100), then the number used is stored,
    /// warning of a date before the last document's when `avvisoData` (the intervention save
    /// stores it without: it runs inside its transaction). Returns the new key; throws
    /// UserError / DbError (the caller rolls back).
    virtual int InserisciTesta(InterventiT& testa, bool avvisoData = true);

protected:
    Db& db() const;
    Masters& masters();
    /// The head's amount settings with the currency's value decimals (or `decimali` when >= 0).
    ParametriImportiIntervento parametri(const InterventiT& testa, int decimali);
    Decimal controValore(const InterventiT& testa, const Decimal& importo);

private:
    std::unique_ptr<Masters> m_masters;
};

/// The service as registered in the class registry (a new one per call: it holds no state the
/// caller needs to share).
std::unique_ptr<TFVeskDMGestioneInterventi> creaGestioneInterventi();

/// Intervention heads and rows as records.
namespace interventi {
std::optional<InterventiT> leggiTesta(Db& db, int kInterventiT);
QList<InterventiR> leggiRighe(Db& db, int kInterventiT);
int inserisciRiga(Db& db, const InterventiR& riga);
} // namespace interventi

} // namespace arv
