#pragma once

#include "contracts/dmcontratti.h"
#include "contracts/righecontratto.h"
#include "host/window/windowcontroller.h"

#include <functional>

namespace arv {

/// "Modifica Righe Frazionate": after an instalment of a split row was changed, shows its
/// siblings and copies onto them what the check boxes choose (`Descrizione`, `Prezzo` with the
/// discounts, `Note02`, `MatricolaProduttore`, `CodInterno`). "Conferma" asks
/// "Confermi Aggiornamento ?", "Annulla" asks "Abbandona modifiche ?"; No keeps the dialog open.
class TFpersViewDContrattiFrazioneUpdate : public WindowController {
    Q_OBJECT
public:
    TFpersViewDContrattiFrazioneUpdate(TFVeskDMContratti& dm, const ContrattiT& testa,
                                       RigheContratto& righe, QObject* parent = nullptr);

    WindowKind kind() const override { return WindowKind::Dialog; }

    /// Shows the siblings of row `riga`; false when it has none.
    bool InitForm(int riga);
    /// The edited row, found again by its key after the update; -1 when it is gone.
    int rigaModificata() const;
    bool accepted() const { return m_accepted; }
    /// The choices of the check boxes.
    ScelteAggiornamentoRate scelte() const;

    /// The rule of posting row `riga`: when it is an instalment that changed and no split or
    /// bulk update runs, the dialog is built on its siblings and passed to `esegui`, which shows
    /// it. True when the siblings were updated.
    static bool propaga(TFVeskDMContratti& dm, const ContrattiT& testa, RigheContratto& righe,
                        int riga,
                        const std::function<void(TFpersViewDContrattiFrazioneUpdate&)>& esegui);

    const FieldSet* rowFields() const override { return &m_righe.copia().fields(); }
    int rowCount() const override { return static_cast<int>(m_sorelle.size()); }
    QVariant rowValue(int row, const QString& field) const override;
    Stato rowStato(int row) const override;

private:
    void conferma();
    void annulla();

    TFVeskDMContratti& m_dm;
    ContrattiT m_testa;
    RigheContratto& m_righe;
    int m_kContrattiR = 0;
    QList<int> m_sorelle;
    bool m_accepted = false;
};

} // namespace arv
