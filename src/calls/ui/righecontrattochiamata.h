#pragma once

#include "host/window/dialogcontroller.h"
#include "host/window/tfdlgelenco.h"

#include <QDate>

namespace arv {

/// "Righe da Contratto": the rows of a call's linked contract in force at the call's date;
/// "Conferma" takes the current one.
class TFVeskViewDRigheContrattoChiamata : public TfdlgElenco {
    Q_OBJECT
public:
    TFVeskViewDRigheContrattoChiamata(int kContrattiT, const QDate& data, QObject* parent = nullptr);
    /// The row chosen: `KContrattiR`, `IdProdotto`, `Descrizione`.
    const QVariantMap& scelta() const { return m_scelta; }

protected:
    void conferma() override;

private:
    QVariantMap m_scelta;
};

} // namespace arv
