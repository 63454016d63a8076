#include "configeditor.h"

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

QVariantMap entryRecord(const ConfigStore::Entry& e) {
    return {{kModulo, e.module},
            {kSezione, e.section},
            {kChiave, e.key},
            {kValore, e.display},
            {kSegreto, e.secret ? 1 : 0}};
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
    for (const ConfigStore::Entry& e : m_store.list()) {
        if (!s.isEmpty() && !e.module.contains(s, Qt::CaseInsensitive) &&
            !e.section.contains(s, Qt::CaseInsensitive) &&
            !e.key.contains(s, Qt::CaseInsensitive) &&
            (e.secret || !e.display.contains(s, Qt::CaseInsensitive)))
            continue;
        out << entryRecord(e);
    }
    return out;
}

std::optional<QVariantMap> ConfigRecordSource::find(const QVariantMap& key) {
    const QString m = key.value(kModulo).toString();
    const QString s = key.value(kSezione).toString();
    const QString k = key.value(kChiave).toString();
    if (!m_store.find(m, s, k))
        return std::nullopt;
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
    if (m_store.find(m, s, k))
        throw UserError(QStringLiteral("La chiave %1 è già presente").arg(path(record)));
    const bool secret = record.value(kSegreto).toInt() != 0;
    m_store.write(m, s, k, record.value(kValore).toString(),
                  secret ? ConfigStore::Secrecy::Secret : ConfigStore::Secrecy::Plain);
    return {{kModulo, m}, {kSezione, s}, {kChiave, k}};
}

void ConfigRecordSource::update(const QVariantMap& original, const QVariantMap& record) {
    const QString m = original.value(kModulo).toString();
    const QString s = original.value(kSezione).toString();
    const QString k = original.value(kChiave).toString();
    if (!m_store.find(m, s, k))
        throw UserError(QStringLiteral("La chiave %1 è stata eliminata da un altro utente")
                            .arg(path(original)));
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
    };
    return d;
}

ConfigEditorController::ConfigEditorController()
    : ConfigEditorController(Host::current().config()) {
}

ConfigEditorController::ConfigEditorController(ConfigStore& store)
    : CodeTableController(description(), std::make_unique<ConfigRecordSource>(store)) {
}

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
    if (field.compare(kValore, Qt::CaseInsensitive) == 0 && isSecretRecord())
        return editState() != EditState::Insert; // changed only through the question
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
    const auto secret = KInputSecret(QStringLiteral("Valore protetto"),
                                     QStringLiteral("Nuovo valore di %1:").arg(keyPath()));
    if (!secret)
        throw SilentAbort();
    CodeTableController::doEdit();
    putValue(kValore, *secret);
    Q_EMIT recordChanged();
}

void ConfigEditorController::doSave() {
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
    if (field.name == kChiave && editState() == EditState::Insert &&
        ConfigStore::looksSecret(value(kChiave).toString()))
        putValue(kSegreto, 1);
}

} // namespace arv
