/*
 * Ties delivery-note and invoice rows to installations. Tfvesk0046d reads the current row of the
 * sales document it is given, shows the installation linked through UT_KImpiantiT, and proposes a
 * type, a description and a date. Collega picks an installation of the document's customer and
 * destination, and Genera creates a new one; both write the counter back into the row through
 * imposta. registraImpiantiDocumentiVendita gives both kinds of window the "Impianto" button and a
 * save hook. Inside the document's save, that hook passes every changed linked row to
 * VESK_AggiornamentoImpianto and stores the installation row's counter on the document row. The
 * dialog holds a reference to the document controller, so it must not outlive it.
 */
#include "impiantidocumenti.h"

#include "elencoimpianticontroller.h"

#include "core/configurazione.h"
#include "core/impianticontrolli.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/ui/saleswindows.h"
#include "installations/impiantiservice.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

// Values compared or passed on are trimmed, so a code padded with blanks counts as empty.
QString testo(const QVariant& v) {
    return v.toString().trimmed();
}

FieldSet campi() {
    FieldDef estremi = textField("_DsImpianto", "Impianto collegato", 120);
    estremi.readOnly = true;
    FieldDef tipo = lookupField("IdTipoImpianto", "Tipo impianto", "PAST_TipiImpianto",
                                "IdTipoImpianto", "DsTipoImpianto");
    tipo.length = 3;
    tipo.lookup.missing = QStringLiteral("Tipo impianto non trovato");
    return {estremi,
            tipo,
            textField("DsImpianto", "Descrizione", 50),
            textField("DsImpiantoAgg", "Descrizione aggiuntiva", 50),
            textField("Responsabile", "Responsabile", 50),
            dateField("Data", "Data impianto")};
}

// Bolle gives 0 and every other kind gives 1; of the two kinds registered below, invoices give 1.
int tipoDocumento(const SalesDocumentController& d) {
    return d.salesKind() == SalesKind::Bolle ? 0 : 1;
}

} // namespace

Tfvesk0046d::Tfvesk0046d(SalesDocumentController& documento, QObject* parent)
    : TfdlgBase(campi(), parent), m_documento(documento) {
    setCaption(QStringLiteral("Dati Aggiuntivi Impianti"));
    // The "Impianto" button opens the dialog only when a row is selected, so riga is not negative
    // here.
    const int riga = documento.currentRow();
    // A counter of 0 means the row has no installation; libero relies on the same value.
    const int k = documento.rowValue(riga, QStringLiteral("UT_KImpiantiT")).toInt();
    putValue(QStringLiteral("_DsImpianto"), VESK_RiportaEstremiImpianto(Host::current().db(), k));
    putValue(QStringLiteral("IdTipoImpianto"), VESK_CfgModulo.IdTipoImpianto);
    // The row description is cut to 50 characters to fit the field's length.
    putValue(QStringLiteral("DsImpianto"),
             testo(documento.rowValue(riga, QStringLiteral("Descrizione"))).left(50));
    putValue(QStringLiteral("Data"), documento.value(QStringLiteral("DataDocumento")));
    addAction({QStringLiteral("Collega"), QStringLiteral("Collega impianto"),
               QStringLiteral("dialog")},
              [this] { collega(); });
    addAction({QStringLiteral("Genera"), QStringLiteral("Genera impianto"),
               QStringLiteral("dialog")},
              [this] { genera(); });
}

// Both actions stay enabled only while there is a current row, the document is being edited and
// the row has no installation. Once imposta writes a counter, the next check disables them.
bool Tfvesk0046d::libero() const {
    const int riga = m_documento.currentRow();
    return riga >= 0 && m_documento.isEditing() &&
           m_documento.rowValue(riga, QStringLiteral("UT_KImpiantiT")).toInt() == 0;
}

bool Tfvesk0046d::isActionEnabled(const QString& name) const {
    if (name.compare(QLatin1String("Collega"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Genera"), Qt::CaseInsensitive) == 0)
        return libero();
    return TfdlgBase::isActionEnabled(name);
}

void Tfvesk0046d::imposta(int k) {
    // Writes into the document's current row, then refreshes the shown details. stateChanged makes
    // the dialog re-read which actions are enabled.
    m_documento.putCurrentRowValue(QStringLiteral("UT_KImpiantiT"), k);
    putValue(QStringLiteral("_DsImpianto"), VESK_RiportaEstremiImpianto(Host::current().db(), k));
    Q_EMIT stateChanged();
}

void Tfvesk0046d::collega() {
    FiltroImpianti f;
    f.IdContoTp = testo(m_documento.value(QStringLiteral("IdClienteTp")));
    f.IdConto = testo(m_documento.value(QStringLiteral("IdCliente")));
    f.IdDestinazione = m_documento.value(QStringLiteral("IdDestinazione")).toInt();
    auto d = std::make_unique<Tfvesk0034d>(f);
    // An empty list is refused before the dialog opens, so the choice dialog always has something
    // to pick.
    if (d->rowCount() == 0)
        throw UserError(QStringLiteral("Nessun impianto del cliente per questa destinazione"));
    presentaDialogo(std::move(d), [this](TfdlgBase& dialogo) {
        // The chosen installation's counter becomes the row's link through imposta.
        imposta(static_cast<Tfvesk0034d&>(dialogo).scelto());
    });
}

void Tfvesk0046d::genera() {
    // Answering No leaves both the row and the database untouched.
    if (KMessage(QStringLiteral("Confermi Generazione nuovo impianto ?"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        return;
    ParametriNuovoImpianto p;
    p.IdTipoImpianto = testo(value(QStringLiteral("IdTipoImpianto")));
    p.DsImpianto = testo(value(QStringLiteral("DsImpianto")));
    p.DsImpiantoAgg = testo(value(QStringLiteral("DsImpiantoAgg")));
    p.Responsabile = testo(value(QStringLiteral("Responsabile")));
    p.IdContoTp = testo(m_documento.value(QStringLiteral("IdClienteTp")));
    p.IdConto = testo(m_documento.value(QStringLiteral("IdCliente")));
    p.IdDestinazione = m_documento.value(QStringLiteral("IdDestinazione")).toInt();
    p.Data = value(QStringLiteral("Data")).toDate();
    // With no date typed in, the user's working date is used instead.
    if (!p.Data.isValid())
        p.Data = Host::current().user().DataLavoro;
    // The installation is created in the database now, before the document is saved; only its
    // counter goes into the row.
    const TRVESK_RifNuovoImpianto rif = GeneraImpiantoDaDocumento(Host::current().db(), p);
    imposta(rif.KImpiantiT);
}

namespace {

/// Inside the document's save: every row tied to an installation updates its installation row.
void aggiornaImpianti(SalesDocumentController& d, Db& db, int kDoc) {
    // salesWindow supplies the row table, the row key and the head key for this kind of document.
    const SalesWindow& w = salesWindow(d.salesKind());
    QVariantMap testa;
    testa.insert(QStringLiteral("DataDocumento"), d.value(QStringLiteral("DataDocumento")));
    testa.insert(QStringLiteral("KTestaDoc"), kDoc);
    for (const EditingCopy::Row& r : d.rows().allRows()) {
        QVariantMap riga = r.values;
        // Rows without an installation are skipped, and so are rows unchanged since loading
        // (Stato::Loaded).
        if (riga.value(QStringLiteral("UT_KImpiantiT")).toInt() == 0 || r.stato == Stato::Loaded)
            continue;
        // The mode is 3 for a deleted row, 2 for a new one and 1 for a modified one. For example,
        // a new row with UT_KImpiantiT 57 is passed with mode 2.
        const int modo = r.stato == Stato::Deleted ? 3 : r.stato == Stato::New ? 2 : 1;
        // A deleted row that never got an installation row (UT_KImpiantiR ≤ 0) has nothing to
        // remove.
        if (modo == 3 && riga.value(QStringLiteral("UT_KImpiantiR")).toInt() <= 0)
            continue;
        if (modo != 3) {
            // The row as stored: its counter is the installation row's reference.
            SqlQuery k(db, QStringLiteral("SELECT %1 AS k FROM %2 WHERE %3 = :t AND NumOrdine = :n")
                               .arg(w.rowKey, w.rows, w.headKey));
            k.bind(QStringLiteral(":t"), kDoc)
                .bind(QStringLiteral(":n"), riga.value(QStringLiteral("NumOrdine")).toInt())
                .exec();
            if (!k.next())
                throw UserError(QStringLiteral("Errore in aggiornamento impianto"));
            riga.insert(QStringLiteral("KRigoDoc"), k.integer(QStringLiteral("k")));
        }
        // A false result throws, and that stops the whole document save.
        if (!VESK_AggiornamentoImpianto(db, modo, tipoDocumento(d), testa, riga))
            throw UserError(QStringLiteral("Errore in aggiornamento impianto"));
        if (modo != 3) {
            // The stored document row receives the installation row's counter read from riga after
            // the update.
            SqlQuery u(db, QStringLiteral("UPDATE %1 SET UT_KImpiantiR = :r WHERE %2 = :k")
                               .arg(w.rows, w.rowKey));
            u.bind(QStringLiteral(":r"), riga.value(QStringLiteral("UT_KImpiantiR")).toInt())
                .bind(QStringLiteral(":k"), riga.value(QStringLiteral("KRigoDoc")).toInt())
                .exec();
        }
    }
}

} // namespace

void registraImpiantiDocumentiVendita() {
    // Both kinds get the same button and hook; kind is captured so the button knows which checks
    // apply.
    for (SalesKind kind : {SalesKind::Bolle, SalesKind::Fatture}) {
        SalesWindowHooks h;
        h.buttons.append({ActionDef{QStringLiteral("Impianto"), QStringLiteral("Impianto"),
                                    QStringLiteral("rows")},
                          [kind](SalesDocumentController& d) {
                              // The setting is checked when the button is pressed, not when it is
                              // added.
                              if (VESK_CfgModulo.FlImpiantiDocVen != 1)
                                  throw UserError(QStringLiteral(
                                      "Gestione impianti da documenti non attiva"));
                              const int riga = d.currentRow();
                              if (riga < 0)
                                  throw UserError(QStringLiteral("Nessuna riga selezionata"));
                              // Only delivery-note rows must have a product code.
                              if (kind == SalesKind::Bolle &&
                                  testo(d.rowValue(riga, QStringLiteral("IdProdotto"))).isEmpty())
                                  throw UserError(QStringLiteral("Codice prodotto non specificato"));
                              // The callback is empty because the dialog writes its result into
                              // the row itself.
                              presentaDialogo(std::make_unique<Tfvesk0046d>(d), [](TfdlgBase&) {});
                          }});
        // Runs inside the document's save with its database and kDoc, the saved head's counter.
        h.inSave = [](SalesDocumentController& d, Db& db, int kDoc) {
            if (VESK_CfgModulo.FlImpiantiDocVen == 1)
                aggiornaImpianti(d, db, kDoc);
        };
        addSalesWindowHooks(kind, h);
    }
}

} // namespace arv
