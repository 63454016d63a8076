/*
 * Exposes the host configuration store as a code table. ConfigRecordSource turns store entries
 * into records of module, section, key, value, protection flag and a computed type. It also adds
 * the keys known to ConfigKeyRegistry that are not stored yet, so they can be found and set.
 * ConfigEditorController builds the table description. For a protected entry it keeps the value
 * field locked and asks for the value through a secret input box, both when editing and when
 * inserting one without a value. Every write passes checkConfigValue before reaching the store.
 */
#include "configeditor.h"

#include "host/configkeys.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "platform/error.h"

namespace arv {

namespace {

const QString kModulo = QStringLiteral("Modulo");
const QString kSezione = QStringLiteral("Sezione");
const QString kChiave = QStringLiteral("Chiave");
const QString kValore = QStringLiteral("Valore");
const QString kSegreto = QStringLiteral("FlSegreto");
const QString kTipo = QStringLiteral("Tipo");

/// The type of a key a module reads, with what it is about; empty for other keys.
QString typeText(const QString& m, const QString& s, const QString& k) {
    // Gives the registry's type name for the key, or that name followed by " - " and the key's
    // caption when it has one.
    const ConfigKeyInfo* info = ConfigKeyRegistry::instance().find(m, s, k);
    if (!info)
        return {};
    const QString type = configKeyTypeName(info->type);
    return info->caption.isEmpty() ? type : type + QStringLiteral(" - ") + info->caption;
}

// Valore takes the entry's display text, which for a protected entry is the mask rather than the
// value.
QVariantMap entryRecord(const ConfigStore::Entry& e) {
    return {{kModulo, e.module},
            {kSezione, e.section},
            {kChiave, e.key},
            {kValore, e.display},
            {kSegreto, e.secret ? 1 : 0},
            {kTipo, typeText(e.module, e.section, e.key)}};
}

/// A key a module reads that is not stored yet: shown empty (the module takes its default).
QVariantMap knownRecord(const ConfigKeyInfo& k) {
    return {{kModulo, k.module},
            {kSezione, k.section},
            {kChiave, k.key},
            {kValore, QString()},
            {kSegreto, ConfigStore::looksSecret(k.key) ? 1 : 0},
            {kTipo, typeText(k.module, k.section, k.key)}};
}

// An empty search matches everything. Otherwise the text is looked for, ignoring case, in module,
// section, key and type. The value is searched only for unprotected records, so a protected record
// is never found by what its value field holds.
bool matches(const QVariantMap& r, const QString& s) {
    if (s.isEmpty())
        return true;
    for (const QString& f : {kModulo, kSezione, kChiave, kTipo})
        if (r.value(f).toString().contains(s, Qt::CaseInsensitive))
            return true;
    return r.value(kSegreto).toInt() == 0 && r.value(kValore).toString().contains(s, Qt::CaseInsensitive);
}

QString path(const QVariantMap& r) {
    return QStringLiteral("%1/%2/%3")
        .arg(r.value(kModulo).toString(), r.value(kSezione).toString(),
             r.value(kChiave).toString());
}

} // namespace

QList<QVariantMap> ConfigRecordSource::list(const QString& search) {
    QList<QVariantMap> out;
    const QString s = search.trimmed();
    // Stored entries come first, then the registry keys with no stored entry, so no key appears
    // twice.
    for (const ConfigStore::Entry& e : m_store.list()) {
        const QVariantMap r = entryRecord(e);
        if (matches(r, s))
            out << r;
    }
    // The keys the modules read and nobody has set yet, so that they can be found and set.
    for (const ConfigKeyInfo& k : ConfigKeyRegistry::instance().keys()) {
        if (m_store.find(k.module, k.section, k.key))
            continue;
        const QVariantMap r = knownRecord(k);
        if (matches(r, s))
            out << r;
    }
    return out;
}

std::optional<QVariantMap> ConfigRecordSource::find(const QVariantMap& key) {
    const QString m = key.value(kModulo).toString();
    const QString s = key.value(kSezione).toString();
    const QString k = key.value(kChiave).toString();
    // A key that is not stored but is known to the registry gives its empty record; any other
    // unstored key gives nothing.
    if (!m_store.find(m, s, k)) {
        if (const ConfigKeyInfo* info = ConfigKeyRegistry::instance().find(m, s, k))
            return knownRecord(*info);
        return std::nullopt;
    }
    // The stored entry is looked up among the module's entries, matching section and key without
    // regard to case.
    for (const ConfigStore::Entry& e : m_store.list(m)) {
        if (e.section.compare(s, Qt::CaseInsensitive) == 0 &&
            e.key.compare(k, Qt::CaseInsensitive) == 0)
            return entryRecord(e);
    }
    return std::nullopt;
}

QVariantMap ConfigRecordSource::insert(const QVariantMap& record) {
    const QString m = record.value(kModulo).toString().trimmed();
    const QString s = record.value(kSezione).toString().trimmed();
    const QString k = record.value(kChiave).toString().trimmed();
    // Module, section and key are trimmed before the duplicate test and the write, and the trimmed
    // key is returned, so the list can position on what was stored.
    if (m_store.find(m, s, k))
        throw UserError(QStringLiteral("La chiave %1 è già presente").arg(path(record)));
    // checkConfigValue runs before the write, so a refused value leaves the store unchanged.
    checkConfigValue(m, s, k, record.value(kValore).toString());
    const bool secret = record.value(kSegreto).toInt() != 0;
    m_store.write(m, s, k, record.value(kValore).toString(),
                  secret ? ConfigStore::Secrecy::Secret : ConfigStore::Secrecy::Plain);
    return {{kModulo, m}, {kSezione, s}, {kChiave, k}};
}

void ConfigRecordSource::update(const QVariantMap& original, const QVariantMap& record) {
    // The key and the protection flag are taken from the original record, so whatever the edited
    // record holds in those fields is not written.
    const QString m = original.value(kModulo).toString();
    const QString s = original.value(kSezione).toString();
    const QString k = original.value(kChiave).toString();
    // A key a module reads may be set here before it was ever stored.
    if (!m_store.find(m, s, k) && !ConfigKeyRegistry::instance().find(m, s, k))
        throw UserError(QStringLiteral("La chiave %1 è stata eliminata da un altro utente")
                            .arg(path(original)));
    checkConfigValue(m, s, k, record.value(kValore).toString());
    const bool secret = original.value(kSegreto).toInt() != 0;
    m_store.write(m, s, k, record.value(kValore).toString(),
                  secret ? ConfigStore::Secrecy::Secret : ConfigStore::Secrecy::Plain);
}

void ConfigRecordSource::remove(const QVariantMap& record) {
    if (!m_store.remove(record.value(kModulo).toString(), record.value(kSezione).toString(),
                        record.value(kChiave).toString()))
        throw UserError(QStringLiteral("La chiave %1 è già stata eliminata").arg(path(record)));
}

TableDescription ConfigEditorController::description() {
    TableDescription d;
    d.table = QStringLiteral("HostConfig");
    d.caption = QStringLiteral("Configurazione");
    // Module, section and key together form the record's key; Tipo is computed and is never
    // written by the source.
    d.fields = {
        FieldDef{.name = kModulo,
                 .caption = QStringLiteral("Modulo"),
                 .length = 40,
                 .key = true,
                 .required = true,
                 .width = 12},
        FieldDef{.name = kSezione,
                 .caption = QStringLiteral("Sezione"),
                 .length = 40,
                 .key = true,
                 .required = true,
                 .width = 14},
        FieldDef{.name = kChiave,
                 .caption = QStringLiteral("Chiave"),
                 .length = 80,
                 .key = true,
                 .required = true,
                 .width = 24},
        FieldDef{.name = kValore, .caption = QStringLiteral("Valore"), .width = 40},
        FieldDef{.name = kSegreto, .caption = QStringLiteral("Protetto"), .type = FieldType::Flag},
        FieldDef{.name = kTipo,
                 .caption = QStringLiteral("Tipo"),
                 .readOnly = true,
                 .calculated = true,
                 .width = 30},
    };
    return d;
}

ConfigEditorController::ConfigEditorController()
    : ConfigEditorController(Host::current().config()) {
}

ConfigEditorController::ConfigEditorController(ConfigStore& store)
    : CodeTableController(description(), std::make_unique<ConfigRecordSource>(store)) {
}

// Reads the flag of the record as it stands in the window, so during an insert it follows what
// onValueChanged has set.
bool ConfigEditorController::isSecretRecord() const {
    return value(kSegreto).toInt() != 0;
}

QString ConfigEditorController::keyPath() const {
    return path(record().values(0));
}

bool ConfigEditorController::isMasked(const QString& field) const {
    return field.compare(kValore, Qt::CaseInsensitive) == 0 && isSecretRecord();
}

bool ConfigEditorController::isReadOnly(const QString& field) const {
    // A protected value can be typed only during an insert.
    if (field.compare(kValore, Qt::CaseInsensitive) == 0 && isSecretRecord())
        return editState() != EditState::Insert; // changed only through the question
    // The flag can be set only while inserting. Even then it is locked when the key's name looks
    // secret, so such a key cannot be left unprotected.
    if (field.compare(kSegreto, Qt::CaseInsensitive) == 0) {
        return editState() != EditState::Insert ||
               ConfigStore::looksSecret(value(kChiave).toString());
    }
    return CodeTableController::isReadOnly(field);
}

void ConfigEditorController::doEdit() {
    if (!isSecretRecord()) {
        CodeTableController::doEdit();
        return;
    }
    // The new value is asked before editing starts. Cancelling throws SilentAbort, so the record
    // is never put into editing.
    const auto secret = KInputSecret(QStringLiteral("Valore protetto"),
                                     QStringLiteral("Nuovo valore di %1:").arg(keyPath()));
    if (!secret)
        throw SilentAbort();
    CodeTableController::doEdit();
    // The typed secret replaces the mask in the field, and recordChanged is emitted for the new
    // value.
    putValue(kValore, *secret);
    Q_EMIT recordChanged();
}

void ConfigEditorController::doSave() {
    // A new protected record whose value was left empty has its value asked before saving;
    // cancelling stops the save through SilentAbort.
    if (editState() == EditState::Insert && isSecretRecord() &&
        value(kValore).toString().isEmpty()) {
        const auto secret = KInputSecret(QStringLiteral("Valore protetto"),
                                         QStringLiteral("Valore di %1:").arg(keyPath()));
        if (!secret)
            throw SilentAbort();
        putValue(kValore, *secret);
    }
    CodeTableController::doSave();
}

void ConfigEditorController::onValueChanged(const FieldDef& field) {
    // Only sets the flag and never clears it. Once a new key's name looks secret the record stays
    // protected, and isReadOnly then locks the flag.
    if (field.name == kChiave && editState() == EditState::Insert &&
        ConfigStore::looksSecret(value(kChiave).toString()))
        putValue(kSegreto, 1);
}

} // namespace arv
