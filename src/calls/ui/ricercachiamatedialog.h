#pragma once

#include "calls/ricercachiamate.h"
#include "host/window/dialogcontroller.h"
#include "host/window/editingcopy.h"

namespace arv {

/// "Ricerca Chiamate": year, date range, account kind and code, destination, number, type,
/// open or closed, state, group, initial, current and requesting technician, object and
/// deadline; "Cerca" (F5) lists the calls found, "Conferma" returns the one selected and the
/// keys of all found.
class TFVeskViewDRicercaChiamate : public TfdlgBase {
    Q_OBJECT
public:
    explicit TFVeskViewDRicercaChiamate(QObject* parent = nullptr);

    void cerca();
    FiltriChiamate filtri() const;
    int scelta() const { return m_scelta; }
    QVariantList trovate() const;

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
    int m_scelta = 0;
};

} // namespace arv
