/*
 * Drives a document window: a head record with its list of documents, plus an editable copy of the
 * document's rows in m_rows. A DocumentStore loads, saves and removes whole documents. The window
 * tracks whether a document is shown, which row is current, and the last shown key. Any change to
 * the head or rows first opens editing through startEditing, then recomputes totals and emits the
 * signals. Saving checks head and rows, writes through the store, and reloads the saved document
 * from it.
 */
#include "documentcontroller.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "platform/decimal.h"
#include "platform/error.h"

namespace arv {

DocumentController::DocumentController(DocumentDescription description,
                                       std::unique_ptr<DocumentStore> store)
    : m_desc(std::move(description)), m_store(std::move(store)), m_rows(m_desc.rows.fieldSet()) {
    // When no store is given, documents are read and written as tables of the current host's
    // database.
    if (!m_store)
        m_store = std::make_unique<TableDocumentStore>(Host::current().db(), m_desc);
    setRecordFields(m_desc.head.fieldSet());
    setCaption(m_desc.head.caption);
    // The controller owns the list source and hands setRecordList only a pointer to it.
    m_listSource = m_store->listSource(m_desc.head);
    setRecordList(m_desc.head, m_listSource.get());
    const QString rows = QStringLiteral("rows");
    addAction({QStringLiteral("AggiungiRiga"), QStringLiteral("Aggiungi riga"), rows,
               QStringLiteral("Ctrl+Ins"), QStringLiteral("add-row")},
              [this] { appendRow(); });
    addAction({QStringLiteral("EliminaRiga"), QStringLiteral("Elimina riga"), rows,
               QStringLiteral("Ctrl+Shift+Del"), QStringLiteral("delete-row")},
              [this] { deleteRow(); });
    clearDocument();
}

DocumentController::~DocumentController() = default;

QVariantMap DocumentController::headKey(const QVariantMap& head) const {
    QVariantMap key;
    for (const QString& k : m_desc.head.keyColumns())
        key.insert(k, head.value(k));
    return key;
}

void DocumentController::load() {
    clearLookupCache();
    refreshList({});
    if (!m_hasDocument)
        showListRow(recordList()->count() > 0 ? 0 : -1);
}

void DocumentController::showRecord(const QVariantMap& key) {
    std::optional<DocumentStore::Document> doc;
    try {
        // An empty key shows the empty window without reading the store.
        if (!key.isEmpty())
            doc = m_store->load(key);
    } catch (const DbError& e) {
        // A document whose rows cannot be read is not shown half: the window stays empty.
        KMessage(rowReadErrorText() + QStringLiteral(": ") + e.text(), MsgType::Error);
    }
    if (doc)
        show(*doc);
    else
        clearDocument();
}

QVariantMap DocumentController::shownKey() const {
    return m_hasDocument ? headKey(record().values(0)) : QVariantMap();
}

bool DocumentController::initForm(const QString& keyText) {
    if (keyText.isEmpty())
        return true;
    const QStringList keys = m_desc.head.keyColumns();
    // With a user code column, the text is taken as a code, unless it holds ';' and the key has
    // several parts.
    if (!m_desc.head.userCodeColumn().isEmpty() &&
        (keys.size() == 1 || !keyText.contains(QLatin1Char(';'))))
        return openByCode(keyText.trimmed());
    const QStringList parts = keyText.split(QLatin1Char(';'));
    // Example: for key columns A and B, the text "7;15" gives A=7 and B=15, each parsed by its
    // field's type; "7" alone is refused.
    if (parts.size() != keys.size())
        throw UserError(QStringLiteral("Chiave non valida: '%1'").arg(keyText));
    QVariantMap key;
    const FieldSet fs = m_desc.head.fieldSet();
    for (int i = 0; i < keys.size(); ++i)
        key.insert(keys.at(i), parseFieldText(fs.require(keys.at(i)), parts.at(i)));
    if (!confirmUnsaved())
        return false;
    if (openDocument(key))
        return true;
    KMessage(QStringLiteral("Documento non trovato: %1").arg(keyText), MsgType::Warning);
    return false;
}

bool DocumentController::openDocument(const QVariantMap& key) {
    // Returns false both when the user keeps the unsaved editing and when the store has no
    // document with that key.
    if (!confirmUnsaved())
        return false;
    const auto doc = m_store->load(key);
    if (!doc)
        return false;
    show(*doc);
    return true;
}

void DocumentController::show(const DocumentStore::Document& doc) {
    resetRecord(doc.head, false);
    m_rows.load(doc.rows);
    // The first row becomes current, or -1 when there are no rows. The list is then marked on the
    // document's key and the window returns to browsing.
    m_currentRow = m_rows.count() > 0 ? 0 : -1;
    m_hasDocument = true;
    m_lastKey = headKey(doc.head);
    markCurrent(m_lastKey);
    computeTotals();
    setEditState(EditState::Browse);
    Q_EMIT recordChanged();
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
}

void DocumentController::clearDocument() {
    QVariantMap values;
    for (const FieldDef& f : fields())
        values.insert(f.name, f.initialValue());
    resetRecord(values, false);
    m_rows.load({});
    m_currentRow = -1;
    m_hasDocument = false;
    computeTotals();
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
}

void DocumentController::startEditing() {
    // Does nothing outside browsing, so every row change after the first keeps the editing already
    // open. Without a document, editing starts as an insert.
    if (editState() != EditState::Browse)
        return;
    if (m_hasDocument) {
        doEdit();
    } else {
        doNew();
        setEditState(EditState::Insert);
    }
}

QVariant DocumentController::rowValue(int row, const QString& field) const {
    return m_rows.value(row, field);
}

bool DocumentController::selectRow(int row) {
    if (row < 0 || row >= m_rows.count())
        return false;
    m_currentRow = row;
    Q_EMIT rowsChanged();
    return true;
}

bool DocumentController::isRowReadOnly(const QString& field) const {
    const FieldDef& f = m_rows.fields().require(field);
    // A row field is locked when it is read-only, calculated, a generated key or a link column.
    return f.readOnly || f.calculated || (f.key && f.keyGen != KeyGen::None) ||
           m_desc.linkColumns.contains(f.name, Qt::CaseInsensitive);
}

void DocumentController::appendRow() {
    startEditing();
    QVariantMap values;
    if (!m_desc.orderColumn.isEmpty()) {
        // New rows go in steps above the highest number of the document, so that rows can be
        // put between them later.
        Decimal highest;
        for (const EditingCopy::Row& r : m_rows.allRows())
            highest = qMax(highest, Decimal::fromVariant(r.values.value(m_desc.orderColumn)));
        // Example: rows numbered 10, 20 and 35 with a step of 10 give the new row 45; an integer
        // column gets the number as an int.
        const Decimal next = highest + Decimal(m_desc.orderStep);
        const FieldDef* f = m_rows.fields().find(m_desc.orderColumn);
        values.insert(m_desc.orderColumn, f && f->type == FieldType::Decimal
                                              ? QVariant::fromValue(next)
                                              : QVariant(static_cast<int>(next.toLongLong())));
    }
    m_currentRow = m_rows.append(values);
    computeTotals();
    Q_EMIT rowsChanged();
    Q_EMIT recordChanged();
    Q_EMIT stateChanged();
}

void DocumentController::setRowValue(const QString& field, const QVariant& value) {
    const FieldDef f = m_rows.fields().require(field);
    if (m_currentRow < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    if (isRowReadOnly(f.name))
        throw UserError(QStringLiteral("Il campo \"%1\" non è modificabile").arg(f.caption));
    // Only the field's other rules are checked here, not the required one, so a field can be
    // emptied while typing; checkRows applies the full check on save.
    FieldDef lengthOnly = f;
    lengthOnly.required = false;
    checkFieldValue(lengthOnly, value);
    checkLookup(f, value);
    // All checks come before startEditing, so a refused value does not open editing.
    startEditing();
    m_rows.setValue(m_currentRow, f.name, value);
    onRowValueChanged(f);
    computeTotals();
    Q_EMIT rowsChanged();
    Q_EMIT recordChanged();
    Q_EMIT stateChanged();
}

void DocumentController::putRowValue(int row, const QString& field, const QVariant& value) {
    // Writes with no checks, no editing start, no totals and no signals.
    m_rows.setValue(row, field, value);
}

void DocumentController::onRowValueChanged(const FieldDef&) {
}

void DocumentController::reorderRows(const QList<int>& visibleOrder) {
    m_rows.reorder(visibleOrder);
    m_currentRow = m_rows.count() > 0 ? 0 : -1;
    Q_EMIT rowsChanged();
}

void DocumentController::deleteRow() {
    if (m_currentRow < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    startEditing();
    m_rows.remove(m_currentRow);
    // Example: with 3 rows and the third one current, deleting it leaves 2 rows with the second
    // current; deleting the only row leaves -1.
    m_currentRow = qMin(m_currentRow, m_rows.count() - 1);
    computeTotals();
    Q_EMIT rowsChanged();
    Q_EMIT recordChanged();
    Q_EMIT stateChanged();
}

bool DocumentController::isActionEnabled(const QString& name) const {
    const ActionDef* a = findAction(name);
    // The row actions bypass the inherited rule: deleting needs a current row, and adding is
    // always enabled.
    if (a && a->name == QLatin1String("EliminaRiga"))
        return m_currentRow >= 0;
    if (a && a->name == QLatin1String("AggiungiRiga"))
        return true;
    return TFDBChild::isActionEnabled(name);
}

void DocumentController::onValueChanged(const FieldDef&) {
    computeTotals();
}

void DocumentController::doNew() {
    QVariantMap values;
    for (const FieldDef& f : fields())
        values.insert(f.name, f.initialValue());
    resetRecord(values, true);
    m_rows.load({});
    m_currentRow = -1;
    m_hasDocument = false;
    computeTotals();
    Q_EMIT rowsChanged();
}

void DocumentController::checkRows() const {
    for (int i = 0; i < m_rows.count(); ++i) {
        try {
            for (const FieldDef& f : m_rows.fields()) {
                // Link columns are not checked.
                if (!m_desc.linkColumns.contains(f.name, Qt::CaseInsensitive))
                    checkFieldValue(f, m_rows.value(i, f.name));
            }
        } catch (const UserError& e) {
            // The error gains the 1-based row number, so a failure at index 2 reads "Riga 3: ...".
            throw UserError(QStringLiteral("Riga %1: %2").arg(i + 1).arg(e.text()));
        }
    }
}

void DocumentController::doSave() {
    checkRecord();
    checkRows();
    const bool isNew = editState() == EditState::Insert;
    // An update passes the head's original values, kept in the record's first row, to the store.
    const QVariantMap original = isNew ? QVariantMap() : record().allRows().first().original;
    const QVariantMap saved = m_store->save(record().values(0), original, isNew, m_rows);
    // The document is read back from the store by the saved key, so the window shows what was
    // written, and the list is then refreshed positioned on it.
    if (const auto doc = m_store->load(headKey(saved)))
        show(*doc);
    else
        clearDocument();
    refreshList(headKey(saved));
}

void DocumentController::doCancel() {
    if (editState() == EditState::Insert) {
        // Cancelling an insert goes back to the last shown document, or to the empty window when
        // there was none or it no longer loads.
        const auto doc = m_lastKey.isEmpty() ? std::nullopt : m_store->load(m_lastKey);
        if (doc)
            show(*doc);
        else
            clearDocument();
        return;
    }
    record().revert();
    m_rows.revert();
    // After the rows are reverted, the current row is kept in range: -1 with 2 rows becomes 0, 4
    // with 3 rows becomes 2, and no rows gives -1.
    m_currentRow = qMin(qMax(m_currentRow, 0), m_rows.count() - 1);
    computeTotals();
    Q_EMIT recordChanged();
    Q_EMIT rowsChanged();
}

void DocumentController::doDelete() {
    const int old = currentRecord();
    m_store->remove(record().values(0));
    m_lastKey.clear();
    refreshList({});
    // The document now in the deleted one's place, as a code table does.
    const int count = recordList()->count();
    // Example: deleting the document at index 5 of 6 leaves 5 documents and shows index 4.
    showListRow(count > 0 ? qBound(0, old, count - 1) : -1);
}

QList<LookupChoice> DocumentController::readLookup(const FieldDef& field) const {
    return m_store->lookupChoices(field);
}

} // namespace arv
