// Intervention invoicing: the rows of an invoice (merged for grouping 3 and 4), their values
// and the totals.

#include "fatturazioneinterventistato.h"
#include "host/masters/masters.h"
#include "host/numeric.h"
#include "platform/error.h"
#include "platform/runlog.h"

#include <tuple>

namespace arv {

namespace {

/// Address lines of a destination: name, extra data and address lines, then postcode, town
/// and province on one line.
QStringList indirizzo(const MasterRecord& r) {
    // Skips each field that is empty or blank after trimming. The postcode, town and province line
    // is added only if at least one of them has text, so a destination with only a name gives a
    // one-line list.
    QStringList out;
    for (const char* c : {"RagioneSociale", "DatiAggiuntivi", "Indirizzo", "Indirizzo2"}) {
        const QString v = r.text(QString::fromLatin1(c)).trimmed();
        if (!v.isEmpty())
            out << v;
    }
    QStringList luogo;
    for (const char* c : {"IdCap", "Localita", "IdProvincia"}) {
        const QString v = r.text(QString::fromLatin1(c)).trimmed();
        if (!v.isEmpty())
            luogo << v;
    }
    if (!luogo.isEmpty())
        out << luogo.join(QLatin1Char(' '));
    return out;
}

// Copies only the row fields that the totals calculation reads. scriviRiga uses it when a row is
// inserted and unisciRiga uses it after a merge, so the in-memory list in g.righeTot matches what
// the table holds.
RigaTotali rigaTotali(const RecordDocumento& riga) {
    RigaTotali t;
    t.TipoRigo = riga.integer(QStringLiteral("TipoRigo"));
    t.IdProdotto = riga.text(QStringLiteral("IdProdotto"));
    t.IdIva = riga.text(QStringLiteral("IdIva"));
    t.IdConto = riga.text(QStringLiteral("IdConto"));
    t.IdContoCCR = riga.text(QStringLiteral("IdContoCCR"));
    t.ImportoNetto = riga.decimal(QStringLiteral("ImportoNetto"));
    t.ImportoNN = riga.decimal(QStringLiteral("ImportoNN"));
    t.DataInizio = riga.date(QStringLiteral("DataInizioComp"));
    t.DataFine = riga.date(QStringLiteral("DataFineComp"));
    return t;
}

/// x := x + segno x x x percent / 100, for each of the first `n` percentages.
Decimal applicaSconti(Decimal v, const std::array<Decimal, 5>& sconti, int n, int segno) {
    // The discounts cascade and are not summed. Only the first n are used, capped at the array's
    // 5, and zeros are skipped. Example: v = 100, discounts {10, 5}, n = 2, segno = -1 gives 100 -
    // 10 = 90, then 90 - 4.5 = 85.5, not the 85 that a flat 15% would give.
    for (int i = 0; i < n && i < 5; ++i)
        if (!sconti[i].isZero())
            v = v + (Decimal(segno) * v * sconti[i]).divide(Decimal(100));
    return v;
}

} // namespace

Decimal InternalCalcoloValori(const TKRigoDoc& r, int kind) {
    // Any Error raised by the arithmetic or by the controValore callback is swallowed, and the
    // amount falls through to the zero returned at the end.
    try {
        const int d = r.decValore;
        const auto cv = [&](const Decimal& v) { return r.controValore ? r.controValore(v) : v; };
        // The running value v is never rounded between stages. Only the value returned for the
        // requested kind is rounded to d decimals. The counter-value kinds pass that rounded
        // amount to the callback.
        Decimal v = r.Quantita * r.Prezzo;
        if (kind == 1)
            return KRound(v, d);
        if (kind == 4)
            return cv(KRound(v, d));
        // The row discounts work on the unrounded gross. Netto and its counter-value (kinds 2 and
        // 5) stop here.
        v = applicaSconti(v, r.ScontiRiga, r.scontiRiga, r.segno);
        if (kind == 2)
            return KRound(v, d);
        if (kind == 5)
            return cv(KRound(v, d));
        v = applicaSconti(v, r.ScontiTesta, r.scontiTesta, r.segno);
        // The payment discount is passed as a one-element array with n = 1, so it is applied once
        // after the head discounts and with the same sign.
        v = applicaSconti(v, {r.ScontoPagamento}, 1, r.segno);
        if (kind == 3)
            return KRound(v, d);
        if (kind == 6)
            return cv(KRound(v, d));
    } catch (const Error&) {
    }
    // This is reached for any kind outside 1..6 and after a caught Error.
    return Decimal();
}

// Builds, but does not write, a description row for the group's current head. It copies the head's
// date, customer and destination. The agents are copied only when the host does not manage them
// per row. The caller must pass the result to scriviRiga.
RecordDocumento TFVeskDMFatturazioneInterventi::rigaDescrittiva(Gruppo& g,
                                                                const QString& descrizione,
                                                                const QString& note) {
    const RecordDocumento& h = *g.testa;
    RecordDocumento r(*m_s->colRighe);
    r.set(QStringLiteral("KFattCliT"), h.integer(QStringLiteral("KFattCliT")));
    r.set(QStringLiteral("TipoRigo"), m_s->tipoRigoDescr);
    r.set(QStringLiteral("Descrizione"), descrizione);
    r.set(QStringLiteral("Note02"), note);
    for (const char* c : {"DataDocumento", "IdClienteTp", "IdCliente", "IdDestinazione"})
        r.set(QString::fromLatin1(c), h.value(QString::fromLatin1(c)));
    if (!m_s->agentiRiga) {
        r.set(QStringLiteral("IdAgente1"), h.value(QStringLiteral("IdAgente1")));
        r.set(QStringLiteral("IdAgente2"), h.value(QStringLiteral("IdAgente2")));
    }
    // Each new row moves the group's counter forward by 1024, so rows keep the order in which they
    // are built. GeneraRighe must have set the counter from the invoice's highest NumOrdine before
    // this is called.
    g.conta += 1024;
    r.set(QStringLiteral("NumOrdine"), g.conta);
    return r;
}

int TFVeskDMFatturazioneInterventi::scriviRiga(Gruppo& g, RecordDocumento& riga) {
    // The key returned by the insert is written back into the record, because
    // GenerazioneDettaglioRiga and merges need it. The row's position in the list is kept in
    // posizioneRiga so that unisciRiga can replace that entry later. An invoice with no righeTot
    // entry is not tracked here, and its totals are read back from the tables later.
    const int k = m_s->insRighe->inserisci(riga);
    riga.set(QStringLiteral("KFattCliR"), k);
    const auto it = g.righeTot.find(riga.integer(QStringLiteral("KFattCliT")));
    if (it != g.righeTot.end()) {
        g.posizioneRiga.insert(k, int(it->size()));
        it->append(rigaTotali(riga));
    }
    return k;
}

// Collects the pricing input from the row and its head. When the currency's decimals cannot be
// read, 6 is used. For the accounting currency the counter-value only rounds to decConto. For
// other currencies it is converted with the head's date and exchange rate. The lambda captures
// locals by reference, so k is used only inside this call.
void TFVeskDMFatturazioneInterventi::scriviValori(Gruppo& g, RecordDocumento& r) {
    Stato& s = *m_s;
    const RecordDocumento& h = *g.testa;
    TKRigoDoc k;
    k.Quantita = r.decimal(QStringLiteral("Quantita"));
    k.Prezzo = r.decimal(QStringLiteral("Prezzo"));
    for (int i = 0; i < 5; ++i) {
        k.ScontiRiga[i] = r.decimal(QStringLiteral("Sconto%1").arg(i + 1));
        k.ScontiTesta[i] = h.decimal(QStringLiteral("Sconto%1").arg(i + 1));
    }
    k.ScontoPagamento = h.decimal(QStringLiteral("ScontoPagamento"));
    k.scontiRiga = s.scontiRiga;
    k.scontiTesta = s.scontiTesta;
    k.segno = s.segno;
    const QString divisa = h.text(QStringLiteral("IdDivisa"));
    const auto letti = m_masters.currencies().LeggiDecimaliDivisa(divisa);
    k.decValore = letti ? letti->DecValore : 6;
    const QDate data = h.date(QStringLiteral("DataDocumento"));
    const Decimal cambio = h.decimal(QStringLiteral("Cambio"));
    CurrencyService& cur = m_masters.currencies();
    const bool conto = cur.MonetaConto(divisa);
    const int decConto = s.decConto;
    k.controValore = [&](const Decimal& v) {
        return conto ? KRound(v, decConto) : cur.CalcValoreEURO(divisa, decConto, data, cambio, v);
    };
    const char* colonne[] = {"ImportoLordo",  "ImportoNetto",  "ImportoNN",
                             "ControValoreL", "ControValoreN", "ControValoreNN"};
    // Kind n fills column n-1, so the order of colonne must follow the kinds of
    // InternalCalcoloValori. Each kind recomputes from quantity times price.
    for (int kind = 1; kind <= 6; ++kind)
        r.set(QString::fromLatin1(colonne[kind - 1]),
              QVariant::fromValue(InternalCalcoloValori(k, kind)));
}

// Finds an already written row of the same invoice with the same product, type, description, unit,
// serial, internal code, exact price, VAT code and revenue account. Only the row discounts the
// host manages are compared. When several rows match, ORDER BY returns the lowest key, and the
// result is 0 when none matches. The candidate still has no amounts, so amounts are not compared.
int TFVeskDMFatturazioneInterventi::cercaUguale(Gruppo& g, const RecordDocumento& r) {
    Stato& s = *m_s;
    // Equal also in VAT code and revenue account: one row must not mix two of them.
    QString sql = QStringLiteral("SELECT KFattCliR FROM %1 WHERE KFattCliT = :k AND IdProdotto = "
                                 ":p AND TipoRigo = :t AND Descrizione = :d AND IdUM = :u AND "
                                 "UT_MatricolaProduttore = :m AND UT_CodInterno = :c AND Prezzo = "
                                 ":pr AND IdIva = :iva AND IdContoTp = :ctp AND IdConto = :cto")
                      .arg(s.colRighe->tabella());
    for (int i = 1; i <= s.scontiRiga && i <= 5; ++i)
        sql += QStringLiteral(" AND Sconto%1 = :sc%1").arg(i);
    sql += QStringLiteral(" ORDER BY KFattCliR");
    SqlQuery& q = preparata(sql);
    q.bind(QStringLiteral(":k"), r.integer(QStringLiteral("KFattCliT")))
        .bind(QStringLiteral(":p"), r.text(QStringLiteral("IdProdotto")))
        .bind(QStringLiteral(":t"), r.integer(QStringLiteral("TipoRigo")))
        .bind(QStringLiteral(":d"), r.text(QStringLiteral("Descrizione")))
        .bind(QStringLiteral(":u"), r.text(QStringLiteral("IdUM")))
        .bind(QStringLiteral(":m"), r.text(QStringLiteral("UT_MatricolaProduttore")))
        .bind(QStringLiteral(":c"), r.text(QStringLiteral("UT_CodInterno")))
        .bind(QStringLiteral(":pr"), QVariant::fromValue(r.decimal(QStringLiteral("Prezzo"))))
        .bind(QStringLiteral(":iva"), r.text(QStringLiteral("IdIva")))
        .bind(QStringLiteral(":ctp"), r.text(QStringLiteral("IdContoTp")))
        .bind(QStringLiteral(":cto"), r.text(QStringLiteral("IdConto")));
    for (int i = 1; i <= s.scontiRiga && i <= 5; ++i)
        q.bind(QStringLiteral(":sc%1").arg(i),
               QVariant::fromValue(r.decimal(QStringLiteral("Sconto%1").arg(i))));
    q.exec();
    const int k = q.next() ? q.integer(QStringLiteral("KFattCliR")) : 0;
    q.finish();
    // The group is not used by the lookup itself.
    Q_UNUSED(g);
    return k;
}

// Reads the merged row back in full and adds the new quantity to it. It updates the quantity
// detail, recomputes all six amounts through scriviValori with the current head's discounts, and
// writes them back. Throws UserError when the key does not exist.
void TFVeskDMFatturazioneInterventi::unisciRiga(Gruppo& g, int kRigo, const Decimal& quantita) {
    Stato& s = *m_s;
    SqlQuery& q = preparata(
        QStringLiteral("SELECT * FROM %1 WHERE KFattCliR = :k").arg(s.colRighe->tabella()));
    q.bind(QStringLiteral(":k"), kRigo).exec();
    if (!q.next())
        throw UserError(QStringLiteral("Rigo fattura non trovato!"));
    RecordDocumento r(*s.colRighe);
    r.leggi(q);
    q.finish();
    // Example: a written row with quantity 2 and a new intervention row with quantity 3 give 5.
    // The amounts then come from 5 x Prezzo, not from adding the old amounts.
    const Decimal totale = r.decimal(QStringLiteral("Quantita")) + quantita;
    r.set(QStringLiteral("Quantita"), QVariant::fromValue(totale));
    // The quantity detail follows the summed quantity before the amounts are computed again.
    SqlQuery& d = preparata(QStringLiteral("UPDATE %1 SET Quantita = :q WHERE FlTipoDocumento = 1 "
                                           "AND KTestaDoc = :t AND KRigoDoc = :r")
                                .arg(s.tabDettagli));
    d.bind(QStringLiteral(":q"), QVariant::fromValue(totale))
        .bind(QStringLiteral(":t"), r.integer(QStringLiteral("KFattCliT")))
        .bind(QStringLiteral(":r"), kRigo)
        .exec();
    // The head in g.testa is this row's head, because cercaUguale matched on the same KFattCliT.
    scriviValori(g, r);
    SqlQuery& u = preparata(
        QStringLiteral("UPDATE %1 SET Quantita = :q, ImportoLordo = :a, ImportoNetto = :b, "
                       "ImportoNN = :c, ControValoreL = :d, ControValoreN = :e, ControValoreNN = "
                       ":f WHERE KFattCliR = :k")
            .arg(s.colRighe->tabella()));
    u.bind(QStringLiteral(":q"), QVariant::fromValue(totale));
    const char* col[] = {"ImportoLordo",  "ImportoNetto",  "ImportoNN",
                         "ControValoreL", "ControValoreN", "ControValoreNN"};
    const char* seg[] = {":a", ":b", ":c", ":d", ":e", ":f"};
    for (int i = 0; i < 6; ++i)
        u.bind(QString::fromLatin1(seg[i]),
               QVariant::fromValue(r.decimal(QString::fromLatin1(col[i]))));
    u.bind(QStringLiteral(":k"), kRigo).exec();
    const auto it = g.righeTot.find(r.integer(QStringLiteral("KFattCliT")));
    // The in-memory totals entry is replaced only for a row registered by scriviRiga. Otherwise
    // the totals step reads the row from the table.
    if (it != g.righeTot.end() && g.posizioneRiga.contains(kRigo))
        (*it)[g.posizioneRiga.value(kRigo)] = rigaTotali(r);
}

// Writes one intervention's rows into the current head in this order. It first records the invoice
// and starts the numbering, then adds the separator, destination and reference rows and the hook's
// rows. Next come the billable rows, merged when unisci is set, and last the reference in RifBolle
// for grouping 3 and 4. Any Error is logged and turned into false, and rows already inserted are
// not removed here.
bool TFVeskDMFatturazioneInterventi::GeneraRighe(bool unisci, Gruppo& g, RunLog& log) {
    Stato& s = *m_s;
    try {
        const InterventiT& t = g.intervento;
        RecordDocumento& h = *g.testa;
        const int kFatt = h.integer(QStringLiteral("KFattCliT"));
        if (!g.listaFatture.contains(kFatt))
            g.listaFatture.append(kFatt);
        // A negative counter means this group has not written to the invoice yet. Numbering goes
        // on from the invoice's highest NumOrdine, so new rows follow any rows already there.
        // Decimals are cached per currency for the run. An unknown currency gives {0, 0}, unlike
        // the 6 used in scriviValori.
        if (g.conta < 0) {
            g.conta = maxNumOrdineFattura(s.tabelle, kFatt);
            const QString divisa = h.text(QStringLiteral("IdDivisa"));
            auto dec = s.decimali.find(divisa);
            if (dec == s.decimali.end())
                dec = s.decimali.insert(divisa,
                                        m_masters.currencies().LeggiDecimaliDivisa(divisa).value_or(
                                            DecimaliDivisa{0, 0}));
            g.decPrezzo = dec->DecPrezzo;
            g.decValore = dec->DecValore;
        }
        // Grouping 0 to 2 gives each intervention its own reference rows. The merging groupings 3
        // and 4 put the reference in RifBolle instead.
        const bool riferimenti = g.tipoRaggrupp <= 2;
        // Separator setting 1 writes an empty description row before each intervention's block.
        if (riferimenti && s.separatore == 1) {
            RecordDocumento r = rigaDescrittiva(g, QString(), QString());
            scriviRiga(g, r);
        }
        // Destination block: grouped by customer only, an intervention at a site on an
        // invoice without one.
        if (g.tipoRaggrupp == 1 && t.IdDestinazione != 0 &&
            h.integer(QStringLiteral("IdDestinazione")) == 0) {
            // Example key "57#C001#3" stands for invoice 57, customer C001 and destination 3.
            // s.rifCliDest lasts for the whole run, so each destination block is written at most
            // once per invoice. It is written only for customers with FlRifDestFattura set to 1.
            const QString chiave =
                QStringLiteral("%1#%2#%3").arg(kFatt).arg(t.IdConto).arg(t.IdDestinazione);
            if (!s.rifCliDest.contains(chiave) &&
                g.cliente->integer(QStringLiteral("FlRifDestFattura")) == 1) {
                const QString kd = t.IdConto + QLatin1Char('#') + QString::number(t.IdDestinazione);
                auto d = s.destinazioni.find(kd);
                // Lookups are cached even when the result is empty, so a missing destination is
                // searched only once and writes no block.
                if (d == s.destinazioni.end())
                    d = s.destinazioni.insert(
                        kd, m_masters.store().find(QStringLiteral("Destinazioni"),
                                                   {t.IdContoTp, t.IdConto, t.IdDestinazione}));
                if (*d) {
                    RecordDocumento r = rigaDescrittiva(g, QStringLiteral("Destinazione merce:"),
                                                        indirizzo(**d).join(QLatin1Char('\n')));
                    scriviRiga(g, r);
                    s.rifCliDest.insert(chiave);
                }
            }
        }
        if (riferimenti) {
            if (s.cfg.FlEstremiIntervento == 1) {
                RecordDocumento r = rigaDescrittiva(g, g.rifIntervento, QString());
                scriviRiga(g, r);
            }
            if (s.cfg.FlEstremiChiamata == 1 && !g.rifChiamata.isEmpty()) {
                RecordDocumento r = rigaDescrittiva(g, g.rifChiamata, QString());
                scriviRiga(g, r);
            }
            // The hook gets the counter by reference, so any rows it writes continue the
            // numbering. When it returns false, the intervention fails through the catch below.
            if (!Righe_GeneraDescrizioniAggiuntive(g.conta, t))
                throw UserError(QStringLiteral("Errore in generazione descrizioni aggiuntive"));
        }
        const bool definitiva = !s.provvisoria;
        const QString esenzione = h.text(QStringLiteral("IdEsenzione")).trimmed();
        // Row types are cached per run, empty results included. A row whose type is unknown or not
        // marked EsportaFat is skipped.
        for (const InterventiR& ir : g.righe) {
            auto tipo = s.tipiRigo.find(ir.TipoRigo);
            if (tipo == s.tipiRigo.end())
                tipo = s.tipiRigo.insert(ir.TipoRigo,
                                         m_masters.rowTypes().TRGetTipoRigo(ir.TipoRigo, 0));
            if (!*tipo || !(*tipo)->EsportaFat)
                continue;
            const std::optional<MasterRecord> art = articolo(ir.IdProdotto);
            // This only warns and the row is still written. Example: with 2 price decimals, a
            // price of 0.004 rounds to zero and warns, unless the row class is 2 or the article
            // has FlPrezzoZero = 1.
            if ((*tipo)->FlClasseRigo != 2 && KRound(ir.Prezzo, g.decPrezzo).isZero() &&
                !(art && art->integer(QStringLiteral("FlPrezzoZero")) == 1))
                log.warning(QStringLiteral("Intervento %1: il prezzo dell'articolo %2 è zero")
                                .arg(g.rifIntervento, ir.IdProdotto),
                            RunLog::Style::Underline);
            // The row as it would be written; a merged row takes its quantity instead.
            RecordDocumento r(*s.colRighe);
            // copiaRighe holds one invoice column index per InterventiR field, in fields() order,
            // with -1 meaning the field is not copied. The counter n must advance for every field
            // to stay aligned.
            int n = 0;
            for (const RecordField<InterventiR>& f : InterventiR::fields())
                if (const int i = s.copiaRighe[n++]; i >= 0)
                    r.setIndice(i, f.get(ir));
            // Key 0 until scriviRiga stores the key that the insert assigns.
            r.set(QStringLiteral("KFattCliR"), 0);
            r.set(QStringLiteral("KFattCliT"), kFatt);
            r.set(QStringLiteral("DataDocumento"), s.p.DataFattura);
            for (const char* c : {"IdClienteTp", "IdCliente", "IdDestinazione"})
                r.set(QString::fromLatin1(c), h.value(QString::fromLatin1(c)));
            if (!s.agentiRiga) {
                r.set(QStringLiteral("IdAgente1"), h.value(QStringLiteral("IdAgente1")));
                r.set(QStringLiteral("IdAgente2"), h.value(QStringLiteral("IdAgente2")));
            }
            r.set(QStringLiteral("FlGenFattura"), 1);
            r.set(QStringLiteral("KOrdineR"), 0);
            r.set(QStringLiteral("KPackingR"), 0);
            // Provisional runs keep KOffertaR and KPrelieviR as copied from the intervention row.
            if (definitiva) {
                r.set(QStringLiteral("KOffertaR"), 0);
                r.set(QStringLiteral("KPrelieviR"), 0);
            }
            r.set(QStringLiteral("UT_MatricolaProduttore"), ir.MatricolaProduttore);
            // The intervention's Note01 is moved to Note02 and Note01 is cleared.
            r.set(QStringLiteral("Note02"), ir.Note01);
            r.set(QStringLiteral("Note01"), QString());
            r.set(QStringLiteral("UT_CodInterno"), ir.CodInterno);
            // The revenue account is the row's own account, else the account of its revenue type.
            // Example: an empty account with a type whose account is 4010 gives IdConto 4010 and
            // IdContoTp "SC", unless the row names its own account type. No account leaves both
            // empty.
            QString conto = ir.IdContoRicavo.trimmed();
            if (conto.isEmpty() && !ir.IdTipoRicavo.trimmed().isEmpty())
                if (const auto ricavo = m_masters.accounting().tipoRicavo(ir.IdTipoRicavo))
                    conto = ricavo->IdContoRicavo.trimmed();
            r.set(QStringLiteral("IdContoTp"),
                  conto.isEmpty() ? QString()
                                  : (ir.IdContoRicavoTp.trimmed().isEmpty() ? QStringLiteral("SC")
                                                                            : ir.IdContoRicavoTp));
            r.set(QStringLiteral("IdConto"), conto);
            // The article's first unit is used only when the row has no unit and the article
            // exists.
            if (ir.IdUm.trimmed().isEmpty() && art)
                r.set(QStringLiteral("IdUM"), art->text(QStringLiteral("IdUM1")));
            // Setting 0 clears the competence dates, 1 copies the head's period, and any other
            // value uses the document date for both ends.
            switch (s.competenza) {
            case 0:
                r.set(QStringLiteral("DataInizioComp"), QDate());
                r.set(QStringLiteral("DataFineComp"), QDate());
                break;
            case 1:
                r.set(QStringLiteral("DataInizioComp"), h.date(QStringLiteral("DataInizioComp")));
                r.set(QStringLiteral("DataFineComp"), h.date(QStringLiteral("DataFineComp")));
                break;
            default:
                r.set(QStringLiteral("DataInizioComp"), h.date(QStringLiteral("DataDocumento")));
                r.set(QStringLiteral("DataFineComp"), h.date(QStringLiteral("DataDocumento")));
            }
            // An exemption on the head replaces the VAT code of every row.
            if (!esenzione.isEmpty())
                r.set(QStringLiteral("IdIva"), esenzione);
            if (s.cfg.FlProvvigioni == 1) {
                r.set(QStringLiteral("Provvigione1"), h.value(QStringLiteral("Provvigione1")));
                r.set(QStringLiteral("Provvigione2"), h.value(QStringLiteral("Provvigione2")));
            }
            // Only rows with a product are merged. The search must come after the VAT, account and
            // unit are set, because those fields take part in the match. A merged row gets no new
            // NumOrdine, values or detail.
            if (unisci && !ir.IdProdotto.trimmed().isEmpty()) {
                if (const int kRigo = cercaUguale(g, r)) {
                    unisciRiga(g, kRigo, ir.Quantita);
                    continue;
                }
            }
            // The order matters here: the amounts need the final quantity, and the detail needs
            // the key that scriviRiga writes back into r.
            g.conta += 1024;
            r.set(QStringLiteral("NumOrdine"), g.conta);
            scriviValori(g, r);
            scriviRiga(g, r);
            GenerazioneDettaglioRiga(1, kFatt, s.tabDettagli, r);
        }
        // Grouping 3 and 4 append each intervention's reference to the head's RifBolle, both in
        // memory and in the table. Example: empty, then " R1", gives "\r\n R1". A second
        // intervention then gives "\r\n R1 R2".
        if (g.tipoRaggrupp >= 3) {
            QString rif = h.text(QStringLiteral("RifBolle"));
            if (rif.isEmpty())
                rif = QStringLiteral("\r\n");
            rif += QLatin1Char(' ') + g.rifIntervento;
            h.set(QStringLiteral("RifBolle"), rif);
            SqlQuery& u =
                preparata(QStringLiteral("UPDATE %1 SET RifBolle = :r WHERE KFattCliT = :k")
                              .arg(s.colTeste->tabella()));
            u.bind(QStringLiteral(":r"), rif).bind(QStringLiteral(":k"), kFatt).exec();
        }
        return true;
    } catch (const Error& e) {
        log.error(QStringLiteral("Errore in generazione rigo normale fattura. Errore: ") + e.text(),
                  RunLog::Style::Bold);
        return false;
    }
}

// For each invoice the group touched, a new invoice uses the head and rows held in memory, and an
// existing one is read from the tables. It computes the totals, handles cash payment, and
// registers the totals and the letter. Definitive runs record each customer once. A UserError
// becomes InterventoInterrotto that names the internal key, and other errors pass through
// unchanged.
void TFVeskDMFatturazioneInterventi::GenerazioneTotaliFatture(Gruppo& g) {
    Stato& s = *m_s;
    for (int k : g.listaFatture) {
        const QString rif = QStringLiteral("Rif. interno %1").arg(k);
        try {
            TestaTotali testa;
            QList<RigaTotali> righe;
            const bool nuova = g.testeTot.contains(k);
            if (nuova) {
                testa = g.testeTot.value(k);
                righe = g.righeTot.value(k);
            } else {
                std::tie(testa, righe) = leggiTotaliFattura(s.tabelle, k);
            }
            // For cash the down payment is set to the document total and the totals are computed
            // again, so the registered results reflect that down payment. The new Acconto is also
            // written to the head.
            RisultatoTotali r = s.totali->calcola(testa, righe);
            if (CheckPagamento(testa.IdPagamento, QStringLiteral("CO"))) {
                // Cash: the whole document is paid on issue.
                testa.Acconto = r.TotaleDocumento;
                r = s.totali->calcola(testa, righe);
                SqlQuery& u =
                    preparata(QStringLiteral("UPDATE %1 SET Acconto = :a WHERE KFattCliT = :k")
                                  .arg(s.colTeste->tabella()));
                u.bind(QStringLiteral(":a"), QVariant::fromValue(testa.Acconto))
                    .bind(QStringLiteral(":k"), k)
                    .exec();
            }
            // The last argument is true only for invoices that were read back from the tables.
            registraTotaliFattura(s.tabelle, k, testa, r, !nuova);
            registraLetteraFattura(s.tabelle, k, r);
            if (!s.provvisoria && !g.listaConti.contains({testa.IdClienteTp, testa.IdCliente}))
                g.listaConti.append({testa.IdClienteTp, testa.IdCliente});
        } catch (const UserError& e) {
            throw InterventoInterrotto{
                QStringLiteral("Fattura %1: Errore in calcolo totali documento").arg(rif),
                e.text()};
        }
    }
}

} // namespace arv
