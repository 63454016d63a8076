/*
 * Updates contract heads in bulk from the current conditions of their customer, and for agents
 * also their destination. `aggiornaCondizioniContratti` picks heads by customer range and payment.
 * `aggiornaContratti` takes a list of keys, which `selezioneAggiornaContratti` can supply from its
 * filters. Both read conditions from Clienti (and Destinazioni), then hand a change lambda to
 * `Scrittura::aggiorna`. That method compares the head, reserves it, reads it again, writes it and
 * recomputes its uninvoiced rows. All writes share one `WriteTx` committed after the loop, and the
 * reservations taken are released when the `Scrittura` is destroyed.
 */
#include "aggiornacontratti.h"

#include "contrattirepository.h"
#include "conversionevaluta.h"
#include "host/host.h"
#include "host/masters/masters.h"
#include "host/reservations.h"
#include "importicontratto.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "recordsql.h"

#include <array>
#include <functional>
#include <optional>

namespace arv {

namespace {

/// The lock and code a bulk update reserves a contract with: the contract window's lock, so
/// that a contract being edited is not changed under the clerk's hands.
const QString kLock = QStringLiteral("VESK_ContrattiT");

/// A customer's conditions as the heads take them.
struct Condizioni {
    // String ids are trimmed when read; IdContoBonifici is only filled for Clienti and stays empty
    // for Destinazioni.
    QString IdPagamento, IdEsclusione, IdContoBonifici, IdAgente1, IdAgente2;
    int IdBanca = 0, IdAgenzia = 0;
    // Discounts Sconto1..Sconto5 at indexes 0..4; left default unless the table is Clienti.
    std::array<Decimal, 5> sconti;
};

// Reads the first row of `tabella` matching the key's IdContoTp and IdConto, plus IdDestinazione
// when the key has it; nullopt when no row matches. The table name goes into the SQL text unbound;
// both callers here pass literals.
std::optional<Condizioni> condizioni(Db& db, const char* tabella, const QVariantMap& chiave) {
    QString sql = QStringLiteral("SELECT * FROM ") + QString::fromLatin1(tabella) +
                  QStringLiteral(" WHERE IdContoTp = :tp AND IdConto = :c");
    // This check and the one before the bind must agree, or a placeholder would be left unbound or
    // bound with no clause.
    if (chiave.contains(QStringLiteral("IdDestinazione")))
        sql += QStringLiteral(" AND IdDestinazione = :d");
    SqlQuery q(db, sql);
    q.bind(QStringLiteral(":tp"), chiave.value(QStringLiteral("IdContoTp")))
        .bind(QStringLiteral(":c"), chiave.value(QStringLiteral("IdConto")));
    if (chiave.contains(QStringLiteral("IdDestinazione")))
        q.bind(QStringLiteral(":d"), chiave.value(QStringLiteral("IdDestinazione")));
    q.exec();
    if (!q.next())
        return std::nullopt;
    Condizioni c;
    const auto t = [&](const char* n) { return q.text(QString::fromLatin1(n)).trimmed(); };
    c.IdPagamento = t("IdPagamento");
    c.IdEsclusione = t("IdEsclusione");
    c.IdAgente1 = t("IdAgente1");
    c.IdAgente2 = t("IdAgente2");
    c.IdBanca = q.integer(QStringLiteral("IdBanca"));
    c.IdAgenzia = q.integer(QStringLiteral("IdAgenzia"));
    // The bank-transfer account and discounts are read only for Clienti rows.
    if (QString::fromLatin1(tabella) == QLatin1String("Clienti")) {
        c.IdContoBonifici = t("IdContoBonifici");
        for (int i = 0; i < 5; ++i)
            c.sconti[static_cast<std::size_t>(i)] =
                Decimal::fromVariant(q.value(QStringLiteral("Sconto%1").arg(i + 1)));
    }
    return c;
}

// Payment discount of a payment code; a default Decimal when the code is not in Pagamenti.
Decimal scontoPagamento(Db& db, const QString& idPagamento) {
    SqlQuery q(db, QStringLiteral("SELECT ScontoPagamento FROM Pagamenti WHERE IdPagamento = :p"));
    q.bind(QStringLiteral(":p"), idPagamento).exec();
    return q.next() ? Decimal::fromVariant(q.value(QStringLiteral("ScontoPagamento"))) : Decimal();
}

/// Whether the fields the bulk updates write are the same.
bool stesseCondizioni(const ContrattiT& a, const ContrattiT& b) {
    // DataStipula is compared too, since `aggiornaCondizioniContratti` fills it from Data when
    // missing, and that alone makes a head count as changed.
    return a.IdPagamento == b.IdPagamento && a.IdEsclusione == b.IdEsclusione &&
           a.IdContoBonifici == b.IdContoBonifici && a.ScontoPagamento == b.ScontoPagamento &&
           a.sconti() == b.sconti() && a.IdBanca == b.IdBanca && a.IdAgenzia == b.IdAgenzia &&
           a.IdAgente1 == b.IdAgente1 && a.IdAgente2 == b.IdAgente2 &&
           a.DataStipula == b.DataStipula;
}

} // namespace

// A hook, empty unless set elsewhere; `aggiorna` calls it with the head key after the first read
// and before reserving.
std::function<void(int)>& aggiornaContrattiDopoLettura() {
    static std::function<void(int)> hook;
    return hook;
}

namespace {

/// Writes the changed heads in one transaction, each reserved while the run lasts, and
/// recomputes the stored amounts of their rows not yet invoiced.
class Scrittura {
public:
    // Initialisation follows declaration order: `m_conversione` is built from `m_masters`, and
    // `m_parametri` takes its address, so the members must stay declared in this order.
    explicit Scrittura(Host& host)
        : m_host(host), m_db(host.db()), m_repo(m_db), m_masters(host),
          m_conversione(m_masters.currencies()),
          m_parametri(ParametriImporti::daHost(host, &m_conversione)) {
        // Programs that ended without releasing their reservations no longer count.
        m_host.reservations().freeDeadSessions();
    }
    // Releases each head reserved in this run with the current `m_codice`, so the code must not
    // change once reservations are taken.
    ~Scrittura() {
        for (int k : m_prese)
            m_host.reservations().Rilascia(kLock, m_codice, k);
    }
    Scrittura(const Scrittura&) = delete;
    Scrittura& operator=(const Scrittura&) = delete;

    void setCodice(const QString& codice) { m_codice = codice; }
    ContrattiRepository& repo() { return m_repo; }

    /// Changes head `k` with `modifica`; false when nothing changed or the head is in use.
    bool aggiorna(int k, const std::function<void(ContrattiT&)>& modifica, RunLog& log) {
        // First read, without a reservation, only to see whether anything would change.
        const auto vecchia = m_repo.testa(k);
        if (!vecchia)
            return false;
        ContrattiT t = *vecchia;
        modifica(t);
        // Nothing to write: no reservation is taken and the head is not counted.
        if (stesseCondizioni(t, *vecchia))
            return false;
        if (aggiornaContrattiDopoLettura())
            aggiornaContrattiDopoLettura()(k);
        // Held already, by this program too (the contract window): in use, and not ours.
        if (m_host.reservations().holder(kLock, k) ||
            !m_host.reservations().Prenota(kLock, m_codice, k)) {
            log.error(QStringLiteral("Contratto %1/%2 in uso da un altro utente: non aggiornato")
                          .arg(t.Serie)
                          .arg(t.IdContratto));
            return false;
        }
        // Recorded at once so the destructor releases it even when a later step returns early or
        // throws.
        m_prese << k;
        // Read again under the reservation: another user's save may have come in between, and
        // writing the head as first read would undo it.
        const auto attuale = m_repo.testa(k);
        if (!attuale)
            return false;
        // `modifica` runs a second time on the fresh copy, so it must depend only on the head it
        // receives and on captured values.
        t = *attuale;
        modifica(t);
        // The other save may already have written the same values; the reservation is kept until
        // the run ends.
        if (stesseCondizioni(t, *attuale))
            return false;
        m_repo.aggiornaTesta(t);
        // The rows still to invoice carry amounts computed with the old discounts.
        SqlQuery q(m_db, recordsql::select<ContrattiR>(
                             QStringLiteral(" WHERE KContrattiT = :k AND KTestaDoc = 0")));
        q.bind(QStringLiteral(":k"), k).exec();
        // Each row is a copy whose amounts are recomputed against the new head `t` and then
        // written back.
        for (ContrattiR r : recordsql::readAll<ContrattiR>(q)) {
            ricalcolaImportiSalvataggio(t, r, m_parametri);
            m_repo.aggiornaRiga(r);
        }
        log.result(QStringLiteral("Contratto %1/%2 aggiornato").arg(t.Serie).arg(t.IdContratto));
        return true;
    }

private:
    Host& m_host;
    Db& m_db;
    ContrattiRepository m_repo;
    Masters m_masters;
    ConversioneValutaHost m_conversione;
    ParametriImporti m_parametri;
    // Reservation code, set by each entry point before the first `aggiorna`.
    QString m_codice;
    // Keys of the heads reserved by this object.
    QList<int> m_prese;
};

} // namespace

// Copies the chosen conditions from Clienti into heads whose account (or invoicing customer when
// FlTipoCliente is 1) lies in the range and, optionally, whose payment matches; returns the number
// of heads written.
int aggiornaCondizioniContratti(Host& host, const ParametriAggiornaCondizioni& p, RunLog& log) {
    Db& db = host.db();
    const bool fatt = p.FlTipoCliente == 1;
    const QString conto = fatt ? QStringLiteral("IdClienteFatt") : QStringLiteral("IdConto");
    QString sql = QStringLiteral("SELECT KContrattiT FROM PAST_ContrattiT WHERE KContrattiT <> 0");
    // An empty bound means no limit; e.g. only IdContoA "C100" gives just `conto <= :a` with
    // "C100" bound.
    if (!p.IdContoDa.isEmpty())
        sql += QStringLiteral(" AND ") + conto + QStringLiteral(" >= :da");
    if (!p.IdContoA.isEmpty())
        sql += QStringLiteral(" AND ") + conto + QStringLiteral(" <= :a");
    if (!p.IdPagamento.isEmpty())
        sql += QStringLiteral(" AND IdPagamento = :pag");
    sql += QStringLiteral(" ORDER BY Anno, Serie, IdContratto");
    SqlQuery q(db, sql);
    if (!p.IdContoDa.isEmpty())
        q.bind(QStringLiteral(":da"), p.IdContoDa);
    if (!p.IdContoA.isEmpty())
        q.bind(QStringLiteral(":a"), p.IdContoA);
    if (!p.IdPagamento.isEmpty())
        q.bind(QStringLiteral(":pag"), p.IdPagamento);
    q.exec();
    // Keys are collected first, so the select is done before any head is written.
    QList<int> teste;
    while (q.next())
        teste << q.integer(QStringLiteral("KContrattiT"));

    Scrittura s(host);
    s.setCodice(QStringLiteral("VESK0056D"));
    // `tx` is declared after `s`, so it is destroyed first and the reservations outlast it.
    WriteTx tx(db);
    int fatte = 0;
    int n = 0;
    for (int k : teste) {
        const auto t = s.repo().testa(k);
        if (!t)
            continue;
        // The same account choice as the filter: invoicing customer when `fatt`, otherwise the
        // head's own account.
        const QVariantMap chiave{
            {QStringLiteral("IdContoTp"), fatt ? t->IdClienteFattTp : t->IdContoTp},
            {QStringLiteral("IdConto"), fatt ? t->IdClienteFatt : t->IdConto}};
        const auto c = condizioni(db, "Clienti", chiave);
        // The head is skipped and not counted in the progress.
        if (!c)
            continue; // no such customer: the head stays as it is
        // Looked up once per head, outside the lambda, because the lambda may run twice.
        const Decimal sconto = p.FlAggiornaPagamento ? scontoPagamento(db, c->IdPagamento) : Decimal();
        if (s.aggiorna(k,
                       [&](ContrattiT& h) {
                           if (p.FlAggiornaPagamento) {
                               h.IdPagamento = c->IdPagamento;
                               h.IdEsclusione = c->IdEsclusione;
                               h.IdContoBonifici = c->IdContoBonifici;
                               h.ScontoPagamento = sconto;
                           }
                           if (p.FlAggiornaSconti) {
                               h.Sconto1 = c->sconti[0];
                               h.Sconto2 = c->sconti[1];
                               h.Sconto3 = c->sconti[2];
                               h.Sconto4 = c->sconti[3];
                               h.Sconto5 = c->sconti[4];
                           }
                           if (p.FlAggiornaBanca) {
                               h.IdBanca = c->IdBanca;
                               h.IdAgenzia = c->IdAgenzia;
                           }
                           if (p.FlAgenti) {
                               h.IdAgente1 = c->IdAgente1;
                               h.IdAgente2 = c->IdAgente2;
                           }
                           // A missing stipulation date takes the contract date whatever the
                           // flags, so this alone can make a head change.
                           if (!h.DataStipula.isValid())
                               h.DataStipula = h.Data;
                       },
                       log))
            ++fatte;
        // Progress counts only heads that reached `aggiorna`, so it can end below the total.
        log.progress(++n, teste.size());
    }
    tx.commit();
    return fatte;
}

// Lists candidate heads with the customer's name; the LEFT JOIN keeps heads whose customer is
// missing, with a null RagioneSociale.
QList<QVariantMap> selezioneAggiornaContratti(Host& host, const FiltriAggiornaContratti& f) {
    QString sql = QStringLiteral(
        "SELECT T.KContrattiT, T.Anno, T.Serie, T.IdContratto, T.Data, T.IdTipoContratto, "
        "T.IdConto, C.RagioneSociale, T.IdClienteFatt, T.DsContratto FROM PAST_ContrattiT T "
        "LEFT JOIN Clienti C ON C.IdContoTp = T.IdContoTp AND C.IdConto = T.IdConto "
        "WHERE T.KContrattiT <> 0");
    QList<QPair<QString, QVariant>> valori;
    // Adds a clause and its value together so that clauses and bindings stay in step; binding
    // waits until the SQL is complete.
    const auto piu = [&](bool usa, const char* cond, const char* nome, const QVariant& v) {
        if (!usa)
            return;
        sql += QStringLiteral(" AND ") + QString::fromLatin1(cond);
        valori.append({QString::fromLatin1(nome), v});
    };
    piu(!f.clienteDa.isEmpty(), "T.IdConto >= :cDa", ":cDa", f.clienteDa);
    piu(!f.clienteA.isEmpty(), "T.IdConto <= :cA", ":cA", f.clienteA);
    piu(!f.tipoDa.isEmpty(), "T.IdTipoContratto >= :tDa", ":tDa", f.tipoDa);
    piu(!f.tipoA.isEmpty(), "T.IdTipoContratto <= :tA", ":tA", f.tipoA);
    piu(!f.categoriaDa.isEmpty(), "T.IdCatContratto >= :kDa", ":kDa", f.categoriaDa);
    piu(!f.categoriaA.isEmpty(), "T.IdCatContratto <= :kA", ":kA", f.categoriaA);
    piu(!f.numeroDa.isEmpty(), "T.IdContratto >= :nDa", ":nDa", f.numeroDa);
    piu(!f.numeroA.isEmpty(), "T.IdContratto <= :nA", ":nA", f.numeroA);
    // A zero serie or anno means no filter.
    piu(f.serie != 0, "T.Serie = :serie", ":serie", f.serie);
    piu(f.anno != 0, "T.Anno = :anno", ":anno", f.anno);
    piu(f.dataDa.isValid(), "T.Data >= :dDa", ":dDa", f.dataDa);
    piu(f.dataA.isValid(), "T.Data <= :dA", ":dA", f.dataA);
    sql += QStringLiteral(" ORDER BY T.Anno, T.Serie, T.IdContratto");
    SqlQuery q(host.db(), sql);
    for (const auto& [nome, v] : valori)
        q.bind(nome, v);
    q.exec();
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap m;
        // Map keys are the column names without the T./C. prefixes.
        for (const char* c : {"KContrattiT", "Anno", "Serie", "IdContratto", "Data",
                              "IdTipoContratto", "IdConto", "RagioneSociale", "IdClienteFatt",
                              "DsContratto"})
            m.insert(QString::fromLatin1(c), q.value(QString::fromLatin1(c)));
        out << m;
    }
    return out;
}

// Updates the given heads from their customer's current conditions and returns how many were
// written; unknown keys and heads without a customer are skipped.
int aggiornaContratti(Host& host, const QList<int>& teste, const ParametriAggiornaContratti& p,
                      RunLog& log) {
    Db& db = host.db();
    Scrittura s(host);
    s.setCodice(QStringLiteral("VESKAGGIORNACONTRATTI"));
    WriteTx tx(db);
    int fatte = 0;
    int n = 0;
    for (int k : teste) {
        // Cancelling throws before the commit; the reservations are still released when `s` is
        // destroyed.
        if (log.cancelRequested())
            throw SilentAbort();
        const auto t = s.repo().testa(k);
        if (!t)
            continue;
        // The customer is chosen per head: the invoicing customer when the head has one, otherwise
        // its account.
        const bool fatt = !t->IdClienteFatt.isEmpty();
        const QVariantMap chiave{{QStringLiteral("IdContoTp"), fatt ? t->IdClienteFattTp : t->IdContoTp},
                                 {QStringLiteral("IdConto"), fatt ? t->IdClienteFatt : t->IdConto}};
        const auto c = condizioni(db, "Clienti", chiave);
        if (!c)
            continue;
        std::optional<Condizioni> dest;
        // The destination is looked up under the head's own account, not the invoicing customer.
        if (t->IdDestinazione > 0)
            dest = condizioni(db, "Destinazioni",
                              {{QStringLiteral("IdContoTp"), t->IdContoTp},
                               {QStringLiteral("IdConto"), t->IdConto},
                               {QStringLiteral("IdDestinazione"), t->IdDestinazione}});
        const Decimal sconto = p.FlAggiornaPagamento ? scontoPagamento(db, c->IdPagamento) : Decimal();
        if (s.aggiorna(k,
                       [&](ContrattiT& h) {
                           // Here bank and agency follow the payment flag, and DataStipula is not
                           // filled in.
                           if (p.FlAggiornaPagamento) {
                               h.IdPagamento = c->IdPagamento;
                               h.IdBanca = c->IdBanca;
                               h.IdAgenzia = c->IdAgenzia;
                               h.IdEsclusione = c->IdEsclusione;
                               h.IdContoBonifici = c->IdContoBonifici;
                               // The payment's discount goes with the payment.
                               h.ScontoPagamento = sconto;
                           }
                           if (p.FlAggiornaAgenti) {
                               h.IdAgente1 = c->IdAgente1;
                               h.IdAgente2 = c->IdAgente2;
                               // A destination agent replaces the customer's only where it is set;
                               // e.g. customer A1/A2 with destination ""/B2 gives A1/B2.
                               if (dest && !dest->IdAgente1.isEmpty())
                                   h.IdAgente1 = dest->IdAgente1;
                               if (dest && !dest->IdAgente2.isEmpty())
                                   h.IdAgente2 = dest->IdAgente2;
                           }
                       },
                       log))
            ++fatte;
        log.progress(++n, teste.size());
    }
    tx.commit();
    return fatte;
}

} // namespace arv
