#pragma once

#include "accounting.h"
#include "accounts.h"
#include "articles.h"
#include "currencies.h"
#include "mastersettings.h"
#include "masterstore.h"
#include "payments.h"
#include "pricing.h"
#include "rowtypes.h"
#include "vat.h"

namespace arv {

class Host;

/// The host's master data services on one connection, ready to use:
///
///     Masters m(Host::current());
///     const TDatiListino price = m.prices().LeggiPrezzoListino(p);
///     const bool ok = m.accounts().TestContoTp("CL", "000123", 99, data);
class Masters {
public:
    Masters(Db& db, const ConfigStore& config);
    explicit Masters(Host& host);
    Masters(const Masters&) = delete;
    Masters& operator=(const Masters&) = delete;

    MasterStore& store() { return m_store; }
    const MasterSettings& settings() const { return m_settings; }
    AccountService& accounts() { return m_accounts; }
    ArticleService& articles() { return m_articles; }
    CurrencyService& currencies() { return m_currencies; }
    VatService& vat() { return m_vat; }
    PriceService& prices() { return m_prices; }
    PaymentService& payments() { return m_payments; }
    RowTypeService& rowTypes() { return m_rowTypes; }
    AccountingService& accounting() { return m_accounting; }

    /// The VAT code a row of the given type uses for `idIva` in a document kind (the gift code
    /// of the VAT code on gift rows); `idIva` itself for an unknown row type.
    QString CodiceIvaRigo(const QString& idIva, int tipoRigo, int tipoDocumento);

private:
    MasterStore m_store;
    MasterSettings m_settings;
    AccountService m_accounts;
    ArticleService m_articles;
    CurrencyService m_currencies;
    VatService m_vat;
    PriceService m_prices;
    PaymentService m_payments;
    RowTypeService m_rowTypes;
    AccountingService m_accounting;
};

} // namespace arv
