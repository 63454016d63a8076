/*
 * Seeds completed, billable interventions for the demo company. The intervention invoice causal is
 * proposed first. A technician is then picked, and the code collects customers that have no
 * completed intervention still waiting for an invoice. For each one, the intervention service
 * fills and writes a head dated the first of the month, followed by a labour row and a travel row
 * priced from the host's price lists. The document totals are then computed. All of this runs in
 * one write transaction, and the function returns the number of interventions written.
 */
#include "demofatturazioneinterventi.h"

#include "contracts/righecontratto.h"
#include "core/dmivesk.h"
#include "core/modulo.h"
#include "host/configstore.h"
#include "host/host.h"
#include "host/masters/masters.h"
#include "host/sales/totalidocumento.h"
#include "interventions/gestioneinterventi.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QStringList>

namespace arv {

int creaInterventiFattiDemo(Db& db, ConfigStore& config, const QDate& data, int clienti) {
    // Proposed only when blank, so a causal the user already set is kept. The write happens even
    // when no technician is found below.
    if (config.read(QStringLiteral("VESK"), QStringLiteral("06"), QStringLiteral("IdCausaleFatInt"))
            .trimmed()
            .isEmpty())
        config.write(QStringLiteral("VESK"), QStringLiteral("06"),
                     QStringLiteral("IdCausaleFatInt"), QStringLiteral("FAC"));
    // Takes the lowest code among technicians with FlUtilizzo = 0. With none, the function returns
    // 0 before any intervention is written.
    SqlQuery tec(db, QStringLiteral("SELECT MIN(IdTecnico) AS t FROM PAST_Tecnici WHERE "
                                    "FlUtilizzo = 0"));
    tec.exec();
    const QString tecnico = tec.next() ? tec.text(QStringLiteral("t")) : QString();
    tec.finish();
    if (tecnico.isEmpty())
        return 0;
    // Customers already holding a completed intervention with no document date are left out. A
    // rerun therefore adds nothing for them until that intervention is invoiced.
    SqlQuery c(db, QStringLiteral("SELECT C.IdConto FROM Clienti C WHERE C.IdContoTp = 'CL' AND "
                                  "NOT EXISTS (SELECT 1 FROM PAST_InterventiT I WHERE I.IdConto = "
                                  "C.IdConto AND I.FlFatto = 1 AND I.DataDocumento IS NULL) "
                                  "ORDER BY C.IdConto"));
    c.exec();
    QStringList conti;
    while (c.next() && conti.size() < clienti)
        conti << c.text(QStringLiteral("IdConto"));
    c.finish();
    std::unique_ptr<TFVeskDMGestioneInterventi> servizio = creaGestioneInterventi();
    // The day is always the 1st: a `data` in mid-March gives 1 March.
    const QDate giorno(data.year(), data.month(), 1);
    Masters masters(Host::current());
    TotaliDocumento totali(masters, config);
    WriteTx tx(db);
    int fatti = 0;
    for (const QString& conto : conti) {
        InterventiT t;
        t.Data = t.DataInter = giorno;
        t.IdContoTp = QStringLiteral("CL");
        t.IdConto = conto;
        t.IdTecnico = tecnico;
        t.FlFatto = 1;
        t.FlDaFatturare = 1;
        t.OraIni = Decimal::fromString(QStringLiteral("9.00"));
        t.OraFin = Decimal::fromString(QStringLiteral("11.00"));
        t.Note = QStringLiteral("Manutenzione ordinaria");
        // The head must take the customer's data and pass the service's checks. A failure throws
        // UserError and leaves the transaction uncommitted, so no intervention from this call is
        // kept.
        if (!servizio->INT_LeggiDatiCliente(t, conto, 0, false) ||
            !servizio->GenerazioneInterventoT(t))
            throw UserError(QStringLiteral("Interventi dimostrativi: cliente %1").arg(conto));
        servizio->InserisciTesta(t);
        int ordine = 0;
        // Two rows: 2 of "MAN-ORA" and 30 of "TRASF-KM", ordered at 1024 and 2048.
        for (const auto& [articolo, quantita] :
             {std::pair{"MAN-ORA", "2"}, std::pair{"TRASF-KM", "30"}}) {
            InterventiR r;
            r.KInterventiT = t.KInterventiT;
            r.NumOrdine = (++ordine) * 1024;
            r.IdProdotto = QString::fromLatin1(articolo);
            r.Quantita = Decimal::fromString(QString::fromLatin1(quantita));
            // Priced from the host's lists as the intervention window prices a row.
            QVariantMap valori = valoriDaRecord(r);
            int kContratto = 0;
            bool flQuantita = false;
            TDatiListino listino;
            // The row's price is taken only when the host's pricing returns true. Otherwise Prezzo
            // keeps the value the new row started with.
            if (DMIVESK().AssegnaPrezzoRigoDoc(valoriDaRecord(t), valori, TDMIVESK::kDocInterventi,
                                               0, kContratto, flQuantita, listino))
                r.Prezzo = recordDaValori<InterventiR>(valori).Prezzo;
            if (!servizio->GenerazioneInterventoR(t, r))
                throw UserError(
                    QStringLiteral("Interventi dimostrativi: articolo %1").arg(r.IdProdotto));
            // The row goes through the service's checks before it is inserted. A rejected article
            // throws UserError, which undoes the whole call.
            interventi::inserisciRiga(db, r);
        }
        // The totals records, as a save of the work report writes them: the work report prints
        // the totals the intervention was saved with.
        if (!totali.TOTDOCS_Calcola(0, t.KInterventiT))
            throw UserError(QStringLiteral("Interventi dimostrativi: totali dell'intervento %1")
                                .arg(t.IdIntervento));
        ++fatti;
    }
    tx.commit();
    return fatti;
}

} // namespace arv
