// Contract invoicing: grouping, invoice heads, numbering, totals and the provisional copy.

#include "fatturazionestato.h"

#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/numeric.h"
#include "platform/error.h"
#include "platform/runlog.h"

namespace arv {

namespace {

// Formats a date as two-digit day and month and four-digit year, separated by slashes; this is the
// form used in every invoice reference built here.
QString dataTesto(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Maps the causale's register flag onto a VAT register kind: 2 gives NoteCredito, 3 gives
// Corrispettivi, and any other value, including 0, 1 or an unknown one, falls back to Vendite.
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

// Builds the reference shown in the run log as "causale-number/series del date". For example,
// causale "FV", number 12 and series 1 give "FV-12/1 del " followed by the formatted date.
QString rifFattura(const RecordDocumento& h) {
    return QStringLiteral("%1-%2/%3 del %4")
        .arg(h.text(QStringLiteral("IdCausale")))
        .arg(h.integer(QStringLiteral("Numero")))
        .arg(h.integer(QStringLiteral("Serie")))
        .arg(dataTesto(h.date(QStringLiteral("DataDocumento"))));
}

} // namespace

// Looks for an existing, still open invoice head that this contract can be appended to, and loads
// it into g.testa. It returns true when a head is found. It returns false with errore left empty
// when there is simply nothing to join. It returns false with errore set when a database error
// occurs. In a provisional run it first searches the operator's provisional heads, then the
// definitive ones, copying any definitive match into the provisional tables.
bool TFVeskDMFatturazioneContratti::CheckRaggruppa(ContrattoDaFatturare& c, Gruppo& g,
                                                   QString& errore, RunLog& log) {
    Stato& s = *m_s;
    const ContrattiT& t = c.testa;
    errore.clear();
    try {
        // A contract with a billing customer is invoiced to that customer. The contract's own
        // account then appears in the head's IdClienteFatt column, which is how GeneraNuovaFattura
        // writes it.
        const bool fatt = !t.IdClienteFatt.trimmed().isEmpty();
        const QString pagamento = t.IdPagamento;
        const bool bonifico = CheckPagamento(pagamento, QStringLiteral("BO"));
        const QString esenzione = g.causale->text(QStringLiteral("IdIva"));
        const int anno = s.p.DataFattura.year();
        const int mese = s.p.DataFattura.month();
        // Builds the WHERE clause and its parameter list side by side, so that every placeholder
        // added to sql has its value appended to v. Returns the lowest matching KFattCliT, or 0
        // when no head matches. The conditions follow the values GeneraNuovaFattura puts on a new
        // head, so heads written earlier in the same run can be found and reused.
        const auto cerca = [&](const QString& tabella, bool operatore) -> int {
            QList<QPair<QString, QVariant>> v;
            // With the account type, the search goes through the heads' customer index.
            QString sql = QStringLiteral("SELECT KFattCliT FROM %1 WHERE IdClienteTp = :tp AND "
                                         "IdCliente = :cli")
                              .arg(tabella);
            // An empty billing-customer type defaults to "CL", the same default used when a head
            // is created.
            v.append({QStringLiteral(":tp"),
                       fatt ? (t.IdClienteFattTp.isEmpty() ? QStringLiteral("CL") : t.IdClienteFattTp)
                            : t.IdContoTp});
            v.append({QStringLiteral(":cli"), fatt ? t.IdClienteFatt : t.IdConto});
            // When the billed customer's FlRaggFattura is 0, contracts whose accounts differ are
            // kept on separate invoices, even though they are billed to the same customer.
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
            // Grouping type 2 joins only heads with the same destination. Under type 1, a
            // differing destination is handled afterwards by AggiornaTestaFattura.
            if (g.tipoRaggrupp == 2) {
                sql += QStringLiteral(" AND IdDestinazione = :dest");
                v.append({QStringLiteral(":dest"), t.IdDestinazione});
            }
            sql += QStringLiteral(" AND IdCausale = :caus");
            v.append({QStringLiteral(":caus"), g.causale->text(QStringLiteral("IdCausale"))});
            // The causale's VAT code is a filter only when it is not blank.
            if (!esenzione.trimmed().isEmpty()) {
                sql += QStringLiteral(" AND IdEsenzione = :ese");
                v.append({QStringLiteral(":ese"), esenzione});
            }
            sql += QStringLiteral(" AND IdPagamento = :pag");
            v.append({QStringLiteral(":pag"), pagamento});
            // The run parameter's transfer account takes precedence over the contract's own
            // account.
            if (bonifico) {
                sql += QStringLiteral(" AND IdContoBonifici = :bon");
                v.append({QStringLiteral(":bon"), s.p.IdContoBonifici.trimmed().isEmpty()
                                                      ? t.IdContoBonifici
                                                      : s.p.IdContoBonifici});
            }
            // When agents are kept per row, the head's agents are not compared at all.
            if (!s.agentiRiga) {
                sql += QStringLiteral(" AND IdAgente1 = :ag1 AND IdAgente2 = :ag2");
                v.append({QStringLiteral(":ag1"), t.IdAgente1});
                v.append({QStringLiteral(":ag2"), t.IdAgente2});
            }
            sql += QStringLiteral(" AND IdDivisa = :div");
            v.append({QStringLiteral(":div"), t.IdDivisa});
            const auto sconti = t.sconti();
            // Only as many head discounts as the configuration uses are compared. The head has
            // columns Sconto1 to Sconto5, so the comparison never goes past five.
            for (int i = 0; i < s.scontiTesta && i < 5; ++i) {
                sql += QStringLiteral(" AND Sconto%1 = :sc%1").arg(i + 1);
                v.append({QStringLiteral(":sc%1").arg(i + 1), QVariant::fromValue(sconti[i])});
            }
            // Heads that are already printed, posted, or have varied due dates are never reused.
            sql += QStringLiteral(" AND ScontoPagamento = :sp AND FlStampa = 0 AND FlContab = 0 "
                                  "AND FlScadVariate = 0 AND NAMIdRiferimento = :nam");
            v.append({QStringLiteral(":sp"), QVariant::fromValue(t.ScontoPagamento)});
            v.append({QStringLiteral(":nam"), t.NAMIdRiferimento});
            // Document types 11 and 12 are written with zero VAT competence year and month. Every
            // other type must match the year and month of the invoice date.
            if (g.tipoDoc == 11 || g.tipoDoc == 12) {
                sql += QStringLiteral(" AND AnnoCompIVA = 0 AND MeseCompIVA = 0");
            } else {
                sql += QStringLiteral(" AND AnnoCompIVA = :aci AND MeseCompIVA = :mci");
                v.append({QStringLiteral(":aci"), anno});
                v.append({QStringLiteral(":mci"), mese});
            }
            // Only the search of the run's own head table restricts the operator. The fallback
            // search of the definitive table passes false here.
            if (operatore) {
                sql += QStringLiteral(" AND IdOperatore = :op");
                v.append({QStringLiteral(":op"), m_idOperatore});
            }
            sql += QStringLiteral(" ORDER BY KFattCliT");
            SqlQuery& q = preparata(sql);
            for (const auto& [k, val] : v)
                q.bind(k, val);
            q.exec();
            // Only the first row is read, which is the lowest key because of the ORDER BY.
            const int k = q.next() ? q.integer(QStringLiteral("KFattCliT")) : 0;
            q.finish();
            return k;
        };
        // The provisional search fails over to the definitive table. A definitive match is copied,
        // so that rows are added to the operator's copy and never to the definitive invoice.
        int k = cerca(s.colTeste->tabella(), s.provvisoria);
        if (k == 0 && s.provvisoria) {
            const int definitiva = cerca(QStringLiteral("FattureCliTeste"), false);
            if (definitiva != 0) {
                k = CopiaFattura(definitiva);
                if (k == 0)
                    return false; // CopiaFattura set the message
            }
        }
        // At this point errore is still empty, so a false return means "open a new invoice" rather
        // than "failure".
        if (k == 0)
            return false;
        SqlQuery& h = preparata(QStringLiteral("SELECT * FROM %1 WHERE KFattCliT = :k")
                                    .arg(s.colTeste->tabella()));
        h.bind(QStringLiteral(":k"), k).exec();
        // This throw is caught below and reported through errore, like any database error.
        if (!h.next())
            throw UserError(QStringLiteral("Fattura non trovata!"));
        // The head is read into the group, so that later rows and totals of this contract work on
        // it.
        g.testa.emplace(*s.colTeste);
        g.testa->leggi(h);
        h.finish();
        g.rifFattura = rifFattura(*g.testa);
        g.conta = -1; // read from the invoice when its rows come
        log.result(QStringLiteral("Contratto %1: Accodata a documento %2")
                       .arg(g.rifContratto, g.rifFattura));
        return true;
    } catch (const Error& e) {
        errore = QStringLiteral("Errore in ricerca fattura per raggruppamento: ") + e.text();
        return false;
    }
}

// When a contract joins a head whose delivery data differ, the destination, its type and the
// delivery text are cleared. The delivery text is compared only when the contract's FlTipoDest is
// 2; the destination is compared under grouping type 1. The invoice then carries no single
// destination. The method returns true when nothing needs to change. On error it shows the message
// and returns false.
bool TFVeskDMFatturazioneContratti::AggiornaTestaFattura(const ContrattoDaFatturare& c, Gruppo& g) {
    const ContrattiT& t = c.testa;
    RecordDocumento& h = *g.testa;
    bool cambia = false;
    if (t.FlTipoDest == 2 && t.ConsegnaMerce != h.text(QStringLiteral("ConsegnaMerce")))
        cambia = true;
    if (g.tipoRaggrupp == 1 && h.integer(QStringLiteral("IdDestinazione")) != t.IdDestinazione)
        cambia = true;
    if (!cambia)
        return true;
    try {
        // The in-memory head and the stored row are cleared alike, so later code reading g.testa
        // sees what the table holds.
        h.set(QStringLiteral("IdDestinazione"), 0);
        h.set(QStringLiteral("FlTipoDest"), 0);
        h.set(QStringLiteral("ConsegnaMerce"), QString());
        SqlQuery& u = preparata(QStringLiteral("UPDATE %1 SET IdDestinazione = 0, FlTipoDest = 0, "
                                               "ConsegnaMerce = '' WHERE KFattCliT = :k")
                                    .arg(m_s->colTeste->tabella()));
        u.bind(QStringLiteral(":k"), h.integer(QStringLiteral("KFattCliT"))).exec();
        return true;
    } catch (const Error& e) {
        KMessage(e.text(), MsgType::Information);
        return false;
    }
}

// Gives the next invoice number for the year of the invoice date. A provisional run draws it from
// the provisional counter. A definitive run asks the register, which is also given the date. A
// UserError is kept in m_ultimoErrore and turns into false; any other exception propagates to the
// caller.
bool TFVeskDMFatturazioneContratti::CalcolaNumeroFattura(Gruppo& g, int& numero) {
    Stato& s = *m_s;
    const int anno = s.p.DataFattura.year();
    try {
        if (s.provvisoria)
            numero = s.provvisori->prossimo(anno, g.serieReg, tipoRegistro(g.tipoReg));
        else
            numero = s.registro->CalcolaNumeroFattura(anno, g.serieReg, tipoRegistro(g.tipoReg),
                                                      s.p.DataFattura);
        return true;
    } catch (const UserError& e) {
        m_ultimoErrore = e.text();
        return false;
    }
}

// Creates a new invoice head for the contract. It picks a number, copies the contract's head
// fields, then overrides customer, bank, currency, payment, exemption and commission data. It
// inserts the head, prepares the in-memory totals input for it, and finally lets GeneraRighe write
// the rows.
bool TFVeskDMFatturazioneContratti::GeneraNuovaFattura(ContrattoDaFatturare& c, Gruppo& g,
                                                       RunLog& log) {
    Stato& s = *m_s;
    const ContrattiT& t = c.testa;
    const QString rif = g.rifContratto;
    const QDate data = s.p.DataFattura;
    const int anno = data.year();
    const QString idCausale = g.causale->text(QStringLiteral("IdCausale"));
    // The number, moving past numbers already used (a document typed by hand), and the date
    // order against the documents numbered just before and after it.
    int numero = 0;
    QString rifF;
    // Each attempt asks for a number, then reads the definitive heads numbered one below, equal
    // to, and one above it in the same year and series. For example, number 15 reads 14, 15 and
    // 16.
    for (int tentativo = 0;; ++tentativo) {
        m_ultimoErrore.clear();
        if (!CalcolaNumeroFattura(g, numero)) {
            log.error(m_ultimoErrore, RunLog::Style::Bold);
            return false;
        }
        rifF = QStringLiteral("%1-%2/%3 del %4").arg(idCausale).arg(numero).arg(g.serieReg).arg(dataTesto(data));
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
        // A number already taken makes a definitive run ask again, up to 100 times. Provisional
        // runs ignore this, since their numbers are not definitive.
        if (usato && !s.provvisoria && tentativo < 100)
            continue;
        // Dates must not decrease along the numbering. If number 14 is dated after the invoice
        // date, or number 16 before it, no invoice is written and the contract fails.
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
    log.result(QStringLiteral("Contratto %1: nuovo documento %2").arg(rif, rifF));

    // Copies the contract head onto the new invoice head. s.copiaTeste holds, for each field of
    // ContrattiT in declaration order, the matching column index on the head, or a negative value
    // when the head has no such column.
    RecordDocumento h(*s.colTeste);
    {
        int n = 0;
        for (const RecordField<ContrattiT>& f : ContrattiT::fields())
            if (const int i = s.copiaTeste[n++]; i >= 0)
                h.setIndice(i, f.get(t));
    }
    // The customer fields are swapped: the billed customer becomes IdCliente, and the contract's
    // account moves to IdClienteFatt.
    const bool fatt = !t.IdClienteFatt.trimmed().isEmpty();
    h.set(QStringLiteral("IdClienteTp"), fatt ? (t.IdClienteFattTp.isEmpty() ? QStringLiteral("CL")
                                                                            : t.IdClienteFattTp)
                                              : t.IdContoTp);
    h.set(QStringLiteral("IdCliente"), fatt ? t.IdClienteFatt : t.IdConto);
    // The contract's own customer stays on an invoice made out to another one.
    h.set(QStringLiteral("IdClienteFatt"), fatt ? t.IdConto : QString());
    h.set(QStringLiteral("IdClienteFattTp"), fatt ? t.IdContoTp : QString());
    // The account fields copied from the contract are cleared, so the head keeps only the customer
    // fields set above.
    h.set(QStringLiteral("IdContoTp"), QString());
    h.set(QStringLiteral("IdConto"), QString());
    h.set(QStringLiteral("IdEsenzione"), QString());
    h.set(QStringLiteral("KLettera"), 0);
    if (t.FlTipoDest == 2)
        h.set(QStringLiteral("ConsegnaMerce"), t.DatiDestinazione);
    h.set(QStringLiteral("Anno"), anno);
    h.set(QStringLiteral("Serie"), g.serieReg);
    h.set(QStringLiteral("Numero"), numero);
    h.set(QStringLiteral("IdCausale"), idCausale);
    h.set(QStringLiteral("DataDocumento"), data);
    h.set(QStringLiteral("Mese"), data.month());
    h.set(QStringLiteral("DataPagamento"), data);
    // The competence period comes from the contract's first row only. With no rows, it keeps
    // whatever the copy gave.
    if (!c.righe.isEmpty()) {
        h.set(QStringLiteral("DataInizioComp"), c.righe.first().DaData);
        h.set(QStringLiteral("DataFineComp"), c.righe.first().AData);
    }
    if (t.IdDivisa.trimmed().isEmpty())
        h.set(QStringLiteral("IdDivisa"), g.clienteFatt->text(QStringLiteral("IdDivisa")));
    const MasterRecord& cli = *g.clienteFatt;
    // Under grouping type 1, a customer flagged with FlRifDestFattura 1 gets no destination on the
    // head.
    if (g.tipoRaggrupp == 1 && cli.integer(QStringLiteral("FlRifDestFattura")) == 1)
        h.set(QStringLiteral("IdDestinazione"), 0);
    h.set(QStringLiteral("FlSpeseBolli"), cli.integer(QStringLiteral("FlSpeseBolli")));
    h.set(QStringLiteral("FlSpeseIncasso"), cli.integer(QStringLiteral("FlSpeseIncasso")));
    h.set(QStringLiteral("FlSpeseBolliEse"), cli.integer(QStringLiteral("FlSpeseBolliEse")));
    if (s.p.FlLingua == 1)
        h.set(QStringLiteral("IdLingua"), cli.integer(QStringLiteral("IdLingua")));
    // Bank data by the payment's kind; the notes do not stop the run.
    if (CheckPagamento(t.IdPagamento, QStringLiteral("BO"))) {
        QString conto = s.p.IdContoBonifici.trimmed().isEmpty() ? t.IdContoBonifici
                                                                 : s.p.IdContoBonifici;
        if (conto.trimmed().isEmpty()) {
            conto = cli.text(QStringLiteral("IdContoBonifici"));
            if (!conto.trimmed().isEmpty())
                log.warning(QStringLiteral("Contratto %1: Assegnato c/to bonifici da anagrafica "
                                         "cliente, non specificato sul contratto")
                              .arg(rif));
        }
        if (conto.trimmed().isEmpty())
            log.warning(QStringLiteral("Fattura %1: c/to bonifici non specificato su "
                                     "contratto/anagrafica cliente")
                          .arg(rifF));
        h.set(QStringLiteral("IdContoBonifici"), conto);
    } else if (CheckPagamento(t.IdPagamento, QStringLiteral("RB"))) {
        // Bank and agency come from the contract. The customer's codes are used only when both of
        // the contract's codes are zero. A warning is written if either code is still zero.
        int banca = t.IdBanca, agenzia = t.IdAgenzia;
        if (banca == 0 && agenzia == 0) {
            banca = cli.integer(QStringLiteral("IdBanca"));
            agenzia = cli.integer(QStringLiteral("IdAgenzia"));
            if (banca != 0 || agenzia != 0)
                log.warning(QStringLiteral("Contratto %1: Assegnato abi/cab da anagrafica cliente, "
                                         "non specificate sul contratto")
                              .arg(rif));
        }
        if (banca == 0 || agenzia == 0)
            log.warning(QStringLiteral("Fattura %1: codici abi/cab non specificati su "
                                     "contratto/anagrafica cliente")
                          .arg(rifF));
        h.set(QStringLiteral("IdBanca"), banca);
        h.set(QStringLiteral("IdAgenzia"), agenzia);
    }
    // Unless the causale asks for a different destination, the destination is dropped. This
    // overrides the choices made above.
    if (g.causale->integer(QStringLiteral("FlRichiediDestDiversa")) != 1) {
        h.set(QStringLiteral("IdDestinazione"), 0);
        h.set(QStringLiteral("FlTipoDest"), 0);
    }
    // Rate of the day, per currency for the run.
    const QString divisa = h.text(QStringLiteral("IdDivisa"));
    // Each currency's rate is looked up once per run, at the invoice date. A currency with no rate
    // on file gets a rate of 1.
    auto cambio = s.cambi.find(divisa);
    if (cambio == s.cambi.end()) {
        const auto cd = m_masters.currencies().cambioAl(divisa, data);
        cambio = s.cambi.insert(divisa, cd ? cd->Cambio : Decimal(1));
    }
    // Decimals of the invoice's currency (0 for an unknown one).
    auto dec = s.decimali.find(divisa);
    if (dec == s.decimali.end())
        dec = s.decimali.insert(divisa, m_masters.currencies().LeggiDecimaliDivisa(divisa).value_or(
                                            DecimaliDivisa{0, 0}));
    // These decimals drive rounding of values for this group, such as the collection costs below.
    g.decPrezzo = dec->DecPrezzo;
    g.decValore = dec->DecValore;
    h.set(QStringLiteral("DataCambio"), data);
    h.set(QStringLiteral("Cambio"), QVariant::fromValue(*cambio));
    // Status flags and links copied from the contract are reset, so the new head starts unprinted,
    // unposted and unlinked.
    for (const char* zero : {"FlStampa", "FlGenFattura", "FlContab", "ProtMagazzino",
                             "KMovConAcconto", "KMovConAbbuono", "KFatturaRif", "FlSaldoProgetto",
                             "IdStagione"})
        h.set(QString::fromLatin1(zero), 0);
    h.set(QStringLiteral("IdProgetto"), QString());
    // Types 11 and 12 get zero competence year and month, which the grouping search expects for
    // them.
    const bool credito = g.tipoDoc == 11 || g.tipoDoc == 12;
    h.set(QStringLiteral("AnnoCompIVA"), credito ? 0 : anno);
    h.set(QStringLiteral("MeseCompIVA"), credito ? 0 : data.month());
    // Payments are cached per code for the run, including unknown codes. The cached entry is empty
    // for an unknown code, so it is not looked up again.
    auto pag = s.pagamenti.find(t.IdPagamento);
    if (pag == s.pagamenti.end())
        pag = s.pagamenti.insert(t.IdPagamento, m_masters.payments().pagamento(t.IdPagamento));
    // Without terms the invoice has no due dates: it is written, and the user told.
    if (t.IdPagamento.trimmed().isEmpty())
        log.warning(QStringLiteral("Fattura %1: pagamento non specificato sul contratto %2")
                        .arg(rifF, rif));
    else if (!*pag)
        log.warning(QStringLiteral("Fattura %1: pagamento %2 del contratto %3 inesistente")
                        .arg(rifF, t.IdPagamento, rif));
    Decimal spese;
    // Collection costs equal the number of instalments times the payment's per-instalment cost,
    // rounded to the value decimals. For example, 3 instalments at 2.50 with 2 decimals give 7.50.
    // They apply only when the customer's FlSpeseIncasso is 1.
    if (cli.integer(QStringLiteral("FlSpeseIncasso")) == 1 && *pag && !(*pag)->SpeseIncasso.isZero())
        spese = KRound(Decimal((*pag)->NumeroRate) * (*pag)->SpeseIncasso, g.decValore);
    h.set(QStringLiteral("SpeseIncasso"), QVariant::fromValue(spese));
    if (!g.destinazioneAmm)
        h.set(QStringLiteral("IdDestinazioneAmm"), 0);
    if (g.causale->integer(QStringLiteral("FlRicFiscale")) == 1)
        h.set(QStringLiteral("FlTipoDoc"), 1);
    h.set(QStringLiteral("IdOperatore"), m_idOperatore);
    const QString ivaCausale = g.causale->text(QStringLiteral("IdIva"));
    // The letter of intent and exemption are assigned twice, with the third argument 0 and then 2,
    // both against the causale's VAT code.
    AssegnaLetteraIntentoEsenzione(TNVESK_TipoDoc::tnFatturaContratto,
                                   h.text(QStringLiteral("IdClienteTp")), 0, h, data,
                                   h.text(QStringLiteral("IdCliente")), ivaCausale);
    AssegnaLetteraIntentoEsenzione(TNVESK_TipoDoc::tnFatturaContratto,
                                   h.text(QStringLiteral("IdClienteTp")), 2, h, data,
                                   h.text(QStringLiteral("IdCliente")), ivaCausale);
    // When commissions are enabled, each non-blank agent's percentage comes from the Agenti
    // master. Agents missing from the master are cached empty and leave the head's value
    // untouched.
    if (s.cfg.FlProvvigioniC == 1) {
        for (int i : {1, 2}) {
            const QString agente = h.text(QStringLiteral("IdAgente%1").arg(i));
            if (agente.trimmed().isEmpty())
                continue;
            auto a = s.agenti.find(agente);
            if (a == s.agenti.end())
                a = s.agenti.insert(agente, m_masters.store().find(QStringLiteral("Agenti"), {agente}));
            if (*a)
                h.set(QStringLiteral("Provvigione%1").arg(i),
                      QVariant::fromValue((*a)->decimal(QStringLiteral("PercProvvigione"))));
        }
    }
    // Inserting gives the new key, which is stored back on the head. The totals input is then
    // built from the written head, so GenerazioneTotaliFatture does not have to read it back.
    const int k = s.insTeste->inserisci(h);
    h.set(QStringLiteral("KFattCliT"), k);
    TestaTotali tt;
    tt.FlTipoDocumento = 1;
    tt.KDoc = k;
    tt.IdClienteTp = h.text(QStringLiteral("IdClienteTp"));
    tt.IdCliente = h.text(QStringLiteral("IdCliente"));
    tt.IdDivisa = divisa;
    tt.Cambio = h.decimal(QStringLiteral("Cambio"));
    tt.DataDocumento = data;
    tt.DataRiserva = data;
    tt.IdPagamento = h.text(QStringLiteral("IdPagamento"));
    for (int i = 0; i < 5; ++i)
        tt.Sconti[i] = h.decimal(QStringLiteral("Sconto%1").arg(i + 1));
    tt.Sconti[5] = h.decimal(QStringLiteral("ScontoPagamento"));
    tt.Acconto = h.decimal(QStringLiteral("Acconto"));
    tt.Abbuono = h.decimal(QStringLiteral("Abbuono"));
    // The collection costs written on the head are billed by the totals.
    tt.SpeseIncasso = h.decimal(QStringLiteral("SpeseIncasso"));
    g.testeTot.insert(k, tt);
    // The rows for the totals start empty; a new invoice has none yet.
    g.righeTot.insert(k, {});
    g.testa = h;
    // A zero row count marks a head that is new in this group, unlike the -1 set when joining an
    // existing head.
    g.conta = 0;
    // Records the new invoice as year#series#number.
    g.nuove << QStringLiteral("%1#%2#%3").arg(anno).arg(g.serieReg).arg(numero);
    return GeneraRighe(c, g, log);
}

// Computes and writes the totals of every invoice touched by the group. Heads created in this
// group use the totals input kept in memory. Others are read back from the tables. A UserError
// stops the whole group with the invoice key as its reference.
void TFVeskDMFatturazioneContratti::GenerazioneTotaliFatture(Gruppo& g) {
    Stato& s = *m_s;
    for (int k : g.listaFatture) {
        QString rif = QString::number(k);
        try {
            TestaTotali testa;
            QList<RigaTotali> righe;
            const bool nuova = g.testeTot.contains(k);
            if (nuova) {
                testa = g.testeTot.value(k);
                righe = g.righeTot.value(k);
            } else {
                std::tie(testa, righe) = leggiTotali(k);
            }
            RisultatoTotali r = s.totali->calcola(testa, righe);
            const bool contanti = CheckPagamento(testa.IdPagamento, QStringLiteral("CO"));
            // Cash payments get a down payment equal to the document total. The totals are
            // computed a second time, so the stored records reflect that down payment, and the
            // down payment is also written on the head.
            if (contanti) {
                // Cash: the whole document is paid on issue.
                testa.Acconto = r.TotaleDocumento;
                r = s.totali->calcola(testa, righe);
                SqlQuery& u = preparata(QStringLiteral("UPDATE %1 SET Acconto = :a WHERE KFattCliT = :k")
                                            .arg(s.colTeste->tabella()));
                u.bind(QStringLiteral(":a"), QVariant::fromValue(testa.Acconto))
                    .bind(QStringLiteral(":k"), k)
                    .exec();
            }
            // Old totals records are deleted first only for invoices that already existed before
            // this group.
            registraTotali(k, testa, r, !nuova);
            registraLettera(k, r);
        } catch (const UserError& e) {
            throw GruppoInterrotto{QStringLiteral("Fattura %1: Errore in calcolo totali documento")
                                       .arg(rif),
                                   e.text()};
        }
    }
}

} // namespace arv
