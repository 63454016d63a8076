/*
 * Builds and stores the intervention a call books, inside the caller's transaction. scrivi fills
 * missing call dates, builds the head from the call with testaDaChiamata and adds travel data from
 * capTrasferta, then inserts the head. It builds the rows with righeIntervento, numbers and
 * inserts them, updates contract copies and plants, and recomputes durations and totals. Last, it
 * writes the intervention's number and key back into the call map. ScriviIntervento turns every
 * Error, and SilentAbort, into one UserError beginning "generazione intervento".
 */
#include "salvataggiochiamata.h"

#include "contracts/recordsql.h"
#include "contracts/righecontratto.h"
#include "core/configurazione.h"
#include "core/dmivesk.h"
#include "core/modulo.h"
#include "core/numerazione.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/masters/rowtypes.h"
#include "host/sales/totalidocumento.h"
#include "interventions/chiamataintervento.h"
#include "interventions/gestioneinterventi.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

QString testo(const QVariantMap& m, const char* c) {
    return m.value(QString::fromLatin1(c)).toString().trimmed();
}

int intero(const QVariantMap& m, const char* c) {
    return m.value(QString::fromLatin1(c)).toInt();
}

/// A failure of the service has been shown already; the call's save reports what failed.
void richiedi(bool ok, const char* messaggio) {
    if (!ok)
        throw UserError(QString::fromUtf8(messaggio));
}

QString dataItaliana(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

/// The head of the intervention from the call: same-named columns, then the call's own rules.
InterventiT testaDaChiamata(Db& db, Masters& m, const QVariantMap& c) {
    InterventiT t;
    t.IdContoTp = testo(c, "IdContoTp");
    t.IdConto = testo(c, "IdConto");
    t.IdDestinazione = intero(c, "IdDestinazione");
    t.IdContatto = intero(c, "IdContatto");
    t.DatiDestinazione = testo(c, "DatiDestinazione");
    t.IdTipoIntervento = testo(c, "IdTipoIntervento");
    t.IdTipoGuasto = testo(c, "IdTipoGuasto");
    t.DurataPre = Decimal::fromVariant(c.value(QStringLiteral("DurataPre")));
    t.KContrattiT = intero(c, "KContrattiT");
    t.KImpiantiT = intero(c, "KImpiantiT");
    t.IdProgetto = testo(c, "IdProgetto");
    t.IdTecnico = testo(c, "IdTecnicoAtt");
    // The fault description is looked up only for a given fault type; an unknown code leaves it
    // empty.
    if (!t.IdTipoGuasto.isEmpty()) {
        SqlQuery g(db, QStringLiteral("SELECT DsTipoGuasto FROM PAST_TipiGuasto WHERE IdTipoGuasto = :g"));
        g.bind(QStringLiteral(":g"), t.IdTipoGuasto).exec();
        if (g.next())
            t.DsTipoGuasto = g.text(QStringLiteral("DsTipoGuasto"));
    }
    // Date and year come from DataIntervento, which scrivi makes valid first; the number is the
    // next one of that year's intervention numbering, and a result below 1 stops the booking.
    t.Data = c.value(QStringLiteral("DataIntervento")).toDate();
    t.Anno = t.Data.year();
    t.IdIntervento = NumerazioneDocumenti(db).RecuperaNumDoc(
        static_cast<int>(TipoProtocollo::Interventi), t.Anno, 0);
    if (t.IdIntervento < 1)
        throw UserError(QStringLiteral("Protocolli Interventi non presenti!"));
    t.DataPrev = c.value(QStringLiteral("DataPrev")).toDate();
    // DataInter starts equal to the planned date; the letter of intent below is searched at that
    // date.
    t.DataInter = t.DataPrev;
    // The intervention finds its call again by number and the call's own year.
    t.AnnoChiamata = intero(c, "Anno");
    t.Note = testo(c, "NoteIntervento");
    t.IdChiamata = intero(c, "IdChiamata");
    t.KChiamateT = intero(c, "KChiamateT");
    t.FlTipoDest = t.IdDestinazione > 0 ? 1 : 0;

    auto gestione = creaGestioneInterventi();
    // With a contract, the contract's data are read and the customer read is skipped.
    if (t.KContrattiT != 0)
        richiedi(gestione->INT_LeggiDatiContratto(t.KContrattiT, t), "Errore in lettura contratto!");
    else
        richiedi(gestione->INT_LeggiDatiCliente(t, t.IdConto, t.IdDestinazione, false),
                 "Errore in lettura dati cliente!");
    // A customer without a currency of its own works in the accounting currency.
    if (t.IdDivisa.trimmed().isEmpty())
        t.IdDivisa = m.currencies().monetaConto();
    // Currency data are read only when a currency is known after the fallback.
    if (!t.IdDivisa.isEmpty())
        richiedi(gestione->INT_LeggiDatiDivisa(t, t.IdDivisa), "Errore in lettura dati divisa!");

    // Exemption: the customer's letter of intent in force, or the module's rule.
    if (m.settings().gestioneLettereIntento()) {
        if (const auto lettera = m.vat().letteraValida(t.IdContoTp, t.IdConto, t.DataInter)) {
            t.IdEsenzione = lettera->text(QStringLiteral("IdEsenzione"));
            t.KLettera = lettera->integer(QStringLiteral("KLettera"));
        }
    } else {
        // Without letters of intent, the exemption comes from PERS_ImpostaIdEsenzione applied to a
        // map copy of the head without IdCliente; only IdEsenzione is taken back.
        QVariantMap v = valoriDaRecord(t);
        v.remove(QStringLiteral("IdCliente"));
        DMIVESK().PERS_ImpostaIdEsenzione(false, v, t.DataInter);
        t.IdEsenzione = v.value(QStringLiteral("IdEsenzione")).toString();
    }
    return t;
}

struct Cap {
    QString cliente;
    QString destinazione;
};

/// The postal codes of the travel data; a destination's agents replace the head's.
Cap capTrasferta(Masters& m, InterventiT& t) {
    Cap cap;
    if (const auto conto = m.accounts().conto(t.IdContoTp, t.IdConto))
        cap.cliente = conto->text(QStringLiteral("IdCap"));
    if (t.IdDestinazione > 0) {
        if (const auto d = m.accounts().destinazione(t.IdContoTp, t.IdConto, t.IdDestinazione)) {
            cap.destinazione = d->text(QStringLiteral("IdCap"));
            for (const auto& [col, campo] : {std::pair{"IdAgente1", &t.IdAgente1},
                                             std::pair{"IdAgente2", &t.IdAgente2}}) {
                const QString a = d->text(QString::fromLatin1(col)).trimmed();
                if (!a.isEmpty() && a != *campo)
                    *campo = a;
            }
        }
    }
    return cap;
}

/// The rows a booked call writes, in order: the descriptive row, the template rows of the
/// intervention type, the call rows marked for the intervention.
QList<InterventiR> righeIntervento(Db& db, Masters& m, TFVeskDMGestioneInterventi& g,
                                   InterventiT& t, const QVariantMap& c,
                                   const QList<QVariantMap>& righeChiamata, const Cap& cap) {
    QList<InterventiR> righe;
    // Without a descriptive row type no intervention is written.
    const std::optional<int> descrittivo =
        m.rowTypes().TRGetTipoRigoDefault(kTipoDocumentoRigheInterventi, RuoloTipoRigo::Descrittivo);
    if (!descrittivo)
        throw UserError(QStringLiteral("Non è stato trovato il tipo rigo descrittivo per il DDT. "
                                       "Occorre configurare la tabella dei tipi rigo DDT prima di "
                                       "proseguire."));
    InterventiR d;
    d.TipoRigo = *descrittivo;
    // The first row names the call by number and by date as dd/MM/yyyy; the call's notes go on it
    // only when the module's FlNoteChiamata is 1.
    d.Descrizione = QStringLiteral("INTERVENTO GENERATO DALLA CHIAMATA N° %1 DEL %2")
                        .arg(intero(c, "IdChiamata"))
                        .arg(dataItaliana(c.value(QStringLiteral("Data")).toDate()));
    d.KChiamateT = t.KChiamateT;
    if (VESK_CfgModulo.FlNoteChiamata == 1 && !d.Descrizione.isEmpty())
        d.Note01 = testo(c, "NoteChiamata");
    righe << d;

    // Completion shared by template and product rows, in this order: product data, the
    // intervention type's rules with the postal codes, VAT, then amounts computed with that VAT. A
    // head exemption overrides every row's VAT; otherwise a row without VAT takes the default for
    // its row type.
    const auto completa = [&](InterventiR& r) {
        r.IdTecnico = t.IdTecnico;
        r.KChiamateT = t.KChiamateT;
        if (!r.IdProdotto.trimmed().isEmpty())
            richiedi(g.GenerazioneInterventoR(t, r, false), "Errore in scrittura righe intervento!");
        g.INT_AggiornaRigheTipoIntervento(t, r, cap.destinazione, cap.cliente);
        if (!t.IdEsenzione.trimmed().isEmpty())
            r.IdIva = t.IdEsenzione;
        else if (r.IdIva.trimmed().isEmpty())
            r.IdIva = m.CodiceIvaRigo(QString(), r.TipoRigo, kTipoDocumentoRigheInterventi);
        g.VESK_CalcolaImportiRiga(t, r);
    };

    // With a known intervention type, its billing flag goes on the head and its template rows
    // follow in NumOrdine order, KTipoInterventoR breaking ties.
    if (!t.IdTipoIntervento.isEmpty()) {
        SqlQuery q(db, recordsql::select<TipIntervT>(QStringLiteral(" WHERE IdTipoIntervento = :t")));
        q.bind(QStringLiteral(":t"), t.IdTipoIntervento).exec();
        const QList<TipIntervT> tipi = recordsql::readAll<TipIntervT>(q);
        if (!tipi.isEmpty()) {
            t.FlDaFatturare = tipi.first().FlFatturare;
            SqlQuery qr(db, recordsql::select<TipIntervR>(
                                QStringLiteral(" WHERE KTipoInterventoT = :k ORDER BY NumOrdine, KTipoInterventoR")));
            qr.bind(QStringLiteral(":k"), tipi.first().KTipoInterventoT).exec();
            for (const TipIntervR& s : recordsql::readAll<TipIntervR>(qr)) {
                InterventiR r;
                r.TipoRigo = s.TipoRigo;
                r.IdProdotto = s.IdProdotto;
                r.DsCodProdotto = s.DsCodProdotto;
                r.Descrizione = s.Descrizione;
                r.Note01 = s.Note01;
                r.IdUm = s.IdUm;
                r.Quantita = s.Quantita;
                r.Prezzo = s.Prezzo;
                r.CatRiga = s.CatRiga;
                // A template row with zero quantity takes the module's default quantity when that
                // is not zero.
                if (r.Quantita.isZero() && !VESK_CfgModulo.Quantita.isZero())
                    r.Quantita = VESK_CfgModulo.Quantita;
                completa(r);
                righe << r;
            }
        }
    }

    for (const QVariantMap& rc : righeChiamata) {
        // Only call rows with FlIntervento 1 become intervention rows.
        if (intero(rc, "FlIntervento") != 1)
            continue;
        InterventiR r;
        r.TipoRigo = intero(rc, "TipoRigo");
        r.IdProdotto = testo(rc, "IdProdotto");
        r.IdTecnico = t.IdTecnico;
        // Product rows get quantity 1 and the technician's warehouse and are completed; rows
        // without a product skip completion.
        if (!r.IdProdotto.isEmpty()) {
            r.Quantita = Decimal(1);
            r.IdMagazzino = g.VESK_AssegnaMagazzinoTecnico(t.IdTecnico);
            completa(r);
        }
        // The call row's texts are copied after completion, so they replace whatever completion
        // put in these fields.
        r.Note01 = testo(rc, "Note01");
        r.Note02 = testo(rc, "DescrizioneGuasto");
        r.Descrizione = testo(rc, "Descrizione");
        r.MatricolaProduttore = testo(rc, "MatricolaProduttore");
        r.CodInterno = testo(rc, "CodInterno");
        r.KChiamateT = t.KChiamateT;
        r.KChiamateR = intero(rc, "KChiamateR");
        r.KImpiantiR = intero(rc, "KImpiantiR");
        // A row tied to a plant takes its schema; FlManProg is 1 only when that schema is not 0.
        if (r.KImpiantiR != 0) {
            r.IdSchema = schemaRigaImpianto(db, r.KImpiantiR);
            r.FlManProg = r.IdSchema != 0 ? 1 : 0;
        }
        righe << r;
    }
    return righe;
}

EsitoSalvataggioChiamata scrivi(Db& db, QVariantMap& c, const QList<QVariantMap>& righeChiamata) {
    Masters m(Host::current());
    auto g = creaGestioneInterventi();
    // No intervention without dates: the call's date and the day after it.
    if (!c.value(QStringLiteral("DataIntervento")).toDate().isValid())
        c.insert(QStringLiteral("DataIntervento"), c.value(QStringLiteral("Data")).toDate());
    if (!c.value(QStringLiteral("DataPrev")).toDate().isValid())
        c.insert(QStringLiteral("DataPrev"), c.value(QStringLiteral("Data")).toDate().addDays(1));
    InterventiT t = testaDaChiamata(db, m, c);
    const Cap cap = capTrasferta(m, t);
    g->VESK_DatiTrasferta(t, cap.cliente, cap.destinazione);
    richiedi(g->GenerazioneInterventoT(t), "Errore in lettura dati cliente!");
    // The head is stored before the rows because each row needs its key k.
    const int k = g->InserisciTesta(t);

    QList<InterventiR> righe = righeIntervento(db, m, *g, t, c, righeChiamata, cap);
    int progressivo = 0;
    for (InterventiR& r : righe) {
        ++progressivo;
        r.KInterventiT = k;
        // Rows are numbered from 1 in the order righeIntervento returned them; NumOrdine leaves
        // gaps of 1024, so the third row has ProgRiga 3 and NumOrdine 3072.
        r.NumOrdine = progressivo * 1024;
        r.ProgRiga = progressivo;
        r.RifProgRiga = progressivo;
        r.IdContoTp = t.IdContoTp;
        r.IdConto = t.IdConto;
        r.IdDestinazione = t.IdDestinazione;
        // Rows with a category are matched against the contract's allowance before they are
        // inserted.
        if (r.CatRiga > 0)
            g->INT_AbbinamentoMonteContratto(t, r);
        r.KInterventiR = interventi::inserisciRiga(db, r);
        const QVariantMap v = valoriDaRecord(r);
        // After each insert, a contract row updates the contract's copy quantities and a plant row
        // updates the plant; a false result stops the booking.
        if (r.KContrattiR != 0 && !DMIVESK().PERS_AggiornaQuantitaCopie(0, r.KContrattiR, v, false))
            throw UserError(QStringLiteral("Errore in aggiornamento quantità copie su contratto"));
        if (r.KImpiantiR != 0 && !DMIVESK().PERS_AggiornaImpianto(0, valoriDaRecord(t), v))
            throw UserError(QStringLiteral("Errore in aggiornamento quantità copie su contratto"));
    }
    // The duration comes from the rows as stored, read back by k, then the head's own duration;
    // the head is rewritten by KInterventiT.
    t.Durata = g->INT_CalcolaDurataRighe(t, interventi::leggiRighe(db, k), false);
    g->INT_calcolaDurataTesta(t);
    recordsql::update(db, t, {QStringLiteral("KInterventiT")});
    TotaliDocumento totali(m, Host::current().config());
    // Totals are computed on the stored intervention, so every row must already be inserted.
    if (!totali.TOTDOCS_Calcola(0, k))
        throw UserError(QStringLiteral("Errore nel calcolo dei totali dell'intervento"));

    // The number and key go back into the call map, which SalvataggioDati then writes into the
    // head.
    c.insert(QStringLiteral("IdIntervento"), t.IdIntervento);
    c.insert(QStringLiteral("KInterventiT"), k);
    EsitoSalvataggioChiamata esito;
    esito.kInterventiT = k;
    esito.idIntervento = t.IdIntervento;
    const QString avviso = QStringLiteral("Generato l'intervento n° %1 per il giorno %2")
                               .arg(t.IdIntervento)
                               .arg(dataItaliana(t.DataPrev));
    // With FlManInt 1 the user is asked whether to edit the intervention, and Yes sets
    // apriIntervento; otherwise a plain notice is shown.
    if (VESK_CfgModulo.FlManInt == 1)
        esito.apriIntervento = KMessage(avviso + QStringLiteral(" modifico ? "), MsgType::Confirmation,
                                        MsgButtons::YesNo) == mrYes;
    else
        KMessage(avviso, MsgType::Information);
    return esito;
}

} // namespace

EsitoSalvataggioChiamata ScriviIntervento(Db& db, QVariantMap& chiamata,
                                          const QList<QVariantMap>& righe) {
    // SilentAbort gets a generic text; any other Error keeps its own text after the "generazione
    // intervento" line.
    try {
        return scrivi(db, chiamata, righe);
    } catch (const SilentAbort&) {
        throw UserError(QStringLiteral("generazione intervento\nErrore in generazione intervento!"));
    } catch (const Error& e) {
        throw UserError(QStringLiteral("generazione intervento\n") + e.text());
    }
}

} // namespace arv
