/*
 * Gathers the host's master-table descriptions into one list, indexes that list by name without
 * regard to case, and defines the schema steps that create or extend those tables. masterTables
 * builds the list once, on first call, by joining the groups, and findMasterTable keeps pointers
 * into that same static list, so they stay valid for the program's life. masterMigrations pairs
 * each step number with a caption and a function that yields the statements for a dialect. Most
 * steps create a whole group through createStatements, some use a group's own statement function,
 * and the interventions-invoicing step only adds the columns marked with its number.
 */
#include "mastertables.h"

#include "host/stock/stocktables.h"

#include <QHash>

namespace arv {

namespace {

// Concatenates each table's CREATE TABLE and CREATE INDEX statements in list order.
QStringList statements(const QList<MasterTable>& tables, const Dialect& dialect) {
    QStringList out;
    for (const MasterTable& t : tables)
        out << t.createStatements(dialect);
    return out;
}

} // namespace

// The values are not consecutive (3 and 5 to 10 have no name), so a caption must be found by
// value, not by position.
MasterChoices documentKinds() {
    // Kind 0 is the delivery note among sales documents and the intervention in the settings
    // the module reads for its interventions.
    return {{0, QStringLiteral("DDT / interventi")}, {1, QStringLiteral("Fattura")},
            {2, QStringLiteral("Ordine")},          {4, QStringLiteral("Offerta")},
            {11, QStringLiteral("Nota di credito")}};
}

const QList<MasterTable>& masterTables() {
    // A function-local static, built on the first call; later calls return the same list.
    static const QList<MasterTable> all =
        partyTables() + itemTables() + financeTables() + accountingTables() + crmTables() +
        salesTables() + wordTemplateTables() +
        provisionalSalesTables() + serviceTables() + transportTables() + languageTables() +
        electronicInvoiceTables() +
        warehouseTables() +
        serialTables() + stockTables() + rowTextTables();
    return all;
}

const MasterTable* findMasterTable(const QString& name) {
    static const QHash<QString, const MasterTable*> byName = [] {
        QHash<QString, const MasterTable*> h;
        // Lowercased names as keys make the lookup case-insensitive; should two tables share a
        // name, insert keeps the later one.
        for (const MasterTable& t : masterTables())
            h.insert(t.name().toLower(), &t);
        return h;
    }();
    return byName.value(name.toLower(), nullptr);
}

// For a step that marks no column, and for step 0, the list is empty.
QStringList masterColumnsAdded(const Dialect& dialect, int step) {
    QStringList out;
    for (const MasterTable& t : masterTables())
        out << t.addedColumnStatements(dialect, step);
    return out;
}

// Each entry is a step number, its caption and the function giving its statements.
// kPassoFattureInterventi creates no table: it only adds the columns described with
// since(kPassoFattureInterventi).
std::vector<HostMigration> masterMigrations() {
    return {
        {2, QStringLiteral("Anagrafiche: conti, clienti, destinazioni, contatti"),
         [](const Dialect& d) { return statements(partyTables(), d); }},
        {3, QStringLiteral("Articoli, listini, contratti di vendita, promozioni"),
         [](const Dialect& d) { return statements(itemTables(), d); }},
        {4, QStringLiteral("IVA, esenzioni, divise, pagamenti, banche"),
         [](const Dialect& d) { return statements(financeTables(), d); }},
        {5, QStringLiteral("Causali, tipi rigo, esercizi, analitica, riferimenti"),
         [](const Dialect& d) { return statements(accountingTables(), d); }},
        {6, QStringLiteral("Agenda CRM: operatori, tipi di attività, attività"),
         [](const Dialect& d) { return statements(crmTables(), d); }},
        {10, QStringLiteral("Documenti di vendita: registro IVA, fatture, DDT, offerte"),
         [](const Dialect& d) { return statements(salesTables(), d); }},
        {15, QStringLiteral("Modelli Word dei documenti"),
         [](const Dialect& d) { return statements(wordTemplateTables(), d); }},
        {18, QStringLiteral("Fatture provvisorie per operatore: righe, totali, dettagli"),
         provisionalSalesStatements},
        {19, QStringLiteral("Traduzioni delle anagrafiche, saldi progressivi dei conti"),
         [](const Dialect& d) { return statements(serviceTables(), d); }},
        {kPassoTrasporto,
         QStringLiteral("Documenti di trasporto: causali, porto, vettore, inizio trasporto"),
         transportStatements},
        {kPassoLingue, QStringLiteral("Lingue dei documenti"), languageStatements},
        {kPassoFatturaPA,
         QStringLiteral("Fatture elettroniche: dati fiscali, file esportati, progressivo"),
         electronicInvoiceStatements},
        {kPassoMagazzini, QStringLiteral("Magazzini"), warehouseStatements},
        {kPassoMatricole, QStringLiteral("Matricole degli articoli, categorie merceologiche"),
         serialStatements},
        {kPassoFattureInterventi,
         QStringLiteral("Fatture da interventi: riferimenti dei documenti, mastro dei clienti"),
         [](const Dialect& d) { return masterColumnsAdded(d, kPassoFattureInterventi); }},
        {kPassoTestiRighe, QStringLiteral("Testi fissi e voci di recupero dei righi"),
         rowTextStatements},
    };
}

} // namespace arv
