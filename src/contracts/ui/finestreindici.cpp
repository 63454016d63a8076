// "Indici di Ricalcolo Prezzi" and the two bulk updates of contract heads.

#include "finestrerinnovo.h"

#include "contracts/aggiornacontratti.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "platform/error.h"

namespace arv {

namespace {

// Reads a field's value as trimmed text, so a range bound holding only spaces reads as empty.
QString testo(const WindowController& w, const char* field) {
    return w.value(QString::fromLatin1(field)).toString().trimmed();
}

// A flag field that starts unticked (0); the bulk updates below treat a flag as ticked only when
// its value is exactly 1.
FieldDef spunta(const char* name, const char* caption) {
    FieldDef f = flagField(name, caption);
    f.defaultValue = 0;
    return f;
}

// Shared by the head's validation and by doSave, so both refuse a blank code with the same
// message.
QString campoObbligatorio() { return QStringLiteral("Campo obbligatorio, inserire un valore!"); }

} // namespace

// Describes the index tables: a head in PAST_IndRicPrezziT keyed by a three-character code, and
// value rows in PAST_IndRicPrezziR carrying the same code plus a row number. Deleting a head is
// checked against contract heads that still refer to its code.
DocumentDescription indiciIstatDescription() {
    DocumentDescription d;
    TableDescription& h = d.head;
    h.table = QStringLiteral("PAST_IndRicPrezziT");
    h.caption = QStringLiteral("Indici di Ricalcolo Prezzi");
    FieldDef id = textField("IdTbRicPrezzo", "Codice", 3);
    id.key = true;
    id.inList = true;
    FieldDef ds = textField("DsTbRicPrezzo", "Descrizione", 50);
    ds.inList = true;
    // Starts unticked, so a new table is created as still in use.
    FieldDef obsoleto = flagField("FlUtilizzo", "Non più in uso");
    obsoleto.defaultValue = 0;
    h.fields = {id, ds, textField("TipoIndice", "Tipo indice", 1), obsoleto};
    h.userCode = QStringLiteral("IdTbRicPrezzo");
    h.orderBy = QStringLiteral("IdTbRicPrezzo");
    h.searchColumns = {QStringLiteral("IdTbRicPrezzo"), QStringLiteral("DsTbRicPrezzo")};
    h.emptyText = QStringLiteral("Nessuna tabella indici: premere Nuovo");
    h.duplicateMessage = QStringLiteral("Codice già utilizzato!");
    h.lockName = QStringLiteral("IndRicPrezziT");
    // Runs on the head record and refuses a code that is empty or only spaces.
    h.validations = {[](const QVariantMap& r) {
        if (r.value(QStringLiteral("IdTbRicPrezzo")).toString().trimmed().isEmpty())
            throw UserError(campoObbligatorio());
    }};
    // Contract heads revalue their prices by the table's code.
    h.deleteChecks = {{QStringLiteral("PAST_ContrattiT"), QStringLiteral("IdTbRicPrezzo"),
                       QStringLiteral("Tabella indici %1 usata da dei contratti")}};

    TableDescription& r = d.rows;
    r.table = QStringLiteral("PAST_IndRicPrezziR");
    r.caption = QStringLiteral("Valori");
    // Hidden key column holding the head's code; listed in linkColumns, it ties each value row to
    // its table.
    FieldDef link{.name = QStringLiteral("IdTbRicPrezzo"), .type = FieldType::Text,
                  .key = true, .hidden = true};
    // Second half of the row key; read-only because the controller fills it through orderColumn
    // and orderStep.
    FieldDef conta = integerField("ContaRighe", "Riga");
    conta.key = true;
    conta.readOnly = true;
    conta.width = 5;
    // Defaults to a zero Decimal, so a new value row shows 0 instead of an empty cell.
    FieldDef valore = decimalField("ValoreIndice", "Valore indice %", 3);
    valore.defaultValue = QVariant::fromValue(Decimal());
    r.fields = {link, conta, dateField("DataValidita", "Valido dal", true), valore,
                textField("Descrizione", "Descrizione", 60)};
    // Values are listed by the date they apply from; rows sharing a date keep the order of their
    // row numbers.
    r.orderBy = QStringLiteral("DataValidita, ContaRighe");
    d.linkColumns = {QStringLiteral("IdTbRicPrezzo")};
    // A new value takes the next row number of its table.
    d.orderColumn = QStringLiteral("ContaRighe");
    d.orderStep = 1;
    return d;
}

TFVeskViewIndiciIstat::TFVeskViewIndiciIstat() : DocumentController(indiciIstatDescription()) {}

// Refuses when no row is selected, then asks for confirmation. Any answer but Yes throws
// SilentAbort, which leaves the row in place without an error message.
void TFVeskViewIndiciIstat::deleteRow() {
    if (currentRow() < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    if (KMessage(QStringLiteral("Conferma cancellazione?"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    DocumentController::deleteRow();
}

// The blank-code check comes before the confirmation, so the user is never asked to confirm a save
// that would be refused. A No answer aborts silently and nothing is written.
void TFVeskViewIndiciIstat::doSave() {
    if (value(QStringLiteral("IdTbRicPrezzo")).toString().trimmed().isEmpty())
        throw UserError(campoObbligatorio());
    if (KMessage(QStringLiteral("Conferma registrazione?"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    DocumentController::doSave();
}

// Parameters of the bulk update of contract conditions. The customer range is read either on the
// customer or on the invoicing customer (FlTipoCliente 0 or 1), an optional payment code narrows
// the contracts, and four flags choose which conditions are copied.
TFvesk0056d::TFvesk0056d()
    : TFDBChildPars({[] {
                         FieldDef f = choiceField("FlTipoCliente", "Intervallo clienti su",
                                                  {{0, QStringLiteral("Cliente")},
                                                   {1, QStringLiteral("Cliente fatturazione")}});
                         f.defaultValue = 0;
                         return f;
                     }(),
                     customerRangeField("IdContoDa", "Da cliente"),
                     customerRangeField("IdContoA", "A cliente"),
                     rangeField("IdPagamento", "Solo con pagamento", 3, "Pagamenti", "IdPagamento",
                            "DsPagamento"),
                     spunta("FlAggiornaPagamento", "Aggiorna Condizioni Pagamento"),
                     spunta("FlAggiornaSconti", "Aggiorna Sconti Testata"),
                     spunta("FlAggiornaBanca", "Aggiorna Abi/Cab"),
                     spunta("FlAgenti", "Aggiorna Agenti")}) {}

// Reads every parameter before asking, trimming the text bounds; each flag becomes true only when
// its value is exactly 1.
void TFvesk0056d::esegui(RunLog& log) {
    ParametriAggiornaCondizioni p;
    p.FlTipoCliente = value(QStringLiteral("FlTipoCliente")).toInt();
    p.IdContoDa = testo(*this, "IdContoDa");
    p.IdContoA = testo(*this, "IdContoA");
    p.IdPagamento = testo(*this, "IdPagamento");
    p.FlAggiornaPagamento = value(QStringLiteral("FlAggiornaPagamento")).toInt() == 1;
    p.FlAggiornaSconti = value(QStringLiteral("FlAggiornaSconti")).toInt() == 1;
    p.FlAggiornaBanca = value(QStringLiteral("FlAggiornaBanca")).toInt() == 1;
    p.FlAgenti = value(QStringLiteral("FlAgenti")).toInt() == 1;
    // Confirmation comes after the parameters are read and before anything is written; No throws
    // SilentAbort, so nothing is updated or logged.
    if (KMessage(QStringLiteral("Confermi aggiornamento contratti ?"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    // The returned count of updated contracts goes into the run log as the result.
    const int n = aggiornaCondizioniContratti(Host::current(), p, log);
    log.result(QStringLiteral("Contratti aggiornati: %1").arg(n));
    KMessage(QStringLiteral("Elaborazione terminata !"), MsgType::Information);
}

// A selection page: the upper fields filter contract heads by customer, type, category, number,
// series, year and date ranges, and the lower list shows the matching heads read-only. The user
// picks heads from the list, and esegui updates only those.
TFVeskViewAggiornaContratti::TFVeskViewAggiornaContratti()
    : TFDBChildParsPage(
          {customerRangeField("ClienteDa", "Da cliente"), customerRangeField("ClienteA", "A cliente"),
           rangeField("TipoDa", "Da tipo contratto", 3, "PAST_TipiContratto", "IdTipoContratto",
                  "DsTipoContratto"),
           rangeField("TipoA", "A tipo contratto", 3, "PAST_TipiContratto", "IdTipoContratto",
                  "DsTipoContratto"),
           rangeField("CategoriaDa", "Da categoria", 8, "PAST_CatContratti", "IdCatContratto",
                  "DsCatContratto"),
           rangeField("CategoriaA", "A categoria", 8, "PAST_CatContratti", "IdCatContratto",
                  "DsCatContratto"),
           textField("NumeroDa", "Da numero contratto", 15),
           textField("NumeroA", "A numero contratto", 15), integerField("Serie", "Serie"),
           integerField("Anno", "Anno"), dateField("DataDa", "Da data contratto"),
           dateField("DataA", "A data contratto"),
           spunta("FlAggiornaPagamento", "Aggiorna pagamento e banca"),
           spunta("FlAggiornaAgenti", "Aggiorna agenti")},
          [] {
              // The head key comes first in the list; esegui reads it back from each selected row.
              FieldSet s{linkField("KContrattiT")};
              // Each column is taken by value, so marking it read-only changes only the copy
              // appended to the set.
              for (FieldDef f : {integerField("Anno", "Anno"), integerField("Serie", "Serie"),
                                 textField("IdContratto", "Contratto", 15),
                                 dateField("Data", "Data"),
                                 textField("IdTipoContratto", "Tipo", 3),
                                 textField("IdConto", "Cliente", 15),
                                 textField("RagioneSociale", "Ragione sociale", 60),
                                 textField("IdClienteFatt", "Cliente fatt.", 15),
                                 textField("DsContratto", "Descrizione", 60)}) {
                  f.readOnly = true;
                  s.append(f);
              }
              return s;
          }()) {}

// Builds the filters from the page fields. An empty Serie or Anno reads as 0 and an empty date as
// an invalid QDate. An empty result still returns, after the user is told that nothing was found.
QList<QVariantMap> TFVeskViewAggiornaContratti::loadSelection() {
    FiltriAggiornaContratti f;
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
    const QList<QVariantMap> teste = selezioneAggiornaContratti(Host::current(), f);
    if (teste.isEmpty())
        KMessage(QStringLiteral("Nessun contratto selezionato"), MsgType::Information);
    return teste;
}

// Collects the KContrattiT key of every row the user selected. With none selected it only logs the
// fact and returns, before any confirmation.
void TFVeskViewAggiornaContratti::esegui(RunLog& log) {
    QList<int> teste;
    for (const QVariantMap& r : selectedRows())
        teste << r.value(QStringLiteral("KContrattiT")).toInt();
    if (teste.isEmpty()) {
        log.result(QStringLiteral("Nessun contratto selezionato"));
        return;
    }
    ParametriAggiornaContratti p;
    p.FlAggiornaPagamento = value(QStringLiteral("FlAggiornaPagamento")).toInt() == 1;
    p.FlAggiornaAgenti = value(QStringLiteral("FlAggiornaAgenti")).toInt() == 1;
    if (KMessage(QStringLiteral("Confermi Aggiornameto Dati Contratto ?"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    // Only the pagamento/banca and agenti flags reach the update; the count it returns is logged.
    const int n = aggiornaContratti(Host::current(), teste, p, log);
    log.result(QStringLiteral("Contratti aggiornati: %1").arg(n));
}

} // namespace arv
