// The commands of the intervention window: links to contract, installation, call and file,
// rows from a contract or an installation, declarations of intent, "Forza Rif. Documento",
// duplication, print, map and contacts.

#include "dialoghiinterventi.h"
#include "finestrainterventi.h"

#include "calls/ui/righecontrattochiamata.h"
#include "core/configurazione.h"
#include "core/dmivesk.h"
#include "core/modulo.h"
#include "core/impianticontrolli.h"
#include "core/numerazione.h"
#include "host/desktop.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/masters/rowtypes.h"
#include "host/masters/testirighe.h"
#include "host/print/destinazionestampa.h"
#include "host/print/report.h"
#include "host/window/ricercherighe.h"
#include "host/window/tfdlgmemo.h"
#include "host/window/tfdlgordinamentorighe.h"
#include "installations/ui/elencoimpianticontroller.h"
#include "interventions/chiamataintervento.h"
#include "interventions/gestioneinterventi.h"
#include "interventions/ui/duplicaintervento.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "prints/tfvesk0017d.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace arv {

namespace {

// Blank or null values become an empty string, so code checks treat spaces as "no code".
QString testo(const QVariant& v) {
    return v.toString().trimmed();
}

} // namespace

// Registers every command of the intervention window with its name, caption, group ("navigator",
// "rows" or "print") and optional shortcut and icon. isActionEnabled decides when each one is
// available. Handlers report problems by throwing UserError with the message to show.
void TFVeskViewGestioneInterventi::installaAzioni() {
    const QString nav = QStringLiteral("navigator");
    const QString righe = QStringLiteral("rows");
    // "Salva" goes on, after the save, to the follow-up intervention or a new insert.
    addAction({QStringLiteral("Salva"), QStringLiteral("Salva"), nav, QStringLiteral("Ctrl+S"),
               QStringLiteral("save")},
              [this] { salva(); });
    // Shared guard for the commands that need a customer. It throws before editing starts, so a
    // refused command leaves the record unchanged.
    const auto richiedeCliente = [this] {
        if (testo(value(QStringLiteral("IdConto"))).isEmpty())
            throw UserError(QStringLiteral("Attenzione nessun codice cliente impostato!"));
    };
    addAction({QStringLiteral("CollegaContratto"), QStringLiteral("Ricerca Contratti  da collegare"), nav},
              [this, richiedeCliente] {
                  richiedeCliente();
                  // Editing starts before the dialog opens; the chosen contract is applied only in
                  // the callback, after the user confirms.
                  startEditingHere();
                  const InterventiT t = testa();
                  presentaDialogo(std::make_unique<TFVeskViewDContrattiDaCollegare>(
                                      t.IdContoTp, t.IdConto, t.IdDestinazione, t.DataInter),
                                  [this](TfdlgBase& d) {
                                      // The choice may be 0; collegaContratto ignores values ≤ 0.
                                      // Its UserError, for a contract not linked to the
                                      // installation, is raised inside guarded.
                                      const int k = static_cast<TFVeskViewDContrattiDaCollegare&>(d).scelto();
                                      WindowController::guarded([&] { collegaContratto(k); });
                                  });
              });
    addAction({QStringLiteral("TogliContratto"), QStringLiteral("Togli contratto"), nav}, [this] {
        startEditingHere();
        // Key 0 means no contract; aggiornaAnagrafiche refreshes the data shown for the head after
        // the change.
        putValue(QStringLiteral("KContrattiT"), 0);
        aggiornaAnagrafiche();
        Q_EMIT recordChanged();
    });
    addAction({QStringLiteral("CollegaImpianto"), QStringLiteral("Ricerca Impianti  da collegare"), nav},
              [this, richiedeCliente] {
                  richiedeCliente();
                  startEditingHere();
                  // The search is limited to installations of the head's account and destination.
                  FiltroImpianti f;
                  f.IdContoTp = testo(value(QStringLiteral("IdContoTp")));
                  f.IdConto = testo(value(QStringLiteral("IdConto")));
                  f.IdDestinazione = value(QStringLiteral("IdDestinazione")).toInt();
                  presentaDialogo(std::make_unique<Tfvesk0034d>(f), [this](TfdlgBase& d) {
                      const int k = static_cast<Tfvesk0034d&>(d).scelto();
                      WindowController::guarded([&] { collegaImpianto(k); });
                  });
              });
    addAction({QStringLiteral("TogliImpianto"), QStringLiteral("Togli impianto"), nav}, [this] {
        startEditingHere();
        putValue(QStringLiteral("KImpiantiT"), 0);
        aggiornaAnagrafiche();
        Q_EMIT recordChanged();
    });
    addAction({QStringLiteral("Chiamata"), QStringLiteral("Chiamata nr.:"), nav}, [this] {
        const int k = value(QStringLiteral("KChiamateT")).toInt();
        if (k <= 0)
            throw UserError(QStringLiteral("Nessuna chiamata collegata all'intervento"));
        // The host's opener may be missing or may refuse the "VESK0069F;<call key>" request; both
        // cases report the function as not available.
        if (!apriScelta() || !apriScelta()(QStringLiteral("VESK0069F;%1").arg(k)))
            throw UserError(QStringLiteral("Funzione non ancora disponibile"));
    });
    addAction({QStringLiteral("RigheDaContratto"), QStringLiteral("Righe da Contratto"), righe},
              [this] { righeDaContratto(); });
    addAction({QStringLiteral("RigheDaImpianto"), QStringLiteral("Righe da Impianto"), righe},
              [this] { righeDaImpianto(); });
    addAction({QStringLiteral("AggiornaRigheDurata"),
               QStringLiteral("Aggiorna dati righe interventi tipo durata/trasferta"), righe},
              [this] {
                  startEditingHere();
                  // Nothing changes when the user answers No.
                  if (KMessage(QStringLiteral("Confermi aggiornamento righe intervento relative a "
                                              "durata/trasferta ?"),
                               MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
                      return;
                  // The row being edited is posted first, so the recalculation sees it.
                  postaRiga();
                  AggiornaDatiTipoIntervento();
              });
    addAction({QStringLiteral("CercaDescrizione"), QStringLiteral("Cerca descrizione"), righe,
               QStringLiteral("F6")},
              [this] { cercaDescrizione(); });
    // Each entry gives the action name, the dialog caption, the field edited and whether that
    // field belongs to the current row (rows group) or to the head (navigator group).
    const struct {
        const char* nome;
        const char* caption;
        const char* campo;
        bool riga;
    } note[] = {{"NoteIntervento", "Note intervento", "Note", false},
                {"NoteDifetto", "Note difetto", "NoteDifetto", false},
                {"NoteRiga", "Descrizione aggiuntiva fattura", "Note01", true},
                {"DescrizioneGuasto", "Descrizione guasto", "Note02", true}};
    for (const auto& n : note)
        addAction({QString::fromLatin1(n.nome), QString::fromUtf8(n.caption), n.riga ? righe : nav},
                  [this, n] { modificaNota(QString::fromUtf8(n.caption), QString::fromLatin1(n.campo), n.riga); });
    addAction({QStringLiteral("OrdinamentoRighe"), QStringLiteral("Ordinamento righe"), righe},
              [this] { ordinamentoRighe(); });
    addAction({QStringLiteral("SelezionaLettera"), QStringLiteral("&Seleziona/Assegna lettera di intento"),
               nav},
              [this, richiedeCliente] {
                  // Letters of intent are checked as enabled before the customer is required.
                  if (!m_imp.lettereIntento)
                      throw UserError(QStringLiteral("Lettere di intento non gestite"));
                  richiedeCliente();
                  startEditingHere();
                  selezionaLettera(true);
                  Q_EMIT recordChanged();
              });
    addAction({QStringLiteral("CancellaLettera"),
               QStringLiteral("&Cancella assegnazione lettera di intento"), nav},
              [this] {
                  startEditingHere();
                  // Removing the letter also clears the exemption. The rows then take the new VAT
                  // setting, and totals are recomputed from it.
                  putValue(QStringLiteral("KLettera"), 0);
                  putValue(QStringLiteral("IdEsenzione"), QString());
                  aggiornaEsenzioneRighe();
                  computeTotals();
                  Q_EMIT recordChanged();
              });
    addAction({QStringLiteral("VisualizzaLettera"), QStringLiteral("&Visualizza dati lettera di intento"),
               nav},
              [this] {
                  const int k = value(QStringLiteral("KLettera")).toInt();
                  // A key ≤ 0 skips the lookup and reports that no letter is assigned.
                  const auto l = k > 0 ? m_masters->store().find(QStringLiteral("LettereIntento"), {k})
                                       : std::nullopt;
                  if (!l)
                      throw UserError(QStringLiteral("Nessuna lettera di intento assegnata"));
                  QStringList righe;
                  // Only the fields the letter record has are listed, one "Field: value" line
                  // each.
                  for (const char* c : {"NumeroLettera", "DataLettera", "DataInizio", "DataFine",
                                        "IdEsenzione", "Importo"})
                      if (l->has(QString::fromLatin1(c)))
                          righe << QStringLiteral("%1: %2").arg(QString::fromLatin1(c),
                                                                l->value(QString::fromLatin1(c)).toString());
                  KMessage(righe.join(QLatin1Char('\n')), MsgType::Information);
              });
    addAction({QStringLiteral("CollegaDocumento"), QStringLiteral("Collega documento esterno"), nav},
              [this] {
                  // A shown or edited intervention is needed to attach a file.
                  if (!hasDocument() && !isEditing())
                      throw UserError(QStringLiteral("Nessun intervento selezionato"));
                  const std::optional<QString> file = KInputBox(
                      QStringLiteral("Collega documento esterno"), QStringLiteral("File da collegare"));
                  if (!file || file->trimmed().isEmpty())
                      return;
                  if (!QFileInfo::exists(file->trimmed()))
                      throw UserError(QStringLiteral("File non trovato: ") + file->trimmed());
                  startEditingHere();
                  // The file is prepared under the documents path with "INT", the year and the
                  // number. Only the resulting file name is stored, and ApriDocumento rebuilds the
                  // path from PathDocumenti.
                  const QString nome = VESK_PreparaFile(
                      Host::current().db(), VESK_CfgModulo.PathDocumenti, file->trimmed(),
                      QStringLiteral("INT"), value(QStringLiteral("Anno")).toInt(),
                      value(QStringLiteral("IdIntervento")).toInt());
                  putValue(QStringLiteral("Documento"), QFileInfo(nome).fileName());
                  Q_EMIT recordChanged();
              });
    addAction({QStringLiteral("ApriDocumento"), QStringLiteral("Apri documento collegato"), nav}, [this] {
        const QString nome = testo(value(QStringLiteral("Documento")));
        if (nome.isEmpty())
            throw UserError(QStringLiteral("Nessun documento collegato"));
        // A relative name is resolved against PathDocumenti; an absolute name is used as it is.
        const QString percorso =
            QFileInfo(nome).isAbsolute() ? nome : QDir(VESK_CfgModulo.PathDocumenti).filePath(nome);
        if (!QFileInfo::exists(percorso))
            throw UserError(QStringLiteral("Documento non trovato: ") + percorso);
        apriIndirizzo(QUrl::fromLocalFile(percorso));
    });
    addAction({QStringLiteral("EliminaDocumento"), QStringLiteral("Elimina collegamento al documento"), nav},
              [this] {
                  if (testo(value(QStringLiteral("Documento"))).isEmpty())
                      throw UserError(QStringLiteral("Nessun documento collegato"));
                  if (KMessage(QStringLiteral("Eliminare il collegamento al documento ?"),
                               MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
                      return;
                  startEditingHere();
                  putValue(QStringLiteral("Documento"), QString());
                  Q_EMIT recordChanged();
              });
    addAction({QStringLiteral("ForzaRifDocumento"), QStringLiteral("Forza Rif. Documento"), nav}, [this] {
        // KTestaDoc > 0 means the intervention is invoiced; isActionEnabled already disables the
        // command in that case.
        if (value(QStringLiteral("KTestaDoc")).toInt() > 0)
            throw UserError(QStringLiteral("Intervento già fatturato: riferimento non modificabile"));
        startEditingHere();
        presentaDialogo(std::make_unique<TFVeskViewDForzaRifIntervento>(
                            value(QStringLiteral("Numero")).toInt(),
                            value(QStringLiteral("DataDocumento")).toDate()),
                        [this](TfdlgBase& d) {
                            auto& f = static_cast<TFVeskViewDForzaRifIntervento&>(d);
                            putValue(QStringLiteral("Numero"), f.numero());
                            // Number 0 clears the forced reference, leaving a null date and type
                            // -1. Any other number, for example 15, keeps the dialog's date and
                            // sets type 1.
                            putValue(QStringLiteral("DataDocumento"), f.numero() != 0 ? f.data() : QDate());
                            putValue(QStringLiteral("FlTipoDocumento"), f.numero() != 0 ? 1 : -1);
                            Q_EMIT recordChanged();
                        });
    });
    addAction({QStringLiteral("Duplica"), QStringLiteral("Duplica"), nav}, [this] {
        // Duplication works only while browsing, on a stored intervention.
        if (isEditing())
            throw UserError(QStringLiteral("Operazione non consentita in fase di inserimento/modifica"));
        const int k = value(QStringLiteral("KInterventiT")).toInt();
        if (!hasDocument() || k <= 0)
            throw UserError(QStringLiteral("Nessun intervento selezionato"));
        presentaDialogo(std::make_unique<TFVeskViewDDuplicaIntervento>(k), [this](TfdlgBase& d) {
            const int nuovo = static_cast<TFVeskViewDDuplicaIntervento&>(d).nuovoIntervento();
            if (nuovo > 0) {
                // The list is refreshed before the new intervention is opened, so the new record
                // is in the list it is shown from.
                refreshList({{QStringLiteral("KInterventiT"), nuovo}});
                openDocument({{QStringLiteral("KInterventiT"), nuovo}});
            }
        });
    });
    const QString stampa = QStringLiteral("print");
    addAction({QStringLiteral("Anteprima"), QStringLiteral("Anteprima"), stampa, QStringLiteral("F8"),
               QStringLiteral("preview")},
              [this] { stampaInterventoMostrato(PrintOutput::Preview); });
    addAction({QStringLiteral("Stampa"), QStringLiteral("Stampa"), stampa, QStringLiteral("Ctrl+P"),
               QStringLiteral("print")},
              [this] { stampaInterventoMostrato(PrintOutput::Printer); });
    addAction({QStringLiteral("PDF"), QStringLiteral("PDF"), stampa, QString(), QStringLiteral("pdf")},
              [this] { stampaInterventoMostrato(PrintOutput::Pdf); });
    // The last argument is the tooltip. isActionEnabled keeps this command disabled, and the
    // handler only reports it as not available.
    addAction({QStringLiteral("EmailFax"), QStringLiteral("eMail/Fax"), stampa, QString(), QString(),
               QStringLiteral("L'invio degli interventi per email non è ancora disponibile")},
              [] {
        throw UserError(QStringLiteral("Funzione non ancora disponibile"));
    });
    addAction({QStringLiteral("Mappa"), QStringLiteral("Mappa"), nav}, [this, richiedeCliente] {
        richiedeCliente();
        // With a destination, fields suffixed "DD" (for example "_RagSocDD") give the
        // destination's address; otherwise the customer's is used.
        const QString s = value(QStringLiteral("IdDestinazione")).toInt() > 0 ? QStringLiteral("DD")
                                                                             : QString();
        DMIVESK().VESK_VisualizzaMappa(
            testo(value(QStringLiteral("_RagSoc") + s)), testo(value(QStringLiteral("_Indirizzo") + s)),
            testo(value(QStringLiteral("_CAP") + s)), testo(value(QStringLiteral("_Localita") + s)),
            testo(value(QStringLiteral("_Provincia") + s)));
    });
    addAction({QStringLiteral("Contatti"), QStringLiteral("Contatti"), nav}, [this, richiedeCliente] {
        richiedeCliente();
        // The host is asked for "HOSTCONTATTI;CL;" followed by the account code; a missing or
        // refusing opener reports the function as not available.
        if (!apriScelta() ||
            !apriScelta()(QStringLiteral("HOSTCONTATTI;CL;") + testo(value(QStringLiteral("IdConto")))))
            throw UserError(QStringLiteral("Funzione non ancora disponibile"));
    });
}

// Names are compared without regard to case; any name not listed here is decided by
// DocumentController.
bool TFVeskViewGestioneInterventi::isActionEnabled(const QString& name) const {
    const auto e = [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (e("Duplica") || e("Anteprima") || e("Stampa") || e("PDF"))
        return hasDocument() && !isEditing();
    // Sorting needs editing and at least two rows.
    if (e("OrdinamentoRighe"))
        return isEditing() && rows().count() > 1;
    if (e("CercaDescrizione"))
        return isEditing() && currentRow() >= 0;
    if (e("EmailFax"))
        return false; // mailing of interventions is not part of the program yet
    // The link commands depend only on a positive key in the head, whether browsing or editing.
    if (e("RigheDaContratto"))
        return value(QStringLiteral("KContrattiT")).toInt() > 0;
    if (e("RigheDaImpianto"))
        return value(QStringLiteral("KImpiantiT")).toInt() > 0;
    if (e("Chiamata"))
        return value(QStringLiteral("KChiamateT")).toInt() > 0;
    if (e("SelezionaLettera") || e("CancellaLettera") || e("VisualizzaLettera"))
        return m_imp.lettereIntento && (hasDocument() || isEditing());
    // Forcing a reference needs a record that is not invoiced.
    if (e("ForzaRifDocumento"))
        return (hasDocument() || isEditing()) && value(QStringLiteral("KTestaDoc")).toInt() <= 0;
    return DocumentController::isActionEnabled(name);
}

// Reads the note from the current row or from the head and opens the text editor, read-only while
// browsing. The callback writes the new text through setRowValue or setValue, so a row note goes
// to the row current when the editor closes.
void TFVeskViewGestioneInterventi::modificaNota(const QString& caption, const QString& campo, bool riga) {
    const int i = currentRow();
    if (riga && i < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    // Read-only while browsing: the notes are changed in an editing.
    const bool soloLettura = !isEditing();
    const QString testoAttuale = riga ? rows().value(i, campo).toString() : value(campo).toString();
    modificaTesto(caption, testoAttuale, soloLettura, [this, campo, riga, i](const QString& nuovo) {
        if (riga) {
            setRowValue(campo, nuovo);
            Q_UNUSED(i);
        } else {
            setValue(campo, nuovo);
        }
    });
}

void TFVeskViewGestioneInterventi::cercaDescrizione() {
    const int i = currentRow();
    if (i < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    if (!isEditing())
        throw UserError(QStringLiteral("Operazione consentita solo in inserimento / modifica"));
    // The row type decides the search: descriptive rows pick a fixed text, valued rows with unit
    // quantity pick a recovery item, and any other type raises an error.
    const auto tipo = m_masters->rowTypes().TRGetTipoRigo(rows().value(i, QStringLiteral("TipoRigo")).toInt(),
                                                        kTipoDocumentoRigheInterventi);
    if (tipo && tipo->descrittivo()) {
        // A fixed text goes into the row's additional description, then into its memo.
        presentaDialogo(std::make_unique<TFVeskViewDSceltaCodice>(QStringLiteral("Testi Fissi"),
                                                                  testoFissoField("IdTesto", "Testo fisso")),
                        [this](TfdlgBase& d) {
                            const QString codice = static_cast<TFVeskViewDSceltaCodice&>(d).codice();
                            // An unknown code returns no text, and the row is left unchanged.
                            const auto testo = leggiTestoFisso(Host::current().db(), codice);
                            if (!testo)
                                return;
                            WindowController::guarded([&] {
                                // The fixed text replaces Note01, then the editor opens on Note01
                                // so the user can adjust it.
                                setRowValue(QStringLiteral("Note01"), *testo);
                                modificaNota(QStringLiteral("Descrizione aggiuntiva fattura"),
                                             QStringLiteral("Note01"), true);
                            });
                        });
        return;
    }
    if (tipo && tipo->valorizzato() && tipo->QtaUnitaria) {
        presentaDialogo(std::make_unique<TFVeskViewDSceltaCodice>(
                            QStringLiteral("Voci di Recupero"),
                            voceRecuperoField("IdVoceRecupero", "Voce di recupero")),
                        [this](TfdlgBase& d) {
                            const QString codice = static_cast<TFVeskViewDSceltaCodice&>(d).codice();
                            const auto voce = leggiVoceRecupero(Host::current().db(), codice);
                            if (!voce)
                                return;
                            WindowController::guarded([&] { applicaVoceRecupero(*voce); });
                        });
        return;
    }
    throw UserError(QStringLiteral("Nessuna ricerca per questo tipo di riga"));
}

// Overwrites the current row's description, VAT and accounting codes with the recovery item's,
// then recomputes the row and the totals.
void TFVeskViewGestioneInterventi::applicaVoceRecupero(const QVariantMap& voce) {
    const int i = currentRow();
    InterventiR r = riga(i);
    // The item's own description: the host has no languages.
    r.Descrizione = testo(voce.value(QStringLiteral("Descrizione"))).left(60);
    const QString esenzione = testo(value(QStringLiteral("IdEsenzione")));
    // The head's exemption takes the place of the item's VAT code whenever it is set.
    r.IdIva = !esenzione.isEmpty() ? esenzione : testo(voce.value(QStringLiteral("IdIva")));
    r.IdTipoRicavo = testo(voce.value(QStringLiteral("IdTipoRicavo")));
    r.IdContoRicavo = testo(voce.value(QStringLiteral("IdConto")));
    r.IdContoCCR = testo(voce.value(QStringLiteral("IdContoCCR")));
    r.IdVoceCR = testo(voce.value(QStringLiteral("IdVoceCR")));
    r.IdCommessa = testo(voce.value(QStringLiteral("IdCommessa")));
    scriviRiga(i, r);
    // The row is recomputed and recorded as the last row touched before the totals are summed.
    CalcolaImportiRigo(i, true);
    m_rigaToccata = i;
    computeTotals();
    Q_EMIT rowsChanged();
}

void TFVeskViewGestioneInterventi::ordinamentoRighe() {
    if (!isEditing())
        throw UserError(QStringLiteral("Operazione consentita solo in inserimento / modifica"));
    // Pending edits are posted so the sort dialog sees current values.
    postaRiga();
    QList<RigaDaOrdinare> righe;
    for (int i = 0; i < rows().count(); ++i)
        righe.append({i, rows().values(i)});
    // Rows are offered by row type, product, description and unit; the callback receives the
    // original indices in their new order.
    ordinaRighe(QStringLiteral("TipoRigo;IdProdotto;Descrizione;IdUm"),
                {QStringLiteral("Tipo rigo"), QStringLiteral("Articolo"), QStringLiteral("Descrizione"),
                 QStringLiteral("UM")},
                righe, [this](const QVariantList& ordine) {
                    QList<int> indici;
                    for (const QVariant& v : ordine)
                        indici << v.toInt();
                    reorderRows(indici);
                    // The order numbers follow the new order, by the usual steps.
                    for (int i = 0; i < rows().count(); ++i)
                        putRowValue(i, QStringLiteral("NumOrdine"), (i + 1) * 1024);
                    // With five rows the order numbers become 1024 … 5120 and the maximum 5120, so
                    // a row appended next continues after them.
                    m_maxNumOrdine = rows().count() * 1024;
                    Q_EMIT rowsChanged();
                    Q_EMIT stateChanged();
                });
}

// A key ≤ 0 (no choice made) does nothing.
void TFVeskViewGestioneInterventi::collegaContratto(int kContrattiT) {
    if (kContrattiT <= 0)
        return;
    const int impianto = value(QStringLiteral("KImpiantiT")).toInt();
    // With an installation linked, the contract must belong to it, or the link is refused before
    // anything changes.
    if (impianto > 0 && !VESK_VerificaContrattoImpianto(Host::current().db(), kContrattiT, impianto))
        throw UserError(QStringLiteral("Il contratto indicato non è collegato all'impianto impostato"));
    putValue(QStringLiteral("KContrattiT"), kContrattiT);
    aggiornaAnagrafiche();
    // The contract's type may name the intervention type its work is done under.
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT Y.IdTipoIntervento FROM PAST_ContrattiT C JOIN PAST_TipiContratto Y "
                              "ON Y.IdTipoContratto = C.IdTipoContratto WHERE C.KContrattiT = :k"));
    q.bind(QStringLiteral(":k"), kContrattiT).exec();
    const QString tipo = q.next() ? q.text(QStringLiteral("IdTipoIntervento")).trimmed() : QString();
    // A different type named by the contract's type is applied through regolaTipoIntervento, with
    // the previous value kept in m_valorePrecedente. Otherwise the current type's data are only
    // refreshed on the rows.
    if (!tipo.isEmpty() && tipo != testo(value(QStringLiteral("IdTipoIntervento")))) {
        m_valorePrecedente = value(QStringLiteral("IdTipoIntervento"));
        putValue(QStringLiteral("IdTipoIntervento"), tipo);
        regolaTipoIntervento(true);
    } else {
        AggiornaDatiTipoIntervento();
    }
    computeTotals();
    Q_EMIT recordChanged();
}

// Links an installation and, when the installation names a contract, replaces the head's contract
// with it. Without one, the head keeps its contract.
void TFVeskViewGestioneInterventi::collegaImpianto(int kImpiantiT) {
    if (kImpiantiT <= 0)
        return;
    putValue(QStringLiteral("KImpiantiT"), kImpiantiT);
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT KContrattiT FROM PAST_ImpiantiT WHERE KImpiantiT = :k"));
    q.bind(QStringLiteral(":k"), kImpiantiT).exec();
    if (q.next() && q.integer(QStringLiteral("KContrattiT")) > 0)
        putValue(QStringLiteral("KContrattiT"), q.integer(QStringLiteral("KContrattiT")));
    aggiornaAnagrafiche();
    Q_EMIT recordChanged();
}

void TFVeskViewGestioneInterventi::righeDaContratto() {
    const int contratto = value(QStringLiteral("KContrattiT")).toInt();
    if (contratto <= 0)
        throw UserError(QStringLiteral("Nessun contratto collegato all'intervento"));
    // Editing starts before the dialog, which lists the contract's rows for the intervention date;
    // with none, an error is raised and no dialog opens.
    startEditingHere();
    auto dialogo = std::make_unique<TFVeskViewDRigheContrattoChiamata>(
        contratto, value(QStringLiteral("DataInter")).toDate());
    if (dialogo->rowCount() == 0)
        throw UserError(QStringLiteral("Nessuna riga presente per il documento selezionato"));
    presentaDialogo(std::move(dialogo), [this](TfdlgBase& d) {
        const int k = static_cast<TFVeskViewDRigheContrattoChiamata&>(d).scelta()
                          .value(QStringLiteral("KContrattiR"))
                          .toInt();
        WindowController::guarded([&] { rigaDaContratto(k); });
    });
}

// Appends one row from a contract row. The product's defaults are read first and the contract's
// values are written over them, so changing this order would let the product overwrite the
// contract's data.
void TFVeskViewGestioneInterventi::rigaDaContratto(int kContrattiR) {
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT IdProdotto, Descrizione, Quantita, Prezzo, Sconto1, Sconto2, "
                              "Sconto3, Sconto4, Sconto5, FlCopie, MatricolaProduttore, CodInterno "
                              "FROM PAST_ContrattiR WHERE KContrattiR = :k"));
    q.bind(QStringLiteral(":k"), kContrattiR).exec();
    if (!q.next())
        throw UserError(QStringLiteral("Rigo contratto non trovato!"));
    appendRow();
    const int i = currentRow();
    InterventiR r = riga(i);
    r.KContrattiR = kContrattiR;
    if (VESK_CfgModulo.TipoRigoCon != 0)
        r.TipoRigo = VESK_CfgModulo.TipoRigoCon;
    r.IdProdotto = q.text(QStringLiteral("IdProdotto"));
    scriviRiga(i, r);
    if (!r.IdProdotto.trimmed().isEmpty())
        leggiDatiProdotto(i, true);
    // The row is read again because leggiDatiProdotto changed it.
    r = riga(i);
    r.Descrizione = q.text(QStringLiteral("Descrizione")).left(60);
    const int flCopie = q.integer(QStringLiteral("FlCopie"));
    // With copying enabled, quantity (only when nonzero), price, discounts and serial numbers come
    // from the contract. Otherwise only the price is copied, and only when the quantity is
    // read-only.
    if (VESK_CfgModulo.FlCopiaDaContratto) {
        // The contract row's quantity, price, discounts and serial come with it.
        if (!q.decimal(QStringLiteral("Quantita")).isZero())
            r.Quantita = q.decimal(QStringLiteral("Quantita"));
        r.Prezzo = q.decimal(QStringLiteral("Prezzo"));
        r.Sconto1 = q.decimal(QStringLiteral("Sconto1"));
        r.Sconto2 = q.decimal(QStringLiteral("Sconto2"));
        r.Sconto3 = q.decimal(QStringLiteral("Sconto3"));
        r.Sconto4 = q.decimal(QStringLiteral("Sconto4"));
        r.Sconto5 = q.decimal(QStringLiteral("Sconto5"));
        r.MatricolaProduttore = q.text(QStringLiteral("MatricolaProduttore"));
        r.CodInterno = q.text(QStringLiteral("CodInterno"));
    } else if (isRowReadOnly(QStringLiteral("Quantita"))) {
        r.Prezzo = q.decimal(QStringLiteral("Prezzo"));
    }
    // FlCopie 2 or 4 forces quantity 1 whatever was copied.
    if (flCopie == 2 || flCopie == 4)
        r.Quantita = Decimal(1);
    scriviRiga(i, r);
    CalcolaImportiRigo(i, true);
    m_rigaToccata = i;
    computeTotals();
    Q_EMIT rowsChanged();
}

void TFVeskViewGestioneInterventi::righeDaImpianto() {
    const int impianto = value(QStringLiteral("KImpiantiT")).toInt();
    if (impianto <= 0)
        throw UserError(QStringLiteral("Nessun impianto collegato all'intervento"));
    startEditingHere();
    FiltroImpianti f;
    f.IdContoTp = testo(value(QStringLiteral("IdContoTp")));
    f.IdConto = testo(value(QStringLiteral("IdConto")));
    // Only rows of the installation linked to the head are offered.
    f.SoloKImpiantiT = impianto;
    auto dialogo = std::make_unique<TFVeskViewDRigheImpianto>(f);
    dialogo->setCaption(QStringLiteral("Righe da Impianto"));
    if (dialogo->rowCount() == 0)
        throw UserError(QStringLiteral("Nessuna riga presente per il documento selezionato"));
    presentaDialogo(std::move(dialogo), [this](TfdlgBase& d) {
        // Each chosen row is added in its own guarded call; totals and the row signal follow once
        // for all of them.
        for (const QVariantMap& s : static_cast<TFVeskViewDRigheImpianto&>(d).scelte())
            WindowController::guarded([&] { rigaDaImpianto(s); });
        computeTotals();
        Q_EMIT rowsChanged();
    });
}

// Appends one row for a chosen installation row. The product's defaults come first; a non-empty
// description from the choice replaces the product's. Totals are left to the caller.
void TFVeskViewGestioneInterventi::rigaDaImpianto(const QVariantMap& s) {
    appendRow();
    const int i = currentRow();
    InterventiR r = riga(i);
    if (VESK_CfgModulo.TipoRigoImp != 0)
        r.TipoRigo = VESK_CfgModulo.TipoRigoImp;
    r.IdProdotto = testo(s.value(QStringLiteral("IdProdotto")));
    scriviRiga(i, r);
    if (!r.IdProdotto.isEmpty())
        leggiDatiProdotto(i, true);
    r = riga(i);
    if (!testo(s.value(QStringLiteral("Descrizione"))).isEmpty())
        r.Descrizione = testo(s.value(QStringLiteral("Descrizione"))).left(60);
    r.KImpiantiR = s.value(QStringLiteral("KImpiantiR")).toInt();
    r.CodInterno = testo(s.value(QStringLiteral("CodInterno")));
    r.MatricolaProduttore = testo(s.value(QStringLiteral("MatricolaProduttore")));
    // The scheme is taken from the installation row, else from the installation; FlManProg marks
    // whether one was found.
    r.IdSchema = schemaRigaImpianto(Host::current().db(), r.KImpiantiR);
    r.FlManProg = r.IdSchema != 0 ? 1 : 0;
    scriviRiga(i, r);
    CalcolaImportiRigo(i, true);
    m_rigaToccata = i;
}

void TFVeskViewGestioneInterventi::stampaInterventoMostrato(PrintOutput output) {
    // The print reads the stored intervention: what is on screen must be saved first.
    const int k = value(QStringLiteral("KInterventiT")).toInt();
    if (!hasDocument() || k <= 0)
        throw UserError(QStringLiteral("Nessun documento da stampare"));
    if (isModified())
        throw UserError(QStringLiteral("Salvare il documento prima di stamparlo"));
    // -1 leaves the choice of layout to stampaIntervento; with FlStInterventi 3 the user picks
    // one, numbered 1 to 3, and cancelling prints nothing.
    int tipo = -1;
    if (VESK_CfgModulo.FlStInterventi == 3) {
        const int n = scegli(QStringLiteral("Tipo Stampa Intervento"),
                             {QStringLiteral("Rapporto di intervento"),
                              QStringLiteral("Rapporto senza importi"),
                              QStringLiteral("Tempi e tecnici")});
        if (n < 0)
            return;
        tipo = n + 1;
    }
    // The proposed file name is "Intervento_<Anno>_<IdIntervento>.pdf"; with no target, nothing is
    // printed.
    const auto target = destinazioneStampa(output, QStringLiteral("Intervento_%1_%2.pdf")
                                                        .arg(value(QStringLiteral("Anno")).toInt())
                                                        .arg(value(QStringLiteral("IdIntervento")).toInt()));
    if (target)
        stampaIntervento(Host::current(), k, *target, tipo);
}

} // namespace arv
