#pragma once

#include "host/hostschema.h"
#include "mastertable.h"

#include <QList>
#include <vector>

namespace arv {

/// Every master table of the host, in creation order.
const QList<MasterTable>& masterTables();
/// The description of a master table (name compared without case); null when unknown.
const MasterTable* findMasterTable(const QString& name);
/// The host schema steps that create the master tables (versions 2 to 6, and 10 for the
/// sales documents). A column added
/// later is described with `.since(N)` and a step N is appended here running
/// masterColumnsAdded(dialect, N).
std::vector<HostMigration> masterMigrations();
/// The ALTER TABLE statements of every master column added by schema step `step`.
QStringList masterColumnsAdded(const Dialect& dialect, int step);

/// The kinds of sales documents a causal, a row type or a setting is for, by name.
MasterChoices documentKinds();

/// The groups of tables, one schema step each.
QList<MasterTable> partyTables();      ///< accounts, customers, destinations, contacts, agents
QList<MasterTable> itemTables();       ///< units, articles, price lists, agreements, promotions
QList<MasterTable> financeTables();    ///< VAT, exemption letters, currencies, payments, banks
QList<MasterTable> accountingTables(); ///< causals, row types, fiscal years, analytic data
QList<MasterTable> crmTables();        ///< customer-relations agenda: operators, activities
QList<MasterTable> salesTables();      ///< VAT register, invoices, delivery notes, offers
QList<MasterTable> wordTemplateTables(); ///< word-processor templates by kind, user, language
QList<MasterTable> serviceTables(); ///< translations of the masters, accounts' balances by year
/// The schema step of the transport data of delivery notes: the transport causals and the
/// heads' port, carrier and start of transport.
constexpr int kPassoTrasporto = 23;
QList<MasterTable> transportTables();
QStringList transportStatements(const Dialect& dialect);
/// The schema step of the documents' languages, named in a table of their own.
constexpr int kPassoLingue = 70;
QList<MasterTable> languageTables();
QStringList languageStatements(const Dialect& dialect);
/// Rows, totals and details of the provisional invoices, one run per operator.
QList<MasterTable> provisionalSalesTables();
QStringList provisionalSalesStatements(const Dialect& dialect);
/// The schema step of the articles' serial register and merchandise categories.
constexpr int kPassoMatricole = 40;
QList<MasterTable> serialTables();
QStringList serialStatements(const Dialect& dialect);

} // namespace arv
