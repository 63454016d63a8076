/*
 * The installation maintenance window: a document controller over an installation head and its
 * rows, backed by an ImpiantiStore that also serves archive queries and reports a changed number
 * after saving. The constructor adds actions that link a contract to the head or a row, copy rows
 * from the customer's other installations, and link, open or unlink a file on a row. Editing hooks
 * keep the head consistent: the type drives series and number, the date drives the year, and the
 * customer resets destination data. Row hooks fill article data and check serials. Saving checks
 * the changed rows, then the head, before the base save.
 */
#include "finestraimpianti.h"

#include "azioniimpianto.h"
#include "elencoimpianticontroller.h"
#include "impiantistore.h"
#include "tfvesk0054d.h"

#include "core/configurazione.h"
#include "core/impianticontrolli.h"
#include "core/matricole.h"
#include "core/numerazione.h"
#include "host/desktop.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/window/windowregistry.h"
#include "installations/impiantirepository.h"
#include "installations/impiantiservice.h"
#include "platform/error.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace arv {

namespace {

// Trimmed text of a value, so a field holding only blanks counts as empty in every check below.
QString testo(const QVariant& v) {
    return v.toString().trimmed();
}

// Builds the store on a copy of the installation description in which IdImpianto is read-only when
// numbering is automatic; the store gets the user's working date.
ImpiantiStore* nuovoStore() {
    Host& host = Host::current();
    DocumentDescription d = impiantiDescription();
    // With automatic numbering the number is the program's to give.
    for (FieldDef& f : d.head.fields)
        if (f.name == QLatin1String("IdImpianto"))
            f.readOnly = numerazioneImpiantiAutomatica();
    return new ImpiantiStore(host.db(), d, host.user().DataLavoro);
}

} // namespace

// The new store is handed to the other constructor, which passes its ownership to the base.
TFVeskViewGestioneImpianti::TFVeskViewGestioneImpianti()
    : TFVeskViewGestioneImpianti(nuovoStore()) {}

// The base owns the store through the unique_ptr; m_store keeps a plain pointer to it for the
// store-only calls maxNumOrdineArchivio and numeroCambiato. m_oggi is the working date read once
// here.
TFVeskViewGestioneImpianti::TFVeskViewGestioneImpianti(ImpiantiStore* store)
    : DocumentController(impiantiDescription(), std::unique_ptr<DocumentStore>(store)),
      m_store(store), m_oggi(Host::current().user().DataLavoro) {
    // Always refuses with the message below.
    addAction({QStringLiteral("DocumentiAllegati"), QStringLiteral("Documenti allegati"),
               QStringLiteral("navigator")},
              [] {
                  // The host keeps no document archive yet: there is no manager to open.
                  throw UserError(QStringLiteral("Gestore allegati non valido o non impostato"));
              });
    // -1 links the contract to the head, a row index links it to that row.
    addAction({QStringLiteral("Contratto"), QStringLiteral("Contratto"),
               QStringLiteral("navigator")},
              [this] { collegaContratto(-1); });
    addAction({QStringLiteral("ContrattoRiga"), QStringLiteral("Contratto del rigo"),
               QStringLiteral("rows")},
              [this] { collegaContratto(currentRow()); });
    // Lists the rows of the same customer's installations, leaving out the installation shown
    // (EscludiKImpiantiT), and copies those ticked.
    addAction({QStringLiteral("CopiaImpianti"), QStringLiteral("Copia Impianti"),
               QStringLiteral("rows")},
              [this] {
                  if (testo(value(QStringLiteral("IdConto"))).isEmpty())
                      throw UserError(QStringLiteral("Codice cliente non valido"));
                  // Editing is entered before the dialog opens, so a reservation refusal stops the
                  // action before anything is listed.
                  if (!isEditing())
                      doEdit();
                  FiltroImpianti f;
                  f.IdContoTp = testo(value(QStringLiteral("IdContoTp")));
                  f.IdConto = testo(value(QStringLiteral("IdConto")));
                  f.EscludiKImpiantiT = value(QStringLiteral("KImpiantiT")).toInt();
                  auto d = std::make_unique<TFVeskViewDRigheImpianto>(f);
                  d->setCaption(QStringLiteral("Copia Impianti"));
                  // An empty list is refused here rather than showing an empty dialog.
                  if (d->rowCount() == 0)
                      throw UserError(
                          QStringLiteral("Nessuna riga presente per il documento selezionato"));
                  presentaDialogo(std::move(d), [this](TfdlgBase& dialogo) {
                      // The dialog given back is the TFVeskViewDRigheImpianto made above, so the
                      // cast holds.
                      copiaRighe(static_cast<TFVeskViewDRigheImpianto&>(dialogo).scelte());
                  });
              });
    addAction({QStringLiteral("CercaDocumento"), QStringLiteral("Collega documento"),
               QStringLiteral("rows")},
              [this] { collegaDocumento(); });
    addAction({QStringLiteral("ApriDocumento"), QStringLiteral("Apri documento"),
               QStringLiteral("rows")},
              [this] { apriDocumento(); });
    // Clears the current row's linked file name; the file itself is left where it is.
    addAction({QStringLiteral("EliminaCollegamento"),
               QStringLiteral("Elimina collegamento al documento"), QStringLiteral("rows")},
              [this] {
                  if (currentRow() < 0)
                      throw UserError(QStringLiteral("Nessuna riga selezionata"));
                  if (!isEditing())
                      doEdit();
                  putRowValue(currentRow(), QStringLiteral("Documento"), QString());
              });
}

// "InitForm" with a single positive integer opens the installation with that KImpiantiT. For
// example, "57" opens installation 57 or warns "Documento non trovato: 57". "0", "abc" or two
// arguments go to the base.
bool TFVeskViewGestioneImpianti::followUp(const QString& operation, const QVariantList& arguments) {
    if (operation == QLatin1String("InitForm") && arguments.size() == 1) {
        bool numero = false;
        const int k = arguments.first().toInt(&numero);
        if (numero && k > 0) {
            if (openDocument({{QStringLiteral("KImpiantiT"), k}}))
                return true;
            KMessage(QStringLiteral("Documento non trovato: %1").arg(k), MsgType::Warning);
            return false;
        }
    }
    return DocumentController::followUp(operation, arguments);
}

// Opening and unlinking a file are enabled only when the current row has a non-blank Documento;
// the names are compared without case.
bool TFVeskViewGestioneImpianti::isActionEnabled(const QString& name) const {
    if (name.compare(QLatin1String("EliminaCollegamento"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("ApriDocumento"), Qt::CaseInsensitive) == 0)
        return currentRow() >= 0 && !testo(rows().value(currentRow(), QStringLiteral("Documento"))).isEmpty();
    return DocumentController::isActionEnabled(name);
}

// A reservation refusal such as "Il record è in modifica da parte di X" becomes "Documento in uso
// da altro utente: X"; any other UserError is rethrown unchanged.
void TFVeskViewGestioneImpianti::doEdit() {
    try {
        DocumentController::doEdit();
    } catch (const UserError& e) {
        // The reservation's refusal names the holder; the installation says it its own way.
        const QString prefisso = QStringLiteral("Il record è in modifica da parte di ");
        if (!e.text().startsWith(prefisso))
            throw;
        throw UserError(QStringLiteral("Documento in uso da altro utente: ") +
                        e.text().mid(prefisso.size()));
    }
}

void TFVeskViewGestioneImpianti::computeTotals() {
    // The calculated head fields follow every document shown and every change.
    aggiornaContratto();
    aggiornaGaranzia();
}

// Takes the smallest key among all rows, counting 0 as the ceiling, and subtracts one. With stored
// keys 5 and 8 it gives -1, and with a -1 row already present it gives -2, so new rows never share
// a key.
int TFVeskViewGestioneImpianti::chiaveProvvisoria() const {
    // Provisional keys are below 0: never the key of a stored row.
    int minimo = 0;
    for (const EditingCopy::Row& r : rows().allRows())
        minimo = qMin(minimo, r.values.value(QStringLiteral("KImpiantiR")).toInt());
    return minimo - 1;
}

// The archive maximum is read only for a stored document, not while inserting. The result is the
// smallest multiple of 1024 at least 1024 above the maximum: 0 gives 1024, 1024 gives 2048, 1500
// gives (2523/1024 + 1)*1024 = 3072.
int TFVeskViewGestioneImpianti::prossimoNumOrdine() const {
    int massimo = hasDocument() && editState() != EditState::Insert ? m_store->maxNumOrdineArchivio() : 0;
    for (const EditingCopy::Row& r : rows().allRows())
        massimo = qMax(massimo, r.values.value(QStringLiteral("NumOrdine")).toInt());
    return ((massimo + 1023) / 1024 + 1) * 1024;
}

// Key and order are computed before the base appends the row, from the rows as they stand.
void TFVeskViewGestioneImpianti::appendRow() {
    const int chiave = chiaveProvvisoria();
    const int numOrdine = prossimoNumOrdine();
    QDate data = m_oggi;
    // With FlDataRigaImpianto set to 1, a new row takes the last row's installation date if that
    // date is valid; otherwise it takes the working date.
    if (VESK_CfgModulo.FlDataRigaImpianto == 1 && rows().count() > 0) {
        const QDate precedente =
            rows().value(rows().count() - 1, QStringLiteral("DataInstallazione")).toDate();
        if (precedente.isValid())
            data = precedente;
    }
    // The base append makes the new row current, so every putRowValue below, and
    // matricolaAccettata called later from copiaRighe, works on it.
    DocumentController::appendRow();
    const int i = currentRow();
    putRowValue(i, QStringLiteral("KImpiantiR"), chiave);
    putRowValue(i, QStringLiteral("KImpiantiT"), value(QStringLiteral("KImpiantiT")));
    putRowValue(i, QStringLiteral("NumOrdine"), numOrdine);
    for (const char* c : {"IdContoTp", "IdConto", "IdDestinazione"})
        putRowValue(i, QString::fromLatin1(c), value(QString::fromLatin1(c)));
    putRowValue(i, QStringLiteral("DataInstallazione"), data);
    putRowValue(i, QStringLiteral("Quantita"), QVariant::fromValue(Decimal(1)));
    Masters masters(Host::current());
    // The default row type is set only when the masters return one for role Prodotto.
    if (const std::optional<int> tipo =
            masters.rowTypes().TRGetTipoRigoDefault(1, RuoloTipoRigo::Prodotto))
        putRowValue(i, QStringLiteral("TipoRigo"), *tipo);
    // The new row is now current, so the warranty label is recomputed for it.
    aggiornaGaranzia();
}

// Tells which row fields hold a serial subject to checks, from FlMatCollegata; tnMatNonCollegato
// and any other case mean none.
bool TFVeskViewGestioneImpianti::matricolaControllata(const QString& campo) {
    // Only the serial the module follows (FlModuloMatricole) is checked.
    switch (VESK_CfgModulo.FlMatCollegata) {
    case TNVESK_CollMatricola::tnMatProduttore:
        return campo == QLatin1String("MatricolaProduttore");
    case TNVESK_CollMatricola::tnMatInterna:
        return campo == QLatin1String("CodInterno");
    case TNVESK_CollMatricola::tnMatEntrambe:
        return campo == QLatin1String("MatricolaProduttore") || campo == QLatin1String("CodInterno");
    case TNVESK_CollMatricola::tnMatNonCollegato:
        break;
    }
    return false;
}

// Two checks in order: the article-serial check with tnRichiedi, then the duplicate check on the
// document data. The serial is accepted only when the first passes and CheckMatricola returns
// false. It always uses the current row's article.
bool TFVeskViewGestioneImpianti::matricolaAccettata(const QString& valore) {
    const QString articolo = testo(rows().value(currentRow(), QStringLiteral("IdProdotto")));
    Db& db = Host::current().db();
    TFVeskDMMatricole m(db);
    if (!m.CheckArticoloMatricola(articolo, valore, TNVESK_TipoBlocco::tnRichiedi))
        return false;
    TRVESK_CheckMatricola chk;
    chk.Inizializza();
    chk.FlTipoDoc = TNVESK_TipoDoc::tnImpianto;
    // -1 stands for a document not yet stored, so no head of the archive is treated as this one.
    chk.KTestaDoc = hasDocument() && editState() != EditState::Insert
                        ? value(QStringLiteral("KImpiantiT")).toInt()
                        : -1;
    chk.IdProdotto = articolo;
    chk.IdMatricola = valore;
    chk.IdContoTp = testo(value(QStringLiteral("IdContoTp")));
    chk.IdConto = testo(value(QStringLiteral("IdConto")));
    chk.IdDestinazione = value(QStringLiteral("IdDestinazione")).toInt();
    return !m.CheckMatricola(chk);
}

// Serial checks run only for a checked field, with a current row, a non-blank value and a value
// that differs after trimming from the stored one. Clearing a serial or retyping the same one is
// never checked. A refusal leaves the old value.
void TFVeskViewGestioneImpianti::setRowValue(const QString& field, const QVariant& value) {
    const FieldDef& f = rows().fields().require(field);
    if (matricolaControllata(f.name) && currentRow() >= 0 && !testo(value).isEmpty() &&
        testo(value) != testo(rows().value(currentRow(), f.name)) &&
        !matricolaAccettata(testo(value)))
        throw SilentAbort(); // the checks have said why, or refuse silently
    DocumentController::setRowValue(field, value);
}

// The warranty label follows the current row whether or not the base accepted the selection.
bool TFVeskViewGestioneImpianti::selectRow(int row) {
    const bool ok = DocumentController::selectRow(row);
    aggiornaGaranzia();
    return ok;
}

// The warning days come from the installation type's GiorniAvviso, or 0 when the type is not
// found; an empty label is returned when there are no rows.
QString TFVeskViewGestioneImpianti::etichettaGaranzia() const {
    // A document just shown has its first row current before any row is chosen.
    const int i = currentRow() >= 0 ? currentRow() : (rows().count() > 0 ? 0 : -1);
    if (i < 0 || i >= rows().count())
        return {};
    int giorni = 0;
    if (const auto tipo = ImpiantiRepository(Host::current().db())
                              .tipo(testo(value(QStringLiteral("IdTipoImpianto")))))
        giorni = tipo->GiorniAvviso;
    return VESK_EtichettaGaranzia(rows().value(i, QStringLiteral("DataScGaranzia")).toDate(),
                                  rows().value(i, QStringLiteral("DataObsolescenza")).toDate(),
                                  giorni, m_oggi);
}

void TFVeskViewGestioneImpianti::aggiornaGaranzia() {
    putValue(QStringLiteral("_Garanzia"), etichettaGaranzia());
}

// Writes the contract description for the head's KContrattiT into the calculated field
// _DsContratto.
void TFVeskViewGestioneImpianti::aggiornaContratto() {
    const int k = value(QStringLiteral("KContrattiT")).toInt();
    putValue(QStringLiteral("_DsContratto"),
             ImpiantiRepository(Host::current().db()).estremiContratto(k));
}

// A new article copies its description cut to 60 characters, its unit and, when FlNoteFisse is 1,
// its notes. An article not found leaves the row's fields as they were.
void TFVeskViewGestioneImpianti::onRowValueChanged(const FieldDef& field) {
    const int i = currentRow();
    if (field.name == QLatin1String("IdProdotto")) {
        const QString articolo = testo(rows().value(i, field.name));
        Masters masters(Host::current());
        if (const auto a = masters.store().find(QStringLiteral("Articoli"), {articolo})) {
            putRowValue(i, QStringLiteral("Descrizione"), a->text(QStringLiteral("DsProdotto1")).left(60));
            putRowValue(i, QStringLiteral("IdUm"), a->text(QStringLiteral("IdUM1")));
            if (a->integer(QStringLiteral("FlNoteFisse")) == 1)
                putRowValue(i, QStringLiteral("Note01"), a->text(QStringLiteral("Note")));
            // The customer's own code of the article, else the article's.
            const auto cliente = masters.store().find(
                QStringLiteral("ArticoliCliFor"),
                {articolo, testo(value(QStringLiteral("IdContoTp"))), testo(value(QStringLiteral("IdConto")))});
            // The customer code is looked up by article, account type and account; a missing
            // record or an empty code falls back to the article code.
            const QString codice = cliente ? cliente->text(QStringLiteral("DsCodProdotto")) : QString();
            putRowValue(i, QStringLiteral("DsCodProdotto"), codice.isEmpty() ? articolo : codice);
        }
    }
    if (field.name == QLatin1String("DataScGaranzia") || field.name == QLatin1String("DataObsolescenza"))
        aggiornaGaranzia();
    DocumentController::onRowValueChanged(field);
}

// Needs the installation type first. A row index past the last row is refused, while -1 passes as
// the head. The dialog lists the contracts of the head's customer and destination.
void TFVeskViewGestioneImpianti::collegaContratto(int riga) {
    if (testo(value(QStringLiteral("IdTipoImpianto"))).isEmpty())
        throw UserError(QStringLiteral("Impostare il codice tipo impianto"));
    if (riga >= rows().count())
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    if (!isEditing())
        doEdit();
    auto d = std::make_unique<TFVeskViewDContrattiImpianto>(
        testo(value(QStringLiteral("IdContoTp"))), testo(value(QStringLiteral("IdConto"))),
        value(QStringLiteral("IdDestinazione")).toInt());
    presentaDialogo(std::move(d), [this, riga](TfdlgBase& dialogo) {
        const int k = static_cast<TFVeskViewDContrattiImpianto&>(dialogo).scelto();
        // The head gets the chosen contract and its description refreshed; a row gets only the
        // contract key.
        if (riga < 0) {
            putValue(QStringLiteral("KContrattiT"), k);
            aggiornaContratto();
        } else {
            putRowValue(riga, QStringLiteral("KContrattiT"), k);
        }
        Q_EMIT rowsChanged();
    });
}

// The excluded columns come from the company's settings and are matched in upper case.
void TFVeskViewGestioneImpianti::copiaRighe(const QList<QVariantMap>& sorgenti) {
    const QSet<QString> escluse =
        colonneEscluseCopiaImpianti(Host::current().company().path(QString()));
    // Keys, order, customer and destination are the new row's own.
    static const QStringList proprie = {
        QStringLiteral("KImpiantiR"), QStringLiteral("KImpiantiT"), QStringLiteral("NumOrdine"),
        QStringLiteral("IdContoTp"),  QStringLiteral("IdConto"),    QStringLiteral("IdDestinazione")};
    QStringList rifiutate;
    for (const QVariantMap& s : sorgenti) {
        // Each copied row starts as a fresh row, so its key, order, customer, destination, date
        // and quantity 1 are set before any copying.
        appendRow();
        const int i = currentRow();
        for (const QString& c : ImpiantiRepository::colonneRighe()) {
            // Own columns, excluded columns and columns the source lacks are skipped; serials are
            // handled after the article data.
            if (proprie.contains(c) || escluse.contains(c.toUpper()) || !s.contains(c))
                continue;
            if (c == QLatin1String("MatricolaProduttore") || c == QLatin1String("CodInterno"))
                continue;
            putRowValue(i, c, s.value(c));
        }
        // Runs the article handler on the copied article, so description, unit and customer code
        // come from the article as it is now, over the copied values.
        onRowValueChanged(rows().fields().require(QStringLiteral("IdProdotto")));
        for (const char* campo : {"MatricolaProduttore", "CodInterno"}) {
            const QString c = QString::fromLatin1(campo);
            const QString m = testo(s.value(c));
            if (m.isEmpty() || escluse.contains(c.toUpper()))
                continue;
            // Serials of a kind not checked are copied as they are; checked ones go through the
            // same acceptance as typing. A refusal is listed as "article/serial" and the row stays
            // without that serial.
            if (!matricolaControllata(c) || matricolaAccettata(m))
                putRowValue(i, c, m);
            else
                rifiutate << testo(s.value(QStringLiteral("IdProdotto"))) + QLatin1Char('/') + m;
        }
    }
    if (!rifiutate.isEmpty())
        KMessage(QStringLiteral("Matricole non copiate:\n") + rifiutate.join(QLatin1Char('\n')),
                 MsgType::Warning);
    // One change signal for the whole batch, after every row is copied.
    Q_EMIT rowsChanged();
}

// Needs a current row. Cancelling or entering blanks ends silently, and a path that does not exist
// is refused.
void TFVeskViewGestioneImpianti::collegaDocumento() {
    if (currentRow() < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    const std::optional<QString> file =
        KInputBox(QStringLiteral("Documento collegato"), QStringLiteral("File da collegare al rigo"));
    if (!file || file->trimmed().isEmpty())
        return;
    if (!QFileInfo::exists(file->trimmed()))
        throw UserError(QStringLiteral("File non trovato: ") + file->trimmed());
    // The file is filed in the documents folder under the next name of its kind.
    const QString nome = VESK_PreparaFile(Host::current().db(), VESK_CfgModulo.PathDocumenti,
                                          file->trimmed(), QStringLiteral("IMP"));
    if (!isEditing())
        doEdit();
    putRowValue(currentRow(), QStringLiteral("Documento"), QFileInfo(nome).fileName());
    Q_EMIT rowsChanged();
}

void TFVeskViewGestioneImpianti::apriDocumento() {
    const QString nome = currentRow() >= 0
                             ? testo(rows().value(currentRow(), QStringLiteral("Documento")))
                             : QString();
    if (nome.isEmpty())
        throw UserError(QStringLiteral("Nessun documento collegato al rigo"));
    // An absolute name is used as stored; any other name is taken relative to PathDocumenti.
    const QString percorso = QFileInfo(nome).isAbsolute()
                                 ? nome
                                 : QDir(VESK_CfgModulo.PathDocumenti).filePath(nome);
    if (!QFileInfo::exists(percorso))
        throw UserError(QStringLiteral("Documento non trovato: ") + percorso);
    apriIndirizzo(QUrl::fromLocalFile(percorso));
}

// A type not found changes nothing. Otherwise the head takes the type's series, and, when numera
// is true and numbering is automatic, the next number for the Impianti protocol, the head's year
// and that series.
void TFVeskViewGestioneImpianti::leggiTipo(bool numera) {
    const auto tipo = ImpiantiRepository(Host::current().db())
                          .tipo(testo(value(QStringLiteral("IdTipoImpianto"))));
    if (!tipo)
        return;
    putValue(QStringLiteral("Serie"), tipo->SerieImpianto);
    if (!numera || !numerazioneImpiantiAutomatica())
        return;
    const int n = NumerazioneDocumenti(Host::current().db())
                      .RecuperaNumDoc(static_cast<int>(TipoProtocollo::Impianti),
                                      value(QStringLiteral("Anno")).toInt(), tipo->SerieImpianto);
    // A number below 1 means no protocol exists for that year and series.
    if (n < 1)
        throw UserError(QStringLiteral("Protocolli Impianti non presenti!"));
    putValue(QStringLiteral("IdImpianto"), QString::number(n));
}

// The value before the change is kept so onValueChanged can put it back when it refuses the new
// one.
void TFVeskViewGestioneImpianti::beforeValueChange(const FieldDef& field) {
    m_valorePrecedente = value(field.name);
    DocumentController::beforeValueChange(field);
}

void TFVeskViewGestioneImpianti::onValueChanged(const FieldDef& field) {
    const bool nuovo = editState() == EditState::Insert;
    const QString n = field.name;
    // Restores the previous value and throws, so a refused edit leaves the head as it was.
    const auto rifiuta = [&](const QString& messaggio) {
        putValue(n, m_valorePrecedente);
        throw UserError(messaggio);
    };
    if (n == QLatin1String("IdTipoImpianto")) {
        // Series and number follow the type only while the head is new.
        leggiTipo(nuovo);
        aggiornaGaranzia();
    } else if (n == QLatin1String("Data")) {
        const QDate d = value(n).toDate();
        // A stored document cannot move to another year. A new one moves Anno to the date's year
        // and takes a new number for it, for example when the date is moved into the following
        // year.
        if (!nuovo && d.isValid() && d.year() != value(QStringLiteral("Anno")).toInt())
            rifiuta(QStringLiteral("Impossibile cambiare anno del documento!"));
        if (nuovo && d.isValid() && d.year() != value(QStringLiteral("Anno")).toInt()) {
            putValue(QStringLiteral("Anno"), d.year());
            leggiTipo(true);
        }
    } else if (n == QLatin1String("IdConto") && testo(value(n)) != testo(m_valorePrecedente)) {
        putValue(QStringLiteral("IdContoTp"), QStringLiteral("CL"));
        putValue(QStringLiteral("FlTipoDest"), 0);
        putValue(QStringLiteral("IdDestinazione"), 0);
    } else if (n == QLatin1String("IdDestinazione") && value(n).toInt() != 0) {
        Masters masters(Host::current());
        if (!masters.store().exists(QStringLiteral("Destinazioni"),
                                    {testo(value(QStringLiteral("IdContoTp"))),
                                     testo(value(QStringLiteral("IdConto"))), value(n).toInt()}))
            rifiuta(QStringLiteral("Codice destinazione errato"));
        putValue(QStringLiteral("FlTipoDest"), 1);
    }
    DocumentController::onValueChanged(field);
}

// A new head gets the working date and its year, customer type CL and the module's default type,
// before series and number are read for that type.
void TFVeskViewGestioneImpianti::doNew() {
    DocumentController::doNew();
    putValue(QStringLiteral("Data"), m_oggi);
    putValue(QStringLiteral("Anno"), m_oggi.year());
    putValue(QStringLiteral("IdContoTp"), QStringLiteral("CL"));
    putValue(QStringLiteral("IdTipoImpianto"), VESK_CfgModulo.IdTipoImpianto);
    putValue(QStringLiteral("_Garanzia"), QString());
    WindowController::guarded([&] { leggiTipo(true); });
}

// A row type of 0 and an empty article pass; a row type not found, an article not found or a zero
// quantity is refused.
void TFVeskViewGestioneImpianti::ControllaRighe(int i) {
    Masters masters(Host::current());
    const int tipoRigo = rows().value(i, QStringLiteral("TipoRigo")).toInt();
    if (tipoRigo != 0 && !masters.rowTypes().TRGetTipoRigo(tipoRigo, 1))
        throw UserError(QStringLiteral("Tipo rigo non valido"));
    const QString articolo = testo(rows().value(i, QStringLiteral("IdProdotto")));
    if (!articolo.isEmpty() && !masters.store().exists(QStringLiteral("Articoli"), {articolo}))
        throw UserError(QStringLiteral("Codice prodotto errato"));
    if (Decimal::fromVariant(rows().value(i, QStringLiteral("Quantita"))).isZero())
        throw UserError(QStringLiteral("Manca quantità"));
}

// The customer must exist, along with the type and a non-blank number. A missing date becomes 31
// December of Anno.
void TFVeskViewGestioneImpianti::ControlliTesta() {
    const QString tp = testo(value(QStringLiteral("IdContoTp")));
    const QString conto = testo(value(QStringLiteral("IdConto")));
    Masters masters(Host::current());
    if (conto.isEmpty() || !masters.store().exists(QStringLiteral("Clienti"), {tp, conto}))
        throw UserError(QStringLiteral("Codice cliente non valido"));
    if (!ImpiantiRepository(Host::current().db()).tipo(testo(value(QStringLiteral("IdTipoImpianto")))))
        throw UserError(QStringLiteral("Tipo impianto non trovato"));
    if (testo(value(QStringLiteral("IdImpianto"))).isEmpty())
        throw UserError(QStringLiteral("Impostare il numero/codice dell'impianto!"));
    if (!value(QStringLiteral("Data")).toDate().isValid())
        putValue(QStringLiteral("Data"), QDate(value(QStringLiteral("Anno")).toInt(), 12, 31));
    // FlTipoDest 1 with destination 0 falls back to 0. Kind 1 needs an existing destination, and
    // any other kind clears it.
    int tipoDest = value(QStringLiteral("FlTipoDest")).toInt();
    const int dest = value(QStringLiteral("IdDestinazione")).toInt();
    if (tipoDest == 1 && dest == 0)
        tipoDest = 0;
    if (tipoDest == 1 && !masters.store().exists(QStringLiteral("Destinazioni"), {tp, conto, dest}))
        throw UserError(QStringLiteral("Codice destinazione errato"));
    putValue(QStringLiteral("FlTipoDest"), tipoDest);
    if (tipoDest != 1)
        putValue(QStringLiteral("IdDestinazione"), 0);
    QStringList libero;
    for (const QString& c : campiConsegnaMerce())
        libero << testo(value(c));
    // The free delivery text is built from campiConsegnaMerce only for kind 2 and cleared
    // otherwise.
    putValue(QStringLiteral("ConsegnaMerce"), tipoDest == 2 ? consegnaMerce(libero) : QString());
    // A head with no rows is saved only after the user answers Yes; No aborts the save silently.
    if (rows().count() == 0 &&
        KMessage(QStringLiteral("Nessun rigo presente nel documento! Continui ?"),
                 MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
}

// Rows still in Loaded state are not checked. The first failing row is selected and named from 1,
// for example "Riga 3: Manca quantità" for a zero quantity on the third row.
void TFVeskViewGestioneImpianti::doSave() {
    for (int i = 0; i < rows().count(); ++i) {
        if (rows().stato(i) == Stato::Loaded)
            continue;
        try {
            ControllaRighe(i);
        } catch (const UserError& e) {
            selectRow(i);
            throw UserError(QStringLiteral("Riga %1: %2").arg(i + 1).arg(e.text()));
        }
    }
    // The head is checked after the rows, so its confirmation about an empty document comes last,
    // just before the base save.
    ControlliTesta();
    DocumentController::doSave();
    // When the store assigned a number other than the one shown, the user is told the number
    // stored.
    if (!m_store->numeroCambiato().isEmpty())
        KMessage(QStringLiteral("Il numero assegnato a questo documento e': %1")
                     .arg(m_store->numeroCambiato()),
                 MsgType::Information);
}

// Registers this window, the table and list windows, and the automatic generation window in the
// window registry.
void registerInstallationWindows() {
    WindowRegistry& r = WindowRegistry::instance();
    r.registerClass({QStringLiteral("TFVeskViewGestioneImpianti"),
                     QStringLiteral("Gestione Impianti"), [] {
                         return std::unique_ptr<WindowController>(
                             std::make_unique<TFVeskViewGestioneImpianti>());
                     }});
    registerInstallationTableWindows();
    registerInstallationListWindows();
    r.registerClass({QStringLiteral("TFvesk0054d"), QStringLiteral("Generazione Automatica Impianti"),
                     [] {
                         return std::unique_ptr<WindowController>(std::make_unique<TFvesk0054d>());
                     }});
}

} // namespace arv
