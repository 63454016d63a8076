/*
 * Fills intervention rows, computes their amounts and durations, and copies a whole intervention.
 * `calcolaImportiRigaIntervento` is the single amount rule. `parametri` supplies it with discount
 * counts, sign and decimals from the host settings and the currency, and `controValore` turns each
 * amount into the accounting currency at the head's exchange rate. `GenerazioneInterventoR`
 * completes a row from its head and article, then computes amounts and revenue accounts, in that
 * order. `DuplicazioneIntervento` is the one method here that opens and commits its own write
 * transaction. Failures go through `mostra` as a message and come back as false or -1.
 */
#include "gestioneinterventi.h"

#include "contracts/righecontratto.h"
#include "core/configurazione.h"
#include "core/dmivesk.h"
#include "core/modulo.h"
#include "core/numerazione.h"
#include "core/orari.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/numeric.h"
#include "host/sales/totalidocumento.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

namespace arv {

namespace {

// A code of only spaces counts as absent, so every "is it set" test here trims first.
bool vuoto(const QString& s) {
    return s.trimmed().isEmpty();
}

/// x := x + s x (m x x) / 100 for each percentage in use.
Decimal catena(Decimal x, const QList<Decimal>& sconti, int quanti, int segno) {
    // Stops at `quanti` or at the list's end, whichever comes first, so `quanti` 0 leaves x
    // unchanged. Example with segno -1 and percentages {10, 5}: 100 + (10 x -100)/100 = 90, then
    // 90 + (5 x -90)/100 = 85.5. No rounding happens between steps.
    for (int k = 0; k < quanti && k < sconti.size(); ++k)
        x = x + (sconti[k] * (Decimal(segno) * x)).divide(Decimal(100));
    return x;
}

// A SilentAbort passes without any message, and every other Error is shown as an error. The result
// is always false, so a catch block can write `return mostra(e)`.
bool mostra(const Error& e) {
    if (!dynamic_cast<const SilentAbort*>(&e))
        KMessage(e.text(), MsgType::Error);
    return false;
}

} // namespace

// The number of head discounts comes from `p.scontiTesta`, while the payment discount always
// applies once. Rounding happens only at the end. Example: net 85.50 with head discount 10 and
// payment discount 2 at segno -1 gives 76.95, then 75.411, stored as 75.41 at two decimals.
Decimal nettoNettoIntervento(const InterventiT& t, const Decimal& importoNetto,
                             const ParametriImportiIntervento& p) {
    Decimal nn = catena(importoNetto, {t.Sconto1, t.Sconto2, t.Sconto3, t.Sconto4, t.Sconto5},
                        p.scontiTesta, p.segno);
    nn = catena(nn, {t.ScontoPagamento}, 1, p.segno);
    return KRound(nn, p.decimaliValore);
}

void calcolaImportiRigaIntervento(const InterventiT& t, InterventiR& r,
                                  const ParametriImportiIntervento& p,
                                  const std::function<Decimal(const Decimal&)>& controValore) {
    // The row discounts work on the unrounded product, so the net does not carry the gross's
    // rounding; the head discounts then work on the rounded net, as the invoice will.
    const Decimal g = r.Quantita * r.Prezzo;
    // The gross is rounded only for storage. Example: 3 x 0.3333 = 0.9999 is stored as 1.00, and a
    // 10 row discount works on 0.9999, giving 0.89991, so the net is 0.90.
    r.ImportoLordo = KRound(g, p.decimaliValore);
    const Decimal netto =
        catena(g, {r.Sconto1, r.Sconto2, r.Sconto3, r.Sconto4, r.Sconto5}, p.scontiRiga, p.segno);
    r.ImportoNetto = KRound(netto, p.decimaliValore);
    // Reads the rounded `ImportoNetto` written just above, so this line must stay after it.
    r.ImportoNN = nettoNettoIntervento(t, r.ImportoNetto, p);
    // Each of the three counter-values converts its own stored amount, so all three lines must
    // come after the amounts they read.
    r.ControValoreL = controValore(r.ImportoLordo);
    r.ControValoreN = controValore(r.ImportoNetto);
    r.ControValoreNN = controValore(r.ImportoNN);
}

// A `decimali` of 0 or more forces the value decimals; `VESK_CalcolaImportiRiga` passes 2. A value
// of -1 looks the currency up instead, with a blank `IdDivisa` meaning the account currency. When
// that currency has no decimals record, the host's format 4 is used.
ParametriImportiIntervento TFVeskDMGestioneInterventi::parametri(const InterventiT& t, int decimali) {
    const HostSettings s = Host::current().settings();
    ParametriImportiIntervento p;
    p.scontiRiga = s.rowDiscounts();
    p.scontiTesta = s.headDiscounts();
    p.segno = s.discountSign();
    p.decimaliConto = s.decimals(2);
    if (decimali >= 0) {
        p.decimaliValore = decimali;
    } else {
        const auto d = masters().currencies().LeggiDecimaliDivisa(
            vuoto(t.IdDivisa) ? masters().currencies().monetaConto() : t.IdDivisa);
        p.decimaliValore = d ? d->DecValore : s.decimals(4);
    }
    return p;
}

// Uses the same blank-currency rule as `parametri`, together with the head's `DataCambio` and
// `Cambio`, and rounds to the host's amount format 2.
Decimal TFVeskDMGestioneInterventi::controValore(const InterventiT& t, const Decimal& importo) {
    const QString divisa = vuoto(t.IdDivisa) ? masters().currencies().monetaConto() : t.IdDivisa;
    return masters().currencies().CalcValoreEURO(divisa, Host::current().settings().decimals(2),
                                                 t.DataCambio, t.Cambio, importo);
}

// Always uses two value decimals, whatever the currency. `GenerazioneInterventoR` passes -1
// instead, which takes the currency's own decimals.
void TFVeskDMGestioneInterventi::VESK_CalcolaImportiRiga(const InterventiT& t, InterventiR& r) {
    calcolaImportiRigaIntervento(t, r, parametri(t, 2),
                                 [&](const Decimal& v) { return controValore(t, v); });
}

// An unknown product code throws before any field of the row is written, so the caller's row is
// left untouched. The head's account and destination always overwrite the row's own. The
// technician and warehouse are filled only when empty or zero.
bool TFVeskDMGestioneInterventi::GenerazioneInterventoR(const InterventiT& t, InterventiR& r,
                                                        bool calcolaImporti) {
    try {
        Masters& m = masters();
        std::optional<MasterRecord> articolo;
        if (!vuoto(r.IdProdotto)) {
            articolo = m.articles().articolo(r.IdProdotto);
            if (!articolo)
                throw UserError(QStringLiteral("Codice prodotto non valido!"));
        }
        r.IdContoTp = t.IdContoTp;
        r.IdConto = t.IdConto;
        r.IdDestinazione = t.IdDestinazione;
        if (vuoto(r.IdTecnico))
            r.IdTecnico = t.IdTecnico;
        // Runs after the technician may have been inherited from the head, so the warehouse
        // follows the technician the row ends up with.
        if (r.IdMagazzino == 0)
            r.IdMagazzino = VESK_AssegnaMagazzinoTecnico(r.IdTecnico);
        // The row type must be settled before the VAT code, because `CodiceIvaRigo` reads
        // `TipoRigo`. When no default type exists for the role, the row stays at 0.
        if (r.TipoRigo == 0) {
            // Two combinations stay without a type (an article without quantity; a quantity
            // without article and price): the row check refuses them rather than guess.
            const RuoloTipoRigo ruolo =
                RowTypeService::ruoloDaContenuto(articolo.has_value(), r.Quantita, r.Prezzo);
            if (ruolo != RuoloTipoRigo::Nessuno)
                r.TipoRigo = m.rowTypes()
                                 .TRGetTipoRigoDefault(kTipoDocumentoRigheInterventi, ruolo)
                                 .value_or(0);
        }
        if (articolo) {
            // The customer's own code and description of the article come before the article's.
            const auto codice = m.articles().codiceConto(r.IdProdotto, t.IdContoTp, t.IdConto);
            if (codice && !vuoto(codice->text(QStringLiteral("DsCodProdotto"))))
                r.DsCodProdotto = codice->text(QStringLiteral("DsCodProdotto"));
            if (vuoto(r.DsCodProdotto))
                r.DsCodProdotto = r.IdProdotto;
            if (vuoto(r.Descrizione) && codice)
                r.Descrizione = codice->text(QStringLiteral("Descrizione"));
            if (vuoto(r.Descrizione))
                r.Descrizione = articolo->text(QStringLiteral("DsProdotto1"));
            if (vuoto(r.IdUm))
                r.IdUm = articolo->text(QStringLiteral("IdUM1"));
            // Only a factor of 0 or 1 is recomputed, so a different factor set by the caller is
            // kept. A unit with no factor falls back to 1.
            if (r.FattConvProd.isZero() || r.FattConvProd == Decimal(1))
                r.FattConvProd =
                    ArticleService::fattoreConversione(*articolo, r.IdUm).value_or(Decimal(1));
            // The VAT follows the row type, known only now: a gift takes the gift code.
            if (!vuoto(t.IdEsenzione)) {
                // The head's exemption code replaces any row VAT code, even one that is already
                // set.
                r.IdIva = t.IdEsenzione;
            } else if (vuoto(r.IdIva)) {
                r.IdIva = m.CodiceIvaRigo(articolo->text(QStringLiteral("IdIva")), r.TipoRigo,
                                          kTipoDocumentoRigheInterventi);
            }
            if (vuoto(r.IdTipoRicavo))
                r.IdTipoRicavo = articolo->text(QStringLiteral("IdTipoRicavo"));
        }
        // When `calcolaImporti` is false, the stored amounts are left exactly as they came in.
        if (calcolaImporti)
            calcolaImportiRigaIntervento(t, r, parametri(t, -1),
                                         [&](const Decimal& v) { return controValore(t, v); });
        // Revenue accounts are looked up only for article rows that have none yet. The row goes
        // through a value map, so any field the callee changes reaches `r`. When the callee fails,
        // `r` keeps its earlier values and false is returned with no message shown here.
        if (vuoto(r.IdContoRicavo) && articolo) {
            QVariantMap riga = valoriDaRecord(r);
            if (!DMIVESK().VESK_ImpostaContiRigoDoc(TDMIVESK::kDocInterventi, valoriDaRecord(t),
                                                    riga))
                return false;
            r = recordDaValori<InterventiR>(riga);
        }
        return true;
    } catch (const Error& e) {
        return mostra(e);
    }
}

// `Durata` is the sum of both time slots. `DurataTotale` counts at least one technician. Example:
// `Durata` 2.5 with `NrTecnici` 3 gives 7.5, and with `NrTecnici` 0 gives 2.5.
void TFVeskDMGestioneInterventi::INT_calcolaDurataTesta(InterventiT& t) {
    t.Durata = VESK_CalcoloDurataInterv(t.OraFin, t.OraIni) +
               VESK_CalcoloDurataInterv(t.OraFinSec, t.OraIniSec);
    t.DurataTotale = t.Durata * Decimal(std::max(t.NrTecnici, 1));
}

// Acts only when the module's per-row technicians flag is 1 and the row is of category 3. A row
// whose two times are both zero keeps its typed quantity.
void TFVeskDMGestioneInterventi::INT_calcolaDurataRigaTecnico(InterventiR& r) {
    if (VESK_CfgModulo.FlTecnici != 1 || r.CatRiga != 3)
        return;
    if (r.OraIni.isZero() && r.OraFin.isZero())
        return;
    r.Quantita = VESK_CalcoloDurataInterv(r.OraFin, r.OraIni);
}

// When no unit is configured, or the head is not being edited, the head's `Durata` is returned.
// Otherwise it sums the quantities of the rows whose unit matches, trimmed and case-insensitive.
// When no row matches, the result is zero.
Decimal TFVeskDMGestioneInterventi::INT_CalcolaDurataRighe(const InterventiT& t,
                                                          const QList<InterventiR>& righe,
                                                          bool inModifica) {
    const QString um = VESK_CfgModulo.IdUM.trimmed();
    if (um.isEmpty() || !inModifica)
        return t.Durata;
    Decimal ore;
    for (const InterventiR& r : righe)
        if (r.IdUm.trimmed().compare(um, Qt::CaseInsensitive) == 0)
            ore += r.Quantita;
    return ore;
}

// Category 1 recomputes the travel data on the head itself, so `t` changes, then bills one unit at
// `ValoreTrasferta`. Categories 2 to 4 take their quantity from the head only under the unit and
// technician settings below. Any other category is left unchanged.
void TFVeskDMGestioneInterventi::INT_AggiornaRigheTipoIntervento(InterventiT& t, InterventiR& r,
                                                                const QString& capDestinazione,
                                                                const QString& capCliente) {
    const bool senzaUm = VESK_CfgModulo.IdUM.trimmed().isEmpty();
    const bool oreTestata = senzaUm && VESK_CfgModulo.FlTecnici != 1;
    switch (r.CatRiga) {
    case 1:
        VESK_DatiTrasferta(t, capCliente, capDestinazione);
        r.Quantita = Decimal(1);
        r.Prezzo = t.ValoreTrasferta;
        break;
    case 2:
        if (senzaUm)
            r.Quantita = t.Trasferta;
        break;
    case 3:
        if (oreTestata)
            r.Quantita = t.DurataTotale;
        break;
    case 4:
        if (oreTestata)
            r.Quantita = t.DurataTotale + t.Trasferta;
        break;
    default:
        break;
    }
}

// Only rows of category 1 or above are linked, and only when the head has a contract and a valid
// `DataInter`. Only bundles with `FlCopie` 3 or 4 qualify, and both ends of the period are
// inclusive. When nothing matches, `KContrattiR` keeps its earlier value.
void TFVeskDMGestioneInterventi::INT_AbbinamentoMonteContratto(const InterventiT& t, InterventiR& r) {
    if (r.CatRiga <= 0 || t.KContrattiT == 0 || !t.DataInter.isValid())
        return;
    SqlQuery q(db(), QStringLiteral("SELECT KContrattiR FROM PAST_ContrattiR WHERE KContrattiT = :k "
                                    "AND FlCopie IN (3, 4) AND DaData <= :d AND AData >= :d2 "
                                    "ORDER BY NumOrdine, KContrattiR"));
    q.bind(QStringLiteral(":k"), t.KContrattiT)
        .bind(QStringLiteral(":d"), t.DataInter)
        .bind(QStringLiteral(":d2"), t.DataInter)
        .exec();
    if (q.next())
        r.KContrattiR = q.integer(QStringLiteral("KContrattiR"));
}

// Everything written here sits inside `tx`, which is committed only after the totals succeed. Any
// Error before that reaches the catch block, which returns -1.
int TFVeskDMGestioneInterventi::DuplicazioneIntervento(int kInterventiT, const QDate& data) {
    try {
        Db& d = db();
        WriteTx tx(d);
        const auto sorgente = interventi::leggiTesta(d, kInterventiT);
        if (!sorgente)
            throw UserError(QStringLiteral("Intervento non trovato"));
        InterventiT t = *sorgente;
        // A key of 0 makes `InserisciTesta` create a new head rather than reuse the source's.
        t.KInterventiT = 0;
        t.Data = data;
        t.Anno = data.year();
        // The proposed number is for the new date's year. `InserisciTesta` may still move it when
        // another user has taken it.
        t.IdIntervento = NumerazioneDocumenti(d).RecuperaNumDoc(
            static_cast<int>(TipoProtocollo::Interventi), t.Anno, 0);
        t.DataPrev = data;
        t.DataInter = data;
        // A copy carries no document, stock movement or invoice of its source.
        t.KMovMag = 0;
        t.ProtMagazzino = 0;
        t.Numero = 0;
        t.Serie = 0;
        t.DataDocumento = QDate();
        t.FlTipoDocumento = -1;
        t.KTestaDoc = 0;
        const int nuovo = InserisciTesta(t);
        // The source rows are read after the new head exists, because each copy needs its key
        // `nuovo`. Each row is a copy, so the source's rows stay unchanged.
        for (InterventiR r : interventi::leggiRighe(d, kInterventiT)) {
            r.KInterventiR = 0;
            r.KInterventiT = nuovo;
            // What the source took (its offer rows, its excess to invoice) stays the source's.
            r.KOffertaR = 0;
            r.FlSaldoRigo = 0;
            r.QuantitaSaldo = Decimal();
            r.FlCopie = 0;
            r.QuantitaFatt = Decimal();
            r.Stato = 0;
            // The row is stored before its contract bundle is updated with the copied values.
            interventi::inserisciRiga(d, r);
            // The copy's hours are the contract bundle's as much as the source's.
            if (r.KContrattiR != 0 &&
                !DMIVESK().PERS_AggiornaQuantitaCopie(0, r.KContrattiR, valoriDaRecord(r), false))
                throw UserError(QStringLiteral("Errore in aggiornamento monte ore del contratto"));
        }
        // Totals are computed for the new key only once all rows are in. A failure throws
        // SilentAbort, so `mostra` shows nothing more and the method returns -1.
        Masters m(Host::current());
        TotaliDocumento totali(m, Host::current().config());
        if (!totali.TOTDOCS_Calcola(0, nuovo))
            throw SilentAbort();
        tx.commit();
        return nuovo;
    } catch (const Error& e) {
        mostra(e);
        return -1;
    }
}

} // namespace arv
