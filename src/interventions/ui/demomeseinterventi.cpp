/*
 * Fills the month of the working date with demo intervention reports, built and saved through the
 * same intervention services as the window. It first makes sure the parts-replacement type exists;
 * that type's presence also tells a later run that the month is already done. It then gathers
 * technicians with a van and up to 16 customers, adds hour-bundle rows to up to three contracts,
 * and picks one open call to close. Every weekday then gets two reports, each rotating technician
 * and customer. Mese builds each header and its priced rows, saves them, and tallies the outcome
 * in EsitoDemoMeseInterventi.
 */
#include "demomeseinterventi.h"

#include "finestratipiintervento.h"

#include "contracts/contrattirepository.h"
#include "contracts/righecontratto.h"
#include "core/modulo.h"
#include "core/dmivesk.h"
#include "host/host.h"
#include "host/masters/masterstore.h"
#include "host/window/documentrepository.h"
#include "interventions/gestioneinterventi.h"
#include "interventions/movimentimagazzino.h"
#include "interventions/salvataggiointervento.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QStringList>

namespace arv {

namespace {

const QString kTipoRicambi = QStringLiteral("RIC");

Decimal D(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

/// "Sostituzione ricambi": the one demo type whose work reports unload the van.
void tipoRicambi(Db& db, bool causale) {
    SqlQuery known(db, QStringLiteral("SELECT KTipoInterventoT FROM PAST_TipIntervT "
                                      "WHERE LOWER(IdTipoIntervento) = LOWER(:c)"));
    known.bind(QStringLiteral(":c"), kTipoRicambi).exec();
    // An existing type is left untouched, whatever its stock settings.
    if (known.next())
        return;
    // The lookup is finished before the store starts writing.
    known.finish();
    const DocumentDescription d = tipiInterventoDescription();
    TableDocumentStore store(db, d);
    EditingCopy righe(d.rows.fieldSet());
    righe.append({{QStringLiteral("NumOrdine"), 1024},
                  {QStringLiteral("TipoRigo"), 4},
                  {QStringLiteral("CatRiga"), 3},
                  {QStringLiteral("Descrizione"), QStringLiteral("Sostituzione e collaudo")},
                  {QStringLiteral("IdUm"), QStringLiteral("ORE")},
                  {QStringLiteral("Quantita"), QVariant::fromValue(D("1"))},
                  {QStringLiteral("Durata"), QVariant::fromValue(D("1"))},
                  {QStringLiteral("Prezzo"), QVariant::fromValue(D("45"))}});
    const QVariantMap testa{
        {QStringLiteral("IdTipoIntervento"), kTipoRicambi},
        {QStringLiteral("DsTipoIntervento"), QStringLiteral("Sostituzione ricambi")},
        {QStringLiteral("FlFatturare"), 1},
        {QStringLiteral("DurataPre"), QVariant::fromValue(durataPrevista(righe))},
        {QStringLiteral("FlGeneraMovMag"), causale ? 1 : 0},
        {QStringLiteral("IdCausaleMaga"), causale ? QStringLiteral("SCI") : QString()},
        {QStringLiteral("IdMagazzino"), 0},
        {QStringLiteral("Serie"), 0},
        {QStringLiteral("FlUtilizzo"), 0}};
    store.save(testa, {}, true, righe);
}

struct Tecnico {
    QString id;
    int furgone = 0;
};

struct Monte {
    // The contract's key together with the customer account its reports are written for.
    int kContrattiT = 0;
    QString conto;
};

/// Contracts with an hour bundle, each given a bundle row for the month when none covers it
/// (as the contract window adds a row: the contract's own row insert).
QList<Monte> montiOre(Db& db, const QDate& inizio, const QDate& fine, int quanti) {
    // This takes one model row per contract: the lowest KContrattiR with FlCopie 3 and a positive
    // bundle quantity, on contracts neither cancelled nor suspended. It stops after quanti
    // contracts.
    SqlQuery q(db, QStringLiteral("SELECT MIN(R.KContrattiR) AS r FROM PAST_ContrattiR R "
                                  "JOIN PAST_ContrattiT T ON T.KContrattiT = R.KContrattiT "
                                  "WHERE R.FlCopie = 3 AND T.FlAnnullato = 0 AND T.FlSospeso = 0 "
                                  "AND R.QtaMonteOre > 0 GROUP BY R.KContrattiT "
                                  "ORDER BY R.KContrattiT"));
    q.exec();
    QList<int> modelli;
    while (q.next() && modelli.size() < quanti)
        modelli << q.integer(QStringLiteral("r"));
    q.finish();
    ContrattiRepository repo(db);
    QList<Monte> out;
    for (int k : modelli) {
        const std::optional<ContrattiR> modello = repo.riga(k);
        if (!modello)
            continue;
        // The month counts as covered when one FlCopie 3 row spans it whole: DaData on or before
        // the first day and AData on or after the last.
        SqlQuery c(db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR WHERE "
                                      "KContrattiT = :k AND FlCopie = 3 AND DaData <= :i AND "
                                      "AData >= :f"));
        c.bind(QStringLiteral(":k"), modello->KContrattiT)
            .bind(QStringLiteral(":i"), inizio)
            .bind(QStringLiteral(":f"), fine)
            .exec();
        const bool coperto = c.next() && c.integer(QStringLiteral("n")) > 0;
        c.finish();
        if (!coperto) {
            // The copy gets key 0 so it is inserted as new, and a NumOrdine 1024 past the
            // contract's highest. Its period becomes the month, and its renewal, instalment and
            // document links are cleared so it stands alone.
            ContrattiR r = *modello;
            r.KContrattiR = 0;
            r.NumOrdine = repo.maxNumOrdine(r.KContrattiT) + 1024;
            r.DaData = inizio;
            r.AData = fine;
            r.Mese = inizio.month();
            r.Anno = r.AnnoCompetenza = inizio.year();
            r.Descrizione = QStringLiteral("Monte ore assistenza tecnica %1")
                                .arg(inizio.toString(QStringLiteral("MM/yyyy")));
            r.QtaCopieUt = Decimal();
            r.ValCopieUt = Decimal();
            r.FlFrazionata = 0;
            r.IdRigaFrazionata.clear();
            r.NrRataFrazionata = 0;
            r.FlRinnovoAutomatico = 0;
            r.KRigaRinnovo = 0;
            r.DataRinnovo = QDate();
            r.FlTipoDoc = 0;
            r.KTestaDoc = 0;
            r.KRigoDoc = 0;
            r.DataDocumento = QDate();
            // Each added row is written in a transaction of its own.
            WriteTx tx(db);
            repo.inserisciRiga(r);
            tx.commit();
        }
        // The contract is returned whether or not a row was added.
        out.append({modello->KContrattiT, modello->IdConto});
    }
    return out;
}

/// The articles on hand in a van, at least `almeno` of each, in code order.
QStringList articoliNelFurgone(Db& db, StockService& stock, int furgone, const Decimal& almeno) {
    SqlQuery q(db, QStringLiteral("SELECT IdProdotto FROM Articoli WHERE FlTipoCarico = 0 "
                                  "ORDER BY IdProdotto"));
    q.exec();
    QStringList out;
    while (q.next()) {
        const QString a = q.text(QStringLiteral("IdProdotto"));
        // Stock is read per article in this van. Only articles with at least `almeno` on hand are
        // kept.
        if (stock.giacenza(a, furgone) >= almeno)
            out << a;
    }
    return out;
}

/// The latest open call up to the working date that has no intervention yet.
struct Chiamata {
    int id = 0;
    int anno = 0;
    QString conto;
    QDate data;
};

std::optional<Chiamata> chiamataDaChiudere(Db& db, const QDate& giorno) {
    // This looks only at open customer calls not booked for an intervention and with no report
    // bound to that call number and year. The most recent one, by day and then number, wins.
    SqlQuery q(db, QStringLiteral(
                       "SELECT C.IdChiamata, C.Anno, C.IdConto, C.Data FROM PAST_ChiamateT C "
                       "WHERE C.FlChiusa = 0 AND C.FlPrenIntervento = 0 AND C.IdContoTp = 'CL' "
                       "AND C.Data <= :g AND NOT EXISTS (SELECT 1 FROM "
                       "PAST_InterventiT I WHERE I.IdChiamata = C.IdChiamata AND "
                       "I.AnnoChiamata = C.Anno) ORDER BY C.Data DESC, C.IdChiamata DESC"));
    q.bind(QStringLiteral(":g"), giorno).exec();
    if (!q.next())
        return std::nullopt;
    return Chiamata{q.integer(QStringLiteral("IdChiamata")), q.integer(QStringLiteral("Anno")),
                    q.text(QStringLiteral("IdConto")), q.date(QStringLiteral("Data"))};
}

class Mese {
public:
    Mese(Db& db, EsitoDemoMeseInterventi& esito)
        : m_db(db), m_esito(esito), m_g(creaGestioneInterventi()),
          m_salva(creaSalvataggioIntervento()) {}

    InterventiT testa(const QString& conto, const Tecnico& tec, const QDate& giorno,
                      const QString& tipo, bool pomeriggio) {
        InterventiT t;
        // Report, intervention and expected day all start on the planned day; the caller may later
        // move Data.
        t.Data = t.DataInter = t.DataPrev = giorno;
        // The customer's data fills the header before type, technician and hours are set. Either
        // step failing throws a UserError naming the customer or the day.
        if (!m_g->INT_LeggiDatiCliente(t, conto, 0, false))
            throw UserError(QStringLiteral("Interventi dimostrativi: cliente %1").arg(conto));
        t.IdTipoIntervento = tipo;
        t.IdTecnico = tec.id;
        // Mornings run from 9 to 11 and afternoons from 14 to 16.
        t.OraIni = pomeriggio ? D("14") : D("9");
        t.OraFin = pomeriggio ? D("16") : D("11");
        if (!m_g->GenerazioneInterventoT(t))
            throw UserError(QStringLiteral("Interventi dimostrativi: testata del %1")
                                .arg(giorno.toString(QStringLiteral("dd/MM/yyyy"))));
        return t;
    }

    /// A row priced from the host's lists and filled as the window fills a new row.
    void riga(const InterventiT& t, const QString& articolo, const Decimal& quantita, int categoria,
              QList<RigaLavoroIntervento>& righe) {
        InterventiR r;
        // Example: with two rows already in the list, the third gets 3072.
        r.NumOrdine = (static_cast<int>(righe.size()) + 1) * 1024;
        r.IdProdotto = articolo;
        r.Quantita = quantita;
        r.CatRiga = categoria;
        QVariantMap valori = valoriDaRecord(r);
        int kContratto = 0;
        bool flQuantita = false;
        TDatiListino listino;
        // The price from the host's lists is used only when the assignment reports success;
        // otherwise the row keeps the price it had.
        if (DMIVESK().AssegnaPrezzoRigoDoc(valoriDaRecord(t), valori, TDMIVESK::kDocInterventi, 0,
                                           kContratto, flQuantita, listino))
            r.Prezzo = recordDaValori<InterventiR>(valori).Prezzo;
        // Bundle matching runs before row generation so the generated row reflects it. A
        // generation failure throws a UserError naming the article.
        m_g->INT_AbbinamentoMonteContratto(t, r);
        if (!m_g->GenerazioneInterventoR(t, r, true))
            throw UserError(QStringLiteral("Interventi dimostrativi: articolo %1").arg(articolo));
        righe.append({r, RigaLavoroIntervento::Nuova});
    }

    void salva(const InterventiT& t, const QList<RigaLavoroIntervento>& righe) {
        DatiSalvataggioIntervento d;
        d.tipoOperazione = DatiSalvataggioIntervento::Inserimento;
        d.testa = t;
        d.righe = righe;
        d.modificato = true;
        m_salva->SalvataggioDati(d);
        // Each saved report adds one to interventi and its rows to righe, and counts as done or
        // open by FlFatto.
        ++m_esito.interventi;
        m_esito.righe += static_cast<int>(righe.size());
        if (t.FlFatto == 1)
            ++m_esito.fatti;
        else
            ++m_esito.aperti;
    }

private:
    Db& m_db;
    EsitoDemoMeseInterventi& m_esito;
    std::unique_ptr<TFVeskDMGestioneInterventi> m_g;
    std::unique_ptr<SalvataggioIntervento> m_salva;
};

} // namespace

EsitoDemoMeseInterventi creaMeseInterventiDemo(Db& db, const QDate& dataLavoro) {
    EsitoDemoMeseInterventi esito;
    {
        // The type is made with the month: a company that has it has its month already.
        SqlQuery fatto(db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_TipIntervT "
                                          "WHERE LOWER(IdTipoIntervento) = LOWER(:t)"));
        fatto.bind(QStringLiteral(":t"), kTipoRicambi).exec();
        // A company that already has the RIC type returns an empty result.
        if (fatto.next() && fatto.integer(QStringLiteral("n")) > 0)
            return esito;
    }
    QList<Tecnico> tecnici;
    {
        // Only technicians whose warehouse exists with an id above 1 and who have FlUtilizzo 0
        // take part.
        SqlQuery q(db, QStringLiteral("SELECT T.IdTecnico, T.IdMagazzino FROM PAST_Tecnici T "
                                      "JOIN Magazzini M ON M.IdMagazzino = T.IdMagazzino "
                                      "WHERE T.IdMagazzino > 1 AND T.FlUtilizzo = 0 "
                                      "ORDER BY T.IdTecnico"));
        q.exec();
        while (q.next())
            tecnici.append({q.text(QStringLiteral("IdTecnico")),
                            q.integer(QStringLiteral("IdMagazzino"))});
    }
    QStringList clienti;
    {
        SqlQuery q(db, QStringLiteral("SELECT IdConto FROM Clienti WHERE IdContoTp = 'CL' "
                                      "ORDER BY IdConto"));
        q.exec();
        while (q.next() && clienti.size() < 16)
            clienti << q.text(QStringLiteral("IdConto"));
    }
    // Without technicians or customers nothing is created, not even the type.
    if (tecnici.isEmpty() || clienti.isEmpty())
        return esito;
    const bool causale = MasterStore(db).exists(QStringLiteral("CausaliMag"), {QStringLiteral("SCI")});
    tipoRicambi(db, causale);

    const QDate inizio(dataLavoro.year(), dataLavoro.month(), 1);
    // Example: a working date on the 17th of a 30-day month gives 1 to 30.
    const QDate fine = inizio.addMonths(1).addDays(-1);
    const QList<Monte> monti = montiOre(db, inizio, fine, 3);
    std::optional<Chiamata> chiamata = chiamataDaChiudere(db, dataLavoro);
    MovimentiMagazzinoInterventi magazzino(db, Host::current().config());
    // Parts are unloaded only where a stock year takes the month (a demo of another year may
    // have none): otherwise the work is labour alone.
    const bool ricambi = causale && magazzino.stock().esercizio(inizio) &&
                         magazzino.stock().esercizio(fine);
    Mese mese(db, esito);
    int n = 0;
    // Saturday and Sunday (dayOfWeek 6 and 7) are skipped.
    for (QDate giorno = inizio; giorno <= fine; giorno = giorno.addDays(1)) {
        if (giorno.dayOfWeek() > 5)
            continue;
        // n grows once per shift across the whole month and drives every rotation. Example: with 2
        // technicians and 16 customers, n = 5 gives technician 1 and customer 5.
        for (int turno = 0; turno < 2; ++turno, ++n) {
            const Tecnico& tec = tecnici.at(n % tecnici.size());
            const QString conto = clienti.at(n % clienti.size());
            // The days to come are planned; a few of the past ones are still to finish.
            const bool fatto = giorno <= dataLavoro && n % 7 != 3;
            QList<RigaLavoroIntervento> righe;
            if (!fatto) {
                InterventiT t = mese.testa(conto, tec, giorno, QStringLiteral("MAN"), turno == 1);
                // Planned for its day, entered on the working date at the latest.
                if (giorno > dataLavoro) {
                    t.Data = dataLavoro;
                    t.Anno = dataLavoro.year();
                }
                t.Note = QStringLiteral("Manutenzione da eseguire");
                mese.riga(t, QStringLiteral("MAN-ORA"), D("1.5"), 3, righe);
                mese.salva(t, righe);
                continue;
            }
            // Done shifts with n % 3 == 2 go to a bundle contract chosen by (n / 3) % count.
            // Example: n = 2, 5 and 8 give contracts 0, 1 and 2.
            if (n % 3 == 2 && !monti.isEmpty()) {
                // Work on the contract's hour bundle: the row's hours count on the bundle.
                const Monte& m = monti.at((n / 3) % monti.size());
                InterventiT t = mese.testa(m.conto, tec, giorno, QStringLiteral("MAN"), turno == 1);
                t.KContrattiT = m.kContrattiT;
                t.FlFatto = 1;
                t.Note = QStringLiteral("Assistenza sul monte ore del contratto");
                mese.riga(t, QStringLiteral("MAN-ORA"), D(turno == 0 ? "2" : "1"), 3, righe);
                mese.salva(t, righe);
                ++esito.suMonteOre;
                continue;
            }
            // Parts from the van, never more than it holds, and the labour to fit them.
            const QStringList articoli =
                ricambi ? articoliNelFurgone(db, magazzino.stock(), tec.furgone, Decimal(2))
                        : QStringList();
            // Closed by the first done work report on or after the call's day.
            const bool chiude = chiamata && giorno >= chiamata->data;
            InterventiT t = mese.testa(chiude ? chiamata->conto : conto, tec, giorno,
                                       ricambi ? kTipoRicambi : QStringLiteral("MAN"), turno == 1);
            t.FlFatto = 1;
            t.Note = QStringLiteral("Sostituzione ricambi");
            if (chiude) {
                t.IdChiamata = chiamata->id;
                t.AnnoChiamata = chiamata->anno;
                t.FlChiamataChiusa = 1;
                t.Note = QStringLiteral("Intervento su chiamata: guasto risolto");
            }
            mese.riga(t, QStringLiteral("MAN-ORA"), D("1"), 3, righe);
            for (int k = 0; k < 2 && k < articoli.size(); ++k)
                mese.riga(t, articoli.at((n * 7 + k) % articoli.size()), Decimal(1 + (n + k) % 2), 0,
                          righe);
            mese.salva(t, righe);
            // A report counts as having material when it has any article row beyond the labour
            // row.
            if (righe.size() > 1)
                ++esito.conMateriale;
            if (chiude) {
                ++esito.chiamateChiuse;
                chiamata.reset();
            }
        }
    }
    return esito;
}

} // namespace arv
