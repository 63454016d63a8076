#pragma once

#include "host/window/dialogcontroller.h"

namespace arv {

class TFVeskViewContratti;

/// "Forza Rif. Documento": the invoice number ("Numero Fattura:") and date ("Data Fattura:") of
/// the current row, typed by hand for a row no stored invoice refers to. Number 0 clears the
/// reference.
class TFVeskViewDForzaRiferimento : public TfdlgBase {
    Q_OBJECT
public:
    /// Shows the current row's reference; a row without one, or invoiced, is refused.
    explicit TFVeskViewDForzaRiferimento(TFVeskViewContratti& finestra, QObject* parent = nullptr);

protected:
    void conferma() override;

private:
    TFVeskViewContratti& m_finestra;
};

} // namespace arv
