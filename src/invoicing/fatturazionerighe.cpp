// Contract invoicing: what one contract writes into the current invoice.

#include "fatturazionestato.h"

#include "contracts/tabellecontrattirepository.h"
#include "core/dmivesk.h"
#include "core/modulo.h"
#include "host/masters/masters.h"
#include "host/numeric.h"
#include "platform/error.h"
#include "platform/runlog.h"

#include <QStringList>

namespace arv {

namespace {

// Day and month with two digits and a four-digit year, separated by slashes. Qt returns an empty
// string for an invalid date, so a missing date prints as nothing.
QString dataTesto(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

/// Address lines of a customer or destination: the non-empty name, extra data and address
/// lines, then postcode, town and province on one line.
QStringList indirizzo(const MasterRecord& r) {
    QStringList out;
    for (const char* c : {"RagioneSociale", "DatiAggiuntivi", "Indirizzo", "Indirizzo2"}) {
        // Values are trimmed before the test, so a field holding only spaces adds no line, and
        // kept lines carry no blanks at either end.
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
    // The place line exists only if the postcode, town or province has text. A town and a province
    // with no postcode give those two joined by one space.
    if (!luogo.isEmpty())
        out << luogo.join(QLatin1Char(' '));
    return out;
}

} // namespace

// Returns the highest NumOrdine among the rows of invoice kFattCliT, which lets GeneraRighe
// continue numbering on an invoice written before the group. Key 0 returns 0 without a query, and
// a query that yields no row also returns 0.
int TFVeskDMFatturazioneContratti::GetMaxNumOrdine(int kFattCliT) {
    if (kFattCliT == 0)
        return 0;
    SqlQuery& q = preparata(QStringLiteral("SELECT MAX( NumOrdine ) AS m FROM %1 WHERE KFattCliT = :k")
                                .arg(m_s->colRighe->tabella()));
    q.bind(QStringLiteral(":k"), kFattCliT).exec();
    const int m = q.next() ? q.integer(QStringLiteral("m")) : 0;
    // The statement from preparata is finished before returning, so the same prepared statement
    // can be run again by a later call.
    q.finish();
    return m;
}

// Builds a description row under the current head but does not insert it; the caller passes it to
// scriviRiga. It copies the document date, customer and destination, and the agents unless they
// are kept per row. Numbering advances by 1024 per row: with conta at 2048 this row gets NumOrdine
// 3072 and g.conta becomes 3072.
RecordDocumento TFVeskDMFatturazioneContratti::rigaDescrittiva(Gruppo& g, const QString& descrizione,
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
    g.conta += 1024;
    r.set(QStringLiteral("NumOrdine"), g.conta);
    return r;
}

// Inserts the row and writes the new key back into it, so callers can read KFattCliR afterwards,
// as GeneraRighe does before marcaRiga. ultimoRigo follows every insert.
int TFVeskDMFatturazioneContratti::scriviRiga(Gruppo& g, RecordDocumento& riga) {
    const int k = m_s->insRighe->inserisci(riga);
    riga.set(QStringLiteral("KFattCliR"), k);
    g.ultimoRigo = k;
    // Only invoices present in righeTot collect a totals summary of each row. Per the Gruppo
    // notes, these are the invoices created by this group; rows added to an invoice written
    // earlier are skipped here.
    const auto it = g.righeTot.find(riga.integer(QStringLiteral("KFattCliT")));
    if (it != g.righeTot.end()) {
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
        it->append(t);
    }
    return k;
}

// Mode 0 writes the contract's heading and holder blocks, and mode 1 writes the validity line of
// one contract row. Any other mode returns false, which GeneraRighe turns into a UserError. The
// two dates are not used.
bool TFVeskDMFatturazioneContratti::ScriviIntestazioneContratto(const ContrattoDaFatturare& c,
                                                                Gruppo& g, const QDate& a,
                                                                const QDate& b, int tipo,
                                                                const ContrattiR* riga) {
    Stato& s = *m_s;
    const ContrattiT& t = c.testa;
    Q_UNUSED(b);
    if (tipo == 0) {
        const int fl = s.cfg.FlEstremiContratto;
        // listaContratti lives in Stato for the whole run. So the heading and type note of a
        // contract are written once, even if the contract is billed again into another invoice of
        // the run.
        if (!s.listaContratti.contains(t.KContrattiT)) {
            s.listaContratti.insert(t.KContrattiT);
            auto tc = s.tipiContratto.find(t.IdTipoContratto);
            // The repository result is cached even when empty, so an unknown contract type is
            // looked up only once per run.
            if (tc == s.tipiContratto.end())
                tc = s.tipiContratto.insert(
                    t.IdTipoContratto, TabelleContrattiRepository(m_db).tipoContratto(t.IdTipoContratto));
            const std::optional<TipiContratto>& tipoC = *tc;
            const QString notaTipo = tipoC && tipoC->FlRiportaNoteFT == 1 ? tipoC->NoteFattura.trimmed()
                                                                         : QString();
            // FlEstremiContratto 1 or 3 writes the heading row, with the optional descriptions and
            // the type note as its notes. Setting 0 writes only the type note, in a row without
            // description. Setting 2 writes nothing here; its validity lines come from mode 1.
            if (fl == 1 || fl == 3) {
                QStringList note;
                if (s.cfg.FlEstremiContrattoD1 == 1 && !t.DsContratto.isEmpty())
                    note << t.DsContratto;
                if (s.cfg.FlEstremiContrattoD2 == 1 && !t.DsContrattoAgg.isEmpty())
                    note << t.DsContrattoAgg;
                if (!notaTipo.isEmpty())
                    note << notaTipo;
                // The type and contract id fill %1 and %2 together, then the series and the
                // formatted date follow, giving "** CONTRATTO: type/id/series DEL dd/MM/yyyy **".
                RecordDocumento r = rigaDescrittiva(
                    g,
                    QStringLiteral("** CONTRATTO: %1/%2/%3 DEL %4 **")
                        .arg(t.IdTipoContratto, t.IdContratto)
                        .arg(t.Serie)
                        .arg(dataTesto(t.Data)),
                    note.join(QLatin1Char('\n')));
                scriviRiga(g, r);
            } else if (fl == 0 && !notaTipo.isEmpty()) {
                RecordDocumento r = rigaDescrittiva(g, QString(), notaTipo);
                scriviRiga(g, r);
            }
        }
        // This holder block sits outside the listaContratti check, so it is written on every
        // mode-0 call for a contract that has an invoice holder.
        if (!t.IdClienteFatt.trimmed().isEmpty()) {
            std::optional<MasterRecord> chi;
            if (t.IdDestinazione != 0)
                chi = m_masters.store().find(QStringLiteral("Destinazioni"),
                                             {t.IdContoTp, t.IdConto, t.IdDestinazione});
            // The destination's address is preferred. If the contract has no destination or it is
            // not found, the group customer's address is used. With neither, the notes hold only
            // the "INTESTATO A:" line.
            if (!chi)
                chi = g.cliente;
            QStringList note{QStringLiteral("INTESTATO A:")};
            if (chi)
                note += indirizzo(*chi);
            RecordDocumento r = rigaDescrittiva(g, QStringLiteral("Intestato a : "),
                                                note.join(QLatin1Char('\n')));
            scriviRiga(g, r);
        }
        return true;
    }
    if (tipo == 1) {
        const int fl = s.cfg.FlEstremiContratto;
        // Validity lines are written only under settings 2 and 3, and only when a contract row is
        // given; otherwise mode 1 succeeds without writing anything.
        if ((fl != 2 && fl != 3) || !riga)
            return true;
        // A valid rental cancellation date ends the period in place of the row's own end date.
        const QDate fine = riga->DataDisdNoleggio.isValid() ? riga->DataDisdNoleggio : riga->AData;
        const QString testo = QStringLiteral("** VALIDITA' DAL %1 AL %2 **")
                                  .arg(dataTesto(riga->DaData), dataTesto(fine));
        // GeneraRighe clears g.validita for each contract, so the first carried row always writes
        // its line. Later rows with the same period add none, and a row with a different period
        // writes a new line.
        if (testo != g.validita) {
            g.validita = testo;
            RecordDocumento r = rigaDescrittiva(g, testo, QString());
            scriviRiga(g, r);
        }
        return true;
    }
    Q_UNUSED(a);
    return false;
}

// Appends, after the contract's rows, one block per plant linked to the contract, listing the
// plant rows flagged for printing on the invoice. Nothing is written when FlStampaRigheImp is 0.
void TFVeskDMFatturazioneContratti::AggiungeRigheImpianti(const ContrattoDaFatturare& c, Gruppo& g) {
    if (m_s->cfg.FlStampaRigheImp == 0)
        return;
    // A plant row counts when its plant belongs to this contract and the row names no contract, or
    // when the row itself names this contract. Ordering by plant keeps each plant's rows together
    // for the grouping below.
    SqlQuery& q = preparata(QStringLiteral(
        "SELECT T.KImpiantiT, T.IdImpianto, T.Serie, T.Data, T.DsImpianto, R.Descrizione, "
        "R.MatricolaProduttore, R.CodInterno FROM PAST_ImpiantiR R INNER JOIN PAST_ImpiantiT T "
        "ON T.KImpiantiT = R.KImpiantiT WHERE R.FlStampaFatt = 1 AND ((T.KContrattiT = :k AND "
        "R.KContrattiT = 0) OR R.KContrattiT = :k2) ORDER BY T.KImpiantiT, R.NumOrdine"));
    q.bind(QStringLiteral(":k"), c.testa.KContrattiT)
        .bind(QStringLiteral(":k2"), c.testa.KContrattiT)
        .exec();
    int corrente = 0;
    QString estremi;
    QStringList righe;
    // Flushes the plant being collected: first a row of two spaces, then a row "Rif.Impianto: "
    // plus the plant reference, with the collected lines as notes. While no plant has been opened
    // yet (corrente 0), it writes nothing.
    const auto chiudi = [&] {
        if (corrente == 0)
            return;
        RecordDocumento vuota = rigaDescrittiva(g, QStringLiteral("  "), QString());
        scriviRiga(g, vuota);
        RecordDocumento r = rigaDescrittiva(g, QStringLiteral("Rif.Impianto: ") + estremi,
                                            righe.join(QLatin1Char('\n')));
        scriviRiga(g, r);
        righe.clear();
    };
    // The rows are read whole before any insert, the statement being reused afterwards.
    struct Voce {
        int k;
        QString estremi, descrizione, matricola, interno;
    };
    QList<Voce> voci;
    while (q.next())
        voci.append({q.integer(QStringLiteral("KImpiantiT")),
                     QStringLiteral("%1/%2  DEL: %3 - %4")
                         .arg(q.text(QStringLiteral("IdImpianto")))
                         .arg(q.integer(QStringLiteral("Serie")))
                         .arg(dataTesto(q.date(QStringLiteral("Data"))),
                              q.text(QStringLiteral("DsImpianto"))),
                     q.text(QStringLiteral("Descrizione")),
                     q.text(QStringLiteral("MatricolaProduttore")),
                     q.text(QStringLiteral("CodInterno"))});
    q.finish();
    for (const Voce& v : voci) {
        // A change of plant key closes the previous plant's block before the new plant starts
        // collecting, so every plant gets its own pair of rows.
        if (v.k != corrente) {
            chiudi();
            corrente = v.k;
            estremi = v.estremi;
        }
        // Each plant row adds its description line, followed by producer and internal serial lines
        // only when those have text.
        righe << v.descrizione;
        if (!v.matricola.trimmed().isEmpty())
            righe << QStringLiteral("Mat.Produttore: ") + v.matricola;
        if (!v.interno.trimmed().isEmpty())
            righe << QStringLiteral("Mat.Interna: ") + v.interno;
    }
    // Closes the last plant. When the query found no rows, this writes nothing.
    chiudi();
}

// Resolves the VAT code of an invoice row, cached per run by exemption, product, row VAT code and
// row type. An exemption on the head wins; otherwise an article's code for the row class is used,
// then the row's own code, and finally the default. For example, no exemption and a product that
// is not an article fall through to the row's IdIva, and to the default if that is blank too.
QString TFVeskDMFatturazioneContratti::codiceIva(const RecordDocumento& testa, const ContrattiR& riga,
                                                 int classe) {
    Stato& s = *m_s;
    const QString esenzione = testa.text(QStringLiteral("IdEsenzione"));
    const QString chiave = esenzione + QLatin1Char('|') + riga.IdProdotto + QLatin1Char('|') +
                           riga.IdIva + QLatin1Char('|') + QString::number(riga.TipoRigo);
    auto it = s.iva.find(chiave);
    if (it != s.iva.end())
        return *it;
    QString iva;
    if (!esenzione.trimmed().isEmpty())
        iva = m_masters.CodiceIvaRigo(esenzione, riga.TipoRigo, 1);
    else if (articolo(riga.IdProdotto))
        iva = m_masters.vat().CodiceIvaArticolo(riga.IdProdotto, classe);
    if (iva.trimmed().isEmpty() && !riga.IdIva.trimmed().isEmpty())
        iva = m_masters.CodiceIvaRigo(riga.IdIva, riga.TipoRigo, 1);
    if (iva.trimmed().isEmpty())
        iva = m_masters.vat().ivaDefault();
    // The result is cached even when it came from the default, so the same combination is never
    // resolved twice in a run.
    s.iva.insert(chiave, iva);
    return iva;
}

// Writes one contract into the group's current invoice, in this order: optional separator, heading
// blocks, destination block, one invoice row per carried contract row, plant blocks, and the index
// adjustment row. An Error is logged and yields false. GruppoInterrotto, which does not derive
// from Error, passes through to the caller.
bool TFVeskDMFatturazioneContratti::GeneraRighe(ContrattoDaFatturare& c, Gruppo& g, RunLog& log) {
    Stato& s = *m_s;
    try {
        const ContrattiT& t = c.testa;
        RecordDocumento& h = *g.testa;
        const int kFatt = h.integer(QStringLiteral("KFattCliT"));
        // Both values are reset for each contract. Clearing the validity text makes the first row
        // write a validity line. Resetting ultimoRigo means uncarried rows met before this call
        // writes any row are marked with row key 0.
        g.validita.clear();
        g.ultimoRigo = 0;
        QList<QPair<int, Adeguamento>> adeguamenti; // by contract on this invoice: one here
        Adeguamento adeg;
        bool conAdeguamento = false;
        // The invoice is recorded once in listaFatture, however many contracts go into it.
        if (!g.listaFatture.contains(kFatt))
            g.listaFatture.append(kFatt);
        // A negative conta marks an invoice written before this group. When the contract has rows,
        // the invoice's competence dates, in memory and in the table, are taken from the first
        // row. Numbering then resumes after its highest NumOrdine, and the currency decimals are
        // loaded, defaulting to 0 and 0 for an unknown currency.
        if (g.conta < 0) {
            // Appended to an invoice that was written before: its competence follows the first
            // row, and numbering goes on after its last row.
            if (!c.righe.isEmpty()) {
                h.set(QStringLiteral("DataInizioComp"), c.righe.first().DaData);
                h.set(QStringLiteral("DataFineComp"), c.righe.first().AData);
                SqlQuery& u = preparata(QStringLiteral("UPDATE %1 SET DataInizioComp = :a, "
                                                       "DataFineComp = :b WHERE KFattCliT = :k")
                                            .arg(s.colTeste->tabella()));
                u.bind(QStringLiteral(":a"), c.righe.first().DaData)
                    .bind(QStringLiteral(":b"), c.righe.first().AData)
                    .bind(QStringLiteral(":k"), kFatt)
                    .exec();
            }
            g.conta = GetMaxNumOrdine(kFatt);
            const QString divisa = h.text(QStringLiteral("IdDivisa"));
            auto dec = s.decimali.find(divisa);
            if (dec == s.decimali.end())
                dec = s.decimali.insert(divisa, m_masters.currencies().LeggiDecimaliDivisa(divisa)
                                                    .value_or(DecimaliDivisa{0, 0}));
            g.decPrezzo = dec->DecPrezzo;
            g.decValore = dec->DecValore;
        }
        // With this host setting on, each contract is preceded by a blank description row.
        if (s.separatore == 1) {
            RecordDocumento r = rigaDescrittiva(g, QString(), QString());
            scriviRiga(g, r);
        }
        if (!ScriviIntestazioneContratto(c, g, {}, {}, 0, nullptr))
            throw UserError(QStringLiteral("Errore generazione riferimenti contratto"));
        // Destination block: grouped by customer only, a contract with a site on an invoice
        // without one.
        if (g.tipoRaggrupp == 1 && t.IdDestinazione != 0 && h.integer(QStringLiteral("IdDestinazione")) == 0) {
            // The key joins invoice, account and destination: invoice 15, account C1 and
            // destination 3 give "15#C1#3". So each destination's block appears once per invoice.
            const QString chiave = QStringLiteral("%1#%2#%3").arg(kFatt).arg(t.IdConto).arg(t.IdDestinazione);
            if (!s.rifCliDest.contains(chiave) &&
                g.cliente->integer(QStringLiteral("FlRifDestFattura")) == 1) {
                const QString kd = t.IdConto + QLatin1Char('#') + QString::number(t.IdDestinazione);
                auto d = s.destinazioni.find(kd);
                if (d == s.destinazioni.end())
                    d = s.destinazioni.insert(kd, m_masters.store().find(QStringLiteral("Destinazioni"),
                                                                         {t.IdContoTp, t.IdConto,
                                                                          t.IdDestinazione}));
                // The key is recorded only when the block is written. A destination that is not
                // found stays cached as empty in destinazioni and gives no block.
                if (*d) {
                    RecordDocumento r = rigaDescrittiva(g, QStringLiteral("Destinazione merce:"),
                                                        indirizzo(**d).join(QLatin1Char('\n')));
                    scriviRiga(g, r);
                    s.rifCliDest.insert(chiave);
                }
            }
        }
        const bool definitiva = !s.provvisoria;
        const QString idCausale = h.text(QStringLiteral("IdCausale"));
        for (const ContrattiR& cr : c.righe) {
            const std::optional<TipoRigoInfo> tipo = tipoRigo(cr.TipoRigo);
            // Row types that are unknown or not exported to invoices produce no invoice row.
            if (!tipo || !tipo->EsportaFat) {
                // Not carried: a row without value is only marked, with the last row this
                // contract wrote; one with a value stays due (reported before the invoice).
                if (definitiva && !conValore(cr))
                    marcaRiga(cr, h, g.ultimoRigo);
                continue;
            }
            const std::optional<MasterRecord> art = articolo(cr.IdProdotto);
            // The warning fires for valued types other than class 2 whose price rounds to zero at
            // the price decimals, unless the article allows a zero price. The row is still
            // written.
            if (tipo->valorizzato() && tipo->FlClasseRigo != 2 &&
                KRound(cr.Prezzo, g.decPrezzo).isZero() &&
                !(art && art->integer(QStringLiteral("FlPrezzoZero")) == 1))
                log.warning(QStringLiteral("Contratto %1: il prezzo dell'articolo %2 è zero")
                              .arg(riferimentoContratto(t), cr.IdProdotto),
                          RunLog::Style::Underline);
            if (!ScriviIntestazioneContratto(c, g, {}, {}, 1, &cr))
                throw UserError(QStringLiteral("Errore generazione riferimenti contratto"));
            Decimal istat, cvIstat, istatN, cvIstatN;
            if (s.cfg.FlAdeguamento == 1) {
                istat = cr.ImportoIstat;
                cvIstat = cr.ControValoreIstat;
                istatN = cr.ImportoIstatN;
                cvIstatN = cr.ControValoreIstatN;
                // The adjustment's heading row is built at the first adjusted row, so it takes a
                // NumOrdine just before that row's own. With conta at 4096, the heading gets 5120
                // and the row 6144, so the adjustment written at the end sorts there.
                if (!conAdeguamento) {
                    conAdeguamento = true;
                    adeg.intestazione = rigaDescrittiva(g, QString(), QString());
                }
                adeg.ImportoIstat += istat;
                adeg.ImportoIstatN += istatN;
                adeg.ControvaloreIstat += cvIstat;
                adeg.ControvaloreIstatN += cvIstatN;
                // The adjustment's competence widens to the earliest start and the latest end of
                // all adjusted rows.
                if (!adeg.DataInizioComp.isValid() || adeg.DataInizioComp > cr.DaData)
                    adeg.DataInizioComp = cr.DaData;
                if (!adeg.DataFineComp.isValid() || adeg.DataFineComp < cr.AData)
                    adeg.DataFineComp = cr.AData;
            }
            RecordDocumento r(*s.colRighe);
            int n = 0;
            // copiaRighe holds, in the order of ContrattiR::fields(), the invoice column index of
            // each field, or -1 for none. n must advance for every field, copied or not, to stay
            // aligned.
            for (const RecordField<ContrattiR>& f : ContrattiR::fields())
                if (const int i = s.copiaRighe[n++]; i >= 0)
                    r.setIndice(i, f.get(cr));
            // The key is cleared here; scriviRiga then sets it to the inserted key.
            r.set(QStringLiteral("KFattCliR"), 0);
            if (art)
                r.set(QStringLiteral("IdMagazzino"), art->integer(QStringLiteral("IdMagazzino")));
            g.conta += 1024;
            r.set(QStringLiteral("NumOrdine"), g.conta);
            r.set(QStringLiteral("KFattCliT"), kFatt);
            r.set(QStringLiteral("DataDocumento"), s.p.DataFattura);
            r.set(QStringLiteral("FlGenFattura"), 1);
            for (const char* z : {"KOrdineR", "KPackingR", "KOffertaR", "KPrelieviR"})
                r.set(QString::fromLatin1(z), 0);
            // Competence setting 0 clears the dates, 1 takes the head's dates, and any other value
            // takes the contract row's.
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
                r.set(QStringLiteral("DataInizioComp"), cr.DaData);
                r.set(QStringLiteral("DataFineComp"), cr.AData);
            }
            // The article's warehouse is used when set; a zero warehouse falls back to the
            // causal's.
            if (r.integer(QStringLiteral("IdMagazzino")) == 0 && g.causale)
                r.set(QStringLiteral("IdMagazzino"), g.causale->integer(QStringLiteral("IdMagazzino")));
            // Values: the whole row as it stands, or its invoiceable share at quantity 1.
            const bool frazionata = cr.FlFrazionata != 0;
            // A row is billed whole, with its own quantity and price, only when there is no
            // increase and it is fully invoiced: a non-split row whose invoiced net equals its
            // net, or a split row with FlCopie 13. Otherwise it becomes quantity 1 at the invoiced
            // gross less the increase. For example, quantity 3 at 10 with 15 of 30 invoiced
            // becomes 1 at 15 when the invoiced gross is also 15.
            const bool intera = istat.isZero() &&
                                ((!frazionata && cr.ControValoreNFat == cr.ControValoreN) ||
                                 (frazionata && cr.FlCopie == 13));
            if (intera) {
                r.set(QStringLiteral("Quantita"), QVariant::fromValue(cr.Quantita));
                r.set(QStringLiteral("Prezzo"), QVariant::fromValue(cr.Prezzo));
            } else {
                r.set(QStringLiteral("Quantita"), QVariant::fromValue(Decimal(1)));
                r.set(QStringLiteral("Prezzo"), QVariant::fromValue(cr.ControValoreLFat - istat));
            }
            // Each amount is rounded to the currency's value decimals before being stored.
            const auto importo = [&](const char* col, const Decimal& v) {
                r.set(QString::fromLatin1(col), QVariant::fromValue(KRound(v, g.decValore)));
            };
            importo("ImportoLordo", cr.ControValoreLFat - istat);
            // The increase is taken from each amount at its own level: the row-discounted
            // one from the net, the head-discounted one from the net of head discounts.
            importo("ImportoNetto", cr.ControValoreNFat - istat);
            importo("ImportoNN", cr.ControValoreNNFat - istatN);
            importo("ControValoreL", cr.ControValoreNFat - cvIstat);
            importo("ControValoreN", cr.ControValoreNFat - cvIstat);
            importo("ControValoreNN", cr.ControValoreNNFat - cvIstatN);
            for (const char* c2 : {"IdClienteTp", "IdCliente", "IdDestinazione"})
                r.set(QString::fromLatin1(c2), h.value(QString::fromLatin1(c2)));
            r.set(QStringLiteral("AnnoCompetenza"), 0);
            r.set(QStringLiteral("MeseCompetenza"), 0);
            r.set(QStringLiteral("DataCompetenza"), QDate());
            // The row's revenue account wins, and the article's is used when the row has none. The
            // account type is the row's, or SC when that is blank, and it is empty when no account
            // is found.
            QString conto = cr.IdContoRicavo.trimmed();
            if (conto.isEmpty() && art)
                conto = art->text(QStringLiteral("IdContoRicavo")).trimmed();
            // A revenue account is a general-ledger one: rows written by the contract window
            // carry the account alone.
            const QString contoTp = conto.isEmpty()                   ? QString()
                                    : cr.IdContoRicavoTp.trimmed().isEmpty()
                                        ? QStringLiteral("SC")
                                        : cr.IdContoRicavoTp.trimmed();
            r.set(QStringLiteral("IdContoTp"), contoTp);
            r.set(QStringLiteral("IdConto"), conto);
            // A row typed without a unit is billed in its article's first unit.
            if (cr.IdUm.trimmed().isEmpty() && art)
                r.set(QStringLiteral("IdUM"), art->text(QStringLiteral("IdUM1")));
            r.set(QStringLiteral("Note01"), QString());
            QString note = cr.Note02;
            // With this setting on, a split row's instalment is appended to its notes on a new
            // line, e.g. "Rata Nr. 2/12" for instalment 2 of 12 periods.
            if (s.cfg.FlEstremiRataContratto && frazionata && cr.NrRataFrazionata > 0) {
                if (!note.isEmpty())
                    note += QLatin1Char('\n');
                note += QStringLiteral("Rata Nr. %1/%2").arg(cr.NrRataFrazionata).arg(cr.Periodi);
            }
            r.set(QStringLiteral("Note02"), note);
            // Translation runs before the VAT code is set and may replace the description and
            // notes.
            traduciRiga(h, art, r);
            r.set(QStringLiteral("IdIva"), codiceIva(h, cr, tipo->FlClasseRigo));
            if (!s.agentiRiga) {
                r.set(QStringLiteral("IdAgente1"), h.value(QStringLiteral("IdAgente1")));
                r.set(QStringLiteral("IdAgente2"), h.value(QStringLiteral("IdAgente2")));
            }
            if (s.cfg.FlProvvigioniC == 1) {
                r.set(QStringLiteral("Provvigione1"), h.value(QStringLiteral("Provvigione1")));
                r.set(QStringLiteral("Provvigione2"), h.value(QStringLiteral("Provvigione2")));
            }
            // The row is inserted first, so its key exists for the detail rows and for the mark on
            // the contract row.
            scriviRiga(g, r);
            GenerazioneDettaglioRiga(1, kFatt, s.tabDettagli, r);
            if (definitiva)
                marcaRiga(cr, h, r.integer(QStringLiteral("KFattCliR")));
        }
        // Plant blocks come after all of the contract's rows.
        AggiungeRigheImpianti(c, g);
        // The adjustment row is written only if some row added an increase at either level.
        if (conAdeguamento && !(adeg.ImportoIstat.isZero() && adeg.ImportoIstatN.isZero()))
            scriviAdeguamento(c, g, adeg);
        return true;
    } catch (const Error& e) {
        log.error(QStringLiteral("Errore in generazione rigo normale fattura. Errore: ") + e.text(),
                  RunLog::Style::Bold);
        return false;
    }
}

// Replaces the row's description with the article's translation in the head's language, and under
// conditions its notes too. Nothing happens unless language handling is on, the head has a
// language of 1 or more, and the row has a product.
void TFVeskDMFatturazioneContratti::traduciRiga(const RecordDocumento& testa,
                                                const std::optional<MasterRecord>& articolo,
                                                RecordDocumento& riga) {
    Stato& s = *m_s;
    const int lingua = testa.integer(QStringLiteral("IdLingua"));
    const QString prodotto = riga.text(QStringLiteral("IdProdotto"));
    if (s.p.FlLingua != 1 || lingua < 1 || prodotto.isEmpty())
        return;
    const Traduzione& t = s.traduzioni->traduzione(QStringLiteral("Articoli"), prodotto, lingua);
    // An empty translated description leaves the original in place.
    if (!t.Descrizione.isEmpty())
        riga.set(QStringLiteral("Descrizione"), t.Descrizione);
    // An article with fixed notes keeps them: they are its own, not a text to translate.
    const bool noteFisse = articolo && articolo->integer(QStringLiteral("FlNoteFisse")) != 0;
    // Notes are replaced only when the host setting carries notes, the article has no fixed notes,
    // and the translation has some.
    if (s.noteFisse == 1 && !noteFisse && !t.Note.isEmpty())
        riga.set(QStringLiteral("Note02"), t.Note);
}

// Stamps the contract row with the invoice's series, number, date, head key and row key, and sets
// FlTipoDoc to 1.
void TFVeskDMFatturazioneContratti::marcaRiga(const ContrattiR& cr, const RecordDocumento& h,
                                              int kRigo) {
    // Only a row still due is marked: a row another run invoiced meanwhile stops the group.
    SqlQuery& u = preparata(QStringLiteral(
        "UPDATE PAST_ContrattiR SET Serie = :serie, Numero = :numero, DataDocumento = :data, "
        "FlTipoDoc = 1, KTestaDoc = :testa, KRigoDoc = :rigo WHERE KContrattiR = :k AND "
        "KTestaDoc = 0"));
    u.bind(QStringLiteral(":serie"), h.integer(QStringLiteral("Serie")))
        .bind(QStringLiteral(":numero"), h.integer(QStringLiteral("Numero")))
        .bind(QStringLiteral(":data"), h.date(QStringLiteral("DataDocumento")))
        .bind(QStringLiteral(":testa"), h.integer(QStringLiteral("KFattCliT")))
        .bind(QStringLiteral(":rigo"), kRigo)
        .bind(QStringLiteral(":k"), cr.KContrattiR)
        .exec();
    // Zero rows affected means the contract row is missing or already invoiced. The UserError is
    // caught by GeneraRighe, logged, and makes it return false.
    if (u.rowsAffected() != 1)
        throw UserError(QStringLiteral("Rigo contratto non trovato!"));
}

// Completes and writes the heading row built during the row loop, turning it into one valued row
// that carries the summed increases. It must run after all of the contract's rows.
void TFVeskDMFatturazioneContratti::scriviAdeguamento(const ContrattoDaFatturare& c, Gruppo& g,
                                                      Adeguamento& a) {
    Stato& s = *m_s;
    const RecordDocumento& h = *g.testa;
    RecordDocumento& r = *a.intestazione;
    // The same text as the renewal's adjustment row: the index description of the contract's
    // price table at the start of the period.
    QString descrizione = s.cfg.DsRigaIstat;
    // A price table on the contract replaces the configured text. Descriptions are cached per
    // table and period start.
    if (!c.testa.IdTbRicPrezzo.trimmed().isEmpty()) {
        const QString chiave =
            c.testa.IdTbRicPrezzo + QLatin1Char('|') + a.DataInizioComp.toString(Qt::ISODate);
        auto it = s.descrizioniIstat.find(chiave);
        if (it == s.descrizioniIstat.end())
            it = s.descrizioniIstat.insert(
                chiave, DMIVESK().VESK_DescrizioneIstat(c.testa.IdTbRicPrezzo, a.DataInizioComp));
        descrizione = *it;
    }
    // The description is cut to its first 80 characters.
    r.set(QStringLiteral("Descrizione"), descrizione.left(80));
    const QString esenzione = h.text(QStringLiteral("IdEsenzione"));
    const std::optional<MasterRecord> art = articolo(s.cfg.IdProdottoIstat);
    // When the configured index article is found, the row takes type 1 and the article's unit, VAT
    // code (the head's exemption wins), revenue type and, if set, its revenue account.
    if (art) {
        r.set(QStringLiteral("TipoRigo"), 1);
        r.set(QStringLiteral("IdProdotto"), s.cfg.IdProdottoIstat);
        r.set(QStringLiteral("DsCodProdotto"), s.cfg.IdProdottoIstat);
        r.set(QStringLiteral("IdUM"), art->text(QStringLiteral("IdUM1")));
        r.set(QStringLiteral("IdIva"), esenzione.isEmpty() ? art->text(QStringLiteral("IdIva")) : esenzione);
        r.set(QStringLiteral("IdTipoRicavo"), art->text(QStringLiteral("IdTipoRicavo")));
        const QString conto = art->text(QStringLiteral("IdContoRicavo"));
        if (!conto.isEmpty()) {
            r.set(QStringLiteral("IdContoTp"), QStringLiteral("SC"));
            r.set(QStringLiteral("IdConto"), conto);
        }
    } else {
        // A valued row without article: its amount is billed like any other row's.
        const QString causale = h.text(QStringLiteral("IdCausale"));
        // Without that article, the causal's default valued type is looked up and cached, even
        // when none exists.
        auto tipo = s.tipiIstat.find(causale);
        if (tipo == s.tipiIstat.end())
            tipo = s.tipiIstat.insert(causale, m_masters.rowTypes().TRGetTipoRigoDefault(
                                                   1, RuoloTipoRigo::DescrizioneProdotto, causale));
        // GruppoInterrotto is not an Error, so it escapes GeneraRighe's handler and stops the
        // customer group.
        if (!*tipo)
            throw GruppoInterrotto{
                QStringLiteral("Contratto %1: adeguamento ISTAT non fatturabile").arg(g.rifContratto),
                testoTipoRigoIstatMancante()};
        r.set(QStringLiteral("TipoRigo"), **tipo);
        r.set(QStringLiteral("IdIva"), esenzione.isEmpty() ? s.cfg.IdIvaIstat : esenzione);
        r.set(QStringLiteral("IdTipoRicavo"), s.cfg.IdTipoRicavoIstat);
        r.set(QStringLiteral("IdContoTp"), QStringLiteral("SC"));
        r.set(QStringLiteral("IdConto"), s.cfg.IdContoIstat);
    }
    r.set(QStringLiteral("Quantita"), QVariant::fromValue(Decimal(1)));
    // The sums of what the revalued rows gave up: the increase at the row's level, and at the
    // level net of head discounts.
    const Decimal imp = KRound(a.ImportoIstat, g.decValore);
    const Decimal impN = KRound(a.ImportoIstatN, g.decValore);
    for (const char* c2 : {"Prezzo", "ImportoLordo", "ImportoNetto"})
        r.set(QString::fromLatin1(c2), QVariant::fromValue(imp));
    r.set(QStringLiteral("ImportoNN"), QVariant::fromValue(impN));
    const Decimal cv = KRound(a.ControvaloreIstat, g.decValore);
    r.set(QStringLiteral("ControValoreL"), QVariant::fromValue(cv));
    r.set(QStringLiteral("ControValoreN"), QVariant::fromValue(cv));
    r.set(QStringLiteral("ControValoreNN"),
          QVariant::fromValue(KRound(a.ControvaloreIstatN, g.decValore)));
    // Competence setting 1 takes the head's dates and 2 the span of the adjusted rows; any other
    // value sets no dates here.
    if (s.competenza == 1) {
        r.set(QStringLiteral("DataInizioComp"), h.date(QStringLiteral("DataInizioComp")));
        r.set(QStringLiteral("DataFineComp"), h.date(QStringLiteral("DataFineComp")));
    } else if (s.competenza == 2) {
        r.set(QStringLiteral("DataInizioComp"), a.DataInizioComp);
        r.set(QStringLiteral("DataFineComp"), a.DataFineComp);
    }
    r.set(QStringLiteral("FlGenFattura"), 1);
    // scriviRiga sets KFattCliR and adds the row to the totals when the invoice is tracked.
    scriviRiga(g, r);
}

} // namespace arv
