#pragma once

#include "host/print/printtarget.h"

#include "host/window/documentcontroller.h"
#include "host/window/windowregistry.h"

#include <QString>
#include <QVariantMap>
#include <functional>

namespace arv {

class Db;

/// The host's sales documents, numbered as the totals engine numbers their kinds.
enum class SalesKind { Fatture = 1, Bolle = 2, Offerte = 4 };

/// The menu area of the host's sales windows.
inline QString salesMenuArea() {
    return QStringLiteral("Vendite host");
}

/// One kind of sales document: its window code and caption, its tables and counters.
struct SalesWindow {
    SalesKind kind;
    QString code;    ///< HOSTFATTURE, HOSTBOLLE, HOSTOFFERTE
    QString caption; ///< "Fatture di vendita", ...
    QString head;    ///< FattureCliTeste
    QString rows;    ///< FattureCliRighe
    QString totals;  ///< FattureCliTot
    QString headKey; ///< KFattCliT, also the rows' and totals' link
    QString rowKey;  ///< KFattCliR
};

const QList<SalesWindow>& salesWindows();
const SalesWindow& salesWindow(SalesKind kind);

class SalesDocumentController;

/// Prices a row of a sales document: writes `Prezzo` and `Sconto1`..`Sconto5` into `row` from
/// the head's customer, list, currency and the row's article, unit and quantity. False: the
/// price could not be read (the reason was shown); the row keeps what it had.
using SalesRowPricer =
    std::function<bool(SalesKind kind, const QVariantMap& head, QVariantMap& row)>;

/// The row pricer of every sales window. The module installs the service object's
/// AssegnaPrezzoRigoDoc at start-up; unset (or reset with an empty function) the host prices
/// from its own price lists (PriceService).
void setSalesRowPricer(SalesRowPricer pricer);
/// The host's own pricing: the price lists, agreements and promotions of PriceService at the
/// document's date.
bool hostSalesRowPrice(SalesKind kind, const QVariantMap& head, QVariantMap& row);

/// What a module adds to a kind of sales window. Every member may be empty.
struct SalesWindowHooks {
    /// A button of the window and what it does ("rows" group: beside the rows' buttons).
    struct Button {
        ActionDef action;
        std::function<void(SalesDocumentController&)> run;
    };
    QList<Button> buttons;
    /// Before a save, with the head and rows as typed: a UserError refuses the save and nothing
    /// is written (the values may still be changed through the controller).
    std::function<void(SalesDocumentController&)> beforeSave;
    /// Inside the save's transaction, after head, rows and totals are written: `kDoc` is the
    /// document's counter. A UserError rolls the whole save back.
    std::function<void(SalesDocumentController&, Db& db, int kDoc)> inSave;
    /// After the save committed and the document was read back.
    std::function<void(SalesDocumentController&, int kDoc)> afterSave;
    /// After a value of a row changed (the window's own rules already ran): `row` and the
    /// field's name.
    std::function<void(SalesDocumentController&, int row, const QString& field)> rowChanged;
};

/// Adds hooks to every window of `kind` opened from now on (hooks of several modules run in the
/// order they were added).
void addSalesWindowHooks(SalesKind kind, SalesWindowHooks hooks);
/// Removes every hook (tests, a company closed).
void clearSalesWindowHooks();

/// A sales document window: the head in sections, the rows with article look-ups, the VAT
/// summary and the totals as calculated head fields. A new row's article fills description,
/// unit, VAT code and revenue account and is priced through the row pricer; quantity, price
/// and discounts make the row's amounts. "Salva" numbers a new document (invoices from the VAT
/// register, the other kinds the next number of year and series), writes head and rows and
/// recomputes the totals through TOTDOCS_Calcola in one transaction: a failure of the engine
/// fails the save. "Elimina" is refused for a printed or posted invoice.
class SalesDocumentController : public DocumentController {
    Q_OBJECT
public:
    explicit SalesDocumentController(SalesKind kind);

    SalesKind salesKind() const { return m_kind; }
    /// The document's counter, 0 for a new one.
    int documentKey() const;
    /// Sets a value of the current row as the window's rules would (read-only fields too).
    void putCurrentRowValue(const QString& field, const QVariant& value);

protected:
    void computeTotals() override;
    void onRowValueChanged(const FieldDef& field) override;
    void onValueChanged(const FieldDef& field) override;
    void doNew() override;
    void doSave() override;
    /// An invoice already exported as an electronic invoice is deleted only when confirmed.
    void doDelete() override;
    /// "Annulla" on a new document that already has rows asks before dropping them.
    bool confirmCancel() override;

    /// Hooks for derived windows, run with the registered ones.
    virtual void beforeSave() {}
    virtual void afterSave(int kDoc) { (void)kDoc; }
    virtual void rowChanged(int row, const QString& field) {
        (void)row;
        (void)field;
    }

private:
    /// "Anteprima", "Stampa" and "PDF" of the document shown (saleswindowprint.cpp).
    void addPrintActions();
    void printDocument(PrintOutput output);
    /// "Fattura elettronica": the stored invoice's file (saleswindowfpa.cpp).
    void addElectronicInvoiceAction();
    void exportElectronicInvoice();
    void fillFromArticle(int row);
    void fillFromCustomer();
    void priceRow(int row);
    void computeRowAmounts(int row);
    QVariantMap rowMap(int row) const;

    SalesKind m_kind;
    QList<SalesWindowHooks> m_hooks;
};

/// Registers HOSTFATTURE, HOSTBOLLE and HOSTOFFERTE under the menu area "Vendite host". Running it
/// again changes nothing.
void registerSalesWindows();

} // namespace arv
