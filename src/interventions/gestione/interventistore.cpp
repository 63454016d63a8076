/*
 * Reads intervention documents for the window without writing any. `load` rebuilds the head from
 * the stored record, merges in the display fields of the address blocks, bank agency, contract and
 * installation, and splits the typed-in destination back into its boxes. It then adds each row
 * with its display amounts and stock on hand. `setPerModifica(true)` must be set before a `load`
 * meant as an edit's working copy; the flag stays in force until it is set back. `save` and
 * `remove` only throw. The list is the table's own, or is wrapped in a filter on `IdTecnico` when
 * `setTecnico` gave a non-empty code.
 */
#include "interventistore.h"

#include "finestrainterventi.h"

#include "contracts/contrattirepository.h"
#include "contracts/righecontratto.h"
#include "core/impianticontrolli.h"
#include "host/host.h"
#include "host/masters/masters.h"
#include "host/stock/stockservice.h"
#include "interventions/gestioneinterventi.h"
#include "platform/error.h"

#include <QRegularExpression>

namespace arv {

namespace {

/// The table's records with one column held to a value: the technician's own interventions.
class SorgenteFiltrata : public RecordSource {
public:
    // Owns the base source. Every listing and count it serves is restricted to `colonna` equal to
    // `valore`.
    SorgenteFiltrata(std::unique_ptr<RecordSource> base, QString colonna, QVariant valore)
        : m_base(std::move(base)), m_colonna(std::move(colonna)), m_valore(std::move(valore)) {}

    // The search text becomes the query's filter and goes through `page`, so a plain search gets
    // the column restriction as well.
    QList<QVariantMap> list(const QString& search) override {
        ListQuery q;
        q.filter = search;
        return page(q);
    }
    QList<QVariantMap> page(const ListQuery& query) override { return m_base->page(filtrata(query)); }
    int count(const ListQuery& query) override { return m_base->count(filtrata(query)); }
    // Only `page` and `count` add the restriction; `find` and the writes hand the key or record to
    // the base as given.
    std::optional<QVariantMap> find(const QVariantMap& key) override { return m_base->find(key); }
    QVariantMap insert(const QVariantMap& record) override { return m_base->insert(record); }
    void update(const QVariantMap& original, const QVariantMap& record) override {
        m_base->update(original, record);
    }
    void remove(const QVariantMap& record) override { m_base->remove(record); }
    QList<LookupChoice> lookupChoices(const FieldDef& field) override {
        return m_base->lookupChoices(field);
    }

private:
    // Works on its own copy of the query, so the caller's query is left unchanged, and adds the
    // column equality to it.
    ListQuery filtrata(ListQuery q) const {
        q.equals.insert(m_colonna, m_valore);
        return q;
    }
    std::unique_ptr<RecordSource> m_base;
    QString m_colonna;
    QVariant m_valore;
};

} // namespace

// `m_tabella` is built on the same database and description; it serves the list and the lookups,
// while `load` reads through the intervention records.
InterventiStore::InterventiStore(Db& db, DocumentDescription description)
    : m_db(db), m_tabella(db, std::move(description)) {}

// Returns nothing when the head cannot be read for the `KInterventiT` in the key. Otherwise the
// head is the record's values with the display fields merged over them.
std::optional<DocumentStore::Document> InterventiStore::load(const QVariantMap& headKey) {
    const int k = headKey.value(QStringLiteral("KInterventiT")).toInt();
    const std::optional<InterventiT> t = interventi::leggiTesta(m_db, k);
    if (!t)
        return std::nullopt;
    Document doc;
    doc.head = valoriDaRecord(*t);
    Host& host = Host::current();
    Masters masters(host);
    const QVariantMap anagrafiche = anagraficheIntervento(masters, m_db, *t);
    // A display key equal to a record field replaces the record's value in the head.
    for (auto it = anagrafiche.constBegin(); it != anagrafiche.constEnd(); ++it)
        doc.head.insert(it.key(), it.value());
    // A destination typed in shows in its six boxes, from the lines the save wrote.
    QHash<QString, QString> dati;
    // `DatiDestinazione` holds one "key=value" line per box, separated by LF or CRLF. Keys are
    // trimmed and lowercased; values are kept as written. Lines with no '=' or with '=' in first
    // position are skipped. Example: "Indirizzo=Via Roma 1" gives key "indirizzo" and value "Via
    // Roma 1".
    for (const QString& linea : t->DatiDestinazione.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        const int uguale = linea.indexOf(QLatin1Char('='));
        if (uguale > 0)
            dati.insert(linea.left(uguale).trimmed().toLower(), linea.mid(uguale + 1));
    }
    // Head fields and keys are paired by position. The loop runs over `campi`, so it relies on
    // `campi` having no more than the six entries of `chiavi`. A key missing from the text fills
    // its box with an empty string.
    const QStringList campi = campiDestinazioneLiberaIntervento();
    const char* chiavi[] = {"ragionesociale", "datiaggiuntivi", "indirizzo", "idcap", "localita",
                            "idprovincia"};
    for (int i = 0; i < campi.size(); ++i)
        doc.head.insert(campi[i], dati.value(QString::fromLatin1(chiavi[i])));
    // Stock is read at the intervention's date once it has a warehouse protocol (`ProtMagazzino` >
    // 0), and at the user's working date otherwise.
    const QDate dataGiacenza = t->ProtMagazzino > 0 ? t->DataInter : host.user().DataLavoro;
    // Each row is a copy, so the edit reset below changes only what goes into the document.
    for (InterventiR r : interventi::leggiRighe(m_db, k)) {
        // For an edit's working copy, the bundle excess starts from zero so that the window works
        // it out again.
        if (m_perModifica) {
            r.QuantitaFatt = Decimal();
            r.FlCopie = 0;
        }
        QVariantMap v = valoriDaRecord(r);
        // The underscore fields are display copies of the stored amounts, which the window's
        // amount calculation writes again.
        v.insert(QStringLiteral("_ImportoLordo"), QVariant::fromValue(r.ImportoLordo));
        v.insert(QStringLiteral("_ImportoNetto"), QVariant::fromValue(r.ImportoNetto));
        v.insert(QStringLiteral("_ImportoNN"), QVariant::fromValue(r.ImportoNN));
        v.insert(QStringLiteral("_ControValNN"), QVariant::fromValue(r.ControValoreNN));
        v.insert(QStringLiteral("_Giacenza"), giacenzaRiga(masters, m_db, r, dataGiacenza));
        doc.rows.append(v);
    }
    return doc;
}

// Gives an empty value when the row has no article or no warehouse (`IdMagazzino` <= 0), when the
// article is not found, or when its `FlTipoCarico` is between 10 and 13.
QVariant giacenzaRiga(Masters& masters, Db& db, const InterventiR& r, const QDate& data) {
    if (r.IdProdotto.trimmed().isEmpty() || r.IdMagazzino <= 0)
        return {};
    const auto articolo = masters.articles().articolo(r.IdProdotto);
    if (!articolo)
        return {};
    const int carico = articolo->integer(QStringLiteral("FlTipoCarico"));
    if (carico >= 10 && carico <= 13)
        return {};
    // Only `Error` is caught and turned into an empty value; any other exception reaches the
    // caller.
    try {
        return QVariant::fromValue(
            StockService(db, Host::current().config()).giacenza(r.IdProdotto, r.IdMagazzino, data));
    } catch (const Error&) {
        // Stock not managed or not readable: the row shows none.
        return {};
    }
}

// Each block writes the same nine keys with its suffix, so every key is present even when its
// record is missing. A missing record or field gives an empty string, and values are trimmed.
QVariantMap anagraficheIntervento(Masters& masters, Db& db, const InterventiT& t) {
    QVariantMap out;
    AccountService& conti = masters.accounts();
    const auto blocco = [&](const QString& suffisso, const std::optional<MasterRecord>& r) {
        const auto v = [&](const char* c) {
            return r && r->has(QString::fromLatin1(c)) ? r->text(QString::fromLatin1(c)).trimmed()
                                                        : QString();
        };
        out.insert(QStringLiteral("_RagSoc") + suffisso, v("RagioneSociale"));
        out.insert(QStringLiteral("_DatiAgg") + suffisso, v("DatiAggiuntivi"));
        out.insert(QStringLiteral("_Indirizzo") + suffisso, v("Indirizzo"));
        out.insert(QStringLiteral("_CAP") + suffisso, v("IdCap"));
        out.insert(QStringLiteral("_Localita") + suffisso, v("Localita"));
        out.insert(QStringLiteral("_Provincia") + suffisso, v("IdProvincia"));
        out.insert(QStringLiteral("_ISO") + suffisso, v("IdNazione"));
        out.insert(QStringLiteral("_PIVA") + suffisso, v("PartitaIva"));
        out.insert(QStringLiteral("_IdAttivita") + suffisso, v("IdAttivita"));
    };
    // The account type defaults to "CL". The billing customer uses its own type when it has one,
    // and the customer's otherwise.
    const QString tp = t.IdContoTp.isEmpty() ? QStringLiteral("CL") : t.IdContoTp;
    blocco(QString(), t.IdConto.isEmpty() ? std::nullopt : conti.conto(tp, t.IdConto));
    blocco(QStringLiteral("FF"),
           t.IdClienteFatt.isEmpty()
               ? std::nullopt
               : conti.conto(t.IdClienteFattTp.isEmpty() ? tp : t.IdClienteFattTp, t.IdClienteFatt));
    // Both destinations are looked up under the customer, so they need a customer code as well as
    // a positive number.
    blocco(QStringLiteral("DD"), t.IdDestinazione > 0 && !t.IdConto.isEmpty()
                                     ? conti.destinazione(tp, t.IdConto, t.IdDestinazione)
                                     : std::nullopt);
    blocco(QStringLiteral("DA"), t.IdDestinazioneAmm > 0 && !t.IdConto.isEmpty()
                                     ? conti.destinazione(tp, t.IdConto, t.IdDestinazioneAmm)
                                     : std::nullopt);
    // The agency is read only when both bank and agency are positive. Contract and installation
    // descriptions are read only for positive keys.
    const auto agenzia = t.IdBanca > 0 && t.IdAgenzia > 0 ? masters.payments().agenzia(t.IdBanca, t.IdAgenzia)
                                                         : std::nullopt;
    out.insert(QStringLiteral("_DsAgenzia"), agenzia && agenzia->has(QStringLiteral("DsAgenzia"))
                                                 ? agenzia->text(QStringLiteral("DsAgenzia"))
                                                 : QString());
    out.insert(QStringLiteral("_DsContratto"),
               t.KContrattiT > 0 ? ContrattiRepository(db).VESK_RiportaEstremiContratto(t.KContrattiT)
                                 : QString());
    out.insert(QStringLiteral("_DsImpianto"),
               t.KImpiantiT > 0 ? VESK_RiportaEstremiImpianto(db, t.KImpiantiT) : QString());
    return out;
}

// The window saves and deletes through the intervention save (its doSave and doDelete), which
// needs the window's whole working state: the document writes of the base are never reached.
QVariantMap InterventiStore::save(const QVariantMap&, const QVariantMap&, bool, const EditingCopy&) {
    // Any call throws `Error`, so a document write routed here fails instead of skipping the save
    // service.
    throw Error(QStringLiteral("Gli interventi si registrano con il salvataggio degli interventi"));
}

void InterventiStore::remove(const QVariantMap&) {
    throw Error(QStringLiteral("Gli interventi si eliminano con il salvataggio degli interventi"));
}

QList<LookupChoice> InterventiStore::lookupChoices(const FieldDef& field) {
    return m_tabella.lookupChoices(field);
}

// An empty technician code returns the table's source unchanged. Otherwise the list and count are
// held to `IdTecnico` equal to that code.
std::unique_ptr<RecordSource> InterventiStore::listSource(const TableDescription& head) {
    std::unique_ptr<RecordSource> base = m_tabella.listSource(head);
    if (m_tecnico.isEmpty())
        return base;
    return std::make_unique<SorgenteFiltrata>(std::move(base), QStringLiteral("IdTecnico"), m_tecnico);
}

} // namespace arv
