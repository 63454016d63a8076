/*
 * Seeds the demo company with yearly fee contracts billed monthly, so that invoicing has something
 * to bill in every month of the year. Two module settings are proposed first, and the "CAN"
 * contract type is created if it is missing. Customers are then read in account order. For each
 * customer without a fee contract in that year, the code writes a contract head and takes its
 * number from the document numbering. It then builds one yearly row and splits it into twelve
 * monthly instalments, each stored as its own row. Everything runs in one write transaction
 * committed at the end, and the function returns the number of rows written.
 */
#include "demofatturazione.h"

#include "contracts/contrattirepository.h"
#include "contracts/democontratti.h"
#include "contracts/frazionamento.h"
#include "contracts/righecontratto.h"
#include "contracts/tabellecontrattirepository.h"
#include "core/numerazione.h"
#include "host/configstore.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

namespace arv {

namespace {

// Counts the year's "CAN" contracts held by one customer account. Any count above zero makes
// creaCanoniDemo skip that customer, so running the seeding again adds no second fee contract.
bool haCanone(Db& db, int anno, const QString& conto) {
    SqlQuery q(db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiT WHERE Anno = :a AND "
                                  "IdTipoContratto = 'CAN' AND IdContoTp = 'CL' AND "
                                  "IdConto = :c"));
    q.bind(QStringLiteral(":a"), anno).bind(QStringLiteral(":c"), conto).exec();
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

/// Writes `valore` under VESK/`sezione`/`chiave` unless the company has a value there.
void proponi(ConfigStore& config, const char* sezione, const char* chiave, const QString& valore) {
    // The stored value is trimmed before the test, so a value of blanks counts as unset and gets
    // overwritten.
    const QString s = QString::fromLatin1(sezione), k = QString::fromLatin1(chiave);
    if (config.read(QStringLiteral("VESK"), s, k).trimmed().isEmpty())
        config.write(QStringLiteral("VESK"), s, k, valore);
}

} // namespace

int creaCanoniDemo(Db& db, ConfigStore& config, int anno, int clienti, const ParametriImporti& p) {
    proponi(config, "06", "IdCausaleFat", QStringLiteral("FAC"));
    // New contracts take the next number of their year and series.
    proponi(config, "01", "FlContratti", QStringLiteral("1"));
    WriteTx tx(db);
    TabelleContrattiRepository tab(db);
    // The type is inserted only when missing, so a type the user has already edited keeps its
    // values on a rerun.
    if (!tab.tipoContratto(QStringLiteral("CAN"))) {
        TipiContratto t;
        t.IdTipoContratto = QStringLiteral("CAN");
        t.DsTipoContratto = QStringLiteral("Canone mensile di assistenza");
        t.SerieContratti = 3;
        t.Durata = 12;
        t.FlGi_Me_An = 1;
        t.FlRinnovoAutomatico = 1;
        t.NoteFattura = QStringLiteral("Canone fatturato mensilmente");
        t.FlRiportaNoteFT = 1;
        tab.inserisciTipoContratto(t);
    }
    SqlQuery q(db, QStringLiteral("SELECT IdConto, IdPagamento, IdContoBonifici, IdBanca, IdAgenzia "
                                  "FROM Clienti WHERE IdContoTp = 'CL' ORDER BY IdConto"));
    q.exec();
    struct Cliente {
        QString conto, pagamento, bonifici;
        int banca, agenzia;
    };
    QList<Cliente> conti;
    // Reading stops once `clienti` customers are collected. With fewer customers in the table,
    // fewer contracts are made.
    while (q.next() && conti.size() < clienti)
        conti.append({q.text(QStringLiteral("IdConto")), q.text(QStringLiteral("IdPagamento")),
                      q.text(QStringLiteral("IdContoBonifici")), q.integer(QStringLiteral("IdBanca")),
                      q.integer(QStringLiteral("IdAgenzia"))});
    const QList<ArticoloContratto> articoli = articoliContratto(db, QStringLiteral("CAN-ASS"));
    // When the article "CAN-ASS" is not found, a bare ArticoloContratto carrying only that code is
    // assigned to the row instead.
    const ArticoloContratto art =
        articoli.isEmpty() ? ArticoloContratto{QStringLiteral("CAN-ASS")} : articoli.first();
    ContrattiRepository repo(db);
    NumerazioneDocumenti numeri(db);
    constexpr int kSerie = 3;
    int righe = 0;
    int n = 0;
    for (const Cliente& c : conti) {
        // `n` grows for skipped customers too. A customer's fee and split identifier therefore
        // depend on its position in the account order, not on how many customers were skipped.
        ++n;
        if (haCanone(db, anno, c.conto))
            continue;
        ContrattiT t;
        t.Anno = anno;
        t.Serie = kSerie;
        // Starts from the number the numbering proposes and steps past numbers already used in the
        // year and series. For example, a proposal of 5 with 5 and 6 taken gives 7.
        int numero = numeri.RecuperaNumDoc(static_cast<int>(TipoProtocollo::Contratti), anno, kSerie);
        while (repo.numeroUsato(anno, kSerie, QString::number(numero)))
            ++numero;
        t.IdContratto = QString::number(numero);
        t.IdTipoContratto = QStringLiteral("CAN");
        t.DsContratto = QStringLiteral("Canone mensile di assistenza");
        t.IdContoTp = QStringLiteral("CL");
        t.IdConto = c.conto;
        t.Data = QDate(anno, 1, 1);
        t.DataStipula = t.Data;
        t.Durata = 12;
        t.FlGi_Me_An = 1;
        t.DataScadenza = QDate(anno, 12, 31);
        t.IdDivisa = QStringLiteral("EUR");
        t.IdPagamento = c.pagamento;
        // The bank data of the customer, as the contract window proposes it.
        t.IdContoBonifici = c.bonifici;
        t.IdBanca = c.banca;
        t.IdAgenzia = c.agenzia;
        repo.inserisciTesta(t);
        // Records the number just used in the numbering, so the next contract's proposal starts
        // after it.
        numeri.SalvaNumDoc(static_cast<int>(TipoProtocollo::Contratti), anno, false, t.Data, 0,
                           numero, kSerie);
        // A fee from 40 to 235 euro a month by customer: the year's fee, split as the window's
        // "Fraziona" splits it into twelve monthly instalments, each billing its month whole.
        const Decimal canone = Decimal(40 + (n * 37) % 200);
        ContrattiR r;
        r.KContrattiT = t.KContrattiT;
        r.NumOrdine = 1024;
        r.IdContoTp = t.IdContoTp;
        r.IdConto = t.IdConto;
        r.TipoRigo = 1;
        art.assegna(r);
        r.Descrizione = QStringLiteral("Canone di assistenza %1").arg(anno);
        r.Quantita = Decimal(1);
        // The row carries the whole year as one unit: a monthly fee of 77 gives a price of 924
        // with quantity 1. The split below divides it into months.
        r.Prezzo = canone * Decimal(12);
        r.DaData = t.Data;
        r.AData = t.DataScadenza;
        r.Mese = 1;
        r.Anno = anno;
        r.AnnoCompetenza = anno;
        r.Periodi = 1;
        r.FlRinnovoAutomatico = 1;
        // Amounts are computed on the whole-year row before the split, so the instalments start
        // from the window's own totals.
        VESK_CalcolaImportiRigoContratto(t, r, false, p);
        RigheContratto copia(p);
        // The working set is loaded empty and then given only this row, so the split below sees
        // and replaces just this row.
        copia.carica({});
        copia.aggiungi(r);
        // A deterministic split identifier: 1 January at 09:00 plus the customer's place.
        const QString id = QDateTime(t.Data, QTime(9, 0))
                               .addSecs(n)
                               .toString(QStringLiteral("yyyyMMddHHmmss"));
        // Twelve equal instalments over the months mesiDaFrazionare finds between DaData and
        // AData. The results are applied to `copia` under the split identifier.
        applicaRate(rateUguali(r, mesiDaFrazionare(r, t), 12, true, id, p), id, t, 2048, copia, 0,
                    p);
        // Each instalment is taken by value. Its key is zeroed so the insert assigns a new one,
        // and it is tied to the new head. Month 3, for example, is described as "Canone di
        // assistenza 3/" followed by the year.
        for (ContrattiR rata : copia.tutte()) {
            rata.KContrattiR = 0;
            rata.KContrattiT = t.KContrattiT;
            rata.Descrizione = QStringLiteral("Canone di assistenza %1/%2").arg(rata.Mese).arg(anno);
            repo.inserisciRiga(rata);
            ++righe;
        }
    }
    // A throw anywhere above leaves the transaction uncommitted, so no contract is half-written.
    // The settings proposed at the top are written through ConfigStore, outside this transaction.
    tx.commit();
    return righe;
}

} // namespace arv
