#pragma once

#include "host/window/dialogcontroller.h"
#include "host/window/documentcontroller.h"
#include "host/window/parscontroller.h"
#include "platform/db.h"

namespace arv::test {

/// Creates the tables of the test document: TestDocT (NumDoc, DsDoc, Data, IdUtente: a lookup on
/// Utenti) and TestDocR (KRigo,
/// NumDoc, NumOrdine, DsRigo, Qta, Prezzo) with a unique index on (NumDoc, DsRigo), so that a
/// row can be made to fail inside the save.
void createTestDocumentTables(Db& db);
DocumentDescription testDocumentDescription();

/// A document window over the test tables; totals: _Importo = Qta x Prezzo per row (2 places),
/// _Totale their sum.
class TestDocumentController : public DocumentController {
    Q_OBJECT
public:
    TestDocumentController();

protected:
    void computeTotals() override;
};

/// A batch over "Numero" items: item i is a result, or an error when FlErrori is set and i is a
/// multiple of 3. "Numero" above 100 is refused by the parameter check; "FlEccezione" throws at
/// item 2.
class TestBatchController : public TFDBChildPars {
    Q_OBJECT
public:
    TestBatchController();

protected:
    void validateParameters() override;
    void esegui(RunLog& log) override;
};

/// A batch with a second page listing "Numero" items (item i worth i × 10 + 0,50); the run reports
/// the selected ones.
class TestPagesController : public TFDBChildParsPage {
    Q_OBJECT
public:
    TestPagesController();

protected:
    QList<QVariantMap> loadSelection() override;
    void esegui(RunLog& log) override;
};

/// A dialog asking for a name; "nessuno" is refused on confirmation.
class TestDialogController : public TfdlgBase {
    Q_OBJECT
public:
    TestDialogController();

protected:
    void conferma() override;
};

/// A print window with a date range; a range that ends before it starts is refused.
class TestPrintController : public PrintWindowController {
    Q_OBJECT
public:
    TestPrintController();

protected:
    void validateParameters() override;
};

} // namespace arv::test
