/*
 * Builds and runs the dialog that copies chosen columns from an edited instalment row onto its
 * sibling rows. `propaga` is the entry point. It asks the data module whether the row needs
 * propagating, builds the dialog and calls `InitForm`, which records the edited row's key and the
 * indices of its siblings. It then passes the dialog to `esegui` to be shown. The record fields
 * are five flags that `scelte` reads back by name, and the rows shown are the siblings, read from
 * `m_righe.copia()` by index. `conferma` applies the update through the data module and sets the
 * accepted flag, which `propaga` returns.
 */
#include "frazioneupdatecontroller.h"

#include "host/kmessage.h"
#include "platform/error.h"

namespace arv {

namespace {

// Each flag is read back in `scelte` by the same name, so a name changed here must change there
// too, or that choice always reads as unset.
FieldSet campiScelte() {
    const auto flag = [](const char* name, const char* caption) {
        return FieldDef{.name = QString::fromLatin1(name),
                        .caption = QString::fromUtf8(caption),
                        .type = FieldType::Flag};
    };
    // Named as the columns they copy, so that scripts and field hiding find them by those names.
    return FieldSet{flag("Descrizione", "Descrizione"), flag("Prezzo", "Prezzo Unitario/Sconti"),
                    flag("Note02", "Note aggiuntive fatture"),
                    flag("MatricolaProduttore", "Matricola"), flag("CodInterno", "Codice Interno")};
}

} // namespace

TFpersViewDContrattiFrazioneUpdate::TFpersViewDContrattiFrazioneUpdate(TFVeskDMContratti& dm,
                                                                       const ContrattiT& testa,
                                                                       RigheContratto& righe,
                                                                       QObject* parent)
    : WindowController(parent), m_dm(dm), m_testa(testa), m_righe(righe) {
    setRecordFields(campiScelte());
    setCaption(QStringLiteral("Modifica Righe Frazionate"));
    const QString group = QStringLiteral("dialog");
    // Both actions share the "dialog" group; each answer of No in `conferma` or `annulla` returns
    // without closing.
    addAction({QStringLiteral("Conferma"), QStringLiteral("Conferma"), group,
               QStringLiteral("Ctrl+Return"), QStringLiteral("ok")},
              [this] { conferma(); });
    addAction({QStringLiteral("Annulla"), QStringLiteral("Annulla"), group, QStringLiteral("Esc"),
               QStringLiteral("cancel")},
              [this] { annulla(); });
}

// The key is stored rather than the index so that `rigaModificata` can find the row again after
// the update has changed `m_righe`. `rowsChanged` makes the view re-read the sibling rows.
bool TFpersViewDContrattiFrazioneUpdate::InitForm(int riga) {
    m_kContrattiR = m_righe.riga(riga).KContrattiR;
    m_sorelle = m_dm.righeSorelle(m_righe, riga);
    Q_EMIT rowsChanged();
    return !m_sorelle.isEmpty();
}

int TFpersViewDContrattiFrazioneUpdate::rigaModificata() const {
    return m_righe.indiceDi(m_kContrattiR);
}

ScelteAggiornamentoRate TFpersViewDContrattiFrazioneUpdate::scelte() const {
    // A flag counts as chosen when its value converts to a nonzero int; an unset or non-numeric
    // value converts to 0 and reads as false.
    const auto scelto = [this](const char* name) {
        return value(QString::fromLatin1(name)).toInt() != 0;
    };
    ScelteAggiornamentoRate s;
    s.Descrizione = scelto("Descrizione");
    s.PrezzoSconti = scelto("Prezzo");
    s.NoteFattura = scelto("Note02");
    s.MatricolaProduttore = scelto("MatricolaProduttore");
    s.CodInterno = scelto("CodInterno");
    return s;
}

// Dialog row `row` is an index into `m_sorelle`, which holds indices into `m_righe`, so row 0
// shows the first sibling rather than row 0 of the contract.
QVariant TFpersViewDContrattiFrazioneUpdate::rowValue(int row, const QString& field) const {
    return m_righe.copia().value(m_sorelle.at(row), field);
}

Stato TFpersViewDContrattiFrazioneUpdate::rowStato(int row) const {
    return m_righe.stato(m_sorelle.at(row));
}

void TFpersViewDContrattiFrazioneUpdate::conferma() {
    if (KMessage(QStringLiteral("Confermi Aggiornamento ?"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        return;
    // The row is found again only after the user confirms. When it is missing, the throw comes
    // before any update and leaves `m_accepted` false.
    const int riga = rigaModificata();
    if (riga < 0)
        throw UserError(QStringLiteral("Riga modificata non trovata"));
    m_dm.aggiornaRigheFrazionate(m_testa, m_righe, riga, scelte());
    // This is set only after the update returns, so an exception thrown by the update leaves the
    // dialog unaccepted.
    m_accepted = true;
    Q_EMIT rowsChanged();
    Q_EMIT closeRequested();
}

void TFpersViewDContrattiFrazioneUpdate::annulla() {
    if (KMessage(QStringLiteral("Abbandona modifiche ?"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        return;
    m_accepted = false;
    Q_EMIT closeRequested();
}

bool TFpersViewDContrattiFrazioneUpdate::propaga(
    TFVeskDMContratti& dm, const ContrattiT& testa, RigheContratto& righe, int riga,
    const std::function<void(TFpersViewDContrattiFrazioneUpdate&)>& esegui) {
    // No dialog is built when the data module reports nothing to propagate or the row has no
    // siblings. When `esegui` is empty nothing is shown, and the result stays false because
    // `m_accepted` starts false.
    if (!dm.daPropagare(righe, riga))
        return false;
    TFpersViewDContrattiFrazioneUpdate dialogo(dm, testa, righe);
    if (!dialogo.InitForm(riga))
        return false;
    if (esegui)
        esegui(dialogo);
    return dialogo.accepted();
}

} // namespace arv
