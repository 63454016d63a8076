/*
 * Renews contracts: it selects the contracts with rows due by the run's date, reserves them unless
 * the run is provisional, and asks what to do with obsolete articles. For each due row it builds a
 * renewed copy for the next period, plus at most one index adjustment row per contract, and writes
 * all new rows in one transaction unless the run is provisional. esegui drives the run: selezione,
 * articoliObsoleti and righeInScadenza read, rinnovaContratto computes into m_righe, and
 * scriviRighe inserts the rows and marks the old ones renewed. m_righe, m_percentuali and
 * m_idFrazionate belong to one run and are cleared at its start, while Contesto keeps the
 * statements each contract reuses, prepared on first use.
 */
#include "rinnovocontratti.h"

#include "contrattirepository.h"
#include "conversionevaluta.h"
#include "core/configurazione.h"
#include "core/dmivesk.h"
#include "core/modulo.h"
#include "frazionamento.h"
#include "host/dates.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/numeric.h"
#include "host/reservations.h"
#include "interventions/schemimanutenzione.h"
#include "noleggio.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "platform/where.h"
#include "recordsql.h"
#include "righecontratto.h"

#include <QSet>

#include <algorithm>

namespace arv {

namespace {

// User messages raised as UserError, one per phase: selection, pre-calculation of a contract, the
// renewal loop, writing, and carrying over maintenance schemes.
QString testoSelezione() { return QStringLiteral("Errore in selezione contratti"); }
QString testoPreCalcolo() { return QStringLiteral("Errore in elaborazioni pre-calcolo rinnovo"); }
QString testoRinnovo() { return QStringLiteral("Errore in rinnovo contratti"); }
QString testoScrittura() { return QStringLiteral("Errore in scrittura righe rinnovate"); }
QString testoSchema() { return QStringLiteral("Errore in riporto schema manutenzione"); }

/// The conditions every due row meets, on the rows alias "R": renewable, not yet renewed,
/// ending by the run's date and, unless descriptive rows are carried over, not descriptive.
QString condizioneRigheDovute(bool righeDescrittive) {
    QString w = QStringLiteral("R.FlRinnovoAutomatico = 1 AND R.FlRigaRicalcolata = 0 AND "
                               "R.AData <= :data");
    // The descriptive type is bound only when this clause is added; legaRigheDovute tests the same
    // flag, so the bindings always match the statement's placeholders.
    if (!righeDescrittive)
        w += QStringLiteral(" AND R.TipoRigo <> :desc");
    return w;
}

// Binds the placeholders that condizioneRigheDovute adds; the statement must have been built with
// the same FlRigheDesc as p.
void legaRigheDovute(SqlQuery& q, const ParametriRinnovo& p, int tipoDescrittivo) {
    q.bind(QStringLiteral(":data"), p.Data);
    if (!p.FlRigheDesc)
        q.bind(QStringLiteral(":desc"), tipoDescrittivo);
}

// Formats an amount for the run log with the given fractional digits, turning the decimal point
// into a comma.
QString numero(const Decimal& d, int decimali) {
    return d.toString(decimali).replace(QLatin1Char('.'), QLatin1Char(','));
}

/// Releases the reservations a definitive run took, whatever way it ends.
class Prenotazioni {
public:
    /// Programs that ended without releasing theirs no longer count.
    explicit Prenotazioni(Reservations& r) : m_r(r) { m_r.freeDeadSessions(); }
    // Runs on every exit of esegui, returns and exceptions alike, and releases both locks for each
    // contract recorded in m_prese.
    ~Prenotazioni() {
        for (int k : m_prese) {
            m_r.Rilascia(RinnovoContratti::nomeLock(), RinnovoContratti::codiceMenu(), k);
            m_r.Rilascia(QStringLiteral("VESK_ContrattiT"), RinnovoContratti::codiceMenu(), k);
        }
    }
    Prenotazioni(const Prenotazioni&) = delete;
    Prenotazioni& operator=(const Prenotazioni&) = delete;
    /// Reserves the contract under the renewal's lock and the contract window's, so that
    /// nobody edits it while it is renewed and it is not renewed while someone edits it.
    /// A contract held already, by this program too (open for editing in the contract window,
    /// or in another renewal), counts as in use: its reservation is not ours to release.
    bool prenota(int k) {
        // Both locks are checked before either is taken, so a contract held under either one is
        // refused without reserving anything.
        const QString locks[] = {RinnovoContratti::nomeLock(), QStringLiteral("VESK_ContrattiT")};
        for (const QString& lock : locks)
            if (m_r.holder(lock, k))
                return false;
        if (!m_r.Prenota(locks[0], RinnovoContratti::codiceMenu(), k))
            return false;
        // The key is recorded as soon as the first lock is taken, so the destructor releases it
        // even when the second reservation fails and this returns false.
        m_prese << k;
        return m_r.Prenota(locks[1], RinnovoContratti::codiceMenu(), k);
    }

private:
    Reservations& m_r;
    // The contracts this object reserved; only these are released.
    QList<int> m_prese;
};

} // namespace

/// A due row with what its article says.
struct RinnovoContratti::RigaScadenza {
    ContrattiR riga;
    // The article's FlStato, read through Decimal; 1 is what articoliObsoleti lists as obsolete
    // and what the Sostituisci choice replaces.
    int flStato = 0;
    // The article's alternative code and that alternative's description, empty when the row has no
    // article or no alternative, since both joins are LEFT.
    QString idProdottoAlt;
    QString dsProdottoAlt;
};

/// What the whole run shares: the statements read for every contract are prepared once.
struct RinnovoContratti::Contesto {
    Contesto(Masters& m, const ParametriImporti& p) : masters(m), parametri(p) {}
    Masters& masters;
    ParametriImporti parametri;
    // esegui sets this from the caller's answer only when obsolete articles exist; otherwise it
    // stays Mantieni.
    SceltaObsoleti obsoleti = SceltaObsoleti::Mantieni;
    int tipoDescrittivo = 0;
    // Prepared by the first contract that needs them and bound again for each later one; the row
    // statements embed the run's FlRigheDesc, which is the same for the whole run.
    std::unique_ptr<SqlQuery> righe;
    std::unique_ptr<SqlQuery> sorelle;
    std::unique_ptr<SqlQuery> cliente;
    std::unique_ptr<SqlQuery> testa;
    // Decimals per currency; a currency without them is stored as an empty optional, so it is not
    // looked up again.
    QHash<QString, std::optional<DecimaliDivisa>> decimali;
    // Index descriptions by table and start date, shared by the adjustment rows of every contract
    // in the run.
    QHash<QString, QString> descrizioni;
};

// Warning for a contract reserved by someone else; esegui passes series 0 and an empty number when
// the header cannot be read.
QString RinnovoContratti::testoInUso(int serie, const QString& numero) {
    return QStringLiteral("Attenzione, il Contratto <%1/%2> è attualmete in uso da un altro "
                          "utente.\nIl rinnovo al momento non può essere effettuato.")
        .arg(serie)
        .arg(numero);
}

QString RinnovoContratti::testoTipoRigoMancante() {
    return QStringLiteral("Non è stato trovato il tipo rigo descrittivo. Occorre configurare la "
                          "tabella dei tipi rigo Fattura prima di proseguire.");
}

RinnovoContratti::RinnovoContratti(Host& host) : m_host(host), m_db(host.db()) {}

RinnovoContratti::~RinnovoContratti() = default;

// Resolves the descriptive row type, which esegui needs before anything else: the selection
// excludes that type unless descriptive rows are carried over, and adjustment rows take it.
int RinnovoContratti::tipoRigoDescrittivo() {
    Masters masters(m_host);
    // Invoices are where the renewed rows end up: their descriptive type is the one that counts.
    const auto tipo = masters.rowTypes().TRGetTipoRigoDefault(1, RuoloTipoRigo::Descrittivo);
    // Without a configured type, the run stops with a user message before any contract is read.
    if (!tipo)
        throw UserError(testoTipoRigoMancante());
    return *tipo;
}

QList<int> RinnovoContratti::selezione(const ParametriRinnovo& p, int tipoDescrittivo) {
    // The join repeats a contract once per due row, hence DISTINCT; only headers that are neither
    // cancelled nor suspended qualify.
    QString sql = QStringLiteral("SELECT DISTINCT T.KContrattiT, T.Anno, T.Serie, T.IdContratto "
                                 "FROM PAST_ContrattiT T JOIN PAST_ContrattiR R "
                                 "ON R.KContrattiT = T.KContrattiT WHERE T.FlAnnullato = 0 AND "
                                 "T.FlSospeso = 0 AND ") +
                  condizioneRigheDovute(p.FlRigheDesc);
    QList<QPair<QString, QVariant>> valori;
    // Each optional filter appends its clause and remembers its binding, so the statement is only
    // bound with names it contains.
    const auto aggiungi = [&](const char* condizione, const char* nome, const QVariant& v) {
        sql += QStringLiteral(" AND ") + QString::fromLatin1(condizione);
        valori.append({QString::fromLatin1(nome), v});
    };
    // An empty text or a zero number leaves that bound open.
    if (!p.IdTipoContratto.isEmpty())
        aggiungi("T.IdTipoContratto >= :tipoDa", ":tipoDa", p.IdTipoContratto);
    if (!p.IdTipoContrattoA.isEmpty())
        aggiungi("T.IdTipoContratto <= :tipoA", ":tipoA", p.IdTipoContrattoA);
    // FlTipoCliente 1 ranges over the invoice customer; any other value ranges over the header's
    // account.
    const bool fatt = p.FlTipoCliente == 1;
    if (!p.IdContoDa.isEmpty())
        aggiungi(fatt ? "T.IdClienteFatt >= :contoDa" : "T.IdConto >= :contoDa", ":contoDa",
                 p.IdContoDa);
    if (!p.IdContoA.isEmpty())
        aggiungi(fatt ? "T.IdClienteFatt <= :contoA" : "T.IdConto <= :contoA", ":contoA",
                 p.IdContoA);
    if (!p.IdAgente1.isEmpty())
        aggiungi("T.IdAgente1 = :agente", ":agente", p.IdAgente1);
    // The contract range, field by field: year and series as numbers, the number as text.
    if (p.AnnoDa != 0)
        aggiungi("T.Anno >= :annoDa", ":annoDa", p.AnnoDa);
    if (p.SerieDa != 0)
        aggiungi("T.Serie >= :serieDa", ":serieDa", p.SerieDa);
    if (!p.DaContratto.isEmpty())
        aggiungi("T.IdContratto >= :numDa", ":numDa", p.DaContratto);
    // Each field is bounded on its own rather than as one ordered key: with both a lower year and
    // a lower series set, a contract of a later year but a lower series is left out.
    if (p.AnnoA != 0)
        aggiungi("T.Anno <= :annoA", ":annoA", p.AnnoA);
    if (p.SerieA != 0)
        aggiungi("T.Serie <= :serieA", ":serieA", p.SerieA);
    if (!p.AContratto.isEmpty())
        aggiungi("T.IdContratto <= :numA", ":numA", p.AContratto);
    // Contracts come in year, series and number order, which is the order they are reserved and
    // renewed in.
    sql += QStringLiteral(" ORDER BY T.Anno, T.Serie, T.IdContratto");
    QList<int> out;
    try {
        SqlQuery q(m_db, sql);
        legaRigheDovute(q, p, tipoDescrittivo);
        for (const auto& [nome, v] : valori)
            q.bind(nome, v);
        q.exec();
        while (q.next())
            out << q.integer(QStringLiteral("KContrattiT"));
    } catch (const DbError&) {
        // A database failure becomes one user message, and the partial list is discarded.
        throw UserError(testoSelezione());
    }
    return out;
}

QList<ArticoloObsoleto> RinnovoContratti::articoliObsoleti(const QList<int>& contratti,
                                                           const ParametriRinnovo& p,
                                                           int tipoDescrittivo) {
    // The query has none of the selection's header filters, so rows are kept in memory only for
    // the chosen contracts.
    QSet<int> scelti(contratti.cbegin(), contratti.cend());
    // One row per contract and article (DISTINCT over both), limited to articles with FlStato 1
    // that appear in due rows.
    SqlQuery q(m_db, QStringLiteral("SELECT DISTINCT R.KContrattiT, A.IdProdotto, A.DsProdotto1, "
                                    "A.IdProdottoAlt, B.DsProdotto1 AS DsAlt "
                                    "FROM PAST_ContrattiR R JOIN PAST_ContrattiT T "
                                    "ON T.KContrattiT = R.KContrattiT "
                                    "JOIN Articoli A ON A.IdProdotto = R.IdProdotto "
                                    "LEFT JOIN Articoli B ON B.IdProdotto = A.IdProdottoAlt "
                                    "WHERE A.FlStato = 1 AND T.FlAnnullato = 0 AND "
                                    "T.FlSospeso = 0 AND ") +
                     condizioneRigheDovute(p.FlRigheDesc) +
                     QStringLiteral(" ORDER BY A.IdProdotto"));
    legaRigheDovute(q, p, tipoDescrittivo);
    q.exec();
    QList<ArticoloObsoleto> out;
    QSet<QString> visti;
    while (q.next()) {
        const QString id = q.text(QStringLiteral("IdProdotto"));
        // Rows come sorted by article, so the first chosen contract's row adds the article once
        // and later contracts with it are skipped.
        if (!scelti.contains(q.integer(QStringLiteral("KContrattiT"))) || visti.contains(id))
            continue;
        visti.insert(id);
        out.append({id, q.text(QStringLiteral("DsProdotto1")),
                    q.text(QStringLiteral("IdProdottoAlt")), q.text(QStringLiteral("DsAlt"))});
    }
    return out;
}

QList<RinnovoContratti::RigaScadenza>
RinnovoContratti::righeInScadenza(Contesto& c, const ContrattiT& testa,
                                  const ParametriRinnovo& p) {
    const int tipoDescrittivo = c.tipoDescrittivo;
    // The row columns plus the article's state and alternative, aliased so they don't clash with
    // the row's own field names.
    const QString colonne = recordsql::columns<ContrattiR>(QStringLiteral("R")) +
                            QStringLiteral(", A.FlStato AS ArtFlStato, A.IdProdottoAlt AS ArtAlt, "
                                           "B.DsProdotto1 AS ArtDsAlt");
    const QString da = QStringLiteral(" FROM PAST_ContrattiR R LEFT JOIN Articoli A "
                                      "ON A.IdProdotto = R.IdProdotto LEFT JOIN Articoli B "
                                      "ON B.IdProdotto = A.IdProdottoAlt WHERE R.KContrattiT = :k");
    const auto leggi = [&](SqlQuery& q, QList<RigaScadenza>& out) {
        // The columns are found once per result: looking names up on every row is what costs.
        QList<int> colonneRiga;
        // These stay -1 until the first row arrives; an empty result never reads them.
        int stato = -1, alt = -1, dsAlt = -1;
        while (q.next()) {
            RigaScadenza r;
            // The indexes are filled on the first row only, since every row of one result has the
            // same columns.
            if (colonneRiga.isEmpty()) {
                const QSqlRecord rec = q.record();
                colonneRiga = TRecord<ContrattiR>::columnsOf(rec);
                stato = rec.indexOf(QStringLiteral("ArtFlStato"));
                alt = rec.indexOf(QStringLiteral("ArtAlt"));
                dsAlt = rec.indexOf(QStringLiteral("ArtDsAlt"));
            }
            TRecord<ContrattiR>::FromColumns(r.riga, colonneRiga,
                                             [&q](int i) { return q.value(i); });
            r.flStato = static_cast<int>(Decimal::fromVariant(q.value(stato)).toLongLong());
            r.idProdottoAlt = q.value(alt).toString();
            r.dsProdottoAlt = q.value(dsAlt).toString();
            out << r;
        }
    };
    QList<RigaScadenza> righe;
    // Built on the first contract with that run's FlRigheDesc and reused for all later ones.
    if (!c.righe)
        c.righe = std::make_unique<SqlQuery>(m_db, QStringLiteral("SELECT ") + colonne + da +
                                                       QStringLiteral(" AND ") +
                                                       condizioneRigheDovute(p.FlRigheDesc));
    SqlQuery& q = *c.righe;
    q.bind(QStringLiteral(":k"), testa.KContrattiT);
    legaRigheDovute(q, p, tipoDescrittivo);
    q.exec();
    leggi(q, righe);
    // The split identifiers among the due rows, and the keys already in the list, so that each
    // instalment is added only once.
    QSet<QString> frazionate;
    QSet<int> presenti;
    for (const RigaScadenza& r : righe) {
        presenti.insert(r.riga.KContrattiR);
        if (!r.riga.IdRigaFrazionata.isEmpty())
            frazionate.insert(r.riga.IdRigaFrazionata);
    }
    // Only with the module's FlRinnovoRigheFrazionate set; otherwise an instalment is renewed only
    // when it falls due itself.
    if (VESK_CfgModulo.FlRinnovoRigheFrazionate && !frazionate.isEmpty()) {
        // The other instalments of a split row go with it, whatever their end.
        QString w = QStringLiteral(" AND R.FlRinnovoAutomatico = 1 AND R.FlRigaRicalcolata = 0 "
                                   "AND R.IdRigaFrazionata <> ''");
        if (!p.FlRigheDesc)
            w += QStringLiteral(" AND R.TipoRigo <> :desc");
        // The instalment statement uses the same renewable, not-renewed and descriptive conditions
        // as a due row, but without the end date, and only for split rows.
        if (!c.sorelle)
            c.sorelle = std::make_unique<SqlQuery>(m_db, QStringLiteral("SELECT ") + colonne + da + w);
        SqlQuery& s = *c.sorelle;
        s.bind(QStringLiteral(":k"), testa.KContrattiT);
        if (!p.FlRigheDesc)
            s.bind(QStringLiteral(":desc"), tipoDescrittivo);
        s.exec();
        QList<RigaScadenza> sorelle;
        leggi(s, sorelle);
        // Rows of other splits, and rows already due, are dropped.
        for (const RigaScadenza& r : sorelle)
            if (frazionate.contains(r.riga.IdRigaFrazionata) && !presenti.contains(r.riga.KContrattiR))
                righe << r;
    }
    // Rows are renewed by order number, with ties broken by row key, so added instalments take
    // their place among the due rows.
    std::sort(righe.begin(), righe.end(), [](const RigaScadenza& a, const RigaScadenza& b) {
        return a.riga.NumOrdine != b.riga.NumOrdine ? a.riga.NumOrdine < b.riga.NumOrdine
                                                    : a.riga.KContrattiR < b.riga.KContrattiR;
    });
    return righe;
}

std::pair<QDate, QDate> RinnovoContratti::nuovoPeriodo(const ContrattiT& testa,
                                                       const ContrattiR& riga) const {
    TDMIVESK& dm = DMIVESK();
    const int u = testa.FlGi_Me_An;
    // A start is derived from the old end, the row's period count and the header's duration and
    // unit; the day after one period from that start becomes the new start, and the new end covers
    // Periodi periods from it.
    QDate s = dm.VESK_CalcolaInizio(u, riga.Periodi, testa.Durata, riga.AData);
    QDate e = dm.VESK_CalcolaScandenza(u, 1, testa.Durata, s);
    s = e.addDays(1);
    e = dm.VESK_CalcolaScandenza(u, riga.Periodi, testa.Durata, s);
    // An invalid date from any step stops only this row: rinnovaContratto logs the error and moves
    // on.
    if (!s.isValid() || !e.isValid())
        throw UserError(QStringLiteral("Periodo di rinnovo non calcolabile"));
    return {s, e};
}

Decimal RinnovoContratti::percentuale(const QString& tabella, const QDate& data) {
    // Many rows of a run start on the same day: the index is read once per table and day.
    const QString chiave = tabella + QLatin1Char('|') + data.toString(Qt::ISODate);
    const auto it = m_percentuali.constFind(chiave);
    if (it != m_percentuali.cend())
        return *it;
    const Decimal p = DMIVESK().VESK_PercentualeIstat(tabella, data);
    m_percentuali.insert(chiave, p);
    return p;
}

QString RinnovoContratti::idFrazionataNuova(const ContrattiT& testa, const QString& vecchio) {
    // Keyed by contract and old identifier, so every instalment of one split renewed in this run
    // gets the same new identifier.
    const QString chiave = QString::number(testa.KContrattiT) + QLatin1Char(':') + vecchio;
    if (const auto it = m_idFrazionate.constFind(chiave); it != m_idFrazionate.cend())
        return *it;
    // Instalments of one split renewed by an earlier run already have the new identifier.
    SqlQuery q(m_db, QStringLiteral("SELECT N.IdRigaFrazionata FROM PAST_ContrattiR N "
                                    "JOIN PAST_ContrattiR O ON O.KContrattiR = N.KRigaRinnovo "
                                    "WHERE O.KContrattiT = :k AND O.IdRigaFrazionata = :id "
                                    "AND N.IdRigaFrazionata <> ''"));
    q.bind(QStringLiteral(":k"), testa.KContrattiT).bind(QStringLiteral(":id"), vecchio).exec();
    QString nuovo;
    // The first renewed instalment found supplies the identifier.
    if (q.next()) {
        nuovo = q.text(QStringLiteral("IdRigaFrazionata"));
    } else {
        ContrattiRepository repo(m_db);
        // Identifiers handed out in this run, for any contract, are refused as well as those the
        // contract already uses, so two splits never share one.
        const QList<QString> presi = m_idFrazionate.values();
        const auto usato = [&](const QString& id) {
            return presi.contains(id) || repo.idRigaFrazionataUsato(testa.KContrattiT, id);
        };
        // The clock is m_orologio when set, otherwise the current time.
        nuovo = nuovoIdRigaFrazionata(m_orologio ? m_orologio() : QDateTime::currentDateTime(),
                                      usato);
    }
    m_idFrazionate.insert(chiave, nuovo);
    return nuovo;
}

void RinnovoContratti::rinnovaContratto(Contesto& c, const ContrattiT& testa,
                                        const ParametriRinnovo& p, RunLog& log) {
    QList<RigaScadenza> righe;
    int decPrezzo = 2;
    int decValore = 2;
    QString riferimento;
    QString ragioneSociale;
    try {
        // Prepared on the first contract and reused for the rest.
        if (!c.cliente)
            c.cliente = std::make_unique<SqlQuery>(
                m_db, QStringLiteral("SELECT RagioneSociale FROM Clienti "
                                     "WHERE IdContoTp = :tp AND IdConto = :c"));
        SqlQuery& cl = *c.cliente;
        cl.bind(QStringLiteral(":tp"), testa.IdContoTp).bind(QStringLiteral(":c"), testa.IdConto);
        cl.exec();
        if (!cl.next())
            return; // no customer: nothing to renew for it
        ragioneSociale = cl.text(QStringLiteral("RagioneSociale"));
        // Extra matches are read to the end, so the reused statement is finished before its next
        // bind.
        while (cl.next()) {
        }
        // The header's currency, or the account currency when the header has none.
        const QString divisa = testa.IdDivisa.isEmpty() ? c.masters.currencies().monetaConto()
                                                        : testa.IdDivisa;
        if (!c.decimali.contains(divisa))
            c.decimali.insert(divisa, c.masters.currencies().LeggiDecimaliDivisa(divisa));
        const auto dec = c.decimali.value(divisa);
        // A currency named by the header but without decimals skips the contract with a logged
        // error; when no currency is named, prices and values keep 2 decimals.
        if (!dec && !testa.IdDivisa.isEmpty()) {
            log.error(ContrattiRepository(m_db).VESK_RiportaEstremiContratto(testa.KContrattiT) +
                      QStringLiteral(": Divisa non esistente"));
            return;
        }
        if (dec) {
            decPrezzo = dec->DecPrezzo;
            decValore = dec->DecValore;
        }
        riferimento = ContrattiRepository(m_db).VESK_RiportaEstremiContratto(testa.KContrattiT);
        // Read under the run's reservation: rows another run renewed after the selection are
        // no longer due.
        righe = righeInScadenza(c, testa, p);
        if (righe.isEmpty()) {
            log.result(riferimento + QStringLiteral(": già rinnovato da un'altra elaborazione"));
            return;
        }
        log.result(riferimento + QStringLiteral(" di ") + ragioneSociale);
    } catch (const Error&) {
        // Any failure before the rows are computed aborts the whole run, because esegui lets a
        // UserError through unchanged.
        throw UserError(testoPreCalcolo());
    }
    bool adeguamento = false;
    const int u = testa.FlGi_Me_An;
    // Units 1 and 2 with a duration of at least 12 count as annual, which lets the adjustment row
    // be added even within the same year.
    const bool annuale = (u == 1 || u == 2) && testa.Durata >= 12;
    // Each row has its own try: a failing row is logged with its order number, and the contract's
    // other rows still renew.
    for (const RigaScadenza& due : righe) {
        const ContrattiR& vecchia = due.riga;
        try {
            const auto [s, e] = nuovoPeriodo(testa, vecchia);
            // The old month is kept for a duration of 12 in unit 1 when FlMeseFattura is set, or
            // for a duration of 1 in unit 2; otherwise the new start's month is used.
            const auto mese = [&](int meseVecchio) {
                const bool mantieni = (p.FlMeseFattura && testa.Durata == 12 && u == 1) ||
                                      (testa.Durata == 1 && u == 2);
                return mantieni ? meseVecchio : s.month();
            };
            // The adjustment row (one per contract) goes before the row that brings it.
            if (!adeguamento && vecchia.FlAdeguamento == 0 && !testa.IdTbRicPrezzo.isEmpty()) {
                const Decimal pa = percentuale(testa.IdTbRicPrezzo, s);
                // A zero percentage adds nothing. Otherwise the row is added when the old end
                // falls in a different year from the new start, or when the contract is annual.
                // The flag is set only once a row is added, so a later row can still bring it.
                if (!pa.isZero() && (vecchia.AData.year() != s.year() || annuale)) {
                    RigaRinnovata a;
                    a.riga.KContrattiT = testa.KContrattiT;
                    a.riga.IdContoTp = testa.IdContoTp;
                    a.riga.IdConto = testa.IdConto;
                    a.riga.IdDestinazione = testa.IdDestinazione;
                    a.riga.IdDivisa = testa.IdDivisa;
                    a.riga.TipoRigo = c.tipoDescrittivo;
                    // The key joins table and date with no separator; it is only used within this
                    // cache.
                    const QString chiave = testa.IdTbRicPrezzo + s.toString(Qt::ISODate);
                    if (!c.descrizioni.contains(chiave))
                        c.descrizioni.insert(
                            chiave, DMIVESK().VESK_DescrizioneIstat(testa.IdTbRicPrezzo, s));
                    // Descriptions are cut to 80 characters, as replaced article descriptions are.
                    a.riga.Descrizione = c.descrizioni.value(chiave).left(80);
                    a.riga.Mese = mese(vecchia.Mese);
                    a.riga.Anno = s.year();
                    a.riga.DaData = s;
                    a.riga.AData = e;
                    a.riga.AnnoCompetenza = s.year();
                    a.riga.FlRigaAdeguamento = 1;
                    a.riga.Periodi = 1;
                    a.contratto = riferimento;
                    a.cliente = ragioneSociale;
                    m_righe << a;
                    adeguamento = true;
                    log.result(QStringLiteral("   ") + a.riga.Descrizione);
                }
            }
            ContrattiR n = vecchia;
            // Only the Sostituisci choice swaps an obsolete article for its alternative; an
            // obsolete article without an alternative stays.
            if (c.obsoleti == SceltaObsoleti::Sostituisci && due.flStato == 1 &&
                !due.idProdottoAlt.isEmpty()) {
                n.IdProdotto = due.idProdottoAlt;
                n.DsCodProdotto = due.idProdottoAlt;
                n.Descrizione = due.dsProdottoAlt.left(80);
            }
            // Index amounts are cleared here and computed again after the row is priced.
            n.ImportoIstat = Decimal();
            // The index price is what this renewal adds: none unless revalued below.
            n.PrezzoIstat = Decimal();
            n.IdDivisa = testa.IdDivisa;
            n.DaData = s;
            n.AData = e;
            // A daily price stays daily: dividing it again by the new period would bill a
            // fraction of a day.
            if (n.FlNoleggio != noleggio::kPrezzoGiornaliero)
                n.FlNoleggioRic = 0;
            // Solar-day rentals get their quantity recomputed for the new dates.
            if (n.FlNoleggio == noleggio::kGiorniSolari)
                calcolaQuantitaNoleggio(n, testa, GiorniNoleggio());
            // Revaluation tests the old start's year, while the adjustment row tests the old
            // end's. For example, a price of 100 with a percentage of 2.5 gives an index price of
            // 2.5, rounded by FlDecArrIstat, and a new price of 102.5.
            if (vecchia.FlAdeguamento == 0 && !testa.IdTbRicPrezzo.isEmpty() &&
                vecchia.DaData.year() != s.year()) {
                try {
                    const Decimal pr = percentuale(testa.IdTbRicPrezzo, s);
                    const Decimal istat = KRound(n.Prezzo * pr.divide(100), p.FlDecArrIstat);
                    n.PrezzoIstat = istat;
                    n.Prezzo = n.Prezzo + istat;
                } catch (const Error&) {
                    // A failed percentage or calculation keeps the old price and no index price,
                    // so the row still renews.
                    n.Prezzo = vecchia.Prezzo;
                    n.PrezzoIstat = Decimal();
                }
            }
            n.AnnoCompetenza = s.year();
            // Discounts are refreshed from the price list through window values; only the five
            // discounts are taken, and the price stays the one computed above.
            if (p.FlAggiornaSconti && !n.IdProdotto.isEmpty()) {
                QVariantMap riga = valoriDaRecord(n);
                int kContratto = 0;
                bool flQuantita = false;
                TDatiListino listino;
                if (DMIVESK().AssegnaPrezzoRigoDoc(valoriDaRecord(testa), riga,
                                                   TDMIVESK::kDocContratti, 0, kContratto,
                                                   flQuantita, listino)) {
                    const ContrattiR prezzata = recordDaValori<ContrattiR>(riga);
                    n.Sconto1 = prezzata.Sconto1;
                    n.Sconto2 = prezzata.Sconto2;
                    n.Sconto3 = prezzata.Sconto3;
                    n.Sconto4 = prezzata.Sconto4;
                    n.Sconto5 = prezzata.Sconto5;
                }
            }
            n.Mese = mese(vecchia.Mese);
            n.Anno = s.year();
            // A renewed row starts a period of its own: never invoiced, nothing used yet.
            n.FlTipoDoc = 0;
            n.KTestaDoc = 0;
            n.KRigoDoc = 0;
            n.Serie = 0;
            n.Numero = 0;
            n.DataDocumento = QDate();
            n.QtaCopieUt = Decimal();
            n.ValCopieUt = Decimal();
            // Instalments stay grouped because they share the new identifier that
            // idFrazionataNuova gives for the old one.
            if (!n.IdRigaFrazionata.isEmpty())
                n.IdRigaFrazionata = idFrazionataNuova(testa, vecchia.IdRigaFrazionata);
            // Amounts are computed on the final price; a copy priced at the index price alone then
            // gives the index share, its net amount and their counter-values.
            VESK_CalcolaImportiRigoContratto(testa, n, false, c.parametri);
            ContrattiR istat = n;
            istat.Prezzo = n.PrezzoIstat;
            n.ImportoIstat = nettoRigoContratto(istat, c.parametri);
            n.ImportoIstatN = nettoNettoContratto(n.ImportoIstat, testa, c.parametri);
            n.ControValoreIstat = c.parametri.converti(testa.IdDivisa, n.ImportoIstat);
            n.ControValoreIstatN = c.parametri.converti(testa.IdDivisa, n.ImportoIstatN);
            // The old row's key travels with the new row, so scriviRighe can mark the old row
            // renewed and link the two.
            m_righe.append({n, vecchia.KContrattiR, riferimento, ragioneSociale});
            QString riga = QStringLiteral("   %1 - %2  %3 %4  Prezzo %5")
                               .arg(DataToStringa(s), DataToStringa(e), n.IdProdotto,
                                    n.Descrizione, numero(n.Prezzo, decPrezzo));
            if (!n.PrezzoIstat.isZero())
                riga += QStringLiteral(" (ISTAT %1)").arg(numero(n.PrezzoIstat, decPrezzo));
            log.result(riga + QStringLiteral("  Importo %1").arg(numero(n.ImportoNN, decValore)));
        } catch (const Error& ex) {
            log.error(riferimento + QStringLiteral(" riga ") + QString::number(vecchia.NumOrdine) +
                      QStringLiteral(": ") + ex.text());
        }
    }
}

void RinnovoContratti::scriviRighe(RunLog& log) {
    ContrattiRepository repo(m_db);
    const QDate oggi = m_host.user().DataLavoro;
    // One transaction covers every row, and the commit is reached only after every row is written,
    // so a thrown error leaves nothing committed by this call.
    WriteTx tx(m_db);
    // The statements are prepared once for the run and bound again for each row.
    SqlQuery marca(m_db, QStringLiteral("UPDATE PAST_ContrattiR SET FlRigaRicalcolata = 1 "
                                        "WHERE KContrattiR = :k AND FlRigaRicalcolata = 0"));
    SqlQuery massimo(m_db, QStringLiteral("SELECT COALESCE(MAX(NumOrdine), 0) AS n "
                                          "FROM PAST_ContrattiR WHERE KContrattiT = :k"));
    QStringList colonne;
    QStringList segni;
    for (const RecordField<ContrattiR>& f : ContrattiR::fields()) {
        // The key is left out because the database assigns it and RETURNING gives it back.
        if (!recordsql::stored(f) || f.name == QLatin1String("KContrattiR"))
            continue;
        colonne << f.name;
        segni << QLatin1Char(':') + f.name;
    }
    SqlQuery inserisci(m_db, QStringLiteral("INSERT INTO PAST_ContrattiR (%1) VALUES (%2) "
                                            "RETURNING KContrattiR")
                                 .arg(colonne.join(QStringLiteral(", ")),
                                      segni.join(QStringLiteral(", "))));
    int fatte = 0;
    for (const RigaRinnovata& r : std::as_const(m_righe)) {
        // Rows without an old key are not marked.
        if (r.kRinnovata != 0) {
            marca.bind(QStringLiteral(":k"), r.kRinnovata).exec();
            // The FlRigaRicalcolata = 0 guard makes the update touch nothing when another run
            // renewed the row meanwhile; anything but exactly one row updated fails the whole
            // write.
            if (marca.rowsAffected() != 1)
                throw UserError(testoScrittura());
        }
        ContrattiR n = r.riga;
        n.KContrattiR = 0;
        n.DataRinnovo = oggi;
        n.KRigaRinnovo = r.kRinnovata;
        n.FlRigaRicalcolata = 0;
        // Read again after each insert: several new rows of a contract follow one another.
        massimo.bind(QStringLiteral(":k"), n.KContrattiT).exec().next();
        // Rounds the highest order number up to a multiple of 1024 and adds 1024: 0 gives 1024,
        // 1024 gives 2048, and 1500 gives 3072.
        n.NumOrdine = ((massimo.integer(QStringLiteral("n")) + 1023) / 1024 + 1) * 1024;
        // Read to the end: an open statement would keep SQLite from committing.
        while (massimo.next()) {
        }
        for (const RecordField<ContrattiR>& f : ContrattiR::fields())
            if (recordsql::stored(f) && f.name != QLatin1String("KContrattiR"))
                inserisci.bind(QLatin1Char(':') + f.name, f.get(n));
        inserisci.exec();
        if (!inserisci.next())
            throw UserError(testoScrittura());
        n.KContrattiR = inserisci.integer(QStringLiteral("KContrattiR"));
        while (inserisci.next()) {
        }
        // Only a renewed row with a maintenance scheme carries over the old row's schemes, which
        // need the new key read above.
        if (r.kRinnovata != 0 && n.IdSchema != 0) {
            try {
                SchemiContratto memoria(oggi, m_host.user().IdUtente);
                memoria.schemi() = repo.schemi(r.kRinnovata);
                memoria.SMC_SchemaNewRecord(r.kRinnovata, n);
                for (const ContrattiRSchema& s : memoria.schemiRiga(n.KContrattiR))
                    repo.inserisciSchema(s);
            } catch (const Error&) {
                log.error(r.contratto + QStringLiteral(": ") + testoSchema());
                // A scheme failure is logged under the contract and stops the whole write.
                throw UserError(testoScrittura());
            }
        }
        log.progress(++fatte, m_righe.size());
    }
    tx.commit();
}

EsitoRinnovo RinnovoContratti::esegui(const ParametriRinnovo& p, RunLog& log,
                                      const ChiediObsoleti& chiedi) {
    // Per-run state is cleared first, so a later call on the same object starts from nothing.
    m_righe.clear();
    m_percentuali.clear();
    m_idFrazionate.clear();
    EsitoRinnovo esito;
    const int tipoDescrittivo = tipoRigoDescrittivo();
    const QList<int> contratti = selezione(p, tipoDescrittivo);
    if (contratti.isEmpty()) {
        KMessage(testoNessunContratto(), MsgType::Information);
        log.result(testoNessunContratto());
        return esito;
    }
    ContrattiRepository repo(m_db);
    // Constructed even for provisional runs, where it only clears dead sessions and reserves
    // nothing.
    Prenotazioni prenotazioni(m_host.reservations());
    // Every contract is reserved before any is renewed; the first one in use stops the run, and
    // the destructor releases those already taken.
    if (!p.FlProvvisoria) {
        for (int k : contratti) {
            if (prenotazioni.prenota(k))
                continue;
            const auto t = repo.testa(k);
            const QString testo = testoInUso(t ? t->Serie : 0, t ? t->IdContratto : QString());
            log.error(testo);
            KMessage(testo, MsgType::Warning);
            esito.interrotto = true;
            return esito;
        }
    }
    Masters masters(m_host);
    const ConversioneValutaHost conversione(masters.currencies());
    // Amount parameters use the host's settings, with currency conversion through the masters'
    // currencies; both objects outlive the loop that uses them.
    Contesto c(masters, ParametriImporti::daHost(m_host, &conversione));
    c.tipoDescrittivo = tipoDescrittivo;
    const QList<ArticoloObsoleto> obsoleti = articoliObsoleti(contratti, p, tipoDescrittivo);
    if (!obsoleti.isEmpty()) {
        // A missing callback counts as Annulla, which stops the run.
        c.obsoleti = chiedi ? chiedi(obsoleti) : SceltaObsoleti::Annulla;
        if (c.obsoleti == SceltaObsoleti::Annulla) {
            esito.interrotto = true;
            return esito;
        }
    }
    try {
        for (int k : contratti) {
            // A cancel request is checked between contracts and returns before anything is
            // written.
            if (log.cancelRequested()) {
                esito.interrotto = true;
                return esito;
            }
            if (!c.testa)
                c.testa = std::make_unique<SqlQuery>(
                    m_db, recordsql::select<ContrattiT>(QStringLiteral(" WHERE KContrattiT = :k")));
            c.testa->bind(QStringLiteral(":k"), k).exec();
            // A contract whose header has disappeared since the selection is skipped without a
            // progress step.
            const QList<ContrattiT> testa = recordsql::readAll<ContrattiT>(*c.testa);
            if (testa.isEmpty())
                continue;
            rinnovaContratto(c, testa.first(), p, log);
            log.progress(++esito.contratti, contratti.size());
        }
    } catch (const UserError&) {
        // User messages pass through unchanged; any other error becomes the renewal message.
        throw;
    } catch (const Error&) {
        throw UserError(testoRinnovo());
    }
    esito.righe = static_cast<int>(m_righe.size());
    // A provisional run only computes and logs the rows, and an empty result writes nothing.
    if (p.FlProvvisoria || m_righe.isEmpty())
        return esito;
    try {
        scriviRighe(log);
    } catch (const Error&) {
        esito.interrotto = true;
        throw UserError(testoScrittura());
    }
    // scritto becomes true only once scriviRighe has returned after its commit.
    esito.scritto = true;
    return esito;
}

} // namespace arv
