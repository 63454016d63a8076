// The contract window's notes, its read-only views over the stored rows, its Word documents and
// the propagation of a changed instalment to the other instalments of its split.
#include "finestracontratti.h"

#include "contracts/contrattirepository.h"
#include "contracts/print/elencodocumenti.h"
#include "contracts/righecontratto.h"
#include "contracts/ui/dialoghicontratto.h"
#include "contracts/ui/frazioneupdatecontroller.h"
#include "host/host.h"
#include "platform/error.h"

namespace arv {

namespace {

// Gives the rows as stored in the database, not the ones being typed, so the views show the saved
// state. A contract not yet saved (key 0 or less) gives an empty list without querying. A
// repository is opened on Host::current's database at each call.
QList<ContrattiR> righeArchiviate(int kContrattiT) {
    if (kContrattiT <= 0)
        return {};
    return ContrattiRepository(Host::current().db()).righe(kContrattiT);
}

} // namespace

// With a display hook installed, the dialog is shown to the user. Without one, its "Conferma"
// action is triggered at once, so the dialog runs as if confirmed.
void TFVeskViewContratti::mostra(TfdlgBase& dialogo) {
    if (mostraDialogo())
        mostraDialogo()(dialogo);
    else
        dialogo.trigger(QStringLiteral("Conferma"));
}

// The view actions read the stored rows through righeArchiviate. The decimals are read once, when
// the actions are installed, and each lambda keeps that copy.
void TFVeskViewContratti::installaAzioniConsultazione() {
    const QString note = QStringLiteral("notes");
    addAction({QStringLiteral("NoteContratto"), QStringLiteral("Note contratto"), note},
              [this] { noteTesta(); });
    addAction({QStringLiteral("NoteRiga"), QStringLiteral("Note riga"), note},
              [this] { noteRiga(); });
    const QString viste = QStringLiteral("views");
    const int decimali = sessione().parametri.GetDecimali(2);
    addAction({QStringLiteral("Valori"), QStringLiteral("Valori"), viste}, [this, decimali] {
        auto d = TFVeskViewDElencoContratto::valori(testa(), righeArchiviate(testa().KContrattiT),
                                                    decimali);
        mostra(*d);
    });
    addAction({QStringLiteral("SituazioneMonte"), QStringLiteral("Situazione monte"), viste},
              [this, decimali] {
                  auto d = TFVeskViewDElencoContratto::monte(
                      righeArchiviate(testa().KContrattiT), decimali);
                  mostra(*d);
              });
    addAction({QStringLiteral("Storico"), QStringLiteral("Storico"), viste}, [this, decimali] {
        if (currentRow() < 0)
            throw UserError(QStringLiteral("Nessuna riga selezionata"));
        // Storico works on the current grid row, found by its KContrattiR key.
        const int k = rows().value(currentRow(), QStringLiteral("KContrattiR")).toInt();
        auto d = TFVeskViewDElencoContratto::storico(k, righeArchiviate(testa().KContrattiT),
                                                     decimali);
        mostra(*d);
    });
    addAction({QStringLiteral("RigheOrdinate"), QStringLiteral("Righe ordinate"), viste},
              [this, decimali] {
                  auto d = TFVeskViewDElencoContratto::righeOrdinate(
                      righeArchiviate(testa().KContrattiT), decimali);
                  mostra(*d);
              });
    const QString stampe = QStringLiteral("print");
    addAction({QStringLiteral("Contratto"), QStringLiteral("Contratto"), stampe},
              [this] { documentoWord(1); });
    addAction({QStringLiteral("DisdettaWord"), QStringLiteral("Disdetta Word"), stampe},
              [this] { documentoWord(2); });
}

// flWord is 1 for the contract document and 2 for the cancellation letter, as the two print
// actions pass them.
void TFVeskViewContratti::documentoWord(int flWord) {
    if (!hasDocument() || testa().KContrattiT <= 0)
        throw UserError(QStringLiteral("Nessun contratto selezionato"));
    // The document is written from the stored contract: what is typed must be saved first.
    if (isModified())
        throw UserError(QStringLiteral("Salvare il contratto prima di stamparlo"));
    Host& host = Host::current();
    const ContrattiT t = testa();
    const EsitoEsportazioneWord esito =
        esportaContrattiWord(host, parametriContratto(t, host.user().DataLavoro, flWord));
    // A cancellation letter written is a cancellation sent on the working date.
    if (flWord == 2 && !esito.documenti.isEmpty()) {
        // The sending date is stored directly in the database. The contract is then reopened by
        // its key, so the window shows the stored date instead of its old copy.
        ContrattiRepository(host.db()).impostaDataInvioDisdetta(t.KContrattiT,
                                                                host.user().DataLavoro);
        openDocument({{QStringLiteral("KContrattiT"), t.KContrattiT}});
    }
}

// Each note is compared as text with the field's current value. Edit mode is entered only when at
// least one differs, so a dialog confirmed without changes leaves the contract unmodified.
void TFVeskViewContratti::noteTesta() {
    if (!hasDocument())
        throw UserError(QStringLiteral("Nessun contratto selezionato"));
    TFVeskViewDNoteContratto d(QStringLiteral("Note Contratto"),
                               TFVeskViewDNoteContratto::noteTesta(), record().values(0));
    mostra(d);
    if (!d.accepted())
        return;
    const QVariantMap n = d.note();
    bool cambiate = false;
    for (auto it = n.constBegin(); it != n.constEnd(); ++it)
        cambiate = cambiate || value(it.key()).toString() != it.value().toString();
    if (!cambiate)
        return;
    if (!isEditing())
        doEdit();
    for (auto it = n.constBegin(); it != n.constEnd(); ++it)
        putValue(it.key(), it.value());
    Q_EMIT stateChanged();
}

// Works like noteTesta on the selected row, with putRowValue instead of putValue.
void TFVeskViewContratti::noteRiga() {
    if (currentRow() < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    const int i = currentRow();
    TFVeskViewDNoteContratto d(QStringLiteral("Note riga"), TFVeskViewDNoteContratto::noteRiga(),
                               rows().values(i));
    mostra(d);
    if (!d.accepted())
        return;
    const QVariantMap n = d.note();
    bool cambiate = false;
    for (auto it = n.constBegin(); it != n.constEnd(); ++it)
        cambiate = cambiate || rows().value(i, it.key()).toString() != it.value().toString();
    if (!cambiate)
        return;
    if (!isEditing())
        doEdit();
    for (auto it = n.constBegin(); it != n.constEnd(); ++it)
        putRowValue(i, it.key(), it.value());
    // Records which instalment changed, so that propagaRata can offer to update the rest of its
    // split when the user moves to another row.
    m_rataToccata = rows().value(i, QStringLiteral("KContrattiR")).toInt();
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
}

void TFVeskViewContratti::propagaRata() {
    // The marker is cleared before any check, so each change is offered for propagation at most
    // once, whatever happens next.
    const int k = m_rataToccata;
    m_rataToccata = 0;
    // Without a way to ask (vesk, scripts), the siblings stay as they are.
    if (k == 0 || !mostraAggiornamentoRate())
        return;
    // Finds the grid index of the touched row. A row that is gone, or that is no longer marked
    // Changed, ends the propagation.
    int i = -1;
    for (int j = 0; j < rows().count(); ++j)
        if (rows().value(j, QStringLiteral("KContrattiR")).toInt() == k)
            i = j;
    if (i < 0 || rows().stato(i) != Stato::Changed)
        return;
    // The split's rules work on a copy of the rows shown, the changed instalment loaded as it
    // was stored and then changed, so that the copy knows it changed.
    QVariantMap originale;
    for (const EditingCopy::Row& r : rows().allRows())
        if (r.values.value(QStringLiteral("KContrattiR")).toInt() == k)
            originale = r.original;
    QList<ContrattiR> visibili;
    // The copy holds every shown row, except that the touched row holds its stored values.
    // aggiorna then applies the current values, so the copy records the change.
    for (int j = 0; j < rows().count(); ++j)
        visibili.append(recordDaValori<ContrattiR>(j == i ? originale : rows().values(j)));
    RigheContratto copia(sessione().parametri);
    copia.carica(visibili);
    copia.aggiorna(i, recordDaValori<ContrattiR>(rows().values(i)));
    TFVeskDMContratti dm(sessione().parametri);
    dm.setDb(&Host::current().db());
    const ContrattiT t = testa();
    // When propaga returns false, the grid is left exactly as it was.
    if (!TFpersViewDContrattiFrazioneUpdate::propaga(
            dm, t, copia, i,
            [](TFpersViewDContrattiFrazioneUpdate& d) { mostraAggiornamentoRate()(d); }))
        return;
    // Every row except the touched one is rewritten from the copy, up to the shorter of the two
    // counts. The totals are then recomputed.
    for (int j = 0; j < rows().count() && j < copia.count(); ++j)
        if (j != i)
            scriviRiga(j, copia.riga(j));
    computeTotals();
    Q_EMIT rowsChanged();
}

// A single static hook shared by every contract window. It starts empty, and while it is empty
// propagaRata does nothing.
TFVeskViewContratti::MostraAggiornamentoRate& TFVeskViewContratti::mostraAggiornamentoRate() {
    static MostraAggiornamentoRate mostra;
    return mostra;
}

bool TFVeskViewContratti::selectRow(int row) {
    // Propagation runs only when the selection actually moves, and always before the new row is
    // selected.
    if (row != currentRow())
        WindowController::guarded([this] { propagaRata(); });
    return DocumentController::selectRow(row);
}

} // namespace arv
