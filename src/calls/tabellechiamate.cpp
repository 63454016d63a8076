/*
 * Describes the call module's code tables for the generic table window. Each TableDescription
 * comes from tabella, which sets a key code, a description, optional extra fields, the "Obsoleto"
 * flag and a check that the code is not empty. Each table then lists where its codes are used,
 * which refuses their deletion, and some add codes of other tables that must exist on write.
 * tabelleChiamate pairs each description with a window name, and inserisciCodice stores a record
 * through a TableRepository built on a description.
 */
#include "tabellechiamate.h"

#include "host/window/tablerepository.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

namespace arv {

namespace {

const QString kObbligatorio = QStringLiteral("Campo obbligatorio, inserire un valore!");

QString testo(const QVariantMap& r, const QString& campo) {
    return r.value(campo).toString().trimmed();
}

/// Where a code of these tables is used: the calls, their movements, the technicians...
ReferenceCheck usatoIn(const char* tabella, const char* colonna, const char* dove) {
    return {QString::fromLatin1(tabella), QString::fromLatin1(colonna),
            QStringLiteral("Codice %1 utilizzato ") + QString::fromUtf8(dove)};
}

/// A table with a text code, a description and the "Obsoleto" flag; `extra` come between the
/// description and the flag.
TableDescription tabella(const char* table, const char* caption, const char* codice, int lunghezza,
                         const char* descrizione, int lunghezzaDs, const char* vuota,
                         QList<FieldDef> extra = {}) {
    TableDescription d;
    d.table = QString::fromLatin1(table);
    d.caption = QString::fromUtf8(caption);
    // The code is the key, shown in the list, and also serves as user code and sort order; code
    // and description are both searchable.
    FieldDef id = textField(codice, "Codice", lunghezza);
    id.key = true;
    id.inList = true;
    FieldDef ds = textField(descrizione, "Descrizione", lunghezzaDs);
    ds.inList = true;
    FieldDef obsoleto = flagField("FlUtilizzo", "Obsoleto");
    obsoleto.defaultValue = 0;
    obsoleto.inList = true;
    // Field order: code, description, the extras in the order given, then the flag, so fields[0]
    // is always the code.
    d.fields = {id, ds};
    d.fields.append(extra);
    d.fields.append(obsoleto);
    d.userCode = id.name;
    d.orderBy = id.name;
    d.searchColumns = {id.name, ds.name};
    d.emptyText = QString::fromUtf8(vuota);
    d.duplicateMessage = QStringLiteral("Codice già utilizzato!");
    const QString codiceCampo = id.name;
    // A code that is empty or only blanks is refused; the lambda captures the column name by
    // value, so it outlives this function.
    d.validations = {[codiceCampo](const QVariantMap& r) {
        if (testo(r, codiceCampo).isEmpty())
            throw UserError(kObbligatorio);
    }};
    return d;
}

/// A code of another table that must exist when given: refused as typed and again at save
/// (scripts and the demo write through the same description) with the table's own message.
FieldDef codiceDi(const char* name, const char* caption, const char* table, const char* code,
                  const char* text, const char* messaggio, bool intero = false) {
    // `intero` makes the lookup code numeric, which changes how esiste treats an empty value.
    FieldDef f = lookupField(name, caption, table, code, text, intero);
    f.lookup.missing = QString::fromUtf8(messaggio);
    return f;
}

DbRecordRule esiste(const FieldDef& f) {
    return [f](Db& db, const QVariantMap& r) {
        const QVariant v = r.value(f.name);
        // An empty text code is no condition and passes; a numeric code never counts as empty, so
        // a missing one is refused with the lookup's message.
        const bool vuoto = f.lookup.integerCode ? false : v.toString().trimmed().isEmpty();
        if (vuoto)
            return;
        // A given code must be found in its table; a null value is refused too.
        if (!v.isValid() || v.isNull() || !TableRepository::lookupText(db, f.lookup, v))
            throw UserError(f.lookup.missing);
    };
}

} // namespace

TableDescription tipiChiamataDescription() {
    TableDescription d = tabella("PAST_TipiChiamata", "Tipi di Chiamata", "IdTipoChiamata", 3,
                                 "DsTipoChiamata", 50, "Nessun tipo di chiamata: premere Nuovo");
    d.deleteChecks = {usatoIn("PAST_ChiamateT", "IdTipoChiamata", "nelle chiamate"),
                      usatoIn("PAST_DitteCentr", "IdTipoChiamata", "nelle ditte del centralino")};
    return d;
}

TableDescription tipiGuastoDescription() {
    TableDescription d = tabella("PAST_TipiGuasto", "Tipi di Guasto", "IdTipoGuasto", 3,
                                 "DsTipoGuasto", 50, "Nessun tipo di guasto: premere Nuovo");
    d.deleteChecks = {usatoIn("PAST_ChiamateT", "IdTipoGuasto", "nelle chiamate"),
                      usatoIn("PAST_InterventiT", "IdTipoGuasto", "negli interventi"),
                      usatoIn("PAST_DitteCentr", "IdTipoGuasto", "nelle ditte del centralino")};
    return d;
}

TableDescription gruppiDescription() {
    TableDescription d = tabella("PAST_Gruppi", "Gestione Gruppi Operatori", "IdGruppo", 8,
                                 "DsGruppo", 40, "Nessun gruppo di operatori: premere Nuovo");
    d.deleteChecks = {usatoIn("PAST_Tecnici", "IdGruppo", "dai tecnici"),
                      usatoIn("PAST_ChiamateT", "IdGruppo", "nelle chiamate")};
    return d;
}

TableDescription statiChiamataDescription() {
    FieldDef chiusa = choiceField("FlChiusa", "La chiamata diventa",
                                  {{0, QStringLiteral("Aperta")}, {1, QStringLiteral("Chiusa")}});
    chiusa.inList = true;
    TableDescription d =
        tabella("PAST_StatoChi", "Gestione stati chiamata", "IdStatoChi", 0, "DsStatoChi", 50,
                "Nessuno stato di chiamata: premere Nuovo", {chiusa});
    // The state is a small whole number the user chooses.
    FieldDef& id = d.fields[0];
    id.type = FieldType::Integer;
    id.length = 0;
    id.width = 6;
    // Assigned, not appended: this replaces the blank-text check with a presence and range check.
    // Example: 40000 or -1 is refused, 0 passes.
    d.validations = {[](const QVariantMap& r) {
        const QVariant v = r.value(QStringLiteral("IdStatoChi"));
        if (!v.isValid() || v.isNull())
            throw UserError(kObbligatorio);
        if (v.toInt() < 0 || v.toInt() > 32767)
            throw UserError(
                QStringLiteral("Codice stato non valido: indicare un numero da 0 a 32767"));
    }};
    // A state used by calls, their movements or outcomes cannot be deleted.
    d.deleteChecks = {usatoIn("PAST_ChiamateT", "IdStatoChi", "nelle chiamate"),
                      usatoIn("PAST_ChiamateD", "IdStatoChi", "nei movimenti delle chiamate"),
                      usatoIn("PAST_EsitoChi", "IdStatoChi", "negli esiti")};
    return d;
}

TableDescription mezziComunicazioneDescription() {
    // 2 books an intervention on a new call; 1 and 2 send no automatic mails after it.
    FieldDef tipo = choiceField("FlTipoChiamata", "Nuova chiamata",
                                {{0, QStringLiteral("Invia le e-mail automatiche")},
                                 {1, QStringLiteral("Nessuna e-mail automatica")},
                                 {2, QStringLiteral("Prenota un intervento, nessuna e-mail")}});
    tipo.inList = true;
    TableDescription d =
        tabella("PAST_TipoMez", "Mezzi di comunicazione chiamate", "IdTipoMez", 5, "DsTipoMez", 40,
                "Nessun mezzo di comunicazione: premere Nuovo", {tipo});
    d.deleteChecks = {usatoIn("PAST_ChiamateT", "IdTipoMez", "nelle chiamate"),
                      usatoIn("PAST_ChiamateD", "IdTipoMez", "nei movimenti delle chiamate"),
                      usatoIn("PAST_DitteCentr", "IdTipoMez", "nelle ditte del centralino")};
    return d;
}

TableDescription oggettiChiamataDescription() {
    FieldDef ubic = codiceDi("IdUbicazione", "Ubicazione", "PAST_Ubicazioni", "IdUbicazione",
                             "DsUbicazione", "Ubicazione non trovata");
    ubic.length = 5;
    FieldDef tipo = codiceDi("IdTipoIntervento", "Tipo intervento", "PAST_TipIntervT",
                             "IdTipoIntervento", "DsTipoIntervento", "Tipo Intervento non trovato");
    tipo.length = 22;
    FieldDef tempistica = integerField("Tempistica", "Tempistica (ore)");
    tempistica.defaultValue = 0;
    FieldDef email = flagField("FlEmail", "Invia email al cliente");
    email.defaultValue = 0;
    TableDescription d = tabella(
        "PAST_Oggetti", "Oggetti Chiamata", "IdOggetto", 5, "DsOggetto", 50,
        "Nessun oggetto di chiamata: premere Nuovo",
        {textField("DsAggiuntiva", "Descrizione aggiuntiva", 50), ubic, tipo, tempistica, email});
    // Appended, so the code check from tabella stays; Tempistica outside 0..32767 hours is
    // refused.
    d.validations.append([](const QVariantMap& r) {
        const int ore = r.value(QStringLiteral("Tempistica")).toInt();
        if (ore < 0 || ore > 32767)
            throw UserError(QStringLiteral("Tempistica non valida: indicare le ore da 0 a 32767"));
    });
    // Either code may be left empty; a given one must exist in its table.
    d.writeRules = {esiste(ubic), esiste(tipo)};
    d.deleteChecks = {usatoIn("PAST_ChiamateT", "IdOggetto", "nelle chiamate"),
                      usatoIn("PAST_ChiamateD", "IdOggetto", "nei movimenti delle chiamate"),
                      usatoIn("PAST_DitteCentr", "IdOggetto", "nelle ditte del centralino")};
    return d;
}

TableDescription esitiDescription() {
    // The last argument makes the state a numeric lookup, so esiste also refuses one that is
    // missing.
    FieldDef stato = codiceDi("IdStatoChi", "Stato della chiamata", "PAST_StatoChi", "IdStatoChi",
                              "DsStatoChi", "Codice stato chiamata non trovato !", true);
    stato.inList = true;
    TableDescription d = tabella("PAST_EsitoChi", "Gestione Esito", "IdEsito", 5, "DsEsisto", 50,
                                 "Nessun esito: premere Nuovo",
                                 {textField("DsAggiuntiva", "Descrizione aggiuntiva", 50), stato});
    // Every movement takes its state from its outcome: an outcome without a state is refused.
    d.writeRules = {esiste(stato)};
    d.deleteChecks = {usatoIn("PAST_ChiamateD", "IdEsito", "nei movimenti delle chiamate")};
    return d;
}

TableDescription ubicazioniDescription() {
    TableDescription d =
        tabella("PAST_Ubicazioni", "Gestione Ubicazioni Interventi", "IdUbicazione", 5,
                "DsUbicazione", 50, "Nessuna ubicazione: premere Nuovo");
    d.deleteChecks = {usatoIn("PAST_ChiamateT", "IdUbicazione", "nelle chiamate"),
                      usatoIn("PAST_Oggetti", "IdUbicazione", "negli oggetti chiamata")};
    return d;
}

TableDescription argomentiDescription() {
    TableDescription d = tabella("PAST_ArgomeK", "Gestione Argomenti Knowledge Base", "IdArgome",
                                 10, "DsArgome", 50, "Nessun argomento: premere Nuovo");
    d.deleteChecks = {usatoIn("PAST_ChiamateT", "IdArgome", "nelle chiamate"),
                      usatoIn("PAST_ChiamateD", "IdArgome", "nei movimenti delle chiamate")};
    return d;
}

TableDescription sottoargomentiDescription() {
    TableDescription d =
        tabella("PAST_SottoArgK", "Gestione Sottoargomenti Knowledge Base", "IdSottoArg", 10,
                "DsSottoK", 50, "Nessun sottoargomento: premere Nuovo");
    d.deleteChecks = {usatoIn("PAST_ChiamateT", "IdSottoArg", "nelle chiamate"),
                      usatoIn("PAST_ChiamateD", "IdSottoArg", "nei movimenti delle chiamate")};
    return d;
}

QList<TabellaChiamate> tabelleChiamate() {
    return {{QStringLiteral("Tfvesk0007f"), tipiChiamataDescription()},
            {QStringLiteral("Tfvesk0009f"), tipiGuastoDescription()},
            {QStringLiteral("Tfvesk0061F"), gruppiDescription()},
            {QStringLiteral("Tfvesk0062F"), statiChiamataDescription()},
            {QStringLiteral("TFvesk0063f"), mezziComunicazioneDescription()},
            {QStringLiteral("Tfvesk0064F"), oggettiChiamataDescription()},
            {QStringLiteral("Tfvesk0065F"), esitiDescription()},
            {QStringLiteral("Tfvesk0040f"), ubicazioniDescription()},
            {QStringLiteral("Tfvesk0047f"), argomentiDescription()},
            {QStringLiteral("Tfvesk0048f"), sottoargomentiDescription()}};
}

// A repository is built on this description for each call; the result is what its insert returns.
QVariantMap inserisciCodice(Db& db, const TableDescription& description,
                            const QVariantMap& record) {
    TableRepository repo(db, description);
    return repo.insert(record);
}

} // namespace arv
