/*
 * Builds the descriptions of four code tables of the installation module and registers a window
 * class for each of them. The helpers in the anonymous namespace make key, description, number and
 * flag fields, and codici puts them into a TableDescription. In that description the first field
 * is the user code, the sort order and a search column, and the second field is the other search
 * column. tipiImpiantoDescription also adds delete checks against installations and category
 * pairings. registerInstallationTableWindows maps each class name to a factory that builds a
 * CodeTableController from a fresh description when the window opens.
 */
#include "finestraimpianti.h"

#include "host/window/codetablecontroller.h"
#include "host/window/windowregistry.h"
#include "platform/error.h"

namespace arv {

namespace {

// Key fields are required text and appear in the list, so each code table shows its code column.
FieldDef chiave(const char* name, const char* caption, int length) {
    FieldDef f = textField(name, caption, length, true);
    f.key = true;
    f.inList = true;
    return f;
}

FieldDef descrizione(const char* name, int length) {
    FieldDef f = textField(name, "Descrizione", length, true);
    f.inList = true;
    return f;
}

// A default of 0 means a new record starts with the number set to zero rather than empty.
FieldDef numero(const char* name, const char* caption) {
    FieldDef f = integerField(name, caption);
    f.defaultValue = 0;
    return f;
}

// Flags also start at 0, so a new code starts with "Gestione contratti" and "Non più in uso" both
// unset.
FieldDef flag(const char* name, const char* caption) {
    FieldDef f = flagField(name, caption);
    f.defaultValue = 0;
    return f;
}

// Needs at least two fields, because fields[0] and fields[1] are read without a check. The first
// becomes user code, order and search column, and the second becomes the other search column.
TableDescription codici(const char* table, const char* caption, QList<FieldDef> fields,
                        const char* vuoto) {
    TableDescription d;
    d.table = QString::fromLatin1(table);
    d.caption = QString::fromUtf8(caption);
    d.fields = fields;
    d.userCode = fields[0].name;
    d.searchColumns = {fields[0].name, fields[1].name};
    d.orderBy = fields[0].name;
    d.emptyText = QString::fromUtf8(vuoto);
    d.duplicateMessage = QStringLiteral("Codice %1 già presente");
    return d;
}

} // namespace

TableDescription tipiImpiantoDescription() {
    TableDescription d = codici(
        "PAST_TipiImpianto", "Tipi di Impianto",
        {chiave("IdTipoImpianto", "Codice", 3), descrizione("DsTipoImpianto", 50),
         numero("SerieImpianto", "Serie numerazione"),
         numero("GiorniAvviso", "Giorni di avviso scadenza garanzia"),
         flag("FlGestContratti", "Gestione contratti"), flag("FlUtilizzo", "Non più in uso")},
        "Nessun tipo di impianto: premere Nuovo");
    // Each entry pairs a table and column that hold the type's code with the message shown when a
    // delete is refused. A type is checked against both installations and category pairings.
    d.deleteChecks = {{QStringLiteral("PAST_ImpiantiT"), QStringLiteral("IdTipoImpianto"),
                       QStringLiteral("Tipo impianto %1 utilizzato negli impianti")},
                      {QStringLiteral("PAST_CategTipiImp"), QStringLiteral("IdTipoImpianto"),
                       QStringLiteral("Tipo impianto %1 abbinato a una categoria merceologica")}};
    return d;
}

TableDescription categorieTipiImpiantoDescription() {
    FieldDef categoria = lookupField("IdCategoria", "Categoria merceologica", "CategorieMerc",
                                     "IdCategoria", "DsCategoria");
    // Only the category is marked as key; the type is required but is not a key. Each pairing row
    // is therefore identified by its category alone.
    categoria.key = true;
    categoria.inList = true;
    categoria.required = true;
    categoria.length = 8;
    categoria.lookup.missing = QStringLiteral("Codice categoria merceologica non trovata !");
    FieldDef tipo = lookupField("IdTipoImpianto", "Tipo impianto", "PAST_TipiImpianto",
                                "IdTipoImpianto", "DsTipoImpianto");
    tipo.required = true;
    tipo.inList = true;
    tipo.length = 3;
    tipo.lookup.missing = QStringLiteral("Codice tipo impianto non trovato !");
    FieldDef ds = textField("Descrizione", "Descrizione", 50);
    ds.inList = true;
    return codici("PAST_CategTipiImp", "Abbinamento Categorie Merc./Tipi Impianto",
                  {categoria, tipo, ds, flag("FlUtilizzo", "Non più in uso")},
                  "Nessun abbinamento: premere Nuovo");
}

TableDescription apparatiDescription() {
    return codici("PAST_Apparati", "Gestione Apparati",
                  {chiave("IdApparato", "Codice", 22), descrizione("DsApparato", 60),
                   flag("FlUtilizzo", "Non più in uso")},
                  "Nessun apparato: premere Nuovo");
}

TableDescription modelliDescription() {
    return codici("PAST_Modelli", "Gestione Modelli",
                  {chiave("IdModello", "Codice", 22), descrizione("DsModello", 60),
                   flag("FlUtilizzo", "Non più in uso")},
                  "Nessun modello: premere Nuovo");
}

void registerInstallationTableWindows() {
    WindowRegistry& r = WindowRegistry::instance();
    // One entry per window: its class name, its caption and the function that builds its
    // description.
    const struct {
        const char* classe;
        const char* caption;
        TableDescription (*descrizione)();
    } finestre[] = {
        {"TFVesk0010F", "Tipi di Impianto", tipiImpiantoDescription},
        {"TFvesk0055f", "Abbinamento Categorie Merc./Tipi Impianto",
         categorieTipiImpiantoDescription},
        {"TFvesk0031f", "Gestione Apparati", apparatiDescription},
        {"TFvesk0041f", "Gestione Modelli", modelliDescription},
    };
    for (const auto& f : finestre) {
        // The function pointer is copied into the lambda instead of capturing f. The array is
        // local, so a reference to its element would dangle once this function returns.
        const auto descrizione = f.descrizione;
        r.registerClass({QString::fromLatin1(f.classe), QString::fromUtf8(f.caption),
                         [descrizione] {
                             // The description is built again each time a window of this class is
                             // created.
                             return std::unique_ptr<WindowController>(
                                 std::make_unique<CodeTableController>(descrizione()));
                         }});
    }
}

} // namespace arv
