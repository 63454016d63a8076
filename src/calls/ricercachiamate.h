#pragma once

#include "platform/db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace arv {

/// The filters of "Ricerca Chiamate"; an empty text, 0 or an invalid date is no condition.
struct FiltriChiamate {
    int Anno = 0;
    QDate DaData;
    QDate AData;
    int TipoCl = -1; ///< -1: any kind of account
    QString IdConto;
    int IdDestinazione = 0;
    int IdChiamata = 0;
    QString IdTipoChiamata;
    int FlChiusa = -1; ///< -1 any, 0 open, 1 closed
    int IdStatoChi = 0;
    QString IdGruppo;
    QString IdTecnico;    ///< initial technician
    QString IdTecnicoAtt; ///< current technician
    QString IdTecnicoRic; ///< requesting technician
    QString IdOggetto;
    QDate DataScad;       ///< deadline on or before
};

/// The calls of the filters, newest first (at most `limite`), each with its key, number, date,
/// account and name, object, technician and state. Provisional customers that have become
/// customers are converted first. Every value is bound.
QList<QVariantMap> cercaChiamate(Db& db, const FiltriChiamate& f, int limite = 500);

/// The calls of an account ("Stor.Chiamate"): the same kind and code, the same destination
/// when it is not 0; `flStorico` 0 the working date's year, 1 every year, 2 from the year
/// before. Ordered by date descending and number.
QList<QVariantMap> storicoChiamate(Db& db, const QString& idContoTp, const QString& idConto,
                                   int idDestinazione, int flStorico, const QDate& oggi);

} // namespace arv
