/*
 * Describes and registers two stock windows. movementDocument lays out a stock movement as a head
 * in MovMagazzinoT with rows in MovMagazzino, linked by Esercizio and Protocollo. MovementStore
 * loads, saves and deletes movements through StockEntryService and leaves reading the tables
 * directly to lookups and the list, which go through TableRepository. OnHandWindow asks
 * StockService for the stock on hand matching its parameters, shows it as a list and sums it per
 * warehouse when run. registerStockWindows adds both windows to the registry under the master menu
 * area.
 */
#include "stockwindows.h"

#include "masterwindows.h"

#include "host/host.h"
#include "host/stock/stockentry.h"
#include "host/window/documentcontroller.h"
#include "host/window/parscontroller.h"
#include "host/window/tablerepository.h"
#include "host/window/windowregistry.h"
#include "platform/error.h"
#include "platform/transaction.h"

#include <QMap>

namespace arv {

namespace {

// The same definition serves both warehouse fields of the movement head and the on-hand parameter,
// so all three share the Magazzini lookup and its error text.
FieldDef warehouseField(const char* name, const char* caption) {
    FieldDef f = lookupField(name, caption, "Magazzini", "IdMagazzino", "DsMagazzino", true);
    f.lookup.missing = QStringLiteral("Magazzino %1 non valido");
    return f;
}

DocumentDescription movementDocument() {
    DocumentDescription d;
    TableDescription& h = d.head;
    h.table = QStringLiteral("MovMagazzinoT");
    h.caption = QStringLiteral("Movimenti di magazzino");
    h.lockName = QStringLiteral("MovMagazzinoT");
    h.orderBy = QStringLiteral("DataMovimento DESC, Esercizio DESC, Protocollo DESC");
    // Esercizio and Protocollo together form the head key. For a new movement, save leaves them
    // unset and reads them back from the saved MovimentoManuale.
    FieldDef esercizio = integerField("Esercizio", "Esercizio");
    esercizio.key = true;
    esercizio.keyGen = KeyGen::Identity;
    esercizio.inList = true;
    FieldDef protocollo = integerField("Protocollo", "Protocollo");
    protocollo.key = true;
    protocollo.keyGen = KeyGen::Identity;
    protocollo.inList = true;
    FieldDef data = dateField("DataMovimento", "Data", true);
    data.inList = true;
    FieldDef causale = lookupField("IdCausale", "Causale", "CausaliMag", "IdCausale", "DsCausale");
    causale.length = 3;
    causale.required = true;
    causale.inList = true;
    causale.lookup.missing = QStringLiteral("Causale di magazzino non valida");
    FieldDef magazzino = warehouseField("IdMagazzino1", "Magazzino");
    magazzino.required = true;
    magazzino.inList = true;
    FieldDef arrivo = warehouseField("IdMagArrivo", "Magazzino di arrivo");
    FieldDef rif = textField("RifDocumento", "Riferimento", 40);
    rif.inList = true;
    // The field is read-only in the window, and save always returns 0 ("Inserito a mano") for it.
    FieldDef origine = choiceField("FlTipoDocum", "Origine",
                                   {{0, QStringLiteral("Inserito a mano")},
                                    {50, QStringLiteral("Intervento")}});
    origine.readOnly = true;
    origine.inList = true;
    h.fields = {esercizio, protocollo, data, causale, magazzino, arrivo, rif,
                textField("Note", "Note", 200), origine};
    h.searchColumns = {QStringLiteral("RifDocumento"), QStringLiteral("IdCausale"),
                       QStringLiteral("Note")};
    h.emptyText = QStringLiteral("Nessun movimento: premere Nuovo");
    // The article of the movement (the first by code when it moves several).
    FieldDef articoloLista = textField("_Articolo", "Articolo", 22);
    articoloLista.calculated = true;
    articoloLista.width = 12;
    // This is a correlated subquery evaluated for each listed head. MIN returns the lowest article
    // code among the movement's rows with SubNumOrdine 0. For example, rows with A10 and B02 show
    // A10.
    articoloLista.expression = QStringLiteral(
        "SELECT MIN(r.IdProdotto) FROM MovMagazzino r WHERE r.Esercizio = "
        "MovMagazzinoT.Esercizio AND r.Protocollo = MovMagazzinoT.Protocollo "
        "AND r.SubNumOrdine = 0");
    h.listExtras = {articoloLista};
    // Sets the column order of the list. Esercizio is placed last, although it is part of the key.
    h.listOrder = {QStringLiteral("DataMovimento"), QStringLiteral("Protocollo"),
                   QStringLiteral("_Articolo"),     QStringLiteral("IdCausale"),
                   QStringLiteral("IdMagazzino1"),  QStringLiteral("RifDocumento"),
                   QStringLiteral("FlTipoDocum"),   QStringLiteral("Esercizio")};

    TableDescription& r = d.rows;
    r.table = QStringLiteral("MovMagazzino");
    r.caption = QStringLiteral("Righe");
    FieldDef articolo = lookupField("IdProdotto", "Articolo", "Articoli", "IdProdotto", "DsProdotto1");
    articolo.length = 22;
    articolo.required = true;
    articolo.lookup.missing = QStringLiteral("Codice prodotto non valido: %1");
    FieldDef um = lookupField("IdUmDoc", "Unità di misura", "UnitaMisura", "IdUm", "DsUm");
    um.length = 3;
    FieldDef numOrdine = integerField("NumOrdine", "Ordine");
    numOrdine.hidden = true;
    // Esercizio and Protocollo are link fields filled from the head. NumOrdine is hidden but holds
    // each row's position, which save uses to order the rows.
    r.fields = {counterField("KMovMagazzino"), linkField("Esercizio"), linkField("Protocollo"),
                numOrdine, articolo, decimalField("Quantita", "Quantità", 3), um,
                decimalField("PrezzoMov", "Prezzo", 4)};
    // The link columns tie each row to its head, and rows are kept in NumOrdine order.
    d.linkColumns = {QStringLiteral("Esercizio"), QStringLiteral("Protocollo")};
    d.orderColumn = QStringLiteral("NumOrdine");
    return d;
}

/// The movements as the window shows them, written through the stock entry service in one
/// transaction each.
class MovementStore : public DocumentStore {
public:
    MovementStore(Db& db, DocumentDescription d) : m_db(db), m_desc(std::move(d)) {}

    // Returns nullopt when the service cannot find the movement. The head comes from the table, or
    // an empty map when its row is missing. The rows are rebuilt from the service, and each one
    // gets a KMovMagazzino and a NumOrdine in steps of 1024: three rows get 1024, 2048 and 3072.
    std::optional<Document> load(const QVariantMap& key) override {
        const auto m = entry().leggi(key.value(QStringLiteral("Esercizio")).toInt(),
                                     key.value(QStringLiteral("Protocollo")).toInt());
        if (!m)
            return std::nullopt;
        const auto stored = TableRepository(m_db, m_desc.head).find(key);
        Document doc;
        doc.head = stored.value_or(QVariantMap{});
        int n = 0;
        for (const MovimentoManuale::Riga& riga : m->righe) {
            n += 1024;
            doc.rows.append({{QStringLiteral("KMovMagazzino"), n},
                             {QStringLiteral("Esercizio"), m->Esercizio},
                             {QStringLiteral("Protocollo"), m->Protocollo},
                             {QStringLiteral("NumOrdine"), n},
                             {QStringLiteral("IdProdotto"), riga.IdProdotto},
                             {QStringLiteral("IdUmDoc"), riga.IdUm},
                             {QStringLiteral("Quantita"), QVariant::fromValue(riga.Quantita)},
                             {QStringLiteral("PrezzoMov"), QVariant::fromValue(riga.PrezzoMov)}});
        }
        return doc;
    }

    // For a new movement, Esercizio and Protocollo stay at their defaults so the service assigns
    // them. The second map argument is not used.
    QVariantMap save(const QVariantMap& head, const QVariantMap&, bool isNew,
                     const EditingCopy& rows) override {
        MovimentoManuale m;
        if (!isNew) {
            m.Esercizio = head.value(QStringLiteral("Esercizio")).toInt();
            m.Protocollo = head.value(QStringLiteral("Protocollo")).toInt();
        }
        m.IdCausale = head.value(QStringLiteral("IdCausale")).toString();
        m.DataMovimento = head.value(QStringLiteral("DataMovimento")).toDate();
        m.IdMagazzino = head.value(QStringLiteral("IdMagazzino1")).toInt();
        m.IdMagArrivo = head.value(QStringLiteral("IdMagArrivo")).toInt();
        m.RifDocumento = head.value(QStringLiteral("RifDocumento")).toString();
        m.Note = head.value(QStringLiteral("Note")).toString();
        // Rows in the window's order; deleted rows are left out.
        QMap<int, MovimentoManuale::Riga> ordered;
        int extra = 0;
        for (const EditingCopy::Row& r : rows.allRows()) {
            if (r.stato == Stato::Deleted)
                continue;
            // extra grows by one for each kept row, so rows with the same NumOrdine still get
            // distinct keys and keep the order in which they were read. For example, NumOrdine
            // 1024 and 2048 give 1024000 and 2048001. A row whose NumOrdine is empty converts to 0
            // and sorts first.
            const int key = r.values.value(QStringLiteral("NumOrdine")).toInt() * 1000 + extra++;
            ordered.insert(key, {r.values.value(QStringLiteral("IdProdotto")).toString(),
                                 r.values.value(QStringLiteral("IdUmDoc")).toString(),
                                 Decimal::fromVariant(r.values.value(QStringLiteral("Quantita"))),
                                 Decimal::fromVariant(r.values.value(QStringLiteral("PrezzoMov")))});
        }
        // QMap returns its values in ascending key order, which is the row order the window shows.
        m.righe = ordered.values();
        WriteTx tx(m_db);
        entry().salva(m);
        // Commit is reached only when salva returns without throwing.
        tx.commit();
        // The returned head is the input head plus the key the service assigned and origin 0.
        QVariantMap out = head;
        out.insert(QStringLiteral("Esercizio"), m.Esercizio);
        out.insert(QStringLiteral("Protocollo"), m.Protocollo);
        out.insert(QStringLiteral("FlTipoDocum"), 0);
        return out;
    }

    // The deletion runs inside its own write transaction and is committed only if elimina returns
    // without throwing.
    void remove(const QVariantMap& head) override {
        WriteTx tx(m_db);
        entry().elimina(head.value(QStringLiteral("Esercizio")).toInt(),
                        head.value(QStringLiteral("Protocollo")).toInt());
        tx.commit();
    }

    QList<LookupChoice> lookupChoices(const FieldDef& field) override {
        return TableRepository::lookup(m_db, field.lookup);
    }

    std::unique_ptr<RecordSource> listSource(const TableDescription& head) override {
        return std::make_unique<TableRepository>(m_db, head);
    }

private:
    // Builds a fresh service on each call, using the current host configuration and the logged-in
    // user's id.
    StockEntryService entry() const {
        return StockEntryService(m_db, Host::current().config(), gUtente().IdUtente);
    }

    Db& m_db;
    DocumentDescription m_desc;
};

FieldSet onHandParameters() {
    FieldDef data = dateField("Data", "Alla data");
    FieldDef articolo = lookupField("IdProdotto", "Articolo", "Articoli", "IdProdotto", "DsProdotto1");
    articolo.length = 22;
    return {data, warehouseField("IdMagazzino", "Magazzino"), articolo};
}

// The loop takes each definition by value, so it can mark the copy read-only before appending it.
// Every result column is read-only.
FieldSet onHandColumns() {
    FieldSet s{textField("IdProdotto", "Articolo", 22),
               textField("DsProdotto", "Descrizione", 60),
               textField("IdUm", "UM", 3),
               integerField("IdMagazzino", "Magazzino"),
               textField("DsMagazzino", "Descrizione magazzino", 60),
               decimalField("Esistenza", "Giacenza", 3)};
    FieldSet out;
    for (FieldDef f : s) {
        f.readOnly = true;
        out.append(f);
    }
    return out;
}

/// The stock on hand by article and warehouse at a date: "Avanti" lists it (a negative stock
/// shows as it is), the list exports; "Esegui" writes the totals by warehouse to "Risultati".
class OnHandWindow : public TFDBChildParsPage {
public:
    OnHandWindow() : TFDBChildParsPage(onHandParameters(), onHandColumns()) {
        setCaption(QStringLiteral("Giacenze di magazzino"));
        setSelectionNames(QStringLiteral("giacenza"), QStringLiteral("giacenze"),
                          QStringLiteral("Esistenza"));
    }

protected:
    // The article code is trimmed before the query. An empty result throws UserError with "Nessuna
    // giacenza trovata" instead of returning an empty list.
    QList<QVariantMap> loadSelection() override {
        Host& host = Host::current();
        const QList<GiacenzaArticolo> list = StockService(host.db(), host.config())
            .elencoGiacenze(value(QStringLiteral("Data")).toDate(),
                            value(QStringLiteral("IdMagazzino")).toInt(),
                            value(QStringLiteral("IdProdotto")).toString().trimmed());
        if (list.isEmpty())
            throw UserError(QStringLiteral("Nessuna giacenza trovata"));
        QList<QVariantMap> out;
        for (const GiacenzaArticolo& g : list) {
            out.append({{QStringLiteral("IdProdotto"), g.IdProdotto},
                        {QStringLiteral("DsProdotto"), g.DsProdotto},
                        {QStringLiteral("IdUm"), g.IdUm},
                        {QStringLiteral("IdMagazzino"), g.IdMagazzino},
                        {QStringLiteral("DsMagazzino"), g.DsMagazzino},
                        {QStringLiteral("Esistenza"), QVariant::fromValue(g.Esistenza)}});
        }
        return out;
    }

    void esegui(RunLog& log) override {
        // On page 1 it uses the rows selected in the list. On any other page it runs the query
        // again from the parameters, which throws when nothing is found.
        const QList<QVariantMap> rows = currentPage() == 1 ? selectedRows() : loadSelection();
        // Maps each warehouse id to its description and row count, and QMap reports warehouses in
        // ascending id order. For example, two rows in warehouse 1 and one in warehouse 2 give
        // "Magazzino 1 …: 2 articoli" and then "Magazzino 2 …: 1 articoli".
        QMap<int, QPair<QString, int>> perMagazzino;
        for (const QVariantMap& r : rows) {
            auto& m = perMagazzino[r.value(QStringLiteral("IdMagazzino")).toInt()];
            m.first = r.value(QStringLiteral("DsMagazzino")).toString();
            ++m.second;
        }
        for (auto it = perMagazzino.cbegin(); it != perMagazzino.cend(); ++it)
            log.result(QStringLiteral("Magazzino %1 %2: %3 articoli")
                           .arg(it.key())
                           .arg(it.value().first)
                           .arg(it.value().second));
        // Counts the rows whose stock is below zero. Each negative row adds 1 through the
        // bool-to-int conversion.
        int negative = 0;
        for (const QVariantMap& r : rows)
            negative += Decimal::fromVariant(r.value(QStringLiteral("Esistenza"))).isNegative();
        if (negative > 0)
            log.warning(QStringLiteral("%1 giacenze sotto zero").arg(negative));
    }
};

} // namespace

void registerStockWindows() {
    WindowRegistry& r = WindowRegistry::instance();
    r.add(QStringLiteral("HOSTMOVMAG"),
          WindowClass{QStringLiteral("TFHostViewMovMagazzino"),
                      QStringLiteral("Movimenti di magazzino"),
                      [] {
                          // Builds the description once and passes it to both the controller and
                          // the store, so they share one layout.
                          const DocumentDescription d = movementDocument();
                          return std::unique_ptr<WindowController>(
                              std::make_unique<DocumentController>(
                                  d, std::make_unique<MovementStore>(Host::current().db(), d)));
                      }},
          OpenMode::Document, masterMenuArea());
    // The on-hand window opens in table mode, unlike the document mode used for movements.
    r.add(QStringLiteral("HOSTGIACENZE"),
          WindowClass{QStringLiteral("TFHostViewGiacenze"), QStringLiteral("Giacenze di magazzino"),
                      [] { return std::unique_ptr<WindowController>(std::make_unique<OnHandWindow>()); }},
          OpenMode::Table, masterMenuArea());
}

} // namespace arv
