/*
 * Connects the generic document window to the calls' own reading, saving and deleting. A call is
 * loaded by its KChiamateT key as its head plus its rows. It is saved through one call of
 * SalvataggioDati, whose outcome is kept for the window to read afterwards. It is removed with the
 * operator's administrator flag, while look-ups and the list go to the wrapped TableDocumentStore
 * built from the same description.
 */
#include "chiamatestore.h"

#include "calls/chiamaterepository.h"

namespace arv {

ChiamateStore::ChiamateStore(Db& db, DocumentDescription description)
    : m_db(db), m_tabella(db, std::move(description)) {}

std::optional<DocumentStore::Document> ChiamateStore::load(const QVariantMap& headKey) {
    const int k = headKey.value(QStringLiteral("KChiamateT")).toInt();
    const std::optional<QVariantMap> testa = leggiTestaChiamata(m_db, k);
    // No head means no call with that key, and the rows are then not read.
    if (!testa)
        return std::nullopt;
    Document doc;
    doc.head = *testa;
    doc.rows = leggiRigheChiamata(m_db, k);
    return doc;
}

QVariantMap ChiamateStore::save(const QVariantMap& head, const QVariantMap& originalHead,
                                bool isNew, const EditingCopy& rows) {
    QList<RigaChiamataSalvata> righe;
    // Each row goes down with its editing state as an integer, so the save can tell new, changed
    // and deleted rows apart.
    for (const EditingCopy::Row& r : rows.allRows())
        righe.append({static_cast<int>(r.stato), r.values});
    // Reset before the save so that, if SalvataggioDati throws, esito() no longer reports the
    // outcome of the previous save.
    m_esito = {};
    m_esito = SalvataggioDati(m_db, head, originalHead, isNew, righe);
    return m_esito.testa;
}

void ChiamateStore::remove(const QVariantMap& head) {
    EliminaChiamata(m_db, head.value(QStringLiteral("KChiamateT")).toInt(), m_amministratore);
}

QList<LookupChoice> ChiamateStore::lookupChoices(const FieldDef& field) {
    return m_tabella.lookupChoices(field);
}

std::unique_ptr<RecordSource> ChiamateStore::listSource(const TableDescription& head) {
    // Provisional customers that have become customers show as such in every list.
    VESK_UpdateClientiProvvisoriChiamate(m_db);
    return m_tabella.listSource(head);
}

} // namespace arv
