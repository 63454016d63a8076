#pragma once

#include "platform/where.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace arv {

/// The parameters of the intervention print "Stampa Interventi" (VESK0017D), one field per
/// parameter of its window.
struct ParametriStampaInterventi {
    int AnnoDa = 0;       ///< the year of the date kind, 0 any
    int AnnoA = 0;        ///< kept with the parameters, not a condition
    int DaIntervento = 0; ///< number range, 0 not set
    int AIntervento = 0;
    QString IdConto; ///< customer range
    QString IdContoA;
    int IdDestinazione = 0; ///< site, 0 any
    int KImpiantiT = 0;     ///< installation, 0 any
    QString IdTipoGuasto;
    QString IdTipoGuastoA;
    QString IdTecnico; ///< technician range; the upper bound takes the lower one when empty
    QString IdTecnicoA;
    QString MatricolaProduttore; ///< an item worked on, by serial number
    QString CodInterno;          ///< and by internal code
    QDate DaData;
    QDate AData;
    int FlTipoData = 0; ///< 0 `Data`, 1 `DataPrev`, 2 `DataInter`
    QString IdTipoChiamata;
    QString IdTipoChiamataA;
    QString IdTipoIntervento;
    QString IdTipoInterventoA;
    QString IdTipoContratto;
    QString IdTipoContrattoA;
    QString IdZona;
    int FlFatturati = -1;    ///< 0 invoiced, 1 to invoice not yet invoiced, 2 to invoice, 3 not to
                             ///< invoice, other values all
    int FlFatto = -1;        ///< 0 not carried out, 1 carried out, other values all
    int FlOrdinamento = 0;   ///< order and grouping, 0 to 10
    int FlTipoStampa = 1;    ///< 0 summary layout, 1 detailed
    int FlTipoStampaInt = 1; ///< 2 and 3 a variant of the detailed layout; 0 shows the totals
    int KInterventiT = 0;    ///< exactly this intervention (the one-intervention print), 0 any

    /// The parameters from the window's record (missing ones keep their defaults).
    static ParametriStampaInterventi daValori(const QVariantMap& valori);
};

/// The condition, the orders and the grouping of the intervention print.
struct CondizioniStampaInterventi {
    /// On the heads `T`, their call `TCH`, contract `C` and installation `I` (as joined by the
    /// print's main query).
    Where testa;
    /// ORDER BY of the heads (always ending with the key, so equal values keep one order).
    QString ordine;
    /// ORDER BY of the rows `R` of one intervention.
    QString ordineRighe;
};

/// The date column of a date kind: `T.Data`, `T.DataPrev` or `T.DataInter`.
QString colonnaDataInterventi(int flTipoData);

/// Builds the conditions from the parameters, every value bound. `flTecnici` is the module's
/// setting (0 technicians on the head, main or second; 1 on the rows); `flOrdStaInt` 1 prints
/// each row under the row it comes from.
CondizioniStampaInterventi condizioniStampaInterventi(const ParametriStampaInterventi& p,
                                                      int flTecnici, int flOrdStaInt);

} // namespace arv
