/*
 * Describes four code-table windows: technicians, plant-status codes, document progressives, and
 * extra data for customers and destinations. Each one is registered under its class name through
 * codeTableClass. Every description sets its fields, NOT NULL defaults, list and search columns,
 * and duplicate and delete checks. Rules come in two kinds. validations see only the row's values,
 * while writeRules also receive the Db and query it. The technician table uses both kinds: it asks
 * for confirmation when no host user is linked, and it checks under a lock that no other active
 * technician already uses that user.
 */
#include "finestretecnici.h"

#include "host/kmessage.h"
#include "host/window/windowregistry.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

// A lookup field with its own not-found message. The integer flag marks numeric codes, which later
// get a default of 0.
FieldDef cerca(const char* name, const char* caption, const char* table, const char* code,
               const char* text, const char* missing, bool integer = false) {
    FieldDef f = lookupField(name, caption, table, code, text, integer);
    f.lookup.missing = QString::fromUtf8(missing);
    return f;
}

// Sets the section the field is shown under.
FieldDef conSezione(FieldDef f, const char* section) {
    f.section = QString::fromUtf8(section);
    return f;
}

FieldDef inLista(FieldDef f) {
    f.inList = true;
    return f;
}

/// Technicians name the host user they log in as: a user is one technician in use at most.
/// The user's row is locked first (PostgreSQL; SQLite writers queue already), so that two
/// clerks linking one user at once cannot both find it free.
void operatoreLibero(Db& db, const QVariantMap& r) {
    // A user of 0 means none is linked. Obsolete technicians (FlUtilizzo non-zero) are not
    // checked, so an obsolete one may share a user with an active one.
    const int operatore = r.value(QStringLiteral("IdOperatore")).toInt();
    if (operatore == 0 || r.value(QStringLiteral("FlUtilizzo")).toInt() != 0)
        return;
    // Holds the user's row until the transaction ends, so a concurrent check for the same user
    // waits here.
    if (db.dialect().isPostgres()) {
        SqlQuery lock(db, QStringLiteral("SELECT IdUtente FROM Utenti WHERE IdUtente = :u FOR UPDATE"));
        lock.bind(QStringLiteral(":u"), operatore).exec();
    }
    // Counts only other active technicians, so re-saving a technician with its own user does not
    // count itself.
    SqlQuery q(db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_Tecnici WHERE IdOperatore = :u "
                                  "AND IdTecnico <> :t AND FlUtilizzo = 0"));
    q.bind(QStringLiteral(":u"), operatore)
        .bind(QStringLiteral(":t"), r.value(QStringLiteral("IdTecnico")).toString())
        .exec();
    if (q.next() && q.integer(QStringLiteral("n")) > 0)
        throw UserError(QString::fromUtf8("Attenzione operatore già collegato ad altri tecnici !! "));
}

/// A technician without host user cannot see his own agenda or calls: the clerk confirms it.
void senzaOperatore(const QVariantMap& r) {
    // Asks for confirmation only when no user is linked. Declining throws SilentAbort, so nothing
    // is saved.
    if (r.value(QStringLiteral("IdOperatore")).toInt() != 0)
        return;
    if (KMessage(QStringLiteral("Attenzione nessun operatore ARV abbinato al tecnico, preseguo ?"),
                 MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
}

} // namespace

TableDescription tecniciDescription() {
    TableDescription d;
    d.table = QStringLiteral("PAST_Tecnici");
    d.caption = QStringLiteral("Anagrafica Operatori / Tecnici");
    FieldDef id = textField("IdTecnico", "Codice", 6, true);
    id.key = true;
    id.inList = true;
    d.fields = {
        conSezione(id, "Tecnico"),
        inLista(textField("DsTecnico", "Nome", 50)),
        cerca("IdOperatore", "Utente ARV", "Utenti", "IdUtente", "DsUtente",
              "Codice Utente ARV non trovato", true),
        cerca("IdGruppo", "Gruppo", "PAST_Gruppi", "IdGruppo", "DsGruppo",
              "Codice Gruppo non trovato !"),
        flagField("FlUtilizzo", "Obsoleto"),
        conSezione(cerca("IdCalendario", "Calendario", "PAST_CalendarioT", "IdCalendario",
                         "DsCalendario", "Codice Calendario non trovato!"),
                   "Lavoro"),
        textField("Turno", "Turno", 1),
        cerca("IdMagazzino", "Magazzino", "Magazzini", "IdMagazzino", "DsMagazzino",
              "Codice Magazzino non valido", true),
        integerField("IdReparto", "Reparto"),
        cerca("IdContoCCR", "Centro di costo", "CentriCR", "IdContoCCR", "DsContoCCR",
              "Codice centro di costo non valido"),
        cerca("IdVoceCR", "Voce di costo", "VociCR", "IdVoceCR", "DsVoceCR",
              "Codice voce di costo non valido"),
        conSezione(textField("EMail", "E-mail", 50), "Recapiti"),
        memoField("EmailAgg", "Altri indirizzi e-mail"),
        textField("Telefono1", "Telefono", 25),
        textField("TelCellulare", "Cellulare", 25),
        textField("SigFiscale", "Sigillo fiscale", 15),
        conSezione(flagField("FlAmministratore", "Utente Amministratore"), "Abilitazioni"),
        flagField("FlCentralino", "Utente Centralino"),
        flagField("FlGruppo", "Ricerca solo x Gruppo"),
        flagField("FlRicEmail", "Riceve le e-mail del gruppo"),
        flagField("FlPopUpScadContr", "Avviso contratti in scadenza"),
        flagField("FlPopUpScadGaranzie", "Avviso garanzie in scadenza"),
        flagField("FlPopUpChiApe", "Avviso chiamate aperte"),
    };
    // Integer, flag and integer-code lookup columns default to 0. Text lookups such as IdGruppo or
    // IdCalendario get no default.
    for (FieldDef& f : d.fields)
        if (f.type == FieldType::Integer || f.type == FieldType::Flag ||
            (f.type == FieldType::Lookup && f.lookup.integerCode))
            f.defaultValue = 0; // the columns are NOT NULL
    d.userCode = QStringLiteral("IdTecnico");
    d.orderBy = QStringLiteral("IdTecnico");
    d.searchColumns = {QStringLiteral("IdTecnico"), QStringLiteral("DsTecnico")};
    d.emptyText = QStringLiteral("Nessun tecnico: premere Nuovo");
    d.duplicateMessage = QString::fromUtf8("Codice già utilizzato!");
    d.lockName = QStringLiteral("Tecnici");
    d.validations = {senzaOperatore};
    d.writeRules = {operatoreLibero};
    // Every column that can hold a technician code. Deletion is refused while any of them still
    // references it, for example "Tecnico %1 usato nelle chiamate" for each of the three call
    // columns.
    const struct {
        const char* table;
        const char* column;
        const char* what;
    } usi[] = {{"PAST_InterventiT", "IdTecnico", "negli interventi"},
               {"PAST_InterventiT", "IdTecnico2", "negli interventi"},
               {"PAST_InterventiR", "IdTecnico", "nelle righe degli interventi"},
               {"PAST_ContrattiT", "IdTecnico", "nei contratti"},
               {"PAST_ContrattiRSchema", "IdTecnico", "negli schemi dei contratti"},
               {"PAST_ContrattiRSchemaD", "IdTecnico", "nelle date pianificate"},
               {"PAST_SchInterventiR", "IdTecnico", "negli schemi di manutenzione"},
               {"PAST_ChiamateT", "IdTecnico", "nelle chiamate"},
               {"PAST_ChiamateT", "IdTecnicoRic", "nelle chiamate"},
               {"PAST_ChiamateT", "IdTecnicoAtt", "nelle chiamate"}};
    for (const auto& u : usi)
        d.deleteChecks.append({QString::fromLatin1(u.table), QString::fromLatin1(u.column),
                               QString::fromUtf8("Tecnico %1 usato ") + QString::fromUtf8(u.what)});
    return d;
}

// A plain code table whose codes cannot be deleted while interventions use them.
TableDescription statoImpiantiDescription() {
    TableDescription d;
    d.table = QStringLiteral("PAST_StatoImpInt");
    d.caption = QStringLiteral("Rilevazione Stato impianti su interventi");
    FieldDef id = textField("IdStatoImpInt", "Codice", 5, true);
    id.key = true;
    FieldDef uso = flagField("FlUtilizzo", "Obsoleto");
    uso.defaultValue = 0;
    d.fields = {id, textField("DsStatoImpInt", "Descrizione", 50), uso};
    d.orderBy = QStringLiteral("IdStatoImpInt");
    d.emptyText = QStringLiteral("Nessuno stato: premere Nuovo");
    d.duplicateMessage = QString::fromUtf8("Codice già utilizzato!");
    d.deleteChecks = {{QStringLiteral("PAST_InterventiT"), QStringLiteral("IdStatoImpInt"),
                       QStringLiteral("Stato %1 usato negli interventi")}};
    return d;
}

TableDescription progressiviDescription() {
    TableDescription d;
    d.table = QStringLiteral("PAST_ProtDoc");
    d.caption = QStringLiteral("Manutenzione Progressivi");
    // The stored values are 100, 200, 300 and 400.
    FieldDef tipo = choiceField("FlTipoDocumento", "Documento",
                                {{100, QStringLiteral("Contratti")},
                                 {200, QStringLiteral("Impianti")},
                                 {300, QStringLiteral("Chiamate")},
                                 {400, QStringLiteral("Interventi")}});
    FieldDef campoAnno = integerField("Anno", "Anno");
    FieldDef serie = integerField("Serie", "Serie");
    // Document type, year and series together form the key and are all required. Only the series
    // then defaults to 0.
    for (FieldDef* f : {&tipo, &campoAnno, &serie}) {
        f->key = true;
        f->required = true;
        f->inList = true;
    }
    serie.defaultValue = 0;
    FieldDef progressivo = inLista(integerField("Progressivo", "Ultimo numero"));
    progressivo.defaultValue = 0;
    d.fields = {tipo, campoAnno, serie, progressivo,
                inLista(dateField("DataUltDocum", "Data ultimo documento"))};
    d.orderBy = QStringLiteral("FlTipoDocumento, Anno, Serie");
    d.emptyText = QStringLiteral("Nessun progressivo: premere Nuovo");
    d.duplicateMessage = QString::fromUtf8("Progressivo già presente");
    d.lockName = QStringLiteral("ProtDoc");
    // A year left at 0 is refused by the range check, since the range is 1900 to 9999. A negative
    // last number is refused as well.
    d.validations = {[](const QVariantMap& r) {
        if (r.value(QStringLiteral("Progressivo")).toInt() < 0)
            throw UserError(QStringLiteral("Il progressivo non può essere negativo"));
        const int anno = r.value(QStringLiteral("Anno")).toInt();
        if (anno < 1900 || anno > 9999)
            throw UserError(QStringLiteral("Anno non valido: %1").arg(anno));
    }};
    return d;
}

TableDescription datiClientiDescription() {
    TableDescription d;
    d.table = QStringLiteral("PAST_DatiCliDes");
    d.caption = QStringLiteral("Dati Aggiuntivi Clienti / Destinazioni");
    // The account type defaults to CL, and the customer lookup only offers CL accounts.
    FieldDef campoTp = textField("IdContoTp", "Tipo conto", 2, true);
    campoTp.defaultValue = QStringLiteral("CL");
    FieldDef campoConto = cerca("IdConto", "Cliente", "Clienti", "IdConto", "RagioneSociale",
                           "Codice cliente non valido");
    campoConto.lookup.where = {{QStringLiteral("IdContoTp"), QStringLiteral("CL")}};
    campoConto.required = true;
    // Destination 0 stands for the customer itself, and negative values are refused by the
    // validation below.
    FieldDef campoDest = integerField("IdDestinazione", "Destinazione (0 = il cliente)");
    campoDest.defaultValue = 0;
    for (FieldDef* f : {&campoTp, &campoConto, &campoDest}) {
        f->key = true;
        f->inList = true;
    }
    FieldDef ore = inLista(decimalField("Trasferta", "Ore di trasferta", 2));
    FieldDef prezzo = inLista(decimalField("Prezzo", "Importo trasferta", 2));
    FieldDef daCap = flagField("FlDaCap", "Trasferta dal CAP");
    FieldDef zona = flagField("FlZonaTraffico", "Zona a traffico limitato");
    for (FieldDef* f : {&ore, &prezzo, &daCap, &zona})
        f->defaultValue = 0;
    d.fields = {campoTp, campoConto, campoDest, conSezione(ore, "Trasferta"), prezzo, daCap, zona,
                conSezione(memoField("EmailCC", "Indirizzi e-mail in copia"), "E-mail")};
    d.orderBy = QStringLiteral("IdContoTp, IdConto, IdDestinazione");
    d.searchColumns = {QStringLiteral("IdConto")};
    d.emptyText = QStringLiteral("Nessun dato aggiuntivo: premere Nuovo");
    d.duplicateMessage = QString::fromUtf8("Dati già presenti per il cliente e la destinazione");
    d.validations = {[](const QVariantMap& r) {
        if (r.value(QStringLiteral("IdDestinazione")).toInt() < 0)
            throw UserError(QStringLiteral("Destinazione non valida"));
    }};
    // The account must exist and the destination be one of its own.
    d.writeRules = {[](Db& db, const QVariantMap& r) {
        // The existence check uses the type stored in the row, not the CL used by the lookup.
        const QString tp = r.value(QStringLiteral("IdContoTp")).toString();
        const QString conto = r.value(QStringLiteral("IdConto")).toString();
        SqlQuery c(db, QStringLiteral("SELECT COUNT(*) AS n FROM Clienti WHERE IdContoTp = :tp "
                                      "AND IdConto = :c"));
        c.bind(QStringLiteral(":tp"), tp).bind(QStringLiteral(":c"), conto).exec();
        if (!c.next() || c.integer(QStringLiteral("n")) == 0)
            throw UserError(QStringLiteral("Codice cliente non valido"));
        const int dest = r.value(QStringLiteral("IdDestinazione")).toInt();
        // Destination 0 needs only the customer check above.
        if (dest == 0)
            return;
        SqlQuery q(db, QStringLiteral("SELECT COUNT(*) AS n FROM Destinazioni WHERE IdContoTp = :tp "
                                      "AND IdConto = :c AND IdDestinazione = :d"));
        q.bind(QStringLiteral(":tp"), tp).bind(QStringLiteral(":c"), conto)
            .bind(QStringLiteral(":d"), dest).exec();
        if (!q.next() || q.integer(QStringLiteral("n")) == 0)
            throw UserError(QStringLiteral("Destinazione %1 non valida per il cliente %2")
                                .arg(dest).arg(conto));
    }};
    return d;
}

// Each class name gets a generic code-table window built from its description.
void registerTechnicianWindows() {
    WindowRegistry& r = WindowRegistry::instance();
    r.registerClass(codeTableClass(QStringLiteral("TFVeskViewGestioneTecnici"), tecniciDescription()));
    r.registerClass(codeTableClass(QStringLiteral("Tfvesk0042f"), statoImpiantiDescription()));
    r.registerClass(codeTableClass(QStringLiteral("TFvesk0025f"), progressiviDescription()));
    r.registerClass(codeTableClass(QStringLiteral("TFvesk0052f"), datiClientiDescription()));
}

} // namespace arv
