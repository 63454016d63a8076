/*
 * Turns delivery-note or invoice rows into installation rows, for articles whose category maps to
 * an installation type. righeDaGenerare builds the candidate list with a query assembled for the
 * chosen document family. generaImpianti then walks that list inside one write transaction. For
 * each row it reuses the customer's latest installation of that type at that destination, or
 * creates a numbered head through ImpiantiRepository and NumerazioneDocumenti. It appends the
 * installation row, with serials taken from DettQtaDoc, and stamps the document row with the
 * installation's counters. Messages are gathered during the run and written to the RunLog only
 * after commit.
 */
#include "generazioneimpianti.h"

#include "impiantirepository.h"

#include "core/configurazione.h"
#include "core/numerazione.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

namespace arv {

namespace {

// Table and key names of one document family, spliced into SQL with arg(). The head key must exist
// in both tables, because it serves as the join column and as the source of the KTestaDoc alias.
struct Origine {
    QString teste;
    QString righe;
    QString chiaveTesta;
    QString chiaveRiga;
};

// Only 1 selects invoices. Every other value, 0 included, reads the delivery-note tables.
Origine origine(int fl) {
    if (fl == 1)
        return {QStringLiteral("FattureCliTeste"), QStringLiteral("FattureCliRighe"),
                QStringLiteral("KFattCliT"), QStringLiteral("KFattCliR")};
    return {QStringLiteral("BolleCliTeste"), QStringLiteral("BolleCliRighe"),
            QStringLiteral("KBolleCliT"), QStringLiteral("KBolleCliR")};
}

} // namespace

// The same text generaImpianti throws when FlImpianti is not 2.
QString testoGenerazioneNonAbilitata() {
    return QStringLiteral("Operazione non abilitata in quanto numerazione impianti gestita in "
                          "modo manuale e alfanumerica !");
}

// The placeholders take head key, row key, row table and head table in that order. Only rows with
// UT_KImpiantiT 0, heads of type 'CL' and articles whose category has a non-empty installation
// type qualify. The LEFT JOIN keeps a row even when its type has no PAST_TipiImpianto record.
QList<QVariantMap> righeDaGenerare(Db& db, const ParametriGenerazioneImpianti& p) {
    const Origine o = origine(p.FlOrigineImp);
    QString sql = QStringLiteral(
                      "SELECT T.DataDocumento, T.IdCausale, T.Serie, T.Numero, T.IdCliente, "
                      "T.IdDestinazione, R.IdProdotto, R.Quantita, R.IdUM, A.IdCategoria, "
                      "CT.IdTipoImpianto, TI.DsTipoImpianto, T.%1 AS KTestaDoc, R.%2 AS KRigoDoc "
                      "FROM %3 R JOIN %4 T ON T.%1 = R.%1 "
                      "JOIN Articoli A ON A.IdProdotto = R.IdProdotto "
                      "JOIN PAST_CategTipiImp CT ON CT.IdCategoria = A.IdCategoria "
                      "LEFT JOIN PAST_TipiImpianto TI ON TI.IdTipoImpianto = CT.IdTipoImpianto "
                      "WHERE R.UT_KImpiantiT = 0 AND T.IdClienteTp = 'CL' "
                      "AND A.IdCategoria <> '' AND CT.IdTipoImpianto <> ''")
                      .arg(o.chiaveTesta, o.chiaveRiga, o.righe, o.teste);
    // Each optional clause is appended under the same test that later binds its placeholder, so a
    // name is bound only when it is in the SQL. For example, with only DaData valid the query
    // gains " AND T.DataDocumento >= :da" and only :da is bound.
    if (!p.IdCausale.isEmpty())
        sql += QStringLiteral(" AND T.IdCausale = :causale");
    if (p.DaData.isValid())
        sql += QStringLiteral(" AND T.DataDocumento >= :da");
    if (p.AData.isValid())
        sql += QStringLiteral(" AND T.DataDocumento <= :a");
    // R.NumOrdine as the last key keeps the rows of one document in their document order.
    SqlQuery q(db, sql + QStringLiteral(" ORDER BY T.DataDocumento, T.Serie, T.Numero, R.NumOrdine"));
    if (!p.IdCausale.isEmpty())
        q.bind(QStringLiteral(":causale"), p.IdCausale);
    if (p.DaData.isValid())
        q.bind(QStringLiteral(":da"), p.DaData);
    if (p.AData.isValid())
        q.bind(QStringLiteral(":a"), p.AData);
    q.exec();
    QList<QVariantMap> out;
    // Each result becomes a map with typed values (date, texts, integers, decimal quantity).
    // generaImpianti reads them back with toDate, toString and toInt.
    while (q.next()) {
        QVariantMap r;
        r.insert(QStringLiteral("DataDocumento"), q.date(QStringLiteral("DataDocumento")));
        for (const char* c : {"IdCausale", "IdCliente", "IdProdotto", "IdUM", "IdCategoria",
                              "IdTipoImpianto", "DsTipoImpianto"})
            r.insert(QString::fromLatin1(c), q.text(QString::fromLatin1(c)));
        for (const char* c : {"Serie", "Numero", "IdDestinazione", "KTestaDoc", "KRigoDoc"})
            r.insert(QString::fromLatin1(c), q.integer(QString::fromLatin1(c)));
        r.insert(QStringLiteral("Quantita"), QVariant::fromValue(q.decimal(QStringLiteral("Quantita"))));
        out.append(r);
    }
    return out;
}

// FlImpianti must be exactly 2. The check runs before the transaction opens, so a refusal writes
// nothing. The three statements are prepared once and rebound for each row. Any throw inside the
// loop leaves tx uncommitted, so every head, row and counter written earlier in the run is rolled
// back and risultati is never logged.
void generaImpianti(Db& db, const ParametriGenerazioneImpianti& p,
                    const QList<QVariantMap>& righe, RunLog& log) {
    if (VESK_CfgModulo.FlImpianti != 2)
        throw UserError(testoGenerazioneNonAbilitata());
    const Origine o = origine(p.FlOrigineImp);
    ImpiantiRepository repo(db);
    NumerazioneDocumenti numeri(db);
    WriteTx tx(db);
    // What was done is told once it is committed: a rolled-back run tells of nothing, and no
    // line is written (to a pipe nobody reads) while the transaction is open.
    QStringList risultati;
    // Re-reads the document row inside the transaction. The list passed in was built earlier, and
    // only this read shows whether the row has since been tied to an installation. It also fetches
    // TipoRigo, Note01 and the agents, which the list does not carry.
    SqlQuery leggiRiga(db, QStringLiteral("SELECT R.TipoRigo, R.Descrizione, R.Note01, R.IdUM, "
                                          "R.Quantita, R.UT_KImpiantiT, T.IdAgente1, T.IdAgente2 "
                                          "FROM %1 R JOIN %2 T ON T.%3 = R.%3 "
                                          "WHERE R.%4 = :k")
                               .arg(o.righe, o.teste, o.chiaveTesta, o.chiaveRiga));
    // The quantity details of the document row, in key order. FlTipoDocumento is bound to
    // FlOrigineImp, the same code stored on the installation row.
    SqlQuery lotti(db, QStringLiteral("SELECT IdLotto, IdVariante FROM DettQtaDoc "
                                      "WHERE KRigoDoc = :k AND FlTipoDocumento = :t "
                                      "ORDER BY KDettQtaDoc"));
    // Writing the installation head and row counters into the document row is what keeps it out of
    // any later righeDaGenerare, which asks for UT_KImpiantiT = 0.
    SqlQuery segna(db, QStringLiteral("UPDATE %1 SET UT_KImpiantiT = :t, UT_KImpiantiR = :r "
                                      "WHERE %2 = :k")
                           .arg(o.righe, o.chiaveRiga));
    for (const QVariantMap& d : righe) {
        const QString tipo = d.value(QStringLiteral("IdTipoImpianto")).toString();
        const QString cliente = d.value(QStringLiteral("IdCliente")).toString();
        const int destinazione = d.value(QStringLiteral("IdDestinazione")).toInt();
        const int kRigo = d.value(QStringLiteral("KRigoDoc")).toInt();
        const QDate dataDoc = d.value(QStringLiteral("DataDocumento")).toDate();
        // Example: Numero 15 and Serie 2 give "15/2 del " followed by the document date as
        // dd/MM/yyyy. This label appears in every message about the row.
        const QString documento = QStringLiteral("%1/%2 del %3")
                                      .arg(d.value(QStringLiteral("Numero")).toInt())
                                      .arg(d.value(QStringLiteral("Serie")).toInt())
                                      .arg(dataDoc.toString(QStringLiteral("dd/MM/yyyy")));
        leggiRiga.bind(QStringLiteral(":k"), kRigo).exec();
        // A row that has vanished since the list was built aborts the whole run instead of being
        // skipped.
        if (!leggiRiga.next())
            throw UserError(QStringLiteral("Rigo documento non trovato: ") + documento);
        // Chosen before the run; another user's run may have tied it to an installation since.
        if (leggiRiga.integer(QStringLiteral("UT_KImpiantiT")) != 0) {
            risultati << QStringLiteral("Documento %1, articolo %2: già generato da un'altra elaborazione")
                             .arg(documento, d.value(QStringLiteral("IdProdotto")).toString());
            continue;
        }
        // A new head is created only when the customer has no installation of this type at this
        // destination. Heads inserted earlier in this same loop are matched too, so several rows
        // of one customer, destination and type fold into one installation.
        std::optional<int> k = repo.ultimoImpianto(QStringLiteral("CL"), cliente, destinazione, tipo);
        QVariantMap testa;
        if (k) {
            testa = *repo.testa(*k);
        } else {
            const std::optional<TipoImpianto> t = repo.tipo(tipo);
            if (!t)
                throw UserError(QStringLiteral("Tipo impianto non trovato"));
            // With FlData 1 every new head is dated p.Data, otherwise it takes the document date.
            // The year of that date selects the protocol counter, so with FlData 0 documents from
            // two years draw from two sequences.
            const QDate data = p.FlData == 1 ? p.Data : dataDoc;
            // Proposes the next number for the type's series. A value below 1 is taken to mean no
            // protocol is configured.
            const int n = numeri.RecuperaNumDoc(static_cast<int>(TipoProtocollo::Impianti),
                                                data.year(), t->SerieImpianto);
            if (n < 1)
                throw UserError(QStringLiteral("Protocolli Impianti non presenti!"));
            testa = {{QStringLiteral("Anno"), data.year()},
                     {QStringLiteral("Serie"), t->SerieImpianto},
                     {QStringLiteral("IdImpianto"), QString::number(n)},
                     {QStringLiteral("Data"), data},
                     {QStringLiteral("DsImpianto"), t->DsTipoImpianto},
                     {QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                     {QStringLiteral("IdConto"), cliente},
                     {QStringLiteral("IdDestinazione"), destinazione},
                     {QStringLiteral("FlTipoDest"), destinazione != 0 ? 1 : 0},
                     {QStringLiteral("IdTipoImpianto"), tipo},
                     {QStringLiteral("IdAgente1"), leggiRiga.text(QStringLiteral("IdAgente1"))},
                     {QStringLiteral("IdAgente2"), leggiRiga.text(QStringLiteral("IdAgente2"))}};
            // inserisciTesta runs in automatic mode: if the proposed number is taken it tries n+1,
            // n+2 and so on, and it returns the number actually stored. That stored number, not n,
            // is what gets saved to the protocol.
            const QString numero = repo.inserisciTesta(testa, true);
            if (!numeri.SalvaNumDoc(static_cast<int>(TipoProtocollo::Impianti), data.year(),
                                    false, data, 0, numero.toInt(), t->SerieImpianto))
                throw UserError(QStringLiteral("Errore in aggiornamento protocolli documento!"));
            risultati << QStringLiteral("Nuovo impianto %1/%2 per il cliente %3")
                             .arg(numero)
                             .arg(t->SerieImpianto)
                             .arg(cliente);
        }
        // For a new head, inserisciTesta has written the counter into testa. For a reused one, the
        // counter comes from the head read.
        const int kImpianto = testa.value(QStringLiteral("KImpiantiT")).toInt();
        // The keys are PAST_ImpiantiR column names. IdUm differs in case from the document's IdUM,
        // and DsCodProdotto repeats the article code. IdDestinazione comes from the head.
        // NumOrdine goes 1024 past the highest existing value; for example, a highest value of
        // 2048 gives 3072.
        QVariantMap r = {{QStringLiteral("KImpiantiT"), kImpianto},
                         {QStringLiteral("NumOrdine"), repo.maxNumOrdine(kImpianto) + 1024},
                         {QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                         {QStringLiteral("IdConto"), cliente},
                         {QStringLiteral("IdDestinazione"), testa.value(QStringLiteral("IdDestinazione"))},
                         {QStringLiteral("TipoRigo"), leggiRiga.integer(QStringLiteral("TipoRigo"))},
                         {QStringLiteral("IdProdotto"), d.value(QStringLiteral("IdProdotto"))},
                         {QStringLiteral("DsCodProdotto"), d.value(QStringLiteral("IdProdotto"))},
                         {QStringLiteral("Descrizione"), leggiRiga.text(QStringLiteral("Descrizione"))},
                         {QStringLiteral("Note01"), leggiRiga.text(QStringLiteral("Note01"))},
                         {QStringLiteral("IdUm"), leggiRiga.text(QStringLiteral("IdUM"))},
                         {QStringLiteral("Quantita"),
                          QVariant::fromValue(leggiRiga.decimal(QStringLiteral("Quantita")))},
                         {QStringLiteral("DataInstallazione"), dataDoc},
                         {QStringLiteral("FlTipoDocumento"), p.FlOrigineImp},
                         {QStringLiteral("KTestaDoc"), d.value(QStringLiteral("KTestaDoc"))},
                         {QStringLiteral("KRigoDoc"), kRigo}};
        // Only the first detail fills MatricolaProduttore (from the lot) and CodInterno (from the
        // variant). Later details are collected as "lot/variant" for the log.
        lotti.bind(QStringLiteral(":k"), kRigo).bind(QStringLiteral(":t"), p.FlOrigineImp).exec();
        QStringList altri;
        bool primo = true;
        while (lotti.next()) {
            const QString lotto = lotti.text(QStringLiteral("IdLotto"));
            const QString variante = lotti.text(QStringLiteral("IdVariante"));
            if (primo) {
                r.insert(QStringLiteral("MatricolaProduttore"), lotto);
                r.insert(QStringLiteral("CodInterno"), variante);
                primo = false;
            } else {
                altri << lotto + QLatin1Char('/') + variante;
            }
        }
        // One installation row holds one serial: the others are told, not dropped silently.
        if (!altri.isEmpty())
            risultati << QStringLiteral("Documento %1, articolo %2: matricole non riportate: %3")
                             .arg(documento, d.value(QStringLiteral("IdProdotto")).toString(),
                                  altri.join(QStringLiteral(", ")));
        // The document row is stamped only after the installation row is inserted, because the
        // stamp needs the new KImpiantiR.
        const int kRiga = repo.inserisciRiga(r);
        segna.bind(QStringLiteral(":t"), kImpianto)
            .bind(QStringLiteral(":r"), kRiga)
            .bind(QStringLiteral(":k"), kRigo)
            .exec();
        risultati << QStringLiteral("Documento %1, articolo %2: impianto %3/%4")
                         .arg(documento, d.value(QStringLiteral("IdProdotto")).toString(),
                              testa.value(QStringLiteral("IdImpianto")).toString())
                         .arg(testa.value(QStringLiteral("Serie")).toInt());
    }
    leggiRiga.finish(); // SQLite commits only with no statement open
    tx.commit();
    for (const QString& r : risultati)
        log.result(r);
}

} // namespace arv
