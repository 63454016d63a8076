#pragma once

#include "host/window/dialogcontroller.h"
#include "host/window/editingcopy.h"

#include <QSet>

namespace arv {

/// The customer's contracts an installation (or one of its rows) may be linked to: not
/// cancelled, at the same destination. "Conferma" takes the current one.
class TFVeskViewDContrattiImpianto : public TfdlgBase {
    Q_OBJECT
public:
    TFVeskViewDContrattiImpianto(const QString& idContoTp, const QString& idConto,
                                 int idDestinazione, QObject* parent = nullptr);

    const FieldSet* rowFields() const override { return &m_righe.fields(); }
    int rowCount() const override { return m_righe.count(); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;
    /// The contract chosen by "Conferma", 0 before.
    int scelto() const { return m_scelto; }

protected:
    void conferma() override;

private:
    EditingCopy m_righe;
    int m_corrente = -1;
    int m_scelto = 0;
};

/// The upper-case names of the columns "Copia Impianti" never copies, from
/// "CFGCopiaRigheImpianti.ini" in the company folder (names separated by new lines, commas or
/// semicolons; lines starting with ";" or "[" are skipped). Empty when the file is missing.
QSet<QString> colonneEscluseCopiaImpianti(const QString& cartellaDitta);

} // namespace arv
