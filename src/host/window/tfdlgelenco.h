#pragma once

#include "dialogcontroller.h"
#include "editingcopy.h"

#include <QList>
#include <QVariantMap>

namespace arv {

class SqlQuery;

/// Base of the dialogs that offer a read-only list to pick from (the customer's contracts, a
/// contract's rows): the list as rows, the current one, and its values once confirmed.
class TfdlgElenco : public TfdlgBase {
    Q_OBJECT
public:
    const FieldSet* rowFields() const override { return &m_righe.fields(); }
    int rowCount() const override { return m_righe.count(); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;

protected:
    /// `colonne` are the list's columns, all read-only; the one named `chiave` is hidden.
    TfdlgElenco(const QList<FieldDef>& colonne, const QString& chiave, QObject* parent);
    /// Fills the list with every record of an executed query, each column read by its name and
    /// type; the first becomes current.
    void caricaQuery(SqlQuery& q);
    /// The values of the current row; throws UserError `nessuna` when the list is empty.
    QVariantMap rigaCorrente(const QString& nessuna) const;

private:
    EditingCopy m_righe;
    int m_corrente = -1;
};

} // namespace arv
