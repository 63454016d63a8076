/*
 * Defines the scheduled-maintenance scheme document and the batch page that generates missing
 * contract schemes, and registers both along with the schedule-management window. The scheme
 * description feeds DocumentController with a head table of schemes and a rows table of jobs. Jobs
 * link to the head through KSchemaT and are ordered by NumOrdine. They are checked first on their
 * values alone (controllaLavoro) and then against the database before writing. The generation page
 * keeps its mode in m_modo, which only followUp("EseguiUI") can set to detail mode. loadSelection
 * and esegui both branch on that mode. esegui processes the selected rows inside one write
 * transaction and reports results only after the commit.
 */
#include "finestreschemi.h"

#include "gestioneschema.h"

#include "contracts/contrattirepository.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/window/windowregistry.h"
#include "interventions/schemirepository.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QHash>

namespace arv {

namespace {

// A one-character unit column, restricted to G/M/A by controllaLavoro and shown three characters
// wide.
FieldDef unita(const char* name, const char* caption) {
    FieldDef f = textField(name, caption, 1);
    f.width = 3;
    return f;
}

// A five-wide integer column.
FieldDef numero(const char* name, const char* caption) {
    FieldDef f = integerField(name, caption);
    f.width = 5;
    f.defaultValue = 0; // the columns are NOT NULL
    return f;
}

/// Units are "G" days, "M" months, "A" years; days and months of a date within their ranges.
void controllaLavoro(const QVariantMap& r) {
    // Checks the offset unit and the period unit the same way. An empty value is accepted, and
    // other text is trimmed and upper-cased first, so " m" passes as M.
    for (const char* u : {"FlGi_Me_An", "FlTipoPeriodicita"}) {
        const QString v = r.value(QString::fromLatin1(u)).toString().trimmed().toUpper();
        if (!v.isEmpty() && v != QLatin1String("G") && v != QLatin1String("M") &&
            v != QLatin1String("A"))
            throw UserError(QStringLiteral("Unità non valida: %1 (G giorni, M mesi, A anni)").arg(v));
    }
    // Zero is allowed so that an unset day (default 0) passes. The month is not considered, so
    // GGInizio 31 with MMInizio 2 is not refused here.
    for (const char* g : {"GGInizio", "GGFine"})
        if (const int v = r.value(QString::fromLatin1(g)).toInt(); v < 0 || v > 31)
            throw UserError(QStringLiteral("Giorno non valido: %1").arg(v));
    // The month range is 0 to 12, so 13 is refused with "Mese non valido: 13".
    for (const char* m : {"MMInizio", "MMFine"})
        if (const int v = r.value(QString::fromLatin1(m)).toInt(); v < 0 || v > 12)
            throw UserError(QStringLiteral("Mese non valido: %1").arg(v));
}

} // namespace

DocumentDescription schemaManutenzioneDescription() {
    DocumentDescription d;
    TableDescription& h = d.head;
    h.table = QStringLiteral("PAST_SchInterventiT");
    h.caption = QStringLiteral("Schema Interventi Manutenzione Programmata");
    // The scheme number is the user-visible code, while KSchemaT is the internal counter that job
    // rows link to.
    FieldDef id = integerField("IdSchema", "Numero schema");
    id.required = true;
    id.inList = true;
    FieldDef ds = textField("DsSchema", "Descrizione", 50);
    ds.inList = true;
    h.fields = {counterField("KSchemaT"), id, ds,
                textField("Riferimento", "Riferimento (C contratto, I impianto)", 1)};
    h.userCode = QStringLiteral("IdSchema");
    h.searchColumns = {QStringLiteral("DsSchema")};
    h.orderBy = QStringLiteral("IdSchema");
    h.emptyText = QStringLiteral("Nessuno schema: premere Nuovo");
    // The scheme number has a unique index: a taken one is refused by it.
    h.duplicateMessage = QString::fromUtf8("Codice Schema già utlizzato!");
    h.lockName = QStringLiteral("SchInterventiT");
    // A scheme cannot be deleted while any PAST_ContrattiR row still carries its IdSchema.
    h.deleteChecks = {{QStringLiteral("PAST_ContrattiR"), QStringLiteral("IdSchema"),
                       QStringLiteral("Schema %1 assegnato a delle righe di contratto")}};

    TableDescription& r = d.rows;
    r.table = QStringLiteral("PAST_SchInterventiR");
    r.caption = QStringLiteral("Interventi dello schema");
    // The stored values are the choice keys 0 to 2. A new row starts at 0, "Inizio riga".
    FieldDef dataIniziale = choiceField("FlTipoDataIniziale", "Data iniziale",
                                        {{0, QStringLiteral("Inizio riga")},
                                         {1, QStringLiteral("Giorno e mese")},
                                         {2, QStringLiteral("Data del giorno")}});
    dataIniziale.defaultValue = 0;
    FieldDef dataFinale = choiceField("FlTipoDataFinale", "Data finale",
                                      {{0, QStringLiteral("Solo numero")},
                                       {1, QStringLiteral("Giorno e mese")}});
    dataFinale.defaultValue = 0;
    // KSchemaT and NumOrdine are link fields rather than typed values. KSchemaT is tied to the
    // head through linkColumns, and NumOrdine is the order column that appendRow fills.
    r.fields = {counterField("KSchemaR"),
                linkField("KSchemaT"),
                linkField("NumOrdine"),
                numero("Ritardo", "Ritardo/Inizio"),
                unita("FlGi_Me_An", "G/M/A"),
                lookupField("IdTipoIntervento", "Tipo intervento", "PAST_TipIntervT",
                            "IdTipoIntervento", "DsTipoIntervento"),
                lookupField("IdTecnico", "Tecnico", "PAST_Tecnici", "IdTecnico", "DsTecnico"),
                numero("NrInterventi", "Numero"),
                numero("Periodicita", "Periodicità"),
                unita("FlTipoPeriodicita", "G/M/A periodo"),
                numero("GGInizio", "GG inizio"),
                numero("MMInizio", "MM inizio"),
                numero("GGFine", "GG fine"),
                numero("MMFine", "MM fine"),
                dataIniziale,
                dataFinale};
    // Runs on the row values alone, before the database-side write rule below.
    r.validations = {controllaLavoro};
    // A job changed here that another user removed meanwhile is not written back.
    r.writeRules = {[](Db& db, const QVariantMap& row) {
        // A KSchemaR of 0 marks a job that has never been written, so only jobs that already exist
        // are looked up.
        const int k = row.value(QStringLiteral("KSchemaR")).toInt();
        if (k != 0 && !SchemiRepository(db).lavoroEsiste(k))
            throw UserError(QStringLiteral("Errore in lettura rigo"));
    }};
    d.linkColumns = {QStringLiteral("KSchemaT")};
    d.orderColumn = QStringLiteral("NumOrdine");
    return d;
}

TFVeskViewSchemaManutProgrammata::TFVeskViewSchemaManutProgrammata()
    : DocumentController(schemaManutenzioneDescription()) {}

// Scans every current row for the highest NumOrdine before the base call adds the new row. It then
// rounds that value up to a multiple of 1024 and adds 1024. A highest value of 0 gives 1024, 1024
// gives 2048, and 1500 gives (2523/1024 = 2, +1) × 1024 = 3072.
void TFVeskViewSchemaManutProgrammata::appendRow() {
    int massimo = 0;
    for (int i = 0; i < rowCount(); ++i)
        massimo = qMax(massimo, rowValue(i, QStringLiteral("NumOrdine")).toInt());
    DocumentController::appendRow();
    // If the base call left no current row (index -1), no number is written.
    if (currentRow() >= 0)
        putRowValue(currentRow(), QStringLiteral("NumOrdine"), ((massimo + 1023) / 1024 + 1) * 1024);
}

// Only non-empty IdTecnico values are checked, and the field name is matched case-insensitively.
// An unknown code throws before the base setter runs, so the value is never stored. Clearing the
// field goes through unchecked.
void TFVeskViewSchemaManutProgrammata::setRowValue(const QString& field, const QVariant& value) {
    if (field.compare(QLatin1String("IdTecnico"), Qt::CaseInsensitive) == 0 &&
        !value.toString().trimmed().isEmpty()) {
        const FieldDef* f = rowFields()->find(field);
        // If the rows have no definition for the field, no lookup is tried and the value is stored
        // as given.
        if (f && !readLookupText(*f, value))
            throw UserError(QStringLiteral("Codice Tecnino non trovato!"));
    }
    DocumentController::setRowValue(field, value);
}

namespace {

// Filter parameters in Da/A pairs that bound each range, plus the schema number and the flag that
// also plans dates in scheme mode.
FieldSet parametriGeneraSchemi() {
    return {customerRangeField("ClienteDa", "Da cliente"),
            customerRangeField("ClienteA", "A cliente"),
            rangeField("TipoDa", "Da tipo contratto", 3, "PAST_TipiContratto", "IdTipoContratto",
                   "DsTipoContratto"),
            rangeField("TipoA", "A tipo contratto", 3, "PAST_TipiContratto", "IdTipoContratto",
                   "DsTipoContratto"),
            rangeField("CategoriaDa", "Da categoria", 8, "PAST_CatContratti", "IdCatContratto",
                   "DsCatContratto"),
            rangeField("CategoriaA", "A categoria", 8, "PAST_CatContratti", "IdCatContratto",
                   "DsCatContratto"),
            textField("NumeroDa", "Da numero contratto", 15),
            textField("NumeroA", "A numero contratto", 15),
            integerField("Serie", "Serie"),
            integerField("Anno", "Anno"),
            dateField("DataDa", "Da data contratto"),
            dateField("DataA", "A data contratto"),
            rangeField("AgenteDa", "Da agente", 8, "Agenti", "IdAgente", "DsAgente"),
            rangeField("AgenteA", "A agente", 8, "Agenti", "IdAgente", "DsAgente"),
            integerField("IdSchema", "Numero schema"),
            flagField("FlGeneraDettaglio", "Generazione Dettaglio Schema")};
}

// The grid columns of the candidate rows. Every field is turned read-only because this page only
// selects rows and never edits them.
FieldSet colonneGeneraSchemi() {
    FieldSet s{integerField("Anno", "Anno"),
               integerField("Serie", "Serie"),
               textField("IdContratto", "Contratto", 15),
               dateField("Data", "Data"),
               textField("IdConto", "Cliente", 15),
               integerField("NumOrdine", "Riga"),
               textField("Descrizione", "Descrizione riga", 80),
               integerField("IdSchema", "Schema"),
               textField("IdTipoIntervento", "Tipo intervento", 22),
               integerField("NrInterventi", "Interventi"),
               dateField("DataPrimo", "Primo intervento")};
    FieldSet out;
    // Each f is a copy, so s is untouched and out receives the read-only versions.
    for (FieldDef f : s) {
        f.readOnly = true;
        out.append(f);
    }
    return out;
}

QString testo(const TFDBChildPars& w, const char* field) {
    return w.value(QString::fromLatin1(field)).toString().trimmed();
}

} // namespace

TFVeskViewContrattiGeneraSchemi::TFVeskViewContrattiGeneraSchemi()
    : TFDBChildParsPage(parametriGeneraSchemi(), colonneGeneraSchemi()) {}

// Operations other than "EseguiUI" are handled by the base page.
bool TFVeskViewContrattiGeneraSchemi::followUp(const QString& operation,
                                               const QVariantList& arguments) {
    if (operation != QLatin1String("EseguiUI"))
        return TFDBChildParsPage::followUp(operation, arguments);
    // An argument 0 equal to 1 selects detail mode. Any other value, including a missing argument,
    // selects scheme mode.
    m_modo = arguments.value(0).toInt() == 1 ? tnGeneraDettaglio : tnGeneraSchema;
    if (m_modo == tnGeneraDettaglio) {
        setCaption(QStringLiteral("Generazione Dettaglio Schemi mancanti"));
        // Planning the dates is all this mode does.
        setFieldHidden(QStringLiteral("FlGeneraDettaglio"), true);
    }
    return true;
}

// Copies every parameter into the repository filter, with text values trimmed.
QList<QVariantMap> TFVeskViewContrattiGeneraSchemi::loadSelection() {
    FiltriGeneraSchemi f;
    f.clienteDa = testo(*this, "ClienteDa");
    f.clienteA = testo(*this, "ClienteA");
    f.tipoDa = testo(*this, "TipoDa");
    f.tipoA = testo(*this, "TipoA");
    f.categoriaDa = testo(*this, "CategoriaDa");
    f.categoriaA = testo(*this, "CategoriaA");
    f.numeroDa = testo(*this, "NumeroDa");
    f.numeroA = testo(*this, "NumeroA");
    f.serie = value(QStringLiteral("Serie")).toInt();
    f.anno = value(QStringLiteral("Anno")).toInt();
    f.dataDa = value(QStringLiteral("DataDa")).toDate();
    f.dataA = value(QStringLiteral("DataA")).toDate();
    f.agenteDa = testo(*this, "AgenteDa");
    f.agenteA = testo(*this, "AgenteA");
    f.idSchema = value(QStringLiteral("IdSchema")).toInt();
    Host& host = Host::current();
    SchemiRepository repo(host.db());
    // The user's working date is the reference date for both candidate queries and later for
    // generation.
    const QDate oggi = host.user().DataLavoro;
    // Detail mode lists scheme copies that have no dates. Scheme mode lists contract rows that
    // have no scheme.
    QList<QVariantMap> righe = m_modo == tnGeneraDettaglio ? repo.schemiSenzaDate(f, oggi)
                                                           : repo.righeSenzaSchema(f, oggi);
    // The message is informational only, and the empty list is still returned.
    if (righe.isEmpty())
        KMessage(QStringLiteral("Nessun schema da generare"), MsgType::Information);
    return righe;
}

namespace {

/// Whether a row (or, in detail, a job copy) already has what the run would generate.
bool giaGenerato(Db& db, bool dettaglio, int kContrattiR, const QString& guid) {
    // In detail mode the check is a dated row with the copy's GUID in PAST_ContrattiRSchemaD.
    // Otherwise it is any scheme row for the contract row. The result is true when at least one
    // row comes back.
    SqlQuery q(db, dettaglio ? QStringLiteral("SELECT 1 FROM PAST_ContrattiRSchemaD WHERE GUID = :g")
                             : QStringLiteral("SELECT 1 FROM PAST_ContrattiRSchema WHERE KContrattiR = :k"));
    if (dettaglio)
        q.bind(QStringLiteral(":g"), guid);
    else
        q.bind(QStringLiteral(":k"), kContrattiR);
    return q.exec().next();
}

} // namespace

// Each selected row is re-read, checked against concurrent generation, generated in memory and
// saved. Scheme mode saves per row, and detail mode saves all collected dates once after the loop.
// Any UserError or SilentAbort leaves before tx.commit(), so nothing of the run is committed.
void TFVeskViewContrattiGeneraSchemi::esegui(RunLog& log) {
    const QList<QVariantMap> righe = selectedRows();
    if (righe.isEmpty()) {
        log.result(QStringLiteral("Nessun schema da generare"));
        return;
    }
    // Declining aborts before the transaction is opened.
    if (KMessage(QStringLiteral("Confermi generazione schemi selezionati ?"),
                 MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    Host& host = Host::current();
    Db& db = host.db();
    SchemiRepository repo(db);
    ContrattiRepository contratti(db);
    const QDate oggi = host.user().DataLavoro;
    // This flag matters only in scheme mode, and it is hidden in detail mode.
    const bool dettaglio = value(QStringLiteral("FlGeneraDettaglio")).toInt() == 1;
    // A cache of the jobs of each IdSchema, so contract rows that share a scheme read it only
    // once.
    QHash<int, QList<SchInterventiR>> lavori;
    WriteTx tx(db);
    Q_EMIT statusMessage(QStringLiteral("Generazione in corso.."));
    // Detail mode collects the new date rows of every selected copy here, and they are saved
    // together after the loop.
    QList<ContrattiRSchemaD> nuove;
    // What was done is told once it is committed: a line written while the transaction is
    // open (to a pipe nobody reads) would hold it, and a rolled-back run would tell of rows it
    // never wrote.
    QStringList risultati;
    int fatte = 0;
    for (const QVariantMap& v : righe) {
        // Cancellation is checked before each row, and throwing discards all uncommitted work of
        // the run.
        if (log.cancelRequested())
            throw SilentAbort();
        const QString contratto = v.value(QStringLiteral("IdContratto")).toString() + QLatin1Char('/') +
                                 v.value(QStringLiteral("Serie")).toString();
        const std::optional<ContrattiR> riga =
            contratti.riga(v.value(QStringLiteral("KContrattiR")).toInt());
        // A contract row that has disappeared aborts the whole run instead of being skipped.
        if (!riga)
            throw UserError(QStringLiteral("Errore in generazione schema contratto: ") + contratto);
        // Chosen before the run; another user's run may have planned it since.
        if (giaGenerato(db, m_modo == tnGeneraDettaglio, riga->KContrattiR,
                        v.value(QStringLiteral("GUID")).toString())) {
            // A skipped row is reported and still counted in the progress.
            risultati << QStringLiteral("Contratto %1 riga %2: già generato da un'altra elaborazione")
                             .arg(contratto)
                             .arg(riga->NumOrdine);
            log.progress(++fatte, righe.size());
            continue;
        }
        // A fresh in-memory generator for each row, using the working date and the user's id.
        SchemiContratto memoria(oggi, host.user().IdUtente);
        if (m_modo == tnGeneraDettaglio) {
            const QString guid = v.value(QStringLiteral("GUID")).toString();
            // Only the scheme copy whose GUID matches the selected row is planned. Its dates are
            // appended to nuove.
            for (const ContrattiRSchema& s : contratti.schemi(riga->KContrattiR)) {
                if (s.GUID != guid)
                    continue;
                if (!memoria.SMC_GeneraSchemaD(*riga, s, true, true, &nuove))
                    throw UserError(QStringLiteral("Errore in generazione dettaglio schema contratto: ") + contratto);
            }
        } else {
            // Loads the scheme's jobs on first use.
            if (!lavori.contains(riga->IdSchema))
                lavori.insert(riga->IdSchema, repo.lavoriSchema(riga->IdSchema));
            // The technician of the selected row is passed to the generator.
            if (!memoria.SMC_GeneroSchema(*riga, lavori.value(riga->IdSchema),
                                          v.value(QStringLiteral("IdTecnico")).toString()))
                throw UserError(QStringLiteral("Errore in generazione schema contratto: ") + contratto);
            if (dettaglio) {
                // Plans dates for each scheme just generated. No output list is passed here,
                // unlike detail mode.
                for (const ContrattiRSchema& s : QList<ContrattiRSchema>(memoria.schemi()))
                    if (!memoria.SMC_GeneraSchemaD(*riga, s, true, true))
                        throw UserError(QStringLiteral("Errore in generazione dettaglio schema contratto: ") + contratto);
            }
            Q_EMIT statusMessage(QStringLiteral("Salvataggio Dati in corso.."));
            try {
                // Any Error from the save becomes a UserError naming the contract, which aborts
                // the run.
                repo.SMC_PostDati(riga->KContrattiR, memoria);
            } catch (const Error&) {
                throw UserError(QStringLiteral("Errore in salvataggio schema contratto: ") + contratto);
            }
        }
        // For example, "Contratto 123/1 riga 2: 4 interventi, 12 date" in scheme mode, or "… : 12
        // date" in detail mode.
        risultati << QStringLiteral("Contratto %1 riga %2: %3")
                       .arg(contratto)
                       .arg(riga->NumOrdine)
                       .arg(m_modo == tnGeneraDettaglio
                                ? QStringLiteral("%1 date").arg(memoria.date().size())
                                : QStringLiteral("%1 interventi, %2 date")
                                      .arg(memoria.schemi().size())
                                      .arg(memoria.date().size()));
        log.progress(++fatte, righe.size());
    }
    // The detail save happens once for all rows. Its error message names the first selected
    // contract, whichever row actually failed.
    if (m_modo == tnGeneraDettaglio) {
        Q_EMIT statusMessage(QStringLiteral("Salvataggio Dati in corso.."));
        try {
            repo.SMC_PostDatiDettaglio(nuove);
        } catch (const Error&) {
            throw UserError(QStringLiteral("Errore in salvataggio schema contratto: ") +
                            righe.first().value(QStringLiteral("IdContratto")).toString());
        }
    }
    // Results are logged only after the commit succeeds.
    tx.commit();
    for (const QString& r : risultati)
        log.result(r);
}

// Each class name maps to a factory that creates a new controller every time the window is opened.
void registerSchemeWindows() {
    WindowRegistry& r = WindowRegistry::instance();
    r.registerClass({QStringLiteral("TFVeskViewSchemaManutProgrammata"),
                     QStringLiteral("Schema Interventi Manutenzione Programmata"), [] {
                         return std::unique_ptr<WindowController>(
                             std::make_unique<TFVeskViewSchemaManutProgrammata>());
                     }});
    r.registerClass({QStringLiteral("TFVeskViewContrattiGeneraSchemi"),
                     QStringLiteral("Generazione Schemi Manutenzione Mancanti"), [] {
                         return std::unique_ptr<WindowController>(
                             std::make_unique<TFVeskViewContrattiGeneraSchemi>());
                     }});
    // The contract window opens the schedule dialog on its row; scripts open it by the row's key.
    r.add(gestioneSchemaCode(),
          {QStringLiteral("TFVeskViewGestioneSchema"),
           QStringLiteral("Gestione Schema Manutenzione Programmate"),
           [] {
               return std::unique_ptr<WindowController>(
                   std::make_unique<TFVeskViewGestioneSchema>());
           }},
          OpenMode::Document);
}

} // namespace arv
