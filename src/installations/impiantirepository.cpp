/*
 * Reads and writes installation heads (PAST_ImpiantiT) and rows (PAST_ImpiantiR) as QVariantMaps
 * keyed by column name. The column lists come once from the ScriptSet schema and drive both the
 * SQL text and the binding, so INSERT and UPDATE cover every column except the counter. lega and
 * leggi choose each column's type from its name: date, text, decimal Quantita, or integer
 * otherwise. Head inserts run inside a savepoint, so a clash on the number can be retried with the
 * next number without losing the caller's transaction.
 */
#include "impiantirepository.h"

#include "core/scriptset.h"
#include "host/dates.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

namespace arv {

namespace {

// Caps how many numbers inserisciTesta tries. Starting from a proposed 40, the last number tried
// is 139.
constexpr int kTentativiNumero = 100;

// Table names are matched ignoring case. An unknown table throws a plain Error rather than a
// UserError.
QStringList colonne(const QString& tabella) {
    for (const auto& [t, c] : ScriptSet::tables())
        if (t.compare(tabella, Qt::CaseInsensitive) == 0)
            return c;
    throw Error(QStringLiteral("Tabella sconosciuta: %1").arg(tabella));
}

// The type is inferred from the name alone: a column that starts with Data, or ends in _PD or _AD,
// is a date, as DataObsolescenza and DataInstallazione are.
bool colonnaData(const QString& c) {
    return c.startsWith(QLatin1String("Data")) || c.endsWith(QLatin1String("_PD")) ||
           c.endsWith(QLatin1String("_AD"));
}

// Text columns are listed explicitly and matched ignoring case. Any column that is neither a date,
// nor in this list, nor Quantita is bound with toInt and read as an integer.
bool colonnaTesto(const QString& c) {
    static const QStringList testi = {
        QStringLiteral("IdImpianto"),    QStringLiteral("DsImpianto"),
        QStringLiteral("DsImpiantoAgg"), QStringLiteral("IdContoTp"),
        QStringLiteral("IdConto"),       QStringLiteral("ConsegnaMerce"),
        QStringLiteral("IdTipoImpianto"), QStringLiteral("Responsabile"),
        QStringLiteral("Note"),          QStringLiteral("IdTecnico"),
        QStringLiteral("IdAgente1"),     QStringLiteral("IdAgente2"),
        QStringLiteral("IdProdotto"),    QStringLiteral("DsCodProdotto"),
        QStringLiteral("Descrizione"),   QStringLiteral("IdUm"),
        QStringLiteral("NoteRiga"),      QStringLiteral("Note01"),
        QStringLiteral("MatricolaProduttore"), QStringLiteral("CodInterno"),
        QStringLiteral("Fabbricante"),   QStringLiteral("IdFornitore"),
        QStringLiteral("Documento")};
    return testi.contains(c, Qt::CaseInsensitive);
}

/// Binds a value as the column holds it: dates NULL when empty, numbers 0, texts ''.
void lega(SqlQuery& q, const QString& colonna, const QVariant& v) {
    // The placeholder is the column name with a colon in front, matching what lista(cols, ":") and
    // assegnazioni produce.
    const QString p = QLatin1Char(':') + colonna;
    // An invalid date, including a key missing from the map, is stored as NULL rather than as a
    // blank date.
    if (colonnaData(colonna)) {
        const QDate d = v.toDate();
        if (d.isValid())
            q.bind(p, d);
        else
            q.bindNull(p, QMetaType::QDate);
    } else if (colonnaTesto(colonna)) {
        // A missing text key binds an empty string, never NULL.
        q.bind(p, v.toString());
    } else if (colonna == QLatin1String("Quantita")) {
        // Quantita keeps its QVariant as it is, so the decimal is not cut to an int. Only an
        // absent or null value becomes 0.
        q.bind(p, v.isValid() && !v.isNull() ? v : QVariant(0));
    } else {
        // Every other column binds toInt, so a missing key stores 0.
        q.bind(p, v.toInt());
    }
}

// Mirrors lega for reading, using the same name rules. A map read here can therefore be passed
// back unchanged to aggiornaTesta or aggiornaRiga.
QVariantMap leggi(const SqlQuery& q, const QStringList& cols) {
    QVariantMap out;
    for (const QString& c : cols) {
        if (colonnaData(c))
            out.insert(c, q.date(c));
        else if (colonnaTesto(c))
            out.insert(c, q.text(c));
        else if (c == QLatin1String("Quantita"))
            out.insert(c, QVariant::fromValue(q.decimal(c)));
        else
            out.insert(c, q.integer(c));
    }
    return out;
}

// With prefix ":" the same list becomes the VALUES placeholders. For example, [Anno, Serie] gives
// "Anno, Serie" or ":Anno, :Serie".
QString lista(const QStringList& cols, const QString& prefisso = {}) {
    QStringList out;
    for (const QString& c : cols)
        out << prefisso + c;
    return out.join(QStringLiteral(", "));
}

// For example, [Anno, Serie] gives "Anno = :Anno, Serie = :Serie".
QString assegnazioni(const QStringList& cols) {
    QStringList out;
    for (const QString& c : cols)
        out << c + QStringLiteral(" = :") + c;
    return out.join(QStringLiteral(", "));
}

// Takes the list by value, so the static column lists are left intact. Leaving the counter out
// lets the database assign it on insert and keeps it out of SET on update.
QStringList senza(QStringList cols, const QString& chiave) {
    cols.removeAll(chiave);
    return cols;
}

} // namespace

// Built on the first call and reused afterwards. That first call throws if the schema lacks the
// table.
const QStringList& ImpiantiRepository::colonneTesta() {
    static const QStringList c = colonne(QStringLiteral("PAST_ImpiantiT"));
    return c;
}

const QStringList& ImpiantiRepository::colonneRighe() {
    static const QStringList c = colonne(QStringLiteral("PAST_ImpiantiR"));
    return c;
}

QString ImpiantiRepository::testoNumeroEsistente() {
    return QStringLiteral("Già esistente un impianto con il numero/codice impostato!");
}

std::optional<QVariantMap> ImpiantiRepository::testa(int k) {
    SqlQuery q(m_db, QStringLiteral("SELECT %1 FROM PAST_ImpiantiT WHERE KImpiantiT = :k")
                         .arg(lista(colonneTesta())));
    q.bind(QStringLiteral(":k"), k).exec();
    if (!q.next())
        return std::nullopt;
    return leggi(q, colonneTesta());
}

// With attiveAl valid, a row needs DataObsolescenza null or on or after that day, and
// DataInstallazione null or on or before it. The same date is bound under two names. KImpiantiR
// breaks ties between rows with equal NumOrdine.
QList<QVariantMap> ImpiantiRepository::righe(int k, const QDate& attiveAl) {
    QString sql = QStringLiteral("SELECT %1 FROM PAST_ImpiantiR WHERE KImpiantiT = :k")
                      .arg(lista(colonneRighe()));
    if (attiveAl.isValid())
        sql += QStringLiteral(" AND (DataObsolescenza IS NULL OR DataObsolescenza >= :d1) "
                              "AND (DataInstallazione IS NULL OR DataInstallazione <= :d2)");
    SqlQuery q(m_db, sql + QStringLiteral(" ORDER BY NumOrdine, KImpiantiR"));
    q.bind(QStringLiteral(":k"), k);
    if (attiveAl.isValid())
        q.bind(QStringLiteral(":d1"), attiveAl).bind(QStringLiteral(":d2"), attiveAl);
    q.exec();
    QList<QVariantMap> out;
    while (q.next())
        out.append(leggi(q, colonneRighe()));
    return out;
}

std::optional<QVariantMap> ImpiantiRepository::riga(int k) {
    SqlQuery q(m_db, QStringLiteral("SELECT %1 FROM PAST_ImpiantiR WHERE KImpiantiR = :k")
                         .arg(lista(colonneRighe())));
    q.bind(QStringLiteral(":k"), k).exec();
    if (!q.next())
        return std::nullopt;
    return leggi(q, colonneRighe());
}

// Callers add 1024 to this value to place a new row after the others.
int ImpiantiRepository::maxNumOrdine(int k) {
    SqlQuery q(m_db, QStringLiteral("SELECT MAX(NumOrdine) AS n FROM PAST_ImpiantiR "
                                    "WHERE KImpiantiT = :k"));
    q.bind(QStringLiteral(":k"), k).exec();
    return q.next() ? q.integer(QStringLiteral("n")) : 0;
}

std::optional<TipoImpianto> ImpiantiRepository::tipo(const QString& id) {
    SqlQuery q(m_db, QStringLiteral("SELECT IdTipoImpianto, DsTipoImpianto, GiorniAvviso, "
                                    "SerieImpianto FROM PAST_TipiImpianto "
                                    "WHERE IdTipoImpianto = :t"));
    q.bind(QStringLiteral(":t"), id).exec();
    if (!q.next())
        return std::nullopt;
    return TipoImpianto{q.text(QStringLiteral("IdTipoImpianto")),
                        q.text(QStringLiteral("DsTipoImpianto")),
                        q.integer(QStringLiteral("GiorniAvviso")),
                        q.integer(QStringLiteral("SerieImpianto"))};
}

// The KImpiantiT <> :k condition leaves out the head being edited. With the default 0, every head
// with that year, series and number counts.
bool ImpiantiRepository::numeroUsato(int anno, int serie, const QString& id, int escludi) {
    SqlQuery q(m_db, QStringLiteral("SELECT KImpiantiT FROM PAST_ImpiantiT WHERE Anno = :a "
                                    "AND Serie = :s AND IdImpianto = :i AND KImpiantiT <> :k"));
    q.bind(QStringLiteral(":a"), anno)
        .bind(QStringLiteral(":s"), serie)
        .bind(QStringLiteral(":i"), id)
        .bind(QStringLiteral(":k"), escludi)
        .exec();
    return q.next();
}

// The counter is left out of the INSERT and read back through RETURNING into testa. On
// UniqueViolation the savepoint leaves scope unreleased and false is returned. Any other database
// error becomes a UserError carrying the driver's text.
bool ImpiantiRepository::inserisciTestaSeLibera(QVariantMap& testa) {
    const QStringList cols = senza(colonneTesta(), QStringLiteral("KImpiantiT"));
    try {
        Savepoint sp(m_db);
        {
            // The statement ends before the savepoint is released: SQLite refuses a release
            // while a statement is still open.
            SqlQuery q(m_db, QStringLiteral("INSERT INTO PAST_ImpiantiT (%1) VALUES (%2) "
                                            "RETURNING KImpiantiT")
                                 .arg(lista(cols), lista(cols, QStringLiteral(":"))));
            for (const QString& c : cols)
                lega(q, c, testa.value(c));
            // next() positions on the RETURNING row before the counter is read.
            q.exec().next();
            testa.insert(QStringLiteral("KImpiantiT"), q.integer(QStringLiteral("KImpiantiT")));
        }
        sp.release();
    } catch (const UniqueViolation&) {
        return false;
    } catch (const DbError& e) {
        // Only a taken number is worth another try.
        throw UserError(QStringLiteral("Errore in salvataggio testa documento: ") + e.text());
    }
    return true;
}

// After each clash, IdImpianto is trimmed and parsed as an integer and the next value is tried;
// for example, " 17" taken becomes "18". A manual number, or a code that is not numeric, fails at
// the first clash. The returned number may differ from the one proposed.
QString ImpiantiRepository::inserisciTesta(QVariantMap& testa, bool automatica) {
    for (int tentativo = 0; tentativo < kTentativiNumero; ++tentativo) {
        if (inserisciTestaSeLibera(testa))
            return testa.value(QStringLiteral("IdImpianto")).toString();
        // A number typed by the user is the user's to change.
        bool numerico = false;
        const int n = testa.value(QStringLiteral("IdImpianto")).toString().trimmed().toInt(&numerico);
        if (!automatica || !numerico)
            throw UserError(testoNumeroEsistente());
        testa.insert(QStringLiteral("IdImpianto"), QString::number(n + 1));
    }
    throw UserError(QStringLiteral("Errore in salvataggio testa documento: ") +
                    testoNumeroEsistente());
}

// Writes every column except the counter. Keys absent from the map therefore overwrite their
// columns with NULL dates, empty texts or 0.
void ImpiantiRepository::aggiornaTesta(const QVariantMap& testa) {
    const QStringList cols = senza(colonneTesta(), QStringLiteral("KImpiantiT"));
    SqlQuery q(m_db, QStringLiteral("UPDATE PAST_ImpiantiT SET %1 WHERE KImpiantiT = :KImpiantiT")
                         .arg(assegnazioni(cols)));
    for (const QString& c : cols)
        lega(q, c, testa.value(c));
    q.bind(QStringLiteral(":KImpiantiT"), testa.value(QStringLiteral("KImpiantiT")).toInt()).exec();
}

// Same binding as the update, so missing keys are inserted as NULL dates, empty texts or 0. The
// new counter is read through RETURNING.
int ImpiantiRepository::inserisciRiga(QVariantMap& riga) {
    const QStringList cols = senza(colonneRighe(), QStringLiteral("KImpiantiR"));
    SqlQuery q(m_db, QStringLiteral("INSERT INTO PAST_ImpiantiR (%1) VALUES (%2) "
                                    "RETURNING KImpiantiR")
                         .arg(lista(cols), lista(cols, QStringLiteral(":"))));
    for (const QString& c : cols)
        lega(q, c, riga.value(c));
    q.exec().next();
    const int k = q.integer(QStringLiteral("KImpiantiR"));
    riga.insert(QStringLiteral("KImpiantiR"), k);
    return k;
}

void ImpiantiRepository::aggiornaRiga(const QVariantMap& riga) {
    const QStringList cols = senza(colonneRighe(), QStringLiteral("KImpiantiR"));
    SqlQuery q(m_db, QStringLiteral("UPDATE PAST_ImpiantiR SET %1 WHERE KImpiantiR = :KImpiantiR")
                         .arg(assegnazioni(cols)));
    for (const QString& c : cols)
        lega(q, c, riga.value(c));
    q.bind(QStringLiteral(":KImpiantiR"), riga.value(QStringLiteral("KImpiantiR")).toInt()).exec();
}

void ImpiantiRepository::eliminaRiga(int k) {
    SqlQuery q(m_db, QStringLiteral("DELETE FROM PAST_ImpiantiR WHERE KImpiantiR = :k"));
    q.bind(QStringLiteral(":k"), k).exec();
}

// The rows are deleted first, then the head, both selected by the head counter.
void ImpiantiRepository::eliminaImpianto(int k) {
    SqlQuery r(m_db, QStringLiteral("DELETE FROM PAST_ImpiantiR WHERE KImpiantiT = :k"));
    r.bind(QStringLiteral(":k"), k).exec();
    SqlQuery t(m_db, QStringLiteral("DELETE FROM PAST_ImpiantiT WHERE KImpiantiT = :k"));
    t.bind(QStringLiteral(":k"), k).exec();
}

// Example: type "M", contract "12" and series 1 give "M-12/1  DEL: ", then the date from
// DataToStringa, " - " and the description.
QString ImpiantiRepository::estremiContratto(int k) {
    if (k == 0)
        return {};
    SqlQuery q(m_db, QStringLiteral("SELECT IdTipoContratto, IdContratto, Serie, Data, DsContratto "
                                    "FROM PAST_ContrattiT WHERE KContrattiT = :k"));
    q.bind(QStringLiteral(":k"), k).exec();
    if (!q.next())
        return {};
    return q.text(QStringLiteral("IdTipoContratto")) + QLatin1Char('-') +
           q.text(QStringLiteral("IdContratto")) + QLatin1Char('/') +
           QString::number(q.integer(QStringLiteral("Serie"))) + QStringLiteral("  DEL: ") +
           DataToStringa(q.date(QStringLiteral("Data"))) + QStringLiteral(" - ") +
           q.text(QStringLiteral("DsContratto"));
}

// All four keys must match exactly, so destination 0 matches only heads stored with 0. Ties on
// year and date go to the highest counter.
std::optional<int> ImpiantiRepository::ultimoImpianto(const QString& tp, const QString& conto,
                                                      int dest, const QString& tipo) {
    SqlQuery q(m_db, QStringLiteral("SELECT KImpiantiT FROM PAST_ImpiantiT WHERE IdContoTp = :tp "
                                    "AND IdConto = :c AND IdDestinazione = :d "
                                    "AND IdTipoImpianto = :t "
                                    "ORDER BY Anno DESC, Data DESC, KImpiantiT DESC"));
    q.bind(QStringLiteral(":tp"), tp)
        .bind(QStringLiteral(":c"), conto)
        .bind(QStringLiteral(":d"), dest)
        .bind(QStringLiteral(":t"), tipo)
        .exec();
    if (!q.next())
        return std::nullopt;
    return q.integer(QStringLiteral("KImpiantiT"));
}

} // namespace arv
