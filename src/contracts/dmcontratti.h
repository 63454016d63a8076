#pragma once

#include "contrattirecords.h"
#include "core/definizioni.h"
#include "frazionamento.h"
#include "importicontratto.h"
#include "platform/db.h"
#include "righecontratto.h"

#include <QDateTime>
#include <QList>
#include <functional>

namespace arv {

/// What copying an edited instalment onto its siblings takes ("Modifica Righe Frazionate").
struct ScelteAggiornamentoRate {
    bool Descrizione = false;         ///< `Descrizione`
    bool PrezzoSconti = false;        ///< `Prezzo` and `Sconto1`..`Sconto5`
    bool NoteFattura = false;         ///< `Note02`
    bool MatricolaProduttore = false; ///< `MatricolaProduttore`
    bool CodInterno = false;          ///< `CodInterno`
};

/// The contract rows' operations that edit the working copy of a contract: splitting a row into
/// instalments and carrying an instalment's changes to its siblings.
class TFVeskDMContratti {
public:
    /// Shows the split dialog on the instalments (kind, buffer, row, head, split identifier);
    /// false when the user abandoned it.
    using MostraFrazionamento =
        std::function<bool(TNVESK_TipoFrazionamento, QList<RataFrazionata>&, const ContrattiR&,
                           const ContrattiT&, const QString&)>;

    explicit TFVeskDMContratti(const ParametriImporti& parametri) : m_parametri(parametri) {}
    virtual ~TFVeskDMContratti() = default;

    const ParametriImporti& parametri() const { return m_parametri; }
    /// The database whose stored rows also count when a split identifier is chosen.
    void setDb(Db* db) { m_db = db; }
    void setMostraFrazionamento(MostraFrazionamento mostra) { m_mostra = std::move(mostra); }
    /// The clock of the split identifiers (tests fix it).
    void setOrologio(std::function<QDateTime()> orologio) { m_orologio = std::move(orologio); }

    /// Splits row `riga` of the working copy. Equal instalments: asks the number of periods,
    /// and whether to divide an allowance, builds the instalments; a distribution starts with
    /// none. Then the dialog edits them and they are applied: the first rewrites the row, the
    /// others are appended as new rows, all with order number `numOrdine` (rows of one number
    /// keep their key order). Every instalment is checked before any row changes: a refusal is
    /// shown (information) and leaves the rows as they were. False when nothing was split.
    virtual bool FrazionaRighe(TNVESK_TipoFrazionamento tipo, const ContrattiT& testa,
                               int numOrdine, RigheContratto& righe, int riga);

    /// A split or a bulk update is changing the rows: posting a row must not propagate.
    bool inCorso() const { return m_inCorso; }
    /// Whether posting row `riga` opens "Modifica Righe Frazionate": a stored row that changed
    /// (`Stato` 1), an instalment of a split row, while no split or bulk update runs.
    bool daPropagare(const RigheContratto& righe, int riga) const;
    /// The other instalments of the split row `riga` belongs to (visible rows).
    QList<int> righeSorelle(const RigheContratto& righe, int riga) const;
    /// Copies the chosen fields of row `riga` onto each sibling and recomputes its amounts;
    /// returns the siblings changed.
    int aggiornaRigheFrazionate(const ContrattiT& testa, RigheContratto& righe, int riga,
                                const ScelteAggiornamentoRate& scelte);

    /// The identifier of a new split of the contract, unique among its rows in the working copy
    /// and, with a database, its stored rows.
    QString idRigaFrazionataPer(const ContrattiT& testa, const RigheContratto& righe) const;

private:
    bool fraziona(TNVESK_TipoFrazionamento tipo, const ContrattiT& testa, int numOrdine,
                  RigheContratto& righe, int riga);

    ParametriImporti m_parametri;
    Db* m_db = nullptr;
    MostraFrazionamento m_mostra;
    std::function<QDateTime()> m_orologio;
    bool m_inCorso = false;
};

/// Asks through the prompter whether an allowance is divided too ("Fraziono anche i monte
/// ore/valori previsti ?"); rows without one are not asked.
bool chiediFrazionaMonte(const ContrattiR& riga);

} // namespace arv
