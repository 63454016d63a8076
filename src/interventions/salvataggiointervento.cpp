/*
 * Saves or deletes an intervention, its head and its rows, in one write transaction, and keeps in
 * step the stock movements, the contract bundle quantities, the customer offers, the linked call
 * and the document numbering. SalvataggioDati checks the data and asks its questions before the
 * transaction, then gives a copy of the data to an Esecuzione, whose cancella or scrivi makes
 * every write. Any failing step throws UserError or SilentAbort, so the transaction is left
 * without its commit. scrivi writes the head, settles the stock protocol and movement head, writes
 * each row through scriviRiga in NumOrdine order, then drops an empty movement head, recomputes
 * totals and offer states and runs the package hook. After the commit the result is filled from
 * what was stored.
 */
#include "salvataggiointervento.h"

#include "contracts/recordsql.h"
#include "contracts/righecontratto.h"
#include "core/configurazione.h"
#include "core/dmivesk.h"
#include "core/modulo.h"
#include "core/numerazione.h"
#include "gestioneinterventi.h"
#include "host/classregistry.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/masters/rowtypes.h"
#include "host/numeric.h"
#include "host/sales/offerteclienti.h"
#include "host/sales/totalidocumento.h"
#include "host/stock/stocktables.h"
#include "movimentimagazzino.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "schemirepository.h"

#include <QFile>
#include <QHash>
#include <QThread>
#include <algorithm>

namespace arv {

namespace {

// The registry name under which creaSalvataggioIntervento looks for a package's subclass.
const QString kNomeClasse = QStringLiteral("TFVeskSalvataggioIntervento");

// Modes passed to the stock service: update (which inserts when missing), insert, delete.
constexpr int kMovAggiorna = 1;
constexpr int kMovInserisci = 2;
constexpr int kMovElimina = 3;
// Every movement written or removed by the save uses this document kind.
constexpr int kTipoMov = kTipoDocumMovimentoInterventi;

/// A step of the service that failed has shown its own message; the save names what failed.
void richiedi(bool ok, const char* messaggio) {
    // The UserError ends the save before its commit, so every write already made in the
    // transaction is lost with it.
    if (!ok)
        throw UserError(QString::fromUtf8(messaggio));
}


/// The stock reason of an intervention and whether it moves stock: the intervention type's
/// when the type is found, else the configuration's.
struct ImpostazioniMagazzino {
    // Trimmed reason code; it may be empty.
    QString causale;
    // True only when the deciding flag is 1 and the reason is not empty.
    bool abilitato = false;
};

// Starts from the configuration and lets a found intervention type override it. With configuration
// reason "X" and flag 0, a type with flag 1 and an empty reason gives reason "X", enabled.
ImpostazioniMagazzino impostazioniMagazzino(Db& db, const InterventiT& t) {
    ImpostazioniMagazzino s;
    s.causale = VESK_CfgModulo.IdCausaleM.trimmed();
    s.abilitato = VESK_CfgModulo.FlGenMovMag == 1 && !s.causale.isEmpty();
    // Without a type the configuration decides alone.
    if (t.IdTipoIntervento.trimmed().isEmpty())
        return s;
    // Type codes compare without case.
    SqlQuery q(db, QStringLiteral("SELECT FlGeneraMovMag, IdCausaleMaga FROM PAST_TipIntervT "
                                  "WHERE upper(IdTipoIntervento) = upper(:t)"));
    q.bind(QStringLiteral(":t"), t.IdTipoIntervento.trimmed()).exec();
    // A type not found leaves the configuration's values. A found type always decides the flag,
    // and it replaces the reason only when its own reason is not empty.
    if (q.next()) {
        const QString c = q.text(QStringLiteral("IdCausaleMaga")).trimmed();
        if (!c.isEmpty())
            s.causale = c;
        s.abilitato = q.integer(QStringLiteral("FlGeneraMovMag")) == 1 && !s.causale.isEmpty();
    }
    return s;
}

/// One save, from its first write to its commit: the copies it works on and what it learns.
class Esecuzione {
public:
    // m_d is the caller's copy of the data, so the keys and number set here reach the result after
    // the commit.
    Esecuzione(SalvataggioIntervento& salvataggio, Db& db, DatiSalvataggioIntervento& dati)
        : m_s(salvataggio), m_db(db), m_d(dati), m_m(Host::current()),
          m_mov(db, Host::current().config()), m_offerte(db), m_g(creaGestioneInterventi()),
          m_rowTypes(m_m.rowTypes()) {}

    void cancella(bool riapriChiamata);
    void scrivi(bool movimentaRighe);

    // Set on insert when the stored number differs from the one proposed.
    bool numeroCambiato = false;
    // True only when this save took a new stock protocol; then every movement is inserted rather
    // than updated.
    bool protocolloAssegnato = false;

private:
    bool muoveMagazzino(int tipoRigo);
    void spostaMovimento(const InterventiT& vecchia, const QList<InterventiR>& salvate);
    void scriviRiga(const RigaLavoroIntervento& w, const QHash<int, InterventiR>& salvate);
    void completaImporti(InterventiR& r);
    void movimento(int modo, const InterventiR& r, const char* messaggio);
    void monte(int modo, const InterventiR& r, const char* messaggio);
    void offerta(int modo, const InterventiR& r);
    void statiOfferte();
    void eliminaRiga(int kInterventiR);
    void eliminaTestaMovimentoVuota();

    SalvataggioIntervento& m_s;
    Db& m_db;
    DatiSalvataggioIntervento& m_d;
    Masters m_m;
    MovimentiMagazzinoInterventi m_mov;
    OfferteClienti m_offerte;
    std::unique_ptr<TFVeskDMGestioneInterventi> m_g;
    RowTypeService& m_rowTypes;
    // Filled at the start of cancella and scrivi, from the stored head on delete.
    ImpostazioniMagazzino m_mag;
    // Offer heads touched by the rows, each once, whose state is updated after all rows.
    QList<int> m_listaOff;
    // Cache of row type to whether it moves stock, so each type is looked up once per save.
    QHash<int, bool> m_tipiMovMag;
};

// A row type that is not found counts as not moving stock.
bool Esecuzione::muoveMagazzino(int tipoRigo) {
    auto it = m_tipiMovMag.constFind(tipoRigo);
    if (it == m_tipiMovMag.constEnd()) {
        const auto tipo = m_rowTypes.TRGetTipoRigo(tipoRigo, kTipoDocumentoRigheInterventi);
        it = m_tipiMovMag.insert(tipoRigo, tipo && tipo->MovMag);
    }
    return it.value();
}

void Esecuzione::movimento(int modo, const InterventiR& r, const char* messaggio) {
    richiedi(m_mov.GenMovimentoMagazzino(modo, kTipoMov, m_mag.causale, r, m_d.testa), messaggio);
}

// The save calls this with mode 1 on the stored row, on delete and before a rewrite, and with mode
// 0 on the row as written.
void Esecuzione::monte(int modo, const InterventiR& r, const char* messaggio) {
    // A follow-up's row (linked to the row that counted the bundle) leaves the bundle alone.
    if (r.KContrattiR <= 0 || r.KInterventiRColl != 0)
        return;
    richiedi(DMIVESK().PERS_AggiornaQuantitaCopie(modo, r.KContrattiR, valoriDaRecord(r), false),
             messaggio);
}

// Collects the offer head returned by evadiRiga so statiOfferte can update its state once; a
// database error becomes a save error.
void Esecuzione::offerta(int modo, const InterventiR& r) {
    std::optional<int> testa;
    try {
        testa = m_offerte.evadiRiga(modo, r.KOffertaR, r.QuantitaSaldo, r.Quantita, r.ImportoNN);
    } catch (const DbError&) {
        throw UserError(QStringLiteral("Errore in aggiornamento righe offerte"));
    }
    if (testa && !m_listaOff.contains(*testa))
        m_listaOff << *testa;
}

// Run after all rows, so each head's state reflects every row of this save.
void Esecuzione::statiOfferte() {
    for (int k : m_listaOff) {
        try {
            m_offerte.aggiornaStatoTesta(k);
        } catch (const DbError&) {
            throw UserError(QStringLiteral("Errore in aggiornamento stato testa offerta"));
        }
    }
}

void Esecuzione::eliminaRiga(int kInterventiR) {
    SqlQuery q(m_db, QStringLiteral("DELETE FROM PAST_InterventiR WHERE KInterventiR = :k"));
    q.bind(QStringLiteral(":k"), kInterventiR).exec();
}

// Order matters: row movements before the movement head, rows before the head, the package hook
// before the head is deleted.
void Esecuzione::cancella(bool riapriChiamata) {
    const int k = m_d.testa.KInterventiT;
    // The stored intervention decides what is taken back, not the window's copy of it.
    const std::optional<InterventiT> salvata = interventi::leggiTesta(m_db, k);
    if (!salvata)
        throw UserError(QStringLiteral("Intervento non trovato"));
    m_d.testa = *salvata;
    const InterventiT& t = m_d.testa;
    m_mag = impostazioniMagazzino(m_db, t);
    // Each stored row gives back its stock movement, its bundle count and its offer quantity
    // before it is deleted.
    for (const InterventiR& r : interventi::leggiRighe(m_db, k)) {
        if (t.ProtMagazzino > 0 && muoveMagazzino(r.TipoRigo))
            movimento(kMovElimina, r, "Errore in cancellazione magazzino");
        monte(1, r, "Errore in aggiornamento quantità/valore monte a scalare su contratto");
        if (r.KOffertaR > 0)
            offerta(OfferteClienti::kModoRestituzione, r);
        eliminaRiga(r.KInterventiR);
    }
    // Mode 3 with the answer asked before the transaction decides whether the call is reopened.
    if (t.IdChiamata != 0) {
        QVariantMap testa = valoriDaRecord(t);
        testa.insert(QStringLiteral("RiapriChiamata"), riapriChiamata);
        richiedi(DMIVESK().AggiornaChiamata(3, testa), "Errore in aggiornamento chiamata");
    }
    // The movement head goes only after the row movements under it.
    if (t.ProtMagazzino > 0)
        richiedi(m_mov.GenTestaMovMagazzino(kMovElimina, kTipoMov, m_mag.causale, 0, 0, t),
                 "Errore in eliminazione testa movimento di magazzino");
    statiOfferte();
    SqlQuery tot(m_db, QStringLiteral("DELETE FROM PAST_InterventiTot WHERE KInterventiT = :k"));
    tot.bind(QStringLiteral(":k"), k).exec();
    // The numbering service gets the intervention's year, date and number for the deleted
    // document.
    richiedi(NumerazioneDocumenti(m_db).SalvaNumDoc(static_cast<int>(TipoProtocollo::Interventi),
                                                    t.Anno, true, t.Data, 1, t.IdIntervento, 0),
             "Errore in aggiornamento protocolli documento!");
    m_g->AzzeraRiferimentiSuContatori(k);
    SchemiRepository(m_db).liberaDateIntervento(k);
    // The package may refuse: the save stops without a message and nothing is committed.
    if (!m_s.EXTRA_SalvataggioDatiTesta(DatiSalvataggioIntervento::Cancellazione, t))
        throw SilentAbort();
    SqlQuery h(m_db, QStringLiteral("DELETE FROM PAST_InterventiT WHERE KInterventiT = :k"));
    h.bind(QStringLiteral(":k"), k).exec();
}

// Called only when the stored head's stock year differs from that of the new date. Rows and head
// are removed through the stored head, so the service finds them in the year they were written.
void Esecuzione::spostaMovimento(const InterventiT& vecchia, const QList<InterventiR>& salvate) {
    // The old movement goes with its effects, in the year it was written; the rows are then
    // written again under a protocol of the new year.
    for (const InterventiR& r : salvate)
        if (muoveMagazzino(r.TipoRigo))
            richiedi(m_mov.GenMovimentoMagazzino(kMovElimina, kTipoMov, m_mag.causale, r, vecchia),
                     "Errore in cancellazione magazzino");
    richiedi(m_mov.GenTestaMovMagazzino(kMovElimina, kTipoMov, m_mag.causale, 0, 0, vecchia),
             "Errore in eliminazione testa movimento di magazzino");
}

// The currency is the head's, else the account currency; the value decimals are that currency's,
// else the setting's.
void Esecuzione::completaImporti(InterventiR& r) {
    const InterventiT& t = m_d.testa;
    const HostSettings s = Host::current().settings();
    CurrencyService& c = m_m.currencies();
    const QString divisa = t.IdDivisa.trimmed().isEmpty() ? c.monetaConto() : t.IdDivisa;
    const auto dec = c.LeggiDecimaliDivisa(divisa);
    const int decimali = dec ? dec->DecValore : s.decimals(4);
    // The head discounts and the payment discount work on the row's net, rounded once.
    ParametriImportiIntervento p;
    p.decimaliValore = decimali;
    p.scontiTesta = s.headDiscounts();
    p.segno = s.discountSign();
    // The net-net amount comes from the row's net with the head discounts and sign applied, at the
    // value decimals.
    r.ImportoNN = nettoNettoIntervento(t, r.ImportoNetto, p);
    const int conto = s.decimals(2);
    // The account-currency values use the head's exchange date and rate and the account decimals.
    r.ControValoreL = c.CalcValoreEURO(divisa, conto, t.DataCambio, t.Cambio, r.ImportoLordo);
    r.ControValoreN = c.CalcValoreEURO(divisa, conto, t.DataCambio, t.Cambio, r.ImportoNetto);
    r.ControValoreNN = c.CalcValoreEURO(divisa, conto, t.DataCambio, t.Cambio, r.ImportoNN);
}

// Writes one row by its window state; stored rows are looked up by key in salvate, read at the
// start of the save.
void Esecuzione::scriviRiga(const RigaLavoroIntervento& w, const QHash<int, InterventiR>& salvate) {
    const InterventiT& t = m_d.testa;
    int stato = w.stato;
    // A changed billing customer, currency or destination rewrites the rows not touched.
    if (stato == RigaLavoroIntervento::Caricata && m_d.varTesta)
        stato = RigaLavoroIntervento::Modificata;
    InterventiR r = w.riga;
    // Movements are written only for a done intervention with stock enabled and a protocol, stored
    // or just taken.
    const bool movimenti = m_mag.abilitato && t.FlFatto == 1 && t.ProtMagazzino > 0;
    // A row deleted before it was ever stored has nothing to undo.
    if (stato == RigaLavoroIntervento::Cancellata && r.KInterventiR <= 0)
        return;
    const InterventiR* salvata = nullptr;
    // Any row other than a new one must still be stored; otherwise the save stops.
    if (stato != RigaLavoroIntervento::Nuova) {
        auto it = salvate.constFind(r.KInterventiR);
        if (it == salvate.constEnd())
            throw UserError(QStringLiteral("Errore in lettura rigo"));
        salvata = &it.value();
    }
    if (stato == RigaLavoroIntervento::Caricata) {
        // Unchanged: only its stock, as stored (a new protocol writes every movement).
        if (movimenti && muoveMagazzino(salvata->TipoRigo))
            movimento(protocolloAssegnato ? kMovInserisci : kMovAggiorna, *salvata,
                      "Errore in generazione magazzino");
        return;
    }
    // The stored row's bundle count is given back before the row is deleted or rewritten.
    if (stato != RigaLavoroIntervento::Nuova)
        monte(1, *salvata, "Errore in aggiornamento quantità copie su contratto");
    if (stato == RigaLavoroIntervento::Cancellata) {
        // The movement of a deleted row goes whenever the intervention has one, done or not:
        // no later save could reach it.
        if (t.ProtMagazzino > 0 && muoveMagazzino(salvata->TipoRigo))
            movimento(kMovElimina, *salvata, "Errore in generazione magazzino");
        if (salvata->KOffertaR > 0)
            offerta(OfferteClienti::kModoRestituzione, *salvata);
        eliminaRiga(salvata->KInterventiR);
        return;
    }
    // Example: a row of 10 counted against a bundle of 8 keeps its stored excess of 2, so it is
    // not moved again.
    if (salvata) {
        // The excess beyond a bundle stays as counted when the row was entered: the window's
        // edit clears it, and writing that back would move the excess a second time.
        r.QuantitaFatt = salvata->QuantitaFatt;
        r.FlCopie = salvata->FlCopie;
    }
    // Customer, destination and intervention key always follow the head; project and technician
    // only under their settings.
    r.KInterventiT = t.KInterventiT;
    r.IdContoTp = t.IdContoTp;
    r.IdConto = t.IdConto;
    r.IdDestinazione = t.IdDestinazione;
    if (m_d.gesProgettoTesta && VESK_CfgModulo.FlAbilitaProgetti == 1)
        r.IdProgetto = t.IdProgetto;
    if (VESK_CfgModulo.FlTecnici == 0)
        r.IdTecnico = t.IdTecnico;
    r.Stato = 0;
    completaImporti(r);
    // An insert gives the row its key before its movement, bundle and offer are written.
    if (salvata)
        recordsql::update(m_db, r, {QStringLiteral("KInterventiR")});
    else
        r.KInterventiR = interventi::inserisciRiga(m_db, r);
    // Written after the row, so the movement sees its stored key and values.
    if (movimenti && muoveMagazzino(r.TipoRigo))
        movimento(salvata ? kMovAggiorna : kMovInserisci, r, "Errore in generazione magazzino");
    monte(0, r, "Errore in aggiornamento quantità copie su contratto");
    // The plant update gets the row's state after the head-change promotion above.
    if (r.KImpiantiR > 0)
        richiedi(DMIVESK().PERS_AggiornaImpianto(stato, valoriDaRecord(t), valoriDaRecord(r)),
                 "Errore in aggiornamento quantità copie su contratto");
    // Only a new row consumes its offer; an edited row keeps what it took when first saved.
    if (!salvata && r.KOffertaR > 0)
        offerta(OfferteClienti::kModoEvasione, r);
}

// After all rows, a movement head left with no row movements is deleted. Example: every row has
// zero quantity to move, so no row movement exists and the head goes.
void Esecuzione::eliminaTestaMovimentoVuota() {
    const InterventiT& t = m_d.testa;
    if (t.ProtMagazzino <= 0)
        return;
    // Looked for where it was written: a head that was never written has nothing to remove.
    const std::optional<int> esercizio = m_mov.esercizioMovimento(t);
    if (!esercizio)
        return;
    SqlQuery q(m_db, QStringLiteral("SELECT COUNT(R.IdProdotto) AS n FROM MovMagazzino R "
                                    "WHERE R.Esercizio = :e AND R.Protocollo = :p"));
    q.bind(QStringLiteral(":e"), *esercizio).bind(QStringLiteral(":p"), t.ProtMagazzino).exec();
    // No result counts as zero rows.
    const int righe = q.next() ? q.integer(QStringLiteral("n")) : 0;
    q.finish();
    if (righe == 0)
        richiedi(m_mov.GenTestaMovMagazzino(kMovElimina, kTipoMov, m_mag.causale, 0, 0, t),
                 "Errore in eliminazione testa movimento di magazzino");
}

// Protocol and year checks come first, then the head, its movement head and the call, then the
// rows, totals and hook.
void Esecuzione::scrivi(bool movimentaRighe) {
    InterventiT& t = m_d.testa;
    const bool inserimento = m_d.tipoOperazione == DatiSalvataggioIntervento::Inserimento;
    m_mag = impostazioniMagazzino(m_db, t);
    QHash<int, InterventiR> salvate;
    if (!inserimento) {
        // The stored head and rows decide what is given back; a missing head stops the save.
        const std::optional<InterventiT> vecchia = interventi::leggiTesta(m_db, t.KInterventiT);
        if (!vecchia)
            throw UserError(QStringLiteral("Intervento non trovato"));
        const QList<InterventiR> righe = interventi::leggiRighe(m_db, t.KInterventiT);
        for (const InterventiR& r : righe)
            salvate.insert(r.KInterventiR, r);
        // The protocol is the stored one: the window's copy may be older than another save.
        t.ProtMagazzino = vecchia->ProtMagazzino;
        // When the new date falls in another stock year than the stored movement head, the old
        // movement is removed and the protocol reset, so a new one is taken below.
        if (m_mag.abilitato && t.FlFatto == 1 && t.ProtMagazzino > 0) {
            const std::optional<int> prima = m_mov.esercizioMovimento(*vecchia);
            const std::optional<int> ora = m_mov.stock().esercizio(t.DataInter);
            // With no stored movement head nothing is moved.
            if (prima && ora != prima) {
                spostaMovimento(*vecchia, righe);
                t.ProtMagazzino = 0;
            }
        }
    }
    // Taken inside the transaction, after the questions: a refusal or a rollback gives it back.
    if (m_mag.abilitato && t.ProtMagazzino == 0 && t.FlFatto == 1 && movimentaRighe) {
        richiedi(m_mov.GetProtMagazzino(t, m_mag.causale),
                 "Errore in aggiornamento protocolli movimenti magazzino");
        protocolloAssegnato = t.ProtMagazzino > 0;
    }
    // KMovMag always mirrors the protocol, 0 when there is none.
    t.KMovMag = t.ProtMagazzino;
    t.IdUtente = QString::number(gUtente().IdUtente);
    // The movement head's warehouse is that of the first live row with one, 0 when none has.
    int magazzino = 0;
    for (const RigaLavoroIntervento& w : m_d.righe)
        if (w.stato != RigaLavoroIntervento::Cancellata && w.riga.IdMagazzino > 0) {
            magazzino = w.riga.IdMagazzino;
            break;
        }

    // On insert the head gets a new key, and its number may change if the proposed one was taken.
    if (inserimento) {
        const int proposto = t.IdIntervento;
        t.KInterventiT = 0;
        try {
            // The number is stored with the date warning off: a message here would stand
            // inside the transaction, holding every other user's writes while it is read.
            m_g->InserisciTesta(t, false);
        } catch (const UniqueViolation& e) {
            throw UserError(QStringLiteral("Errore in salvataggio testa documento: ") + e.detail());
        }
        numeroCambiato = t.IdIntervento != proposto;
    } else {
        recordsql::update(m_db, t, {QStringLiteral("KInterventiT")});
    }
    // An edited intervention that kept its protocol updates its movement head; a new intervention
    // or a new protocol inserts it.
    if (m_mag.abilitato && t.FlFatto == 1 && movimentaRighe) {
        if (!inserimento && !protocolloAssegnato)
            richiedi(m_mov.GenTestaMovMagazzino(kMovAggiorna, kTipoMov, m_mag.causale, magazzino,
                                                magazzino, t),
                     "Errore in modifica testa movimento di magazzino");
        else
            richiedi(m_mov.GenTestaMovMagazzino(kMovInserisci, kTipoMov, m_mag.causale, magazzino,
                                                magazzino, t),
                     inserimento ? "Errore in inserimento testa movimento di magazzino"
                                 : "Errore inserimento testa movimento di magazzino");
    }
    // Only an intervention with a call updates it: without one there is nothing to find.
    if (t.IdChiamata != 0)
        richiedi(DMIVESK().AggiornaChiamata(inserimento ? 2 : 1, valoriDaRecord(t)),
                 "Errore in aggiornamento chiamata");

    // A copy sorted stably by NumOrdine: rows with equal order keep the window's order, and the
    // caller's list is untouched.
    QList<RigaLavoroIntervento> righe = m_d.righe;
    std::stable_sort(righe.begin(), righe.end(),
                     [](const RigaLavoroIntervento& a, const RigaLavoroIntervento& b) {
                         return a.riga.NumOrdine < b.riga.NumOrdine;
                     });
    for (const RigaLavoroIntervento& w : righe)
        scriviRiga(w, salvate);
    // Runs after every row, when the row movements that remain are known.
    eliminaTestaMovimentoVuota();

    // The engine rewrites only the records whose values changed.
    TotaliDocumento totali(m_m, Host::current().config());
    // The totals engine shows its own failure; the save then stops silently.
    if (!totali.TOTDOCS_Calcola(0, t.KInterventiT))
        throw SilentAbort();
    statiOfferte();
    // The package hook gets the operation kind and may refuse the save.
    if (!m_s.EXTRA_SalvataggioDatiTesta(m_d.tipoOperazione, t))
        throw SilentAbort();
    // Writes the head again with every field the save set on it.
    recordsql::update(m_db, t, {QStringLiteral("KInterventiT")});
    // Without per-row technicians every stored row takes the head's, including rows not rewritten.
    if (VESK_CfgModulo.FlTecnici == 0) {
        SqlQuery u(m_db, QStringLiteral("UPDATE PAST_InterventiR SET IdTecnico = :t "
                                        "WHERE KInterventiT = :k"));
        u.bind(QStringLiteral(":t"), t.IdTecnico).bind(QStringLiteral(":k"), t.KInterventiT).exec();
    }
}

/// Whether the article of any live row moves stock (kinds 10 to 13 never do; rows whose
/// article is not found are skipped).
bool righeMovimentano(Db& db, const QList<RigaLavoroIntervento>& righe) {
    // One query is reused for every row; it is finished only after a found article.
    SqlQuery q(db, QStringLiteral("SELECT FlTipoCarico FROM Articoli WHERE IdProdotto = :p"));
    for (const RigaLavoroIntervento& w : righe) {
        if (w.stato == RigaLavoroIntervento::Cancellata || w.riga.IdProdotto.trimmed().isEmpty())
            continue;
        q.bind(QStringLiteral(":p"), w.riga.IdProdotto.trimmed()).exec();
        if (!q.next())
            continue;
        const int tipo = q.integer(QStringLiteral("FlTipoCarico"));
        q.finish();
        // Example: a row with kind 11 is skipped, a row with kind 0 answers true at once.
        if (tipo < 10 || tipo > 13)
            return true;
    }
    return false;
}

/// Test hook: with ARV_SALVATAGGIO_INTERVENTO_PAUSA_FILE set to a file that does not exist, the
/// save creates it when everything is written and waits before its commit, so that a test can
/// kill the process in the middle of a save.
void pausaDiProva() {
    const QString file = qEnvironmentVariable("ARV_SALVATAGGIO_INTERVENTO_PAUSA_FILE");
    // An existing file means no pause, so a run after the killed one saves normally.
    if (file.isEmpty() || QFile::exists(file))
        return;
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.close();
    // Sleeps 120 seconds with the transaction open.
    QThread::sleep(120);
}

/// Asked before the transaction: whether a deleted intervention reopens the call it closed.
bool chiediRiapertura(Db& db, int kInterventiT) {
    // Asks only when the stored intervention has a call, closed it, and the call is still closed.
    const std::optional<InterventiT> t = interventi::leggiTesta(db, kInterventiT);
    if (!t || t->IdChiamata == 0 || t->FlChiamataChiusa != 1)
        return false;
    SqlQuery q(db, QStringLiteral("SELECT FlChiusa FROM PAST_ChiamateT "
                                  "WHERE IdChiamata = :n AND Anno = :a"));
    q.bind(QStringLiteral(":n"), t->IdChiamata).bind(QStringLiteral(":a"), t->AnnoChiamata).exec();
    if (!q.next() || q.integer(QStringLiteral("FlChiusa")) != 1)
        return false;
    q.finish();
    return KMessage(QStringLiteral("Riaprire la chiamata?"), MsgType::Confirmation,
                    MsgButtons::YesNo) == mrYes;
}

} // namespace

SalvataggioIntervento::SalvataggioIntervento() = default;
SalvataggioIntervento::~SalvataggioIntervento() = default;

// A package's registered subclass replaces this class when present.
std::unique_ptr<SalvataggioIntervento> creaSalvataggioIntervento() {
    return XGetDMClass<SalvataggioIntervento>(kNomeClasse);
}

// The base hook accepts every save.
bool SalvataggioIntervento::EXTRA_SalvataggioDatiTesta(int, const InterventiT&) {
    return true;
}

EsitoSalvataggioIntervento
SalvataggioIntervento::SalvataggioDati(const DatiSalvataggioIntervento& dati) {
    Db& db = Host::current().db();
    // A save never starts inside another open transaction.
    if (db.inTransaction())
        throw UserError(QStringLiteral("Salvataggio non eseguito: è in corso un'altra "
                                       "registrazione"));
    // Everything works on a copy: a refusal leaves the caller's records as typed.
    DatiSalvataggioIntervento d = dati;
    const bool cancella = d.tipoOperazione == DatiSalvataggioIntervento::Cancellazione;
    bool movimenta = false;
    if (!cancella) {
        // A done intervention needs at least one row that is not deleted.
        const bool vive = std::any_of(d.righe.cbegin(), d.righe.cend(), [](const auto& w) {
            return w.stato != RigaLavoroIntervento::Cancellata;
        });
        if (!vive && d.testa.FlFatto == 1)
            throw UserError(
                QStringLiteral("Deve essere specificato almeno un rigo nel documento!"));
        ControlliTesta(d);
        // Decided once, before the transaction, from the live rows' articles.
        movimenta = righeMovimentano(db, d.righe);
    }
    // The questions come before the transaction: on SQLite it holds every other user's writes.
    if (Host::current().settings().confirmSaves() &&
        KMessage(cancella ? QStringLiteral(" Conferma cancellazione ? ")
                          : QStringLiteral(" Conferma registrazione ? "),
                 MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    const bool riapri = cancella && chiediRiapertura(db, d.testa.KInterventiT);

    Esecuzione e(*this, db, d);
    {
        // A throw leaves this block without its commit, so no write of the save stays.
        WriteTx tx(db);
        if (cancella)
            e.cancella(riapri);
        else
            e.scrivi(movimenta);
        // Runs after every write and before the commit.
        pausaDiProva();
        tx.commit();
    }

    EsitoSalvataggioIntervento esito;
    esito.kInterventiT = d.testa.KInterventiT;
    esito.idIntervento = d.testa.IdIntervento;
    esito.numeroCambiato = e.numeroCambiato;
    esito.protocolloAssegnato = e.protocolloAssegnato;
    esito.chiudiFinestra = d.daAssistenzaRemota;
    // The new number is shown only after the commit.
    if (e.numeroCambiato)
        KMessage(QStringLiteral("Il numero assegnato a questo documento e': ") +
                     QString::number(d.testa.IdIntervento),
                 MsgType::Information);
    if (cancella)
        return esito;
    // Head and rows are read back as stored, with their keys and totals.
    if (const auto t = interventi::leggiTesta(db, esito.kInterventiT))
        esito.testa = *t;
    esito.righe = interventi::leggiRighe(db, esito.kInterventiT);
    // 2 or 3 print without asking, 1 asks, any other value never prints.
    const int stampa = VESK_CfgModulo.FlStInterventi;
    esito.stampa = stampa == 2 || stampa == 3 ||
                   (stampa == 1 && KMessage(QStringLiteral("Effettuo stampa ? "),
                                            MsgType::Confirmation, MsgButtons::YesNo) == mrYes);
    // Only a new intervention may generate a follow-up; a new insert is offered only when no
    // follow-up was made and the setting asks for it.
    if (d.tipoOperazione == DatiSalvataggioIntervento::Inserimento) {
        esito.seguito = GeneraInterventoAut(esito.kInterventiT);
        esito.nuovoInserimento = !esito.seguito && VESK_CfgModulo.FlInsertAutomatico;
    }
    return esito;
}

} // namespace arv
