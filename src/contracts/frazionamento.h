#pragma once

#include "contrattirecords.h"
#include "importicontratto.h"
#include "righecontratto.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace arv {

/// One instalment of a row being split (the buffer the split dialog edits).
struct RataFrazionata {
    QDate DataInizio;
    QDate DataFine;
    Decimal Quantita;
    Decimal Prezzo;
    int FlFrazionata = 1;
    int Periodi = 0;
    int FlCopie = 0;
    int Mese = 0;
    int Anno = 0;
    Decimal QtaMonteOre;
    QString IdRigaFrazionata;
    int NrRataFrazionata = 0;

    static const RecordFields<RataFrazionata>& fields();
};

/// The identifier of a split: the time of the split as "yyyyMMddHHmmss". While `usato` says the
/// identifier is taken (another split of the same contract in the same second), the next second
/// is tried, so the format stays and two splits never share it.
QString nuovoIdRigaFrazionata(const QDateTime& adesso,
                              const std::function<bool(const QString&)>& usato);

/// The months of a row's period that an equal split divides: the months the period touches,
/// less one when the period starts after the 1st, unless they are the contract's duration or a
/// multiple of it. Throws UserError when the head has no duration or the row no valid period.
int mesiDaFrazionare(const ContrattiR& riga, const ContrattiT& testa);

/// The message of a split whose instalments would not be whole months.
QString testoMesiNonUguali(int mesi, int periodi);

/// `periodi` equal instalments of `mesi` months: consecutive periods of mesi / periodi months
/// from the row's start, each with the row's quantity, the price divided (format 5) and, with
/// `frazionaMonte`, the row's allowance flag and hours divided (format 7), else none. Throws
/// UserError when `periodi` is below 1 or does not divide `mesi`.
QList<RataFrazionata> rateUguali(const ContrattiR& riga, int mesi, int periodi, bool frazionaMonte,
                                 const QString& idRigaFrazionata, const ParametriImporti& p);

/// The instalments of a distribution ("Genera"): `numeroRate` periods of `valore` units
/// (0 days, 1 months, 2 years) from the row's start. A row with a quantity up to 1 divides its
/// price (format 3), any other its quantity (format 7). With `frazionaMonte` the allowance
/// flag and hours are divided as in an equal split. Throws UserError
/// "Numero rate o periodicita non impostate !" when either number is not above 0.
QList<RataFrazionata> rateRipartizione(const ContrattiR& riga, int numeroRate, int valore,
                                       int unita, bool frazionaMonte,
                                       const QString& idRigaFrazionata, const ParametriImporti& p);

/// Checks every instalment before any is applied: a start and an end not before it, periods at
/// least 1. Throws UserError naming the instalment.
void controllaRate(const QList<RataFrazionata>& rate);

/// Applies checked instalments to row `riga`: the first rewrites it (end, quantity, price,
/// periods, allowance, split identifier and number; used allowance back to 0); each further one
/// is appended as a copy of the row for its own period, with order number `numOrdine`, no
/// maintenance scheme and no used allowance. Every row touched gets its amounts again.
void applicaRate(const QList<RataFrazionata>& rate, const QString& idRigaFrazionata,
                 const ContrattiT& testa, int numOrdine, RigheContratto& righe, int riga,
                 const ParametriImporti& p);

} // namespace arv
