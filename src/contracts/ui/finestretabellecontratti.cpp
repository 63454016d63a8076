/*
 * Builds the table descriptions for contract types and contract categories, and a parameter page
 * that makes a contract's invoiced rows invoiceable again. The descriptions are plain data: the
 * field lists, validations run on the row's values, write rules run against the open database, and
 * delete checks naming the table and column whose rows block a deletion. In the maintenance
 * window, validateParameters runs first, then loadSelection turns year, series and number into a
 * contract key and lists its invoiced rows, and esegui passes the keys of the selected rows to the
 * repository. registerContractTableWindows adds the three windows to the registry under their
 * class names.
 */
#include "finestretabellecontratti.h"

#include "contracts/contrattirepository.h"
#include "contracts/tabellecontrattirepository.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/window/windowregistry.h"
#include "platform/error.h"

namespace arv {

namespace {

// Reads a field as trimmed text, so a missing key or a value of only spaces comes back empty and
// fails the required-field checks.
QString testo(const QVariantMap& r, const char* campo) {
    return r.value(QString::fromLatin1(campo)).toString().trimmed();
}

// Integer field whose default is set to 0, so a new row starts at zero.
FieldDef numero(const char* name, const char* caption) {
    FieldDef f = integerField(name, caption);
    f.defaultValue = 0;
    return f;
}

// Flag field whose default is set to 0, so a new row starts with the flag off.
FieldDef flag(const char* name, const char* caption) {
    FieldDef f = flagField(name, caption);
    f.defaultValue = 0;
    return f;
}

/// The intervention type a contract type proposes, searched among the types.
FieldDef tipoIntervento() {
    // Looks up PAST_TipIntervT, storing IdTipoIntervento and showing DsTipoIntervento.
    FieldDef f = lookupField("IdTipoIntervento", "Tipo intervento", "PAST_TipIntervT",
                             "IdTipoIntervento", "DsTipoIntervento");
    f.length = 22;
    f.lookup.anyCode = true; // checked at save, with its own message
    return f;
}

/// The revenue account, searched among the ledger's accounts ("SC").
FieldDef contoRicavi() {
    FieldDef f = lookupField("IdContoRicavo", "Conto ricavi", "PianoConti", "IdConto", "DsConto");
    f.length = 8;
    // Only accounts whose IdContoTp is "SC" are offered, the same "SC" that leads the key checked
    // in the validation below.
    f.lookup.where.insert(QStringLiteral("IdContoTp"), QStringLiteral("SC"));
    f.lookup.anyCode = true; // checked at save, with its own message
    return f;
}

} // namespace

TableDescription tipiContrattoDescription() {
    TableDescription d;
    d.table = QStringLiteral("PAST_TipiContratto");
    d.caption = QStringLiteral("Tipi di Contratto");
    FieldDef id = textField("IdTipoContratto", "Codice", 3);
    id.key = true;
    id.inList = true;
    FieldDef ds = textField("DsTipoContratto", "Descrizione", 50);
    ds.inList = true;
    FieldDef unita = choiceField("FlGi_Me_An", "Unità durata",
                                 {{0, QStringLiteral("Giorni")},
                                  {1, QStringLiteral("Mesi")},
                                  {2, QStringLiteral("Anni")}});
    // 1 is "Mesi" in the choice list above, so a new type counts its duration in months.
    unita.defaultValue = 1;
    FieldDef noleggio = choiceField("FlNoleggio", "Noleggio proposto",
                                    {{0, QStringLiteral("Nessuno")},
                                     {1, QStringLiteral("Giorni solari")},
                                     {2, QStringLiteral("Giorni lavorativi")},
                                     {3, QStringLiteral("Prezzo giornaliero")}});
    noleggio.defaultValue = 0;
    FieldDef stampa = memoField("StampaContratto", "Testo per stampa del Contratto");
    stampa.section = QStringLiteral("Testo per stampa del Contratto");
    FieldDef note = memoField("NoteFattura", "Note Per fattura");
    note.section = QStringLiteral("Note Per fattura");
    d.fields = {id,
                ds,
                numero("SerieContratti", "Serie numerazione"),
                numero("Durata", "Durata"),
                unita,
                flag("FlDisdire", "Da disdire"),
                numero("NumGiorniAntiDisdire", "Giorni di preavviso"),
                flag("FlRinnovoAutomatico", "Rinnovo automatico"),
                flag("FlAdeguamento", "Adeguamento prezzi"),
                tipoIntervento(),
                textField("IdModello", "Modello contratto", 3),
                textField("IdModelloDis", "Modello disdetta", 3),
                noleggio,
                contoRicavi(),
                flag("FlRiportaNoteFT", "Riporta note in fattura"),
                flag("FlUtilizzo", "Non più in uso"),
                stampa,
                note};
    d.userCode = QStringLiteral("IdTipoContratto");
    d.searchColumns = {QStringLiteral("IdTipoContratto"), QStringLiteral("DsTipoContratto")};
    d.orderBy = QStringLiteral("IdTipoContratto");
    d.emptyText = QStringLiteral("Nessun tipo di contratto: premere Nuovo");
    d.duplicateMessage = QStringLiteral("Tipo contratto %1 già presente");
    // Code and description are both required; a revenue account is checked only when filled, and
    // must exist in PianoConti under the key ("SC", account).
    d.validations = {[](const QVariantMap& r) {
        if (testo(r, "IdTipoContratto").isEmpty() || testo(r, "DsTipoContratto").isEmpty())
            throw UserError(QStringLiteral("Campo obbligatorio, inserire un valore!"));
        if (const QString conto = testo(r, "IdContoRicavo"); !conto.isEmpty()) {
            Masters masters(Host::current());
            if (!masters.store().exists(QStringLiteral("PianoConti"), {QStringLiteral("SC"), conto}))
                throw UserError(QStringLiteral("Codice Conto Ricavi non valido"));
        }
    }};
    // The intervention type is checked through the repository on the database the write uses; an
    // empty type passes.
    d.writeRules = {[](Db& db, const QVariantMap& r) {
        const QString tipo = testo(r, "IdTipoIntervento");
        if (!tipo.isEmpty() && !TabelleContrattiRepository(db).tipoInterventoEsiste(tipo))
            throw UserError(QStringLiteral("Tipo intervento non valido"));
    }};
    // Deletion is refused while any PAST_ContrattiT row has this IdTipoContratto.
    d.deleteChecks = {{QStringLiteral("PAST_ContrattiT"), QStringLiteral("IdTipoContratto"),
                       QStringLiteral("Tipo contratto %1 utilizzato nei contratti")}};
    return d;
}

TableDescription categorieContrattiDescription() {
    TableDescription d;
    d.table = QStringLiteral("PAST_CatContratti");
    d.caption = QStringLiteral("Categorie Contratti");
    FieldDef id = textField("IdCatContratto", "Codice", 5);
    id.key = true;
    d.fields = {id, textField("DsCatContratto", "Descrizione", 50),
                flag("FlUtilizzo", "Non più in uso")};
    d.userCode = QStringLiteral("IdCatContratto");
    d.orderBy = QStringLiteral("IdCatContratto");
    d.emptyText = QStringLiteral("Nessuna categoria: premere Nuovo");
    d.duplicateMessage = QStringLiteral("Categoria %1 già presente");
    d.validations = {[](const QVariantMap& r) {
        if (testo(r, "IdCatContratto").isEmpty() || testo(r, "DsCatContratto").isEmpty())
            throw UserError(QStringLiteral("Campo obbligatorio, inserire un valore!"));
    }};
    // Same rule as for types: a category used by any PAST_ContrattiT row cannot be deleted.
    d.deleteChecks = {{QStringLiteral("PAST_ContrattiT"), QStringLiteral("IdCatContratto"),
                       QStringLiteral("Categoria %1 utilizzata nei contratti")}};
    return d;
}

namespace {

FieldSet parametriManutenzione() {
    return {integerField("Anno", "Anno"), integerField("Serie", "Serie"),
            textField("IdContratto", "Numero contratto", 8)};
}

// Every column is read-only: each FieldDef is copied by value, marked readOnly, then appended, so
// the page only shows the rows and the selection is the only thing the user changes.
FieldSet colonneManutenzione() {
    FieldSet s{integerField("NumOrdine", "Riga"),
               textField("IdProdotto", "Prodotto", 22),
               textField("Descrizione", "Descrizione", 60),
               dateField("DaData", "Da data"),
               dateField("AData", "A data"),
               textField("Riferimento", "Documento", 40)};
    FieldSet out;
    for (FieldDef f : s) {
        f.readOnly = true;
        out.append(f);
    }
    return out;
}

} // namespace

TFVeskViewContrattiManutenzione::TFVeskViewContrattiManutenzione()
    : TFDBChildParsPage(parametriManutenzione(), colonneManutenzione()) {
    setCaption(QStringLiteral("Manutenzione Contratto"));
}

// A row with no stored document head (kTestaDoc 0 or less) is "DOC." whatever its type; otherwise
// type 0 is "DDT." and any other type "FT.". For example (1, 57, 12, date) gives "FT.12 DEL " and
// the date as dd/MM/yyyy, and (1, 0, 7, date) gives "DOC.7 DEL " and the date.
QString TFVeskViewContrattiManutenzione::riferimentoDocumento(int flTipoDoc, int kTestaDoc,
                                                              int numero, const QDate& data) {
    const QString quando = QStringLiteral(" DEL ") + data.toString(QStringLiteral("dd/MM/yyyy"));
    if (kTestaDoc <= 0)
        return QStringLiteral("DOC.") + QString::number(numero) + quando;
    return (flTipoDoc == 0 ? QStringLiteral("DDT.") : QStringLiteral("FT.")) +
           QString::number(numero) + quando;
}

void TFVeskViewContrattiManutenzione::validateParameters() {
    // Only the number is checked here; a wrong year or series shows up as a zero key in
    // loadSelection, with the same message.
    if (value(QStringLiteral("IdContratto")).toString().trimmed().isEmpty())
        throw UserError(QStringLiteral("Nessun contratto trovato !"));
}

QList<QVariantMap> TFVeskViewContrattiManutenzione::loadSelection() {
    ContrattiRepository repo(Host::current().db());
    const int k = repo.chiaveContratto(value(QStringLiteral("Anno")).toInt(),
                                       value(QStringLiteral("Serie")).toInt(),
                                       value(QStringLiteral("IdContratto")).toString().trimmed());
    // A key of 0 means no contract matches the year, series and number.
    if (k == 0)
        throw UserError(QStringLiteral("Nessun contratto trovato !"));
    QList<QVariantMap> out;
    // Each row starts unselected and carries KContrattiR, which is not among the page's columns
    // but is what esegui reads back from the selected rows.
    for (const ContrattiR& r : repo.righeFatturate(k))
        out.append({{QStringLiteral("FlSeleziona"), 0},
                    {QStringLiteral("KContrattiR"), r.KContrattiR},
                    {QStringLiteral("NumOrdine"), r.NumOrdine},
                    {QStringLiteral("IdProdotto"), r.IdProdotto},
                    {QStringLiteral("Descrizione"), r.Descrizione},
                    {QStringLiteral("DaData"), r.DaData},
                    {QStringLiteral("AData"), r.AData},
                    {QStringLiteral("Riferimento"),
                     riferimentoDocumento(r.FlTipoDoc, r.KTestaDoc, r.Numero, r.DataDocumento)}});
    // A contract without invoiced rows is refused rather than shown as an empty page.
    if (out.isEmpty())
        throw UserError(QStringLiteral("Nessun riga contratto fatturato...!"));
    return out;
}

void TFVeskViewContrattiManutenzione::esegui(RunLog& log) {
    QList<int> righe;
    for (const QVariantMap& r : selectedRows())
        righe << r.value(QStringLiteral("KContrattiR")).toInt();
    // With nothing selected the run only logs a result, without asking for confirmation or
    // touching the database.
    if (righe.isEmpty()) {
        log.result(QStringLiteral("Nessuna riga selezionata"));
        return;
    }
    // Answering No aborts silently, so nothing is written and no error is shown.
    if (KMessage(QStringLiteral("Confermi aggiornamento righe contratti ?"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    // The count reported is the one the repository returns, not the number of selected rows.
    const int fatte = ContrattiRepository(Host::current().db()).azzeraFatturazione(righe);
    log.result(QStringLiteral("Righe rese nuovamente fatturabili: %1").arg(fatte));
}

void registerContractTableWindows() {
    // Each factory makes a new controller and returns it as a WindowController pointer; the two
    // code tables share CodeTableController and differ only in their description.
    WindowRegistry& r = WindowRegistry::instance();
    r.registerClass({QStringLiteral("TFVeskViewTipiContratto"), QStringLiteral("Tipi di Contratto"),
                     [] {
                         return std::unique_ptr<WindowController>(
                             std::make_unique<CodeTableController>(tipiContrattoDescription()));
                     }});
    r.registerClass({QStringLiteral("TFvesk0051f"), QStringLiteral("Categorie Contratti"), [] {
                         return std::unique_ptr<WindowController>(
                             std::make_unique<CodeTableController>(
                                 categorieContrattiDescription()));
                     }});
    r.registerClass({QStringLiteral("TFVeskViewContrattiManutenzione"),
                     QStringLiteral("Manutenzione Contratto"), [] {
                         return std::unique_ptr<WindowController>(
                             std::make_unique<TFVeskViewContrattiManutenzione>());
                     }});
}

} // namespace arv
