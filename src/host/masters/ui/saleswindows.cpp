/*
 * Describes the host's three sales windows (invoices, transport documents, offers) and runs their
 * editing rules. Each controller is built from a description derived from the kind's head and row
 * tables, saves through a SalesDocumentStore, and copies the hooks registered for its kind when it
 * is created. A change to a row's article fills the row from the article, prices it through the
 * installed pricer or the host's price lists, and recomputes its amounts. Every recalculation
 * feeds the head and the typed rows to the totals engine and writes its summary into calculated
 * head fields. A save runs the derived window's hooks and the registered ones before, inside and
 * after the store's transaction.
 */
#include "saleswindows.h"

#include "masterdescriptions.h"
#include "salesstore.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/discounts.h"
#include "host/masters/masters.h"
#include "host/numeric.h"
#include "host/sales/totalidocumento.h"
#include "platform/error.h"

#include <array>

namespace arv {

namespace {

// Turns the UTF-8 literals used for table and column names into QString.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The three table names come from one base by suffix: "FattureCli" gives FattureCliTeste,
// FattureCliRighe and FattureCliTot; the braces follow SalesWindow's member order.
SalesWindow window(SalesKind kind, const char* code, const char* caption, const char* base,
                   const char* headKey, const char* rowKey) {
    const QString b = s(base);
    return {kind,
            s(code),
            s(caption),
            b + QStringLiteral("Teste"),
            b + QStringLiteral("Righe"),
            b + QStringLiteral("Tot"),
            s(headKey),
            s(rowKey)};
}

// One pricer shared by every window; it stays empty until setSalesRowPricer installs one, and
// while empty priceRow falls back to hostSalesRowPrice.
SalesRowPricer& installedPricer() {
    static SalesRowPricer pricer;
    return pricer;
}

// Keyed by the kind's integer value (1, 2 or 4); a controller copies its kind's list when built,
// so hooks added later reach only windows opened afterwards.
QHash<int, QList<SalesWindowHooks>>& registeredHooks() {
    static QHash<int, QList<SalesWindowHooks>> hooks;
    return hooks;
}

// Matches case-insensitively; a column missing from the description throws Error, so the window
// cannot be built rather than silently skipping a setting.
FieldDef* fieldNamed(QList<FieldDef>& fields, const char* name) {
    for (FieldDef& f : fields) {
        if (f.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return &f;
    }
    throw Error(QStringLiteral("Campo inesistente: %1").arg(s(name)));
}

// Replaces any earlier look-up definition wholesale, filter included; an integer code defaults to
// an empty QVariant, a text code to an empty string.
void lookupOn(FieldDef& f, const char* table, const char* code, const char* text,
              bool integerCode = false) {
    f.type = FieldType::Lookup;
    f.lookup = LookupDef{};
    f.lookup.table = s(table);
    f.lookup.codeColumn = s(code);
    f.lookup.textColumn = s(text);
    f.lookup.integerCode = integerCode;
    f.lookup.extraColumns = lookupExtraColumns(f.lookup.table);
    f.defaultValue = integerCode ? QVariant() : QVariant(QString());
}

/// The calculated head fields of the totals box and the summary entry each shows.
const QList<std::pair<const char*, const char*>>& totalsFields() {
    // Each pair is the calculated head field and the key of the engine's summary that
    // computeTotals copies into it.
    static const QList<std::pair<const char*, const char*>> fields = {
        {"TotaleMerce", "TotMerceLordo"},   {"TotaleSconti", "TotSconto"},
        {"IdIva01", "IdIva01"},             {"Imponibile01", "Imponibile01"},
        {"Iva01", "Iva01"},                 {"IdIva02", "IdIva02"},
        {"Imponibile02", "Imponibile02"},   {"Iva02", "Iva02"},
        {"IdIva03", "IdIva03"},             {"Imponibile03", "Imponibile03"},
        {"Iva03", "Iva03"},                 {"TotaleSpese", "TotSpese"},
        {"TotaleImponibile", "TotImponibile"},
        {"TotaleIva", "TotIva"},            {"TotaleDocumento", "TotDocumento"},
    };
    return fields;
}

QString totalsCaption(const QString& name) {
    // The VAT entries are told apart by their number: "Imponibile 2" goes with "Codice IVA 2".
    const QString entry = QString::number(name.right(2).toInt());
    // "IdIva" is tested before "Iva" and neither prefix matches the other, so "IdIva03" cannot
    // fall into the VAT-amount branch.
    if (name.startsWith(QLatin1String("IdIva")))
        return QStringLiteral("Codice IVA ") + entry;
    if (name.startsWith(QLatin1String("Imponibile")))
        return QStringLiteral("Imponibile ") + entry;
    if (name.startsWith(QLatin1String("Iva")))
        return QStringLiteral("IVA ") + entry;
    if (name == QLatin1String("TotaleMerce"))
        return QStringLiteral("Totale merce");
    if (name == QLatin1String("TotaleSconti"))
        return QStringLiteral("Sconti");
    if (name == QLatin1String("TotaleSpese"))
        return QStringLiteral("Spese");
    if (name == QLatin1String("TotaleImponibile"))
        return QStringLiteral("Totale imponibile");
    if (name == QLatin1String("TotaleIva"))
        return QStringLiteral("Totale IVA");
    // Among the totals fields, only TotaleDocumento reaches this line.
    return QStringLiteral("Totale documento");
}

/// The window description of a kind: the head in its sections with the customer as a look-up,
/// the number given on save, the stored totals hidden (the list shows the document's total)
/// and the live totals as calculated fields; the rows with the columns an operator types.
DocumentDescription salesDescription(const SalesWindow& w) {
    DocumentDescription d = masterDocument(w.head, w.rows, {w.headKey}, w.caption);
    QList<FieldDef>& h = d.head.fields;
    // The customer type stays hidden at "CL"; fillFromCustomer uses it with IdCliente as the key
    // of the Clienti record.
    fieldNamed(h, "IdClienteTp")->hidden = true;
    fieldNamed(h, "IdClienteTp")->defaultValue = QStringLiteral("CL");
    FieldDef* cliente = fieldNamed(h, "IdCliente");
    lookupOn(*cliente, "Clienti", "IdConto", "RagioneSociale");
    // The filter limits the look-up to accounts of type "CL", the same type the hidden IdClienteTp
    // carries.
    cliente->lookup.where.insert(QStringLiteral("IdContoTp"), QStringLiteral("CL"));
    cliente->required = true;
    // Offers take their causals from CausaliOffCli, the other kinds from CausaliVen; only
    // transport documents also get a transport causal.
    if (w.kind == SalesKind::Offerte)
        lookupOn(*fieldNamed(h, "IdCausale"), "CausaliOffCli", "IdCausale", "DsCausale");
    else
        lookupOn(*fieldNamed(h, "IdCausale"), "CausaliVen", "IdCausale", "DsCausale");
    if (w.kind == SalesKind::Bolle)
        lookupOn(*fieldNamed(h, "IdCausaleTrasp"), "CausaliTrasporto", "IdCausaleTrasp",
                 "DsCausaleTrasp");
    FieldDef* numero = fieldNamed(h, "Numero");
    numero->readOnly = true; // given on save
    // A new invoice's series is replaced by its causal's register series in onValueChanged.
    fieldNamed(h, "Serie")->defaultValue = 1;
    fieldNamed(h, "DataDocumento")->required = true;
    for (const char* c : {"Mese", "IdClienteFattTp", "IdContoTp", "FlTipoDest"})
        fieldNamed(h, c)->hidden = true;
    for (const char* c : {"FlStampa", "FlContab", "FlGenFattura"})
        fieldNamed(h, c)->readOnly = true;
    // The stored totals are written by the save, never typed; TotDocumento stays in the list
    // order, so the list still shows it.
    for (const char* c : {"TotImponibile", "TotIva", "TotDocumento"}) {
        fieldNamed(h, c)->hidden = true;
        fieldNamed(h, c)->readOnly = true;
    }
    // Short captions, so that the list shows number, date, customer and total side by side.
    fieldNamed(h, "TotDocumento")->caption = QStringLiteral("Totale");
    fieldNamed(h, "DataDocumento")->caption = QStringLiteral("Data");
    // Appended after the table's columns: VAT codes as three-character text, the rest as decimals;
    // computeTotals fills them on every recalculation.
    for (const auto& [name, entry] : totalsFields()) {
        (void)entry;
        const QString n = s(name);
        FieldDef f = n.startsWith(QLatin1String("IdIva")) ? textField(name, "", 3)
                                                          : decimalField(name, "");
        f.caption = totalsCaption(n);
        f.calculated = true;
        h.append(f);
    }
    // The filter finds a customer by code or name, a number, a date typed as dd/mm/yyyy; the
    // newest documents come first.
    d.head.searchColumns = {QStringLiteral("IdCliente"), QStringLiteral("Numero"),
                            QStringLiteral("DataDocumento")};
    // Newest date first; within a date, newest year, then series ascending with the highest number
    // first.
    d.head.orderBy = QStringLiteral("DataDocumento DESC, Anno DESC, Serie, Numero DESC");
    d.head.listOrder = {QStringLiteral("Numero"), QStringLiteral("DataDocumento"),
                        QStringLiteral("IdCliente"), QStringLiteral("TotDocumento"),
                        QStringLiteral("Anno"), QStringLiteral("Serie")};
    d.head.lockName = w.head;
    d.head.emptyText = QStringLiteral("Nessun documento: premere Nuovo");

    QList<FieldDef>& r = d.rows.fields;
    const QStringList shown = {
        QStringLiteral("TipoRigo"),  QStringLiteral("IdProdotto"),  QStringLiteral("Descrizione"),
        QStringLiteral("IdUM"),      QStringLiteral("Quantita"),    QStringLiteral("Prezzo"),
        QStringLiteral("Sconto1"),   QStringLiteral("Sconto2"),     QStringLiteral("ImportoNetto"),
        QStringLiteral("IdIva"),     QStringLiteral("IdConto")};
    // Every row column outside the list is hidden but kept, so rowMap still carries it to the
    // pricer and the hooks.
    for (FieldDef& f : r)
        f.hidden = !shown.contains(f.name, Qt::CaseInsensitive);
    // With an integer code, a new row's type is empty and reads as 0, the value that computeTotals
    // skips and onRowValueChanged replaces with a goods type.
    lookupOn(*fieldNamed(r, "TipoRigo"), "TipiRigo", "TipoRigo", "DsTipoRigo", true);
    lookupOn(*fieldNamed(r, "IdProdotto"), "Articoli", "IdProdotto", "DsProdotto1");
    lookupOn(*fieldNamed(r, "IdIva"), "Iva", "IdIva", "DsIva");
    lookupOn(*fieldNamed(r, "IdUM"), "UnitaMisura", "IdUm", "DsUm");
    // These amounts are computeRowAmounts' results, so the operator cannot type them.
    for (const char* c : {"ImportoLordo", "ImportoNetto", "ImportoNN"})
        fieldNamed(r, c)->readOnly = true;
    boundDiscounts(h);
    boundDiscounts(r);
    // NumOrdine keeps the rows in the order shown.
    d.orderColumn = QStringLiteral("NumOrdine");
    return d;
}

QString trimmed(const QVariant& v) {
    return v.toString().trimmed();
}

} // namespace

const QList<SalesWindow>& salesWindows() {
    // Built once on first use; every lookup by kind and the registration read this list.
    static const QList<SalesWindow> windows = {
        window(SalesKind::Fatture, "HOSTFATTURE", "Fatture di vendita", "FattureCli", "KFattCliT",
               "KFattCliR"),
        window(SalesKind::Bolle, "HOSTBOLLE", "Documenti di trasporto", "BolleCli", "KBolleCliT",
               "KBolleCliR"),
        window(SalesKind::Offerte, "HOSTOFFERTE", "Offerte a clienti", "OfferteCli",
               "KOfferteCliT", "KOfferteCliR"),
    };
    return windows;
}

// A value outside the three kinds (for example a cast integer) throws Error.
const SalesWindow& salesWindow(SalesKind kind) {
    for (const SalesWindow& w : salesWindows()) {
        if (w.kind == kind)
            return w;
    }
    throw Error(QStringLiteral("Tipo documento di vendita sconosciuto"));
}

// An empty function resets pricing to hostSalesRowPrice.
void setSalesRowPricer(SalesRowPricer pricer) {
    installedPricer() = std::move(pricer);
}

// The kind is not used; the date is the document's, or the user's working date while the document
// has none.
bool hostSalesRowPrice(SalesKind, const QVariantMap& head, QVariantMap& row) {
    Host& host = Host::current();
    Masters masters(host);
    const QDate data = head.value(QStringLiteral("DataDocumento")).toDate().isValid()
                           ? head.value(QStringLiteral("DataDocumento")).toDate()
                           : host.user().DataLavoro;
    TXParamCercaContratto c{trimmed(head.value(QStringLiteral("IdDivisa"))),
                            trimmed(head.value(QStringLiteral("IdClienteTp"))),
                            trimmed(head.value(QStringLiteral("IdCliente"))),
                            head.value(QStringLiteral("IdDestinazione")).toInt(),
                            trimmed(head.value(QStringLiteral("IdListino"))),
                            data};
    const auto contratto = masters.prices().CercaContratto(c);
    // With neither a price list nor an agreement the price is the operator's.
    if (c.IdListino.isEmpty() && !contratto)
        return true;
    TXParamLeggiPrezzoListino p;
    p.IdListino = c.IdListino;
    p.IdContoTp = c.IdContoTp;
    p.IdConto = c.IdConto;
    p.IdDestinazione = c.IdDestinazione;
    p.IdProdotto = trimmed(row.value(QStringLiteral("IdProdotto")));
    p.IdDivisa = c.IdDivisa;
    p.Data = data;
    p.Quantita = Decimal::fromVariant(row.value(QStringLiteral("Quantita")));
    p.IdUm = trimmed(row.value(QStringLiteral("IdUM")));
    p.Cambio = Decimal::fromVariant(head.value(QStringLiteral("Cambio")));
    // 0 tells the price list that no agreement applies.
    p.KContratto = contratto ? contratto->KContratto : 0;
    try {
        const TDatiListino prezzo = masters.prices().LeggiPrezzoListino(p);
        row.insert(QStringLiteral("Prezzo"), QVariant::fromValue(prezzo.Prezzo));
        // Each discount ScriviSconti produces under the configured row-discount layout is stored
        // in the row under the field name it gives.
        ScriviSconti(prezzo.Sconti, host.settings().rowDiscounts(),
                     [&row](const QString& field, const Decimal& value) {
                         row.insert(field, QVariant::fromValue(value));
                     });
        return true;
    } catch (const UserError& e) {
        KMessage(QStringLiteral("Prezzo non trovato: %1").arg(e.text()), MsgType::Warning);
        return false;
    }
}

void addSalesWindowHooks(SalesKind kind, SalesWindowHooks hooks) {
    // The first hook of a kind creates its list; appending keeps the modules' order.
    registeredHooks()[static_cast<int>(kind)].append(std::move(hooks));
}

void clearSalesWindowHooks() {
    registeredHooks().clear();
}

// The description and the store are built from the same SalesWindow, and the hooks are copied
// here, so later registrations do not reach this window.
SalesDocumentController::SalesDocumentController(SalesKind kind)
    : DocumentController(salesDescription(salesWindow(kind)),
                         std::make_unique<SalesDocumentStore>(Host::current().db(),
                                                              salesWindow(kind))),
      m_kind(kind), m_hooks(registeredHooks().value(static_cast<int>(kind))) {
    // Actions are added as print, then electronic invoice (invoices only), then module buttons in
    // hook order.
    addPrintActions();
    if (kind == SalesKind::Fatture)
        addElectronicInvoiceAction();
    for (const SalesWindowHooks& h : m_hooks) {
        for (const SalesWindowHooks::Button& b : h.buttons) {
            // The function is copied into the action; an empty run makes the button do nothing.
            const auto run = b.run;
            addAction(b.action, [this, run] {
                if (run)
                    run(*this);
            });
        }
    }
}

// Reads the head's counter column (KFattCliT for invoices); a new document's empty value converts
// to 0.
int SalesDocumentController::documentKey() const {
    return value(salesWindow(m_kind).headKey).toInt();
}

// Includes hidden columns, so the pricer sees every row value.
QVariantMap SalesDocumentController::rowMap(int row) const {
    QVariantMap out;
    for (const FieldDef& f : *rowFields())
        out.insert(f.name, rowValue(row, f.name));
    return out;
}

// Unlike a typed change, this skips the article fill, the pricing and the row hooks; it recomputes
// only the row's amounts and the totals before signalling.
void SalesDocumentController::putCurrentRowValue(const QString& field, const QVariant& value) {
    if (currentRow() < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    putRowValue(currentRow(), rowFields()->require(field).name, value);
    computeRowAmounts(currentRow());
    computeTotals();
    Q_EMIT rowsChanged();
    Q_EMIT recordChanged();
}

void SalesDocumentController::doNew() {
    // The base reset runs first so that year, date and number are not cleared again.
    DocumentController::doNew();
    const QDate oggi = Host::current().user().DataLavoro.isValid()
                           ? Host::current().user().DataLavoro
                           : QDate::currentDate();
    putValue(QStringLiteral("Anno"), oggi.year());
    putValue(QStringLiteral("DataDocumento"), oggi);
    // Numero stays 0 until the store gives the number on save.
    putValue(QStringLiteral("Numero"), 0);
}

bool SalesDocumentController::confirmCancel() {
    // Asks only for a new document that already has rows; editing an existing one or an empty new
    // one cancels without a question.
    if (editState() != EditState::Insert || rowCount() == 0)
        return true;
    MessageRequest question{QStringLiteral("Il documento nuovo e le sue righe non sono stati "
                                           "salvati. Abbandonare le modifiche?"),
                            MsgType::Confirmation, MsgButtons::YesNo};
    question.caption = unsavedCaption();
    return KMessage(question) == mrYes;
}

void SalesDocumentController::onValueChanged(const FieldDef& field) {
    if (field.name.compare(QLatin1String("IdCliente"), Qt::CaseInsensitive) == 0)
        fillFromCustomer();
    // An invoice is numbered on its causal's VAT register: a new one takes its series.
    if (m_kind == SalesKind::Fatture && editState() == EditState::Insert &&
        field.name.compare(QLatin1String("IdCausale"), Qt::CaseInsensitive) == 0) {
        const QString causale = trimmed(value(QStringLiteral("IdCausale")));
        Masters masters(Host::current());
        // An empty or unknown causal leaves the series as it was.
        if (const auto c = causale.isEmpty()
                               ? std::nullopt
                               : masters.store().find(QStringLiteral("CausaliVen"), {causale}))
            putValue(QStringLiteral("Serie"), c->integer(QStringLiteral("SerieRegistro")));
    }
    if (field.name.compare(QLatin1String("DataDocumento"), Qt::CaseInsensitive) == 0) {
        const QDate d = value(QStringLiteral("DataDocumento")).toDate();
        // Only a new document's year follows its date; an existing document keeps the year it was
        // numbered in.
        if (d.isValid() && editState() == EditState::Insert)
            putValue(QStringLiteral("Anno"), d.year());
    }
    // The base rules run after the window's own.
    DocumentController::onValueChanged(field);
}

void SalesDocumentController::fillFromCustomer() {
    const QString cliente = trimmed(value(QStringLiteral("IdCliente")));
    if (cliente.isEmpty())
        return;
    Masters masters(Host::current());
    const auto c = masters.store().find(QStringLiteral("Clienti"),
                                        QVariantList{trimmed(value(QStringLiteral("IdClienteTp"))), cliente});
    if (!c)
        return;
    // The customer's terms fill what the document does not say yet.
    for (const char* col : {"IdPagamento", "IdListino", "IdDivisa", "IdAgente1", "IdEsenzione"}) {
        const QString n = s(col);
        // Only fields the document leaves empty are filled, and only with non-empty customer
        // values, so the operator's choices survive a change of customer.
        if (c->has(n) && trimmed(value(n)).isEmpty() && !c->text(n).isEmpty())
            putValue(n, c->text(n));
    }
}

void SalesDocumentController::fillFromArticle(int row) {
    // Description, unit, VAT code and revenue type are overwritten every time the article changes;
    // the account only when the article has a revenue account.
    const QString prodotto = trimmed(rowValue(row, QStringLiteral("IdProdotto")));
    if (prodotto.isEmpty())
        return;
    Masters masters(Host::current());
    const auto a = masters.store().find(QStringLiteral("Articoli"), {prodotto});
    if (!a)
        return;
    putRowValue(row, QStringLiteral("Descrizione"), a->text(QStringLiteral("DsProdotto1")));
    putRowValue(row, QStringLiteral("IdUM"), a->text(QStringLiteral("IdUM1")));
    // An exempt customer's documents carry the exemption on every row.
    const QString esenzione = trimmed(value(QStringLiteral("IdEsenzione")));
    putRowValue(row, QStringLiteral("IdIva"),
                esenzione.isEmpty() ? a->text(QStringLiteral("IdIva")) : esenzione);
    putRowValue(row, QStringLiteral("IdTipoRicavo"), a->text(QStringLiteral("IdTipoRicavo")));
    if (!a->text(QStringLiteral("IdContoRicavo")).isEmpty())
        putRowValue(row, QStringLiteral("IdConto"), a->text(QStringLiteral("IdContoRicavo")));
    // A zero quantity becomes 1, so the pricer and the amounts work on a real quantity.
    if (Decimal::fromVariant(rowValue(row, QStringLiteral("Quantita"))).isZero())
        putRowValue(row, QStringLiteral("Quantita"), QVariant::fromValue(Decimal(1)));
}

void SalesDocumentController::priceRow(int row) {
    // The pricer works on copies; only the price and the five discounts go back into the row, and
    // only when present.
    QVariantMap values = rowMap(row);
    QVariantMap head = record().values(0);
    const SalesRowPricer& pricer = installedPricer();
    // An installed pricer replaces the host's pricing entirely.
    const bool ok = pricer ? pricer(m_kind, head, values) : hostSalesRowPrice(m_kind, head, values);
    if (!ok)
        return;
    for (const char* c : {"Prezzo", "Sconto1", "Sconto2", "Sconto3", "Sconto4", "Sconto5"}) {
        const QString n = s(c);
        if (values.contains(n))
            putRowValue(row, n, values.value(n));
    }
}

void SalesDocumentController::computeRowAmounts(int row) {
    Host& host = Host::current();
    Masters masters(host);
    // Two decimals unless the document's currency is found with its own.
    int decimali = 2;
    if (const auto d = masters.currencies().LeggiDecimaliDivisa(trimmed(value(QStringLiteral("IdDivisa")))))
        decimali = d->DecValore;
    // Gross is quantity times price rounded to the currency's decimals: 3 × 12.50 with 2 decimals
    // gives 37.50.
    const Decimal lordo =
        KRound(Decimal::fromVariant(rowValue(row, QStringLiteral("Quantita"))) *
                   Decimal::fromVariant(rowValue(row, QStringLiteral("Prezzo"))),
               decimali);
    std::array<Decimal, 5> sconti{};
    for (int i = 0; i < 5; ++i)
        sconti[i] = Decimal::fromVariant(rowValue(row, QStringLiteral("Sconto%1").arg(i + 1)));
    // The five row discounts are chained on the gross with the configured discount sign, and the
    // net is rounded again.
    const Decimal netto =
        KRound(applyDiscountChain(lordo, sconti, host.settings().discountSign()), decimali);
    putRowValue(row, QStringLiteral("ImportoLordo"), QVariant::fromValue(lordo));
    putRowValue(row, QStringLiteral("ImportoNetto"), QVariant::fromValue(netto));
    // The head's discounts are the engine's: the row's own net is its starting point.
    putRowValue(row, QStringLiteral("ImportoNN"), QVariant::fromValue(netto));
}

void SalesDocumentController::onRowValueChanged(const FieldDef& field) {
    const int row = currentRow();
    if (field.name.compare(QLatin1String("IdProdotto"), Qt::CaseInsensitive) == 0) {
        // Only an unset type is replaced: the first type, in TipoRigo order, with FlProdotto 1 and
        // FlClasseRigo 0; without one the row stays 0 and out of the totals.
        if (rowValue(row, QStringLiteral("TipoRigo")).toInt() == 0) {
            // A row with an article is a goods row unless the operator said otherwise.
            Masters masters(Host::current());
            for (const MasterRecord& t : masters.store().select(
                     QStringLiteral("TipiRigo"), {{QStringLiteral("FlProdotto"), 1}},
                     {QStringLiteral("TipoRigo")})) {
                if (t.integer(QStringLiteral("FlClasseRigo")) == 0) {
                    putRowValue(row, QStringLiteral("TipoRigo"),
                                t.integer(QStringLiteral("TipoRigo")));
                    break;
                }
            }
        }
        fillFromArticle(row);
        // Pricing follows the fill because the pricer reads the unit and quantity that
        // fillFromArticle has just set.
        priceRow(row);
    }
    // Every row change recomputes the amounts, then the derived window's rule, then the registered
    // hooks in order.
    computeRowAmounts(row);
    rowChanged(row, field.name);
    for (const SalesWindowHooks& h : m_hooks) {
        if (h.rowChanged)
            h.rowChanged(*this, row, field.name);
    }
}

void SalesDocumentController::computeTotals() {
    QHash<QString, QVariant> summary;
    // Without a current host the summary stays empty and every totals field is cleared.
    if (Host::hasCurrent()) {
        try {
            Host& host = Host::current();
            Masters masters(host);
            TestaTotali t;
            t.FlTipoDocumento = static_cast<int>(m_kind);
            // 0 for a document not yet saved.
            t.KDoc = documentKey();
            t.IdClienteTp = trimmed(value(QStringLiteral("IdClienteTp")));
            t.IdCliente = trimmed(value(QStringLiteral("IdCliente")));
            t.IdDivisa = trimmed(value(QStringLiteral("IdDivisa")));
            t.Cambio = Decimal::fromVariant(value(QStringLiteral("Cambio")));
            t.DataDocumento = value(QStringLiteral("DataDocumento")).toDate();
            t.DataRiserva = t.DataDocumento;
            // A payment not (yet) valid is the save's concern; the totals shown go without it.
            const QString pagamento = trimmed(value(QStringLiteral("IdPagamento")));
            if (!pagamento.isEmpty() && masters.payments().pagamento(pagamento))
                t.IdPagamento = pagamento;
            for (int i = 0; i < 5; ++i)
                t.Sconti[i] = Decimal::fromVariant(value(QStringLiteral("Sconto%1").arg(i + 1)));
            // The sixth discount slot carries the payment discount, after the five head discounts.
            t.Sconti[5] = Decimal::fromVariant(value(QStringLiteral("ScontoPagamento")));
            t.Acconto = Decimal::fromVariant(value(QStringLiteral("Acconto")));
            t.Abbuono = Decimal::fromVariant(value(QStringLiteral("Abbuono")));
            t.SpeseTrasporto = Decimal::fromVariant(value(QStringLiteral("SpeseTrasporto")));
            t.SpeseImballo = Decimal::fromVariant(value(QStringLiteral("SpeseImballo")));
            t.SpeseVarie = Decimal::fromVariant(value(QStringLiteral("SpeseVarie")));
            t.SpeseIncasso = Decimal::fromVariant(value(QStringLiteral("SpeseIncasso")));
            QList<RigaTotali> righe;
            for (int i = 0; i < rowCount(); ++i) {
                RigaTotali r;
                r.TipoRigo = rowValue(i, QStringLiteral("TipoRigo")).toInt();
                if (r.TipoRigo == 0)
                    continue; // a row still being typed
                r.IdProdotto = trimmed(rowValue(i, QStringLiteral("IdProdotto")));
                r.IdIva = trimmed(rowValue(i, QStringLiteral("IdIva")));
                r.IdConto = trimmed(rowValue(i, QStringLiteral("IdConto")));
                r.IdContoCCR = trimmed(rowValue(i, QStringLiteral("IdContoCCR")));
                r.ImportoNetto = Decimal::fromVariant(rowValue(i, QStringLiteral("ImportoNetto")));
                r.ImportoNN = Decimal::fromVariant(rowValue(i, QStringLiteral("ImportoNN")));
                r.DataInizio = rowValue(i, QStringLiteral("DataInizioComp")).toDate();
                r.DataFine = rowValue(i, QStringLiteral("DataFineComp")).toDate();
                righe.append(r);
            }
            TotaliDocumento engine(masters, host.config());
            // Only Error is caught; the summary is then cleared, so a row missing data blanks the
            // totals rather than stopping the edit.
            summary = engine.calcola(t, righe).riepilogo();
        } catch (const Error&) {
            // A document still incomplete (a row without VAT code) shows no totals yet.
            summary.clear();
        }
    }
    for (const auto& [name, entry] : totalsFields()) {
        const QString n = s(name);
        // A missing summary entry gives an empty QVariant: VAT codes become empty strings and
        // amounts go through Decimal::fromVariant.
        const QVariant v = summary.value(s(entry));
        putValue(n, n.startsWith(QLatin1String("IdIva"))
                        ? QVariant(v.toString())
                        : QVariant::fromValue(Decimal::fromVariant(v)));
    }
}

void SalesDocumentController::doSave() {
    // The derived window's check runs before the registered ones; a UserError from either stops
    // the save before anything is written.
    beforeSave();
    for (const SalesWindowHooks& h : m_hooks) {
        if (h.beforeSave)
            h.beforeSave(*this);
    }
    // The store built in the constructor is a SalesDocumentStore, so the hooks are installed
    // before each save and run inside its transaction.
    auto* store = dynamic_cast<SalesDocumentStore*>(&documentStore());
    if (store) {
        store->inSave = [this](Db& db, int kDoc) {
            for (const SalesWindowHooks& h : m_hooks) {
                if (h.inSave)
                    h.inSave(*this, db, kDoc);
            }
        };
    }
    DocumentController::doSave();
    // Read after the base save, so a new document already has its counter.
    const int k = documentKey();
    afterSave(k);
    for (const SalesWindowHooks& h : m_hooks) {
        if (h.afterSave)
            h.afterSave(*this, k);
    }
}

void registerSalesWindows() {
    WindowRegistry& r = WindowRegistry::instance();
    for (const SalesWindow& w : salesWindows()) {
        const SalesKind kind = w.kind;
        // Each kind's window class is "TFHostView" plus its head table; every open builds a new
        // controller for that kind.
        r.add(w.code,
              WindowClass{QStringLiteral("TFHostView") + w.head, w.caption,
                          [kind] {
                              return std::unique_ptr<WindowController>(
                                  std::make_unique<SalesDocumentController>(kind));
                          }},
              OpenMode::Document, salesMenuArea());
    }
}

} // namespace arv
