// What contract and intervention invoicing write alike around the rows of an invoice.

#include "scritturafatture.h"

#include "platform/db.h"
#include "platform/error.h"
#include "platform/runlog.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

namespace arv {

// Deletes all of the operator's provisional invoices inside one write transaction, which is
// committed only after every table has been emptied. Rows, totals and quantity details are found
// through the provisional heads. They must therefore be deleted before the heads: deleting the
// heads first would leave these subqueries empty, and the child rows would stay behind.
void svuotaFattureProvvisorie(Db& db, int idOperatore) {
    WriteTx tx(db);
    for (const QString& t :
         {QStringLiteral("FattureCliRProv"), QStringLiteral("FattureCliTotProv")}) {
        SqlQuery d(db, QStringLiteral("DELETE FROM %1 WHERE KFattCliT IN (SELECT KFattCliT "
                                      "FROM FattureCliTProv WHERE IdOperatore = :op)")
                           .arg(t));
        d.bind(QStringLiteral(":op"), idOperatore).exec();
    }
    SqlQuery d(db, QStringLiteral("DELETE FROM DettQtaDocProv WHERE KTestaDoc IN (SELECT "
                                  "KFattCliT FROM FattureCliTProv WHERE IdOperatore = :op)"));
    d.bind(QStringLiteral(":op"), idOperatore).exec();
    SqlQuery h(db, QStringLiteral("DELETE FROM FattureCliTProv WHERE IdOperatore = :op"));
    h.bind(QStringLiteral(":op"), idOperatore).exec();
    tx.commit();
}

// Reads a written invoice back as input for the totals engine: head values first, then its rows in
// NumOrdine order. A missing head throws UserError. Unlike the in-memory input built for a new
// head, this one also carries transport, packing and other costs from the head.
std::pair<TestaTotali, QList<RigaTotali>> leggiTotaliFattura(const TabelleFatture& tab, int k) {
    const QString teste = tab.teste->tabella();
    const QString righe = tab.righe->tabella();
    SqlQuery& h = tab.preparata(
        QStringLiteral(
            "SELECT IdClienteTp, IdCliente, IdDivisa, Cambio, DataDocumento, IdPagamento, Sconto1, "
            "Sconto2, Sconto3, Sconto4, Sconto5, ScontoPagamento, Acconto, Abbuono, "
            "SpeseTrasporto, "
            "SpeseImballo, SpeseVarie, SpeseIncasso FROM %1 "
            "WHERE KFattCliT = :k")
            .arg(teste));
    h.bind(QStringLiteral(":k"), k).exec();
    if (!h.next())
        throw UserError(QStringLiteral("Fattura non trovata"));
    TestaTotali t;
    t.FlTipoDocumento = 1;
    t.KDoc = k;
    t.IdClienteTp = h.text(QStringLiteral("IdClienteTp"));
    t.IdCliente = h.text(QStringLiteral("IdCliente"));
    t.IdDivisa = h.text(QStringLiteral("IdDivisa"));
    t.Cambio = h.decimal(QStringLiteral("Cambio"));
    t.DataDocumento = h.date(QStringLiteral("DataDocumento"));
    // The reserve date is taken to be the document date, as for new heads.
    t.DataRiserva = t.DataDocumento;
    t.IdPagamento = h.text(QStringLiteral("IdPagamento"));
    for (int i = 0; i < 5; ++i)
        t.Sconti[i] = h.decimal(QStringLiteral("Sconto%1").arg(i + 1));
    t.Sconti[5] = h.decimal(QStringLiteral("ScontoPagamento"));
    t.Acconto = h.decimal(QStringLiteral("Acconto"));
    t.Abbuono = h.decimal(QStringLiteral("Abbuono"));
    t.SpeseTrasporto = h.decimal(QStringLiteral("SpeseTrasporto"));
    t.SpeseImballo = h.decimal(QStringLiteral("SpeseImballo"));
    t.SpeseVarie = h.decimal(QStringLiteral("SpeseVarie"));
    t.SpeseIncasso = h.decimal(QStringLiteral("SpeseIncasso"));
    h.finish();
    SqlQuery& q = tab.preparata(
        QStringLiteral(
            "SELECT TipoRigo, IdProdotto, IdIva, IdConto, IdContoCCR, ImportoNetto, ImportoNN, "
            "DataInizioComp, DataFineComp FROM %1 WHERE KFattCliT = :k ORDER BY NumOrdine")
            .arg(righe));
    q.bind(QStringLiteral(":k"), k).exec();
    QList<RigaTotali> lette;
    while (q.next()) {
        RigaTotali r;
        r.TipoRigo = q.integer(QStringLiteral("TipoRigo"));
        r.IdProdotto = q.text(QStringLiteral("IdProdotto"));
        r.IdIva = q.text(QStringLiteral("IdIva"));
        r.IdConto = q.text(QStringLiteral("IdConto"));
        r.IdContoCCR = q.text(QStringLiteral("IdContoCCR"));
        r.ImportoNetto = q.decimal(QStringLiteral("ImportoNetto"));
        r.ImportoNN = q.decimal(QStringLiteral("ImportoNN"));
        r.DataInizio = q.date(QStringLiteral("DataInizioComp"));
        r.DataFine = q.date(QStringLiteral("DataFineComp"));
        lette.append(r);
    }
    q.finish();
    return {t, lette};
}

// Records flagged eliminaDa are never written. Records flagged eliminaSeZero are dropped when all
// three amounts and all three countervalues are zero.
void registraTotaliFattura(const TabelleFatture& t, int k, const TestaTotali& testa,
                           const RisultatoTotali& r, bool sostituisci) {
    // The host engine's records, in one statement per document (prepared once for each number
    // of records); a document written before this group loses its old records first.
    const QString totali = t.totali;
    if (sostituisci) {
        SqlQuery& d =
            t.preparata(QStringLiteral("DELETE FROM %1 WHERE KFattCliT = :k").arg(totali));
        d.bind(QStringLiteral(":k"), k).exec();
    }
    QList<RecordTotali> scrivere;
    for (const RecordTotali& rec : recordsTotali(testa, r)) {
        if (rec.eliminaDa)
            continue;
        bool zero = true;
        for (int i = 0; i < 3; ++i)
            zero = zero && rec.Importo[i].isZero() && rec.Controvalore[i].isZero();
        if (rec.eliminaSeZero && zero)
            continue;
        scrivere.append(rec);
    }
    // All kept records go into one multi-row INSERT. Each record's placeholders carry its index as
    // a suffix; for example, two records use :k0 through :df0 and :k1 through :df1.
    // FlTipoDocumento is always the literal 1.
    if (!scrivere.isEmpty()) {
        QStringList valori;
        for (qsizetype n = 0; n < scrivere.size(); ++n)
            valori << QStringLiteral(
                          "(:k%1, :t%1, :p%1, 1, :c%1, :ia%1, :ib%1, :ic%1, :ca%1, :cb%1, "
                          ":cc%1, :d%1, :r%1, :di%1, :df%1)")
                          .arg(n);
        SqlQuery& ins = t.preparata(
            QStringLiteral("INSERT INTO %1 (KFattCliT, TipoRecord, Progressivo, FlTipoDocumento, "
                           "Codice, Importo1, Importo2, Importo3, Controvalore1, Controvalore2, "
                           "Controvalore3, Data, NumRata, DataInizio, DataFine) VALUES ")
                .arg(totali) +
            valori.join(QStringLiteral(", ")));
        // Values are bound in the same order and with the same suffixes used to build the
        // statement, so the statement can be executed once after the loop.
        for (qsizetype n = 0; n < scrivere.size(); ++n) {
            const RecordTotali& rec = scrivere[n];
            const QString i = QString::number(n);
            ins.bind(QStringLiteral(":k") + i, k)
                .bind(QStringLiteral(":t") + i, rec.TipoRecord)
                .bind(QStringLiteral(":p") + i, rec.Progressivo)
                .bind(QStringLiteral(":c") + i, rec.Codice)
                .bind(QStringLiteral(":ia") + i, rec.Importo[0])
                .bind(QStringLiteral(":ib") + i, rec.Importo[1])
                .bind(QStringLiteral(":ic") + i, rec.Importo[2])
                .bind(QStringLiteral(":ca") + i, rec.Controvalore[0])
                .bind(QStringLiteral(":cb") + i, rec.Controvalore[1])
                .bind(QStringLiteral(":cc") + i, rec.Controvalore[2])
                .bind(QStringLiteral(":d") + i, rec.Data)
                .bind(QStringLiteral(":r") + i, rec.NumRata)
                .bind(QStringLiteral(":di") + i, rec.DataInizio)
                .bind(QStringLiteral(":df") + i, rec.DataFine);
        }
        ins.exec();
    }
    // The head's totals are updated even when no record was kept.
    SqlQuery& u = t.preparata(QStringLiteral("UPDATE %1 SET TotImponibile = :i, TotIva = :v, "
                                             "TotDocumento = :d WHERE KFattCliT = :k")
                                  .arg(t.teste->tabella()));
    u.bind(QStringLiteral(":i"), r.TotaleImponibile)
        .bind(QStringLiteral(":v"), r.TotaleIva)
        .bind(QStringLiteral(":d"), r.TotaleDocumento)
        .bind(QStringLiteral(":k"), k)
        .exec();
}

// Links a definitive invoice to its letter of intent, with the amount invoiced under it. Nothing
// is done for provisional runs, when letters are disabled, when the head is missing, or when the
// head has no letter.
void registraLetteraFattura(const TabelleFatture& t, int k, const RisultatoTotali& r) {
    if (t.provvisoria || !t.lettere)
        return;
    SqlQuery& h = t.preparata(QStringLiteral("SELECT KLettera, IdEsenzione FROM FattureCliTeste "
                                             "WHERE KFattCliT = :k"));
    h.bind(QStringLiteral(":k"), k).exec();
    if (!h.next())
        return;
    const int lettera = h.integer(QStringLiteral("KLettera"));
    const QString esenzione = h.text(QStringLiteral("IdEsenzione"));
    h.finish();
    if (lettera == 0)
        return;
    // The amount invoiced under the declaration: the taxable of its exemption.
    Decimal importo;
    // For example, VAT totals of 100 and 50 under the head's exemption code give 150. Totals under
    // other codes are not counted.
    for (const IvaTotali& e : r.Iva)
        if (e.IdIva == esenzione)
            importo += e.Imponibile;
    // Any previous link for this letter and document is deleted before the insert. Running the
    // totals again therefore replaces the amount rather than adding a second row.
    SqlQuery& d =
        t.preparata(QStringLiteral("DELETE FROM LettereIntentoDoc WHERE KLettera = :l AND "
                                   "FlTipoDocumento = 1 AND KTestaDoc = :k"));
    d.bind(QStringLiteral(":l"), lettera).bind(QStringLiteral(":k"), k).exec();
    SqlQuery& i = t.preparata(QStringLiteral("INSERT INTO LettereIntentoDoc (KLettera, "
                                             "FlTipoDocumento, KTestaDoc, Importo) VALUES (:l, 1, "
                                             ":k, :i)"));
    i.bind(QStringLiteral(":l"), lettera)
        .bind(QStringLiteral(":k"), k)
        .bind(QStringLiteral(":i"), importo)
        .exec();
}

// Copies a definitive invoice, head and rows, into the record layouts of the run's head and row
// tables. The head's key is cleared so that insertion gives a new one, and the head is tagged with
// the operator. Every row is re-pointed to the new head. All rows are read before any is inserted.
// Any Error is rethrown as UserError with a prefix.
int copiaFatturaProvvisoria(Db& db, const TabelleFatture& t, int kFattCliT, int idOperatore) {
    try {
        SqlQuery h(db, QStringLiteral("SELECT * FROM FattureCliTeste WHERE KFattCliT = :k"));
        h.bind(QStringLiteral(":k"), kFattCliT).exec();
        if (!h.next())
            throw UserError(QStringLiteral("Fattura non trovata!"));
        RecordDocumento testa(*t.teste);
        testa.leggi(h);
        testa.set(QStringLiteral("KFattCliT"), 0);
        testa.set(QStringLiteral("IdOperatore"), idOperatore);
        const int nuova = t.insTeste->inserisci(testa);
        SqlQuery r(db, QStringLiteral("SELECT * FROM FattureCliRighe WHERE KFattCliT = :k "
                                      "ORDER BY NumOrdine"));
        r.bind(QStringLiteral(":k"), kFattCliT).exec();
        QList<RecordDocumento> righe;
        while (r.next()) {
            RecordDocumento riga(*t.righe);
            riga.leggi(r);
            riga.set(QStringLiteral("KFattCliR"), 0);
            riga.set(QStringLiteral("KFattCliT"), nuova);
            righe.append(riga);
        }
        for (const RecordDocumento& riga : righe)
            t.insRighe->inserisci(riga);
        return nuova;
    } catch (const Error& e) {
        throw UserError(QStringLiteral("Errore in copia fattura in locale: ") + e.text());
    }
}

// Returns the highest row order number of an invoice. A zero key returns 0 without a query, and so
// does an invoice with no row read.
int maxNumOrdineFattura(const TabelleFatture& t, int kFattCliT) {
    if (kFattCliT == 0)
        return 0;
    SqlQuery& q = t.preparata(QStringLiteral("SELECT MAX( NumOrdine ) AS m FROM %1 WHERE "
                                             "KFattCliT = :k")
                                  .arg(t.righe->tabella()));
    q.bind(QStringLiteral(":k"), kFattCliT).exec();
    const int m = q.next() ? q.integer(QStringLiteral("m")) : 0;
    q.finish();
    return m;
}

// Copies one group's log lines into the run's log. Warnings and errors are always copied. Results
// are copied only when the group was confirmed. The warning flag is tested first, so a line
// flagged as a warning is copied as a warning whatever its kind.
void riportaGruppo(const RunLog& gruppo, RunLog& corsa, bool confermato) {
    for (const RunLog::Line& l : gruppo.lines()) {
        if (l.warning)
            corsa.warning(l.text, l.style);
        else if (l.kind == RunLog::Kind::Error)
            corsa.error(l.text, l.style);
        else if (confermato)
            corsa.result(l.text, l.style);
    }
}

} // namespace arv
