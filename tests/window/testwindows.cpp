/*
 * Builds the test windows and their data: the document's two tables and description, plus the
 * hooks each test controller overrides on its base class. The document controller gets its fields
 * from testDocumentDescription() and fills its calculated fields in computeTotals(), reading
 * stored row values and writing them back through putRowValue and putValue. The batch, paged
 * batch, dialog and print controllers each declare their parameters as a FieldSet in the
 * constructor and then refuse values by throwing UserError from the check their base calls. The
 * two batches report each item to a RunLog.
 */
#include "testwindows.h"

#include "platform/decimal.h"
#include "platform/error.h"

#include <QDate>

namespace arv::test {

void createTestDocumentTables(Db& db) {
    const Dialect& d = db.dialect();
    // Column types come from the database's dialect, so the same statements run on any database Db
    // supports.
    db.exec(QStringLiteral("CREATE TABLE TestDocT (NumDoc INTEGER NOT NULL PRIMARY KEY, "
                           "DsDoc VARCHAR(60) NOT NULL DEFAULT '', Data %1, IdUtente INTEGER)")
                .arg(d.typeName(ColumnType::Date)));
    // Both Qta and Prezzo use %2, the dialect's decimal type; KRigo's whole definition, identity
    // included, comes from identityColumn.
    db.exec(QStringLiteral("CREATE TABLE TestDocR (%1, NumDoc INTEGER NOT NULL, "
                           "NumOrdine INTEGER NOT NULL DEFAULT 0, DsRigo VARCHAR(40) NOT NULL, "
                           "Qta %2, Prezzo %2)")
                .arg(d.identityColumn(QStringLiteral("KRigo")), d.typeName(ColumnType::Decimal)));
    // Two rows of one document with the same DsRigo make the insert fail; the same DsRigo under
    // another NumDoc is accepted.
    db.exec(QStringLiteral("CREATE UNIQUE INDEX TestDocR_Ds ON TestDocR (NumDoc, DsRigo)"));
}

DocumentDescription testDocumentDescription() {
    DocumentDescription d;
    d.head.table = QStringLiteral("TestDocT");
    d.head.caption = QStringLiteral("Documento di prova");
    // _Totale has no column in TestDocT and is flagged calculated, so it holds only what
    // computeTotals() puts there. NumDoc is the key, generated as KeyGen::Next.
    d.head.fields = {
        FieldDef{.name = QStringLiteral("NumDoc"),
                 .caption = QStringLiteral("Numero"),
                 .type = FieldType::Integer,
                 .key = true,
                 .keyGen = KeyGen::Next},
        FieldDef{.name = QStringLiteral("DsDoc"),
                 .caption = QStringLiteral("Descrizione"),
                 .length = 60,
                 .required = true},
        FieldDef{.name = QStringLiteral("Data"),
                 .caption = QStringLiteral("Data"),
                 .type = FieldType::Date},
        FieldDef{.name = QStringLiteral("IdUtente"),
                 .caption = QStringLiteral("Utente"),
                 .type = FieldType::Lookup,
                 .lookup = LookupDef{.table = QStringLiteral("Utenti"),
                                     .codeColumn = QStringLiteral("IdUtente"),
                                     .textColumn = QStringLiteral("DsUtente"),
                                     .integerCode = true}},
        FieldDef{.name = QStringLiteral("_Totale"),
                 .caption = QStringLiteral("Totale"),
                 .type = FieldType::Decimal,
                 .calculated = true},
    };
    d.rows.table = QStringLiteral("TestDocR");
    // Text for a duplicate row, set alongside the unique index on (NumDoc, DsRigo).
    d.rows.duplicateMessage = QStringLiteral("descrizione già presente nel documento");
    // KRigo is generated by the database as an identity, and both it and NumDoc are hidden from
    // the row grid; _Importo, like _Totale, has no column.
    d.rows.fields = {
        FieldDef{.name = QStringLiteral("KRigo"),
                 .caption = QStringLiteral("Riga"),
                 .type = FieldType::Integer,
                 .key = true,
                 .keyGen = KeyGen::Identity,
                 .hidden = true},
        FieldDef{.name = QStringLiteral("NumDoc"),
                 .caption = QStringLiteral("Documento"),
                 .type = FieldType::Integer,
                 .hidden = true},
        FieldDef{.name = QStringLiteral("NumOrdine"),
                 .caption = QStringLiteral("Ordine"),
                 .type = FieldType::Integer},
        FieldDef{.name = QStringLiteral("DsRigo"),
                 .caption = QStringLiteral("Descrizione"),
                 .length = 40,
                 .required = true},
        FieldDef{.name = QStringLiteral("Qta"),
                 .caption = QStringLiteral("Quantità"),
                 .type = FieldType::Decimal,
                 .decimals = 3},
        FieldDef{.name = QStringLiteral("Prezzo"),
                 .caption = QStringLiteral("Prezzo"),
                 .type = FieldType::Decimal,
                 .decimals = 4},
        FieldDef{.name = QStringLiteral("_Importo"),
                 .caption = QStringLiteral("Importo"),
                 .type = FieldType::Decimal,
                 .calculated = true},
    };
    // NumDoc is the column that TestDocT and TestDocR share; NumOrdine is the row column named as
    // the order.
    d.linkColumns = {QStringLiteral("NumDoc")};
    d.orderColumn = QStringLiteral("NumOrdine");
    return d;
}

TestDocumentController::TestDocumentController() : DocumentController(testDocumentDescription()) {
}

// Each row's amount is rounded before it is summed, so the total equals the sum of the amounts
// shown. For example, Qta 2.5 × Prezzo 1.2345 = 3.08625, stored as 3.09. With no rows, _Totale
// gets a default-constructed Decimal.
void TestDocumentController::computeTotals() {
    Decimal total;
    for (int i = 0; i < rowCount(); ++i) {
        const Decimal amount = (Decimal::fromVariant(rowValue(i, QStringLiteral("Qta"))) *
                                Decimal::fromVariant(rowValue(i, QStringLiteral("Prezzo"))))
                                   .rounded(2);
        putRowValue(i, QStringLiteral("_Importo"), QVariant::fromValue(amount));
        total += amount;
    }
    putValue(QStringLiteral("_Totale"), QVariant::fromValue(total));
}

TestBatchController::TestBatchController()
    : TFDBChildPars(FieldSet{
          FieldDef{.name = QStringLiteral("Numero"),
                   .caption = QStringLiteral("Elementi"),
                   .type = FieldType::Integer,
                   .required = true},
          FieldDef{.name = QStringLiteral("FlErrori"),
                   .caption = QStringLiteral("Con errori"),
                   .type = FieldType::Flag},
          FieldDef{.name = QStringLiteral("FlEccezione"),
                   .caption = QStringLiteral("Con eccezione"),
                   .type = FieldType::Flag},
      }) {
    setCaption(QStringLiteral("Elaborazione di prova"));
}

// The limit is inclusive, so exactly 100 passes.
void TestBatchController::validateParameters() {
    if (value(QStringLiteral("Numero")).toInt() > 100)
        throw UserError(QStringLiteral("Al massimo 100 elementi"));
}

// Cancellation is checked before each item, so a cancelled run stops with progress at the last
// item begun and never reaches the final progress(n, n). With n = 5 and FlErrori set, items 1, 2,
// 4 and 5 are results and item 3 is an error. With FlEccezione set, item 1 is a result, progress
// reaches 1 of n, and item 2 throws before it is logged.
void TestBatchController::esegui(RunLog& log) {
    const int n = value(QStringLiteral("Numero")).toInt();
    for (int i = 1; i <= n; ++i) {
        if (log.cancelRequested())
            return;
        // Progress counts items finished, so item i reports i - 1 before it is handled.
        log.progress(i - 1, n);
        // A flag counts as set when its value converts to a non-zero integer. The exception is
        // tested first, so at item 2 it wins over the error branch.
        if (i == 2 && value(QStringLiteral("FlEccezione")).toInt())
            throw UserError(QStringLiteral("Errore grave all'elemento 2"));
        if (i % 3 == 0 && value(QStringLiteral("FlErrori")).toInt())
            log.error(QStringLiteral("Elemento %1 scartato").arg(i));
        else
            log.result(QStringLiteral("Elemento %1").arg(i));
    }
    log.progress(n, n);
}

// The first FieldSet holds the run's parameters; the second holds the columns of each row that
// loadSelection() returns.
TestPagesController::TestPagesController()
    : TFDBChildParsPage(FieldSet{FieldDef{.name = QStringLiteral("Numero"),
                                          .caption = QStringLiteral("Elementi"),
                                          .type = FieldType::Integer,
                                          .required = true}},
                        FieldSet{FieldDef{.name = QStringLiteral("Codice"),
                                          .caption = QStringLiteral("Codice"),
                                          .type = FieldType::Integer},
                                 FieldDef{.name = QStringLiteral("Descrizione"),
                                          .caption = QStringLiteral("Descrizione")},
                                 FieldDef{.name = QStringLiteral("Importo"),
                                          .caption = QStringLiteral("Importo"),
                                          .type = FieldType::Decimal}}) {
    setCaption(QStringLiteral("Elaborazione con selezione"));
    setSelectionNames(QStringLiteral("elemento selezionato"), QStringLiteral("elementi selezionati"),
                      QStringLiteral("Importo"));
}

// Numero is read again on each pass of the loop; 0 or less gives an empty list. Importo is built
// as text, so item 3 gets "30.50".
QList<QVariantMap> TestPagesController::loadSelection() {
    QList<QVariantMap> out;
    for (int i = 1; i <= value(QStringLiteral("Numero")).toInt(); ++i)
        out << QVariantMap{{QStringLiteral("Codice"), i},
                           {QStringLiteral("Descrizione"), QStringLiteral("Elemento %1").arg(i)},
                           {QStringLiteral("Importo"), QStringLiteral("%1.50").arg(i * 10)}};
    return out;
}

// Only the rows the user kept selected reach here, each reported by its description.
void TestPagesController::esegui(RunLog& log) {
    for (const QVariantMap& r : selectedRows())
        log.result(r.value(QStringLiteral("Descrizione")).toString());
}

TestDialogController::TestDialogController()
    : TfdlgBase(FieldSet{FieldDef{.name = QStringLiteral("Nome"),
                                  .caption = QStringLiteral("Nome"),
                                  .length = 30,
                                  .required = true}}) {
    setCaption(QStringLiteral("Dialogo di prova"));
}

// The comparison is exact and case-sensitive, so "Nessuno" is accepted.
void TestDialogController::conferma() {
    if (value(QStringLiteral("Nome")).toString() == QLatin1String("nessuno"))
        throw UserError(QStringLiteral("Nome non ammesso"));
}

TestPrintController::TestPrintController()
    : PrintWindowController(FieldSet{
          FieldDef{.name = QStringLiteral("DataDa"),
                   .caption = QStringLiteral("Dalla data"),
                   .type = FieldType::Date,
                   .required = true},
          FieldDef{.name = QStringLiteral("DataA"),
                   .caption = QStringLiteral("Alla data"),
                   .type = FieldType::Date,
                   .required = true},
      }) {
    setCaption(QStringLiteral("Stampa di prova"));
}

// Equal dates pass; only an end strictly before the start is refused.
void TestPrintController::validateParameters() {
    if (value(QStringLiteral("DataA")).toDate() < value(QStringLiteral("DataDa")).toDate())
        throw UserError(QStringLiteral("La data finale precede quella iniziale"));
}

} // namespace arv::test
