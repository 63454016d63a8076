/*
 * CodeTableController drives a code-table window: a record list filled from a RecordSource, plus
 * one full record held in m_shownRecord and edited through the base record. When no source is
 * given it builds a TableRepository on the host database. reload refreshes the list and picks the
 * row to show, and showRecord fetches that row's full record, or fills empty values when there is
 * none. doNew, doSave, doDelete and doCancel write through the same source and end in reload or
 * showRecord, so the list and the form stay in step.
 */
#include "codetablecontroller.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "platform/error.h"
#include "tablerepository.h"

namespace arv {

CodeTableController::CodeTableController(TableDescription description,
                                         std::unique_ptr<RecordSource> source)
    : m_desc(std::move(description)), m_listFields(m_desc.listFields()),
      m_source(std::move(source)) {
    if (!m_source)
        m_source = std::make_unique<TableRepository>(Host::current().db(), m_desc);
    setRecordFields(m_desc.fieldSet());
    setCaption(m_desc.caption);
    setRecordList(m_desc, m_source.get());

    // Only the refresh action is in the "browse" group; the search action has a group of its own.
    const QString nav = QStringLiteral("browse");
    // Views filter the list as the user types; "Cerca" asks for the text where there is no
    // view (scripts), so it has a group of its own that no toolbar shows.
    addAction({QStringLiteral("Cerca"), QStringLiteral("Cerca"), QStringLiteral("search"),
               QStringLiteral("Ctrl+F"), QStringLiteral("search")},
              [this] {
                  const auto text = KInputBox(QStringLiteral("Cerca"),
                                              QStringLiteral("Testo da cercare:"), searchText());
                  // A cancelled prompt or a search that finds nothing ends the action by throwing
                  // SilentAbort.
                  if (!text || !search(*text))
                      throw SilentAbort();
              });
    addAction({QStringLiteral("Aggiorna"), QStringLiteral("Aggiorna"), nav, QStringLiteral("F5"),
               QStringLiteral("refresh")},
              [this] {
                  // Unsaved changes are asked about first; the reload then tries to keep the same
                  // record on screen.
                  if (!confirmUnsaved())
                      throw SilentAbort();
                  reload(shownKey());
              });
    // The window starts on an empty form: an empty key makes showRecord fill every field with its
    // empty value.
    showRecord({});
}

CodeTableController::~CodeTableController() = default;

void CodeTableController::load() {
    // The lookup cache is cleared so that code descriptions are read again with the list.
    clearLookupCache();
    reload();
}

QVariantMap CodeTableController::keyOf(const QVariantMap& record) const {
    QVariantMap key;
    // Only the key columns are copied; a key column missing from the record gives an invalid
    // value.
    for (const QString& k : m_desc.keyColumns())
        key.insert(k, record.value(k));
    return key;
}

QVariantMap CodeTableController::shownKey() const {
    // An empty map means no stored record is shown, for example a blank form.
    return m_shown ? keyOf(m_shownRecord) : QVariantMap();
}

bool CodeTableController::reload(const QVariantMap& key) {
    // The old index is saved before the refresh so that a vanished record can be replaced by its
    // neighbour: with the old row 7 and five rows left, row 4 is shown; an empty list shows -1.
    const int old = currentRecord();
    const bool found = refreshList(key);
    RecordList& list = *recordList();
    if (found)
        showListRow(currentRecord());
    else // the record is gone or filtered out: the one now in its place
        showListRow(list.count() > 0 ? qBound(0, old, list.count() - 1) : -1);
    Q_EMIT rowsChanged();
    return found;
}

void CodeTableController::showRecord(const QVariantMap& key) {
    std::optional<QVariantMap> full;
    if (!key.isEmpty())
        full = m_source->find(key);
    // m_shown is false both for an empty key and for a key the source no longer finds.
    m_shown = full.has_value();
    if (full) {
        m_shownRecord = *full;
    } else {
        m_shownRecord.clear();
        for (const FieldDef& f : fields())
            m_shownRecord.insert(f.name, f.emptyValue());
    }
    resetRecord(m_shownRecord, false);
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
}

bool CodeTableController::locate(const QVariantMap& key) {
    const int i = recordList()->indexOf(key);
    if (i < 0)
        return false;
    return selectRecord(i);
}

bool CodeTableController::initForm(const QString& keyText) {
    // An empty text opens nothing and counts as success.
    if (keyText.isEmpty())
        return true;
    const QStringList keys = m_desc.keyColumns();
    // The code users know; a key of several parts may still be given whole ("CL;000001").
    if (!m_desc.userCodeColumn().isEmpty() &&
        (keys.size() == 1 || !keyText.contains(QLatin1Char(';'))))
        return openByCode(keyText.trimmed());
    const QStringList parts = keyText.split(QLatin1Char(';'));
    if (parts.size() != keys.size())
        throw UserError(QStringLiteral("Chiave non valida: '%1' (attesi %2 valori separati da ';')")
                            .arg(keyText)
                            .arg(keys.size()));
    QVariantMap key;
    const FieldSet fs = m_desc.fieldSet();
    for (int i = 0; i < keys.size(); ++i)
        key.insert(keys.at(i), parseFieldText(fs.require(keys.at(i)), parts.at(i)));
    if (locate(key))
        return true;
    KMessage(QStringLiteral("Record non trovato: %1").arg(keyText), MsgType::Warning);
    return false;
}

QVariant CodeTableController::rowValue(int row, const QString& field) const {
    // A name that is not a list field is passed to the list unchanged.
    const FieldDef* f = m_listFields.find(field);
    return recordList()->value(row, f ? f->name : field);
}

void CodeTableController::fetchAllRows() {
    recordList()->fetchAll();
    Q_EMIT listChanged();
    Q_EMIT rowsChanged();
}

QVariant CodeTableController::lockKey() const {
    return m_desc.keyText(record().values(0));
}

QVariantMap CodeTableController::recordToWrite() const {
    return record().values(0);
}

void CodeTableController::doNew() {
    QVariantMap values;
    for (const FieldDef& f : fields())
        values.insert(f.name, f.initialValue());
    resetRecord(values, true);
}

void CodeTableController::doDelete() {
    if (!hasCurrent())
        throw UserError(QStringLiteral("Nessun record da eliminare"));
    m_source->remove(m_shownRecord);
    reload();
}

void CodeTableController::doSave() {
    checkRecord();
    const QVariantMap values = recordToWrite();
    QVariantMap saved;
    // An insert keeps what the source returns, so a key it generates is the one reloaded; an
    // update passes the first row's original values as the record's old identity.
    if (editState() == EditState::Insert) {
        saved = m_source->insert(values);
    } else {
        m_source->update(record().allRows().first().original, values);
        saved = values;
    }
    const QVariantMap key = keyOf(saved);
    // When the saved record falls outside the filter, the filter is cleared and the list is
    // reloaded so the record can be shown.
    if (!reload(key)) {
        // The saved record does not match the filter: show it among all records.
        recordList()->setFilter(QString());
        reload(key);
    }
}

void CodeTableController::doCancel() {
    // Edits are dropped by reading the shown record back from the source; with none shown, the
    // form goes back to empty values.
    showRecord(shownKey());
}

QList<LookupChoice> CodeTableController::readLookup(const FieldDef& field) const {
    return m_source->lookupChoices(field);
}

} // namespace arv
