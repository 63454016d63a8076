#pragma once

#include "host/print/inviofatture.h"
#include "host/window/dialogcontroller.h"

namespace arv {

/// "Invio fatture per e-mail": a run's invoices with customer, address, e-mail and the last
/// sending, each ticked unless it was mailed already; the subject and text with their fields
/// ("[Numero]", "[Cliente]", "[Data]"). "Conferma" asks first about invoices mailed already,
/// then "Inviare N fatture?"; what is chosen is then sent by the window that opened it.
class TFVeskViewDInvioFatture : public TfdlgBase {
    Q_OBJECT
public:
    explicit TFVeskViewDInvioFatture(const QList<FatturaDaInviare>& fatture,
                                     QObject* parent = nullptr);

    /// The invoices ticked, in the list's order.
    QList<FatturaDaInviare> scelte() const;
    QString oggetto() const { return value(QStringLiteral("Oggetto")).toString(); }
    QString testo() const { return value(QStringLiteral("Testo")).toString(); }

    const FieldSet* rowFields() const override { return &m_righe.fields(); }
    int rowCount() const override { return m_righe.count(); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;
    bool rowsEditable() const override { return true; }
    bool isRowReadOnly(const QString& field) const override;
    void setRowValue(const QString& field, const QVariant& value) override;

protected:
    void conferma() override;

private:
    void selezionaTutte(bool on);

    QList<FatturaDaInviare> m_fatture;
    EditingCopy m_righe;
    int m_corrente = -1;
};

} // namespace arv
