/*
 * Intervention fixtures for the invoicing run: intervento writes a completed, billable head in
 * December of kAnno and returns its key, and rigo adds product rows whose values all equal
 * quantity times price. parametriInt gives parameters covering all of December, invoiced on the
 * 31st with causale FAC. fattura runs TFVeskDMFatturazioneInterventi with the host's reservations
 * and user and keeps the run's invoice lists in m_ultime and m_nuove. svuota, setCliente and
 * marcati clear the tables, change customer fields and count interventions linked to an invoice.
 */
#pragma once

#include "contracts/recordsql.h"
#include "fatturazionetest.h"
#include "interventions/gestioneinterventi.h"
#include "invoicing/fatturazioneinterventi.h"

namespace arv::test {

/// The invoicing company with completed interventions written as fixtures: December of the
/// demo year, invoiced on the 31st.
class FatturazioneInterventiTest : public FatturazioneTest {
protected:
    /// A completed, billable intervention of `cliente` on `giorno` December.
    int intervento(const QString& cliente, int giorno = 10,
                   const QString& pagamento = QStringLiteral("RD0")) {
        InterventiT t;
        t.Anno = kAnno;
        // Pre-incremented, so the first intervention is number 1 and the one written last is
        // m_numero, which tests use to predict messages.
        t.IdIntervento = ++m_numero;
        t.Data = t.DataInter = QDate(kAnno, 12, giorno);
        t.IdContoTp = QStringLiteral("CL");
        t.IdConto = cliente;
        t.IdDivisa = QStringLiteral("EUR");
        t.Cambio = D("1");
        t.IdPagamento = pagamento;
        t.FlFatto = 1;
        t.FlDaFatturare = 1;
        return scrivi(t);
    }
    int scrivi(InterventiT& t) {
        t.KInterventiT = recordsql::insert(db(), t, QStringLiteral("KInterventiT"));
        return t.KInterventiT;
    }
    /// A product row of `quantita` x `prezzo` (amounts as the intervention window gives them).
    int rigo(int kIntervento, const char* quantita, const char* prezzo,
             const QString& articolo = {}, int nonFatturare = 0) {
        InterventiR r;
        r.KInterventiT = kIntervento;
        // NumOrdine grows in steps of 1024 across the fixture, keeping rows in the order written.
        r.NumOrdine = (++m_ordine) * 1024;
        r.TipoRigo = 1;
        r.IdProdotto = articolo.isEmpty() ? m_articolo : articolo;
        r.Descrizione = QStringLiteral("Intervento tecnico");
        r.IdUm = QStringLiteral("NR");
        r.IdIva = QStringLiteral("22");
        r.Quantita = D(quantita);
        r.Prezzo = D(prezzo);
        // No discounts: gross, net, after-discount values and their counter-values are all
        // quantity x price, e.g. 2 x 50 = 100.
        r.ImportoLordo = r.ImportoNetto = r.ImportoNN = r.Quantita * r.Prezzo;
        r.ControValoreL = r.ControValoreN = r.ControValoreNN = r.ImportoLordo;
        r.FlNonFatturare = nonFatturare;
        return interventi::inserisciRiga(db(), r);
    }
    ParametriFatturazioneInterventi parametriInt(int provvisoria = 0) const {
        ParametriFatturazioneInterventi p;
        p.FlProvvisoria = provvisoria;
        p.DataFattura = QDate(kAnno, 12, 31);
        p.IdCausaleFatt = QStringLiteral("FAC");
        p.DataDa = QDate(kAnno, 12, 1);
        p.DataA = QDate(kAnno, 12, 31);
        return p;
    }
    bool fattura(const ParametriFatturazioneInterventi& p, RunLog& log) {
        TFVeskDMFatturazioneInterventi f(db(), m_host->config(), *m_masters,
                                         &m_host->reservations(), m_host->user().IdUtente,
                                         m_host->user().DataLavoro);
        const bool ok = f.GenerazioneFatture(p, log);
        // Captured whether or not the run succeeded, so failure tests can inspect them.
        m_ultime = f.ListaFattureGlobale();
        m_nuove = f.ElencoNuoveFatture();
        return ok;
    }
    bool fattura(const ParametriFatturazioneInterventi& p) {
        RunLog log;
        const bool ok = fattura(p, log);
        // This form is for runs expected to succeed: a failure is reported with the logged errors.
        if (!ok)
            ADD_FAILURE() << log.errors().join(QLatin1Char('\n')).toStdString();
        return ok;
    }
    void svuota() {
        for (const char* t : {"FattureCliRighe", "FattureCliTot", "FattureCliTeste", "DettQtaDoc",
                              "PAST_InterventiR", "PAST_InterventiT"})
            db().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    }
    void setCliente(const QString& campo, const QVariant& valore, const QString& cliente = {}) {
        SqlQuery u(
            db(),
            QStringLiteral("UPDATE Clienti SET %1 = :v%2")
                .arg(campo, cliente.isEmpty() ? QString() : QStringLiteral(" WHERE IdConto = :c")));
        u.bind(QStringLiteral(":v"), valore);
        if (!cliente.isEmpty())
            u.bind(QStringLiteral(":c"), cliente);
        u.exec();
    }
    int marcati() {
        // An intervention counts as marked only with a nonzero KTestaDoc, FlTipoDocumento 1 and a
        // document date.
        return conta(QStringLiteral("SELECT COUNT(*) AS n FROM PAST_InterventiT WHERE KTestaDoc "
                                    "<> 0 AND FlTipoDocumento = 1 AND DataDocumento IS NOT NULL"));
    }

    int m_numero = 0;
};

} // namespace arv::test
