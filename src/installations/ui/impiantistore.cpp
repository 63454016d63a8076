/*
 * Loads and saves an installation for the installation window through ImpiantiRepository and the
 * installation service, and keeps the state the window reads afterwards. load splits the stored
 * free address into its head fields. It reads the rows, only those in service at the store's date
 * when FlImpiantiAttivi is 1, and remembers the highest NumOrdine of all stored rows. save passes
 * every editing row, with its state, to salvaImpianto. It then records the changed number and maps
 * provisional row counters to stored ones. Look-ups and the list go to a TableDocumentStore built
 * on the same description.
 */
#include "impiantistore.h"

#include "finestraimpianti.h"

#include "core/configurazione.h"
#include "installations/impiantirepository.h"
#include "installations/impiantiservice.h"

namespace arv {

ImpiantiStore::ImpiantiStore(Db& db, DocumentDescription description, QDate oggi)
    : m_db(db), m_tabella(db, std::move(description)), m_oggi(oggi) {}

std::optional<DocumentStore::Document> ImpiantiStore::load(const QVariantMap& headKey) {
    ImpiantiRepository repo(m_db);
    const int k = headKey.value(QStringLiteral("KImpiantiT")).toInt();
    const std::optional<QVariantMap> testa = repo.testa(k);
    if (!testa)
        return std::nullopt;
    Document doc;
    doc.head = *testa;
    // The free address back into the fields it is typed in.
    const QStringList valori = valoriConsegnaMerce(testa->value(QStringLiteral("ConsegnaMerce")).toString());
    const QStringList campi = campiConsegnaMerce();
    // valori.value(n) gives an empty string past the end, so an address with fewer lines clears
    // the remaining fields.
    for (int n = 0; n < campi.size(); ++n)
        doc.head.insert(campi[n], valori.value(n));
    // Rows out of service stay stored as they are; only those in service are edited.
    const QDate attive = VESK_CfgModulo.FlImpiantiAttivi == 1 ? m_oggi : QDate();
    const QList<QVariantMap> righe = repo.righe(k, attive);
    for (const QVariantMap& r : righe)
        doc.rows.append(r);
    // Taken over every stored row, not only the loaded ones, so new row numbers do not collide
    // with hidden out-of-service rows.
    m_maxNumOrdine = repo.maxNumOrdine(k);
    return doc;
}

QVariantMap ImpiantiStore::save(const QVariantMap& head, const QVariantMap& originalHead,
                                bool isNew, const EditingCopy& rows) {
    QList<RigaImpianto> righe;
    for (const EditingCopy::Row& r : rows.allRows())
        righe.append({static_cast<int>(r.stato), r.values});
    // The rows carry the head's customer and destination: a change there rewrites them all.
    bool cambiata = false;
    // Compared as text; one difference among the three is enough.
    for (const char* c : {"IdContoTp", "IdConto", "IdDestinazione"})
        cambiata = cambiata || head.value(QString::fromLatin1(c)).toString() !=
                                   originalHead.value(QString::fromLatin1(c)).toString();
    // The rewrite of the rows is asked for only when an existing head changed customer or
    // destination.
    const ImpiantoSalvato esito = salvaImpianto(m_db, head, isNew, !isNew && cambiata, righe);
    m_numeroCambiato = esito.numeroCambiato;
    m_chiaviNuove.clear();
    const QList<EditingCopy::Row> prima = rows.allRows();
    // righe was built from allRows in the same order, so index n is the same row in both lists.
    // Each new row's provisional KImpiantiR maps to the counter read back from righe after the
    // save.
    for (int n = 0; n < righe.size() && n < prima.size(); ++n)
        if (prima[n].stato == Stato::New)
            m_chiaviNuove.insert(prima[n].values.value(QStringLiteral("KImpiantiR")).toInt(),
                                 righe[n].valori.value(QStringLiteral("KImpiantiR")).toInt());
    return esito.testa;
}

void ImpiantiStore::remove(const QVariantMap& head) {
    eliminaImpianto(m_db, head);
}

QList<LookupChoice> ImpiantiStore::lookupChoices(const FieldDef& field) {
    return m_tabella.lookupChoices(field);
}

std::unique_ptr<RecordSource> ImpiantiStore::listSource(const TableDescription& head) {
    return m_tabella.listSource(head);
}

} // namespace arv
