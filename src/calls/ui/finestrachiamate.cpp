/*
 * Drives the calls window: a document controller over ChiamateStore that adds the call-taking
 * rules to the generic new, edit, delete and save flow. beforeValueChange keeps each head field's
 * old value in m_valorePrecedente. onValueChanged dispatches to the regola* methods and, on
 * refusal, puts that value back before throwing. Saving runs ControlliPrimaDelSalvataggio, the
 * confirmation and the store's save, then reports the number and prints, mails and opens the
 * booked intervention from the store's outcome. Actions link installations and contracts, copy
 * rows, search, print and mail, while embedded panels follow the shown account.
 */
#include "finestrachiamate.h"

#include "chiamatestore.h"
#include "corpoemaildialog.h"
#include "ricercachiamatedialog.h"
#include "stampachiamata.h"
#include "storicochiamate.h"
#include "righecontrattochiamata.h"

#include "installations/ui/azioniimpianto.h"
#include "installations/ui/elencoimpianticontroller.h"

#include "calls/anagraficachiamata.h"
#include "calls/chiamaterepository.h"
#include "calls/emailchiamate.h"
#include "calls/regolechiamate.h"
#include "core/configurazione.h"
#include "core/dmivesk.h"
#include "core/modulo.h"
#include "core/numerazione.h"
#include "host/host.h"
#include "host/hostsettings.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/masters/rowtypes.h"
#include "host/print/report.h"
#include "host/window/windowregistry.h"
#include "interventions/calendari.h"
#include "interventions/gestioneinterventi.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <QDateTime>

namespace arv {

namespace {

// Codes are compared and bound as trimmed strings, so a code padded with spaces counts as the same
// code and a spaces-only one as empty.
QString testo(const QVariant& v) {
    return v.toString().trimmed();
}

// Indexed by TipoCl: 0 customer, 1 provisional customer, 2 supplier. Callers keep the index within
// 0..2 before reading it.
const QString kTipiConto[] = {QStringLiteral("CL"), QStringLiteral("CP"), QStringLiteral("FO")};

// The new store is owned by the DocumentController's unique_ptr from the constructor on; the
// window keeps only the raw pointer to read the save outcome.
ChiamateStore* nuovoStore() {
    return new ChiamateStore(Host::current().db(), chiamateDescription());
}

// True when the query yields at least one row. Each map key is a placeholder bound to its value,
// so a placeholder used twice in a query is bound under two names (see :i and :i2).
bool esiste(const QString& sql, const QVariantMap& valori) {
    SqlQuery q(Host::current().db(), sql);
    for (auto it = valori.constBegin(); it != valori.constEnd(); ++it)
        q.bind(it.key(), it.value());
    return q.exec().next();
}

} // namespace

// One hook shared by the whole program, empty until something assigns it; doSave calls it only
// when it is set, with the new intervention's key.
std::function<bool(int)>& TFVeskViewGestioneChiamate::apriIntervento() {
    static std::function<bool(int)> apri;
    return apri;
}

TFVeskViewGestioneChiamate::TFVeskViewGestioneChiamate()
    : TFVeskViewGestioneChiamate(nuovoStore()) {}

TFVeskViewGestioneChiamate::TFVeskViewGestioneChiamate(ChiamateStore* store)
    : DocumentController(chiamateDescription(), std::unique_ptr<DocumentStore>(store)),
      m_store(store) {
    // The operator's technician is the first PAST_Tecnici row for this user, by IdTecnico. With no
    // such row the technician stays empty and the operator is not an administrator, so deletes go
    // through the non-administrator checks.
    Db& db = Host::current().db();
    SqlQuery q(db, QStringLiteral("SELECT IdTecnico, FlAmministratore FROM PAST_Tecnici "
                                  "WHERE IdOperatore = :u ORDER BY IdTecnico"));
    q.bind(QStringLiteral(":u"), Host::current().user().IdUtente).exec();
    if (q.next()) {
        m_tecnicoOperatore = q.text(QStringLiteral("IdTecnico"));
        m_amministratore = q.integer(QStringLiteral("FlAmministratore")) == 1;
    }
    // The store needs the flag because remove hands it to EliminaChiamata.
    m_store->setAmministratore(m_amministratore);
    // A call is mostly its head: the view gives it most of the height, the rows the rest.
    setProperty("quotaTestata", 62);
    // The call's head is two wide columns of codes with their descriptions: the list of calls
    // gives way so that the head is read without scrolling sideways.
    setProperty("quotaMinimaElenco", 28);
    addAction({QStringLiteral("Disponibilita"), QStringLiteral("Disponibilità tecnico"),
               QStringLiteral("navigator")},
              [] {
                  // The technicians' agenda is not part of the program yet.
                  throw UserError(QStringLiteral("Funzione non ancora disponibile"));
              });
    addAction({QStringLiteral("RicercaChiamate"), QStringLiteral("Ricerca Chiamate"),
               QStringLiteral("navigator"), QStringLiteral("F3")},
              [this] {
                  // Searching narrows the list and opens another call, which would drop what is
                  // being typed.
                  if (isEditing())
                      throw UserError(QStringLiteral(
                          "Operazione non consentita in fase di inserimento/modifica"));
                  presentaDialogo(std::make_unique<TFVeskViewDRicercaChiamate>(),
                                  [this](TfdlgBase& dialogo) {
                                      auto& d = static_cast<TFVeskViewDRicercaChiamate&>(dialogo);
                                      // The list is narrowed to the keys found, under the search's
                                      // caption. listChanged lets the view reload it before the
                                      // chosen call is opened.
                                      recordList()->setKeys(QStringLiteral("KChiamateT"),
                                                            d.trovate(),
                                                            QStringLiteral("Ricerca Chiamate"));
                                      Q_EMIT listChanged();
                                      openDocument({{QStringLiteral("KChiamateT"), d.scelta()}});
                                  });
              });
    // modo 0 is the opening mail and 1 the closing one. isActionEnabled tells the closing actions
    // apart by the Chiusura ending of their name, and the recipient side by the EmailCliente or
    // EmailTecnico start.
    const struct {
        const char* nome;
        const char* caption;
        int modo;
        DestinatariEmailChiamata a;
    } mail[] = {{"EmailCliente", "eMail Cliente", 0, DestinatariEmailChiamata::Cliente},
                {"EmailClienteChiusura", "Cliente chius.", 1, DestinatariEmailChiamata::Cliente},
                {"EmailTecnico", "eMail Tecnico", 0, DestinatariEmailChiamata::Tecnici},
                {"EmailTecnicoChiusura", "Tecnico chius.", 1, DestinatariEmailChiamata::Tecnici}};
    for (const auto& m : mail)
        addAction({QString::fromLatin1(m.nome), QString::fromLatin1(m.caption), QStringLiteral("mail")},
                  [this, modo = m.modo, a = m.a] {
                      if (!hasDocument() || isEditing())
                          throw UserError(QStringLiteral(
                              "Operazione non consentita in fase di inserimento/modifica"));
                      // The mail is built from the stored call by its key, which is why editing
                      // must be over; modificaEmailConDialogo lets the operator change it before
                      // it goes.
                      InviaEMailCliTec(Host::current().db(), value(QStringLiteral("KChiamateT")).toInt(),
                                       modo, a, modificaEmailConDialogo);
                  });
    addAction({QStringLiteral("Impianto"), QStringLiteral("Impianto"), QStringLiteral("navigator")},
              [this] { collegaImpianto(); });
    addAction({QStringLiteral("TogliImpianto"), QStringLiteral("Togli impianto"),
               QStringLiteral("navigator")},
              [this] {
                  // Clearing a link first enters edit mode, so the 0, which means no installation,
                  // becomes a change to save like any other.
                  startEditingHere();
                  putValue(QStringLiteral("KImpiantiT"), 0);
                  Q_EMIT recordChanged();
              });
    addAction({QStringLiteral("Contratto"), QStringLiteral("Contratto"), QStringLiteral("navigator")},
              [this] { collegaContratto(); });
    addAction({QStringLiteral("TogliContratto"), QStringLiteral("Togli contratto"),
               QStringLiteral("navigator")},
              [this] {
                  startEditingHere();
                  putValue(QStringLiteral("KContrattiT"), 0);
                  Q_EMIT recordChanged();
              });
    addAction({QStringLiteral("RigheDaContratto"), QStringLiteral("Righe da Contratto"),
               QStringLiteral("rows")},
              [this] { righeDaContratto(); });
    addAction({QStringLiteral("RigheDaImpianto"), QStringLiteral("Righe da Impianto"),
               QStringLiteral("rows")},
              [this] { righeDaImpianto(); });
    addAction({QStringLiteral("StoricoChiamate"), QStringLiteral("Stor.Chiamate"),
               QStringLiteral("navigator"), QStringLiteral("F7")},
              [this] {
                  // The history is of one account, so there must be an account; it opens on the
                  // working date.
                  if (testo(value(QStringLiteral("IdConto"))).isEmpty())
                      throw UserError(QStringLiteral("Codice Cliente / Fornitore non assegnato"));
                  presentaDialogo(std::make_unique<TFVeskViewDStoricoChiamate>(
                                      testo(value(QStringLiteral("IdContoTp"))),
                                      testo(value(QStringLiteral("IdConto"))),
                                      value(QStringLiteral("IdDestinazione")).toInt(),
                                      Host::current().user().DataLavoro),
                                  [this](TfdlgBase& dialogo) {
                                      // Opening another call would lose what is being typed.
                                      if (isEditing()) {
                                          KMessage(QStringLiteral("Operazione non consentita in fase "
                                                                  "di inserimento/modifica"),
                                                   MsgType::Warning);
                                          return;
                                      }
                                      // A non-positive choice means nothing was picked, and the
                                      // shown call stays.
                                      const int k =
                                          static_cast<TFVeskViewDStoricoChiamate&>(dialogo).scelta();
                                      if (k > 0)
                                          openDocument({{QStringLiteral("KChiamateT"), k}});
                                  });
              });
    addAction({QStringLiteral("MovimentiCollegati"), QStringLiteral("Elenco Movimenti Collegati"),
               QStringLiteral("navigator")},
              [this] {
                  // The linked movements are read by the call's key, so a call must be shown.
                  if (!hasDocument())
                      throw UserError(QStringLiteral("Nessuna chiamata selezionata"));
                  presentaDialogo(std::make_unique<TFVeskViewDMovimentiChiamata>(
                                      value(QStringLiteral("KChiamateT")).toInt()),
                                  {});
              });
    // The three print actions share the print group and differ only in where
    // stampaChiamataMostrata sends the report.
    const QString stampa = QStringLiteral("print");
    addAction({QStringLiteral("Anteprima"), QStringLiteral("Anteprima"), stampa,
               QStringLiteral("F8"), QStringLiteral("preview")},
              [this] { stampaChiamataMostrata(PrintOutput::Preview); });
    addAction({QStringLiteral("Stampa"), QStringLiteral("Stampa"), stampa, QStringLiteral("Ctrl+P"),
               QStringLiteral("print")},
              [this] { stampaChiamataMostrata(PrintOutput::Printer); });
    addAction({QStringLiteral("PDF"), QStringLiteral("PDF"), stampa, QString(), QStringLiteral("pdf")},
              [this] { stampaChiamataMostrata(PrintOutput::Pdf); });
    addAction({QStringLiteral("Mappa"), QStringLiteral("Mappa"), QStringLiteral("navigator")},
              [this] {
                  Masters m(Host::current());
                  const QString tp = testo(value(QStringLiteral("IdContoTp")));
                  const QString conto = testo(value(QStringLiteral("IdConto")));
                  const int dest = value(QStringLiteral("IdDestinazione")).toInt();
                  // With a destination the map shows that address, otherwise the account's own; an
                  // unknown code of either is refused with the account message.
                  std::optional<MasterRecord> r = dest > 0 ? m.accounts().destinazione(tp, conto, dest)
                                                           : m.accounts().conto(tp, conto);
                  if (!r)
                      throw UserError(QStringLiteral("Codice Cliente / Fornitore non assegnato"));
                  DMIVESK().VESK_VisualizzaMappa(
                      r->text(QStringLiteral("RagioneSociale")), r->text(QStringLiteral("Indirizzo")),
                      r->text(QStringLiteral("IdCap")), r->text(QStringLiteral("Localita")),
                      r->text(QStringLiteral("IdProvincia")));
              });
}

TFVeskViewGestioneChiamate::~TFVeskViewGestioneChiamate() = default;

TFVeskViewDStoricoChiamate& TFVeskViewGestioneChiamate::storicoIncorporato() {
    // Built once, on first request, for the account shown at that moment; later changes of account
    // reach it through aggiornaPannelli, not by building it again.
    if (!m_storico) {
        m_storico = std::make_unique<TFVeskViewDStoricoChiamate>(
            testo(value(QStringLiteral("IdContoTp"))), testo(value(QStringLiteral("IdConto"))),
            value(QStringLiteral("IdDestinazione")).toInt(), Host::current().user().DataLavoro);
        m_storico->setIdentity(QStringLiteral("TFVeskViewDStoricoChiamate"),
                               QStringLiteral("Stor.Chiamate"), OpenMode::Table);
    }
    return *m_storico;
}

Tfvesk0034d& TFVeskViewGestioneChiamate::impiantiIncorporati() {
    if (!m_impianti) {
        FiltroImpianti f;
        f.IdContoTp = testo(value(QStringLiteral("IdContoTp")));
        f.IdConto = testo(value(QStringLiteral("IdConto")));
        // No account yet: an empty list, not every installation of the firm.
        if (f.IdConto.isEmpty())
            f.SoloKImpiantiT = -1;
        // Remembers the account the list was filtered on, so aggiornaPannelli filters again only
        // when the account changes.
        m_filtroImpianti = f.IdConto;
        m_impianti = std::make_unique<Tfvesk0034d>(f);
        m_impianti->setIdentity(QStringLiteral("Tfvesk0034d"), QStringLiteral("Impianti del cliente"),
                                OpenMode::Table);
    }
    return *m_impianti;
}

// Panels not yet built are skipped. The history is reset to the account and destination on every
// call. The installations are filtered again only when the account code differs from the last one
// used, so a change of destination alone does not reload them.
void TFVeskViewGestioneChiamate::aggiornaPannelli() {
    const QString tp = testo(value(QStringLiteral("IdContoTp")));
    const QString conto = testo(value(QStringLiteral("IdConto")));
    if (m_storico)
        m_storico->impostaConto(tp, conto, value(QStringLiteral("IdDestinazione")).toInt());
    if (m_impianti) {
        FiltroImpianti f;
        f.IdContoTp = tp;
        f.IdConto = conto;
        if (conto.isEmpty())
            f.SoloKImpiantiT = -1;
        if (conto != m_filtroImpianti) {
            m_filtroImpianti = conto;
            m_impianti->filtra(f);
        }
    }
}

bool TFVeskViewGestioneChiamate::apriDaStorico(int riga) {
    // False when there is no history panel or the row cannot be selected, when the key is not
    // positive, when it is the call already shown, or when opening fails.
    if (!m_storico || !m_storico->selectRow(riga))
        return false;
    const int k = m_storico->rowValue(riga, QStringLiteral("KChiamateT")).toInt();
    return k > 0 && k != value(QStringLiteral("KChiamateT")).toInt() &&
           openDocument({{QStringLiteral("KChiamateT"), k}});
}

void TFVeskViewGestioneChiamate::load() {
    Masters m(Host::current());
    // The rows' descriptive row type must be configured before the window loads; without it load
    // throws with the message and the base load never runs.
    if (!m.rowTypes().TRGetTipoRigoDefault(kTipoDocumentoRigheInterventi, RuoloTipoRigo::Descrittivo))
        throw UserError(QStringLiteral(
            "Non è stato trovato il tipo rigo descrittivo per il DDT. Occorre configurare la "
            "tabella dei tipi rigo DDT prima di proseguire."));
    DocumentController::load();
}

bool TFVeskViewGestioneChiamate::followUp(const QString& operation, const QVariantList& arguments) {
    // InitForm with one positive integer argument opens that call: a found call ends the handling
    // with true, a missing one warns and returns false. Any other operation, or an argument that
    // is not a positive number, goes to the base class.
    if (operation == QLatin1String("InitForm") && arguments.size() == 1) {
        bool numero = false;
        const int k = arguments.first().toInt(&numero);
        if (numero && k > 0) {
            if (openDocument({{QStringLiteral("KChiamateT"), k}}))
                return true;
            KMessage(QStringLiteral("Documento non trovato: %1").arg(k), MsgType::Warning);
            return false;
        }
    }
    return DocumentController::followUp(operation, arguments);
}

const EsitoSalvataggioChiamata& TFVeskViewGestioneChiamate::ultimoEsito() const {
    return m_store->esito();
}

bool TFVeskViewGestioneChiamate::isActionEnabled(const QString& name) const {
    // The mail buttons work on a stored call while browsing, when their mail is in use; the
    // closing ones only for a closed call.
    if (name.startsWith(QLatin1String("EmailCliente"), Qt::CaseInsensitive) ||
        name.startsWith(QLatin1String("EmailTecnico"), Qt::CaseInsensitive)) {
        // E.g. EmailTecnicoChiusura is on only with FlEmailTec above 0, a call shown and not being
        // edited, and FlChiusa equal to 1; names are matched ignoring case.
        const bool cliente = name.startsWith(QLatin1String("EmailCliente"), Qt::CaseInsensitive);
        const int impostazione = cliente ? VESK_CfgModulo.FlEmailCli : VESK_CfgModulo.FlEmailTec;
        const bool chiusura = name.endsWith(QLatin1String("Chiusura"), Qt::CaseInsensitive);
        return impostazione > 0 && hasDocument() && !isEditing() &&
               (!chiusura || value(QStringLiteral("FlChiusa")).toInt() == 1);
    }
    return DocumentController::isActionEnabled(name);
}

bool TFVeskViewGestioneChiamate::isReadOnly(const QString& field) const {
    // A closed call keeps who it was for, what it was and who took it.
    if (value(QStringLiteral("FlChiusa")).toInt() == 1 &&
        (field.compare(QLatin1String("IdConto"), Qt::CaseInsensitive) == 0 ||
         field.compare(QLatin1String("IdTipoChiamata"), Qt::CaseInsensitive) == 0 ||
         field.compare(QLatin1String("IdTecnico"), Qt::CaseInsensitive) == 0))
        return true;
    return DocumentController::isReadOnly(field);
}

// The base clears the record first; nuovaChiamata's defaults for the working date, the current
// time and the user are then written over it.
void TFVeskViewGestioneChiamate::doNew() {
    DocumentController::doNew();
    Host& host = Host::current();
    const QVariantMap n = nuovaChiamata(host.db(), host.user().DataLavoro, QTime::currentTime(),
                                        host.user().IdUtente);
    for (auto it = n.constBegin(); it != n.constEnd(); ++it)
        putValue(it.key(), it.value());
    putValue(QStringLiteral("TipoCl"), 0);
    putValue(QStringLiteral("IdContoTp"), QStringLiteral("CL"));
    // The requesting technician is the operator's own, empty when the operator is no technician.
    putValue(QStringLiteral("IdTecnicoRic"), m_tecnicoOperatore);
    // Run after TipoCl is set to 0 so the account look-up shows customers.
    impostaRicercaConto();
    // The number comes from the year of the working date, not of the call's date. A result below 1
    // means no numbering for calls that year, and the new call is refused with the message.
    const int numero = NumerazioneDocumenti(host.db()).RecuperaNumDoc(
        static_cast<int>(TipoProtocollo::Chiamate), host.user().DataLavoro.year());
    if (numero < 1)
        throw UserError(QStringLiteral("Protocolli Chiamate non presenti!"));
    putValue(QStringLiteral("IdChiamata"), numero);
}

void TFVeskViewGestioneChiamate::doEdit() {
    // The call's own check runs before the base enters edit mode, so a refusal leaves the call
    // being browsed.
    VESK_ControllaModificaChiamata(Host::current().db(), value(QStringLiteral("KChiamateT")).toInt());
    DocumentController::doEdit();
    // The look-up is set for the kind stored in the call, which may not be customers.
    impostaRicercaConto();
}

void TFVeskViewGestioneChiamate::doDelete() {
    // The refusals come before the confirmation, so the operator is never asked about a delete
    // that cannot happen; SilentAbort cancels without a further message.
    VESK_ControllaEliminazioneChiamata(Host::current().db(),
                                       value(QStringLiteral("KChiamateT")).toInt(), m_amministratore);
    if (HostSettings(Host::current().config()).confirmSaves() &&
        KMessage(QStringLiteral(" Conferma cancellazione ? "), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    DocumentController::doDelete();
}

void TFVeskViewGestioneChiamate::impostaRicercaConto() {
    // The account look-up follows the kind: customers, provisional customers, suppliers.
    FieldDef* f = record().fields().find(QStringLiteral("IdConto"));
    // qBound keeps the index inside kTipiConto even for an out-of-range TipoCl, e.g. 5 gives 2
    // (suppliers) and -1 gives 0. Provisional customers are read from ClientiProvv, the other
    // kinds from Clienti filtered by type.
    const int tipo = qBound(0, value(QStringLiteral("TipoCl")).toInt(), 2);
    f->lookup.table = tipo == 1 ? QStringLiteral("ClientiProvv") : QStringLiteral("Clienti");
    f->lookup.where = {{QStringLiteral("IdContoTp"), kTipiConto[tipo]}};
}

void TFVeskViewGestioneChiamate::beforeValueChange(const FieldDef& field) {
    // Runs before each head field change, so onValueChanged and regolaConto can compare with the
    // previous value or put it back.
    m_valorePrecedente = value(field.name);
    DocumentController::beforeValueChange(field);
}

// Fills the computed address from the account and destination, one line per entry, and brings the
// embedded panels to the same account.
void TFVeskViewGestioneChiamate::computeTotals() {
    QStringList righe;
    QString note;
    VESK_CompilaAnagrafica(Host::current().db(), value(QStringLiteral("TipoCl")).toInt(),
                           testo(value(QStringLiteral("IdContoTp"))),
                           testo(value(QStringLiteral("IdConto"))), note, righe,
                           value(QStringLiteral("IdDestinazione")).toInt());
    putValue(QStringLiteral("_Anagrafica"), righe.join(QLatin1Char('\n')));
    aggiornaPannelli();
}

// Reset first, so an emptied or changed account never keeps the old destination.
void TFVeskViewGestioneChiamate::regolaConto() {
    const int tipo = value(QStringLiteral("TipoCl")).toInt();
    const QString tp = testo(value(QStringLiteral("IdContoTp")));
    const QString conto = testo(value(QStringLiteral("IdConto")));
    putValue(QStringLiteral("IdDestinazione"), 0);
    if (conto.isEmpty())
        return;
    Host& host = Host::current();
    // Provisional customers are only checked for existence. The other kinds go through the account
    // test with the module's state and the call date; that test gives its own message, hence
    // SilentAbort. On either refusal the previous account is put back.
    if (tipo == 1) {
        if (!esiste(QStringLiteral("SELECT 1 FROM ClientiProvv WHERE IdContoTp = :tp AND IdConto = :c"),
                    {{QStringLiteral(":tp"), tp}, {QStringLiteral(":c"), conto}})) {
            putValue(QStringLiteral("IdConto"), m_valorePrecedente);
            throw UserError(QStringLiteral("Codice Cliente Provvisorio non valido"));
        }
    } else {
        if (!DMIVESK().VESK_TestContoTp(tp, conto, VESK_CfgModulo.IdStato,
                                        value(QStringLiteral("Data")).toDate())) {
            putValue(QStringLiteral("IdConto"), m_valorePrecedente);
            throw SilentAbort();
        }
        // For customers the account's FlDestinazioni becomes the destination, and the contracts'
        // state check runs.
        if (tipo == 0) {
            Masters m(host);
            if (const auto c = m.accounts().conto(tp, conto))
                putValue(QStringLiteral("IdDestinazione"), c->integer(QStringLiteral("FlDestinazioni")));
            DMIVESK().VESK_ControllaStatoContratti(tp, conto);
        }
    }
    // On a new call the moment the account is entered becomes the call time.
    if (nuova())
        putValue(QStringLiteral("OraInizio"), testoOraChiamata(QTime::currentTime()));
}

void TFVeskViewGestioneChiamate::regolaOggetto() {
    const QString oggetto = testo(value(QStringLiteral("IdOggetto")));
    if (oggetto.isEmpty())
        return;
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT DsOggetto, DsAggiuntiva, IdUbicazione, IdTipoIntervento, "
                              "Tempistica FROM PAST_Oggetti WHERE IdOggetto = :o"));
    q.bind(QStringLiteral(":o"), oggetto).exec();
    // An object not in PAST_Oggetti leaves the call as it is.
    if (!q.next())
        return;
    putValue(QStringLiteral("DsOggetto1"), q.text(QStringLiteral("DsOggetto")));
    putValue(QStringLiteral("DsOggetto2"), q.text(QStringLiteral("DsAggiuntiva")));
    putValue(QStringLiteral("IdUbicazione"), q.text(QStringLiteral("IdUbicazione")));
    const QString tipo = q.text(QStringLiteral("IdTipoIntervento"));
    putValue(QStringLiteral("IdTipoIntervento"), tipo);
    // The deadline is computed from the call date, its time and the object's Tempistica, and is
    // written only when VESK_ScadenzaChiamata returns one.
    if (const auto s = VESK_ScadenzaChiamata(value(QStringLiteral("Data")).toDate(),
                                             testo(value(QStringLiteral("OraInizio"))),
                                             q.integer(QStringLiteral("Tempistica")))) {
        putValue(QStringLiteral("DataScad"), s->DataScad);
        putValue(QStringLiteral("OraFine"), s->OraFine);
    }
    // An intervention is proposed only for a customer with a current technician and an object that
    // has an intervention type; the forecast date then follows the deadline when one is set.
    if (!tipo.trimmed().isEmpty() && !testo(value(QStringLiteral("IdTecnicoAtt"))).isEmpty() &&
        value(QStringLiteral("TipoCl")).toInt() == 0) {
        putValue(QStringLiteral("FlPrenIntervento"), 1);
        if (value(QStringLiteral("DataScad")).toDate().isValid())
            putValue(QStringLiteral("DataPrev"), value(QStringLiteral("DataScad")));
    }
}

void TFVeskViewGestioneChiamate::regolaPrenotazione() {
    if (value(QStringLiteral("FlPrenIntervento")).toInt() != 1)
        return;
    // Booking is only for customers: for another kind the flag is cleared before the refusal, so
    // it does not stay set.
    if (value(QStringLiteral("TipoCl")).toInt() != 0) {
        putValue(QStringLiteral("FlPrenIntervento"), 0);
        throw UserError(QStringLiteral("Attenzione! Funzionalità abilitata solo per i clienti"));
    }
    // On a stored call with no intervention yet, the intervention date becomes the call date. If
    // no forecast date is set, the forecast and execution dates become the call date plus one day.
    if (editState() == EditState::Edit && value(QStringLiteral("IdIntervento")).toInt() == 0) {
        const QDate data = value(QStringLiteral("Data")).toDate();
        putValue(QStringLiteral("DataIntervento"), data);
        if (!value(QStringLiteral("DataPrev")).toDate().isValid()) {
            putValue(QStringLiteral("DataPrev"), data.addDays(1));
            putValue(QStringLiteral("DataInter"), data.addDays(1));
        }
    }
}

// Works only with a forecast date. interattivo passes 0 to the calendar check, otherwise 1. The
// technician and the date are read back afterwards: a different technician replaces the current
// one. A later date moves the forecast, and the deadline when one is set, to that day, while an
// earlier one is ignored.
void TFVeskViewGestioneChiamate::controllaData(bool interattivo) {
    QString tecnico = testo(value(QStringLiteral("IdTecnicoAtt")));
    const QDate prevista = value(QStringLiteral("DataPrev")).toDate();
    if (!prevista.isValid())
        return;
    QDateTime data(prevista, QTime(0, 0));
    // The qualified name calls the free function of the same name, not this member.
    if (!::arv::controllaData(Host::current().db(), interattivo ? 0 : 1, tecnico, data))
        throw UserError(QStringLiteral("Errore in controllo data intervento!"));
    if (tecnico != testo(value(QStringLiteral("IdTecnicoAtt"))))
        putValue(QStringLiteral("IdTecnicoAtt"), tecnico);
    if (data.date() > prevista) {
        putValue(QStringLiteral("DataPrev"), data.date());
        if (value(QStringLiteral("DataScad")).toDate().isValid())
            putValue(QStringLiteral("DataScad"), data.date());
    }
}

void TFVeskViewGestioneChiamate::regolaDataPrevista() {
    if (value(QStringLiteral("FlPrenIntervento")).toInt() == 1)
        controllaData(true);
}

// Checked only when both are linked: the contract must be linked to the installation's head or to
// one of its rows. Each key is bound twice, once for each half of the UNION.
void TFVeskViewGestioneChiamate::controllaContrattoImpianto() const {
    const int contratto = value(QStringLiteral("KContrattiT")).toInt();
    const int impianto = value(QStringLiteral("KImpiantiT")).toInt();
    if (contratto == 0 || impianto == 0)
        return;
    if (!esiste(QStringLiteral("SELECT 1 FROM PAST_ImpiantiT WHERE KImpiantiT = :i AND KContrattiT = :c "
                               "UNION SELECT 1 FROM PAST_ImpiantiR WHERE KImpiantiT = :i2 "
                               "AND KContrattiT = :c2"),
                {{QStringLiteral(":i"), impianto},
                 {QStringLiteral(":c"), contratto},
                 {QStringLiteral(":i2"), impianto},
                 {QStringLiteral(":c2"), contratto}}))
        throw UserError(QStringLiteral("Il contratto indicato non è collegato all'impianto impostato"));
}

void TFVeskViewGestioneChiamate::regolaContratto() {
    const int contratto = value(QStringLiteral("KContrattiT")).toInt();
    if (contratto == 0)
        return;
    controllaContrattoImpianto();
    // With FlTecnicoIni at 1, the technician of the contract's latest intervention, by date and
    // then number, becomes both the initial and the current technician; a blank one changes
    // nothing.
    if (VESK_CfgModulo.FlTecnicoIni != 1)
        return;
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT IdTecnico FROM PAST_InterventiT WHERE KContrattiT = :c "
                              "ORDER BY DataInter DESC, IdIntervento DESC LIMIT 1"));
    q.bind(QStringLiteral(":c"), contratto).exec();
    if (q.next() && !q.text(QStringLiteral("IdTecnico")).trimmed().isEmpty()) {
        putValue(QStringLiteral("IdTecnico"), q.text(QStringLiteral("IdTecnico")));
        putValue(QStringLiteral("IdTecnicoAtt"), q.text(QStringLiteral("IdTecnico")));
    }
}

void TFVeskViewGestioneChiamate::onValueChanged(const FieldDef& field) {
    const QString n = field.name;
    // Puts back the value from before the change and throws, so a refused value never stays in the
    // field.
    const auto rifiuta = [&](const QString& messaggio) {
        putValue(n, m_valorePrecedente);
        throw UserError(messaggio);
    };
    const QString tp = testo(value(QStringLiteral("IdContoTp")));
    const QString conto = testo(value(QStringLiteral("IdConto")));
    // Account and object react only to a real change, compared trimmed; a zero destination or
    // contact is accepted without a check. The base class runs last, and only when no rule has
    // thrown.
    if (n == QLatin1String("TipoCl")) {
        const int tipo = value(n).toInt();
        if (tipo < 0 || tipo > 2)
            rifiuta(QStringLiteral("Tipo anagrafica non valido"));
        if (tipo != m_valorePrecedente.toInt()) {
            // A code of one kind is not valid for another, so a change of kind clears the account
            // and destination, and drops the booking for kinds other than customers.
            putValue(QStringLiteral("IdContoTp"), kTipiConto[tipo]);
            putValue(QStringLiteral("IdConto"), QString());
            putValue(QStringLiteral("IdDestinazione"), 0);
            if (tipo != 0)
                putValue(QStringLiteral("FlPrenIntervento"), 0);
        }
        // Runs even when the kind did not change, so the look-up always matches the kind shown.
        impostaRicercaConto();
    } else if (n == QLatin1String("IdConto") && testo(value(n)) != testo(m_valorePrecedente)) {
        regolaConto();
    } else if (n == QLatin1String("IdDestinazione") && value(n).toInt() != 0) {
        if (!esiste(QStringLiteral("SELECT 1 FROM Destinazioni WHERE IdContoTp = :tp AND IdConto = :c "
                                   "AND IdDestinazione = :d"),
                    {{QStringLiteral(":tp"), tp}, {QStringLiteral(":c"), conto},
                     {QStringLiteral(":d"), value(n).toInt()}}))
            rifiuta(QStringLiteral("Codice destinazione non valido "));
    } else if (n == QLatin1String("IdContatto") && value(n).toInt() != 0) {
        if (!esiste(QStringLiteral("SELECT 1 FROM Contatti WHERE IdContoTp = :tp AND IdConto = :c "
                                   "AND Progressivo = :k"),
                    {{QStringLiteral(":tp"), tp}, {QStringLiteral(":c"), conto},
                     {QStringLiteral(":k"), value(n).toInt()}}))
            rifiuta(QStringLiteral("Codice Contatto non valido"));
    } else if (n == QLatin1String("IdTipoMez")) {
        // On a new call, a means whose FlTipoChiamata is 2 books an intervention by itself.
        if (nuova() && esiste(QStringLiteral("SELECT 1 FROM PAST_TipoMez WHERE IdTipoMez = :m "
                                             "AND FlTipoChiamata = 2"),
                              {{QStringLiteral(":m"), testo(value(n))}}))
            putValue(QStringLiteral("FlPrenIntervento"), 1);
    } else if (n == QLatin1String("IdOggetto") && testo(value(n)) != testo(m_valorePrecedente)) {
        regolaOggetto();
    } else if (n == QLatin1String("FlPrenIntervento")) {
        regolaPrenotazione();
    } else if (n == QLatin1String("DataPrev")) {
        regolaDataPrevista();
    } else if (n == QLatin1String("OraInizio") && !testo(value(n)).isEmpty()) {
        // An empty time is let through here; the save requires it.
        if (!leggiOraChiamata(testo(value(n))))
            rifiuta(QStringLiteral("Impostare l'ora nel formato hh.mm "));
    }
    DocumentController::onValueChanged(field);
}

void TFVeskViewGestioneChiamate::appendRow() {
    DocumentController::appendRow();
    const int i = currentRow();
    // A new row starts not sent to the intervention; the product row type is put in only when one
    // is configured.
    putRowValue(i, QStringLiteral("FlIntervento"), 0);
    // A reported product is a product row of the intervention it may go to.
    Masters m(Host::current());
    if (const std::optional<int> tipo =
            m.rowTypes().TRGetTipoRigoDefault(kTipoDocumentoRigheInterventi, RuoloTipoRigo::Prodotto))
        putRowValue(i, QStringLiteral("TipoRigo"), *tipo);
}

void TFVeskViewGestioneChiamate::onRowValueChanged(const FieldDef& field) {
    const int i = currentRow();
    // A known product supplies its first description, cut to the field's 60 characters, and its
    // fixed notes when FlNoteFisse is 1. It also supplies the customer's own code for it, cleared
    // when the customer has none. An unknown product leaves the row as it is.
    if (field.name == QLatin1String("IdProdotto")) {
        const QString articolo = testo(rows().value(i, field.name));
        Masters m(Host::current());
        if (const auto a = m.store().find(QStringLiteral("Articoli"), {articolo})) {
            putRowValue(i, QStringLiteral("Descrizione"), a->text(QStringLiteral("DsProdotto1")).left(60));
            if (a->integer(QStringLiteral("FlNoteFisse")) == 1)
                putRowValue(i, QStringLiteral("Note01"), a->text(QStringLiteral("Note")));
            const auto cliente = m.store().find(
                QStringLiteral("ArticoliCliFor"),
                {articolo, testo(value(QStringLiteral("IdContoTp"))), testo(value(QStringLiteral("IdConto")))});
            putRowValue(i, QStringLiteral("DsCodProdotto"),
                        cliente ? cliente->text(QStringLiteral("DsCodProdotto")) : QString());
        }
    }
    // Only a new row linked to an installation row is sent to the intervention; stored rows keep
    // their flag.
    if (field.name == QLatin1String("KImpiantiR") && rows().stato(i) == Stato::New &&
        rows().value(i, field.name).toInt() != 0)
        putRowValue(i, QStringLiteral("FlIntervento"), 1);
    DocumentController::onRowValueChanged(field);
}

void TFVeskViewGestioneChiamate::ControlliPrimaDelSalvataggio() {
    // The checks run in the order of their messages, so the first missing item is the one
    // reported.
    const auto manca = [&](const char* campo) { return testo(value(QString::fromLatin1(campo))).isEmpty(); };
    if (!value(QStringLiteral("Data")).toDate().isValid())
        throw UserError(QStringLiteral("Data Chiamata non assegnato"));
    if (manca("OraInizio"))
        throw UserError(QStringLiteral("Ora Chiamata non assegnato"));
    // Five characters are not enough: "99:99" is no time and would break the deadline.
    const QString ora = testo(value(QStringLiteral("OraInizio")));
    if (ora.size() != 5 || !leggiOraChiamata(ora))
        throw UserError(QStringLiteral("Impostare l'ora nel formato hh.mm "));
    if (manca("IdTipoMez"))
        throw UserError(QStringLiteral("Tipo Mezzo non assegnato"));
    if (manca("IdOggetto"))
        throw UserError(QStringLiteral("Codice Oggetto chiamata non assegnato"));
    if (manca("IdTipoChiamata"))
        throw UserError(QStringLiteral("Codice Tipo Chiamata non assegnato"));
    if (manca("IdConto"))
        throw UserError(QStringLiteral("Codice Cliente / Fornitore non assegnato"));
    Db& db = Host::current().db();
    // A booking counts only for a customer whose call has no intervention number yet.
    const bool prenotata = value(QStringLiteral("FlPrenIntervento")).toInt() == 1 &&
                           value(QStringLiteral("TipoCl")).toInt() == 0 &&
                           value(QStringLiteral("IdIntervento")).toInt() == 0;
    // The group follows the initial technician's group when that has one, and only then is the
    // group required.
    if (!manca("IdTecnico")) {
        SqlQuery g(db, QStringLiteral("SELECT IdGruppo FROM PAST_Tecnici WHERE IdTecnico = :t"));
        g.bind(QStringLiteral(":t"), testo(value(QStringLiteral("IdTecnico")))).exec();
        if (g.next() && !g.text(QStringLiteral("IdGruppo")).trimmed().isEmpty())
            putValue(QStringLiteral("IdGruppo"), g.text(QStringLiteral("IdGruppo")));
    }
    if (prenotata) {
        // The day after the call by default, then the technician's calendar decides.
        if (!value(QStringLiteral("DataPrev")).toDate().isValid())
            putValue(QStringLiteral("DataPrev"), value(QStringLiteral("Data")).toDate().addDays(1));
        // The calendar may move the technician or the forecast date before the save.
        controllaData(true);
        if (!value(QStringLiteral("DataIntervento")).toDate().isValid())
            putValue(QStringLiteral("DataIntervento"), Host::current().user().DataLavoro);
    }
    if (manca("IdGruppo"))
        throw UserError(QStringLiteral("Codice gruppo non assegnato"));
    // Every call saved from this window is marked with origin 1.
    putValue(QStringLiteral("FlTipoChiamata"), 1);
    // A subtopic is kept only under a topic.
    if (manca("IdArgome"))
        putValue(QStringLiteral("IdSottoArg"), QString());
    controllaContrattoImpianto();
    const int dest = value(QStringLiteral("IdDestinazione")).toInt();
    // A destination in a restricted traffic zone only warns; the save goes on.
    if (dest > 0) {
        SqlQuery z(db, QStringLiteral("SELECT FlZonaTraffico FROM PAST_DatiCliDes WHERE IdContoTp = :tp "
                                      "AND IdConto = :c AND IdDestinazione = :d"));
        z.bind(QStringLiteral(":tp"), testo(value(QStringLiteral("IdContoTp"))))
            .bind(QStringLiteral(":c"), testo(value(QStringLiteral("IdConto"))))
            .bind(QStringLiteral(":d"), dest)
            .exec();
        if (z.next() && z.integer(QStringLiteral("FlZonaTraffico")) >= 1)
            KMessage(QStringLiteral("Attenzione. Indirizzo cliente in settore ZTL "), MsgType::Warning);
    }
}

void TFVeskViewGestioneChiamate::doSave() {
    ControlliPrimaDelSalvataggio();
    if (HostSettings(Host::current().config()).confirmSaves() &&
        KMessage(QStringLiteral(" Conferma registrazione ? "), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    // Read before the base save, since after it the call is no longer new; the print and the
    // opening mails depend on it.
    const bool nuovaSalvata = nuova();
    DocumentController::doSave();
    const EsitoSalvataggioChiamata& esito = m_store->esito();
    // A positive numeroCambiato means the save gave the call another number, which the operator is
    // told.
    if (esito.numeroCambiato > 0)
        KMessage(QStringLiteral("Il numero assegnato a questo documento e': %1").arg(esito.numeroCambiato),
                 MsgType::Information);
    // A new call is printed as configured; the print never undoes the save.
    if (nuovaSalvata && (VESK_CfgModulo.FlStChiamate == 2 ||
                         (VESK_CfgModulo.FlStChiamate == 1 &&
                          KMessage(QStringLiteral("Effettuo stampa chiamata ? "), MsgType::Confirmation,
                                   MsgButtons::YesNo) == mrYes)))
        WindowController::guarded([&] { stampaChiamataMostrata(PrintOutput::Preview); });
    // The opening mails of a new call, unless its means is one that mails by itself.
    if (nuovaSalvata &&
        !esiste(QStringLiteral("SELECT 1 FROM PAST_TipoMez WHERE IdTipoMez = :m AND FlTipoChiamata IN (1, 2)"),
                {{QStringLiteral(":m"), testo(value(QStringLiteral("IdTipoMez")))}}))
        InviaEMailCliTec(Host::current().db(), value(QStringLiteral("KChiamateT")).toInt(), 0,
                         DestinatariEmailChiamata::Tutti, modificaEmailConDialogo);
    // The booked intervention opens only when the save asks for it, gave a key and the hook is
    // set.
    if (esito.apriIntervento && esito.kInterventiT > 0 && apriIntervento())
        apriIntervento()(esito.kInterventiT);
}

void TFVeskViewGestioneChiamate::stampaChiamataMostrata(PrintOutput output) {
    // The print reads the stored call: what is on screen must be saved first.
    const int k = value(QStringLiteral("KChiamateT")).toInt();
    if (!hasDocument() || k <= 0)
        throw UserError(QStringLiteral("Nessun documento da stampare"));
    if (isModified())
        throw UserError(QStringLiteral("Salvare il documento prima di stamparlo"));
    PrintTarget target;
    // Preview keeps the default target. For the printer, a dismissed choice ends the print only
    // when a preview handler is present. For PDF the suggested name is
    // Chiamata_<year>_<number>.pdf, and an empty path cancels.
    switch (output) {
    case PrintOutput::Preview:
        break;
    case PrintOutput::Printer: {
        bool scelta = false;
        const QString stampante = choosePrinter(&scelta);
        if (hasPreviewHandler() && !scelta)
            return;
        target = PrintTarget::printer(stampante);
        break;
    }
    case PrintOutput::Pdf: {
        const QString file = choosePdfPath(QStringLiteral("Chiamata_%1_%2.pdf")
                                               .arg(value(QStringLiteral("Anno")).toInt())
                                               .arg(value(QStringLiteral("IdChiamata")).toInt()));
        if (file.isEmpty())
            return;
        target = PrintTarget::pdf(file);
        break;
    }
    }
    stampaChiamata(Host::current(), k, target);
}

// Enters edit mode from browsing with doEdit's checks; while already editing it does nothing.
void TFVeskViewGestioneChiamate::startEditingHere() {
    if (!isEditing()) {
        if (!hasDocument())
            throw UserError(QStringLiteral("Nessuna chiamata selezionata"));
        doEdit();
        setEditState(EditState::Edit);
    }
}

// The chosen installation stays only if it fits the linked contract. When the check fails, guarded
// reports it and the previous key is put back before the record is redrawn.
void TFVeskViewGestioneChiamate::collegaImpianto() {
    if (testo(value(QStringLiteral("IdConto"))).isEmpty())
        throw UserError(QStringLiteral("Codice Cliente / Fornitore non assegnato"));
    startEditingHere();
    FiltroImpianti f;
    f.IdContoTp = testo(value(QStringLiteral("IdContoTp")));
    f.IdConto = testo(value(QStringLiteral("IdConto")));
    f.IdDestinazione = value(QStringLiteral("IdDestinazione")).toInt();
    presentaDialogo(std::make_unique<Tfvesk0034d>(f), [this](TfdlgBase& d) {
        const int prima = value(QStringLiteral("KImpiantiT")).toInt();
        putValue(QStringLiteral("KImpiantiT"), static_cast<Tfvesk0034d&>(d).scelto());
        if (!WindowController::guarded([this] { controllaContrattoImpianto(); }))
            putValue(QStringLiteral("KImpiantiT"), prima);
        Q_EMIT recordChanged();
    });
}

// Like collegaImpianto, but the chosen contract goes through regolaContratto, so a contract that
// does not fit the installation is undone and one that fits may also set the technicians.
void TFVeskViewGestioneChiamate::collegaContratto() {
    if (testo(value(QStringLiteral("IdConto"))).isEmpty())
        throw UserError(QStringLiteral("Codice Cliente / Fornitore non assegnato"));
    startEditingHere();
    presentaDialogo(std::make_unique<TFVeskViewDContrattiImpianto>(
                        testo(value(QStringLiteral("IdContoTp"))), testo(value(QStringLiteral("IdConto"))),
                        value(QStringLiteral("IdDestinazione")).toInt()),
                    [this](TfdlgBase& d) {
                        const int prima = value(QStringLiteral("KContrattiT")).toInt();
                        putValue(QStringLiteral("KContrattiT"),
                                 static_cast<TFVeskViewDContrattiImpianto&>(d).scelto());
                        if (!WindowController::guarded([this] { regolaContratto(); }))
                            putValue(QStringLiteral("KContrattiT"), prima);
                        Q_EMIT recordChanged();
                    });
}

void TFVeskViewGestioneChiamate::righeDaContratto() {
    const int contratto = value(QStringLiteral("KContrattiT")).toInt();
    if (contratto == 0)
        throw UserError(QStringLiteral("Nessun contratto collegato alla chiamata"));
    startEditingHere();
    presentaDialogo(std::make_unique<TFVeskViewDRigheContrattoChiamata>(
                        contratto, value(QStringLiteral("Data")).toDate()),
                    [this](TfdlgBase& d) {
                        // The chosen contract row fills the current row, or a new one when none is
                        // selected.
                        const QVariantMap r = static_cast<TFVeskViewDRigheContrattoChiamata&>(d).scelta();
                        if (currentRow() < 0)
                            appendRow();
                        const int i = currentRow();
                        putRowValue(i, QStringLiteral("IdProdotto"), r.value(QStringLiteral("IdProdotto")));
                        // The product change is run by hand so description, notes and customer
                        // code follow the product, as when it is typed.
                        onRowValueChanged(rows().fields().require(QStringLiteral("IdProdotto")));
                        putRowValue(i, QStringLiteral("KContrattiR"), r.value(QStringLiteral("KContrattiR")));
                        // TipoRigoCon, when not 0, replaces the row type the product step left.
                        if (VESK_CfgModulo.TipoRigoCon != 0)
                            putRowValue(i, QStringLiteral("TipoRigo"), VESK_CfgModulo.TipoRigoCon);
                        Q_EMIT rowsChanged();
                    });
}

void TFVeskViewGestioneChiamate::righeDaImpianto() {
    const int impianto = value(QStringLiteral("KImpiantiT")).toInt();
    if (impianto == 0)
        throw UserError(QStringLiteral("Nessun impianto collegato alla chiamata"));
    startEditingHere();
    FiltroImpianti f;
    f.IdContoTp = testo(value(QStringLiteral("IdContoTp")));
    f.IdConto = testo(value(QStringLiteral("IdConto")));
    f.SoloKImpiantiT = impianto;
    // The dialog is built before it is shown, so an installation with no rows is refused without
    // opening it.
    auto dialogo = std::make_unique<TFVeskViewDRigheImpianto>(f);
    dialogo->setCaption(QStringLiteral("Righe da Impianto"));
    if (dialogo->rowCount() == 0)
        throw UserError(QStringLiteral("Nessuna riga presente per il documento selezionato"));
    presentaDialogo(std::move(dialogo), [this](TfdlgBase& d) {
        // Each chosen installation row becomes a new row, with the product's details, the
        // installation row key, the internal code and serial number, and TipoRigoImp when
        // configured.
        for (const QVariantMap& r : static_cast<TFVeskViewDRigheImpianto&>(d).scelte()) {
            appendRow();
            const int i = currentRow();
            putRowValue(i, QStringLiteral("IdProdotto"), r.value(QStringLiteral("IdProdotto")));
            onRowValueChanged(rows().fields().require(QStringLiteral("IdProdotto")));
            for (const char* c : {"KImpiantiR", "CodInterno", "MatricolaProduttore"})
                putRowValue(i, QString::fromLatin1(c), r.value(QString::fromLatin1(c)));
            if (VESK_CfgModulo.TipoRigoImp != 0)
                putRowValue(i, QStringLiteral("TipoRigo"), VESK_CfgModulo.TipoRigoImp);
            // A row of an installation goes to the intervention.
            putRowValue(i, QStringLiteral("FlIntervento"), 1);
        }
        Q_EMIT rowsChanged();
    });
}

// Registers the window class under its name, so the host can create the calls window by that name.
void registerCallDocumentWindows() {
    WindowRegistry::instance().registerClass(
        {QStringLiteral("TFVeskViewGestioneChiamate"), QStringLiteral("Gestione Chiamate"), [] {
             return std::unique_ptr<WindowController>(std::make_unique<TFVeskViewGestioneChiamate>());
         }});
}

} // namespace arv
