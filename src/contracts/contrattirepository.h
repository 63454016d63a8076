#pragma once

#include "contrattirecords.h"
#include "platform/db.h"

#include <QList>
#include <QString>
#include <optional>

namespace arv {

/// The SQL of contracts: heads, rows, their maintenance schedules with the generated dates,
/// meter readings and readers. Writes run in the caller's transaction; the multi-statement ones
/// open their own when none is open. Every failure throws DbError unless stated otherwise.
class ContrattiRepository {
public:
    /// Shown when a head takes the year, series and number of another contract.
    static QString testoContrattoEsistente();

    explicit ContrattiRepository(Db& db) : m_db(db) {}

    // Heads.
    std::optional<ContrattiT> testa(int kContrattiT);
    /// Inserts the head and sets its `KContrattiT`. Throws UserError
    /// "Già esistente un contratto con il anno/serie/numero impostato!" when the year, series
    /// and number are taken (inside a savepoint, so an open transaction can go on).
    void inserisciTesta(ContrattiT& testa);
    /// Rewrites the head; the same refusal as inserisciTesta. False when the head is gone.
    bool aggiornaTesta(const ContrattiT& testa);
    /// Records the date the cancellation letter was sent.
    void impostaDataInvioDisdetta(int kContrattiT, const QDate& data);
    /// Deletes a contract: every row (with its schedules) and the head.
    void eliminaContratto(int kContrattiT);
    /// Inserts the head unless its year, series and number are taken: false then (the attempt
    /// runs under a savepoint, so an open transaction goes on); any other failure throws.
    bool inserisciTestaSeLibera(ContrattiT& testa);
    /// Why a contract cannot be deleted: an intervention or an installation (head or row)
    /// refers to it. Empty when nothing does.
    QString motivoNonEliminabile(int kContrattiT);
    /// The key of the contract of this year, series and number; 0 when there is none.
    int chiaveContratto(int anno, int serie, const QString& idContratto);
    /// Whether another head than `escluso` has this year, series and number.
    bool numeroUsato(int anno, int serie, const QString& idContratto, int escluso = 0);
    /// The highest number of this year and series (the longer text is the higher number);
    /// empty when the series has no contract.
    QString ultimoNumero(int anno, int serie);

    // Rows, in contract order (`NumOrdine`, then `KContrattiR`).
    QList<ContrattiR> righe(int kContrattiT);
    std::optional<ContrattiR> riga(int kContrattiR);
    /// Inserts the row and sets its `KContrattiR`.
    void inserisciRiga(ContrattiR& riga);
    /// False when the row is gone.
    bool aggiornaRiga(const ContrattiR& riga);
    /// Deletes a row with its schedules and their generated dates.
    void eliminaRiga(int kContrattiR);
    /// The row a renewal row renews becomes renewable again (`FlRigaRicalcolata` 0).
    void riapriRigaRinnovata(int kContrattiR);
    /// The rows of the contract that carry an invoice ("FlTipoDoc > 0 AND KTestaDoc <> 0").
    QList<ContrattiR> righeFatturate(int kContrattiT);
    /// Makes rows invoiceable again: `FlTipoDoc` -1, `KTestaDoc` 0, `KRigoDoc` 0, `Numero` 0,
    /// `Serie` 0, `DataDocumento` empty; all or none, in one transaction. Returns the rows reset.
    int azzeraFatturazione(const QList<int>& righe);
    /// Highest `NumOrdine` of the contract's rows, 0 when none.
    int maxNumOrdine(int kContrattiT);
    /// Whether a split-row identifier is already used by a row of the contract.
    bool idRigaFrazionataUsato(int kContrattiT, const QString& idRigaFrazionata);

    // Invoicing state.
    /// A row is invoiced when `FlTipoDoc` = 1 and its `KTestaDoc`/`KRigoDoc` name an existing
    /// row of the host's invoices (FattureCliRighe). False for an unknown row.
    bool rigaFatturata(int kContrattiR);
    /// The condition of rows still to invoice, for the invoicing selections (`alias` of the
    /// rows table, may be empty): not excluded and no invoice.
    static QString condizioneDaFatturare(const QString& alias = {});
    /// Rows whose invoice row was deleted in the host become invoiceable again: `FlTipoDoc` -1,
    /// `KTestaDoc` 0, `KRigoDoc` 0. One statement; returns the rows reset.
    int ripristinaRigheFattureEliminate();
    /// The same as a best-effort step of opening the contract window: a failure (the host's
    /// invoice table missing, the database busy) is swallowed, inside a savepoint when a
    /// transaction is open, and gives nullopt.
    std::optional<int> ripristinaRigheFattureEliminateSePossibile() noexcept;

    /// The reference text of a contract: type "-" number "/" series "  DEL: " date " - "
    /// description; empty for key 0 or a contract not found.
    QString VESK_RiportaEstremiContratto(int kContrattiT);

    // Maintenance schedules of a row and their generated dates.
    QList<ContrattiRSchema> schemi(int kContrattiR);
    void inserisciSchema(const ContrattiRSchema& schema);
    bool aggiornaSchema(const ContrattiRSchema& schema);
    /// Deletes a schedule with its generated dates.
    void eliminaSchema(const QString& guid);
    QList<ContrattiRSchemaD> dateSchema(const QString& guid);
    void inserisciDataSchema(const ContrattiRSchemaD& data);
    bool aggiornaDataSchema(const ContrattiRSchemaD& data);

    // Meter readings of a row, by date.
    QList<ContrattiRConta> letture(int kContrattiR);
    void inserisciLettura(ContrattiRConta& lettura);
    bool aggiornaLettura(const ContrattiRConta& lettura);
    void eliminaLettura(int kContrattiD);

    // Who read and confirmed a contract.
    std::optional<UtentiContratto> letturaUtente(int kContrattiT, int idOperatore);
    /// Inserts or rewrites the reader's record.
    void salvaLetturaUtente(const UtentiContratto& lettura);

private:
    void eliminaRigaSenzaTx(int kContrattiR);

    Db& m_db;
};

} // namespace arv
