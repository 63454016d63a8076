/*
 * Checks and completes an intervention head before it is saved, and builds in memory the follow-up
 * intervention for the quantities beyond a contract bundle. ControlliTesta works in place on the
 * caller's data in a fixed order. Each check throws UserError through controlla, so the first
 * failure stops the rest. On the way it clears an incomplete call link, fills an empty currency,
 * aligns the destination type with its code and computes the head's durations and times.
 * GeneraInterventoAut reads an already saved intervention and reports its own errors by message
 * instead of throwing.
 */
#include "chiamataintervento.h"
#include "contracts/recordsql.h"
#include "core/configurazione.h"
#include "core/numerazione.h"
#include "gestioneinterventi.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "salvataggiointervento.h"

namespace arv {

namespace {

// A code of only spaces counts as empty, so such optional codes skip their existence check.
bool vuoto(const QString& s) {
    return s.trimmed().isEmpty();
}

// Throws at the first false check, so fields after it in ControlliTesta are left as typed.
void controlla(bool ok, const char* messaggio) {
    if (!ok)
        throw UserError(QString::fromUtf8(messaggio));
}

/// The free destination typed in the window: six lines, each ended by CR LF.
QString datiDestinazione(const QStringList& righe) {
    // Missing lines give empty values and lines past the sixth are ignored; with two lines "a","b"
    // the text is "RagioneSociale=a\r\nDatiAggiuntivi=b\r\nIndirizzo=\r\n" and so on down to
    // "IdProvincia=\r\n".
    static const char* const kNomi[] = {"RagioneSociale", "DatiAggiuntivi", "Indirizzo",
                                        "IdCAP",          "Localita",       "IdProvincia"};
    QString testo;
    for (int i = 0; i < 6; ++i)
        testo += QString::fromLatin1(kNomi[i]) + QLatin1Char('=') +
                 (i < righe.size() ? righe[i] : QString()) + QStringLiteral("\r\n");
    return testo;
}

} // namespace

void SalvataggioIntervento::ControlliTesta(DatiSalvataggioIntervento& dati) {
    Db& db = Host::current().db();
    Masters m(Host::current());
    InterventiT& t = dati.testa;
    // With no valid date the typed year stays, and a year of 0 is refused on the next line.
    if (t.Data.isValid())
        t.Anno = t.Data.year();
    controlla(t.Anno != 0, "Anno documento non valido");
    controlla(t.IdIntervento != 0, "Numero intervento non valido");
    controlla(m.accounts().conto(t.IdContoTp, t.IdConto).has_value(), "Codice cliente errato");

    // A call link without number or year is no link; a cleared link is 0 and empty throughout.
    if (t.IdChiamata == 0 || t.AnnoChiamata == 0) {
        t.IdChiamata = 0;
        t.AnnoChiamata = 0;
        t.FlChiamataChiusa = 0;
        t.KChiamateT = 0;
    }
    // The last argument is true only on insert; a false result means ControllaChiamata already
    // showed its message, hence the silent abort.
    if (!ControllaChiamata(db, t, ModoControlloChiamata::Salvataggio,
                           dati.tipoOperazione == DatiSalvataggioIntervento::Inserimento))
        throw SilentAbort();

    MasterStore& store = m.store();
    if (!vuoto(t.IdClienteFatt))
        controlla(m.accounts().conto(t.IdContoTp, t.IdClienteFatt).has_value(),
                  "Codice cliente di fatturazione errato");
    if (!vuoto(t.IdEsenzione))
        controlla(store.exists(QStringLiteral("Iva"), {t.IdEsenzione.trimmed()}),
                  "Tipo esenzione errato");
    controlla(store.exists(QStringLiteral("Pagamenti"), {t.IdPagamento.trimmed()}),
              "Codice pagamento errato");
    if (t.IdBanca != 0) {
        controlla(store.exists(QStringLiteral("Banche"), {t.IdBanca}), "Codice banca errato");
        if (t.IdAgenzia != 0)
            controlla(store.exists(QStringLiteral("Agenzie"), {t.IdBanca, t.IdAgenzia}),
                      "Codice agenzia bancaria errato");
    }
    // An empty currency is the accounting currency, as the amounts already read it.
    if (vuoto(t.IdDivisa))
        t.IdDivisa = m.currencies().monetaConto();
    // Runs after the empty currency was replaced, so an empty currency passes when the accounting
    // currency exists.
    controlla(store.exists(QStringLiteral("Divise"), {t.IdDivisa.trimmed()}),
              "Codice divisa errato");
    controlla(!t.Cambio.isZero(), "Cambio non valido");
    if (!vuoto(t.IdProgetto))
        controlla(store.exists(QStringLiteral("Progetti"), {t.IdProgetto.trimmed()}),
                  "Codice progetto errato");

    if (t.FlFatto == 1) {
        controlla(!vuoto(t.IdTecnico), "Tecnico intervento mancante!");
        controlla(t.DataInter.isValid(), "Data Intervento effettiva mancante!");
    }
    if (t.FlDaFatturare == 1)
        controlla(t.DataInter.isValid(), "Data effettiva intervento mancante!");

    // A destination code is kept only with type 1, and type 1 without a code falls back to 0; for
    // example code 5 with type 2 becomes code 0, type 2.
    if (t.IdDestinazione != 0 && t.FlTipoDest != 1)
        t.IdDestinazione = 0;
    if (t.FlTipoDest == 1 && t.IdDestinazione == 0)
        t.FlTipoDest = 0;
    if (t.IdDestinazione != 0)
        controlla(m.accounts().destinazione(t.IdContoTp, t.IdConto, t.IdDestinazione).has_value(),
                  "Codice destinazione errato");
    // Any type other than 2 clears the stored free destination text.
    t.DatiDestinazione = t.FlTipoDest == 2 ? datiDestinazione(dati.destinazioneLibera) : QString();

    auto g = creaGestioneInterventi();
    // First pass on the typed head times; with per-row technicians it runs again after the times
    // are replaced below.
    g->INT_calcolaDurataTesta(t);

    // Pointers into dati.righe, which stays unchanged while they are used.
    QList<const InterventiR*> vive;
    for (const RigaLavoroIntervento& w : dati.righe)
        if (w.stato != RigaLavoroIntervento::Cancellata)
            vive << &w.riga;
    // A head with no live rows is refused only when it is marked done.
    controlla(!(vive.isEmpty() && t.FlFatto == 1), "Nessun rigo presente");

    if (VESK_CfgModulo.FlTecnici == 1) {
        // With per-row technicians the head spans the rows' times.
        std::optional<Decimal> inizio, fine;
        // Zero times are skipped; rows 8–10 and 9–12 with a third at 0–0 give the head 8 to 12,
        // and with all zero the head keeps its own times.
        for (const InterventiR* r : vive) {
            if (!r->OraIni.isZero() && (!inizio || r->OraIni < *inizio))
                inizio = r->OraIni;
            if (!r->OraFin.isZero() && (!fine || r->OraFin > *fine))
                fine = r->OraFin;
        }
        if (inizio)
            t.OraIni = *inizio;
        if (fine)
            t.OraFin = *fine;
        g->INT_calcolaDurataTesta(t);
    }
}

std::optional<InterventoPreparato> SalvataggioIntervento::GeneraInterventoAut(int kInterventiT) {
    try {
        Db& db = Host::current().db();
        SqlQuery q(db, recordsql::select<InterventiR>(
                           QStringLiteral(" WHERE KInterventiT = :k AND FlCopie = 1 "
                                          "AND QuantitaFatt <> 0 ORDER BY NumOrdine")));
        q.bind(QStringLiteral(":k"), kInterventiT).exec();
        const QList<InterventiR> eccedenze = recordsql::readAll<InterventiR>(q);
        // No row exceeds its bundle: no follow-up and no message.
        if (eccedenze.isEmpty())
            return std::nullopt;
        const std::optional<InterventiT> salvata = interventi::leggiTesta(db, kInterventiT);
        if (!salvata)
            return std::nullopt;
        InterventoPreparato p;
        InterventiT& t = p.testa;
        t = *salvata;
        // The copy drops its key, stock movement, protocol and billing document links, so it
        // starts as an unsaved, unbilled intervention.
        t.KInterventiT = 0;
        t.KMovMag = 0;
        t.ProtMagazzino = 0;
        t.FlTipoDocumento = -1;
        t.KTestaDoc = 0;
        t.Numero = 0;
        t.Serie = 0;
        t.DataDocumento = QDate();
        if (!vuoto(VESK_CfgModulo.IdTipoIntervento))
            t.IdTipoIntervento = VESK_CfgModulo.IdTipoIntervento;
        // The number comes from the intervention numbering of the copied head's year.
        t.IdIntervento = NumerazioneDocumenti(db).RecuperaNumDoc(
            static_cast<int>(TipoProtocollo::Interventi), t.Anno, 0);

        auto g = creaGestioneInterventi();
        int progressivo = 0;
        for (InterventiR r : eccedenze) {
            ++progressivo;
            const int origine = r.KInterventiR;
            r.KInterventiR = 0;
            r.KInterventiT = 0;
            // Rows are renumbered from 1 in excess order; the third excess row gets order 3072,
            // progressive 3.
            r.NumOrdine = progressivo * 1024;
            r.ProgRiga = progressivo;
            r.RifProgRiga = progressivo;
            if (!vuoto(t.IdEsenzione))
                r.IdIva = t.IdEsenzione;
            // The excess alone, to invoice; the link keeps the contract bundle from counting
            // it a second time.
            r.Quantita = r.QuantitaFatt;
            // The excess is moved into Quantita, so the new row carries nothing beyond a bundle.
            r.QuantitaFatt = Decimal();
            r.FlCopie = 0;
            r.FlNonFatturare = 0;
            r.KInterventiRColl = origine;
            // The offer was taken by the first row.
            r.KOffertaR = 0;
            r.FlSaldoRigo = 0;
            r.QuantitaSaldo = Decimal();
            r.Stato = RigaLavoroIntervento::Nuova;
            // A false result ends the preparation with no follow-up, leaving any message to
            // GenerazioneInterventoR.
            if (!g->GenerazioneInterventoR(t, r, true))
                return std::nullopt;
            p.righe << RigaLavoroIntervento{r, RigaLavoroIntervento::Nuova};
        }
        KMessage(QStringLiteral("Generazione automatica nuovo intervento nr <%1> completata !")
                     .arg(t.IdIntervento),
                 MsgType::Information);
        return p;
    } catch (const SilentAbort&) {
    } catch (const Error& e) {
        KMessage(e.text(), MsgType::Error);
    }
    return std::nullopt;
}

} // namespace arv
