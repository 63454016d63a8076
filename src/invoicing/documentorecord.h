#pragma once

#include "host/masters/mastertable.h"
#include "platform/decimal.h"
#include "platform/sqlquery.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace arv {

class Db;

/// The columns of a host document table (heads, rows, details) in their order, as the host's
/// table definition gives them.
class ColonneDocumento {
public:
    explicit ColonneDocumento(const QString& tabella);

    const QString& tabella() const { return m_tabella; }
    const QString& identity() const { return m_identity; }
    int count() const { return int(m_nomi.size()); }
    const QString& nome(int i) const { return m_nomi[i]; }
    MasterColKind tipo(int i) const { return m_tipi[i]; }
    /// Position of a column (without case); -1 when the table has none.
    int indice(const QString& nome) const {
        const auto it = m_esatti.constFind(nome);
        return it != m_esatti.cend() ? *it : m_indici.value(nome.toLower(), -1);
    }

private:
    QString m_tabella;
    QString m_identity;
    QStringList m_nomi;
    QVector<MasterColKind> m_tipi;
    QHash<QString, int> m_indici; ///< lower-case names
    QHash<QString, int> m_esatti; ///< names as the table defines them
};

/// One record of a document table: every column with its value, empty ones at their default
/// (0, '', no date).
class RecordDocumento {
public:
    explicit RecordDocumento(const ColonneDocumento& colonne);

    const ColonneDocumento& colonne() const { return *m_colonne; }
    /// Sets a column; throws Error for a column the table does not have.
    void set(const QString& colonna, const QVariant& valore);
    /// Sets a column when the table has it; false otherwise.
    bool setSePresente(const QString& colonna, const QVariant& valore);
    /// Sets the column at a position (ColonneDocumento::indice), as set() does.
    void setIndice(int i, const QVariant& valore);
    QVariant value(const QString& colonna) const;
    QVariant value(int i) const { return m_valori[i]; }
    void setValue(int i, const QVariant& v) { m_valori[i] = v; }
    QString text(const QString& colonna) const { return value(colonna).toString(); }
    int integer(const QString& colonna) const { return value(colonna).toInt(); }
    Decimal decimal(const QString& colonna) const;
    QDate date(const QString& colonna) const { return value(colonna).toDate(); }

    /// Reads the current record of a query: the columns the query has, by name.
    void leggi(const SqlQuery& q);

private:
    const ColonneDocumento* m_colonne;
    QVector<QVariant> m_valori;
};

/// The insert of a document table, prepared once and run for every record; returns the counter
/// the database gave (0 for a table without one).
class InserimentoDocumento {
public:
    InserimentoDocumento(Db& db, const ColonneDocumento& colonne);
    int inserisci(const RecordDocumento& r);

private:
    const ColonneDocumento& m_colonne;
    QVector<int> m_indici;      ///< columns written (all but the counter)
    QStringList m_segnaposti;   ///< their placeholders
    SqlQuery m_query;
};

} // namespace arv
