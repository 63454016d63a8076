/*
 * Gives a widget-free window its base behaviour: a one-row EditingCopy holds the record, FieldDefs
 * decide what is read-only, hidden or looked up, and the row virtuals default to a window with no
 * editable rows. Setting a value runs a fixed sequence (read-only check, length check, lookup
 * check, beforeValueChange, putValue, onValueChanged, signals) that subclasses extend through the
 * two hooks. Actions are an ActionDef list plus a handler hash keyed by name. trigger resolves the
 * action, checks that it is enabled and runs its handler inside guarded, which turns exceptions
 * into KMessage notices. Lookup choices and descriptions are cached in mutable hashes, which
 * clearLookupCache empties.
 */
#include "windowcontroller.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "platform/error.h"
#include "tablerepository.h"

namespace arv {

WindowController::WindowController(QObject* parent) : QObject(parent) {
    // The record has a row 0 from the start, even before setRecordFields gives it fields.
    m_record.load({QVariantMap()});
}

WindowController::~WindowController() = default;

void WindowController::setIdentity(const QString& className, const QString& caption,
                                   OpenMode mode) {
    m_className = className;
    m_caption = caption;
    m_mode = mode;
}

void WindowController::setCaption(const QString& caption) {
    m_caption = caption;
    Q_EMIT stateChanged();
}

bool WindowController::initForm(const QString& keyText) {
    // The base has no record to look up, so only an opening without a key counts as done; any key
    // text gives false.
    return keyText.isEmpty();
}

bool WindowController::followUp(const QString& operation, const QVariantList& arguments) {
    // For example, ("InitForm", {}) and ("InitForm", {0}) call initForm(""), while ("InitForm",
    // {"A12"}) calls initForm("A12"). Any other operation, or more than one argument, gives false.
    // Only an Int 0 means "no key"; the string "0" goes through as a key.
    if (operation != QLatin1String("InitForm") || arguments.size() > 1)
        return false;
    const QVariant key = arguments.value(0);
    if (key.isNull() || key.toString().isEmpty() ||
        (key.typeId() == QMetaType::Int && key.toInt() == 0))
        return initForm(QString());
    return initForm(key.toString());
}

void WindowController::setRecordFields(const FieldSet& fields) {
    // The copy is rebuilt on the new fields, so earlier values are lost. Its single row holds each
    // field's initial value.
    m_record = EditingCopy(fields);
    QVariantMap initial;
    for (const FieldDef& f : fields)
        initial.insert(f.name, f.initialValue());
    m_record.load({initial});
}

void WindowController::resetRecord(const QVariantMap& values, bool asNew) {
    if (asNew) {
        // Loading an empty copy and then appending gives the single row the appended state instead
        // of Loaded.
        m_record.load({});
        m_record.append(values);
    } else {
        m_record.load({values});
    }
    Q_EMIT recordChanged();
}

QVariant WindowController::value(const QString& field) const {
    return m_record.value(0, fields().require(field).name);
}

QString WindowController::text(const QString& field) const {
    const FieldDef& f = fields().require(field);
    const QVariant v = m_record.value(0, f.name);
    if (isMasked(f.name))
        return f.isEmpty(v) ? QString() : QStringLiteral("********");
    return formatFieldText(f, v);
}

bool WindowController::isReadOnly(const QString& field) const {
    const FieldDef& f = fields().require(field);
    // A key generated by identity is filled in by the database, so it is never typed.
    return f.readOnly || f.calculated || (f.key && f.keyGen == KeyGen::Identity);
}

bool WindowController::isMasked(const QString&) const {
    return false;
}

bool WindowController::isHidden(const QString& field) const {
    const FieldDef* f = fields().find(field);
    return !f || f->hidden;
}

// A name can exist both in the record and among the row columns; each one found is changed and
// raises its own signal.
bool WindowController::setFieldHidden(const QString& field, bool hidden) {
    FieldDef* f = m_record.fields().find(field);
    if (f)
        f->hidden = hidden;
    FieldDef* column = rowFieldsToChange() ? rowFieldsToChange()->find(field) : nullptr;
    if (column)
        column->hidden = hidden;
    if (f)
        Q_EMIT recordChanged();
    if (column)
        Q_EMIT rowsChanged();
    return f || column;
}

bool WindowController::setFieldReadOnly(const QString& field, bool readOnly) {
    // Only record fields are affected here; row columns keep their read-only flag.
    FieldDef* f = m_record.fields().find(field);
    if (!f)
        return false;
    f->readOnly = readOnly;
    Q_EMIT recordChanged();
    return true;
}

QList<LookupChoice> WindowController::readLookup(const FieldDef& field) const {
    return field.lookup.choices;
}

QList<LookupChoice> WindowController::lookupChoices(const QString& field) const {
    const FieldDef* f = fields().find(field);
    if (!f && rowFields())
        f = rowFields()->find(field);
    if (!f || !f->lookup.isSet())
        return {};
    // The cache is keyed by the lower-cased field name. A field's first reading stays in use until
    // clearLookupCache.
    const QString key = f->name.toLower();
    auto it = m_lookupCache.find(key);
    if (it == m_lookupCache.end())
        it = m_lookupCache.insert(key, readLookup(*f));
    return it.value();
}

const FieldDef* WindowController::anyField(const QString& field) const {
    const FieldDef* f = fields().find(field);
    if (!f && rowFields())
        f = rowFields()->find(field);
    return f;
}

QList<LookupChoice> WindowController::readLookupPage(const FieldDef& field, const QString& text,
                                                     int offset, int limit) const {
    // With a table and a current host, the database pages the search. Otherwise the fixed choices
    // are filtered by code or text containing the trimmed text, and then cut; for example, 120
    // matches with offset 50 and limit 50 give items 50 to 99, and a negative limit gives
    // everything from offset.
    if (!field.lookup.table.isEmpty() && Host::hasCurrent())
        return TableRepository::lookupSearch(Host::current().db(), field.lookup, text, offset,
                                             limit);
    QList<LookupChoice> out;
    const QString t = text.trimmed();
    for (const LookupChoice& c : readLookup(field))
        if (t.isEmpty() || c.code.toString().contains(t, Qt::CaseInsensitive) ||
            c.text.contains(t, Qt::CaseInsensitive))
            out << c;
    return out.mid(offset, limit < 0 ? -1 : limit);
}

std::optional<QString> WindowController::readLookupText(const FieldDef& field,
                                                        const QVariant& code) const {
    if (!field.lookup.table.isEmpty() && Host::hasCurrent())
        return TableRepository::lookupText(Host::current().db(), field.lookup, code);
    // Fixed choices are compared through sameFieldValue, which uses the field's own idea of equal
    // values.
    for (const LookupChoice& c : readLookup(field))
        if (sameFieldValue(field, c.code, code))
            return c.text;
    return std::nullopt;
}

QList<LookupChoice> WindowController::searchLookup(const QString& field, const QString& text,
                                                   int offset, int limit) const {
    const FieldDef* f = anyField(field);
    if (!f || !f->lookup.isSet())
        return {};
    return readLookupPage(*f, text, offset, limit);
}

QString WindowController::lookupText(const QString& field, const QVariant& code) const {
    const FieldDef* f = anyField(field);
    if (!f || !f->lookup.isSet() || f->isEmpty(code))
        return {};
    // The key is the lower-cased field name and the code joined by a newline. An unreadable or
    // unknown code caches "", so the read is not repeated until the cache is cleared or grows.
    const QString key = f->name.toLower() + QLatin1Char('\n') + code.toString();
    auto it = m_lookupTexts.constFind(key);
    if (it != m_lookupTexts.constEnd())
        return it.value();
    QString text;
    try {
        text = readLookupText(*f, code).value_or(QString());
    } catch (const Error&) {
        // A description that cannot be read leaves the label empty; the code stays.
    }
    // A handful of codes is shown at a time: the cache stays small, and is dropped whole when
    // it grows, so a description changed meanwhile shows at the next reading.
    if (m_lookupTexts.size() > 2000)
        m_lookupTexts.clear();
    m_lookupTexts.insert(key, text);
    return text;
}

bool WindowController::selectRecord(int) {
    return false;
}

bool WindowController::filterList(const QString&) {
    return false;
}

bool WindowController::sortList(const QString&, bool) {
    return false;
}

void WindowController::checkLookup(const FieldDef& field, const QVariant& value) const {
    // Only Lookup-type fields are checked, and then only when the field does not accept any code
    // and the value is not empty. The field's own "missing" text replaces the standard message.
    if (field.type != FieldType::Lookup || field.lookup.anyCode || field.isEmpty(value))
        return;
    if (readLookupText(field, value))
        return;
    if (!field.lookup.missing.isEmpty())
        throw UserError(field.lookup.missing);
    throw UserError(QStringLiteral("Codice %1 inesistente in \"%2\"")
                        .arg(formatFieldText(field, value), field.caption));
}

Stato WindowController::recordStato() const {
    // This is the state of the record's single row, or Loaded when there is none.
    return m_record.allRows().isEmpty() ? Stato::Loaded : m_record.allRows().first().stato;
}

void WindowController::beforeValueChange(const FieldDef&) {
}

void WindowController::onValueChanged(const FieldDef&) {
}

void WindowController::putValue(const QString& field, const QVariant& value) {
    m_record.setValue(0, field, value);
}

void WindowController::setValue(const QString& field, const QVariant& value) {
    // The definition is copied so that clearing required touches only this check. An empty value
    // can therefore be set now, and the required rule waits for checkRecord. Every check runs
    // before beforeValueChange, so a refused value leaves both the old value and the editing state
    // untouched.
    const FieldDef f = fields().require(field);
    if (isReadOnly(f.name))
        throw UserError(QStringLiteral("Il campo \"%1\" non è modificabile").arg(f.caption));
    FieldDef lengthOnly = f;
    lengthOnly.required = false;
    checkFieldValue(lengthOnly, value);
    checkLookup(f, value);
    beforeValueChange(f);
    putValue(f.name, value);
    onValueChanged(f);
    Q_EMIT recordChanged();
    Q_EMIT stateChanged();
}

void WindowController::setText(const QString& field, const QString& text) {
    const FieldDef& f = fields().require(field);
    setValue(f.name, parseFieldText(f, text));
}

bool WindowController::trySetText(const QString& field, const QString& text) {
    return guarded([&] { setText(field, text); });
}

void WindowController::checkRecord() const {
    // Unlike setValue, this also applies the required rule, over every field of the record.
    for (const FieldDef& f : fields())
        checkFieldValue(f, m_record.value(0, f.name));
}

QVariant WindowController::rowValue(int, const QString&) const {
    return {};
}

// A window without rows gives empty text; an unknown column is handled by require.
QString WindowController::rowText(int row, const QString& field) const {
    const FieldSet* rf = rowFields();
    if (!rf)
        return {};
    const FieldDef& f = rf->require(field);
    return formatFieldText(f, rowValue(row, f.name));
}

Stato WindowController::rowStato(int) const {
    return Stato::Loaded;
}

bool WindowController::selectRow(int) {
    return false;
}

bool WindowController::isRowReadOnly(const QString&) const {
    return true;
}

void WindowController::appendRow() {
    throw UserError(QStringLiteral("La finestra non ha righe modificabili"));
}

void WindowController::setRowValue(const QString&, const QVariant&) {
    throw UserError(QStringLiteral("La finestra non ha righe modificabili"));
}

void WindowController::setRowText(const QString& field, const QString& text) {
    const FieldSet* rf = rowFields();
    if (!rf)
        throw UserError(QStringLiteral("La finestra non ha righe"));
    const FieldDef& f = rf->require(field);
    // The text is parsed with the column's definition, so it is converted before setRowValue
    // (which the base refuses) sees it.
    setRowValue(f.name, parseFieldText(f, text));
}

bool WindowController::trySetRowText(const QString& field, const QString& text) {
    return guarded([&] { setRowText(field, text); });
}

void WindowController::deleteRow() {
    throw UserError(QStringLiteral("La finestra non ha righe modificabili"));
}

void WindowController::addAction(const ActionDef& action, std::function<void()> handler) {
    // An action added again under its name replaces the first one, button and all: a window
    // gives a base's button a behaviour of its own.
    bool sostituita = false;
    // Names are compared with case here, although findAction ignores case. The handler is always
    // replaced, even when the ActionDef is new.
    for (ActionDef& a : m_actions)
        if (a.name == action.name) {
            a = action;
            sostituita = true;
        }
    if (!sostituita)
        m_actions.append(action);
    m_handlers.insert(action.name, std::move(handler));
}

bool WindowController::setActionCaption(const QString& name, const QString& caption) {
    // Only the first action whose name matches gets the caption.
    for (ActionDef& a : m_actions)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0) {
            a.caption = caption;
            return true;
        }
    return false;
}

const ActionDef* WindowController::findAction(const QString& name) const {
    // By its name first, then by the caption its button shows ("Apri" for "Cerca"), with or
    // without the "&" of its Alt letter; a "bt" prefix names the button of an action.
    for (const ActionDef& a : m_actions)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0)
            return &a;
    for (const ActionDef& a : m_actions) {
        if (a.caption.isEmpty())
            continue;
        if (a.caption.compare(name, Qt::CaseInsensitive) == 0 ||
            QString(a.caption).remove(QLatin1Char('&')).compare(name, Qt::CaseInsensitive) == 0)
            return &a;
    }
    // For example, "btSalva" misses on name and caption and is looked up again as "Salva". A
    // caption "&Apri" also answers to "Apri".
    if (name.startsWith(QLatin1String("bt"), Qt::CaseInsensitive) && name.size() > 2)
        return findAction(name.mid(2));
    return nullptr;
}

bool WindowController::isActionEnabled(const QString& name) const {
    return findAction(name) != nullptr;
}

bool WindowController::trigger(const QString& name) {
    const ActionDef* a = findAction(name);
    // The enabled check uses the action's own name, so an override of isActionEnabled sees the
    // name it registered, whatever alias was typed.
    if (!a || !isActionEnabled(a->name))
        return false;
    const auto handler = m_handlers.value(a->name);
    const bool ok = guarded(handler);
    // stateChanged follows even a refused action, since the handler may have changed state before
    // throwing.
    Q_EMIT stateChanged();
    return ok;
}

bool WindowController::guarded(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const SilentAbort&) {
        return false;
    } catch (const UserError& e) {
        KMessage(e.text(), MsgType::Warning);
    } catch (const Error& e) {
        KMessage(e.text(), MsgType::Error);
    } catch (const std::exception& e) {
        // A fault of the program: shown rather than taking the window and its data down.
        KMessage(QStringLiteral("Errore interno: %1").arg(QString::fromLocal8Bit(e.what())),
                 MsgType::Error);
    }
    return false;
}

} // namespace arv
