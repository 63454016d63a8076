/*
 * Reads and writes contract heads, rows, row schedules with their generated dates, meter readings
 * and read confirmations through m_db. Single-record reads and writes go through recordsql, naming
 * the key column per call; the rest is plain SQL with named parameters. Work spanning several
 * statements runs through inTransazione, joining the caller's transaction or opening its own.
 * Inserts or updates that may fail inside an open transaction run through protetto, whose
 * savepoint keeps that transaction usable. A taken anno/serie/number is caught twice: by a COUNT
 * first, then by UniqueViolation from the index.
 */
#include "contrattirepository.h"

#include "host/dates.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "recordsql.h"

namespace arv {

namespace {

const QString kTesta = QStringLiteral("KContrattiT");
const QString kRiga = QStringLiteral("KContrattiR");

/// Runs `work` so that its failure leaves an open transaction usable: PostgreSQL refuses every
/// later statement after a failed one unless a savepoint rolled it back.
template <class F> void protetto(Db& db, F&& work) {
    if (!db.inTransaction()) {
        work();
        return;
    }
    Savepoint sp(db);
    work();
    sp.release();
}

/// Runs `work` in the caller's transaction, or in one of its own when none is open.
template <class F> void inTransazione(Db& db, F&& work) {
    if (db.inTransaction()) {
        work();
        return;
    }
    WriteTx tx(db);
    work();
    tx.commit();
}

} // namespace

QString ContrattiRepository::testoContrattoEsistente() {
    return QStringLiteral("Già esistente un contratto con il anno/serie/numero impostato!");
}

// Reads by key; a missing head gives nullopt, otherwise the first match is returned.
std::optional<ContrattiT> ContrattiRepository::testa(int kContrattiT) {
    SqlQuery q(m_db, recordsql::select<ContrattiT>(QStringLiteral(" WHERE KContrattiT = :k")));
    q.bind(QStringLiteral(":k"), kContrattiT).exec();
    const QList<ContrattiT> found = recordsql::readAll<ContrattiT>(q);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// On success KContrattiT receives the generated key. A taken number, whether the count or the
// index finds it, throws UserError with testoContrattoEsistente's text.
void ContrattiRepository::inserisciTesta(ContrattiT& testa) {
    // Asked first, so that the usual refusal needs no failed statement; the unique index still
    // decides when another user takes the number in between.
    if (numeroUsato(testa.Anno, testa.Serie, testa.IdContratto))
        throw UserError(testoContrattoEsistente());
    try {
        protetto(m_db, [&] { testa.KContrattiT = recordsql::insert(m_db, testa, kTesta); });
    } catch (const UniqueViolation&) {
        throw UserError(testoContrattoEsistente());
    }
}

// Same two checks as inserisciTesta, but a taken number returns false instead of throwing.
// KContrattiT is then left unchanged, because the assignment never runs when insert throws.
bool ContrattiRepository::inserisciTestaSeLibera(ContrattiT& testa) {
    if (numeroUsato(testa.Anno, testa.Serie, testa.IdContratto))
        return false;
    try {
        protetto(m_db, [&] { testa.KContrattiT = recordsql::insert(m_db, testa, kTesta); });
    } catch (const UniqueViolation&) {
        return false;
    }
    return true;
}

// Returns empty when the head can be deleted, otherwise the first reason found. Interventions are
// checked before installations.
QString ContrattiRepository::motivoNonEliminabile(int kContrattiT) {
    SqlQuery i(m_db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_InterventiT "
                                    "WHERE KContrattiT = :k"));
    i.bind(QStringLiteral(":k"), kContrattiT).exec();
    if (i.next() && i.integer(QStringLiteral("n")) > 0)
        return QStringLiteral("Attenzione. Contratto movimento su interventi !");
    // The installation's number is what users know it by.
    SqlQuery t(m_db, QStringLiteral(
                         "SELECT IdImpianto, Serie FROM PAST_ImpiantiT WHERE KContrattiT = :k1 "
                         "UNION SELECT t.IdImpianto, t.Serie FROM PAST_ImpiantiR r "
                         "JOIN PAST_ImpiantiT t ON t.KImpiantiT = r.KImpiantiT "
                         "WHERE r.KContrattiT = :k2"));
    // The UNION covers installations whose head names the contract and those with a row naming it,
    // and only the first result is reported. For example, IdImpianto 7 with Serie 1 gives
    // "impianto 7/1".
    t.bind(QStringLiteral(":k1"), kContrattiT).bind(QStringLiteral(":k2"), kContrattiT).exec();
    if (t.next())
        return QStringLiteral("Attenzione. Contratto collegato all'impianto %1/%2: impossibile "
                              "eliminarlo !")
            .arg(t.value(QStringLiteral("IdImpianto")).toString(),
                 t.value(QStringLiteral("Serie")).toString());
    return {};
}

void ContrattiRepository::riapriRigaRinnovata(int kContrattiR) {
    SqlQuery(m_db, QStringLiteral("UPDATE PAST_ContrattiR SET FlRigaRicalcolata = 0 "
                                  "WHERE KContrattiR = :k"))
        .bind(QStringLiteral(":k"), kContrattiR)
        .exec();
}

// Rows still tied to a document: FlTipoDoc above zero and a document head set. Rows reset by
// azzeraFatturazione carry -1 and 0, so they drop out.
QList<ContrattiR> ContrattiRepository::righeFatturate(int kContrattiT) {
    SqlQuery q(m_db, recordsql::select<ContrattiR>(
                         QStringLiteral(" WHERE KContrattiT = :k AND FlTipoDoc > 0 AND "
                                        "KTestaDoc <> 0 ORDER BY NumOrdine, KContrattiR")));
    q.bind(QStringLiteral(":k"), kContrattiT).exec();
    return recordsql::readAll<ContrattiR>(q);
}

// Counts rows updated, all in one transaction. A key with no row adds 0, and a key given twice is
// updated and counted twice.
int ContrattiRepository::azzeraFatturazione(const QList<int>& righe) {
    int fatte = 0;
    inTransazione(m_db, [&] {
        for (int k : righe) {
            SqlQuery q(m_db, QStringLiteral(
                                 "UPDATE PAST_ContrattiR SET FlTipoDoc = -1, KTestaDoc = 0, "
                                 "KRigoDoc = 0, Numero = 0, Serie = 0, DataDocumento = NULL "
                                 "WHERE KContrattiR = :k"));
            q.bind(QStringLiteral(":k"), k).exec();
            fatte += q.rowsAffected();
        }
    });
    return fatte;
}

// The count leaves out this head's own key, so saving it with its current number is no conflict.
// Returns false when the update touched no row.
bool ContrattiRepository::aggiornaTesta(const ContrattiT& testa) {
    if (numeroUsato(testa.Anno, testa.Serie, testa.IdContratto, testa.KContrattiT))
        throw UserError(testoContrattoEsistente());
    int changed = 0;
    try {
        protetto(m_db, [&] { changed = recordsql::update(m_db, testa, {kTesta}); });
    } catch (const UniqueViolation&) {
        throw UserError(testoContrattoEsistente());
    }
    return changed > 0;
}

void ContrattiRepository::eliminaContratto(int kContrattiT) {
    inTransazione(m_db, [&] {
        SqlQuery q(m_db, QStringLiteral("SELECT KContrattiR FROM PAST_ContrattiR "
                                        "WHERE KContrattiT = :k"));
        q.bind(QStringLiteral(":k"), kContrattiT).exec();
        // All row keys are read before the first delete. Each row then goes through
        // eliminaRigaSenzaTx with its schedules and dates, and the head is deleted last, all in
        // one transaction.
        QList<int> keys;
        while (q.next())
            keys << q.integer(kRiga);
        for (int k : keys)
            eliminaRigaSenzaTx(k);
        SqlQuery(m_db, QStringLiteral("DELETE FROM PAST_ContrattiT WHERE KContrattiT = :k"))
            .bind(QStringLiteral(":k"), kContrattiT)
            .exec();
    });
}

int ContrattiRepository::chiaveContratto(int anno, int serie, const QString& idContratto) {
    SqlQuery q(m_db, QStringLiteral("SELECT KContrattiT FROM PAST_ContrattiT WHERE Anno = :a "
                                    "AND Serie = :s AND IdContratto = :id"));
    q.bind(QStringLiteral(":a"), anno)
        .bind(QStringLiteral(":s"), serie)
        .bind(QStringLiteral(":id"), idContratto)
        .exec();
    // Returns 0 when no head has this year, series and number.
    return q.next() ? q.integer(QStringLiteral("KContrattiT")) : 0;
}

bool ContrattiRepository::numeroUsato(int anno, int serie, const QString& idContratto,
                                      int escluso) {
    // escluso leaves one key out of the count, which lets aggiornaTesta compare a head only
    // against the others.
    SqlQuery q(m_db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiT WHERE Anno = :a "
                                    "AND Serie = :s AND IdContratto = :id AND KContrattiT <> :k"));
    q.bind(QStringLiteral(":a"), anno)
        .bind(QStringLiteral(":s"), serie)
        .bind(QStringLiteral(":id"), idContratto)
        .bind(QStringLiteral(":k"), escluso)
        .exec();
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

QString ContrattiRepository::ultimoNumero(int anno, int serie) {
    // Numbers are text: the longer one is the higher one, as in the window's list.
    SqlQuery q(m_db, QStringLiteral("SELECT IdContratto FROM PAST_ContrattiT WHERE Anno = :a "
                                    "AND Serie = :s ORDER BY LENGTH(IdContratto) DESC, "
                                    "IdContratto DESC") +
                         m_db.dialect().limit(1));
    q.bind(QStringLiteral(":a"), anno).bind(QStringLiteral(":s"), serie).exec();
    // With numbers "9", "10" and "2", "10" comes first by length. Returns empty when the year and
    // series have no head, and the result is trimmed.
    return q.next() ? q.text(QStringLiteral("IdContratto")).trimmed() : QString();
}

QList<ContrattiR> ContrattiRepository::righe(int kContrattiT) {
    SqlQuery q(m_db, recordsql::select<ContrattiR>(QStringLiteral(
                         " WHERE KContrattiT = :k ORDER BY NumOrdine, KContrattiR")));
    q.bind(QStringLiteral(":k"), kContrattiT).exec();
    return recordsql::readAll<ContrattiR>(q);
}

std::optional<ContrattiR> ContrattiRepository::riga(int kContrattiR) {
    SqlQuery q(m_db, recordsql::select<ContrattiR>(QStringLiteral(" WHERE KContrattiR = :k")));
    q.bind(QStringLiteral(":k"), kContrattiR).exec();
    const QList<ContrattiR> found = recordsql::readAll<ContrattiR>(q);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

void ContrattiRepository::inserisciRiga(ContrattiR& riga) {
    riga.KContrattiR = recordsql::insert(m_db, riga, kRiga);
}

bool ContrattiRepository::aggiornaRiga(const ContrattiR& riga) {
    return recordsql::update(m_db, riga, {kRiga}) > 0;
}

void ContrattiRepository::eliminaRiga(int kContrattiR) {
    inTransazione(m_db, [&] { eliminaRigaSenzaTx(kContrattiR); });
}

// The order is dates, then schedules, then the row. The dates' subquery reads
// PAST_ContrattiRSchema, so it must run while the schedules still exist.
void ContrattiRepository::eliminaRigaSenzaTx(int kContrattiR) {
    // The generated dates first: they are found through their schedule, and those written
    // before the row key was copied onto them are found only that way.
    SqlQuery(m_db, QStringLiteral("DELETE FROM PAST_ContrattiRSchemaD WHERE KContrattiR = :k1 "
                                  "OR GUID IN (SELECT GUID FROM PAST_ContrattiRSchema "
                                  "WHERE KContrattiR = :k2)"))
        .bind(QStringLiteral(":k1"), kContrattiR)
        .bind(QStringLiteral(":k2"), kContrattiR)
        .exec();
    SqlQuery(m_db, QStringLiteral("DELETE FROM PAST_ContrattiRSchema WHERE KContrattiR = :k"))
        .bind(QStringLiteral(":k"), kContrattiR)
        .exec();
    SqlQuery(m_db, QStringLiteral("DELETE FROM PAST_ContrattiR WHERE KContrattiR = :k"))
        .bind(QStringLiteral(":k"), kContrattiR)
        .exec();
}

int ContrattiRepository::maxNumOrdine(int kContrattiT) {
    // COALESCE makes a head with no rows give 0 instead of NULL.
    SqlQuery q(m_db, QStringLiteral("SELECT COALESCE(MAX(NumOrdine), 0) AS n FROM PAST_ContrattiR "
                                    "WHERE KContrattiT = :k"));
    q.bind(QStringLiteral(":k"), kContrattiT).exec();
    return q.next() ? q.integer(QStringLiteral("n")) : 0;
}

bool ContrattiRepository::idRigaFrazionataUsato(int kContrattiT, const QString& idRigaFrazionata) {
    SqlQuery q(m_db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR "
                                    "WHERE KContrattiT = :k AND IdRigaFrazionata = :id"));
    q.bind(QStringLiteral(":k"), kContrattiT).bind(QStringLiteral(":id"), idRigaFrazionata).exec();
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

// True only for FlTipoDoc 1 rows whose document keys still match a line in FattureCliRighe. A row
// pointing to a deleted invoice line gives false.
bool ContrattiRepository::rigaFatturata(int kContrattiR) {
    SqlQuery q(m_db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR R "
                                    "JOIN FattureCliRighe F ON F.KFattCliT = R.KTestaDoc "
                                    "AND F.KFattCliR = R.KRigoDoc "
                                    "WHERE R.KContrattiR = :k AND R.FlTipoDoc = 1"));
    q.bind(QStringLiteral(":k"), kContrattiR).exec();
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

QString ContrattiRepository::condizioneDaFatturare(const QString& alias) {
    // Builds a WHERE fragment. Alias "r" gives "r.FlDaFatturare = 0 AND r.KTestaDoc = 0", and an
    // empty alias leaves the column names bare.
    const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return p + QStringLiteral("FlDaFatturare = 0 AND ") + p + QStringLiteral("KTestaDoc = 0");
}

int ContrattiRepository::ripristinaRigheFattureEliminate() {
    // A correlated NOT EXISTS instead of an UPDATE ... FROM join: both databases speak it.
    SqlQuery q(m_db, QStringLiteral("UPDATE PAST_ContrattiR SET FlTipoDoc = -1, KTestaDoc = 0, "
                                    "KRigoDoc = 0 WHERE KRigoDoc <> 0 AND NOT EXISTS "
                                    "(SELECT 1 FROM FattureCliRighe F "
                                    "WHERE F.KFattCliT = PAST_ContrattiR.KTestaDoc "
                                    "AND F.KFattCliR = PAST_ContrattiR.KRigoDoc)"));
    // Clears the document link of rows whose invoice line is gone and returns how many changed.
    // Numero, Serie and DataDocumento are kept, unlike in azzeraFatturazione.
    return q.exec().rowsAffected();
}

// Never throws: any failure, including one while setting the savepoint, gives nullopt. protetto
// keeps an open transaction usable after a failed update.
std::optional<int> ContrattiRepository::ripristinaRigheFattureEliminateSePossibile() noexcept {
    try {
        int n = 0;
        protetto(m_db, [&] { n = ripristinaRigheFattureEliminate(); });
        return n;
    } catch (...) {
        return std::nullopt;
    }
}

void ContrattiRepository::impostaDataInvioDisdetta(int kContrattiT, const QDate& data) {
    SqlQuery q(m_db, QStringLiteral("UPDATE PAST_ContrattiT SET DataInvioDisdetta = :d "
                                    "WHERE KContrattiT = :k"));
    q.bind(QStringLiteral(":d"), data).bind(QStringLiteral(":k"), kContrattiT).exec();
}

// Key 0 gives empty without a query, and so does a key with no head. Example: type "MAN", number
// "12", series 3 and description "X" give "MAN-12/3  DEL: " followed by DataToStringa of Data and
// then " - X".
QString ContrattiRepository::VESK_RiportaEstremiContratto(int kContrattiT) {
    if (kContrattiT == 0)
        return {};
    SqlQuery q(m_db, QStringLiteral("SELECT IdTipoContratto, IdContratto, Serie, Data, DsContratto "
                                    "FROM PAST_ContrattiT WHERE KContrattiT = :k"));
    q.bind(QStringLiteral(":k"), kContrattiT).exec();
    if (!q.next())
        return {};
    return q.text(QStringLiteral("IdTipoContratto")) + QLatin1Char('-') +
           q.text(QStringLiteral("IdContratto")) + QLatin1Char('/') +
           QString::number(q.integer(QStringLiteral("Serie"))) + QStringLiteral("  DEL: ") +
           DataToStringa(q.date(QStringLiteral("Data"))) + QStringLiteral(" - ") +
           q.text(QStringLiteral("DsContratto"));
}

QList<ContrattiRSchema> ContrattiRepository::schemi(int kContrattiR) {
    SqlQuery q(m_db, recordsql::select<ContrattiRSchema>(
                         QStringLiteral(" WHERE KContrattiR = :k ORDER BY NumOrdine, GUID")));
    q.bind(QStringLiteral(":k"), kContrattiR).exec();
    return recordsql::readAll<ContrattiRSchema>(q);
}

void ContrattiRepository::inserisciSchema(const ContrattiRSchema& schema) {
    // The generated value is not read back; the caller sets GUID before inserting.
    recordsql::insert(m_db, schema);
}

bool ContrattiRepository::aggiornaSchema(const ContrattiRSchema& schema) {
    return recordsql::update(m_db, schema, {QStringLiteral("GUID")}) > 0;
}

void ContrattiRepository::eliminaSchema(const QString& guid) {
    // Deletes dates before their schedule. When no transaction is open, both deletes commit
    // together in one opened here.
    inTransazione(m_db, [&] {
        SqlQuery(m_db, QStringLiteral("DELETE FROM PAST_ContrattiRSchemaD WHERE GUID = :g"))
            .bind(QStringLiteral(":g"), guid)
            .exec();
        SqlQuery(m_db, QStringLiteral("DELETE FROM PAST_ContrattiRSchema WHERE GUID = :g"))
            .bind(QStringLiteral(":g"), guid)
            .exec();
    });
}

QList<ContrattiRSchemaD> ContrattiRepository::dateSchema(const QString& guid) {
    // Ordered by date, with GUIDD breaking ties between equal dates.
    SqlQuery q(m_db, recordsql::select<ContrattiRSchemaD>(
                         QStringLiteral(" WHERE GUID = :g ORDER BY DataIntervento, GUIDD")));
    q.bind(QStringLiteral(":g"), guid).exec();
    return recordsql::readAll<ContrattiRSchemaD>(q);
}

void ContrattiRepository::inserisciDataSchema(const ContrattiRSchemaD& data) {
    recordsql::insert(m_db, data);
}

bool ContrattiRepository::aggiornaDataSchema(const ContrattiRSchemaD& data) {
    return recordsql::update(m_db, data, {QStringLiteral("GUIDD")}) > 0;
}

QList<ContrattiRConta> ContrattiRepository::letture(int kContrattiR) {
    SqlQuery q(m_db, recordsql::select<ContrattiRConta>(
                         QStringLiteral(" WHERE KContrattiR = :k ORDER BY Data, KContrattiD")));
    q.bind(QStringLiteral(":k"), kContrattiR).exec();
    return recordsql::readAll<ContrattiRConta>(q);
}

void ContrattiRepository::inserisciLettura(ContrattiRConta& lettura) {
    lettura.KContrattiD = recordsql::insert(m_db, lettura, QStringLiteral("KContrattiD"));
}

bool ContrattiRepository::aggiornaLettura(const ContrattiRConta& lettura) {
    return recordsql::update(m_db, lettura, {QStringLiteral("KContrattiD")}) > 0;
}

void ContrattiRepository::eliminaLettura(int kContrattiD) {
    // Deletes one reading directly, with no transaction of its own.
    SqlQuery(m_db, QStringLiteral("DELETE FROM PAST_ContrattiRConta WHERE KContrattiD = :k"))
        .bind(QStringLiteral(":k"), kContrattiD)
        .exec();
}

// Returns nullopt when this operator has no confirmation for the head.
std::optional<UtentiContratto> ContrattiRepository::letturaUtente(int kContrattiT,
                                                                  int idOperatore) {
    SqlQuery q(m_db, recordsql::select<UtentiContratto>(
                         QStringLiteral(" WHERE KContrattiT = :k AND IdOperatore = :o")));
    q.bind(QStringLiteral(":k"), kContrattiT).bind(QStringLiteral(":o"), idOperatore).exec();
    const QList<UtentiContratto> found = recordsql::readAll<UtentiContratto>(q);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

void ContrattiRepository::salvaLetturaUtente(const UtentiContratto& lettura) {
    // Update first and insert when nothing was there: no dialect-specific upsert needed.
    inTransazione(m_db, [&] {
        // The update matches on both KContrattiT and IdOperatore, and zero rows updated is the
        // only case that inserts. Both steps share one transaction.
        if (recordsql::update(m_db, lettura,
                              {QStringLiteral("KContrattiT"), QStringLiteral("IdOperatore")}) == 0)
            recordsql::insert(m_db, lettura);
    });
}

} // namespace arv
