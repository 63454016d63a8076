#pragma once

#include "host/configstore.h"
#include "platform/db.h"

#include <QList>
#include <QPair>
#include <QString>

namespace arv {

/// What the demo generator makes.
struct DemoOptions {
    quint64 seed = 1;
    int customers = 40; ///< customers (the firm's suppliers and provisional customers follow)
    int articles = 0;   ///< extra consumables beyond the fixed catalogue
    int year = 2026;    ///< the year the data is current in: fiscal years, prices, rates
};

/// Rows written, per table in creation order.
struct DemoSummary {
    QList<QPair<QString, int>> rows;
    int total() const;
};

/// Fills a company without master data with plausible Italian masters for a firm that sells,
/// rents and services copiers, printers and fiscal registers from Bologna: zones, agents,
/// postal codes, ledger accounts, customers across cities (VAT numbers and tax codes with
/// their check digits), destinations, contacts, provisional customers and suppliers; units,
/// the catalogue (machines, fiscal registers, consumables, services) and its price lists with
/// quantity breaks and periods, customer prices, an agreement and promotions; VAT 22, 10, 4 and
/// exemptions with declarations of intent; euro and the US dollar with monthly rates; payments
/// with instalments, banks and agencies; causals, row types, fiscal years, revenue types, cost
/// centres and fixed accounts; the CRM agenda's operators, activity types and a year of the
/// administrator's commitments; the VAT register of the year and a year of invoices (printed and
/// posted as they age), delivery notes and offers with their totals. The same options give the
/// same data. One transaction; throws UserError when the company already has customers or the
/// options are out of range.
DemoSummary generaDatiDemo(Db& db, ConfigStore& config, const DemoOptions& options);

/// Writes the standard row types (product, description, expense recovery, valued description,
/// free goods) and the documents that take them (delivery notes, invoices, offers, credit
/// notes, contracts) into a company that has no row types, so that a new company's documents
/// have their default types; the demo writes the same. Returns false, writing nothing, when
/// the company has row types already.
bool creaTipiRigoStandard(Db& db);

} // namespace arv
