// Intervention invoicing: parameters, selection, the groups and what each intervention does.

#include "fatturazioneinterventi.h"

#include "contracts/recordsql.h"
#include "fatturazioneinterventistato.h"
#include "host/configstore.h"
#include "host/hostsettings.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/reservations.h"
#include "host/sales/saldiconti.h"
#include "platform/error.h"
#include "platform/runlog.h"
#include "platform/transaction.h"

#include <QFile>
#include <QThread>
#include <algorithm>

namespace arv {

namespace {

// Passed with kMenu to PrenotaTutti; every release in this class goes by kMenu alone, so all
// reservations taken under it drop together.
const QString kLock = QStringLiteral("PAST_InterventiT");
const QString kMenu = QStringLiteral("VESK0050D");

// Two-digit day and month, four-digit year, slash-separated; used in the user messages and in the
// call and intervention references written onto invoices.
QString dataTesto(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

/// The selection's condition with its bound values.
struct Condizione {
    // Text appended after WHERE in the selection; every placeholder named in it must have a pair
    // in valori, since bind sets only those pairs.
    QString sql;
    QList<QPair<QString, QVariant>> valori;

    // Appends SQL text and the value for one placeholder. The placeholder may sit in the text of
    // another call: :numA is added with text that completes the BETWEEN begun by the previous
    // call.
    void add(const QString& testo, const QString& segnaposto, const QVariant& v) {
        sql += testo;
        valori.append({segnaposto, v});
    }
    // Binds every collected pair, in the order added, onto a query built from sql.
    void bind(SqlQuery& q) const {
        for (const auto& [k, v] : valori)
            q.bind(k, v);
    }
};

// Builds the WHERE clause for InitSelezioniDocumenti, where B is the intervention head and PC its
// customer. The fixed terms keep heads that are done and to be invoiced, not suspended, not from
// generation type 3 and with no document date yet.
Condizione condizione(const ParametriFatturazioneInterventi& p,
                      const TRVESK_ConfigurazioneModulo& cfg) {
    Condizione c;
    c.sql = QStringLiteral("B.FlFatto = 1 AND B.FlDaGenerazione <> 3 AND B.FlDaFatturare = 1 AND "
                           "B.FlFatturaSospesa = 0 AND B.DataDocumento IS NULL");
    // With projects enabled, heads tied to a project are left out.
    if (cfg.FlProgetti == 1)
        c.sql += QStringLiteral(" AND B.IdProgetto = ''");
    // Blank bounds are trimmed to empty and leave that side of the account range open.
    const QString da = p.IdContoDa.trimmed(), a = p.IdContoA.trimmed();
    // Example: da "C100", a blank gives " AND ((B.IdConto >= :contoDa) OR (B.IdClienteFatt <> ''
    // AND B.IdClienteFatt >= :fattDa))". A head passes if its customer or its invoice-to customer
    // is in range.
    if (!da.isEmpty() || !a.isEmpty()) {
        // The invoice-to bounds hold only for an intervention that has an invoice-to customer:
        // an empty code would pass every upper bound.
        QStringList conto, fatt{QStringLiteral("B.IdClienteFatt <> ''")};
        if (!da.isEmpty()) {
            conto << QStringLiteral("B.IdConto >= :contoDa");
            fatt << QStringLiteral("B.IdClienteFatt >= :fattDa");
        }
        if (!a.isEmpty()) {
            conto << QStringLiteral("B.IdConto <= :contoA");
            fatt << QStringLiteral("B.IdClienteFatt <= :fattA");
        }
        c.sql += QStringLiteral(" AND ((%1) OR (%2))")
                     .arg(conto.join(QStringLiteral(" AND ")), fatt.join(QStringLiteral(" AND ")));
        // Each side binds both of its placeholders to the same trimmed value.
        if (!da.isEmpty())
            c.valori << QPair<QString, QVariant>{QStringLiteral(":contoDa"), da}
                     << QPair<QString, QVariant>{QStringLiteral(":fattDa"), da};
        if (!a.isEmpty())
            c.valori << QPair<QString, QVariant>{QStringLiteral(":contoA"), a}
                     << QPair<QString, QVariant>{QStringLiteral(":fattA"), a};
    }
    // Adds an equality term only for a non-blank filter, binding the trimmed value; ph is both the
    // text's suffix and the placeholder's name.
    const auto uguale = [&](const QString& v, const char* sql, const char* ph) {
        if (!v.trimmed().isEmpty())
            c.add(QString::fromLatin1(sql) + QString::fromLatin1(ph), QString::fromLatin1(ph),
                  v.trimmed());
    };
    uguale(p.IdMastro, " AND PC.IdMastro = ", ":mastro");
    uguale(p.IdTipoIntervento, " AND B.IdTipoIntervento = ", ":tipo");
    uguale(p.IdAgente1, " AND B.IdAgente1 = ", ":agente");
    // By number, the year must match and the number lies in the inclusive range; the date bounds
    // are not used.
    if (p.FlPerNumero == 1) {
        c.add(QStringLiteral(" AND B.Anno = :anno"), QStringLiteral(":anno"), p.Anno);
        c.add(QStringLiteral(" AND B.IdIntervento BETWEEN :numDa"), QStringLiteral(":numDa"),
              p.IdInterventoDa);
        c.add(QStringLiteral(" AND :numA"), QStringLiteral(":numA"), p.IdInterventoA);
    } else {
        // An invalid date leaves that side of the date range open.
        if (p.DataDa.isValid())
            c.add(QStringLiteral(" AND B.DataInter >= :dataDa"), QStringLiteral(":dataDa"),
                  p.DataDa);
        // The upper bound is the earlier of DataA and DataFattura, so a head dated after the
        // invoice date is never selected by date; ControlloLimiti warns of exactly this case.
        if (p.DataA.isValid())
            c.add(QStringLiteral(" AND B.DataInter <= :dataA"), QStringLiteral(":dataA"),
                  p.DataFattura.isValid() ? std::min(p.DataA, p.DataFattura) : p.DataA);
    }
    // 0 keeps only customers of type 0 and 1 keeps types 0 and 1; any other value adds no term.
    if (p.FlTipoFatturazione == 0)
        c.sql += QStringLiteral(" AND PC.FlTipoFatturazione = 0");
    else if (p.FlTipoFatturazione == 1)
        c.sql += QStringLiteral(" AND PC.FlTipoFatturazione IN (0, 1)");
    uguale(p.IdAttivita, " AND PC.IdAttivita = ", ":attivita");
    uguale(p.IdZona, " AND PC.IdZona = ", ":zona");
    return c;
}

// Returned both by ControlloLimiti, which throws it, and by GenerazioneFatture, which logs it,
// whenever FlTrattaRegistro is 1.
QString testoSezionale() {
    return QStringLiteral("Selezione per sezionale Iva non disponibile: togliere \"Specifica "
                          "sezionale Iva\" dai parametri.");
}

} // namespace

// m_s stays empty until GenerazioneFatture; reservations may be null, which GenerazioneFatture
// accepts only for a provisional run.
TFVeskDMFatturazioneInterventi::TFVeskDMFatturazioneInterventi(Db& db, ConfigStore& config,
                                                               Masters& masters,
                                                               Reservations* reservations,
                                                               int idOperatore,
                                                               const QDate& dataLavoro)
    : TFVeskDMFatturazioneContrattiInterventi(db, masters), m_db(db), m_config(config),
      m_reservations(reservations), m_idOperatore(idOperatore), m_dataLavoro(dataLavoro) {
}

// Releases whatever is still reserved under kMenu; an Error is swallowed so that the destructor
// does not throw.
TFVeskDMFatturazioneInterventi::~TFVeskDMFatturazioneInterventi() {
    if (m_reservations) {
        try {
            m_reservations->RilasciaTutti(kMenu);
        } catch (const Error&) {
        }
    }
}

// Only the units digit counts: 23 gives 3, 17 gives nothing, and a negative value such as -3
// leaves -3, which also gives nothing. The tens digit is read separately in elaboraIntervento.
std::optional<int> TFVeskDMFatturazioneInterventi::tipoRaggruppamento(int flRaggFattura) {
    const int cifra = flRaggFattura % 10;
    if (cifra >= 0 && cifra <= 4)
        return cifra;
    return std::nullopt;
}

// Without run state, the definitive head table is the answer.
QString TFVeskDMFatturazioneInterventi::tabellaTeste() const {
    return m_s && m_s->provvisoria ? QStringLiteral("FattureCliTProv")
                                   : QStringLiteral("FattureCliTeste");
}

// Prepared statements are cached per SQL text in the run state, so each distinct statement is
// prepared once per run; the cache owns them, so the reference lasts as long as m_s. Requires m_s.
SqlQuery& TFVeskDMFatturazioneInterventi::preparata(const QString& sql) {
    auto it = m_s->preparate.find(sql);
    if (it == m_s->preparate.end())
        it = m_s->preparate.insert(sql, std::make_shared<SqlQuery>(m_db, sql));
    return **it;
}

// Extension point: adds no description rows and reports success.
bool TFVeskDMFatturazioneInterventi::Righe_GeneraDescrizioniAggiuntive(int&, const InterventiT&) {
    return true;
}

// Extension point: accepts every head unchanged.
bool TFVeskDMFatturazioneInterventi::TestataBeforePost(const InterventiT&) {
    return true;
}

// Empty when both default row types exist for document kind 1. GenerazioneFatture dereferences the
// same lookups only after this returns empty.
QString TFVeskDMFatturazioneInterventi::tipiRigoMancanti() {
    RowTypeService& t = m_masters.rowTypes();
    if (!t.TRGetTipoRigoDefault(1, RuoloTipoRigo::Descrittivo))
        return QStringLiteral("Non è stato trovato il tipo rigo descrittivo per la fattura. "
                              "Occorre configurare la tabella dei tipi rigo fatture prima di "
                              "proseguire.");
    if (!t.TRGetTipoRigoDefault(1, RuoloTipoRigo::Prodotto))
        return QStringLiteral("Non è stato trovato il tipo rigo prodotto per la fattura. Occorre "
                              "configurare la tabella dei tipi rigo fatture prima di proseguire.");
    return {};
}

// A blank code fails the same way as an unknown one; only document types 1 and 11 are accepted.
void TFVeskDMFatturazioneInterventi::ControllaCausale(const QString& idCausale) {
    const auto l = m_masters.store().select(QStringLiteral("CausaliVen"),
                                            {{QStringLiteral("IdCausale"), idCausale.trimmed()}});
    if (idCausale.trimmed().isEmpty() || l.isEmpty())
        throw UserError(QStringLiteral("Codice causale fattura non valido !"));
    const int tipo = l.first().integer(QStringLiteral("FlTipoDocumento"));
    if (tipo != 1 && tipo != 11)
        throw UserError(QStringLiteral("Tipo documento non valido, solo di tipo fattura !"));
}

// Validates the parameters before a run, throwing UserError at the first failing check and
// SilentAbort if the user declines the date prompt. A DataA later than the invoice date only
// warns, because the selection caps it.
void TFVeskDMFatturazioneInterventi::ControlloLimiti(const ParametriFatturazioneInterventi& p) {
    if (p.IdCausaleFatt.trimmed().isEmpty())
        throw UserError(QStringLiteral("Causale di Fatturazione non valida"));
    if (!p.DataFattura.isValid())
        throw UserError(QStringLiteral("Data fatture non valida"));
    if (p.FlPerNumero != 1 && p.DataA.isValid() && p.DataA > p.DataFattura)
        KMessage(QStringLiteral("La data di fatturazione è inferiore alla data di fine "
                                "elaborazione.\r\nSaranno trattati solo i documenti fino alla "
                                "data di fatturazione."),
                 MsgType::Warning);
    const auto c = causale(p.IdCausaleFatt);
    if (!c)
        throw UserError(QStringLiteral("Causale fatture inesistente"));
    // Latest last-invoice date over the protocol rows of the invoice's year and the causal's
    // register series; the user is asked only when a valid date is found and the invoice date is
    // earlier.
    SqlQuery q(m_db, QStringLiteral("SELECT Max( P.DataUltFatturaV ) AS Data FROM ProtIVA P "
                                    "WHERE P.Anno = :a AND P.Serie = :s"));
    q.bind(QStringLiteral(":a"), p.DataFattura.year())
        .bind(QStringLiteral(":s"), c->integer(QStringLiteral("SerieRegistro")))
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
    RegistroIva(m_db, m_masters.accounting()).ControllaEsercizio(p.DataFattura);
    if (p.FlPerNumero == 1) {
        // Counts heads with this year and number; both range ends must exist and the end may not
        // precede the start.
        const auto esiste = [&](int numero) {
            SqlQuery n(m_db, QStringLiteral("SELECT Count( KInterventiT ) AS n FROM "
                                            "PAST_InterventiT WHERE Anno = :Anno AND "
                                            "IdIntervento = :IdIntervento"));
            n.bind(QStringLiteral(":Anno"), p.Anno)
                .bind(QStringLiteral(":IdIntervento"), numero)
                .exec();
            return n.next() && n.integer(QStringLiteral("n")) > 0;
        };
        if (!esiste(p.IdInterventoDa))
            throw UserError(QStringLiteral("Numero intervento (da) non valido"));
        if (!esiste(p.IdInterventoA))
            throw UserError(QStringLiteral("Numero intervento (a) non valido"));
        if (p.IdInterventoA < p.IdInterventoDa)
            throw UserError(QStringLiteral("Intervallo documenti non valido"));
    } else {
        if (!p.DataDa.isValid())
            throw UserError(QStringLiteral("Data inizio elaborazione non valida"));
        if (!p.DataA.isValid())
            throw UserError(QStringLiteral("Data fine elaborazione non valida"));
    }
    // A forced starting number must be positive.
    if (p.FlNumFatt == 1 && p.NumeroFatt <= 0)
        throw UserError(QStringLiteral("Numero iniziale fattura non valido"));
    if (p.FlDataInizioPag == 1 && !p.DataInizioPag.isValid())
        throw UserError(QStringLiteral("Data inizio pagamento non valida"));
    // A register-section selection is rejected at every parameter check.
    if (p.FlTrattaRegistro == 1)
        throw UserError(testoSezionale());
}

// Picks the provisional or definitive tables, clears this operator's earlier provisional invoices
// and fills s.tabelle, the bundle handed to the document code. The pointers there refer to objects
// owned by s, so they live as long as m_s; s.provvisoria must be set first.
void TFVeskDMFatturazioneInterventi::InizializzaTabelle() {
    Stato& s = *m_s;
    const bool prov = s.provvisoria;
    s.colTeste = std::make_unique<ColonneDocumento>(prov ? QStringLiteral("FattureCliTProv")
                                                         : QStringLiteral("FattureCliTeste"));
    s.colRighe = std::make_unique<ColonneDocumento>(prov ? QStringLiteral("FattureCliRProv")
                                                         : QStringLiteral("FattureCliRighe"));
    s.tabDettagli = prov ? QStringLiteral("DettQtaDocProv") : QStringLiteral("DettQtaDoc");
    s.tabTotali = prov ? QStringLiteral("FattureCliTotProv") : QStringLiteral("FattureCliTot");
    // This operator's previous review goes; other operators' stay.
    if (prov)
        svuotaFattureProvvisorie(m_db, m_idOperatore);
    s.insTeste = std::make_unique<InserimentoDocumento>(m_db, *s.colTeste);
    s.insRighe = std::make_unique<InserimentoDocumento>(m_db, *s.colRighe);
    s.tabelle.teste = s.colTeste.get();
    s.tabelle.righe = s.colRighe.get();
    s.tabelle.insTeste = s.insTeste.get();
    s.tabelle.insRighe = s.insRighe.get();
    s.tabelle.totali = s.tabTotali;
    s.tabelle.provvisoria = prov;
    s.tabelle.lettere = m_masters.settings().gestioneLettereIntento();
    // Statements requested through s.tabelle go through this object's cache.
    s.tabelle.preparata = [this](const QString& sql) -> SqlQuery& { return preparata(sql); };
}

// Reads the candidate heads with the customer's display data. FlTipoOrdFatt sets the order: 1 by
// year and number, 2 or 3 by customer name, any other value by customer code; groups are formed in
// this order.
QList<InterventoDaFatturare>
TFVeskDMFatturazioneInterventi::InitSelezioniDocumenti(const ParametriFatturazioneInterventi& p) {
    const Condizione c = condizione(p, VESK_CfgModulo);
    const int ord = readIntSetting(m_config, QStringLiteral("HOST"), QStringLiteral("VENDITE"),
                                   QStringLiteral("FlTipoOrdFatt"), 0, 0, 9);
    QString ordine;
    if (ord == 1)
        ordine = QStringLiteral("B.Anno, B.IdIntervento, B.DataInter, B.IdConto, B.IdDestinazione, "
                                "B.KInterventiT");
    else if (ord == 2 || ord == 3)
        ordine = QStringLiteral("PC.RagioneSociale, B.IdConto, B.IdDestinazione, B.DataInter, "
                                "B.Anno, B.IdIntervento, B.KInterventiT");
    else
        ordine = QStringLiteral("B.IdConto, B.IdDestinazione, B.DataInter, B.Anno, B.IdIntervento, "
                                "B.KInterventiT");
    // Interventions without a billable row are left out in the same read.
    SqlQuery q(
        m_db,
        QStringLiteral(
            "SELECT %1, PC.IdZona AS PC_IdZona, CO.RagioneSociale AS DsContatto, "
            "PC.RagioneSociale AS PC_RagioneSociale, C2.RagioneSociale AS "
            "RagioneSocialeCliFat, PC.IdStato AS PC_IdStato, SC.DsStato AS PC_DsStato "
            "FROM PAST_InterventiT B "
            "INNER JOIN Clienti PC ON (PC.IdContoTp = B.IdContoTp AND PC.IdConto = B.IdConto) "
            "LEFT JOIN Contatti CO ON (CO.IdContoTp = B.IdContoTp AND CO.IdConto = "
            "B.IdConto AND CO.Progressivo = B.IdContatto) "
            "LEFT JOIN Clienti C2 ON (C2.IdContoTp = 'CL' AND C2.IdConto = B.IdClienteFatt) "
            "LEFT JOIN StatoConti SC ON SC.IdStato = PC.IdStato "
            "WHERE %2 AND EXISTS (SELECT 1 FROM PAST_InterventiR R WHERE R.KInterventiT = "
            "B.KInterventiT AND R.FlNonFatturare = 0) ORDER BY %3")
            .arg(recordsql::columns<InterventiT>(QStringLiteral("B")), c.sql, ordine));
    c.bind(q);
    q.exec();
    QList<InterventoDaFatturare> out;
    QList<int> colonne;
    // Gives FromColumns a value by result position.
    const auto valore = [&q](int i) { return q.value(i); };
    while (q.next()) {
        InterventoDaFatturare d;
        // The column mapping is built from the first row's record and reused for the rest.
        if (colonne.isEmpty())
            colonne = TRecord<InterventiT>::columnsOf(q.record());
        TRecord<InterventiT>::FromColumns(d.testa, colonne, valore);
        d.IdZona = q.text(QStringLiteral("PC_IdZona"));
        d.DsContatto = q.text(QStringLiteral("DsContatto"));
        d.RagioneSociale = q.text(QStringLiteral("PC_RagioneSociale"));
        d.RagioneSocialeCliFat = q.text(QStringLiteral("RagioneSocialeCliFat"));
        d.IdStatoConto = q.integer(QStringLiteral("PC_IdStato"));
        d.DsStatoConto = q.text(QStringLiteral("PC_DsStato"));
        out.append(std::move(d));
    }
    return out;
}

// Runs one invoicing pass: fresh state, checks, settings, tables, selection, optional
// confirmation, then each group in its own transaction. It stops with false at the first failed
// group; groups already committed stay.
bool TFVeskDMFatturazioneInterventi::GenerazioneFatture(const ParametriFatturazioneInterventi& p,
                                                        RunLog& log) {
    // A new Stato drops every cache and prepared statement of the previous run.
    m_s = std::make_unique<Stato>();
    Stato& s = *m_s;
    s.p = p;
    s.provvisoria = p.FlProvvisoria == 1;
    s.cfg = VESK_CfgModulo;
    // Names the file the test hook in GenerazioneGruppoFatture creates; unset, the hook never
    // runs.
    s.pausaFile = qEnvironmentVariable("ARV_FATTURAZIONE_PAUSA_FILE");
    m_listaFattureGlobale.clear();
    m_elencoNuoveFatture.clear();
    // Every later use of m_reservations is under a definitive run, so this check covers them all.
    if (!s.provvisoria && !m_reservations)
        throw Error(QStringLiteral("La fatturazione definitiva richiede le prenotazioni"));
    // The register section has no meaning here yet: nothing is written with it set.
    if (p.FlTrattaRegistro == 1) {
        log.error(testoSezionale(), RunLog::Style::Bold);
        return false;
    }
    // Checked before the two dereferences below, which rely on both default row types existing.
    if (const QString manca = tipiRigoMancanti(); !manca.isEmpty()) {
        log.error(manca, RunLog::Style::Bold);
        return false;
    }
    const HostSettings host(m_config);
    s.scontiTesta = host.headDiscounts();
    s.scontiRiga = host.rowDiscounts();
    s.segno = host.discountSign();
    s.decConto = host.decimals(2);
    // Reads an integer from HOST/VENDITE, clamped to 0..max with the given default:
    // FlDateCompetenza defaults to 2 and may not exceed 2.
    const auto vendite = [&](const char* key, int def, int max) {
        return readIntSetting(m_config, QStringLiteral("HOST"), QStringLiteral("VENDITE"),
                              QString::fromLatin1(key), def, 0, max);
    };
    s.separatore = vendite("FlSeparatoreDocumenti", 0, 1);
    s.agentiRiga = vendite("FlAgentiRiga", 0, 1);
    s.competenza = vendite("FlDateCompetenza", 2, 2);
    s.tipoOrdFatt = vendite("FlTipoOrdFatt", 0, 9);
    s.tipoRigoDescr = *m_masters.rowTypes().TRGetTipoRigoDefault(1, RuoloTipoRigo::Descrittivo);
    s.tipoRigoProdotto = *m_masters.rowTypes().TRGetTipoRigoDefault(1, RuoloTipoRigo::Prodotto);
    s.registro = std::make_unique<RegistroIva>(m_db, m_masters.accounting());
    s.provvisori = std::make_unique<NumerazioneProvvisoria>(*s.registro);
    s.totali = std::make_unique<TotaliDocumento>(m_masters, m_config);
    s.totali->setRicordaAnagrafiche(true);
    // 0 means the invoice number is not forced.
    s.numFatturaInizio = p.FlNumFatt == 1 ? p.NumeroFatt : 0;
    // Without the flag, the payment start date is cleared so that a value left in the parameters
    // is not used.
    if (p.FlDataInizioPag != 1)
        s.p.DataInizioPag = QDate();
    InizializzaTabelle();
    // Position k holds the column index, in the head or row table, of field k's name in the
    // intervention's field list; colTeste exists only after InizializzaTabelle.
    for (const RecordField<InterventiT>& f : InterventiT::fields())
        s.copiaTeste.append(s.colTeste->indice(f.name));
    for (const RecordField<InterventiR>& f : InterventiR::fields())
        s.copiaRighe.append(s.colRighe->indice(f.name));

    QList<InterventoDaFatturare> lista;
    // A selection error is logged and ends the run with false instead of propagating.
    try {
        lista = InitSelezioniDocumenti(p);
    } catch (const Error& e) {
        log.error(QStringLiteral("Errore in Selezione documenti"), RunLog::Style::Bold);
        log.error(e.text());
        return false;
    }
    // The callback is offered only a non-empty list; a false answer ends the run silently.
    if (m_selezione && !lista.isEmpty() && !m_selezione(lista))
        throw SilentAbort();
    // Groups in the list's order: one per intervention with FlTipoOrdFatt 1, else per customer.
    QStringList chiavi;
    QHash<QString, QList<InterventoDaFatturare*>> gruppi;
    int totale = 0;
    for (InterventoDaFatturare& i : lista) {
        if (!i.FlSelez)
            continue;
        const QString chiave =
            s.tipoOrdFatt == 1 ? QStringLiteral("%1/%2").arg(i.testa.Anno).arg(i.testa.IdIntervento)
                               : i.testa.IdConto;
        if (!gruppi.contains(chiave))
            chiavi << chiave;
        gruppi[chiave].append(&i);
        ++totale;
    }
    // Nothing selected counts as success.
    if (totale == 0) {
        log.result(QStringLiteral("Nessun intervento da fatturare"));
        return true;
    }
    // Reservations left under kMenu are released before the first group.
    if (!s.provvisoria)
        m_reservations->RilasciaTutti(kMenu);
    int fatti = 0;
    for (const QString& chiave : chiavi) {
        // Cancelling is checked only between groups; groups already committed stay.
        if (log.cancelRequested()) {
            log.error(QStringLiteral("Elaborazione interrotta dall'utente"), RunLog::Style::Bold);
            return false;
        }
        const QList<InterventoDaFatturare*>& g = gruppi[chiave];
        if (!GenerazioneGruppoFatture(g, log)) {
            log.error(QStringLiteral("Operazione Interrotta in seguito ad errori"),
                      RunLog::Style::Bold);
            return false;
        }
        // Progress counts interventions, not groups.
        fatti += int(g.size());
        log.progress(fatti, totale);
    }
    return true;
}

// Builds the invoices of one group inside one write transaction. Its lines go to a local log that
// riportaGruppo passes to the run's log, with the commit outcome, once the transaction has ended.
bool TFVeskDMFatturazioneInterventi::GenerazioneGruppoFatture(
    const QList<InterventoDaFatturare*>& interventi, RunLog& corsa) {
    Stato& s = *m_s;
    Gruppo g;
    const bool definitiva = !s.provvisoria;
    // The group's lines reach the run's log once it is committed or rolled back, and so does
    // a message: a reader that does not read must not hold the transaction open.
    RunLog log;
    QString rifiuto;
    // SQLite keeps the reservations on the group's own connection, inside its transaction;
    // PostgreSQL on a connection of their own, visible at once.
    const bool prenotaDentro = m_db.dialect().isSqlite();
    // Reserves every head key of the group. On a later group a refusal is retried once, after
    // releasing all held under kMenu, with the last argument true as on the first group; a lock
    // timeout counts as the first key being busy.
    const auto prenota = [&]() -> bool {
        QVariantList chiavi;
        for (const InterventoDaFatturare* i : interventi)
            chiavi << i->testa.KInterventiT;
        std::optional<QVariant> occupato;
        try {
            occupato = m_reservations->PrenotaTutti(kLock, kMenu, chiavi, s.gruppiFatti == 0);
            if (occupato && s.gruppiFatti > 0) {
                m_reservations->RilasciaTutti(kMenu);
                occupato = m_reservations->PrenotaTutti(kLock, kMenu, chiavi, true);
            }
        } catch (const LockTimeout&) {
            occupato = chiavi.first();
        }
        if (!occupato)
            return true;
        // Picks the busy intervention for the message, falling back to the first.
        const InterventoDaFatturare* x = interventi.first();
        for (const InterventoDaFatturare* i : interventi)
            if (i->testa.KInterventiT == occupato->toInt())
                x = i;
        rifiuto = QStringLiteral("Attenzione, il documento <%1/%2> è attualmete in uso da un "
                                 "altro utente.\r\nLa fatturazione al momento non può essere "
                                 "effettuata.")
                      .arg(x->testa.Anno)
                      .arg(x->testa.IdIntervento);
        log.error(rifiuto, RunLog::Style::Bold);
        return false;
    };
    // Outside SQLite the reservation comes before the transaction; a refusal releases, reports the
    // group as failed and returns false, which ends the run.
    if (definitiva && !prenotaDentro && !prenota()) {
        m_reservations->RilasciaTutti(kMenu);
        riportaGruppo(log, corsa, false);
        KMessage(rifiuto, MsgType::Information);
        return false;
    }
    bool ok = false;
    bool rifiutato = false;
    try {
        // Everything up to commit belongs to this transaction; an exception skips the commit.
        WriteTx tx(m_db);
        // rifiutato keeps the "interrupted by user" line off, since prenota has already logged the
        // refusal.
        if (definitiva && prenotaDentro && !prenota()) {
            rifiutato = true;
            throw SilentAbort();
        }
        // All heads and rows are read first; the interventions are then processed in list order.
        leggiGruppo(interventi, g);
        for (const InterventoDaFatturare* i : interventi) {
            elaboraIntervento(*i, g, log);
        }
        // Totals come after every intervention, so an invoice that received rows from several
        // interventions is totalled once.
        GenerazioneTotaliFatture(g);
        if (definitiva)
            for (const auto& [tipo, codice] : g.listaConti) {
                // A balance that cannot be recomputed is reported; the invoices stand.
                try {
                    // Each balance recomputation runs in its own savepoint, so a failure undoes
                    // only that recomputation, not the group's invoices.
                    Savepoint sp(m_db);
                    ricalcolaSaldiProgressivi(m_db, tipo, codice);
                    sp.release();
                } catch (const Error&) {
                    log.warning(QStringLiteral("Conto: %1-%2 : Errore in calcolo saldi progressivi")
                                    .arg(tipo, codice),
                                RunLog::Style::Underline);
                }
            }
        // gruppiFatti is 1 only after the first group committed, so this is the second group. The
        // file signals the test, then the thread sleeps 120 seconds with the transaction open.
        if (!s.pausaFile.isEmpty() && s.gruppiFatti == 1 && !g.listaFatture.isEmpty()) {
            // Test hook: the second group stops here with its rows written, so that a test can
            // kill the process in the middle of a group.
            QFile f(s.pausaFile);
            if (f.open(QIODevice::WriteOnly))
                f.close();
            QThread::sleep(120);
        }
        // With SQLite the reservations are released before the commit, inside the same
        // transaction.
        if (definitiva && prenotaDentro)
            m_reservations->RilasciaTutti(kMenu);
        tx.commit();
        ok = true;
    } catch (const InterventoInterrotto& e) {
        log.error(e.testo, RunLog::Style::Bold);
        if (!e.dettaglio.isEmpty())
            log.error(e.dettaglio);
    } catch (const SilentAbort&) {
        if (!rifiutato)
            log.error(QStringLiteral("Elaborazione interrotta dall'utente"), RunLog::Style::Bold);
    } catch (const Error& e) {
        log.error(e.text(), RunLog::Style::Bold);
    }
    // Outside SQLite the release always follows; with SQLite only a failed group still holds them
    // here.
    if (definitiva && (!prenotaDentro || !ok))
        m_reservations->RilasciaTutti(kMenu);
    if (ok) {
        // Committed invoice keys join the run's list without duplicates.
        ++s.gruppiFatti;
        // Only a committed group's invoices reach the run's lists.
        for (int k : g.listaFatture)
            if (!m_listaFattureGlobale.contains(k))
                m_listaFattureGlobale.append(k);
        m_elencoNuoveFatture += g.nuove;
    }
    // ok tells riportaGruppo whether the group was committed.
    riportaGruppo(log, corsa, ok);
    // The refusal message appears only after the transaction has ended.
    if (!rifiuto.isEmpty())
        KMessage(rifiuto, MsgType::Information);
    return ok;
}

void TFVeskDMFatturazioneInterventi::leggiGruppo(const QList<InterventoDaFatturare*>& interventi,
                                                 Gruppo& g) {
    // Read once the group holds its interventions, inside its transaction: what another run
    // invoiced after the selection shows as invoiced. The keys go in sets of a few fixed
    // sizes, so that a handful of prepared statements serves every group.
    Stato& s = *m_s;
    // Each chunk uses the smallest power of two not below the remaining count, capped at 64.
    // Example: 100 keys give a chunk of 64, then 36 remaining gives 64 again with 28 places
    // padded; da grows by 36 and reaches 100. Sizes 1 to 64 need at most seven statement pairs.
    for (qsizetype da = 0; da < interventi.size();) {
        const qsizetype resto = interventi.size() - da;
        int n = 1;
        while (n < resto && n < 64)
            n *= 2;
        QStringList segni;
        for (int i = 0; i < n; ++i)
            segni << QStringLiteral(":k%1").arg(i);
        const QString in = segni.join(QStringLiteral(", "));
        SqlQuery& h = preparata(
            recordsql::select<InterventiT>(QStringLiteral(" WHERE KInterventiT IN (%1)").arg(in)));
        SqlQuery& r = preparata(recordsql::select<InterventiR>(
            QStringLiteral(" WHERE KInterventiT IN (%1) AND FlNonFatturare = 0 ORDER BY "
                           "KInterventiT, NumOrdine, KInterventiR")
                .arg(in)));
        for (SqlQuery* q : {&h, &r}) {
            // Unused places take a key no intervention has.
            for (int i = 0; i < n; ++i)
                q->bind(segni[i],
                        da + i < interventi.size() ? interventi[da + i]->testa.KInterventiT : 0);
        }
        h.exec();
        while (h.next()) {
            // The column mapping is kept in Stato across groups, since every chunk's query has the
            // same columns.
            if (s.colonneTesta.isEmpty())
                s.colonneTesta = TRecord<InterventiT>::columnsOf(h.record());
            InterventiT t;
            TRecord<InterventiT>::FromColumns(t, s.colonneTesta,
                                              [&h](int i) { return h.value(i); });
            // Heads are keyed by KInterventiT; rows are grouped per head, in NumOrdine then
            // KInterventiR order.
            g.teste.insert(t.KInterventiT, t);
        }
        // finish frees the result so the cached statement can run again for the next chunk or
        // group.
        h.finish();
        r.exec();
        while (r.next()) {
            if (s.colonneRighe.isEmpty())
                s.colonneRighe = TRecord<InterventiR>::columnsOf(r.record());
            InterventiR riga;
            TRecord<InterventiR>::FromColumns(riga, s.colonneRighe,
                                              [&r](int i) { return r.value(i); });
            g.righeLette[riga.KInterventiT].append(std::move(riga));
        }
        r.finish();
        da += std::min<qsizetype>(n, resto);
    }
}

// Handles one intervention of the group. A skip returns after a log line and leaves the rest of
// the group going; InterventoInterrotto aborts the whole group's transaction. After the checks it
// creates an invoice or appends to one, then marks the head in a definitive run.
void TFVeskDMFatturazioneInterventi::elaboraIntervento(const InterventoDaFatturare& voce, Gruppo& g,
                                                       RunLog& log) {
    Stato& s = *m_s;
    const int k = voce.testa.KInterventiT;
    // This provisional reference is what a missing head's error shows.
    g.rifIntervento = QStringLiteral("Rif. interno %1").arg(k);
    // Read again now that the group holds it, inside the transaction: what another run
    // invoiced after the selection is not invoiced twice.
    const auto letta = g.teste.constFind(k);
    if (letta == g.teste.constEnd())
        throw InterventoInterrotto{g.rifIntervento + QStringLiteral(": Intervento non trovato")};
    g.intervento = *letta;
    const InterventiT& t = g.intervento;
    g.rifChiamata.clear();
    // The call reference is built only when configured and the head is linked to a call.
    if (s.cfg.FlEstremiChiamata == 1 && t.KChiamateT != 0) {
        SqlQuery& c = preparata(QStringLiteral("SELECT IdChiamata, Data FROM PAST_ChiamateT WHERE "
                                               "KChiamateT = :k"));
        c.bind(QStringLiteral(":k"), t.KChiamateT).exec();
        if (c.next())
            g.rifChiamata = QStringLiteral("** RIF.CHIAMATA N° %1 DEL %2 **")
                                .arg(c.text(QStringLiteral("IdChiamata")),
                                     dataTesto(c.date(QStringLiteral("Data"))));
        c.finish();
    }
    g.rifIntervento = QStringLiteral("** INTERVENTO N° %1 DEL %2 **")
                          .arg(t.IdIntervento)
                          .arg(dataTesto(t.DataInter));
    // The configured word replaces INTERVENTO: "VISITA" gives "** VISITA N° 12 DEL ... **".
    if (!s.cfg.DsFattura.trimmed().isEmpty())
        g.rifIntervento.replace(QStringLiteral("INTERVENTO"), s.cfg.DsFattura.trimmed());
    const QString rif = g.rifIntervento;
    // The same conditions as the selection, checked on the head read inside the transaction.
    if (t.DataDocumento.isValid() || t.FlFatto != 1 || t.FlDaFatturare != 1 ||
        t.FlFatturaSospesa != 0) {
        log.result(
            QStringLiteral("Intervento %1: già fatturato da un'altra elaborazione").arg(rif));
        return;
    }
    g.righe = g.righeLette.value(k);
    if (g.righe.isEmpty()) {
        log.result(QStringLiteral("Intervento %1: nessun rigo da fatturare").arg(rif));
        return;
    }
    // With FattDdtNoPrezzo 1, zero prices are allowed. Row types are cached per code, not-found
    // results included.
    if (s.p.FattDdtNoPrezzo != 1) {
        // Only billable rows count: a row kept out of the invoice cannot hold it back.
        for (const InterventiR& x : g.righe) {
            auto tipo = s.tipiRigo.find(x.TipoRigo);
            if (tipo == s.tipiRigo.end())
                tipo = s.tipiRigo.insert(x.TipoRigo,
                                         m_masters.rowTypes().TRGetTipoRigo(x.TipoRigo, 0));
            // One row whose type is exported to the invoice, whose class is not 2 and whose gross
            // amount is zero skips the whole intervention.
            if (*tipo && (*tipo)->EsportaFat && (*tipo)->FlClasseRigo != 2 &&
                x.ImportoLordo.isZero()) {
                log.warning(QStringLiteral("Intervento %1: contiene righe con prezzi a zero e non "
                                           "verrà fatturato")
                                .arg(rif),
                            RunLog::Style::Bold);
                return;
            }
        }
    }
    // Selection by number filters no dates, so a head dated after the invoice date is caught here.
    if (t.DataInter > s.p.DataFattura) {
        log.warning(QStringLiteral("Intervento %1:Data di fatturazione inferiore alla data "
                                   "intervento")
                        .arg(rif));
        return;
    }
    // A non-blank invoice-to code makes that customer the invoice's holder; otherwise the
    // intervention's own customer is.
    const bool fatt = !t.IdClienteFatt.trimmed().isEmpty();
    g.cliente = cliente(t.IdConto);
    if (!g.cliente)
        throw InterventoInterrotto{rif +
                                   QStringLiteral(": Cliente %1 non trovato.").arg(t.IdConto)};
    g.clienteFatt = g.cliente;
    if (fatt) {
        g.clienteFatt = cliente(t.IdClienteFatt);
        if (!g.clienteFatt)
            throw InterventoInterrotto{rif + QStringLiteral(": Cliente di fatturazione %1 non "
                                                            "trovato.")
                                                 .arg(t.IdClienteFatt)};
    }
    const MasterRecord& intestatario = *g.clienteFatt;
    const QString codice = fatt ? t.IdClienteFatt : t.IdConto;
    // A holder with IdIso set but with neither a VAT number nor a fiscal code is skipped with a
    // warning.
    if (!intestatario.text(QStringLiteral("IdIso")).trimmed().isEmpty() &&
        intestatario.text(QStringLiteral("PartitaIVA")).trimmed().isEmpty() &&
        intestatario.text(QStringLiteral("CodiceFiscale")).trimmed().isEmpty()) {
        log.warning(QStringLiteral("%1: Cliente %2 - Partita IVA e codice fiscale non presenti "
                                   "sul cliente")
                        .arg(rif, codice),
                    RunLog::Style::Bold);
        return;
    }
    // Units digit: grouping type; a tens digit of 1, or a value of 0, sets destinazioneAmm.
    // Example: 13 gives type 3 with destinazioneAmm true; 20 gives type 0 with it false.
    const int flRagg = intestatario.integer(QStringLiteral("FlRaggFattura"));
    g.destinazioneAmm = flRagg == 0 || (flRagg / 10) % 10 == 1;
    // The rate of the invoice date: a currency with floating rates needs that day's.
    const QString divisa =
        t.IdDivisa.trimmed().isEmpty() ? m_masters.currencies().monetaConto() : t.IdDivisa;
    // Rates are cached per currency, read at the invoice date. A currency other than the account
    // currency needs a rate dated exactly that day; the account currency falls back to 1.
    auto cambio = s.cambi.find(divisa);
    if (cambio == s.cambi.end())
        cambio = s.cambi.insert(divisa, m_masters.currencies().cambioAl(divisa, s.p.DataFattura));
    if (!m_masters.currencies().MonetaConto(divisa) &&
        (!*cambio || (*cambio)->DataCambio != s.p.DataFattura))
        throw InterventoInterrotto{rif + QStringLiteral(": cambio non valido")};
    g.cambio = *cambio ? (*cambio)->Cambio : Decimal(1);
    g.causale = causale(s.p.IdCausaleFatt);
    if (!g.causale)
        throw InterventoInterrotto{rif + QStringLiteral(": causale fattura inesistente")};
    g.tipoReg = g.causale->integer(QStringLiteral("FlTipoRegistro"));
    g.tipoDoc = g.causale->integer(QStringLiteral("FlTipoDocumento"));
    g.serieReg = g.causale->integer(QStringLiteral("SerieRegistro"));
    const std::optional<int> ragg = tipoRaggruppamento(flRagg);
    if (!ragg)
        throw InterventoInterrotto{rif + QStringLiteral(": Tipo raggruppamento non supportato.")};
    g.tipoRaggrupp = *ragg;
    // Types 3 and 4 merge rows into the invoice they join.
    const bool unisci = g.tipoRaggrupp >= 3;
    // Type 0 always opens a new invoice. Otherwise CheckRaggruppa looks for an invoice to extend;
    // a non-empty errore stops the group, and with neither a match nor an error a new invoice is
    // created.
    if (g.tipoRaggrupp == 0) {
        if (!GeneraNuovaFattura(false, g, log))
            throw InterventoInterrotto{rif + QStringLiteral(": Errore in creazione fattura")};
    } else {
        QString errore;
        if (CheckRaggruppa(g, errore, log)) {
            if (!AggiornaTestaFattura(g))
                throw InterventoInterrotto{rif +
                                           QStringLiteral(": Errore in aggiorna testa "
                                                          "fattura (") +
                                           g.rifFattura + QLatin1Char(')')};
            if (!GeneraRighe(unisci, g, log))
                throw InterventoInterrotto{rif +
                                           QStringLiteral(": Errore in accodamento righe "
                                                          "fattura (") +
                                           g.rifFattura + QLatin1Char(')')};
        } else if (!errore.isEmpty()) {
            throw InterventoInterrotto{rif + QStringLiteral(": ") + errore};
        } else if (!GeneraNuovaFattura(unisci, g, log)) {
            throw InterventoInterrotto{rif + QStringLiteral(": Errore in creazione fattura")};
        } else {
            // The new invoice is the one these keys find from now on in this group.
            g.ultimaChiave = g.chiaveCercata;
            g.ultimaFattura = g.testa->integer(QStringLiteral("KFattCliT"));
        }
    }
    // Only a definitive run marks the head and lists the account, once per account, for the
    // balance recomputation after the totals.
    if (!s.provvisoria) {
        marca(g);
        if (!g.listaConti.contains({t.IdContoTp, t.IdConto}))
            g.listaConti.append({t.IdContoTp, t.IdConto});
    }
}

// Writes the invoice's number, series, date and head key back to the intervention. The
// DataDocumento IS NULL clause, with the check that exactly one row changed, aborts the group if
// another run invoiced the head meanwhile.
void TFVeskDMFatturazioneInterventi::marca(Gruppo& g) {
    const RecordDocumento& h = *g.testa;
    // Only a head not invoiced yet is marked: one invoiced meanwhile stops the group.
    SqlQuery& u = preparata(QStringLiteral(
        "UPDATE PAST_InterventiT SET Numero = :numero, Serie = :serie, DataDocumento = :data, "
        "KTestaDoc = :testa, FlTipoDocumento = 1 WHERE KInterventiT = :k AND DataDocumento IS "
        "NULL"));
    u.bind(QStringLiteral(":numero"), h.integer(QStringLiteral("Numero")))
        .bind(QStringLiteral(":serie"), h.integer(QStringLiteral("Serie")))
        .bind(QStringLiteral(":data"), h.date(QStringLiteral("DataDocumento")))
        .bind(QStringLiteral(":testa"), h.integer(QStringLiteral("KFattCliT")))
        .bind(QStringLiteral(":k"), g.intervento.KInterventiT)
        .exec();
    if (u.rowsAffected() != 1)
        throw InterventoInterrotto{g.rifIntervento + QStringLiteral(": Intervento non trovato")};
}

// Cached per code, not-found results included; the lookup is under customer type "CL" only.
// Requires m_s.
std::optional<MasterRecord> TFVeskDMFatturazioneInterventi::cliente(const QString& idConto) {
    auto it = m_s->clienti.find(idConto);
    if (it == m_s->clienti.end())
        it = m_s->clienti.insert(idConto, m_masters.store().find(QStringLiteral("Clienti"),
                                                                 {QStringLiteral("CL"), idConto}));
    return *it;
}

// ControlloLimiti may call this before any run state exists; it then reads uncached. The cache is
// keyed by the code as given, untrimmed.
std::optional<MasterRecord> TFVeskDMFatturazioneInterventi::causale(const QString& idCausale) {
    const auto leggi = [&]() -> std::optional<MasterRecord> {
        if (idCausale.trimmed().isEmpty())
            return std::nullopt;
        const auto l = m_masters.store().select(
            QStringLiteral("CausaliVen"), {{QStringLiteral("IdCausale"), idCausale.trimmed()}});
        if (l.isEmpty())
            return std::nullopt;
        return l.first();
    };
    if (!m_s)
        return leggi();
    auto it = m_s->causali.find(idCausale);
    if (it == m_s->causali.end())
        it = m_s->causali.insert(idCausale, leggi());
    return *it;
}

// A blank code returns nothing without touching the cache; otherwise results are cached per code,
// not-found included. Requires m_s.
std::optional<MasterRecord> TFVeskDMFatturazioneInterventi::articolo(const QString& idProdotto) {
    if (idProdotto.trimmed().isEmpty())
        return std::nullopt;
    auto it = m_s->articoli.find(idProdotto);
    if (it == m_s->articoli.end())
        it = m_s->articoli.insert(idProdotto, m_masters.articles().articolo(idProdotto));
    return *it;
}

} // namespace arv
