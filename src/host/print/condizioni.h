#pragma once

#include "platform/where.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace arv {

/// The conditions of a print, built from its parameters: each clause is added only when its
/// parameter is set, with its values bound (never pasted into the SQL), and the result fills
/// the templates' "{WHERE XWHERE}" / "{ WHERE XWHERE}" / "{AND XWHERE}" placeholders:
///
///     CondizioniStampa c;
///     c.intervallo("T.IdTipoContratto", p["IdTipoContratto"], p["IdTipoContrattoA"]);
///     c.dateIntervallo("T.Data", p["DataContrattoDa"], p["DataContrattoA"]);
///     c.ugualeSalvo("T.FlRicevuto", p["FlRicevuto"], 99);
///     QuerySource src(db, sql, c.where(), "T.Anno, T.Serie");
///
/// "Set" means: a text not blank, a valid date, a number (an int or a numeric text). Column
/// names are program text.
class CondizioniStampa {
public:
    /// `column >= from` and `column <= to`, each when its bound is set (texts and numbers).
    CondizioniStampa& intervallo(const QString& column, const QVariant& from, const QVariant& to);
    /// The same for dates (a null or invalid date is not set).
    CondizioniStampa& dateIntervallo(const QString& column, const QVariant& from,
                                     const QVariant& to);
    /// Integer bounds set only when at least `minimo` (series 0 counts, year 0 does not).
    CondizioniStampa& intervalloDa(const QString& column, const QVariant& from, const QVariant& to,
                                   int minimo);
    /// `column = value` when set.
    CondizioniStampa& uguale(const QString& column, const QVariant& value);
    /// `column = value` unless the value is `qualsiasi` (99 for "any").
    CondizioniStampa& ugualeSalvo(const QString& column, const QVariant& value, int qualsiasi);
    /// A condition of program text with its values, always added.
    CondizioniStampa& clausola(const QString& condition, const QList<QVariant>& values = {});
    /// One condition true when any of the alternatives holds (agents 1 or 2 in a range).
    CondizioniStampa& unaDelle(const QList<CondizioniStampa>& alternatives);
    /// An empty selection: `counterColumn = -1`.
    CondizioniStampa& nessuno(const QString& counterColumn);
    /// `column IN (?, ?, ...)` over the values, bound; `counterColumn = -1` when none.
    CondizioniStampa& tra(const QString& column, const QList<QVariant>& values);

    bool isEmpty() const { return m_where.isEmpty(); }
    const Where& where() const { return m_where; }

    /// Whether a parameter value counts as set.
    static bool impostato(const QVariant& value);

private:
    Where m_where;
};

} // namespace arv
