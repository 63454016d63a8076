#pragma once

#include "codetablecontroller.h"
#include "host/configstore.h"

namespace arv {

/// The configuration store as a record source: module, section, key, value and the flag of a
/// protected value. Listings carry the mask in place of a protected value.
class ConfigRecordSource : public RecordSource {
public:
    explicit ConfigRecordSource(ConfigStore& store) : m_store(store) {}

    QList<QVariantMap> list(const QString& search) override;
    std::optional<QVariantMap> find(const QVariantMap& key) override;
    QVariantMap insert(const QVariantMap& record) override;
    void update(const QVariantMap& original, const QVariantMap& record) override;
    void remove(const QVariantMap& record) override;
    QList<LookupChoice> lookupChoices(const FieldDef&) override { return {}; }

private:
    ConfigStore& m_store;
};

/// The configuration editor: the host configuration store as a code table. A protected value
/// (a password) is never shown: the field holds the mask, and "Modifica" asks for the new value
/// through a secret input box; a new key that speaks of a password is protected, and its value
/// is asked the same way when it was not typed.
class ConfigEditorController : public CodeTableController {
    Q_OBJECT
public:
    /// Over the current host's configuration store.
    ConfigEditorController();
    explicit ConfigEditorController(ConfigStore& store);

    static TableDescription description();

    bool isMasked(const QString& field) const override;
    bool isReadOnly(const QString& field) const override;

protected:
    void doEdit() override;
    void doSave() override;
    void onValueChanged(const FieldDef& field) override;

private:
    bool isSecretRecord() const;
    QString keyPath() const;
};

} // namespace arv
