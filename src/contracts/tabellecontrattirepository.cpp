/*
 * Reads and writes the small contract master tables through SqlQuery and recordsql, each table
 * keyed by one code column (index values by two). Look-ups by code give the first row found or
 * nothing, lists come ordered by the code, updates report whether any row matched, and deletes run
 * by code. Every insert goes through inserisciCodice, which turns a unique-key violation into the
 * UserError "Codice già utilizzato!" and, inside a caller's transaction, wraps the insert in a
 * savepoint. Holiday dates and intervention types are read with plain SQL rather than recordsql.
 */
#include "tabellecontrattirepository.h"

#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "recordsql.h"

namespace arv {

namespace {

// Takes the list by value, so takeFirst moves the first row out. An empty result gives nullopt,
// and any further rows are ignored.
template <class T> std::optional<T> first(QList<T> found) {
    if (found.isEmpty())
        return std::nullopt;
    return found.takeFirst();
}

// The code is a QVariant so that text codes and the integer code of tipoContatore share this path.
// Only the value is bound; the column name is spliced into the SQL text.
template <class T> std::optional<T> perCodice(Db& db, const QString& column, const QVariant& code) {
    SqlQuery q(db,
               recordsql::select<T>(QStringLiteral(" WHERE ") + column + QStringLiteral(" = :c")));
    q.bind(QStringLiteral(":c"), code).exec();
    return first(recordsql::readAll<T>(q));
}

// The order text is pasted after ORDER BY as it stands, so callers pass a column name. No filter
// is applied, so every row of the table is returned.
template <class T> QList<T> tutti(Db& db, const QString& order) {
    SqlQuery q(db, recordsql::select<T>(QStringLiteral(" ORDER BY ") + order));
    q.exec();
    return recordsql::readAll<T>(q);
}

// Table and column are joined into the statement text and only the code is bound. A code with no
// row deletes nothing, and this function raises nothing for it.
void eliminaPerCodice(Db& db, const QString& table, const QString& column, const QVariant& code) {
    SqlQuery(db, QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + column +
                     QStringLiteral(" = :c"))
        .bind(QStringLiteral(":c"), code)
        .exec();
}

} // namespace

// Only UniqueViolation is translated; any other database error reaches the caller unchanged.
template <class T> void TabelleContrattiRepository::inserisciCodice(const T& record) {
    try {
        if (m_db.inTransaction()) {
            // A refused insert must not spoil the caller's transaction on PostgreSQL.
            Savepoint sp(m_db);
            // sp.release is reached only when the insert succeeded; a throwing insert leaves the
            // scope without it.
            recordsql::insert(m_db, record);
            sp.release();
        } else {
            // With no transaction open, the insert runs on its own and needs no savepoint.
            recordsql::insert(m_db, record);
        }
    } catch (const UniqueViolation&) {
        throw UserError(QStringLiteral("Codice già utilizzato!"));
    }
}

std::optional<TipiContratto> TabelleContrattiRepository::tipoContratto(const QString& id) {
    return perCodice<TipiContratto>(m_db, QStringLiteral("IdTipoContratto"), id);
}

QList<TipiContratto> TabelleContrattiRepository::tipiContratto() {
    return tutti<TipiContratto>(m_db, QStringLiteral("IdTipoContratto"));
}

void TabelleContrattiRepository::inserisciTipoContratto(const TipiContratto& tipo) {
    inserisciCodice(tipo);
}

// The update is keyed on IdTipoContratto. It returns false when no stored type has that code, so
// nothing was changed.
bool TabelleContrattiRepository::aggiornaTipoContratto(const TipiContratto& tipo) {
    return recordsql::update(m_db, tipo, {QStringLiteral("IdTipoContratto")}) > 0;
}

// Deletes only the type row itself; other tables that use the code are not touched here.
void TabelleContrattiRepository::eliminaTipoContratto(const QString& id) {
    eliminaPerCodice(m_db, QStringLiteral("PAST_TipiContratto"), QStringLiteral("IdTipoContratto"),
                     id);
}

std::optional<CatContratti> TabelleContrattiRepository::categoria(const QString& id) {
    return perCodice<CatContratti>(m_db, QStringLiteral("IdCatContratto"), id);
}

QList<CatContratti> TabelleContrattiRepository::categorie() {
    return tutti<CatContratti>(m_db, QStringLiteral("IdCatContratto"));
}

void TabelleContrattiRepository::inserisciCategoria(const CatContratti& categoria) {
    inserisciCodice(categoria);
}

bool TabelleContrattiRepository::aggiornaCategoria(const CatContratti& categoria) {
    return recordsql::update(m_db, categoria, {QStringLiteral("IdCatContratto")}) > 0;
}

void TabelleContrattiRepository::eliminaCategoria(const QString& id) {
    eliminaPerCodice(m_db, QStringLiteral("PAST_CatContratti"), QStringLiteral("IdCatContratto"),
                     id);
}

std::optional<IndRicPrezziT> TabelleContrattiRepository::tabellaIndici(const QString& id) {
    return perCodice<IndRicPrezziT>(m_db, QStringLiteral("IdTbRicPrezzo"), id);
}

QList<IndRicPrezziT> TabelleContrattiRepository::tabelleIndici() {
    return tutti<IndRicPrezziT>(m_db, QStringLiteral("IdTbRicPrezzo"));
}

void TabelleContrattiRepository::inserisciTabellaIndici(const IndRicPrezziT& tabella) {
    inserisciCodice(tabella);
}

bool TabelleContrattiRepository::aggiornaTabellaIndici(const IndRicPrezziT& tabella) {
    return recordsql::update(m_db, tabella, {QStringLiteral("IdTbRicPrezzo")}) > 0;
}

void TabelleContrattiRepository::eliminaTabellaIndici(const QString& id) {
    // Values are removed before their head, so no value is left without its table.
    const auto work = [&] {
        eliminaPerCodice(m_db, QStringLiteral("PAST_IndRicPrezziR"),
                         QStringLiteral("IdTbRicPrezzo"), id);
        eliminaPerCodice(m_db, QStringLiteral("PAST_IndRicPrezziT"),
                         QStringLiteral("IdTbRicPrezzo"), id);
    };
    // Inside a caller's transaction both deletes join it and the commit is left to the caller.
    // Otherwise a WriteTx holds them together, and commit is reached only when both deletes
    // succeeded.
    if (m_db.inTransaction()) {
        work();
        return;
    }
    WriteTx tx(m_db);
    work();
    tx.commit();
}

// Sorted by validity date, then by row number, so values with the same date keep the order they
// were added in.
QList<IndRicPrezziR> TabelleContrattiRepository::valoriIndice(const QString& id) {
    SqlQuery q(m_db, recordsql::select<IndRicPrezziR>(QStringLiteral(
                         " WHERE IdTbRicPrezzo = :t ORDER BY DataValidita, ContaRighe")));
    q.bind(QStringLiteral(":t"), id).exec();
    return recordsql::readAll<IndRicPrezziR>(q);
}

void TabelleContrattiRepository::inserisciValoreIndice(IndRicPrezziR& valore) {
    // The record is taken by reference, so the caller sees the number assigned. Example: stored
    // rows 1, 2 and 5 give MAX 5 and then 6; a table with no values gives COALESCE 0, then 1. The
    // fallback of 1 covers a query that returns no row.
    if (valore.ContaRighe == 0) {
        SqlQuery q(m_db, QStringLiteral("SELECT COALESCE(MAX(ContaRighe), 0) + 1 AS n "
                                        "FROM PAST_IndRicPrezziR WHERE IdTbRicPrezzo = :t"));
        q.bind(QStringLiteral(":t"), valore.IdTbRicPrezzo).exec();
        valore.ContaRighe = q.next() ? q.integer(QStringLiteral("n")) : 1;
    }
    inserisciCodice(valore);
}

bool TabelleContrattiRepository::aggiornaValoreIndice(const IndRicPrezziR& valore) {
    // Keyed on both table and row number, so only that one value is changed.
    return recordsql::update(m_db, valore,
                             {QStringLiteral("IdTbRicPrezzo"), QStringLiteral("ContaRighe")}) > 0;
}

// Removes a single value. The others keep their numbers, so the gap stays: the next insert with 0
// still takes MAX + 1.
void TabelleContrattiRepository::eliminaValoreIndice(const QString& id, int contaRighe) {
    SqlQuery(m_db, QStringLiteral("DELETE FROM PAST_IndRicPrezziR WHERE IdTbRicPrezzo = :t "
                                  "AND ContaRighe = :r"))
        .bind(QStringLiteral(":t"), id)
        .bind(QStringLiteral(":r"), contaRighe)
        .exec();
}

std::optional<TipoContatoriContr> TabelleContrattiRepository::tipoContatore(int id) {
    return perCodice<TipoContatoriContr>(m_db, QStringLiteral("IdTipoContatore"), id);
}

QList<TipoContatoriContr> TabelleContrattiRepository::tipiContatore() {
    return tutti<TipoContatoriContr>(m_db, QStringLiteral("IdTipoContatore"));
}

void TabelleContrattiRepository::inserisciTipoContatore(const TipoContatoriContr& tipo) {
    inserisciCodice(tipo);
}

bool TabelleContrattiRepository::aggiornaTipoContatore(const TipoContatoriContr& tipo) {
    return recordsql::update(m_db, tipo, {QStringLiteral("IdTipoContatore")}) > 0;
}

void TabelleContrattiRepository::eliminaTipoContatore(int id) {
    eliminaPerCodice(m_db, QStringLiteral("PAST_TipoContatoriContr"),
                     QStringLiteral("IdTipoContatore"), id);
}

// Only the dates are read, not the descriptions. Repeated dates collapse into one entry of the
// set.
QSet<QDate> TabelleContrattiRepository::dateFestivita() {
    SqlQuery q(m_db, QStringLiteral("SELECT Data FROM PAST_DateFestivita"));
    q.exec();
    QSet<QDate> out;
    while (q.next())
        out.insert(q.date(QStringLiteral("Data")));
    return out;
}

bool TabelleContrattiRepository::aggiungiDataFestivita(const QDate& data,
                                                       const QString& descrizione) {
    // Counts first, so a date already listed returns false and is not inserted a second time. true
    // means the insert ran.
    SqlQuery q(m_db,
               QStringLiteral("SELECT COUNT(*) AS n FROM PAST_DateFestivita WHERE Data = :d"));
    q.bind(QStringLiteral(":d"), data).exec();
    if (q.next() && q.integer(QStringLiteral("n")) > 0)
        return false;
    SqlQuery(m_db, QStringLiteral("INSERT INTO PAST_DateFestivita (Data, DsFestivita) "
                                  "VALUES (:d, :ds)"))
        .bind(QStringLiteral(":d"), data)
        .bind(QStringLiteral(":ds"), descrizione)
        .exec();
    return true;
}

bool TabelleContrattiRepository::tipoInterventoEsiste(const QString& id) {
    SqlQuery q(m_db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_TipIntervT "
                                    "WHERE IdTipoIntervento = :id"));
    q.bind(QStringLiteral(":id"), id).exec();
    // Also false when the count query gives no row.
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

} // namespace arv
