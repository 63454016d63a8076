/*
 * Keeps sales documents (a head table with its rows and totals) for the kind given by SalesWindow.
 * save builds the head from a blank record with zeroed totals and numbers a new head: invoices
 * through the VAT register, other kinds by the highest number plus one. It then writes the pending
 * rows, has the totals engine compute the document and runs the optional inSave hook, all in one
 * WriteTx. remove checks that an invoice is neither accounted nor printed, deletes totals, rows
 * and detail records, then the head, and gives an invoice's number back to its register.
 */
#include "salesstore.h"

#include "mastersources.h"

#include "host/host.h"
#include "host/masters/masters.h"
#include "host/sales/registroiva.h"
#include "host/sales/totalidocumento.h"
#include "host/window/tablerepository.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <algorithm>

namespace arv {

namespace {

/// Tries of the next number of a delivery note or an offer while other users take them.
constexpr int kMaxTentativi = 100;

} // namespace

SalesDocumentStore::SalesDocumentStore(Db& db, const SalesWindow& window)
    : m_store(db), m_window(window) {
}

std::optional<DocumentStore::Document> SalesDocumentStore::load(const QVariantMap& headKey) {
    // The head key is a single integer; the rows are those carrying it, ordered by NumOrdine and
    // then by the row key.
    const int k = headKey.value(m_window.headKey).toInt();
    const auto head = m_store.find(m_window.head, {k});
    if (!head)
        return std::nullopt;
    Document doc{MasterRecordSource::toMap(*head), {}};
    for (const MasterRecord& r : m_store.select(m_window.rows, {{m_window.headKey, k}},
                                                {QStringLiteral("NumOrdine"), m_window.rowKey}))
        doc.rows << MasterRecordSource::toMap(r);
    return doc;
}

// Inserts every column except the identity one with placeholders :c0, :c1 and so on; e.g. columns
// Anno, Serie, Numero give ":c0, :c1, :c2". The new head key is read back through RETURNING.
// validate runs first because this insert is written in SQL rather than through the store's
// insert.
int SalesDocumentStore::insertHead(const MasterRecord& head) {
    const MasterTable& def = MasterStore::table(m_window.head);
    m_store.validate(head);
    QStringList cols;
    for (const MasterColumn& c : def.columns()) {
        if (c.kind != MasterColKind::Identity)
            cols << c.name;
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral(":c%1").arg(i);
    SqlQuery q(m_store.db(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                 .arg(def.name(), cols.join(QStringLiteral(", ")),
                                      marks.join(QStringLiteral(", ")), m_window.headKey));
    for (int i = 0; i < cols.size(); ++i)
        q.bind(QStringLiteral(":c%1").arg(i), head.value(cols[i]));
    q.exec();
    q.next();
    return q.integer(m_window.headKey);
}

int SalesDocumentStore::number(MasterRecord& head) {
    const int anno = head.integer(QStringLiteral("Anno"));
    const int serie = head.integer(QStringLiteral("Serie"));
    const QDate data = head.date(QStringLiteral("DataDocumento"));
    if (!data.isValid())
        throw UserError(QStringLiteral("Indicare la data del documento"));
    int k = 0;
    // Sets the number being tried and inserts the head, leaving its key in k; k stays 0 if this is
    // never called.
    const auto insert = [&](int numero) {
        head.set(QStringLiteral("Numero"), numero);
        k = insertHead(head);
    };
    if (m_window.kind == SalesKind::Fatture) {
        Masters masters(m_store.db(), Host::current().config());
        // The causal names the VAT register: its type and series, which the head must keep.
        TipoRegistroIva tipo = TipoRegistroIva::Vendite;
        const QString causale = head.text(QStringLiteral("IdCausale")).trimmed();
        if (!causale.isEmpty()) {
            const auto c = masters.store().find(QStringLiteral("CausaliVen"), {causale});
            if (!c)
                throw UserError(QStringLiteral("Causale non valida: %1").arg(causale));
            const int serieCausale = c->integer(QStringLiteral("SerieRegistro"));
            if (serie != serieCausale)
                throw UserError(QStringLiteral("Serie %1 non valida per la causale %2: il suo "
                                               "registro IVA è della serie %3")
                                    .arg(serie)
                                    .arg(causale)
                                    .arg(serieCausale));
            const int registro = c->integer(QStringLiteral("FlTipoRegistro"));
            // An FlTipoRegistro of 2 selects NoteCredito and 3 selects Corrispettivi; any other
            // value keeps Vendite.
            if (registro == 2)
                tipo = TipoRegistroIva::NoteCredito;
            else if (registro == 3)
                tipo = TipoRegistroIva::Corrispettivi;
        }
        // The register receives insert as the callback that writes the head under its number; the
        // returned key is whatever that call left in k.
        RegistroIva registro(m_store.db(), masters.accounting());
        registro.numeraDocumento(m_window.head, anno, serie, tipo, data, insert);
        return k;
    }
    // Delivery notes and offers keep no register: the next number of the year and series,
    // moving on while another user takes it.
    SqlQuery q(m_store.db(), QStringLiteral("SELECT MAX(Numero) AS n FROM %1 WHERE Anno = :a "
                                            "AND Serie = :s")
                                 .arg(m_window.head));
    q.bind(QStringLiteral(":a"), anno).bind(QStringLiteral(":s"), serie).exec();
    // The first try is one past the highest number of the year and series, e.g. 41 gives 42. The
    // attempt index passed by retryOnUniqueViolation is added to it, moving on to later numbers.
    const int primo = (q.next() ? q.integer(QStringLiteral("n")) : 0) + 1;
    retryOnUniqueViolation(m_store.db(), kMaxTentativi,
                           [&](int tentativo) { insert(primo + tentativo); });
    return k;
}

void SalesDocumentStore::writeRows(int kDoc, const MasterRecord& head, const EditingCopy& rows) {
    // Deletions first; then changed and new rows, each carrying the head's customer and date.
    for (const EditingCopy::Row& row : rows.allRows()) {
        // Only rows with a stored key greater than 0 are deleted; a deleted row that was never
        // saved has nothing to remove.
        if (row.stato == Stato::Deleted && row.original.value(m_window.rowKey).toInt() > 0)
            m_store.remove(m_window.rows, {row.original.value(m_window.rowKey).toInt()});
    }
    int n = 0;
    for (const EditingCopy::Row& row : rows.allRows()) {
        if (row.stato == Stato::Deleted)
            continue;
        // n counts only kept rows, so "Riga n" matches the row's place once deletions are gone;
        // unchanged rows are counted but not written.
        ++n;
        if (row.stato == Stato::Loaded)
            continue;
        MasterRecord r = MasterRecordSource::toRecord(m_window.rows, row.values);
        r.set(m_window.headKey, kDoc);
        for (const char* c : {"IdClienteTp", "IdCliente", "DataDocumento"})
            r.set(QString::fromLatin1(c), head.value(QString::fromLatin1(c)));
        try {
            if (row.stato == Stato::New) {
                // A new row's key is reset to 0 before the insert.
                r.set(m_window.rowKey, 0);
                m_store.insert(r);
            } else {
                m_store.update(r);
            }
        } catch (const UserError& e) {
            throw UserError(QStringLiteral("Riga %1: %2").arg(n).arg(e.text()));
        }
    }
}

QVariantMap SalesDocumentStore::save(const QVariantMap& head, const QVariantMap& originalHead,
                                     bool isNew, const EditingCopy& rows) {
    // Starting from a blank head gives the columns the window does not send their blank values;
    // the typed values then override them.
    MasterRecord rec = m_store.blank(m_window.head);
    const MasterRecord typed = MasterRecordSource::toRecord(m_window.head, head);
    for (const QString& c : typed.columns())
        rec.set(c, typed.value(c));
    // The totals are the engine's: what the window showed is never written.
    for (const char* c : {"TotImponibile", "TotIva", "TotDocumento"})
        rec.set(QString::fromLatin1(c), QVariant::fromValue(Decimal()));
    QVariantMap saved = head;
    WriteTx tx(m_store.db());
    int k = 0;
    if (isNew) {
        k = number(rec);
        saved.insert(m_window.headKey, k);
        saved.insert(QStringLiteral("Numero"), rec.integer(QStringLiteral("Numero")));
    } else {
        // An existing document keeps its original key. Year, series and number are compared as
        // integers and must be unchanged.
        k = originalHead.value(m_window.headKey).toInt();
        for (const char* c : {"Anno", "Serie", "Numero"}) {
            const QString col = QString::fromLatin1(c);
            if (originalHead.value(col).toInt() != head.value(col).toInt())
                throw UserError(QStringLiteral(
                    "Anno, serie e numero di un documento registrato non si possono cambiare"));
        }
        // Only the columns sent are updated, leaving out any starting with "Tot", so the stored
        // totals are not replaced by the window's.
        MasterRecord upd(m_window.head);
        for (const QString& c : typed.columns()) {
            if (!c.startsWith(QLatin1String("Tot"), Qt::CaseInsensitive))
                upd.set(c, typed.value(c));
        }
        upd.set(m_window.headKey, k);
        m_store.update(upd);
    }
    // The rows take customer and date from rec, the full head record built above.
    writeRows(k, rec, rows);
    Masters masters(m_store.db(), Host::current().config());
    TotaliDocumento engine(masters, Host::current().config());
    // The engine computes the totals for this kind and key over the rows just written. On failure
    // the throw comes before commit, so nothing of the save is committed.
    if (!engine.TOTDOCS_Calcola(static_cast<int>(m_window.kind), k))
        throw UserError(QStringLiteral("Totali non calcolati: il documento non è stato salvato"));
    // The optional hook runs inside the same transaction, after the totals and before the commit.
    if (inSave)
        inSave(m_store.db(), k);
    tx.commit();
    return saved;
}

void SalesDocumentStore::remove(const QVariantMap& head) {
    const int k = head.value(m_window.headKey).toInt();
    WriteTx tx(m_store.db());
    // The stored head supplies the number for messages and, for invoices, the values handed back
    // to the register at the end.
    const auto stored = m_store.find(m_window.head, {k});
    if (!stored)
        throw UserError(QStringLiteral("Documento inesistente"));
    const QString what = numeroDocumentoVendita(stored->integer(QStringLiteral("Numero")),
                                                stored->integer(QStringLiteral("Serie")),
                                                stored->integer(QStringLiteral("Anno")));
    // An invoice whose FlContab or FlStampa is not 0 cannot be deleted.
    if (m_window.kind == SalesKind::Fatture) {
        if (stored->integer(QStringLiteral("FlContab")) != 0)
            throw UserError(QStringLiteral("La fattura %1 è contabilizzata: non si può "
                                           "eliminare").arg(what));
        if (stored->integer(QStringLiteral("FlStampa")) != 0)
            throw UserError(QStringLiteral("La fattura %1 è stampata: non si può "
                                           "eliminare").arg(what));
    }
    // Totals and rows are deleted by head key, then DettQtaDoc and MATDettMatricole by document
    // kind and head key, all before the head itself.
    for (const QString& t : {m_window.totals, m_window.rows}) {
        SqlQuery q(m_store.db(),
                   QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(t, m_window.headKey));
        q.bind(QStringLiteral(":k"), k).exec();
    }
    for (const char* t : {"DettQtaDoc", "MATDettMatricole"}) {
        SqlQuery q(m_store.db(), QStringLiteral("DELETE FROM %1 WHERE FlTipoDocumento = :t AND "
                                                "KTestaDoc = :k")
                                     .arg(QString::fromLatin1(t)));
        q.bind(QStringLiteral(":t"), static_cast<int>(m_window.kind))
            .bind(QStringLiteral(":k"), k)
            .exec();
    }
    m_store.remove(m_window.head, {k});
    // Once the head is gone, an invoice's year, series and number are handed back to the register.
    if (m_window.kind == SalesKind::Fatture) {
        Masters masters(m_store.db(), Host::current().config());
        RegistroIva(m_store.db(), masters.accounting())
            .restituisciNumero(stored->integer(QStringLiteral("Anno")),
                               stored->integer(QStringLiteral("Serie")), TipoRegistroIva::Vendite,
                               stored->integer(QStringLiteral("Numero")));
    }
    tx.commit();
}

QList<LookupChoice> SalesDocumentStore::lookupChoices(const FieldDef& field) {
    return MasterRecordSource::choices(m_store, field);
}

// The document list is read a page at a time in SQL over the head description.
std::unique_ptr<RecordSource> SalesDocumentStore::listSource(const TableDescription& head) {
    return std::make_unique<TableRepository>(m_store.db(), head);
}

} // namespace arv
