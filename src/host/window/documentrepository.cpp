/*
 * Reads, writes and deletes a document as one head record plus its rows, through TableRepository
 * on a single Db. The rows belong to a head because their link columns hold the head's key values,
 * paired by position. save validates everything first, then writes the head, the deleted rows, and
 * the changed and new rows inside one WriteTx that is committed only at the end. remove deletes
 * the rows, then the head, in the same way.
 */
#include "documentrepository.h"

#include "platform/error.h"
#include "platform/transaction.h"
#include "platform/where.h"
#include "tablerepository.h"

namespace arv {

TableDocumentStore::TableDocumentStore(Db& db, DocumentDescription description)
    : m_db(db), m_desc(std::move(description)) {
}

// Pairs link columns with head key columns by position and stops at the shorter list. With one
// link column and one head key column whose value is 7, the row's link column becomes 7,
// overwriting whatever the row held there.
QVariantMap TableDocumentStore::linked(const QVariantMap& row, const QVariantMap& head) const {
    QVariantMap out = row;
    const QStringList headKeys = m_desc.head.keyColumns();
    for (int i = 0; i < m_desc.linkColumns.size() && i < headKeys.size(); ++i)
        out.insert(m_desc.linkColumns.at(i), head.value(headKeys.at(i)));
    return out;
}

std::optional<DocumentStore::Document> TableDocumentStore::load(const QVariantMap& headKey) {
    const QList<QVariantMap> heads =
        TableRepository::select(m_db, m_desc.head, TableRepository::keyWhere(m_desc.head, headKey));
    if (heads.isEmpty())
        return std::nullopt;
    Document doc{heads.first(), {}};
    // The rows are selected by equality on each link column with the loaded head's key value, the
    // same pairing that linked uses.
    Where w;
    const QStringList headKeys = m_desc.head.keyColumns();
    for (int i = 0; i < m_desc.linkColumns.size() && i < headKeys.size(); ++i)
        w.eq(m_desc.linkColumns.at(i), doc.head.value(headKeys.at(i)));
    TableDescription rows = m_desc.rows;
    // The description's own row order wins; the order column applies only when none is set.
    if (rows.orderBy.isEmpty() && !m_desc.orderColumn.isEmpty())
        rows.orderBy = m_desc.orderColumn;
    doc.rows = TableRepository::select(m_db, rows, w);
    return doc;
}

void TableDocumentStore::validateAll(const QVariantMap& head, const EditingCopy& rows) const {
    TableRepository::validate(m_desc.head, head);
    for (int i = 0; i < rows.count(); ++i) {
        try {
            TableRepository::validate(m_desc.rows, rows.values(i));
        } catch (const UserError& e) {
            // The number is the visible row's position counted from 1, so the message points at
            // the row the user sees.
            throw UserError(QStringLiteral("Riga %1: %2").arg(i + 1).arg(e.text()));
        }
    }
}

QVariantMap TableDocumentStore::save(const QVariantMap& headIn, const QVariantMap& originalHead,
                                     bool isNew, const EditingCopy& rows) {
    validateAll(headIn, rows);
    WriteTx tx(m_db);
    QVariantMap head = headIn;
    for (const DbRecordRule& rule : m_desc.head.writeRules)
        rule(m_db, head);
    if (isNew) {
        // The rows are linked to the head that insertRow returns, not to the one passed in, so new
        // rows get the key the head received on insert.
        head = TableRepository::insertRow(m_db, m_desc.head, head);
    } else if (TableRepository::updateRow(m_db, m_desc.head, originalHead, head) != 1) {
        throw UserError(QStringLiteral("Il documento è stato eliminato da un altro utente"));
    }
    // Deletes first, then changes, then new rows, so that a row moved into the place of a
    // deleted one does not meet it in a unique index.
    const QList<EditingCopy::Row>& all = rows.allRows();
    for (const EditingCopy::Row& r : all) {
        if (r.stato == Stato::Deleted && !r.original.isEmpty())
            TableRepository::deleteRow(m_db, m_desc.rows, r.original);
    }
    // Counts only non-deleted rows in storage order, which is the visible order, so the "Riga"
    // number matches validateAll's numbering.
    int number = 0;
    for (const EditingCopy::Row& r : all) {
        if (r.stato != Stato::Deleted)
            ++number;
        try {
            if (r.stato == Stato::Changed) {
                for (const DbRecordRule& rule : m_desc.rows.writeRules)
                    rule(m_db, r.values);
                if (TableRepository::updateRow(m_db, m_desc.rows, r.original,
                                               linked(r.values, head)) != 1)
                    throw UserError(QStringLiteral("riga eliminata da un altro utente"));
            } else if (r.stato == Stato::New) {
                for (const DbRecordRule& rule : m_desc.rows.writeRules)
                    rule(m_db, r.values);
                TableRepository::insertRow(m_db, m_desc.rows, linked(r.values, head));
            }
        } catch (const UserError& e) {
            throw UserError(QStringLiteral("Riga %1: %2").arg(number).arg(e.text()));
        }
    }
    // Reached only when nothing above threw, so a refused head or row leaves the transaction
    // uncommitted.
    tx.commit();
    return head;
}

void TableDocumentStore::remove(const QVariantMap& head) {
    WriteTx tx(m_db);
    // The delete check runs inside the transaction, before any row is touched.
    TableRepository::checkDelete(m_db, m_desc.head, head);
    if (const auto doc = load(head)) {
        for (const QVariantMap& r : doc->rows)
            TableRepository::deleteRow(m_db, m_desc.rows, r);
    }
    // A count other than 1 means the head was already gone, and the throw skips the commit.
    if (TableRepository::deleteRow(m_db, m_desc.head, head) != 1)
        throw UserError(QStringLiteral("Il documento è già stato eliminato da un altro utente"));
    tx.commit();
}

std::unique_ptr<RecordSource> TableDocumentStore::listSource(const TableDescription& head) {
    return std::make_unique<TableRepository>(m_db, head);
}

QList<LookupChoice> TableDocumentStore::lookupChoices(const FieldDef& field) {
    return TableRepository::lookup(m_db, field.lookup);
}

} // namespace arv
