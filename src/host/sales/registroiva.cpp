/*
 * Numbers sales documents from the VAT protocol table ProtIVA, whose row for each year and series
 * keeps, per register type, the last number and its date in the columns chosen by colonne.
 * leggiBloccando reads that pair inside the caller's transaction, locking the row on PostgreSQL,
 * and CalcolaNumeroFattura, registraNumero and restituisciNumero then move the counter through
 * scrivi. numeraDocumento chains these: it checks the table and fiscal year, tries numbers upward
 * from last plus one until the caller's insert goes in, checks the date order against the
 * neighbouring documents and records the number used. NumerazioneProvvisoria hands out numbers
 * without writing, and segnaFatturaEmessa flags an invoice as printed.
 */
#include "registroiva.h"

#include "host/masters/accounting.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

namespace arv {

// Number 12 with series 3 gives "12-3/" followed by the year; series 0 or 1 leaves the series out,
// giving "12/" and the year.
QString numeroDocumentoVendita(int numero, int serie, int anno) {
    QString n = QString::number(numero);
    if (serie > 1)
        n += QLatin1Char('-') + QString::number(serie);
    return n + QLatin1Char('/') + QString::number(anno);
}

QString numeroDocumentoVenditaFile(int numero, int serie, int anno) {
    // The same text with the slash turned into an underscore, e.g. "12-3_" plus the year, so it
    // can stand in a file name.
    return numeroDocumentoVendita(numero, serie, anno).replace(QLatin1Char('/'), QLatin1Char('_'));
}

namespace {

// Upper bound on the numbers numeraDocumento tries past the register's last one before giving up.
constexpr int kMaxTentativi = 100;

QString dataTesto(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

/// Head tables numbered on the register: identifiers never come from input.
void controllaTabella(const QString& tabella) {
    // The name is spliced into the SQL text of ControllaDataDocumento, so any other name throws
    // before a query is built; the match ignores case.
    static const QStringList known{QStringLiteral("FattureCliTeste"),
                                   QStringLiteral("FattureCliTProv"),
                                   QStringLiteral("BolleCliTeste"),
                                   QStringLiteral("OfferteCliTeste")};
    if (!known.contains(tabella, Qt::CaseInsensitive))
        throw Error(QStringLiteral("Tabella non numerata dal registro IVA: %1").arg(tabella));
}

} // namespace

// Each register type maps to its number and date columns in ProtIVA; a value outside the three
// cases falls past the switch and throws.
RegistroIva::Colonne RegistroIva::colonne(TipoRegistroIva tipo) {
    switch (tipo) {
    case TipoRegistroIva::Vendite:
        return {QStringLiteral("NumUltFatturaV"), QStringLiteral("DataUltFatturaV")};
    case TipoRegistroIva::NoteCredito:
        return {QStringLiteral("NumUltFatturaC"), QStringLiteral("DataUltFatturaS")};
    case TipoRegistroIva::Corrispettivi:
        return {QStringLiteral("NumUltFatturaCR"), QStringLiteral("DataUltFatturaCR")};
    }
    throw Error(QStringLiteral("Tipo registro IVA non valido: %1").arg(int(tipo)));
}

// Reads without a lock and writes nothing: the register's last number plus one, or UserError when
// the year and series have no ProtIVA row.
int RegistroIva::prossimoNumero(int anno, int serie, TipoRegistroIva tipo) {
    const Colonne c = colonne(tipo);
    SqlQuery q(m_db, QStringLiteral("SELECT %1 AS n FROM ProtIVA WHERE Anno = :a AND Serie = :s")
                         .arg(c.numero));
    q.bind(QStringLiteral(":a"), anno).bind(QStringLiteral(":s"), serie).exec();
    if (!q.next())
        throw UserError(QStringLiteral("Tabella protocolli Iva non trovata (anno %1, serie %2)")
                            .arg(anno)
                            .arg(serie));
    return q.integer(QStringLiteral("n")) + 1;
}

std::pair<int, QDate> RegistroIva::leggiBloccando(int anno, int serie, TipoRegistroIva tipo) {
    // Outside a transaction the PostgreSQL row lock, or SQLite's write lock, would end before the
    // following write, letting two processes read the same last number.
    if (!m_db.inTransaction())
        throw Error(QStringLiteral("La numerazione dal registro IVA richiede una transazione"));
    const Colonne c = colonne(tipo);
    // SQLite's writer already holds the database (BEGIN IMMEDIATE); PostgreSQL locks the row,
    // so a second process numbering the same series waits here until this one ends.
    const QString lock = m_db.dialect().isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
    SqlQuery& q = m_db.prepared(QStringLiteral("SELECT %1 AS n, %2 AS d FROM ProtIVA "
                                               "WHERE Anno = :a AND Serie = :s")
                                    .arg(c.numero, c.data) +
                                lock);
    q.bind(QStringLiteral(":a"), anno).bind(QStringLiteral(":s"), serie).exec();
    if (!q.next())
        throw UserError(QStringLiteral("Tabella protocolli Iva non trovata (anno %1, serie %2)")
                            .arg(anno)
                            .arg(serie));
    const std::pair<int, QDate> letto{q.integer(QStringLiteral("n")), q.date(QStringLiteral("d"))};
    // The read is finished before returning so that the UPDATE in scrivi runs on the connection
    // with no result still open.
    q.finish();
    return letto;
}

void RegistroIva::scrivi(int anno, int serie, TipoRegistroIva tipo, int numero,
                         const QDate& data) {
    const Colonne c = colonne(tipo);
    SqlQuery& upd = m_db.prepared(QStringLiteral("UPDATE ProtIVA SET %1 = :n, %2 = :d "
                                                 "WHERE Anno = :a AND Serie = :s")
                                      .arg(c.numero, c.data));
    upd.bind(QStringLiteral(":n"), numero);
    // An invalid date writes NULL, typed as a string on SQLite and as a date on PostgreSQL.
    if (data.isValid())
        upd.bind(QStringLiteral(":d"), data);
    else
        upd.bindNull(QStringLiteral(":d"),
                     m_db.dialect().isSqlite() ? QMetaType::QString : QMetaType::QDate);
    upd.bind(QStringLiteral(":a"), anno).bind(QStringLiteral(":s"), serie).exec();
    // Exactly one row must change; zero means the year and series row is gone.
    if (upd.rowsAffected() != 1)
        throw UserError(QStringLiteral("Tabella protocolli Iva non aggiornata correttamente"));
}

int RegistroIva::CalcolaNumeroFattura(int anno, int serie, TipoRegistroIva tipo,
                                      const QDate& data) {
    const auto [ultimo, dataUltima] = leggiBloccando(anno, serie, tipo);
    const int numero = ultimo + 1;
    // The stored date only moves forward: when the last date is later than data, or data is
    // invalid, the last date is written back unchanged.
    scrivi(anno, serie, tipo, numero,
           data.isValid() && (!dataUltima.isValid() || dataUltima < data) ? data : dataUltima);
    return numero;
}

void RegistroIva::registraNumero(int anno, int serie, TipoRegistroIva tipo, int numero,
                                 const QDate& data) {
    const auto [ultimo, dataUltima] = leggiBloccando(anno, serie, tipo);
    const QDate d =
        data.isValid() && (!dataUltima.isValid() || dataUltima < data) ? data : dataUltima;
    // The counter never goes down: with last 15, numero 12 leaves 15 and may only advance the
    // date; numero 17 writes 17, leaving 16 unused.
    if (numero > ultimo || d != dataUltima)
        scrivi(anno, serie, tipo, std::max(numero, ultimo), d);
}

void RegistroIva::restituisciNumero(int anno, int serie, TipoRegistroIva tipo, int numero) {
    const auto [ultimo, dataUltima] = leggiBloccando(anno, serie, tipo);
    // Only the latest number can be given back: with last 15, numero 15 sets 14 and keeps the
    // date; numero 12 changes nothing.
    if (numero == ultimo && ultimo > 0)
        scrivi(anno, serie, tipo, ultimo - 1, dataUltima);
}

void RegistroIva::ControllaDataDocumento(const QString& tabellaTeste, int anno, int serie,
                                         int numero, const QDate& data) {
    controllaTabella(tabellaTeste);
    // The nearest numbers rather than n - 1 and n + 1 alone: a deleted document leaves a gap
    // that must not hide the order of the documents around it.
    const auto vicino = [&](bool precedente) -> std::optional<std::pair<int, QDate>> {
        SqlQuery q(m_db, QStringLiteral("SELECT Numero, DataDocumento FROM %1 "
                                        "WHERE Anno = :a AND Serie = :s AND Numero %2 :n "
                                        "ORDER BY Numero %3 LIMIT 1")
                             .arg(tabellaTeste, precedente ? QStringLiteral("<") : QStringLiteral(">"),
                                  precedente ? QStringLiteral("DESC") : QStringLiteral("ASC")));
        q.bind(QStringLiteral(":a"), anno)
            .bind(QStringLiteral(":s"), serie)
            .bind(QStringLiteral(":n"), numero)
            .exec();
        if (!q.next())
            return std::nullopt;
        return std::make_pair(q.integer(QStringLiteral("Numero")),
                              q.date(QStringLiteral("DataDocumento")));
    };
    // A previous document dated after this one is refused, as is a following one dated before it;
    // neighbours with no valid date are not compared.
    if (const auto p = vicino(true); p && p->second.isValid() && p->second > data) {
        throw UserError(QStringLiteral("Documento %1/%2 del %3: il documento precedente (n. %4 "
                                       "del %5) ha data successiva")
                            .arg(numero)
                            .arg(serie)
                            .arg(dataTesto(data))
                            .arg(p->first)
                            .arg(dataTesto(p->second)));
    }
    if (const auto n = vicino(false); n && n->second.isValid() && n->second < data) {
        throw UserError(QStringLiteral("Documento %1/%2 del %3: il documento successivo (n. %4 "
                                       "del %5) ha data precedente")
                            .arg(numero)
                            .arg(serie)
                            .arg(dataTesto(data))
                            .arg(n->first)
                            .arg(dataTesto(n->second)));
    }
}

void RegistroIva::ControllaEsercizio(const QDate& data) {
    if (!data.isValid())
        throw UserError(QStringLiteral("Data documento non valida"));
    // With no fiscal years defined any valid date is accepted; otherwise the date must fall in an
    // open year.
    if (m_accounting.esercizi().isEmpty())
        return;
    const auto e = m_accounting.esercizioAl(data);
    if (!e)
        throw UserError(QStringLiteral("La data %1 non appartiene ad alcun esercizio contabile")
                            .arg(dataTesto(data)));
    if (e->Chiuso)
        throw UserError(QStringLiteral("L'esercizio %1 è chiuso: la data %2 non è ammessa")
                            .arg(e->Esercizio)
                            .arg(dataTesto(data)));
}

int RegistroIva::numeraDocumento(const QString& tabellaTeste, int anno, int serie,
                                 TipoRegistroIva tipo, const QDate& data,
                                 const std::function<void(int numero)>& insert) {
    controllaTabella(tabellaTeste);
    ControllaEsercizio(data);
    // The attempt index passed to the callback is added to the first candidate, so with last 40
    // the inserts try 41, then 42, and so on.
    const int primo = leggiBloccando(anno, serie, tipo).first + 1;
    int usato = 0;
    retryOnUniqueViolation(m_db, kMaxTentativi, [&](int tentativo) {
        usato = primo + tentativo;
        insert(usato);
    });
    // The date order is checked against the number actually used, which can be above the first
    // candidate when lower ones were taken.
    ControllaDataDocumento(tabellaTeste, anno, serie, usato, data);
    // registraNumero rather than CalcolaNumeroFattura, because the number is already fixed and may
    // lie past last plus one.
    registraNumero(anno, serie, tipo, usato, data);
    return usato;
}

// One counter per year, series and register type: the first call takes the register's next number,
// later calls add one in memory, and ProtIVA is never written, so last 40 yields 41, 42, 43.
int NumerazioneProvvisoria::prossimo(int anno, int serie, TipoRegistroIva tipo) {
    const QString key = QStringLiteral("%1.%2.%3").arg(anno).arg(serie).arg(int(tipo));
    auto it = m_progressivi.find(key);
    if (it == m_progressivi.end())
        it = m_progressivi.insert(key, m_registro.prossimoNumero(anno, serie, tipo));
    else
        ++*it;
    return *it;
}

void segnaFatturaEmessa(Db& db, int kFattCliT) {
    WriteTx tx(db);
    SqlQuery q(db, QStringLiteral("SELECT FlStampa FROM FattureCliTeste WHERE KFattCliT = :k"));
    q.bind(QStringLiteral(":k"), kFattCliT).exec();
    if (!q.next())
        throw UserError(QStringLiteral("Documento non trovato"));
    const bool emessa = q.integer(QStringLiteral("FlStampa")) != 0;
    q.finish();
    // An invoice already flagged returns before the commit, having written nothing; a missing one
    // throws UserError.
    if (emessa)
        return;
    SqlQuery u(db, QStringLiteral("UPDATE FattureCliTeste SET FlStampa = 1 WHERE KFattCliT = :k"));
    u.bind(QStringLiteral(":k"), kFattCliT).exec();
    tx.commit();
}

} // namespace arv
