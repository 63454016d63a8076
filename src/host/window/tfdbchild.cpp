#include "tfdbchild.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "platform/error.h"

namespace arv {

TFDBChild::TFDBChild(QObject* parent) : WindowController(parent) {
    const QString nav = QStringLiteral("navigator");
    addAction({QStringLiteral("Nuovo"), QStringLiteral("Nuovo"), nav, QStringLiteral("Ctrl+N"),
               QStringLiteral("new")},
              [this] {
                  if (!confirmUnsaved())
                      throw SilentAbort();
                  doNew();
                  setEditState(EditState::Insert);
              });
    addAction({QStringLiteral("Modifica"), QStringLiteral("Modifica"), nav, QStringLiteral("F2"),
               QStringLiteral("edit")},
              [this] { doEdit(); });
    addAction({QStringLiteral("Elimina"), QStringLiteral("Elimina"), nav,
               QStringLiteral("Ctrl+Del"), QStringLiteral("delete")},
              [this] {
                  if (KMessage(deleteQuestion(), MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
                      throw SilentAbort();
                  // A record another user is editing is not deleted under them.
                  reserve();
                  try {
                      doDelete();
                  } catch (...) {
                      release();
                      throw;
                  }
                  release();
                  setEditState(EditState::Browse);
              });
    addAction({QStringLiteral("Salva"), QStringLiteral("Salva"), nav, QStringLiteral("Ctrl+S"),
               QStringLiteral("save")},
              [this] {
                  // Writing the rows of a document may take a moment: say so.
                  if (hasOtherChanges())
                      Q_EMIT statusMessage(savingRowsText());
                  doSave();
                  setEditState(EditState::Browse);
              });
    addAction({QStringLiteral("Annulla"), QStringLiteral("Annulla"), nav, QStringLiteral("Esc"),
               QStringLiteral("cancel")},
              [this] {
                  doCancel();
                  setEditState(EditState::Browse);
              });
}

TFDBChild::~TFDBChild() {
    release();
}

void TFDBChild::reserve() {
    const QString lock = lockName();
    if (lock.isEmpty() || !Host::hasCurrent())
        return;
    const QVariant key = lockKey();
    Reservations& r = Host::current().reservations();
    if (!r.Prenota(lock, code(), key)) {
        const auto holder = r.holder(lock, key);
        throw UserError(QStringLiteral("Il record è in modifica da parte di %1 (%2)")
                            .arg(holder ? holder->userName : QStringLiteral("un altro utente"),
                                 holder ? holder->machine : QString()));
    }
    m_reserved = key;
}

void TFDBChild::release() {
    if (!m_reserved.isValid() || !Host::hasCurrent())
        return;
    try {
        Host::current().reservations().Rilascia(lockName(), code(), m_reserved);
    } catch (const Error&) {
        // A reservation that cannot be released goes with the session that holds it.
    }
    m_reserved = QVariant();
}

void TFDBChild::setEditState(EditState state) {
    if (m_state == state)
        return;
    if (state == EditState::Browse)
        release();
    m_state = state;
    Q_EMIT recordChanged();
    Q_EMIT stateChanged();
}

bool TFDBChild::isModified() const {
    return m_state == EditState::Insert ||
           (m_state == EditState::Edit && (record().isModified() || hasOtherChanges()));
}

QString TFDBChild::stateText() const {
    switch (m_state) {
    case EditState::Browse:
        return QStringLiteral("Consultazione");
    case EditState::Edit:
        return QStringLiteral("Modifica");
    case EditState::Insert:
        return QStringLiteral("Inserimento");
    }
    return {};
}

bool TFDBChild::isReadOnly(const QString& field) const {
    if (WindowController::isReadOnly(field))
        return true;
    const FieldDef& f = fields().require(field);
    // A key is typed when the record is new; a shown record keeps its key.
    if (f.key)
        return m_state == EditState::Edit || (m_state == EditState::Browse && hasCurrent());
    return false;
}

bool TFDBChild::isActionEnabled(const QString& name) const {
    const ActionDef* a = findAction(name);
    if (!a)
        return false;
    const QString& n = a->name;
    if (n == QLatin1String("Modifica"))
        return m_state == EditState::Browse && hasCurrent();
    if (n == QLatin1String("Elimina"))
        return m_state != EditState::Insert && hasCurrent();
    if (n == QLatin1String("Salva") || n == QLatin1String("Annulla"))
        return isEditing();
    return true;
}

bool TFDBChild::confirmUnsaved() {
    if (!isModified()) {
        if (isEditing()) {
            doCancel();
            setEditState(EditState::Browse);
        }
        return true;
    }
    MessageRequest question{unsavedQuestion(), MsgType::Confirmation, MsgButtons::YesNoCancel};
    question.caption = unsavedCaption();
    const int answer = KMessage(question);
    if (answer == mrYes) {
        if (hasOtherChanges())
            Q_EMIT statusMessage(savingRowsText());
        if (!guarded([this] { doSave(); }))
            return false;
        setEditState(EditState::Browse);
        return true;
    }
    if (answer == mrNo) {
        doCancel();
        setEditState(EditState::Browse);
        return true;
    }
    return false;
}

void TFDBChild::doEdit() {
    if (!hasCurrent())
        throw UserError(QStringLiteral("Nessun record da modificare"));
    reserve();
    setEditState(EditState::Edit);
}

void TFDBChild::beforeValueChange(const FieldDef&) {
    if (m_state != EditState::Browse)
        return;
    if (hasCurrent()) {
        doEdit();
    } else {
        doNew();
        setEditState(EditState::Insert);
    }
}

} // namespace arv
