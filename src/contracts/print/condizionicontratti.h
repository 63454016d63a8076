#pragma once

#include "platform/where.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace arv {

/// The parameters of the contract print "Ristampa Contratti" (VESK0003D), one field per
/// parameter of its window.
struct ParametriStampaContratti {
    QDate DaData; ///< row period
    QDate AData;
    int FlTipoData = 0; ///< 0 the period filters the rows' start, 1 their end
    QString IdConto;    ///< customer range
    QString IdContoA;
    int FlTipoCliente = 0; ///< 0 the contract's customer, 1 its invoice-to customer
    QString IdTipoContratto;
    QString IdTipoContrattoA;
    QString IdCatContratto;
    QString IdCatContrattoA;
    QString IdContrattoDa;
    QString IdContrattoA;
    int SerieDa = 0; ///< a bound of 0 or more limits; negative switches it off
    int SerieA = 999;
    int AnnoDa = 0; ///< above 0 limits
    int AnnoA = 0;
    QDate DataContrattoDa;
    QDate DataContrattoA;
    int Mese = 0; ///< invoicing month and year of the rows, 0 any
    int Anno = 0;
    int FlSoloContCorso = 0; ///< only contracts with a row running on DataRif
    QDate DataRif;
    int FlStato = 0;     ///< 0 active, 1 cancelled, 2 suspended, 3 suspended kind 2, else any
    int FlRicevuto = 99; ///< 99 any
    int FlPredisposto = 99;
    QString IdAgenteDa;
    QString IdAgenteA;
    int FlOrdinamento = 0; ///< 0 to 7
    int FlStampaImpianti = 0;
    int FlStampaFatture = 0;
    int FlWord = 0; ///< 0 report, 1 contract document, 2 cancellation letter

    /// The parameters from the window's record (field names as above; missing ones keep their
    /// defaults).
    static ParametriStampaContratti daValori(const QVariantMap& valori);
    /// The parameters as a record, the inverse of daValori.
    QVariantMap valori() const;
};

/// The head condition and the order of the contract print.
struct CondizioniStampaContratti {
    /// On the heads `T` and the rows `R` (the joined rows of the index query).
    Where testa;
    /// On the rows `R` alone, for the rows and the totals of each contract.
    Where righe;
    /// The ORDER BY list on `T`, `CL` (customer) and `CF` (invoice-to customer).
    QString ordine;
};

/// Builds the head condition and the order of the contract print from its parameters, every
/// value bound (a typed bound never becomes SQL text). `DataRif` is used as it is: the caller
/// puts the working date there when it is empty.
void VESK_StampaContrattiPreparaCondizioni(const ParametriStampaContratti& p, Where& testa,
                                           QString& ordine);
/// The row condition of the rows and totals queries.
Where VESK_StampaContrattiCondizioneRighe(const ParametriStampaContratti& p);
/// The three together.
CondizioniStampaContratti condizioniStampaContratti(const ParametriStampaContratti& p);

} // namespace arv
