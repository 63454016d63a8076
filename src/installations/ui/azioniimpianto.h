#pragma once

#include "host/window/dialogcontroller.h"
#include "host/window/tfdlgelenco.h"

#include <QSet>

namespace arv {

/// The customer's contracts an installation (or one of its rows) may be linked to: not
/// cancelled, at the same destination. "Conferma" takes the current one.
class TFVeskViewDContrattiImpianto : public TfdlgElenco {
    Q_OBJECT
public:
    TFVeskViewDContrattiImpianto(const QString& idContoTp, const QString& idConto,
                                 int idDestinazione, QObject* parent = nullptr);
    /// The contract chosen by "Conferma", 0 before.
    int scelto() const { return m_scelto; }

protected:
    void conferma() override;

private:
    int m_scelto = 0;
};

/// The upper-case names of the columns "Copia Impianti" never copies, from
/// "CFGCopiaRigheImpianti.ini" in the company folder (names separated by new lines, commas or
/// semicolons; lines starting with ";" or "[" are skipped). Empty when the file is missing.
QSet<QString> colonneEscluseCopiaImpianti(const QString& cartellaDitta);

} // namespace arv
