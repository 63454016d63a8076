#include "demofatturazione.h"

#include "contracts/contrattirepository.h"
#include "contracts/tabellecontrattirepository.h"
#include "host/configstore.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

namespace arv {

int creaCanoniDemo(Db& db, ConfigStore& config, int anno, int clienti) {
    if (config.read(QStringLiteral("VESK"), QStringLiteral("06"), QStringLiteral("IdCausaleFat"))
            .trimmed()
            .isEmpty())
        config.write(QStringLiteral("VESK"), QStringLiteral("06"), QStringLiteral("IdCausaleFat"),
                     QStringLiteral("FAC"));
    WriteTx tx(db);
    TabelleContrattiRepository tab(db);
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
    while (q.next() && conti.size() < clienti)
        conti.append({q.text(QStringLiteral("IdConto")), q.text(QStringLiteral("IdPagamento")),
                      q.text(QStringLiteral("IdContoBonifici")), q.integer(QStringLiteral("IdBanca")),
                      q.integer(QStringLiteral("IdAgenzia"))});
    ContrattiRepository repo(db);
    int righe = 0;
    int n = 0;
    for (const Cliente& c : conti) {
        ++n;
        const QString numero = QStringLiteral("C%1").arg(n, 4, 10, QLatin1Char('0'));
        if (repo.numeroUsato(anno, 3, numero))
            continue;
        ContrattiT t;
        t.Anno = anno;
        t.Serie = 3;
        t.IdContratto = numero;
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
        // A fee from 40 to 235 euro by customer, the same every month.
        const Decimal canone = Decimal(40 + (n * 37) % 200);
        for (int mese = 1; mese <= 12; ++mese) {
            ContrattiR r;
            r.KContrattiT = t.KContrattiT;
            r.NumOrdine = mese * 1024;
            r.IdContoTp = t.IdContoTp;
            r.IdConto = t.IdConto;
            r.TipoRigo = 1;
            r.IdProdotto = QStringLiteral("CAN-ASS");
            r.DsCodProdotto = r.IdProdotto;
            r.IdUm = QStringLiteral("NR");
            r.Descrizione = QStringLiteral("Canone di assistenza %1/%2").arg(mese).arg(anno);
            r.IdIva = QStringLiteral("22");
            r.Quantita = Decimal(1);
            r.Prezzo = canone;
            for (Decimal* v : {&r.ImportoLordo, &r.ImportoNetto, &r.ImportoNN, &r.ControValoreL,
                               &r.ControValoreN, &r.ControValoreNN, &r.ControValoreLFat,
                               &r.ControValoreNFat, &r.ControValoreNNFat})
                *v = canone;
            r.DaData = QDate(anno, mese, 1);
            r.AData = r.DaData.addMonths(1).addDays(-1);
            r.Mese = mese;
            r.Anno = anno;
            r.AnnoCompetenza = anno;
            r.Periodi = 1;
            repo.inserisciRiga(r);
            ++righe;
        }
    }
    tx.commit();
    return righe;
}

} // namespace arv
