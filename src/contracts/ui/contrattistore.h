#pragma once

#include "contracts/contrattirecords.h"
#include "contracts/importicontratto.h"
#include "host/masters/masters.h"
#include "host/window/documentrepository.h"
#include "interventions/schemimanutenzione.h"

#include <QSet>
#include <memory>

namespace arv {

/// What the contract window and its store share while a contract is edited: the amounts'
/// parameters, the schedules of its rows (provisional keys for new rows), the rows whose
/// invoice reference this session set itself, and what the last save had to say.
struct SessioneContratto {
    /// The host's masters and exchange rates the amounts are converted with.
    std::unique_ptr<Masters> masters;
    std::unique_ptr<ConversioneValuta> conversione;
    ParametriImporti parametri;
    QDate oggi;
    int idOperatore = 0;
    /// The stored schedules of the contract shown, and those added while editing.
    std::unique_ptr<SchemiContratto> schemi;
    /// Rows whose schedules changed while editing: only these are written back.
    QSet<int> schemiToccati;
    /// Rows whose invoice reference this session changed ("Forza Rif. Documento"): the save
    /// writes it instead of keeping the stored one.
    QSet<int> riferimentoForzato;
    /// The highest `NumOrdine` of every stored row of the contract (loaded or not).
    int maxNumOrdineArchivio = 0;
    /// Set by a save that had to take another number than the one proposed.
    int numeroCambiato = 0;
};

/// The SQL of the contract window, all through ContrattiRepository: the contract with its rows
/// (only those still running with the active-rows setting), the save with numbering, rows by
/// state, schedules re-keyed and written, and the delete with its refusals. The list and the
/// look-ups are the description's.
class ContrattiStore : public DocumentStore {
public:
    ContrattiStore(Db& db, DocumentDescription description);

    SessioneContratto& sessione() { return m_sessione; }

    std::optional<Document> load(const QVariantMap& headKey) override;
    QVariantMap save(const QVariantMap& head, const QVariantMap& originalHead, bool isNew,
                     const EditingCopy& rows) override;
    void remove(const QVariantMap& head) override;
    QList<LookupChoice> lookupChoices(const FieldDef& field) override;
    std::unique_ptr<RecordSource> listSource(const TableDescription& head) override;

    /// The fields of the invoicing state that invoicing, renewal and interventions write while
    /// the window holds its copy: a save keeps the stored ones.
    static const QStringList& campiFatturazione();

private:
    void inserisciTesta(ContrattiT& testa);

    Db& m_db;
    TableDocumentStore m_tabella;
    SessioneContratto m_sessione;
};

} // namespace arv
