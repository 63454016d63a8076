/*
 * Declares the item-related master tables and returns them together from itemTables: units of
 * measure, articles, customer and supplier item codes, price lists with their prices, sales
 * contracts with their rows, and promotions. Each table is chained from a MasterTable with its
 * columns, key or index, lookups into other tables, and usedBy entries for the tables that refer
 * to it. A validator on a table throws UserError at the first rule broken. Small helpers hold the
 * date-period and price-row checks and build the repeated lookups to Articoli and UnitaMisura, so
 * several tables apply the same rules and messages.
 */
#include "masterrecord.h"
#include "mastertables.h"
#include "platform/error.h"
#include "host/stock/stocktables.h"

namespace arv {

namespace {

// Rejects an end date before the start date, but only when both dates are valid. A missing date on
// either side passes, and so do equal dates. Callers that need a full period test validity first,
// as Promozioni does.
void checkPeriod(const MasterRecord& r) {
    const QDate from = r.date(QStringLiteral("DataInizio"));
    const QDate to = r.date(QStringLiteral("DataFine"));
    if (from.isValid() && to.isValid() && to < from)
        throw UserError(QStringLiteral("La data di fine validità precede quella di inizio"));
}

// Used by ListiniPrezzi and ContrattiVenR. It checks the period first, then the minimum quantity,
// then the price. Zero passes for both quantity and price, so a row from quantity 0 at price 0 is
// accepted, while -1 in either column throws.
void checkPriceRow(const MasterRecord& r) {
    checkPeriod(r);
    if (r.decimal(QStringLiteral("QtaMinima")).isNegative())
        throw UserError(QStringLiteral("La quantità minima non può essere negativa"));
    if (r.decimal(QStringLiteral("Prezzo")).isNegative())
        throw UserError(QStringLiteral("Il prezzo non può essere negativo"));
}

// Builds a lookup from one column of the calling table to IdProdotto in Articoli, with the
// invalid-product message. It is used for the product column of several tables and for the
// article's own alternative product.
MasterLookup articleLookup(const QString& column) {
    return {{column},
            QStringLiteral("Articoli"),
            {QStringLiteral("IdProdotto")},
            QStringLiteral("Codice prodotto non valido: %1")};
}

// Builds a lookup of the same shape for units: the given column is tied to IdUm in UnitaMisura.
MasterLookup unitLookup(const QString& column) {
    return {{column},
            QStringLiteral("UnitaMisura"),
            {QStringLiteral("IdUm")},
            QStringLiteral("Unità di misura non valida: %1")};
}

// Declares the article table keyed by the 22-character IdProdotto, with a further index on the
// main description. Columns are grouped under section calls. The revenue-account lookup passes a
// fifth element, a pair that fixes IdContoTp to "SC" in PianoConti alongside the IdConto match.
MasterTable articoli() {
    MasterTable t(QStringLiteral("Articoli"), QStringLiteral("Articoli"));
    t.section(QStringLiteral("Articolo"))
        .code(QStringLiteral("IdProdotto"), 22, QStringLiteral("Codice prodotto"))
        .text(QStringLiteral("DsProdotto1"), 60, QStringLiteral("Descrizione"))
        .text(QStringLiteral("DsProdotto2"), 60, QStringLiteral("Descrizione aggiuntiva"))
        .memo(QStringLiteral("Note"), QStringLiteral("Note"))
        .flag(QStringLiteral("FlNoteFisse"), QStringLiteral("Note fisse"))
        .section(QStringLiteral("Unità, IVA e ricavi"))
        .text(QStringLiteral("IdUM1"), 3, QStringLiteral("Unità di misura"))
        .text(QStringLiteral("IdUM2"), 3, QStringLiteral("Seconda unità di misura"))
        .decimal(QStringLiteral("FattConv2"), QStringLiteral("Fattore seconda unità"), 3)
        .text(QStringLiteral("IdUM3"), 3, QStringLiteral("Terza unità di misura"))
        .decimal(QStringLiteral("FattConv3"), QStringLiteral("Fattore terza unità"), 3)
        .text(QStringLiteral("IdIva"), 3, QStringLiteral("Codice IVA"))
        .text(QStringLiteral("IdTipoRicavo"), 3, QStringLiteral("Tipo ricavo"))
        .text(QStringLiteral("IdContoRicavo"), 8, QStringLiteral("Conto di ricavo"))
        .section(QStringLiteral("Sconti e gestione"))
        .discounts()
        .flag(QStringLiteral("FlStato"), QStringLiteral("Obsoleto"))
        .date(QStringLiteral("DataCambioStato"), QStringLiteral("Data cambio stato"))
        .text(QStringLiteral("IdProdottoAlt"), 22, QStringLiteral("Prodotto alternativo"))
        .choice(QStringLiteral("FlTipoCarico"), QStringLiteral("Tipo carico"),
                {{0, QStringLiteral("Merce a magazzino")},
                 {10, QStringLiteral("Servizio")},
                 {11, QStringLiteral("Manodopera")},
                 {12, QStringLiteral("Spese")},
                 {13, QStringLiteral("Altro, senza magazzino")}})
        .flag(QStringLiteral("FlGesMatricole"), QStringLiteral("Gestione matricole"))
        .flag(QStringLiteral("FlPrezzoZero"), QStringLiteral("Ammesso prezzo zero"))
        .flag(QStringLiteral("FlApplicaRdA"), QStringLiteral("Soggetto a ritenuta"))
        .integer(QStringLiteral("IdMagazzino"), QStringLiteral("Magazzino"))
        .text(QStringLiteral("IdCategoria"), 8, QStringLiteral("Categoria merceologica"))
        .since(kPassoMatricole)
        // The value of a unit moved in or out of stock, in the first unit.
        .decimal(QStringLiteral("CostoStandard"), QStringLiteral("Costo standard"), 4)
        .since(kPassoMagazzino)
        .listed({QStringLiteral("IdProdotto"), QStringLiteral("DsProdotto1"),
                 QStringLiteral("IdUM1"), QStringLiteral("IdIva"), QStringLiteral("FlTipoCarico"),
                 QStringLiteral("FlStato")})
        .key({QStringLiteral("IdProdotto")})
        .index({QStringLiteral("DsProdotto1")})
        .lookup(unitLookup(QStringLiteral("IdUM1")))
        .lookup(unitLookup(QStringLiteral("IdUM2")))
        .lookup(unitLookup(QStringLiteral("IdUM3")))
        .lookup({{QStringLiteral("IdIva")},
                 QStringLiteral("Iva"),
                 {QStringLiteral("IdIva")},
                 QStringLiteral("Codice Iva errato: %1")})
        .lookup({{QStringLiteral("IdTipoRicavo")},
                 QStringLiteral("TipiRicavo"),
                 {QStringLiteral("IdTipoRicavo")},
                 QStringLiteral("Tipo ricavo errato: %1")})
        .lookup({{QStringLiteral("IdContoRicavo")},
                 QStringLiteral("PianoConti"),
                 {QStringLiteral("IdConto")},
                 QStringLiteral("Conto di ricavo non valido: %1"),
                 {{QStringLiteral("IdContoTp"), QStringLiteral("SC")}}})
        .lookup(articleLookup(QStringLiteral("IdProdottoAlt")))
        .lookup({{QStringLiteral("IdCategoria")},
                 QStringLiteral("CategorieMerc"),
                 {QStringLiteral("IdCategoria")},
                 QStringLiteral("Categoria merceologica non valida: %1")});
    // Lists the tables that refer to an article by IdProdotto, each with the phrase that completes
    // its usedBy message. A new referencing table is added as one more entry here.
    const struct {
        const char* table;
        const char* what;
    } users[] = {{"ListiniPrezzi", "nei listini"},
                 {"ContrattiVenR", "nei contratti di vendita"},
                 {"Promozioni", "nelle promozioni"},
                 {"ArticoliCliFor", "nei codici articolo dei clienti"},
                 {"PAST_ContrattiR", "nei contratti di assistenza"},
                 {"PAST_InterventiR", "negli interventi"},
                 {"PAST_ImpiantiR", "negli impianti"},
                 {"MovMagazzino", "nei movimenti di magazzino"}};
    // Each entry becomes a usedBy on IdProdotto. The message is "Il prodotto %1 è usato " followed
    // by the phrase, for example "Il prodotto %1 è usato negli interventi". The phrases are plain
    // ASCII, so fromLatin1 keeps them as written.
    for (const auto& u : users) {
        t.usedBy(QString::fromLatin1(u.table), {QStringLiteral("IdProdotto")},
                 QStringLiteral("Il prodotto %1 è usato ") + QString::fromLatin1(u.what));
    }
    // The validator is set after the loop, on the same object t that is returned below.
    t.validator([](const MasterRecord& r, MasterStore&) {
        // The first unit is mandatory; the second and third are optional.
        if (r.text(QStringLiteral("IdUM1")).isEmpty())
            throw UserError(QStringLiteral("Unità di misura principale obbligatoria"));
        // Column names are built from n, so n = 2 reads IdUM2 and FattConv2. A unit given with a
        // factor of 0 or below throws, naming that unit. A factor without a unit is not tested.
        for (int n : {2, 3}) {
            const bool hasUnit = !r.text(QStringLiteral("IdUM%1").arg(n)).isEmpty();
            const Decimal factor = r.decimal(QStringLiteral("FattConv%1").arg(n));
            if (hasUnit && factor <= Decimal(0)) {
                throw UserError(QStringLiteral("Fattore di conversione dell'unità di misura %1 "
                                               "mancante")
                                    .arg(r.text(QStringLiteral("IdUM%1").arg(n))));
            }
        }
        // Compares the raw texts. When IdProdottoAlt is empty this passes, unless IdProdotto is
        // empty too.
        if (r.text(QStringLiteral("IdProdottoAlt")) == r.text(QStringLiteral("IdProdotto")))
            throw UserError(
                QStringLiteral("Il prodotto alternativo non può essere il prodotto stesso"));
    });
    return t;
}

} // namespace

// Returns the item tables in this order: UnitaMisura, Articoli, ArticoliCliFor, Listini,
// ListiniPrezzi, ContrattiVenT, ContrattiVenR, Promozioni.
QList<MasterTable> itemTables() {
    QList<MasterTable> out;
    // Units keyed by IdUm. The usedBy entry names only Articoli's IdUM1 column.
    out << MasterTable(QStringLiteral("UnitaMisura"), QStringLiteral("Unità di misura"))
               .code(QStringLiteral("IdUm"), 3, QStringLiteral("Unità di misura"))
               .text(QStringLiteral("DsUm"), 30, QStringLiteral("Descrizione"))
               .key({QStringLiteral("IdUm")})
               .usedBy(QStringLiteral("Articoli"), {QStringLiteral("IdUM1")},
                       QStringLiteral("L'unità di misura %1 è usata negli articoli"));
    out << articoli();
    // Per-account item codes. The key joins the product with the account type and account code, so
    // each account has one row per product. The product is tied to Articoli, and the account is
    // tied to Clienti through both columns together.
    out << MasterTable(QStringLiteral("ArticoliCliFor"),
                       QStringLiteral("Codici articolo dei clienti e dei fornitori"))
               .code(QStringLiteral("IdProdotto"), 22, QStringLiteral("Codice prodotto"))
               .code(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto"))
               .code(QStringLiteral("IdConto"), 8, QStringLiteral("Codice conto"))
               .text(QStringLiteral("DsCodProdotto"), 22, QStringLiteral("Codice del conto"))
               .text(QStringLiteral("Descrizione"), 60, QStringLiteral("Descrizione del conto"))
               .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
               .key({QStringLiteral("IdProdotto"), QStringLiteral("IdContoTp"),
                     QStringLiteral("IdConto")})
               .lookup(articleLookup(QStringLiteral("IdProdotto")))
               .lookup({{QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                        QStringLiteral("Clienti"),
                        {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                        QStringLiteral("Conto inesistente: %1")});
    // Price lists keyed by IdListino, with ListiniPrezzi and Clienti declared as users.
    out << MasterTable(QStringLiteral("Listini"), QStringLiteral("Listini"))
               .code(QStringLiteral("IdListino"), 3, QStringLiteral("Listino"))
               .text(QStringLiteral("DsListino"), 40, QStringLiteral("Descrizione"))
               .text(QStringLiteral("IdDivisa"), 3, QStringLiteral("Divisa"))
               .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
               .key({QStringLiteral("IdListino")})
               .lookup({{QStringLiteral("IdDivisa")},
                        QStringLiteral("Divise"),
                        {QStringLiteral("IdDivisa")},
                        QStringLiteral("Codice Divisa non valido: %1")})
               .usedBy(QStringLiteral("ListiniPrezzi"), {QStringLiteral("IdListino")},
                       QStringLiteral("Il listino %1 contiene dei prezzi"))
               .usedBy(QStringLiteral("Clienti"), {QStringLiteral("IdListino")},
                       QStringLiteral("Il listino %1 è assegnato a dei clienti"))
               .validator([](const MasterRecord& r, MasterStore&) {
                   // A currency is mandatory on every list, beyond the Divise lookup. The test is
                   // on the untrimmed text.
                   if (r.text(QStringLiteral("IdDivisa")).isEmpty())
                       throw UserError(QStringLiteral("Indicare la divisa del listino"));
               });
    // Price rows are declared with identity(KPrezzo) and indexed by list and product. Beside the
    // price they hold an optional account, destination, unit, quantity threshold and period. The
    // checks come from checkPriceRow.
    out << MasterTable(QStringLiteral("ListiniPrezzi"), QStringLiteral("Prezzi di listino"))
               .identity(QStringLiteral("KPrezzo"))
               .code(QStringLiteral("IdListino"), 3, QStringLiteral("Listino"))
               .code(QStringLiteral("IdProdotto"), 22, QStringLiteral("Codice prodotto"))
               .text(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto"))
               .text(QStringLiteral("IdConto"), 8, QStringLiteral("Cliente"))
               .small(QStringLiteral("IdDestinazione"), QStringLiteral("Destinazione"))
               .text(QStringLiteral("IdUm"), 3, QStringLiteral("Unità di misura"))
               .decimal(QStringLiteral("QtaMinima"), QStringLiteral("Da quantità"), 3)
               .date(QStringLiteral("DataInizio"), QStringLiteral("Valido dal"))
               .date(QStringLiteral("DataFine"), QStringLiteral("Valido al"))
               .decimal(QStringLiteral("Prezzo"), QStringLiteral("Prezzo"), 4)
               .discounts()
               .index({QStringLiteral("IdListino"), QStringLiteral("IdProdotto")})
               .lookup({{QStringLiteral("IdListino")},
                        QStringLiteral("Listini"),
                        {QStringLiteral("IdListino")},
                        QStringLiteral("Codice Listino non valido: %1")})
               .lookup(articleLookup(QStringLiteral("IdProdotto")))
               .lookup(unitLookup(QStringLiteral("IdUm")))
               .lookup({{QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                        QStringLiteral("Clienti"),
                        {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                        QStringLiteral("Conto inesistente: %1")})
               .validator([](const MasterRecord& r, MasterStore&) { checkPriceRow(r); });
    // Contract headers declared with identity(KContrattoVen) and indexed by account. The customer,
    // list and currency are each tied by a lookup. The period goes through checkPeriod, so both
    // dates stay optional.
    out << MasterTable(QStringLiteral("ContrattiVenT"), QStringLiteral("Contratti di vendita"))
               .identity(QStringLiteral("KContrattoVen"))
               .text(QStringLiteral("DsContratto"), 60, QStringLiteral("Descrizione"))
               .code(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto"))
               .code(QStringLiteral("IdConto"), 8, QStringLiteral("Cliente"))
               .small(QStringLiteral("IdDestinazione"), QStringLiteral("Destinazione"))
               .text(QStringLiteral("IdListino"), 3, QStringLiteral("Listino"))
               .text(QStringLiteral("IdDivisa"), 3, QStringLiteral("Divisa"))
               .date(QStringLiteral("DataInizio"), QStringLiteral("Valido dal"))
               .date(QStringLiteral("DataFine"), QStringLiteral("Valido al"))
               .flag(QStringLiteral("FlQuantita"), QStringLiteral("Prezzi per quantità"))
               .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
               .index({QStringLiteral("IdContoTp"), QStringLiteral("IdConto")})
               .lookup({{QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                        QStringLiteral("Clienti"),
                        {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                        QStringLiteral("Conto inesistente: %1")})
               .lookup({{QStringLiteral("IdListino")},
                        QStringLiteral("Listini"),
                        {QStringLiteral("IdListino")},
                        QStringLiteral("Codice Listino non valido: %1")})
               .lookup({{QStringLiteral("IdDivisa")},
                        QStringLiteral("Divise"),
                        {QStringLiteral("IdDivisa")},
                        QStringLiteral("Codice Divisa non valido: %1")})
               .usedBy(
                   QStringLiteral("ContrattiVenR"), {QStringLiteral("KContrattoVen")},
                   QStringLiteral("Il contratto di vendita %1 ha delle righe: eliminarle prima"))
               .validator([](const MasterRecord& r, MasterStore&) { checkPeriod(r); });
    // Contract rows carry the header's KContrattoVen as a plain integer, tied back to
    // ContrattiVenT by a lookup. They are indexed with the product.
    out << MasterTable(QStringLiteral("ContrattiVenR"),
                       QStringLiteral("Righe dei contratti di vendita"))
               .identity(QStringLiteral("KContrattoVenR"))
               .integer(QStringLiteral("KContrattoVen"), QStringLiteral("Contratto"))
               .code(QStringLiteral("IdProdotto"), 22, QStringLiteral("Codice prodotto"))
               .text(QStringLiteral("IdUm"), 3, QStringLiteral("Unità di misura"))
               .decimal(QStringLiteral("QtaMinima"), QStringLiteral("Da quantità"), 3)
               .decimal(QStringLiteral("Prezzo"), QStringLiteral("Prezzo"), 4)
               .discounts()
               .index({QStringLiteral("KContrattoVen"), QStringLiteral("IdProdotto")})
               .lookup({{QStringLiteral("KContrattoVen")},
                        QStringLiteral("ContrattiVenT"),
                        {QStringLiteral("KContrattoVen")},
                        QStringLiteral("Contratto di vendita inesistente: %1")})
               .lookup(articleLookup(QStringLiteral("IdProdotto")))
               .lookup(unitLookup(QStringLiteral("IdUm")))
               .validator([](const MasterRecord& r, MasterStore&) {
                   // A row needs a positive header number before the price rules run, so 0 reports
                   // the missing contract rather than any price error.
                   if (r.integer(QStringLiteral("KContrattoVen")) <= 0)
                       throw UserError(
                           QStringLiteral("Indicare il contratto di vendita della riga"));
                   checkPriceRow(r);
               });
    // Promotions of one product, optionally limited to one list, indexed by IdProdotto.
    out << MasterTable(QStringLiteral("Promozioni"), QStringLiteral("Promozioni"))
               .identity(QStringLiteral("KPromozione"))
               .text(QStringLiteral("DsPromozione"), 60, QStringLiteral("Descrizione"))
               .code(QStringLiteral("IdProdotto"), 22, QStringLiteral("Codice prodotto"))
               .text(QStringLiteral("IdListino"), 3, QStringLiteral("Listino"))
               .date(QStringLiteral("DataInizio"), QStringLiteral("Dal"))
               .date(QStringLiteral("DataFine"), QStringLiteral("Al"))
               .decimal(QStringLiteral("Prezzo"), QStringLiteral("Prezzo promozionale"), 4)
               .discounts()
               .index({QStringLiteral("IdProdotto")})
               .lookup(articleLookup(QStringLiteral("IdProdotto")))
               .lookup({{QStringLiteral("IdListino")},
                        QStringLiteral("Listini"),
                        {QStringLiteral("IdListino")},
                        QStringLiteral("Codice Listino non valido: %1")})
               .validator([](const MasterRecord& r, MasterStore&) {
                   // A promotion requires both dates, tested before checkPeriod, because
                   // checkPeriod alone would let a missing date pass.
                   if (!r.date(QStringLiteral("DataInizio")).isValid() ||
                       !r.date(QStringLiteral("DataFine")).isValid())
                       throw UserError(QStringLiteral("Indicare il periodo della promozione"));
                   checkPeriod(r);
                   // Promozioni has no QtaMinima column, so only the price rule from checkPriceRow
                   // is repeated here. A price of 0 is accepted.
                   if (r.decimal(QStringLiteral("Prezzo")).isNegative())
                       throw UserError(QStringLiteral("Il prezzo non può essere negativo"));
               });
    return out;
}

} // namespace arv
