#pragma once

#include "schemimanutenzione.h"

#include "platform/db.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace arv {

/// The filters of the missing-schedules batch; an empty text or invalid date is no limit.
struct FiltriGeneraSchemi {
    QString clienteDa, clienteA;
    QString tipoDa, tipoA;
    QString categoriaDa, categoriaA;
    QString numeroDa, numeroA;
    int serie = 0; ///< 0: every series
    int anno = 0;  ///< 0: every year
    QDate dataDa, dataA;
    QString agenteDa, agenteA;
    int idSchema = 0; ///< 0: every scheme
};

/// The SQL of maintenance schedules: the template's jobs, a contract's copies and planned dates,
/// their rewrite, the open dates' technician and the batch's selections. Writes run in the
/// caller's transaction, or in their own when none is open. Failures throw DbError.
class SchemiRepository {
public:
    explicit SchemiRepository(Db& db) : m_db(db) {}

    /// The jobs of the template numbered `idSchema`, with technician names and type
    /// descriptions, by `NumOrdine` then `KSchemaR`.
    QList<SchInterventiR> lavoriSchema(int idSchema);
    /// Whether the template job is still stored.
    bool lavoroEsiste(int kSchemaR);

    /// SMC_GetDati: every copy and date of the contract into `memoria` (replacing what it held).
    /// A date whose intervention no longer exists comes back open (`KInterventiT` 0), so it can
    /// be changed and is planned again.
    void SMC_GetDati(int kContrattiT, SchemiContratto& memoria);
    /// SMC_PostDati: rewrites the stored copies and dates of a row from memory. A date that
    /// memory holds open but that is stored with an existing intervention keeps that link (in
    /// memory too): another user may have generated it since the copy was read.
    void SMC_PostDati(int kContrattiR, SchemiContratto& memoria);
    /// SMC_PostDatiDettaglio: inserts the dates.
    void SMC_PostDatiDettaglio(const QList<ContrattiRSchemaD>& date);
    /// SMC_DeleteRigheManutenzioneProgrammata: the row's dates, then its copies.
    void SMC_DeleteRigheManutenzioneProgrammata(int kContrattiR);

    /// Whether a date of the contract has no intervention yet.
    bool esistonoDateAperte(int kContrattiT);
    /// Gives `tecnico` to every date of the contract without intervention; returns how many.
    int aggiornaTecnicoDateAperte(int kContrattiT, const QString& tecnico);
    /// Frees the dates of a deleted intervention (`KInterventiT` back to 0); returns how many.
    int liberaDateIntervento(int kInterventiT);

    /// Contract rows that name a scheme but have no copy (not suspended, not cancelled before
    /// today, not recomputed), by year, series, number and row.
    QList<QVariantMap> righeSenzaSchema(const FiltriGeneraSchemi& f, const QDate& oggi);
    /// Copies without dates, on the same contracts.
    QList<QVariantMap> schemiSenzaDate(const FiltriGeneraSchemi& f, const QDate& oggi);

private:
    QList<QVariantMap> selezione(const FiltriGeneraSchemi& f, const QDate& oggi, bool dettaglio);
    void scriviSenzaTx(int kContrattiR, SchemiContratto& memoria);

    Db& m_db;
};

/// UpdateSMC: after the contract's technician changed, asks "Aggiorno tecnico su schema
/// interventi ?" when a date has no intervention yet and, on Yes, gives those dates the new
/// technician: stored (mode 1) or in `memoria` (mode 0). Returns the dates changed.
int UpdateSMC(int modo, int kContrattiT, const QString& tecnico, SchemiRepository& repo,
              SchemiContratto* memoria);

} // namespace arv
