/*
 * Fills the demo data with the article catalogue and its prices. catalogue writes one Articoli row
 * for each entry of a fixed table, plus m_options.articles generated compatible toners. prices
 * writes three price lists, their ListiniPrezzi rows and a few Promozioni. catalogue must run
 * first, because it fills m_consumables, which prices reads to price the generated toners. Both
 * draw from m_rng, so their order also decides which random values each one receives.
 */
#include "demogenerator.h"
#include "host/numeric.h"

namespace arv::demo {

namespace {

/// One article of the catalogue: codes, texts, units, VAT and revenue type, how it loads stock
/// (0 goods, 10 service, 11 labour, 12 expenses), serial numbers and its list price.
struct Item {
    const char* id;
    const char* ds;
    const char* ds2;
    // The base unit, written to IdUM1.
    const char* um;
    // The second unit, holding factor2 base units; an empty um2 with factor 0 means there is none,
    // and ArticleService::unita then skips it.
    const char* um2;
    int factor2;
    const char* vat;
    // Written to IdTipoRicavo; MAT marks a consumable for isConsumable.
    const char* revenue;
    int load;
    // Nonzero marks a machine with serial numbers for isMachine and is written to FlGesMatricole.
    int serials;
    // Decimal text parsed by num; "0" sets FlPrezzoZero, as for CAN-ASS, whose description says
    // the price comes from the contract.
    const char* price;
    // A non-empty note also sets FlNoteFisse.
    const char* notes;
};

constexpr Item kCatalogue[] = {
    {"MFC-A3C25", "Multifunzione A3 colore 25 ppm", "Copia, stampa, scansione, fax", "NR", "", 0,
     "22", "VEN", 0, 1, "3450", "Garanzia 24 mesi con intervento presso il cliente"},
    {"MFC-A3C35", "Multifunzione A3 colore 35 ppm", "Copia, stampa, scansione, finisher", "NR", "",
     0, "22", "VEN", 0, 1, "4900", "Garanzia 24 mesi con intervento presso il cliente"},
    {"MFC-A3C45", "Multifunzione A3 colore 45 ppm", "Alta produttività, finisher con pinzatura",
     "NR", "", 0, "22", "VEN", 0, 1, "6800", "Garanzia 24 mesi con intervento presso il cliente"},
    {"MFC-A3C20", "Multifunzione A3 colore 20 ppm", "Fuori produzione", "NR", "", 0, "22", "VEN", 0,
     1, "2900", ""},
    {"MFB-A3N40", "Multifunzione A3 bianco/nero 40 ppm", "Copia, stampa, scansione", "NR", "", 0,
     "22", "VEN", 0, 1, "2950", "Garanzia 24 mesi con intervento presso il cliente"},
    {"MFB-A4N30", "Multifunzione A4 bianco/nero 30 ppm", "Da scrivania, fronte/retro", "NR", "", 0,
     "22", "VEN", 0, 1, "890", ""},
    {"STC-A4C30", "Stampante laser A4 colore 30 ppm", "Rete e fronte/retro", "NR", "", 0, "22",
     "VEN", 0, 1, "520", ""},
    {"STB-A4N40", "Stampante laser A4 bianco/nero 40 ppm", "Rete e fronte/retro", "NR", "", 0, "22",
     "VEN", 0, 1, "310", ""},
    {"PLT-A0", "Plotter a getto d'inchiostro A0 4 colori", "Per studi tecnici", "NR", "", 0, "22",
     "VEN", 0, 1, "3900", ""},
    {"RT-BASE", "Registratore telematico RT", "Stampante termica 57 mm", "NR", "", 0, "22", "VEN",
     0, 1, "590", "Verificazione periodica obbligatoria ogni due anni"},
    {"RT-PLUS", "Registratore telematico RT con cassetto",
     "Stampante termica 80 mm, display cliente", "NR", "", 0, "22", "VEN", 0, 1, "790",
     "Verificazione periodica obbligatoria ogni due anni"},
    {"RT-PALM", "Misuratore fiscale palmare RT", "Batteria e connessione mobile", "NR", "", 0, "22",
     "VEN", 0, 1, "650", "Verificazione periodica obbligatoria ogni due anni"},
    {"TN-C25-K", "Toner nero per MFC-A3C25", "Resa 24.000 pagine", "NR", "", 0, "22", "MAT", 0, 0,
     "85", ""},
    {"TN-C25-C", "Toner ciano per MFC-A3C25", "Resa 18.000 pagine", "NR", "", 0, "22", "MAT", 0, 0,
     "120", ""},
    {"TN-C25-M", "Toner magenta per MFC-A3C25", "Resa 18.000 pagine", "NR", "", 0, "22", "MAT", 0,
     0, "120", ""},
    {"TN-C25-Y", "Toner giallo per MFC-A3C25", "Resa 18.000 pagine", "NR", "", 0, "22", "MAT", 0, 0,
     "120", ""},
    {"TN-C35-K", "Toner nero per MFC-A3C35", "Resa 30.000 pagine", "NR", "", 0, "22", "MAT", 0, 0,
     "95", ""},
    {"TN-C35-CMY", "Kit toner colore per MFC-A3C35", "Ciano, magenta e giallo", "CF", "", 0, "22",
     "MAT", 0, 0, "390", ""},
    {"TN-N40", "Toner nero per MFB-A3N40", "Resa 35.000 pagine", "NR", "", 0, "22", "MAT", 0, 0,
     "60", ""},
    {"TN-N30", "Toner nero per MFB-A4N30", "Resa 12.000 pagine", "NR", "", 0, "22", "MAT", 0, 0,
     "45", ""},
    {"DR-C25", "Tamburo per MFC-A3C25", "Resa 120.000 pagine", "NR", "", 0, "22", "MAT", 0, 0,
     "190", ""},
    {"DR-N40", "Tamburo per MFB-A3N40", "Resa 150.000 pagine", "NR", "", 0, "22", "MAT", 0, 0,
     "150", ""},
    {"WT-C", "Vaschetta recupero toner", "Per multifunzione colore", "NR", "", 0, "22", "MAT", 0, 0,
     "25", ""},
    {"KM-C35", "Kit manutenzione 200.000 copie", "Per MFC-A3C35 e MFC-A3C45", "NR", "", 0, "22",
     "MAT", 0, 0, "420", ""},
    {"CA4-80", "Carta A4 80 g/m²", "Risma da 500 fogli", "RS", "CF", 5, "22", "MAT", 0, 0, "4.2",
     ""},
    {"CA3-80", "Carta A3 80 g/m²", "Risma da 500 fogli", "RS", "CF", 5, "22", "MAT", 0, 0, "8.4",
     ""},
    {"RT-57", "Rotolo termico 57 mm", "Per registratori telematici", "PZ", "CF", 10, "22", "MAT", 0,
     0, "0.65", ""},
    {"RT-80", "Rotolo termico 80 mm", "Per registratori telematici", "PZ", "CF", 10, "22", "MAT", 0,
     0, "0.95", ""},
    {"MAN-RT", "Manuale operativo del registratore telematico", "Edizione aggiornata", "NR", "", 0,
     "4", "MAT", 0, 0, "12", ""},
    {"MAN-ORA", "Manodopera tecnico", "Intervento presso il cliente", "ORE", "", 0, "22", "ASS", 11,
     0, "48", ""},
    {"DIR-CHI", "Diritto di chiamata", "", "NR", "", 0, "22", "ASS", 10, 0, "35", ""},
    {"TRASF-KM", "Trasferta chilometrica", "", "KM", "", 0, "22", "ASS", 12, 0, "0.6", ""},
    {"INST", "Installazione e configurazione in rete", "", "NR", "", 0, "22", "ASS", 10, 0, "90",
     ""},
    {"VER-RT", "Verificazione periodica registratore telematico", "", "NR", "", 0, "22", "ASS", 10,
     0, "65", ""},
    {"CAN-ASS", "Canone di assistenza full service", "Prezzo stabilito dal contratto", "NR", "", 0,
     "22", "ASS", 10, 0, "0", ""},
    {"COP-BN", "Copie bianco/nero eccedenti", "", "NR", "", 0, "22", "ASS", 10, 0, "0.012", ""},
    {"COP-COL", "Copie colore eccedenti", "", "NR", "", 0, "22", "ASS", 10, 0, "0.075", ""},
    {"NOL-MF", "Noleggio multifunzione", "Canone mensile", "NR", "", 0, "22", "NOL", 10, 0, "95",
     ""},
};

bool isMachine(const Item& i) {
    return i.serials != 0;
}

bool isConsumable(const Item& i) {
    return QString::fromLatin1(i.revenue) == QLatin1String("MAT");
}

} // namespace

void Generator::catalogue() {
    for (const Item& i : kCatalogue) {
        // MFC-A3C20 is the only obsolete article, from 30 June of the previous year with MFC-A3C25
        // as its replacement, so ArticleService::obsoleto finds it obsolete for any date in
        // m_year.
        const bool obsolete = QString::fromLatin1(i.id) == QLatin1String("MFC-A3C20");
        Row row("Articoli");
        // Only goods (load 0) get store 1; services, labour and expenses get 0, matching
        // ArticleService::muoveMagazzino.
        row.set("IdProdotto", i.id)
            .set("DsProdotto1", i.ds)
            .set("DsProdotto2", i.ds2)
            .set("IdUM1", i.um)
            .set("IdUM2", i.um2)
            .set("FattConv2", Decimal(i.factor2))
            .set("IdIva", i.vat)
            .set("IdTipoRicavo", i.revenue)
            .set("FlTipoCarico", i.load)
            .set("FlGesMatricole", i.serials)
            .set("Note", i.notes)
            .set("FlNoteFisse", *i.notes ? 1 : 0)
            .set("FlPrezzoZero", num(i.price).isZero() ? 1 : 0)
            .set("IdMagazzino", i.load == 0 ? 1 : 0);
        if (obsolete)
            row.set("FlStato", 1)
                .set("DataCambioStato", QDate(m_year - 1, 6, 30))
                .set("IdProdottoAlt", "MFC-A3C25");
        // Every code that begins with CA gets a discount of 2: CA4-80, CA3-80 and also CAN-ASS.
        if (QString::fromLatin1(i.id).startsWith(QLatin1String("CA")))
            row.set("Sconto1", Decimal(2));
        add(row);
        // Consumables are remembered for prices(), which uses only the TC- codes among them.
        if (isConsumable(i))
            m_consumables << QString::fromLatin1(i.id);
    }
    static const char* const colours[] = {"nero", "ciano", "magenta", "giallo"};
    for (int n = 1; n <= m_options.articles; ++n) {
        // Codes are zero-padded to five digits, so n 7 gives TC-00007.
        const QString id = QStringLiteral("TC-%1").arg(n, 5, 10, QLatin1Char('0'));
        // Generated toners have only a base unit here; prices() gives them their price rows.
        add(Row("Articoli")
                .set("IdProdotto", id)
                .set("DsProdotto1", QStringLiteral("Toner compatibile %1 serie %2")
                                        .arg(QString::fromLatin1(colours[m_rng.below(4)]))
                                        .arg(100 + m_rng.below(900)))
                .set("IdUM1", "NR")
                .set("IdIva", "22")
                .set("IdTipoRicavo", "MAT")
                .set("IdMagazzino", 1));
        m_consumables << id;
    }
}

// Three lists: 001 and 002 in EUR and USD in dollars; the rows below refer to them by code.
void Generator::prices() {
    add(Row("Listini")
            .set("IdListino", "001")
            .set("DsListino", "Listino base")
            .set("IdDivisa", "EUR"));
    add(Row("Listini")
            .set("IdListino", "002")
            .set("DsListino", "Listino rivenditori")
            .set("IdDivisa", "EUR"));
    add(Row("Listini")
            .set("IdListino", "USD")
            .set("DsListino", "Listino export in dollari")
            .set("IdDivisa", "USD"));
    // Validity windows: this year's prices are open-ended, and last year's close on 31 December.
    const QDate thisYear(m_year, 1, 1);
    const QDate lastYearFrom(m_year - 1, 1, 1);
    const QDate lastYearTo(m_year - 1, 12, 31);
    // fromQty and um default to empty, so most calls leave quantity and unit open; only the
    // quantity breaks and the CF box pass them.
    auto price = [&](const char* list, const QString& article, const Decimal& value,
                     const QDate& from, const QDate& to, const Decimal& fromQty = {},
                     const char* um = "") {
        add(Row("ListiniPrezzi")
                .set("IdListino", list)
                .set("IdProdotto", article)
                .set("IdUm", um)
                .set("QtaMinima", fromQty)
                .set("DataInizio", from)
                .set("DataFine", to)
                .set("Prezzo", value));
    };
    for (const Item& i : kCatalogue) {
        const QString id = QString::fromLatin1(i.id);
        const Decimal p = num(i.price);
        // This year's prices rose 3% on last year's.
        price("001", id, p, thisYear, {});
        // Example: TN-C25-K at 85 gives 85 / 1.03 = 82.524272 to six decimals, rounded to 82.52
        // for last year.
        price("001", id, KRound(p.divide(num("1.03"), 6), 2), lastYearFrom, lastYearTo);
        // Consumables have no serials, so their first break is at quantity 10. Example: TN-C25-K
        // gets 80.75 from 10 and 76.50 from 50.
        if (isConsumable(i)) {
            price("001", id, KRound(p * num("0.95"), 2), thisYear, {},
                  Decimal(isMachine(i) ? 2 : 10));
            price("001", id, KRound(p * num("0.90"), 2), thisYear, {}, Decimal(50));
        }
        // Services and rentals stay out of the dealer list. Example: MFC-A3C25 at 3450 is 2932.50
        // in list 002.
        if (isMachine(i) || isConsumable(i))
            price("002", id, KRound(p * num("0.85"), 2), thisYear, {});
        // Only machines go into the USD list, divided by 0.92 and rounded to whole units: 3450
        // gives 3750.
        if (isMachine(i))
            price("USD", id, KRound(p.divide(num("0.92"), 6), 0), thisYear, {});
    }
    // A box of five reams of paper costs less than five reams.
    price("001", QStringLiteral("CA4-80"), num("19.5"), thisYear, {}, {}, "CF");
    for (const QString& id : m_consumables) {
        if (!id.startsWith(QLatin1String("TC-")))
            continue;
        // Generated toners get a random base price and 7% off from quantity 5; a base of 50 gives
        // 46.50.
        const Decimal p(25 + m_rng.below(96));
        price("001", id, p, thisYear, {});
        price("001", id, KRound(p * num("0.93"), 2), thisYear, {}, Decimal(5));
    }
    // The spring promotion takes two rows, one for each toner, limited to list 001 and to March
    // and April of m_year.
    add(Row("Promozioni")
            .set("DsPromozione", "Primavera del colore: toner -15%")
            .set("IdProdotto", "TN-C25-C")
            .set("IdListino", "001")
            .set("DataInizio", QDate(m_year, 3, 1))
            .set("DataFine", QDate(m_year, 4, 30))
            .set("Sconto1", Decimal(15)));
    add(Row("Promozioni")
            .set("DsPromozione", "Primavera del colore: toner -15%")
            .set("IdProdotto", "TN-C25-M")
            .set("IdListino", "001")
            .set("DataInizio", QDate(m_year, 3, 1))
            .set("DataFine", QDate(m_year, 4, 30))
            .set("Sconto1", Decimal(15)));
    // The October promotion names no list and sets a price instead of a discount: 0.50 against the
    // 0.65 list price.
    add(Row("Promozioni")
            .set("DsPromozione", "Ottobre: rotoli termici a prezzo speciale")
            .set("IdProdotto", "RT-57")
            .set("DataInizio", QDate(m_year, 10, 1))
            .set("DataFine", QDate(m_year, 10, 31))
            .set("Prezzo", num("0.5")));
}

} // namespace arv::demo
