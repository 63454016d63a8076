#pragma once

#include "contracts/ricercacontratti.h"
#include "host/window/dialogcontroller.h"

namespace arv {

/// "Cerca Contratto": filters by customer, type, number range, year, date range, state and
/// agent; "Cerca" lists the contracts found and "Conferma" returns the one selected.
class TFVeskViewDCercaContratti : public TfdlgBase {
    Q_OBJECT
public:
    explicit TFVeskViewDCercaContratti(QObject* parent = nullptr);

    /// Lists the contracts of the filters typed; a customer or type that does not exist is
    /// refused with its message.
    void cerca();
    /// The filters as typed.
    FiltriContratti filtri() const;
    /// The contract chosen by "Conferma", 0 before.
    int scelto() const { return m_scelto; }

    const FieldSet* rowFields() const override { return &m_righe.fields(); }
    int rowCount() const override { return m_righe.count(); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;

protected:
    void conferma() override;

private:
    EditingCopy m_righe;
    int m_corrente = -1;
    int m_scelto = 0;
};

} // namespace arv
