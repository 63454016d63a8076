#pragma once

#include "platform/db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace arv {

/// Which installations a list shows. Every condition set is joined with AND; values are bound.
struct FiltroImpianti {
    QString IdContoTp;
    QString IdConto;
    std::optional<int> IdDestinazione;
    QString IdTipoImpianto;
    QDate DaData;
    QDate AData;
    std::optional<int> SerieDa; ///< unset: no condition; 0 is a bound
    std::optional<int> SerieA;
    int AnnoDa = 0; ///< 0: no condition
    int AnnoA = 0;
    QString IdImpiantoDa; ///< empty: no condition
    QString IdImpiantoA;
    int EscludiKImpiantiT = 0; ///< an installation left out (the one being edited)
    int SoloKImpiantiT = 0;    ///< only this installation (a call's linked one); 0: any
    /// Compare the number range by value (automatic numbering: 9 before 10); as text otherwise.
    bool numeriNumerici = true;
};

/// The heads of the installations of a filter, as "Elenco Impianti" shows them: the head's
/// columns with its contract (`AnnoCon`, `SerieCon`, `IdContratto`, `DsContratto`,
/// `IdTipoContratto`, `DsTipoContratto`), the type's `DsTipoImpianto` and the customer's
/// `RagioneSociale`; ordered by year, date, series and number.
QList<QVariantMap> elencoImpianti(Db& db, const FiltroImpianti& filtro);

/// Installations with a row whose warranty ends between `dal` and `al` (both included), with the
/// customer's name, ordered by year, series and number.
QList<QVariantMap> garanzieInScadenza(Db& db, const QDate& dal, const QDate& al);

} // namespace arv
