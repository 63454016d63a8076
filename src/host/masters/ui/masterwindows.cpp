/*
 * Lists the host's master maintenance windows and registers them. Each entry is either a single
 * code table, or a head and rows pair with its link columns and, optionally, the head columns to
 * show. masterWindowClass turns an entry into a window class whose factory builds either a
 * CodeTableController over a MasterRecordSource or a DocumentController over a
 * MasterDocumentStore. registerMasterWindows adds every entry to the window registry, then calls
 * the sales, FatturePA, sales print and stock registrations.
 */
#include "masterwindows.h"

#include "fatturepawindows.h"

#include "host/host.h"
#include "host/window/codetablecontroller.h"
#include "host/window/documentcontroller.h"
#include "masterdescriptions.h"
#include "mastersources.h"
#include "saleswindows.h"
#include "stampadocumenti.h"
#include "stockwindows.h"

namespace arv {

namespace {

// Captions hold non-ASCII letters such as "à", hence the UTF-8 conversion.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

QStringList list(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* i : items)
        out << s(i);
    return out;
}

// A code-table entry: the class name is "TFHostView" followed by the table, e.g. "Clienti" gives
// "TFHostViewClienti", with no rows table, links or head columns.
MasterWindow table(const char* code, const char* caption, const char* name) {
    return {s(code), QStringLiteral("TFHostView") + s(name), s(caption), s(name), {}, {}, {}};
}

// A head and rows entry, named after the rows table, e.g. ListiniPrezzi gives
// "TFHostViewListiniPrezzi". With no head columns, the head is written together with its rows.
MasterWindow document(const char* code, const char* caption, const char* head, const char* rows,
                      std::initializer_list<const char*> links,
                      std::initializer_list<const char*> headColumns = {}) {
    return {s(code),          QStringLiteral("TFHostView") + s(rows),
            s(caption),       s(head),
            s(rows),          list(links),
            list(headColumns)};
}

} // namespace

const QList<MasterWindow>& masterWindows() {
    // The list is built on the first call and shared by every later call. Entries with head
    // columns, such as the customers' destinations and contacts, show the customer read-only, so
    // it is inserted and deleted only from its own window.
    static const QList<MasterWindow> windows = {
        table("HOSTCLIENTI", "Clienti e fornitori", "Clienti"),
        document("HOSTDESTINAZIONI", "Destinazioni dei clienti", "Clienti", "Destinazioni",
                 {"IdContoTp", "IdConto"}, {"IdContoTp", "IdConto", "RagioneSociale"}),
        document("HOSTCONTATTI", "Contatti dei clienti", "Clienti", "Contatti",
                 {"IdContoTp", "IdConto"}, {"IdContoTp", "IdConto", "RagioneSociale"}),
        table("HOSTCLIENTIPROVV", "Clienti provvisori", "ClientiProvv"),
        table("HOSTARTICOLI", "Articoli", "Articoli"),
        table("HOSTCODICICONTO", "Codici articolo dei clienti e fornitori", "ArticoliCliFor"),
        table("HOSTUM", "Unità di misura", "UnitaMisura"),
        document("HOSTLISTINI", "Listini e prezzi", "Listini", "ListiniPrezzi", {"IdListino"}),
        document("HOSTCONTRATTIVEN", "Contratti di vendita", "ContrattiVenT", "ContrattiVenR",
                 {"KContrattoVen"}),
        table("HOSTPROMOZIONI", "Promozioni", "Promozioni"),
        table("HOSTIVA", "Codici IVA ed esenzioni", "Iva"),
        table("HOSTLETTERE", "Dichiarazioni d'intento", "LettereIntento"),
        document("HOSTDIVISE", "Divise e cambi", "Divise", "Cambi", {"IdDivisa"}),
        document("HOSTPAGAMENTI", "Condizioni di pagamento", "Pagamenti", "PagamentiD",
                 {"IdPagamento"}),
        table("HOSTTIPIMOV", "Tipi di movimento dei pagamenti", "TipiMovimento"),
        document("HOSTBANCHE", "Banche e agenzie", "Banche", "Agenzie", {"IdBanca"}),
        table("HOSTCAUSALIVEN", "Causali di vendita", "CausaliVen"),
        table("HOSTCAUSALIMAG", "Causali di magazzino", "CausaliMag"),
        table("HOSTCAUSALITRASP", "Causali del trasporto", "CausaliTrasporto"),
        table("HOSTMAGAZZINI", "Magazzini", "Magazzini"),
        table("HOSTESERCIZIMAG", "Esercizi di magazzino", "ProtMagazzino"),
        document("HOSTTIPIRIGO", "Tipi rigo", "TipiRigo", "TipiRigoCfg", {"TipoRigo"}),
        table("HOSTESERCIZI", "Esercizi contabili", "ProtContabili"),
        table("HOSTPIANOCONTI", "Piano dei conti", "PianoConti"),
        table("HOSTSTATICONTI", "Stati dei conti", "StatoConti"),
        table("HOSTTIPIRICAVO", "Tipi di ricavo", "TipiRicavo"),
        table("HOSTCENTRICR", "Centri di costo e ricavo", "CentriCR"),
        table("HOSTVOCICR", "Voci di costo e ricavo", "VociCR"),
        table("HOSTCOMMESSE", "Commesse", "Commesse"),
        table("HOSTPROGETTI", "Progetti", "Progetti"),
        document("HOSTRIPARTIZIONI", "Ripartizione dei conti sui centri", "PeriodiRip",
                 "RipContiCCR", {"IdPeriodo"}),
        table("HOSTCONFIGCONTI", "Assegnazione conti dei righi", "ConfigContiCR"),
        table("HOSTCONTIFISSI", "Conti e codici fissi", "ContiFissi"),
        table("HOSTRIFNAM", "Riferimenti commesse pubbliche", "NAMRiferimenti"),
        table("HOSTTESTIFISSI", "Testi Fissi", "TestiFissi"),
        table("HOSTVOCIRECUPERO", "Voci di Recupero", "VociRecupero"),
        table("HOSTZONE", "Zone", "Zone"),
        table("HOSTAGENTI", "Agenti", "Agenti"),
        table("HOSTCAP", "Codici di avviamento postale", "Cap"),
        table("HOSTCRMOPERATORI", "Operatori CRM", "TARN_Utenti"),
        table("HOSTCRMTIPI", "Tipi di attività CRM", "TARN_TipoAttivita"),
        document("HOSTCRMATTIVITA", "Agenda CRM", "TARN_Movimenti", "TARN_MovimentiD",
                 {"KMovimenti"}),
        document("HOSTMODELLIWORD", "Modelli Word", "ModelliWordT", "ModelliWordD",
                 {"KModelloT"}),
        table("HOSTTRADUZIONI", "Traduzioni", "Traduzioni"),
        table("HOSTLINGUE", "Lingue dei documenti", "Lingue"),
        table("HOSTMATRICOLE", "Matricole degli articoli", "MATMatricole"),
        table("HOSTCATEGORIEMERC", "Categorie merceologiche", "CategorieMerc"),
    };
    return windows;
}

WindowClass masterWindowClass(const MasterWindow& w) {
    // An empty rows table marks a code-table entry.
    if (w.rowsTable.isEmpty()) {
        // The description is made once here and copied into the factory. Each window opened gets
        // its own controller and a new source on the database current when it opens.
        const TableDescription d = masterDescription(w.table, w.caption);
        const QString table = w.table;
        return WindowClass{
            w.className, w.caption, [d, table] {
                return std::unique_ptr<WindowController>(std::make_unique<CodeTableController>(
                    d, std::make_unique<MasterRecordSource>(Host::current().db(), table)));
            }};
    }
    // For a head and rows entry, the head is writable only when no head columns are listed, as the
    // store's last argument shows.
    const DocumentDescription d =
        masterDocument(w.table, w.rowsTable, w.links, w.caption, w.headColumns);
    return WindowClass{
        w.className, w.caption, [d, w] {
            return std::unique_ptr<WindowController>(std::make_unique<DocumentController>(
                d, std::make_unique<MasterDocumentStore>(Host::current().db(), w.table, w.rowsTable,
                                                         w.links, w.headColumns.isEmpty())));
        }};
}

void registerMasterWindows() {
    WindowRegistry& r = WindowRegistry::instance();
    // Every entry is registered in Table open mode under the masters' menu area, in list order.
    for (const MasterWindow& w : masterWindows())
        r.add(w.code, masterWindowClass(w), OpenMode::Table, masterMenuArea());
    registerSalesWindows();
    registerFatturePAWindows();
    registerSalesPrintWindows();
    registerStockWindows();
}

} // namespace arv
