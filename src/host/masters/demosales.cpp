/*
 * Writes the demo's sales documents for m_year: causal and VAT register rows, then invoices,
 * delivery notes and offers on weekdays, each with one to four rows, with totals calculated by
 * TotaliDocumento. It reads back from m_store the price and customer rows added earlier, so it has
 * to run after those exist; if either list is empty it stops after the causal and register rows.
 * It then records the last invoice of series 1 in ProtIVA and refreshes m_counts for the totals
 * tables the engine wrote.
 */
#include "demogenerator.h"

#include "host/hostsettings.h"
#include "host/masters/masters.h"
#include "host/numeric.h"
#include "host/sales/totalidocumento.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <array>

namespace arv::demo {

namespace {

/// An article the firm sells on its documents, at its base list price of the year.
struct Priced {
    QString id;
    QString description;
    QString unit;
    QString vat;
    QString revenue;
    Decimal price;
};

// What a document head copies from a customer; a non-empty exemption also replaces the VAT code of
// each row.
struct Customer {
    QString code;
    QString payment;
    QString exemption;
};

} // namespace

void Generator::salesDocuments() {
    add(Row("CausaliOffCli").set("IdCausale", "OFF").set("DsCausale", "Offerta a cliente"));
    for (const auto& [id, ds] : {std::pair{"VEN", "Vendita"}, {"CVI", "Conto visione"},
                                 {"RIP", "Riparazione"}, {"RES", "Reso"}})
        add(Row("CausaliTrasporto").set("IdCausaleTrasp", id).set("DsCausaleTrasp", ds));
    add(Row("CausaliOffCli").set("IdCausale", "ONL").set("DsCausale", "Offerta di noleggio"));
    for (int series : {1, 2}) {
        add(Row("ProtIVA")
                .set("Anno", m_year)
                .set("Serie", series)
                .set("DsRegistro", series == 1 ? "Registro vendite" : "Registro canoni e noleggi"));
    }

    // What the documents sell: the year's base prices of list 001, without breaks.
    QList<Priced> items;
    for (const MasterRecord& p : m_store.select(
             QStringLiteral("ListiniPrezzi"),
             {{QStringLiteral("IdListino"), QStringLiteral("001")},
              {QStringLiteral("DataInizio"), QDate(m_year, 1, 1)}},
             {QStringLiteral("IdProdotto")})) {
        // Skips unit-specific, customer-specific and quantity-break prices, such as the 3.9 and
        // 3.5 prices of CA4-80 set up in agreements().
        if (!p.text(QStringLiteral("IdUm")).isEmpty() ||
            !p.text(QStringLiteral("IdConto")).isEmpty() ||
            !p.decimal(QStringLiteral("QtaMinima")).isZero())
            continue;
        // A price row whose article is missing is skipped.
        const auto a = m_store.find(QStringLiteral("Articoli"), {p.text(QStringLiteral("IdProdotto"))});
        if (!a)
            continue;
        items.append({a->text(QStringLiteral("IdProdotto")), a->text(QStringLiteral("DsProdotto1")),
                      a->text(QStringLiteral("IdUM1")), a->text(QStringLiteral("IdIva")),
                      a->text(QStringLiteral("IdContoRicavo")),
                      p.decimal(QStringLiteral("Prezzo"))});
    }
    QList<Customer> customers;
    for (const MasterRecord& c : m_store.select(QStringLiteral("Clienti"),
                                                {{QStringLiteral("IdContoTp"), QStringLiteral("CL")}}))
        customers.append({c.text(QStringLiteral("IdConto")), c.text(QStringLiteral("IdPagamento")),
                          c.text(QStringLiteral("IdEsenzione"))});
    if (items.isEmpty() || customers.isEmpty())
        return;

    // The configured discount sign is passed to applyDiscountChain for every row's net amount.
    const int sign = HostSettings(m_config).discountSign();
    Masters masters(m_store.db(), m_config);
    TotaliDocumento engine(masters, m_config);
    // kind is 1 for invoices, 2 for delivery notes and 4 for offers, as the calls below pass it.
    // Each document draws its own customer.
    const auto document = [&](int kind, const char* base, const char* key, const QDate& day,
                              int number, const char* causal) {
        const Customer& c = customers[m_rng.below(int(customers.size()))];
        Row head(base);
        head.set("Anno", day.year())
            .set("Serie", 1)
            .set("Numero", number)
            .set("IdCausale", causal)
            .set("DataDocumento", day)
            .set("Mese", day.month())
            .set("IdClienteTp", "CL")
            .set("IdCliente", c.code)
            .set("IdPagamento", c.payment)
            .set("IdEsenzione", c.exemption)
            .set("IdDivisa", "EUR")
            .set("IdListino", "001");
        if (kind == 1) {
            // The year's invoices are printed up to last month and posted up to the quarter
            // before: a new user sees each state.
            head.set("FlStampa", day.month() < 12 ? 1 : 0).set("FlContab", day.month() < 10 ? 1 : 0);
        }
        // Offers stay valid for 30 days and get state 2 when dated before October.
        if (kind == 4)
            head.set("DataValidita", day.addDays(30)).set("FlStato", day.month() < 10 ? 2 : 0);
        if (kind == 2)
            head.set("IdCausaleTrasp", "VEN")
                .set("Porto", m_rng.chance(70) ? "Franco" : "Assegnato")
                .set("Vettore", m_rng.chance(60) ? "Mittente" : "Corriere Espresso Padano srl")
                .set("DataInizioTrasp", day)
                .set("OraInizioTrasp", m_rng.chance(50) ? "09:00" : "14:30");
        if (m_rng.chance(10))
            head.set("Sconto1", Decimal(m_rng.chance(50) ? 5 : 3));
        const int k = add(head);
        const int rows = 1 + m_rng.below(4);
        // The rows table is named from the head table, e.g. "FattureCliTeste" becomes
        // "FattureCliRighe".
        const QString rowsTable = QString::fromLatin1(base).replace(QStringLiteral("Teste"),
                                                                    QStringLiteral("Righe"));
        for (int i = 0; i < rows; ++i) {
            const Priced& it = items[m_rng.below(int(items.size()))];
            // 30% of rows take 1 to 20 pieces, the rest 1 to 3.
            const Decimal qty(1 + m_rng.below(m_rng.chance(30) ? 20 : 3));
            const std::array<Decimal, 1> discount{Decimal(m_rng.chance(20) ? 10 : 0)};
            // Rounded to two decimals: 3 pieces at 3.8 give 11.40. The net applies the 0 or 10
            // discount using the configured sign.
            const Decimal gross = KRound(qty * it.price, 2);
            const Decimal net = KRound(applyDiscountChain(gross, discount, sign), 2);
            Row r(rowsTable.toLatin1().constData());
            // Row order numbers step by 1024: 1024, 2048, 3072, 4096.
            r.set(key, k)
                .set("NumOrdine", 1024 * (i + 1))
                .set("TipoRigo", 1)
                .set("IdProdotto", it.id)
                .set("Descrizione", it.description)
                .set("IdUM", it.unit)
                .set("Quantita", qty)
                .set("Prezzo", it.price)
                .set("Sconto1", discount[0])
                .set("ImportoLordo", gross)
                .set("ImportoNetto", net)
                .set("ImportoNN", net)
                .set("IdIva", c.exemption.isEmpty() ? it.vat : c.exemption)
                .set("IdConto", it.revenue)
                .set("DataDocumento", day)
                .set("IdClienteTp", "CL")
                .set("IdCliente", c.code);
            add(r);
        }
        // If the engine fails on one document, the throw ends the whole generation.
        if (!engine.TOTDOCS_Calcola(kind, k))
            throw UserError(QStringLiteral("Totali dei documenti dimostrativi non calcolati"));
    };

    // Two or three invoices a week, a delivery note most weeks, an offer or two a month.
    int invoices = 0, notes = 0, offers = 0;
    QDate lastInvoice;
    // Starts on 2 January and skips Saturday and Sunday (dayOfWeek 6 and 7).
    for (QDate d(m_year, 1, 2); d.year() == m_year; d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        // Each weekday draws all three chances, and each document type numbers its own documents
        // from 1.
        if (m_rng.chance(50)) {
            document(1, "FattureCliTeste", "KFattCliT", d, ++invoices, "FAT");
            lastInvoice = d;
        }
        if (m_rng.chance(15))
            document(2, "BolleCliTeste", "KBolleCliT", d, ++notes, "DDT");
        if (m_rng.chance(7))
            document(4, "OfferteCliTeste", "KOfferteCliT", d, ++offers, "OFF");
    }
    // Stores the last invoice number and date of series 1; if no invoice was drawn, the number is
    // 0 and the date an invalid QDate.
    SqlQuery q(m_store.db(), QStringLiteral("UPDATE ProtIVA SET NumUltFatturaV = :n, "
                                            "DataUltFatturaV = :d WHERE Anno = :a AND Serie = 1"));
    q.bind(QStringLiteral(":n"), invoices)
        .bind(QStringLiteral(":d"), lastInvoice)
        .bind(QStringLiteral(":a"), m_year)
        .exec();
    // The engine wrote the totals records outside the generator's own count.
    for (const char* t : {"FattureCliTot", "BolleCliTot", "OfferteCliTot"})
        m_counts[QString::fromLatin1(t)] = masters.store().count(QString::fromLatin1(t));
}

} // namespace arv::demo
