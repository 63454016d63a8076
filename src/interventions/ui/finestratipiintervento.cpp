/*
 * Describes and implements the "Tipi di Intervento" window. A head row lives in PAST_TipIntervT
 * and its default rows in PAST_TipIntervR, linked by KTipoInterventoT and ordered by NumOrdine.
 * tipiInterventoDescription supplies the fields, validations, write rules and delete rules that
 * the generic DocumentController applies. TFVeskViewTipiIntervento adds what a description cannot
 * express: it keeps DurataPre equal to the rows' durations, fills rows from a chosen article, and
 * checks rows and asks for confirmation before the base save. tipoInterventoUsato is shared by the
 * delete rule and doSave to tell whether an intervention already names a code.
 */
#include "finestratipiintervento.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/window/windowregistry.h"
#include "interventions/gestioneinterventi.h"
#include "interventions/movimentimagazzino.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

// Builds a lookup on table, code and text columns and stores the given text in lookup.missing, the
// message tied to a code the lookup does not find.
FieldDef cerca(const char* name, const char* caption, const char* table, const char* code,
               const char* text, const char* missing, bool integer = false) {
    FieldDef f = lookupField(name, caption, table, code, text, integer);
    f.lookup.missing = QString::fromUtf8(missing);
    return f;
}

// Takes the field by value and returns the changed copy, so it can wrap any field builder inline
// in the lists below.
FieldDef zero(FieldDef f) {
    f.defaultValue = 0; // the columns are NOT NULL
    return f;
}

} // namespace

// One matching row is enough to call the type used. Only the argument is trimmed, so " man "
// matches a stored "MAN".
bool tipoInterventoUsato(Db& db, const QString& idTipoIntervento) {
    // Codes are unique without regard to case, and so is their use.
    SqlQuery q(db, QStringLiteral("SELECT KInterventiT FROM PAST_InterventiT "
                                  "WHERE LOWER(IdTipoIntervento) = LOWER(:c)"));
    q.bind(QStringLiteral(":c"), idTipoIntervento.trimmed()).exec();
    return q.next();
}

DocumentDescription tipiInterventoDescription() {
    DocumentDescription d;
    TableDescription& h = d.head;
    h.table = QStringLiteral("PAST_TipIntervT");
    h.caption = QStringLiteral("Tipi di Intervento");
    FieldDef id = textField("IdTipoIntervento", "Codice", 22, true);
    id.inList = true;
    FieldDef ds = textField("DsTipoIntervento", "Descrizione", 50);
    ds.inList = true;
    FieldDef durata = zero(decimalField("DurataPre", "Durata prevista (ore)", 2));
    durata.readOnly = true; // the sum of the rows' durations
    durata.inList = true;
    h.fields = {counterField("KTipoInterventoT"),
                id,
                ds,
                zero(flagField("FlFatturare", "Da fatturare")),
                durata,
                textField("IdTipoInterEsteso", "Tipo esteso", 5),
                zero(integerField("Serie", "Serie")),
                zero(flagField("FlUtilizzo", "Obsoleto")),
                zero(flagField("FlGeneraMovMag", "Genera movimenti di magazzino")),
                cerca("IdCausaleMaga", "Causale di magazzino", "CausaliMag", "IdCausale",
                      "DsCausale", "Codice Causale non valido"),
                zero(cerca("IdMagazzino", "Magazzino", "Magazzini", "IdMagazzino", "DsMagazzino",
                           "Codice Magazzino non valido", true))};
    // Index 8 is FlGeneraMovMag (after counter, code, description, to-invoice, duration, extended
    // type, series and obsolete), so the "Magazzino" section opens there. Inserting a field before
    // it shifts this index.
    h.fields[8].section = QStringLiteral("Magazzino");
    h.userCode = QStringLiteral("IdTipoIntervento");
    h.orderBy = QStringLiteral("IdTipoIntervento");
    h.searchColumns = {QStringLiteral("IdTipoIntervento"), QStringLiteral("DsTipoIntervento")};
    h.emptyText = QStringLiteral("Nessun tipo di intervento: premere Nuovo");
    // The code is unique without regard to case: the index refuses "man" beside "MAN".
    h.duplicateMessage = QString::fromUtf8("Codice già utilizzato!");
    h.lockName = QStringLiteral("TipIntervT");
    // A blank or whitespace-only code is rejected before anything is written.
    h.validations = {[](const QVariantMap& r) {
        if (r.value(QStringLiteral("IdTipoIntervento")).toString().trimmed().isEmpty())
            throw UserError(QStringLiteral("Campo obbligatorio, inserire un valore!"));
    }};
    // An intervention has no arrival warehouse: its reason is neither a transfer nor one with a
    // counter reason.
    h.writeRules = {[](Db& db, const QVariantMap& r) {
        const QString causale = r.value(QStringLiteral("IdCausaleMaga")).toString().trimmed();
        // An empty reason is allowed; only a filled one is checked by the interventions'
        // stock-movement service.
        if (!causale.isEmpty() &&
            !MovimentiMagazzinoInterventi(db, Host::current().config())
                 .causaleAmmessaPerInterventi(causale))
            throw UserError(QStringLiteral("Codice Causale non valido"));
    }};
    // Deletion is refused as soon as any intervention uses the code, whatever its case.
    h.deleteRules = {[](Db& db, const QVariantMap& r) {
        if (tipoInterventoUsato(db, r.value(QStringLiteral("IdTipoIntervento")).toString()))
            throw UserError(QString::fromUtf8("Attenzione Tipo intervento già utilizzato."));
    }};

    TableDescription& r = d.rows;
    r.table = QStringLiteral("PAST_TipIntervR");
    r.caption = QStringLiteral("Righe predefinite");
    r.fields = {counterField("KTipoInterventoR"),
                linkField("KTipoInterventoT"),
                linkField("NumOrdine"),
                zero(cerca("TipoRigo", "Tipo rigo", "TipiRigo", "TipoRigo", "DsTipoRigo",
                           "Tipo rigo non valido!", true)),
                choiceField("CatRiga", "Categoria",
                            {{0, QStringLiteral("Ordinaria")},
                             {1, QStringLiteral("Trasferta a forfait")},
                             {2, QStringLiteral("Ore di viaggio")},
                             {3, QStringLiteral("Ore di lavoro")},
                             {4, QStringLiteral("Lavoro e viaggio")}}),
                textField("Descrizione", "Descrizione", 60),
                zero(decimalField("Quantita", "Quantità", 3)),
                zero(decimalField("Durata", "Durata (ore)", 2)),
                zero(decimalField("Prezzo", "Prezzo", 4)),
                cerca("IdProdotto", "Articolo", "Articoli", "IdProdotto", "DsProdotto1",
                      "Codice prodotto non valido!"),
                textField("DsCodProdotto", "Codice stampato", 22),
                cerca("IdUm", "Unità di misura", "UnitaMisura", "IdUm", "DsUm",
                      "Unità di misura non valida"),
                memoField("Note01", "Descrizione aggiuntiva")};
    // Index 4 is CatRiga, so the category defaults to 0, "Ordinaria".
    r.fields[4].defaultValue = 0;
    // A row changed here that another user removed meanwhile is not written back.
    r.writeRules = {[](Db& db, const QVariantMap& row) {
        // A row not yet saved has no counter (0 or less) and is not looked up. Only rows that
        // already exist are checked to be still present.
        const int k = row.value(QStringLiteral("KTipoInterventoR")).toInt();
        if (k <= 0)
            return;
        SqlQuery q(db, QStringLiteral("SELECT KTipoInterventoR FROM PAST_TipIntervR "
                                      "WHERE KTipoInterventoR = :k"));
        q.bind(QStringLiteral(":k"), k).exec();
        if (!q.next())
            throw UserError(QStringLiteral("Errore in lettura movimento"));
    }};
    d.linkColumns = {QStringLiteral("KTipoInterventoT")};
    d.orderColumn = QStringLiteral("NumOrdine");
    return d;
}

TFVeskViewTipiIntervento::TFVeskViewTipiIntervento()
    : DocumentController(tipiInterventoDescription()) {}

// Looks the code up without case and opens its stored spelling, so typing "man" opens "MAN". When
// nothing matches, the typed text goes to the base unchanged.
bool TFVeskViewTipiIntervento::initForm(const QString& keyText) {
    SqlQuery q(Host::current().db(), QStringLiteral("SELECT IdTipoIntervento FROM PAST_TipIntervT "
                                                    "WHERE LOWER(IdTipoIntervento) = LOWER(:c)"));
    q.bind(QStringLiteral(":c"), keyText.trimmed()).exec();
    return DocumentController::initForm(q.next() ? q.text(QStringLiteral("IdTipoIntervento"))
                                                 : keyText);
}

// Rows marked Deleted are still in the editing copy with that state and are skipped. Durations
// 1.5, 2 and a deleted 3 give 3.5.
Decimal durataPrevista(const EditingCopy& righe) {
    Decimal ore;
    for (int i = 0; i < righe.count(); ++i)
        if (righe.stato(i) != Stato::Deleted)
            ore += Decimal::fromVariant(righe.values(i).value(QStringLiteral("Durata")));
    return ore;
}

void TFVeskViewTipiIntervento::computeTotals() {
    const Decimal ore = durataPrevista(rows());
    // The totals are compared as decimals, and DurataPre is put only when they differ.
    if (!(Decimal::fromVariant(value(QStringLiteral("DurataPre"))) == ore))
        putValue(QStringLiteral("DurataPre"), QVariant::fromValue(ore));
}

void TFVeskViewTipiIntervento::onRowValueChanged(const FieldDef& field) {
    DocumentController::onRowValueChanged(field);
    // Every change first goes through the base handler. Only a change of the article column,
    // matched without case, is handled further.
    if (field.name.compare(QLatin1String("IdProdotto"), Qt::CaseInsensitive) != 0)
        return;
    const QString codice = rowValue(currentRow(), field.name).toString().trimmed();
    if (codice.isEmpty())
        return;
    Masters m(Host::current());
    const auto articolo = m.articles().articolo(codice);
    // An unknown code leaves the row's other fields as they are.
    if (!articolo)
        return;
    const int riga = currentRow();
    // The printed code takes the typed code. Description, unit and additional text come from the
    // article's DsProdotto1, IdUM1 and DsProdotto2.
    putRowValue(riga, QStringLiteral("DsCodProdotto"), codice);
    putRowValue(riga, QStringLiteral("Descrizione"), articolo->text(QStringLiteral("DsProdotto1")));
    putRowValue(riga, QStringLiteral("IdUm"), articolo->text(QStringLiteral("IdUM1")));
    putRowValue(riga, QStringLiteral("Note01"), articolo->text(QStringLiteral("DsProdotto2")));
}

// Checks each non-deleted row against its row type for intervention rows. The first failing row
// stops the save with its message.
void TFVeskViewTipiIntervento::controllaRighe() const {
    Masters m(Host::current());
    for (int i = 0; i < rows().count(); ++i) {
        if (rows().stato(i) == Stato::Deleted)
            continue;
        const QVariantMap& r = rows().values(i);
        const auto tipo = m.rowTypes().TRGetTipoRigo(r.value(QStringLiteral("TipoRigo")).toInt(),
                                                     kTipoDocumentoRigheInterventi);
        if (!tipo)
            throw UserError(QStringLiteral("Tipo rigo non valido"));
        const QString articolo = r.value(QStringLiteral("IdProdotto")).toString().trimmed();
        // A row type that wants a product needs a code that exists among the articles.
        if (tipo->Prodotto && (articolo.isEmpty() || !m.articles().articolo(articolo)))
            throw UserError(QStringLiteral("Codice prodotto errato"));
        // A description row carries no quantity, as in the intervention's own row check.
        if (!tipo->descrittivo() && Decimal::fromVariant(r.value(QStringLiteral("Quantita"))).isZero())
            throw UserError(QString::fromUtf8("Manca quantità"));
    }
}

// Totals are recomputed and rows are checked before the user is asked, so an invalid row never
// reaches the confirmation.
void TFVeskViewTipiIntervento::doSave() {
    computeTotals();
    controllaRighe();
    if (KMessage(QStringLiteral("Conferma registrazione?"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    // For an existing type, the code as loaded is checked, not the edited one, because
    // interventions name the old code. A new type cannot be in use yet.
    if (editState() != EditState::Insert) {
        const QString prima =
            record().allRows().first().original.value(QStringLiteral("IdTipoIntervento")).toString();
        if (tipoInterventoUsato(Host::current().db(), prima) &&
            KMessage(QStringLiteral("Attenzione Tipo intervento già utilizzato. Continuo ?"),
                     MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
            throw SilentAbort();
    }
    DocumentController::doSave();
}

void registerInterventionTypeWindows() {
    WindowRegistry::instance().registerClass(
        WindowClass{QStringLiteral("TFVeskViewTipiIntervento"), QStringLiteral("Tipi di Intervento"),
                    [] {
                        return std::unique_ptr<WindowController>(
                            std::make_unique<TFVeskViewTipiIntervento>());
                    }});
}

} // namespace arv
