/*
 * Drives the browse, edit and insert cycle of a data-entry window. The constructor binds the
 * navigator actions to the subclass's doNew, doDelete, doSave and doCancel, and setEditState is
 * the one place the state changes and the signals go out. Every path that would drop the shown
 * record calls confirmUnsaved first, which saves, discards or refuses. While a record is edited or
 * deleted it is reserved under lockName and lockKey with the window's code, and the reservation is
 * dropped on a return to Browse and in the destructor. setRecordList adds a paged RecordList and
 * the moves along it, which fetch pages on demand and track the row in m_currentRecord.
 */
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
                  // A new record replaces the shown one, so pending changes are settled first; a
                  // refusal throws SilentAbort to end the action.
                  if (!confirmUnsaved())
                      throw SilentAbort();
                  doNew();
                  // The state is set only after doNew returned; if doNew throws, the window stays
                  // as it was.
                  setEditState(EditState::Insert);
              });
    addAction({QStringLiteral("Modifica"), QStringLiteral("Modifica"), nav, QStringLiteral("F2"),
               QStringLiteral("edit")},
              [this] { doEdit(); });
    addAction({QStringLiteral("Elimina"), QStringLiteral("Elimina"), nav, QStringLiteral("Del"),
               QStringLiteral("delete")},
              [this] {
                  if (KMessage(deleteQuestionText(), MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
                      throw SilentAbort();
                  // A record another user is editing is not deleted under them.
                  reserve();
                  // release runs on both paths so that a refused or failed delete does not leave
                  // the reservation held; the exception then goes on to the caller.
                  try {
                      doDelete();
                  } catch (...) {
                      release();
                      throw;
                  }
                  release();
                  // After the release above, m_reserved is empty, so the release inside
                  // setEditState does nothing.
                  setEditState(EditState::Browse);
              });
    addAction({QStringLiteral("Salva"), QStringLiteral("Salva"), nav, QStringLiteral("Ctrl+S"),
               QStringLiteral("save")},
              [this] {
                  // Writing the rows of a document may take a moment: say so.
                  if (hasOtherChanges())
                      Q_EMIT statusMessage(savingText());
                  // If doSave throws, setEditState is skipped and the window stays in editing with
                  // the values as typed.
                  doSave();
                  setEditState(EditState::Browse);
              });
    addAction({QStringLiteral("Annulla"), QStringLiteral("Annulla"), nav, QStringLiteral("Esc"),
               QStringLiteral("cancel")},
              [this] {
                  if (!confirmCancel())
                      throw SilentAbort();
                  doCancel();
                  setEditState(EditState::Browse);
              });
}

TFDBChild::~TFDBChild() {
    // Covers a window closed while still editing; release does nothing when no key is held.
    release();
}

void TFDBChild::reserve() {
    const QString lock = lockName();
    // No lock name means this window does not reserve; without a current Host there is no
    // reservation table, so editing goes on unreserved.
    if (lock.isEmpty() || !Host::hasCurrent())
        return;
    const QVariant key = lockKey();
    Reservations& r = Host::current().reservations();
    // When Prenota refuses, the holder is looked up for the message; with no holder found the text
    // says "un altro utente" and the machine is left blank.
    if (!r.Prenota(lock, code(), key)) {
        const auto holder = r.holder(lock, key);
        throw UserError(QStringLiteral("Il record è in modifica da parte di %1 (%2)")
                            .arg(holder ? holder->userName : QStringLiteral("un altro utente"),
                                 holder ? holder->machine : QString()));
    }
    // Only a granted reservation is remembered, so release drops only what this window holds.
    m_reserved = key;
}

void TFDBChild::release() {
    if (!m_reserved.isValid() || !Host::hasCurrent())
        return;
    try {
        // lockName is asked again here rather than stored, so it must still return the name used
        // in reserve.
        Host::current().reservations().Rilascia(lockName(), code(), m_reserved);
    } catch (const Error&) {
        // A reservation that cannot be released goes with the session that holds it.
    }
    // Cleared even when Rilascia threw, so the destructor does not retry and the next reserve
    // starts fresh.
    m_reserved = QVariant();
}

void TFDBChild::setEditState(EditState state) {
    // Setting the state it already has emits nothing.
    if (m_state == state)
        return;
    if (state == EditState::Browse)
        release();
    m_state = state;
    Q_EMIT recordChanged();
    Q_EMIT stateChanged();
}

bool TFDBChild::isModified() const {
    // Insert counts as modified even with nothing typed, so leaving a new record always asks; Edit
    // asks only when the record or the other changes differ.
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
    // Reached only for a value outside the enum.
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
    // The movement rules apply only with a list and compare against total(), not the rows read.
    // With m_currentRecord at -1, Primo and Precedente are off, and Successivo and Ultimo are on
    // whenever total() is at least 1.
    if (m_list && (n == QLatin1String("Primo") || n == QLatin1String("Precedente")))
        return m_currentRecord > 0;
    if (m_list && (n == QLatin1String("Successivo") || n == QLatin1String("Ultimo")))
        return m_currentRecord < m_list->total() - 1;
    if (n == QLatin1String("Modifica"))
        return m_state == EditState::Browse && hasCurrent();
    // Delete is allowed while editing a stored record, but not on one not yet written.
    if (n == QLatin1String("Elimina"))
        return m_state != EditState::Insert && hasCurrent();
    if (n == QLatin1String("Salva") || n == QLatin1String("Annulla"))
        return isEditing();
    // Any other action that exists is enabled.
    return true;
}

bool TFDBChild::confirmUnsaved() {
    // With nothing to lose, an open edit is cancelled without asking, which also drops the
    // reservation and returns to Browse.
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
            Q_EMIT statusMessage(savingText());
        // A false from guarded, when the save did not go through, keeps the editing and stops the
        // caller.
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
    // Cancel, or any other answer, keeps everything as it is.
    return false;
}

void TFDBChild::doEdit() {
    if (!hasCurrent())
        throw UserError(QStringLiteral("Nessun record da modificare"));
    // The reservation comes before the state change: a refused Prenota throws and the window stays
    // in Browse.
    reserve();
    setEditState(EditState::Edit);
}

void TFDBChild::beforeValueChange(const FieldDef&) {
    // Only the first change made in Browse switches the state; later changes pass through.
    if (m_state != EditState::Browse)
        return;
    if (hasCurrent()) {
        doEdit();
    } else {
        doNew();
        setEditState(EditState::Insert);
    }
}

void TFDBChild::setRecordList(const TableDescription& description, RecordSource* source) {
    m_list = std::make_unique<RecordList>(description, source);
    const QString browse = QStringLiteral("browse");
    // move turns a target function into an action; the target is evaluated when the action runs,
    // so it sees the current row, and a refused move ends the action with SilentAbort.
    const auto move = [this](auto target) {
        return [this, target] {
            if (!moveTo(target()))
                throw SilentAbort();
        };
    };
    addAction({QStringLiteral("Primo"), QStringLiteral("Primo"), browse,
               QStringLiteral("Ctrl+Home"), QStringLiteral("first")},
              move([] { return 0; }));
    addAction({QStringLiteral("Precedente"), QStringLiteral("Precedente"), browse,
               QStringLiteral("Ctrl+PgUp"), QStringLiteral("previous")},
              move([this] { return qMax(0, m_currentRecord - 1); }));
    addAction({QStringLiteral("Successivo"), QStringLiteral("Successivo"), browse,
               QStringLiteral("Ctrl+PgDown"), QStringLiteral("next")},
              move([this] { return m_currentRecord + 1; }));
    addAction({QStringLiteral("Ultimo"), QStringLiteral("Ultimo"), browse,
               QStringLiteral("Ctrl+End"), QStringLiteral("last")},
              move([this] {
                  // Ultimo reads every page first so that count() is the full number of rows; with
                  // an empty list the target is -1 and moveTo refuses it.
                  m_list->fetchAll();
                  return m_list->count() - 1;
              }));
    const QString code = description.userCodeColumn();
    // Without a user code column there is no Apri action.
    if (code.isEmpty())
        return;
    const FieldSet fs = description.fieldSet();
    const FieldDef& f = fs.require(code);
    // The caption is used, or the field name when the caption is empty; a caption "Codice" gives
    // the prompt "Codice:".
    const QString prompt = (f.caption.isEmpty() ? f.name : f.caption) + QLatin1Char(':');
    addAction({QStringLiteral("Apri"), QStringLiteral("Apri"), browse, QStringLiteral("Ctrl+O"),
               QStringLiteral("open")},
              [this, prompt] {
                  const auto typed = KInputBox(QStringLiteral("Apri"), prompt);
                  // A cancelled input box or a code not found ends the action; openByCode has
                  // already shown the not-found message.
                  if (!typed || !openByCode(typed->trimmed()))
                      throw SilentAbort();
              });
}

bool TFDBChild::moveTo(int index) {
    if (!m_list || index < 0)
        return false;
    // Pages are read one at a time until the row exists or the source runs out: index 120 with
    // pages of 50 reads two more pages after the first.
    while (index >= m_list->count() && m_list->canFetchMore())
        m_list->fetchMore();
    if (index >= m_list->count())
        return false;
    // selectRecord asks the unsaved-changes question before showing the row.
    return selectRecord(index);
}

void TFDBChild::showListRow(int index) {
    if (!m_list)
        return;
    while (index >= m_list->count() && m_list->canFetchMore())
        m_list->fetchMore();
    // An index out of range or -1 leaves no current row and passes an empty key, so no record is
    // shown.
    m_currentRecord = index >= 0 && index < m_list->count() ? index : -1;
    showRecord(m_currentRecord >= 0 ? m_list->keyAt(m_currentRecord) : QVariantMap());
    Q_EMIT listChanged();
}

void TFDBChild::markCurrent(const QVariantMap& key) {
    if (!m_list)
        return;
    m_currentRecord = -1;
    // Only the rows already read are searched, and an empty key leaves no current row.
    for (int i = 0; i < m_list->count() && !key.isEmpty(); ++i)
        if (m_list->keyAt(i) == key)
            m_currentRecord = i;
    Q_EMIT listChanged();
}

bool TFDBChild::selectRecord(int index) {
    if (!m_list || index < 0 || index >= m_list->count())
        return false;
    // Picking the current row again while browsing does nothing; while editing, it goes through
    // confirmUnsaved, which can save or discard the changes and read the row again.
    if (index == m_currentRecord && !isEditing())
        return true;
    if (!confirmUnsaved())
        return false;
    m_currentRecord = index;
    showRecord(m_list->keyAt(index));
    Q_EMIT listChanged();
    return true;
}

bool TFDBChild::refreshList(const QVariantMap& key) {
    if (!m_list)
        return false;
    m_list->reload();
    // indexOf gives -1 when the key is not in the reloaded list, for example because the filter
    // leaves it out.
    m_currentRecord = key.isEmpty() ? -1 : m_list->indexOf(key);
    Q_EMIT listChanged();
    return m_currentRecord >= 0;
}

bool TFDBChild::filterList(const QString& text) {
    if (!m_list || !confirmUnsaved())
        return false;
    m_list->setFilter(text);
    if (showFirstAfterFilter()) {
        m_currentRecord = m_list->count() > 0 ? 0 : -1;
        // An empty result leaves no record shown.
        showRecord(m_currentRecord >= 0 ? m_list->keyAt(0) : QVariantMap());
    } else {
        // Only the rows already read are looked at: a filter must not read a whole table.
        markCurrent(shownKey());
    }
    Q_EMIT listChanged();
    return true;
}

bool TFDBChild::clearListLimit() {
    if (!m_list || !m_list->isLimited() || !confirmUnsaved())
        return false;
    // Emptying the keys removes the limit; the shown record stays and is marked current when its
    // row is among those read.
    m_list->setKeys(QString(), {});
    markCurrent(shownKey());
    Q_EMIT listChanged();
    return true;
}

bool TFDBChild::sortList(const QString& column, bool descending) {
    if (!m_list || !confirmUnsaved())
        return false;
    m_list->setSort(column, descending);
    // No listChanged is emitted here, because markCurrent emits it.
    markCurrent(shownKey());
    return true;
}

void TFDBChild::fetchMoreRecords() {
    if (!m_list || !m_list->canFetchMore())
        return;
    m_list->fetchMore();
    Q_EMIT listChanged();
}

bool TFDBChild::openByCode(const QString& code) {
    if (!m_list)
        return false;
    if (!confirmUnsaved())
        return false;
    const auto key = m_list->keyOfCode(code);
    if (!key) {
        KMessage(QStringLiteral("Record non trovato: %1").arg(code), MsgType::Warning);
        return false;
    }
    // The filter is cleared only when it hides the record; if indexOf is still -1 afterwards, the
    // record is shown with no current list row.
    if (m_list->indexOf(*key) < 0 && !m_list->filter().isEmpty())
        m_list->setFilter(QString());
    m_currentRecord = m_list->indexOf(*key);
    showRecord(*key);
    Q_EMIT listChanged();
    return true;
}

} // namespace arv
