/*
 * Fills a database with demo installations in two phases. One transaction writes each type of
 * kTipi with its category, then moves every serial-managed article whose code starts with a type's
 * prefix into that category; if no article matched, the function stops there. Otherwise it writes
 * the company's installation settings and links technician T01 to the user. It then saves one
 * installation per customer, in IdConto order, through salvaImpianto, registering a serial for
 * each row. Each installation is tied to the customer's newest untied delivery-note row through
 * VESK_AggiornamentoImpianto. All random values come from one generator, drawn in a fixed order.
 */
#include "demoimpianti.h"

#include "impiantirepository.h"
#include "impiantiservice.h"

#include "core/configurazione.h"
#include "host/configstore.h"
#include "host/masters/masterstore.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QRandomGenerator>

namespace arv {

namespace {

// One demo installation type: its id and description, its series and warning days, and the
// merchandise category its articles are put in.
struct TipoDemo {
    const char* id;
    const char* ds;
    int serie;
    int giorni;
    const char* categoria;
    const char* dsCategoria;
    const char* prefisso; ///< the demo articles of the category start with it
};

// Every article type and installation type the demo makes comes from one of these rows; an article
// whose code starts with none of the prefixes is left out.
constexpr TipoDemo kTipi[] = {
    {"FOT", "Fotocopiatori e multifunzione", 1, 30, "MULTIF", "Multifunzione e stampanti", "M"},
    {"STA", "Stampanti e plotter", 1, 30, "STAMPA", "Stampanti e plotter", "ST"},
    {"REG", "Registratori telematici", 2, 15, "FISCALI", "Registratori fiscali", "RT"},
};

// Writes one type row and its single category row, inside the transaction creaImpiantiDemo opened.
void scriviTipo(Db& db, const TipoDemo& t) {
    SqlQuery q(db, QStringLiteral("INSERT INTO PAST_TipiImpianto (IdTipoImpianto, DsTipoImpianto, "
                                  "GiorniAvviso, SerieImpianto) VALUES (:id, :ds, :g, :s)"));
    q.bind(QStringLiteral(":id"), QString::fromLatin1(t.id))
        .bind(QStringLiteral(":ds"), QString::fromUtf8(t.ds))
        .bind(QStringLiteral(":g"), t.giorni)
        .bind(QStringLiteral(":s"), t.serie)
        .exec();
    SqlQuery c(db, QStringLiteral("INSERT INTO PAST_CategTipiImp (IdCategoria, IdTipoImpianto, "
                                  "Descrizione) VALUES (:c, :t, :ds)"));
    c.bind(QStringLiteral(":c"), QString::fromLatin1(t.categoria))
        .bind(QStringLiteral(":t"), QString::fromLatin1(t.id))
        .bind(QStringLiteral(":ds"), QString::fromUtf8(t.dsCategoria))
        .exec();
}

} // namespace

EsitoDemoImpianti creaImpiantiDemo(Db& db, ConfigStore& config, quint32 seed, const QDate& oggi,
                                   int clienti, int idUtente) {
    EsitoDemoImpianti esito;
    // The generator depends on seed alone, so one seed repeats every draw below as long as the
    // database holds the same customers, articles and delivery notes.
    QRandomGenerator caso(seed + 6101);
    MasterStore masters(db);
    QList<QPair<QString, QString>> articoli; // serial-managed articles and their type
    // Article descriptions by code, copied into each installation row.
    QHash<QString, QString> descrizioni;
    {
        WriteTx tx(db);
        for (const TipoDemo& t : kTipi) {
            scriviTipo(db, t);
            masters.insert(MasterRecord(QStringLiteral("CategorieMerc"))
                               .set(QStringLiteral("IdCategoria"), t.categoria)
                               .set(QStringLiteral("DsCategoria"), t.dsCategoria));
            ++esito.tipi;
        }
        // Each record is taken by value, so the category set below changes the copy that
        // masters.update writes.
        for (MasterRecord a : masters.select(QStringLiteral("Articoli"))) {
            if (a.integer(QStringLiteral("FlGesMatricole")) != 1)
                continue;
            const QString id = a.text(QStringLiteral("IdProdotto"));
            // The longest matching prefix names the category ("ST" before "M").
            const TipoDemo* scelto = nullptr;
            for (const TipoDemo& t : kTipi)
                if (id.startsWith(QString::fromLatin1(t.prefisso)) &&
                    (!scelto || qstrlen(t.prefisso) > qstrlen(scelto->prefisso)))
                    scelto = &t;
            if (!scelto)
                continue;
            a.set(QStringLiteral("IdCategoria"), scelto->categoria);
            masters.update(a);
            articoli.append({id, QString::fromLatin1(scelto->id)});
            descrizioni.insert(id, a.text(QStringLiteral("DsProdotto1")));
        }
        tx.commit();
    }
    // With no matching article, the settings, the technician and the installations are skipped,
    // while the types and categories already committed stay.
    if (articoli.isEmpty())
        return esito;
    // The settings the demo's installations are numbered and watched by.
    config.write(QStringLiteral("VESK"), QStringLiteral("01"), QStringLiteral("FlImpianti"),
                 QStringLiteral("2"));
    config.write(QStringLiteral("VESK"), QStringLiteral("01"), QStringLiteral("IdTipoImpianto"),
                 QStringLiteral("FOT"));
    config.write(QStringLiteral("VESK"), QStringLiteral("01"),
                 QStringLiteral("FlPopUpScadGaranzie"), QStringLiteral("1"));
    config.write(QStringLiteral("VESK"), QStringLiteral("01"),
                 QStringLiteral("FlPopUpGiorniGarImp"), QStringLiteral("30"));
    config.write(QStringLiteral("VESK"), QStringLiteral("01"), QStringLiteral("FlImpiantiDocVen"),
                 QStringLiteral("1"));
    config.write(QStringLiteral("VESK"), QStringLiteral("01"),
                 QStringLiteral("FlModuloMatricole"), QStringLiteral("1"));
    // Keeps the loaded module configuration in step with the FlImpianti value just stored.
    VESK_CfgModulo.FlImpianti = 2;
    // Only an existing technician T01 is changed; the statement inserts nothing.
    SqlQuery tecnico(db, QStringLiteral("UPDATE PAST_Tecnici SET IdOperatore = :u, "
                                        "FlPopUpScadGaranzie = 1 WHERE IdTecnico = 'T01'"));
    tecnico.bind(QStringLiteral(":u"), idUtente).exec();

    SqlQuery c(db, QStringLiteral("SELECT IdConto, RagioneSociale FROM Clienti "
                                  "WHERE IdContoTp = 'CL' ORDER BY IdConto"));
    c.exec();
    QList<QPair<QString, QString>> conti;
    // Takes at most clienti customers with IdContoTp CL, lowest IdConto first. Fewer customers
    // mean fewer installations, and a clienti of zero or less makes none.
    while (c.next() && conti.size() < clienti)
        conti.append({c.text(QStringLiteral("IdConto")), c.text(QStringLiteral("RagioneSociale"))});
    // Serials come from one counter across every installation row and delivery-note row, so they
    // do not repeat within a run: a start of 123456 gives SN123457 first.
    int matricola = 100000 + static_cast<int>(caso.bounded(800000));
    QHash<QString, int> numeri;
    for (int n = 0; n < conti.size(); ++n) {
        // Articles are dealt round-robin: with three articles and five customers, the
        // installations take articles 0, 1, 2, 0, 1 as their first article and type.
        const auto& [articolo0, tipo] = articoli[n % articoli.size()];
        const TipoDemo* t = nullptr;
        // tipo always comes from a kTipi id, so this loop finds t.
        for (const TipoDemo& d : kTipi)
            if (tipo == QLatin1String(d.id))
                t = &d;
        // Installed between 60 and 699 days before oggi.
        const QDate installato = oggi.addDays(-static_cast<int>(caso.bounded(60, 700)));
        // Numbered by year and series as the window numbers them.
        const QString registro = QStringLiteral("%1/%2").arg(installato.year()).arg(t->serie);
        // numeri counts per year and series, so the first installation of a given year and series
        // gets IdImpianto 1 and the next gets 2.
        QVariantMap testa{{QStringLiteral("Anno"), installato.year()},
                          {QStringLiteral("Serie"), t->serie},
                          {QStringLiteral("IdImpianto"), QString::number(++numeri[registro])},
                          {QStringLiteral("Data"), installato},
                          {QStringLiteral("DsImpianto"),
                           QStringLiteral("Parco %1").arg(QString::fromUtf8(t->ds).toLower())},
                          {QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                          {QStringLiteral("IdConto"), conti[n].first},
                          {QStringLiteral("IdTipoImpianto"), tipo},
                          {QStringLiteral("Responsabile"), QStringLiteral("Ufficio acquisti")},
                          {QStringLiteral("IdTecnico"), n % 2 ? QStringLiteral("T02")
                                                              : QStringLiteral("T01")}};
        QList<RigaImpianto> righe;
        // One to three rows per installation.
        const int quante = 1 + static_cast<int>(caso.bounded(3));
        for (int r = 0; r < quante; ++r) {
            // Articles of the same type, so that the installation is one kind of equipment.
            QString articolo = articolo0;
            // Scans forward from index n + r, wrapping, for the first article of the same type.
            // articolo0 itself qualifies, so the scan always ends on a match. With articles [M1
            // FOT, ST1 STA, M2 FOT], n 0 and r 1: index 1 is STA, so index 2 gives M2.
            for (int k = 0; k < articoli.size(); ++k) {
                const auto& cand = articoli[(n + r + k) % articoli.size()];
                if (cand.second == tipo) {
                    articolo = cand.first;
                    break;
                }
            }
            const QString sn = QStringLiteral("SN%1").arg(++matricola);
            // Each row's serial is also registered for its article, loaded on the installation
            // date.
            masters.insert(MasterRecord(QStringLiteral("MATMatricole"))
                               .set(QStringLiteral("IdProdotto"), articolo)
                               .set(QStringLiteral("IdMatricola"), sn)
                               .set(QStringLiteral("DataCarico"), installato));
            // Some warranties end within the pop-up's horizon, the rest later or already.
            QDate garanzia = installato.addYears(2);
            // Only the first row of installations 0, 4, 8 and so on gets a warranty ending 3 to 22
            // days after oggi, and inScadenza counts those installations. Other rows end two years
            // after installation, which may already be past.
            if (n % 4 == 0 && r == 0) {
                garanzia = oggi.addDays(3 + static_cast<int>(caso.bounded(20)));
                ++esito.inScadenza;
            }
            // A value from 1000 to 90999, used as the counter only for types other than REG.
            const int bn = 1000 + static_cast<int>(caso.bounded(90000));
            // Row keys are -1, -2, -3 and NumOrdine is 1024, 2048, 3072 by position. Only REG rows
            // draw the extra 0 to 39 value, so the draw sequence depends on the type; REG rows
            // also get a zero counter and DataUltVF set to the installation date.
            righe.append({2,
                          {{QStringLiteral("KImpiantiR"), -(r + 1)},
                           {QStringLiteral("NumOrdine"), (r + 1) * 1024},
                           {QStringLiteral("TipoRigo"), 1},
                           {QStringLiteral("IdProdotto"), articolo},
                           {QStringLiteral("DsCodProdotto"), articolo},
                           {QStringLiteral("Descrizione"), descrizioni.value(articolo)},
                           {QStringLiteral("IdUm"), QStringLiteral("NR")},
                           {QStringLiteral("Quantita"), 1},
                           {QStringLiteral("MatricolaProduttore"), sn},
                           {QStringLiteral("CodInterno"), QStringLiteral("INT%1").arg(matricola)},
                           {QStringLiteral("DataInstallazione"), installato},
                           {QStringLiteral("DataScGaranzia"), garanzia},
                           {QStringLiteral("DataScGaranziaFb"), installato.addYears(1)},
                           {QStringLiteral("Fabbricante"), QStringLiteral("Demo Office")},
                           {QStringLiteral("ContatoreBN_A"), tipo == QLatin1String("REG") ? 0 : bn},
                           {QStringLiteral("ContatoreBN_AD"), oggi.addDays(-30)},
                           {QStringLiteral("AzzeramCRF_A"),
                            tipo == QLatin1String("REG") ? static_cast<int>(caso.bounded(40)) : 0},
                           {QStringLiteral("DataUltVF"),
                            tipo == QLatin1String("REG") ? QVariant(installato) : QVariant()}}});
        }
        // s.testa supplies the KImpiantiT that the delivery-note row is tied to below.
        const ImpiantoSalvato s = salvaImpianto(db, testa, true, false, righe);
        ++esito.impianti;
        esito.righe += static_cast<int>(righe.size());
        // The customer's latest delivery-note row of an article of the installation's type is
        // tied to it, as the delivery-note window ties its rows.
        SqlQuery b(db, QStringLiteral(
                           "SELECT R.KBolleCliR, R.KBolleCliT, R.TipoRigo, R.IdProdotto, "
                           "R.Descrizione, R.IdUM, R.Quantita, T.DataDocumento "
                           "FROM BolleCliRighe R JOIN BolleCliTeste T ON T.KBolleCliT = R.KBolleCliT "
                           "JOIN Articoli A ON A.IdProdotto = R.IdProdotto "
                           "WHERE T.IdCliente = :c AND A.FlGesMatricole = 1 AND R.UT_KImpiantiT = 0 "
                           "ORDER BY T.DataDocumento DESC, R.KBolleCliR"));
        // The query matches any serial-managed article of the customer whose row is not tied yet,
        // newest document first. Only the first result is used, so each installation gets at most
        // one delivery-note row.
        b.bind(QStringLiteral(":c"), conti[n].first).exec();
        if (b.next()) {
            WriteTx tx(db);
            // The delivery-note row gets its own serial from the shared counter and a
            // UT_KImpiantiR of 0.
            QVariantMap riga{{QStringLiteral("UT_KImpiantiT"), s.testa.value(QStringLiteral("KImpiantiT"))},
                             {QStringLiteral("UT_KImpiantiR"), 0},
                             {QStringLiteral("TipoRigo"), b.integer(QStringLiteral("TipoRigo"))},
                             {QStringLiteral("IdProdotto"), b.text(QStringLiteral("IdProdotto"))},
                             {QStringLiteral("DsCodProdotto"), b.text(QStringLiteral("IdProdotto"))},
                             {QStringLiteral("Descrizione"), b.text(QStringLiteral("Descrizione"))},
                             {QStringLiteral("IdUM"), b.text(QStringLiteral("IdUM"))},
                             {QStringLiteral("Quantita"), QVariant::fromValue(b.decimal(QStringLiteral("Quantita")))},
                             {QStringLiteral("KRigoDoc"), b.integer(QStringLiteral("KBolleCliR"))},
                             {QStringLiteral("UT_MatricolaProduttore"), QStringLiteral("SN%1").arg(++matricola)}};
            const QVariantMap doc{{QStringLiteral("DataDocumento"), b.date(QStringLiteral("DataDocumento"))},
                                  {QStringLiteral("KTestaDoc"), b.integer(QStringLiteral("KBolleCliT"))}};
            // The UPDATE runs only when VESK_AggiornamentoImpianto returns true and reads its
            // values back from riga after the call; both counters rise only then.
            if (VESK_AggiornamentoImpianto(db, 2, 0, doc, riga)) {
                SqlQuery u(db, QStringLiteral("UPDATE BolleCliRighe SET UT_KImpiantiT = :t, "
                                              "UT_KImpiantiR = :r, UT_MatricolaProduttore = :m "
                                              "WHERE KBolleCliR = :k"));
                u.bind(QStringLiteral(":t"), riga.value(QStringLiteral("UT_KImpiantiT")).toInt())
                    .bind(QStringLiteral(":r"), riga.value(QStringLiteral("UT_KImpiantiR")).toInt())
                    .bind(QStringLiteral(":m"), riga.value(QStringLiteral("UT_MatricolaProduttore")).toString())
                    .bind(QStringLiteral(":k"), riga.value(QStringLiteral("KRigoDoc")).toInt())
                    .exec();
                ++esito.righeDocumenti;
                ++esito.righe;
            }
            // The transaction is committed whether or not the row was tied.
            tx.commit();
        }
    }
    return esito;
}

} // namespace arv
