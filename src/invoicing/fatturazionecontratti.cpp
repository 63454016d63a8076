/*
 * Runs the invoicing of contract rows. GenerazioneFatture sets up a fresh per-run state and
 * prepares the invoice tables: definitive or provisional, with inserts and caches. It then reads
 * the contracts to invoice and groups them by customer account in list order. Each group goes
 * through GenerazioneGruppoFatture in its own write transaction. That step reserves the contracts
 * (definitive runs only) and reads their due rows again. It then hands each contract to
 * elaboraContratto, which creates a new invoice or appends to an existing one. Totals and account
 * balances follow, and then the commit. A group's log lines and its invoice keys reach the run
 * only once the group has ended.
 */
#include "fatturazionecontratti.h"

#include "fatturazionestato.h"

#include "contracts/recordsql.h"
#include "core/dmivesk.h"
#include "host/configstore.h"
#include "host/hostsettings.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/numeric.h"
#include "host/reservations.h"
#include "host/sales/saldiconti.h"
#include "platform/error.h"
#include "platform/runlog.h"
#include "platform/transaction.h"

#include <QFile>
#include <QHash>
#include <QThread>
#include <QElapsedTimer>

#include <cstdio>

namespace arv {

namespace {

// All reservations of a run are taken under this lock name and released together by this menu
// code.
const QString kLock = QStringLiteral("GenDocumenti");
const QString kMenu = QStringLiteral("VESK0022F");

QString dataTesto(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

/// The condition shared by the contract list and the rows query, with its bound values: the
/// part on the contract and its customer, and the part on the rows.
struct Condizione {
    // A suspended contract is never selected; only rows not yet invoiced and not yet tied to a
    // document are due.
    QString testa = QStringLiteral("B.FlSospeso = 0");
    QString righe = QStringLiteral("R.FlDaFatturare = 0 AND R.KTestaDoc = 0");
    QList<QPair<QString, QVariant>> valori;
    QList<QPair<QString, QVariant>> valoriRighe; ///< those of the part on the rows alone

    // The text is appended to the chosen part and the value is bound. Values of the rows part are
    // also kept apart, because righeDovute queries the rows table alone.
    void add(QString& dove, const QString& testo, const QString& segnaposto, const QVariant& v) {
        dove += testo;
        valori.append({segnaposto, v});
        // The part is told apart by address, so callers must pass `c.righe` itself, not a copy.
        if (&dove == &righe)
            valoriRighe.append({segnaposto, v});
    }
    void bind(SqlQuery& q) const {
        for (const auto& [k, v] : valori)
            q.bind(k, v);
    }
};

/// Passes a group's lines on to the run once the group is over: all of them after its commit;
/// after a rollback only the error pane's, which say why (no "nuovo documento" for an invoice
/// that is not there).
void riporta(const RunLog& gruppo, RunLog& corsa, bool confermato) {
    // Warnings and errors always pass on. Result lines pass only when the group was committed.
    for (const RunLog::Line& l : gruppo.lines()) {
        if (l.warning)
            corsa.warning(l.text, l.style);
        else if (l.kind == RunLog::Kind::Error)
            corsa.error(l.text, l.style);
        else if (confermato)
            corsa.result(l.text, l.style);
    }
}

Condizione condizione(const ParametriFatturazione& p, const TRVESK_ConfigurazioneModulo& cfg) {
    Condizione c;
    // With FlAnnullato = 1, cancelled contracts are included too.
    if (p.FlAnnullato != 1)
        c.testa += QStringLiteral(" AND B.FlAnnullato = 0");
    // A blank filter adds nothing; a filled one binds its trimmed value.
    const auto range = [&](const QString& v, const QString& sql, const QString& ph) {
        if (!v.trimmed().isEmpty())
            c.add(c.testa, sql + ph, ph, v.trimmed());
    };
    range(p.IdContoDa, QStringLiteral(" AND B.IdConto >= "), QStringLiteral(":contoDa"));
    range(p.IdContoA, QStringLiteral(" AND B.IdConto <= "), QStringLiteral(":contoA"));
    range(p.IdClienteFattDa, QStringLiteral(" AND B.IdClienteFatt >= "), QStringLiteral(":fattDa"));
    range(p.IdClienteFattA, QStringLiteral(" AND B.IdClienteFatt <= "), QStringLiteral(":fattA"));
    range(p.IdTipoContratto, QStringLiteral(" AND B.IdTipoContratto >= "), QStringLiteral(":tipoDa"));
    range(p.IdTipoContrattoA, QStringLiteral(" AND B.IdTipoContratto <= "), QStringLiteral(":tipoA"));
    range(p.IdAgente1, QStringLiteral(" AND B.IdAgente1 = "), QStringLiteral(":agente"));
    // Activity and zone filter on the customer (PC), not on the contract.
    range(p.IdAttivita, QStringLiteral(" AND PC.IdAttivita = "), QStringLiteral(":attivita"));
    range(p.IdZona, QStringLiteral(" AND PC.IdZona = "), QStringLiteral(":zona"));
    // Selection 0 takes months MeseA down to Mese of one year: Mese 3, MeseA 5 picks the rows of
    // March to May. Otherwise it uses DaData, and an invalid bound leaves that side open.
    if (p.FlTipoSelezione == 0) {
        c.add(c.righe, QStringLiteral(" AND R.Mese >= :mese"), QStringLiteral(":mese"), p.Mese);
        c.add(c.righe, QStringLiteral(" AND R.Mese <= :meseA"), QStringLiteral(":meseA"), p.MeseA);
        c.add(c.righe, QStringLiteral(" AND R.Anno = :anno"), QStringLiteral(":anno"), p.Anno);
    } else {
        if (p.DataScadenzaDa.isValid())
            c.add(c.righe, QStringLiteral(" AND R.DaData >= :scadDa"), QStringLiteral(":scadDa"),
                  p.DataScadenzaDa);
        if (p.DataScadenzaA.isValid())
            c.add(c.righe, QStringLiteral(" AND R.DaData <= :scadA"), QStringLiteral(":scadA"),
                  p.DataScadenzaA);
    }
    // With the adjustment setting on, adjustment rows are never invoiced here.
    if (cfg.FlAdeguamento == 1)
        c.righe += QStringLiteral(" AND R.FlRigaAdeguamento <> 1");
    return c;
}

} // namespace

TFVeskDMFatturazioneContratti::TFVeskDMFatturazioneContratti(Db& db, ConfigStore& config,
                                                             Masters& masters,
                                                             Reservations* reservations,
                                                             int idOperatore,
                                                             const QDate& dataLavoro)
    : TFVeskDMFatturazioneContrattiInterventi(db, masters), m_db(db), m_config(config),
      m_reservations(reservations), m_idOperatore(idOperatore), m_dataLavoro(dataLavoro) {}

// A destructor must not throw, so an Error during the release is dropped.
TFVeskDMFatturazioneContratti::~TFVeskDMFatturazioneContratti() {
    if (m_reservations) {
        try {
            m_reservations->RilasciaTutti(kMenu);
        } catch (const Error&) {
        }
    }
}

// Only the units digit counts: 13 and 3 give 1, 24 gives 2, 10 gives 0, and 7, 8 or 9 give no
// grouping, which elaboraContratto rejects.
std::optional<int> TFVeskDMFatturazioneContratti::tipoRaggruppamento(int flRaggFattura) {
    switch (flRaggFattura % 10) {
    case 0:
        return 0;
    case 1:
    case 3:
    case 5:
        return 1;
    case 2:
    case 4:
    case 6:
        return 2;
    default:
        return std::nullopt;
    }
}

bool TFVeskDMFatturazioneContratti::destinazioneAmministrativa(int flRaggFattura) {
    // True for 0 or when the tens digit is 1: 12 and 112 give true, 23 gives false.
    return flRaggFattura == 0 || (flRaggFattura / 10) % 10 == 1;
}

QString TFVeskDMFatturazioneContratti::testoTipoRigoIstatMancante() {
    return QStringLiteral("Non è stato trovato il tipo rigo per la descrizione valorizzata. "
                          "Occorre configurare la tabella dei tipi rigo Fattura prima di "
                          "proseguire.");
}

QString TFVeskDMFatturazioneContratti::tabellaTeste() const {
    // Before a run has set up its state, the definitive table is named.
    return m_s && m_s->provvisoria ? QStringLiteral("FattureCliTProv")
                                   : QStringLiteral("FattureCliTeste");
}

// One statement is kept per SQL text for the run and prepared again only when it has lost its
// preparation.
SqlQuery& TFVeskDMFatturazioneContratti::preparata(const QString& sql) {
    auto it = m_s->preparate.find(sql);
    if (it == m_s->preparate.end() || (*it)->lostPreparation())
        it = m_s->preparate.insert(sql, std::make_shared<SqlQuery>(m_db, sql));
    return **it;
}

void TFVeskDMFatturazioneContratti::ControlloLimiti(const ParametriFatturazione& p) {
    if (!p.DataFattura.isValid())
        throw UserError(QStringLiteral("Data fatture non valida"));
    // The invoice causal must exist among the sales causals; an empty id fails as well.
    const auto c = m_masters.store().select(QStringLiteral("CausaliVen"),
                                            {{QStringLiteral("IdCausale"), p.IdCausaleFatt}});
    if (p.IdCausaleFatt.trimmed().isEmpty() || c.isEmpty())
        throw UserError(QStringLiteral("Causale fatture inesistente"));
    // Reads the latest invoice date in the register of the causal's series for the invoice year.
    // An earlier invoice date asks for confirmation, and No aborts silently.
    SqlQuery q(m_db, QStringLiteral("SELECT Max( P.DataUltFatturaV ) AS Data FROM ProtIVA P "
                                    "WHERE P.Anno = :a AND P.Serie = :s"));
    q.bind(QStringLiteral(":a"), p.DataFattura.year())
        .bind(QStringLiteral(":s"), c.first().integer(QStringLiteral("SerieRegistro")))
        .exec();
    if (q.next()) {
        const QDate ultima = q.date(QStringLiteral("Data"));
        if (ultima.isValid() && p.DataFattura < ultima &&
            KMessage(QStringLiteral("La data di fatturazione risulta inferiore alla data "
                                    "dell'ultima fattura emessa (%1). Proseguo ?")
                         .arg(dataTesto(ultima)),
                     MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
            throw SilentAbort();
    }
    // The fiscal-year check runs only after the date checks have passed.
    RegistroIva(m_db, m_masters.accounting()).ControllaEsercizio(p.DataFattura);
}

void TFVeskDMFatturazioneContratti::InizializzaTabelle() {
    Stato& s = *m_s;
    const bool prov = s.provvisoria;
    s.colTeste = std::make_unique<ColonneDocumento>(prov ? QStringLiteral("FattureCliTProv")
                                                         : QStringLiteral("FattureCliTeste"));
    s.colRighe = std::make_unique<ColonneDocumento>(prov ? QStringLiteral("FattureCliRProv")
                                                         : QStringLiteral("FattureCliRighe"));
    s.tabDettagli = prov ? QStringLiteral("DettQtaDocProv") : QStringLiteral("DettQtaDoc");
    s.tabTotali = prov ? QStringLiteral("FattureCliTotProv") : QStringLiteral("FattureCliTot");
    // The previous provisional review of this operator is removed. Rows, totals and details are
    // deleted before the heads, because their subqueries find the keys through those heads.
    if (prov) {
        // This operator's previous review goes; other operators' stay.
        WriteTx tx(m_db);
        for (const QString& t : {QStringLiteral("FattureCliRProv"), QStringLiteral("FattureCliTotProv")}) {
            SqlQuery d(m_db, QStringLiteral("DELETE FROM %1 WHERE KFattCliT IN (SELECT KFattCliT "
                                            "FROM FattureCliTProv WHERE IdOperatore = :op)")
                                 .arg(t));
            d.bind(QStringLiteral(":op"), m_idOperatore).exec();
        }
        SqlQuery d(m_db, QStringLiteral("DELETE FROM DettQtaDocProv WHERE KTestaDoc IN (SELECT "
                                        "KFattCliT FROM FattureCliTProv WHERE IdOperatore = :op)"));
        d.bind(QStringLiteral(":op"), m_idOperatore).exec();
        SqlQuery h(m_db, QStringLiteral("DELETE FROM FattureCliTProv WHERE IdOperatore = :op"));
        h.bind(QStringLiteral(":op"), m_idOperatore).exec();
        tx.commit();
    }
    // Inserts are prepared after the clean-up, on the tables this run writes.
    s.insTeste = std::make_unique<InserimentoDocumento>(m_db, *s.colTeste);
    s.insRighe = std::make_unique<InserimentoDocumento>(m_db, *s.colRighe);
}

QList<ContrattoDaFatturare>
TFVeskDMFatturazioneContratti::InitSelezioniDocumenti(const ParametriFatturazione& p,
                                                      bool conRighe) {
    const Condizione c = condizione(p, VESK_CfgModulo);
    // Criterion 3 puts the company name before the usual keys in the order.
    const int criterio = readIntSetting(m_config, QStringLiteral("HOST"), QStringLiteral("VENDITE"),
                                        QStringLiteral("CriterioOrdinamento"), 0, 0, 9);
    const QString chiavi = QStringLiteral("B.IdConto, B.Anno, B.Serie, B.IdContratto, "
                                          "B.IdDestinazione, B.KContrattiT");
    const QString joins = QStringLiteral(
        " FROM PAST_ContrattiT B"
        " INNER JOIN Clienti PC ON (PC.IdContoTp = B.IdContoTp AND PC.IdConto = B.IdConto)"
        " LEFT JOIN StatoConti SC ON SC.IdStato = PC.IdStato");
    // Lists only contracts with at least one due row. The rows' own condition sits in the IN
    // subquery, so a contract appears once however many rows it has due.
    SqlQuery q(m_db, QStringLiteral("SELECT %1, PC.RagioneSociale AS PC_RagioneSociale, "
                                    "PC.IdStato AS PC_IdStato, SC.DsStato AS PC_DsStato%2 WHERE %3"
                                    " AND B.KContrattiT IN (SELECT R.KContrattiT FROM "
                                    "PAST_ContrattiR R WHERE %4) ORDER BY %5%6")
                         .arg(recordsql::columns<ContrattiT>(QStringLiteral("B")), joins,
                              c.testa, c.righe,
                              criterio == 3 ? QStringLiteral("PC.RagioneSociale, ") : QString(),
                              chiavi));
    c.bind(q);
    q.exec();
    QList<ContrattoDaFatturare> out;
    QVector<int> colonneT;
    const auto valoreT = [&q](int i) { return q.value(i); };
    while (q.next()) {
        ContrattoDaFatturare d;
        // The column map is built from the first record and reused for every later one.
        if (colonneT.isEmpty())
            colonneT = TRecord<ContrattiT>::columnsOf(q.record());
        TRecord<ContrattiT>::FromColumns(d.testa, colonneT, valoreT);
        d.RagioneSociale = q.text(QStringLiteral("PC_RagioneSociale"));
        d.IdStatoConto = q.integer(QStringLiteral("PC_IdStato"));
        d.DsStatoConto = q.text(QStringLiteral("PC_DsStato"));
        out.append(std::move(d));
    }
    if (qEnvironmentVariableIsSet("ARV_FATTURAZIONE_TEMPI"))
        std::fprintf(stderr, "contratti letti: %lld\n", qint64(out.size()));
    // Without rows, the list carries heads only; each group reads its rows in righeDovute.
    if (!conRighe)
        return out;
    // Every due row of the run in one read, in invoice order within each contract. (The
    // contracts above take their due rows as one set: a correlated look per contract would
    // let the planner scan the month's rows once for every contract.)
    SqlQuery r(m_db, QStringLiteral("SELECT %1%2 INNER JOIN PAST_ContrattiR R ON "
                                    "R.KContrattiT = B.KContrattiT WHERE %3 AND %4 ORDER BY "
                                    "R.KContrattiT, R.NumOrdine, R.KContrattiR")
                         .arg(recordsql::columns<ContrattiR>(QStringLiteral("R")), joins, c.testa,
                              c.righe));
    c.bind(r);
    r.exec();
    leggiRighe(r, out);
    return out;
}

// Rows are matched to contracts by KContrattiT. A row whose contract is not in the list is
// dropped.
void TFVeskDMFatturazioneContratti::leggiRighe(SqlQuery& r, QList<ContrattoDaFatturare*> lista) {
    QHash<int, ContrattoDaFatturare*> posizione;
    for (ContrattoDaFatturare* c : lista)
        posizione.insert(c->testa.KContrattiT, c);
    QVector<int> colonneR;
    const auto valoreR = [&r](int i) { return r.value(i); };
    while (r.next()) {
        ContrattiR riga;
        if (colonneR.isEmpty())
            colonneR = TRecord<ContrattiR>::columnsOf(r.record());
        TRecord<ContrattiR>::FromColumns(riga, colonneR, valoreR);
        if (ContrattoDaFatturare* c = posizione.value(riga.KContrattiT))
            c->righe.append(std::move(riga));
    }
}

// Wraps the list in pointers to its own elements, so the rows land in `lista` itself.
void TFVeskDMFatturazioneContratti::leggiRighe(SqlQuery& r, QList<ContrattoDaFatturare>& lista) {
    QList<ContrattoDaFatturare*> tutti;
    for (ContrattoDaFatturare& c : lista)
        tutti << &c;
    leggiRighe(r, tutti);
}

// Earlier rows are cleared first, so a contract keeps only what is due at this read. One left
// empty was invoiced by another run.
void TFVeskDMFatturazioneContratti::righeDovute(const QList<ContrattoDaFatturare*>& contratti) {
    // Read once the group holds its contracts, inside its transaction: what another run
    // invoiced after the selection is no longer due. The keys go in sets of a few fixed
    // sizes, so that a handful of prepared statements serves every group.
    const Condizione c = condizione(m_s->p, m_s->cfg);
    for (ContrattoDaFatturare* x : contratti)
        x->righe.clear();
    // Keys go in batches whose size is the smallest power of two covering what remains, up to 64.
    // For 70 contracts, a batch of 64 comes first, then one of 8 for the last 6, with 2 unused
    // places.
    for (qsizetype da = 0; da < contratti.size();) {
        const qsizetype resto = contratti.size() - da;
        int n = 1;
        while (n < resto && n < 64)
            n *= 2;
        auto lettura = m_s->letturaRighe.find(n);
        if (lettura == m_s->letturaRighe.end() || lettura->query->lostPreparation()) {
            Stato::LetturaRighe l;
            for (int i = 0; i < n; ++i)
                l.segni << QStringLiteral(":k%1").arg(i);
            // The group's few contracts lead: on SQLite, which keeps no statistics, the other
            // columns are kept out of the index choice (unary +), or it takes "not yet
            // invoiced" or the month for the way in and reads every due row of the run for
            // each group.
            QString righe = c.righe;
            // Only for SQLite. The "+" prefix keeps the row columns out of index choice, so the
            // KContrattiT list drives the search.
            if (m_db.dialect().isSqlite())
                righe.replace(QStringLiteral("R."), QStringLiteral("+R."));
            l.query = &preparata(QStringLiteral("SELECT %1 FROM PAST_ContrattiR R WHERE "
                                                "R.KContrattiT IN (%2) AND %3 ORDER BY "
                                                "R.KContrattiT, R.NumOrdine, R.KContrattiR")
                                     .arg(recordsql::columns<ContrattiR>(QStringLiteral("R")),
                                          l.segni.join(QStringLiteral(", ")), righe));
            // The statement and its placeholder names are kept per batch size for the run.
            lettura = m_s->letturaRighe.insert(n, l);
        }
        SqlQuery& r = *lettura->query;
        const QStringList& segni = lettura->segni;
        QList<ContrattoDaFatturare*> parte;
        for (int i = 0; i < n; ++i) {
            // Unused places take a key no contract has.
            const int k = da + i < contratti.size() ? contratti[da + i]->testa.KContrattiT : 0;
            r.bind(segni[i], k);
            if (da + i < contratti.size())
                parte << contratti[da + i];
        }
        // Only the row-part values are bound; the head part is not in this statement.
        for (const auto& [segno, v] : c.valoriRighe)
            r.bind(segno, v);
        r.exec();
        leggiRighe(r, parte);
        // The loop moves on by the contracts actually read, not by the padded size `n`.
        da += parte.size();
    }
}

bool TFVeskDMFatturazioneContratti::GenerazioneFatture(const ParametriFatturazione& p,
                                                       RunLog& log) {
    // Each run starts with a fresh state, so no cached look-up or prepared statement carries over
    // from an earlier run.
    m_s = std::make_unique<Stato>();
    Stato& s = *m_s;
    s.p = p;
    s.provvisoria = p.FlProvvisoria == 1;
    s.cfg = VESK_CfgModulo;
    s.pausaFile = qEnvironmentVariable("ARV_FATTURAZIONE_PAUSA_FILE");
    s.tempi = qEnvironmentVariableIsSet("ARV_FATTURAZIONE_TEMPI");
    m_listaFattureGlobale.clear();
    m_elencoNuoveFatture.clear();
    // A definitive run needs reservations; a provisional one writes only review tables.
    if (!s.provvisoria && !m_reservations)
        throw Error(QStringLiteral("La fatturazione definitiva richiede le prenotazioni"));
    const HostSettings host(m_config);
    s.scontiTesta = host.headDiscounts();
    const auto vendite = [&](const char* key, int def, int max) {
        return readIntSetting(m_config, QStringLiteral("HOST"), QStringLiteral("VENDITE"),
                              QString::fromLatin1(key), def, 0, max);
    };
    s.separatore = vendite("FlSeparatoreDocumenti", 0, 1);
    s.agentiRiga = vendite("FlAgentiRiga", 0, 1);
    // Date of competence defaults to 2, within 0 to 2.
    s.competenza = vendite("FlDateCompetenza", 2, 2);
    s.noteFisse = vendite("FlNoteFisse", 0, 1);
    s.traduzioni = std::make_unique<Traduzioni>(m_db);
    // When no default descriptive row type exists, type 2 is used.
    s.tipoRigoDescr =
        m_masters.rowTypes().TRGetTipoRigoDefault(1, RuoloTipoRigo::Descrittivo).value_or(2);
    s.registro = std::make_unique<RegistroIva>(m_db, m_masters.accounting());
    s.provvisori = std::make_unique<NumerazioneProvvisoria>(*s.registro);
    s.totali = std::make_unique<TotaliDocumento>(m_masters, m_config);
    s.totali->setRicordaAnagrafiche(true);
    s.lettere = m_masters.settings().gestioneLettereIntento();
    InizializzaTabelle();
    // Maps each contract field to its position in the invoice head, or -1 when the head lacks it.
    // Row fields whose name starts with '_' are always -1, so they are never copied.
    for (const RecordField<ContrattiT>& f : ContrattiT::fields())
        s.copiaTeste.append(s.colTeste->indice(f.name));
    for (const RecordField<ContrattiR>& f : ContrattiR::fields())
        s.copiaRighe.append(f.name.startsWith(QLatin1Char('_')) ? -1 : s.colRighe->indice(f.name));

    QList<ContrattoDaFatturare> lista;
    QElapsedTimer tSel;
    tSel.start();
    try {
        // The due rows are read again by each group; here only the manual choice shows them.
        lista = InitSelezioniDocumenti(p, bool(m_selezione));
        if (s.tempi)
            std::fprintf(stderr, "selezione %lld ms\n", tSel.elapsed());
    } catch (const Error& e) {
        log.error(QStringLiteral("Errore in selezione contratti"), RunLog::Style::Bold);
        log.error(e.text());
        return false;
    }
    // A callback returning false stops the run silently before anything is written.
    if (m_selezione && !lista.isEmpty() && !m_selezione(lista))
        throw SilentAbort();
    // Customer groups in the list's order.
    QStringList conti;
    QHash<QString, QList<ContrattoDaFatturare*>> gruppi;
    int totale = 0;
    // Only selected contracts count. Groups follow the order in which each account first appears
    // in the list.
    for (ContrattoDaFatturare& c : lista) {
        if (!c.FlSelez)
            continue;
        if (!gruppi.contains(c.testa.IdConto))
            conti << c.testa.IdConto;
        gruppi[c.testa.IdConto].append(&c);
        ++totale;
    }
    if (totale == 0) {
        log.result(QStringLiteral("Nessun contratto da fatturare"));
        return true;
    }
    // Leftover reservations of this menu are released before the definitive groups reserve their
    // own.
    if (!s.provvisoria)
        m_reservations->RilasciaTutti(kMenu);
    int fatti = 0;
    for (const QString& conto : conti) {
        // Cancellation is checked between groups; groups already committed stay.
        if (log.cancelRequested()) {
            log.error(QStringLiteral("Elaborazione interrotta dall'utente"), RunLog::Style::Bold);
            return false;
        }
        QList<ContrattoDaFatturare*>& g = gruppi[conto];
        // The first failed group ends the run. Earlier groups stay committed, and later ones are
        // not tried.
        if (!GenerazioneGruppoFatture(conto, g, log)) {
            log.error(QStringLiteral("Operazione Interrotta in seguito ad errori"),
                      RunLog::Style::Bold);
            return false;
        }
        fatti += int(g.size());
        log.progress(fatti, totale);
    }
    return true;
}

bool TFVeskDMFatturazioneContratti::GenerazioneGruppoFatture(
    const QString& idConto, QList<ContrattoDaFatturare*>& contratti, RunLog& corsa) {
    Stato& s = *m_s;
    Gruppo g;
    const bool definitiva = !s.provvisoria;
    // The group's lines reach the run's log (the panes, vesk's output) once the group is
    // committed or rolled back, and so does a message: a reader that does not read (a full
    // pipe) must not hold the transaction open.
    RunLog log;
    QString rifiuto;
    // SQLite keeps the reservations on the group's own connection: taken inside its
    // transaction they cost no commit of their own, others' are still seen, and a rollback
    // drops them. PostgreSQL keeps them on a connection of their own, visible at once.
    const bool prenotaDentro = m_db.dialect().isSqlite();
    const auto prenota = [&]() -> bool {
        QVariantList chiavi;
        for (ContrattoDaFatturare* c : contratti)
            chiavi << c->testa.KContrattiT;
        std::optional<QVariant> occupato;
        try {
            // Dead sessions are swept at the first group; a refusal sweeps again before it
            // names the holder.
            occupato = m_reservations->PrenotaTutti(kLock, kMenu, chiavi, s.gruppiFatti == 0);
            if (occupato && s.gruppiFatti > 0) {
                m_reservations->RilasciaTutti(kMenu);
                occupato = m_reservations->PrenotaTutti(kLock, kMenu, chiavi, true);
            }
        } catch (const LockTimeout&) {
            // A timeout is treated as if the group's first contract were held.
            occupato = chiavi.first();
        }
        if (!occupato)
            return true;
        const ContrattoDaFatturare* c = contratti.first();
        // The holder is named by the contract whose key was returned. If none matches, the first
        // contract is named.
        for (const ContrattoDaFatturare* x : contratti)
            if (x->testa.KContrattiT == occupato->toInt())
                c = x;
        const QString msg = QStringLiteral("Attenzione, il contratto <%1/%2/%3> è attualmente in "
                                           "uso da un altro utente.\nLa fatturazione al momento "
                                           "non può essere effettuata.")
                                .arg(c->testa.Anno)
                                .arg(c->testa.Serie)
                                .arg(c->testa.IdContratto);
        rifiuto = msg;
        log.error(msg, RunLog::Style::Bold);
        return false;
    };
    // Every contract of the group is reserved before anything is written.
    if (definitiva && !prenotaDentro && !prenota()) {
        m_reservations->RilasciaTutti(kMenu);
        riporta(log, corsa, false);
        KMessage(rifiuto, MsgType::Information);
        return false;
    }
    bool ok = false;
    bool rifiutato = false;
    try {
        WriteTx tx(m_db);
        // SQLite path: the reservation is taken inside the transaction, so a refusal rolls back
        // with it. `rifiutato` keeps the user-interruption line out of the log.
        if (definitiva && prenotaDentro && !prenota()) {
            rifiutato = true;
            throw SilentAbort();
        }
        // ARV_FATTURAZIONE_TEMPI: the time of the contracts and of the totals, every 250 groups.
        QElapsedTimer tt;
        tt.start();
        // Due rows are read after the reservation, so rows invoiced meanwhile by another run are
        // no longer seen.
        righeDovute(contratti);
        for (ContrattoDaFatturare* c : contratti) {
            if (c->righe.isEmpty()) {
                // Another run invoiced it after the selection: nothing of it is written.
                log.result(QStringLiteral("Contratto %1: già fatturato da un'altra elaborazione")
                               .arg(riferimentoContratto(c->testa)));
                continue;
            }
            elaboraContratto(*c, g, log);
        }
        s.nsContratti += tt.nsecsElapsed();
        tt.restart();
        // Totals are computed once the contracts are processed, so they include rows appended to
        // existing invoices.
        GenerazioneTotaliFatture(g);
        s.nsTotali += tt.nsecsElapsed();
        if (definitiva)
            for (const auto& [tipo, codice] : g.listaConti) {
                // A balance that cannot be recomputed is reported; the invoices stand.
                try {
                    // Each balance runs in a savepoint. A failure rolls back only that recompute
                    // and leaves a warning.
                    Savepoint sp(m_db);
                    ricalcolaSaldiProgressivi(m_db, tipo, codice);
                    sp.release();
                } catch (const Error&) {
                    log.warning(QStringLiteral("Conto: %1-%2 : Errore in calcolo saldi progressivi")
                                  .arg(tipo, codice),
                              RunLog::Style::Underline);
                }
            }
        if (s.tempi && (s.gruppiFatti + 1) % 250 == 0)
            std::fprintf(stderr, "gruppi %d: contratti %lld ms, totali %lld ms\n",
                         s.gruppiFatti + 1, s.nsContratti / 1000000, s.nsTotali / 1000000);
        if (!s.pausaFile.isEmpty() && s.gruppiFatti == 1 && !g.listaFatture.isEmpty()) {
            // Test hook: the second group stops here with its rows written, so that a test can
            // kill the process in the middle of a group.
            QFile f(s.pausaFile);
            if (f.open(QIODevice::WriteOnly))
                f.close();
            QThread::sleep(120);
        }
        // On SQLite the reservations are released inside the transaction, so the commit carries
        // the release.
        if (definitiva && prenotaDentro)
            m_reservations->RilasciaTutti(kMenu);
        tx.commit();
        ok = true;
    } catch (const GruppoInterrotto& e) {
        log.error(e.testo, RunLog::Style::Bold);
        if (!e.dettaglio.isEmpty())
            log.error(e.dettaglio);
    } catch (const SilentAbort&) {
        if (!rifiutato)
            log.error(QStringLiteral("Elaborazione interrotta dall'utente"), RunLog::Style::Bold);
    } catch (const Error& e) {
        log.error(e.text(), RunLog::Style::Bold);
    }
    // Released in every case (on SQLite a committed group released them already).
    if (definitiva && (!prenotaDentro || !ok))
        m_reservations->RilasciaTutti(kMenu);
    if (ok) {
        ++s.gruppiFatti;
        // Only a committed group's invoices reach the run's lists: "&Fatture" and mailing
        // never see an invoice that was rolled back.
        for (int k : g.listaFatture)
            if (!m_listaFattureGlobale.contains(k))
                m_listaFattureGlobale.append(k);
        m_elencoNuoveFatture += g.nuove;
    }
    riporta(log, corsa, ok);
    if (!rifiuto.isEmpty())
        KMessage(rifiuto, MsgType::Information);
    Q_UNUSED(idConto);
    return ok;
}

QString TFVeskDMFatturazioneContratti::riferimentoContratto(const ContrattiT& t) const {
    // Builds "type-number/series  DEL: dd/MM/yyyy - description"; for type CAN, number 12 and
    // series 3 it starts "CAN-12/3  DEL: ".
    return t.IdTipoContratto + QLatin1Char('-') + t.IdContratto + QLatin1Char('/') +
           QString::number(t.Serie) + QStringLiteral("  DEL: ") + dataTesto(t.Data) +
           QStringLiteral(" - ") + t.DsContratto;
}

void TFVeskDMFatturazioneContratti::elaboraContratto(ContrattoDaFatturare& c, Gruppo& g,
                                                     RunLog& log) {
    Stato& s = *m_s;
    const ContrattiT& t = c.testa;
    g.rifContratto = riferimentoContratto(t);
    const QString rif = g.rifContratto;
    // A contract with IdClienteFatt is invoiced to that customer; the contract's own customer
    // stays in g.cliente.
    const bool fatt = !t.IdClienteFatt.trimmed().isEmpty();
    g.cliente = cliente(t.IdConto);
    if (!g.cliente)
        throw GruppoInterrotto{rif + QStringLiteral(": Cliente %1 non trovato.").arg(t.IdConto)};
    g.clienteFatt = g.cliente;
    if (fatt) {
        g.clienteFatt = cliente(t.IdClienteFatt);
        if (!g.clienteFatt)
            throw GruppoInterrotto{
                rif + QStringLiteral(": Cliente di fatturazione %1 non trovato.").arg(t.IdClienteFatt)};
    }
    const MasterRecord& intestatario = *g.clienteFatt;
    const QString codice = fatt ? t.IdClienteFatt : t.IdConto;
    // Holder data with IdIso set but no VAT number and no fiscal code: the contract is skipped
    // with a warning, and the rest of the group goes on.
    if (!intestatario.text(QStringLiteral("IdIso")).trimmed().isEmpty() &&
        intestatario.text(QStringLiteral("PartitaIVA")).trimmed().isEmpty() &&
        intestatario.text(QStringLiteral("CodiceFiscale")).trimmed().isEmpty()) {
        // Skipped: nothing of the contract was touched, the run goes on.
        log.warning(QStringLiteral("Contratto %1: Cliente %2 - Partita IVA e codice fiscale non "
                                   "presenti sul cliente")
                      .arg(rif, codice),
                  RunLog::Style::Bold);
        return;
    }
    if (!controllaRighe(c, log))
        return;
    const int flRagg = intestatario.integer(QStringLiteral("FlRaggFattura"));
    g.destinazioneAmm = destinazioneAmministrativa(flRagg);
    // The contract's own causal wins; when blank, the run's causal is used.
    const QString idCausale = t.IdCausaleFat.trimmed().isEmpty() ? s.p.IdCausaleFatt : t.IdCausaleFat;
    g.causale = causale(idCausale);
    if (!g.causale)
        throw GruppoInterrotto{QStringLiteral("Contratto %1: causale fattura inesistente").arg(rif)};
    g.tipoReg = g.causale->integer(QStringLiteral("FlTipoRegistro"));
    g.tipoDoc = g.causale->integer(QStringLiteral("FlTipoDocumento"));
    g.serieReg = g.causale->integer(QStringLiteral("SerieRegistro"));
    const std::optional<int> ragg = tipoRaggruppamento(flRagg);
    if (!ragg)
        throw GruppoInterrotto{rif + QStringLiteral(": Tipo raggruppamento non supportato.")};
    g.tipoRaggrupp = *ragg;
    // Grouping 0 gives each contract a new invoice. Otherwise CheckRaggruppa looks for an invoice
    // to append to. An error from it aborts the group, and no match creates a new invoice.
    if (g.tipoRaggrupp == 0) {
        if (!GeneraNuovaFattura(c, g, log))
            throw GruppoInterrotto{rif + QStringLiteral(": Errore in creazione fattura")};
    } else {
        QString errore;
        if (CheckRaggruppa(c, g, errore, log)) {
            if (!AggiornaTestaFattura(c, g))
                throw GruppoInterrotto{rif + QStringLiteral(": Errore in aggiorna testa fattura (") +
                                       g.rifFattura + QLatin1Char(')')};
            if (!GeneraRighe(c, g, log))
                throw GruppoInterrotto{
                    rif + QStringLiteral(": Errore in accodamento righe fattura (") + g.rifFattura +
                    QLatin1Char(')')};
        } else if (!errore.isEmpty()) {
            throw GruppoInterrotto{rif + QStringLiteral(": ") + errore};
        } else if (!GeneraNuovaFattura(c, g, log)) {
            throw GruppoInterrotto{rif + QStringLiteral(": Errore in creazione fattura")};
        }
    }
    // Only definitive runs collect accounts for balance recompute, each pair once.
    if (!s.provvisoria && !g.listaConti.contains({t.IdContoTp, t.IdConto}))
        g.listaConti.append({t.IdContoTp, t.IdConto});
}

bool TFVeskDMFatturazioneContratti::controllaRighe(const ContrattoDaFatturare& c, RunLog& log) {
    bool valorizzate = false;
    // Rows whose type is carried to the invoice are kept. At least one valued type among them is
    // needed to make an invoice. Rows of other types are left out, and a warning is logged only
    // when they carry an amount.
    for (const ContrattiR& r : c.righe) {
        const std::optional<TipoRigoInfo> tipo = tipoRigo(r.TipoRigo);
        if (tipo && tipo->EsportaFat) {
            valorizzate = valorizzate || tipo->valorizzato();
            continue;
        }
        if (conValore(r))
            log.warning(QStringLiteral("Contratto %1: il rigo \"%2\" dal %3 al %4 ha un importo ma "
                                       "il tipo rigo %5 non è riportato in fattura: rigo non "
                                       "fatturato")
                            .arg(riferimentoContratto(c.testa), r.Descrizione, dataTesto(r.DaData),
                                 dataTesto(r.AData))
                            .arg(r.TipoRigo),
                        RunLog::Style::Underline);
    }
    // Headings alone make no invoice: no number is taken, the rows stay due.
    if (!valorizzate)
        log.result(QStringLiteral("Contratto %1: nessun rigo valorizzato da fatturare")
                       .arg(riferimentoContratto(c.testa)));
    return valorizzate;
}

// The result is cached per account, a missing customer included, so each account is read once per
// run.
std::optional<MasterRecord> TFVeskDMFatturazioneContratti::cliente(const QString& idConto) {
    auto it = m_s->clienti.find(idConto);
    if (it == m_s->clienti.end())
        it = m_s->clienti.insert(idConto, m_masters.store().find(QStringLiteral("Clienti"),
                                                                 {QStringLiteral("CL"), idConto}));
    return *it;
}

std::optional<MasterRecord> TFVeskDMFatturazioneContratti::causale(const QString& idCausale) {
    auto it = m_s->causali.find(idCausale);
    if (it == m_s->causali.end()) {
        // Among causals sharing the id, the first one found is kept unless a later one has
        // FlTipoDocumento 1 or 11. In that case the last such one wins. A blank id is cached as no
        // causal.
        const auto l = m_masters.store().select(QStringLiteral("CausaliVen"),
                                                {{QStringLiteral("IdCausale"), idCausale}});
        std::optional<MasterRecord> c;
        for (const MasterRecord& r : l)
            if (r.integer(QStringLiteral("FlTipoDocumento")) == 1 ||
                r.integer(QStringLiteral("FlTipoDocumento")) == 11 || !c)
                c = r;
        it = m_s->causali.insert(idCausale, idCausale.trimmed().isEmpty() ? std::nullopt : c);
    }
    return *it;
}

std::optional<MasterRecord> TFVeskDMFatturazioneContratti::articolo(const QString& idProdotto) {
    // A blank article gives no record and is not cached.
    if (idProdotto.trimmed().isEmpty())
        return std::nullopt;
    auto it = m_s->articoli.find(idProdotto);
    if (it == m_s->articoli.end())
        it = m_s->articoli.insert(idProdotto, m_masters.articles().articolo(idProdotto));
    return *it;
}

std::optional<TipoRigoInfo> TFVeskDMFatturazioneContratti::tipoRigo(int tipo) {
    auto it = m_s->tipiRigo.find(tipo);
    // The result is cached per type, absent types included.
    if (it == m_s->tipiRigo.end())
        // Contract rows are of the contracts document: its settings say what is carried.
        it = m_s->tipiRigo.insert(
            tipo, m_masters.rowTypes().TRGetTipoRigo(tipo, TDMIVESK::kDocContratti));
    return *it;
}

} // namespace arv
