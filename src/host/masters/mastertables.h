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
/// The schema step of the electronic invoices: the company's tax data live in the configuration,
/// the customers' public-body and split-payment flags, the causals' document type, the payment
/// modes, the public body's order reference on the invoice head, the exported files' log and
/// the company-wide progressive of the files.
constexpr int kPassoFatturaPA = 60;
QList<MasterTable> electronicInvoiceTables();
/// The payment modes of the electronic invoice, MP01 to MP23, with their names.
MasterTextChoices modalitaPagamentoSdI();
/// Whether a nature is one the electronic invoice accepts at rate 0: N1, N2.1, N2.2, N3.1 to
/// N3.6, N4, N5, N6.1 to N6.9, N7 (the generic N2, N3 and N6 no longer are).
bool naturaAmmessa(const QString& natura);
QStringList electronicInvoiceStatements(const Dialect& dialect);
/// The schema step of the host's warehouses, which technicians, intervention types, articles,
/// sales causals and intervention rows name.
constexpr int kPassoMagazzini = 30;
QList<MasterTable> warehouseTables();
QStringList warehouseStatements(const Dialect& dialect);
/// Rows, totals and details of the provisional invoices, one run per operator.
QList<MasterTable> provisionalSalesTables();
QStringList provisionalSalesStatements(const Dialect& dialect);
/// The schema step of the articles' serial register and merchandise categories.
constexpr int kPassoMatricole = 40;
QList<MasterTable> serialTables();
QStringList serialStatements(const Dialect& dialect);
/// The schema step of intervention invoicing: the references an invoice lists
/// (FattureCliTeste/TProv `RifBolle`) and the customers' ledger group (Clienti `IdMastro`).
constexpr int kPassoFattureInterventi = 100;
/// The schema step of the texts the document rows take: fixed texts (`TestiFissi`) and
/// recovery items (`VociRecupero`) with the accounting codes of a valued row.
constexpr int kPassoTestiRighe = 110;
QList<MasterTable> rowTextTables();
QStringList rowTextStatements(const Dialect& dialect);

} // namespace arv
