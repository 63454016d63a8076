// Intervention invoicing: the invoice to append to, new heads and their numbers.

#include "fatturazioneinterventistato.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "platform/error.h"
#include "platform/runlog.h"

namespace arv {

namespace {

// Dates in invoice references and messages are always written day/month/four-digit year, whatever
// the locale.
QString dataTesto(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Maps the type's register flag to the VAT register kind: 2 gives credit notes, 3 gives receipts,
// and every other value, 0 and 1 included, falls back to sales.
TipoRegistroIva tipoRegistro(int flTipoRegistro) {
    switch (flTipoRegistro) {
    case 2:
        return TipoRegistroIva::NoteCredito;
    case 3:
        return TipoRegistroIva::Corrispettivi;
    default:
        return TipoRegistroIva::Vendite;
    }
}

// Builds the reference shown in the run log. For example, causal "FV", number 12 and series 1 give
// "FV-12/1 del " followed by the date as dd/MM/yyyy.
QString rifFattura(const QString& causale, int numero, int serie, const QDate& data) {
    return QStringLiteral("%1-%2/%3 del %4")
        .arg(causale)
        .arg(numero)
        .arg(serie)
        .arg(dataTesto(data));
}

} // namespace

// Looks for an open invoice that the current intervention can be appended to. It returns true with
// g.testa set to that invoice's head. It returns false with errore empty when none matches, so the
// caller makes a new invoice. It returns false with errore set when the search failed.
bool TFVeskDMFatturazioneInterventi::CheckRaggruppa(Gruppo& g, QString& errore, RunLog& log) {
    Stato& s = *m_s;
    const InterventiT& t = g.intervento;
    errore.clear();
    try {
        // An invoice-to customer on the intervention changes which customer fields the search
        // matches, in the same way GeneraNuovaFattura swaps them when it writes a head.
        const bool fatt = !t.IdClienteFatt.trimmed().isEmpty();
        const bool bonifico = CheckPagamento(t.IdPagamento, QStringLiteral("BO"));
        // A non-empty VAT code on the causal lets an invoice match either the intervention's
        // exemption or this code; see the exemption clause below.
        const QString ivaCausale = g.causale->text(QStringLiteral("IdIva")).trimmed();
        // With a first number asked for, only invoices of this run's own sequence may take more
        // rows, and the newest is preferred.
        const bool daNumero = s.numFatturaInizio >= 1;
        // Builds the grouping query from the keys that must agree with a written head, binds them
        // and returns the first acceptable KFattCliT, or 0. The operatore flag adds a match on the
        // current operator.
        const auto cerca = [&](const QString& tabella, bool operatore) -> int {
            QList<QPair<QString, QVariant>> v;
            QString sql = QStringLiteral("SELECT KFattCliT, Anno, Serie, Numero FROM %1 WHERE "
                                         "IdClienteTp = :tp AND IdCliente = :cli")
                              .arg(tabella);
            // The head is made out to the invoice-to customer when there is one. An empty type
            // defaults to "CL", just as GeneraNuovaFattura writes it, so both sides compare equal.
            v.append({QStringLiteral(":tp"),
                      fatt
                          ? (t.IdClienteFattTp.isEmpty() ? QStringLiteral("CL") : t.IdClienteFattTp)
                          : t.IdContoTp});
            v.append({QStringLiteral(":cli"), fatt ? t.IdClienteFatt : t.IdConto});
            // An invoice-to customer with FlRaggFattura 0 keeps one invoice per intervention
            // customer, which the head stores in IdClienteFatt.
            if (fatt && g.clienteFatt->integer(QStringLiteral("FlRaggFattura")) == 0) {
                sql += QStringLiteral(" AND IdClienteFatt = :cf");
                v.append({QStringLiteral(":cf"), t.IdConto});
            }
            sql += QStringLiteral(" AND DataDocumento = :data");
            v.append({QStringLiteral(":data"), s.p.DataFattura});
            if (g.destinazioneAmm) {
                sql += QStringLiteral(" AND IdDestinazioneAmm = :damm");
                v.append({QStringLiteral(":damm"), t.IdDestinazioneAmm});
            }
            // Grouping kinds 2 and 4 keep destinations apart. Kinds 1 and 3 let destinations share
            // an invoice, and AggiornaTestaFattura then clears a destination that no longer fits.
            if (g.tipoRaggrupp == 2 || g.tipoRaggrupp == 4) {
                sql += QStringLiteral(" AND IdDestinazione = :dest");
                v.append({QStringLiteral(":dest"), t.IdDestinazione});
            }
            sql += QStringLiteral(" AND IdCausale = :caus");
            v.append({QStringLiteral(":caus"), g.causale->text(QStringLiteral("IdCausale"))});
            // The intervention's exemption, or the causal's own VAT code that replaced it.
            if (ivaCausale.isEmpty()) {
                sql += QStringLiteral(" AND IdEsenzione = :ese");
            } else {
                sql += QStringLiteral(" AND (IdEsenzione = :ese OR IdEsenzione = :eseC)");
                v.append({QStringLiteral(":eseC"), ivaCausale});
            }
            v.append({QStringLiteral(":ese"), t.IdEsenzione});
            sql += QStringLiteral(" AND IdPagamento = :pag");
            v.append({QStringLiteral(":pag"), t.IdPagamento});
            if (bonifico) {
                sql += QStringLiteral(" AND IdContoBonifici = :bon");
                v.append({QStringLiteral(":bon"), s.p.IdContoBonifici.trimmed().isEmpty()
                                                      ? t.IdContoBonifici
                                                      : s.p.IdContoBonifici});
            }
            // Agents are part of the head's key only when they are not kept per row.
            if (!s.agentiRiga) {
                sql += QStringLiteral(" AND IdAgente1 = :ag1 AND IdAgente2 = :ag2");
                v.append({QStringLiteral(":ag1"), t.IdAgente1});
                v.append({QStringLiteral(":ag2"), t.IdAgente2});
            }
            sql += QStringLiteral(" AND IdDivisa = :div AND Cambio = :cambio");
            // An empty currency stands for the accounting currency, the same value
            // GeneraNuovaFattura writes, so that heads made in this run match.
            v.append({QStringLiteral(":div"), t.IdDivisa.trimmed().isEmpty()
                                                  ? m_masters.currencies().monetaConto()
                                                  : t.IdDivisa});
            v.append({QStringLiteral(":cambio"), QVariant::fromValue(g.cambio)});
            const std::array<Decimal, 5> sconti{t.Sconto1, t.Sconto2, t.Sconto3, t.Sconto4,
                                                t.Sconto5};
            // Only the first scontiTesta head discounts are compared, and never more than the five
            // the intervention has.
            for (int i = 0; i < s.scontiTesta && i < 5; ++i) {
                sql += QStringLiteral(" AND Sconto%1 = :sc%1").arg(i + 1);
                v.append({QStringLiteral(":sc%1").arg(i + 1), QVariant::fromValue(sconti[i])});
            }
            // Printed or posted invoices, and those with changed due dates, are never appended to.
            sql += QStringLiteral(" AND FlStampa = 0 AND FlContab = 0 AND FlScadVariate = 0 AND "
                                  "NAMIdRiferimento = :nam");
            v.append({QStringLiteral(":nam"), t.NAMIdRiferimento});
            // Document types 11 and 12 keep an empty VAT period, as the heads written below do.
            // Every other type must match the invoice date's year and month.
            if (g.tipoDoc == 11 || g.tipoDoc == 12) {
                sql += QStringLiteral(" AND AnnoCompIVA = 0 AND MeseCompIVA = 0");
            } else {
                sql += QStringLiteral(" AND AnnoCompIVA = :aci AND MeseCompIVA = :mci");
                v.append({QStringLiteral(":aci"), s.p.DataFattura.year()});
                v.append({QStringLiteral(":mci"), s.p.DataFattura.month()});
            }
            if (operatore) {
                sql += QStringLiteral(" AND IdOperatore = :op");
                v.append({QStringLiteral(":op"), m_idOperatore});
            }
            // Descending order makes the newest invoice of the numbered sequence the first one
            // seen. Otherwise the oldest matching invoice wins.
            sql += daNumero ? QStringLiteral(" ORDER BY KFattCliT DESC")
                            : QStringLiteral(" ORDER BY KFattCliT");
            // The same keys as the intervention before in this group: the same invoice, which
            // this group holds, without asking the database again.
            const bool principale = tabella == s.colTeste->tabella();
            if (principale) {
                QStringList chiave{sql};
                // The key is the SQL text followed by every bound value, with Decimals turned to
                // text by their own toString. The values are joined by the 0x1f unit separator, so
                // two different value lists cannot produce the same key.
                for (const auto& [nome, val] : v)
                    chiave << (val.typeId() == qMetaTypeId<Decimal>()
                                   ? val.value<Decimal>().toString()
                                   : val.toString());
                g.chiaveCercata = chiave.join(QChar(0x1f));
                // The remembered result is reused only while the group still holds that head and
                // has touched that invoice. Any other case queries the database again.
                if (g.chiaveCercata == g.ultimaChiave && g.testa &&
                    g.testa->integer(QStringLiteral("KFattCliT")) == g.ultimaFattura &&
                    g.listaFatture.contains(g.ultimaFattura))
                    return g.ultimaFattura;
            }
            SqlQuery& q = preparata(sql);
            for (const auto& [k, val] : v)
                q.bind(k, val);
            q.exec();
            int k = 0;
            // Rows are read until the first acceptable invoice. Without a first number, that is
            // simply the first row returned.
            while (k == 0 && q.next()) {
                // Numbered from a first number: only an invoice of this run's sequence takes
                // more rows, never an older one.
                const QString chiave = QStringLiteral("%1#%2#%3")
                                           .arg(q.integer(QStringLiteral("Anno")))
                                           .arg(q.integer(QStringLiteral("Serie")))
                                           .arg(q.integer(QStringLiteral("Numero")));
                // The "Anno#Serie#Numero" key has the same form as the entries that
                // GeneraNuovaFattura adds to g.nuove, so invoices created by this group or earlier
                // groups of the run are recognised.
                if (!daNumero || g.nuove.contains(chiave) || m_elencoNuoveFatture.contains(chiave))
                    k = q.integer(QStringLiteral("KFattCliT"));
            }
            q.finish();
            // Only a hit is remembered. A miss leaves the previous key, so a failed search never
            // hides a good one.
            if (principale && k != 0) {
                g.ultimaChiave = g.chiaveCercata;
                g.ultimaFattura = k;
            }
            return k;
        };
        // Provisional runs also require the invoice to belong to the current operator.
        int k = cerca(s.colTeste->tabella(), s.provvisoria);
        // In a provisional run without a first number, a matching definitive invoice is copied
        // into the provisional tables. The copy's new key is then used as the invoice to append
        // to.
        if (k == 0 && s.provvisoria && !daNumero) {
            const int definitiva = cerca(QStringLiteral("FattureCliTeste"), false);
            if (definitiva != 0)
                k = copiaFatturaProvvisoria(m_db, s.tabelle, definitiva, m_idOperatore);
        }
        if (k == 0)
            return false;
        // The invoice the group is already filling keeps its in-memory head and row counter, so
        // nothing is read again.
        if (g.testa && g.testa->integer(QStringLiteral("KFattCliT")) == k &&
            g.listaFatture.contains(k)) {
            // The invoice the previous intervention filled: its head and row count are known.
            log.result(QStringLiteral("Intervento %1: Accodato a documento %2")
                           .arg(g.rifIntervento, g.rifFattura));
            return true;
        }
        // Any other invoice has its whole head read from the run's head table. A key that has
        // vanished since the search stops with "Fattura non trovata!".
        SqlQuery& h = preparata(
            QStringLiteral("SELECT * FROM %1 WHERE KFattCliT = :k").arg(s.colTeste->tabella()));
        h.bind(QStringLiteral(":k"), k).exec();
        if (!h.next())
            throw UserError(QStringLiteral("Fattura non trovata!"));
        g.testa.emplace(*s.colTeste);
        g.testa->leggi(h);
        h.finish();
        g.rifFattura = rifFattura(g.testa->text(QStringLiteral("IdCausale")),
                                  g.testa->integer(QStringLiteral("Numero")),
                                  g.testa->integer(QStringLiteral("Serie")),
                                  g.testa->date(QStringLiteral("DataDocumento")));
        // Minus one tells the row writer to take the next NumOrdine from the invoice's existing
        // rows rather than restarting at zero.
        g.conta = -1; // read from the invoice when its rows come
        log.result(QStringLiteral("Intervento %1: Accodato a documento %2")
                       .arg(g.rifIntervento, g.rifFattura));
        return true;
    } catch (const Error& e) {
        // Database errors of the search are returned with a prefix naming the grouping search, and
        // the caller decides what to do.
        errore = QStringLiteral("Errore in ricerca fattura per raggruppamento: ") + e.text();
        return false;
    }
}

// Makes the appended-to head agree with the incoming intervention. It returns false only when the
// update failed.
bool TFVeskDMFatturazioneInterventi::AggiornaTestaFattura(Gruppo& g) {
    const InterventiT& t = g.intervento;
    RecordDocumento& h = *g.testa;
    // A change means either the free-text delivery data differs, with FlTipoDest 2, or the
    // destination id differs under grouping kinds 1 or 3, which do not keep destinations apart.
    const bool cambia =
        (t.FlTipoDest == 2 && t.DatiDestinazione != h.text(QStringLiteral("ConsegnaMerce"))) ||
        ((g.tipoRaggrupp == 1 || g.tipoRaggrupp == 3) &&
         h.integer(QStringLiteral("IdDestinazione")) != t.IdDestinazione);
    if (!cambia)
        return true;
    // The head changes: the next search asks the database again.
    g.ultimaChiave.clear();
    try {
        // The in-memory head is cleared as well as the stored one, so later checks in this group
        // compare against the blank destination.
        h.set(QStringLiteral("IdDestinazione"), 0);
        h.set(QStringLiteral("FlTipoDest"), 0);
        h.set(QStringLiteral("ConsegnaMerce"), QString());
        SqlQuery& u = preparata(QStringLiteral("UPDATE %1 SET IdDestinazione = 0, FlTipoDest = 0, "
                                               "ConsegnaMerce = '' WHERE KFattCliT = :k")
                                    .arg(m_s->colTeste->tabella()));
        u.bind(QStringLiteral(":k"), h.integer(QStringLiteral("KFattCliT"))).exec();
        return true;
    } catch (const Error& e) {
        // The failure is shown to the user as an information message, and the caller gets false.
        KMessage(e.text(), MsgType::Information);
        return false;
    }
}

// Hands out the number of a new invoice for the run's year, the group's series and register kind.
// It returns false with errore set when the number cannot be used.
bool TFVeskDMFatturazioneInterventi::CalcolaNumeroFattura(Gruppo& g, int& numero, QString& errore) {
    Stato& s = *m_s;
    const int anno = s.p.DataFattura.year();
    const TipoRegistroIva tipo = tipoRegistro(g.tipoReg);
    try {
        if (s.provvisoria) {
            // Provisional numbers from a first number count per year, series and register kind.
            // For example, with a first number of 50 the first call for a key gives 50 and stores
            // 51, and the next call gives 51.
            if (s.numFatturaInizio >= 1) {
                const QString chiave =
                    QStringLiteral("%1.%2.%3").arg(anno).arg(g.serieReg).arg(int(tipo));
                numero = s.progressiviInizio.value(chiave, s.numFatturaInizio);
                s.progressiviInizio.insert(chiave, numero + 1);
            } else {
                // Without a first number, provisional invoices take their next number from the
                // provisional numbering.
                numero = s.provvisori->prossimo(anno, g.serieReg, tipo);
            }
            return true;
        }
        if (s.numFatturaInizio < 1) {
            // Definitive numbers without a first number come from the VAT register.
            numero = s.registro->CalcolaNumeroFattura(anno, g.serieReg, tipo, s.p.DataFattura);
            return true;
        }
        // The sequence the user asked for: a number already taken stops the group, it is
        // never moved on.
        numero = s.numFatturaInizio;
        // Only the definitive invoice table is checked for the asked-for number.
        SqlQuery& q = preparata(QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste WHERE "
                                               "Anno = :a AND Serie = :s AND Numero = :n"));
        q.bind(QStringLiteral(":a"), anno)
            .bind(QStringLiteral(":s"), g.serieReg)
            .bind(QStringLiteral(":n"), numero)
            .exec();
        const bool usato = q.next() && q.integer(QStringLiteral("n")) > 0;
        q.finish();
        if (usato) {
            errore = QStringLiteral("Numero fattura %1 già utilizzato (anno %2, serie %3)")
                         .arg(numero)
                         .arg(anno)
                         .arg(g.serieReg);
            return false;
        }
        // The number is recorded in the register before the counter moves on, so the next new
        // invoice of the run takes numero plus one.
        s.registro->registraNumero(anno, g.serieReg, tipo, numero, s.p.DataFattura);
        ++s.numFatturaInizio;
        return true;
    } catch (const UserError& e) {
        errore = e.text();
        return false;
    }
}

// Creates a new invoice head for the intervention, records it for the totals engine, then writes
// its rows through GeneraRighe. It returns false when a check stops the invoice.
bool TFVeskDMFatturazioneInterventi::GeneraNuovaFattura(bool unisci, Gruppo& g, RunLog& log) {
    Stato& s = *m_s;
    const InterventiT& t = g.intervento;
    const QDate data = s.p.DataFattura;
    const int anno = data.year();
    const QString idCausale = g.causale->text(QStringLiteral("IdCausale"));
    int numero = 0;
    QString rifF;
    // A number found already used in the definitive table, outside a provisional run, makes the
    // loop ask for another number, for up to 100 attempts.
    for (int tentativo = 0;; ++tentativo) {
        QString errore;
        if (!CalcolaNumeroFattura(g, numero, errore))
            throw InterventoInterrotto{g.rifIntervento + QStringLiteral(": ") + errore};
        rifF = rifFattura(idCausale, numero, g.serieReg, data);
        // Numbers used by hand are passed over; the neighbours' dates keep the register in order.
        SqlQuery& q = preparata(QStringLiteral("SELECT Numero, DataDocumento FROM FattureCliTeste "
                                               "WHERE Anno = :Anno AND Serie = :Serie AND Numero "
                                               "IN (:Prec, :Numero, :Succ)"));
        q.bind(QStringLiteral(":Anno"), anno)
            .bind(QStringLiteral(":Serie"), g.serieReg)
            .bind(QStringLiteral(":Prec"), numero - 1)
            .bind(QStringLiteral(":Numero"), numero)
            .bind(QStringLiteral(":Succ"), numero + 1)
            .exec();
        bool usato = false;
        QDate prec, succ;
        while (q.next()) {
            const int n = q.integer(QStringLiteral("Numero"));
            if (n == numero)
                usato = true;
            else if (n < numero)
                prec = q.date(QStringLiteral("DataDocumento"));
            else
                succ = q.date(QStringLiteral("DataDocumento"));
        }
        q.finish();
        if (usato && !s.provvisoria && tentativo < 100)
            continue;
        // The register must stay in date order. For example, with an invoice date of the 15th and
        // the previous number dated the 20th, the run logs an error and makes no invoice.
        if (prec.isValid() && prec > data) {
            log.error(rifF + QStringLiteral(": il documento precedente ha data successiva a quella "
                                            "specificata nei parametri"));
            return false;
        }
        if (succ.isValid() && succ < data) {
            log.error(rifF + QStringLiteral(": il documento successivo ha data precedente a quella "
                                            "specificata nei parametri"));
            return false;
        }
        break;
    }
    g.rifFattura = rifF;
    log.result(QStringLiteral("Intervento %1: nuovo documento %2").arg(g.rifIntervento, rifF));

    RecordDocumento h(*s.colTeste);
    {
        int n = 0;
        // copiaTeste is built once for the run in InterventiT::fields() order, so the n-th field
        // maps to its same-named head column. Columns marked -1 are skipped.
        for (const RecordField<InterventiT>& f : InterventiT::fields())
            if (const int i = s.copiaTeste[n++]; i >= 0)
                h.setIndice(i, f.get(t));
    }
    // A zero key lets the insert assign one; the key it returns is written back after the insert.
    h.set(QStringLiteral("KFattCliT"), 0);
    const bool fatt = !t.IdClienteFatt.trimmed().isEmpty();
    h.set(QStringLiteral("IdClienteTp"), t.IdContoTp);
    h.set(QStringLiteral("IdCliente"), t.IdConto);
    h.set(QStringLiteral("IdClienteFattTp"), QString());
    h.set(QStringLiteral("IdClienteFatt"), QString());
    // The roles swap. The invoice-to customer becomes the head's customer, and the intervention's
    // customer goes into IdClienteFatt. This is the pairing that the grouping search in
    // CheckRaggruppa matches.
    if (fatt) {
        // Made out to the invoice-to customer; the intervention's customer stays beside it.
        h.set(QStringLiteral("IdClienteFattTp"), t.IdContoTp);
        h.set(QStringLiteral("IdClienteFatt"), t.IdConto);
        h.set(QStringLiteral("IdClienteTp"),
              t.IdClienteFattTp.isEmpty() ? QStringLiteral("CL") : t.IdClienteFattTp);
        h.set(QStringLiteral("IdCliente"), t.IdClienteFatt);
    }
    h.set(QStringLiteral("IdContoTp"), QString());
    h.set(QStringLiteral("IdConto"), QString());
    // A destination is dropped when the head's customer is no longer the intervention's own
    // customer.
    if (t.FlTipoDest == 1 && h.text(QStringLiteral("IdCliente")) != t.IdConto) {
        h.set(QStringLiteral("IdDestinazione"), 0);
        h.set(QStringLiteral("FlTipoDest"), 0);
        h.set(QStringLiteral("ConsegnaMerce"), QString());
    }
    if (t.FlTipoDest == 2)
        h.set(QStringLiteral("ConsegnaMerce"), t.DatiDestinazione);
    h.set(QStringLiteral("Anno"), anno);
    h.set(QStringLiteral("Serie"), g.serieReg);
    h.set(QStringLiteral("Numero"), numero);
    h.set(QStringLiteral("IdCausale"), idCausale);
    h.set(QStringLiteral("DataDocumento"), data);
    h.set(QStringLiteral("Mese"), data.month());
    h.set(QStringLiteral("DataPagamento"), data);
    // Only a competenza value of 1 fills the competence period with the document date; every other
    // value leaves it empty.
    h.set(QStringLiteral("DataInizioComp"), s.competenza == 1 ? data : QDate());
    h.set(QStringLiteral("DataFineComp"), s.competenza == 1 ? data : QDate());
    const MasterRecord& cli = *g.clienteFatt;
    if (g.tipoRaggrupp == 1 && cli.integer(QStringLiteral("FlRifDestFattura")) == 1)
        h.set(QStringLiteral("IdDestinazione"), 0);
    h.set(QStringLiteral("FlSpeseBolli"), cli.integer(QStringLiteral("FlSpeseBolli")));
    h.set(QStringLiteral("FlSpeseIncasso"), cli.integer(QStringLiteral("FlSpeseIncasso")));
    h.set(QStringLiteral("FlSpeseBolliEse"), cli.integer(QStringLiteral("FlSpeseBolliEse")));
    // A causal that does not ask for a different destination removes any destination copied from
    // the intervention.
    if (g.causale->integer(QStringLiteral("FlRichiediDestDiversa")) != 1) {
        h.set(QStringLiteral("IdDestinazione"), 0);
        h.set(QStringLiteral("FlTipoDest"), 0);
    }
    const QString divisa =
        t.IdDivisa.trimmed().isEmpty() ? m_masters.currencies().monetaConto() : t.IdDivisa;
    h.set(QStringLiteral("IdDivisa"), divisa);
    h.set(QStringLiteral("DataCambio"), data);
    h.set(QStringLiteral("Cambio"), QVariant::fromValue(g.cambio));
    for (const char* zero :
         {"FlStampa", "FlGenFattura", "FlContab", "ProtMagazzino", "KMovConAcconto",
          "KMovConAbbuono", "KFatturaRif", "FlSaldoProgetto", "IdStagione", "FlScadVariate"})
        h.set(QString::fromLatin1(zero), 0);
    h.set(QStringLiteral("IdProgetto"), QString());
    h.set(QStringLiteral("SpeseIncasso"), QVariant::fromValue(Decimal()));
    h.set(QStringLiteral("RifBolle"), QString());
    // Credit types 11 and 12 get an empty VAT period, which matches the clause CheckRaggruppa
    // searches with.
    const bool credito = g.tipoDoc == 11 || g.tipoDoc == 12;
    h.set(QStringLiteral("AnnoCompIVA"), credito ? 0 : anno);
    h.set(QStringLiteral("MeseCompIVA"), credito ? 0 : data.month());
    // A payment start date from the run parameters replaces the document date set earlier.
    if (s.p.DataInizioPag.isValid())
        h.set(QStringLiteral("DataPagamento"), s.p.DataInizioPag);
    if (!g.destinazioneAmm)
        h.set(QStringLiteral("IdDestinazioneAmm"), 0);
    if (g.causale->integer(QStringLiteral("FlRicFiscale")) == 1)
        h.set(QStringLiteral("FlTipoDoc"), 1);
    h.set(QStringLiteral("IdOperatore"), m_idOperatore);
    // Transfers: the account chosen for the run, else the intervention's, else the customer's.
    QString bonifici;
    if (CheckPagamento(t.IdPagamento, QStringLiteral("BO"))) {
        bonifici = s.p.IdContoBonifici.trimmed();
        if (bonifici.isEmpty())
            bonifici = t.IdContoBonifici.trimmed();
        if (bonifici.isEmpty())
            bonifici = cli.text(QStringLiteral("IdContoBonifici")).trimmed();
    }
    h.set(QStringLiteral("IdContoBonifici"), bonifici);
    AssegnaLetteraIntentoEsenzione(
        TNVESK_TipoDoc::tnFatturaIntervento, h.text(QStringLiteral("IdClienteTp")), 0, h, data,
        h.text(QStringLiteral("IdCliente")), g.causale->text(QStringLiteral("IdIva")));
    // A failing pre-insert check stops the invoice before anything is written.
    if (!TestataBeforePost(t))
        return false;
    if (s.cfg.FlProvvigioni == 1) {
        for (int i : {1, 2}) {
            const QString agente = h.text(QStringLiteral("IdAgente%1").arg(i));
            if (agente.trimmed().isEmpty())
                continue;
            // Agents are cached for the whole run, including those not found, so each code is
            // looked up only once.
            auto a = s.agenti.find(agente);
            if (a == s.agenti.end())
                a = s.agenti.insert(agente,
                                    m_masters.store().find(QStringLiteral("Agenti"), {agente}));
            if (*a)
                h.set(QStringLiteral("Provvigione%1").arg(i),
                      QVariant::fromValue((*a)->decimal(QStringLiteral("PercProvvigione"))));
        }
    }
    // The insert returns the new KFattCliT, which the head and the totals entry then carry.
    const int k = s.insTeste->inserisci(h);
    h.set(QStringLiteral("KFattCliT"), k);
    // Decimal places are cached per currency. A currency with none recorded uses 0 and 0.
    auto dec = s.decimali.find(divisa);
    if (dec == s.decimali.end())
        dec = s.decimali.insert(divisa, m_masters.currencies().LeggiDecimaliDivisa(divisa).value_or(
                                            DecimaliDivisa{0, 0}));
    g.decPrezzo = dec->DecPrezzo;
    g.decValore = dec->DecValore;
    // The head's values that the totals engine needs. Sconti holds the five head discounts, and
    // its sixth entry holds the payment discount.
    TestaTotali tt;
    tt.FlTipoDocumento = 1;
    tt.KDoc = k;
    tt.IdClienteTp = h.text(QStringLiteral("IdClienteTp"));
    tt.IdCliente = h.text(QStringLiteral("IdCliente"));
    tt.IdDivisa = divisa;
    tt.Cambio = g.cambio;
    tt.DataDocumento = data;
    tt.DataRiserva = data;
    tt.IdPagamento = h.text(QStringLiteral("IdPagamento"));
    for (int i = 0; i < 5; ++i)
        tt.Sconti[i] = h.decimal(QStringLiteral("Sconto%1").arg(i + 1));
    tt.Sconti[5] = h.decimal(QStringLiteral("ScontoPagamento"));
    for (const auto& [campo, valore] :
         {std::pair{"Acconto", &tt.Acconto}, std::pair{"Abbuono", &tt.Abbuono},
          std::pair{"SpeseTrasporto", &tt.SpeseTrasporto},
          std::pair{"SpeseImballo", &tt.SpeseImballo}, std::pair{"SpeseVarie", &tt.SpeseVarie}})
        *valore = h.decimal(QString::fromLatin1(campo));
    // The empty row list is filled as GeneraRighe writes rows, so the totals can be computed
    // without reading back this group's new invoices.
    g.testeTot.insert(k, tt);
    g.righeTot.insert(k, {});
    g.testa = h;
    // Zero starts the row numbering fresh for this new invoice, unlike the -1 used for an appended
    // one.
    g.conta = 0;
    // Recording the new invoice lets later interventions find it through a first-number search.
    g.nuove << QStringLiteral("%1#%2#%3").arg(anno).arg(g.serieReg).arg(numero);
    return GeneraRighe(unisci, g, log);
}

} // namespace arv
