#pragma once

#include "contracts/dmcontratti.h"
#include "contracts/frazionamento.h"
#include "host/window/dialogcontroller.h"

#include <functional>

namespace arv {

/// "Gestione Righe Frazionamento / Ripartizione": the instalments of a row being split, as rows
/// the user may edit, and for a distribution the panel `NumeroRate`, `Valore`, `FlGi_Me_An` with
/// "Genera", which fills the instalments. "Conferma" checks them and hands them back to the
/// split; "Annulla" abandons the split.
class TFVeskViewDContrattiFrazionaRighe : public TfdlgBase {
    Q_OBJECT
public:
    explicit TFVeskViewDContrattiFrazionaRighe(const ParametriImporti& parametri,
                                               QObject* parent = nullptr);

    /// Shows `rate` (kept until the dialog is confirmed) for row `riga` of `testa`; the unit
    /// of a distribution is proposed from the head's.
    void InitForm(TNVESK_TipoFrazionamento tipo, QList<RataFrazionata>& rate,
                  const ContrattiR& riga, const ContrattiT& testa, const QString& idRigaFrazionata);

    /// The split's dialog: each split builds one, initialises it and passes it to `esegui`,
    /// which shows it (modal in the desktop, scripted headless); confirmed or not decides.
    static TFVeskDMContratti::MostraFrazionamento
    mostraCon(const ParametriImporti& parametri,
              std::function<void(TFVeskViewDContrattiFrazionaRighe&)> esegui);

    const FieldSet* rowFields() const override { return &m_rate.fields(); }
    int rowCount() const override { return m_rate.count(); }
    QVariant rowValue(int row, const QString& field) const override;
    Stato rowStato(int row) const override { return m_rate.stato(row); }
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;
    bool rowsEditable() const override { return true; }
    void appendRow() override;
    void setRowValue(const QString& field, const QVariant& value) override;
    void deleteRow() override;
    bool isActionEnabled(const QString& name) const override;

    /// The instalments as they are now.
    QList<RataFrazionata> rate() const;

protected:
    void conferma() override;

private:
    void genera();
    void mostra(const QList<RataFrazionata>& rate);

    ParametriImporti m_parametri;
    TNVESK_TipoFrazionamento m_tipo = TNVESK_TipoFrazionamento::tnFrazionamento;
    QList<RataFrazionata>* m_buffer = nullptr;
    ContrattiR m_riga;
    ContrattiT m_testa;
    QString m_id;
    EditingCopy m_rate;
    int m_corrente = -1;
};

} // namespace arv
