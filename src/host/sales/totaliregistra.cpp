/*
 * Maps each document kind to its tables, reads a document's head and rows from them, turns a
 * computed result into the ordered list of totals records and into a window summary, and writes
 * those records back. registra loads every stored record of the document keyed by type and
 * progressive, then walks the list from recordsTotali in order: removal markers delete ranges,
 * zero-marked records are deleted, unchanged records are skipped and the rest are updated or
 * inserted. TOTDOCS_Calcola chains leggi, calcola and registra, wraps the write in a savepoint
 * when a transaction is already open, and turns any Error into a warning message.
 */
#include "totalidocumento.h"

#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <optional>

namespace arv {

// The table set is built once, on the first call, and then searched linearly. The returned pointer
// points into a static list that is never changed, so it stays valid. Kinds other than 0, 1, 2 and
// 4 give nullptr.
const TabelleTotali* tabelleTotali(int kind) {
    static const QList<TabelleTotali> all = [] {
        QList<TabelleTotali> out;
        TabelleTotali i;
        i.FlTipoDocumento = 0;
        i.testa = QStringLiteral("PAST_InterventiT");
        i.chiave = QStringLiteral("KInterventiT");
        i.righe = QStringLiteral("PAST_InterventiR");
        i.condizioneRighe = QStringLiteral("FlNonFatturare = 0");
        i.totali = QStringLiteral("PAST_InterventiTot");
        // On intervention rows IdConto names the customer: the revenue account is its own.
        i.contoRicavo = QStringLiteral("IdContoRicavo");
        i.clienteTp = QStringLiteral("IdContoTp");
        i.cliente = QStringLiteral("IdConto");
        i.dataRiserva = QStringLiteral("Data");
        i.tipoDocumentoRighe = 0;
        out << i;
        // The host kinds share one column layout and differ only in table prefix, counter and row
        // document kind. For example, kind 2 gives BolleCliTeste, BolleCliRighe and BolleCliTot,
        // keyed by KBolleCliT, with row kind 0. Only these kinds carry competence dates and head
        // expenses.
        const auto host = [](int kind, const QString& base, const QString& chiave, int righe) {
            TabelleTotali h;
            h.FlTipoDocumento = kind;
            h.testa = base + QStringLiteral("Teste");
            h.chiave = chiave;
            h.righe = base + QStringLiteral("Righe");
            h.totali = base + QStringLiteral("Tot");
            h.contoRicavo = QStringLiteral("IdConto");
            h.clienteTp = QStringLiteral("IdClienteTp");
            h.cliente = QStringLiteral("IdCliente");
            h.dataRiserva = QStringLiteral("DataDocumento");
            h.tipoDocumentoRighe = righe;
            h.competenza = true;
            h.speseTestata = true;
            return h;
        };
        out << host(1, QStringLiteral("FattureCli"), QStringLiteral("KFattCliT"), 1);
        out << host(2, QStringLiteral("BolleCli"), QStringLiteral("KBolleCliT"), 0);
        out << host(4, QStringLiteral("OfferteCli"), QStringLiteral("KOfferteCliT"), 4);
        return out;
    }();
    for (const TabelleTotali& t : all) {
        if (t.FlTipoDocumento == kind)
            return &t;
    }
    return nullptr;
}

QList<RecordTotali> recordsTotali(const TestaTotali& t, const RisultatoTotali& r) {
    // Converts an amount to the accounting currency only for a document in a foreign currency: x
    // times Cambio, rounded to DecLire places. For example, 10.00 at rate 1.5 with 2 places gives
    // 15.00. Otherwise the counter-value equals the amount.
    const auto cv = [&](const Decimal& x) {
        return r.MovimentoInDivisa ? KRound(x * r.Cambio, r.DecLire) : x;
    };
    QList<RecordTotali> out;
    // add returns a reference to the appended element so callers can set Codice and dates or
    // override counter-values. Each caller uses that reference before the next append, because
    // appending may move the list's storage.
    const auto add = [&](const QString& tipo, int prog, const Decimal& a, const Decimal& b,
                         const Decimal& c) -> RecordTotali& {
        RecordTotali rec;
        rec.TipoRecord = tipo;
        rec.Progressivo = prog;
        rec.Importo = {a, b, c};
        rec.Controvalore = {cv(a), cv(b), cv(c)};
        out.append(rec);
        return out.last();
    };
    // A removal marker: registra deletes every stored record of the type whose Progressivo is at
    // or above prog. For example, with two instalments now and four stored, SCN 3 and 4 are
    // removed.
    const auto eliminaDa = [&](const QString& tipo, int prog) {
        RecordTotali rec;
        rec.TipoRecord = tipo;
        rec.Progressivo = prog;
        rec.eliminaDa = true;
        out.append(rec);
    };
    add(QStringLiteral("TVD"), 1, Decimal(), r.TotaleOmaggi, r.TotaleCessioni);
    // Importo3 is the difference of the first two amounts, so it is zero when the two goods totals
    // match.
    add(QStringLiteral("TML"), 1, r.TotaleMerce, r.TotaleMerceNoSCT,
        r.TotaleMerce - r.TotaleMerceNoSCT);
    // The six ImpNetto steps are split over two records: the first three go on TMN and the last
    // three on TMF.
    add(QStringLiteral("TMN"), 1, r.ImpNetto[0], r.ImpNetto[1], r.ImpNetto[2]);
    add(QStringLiteral("TMF"), 1, r.ImpNetto[3], r.ImpNetto[4], r.ImpNetto[5]);
    add(QStringLiteral("TPA"), 1, r.TotaleProdotti, r.TotaleNoProdotti, Decimal());
    // The head's expenses on their accounts, absent while zero; art. 15 and stamp expenses
    // are not charged by these documents.
    static const char* const spese[] = {"SPT", "SPI", "SPV"};
    for (int i = 0; i < 3; ++i) {
        // Each expense record carries its fixed account as Codice. When the expense is zero it
        // becomes a deletion of the stored record instead of a write.
        RecordTotali& s = add(QString::fromLatin1(spese[i]), 1, r.Spese[i], {}, {});
        s.Codice = r.ContiSpese[i];
        s.eliminaSeZero = r.Spese[i].isZero();
    }
    // SPE is always marked, so any stored SPE record of the document is deleted and none is ever
    // inserted.
    add(QStringLiteral("SPE"), 1, {}, {}, {}).eliminaSeZero = true;
    // The document total goes in Importo3, rounded to the currency's decimals, and cv converts
    // that rounded figure.
    add(QStringLiteral("TDN"), 1, Decimal(), Decimal(), KRound(r.TotaleDocumento, r.DecDivisa));
    for (int i = 0; i < r.Rate.size(); ++i) {
        // Importo1 is the withholding share (none); Importo2 the instalment, dated its due day.
        RecordTotali& s = add(QStringLiteral("SCN"), i + 1, Decimal(), r.Rate[i].Rata, Decimal());
        s.Controvalore[1] = r.Rate[i].CVRata;
        s.NumRata = i + 1;
        s.Data = r.Rate[i].DataScad;
        s.Codice = r.Rate[i].IdTipoMovimento;
    }
    eliminaDa(QStringLiteral("SCN"), int(r.Rate.size()) + 1);
    RecordTotali& tii = add(QStringLiteral("TII"), 1, r.TotaleImponibile, r.TotaleIva,
                            r.TotaleIvaOmaggi);
    // The three counter-values are replaced by the totals calcola produced, rather than by
    // converting each amount here.
    tii.Controvalore = {r.CVTotaleImponibile, r.CVTotaleIva, r.CVTotaleIvaOmaggi};
    add(QStringLiteral("TIC"), 1, Decimal(), Decimal(), Decimal());
    // TIP is never produced here, so every stored TIP record of the document is removed.
    eliminaDa(QStringLiteral("TIP"), 1);
    // Importo1 is the deposit net of write-offs: Acconto 100 and Abbuono 5 give 95 and 5. The
    // record is deleted only when both totals are zero.
    add(QStringLiteral("TAA"), 1, r.TotaleAcconti - r.TotaleAbbuoni, r.TotaleAbbuoni, Decimal())
        .eliminaSeZero = r.TotaleAcconti.isZero() && r.TotaleAbbuoni.isZero();
    RecordTotali& tdc = add(QStringLiteral("TDC"), 1, r.TotaleDocumento, Decimal(), Decimal());
    tdc.Controvalore[0] = r.CVTotaleDocumento;
    for (int i = 0; i < r.Iva.size(); ++i) {
        const IvaTotali& e = r.Iva[i];
        RecordTotali& rec =
            add(QStringLiteral("IVA"), i + 1, e.Imponibile, e.ImportoIva, e.Omaggio);
        rec.Codice = e.IdIva;
        rec.Controvalore = {e.CVImponibile, e.CVIva, e.CVOmaggi};
    }
    eliminaDa(QStringLiteral("IVA"), int(r.Iva.size()) + 1);
    // Competence dates are written on PNC records only for kinds 1 and 11. The lookup key below
    // always includes the dates, whatever the kind.
    const bool conDate = t.FlTipoDocumento == 1 || t.FlTipoDocumento == 11;
    // Maps account plus ISO start and end dates to the PNC progressive, so each cost-centre entry
    // can point at its revenue record. An invalid date adds an empty string to the key. When a key
    // repeats, the last progressive wins.
    QHash<QString, int> progRicavo;
    for (int i = 0; i < r.Ricavi.size(); ++i) {
        const RicavoTotali& e = r.Ricavi[i];
        RecordTotali& rec = add(QStringLiteral("PNC"), i + 1, e.Importo, Decimal(), Decimal());
        rec.Codice = e.Conto;
        rec.Controvalore[0] = e.CValore;
        if (conDate) {
            rec.DataInizio = e.DataInizio;
            rec.DataFine = e.DataFine;
        }
        progRicavo.insert(e.Conto + e.DataInizio.toString(Qt::ISODate) +
                              e.DataFine.toString(Qt::ISODate),
                          i + 1);
    }
    eliminaDa(QStringLiteral("PNC"), int(r.Ricavi.size()) + 1);
    eliminaDa(QStringLiteral("PRV"), 1);
    int com = 0;
    for (const CommessaTotali& c : r.Commesse) {
        // value() gives 0 for an entry whose account and period have no revenue record, and that
        // entry is skipped. COM progressives therefore count only the matched entries. NumRata
        // holds the PNC progressive: a cost centre of the second revenue line gets NumRata 2.
        const int prog = progRicavo.value(
            c.IdConto + c.DataInizio.toString(Qt::ISODate) + c.DataFine.toString(Qt::ISODate));
        if (prog == 0)
            continue;
        RecordTotali& rec = add(QStringLiteral("COM"), ++com, c.Importo, Decimal(), Decimal());
        rec.Codice = c.IdContoCCR;
        rec.Controvalore[0] = c.CValore;
        rec.NumRata = prog;
    }
    eliminaDa(QStringLiteral("COM"), com + 1);
    return out;
}

// TotMerceNetto3 takes the last step, ImpNetto[5], while ImpNetto[2..4] fill the SC3..SC5 fields.
// TotSconto is the gross goods total minus that last step.
QHash<QString, QVariant> RisultatoTotali::riepilogo() const {
    QHash<QString, QVariant> s;
    const auto put = [&](const QString& k, const Decimal& v) { s.insert(k, QVariant::fromValue(v)); };
    put(QStringLiteral("TotMerceLordo"), TotaleMerce);
    put(QStringLiteral("TotMerceNetto1"), ImpNetto[0]);
    put(QStringLiteral("TotMerceNetto2"), ImpNetto[1]);
    put(QStringLiteral("TotMerceNetto3"), ImpNetto[5]);
    put(QStringLiteral("TotMerceNettoSC3"), ImpNetto[2]);
    put(QStringLiteral("TotMerceNettoSC4"), ImpNetto[3]);
    put(QStringLiteral("TotMerceNettoSC5"), ImpNetto[4]);
    put(QStringLiteral("TotDocumento"), TotaleDocumento);
    put(QStringLiteral("TotImponibile"), TotaleImponibile);
    put(QStringLiteral("CvlDocumento"), CVTotaleDocumento);
    put(QStringLiteral("TotSconto"), TotaleMerce - ImpNetto[5]);
    put(QStringLiteral("TotIva"), TotaleIva);
    put(QStringLiteral("TotProdotti"), TotaleProdotti);
    put(QStringLiteral("TotRicavi"), TotaleNoProdotti);
    put(QStringLiteral("TotRA"), Decimal());
    put(QStringLiteral("NettoDaPagare"), TotaleDocumento);
    put(QStringLiteral("TotRigheRAE"), TotaleProdottiNoSCT + TotaleNoProdottiNoSCT);
    put(QStringLiteral("CVLImponibile"), CVTotaleImponibile);
    put(QStringLiteral("CVLIva"), CVTotaleIva);
    // Spese amounts get counter-values computed here by the same rule recordsTotali uses, because
    // the result holds no converted expenses.
    const auto cv = [&](const Decimal& x) {
        return MovimentoInDivisa ? KRound(x * Cambio, DecLire) : x;
    };
    put(QStringLiteral("SpeseTrasporto"), Spese[0]);
    put(QStringLiteral("CVLSpeseTrasporto"), cv(Spese[0]));
    put(QStringLiteral("SpeseImballo"), Spese[1]);
    put(QStringLiteral("CVLSpeseImballo"), cv(Spese[1]));
    put(QStringLiteral("SpeseVarie"), Spese[2]);
    put(QStringLiteral("CVLSpeseVarie"), cv(Spese[2]));
    put(QStringLiteral("TotSpese"), TotaleSpese);
    for (const char* f : {"SpeseEsenti", "CVLSpeseEsenti"})
        put(QString::fromLatin1(f), Decimal());
    // Exactly ten VAT slots, 01 to 10, are always set. Slots past the list get an empty code and
    // zero amounts, and entries beyond the tenth are not shown. Each slot's Imponibile adds the
    // entry's Omaggio to its taxable amount.
    for (int i = 0; i < 10; ++i) {
        const QString n = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        const bool e = i < Iva.size();
        s.insert(QStringLiteral("IdIva") + n, e ? Iva[i].IdIva : QString());
        put(QStringLiteral("Imponibile") + n, e ? Iva[i].Imponibile + Iva[i].Omaggio : Decimal());
        put(QStringLiteral("Iva") + n, e ? Iva[i].ImportoIva : Decimal());
    }
    return s;
}

// Aliases the kind's head columns to fixed names so one reader serves every kind. Head expenses
// are read only where speseTestata is set and stay zero otherwise. Throws UserError for an unknown
// kind or a missing head. A document without rows gives an empty list.
std::pair<TestaTotali, QList<RigaTotali>> TotaliDocumento::leggi(int kind, int kDoc) {
    const TabelleTotali* tab = tabelleTotali(kind);
    if (!tab)
        throw UserError(QStringLiteral("Documento non valido in funzione calcolo totali"));
    Db& db = m_masters.store().db();
    QString cols = QStringLiteral("%1 AS ClienteTp, %2 AS Cliente, IdDivisa, Cambio, "
                                  "DataDocumento, %3 AS DataRiserva, IdPagamento, Sconto1, "
                                  "Sconto2, Sconto3, Sconto4, Sconto5, ScontoPagamento")
                       .arg(tab->clienteTp, tab->cliente, tab->dataRiserva);
    if (tab->speseTestata)
        cols += QStringLiteral(", Acconto, Abbuono, SpeseTrasporto, SpeseImballo, SpeseVarie, "
                               "SpeseIncasso");
    SqlQuery h(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k").arg(cols, tab->testa, tab->chiave));
    h.bind(QStringLiteral(":k"), kDoc).exec();
    if (!h.next())
        throw UserError(QStringLiteral("Documento non trovato: %1").arg(kDoc));
    TestaTotali t;
    t.FlTipoDocumento = kind;
    t.KDoc = kDoc;
    t.IdClienteTp = h.text(QStringLiteral("ClienteTp"));
    t.IdCliente = h.text(QStringLiteral("Cliente"));
    t.IdDivisa = h.text(QStringLiteral("IdDivisa"));
    t.Cambio = h.decimal(QStringLiteral("Cambio"));
    t.DataDocumento = h.date(QStringLiteral("DataDocumento"));
    t.DataRiserva = h.date(QStringLiteral("DataRiserva"));
    t.IdPagamento = h.text(QStringLiteral("IdPagamento"));
    for (int i = 0; i < 5; ++i)
        t.Sconti[i] = h.decimal(QStringLiteral("Sconto%1").arg(i + 1));
    t.Sconti[5] = h.decimal(QStringLiteral("ScontoPagamento"));
    if (tab->speseTestata) {
        t.Acconto = h.decimal(QStringLiteral("Acconto"));
        t.Abbuono = h.decimal(QStringLiteral("Abbuono"));
        t.SpeseTrasporto = h.decimal(QStringLiteral("SpeseTrasporto"));
        t.SpeseImballo = h.decimal(QStringLiteral("SpeseImballo"));
        t.SpeseVarie = h.decimal(QStringLiteral("SpeseVarie"));
        t.SpeseIncasso = h.decimal(QStringLiteral("SpeseIncasso"));
    }
    QString rcols = QStringLiteral("TipoRigo, IdProdotto, IdIva, %1 AS ContoRicavo, IdContoCCR, "
                                   "ImportoNetto, ImportoNN")
                        .arg(tab->contoRicavo);
    if (tab->competenza)
        rcols += QStringLiteral(", DataInizioComp, DataFineComp");
    // The kind's fixed condition is appended with AND only when it is present: for kind 0 it keeps
    // rows with FlNonFatturare = 0. Rows come back in NumOrdine order.
    SqlQuery q(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k%4 ORDER BY NumOrdine")
                       .arg(rcols, tab->righe, tab->chiave,
                            tab->condizioneRighe.isEmpty()
                                ? QString()
                                : QStringLiteral(" AND ") + tab->condizioneRighe));
    q.bind(QStringLiteral(":k"), kDoc).exec();
    QList<RigaTotali> righe;
    while (q.next()) {
        RigaTotali r;
        r.TipoRigo = q.integer(QStringLiteral("TipoRigo"));
        r.IdProdotto = q.text(QStringLiteral("IdProdotto"));
        r.IdIva = q.text(QStringLiteral("IdIva"));
        r.IdConto = q.text(QStringLiteral("ContoRicavo"));
        r.IdContoCCR = q.text(QStringLiteral("IdContoCCR"));
        r.ImportoNetto = q.decimal(QStringLiteral("ImportoNetto"));
        r.ImportoNN = q.decimal(QStringLiteral("ImportoNN"));
        if (tab->competenza) {
            r.DataInizio = q.date(QStringLiteral("DataInizioComp"));
            r.DataFine = q.date(QStringLiteral("DataFineComp"));
        }
        righe.append(r);
    }
    return {t, righe};
}

namespace {

using Chiave = QPair<QString, int>;

struct Stored {
    RecordTotali r;
};

// An invalid date is bound as NULL. On SQLite the null is typed as a string, on other dialects as
// a date.
void bindDate(SqlQuery& q, Db& db, const QString& ph, const QDate& d) {
    if (d.isValid())
        q.bind(ph, d);
    else
        q.bindNull(ph, db.dialect().isSqlite() ? QMetaType::QString : QMetaType::QDate);
}

// Key fields match by lookup, so only the written fields are compared. FlTipoDocumento is not
// among them, so a record that differs only there is left as stored.
bool uguali(const RecordTotali& a, const RecordTotali& b) {
    return a.Codice == b.Codice && a.Importo == b.Importo && a.Controvalore == b.Controvalore &&
           a.Data == b.Data && a.NumRata == b.NumRata && a.DataInizio == b.DataInizio &&
           a.DataFine == b.DataFine;
}

} // namespace

int TotaliDocumento::registra(int kind, int kDoc, const RisultatoTotali& r) {
    const TabelleTotali* tab = tabelleTotali(kind);
    if (!tab)
        throw UserError(QStringLiteral("Documento non valido in funzione calcolo totali"));
    Db& db = m_masters.store().db();
    std::optional<WriteTx> tx;
    // A write transaction is opened only when none is open, and only that one is committed at the
    // end. Otherwise the writes join the caller's transaction.
    if (!db.inTransaction())
        tx.emplace(db);
    // Every stored record of the document at once: the comparison needs no further reads.
    QHash<Chiave, RecordTotali> stored;
    {
        SqlQuery q(db, QStringLiteral("SELECT TipoRecord, Progressivo, Codice, Importo1, Importo2, "
                                      "Importo3, Controvalore1, Controvalore2, Controvalore3, "
                                      "Data, NumRata, DataInizio, DataFine FROM %1 WHERE %2 = :k")
                           .arg(tab->totali, tab->chiave));
        q.bind(QStringLiteral(":k"), kDoc).exec();
        while (q.next()) {
            RecordTotali s;
            // The type is trimmed so that a space-padded stored value matches the computed key.
            s.TipoRecord = q.text(QStringLiteral("TipoRecord")).trimmed();
            s.Progressivo = q.integer(QStringLiteral("Progressivo"));
            s.Codice = q.text(QStringLiteral("Codice"));
            for (int i = 0; i < 3; ++i) {
                s.Importo[i] = q.decimal(QStringLiteral("Importo%1").arg(i + 1));
                s.Controvalore[i] = q.decimal(QStringLiteral("Controvalore%1").arg(i + 1));
            }
            s.Data = q.date(QStringLiteral("Data"));
            s.NumRata = q.integer(QStringLiteral("NumRata"));
            s.DataInizio = q.date(QStringLiteral("DataInizio"));
            s.DataFine = q.date(QStringLiteral("DataFine"));
            stored.insert({s.TipoRecord, s.Progressivo}, s);
        }
    }
    int scritture = 0;
    const auto cancella = [&](const QString& tipo, int prog, bool da) {
        SqlQuery d(db, QStringLiteral("DELETE FROM %1 WHERE %2 = :k AND TipoRecord = :t AND "
                                      "Progressivo %3 :p")
                           .arg(tab->totali, tab->chiave, da ? QStringLiteral(">=") : QStringLiteral("=")));
        d.bind(QStringLiteral(":k"), kDoc)
            .bind(QStringLiteral(":t"), tipo)
            .bind(QStringLiteral(":p"), prog)
            .exec();
        ++scritture;
    };
    for (const RecordTotali& rec : r.Records) {
        if (rec.eliminaDa) {
            // The range delete runs only when a stored record lies in the range, so an unchanged
            // document issues no statement and returns 0.
            bool any = false;
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                any = any || (it.key().first == rec.TipoRecord && it.key().second >= rec.Progressivo);
            if (any)
                cancella(rec.TipoRecord, rec.Progressivo, true);
            continue;
        }
        const auto it = stored.constFind({rec.TipoRecord, rec.Progressivo});
        // A zero-marked record is deleted if it is stored and is never inserted.
        if (rec.eliminaSeZero) {
            if (it != stored.cend())
                cancella(rec.TipoRecord, rec.Progressivo, false);
            continue;
        }
        // An identical stored record costs no statement. Otherwise the presence of the key decides
        // between UPDATE and INSERT.
        if (it != stored.cend() && uguali(*it, rec))
            continue;
        const QString sql =
            it != stored.cend()
                ? QStringLiteral("UPDATE %1 SET FlTipoDocumento = :f, Codice = :c, Importo1 = :i1, "
                                 "Importo2 = :i2, Importo3 = :i3, Controvalore1 = :c1, "
                                 "Controvalore2 = :c2, Controvalore3 = :c3, Data = :d, "
                                 "NumRata = :n, DataInizio = :di, DataFine = :df "
                                 "WHERE %2 = :k AND TipoRecord = :t AND Progressivo = :p")
                : QStringLiteral("INSERT INTO %1 (%2, TipoRecord, Progressivo, FlTipoDocumento, "
                                 "Codice, Importo1, Importo2, Importo3, Controvalore1, "
                                 "Controvalore2, Controvalore3, Data, NumRata, DataInizio, "
                                 "DataFine) VALUES (:k, :t, :p, :f, :c, :i1, :i2, :i3, :c1, :c2, "
                                 ":c3, :d, :n, :di, :df)");
        SqlQuery w(db, sql.arg(tab->totali, tab->chiave));
        w.bind(QStringLiteral(":k"), kDoc)
            .bind(QStringLiteral(":t"), rec.TipoRecord)
            .bind(QStringLiteral(":p"), rec.Progressivo)
            .bind(QStringLiteral(":f"), kind)
            .bind(QStringLiteral(":c"), rec.Codice)
            .bind(QStringLiteral(":n"), rec.NumRata);
        for (int i = 0; i < 3; ++i) {
            w.bind(QStringLiteral(":i%1").arg(i + 1), rec.Importo[i]);
            w.bind(QStringLiteral(":c%1").arg(i + 1), rec.Controvalore[i]);
        }
        bindDate(w, db, QStringLiteral(":d"), rec.Data);
        bindDate(w, db, QStringLiteral(":di"), rec.DataInizio);
        bindDate(w, db, QStringLiteral(":df"), rec.DataFine);
        w.exec();
        ++scritture;
    }
    // The WHERE clause skips the update when the head already holds the three totals. The
    // statement counts only when it affected rows.
    if (tab->speseTestata) {
        SqlQuery u(db, QStringLiteral("UPDATE %1 SET TotImponibile = :i, TotIva = :v, "
                                      "TotDocumento = :t WHERE %2 = :k AND NOT (TotImponibile = :i "
                                      "AND TotIva = :v AND TotDocumento = :t)")
                           .arg(tab->testa, tab->chiave));
        u.bind(QStringLiteral(":i"), r.TotaleImponibile)
            .bind(QStringLiteral(":v"), r.TotaleIva)
            .bind(QStringLiteral(":t"), r.TotaleDocumento)
            .bind(QStringLiteral(":k"), kDoc)
            .exec();
        scritture += u.rowsAffected() > 0 ? 1 : 0;
    }
    if (tx)
        tx->commit();
    m_scritture = scritture;
    return scritture;
}

bool TotaliDocumento::TOTDOCS_Calcola(int kind, int kDoc, int tipoOperazione) {
    m_scritture = 0;
    // A delete writes nothing and reports success, leaving scritture at 0.
    if (tipoOperazione == 2)
        return true;
    Db& db = m_masters.store().db();
    try {
        const auto [testa, righe] = leggi(kind, kDoc);
        const RisultatoTotali r = calcola(testa, righe);
        // Without an open transaction, registra opens and commits its own.
        if (!db.inTransaction()) {
            registra(kind, kDoc, r);
            return true;
        }
        // A failed write leaves nothing half-written in the caller's transaction.
        Savepoint sp(db);
        registra(kind, kDoc, r);
        sp.release();
        return true;
    } catch (const Error& e) {
        KMessage(e.text(), MsgType::Warning);
        return false;
    }
}

} // namespace arv
