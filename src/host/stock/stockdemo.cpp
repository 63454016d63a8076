/*
 * Fills a company with demo stock in one write transaction, through MasterStore and
 * StockEntryService, so every movement passes the same checks and stock updates as one entered by
 * hand. Nothing is written when warehouse 1 or the reasons CAR and TRS are missing, or when any
 * movement head already exists. Otherwise it adds the missing stock years, gives stocked articles
 * without a cost a random one, and saves weekly loads and alternate-week transfers. Every random
 * value comes from one generator seeded with `seed`.
 */
#include "stockdemo.h"

#include "host/masters/masterstore.h"
#include "stockentry.h"

#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QRandomGenerator>

namespace arv {

namespace {

QList<int> integers(Db& db, const QString& sql) {
    SqlQuery q(db, sql);
    q.exec();
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

} // namespace

EsitoDemoMagazzino creaMagazzinoDemo(Db& db, const ConfigStore& config, int anno, quint32 seed,
                                     int idOperatore) {
    EsitoDemoMagazzino out;
    MasterStore store(db);
    if (store.count(QStringLiteral("CausaliMag")) == 0 ||
        !store.exists(QStringLiteral("Magazzini"), {1}) ||
        !store.exists(QStringLiteral("CausaliMag"), {QStringLiteral("CAR")}) ||
        !store.exists(QStringLiteral("CausaliMag"), {QStringLiteral("TRS")}))
        return out;
    // Any head in MovMagazzinoT means the company already has stock, so the zero counts are
    // returned.
    SqlQuery mov(db, QStringLiteral("SELECT COUNT(*) AS n FROM MovMagazzinoT"));
    mov.exec();
    if (mov.next() && mov.integer(QStringLiteral("n")) > 0)
        return out;
    mov.finish();

    WriteTx tx(db);
    // Protocol years are created for the year before, the demo year and the year after, each
    // skipped when it exists; only the demo year receives movements.
    for (int y = anno - 1; y <= anno + 1; ++y) {
        if (store.exists(QStringLiteral("ProtMagazzino"), {y}))
            continue;
        MasterRecord r = store.blank(QStringLiteral("ProtMagazzino"));
        r.set(QStringLiteral("Esercizio"), y)
            .set(QStringLiteral("DataInizio"), QDate(y, 1, 1))
            .set(QStringLiteral("DataFine"), QDate(y, 12, 31));
        store.insert(r);
        ++out.esercizi;
    }
    QRandomGenerator rng(seed);
    QStringList articoli;
    // Only articles with FlTipoCarico 0 are used. Each one joins the list the rows draw from, but
    // only those with a zero standard cost get a new cost.
    for (MasterRecord a : store.select(QStringLiteral("Articoli"), {{QStringLiteral("FlTipoCarico"), 0}})) {
        articoli << a.text(QStringLiteral("IdProdotto"));
        if (!a.decimal(QStringLiteral("CostoStandard")).isZero())
            continue;
        // Costs from 1,50 to 250,00 by the cent.
        const int cents = 150 + static_cast<int>(rng.bounded(24851));
        // Example: a draw of 1357 gives cents 1507 and the text "15.07"; the remainder is padded,
        // so 205 cents gives "2.05".
        const QString cost = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10,
                                                                           QLatin1Char('0'));
        a.set(QStringLiteral("CostoStandard"), QVariant::fromValue(Decimal::fromString(cost)));
        store.update(a);
        ++out.costi;
    }
    const QList<int> furgoni = integers(
        db, QStringLiteral("SELECT DISTINCT T.IdMagazzino FROM PAST_Tecnici T JOIN Magazzini M "
                           "ON M.IdMagazzino = T.IdMagazzino WHERE T.IdMagazzino > 1 "
                           "ORDER BY T.IdMagazzino"));
    if (articoli.isEmpty()) {
        tx.commit();
        return out;
    }
    StockEntryService entry(db, config, idOperatore);
    // Builds n rows of randomly chosen articles, each with a quantity from 1 to `massimo`, no unit
    // and a zero price, so StockEntryService applies the first unit and the standard cost.
    const auto righe = [&](int n, int massimo) {
        QList<MovimentoManuale::Riga> out;
        for (int i = 0; i < n; ++i)
            out.append({articoli.at(static_cast<int>(rng.bounded(articoli.size()))), QString(),
                        Decimal(1 + static_cast<int>(rng.bounded(massimo))), Decimal()});
        return out;
    };
    for (int settimana = 0; settimana < 52; ++settimana) {
        // Week 0 starts on 5 January, and week 51 falls on day 362 (28 December, or 27 in a leap
        // year), so every load and the next day's transfer stay in `anno`.
        const QDate giorno = QDate(anno, 1, 5).addDays(7 * settimana);
        MovimentoManuale carico;
        carico.IdCausale = QStringLiteral("CAR");
        carico.DataMovimento = giorno;
        carico.IdMagazzino = 1;
        carico.RifDocumento = QStringLiteral("DDT F-%1").arg(settimana + 1);
        carico.righe = righe(4, 40);
        entry.salva(carico);
        ++out.movimenti;
        out.righe += carico.righe.size();
        if (settimana % 2 == 1) {
            for (int furgone : furgoni) {
                MovimentoManuale t;
                t.IdCausale = QStringLiteral("TRS");
                t.DataMovimento = giorno.addDays(1);
                t.IdMagazzino = 1;
                t.IdMagArrivo = furgone;
                t.righe = righe(3, 8);
                entry.salva(t);
                ++out.movimenti;
                // Each transfer row also writes its counter row into the van, so it counts twice.
                out.righe += 2 * t.righe.size();
            }
        }
    }
    tx.commit();
    return out;
}

} // namespace arv
