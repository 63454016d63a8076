/*
 * Gives untyped access to the host's document tables. ColonneDocumento reads a table's definition
 * once and keeps each column's position and kind. RecordDocumento holds one QVariant per column
 * and converts every value it is given to that column's kind. InserimentoDocumento turns the same
 * column list into one prepared INSERT and binds a record's values by position. A RecordDocumento
 * and an InserimentoDocumento keep a pointer or reference to their ColonneDocumento, so that
 * object must outlive both.
 */
#include "documentorecord.h"

#include "host/masters/masterstore.h"
#include "platform/error.h"

#include <QSqlField>
#include <QSqlRecord>

namespace arv {

ColonneDocumento::ColonneDocumento(const QString& tabella) {
    const MasterTable& def = MasterStore::table(tabella);
    m_tabella = def.name();
    m_identity = def.identityColumn();
    for (const MasterColumn& c : def.columns()) {
        // Two maps serve ColonneDocumento::indice: the exact name is tried first, then the
        // lower-case one. If two names differ only by case, the lower-case map keeps the later
        // one.
        m_indici.insert(c.name.toLower(), int(m_nomi.size()));
        m_esatti.insert(c.name, int(m_nomi.size()));
        m_nomi << c.name;
        m_tipi << c.kind;
    }
}

RecordDocumento::RecordDocumento(const ColonneDocumento& colonne) : m_colonne(&colonne) {
    m_valori.resize(colonne.count());
    for (int i = 0; i < colonne.count(); ++i) {
        switch (colonne.tipo(i)) {
        case MasterColKind::Code:
        case MasterColKind::Text:
        case MasterColKind::Memo:
            // Text columns start as an empty, non-null string, so an unset column is bound as ''
            // rather than NULL.
            m_valori[i] = QString(QLatin1String(""));
            break;
        case MasterColKind::Decimal:
            m_valori[i] = QVariant::fromValue(Decimal());
            break;
        case MasterColKind::Date:
            m_valori[i] = QDate();
            break;
        // Every other kind, identity included, starts at 0.
        default:
            m_valori[i] = 0;
        }
    }
}

void RecordDocumento::set(const QString& colonna, const QVariant& valore) {
    if (!setSePresente(colonna, valore))
        throw Error(QStringLiteral("Colonna inesistente in %1: %2")
                        .arg(m_colonne->tabella(), colonna));
}

bool RecordDocumento::setSePresente(const QString& colonna, const QVariant& valore) {
    const int i = m_colonne->indice(colonna);
    if (i < 0)
        return false;
    setIndice(i, valore);
    return true;
}

void RecordDocumento::setIndice(int i, const QVariant& valore) {
    switch (m_colonne->tipo(i)) {
    case MasterColKind::Code:
    case MasterColKind::Text:
    case MasterColKind::Memo: {
        const QString t = valore.toString();
        // A null string, such as one from an invalid QVariant, is stored as ''.
        m_valori[i] = t.isNull() ? QString(QLatin1String("")) : t;
        break;
    }
    case MasterColKind::Decimal:
        // A value already of type Decimal is kept as it is. Anything else is converted through its
        // text: QVariant(12.5) becomes "12.5" and then Decimal.
        m_valori[i] = valore.canConvert<Decimal>() && valore.metaType() == QMetaType::fromType<Decimal>()
                          ? valore
                          : QVariant::fromValue(Decimal::fromString(valore.toString()));
        break;
    case MasterColKind::Date:
        m_valori[i] = valore.toDate();
        break;
    default:
        // Non-numeric input becomes 0, since toInt returns 0 when conversion fails.
        m_valori[i] = valore.toInt();
    }
}

QVariant RecordDocumento::value(const QString& colonna) const {
    const int i = m_colonne->indice(colonna);
    if (i < 0)
        throw Error(QStringLiteral("Colonna inesistente in %1: %2")
                        .arg(m_colonne->tabella(), colonna));
    return m_valori[i];
}

Decimal RecordDocumento::decimal(const QString& colonna) const {
    // Throws Error like value() for an unknown column. A value stored through setValue without
    // conversion is parsed from its text.
    const QVariant v = value(colonna);
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    return Decimal::fromString(v.toString());
}

// Fields of the query that the table lacks are skipped. Table columns the query does not return
// keep their current values.
void RecordDocumento::leggi(const SqlQuery& q) {
    const QSqlRecord rec = q.record();
    for (int f = 0; f < rec.count(); ++f) {
        const int i = m_colonne->indice(rec.fieldName(f));
        if (i < 0)
            continue;
        const QString nome = rec.fieldName(f);
        switch (m_colonne->tipo(i)) {
        case MasterColKind::Decimal:
            m_valori[i] = QVariant::fromValue(q.decimal(nome));
            break;
        case MasterColKind::Date:
            m_valori[i] = q.date(nome);
            break;
        case MasterColKind::Code:
        case MasterColKind::Text:
        case MasterColKind::Memo:
            m_valori[i] = q.text(nome);
            break;
        default:
            m_valori[i] = q.integer(nome);
        }
    }
}

namespace {

// Identity columns are left out of the insert. Placeholders are named after the column's position,
// so with an identity at position 0 the first placeholder is ":c1". `indici` and `segnaposti` are
// filled in step.
QString sqlInserimento(const ColonneDocumento& c, QVector<int>& indici, QStringList& segnaposti) {
    QStringList nomi;
    for (int i = 0; i < c.count(); ++i) {
        if (c.tipo(i) == MasterColKind::Identity)
            continue;
        indici << i;
        nomi << c.nome(i);
        segnaposti << QStringLiteral(":c%1").arg(i);
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(c.tabella(), nomi.join(QStringLiteral(", ")),
                           segnaposti.join(QStringLiteral(", ")));
    // RETURNING is added only when the table defines an identity column. inserisci reads the new
    // key from the returned row.
    if (!c.identity().isEmpty())
        sql += QStringLiteral(" RETURNING ") + c.identity();
    return sql;
}

} // namespace

// The members are declared in this order: m_indici and m_segnaposti are built before m_query, so
// sqlInserimento can fill them while the statement is prepared.
InserimentoDocumento::InserimentoDocumento(Db& db, const ColonneDocumento& colonne)
    : m_colonne(colonne), m_query(db, sqlInserimento(colonne, m_indici, m_segnaposti)) {}

int InserimentoDocumento::inserisci(const RecordDocumento& r) {
    // The placeholders stand in the statement in the order of m_indici.
    for (int n = 0; n < m_indici.size(); ++n)
        m_query.bindAt(n, r.value(m_indici[n]));
    m_query.exec();
    if (m_colonne.identity().isEmpty())
        return 0;
    // An identity table that returns no row is a database error; no key can be given back.
    if (!m_query.next())
        throw DbError(QStringLiteral("Errore del database"),
                      QStringLiteral("nessuna chiave restituita da ") + m_colonne.tabella());
    const int k = m_query.integer(m_colonne.identity());
    // The result set is released so the same prepared statement can run for the next record.
    m_query.finish();
    return k;
}

} // namespace arv
