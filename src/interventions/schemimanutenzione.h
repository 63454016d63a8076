#pragma once

#include "contracts/contrattirecords.h"
#include "core/definizioni.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace arv {

/// A job of a maintenance scheme template (PAST_SchInterventiR) as it is copied onto contract
/// rows, with the names shown beside its codes.
struct SchInterventiR {
    int KSchemaR = 0;
    int KSchemaT = 0;
    int NumOrdine = 0;
    QString IdTipoIntervento;
    QString IdTecnico;
    int FlTipoDataIniziale = 0;
    QString FlGi_Me_An;
    int Ritardo = 0;
    int Periodicita = 0;
    QString FlTipoPeriodicita;
    int NrInterventi = 0;
    int GGInizio = 0;
    int MMInizio = 0;
    int GGFine = 0;
    int MMFine = 0;
    int FlTipoDataFinale = 0;
    QString _DsTecnico;
    QString _DsTipoIntervento;

    static const RecordFields<SchInterventiR>& fields();
};

/// A new key of a schedule copy or of a planned date: the day as "yyyymmdd", "-" and a newly
/// made GUID in its braced form, so keys sort by the day they were made.
QString nuovaChiaveSchema(const QDate& oggi);

/// The start of a job's first interval (`DataInizio`) from the contract row's start
/// `p.DataInizioContratto`: kind 0 the start itself; kind 1 day `GGInizio` of month `MMInizio`
/// in the start's year, a year on when it falls before the start; anything else, or kind 1
/// with a missing day, month or start, the working date `oggi`. A day that does not exist is
/// shown ("Errore in assegnazione data inizio primo intervento <...> ...") and gives `oggi`.
/// The fallbacks carry no time of day, so planned dates never do. Sets `p.DataInizio` too.
QDateTime SMC_DataInizioIntervento(TRVESK_ManProContrattiDataInizio& p, const QDate& oggi);
/// The first planned date: `DataInizio` plus `Ritardo` years ("A"), months ("M") or days ("G");
/// another unit leaves `DataInizio`.
QDateTime SMC_DataPrimoIntervento(const TRVESK_ManProContrattiDataInizio& p);
/// The planned date after `data`: plus `Periodicita` units of `FlTipoPeriodicita` in calendar
/// arithmetic (31 January + 1 month = 28/29 February); another unit gives `data` again. A date
/// that cannot be computed is shown ("Errore in assegnazione data intervento ...") and gives
/// `data`.
QDate SMC_DataInterventi(const ContrattiRSchema& schema, const QDate& data);
/// The last day a job may plan when it has an end (`FlTipoDataFinale` 1 with day and month):
/// that day and month in the year of `DataPrimo`, a year later when `DataPrimo` is on or after
/// it. A day beyond its month's end (31 April) stands for the month's last day.
std::optional<QDate> limiteFineSchema(const ContrattiRSchema& schema);
/// The date parameters of a job computed again from the contract row's start `daData`.
void ricalcolaDateSchema(ContrattiRSchema& schema, const QDate& daData, const QDate& oggi);

/// The schedules of one contract held in memory while it is edited: the job copies of its rows
/// and their planned dates, as the contract data module keeps them. Nothing here reads or
/// writes the database; the template's jobs come in from the repository.
class SchemiContratto {
public:
    /// `oggi` the user's working date, `idOperatore` the user: both go on new dates.
    SchemiContratto(const QDate& oggi, int idOperatore) : m_oggi(oggi), m_operatore(idOperatore) {}

    QList<ContrattiRSchema>& schemi() { return m_schemi; }
    const QList<ContrattiRSchema>& schemi() const { return m_schemi; }
    QList<ContrattiRSchemaD>& date() { return m_date; }
    const QList<ContrattiRSchemaD>& date() const { return m_date; }
    const QDate& oggi() const { return m_oggi; }

    /// The copies of a contract row, in job order.
    QList<ContrattiRSchema> schemiRiga(int kContrattiR) const;
    /// The dates of a job copy, by date.
    QList<ContrattiRSchemaD> dateSchema(const QString& guid) const;
    bool haDate(const QString& guid) const;
    int indiceSchema(const QString& guid) const;

    /// Copies the template's jobs onto the row (those with `NrInterventi` 0 are left out): a new
    /// `GUID` each, the job's parameters, the row's keys, the dates computed from the row's
    /// `DaData`; `tecnico`, when not empty, replaces the jobs' technician. Errors are shown
    /// and give false, leaving nothing half added.
    bool SMC_GeneroSchema(const ContrattiR& riga, const QList<SchInterventiR>& lavori,
                          const QString& tecnico);
    /// Plans the dates of one job copy into `nuove` (and into the contract's dates): a job
    /// that already has dates, or no interventions to plan, is left as it is (with a message
    /// unless `silent`). Dates stop at `NrInterventi`, at the job's end and when the next date
    /// would not move forward. Errors give false; shown unless `quiet`.
    bool SMC_GeneraSchemaD(const ContrattiR& riga, const ContrattiRSchema& schema, bool quiet,
                           bool silent, QList<ContrattiRSchemaD>* nuove = nullptr);
    /// The dates still without an intervention take `tecnico`; returns how many changed.
    int aggiornaTecnicoDateAperte(const QString& tecnico);
    /// Moves the copies and dates of a new row from its provisional key to its stored key.
    void SMC_AggiornaContatoreSchema(int kProvvisoria, int kContrattiR);
    /// Copies the schedule of row `da` onto the renewed row `nuova` with new keys, the date
    /// parameters computed from the new row's start; no dates are copied.
    void SMC_SchemaNewRecord(int da, const ContrattiR& nuova);
    /// Removes the copies and dates of a row from memory.
    void rimuoviRiga(int kContrattiR);

private:
    QDate m_oggi;
    int m_operatore = 0;
    QList<ContrattiRSchema> m_schemi;
    QList<ContrattiRSchemaD> m_date;
};

} // namespace arv
