#pragma once

#include "masterrecord.h"
#include "mastersettings.h"
#include "masterstore.h"

#include <QDate>
#include <array>
#include <optional>

namespace arv {

/// A fiscal year (ProtContabili).
struct Esercizio {
    int Esercizio = 0;
    QString DsEsercizio;
    QDate DataInizio;
    QDate DataFine;
    bool Chiuso = false;
};

/// Revenue account, cost centre, cost item and project of a revenue type.
struct DatiRicavo {
    QString IdContoRicavo;
    QString IdContoCCR;
    QString IdVoceCR;
    QString IdCommessa;
};

/// One share of an account's distribution on cost centres in a period.
struct RipartizioneCCR {
    QString IdContoTp;
    QString IdConto;
    QString IdContoCCR;
    QString IdVoceCR;
    QString IdPeriodo;
    QDate DataInizio;
    QDate DataFine;
    Decimal Percentuale;
};

/// States of a public-procurement reference at a date.
enum class StatoRiferimento { Aperto, Chiuso, Sospeso, NonAncoraAperto };

/// Fiscal years, fixed accounts, revenue types, analytic accounting and public-procurement
/// references.
class AccountingService {
public:
    AccountingService(MasterStore& store, const MasterSettings& settings)
        : m_store(store), m_settings(settings) {}

    const MasterSettings& settings() const { return m_settings; }

    /// The fiscal year that contains the date.
    std::optional<Esercizio> esercizioAl(const QDate& data) const;
    QList<Esercizio> esercizi() const;

    /// A fixed account or code by name ("IdRicavoForfait", "IdCostoForfait", "IdContoCCR",
    /// "IdVoceCR", "IdCommessa", "IdContoOmaggi", "IdIvaOmaggi", "IdIvaDefault",
    /// "IdTipoRicavo"): the value of the accounting causal when it has one, else the general
    /// one, else empty.
    QString GetContoFisso(const QString& nome, const QString& idCausaleCont = {}) const;
    /// Revenue account, cost centre, cost item and project of a revenue type in use.
    std::optional<DatiRicavo> tipoRicavo(const QString& idTipoRicavo) const;
    /// The four levels (FlLivello01..04) of the row-account configuration of a document kind
    /// (causal empty), else of the general row (kind -1); nullopt when there is neither.
    std::optional<std::array<int, 4>> configContiCR(int tipoDocumento) const;
    /// The distribution of an account on cost centres in the periods that contain the date.
    QList<RipartizioneCCR> ripartizione(const QString& idContoTp, const QString& idConto,
                                        const QDate& data) const;
    /// Whether a ledger account takes part in analytic accounting (FlContAnalitica); false
    /// for an unknown account.
    bool contoAnalitico(const QString& idConto) const;
    /// A cost centre code passes when it names a centre in use, or is empty and not required.
    bool TestCodiceCCR(const QString& idContoCCR, bool obbligatorio) const;
    /// The same for a cost item.
    bool TestVoceCR(const QString& idVoceCR, bool obbligatorio) const;

    std::optional<MasterRecord> riferimento(const QString& idRiferimento) const;
    /// The state of a reference at a date: FlStato 2 suspended; FlStato 1 closed once past
    /// DataChiusura; FlStato 0 not yet open before DataApertura; open otherwise.
    static StatoRiferimento statoRiferimento(const MasterRecord& riferimento, const QDate& data);

private:
    MasterStore& m_store;
    const MasterSettings& m_settings;
};

} // namespace arv
