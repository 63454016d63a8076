#pragma once

#include "platform/runlog.h"

#include <QDate>
#include <functional>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace arv {

class Host;

/// "Aggiorna Condizioni Contratto": which contract heads and what they take from the customer.
struct ParametriAggiornaCondizioni {
    int FlTipoCliente = 0; ///< 0 the customer's range, 1 the invoice-to customer's
    QString IdContoDa;
    QString IdContoA;
    QString IdPagamento;              ///< only heads with this payment, when given
    bool FlAggiornaPagamento = false; ///< payment, VAT exclusion, transfer account, its discount
    bool FlAggiornaSconti = false;    ///< head discounts
    bool FlAggiornaBanca = false;     ///< ABI/CAB
    bool FlAgenti = false;            ///< agents
};

/// "Aggiorna Contratti": the heads' filters.
struct FiltriAggiornaContratti {
    QString clienteDa, clienteA, tipoDa, tipoA, categoriaDa, categoriaA, numeroDa, numeroA;
    int serie = 0;
    int anno = 0;
    QDate dataDa, dataA;
};

/// "Aggiorna Contratti": what the selected heads take from their invoice-to customer.
struct ParametriAggiornaContratti {
    bool FlAggiornaPagamento = false;
    bool FlAggiornaAgenti = false;
};

/// Updates every matching head from the customer master in one transaction. A head whose
/// conditions change has the stored amounts of its rows not yet invoiced recomputed in the same
/// transaction (net-net, conversions, invoiceable values), as the contract window's save does;
/// each changed contract is reserved while it is written, and one in use elsewhere is left as
/// it is with an error line. Returns the heads changed.
int aggiornaCondizioniContratti(Host& host, const ParametriAggiornaCondizioni& p, RunLog& log);

/// The heads "Aggiorna Contratti" offers: KContrattiT, Anno, Serie, IdContratto, Data,
/// IdTipoContratto, IdConto, RagioneSociale, IdClienteFatt, DsContratto.
QList<QVariantMap> selezioneAggiornaContratti(Host& host, const FiltriAggiornaContratti& f);

/// Updates the given heads from their invoice-to customer (or customer), as
/// aggiornaCondizioniContratti does. Returns the heads changed.
int aggiornaContratti(Host& host, const QList<int>& teste, const ParametriAggiornaContratti& p,
                      RunLog& log);

/// For tests: runs with a head's key between its first read and its reservation, where another
/// user's save may come in.
std::function<void(int)>& aggiornaContrattiDopoLettura();

} // namespace arv
