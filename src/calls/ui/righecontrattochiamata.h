#pragma once

#include "host/window/dialogcontroller.h"
#include "host/window/editingcopy.h"

#include <QDate>

namespace arv {

/// "Righe da Contratto": the rows of a call's linked contract in force at the call's date;
/// "Conferma" takes the current one.
class TFVeskViewDRigheContrattoChiamata : public TfdlgBase {
    Q_OBJECT
public:
    TFVeskViewDRigheContrattoChiamata(int kContrattiT, const QDate& data, QObject* parent = nullptr);

    const FieldSet* rowFields() const override { return &m_righe.fields(); }
    int rowCount() const override { return m_righe.count(); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;
    /// The row chosen: `KContrattiR`, `IdProdotto`, `Descrizione`.
    const QVariantMap& scelta() const { return m_scelta; }

protected:
    void conferma() override;

private:
    EditingCopy m_righe;
    int m_corrente = -1;
    QVariantMap m_scelta;
};

} // namespace arv
