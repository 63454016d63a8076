#include "codetablecontroller.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "platform/error.h"
#include "tablerepository.h"

namespace arv {

CodeTableController::CodeTableController(TableDescription description,
                                         std::unique_ptr<RecordSource> source)
    : m_desc(std::move(description)), m_listFields(m_desc.fields), m_source(std::move(source)) {
    if (!m_source)
        m_source = std::make_unique<TableRepository>(Host::current().db(), m_desc);
    setRecordFields(m_desc.fieldSet());
    setCaption(m_desc.caption);

    const QString nav = QStringLiteral("browse");
    const auto move = [this](auto target) {
        return [this, target] {
            if (m_list.isEmpty() || !selectRow(target()))
                throw SilentAbort();
        };
    };
    addAction({QStringLiteral("Primo"), QStringLiteral("Primo"), nav, QStringLiteral("Ctrl+Home"),
               QStringLiteral("first")},
              move([] { return 0; }));
    addAction({QStringLiteral("Precedente"), QStringLiteral("Precedente"), nav,
               QStringLiteral("Ctrl+PgUp"), QStringLiteral("previous")},
              move([this] { return qMax(0, m_current - 1); }));
    addAction({QStringLiteral("Successivo"), QStringLiteral("Successivo"), nav,
               QStringLiteral("Ctrl+PgDown"), QStringLiteral("next")},
              move([this] { return qMin(rowCount() - 1, m_current + 1); }));
    addAction({QStringLiteral("Ultimo"), QStringLiteral("Ultimo"), nav, QStringLiteral("Ctrl+End"),
               QStringLiteral("last")},
              move([this] { return rowCount() - 1; }));
    addAction({QStringLiteral("Cerca"), QStringLiteral("Cerca"), nav, QStringLiteral("Ctrl+F"),
               QStringLiteral("search")},
              [this] {
                  const auto text = KInputBox(QStringLiteral("Cerca"),
                                              QStringLiteral("Testo da cercare:"), m_search);
                  if (!text || !search(*text))
                      throw SilentAbort();
              });
    addAction({QStringLiteral("Aggiorna"), QStringLiteral("Aggiorna"), nav, QStringLiteral("F5"),
               QStringLiteral("refresh")},
              [this] {
                  if (!confirmUnsaved())
                      throw SilentAbort();
                  reload(hasCurrent() ? keyOf(m_list.at(m_current)) : QVariantMap());
              });
}

CodeTableController::~CodeTableController() = default;

void CodeTableController::load() {
    clearLookupCache();
    reload();
}

QVariantMap CodeTableController::keyOf(const QVariantMap& record) const {
    QVariantMap key;
    for (const QString& k : m_desc.keyColumns())
        key.insert(k, record.value(k));
    return key;
}

bool CodeTableController::reload(const QVariantMap& key) {
    const int old = m_current;
    m_list = m_source->list(m_search);
    m_current = key.isEmpty() ? -1 : indexOf(key);
    const bool found = m_current >= 0;
    if (m_current < 0 && !m_list.isEmpty())
        m_current = qBound(0, old, rowCount() - 1);
    showCurrent();
    Q_EMIT rowsChanged();
    return found;
}

void CodeTableController::showCurrent() {
    QVariantMap values;
    if (m_current >= 0) {
        values = m_list.at(m_current);
    } else {
        for (const FieldDef& f : fields())
            values.insert(f.name, f.emptyValue());
    }
    resetRecord(values, false);
    Q_EMIT stateChanged();
}

int CodeTableController::indexOf(const QVariantMap& key) const {
    const FieldSet fs = m_desc.fieldSet();
    for (int i = 0; i < m_list.size(); ++i) {
        bool same = true;
        for (auto it = key.begin(); it != key.end() && same; ++it) {
            const FieldDef& f = fs.require(it.key());
            const QVariant mine = m_list.at(i).value(f.name);
            // Text keys compare without case, as the configuration store does.
            same = f.type == FieldType::Text
                       ? mine.toString().compare(it.value().toString(), Qt::CaseInsensitive) == 0
                       : sameFieldValue(f, mine, it.value());
        }
        if (same)
            return i;
    }
    return -1;
}

bool CodeTableController::locate(const QVariantMap& key) {
    const int i = indexOf(key);
    if (i < 0)
        return false;
    m_current = i;
    showCurrent();
    Q_EMIT rowsChanged();
    return true;
}

bool CodeTableController::initForm(const QString& keyText) {
    if (keyText.isEmpty())
        return true;
    const QStringList keys = m_desc.keyColumns();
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

bool CodeTableController::search(const QString& text) {
    if (!confirmUnsaved())
        return false;
    m_search = text.trimmed();
    m_current = -1;
    reload();
    return true;
}

QVariant CodeTableController::rowValue(int row, const QString& field) const {
    const FieldDef* f = m_listFields.find(field);
    return m_list.value(row).value(f ? f->name : field);
}

bool CodeTableController::selectRow(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    if (row == m_current && !isEditing())
        return true;
    if (!confirmUnsaved())
        return false;
    m_current = row;
    showCurrent();
    Q_EMIT rowsChanged();
    return true;
}

bool CodeTableController::isActionEnabled(const QString& name) const {
    const ActionDef* a = findAction(name);
    if (!a)
        return false;
    const QString& n = a->name;
    if (n == QLatin1String("Primo") || n == QLatin1String("Precedente"))
        return m_current > 0;
    if (n == QLatin1String("Successivo") || n == QLatin1String("Ultimo"))
        return m_current >= 0 && m_current < rowCount() - 1;
    return TFDBChild::isActionEnabled(name);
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
    m_source->remove(m_list.at(m_current));
    reload();
}

void CodeTableController::doSave() {
    checkRecord();
    const QVariantMap values = recordToWrite();
    QVariantMap saved;
    if (editState() == EditState::Insert) {
        saved = m_source->insert(values);
    } else {
        m_source->update(record().allRows().first().original, values);
        saved = values;
    }
    const QVariantMap key = keyOf(saved);
    if (!reload(key)) {
        // The saved record does not match the search: show it among all records.
        m_search.clear();
        reload(key);
    }
}

void CodeTableController::doCancel() {
    showCurrent();
}

QList<LookupChoice> CodeTableController::readLookup(const FieldDef& field) const {
    return m_source->lookupChoices(field);
}

} // namespace arv
