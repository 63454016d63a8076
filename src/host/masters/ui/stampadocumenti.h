#pragma once

#include "host/print/documentivendita.h"
#include "host/print/tfdbchildparsstampa.h"

namespace arv {

/// "Stampa fatture", "Stampa documenti di trasporto", "Stampa offerte" (HOSTSTAMPAFATTURE,
/// HOSTSTAMPABOLLE, HOSTSTAMPAOFFERTE): the documents of a date, number and customer range,
/// each on its own pages, in the order of year, series and number. A bound left empty does
/// not limit; nothing found: "Nessun documento da stampare".
class TFHostStampaDocumenti : public TFDBChildParsStampa {
    Q_OBJECT
public:
    explicit TFHostStampaDocumenti(TipoDocumentoVendita tipo);
    /// The keys the parameters select, in print order.
    QList<int> documentiSelezionati() const;

protected:
    std::unique_ptr<Report> preparaStampa() override;

private:
    TipoDocumentoVendita m_tipo;
};

/// Registers the three print windows under the menu area of the sales windows.
void registerSalesPrintWindows();

} // namespace arv
