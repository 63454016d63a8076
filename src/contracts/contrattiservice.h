#pragma once

#include "platform/db.h"
#include "platform/decimal.h"

#include <QDate>
#include <QString>

namespace arv {

/// The contract rules the module's service object offers to every window: the price-index value
/// and its description at a date. Customisation packages may override them.
class ContrattiService {
public:
    /// `dsRigaIstat` is the configured text of index rows (VESK_CfgModulo.DsRigaIstat).
    ContrattiService(Db& db, QString dsRigaIstat)
        : m_db(db), m_dsRigaIstat(std::move(dsRigaIstat)) {}
    /// The current host's database and the configuration read last.
    static ContrattiService corrente();
    virtual ~ContrattiService() = default;

    /// The percentage in force for index table `idTbRicPrezzo` at `data`: the value with the
    /// latest validity date not after it; 0 when there is none.
    virtual Decimal VESK_PercentualeIstat(const QString& idTbRicPrezzo, const QDate& data);
    /// The description of that value: its own when it has one, otherwise the configured index
    /// text, a space, the percentage with a decimal comma and "%" ("ISTAT 2,5%").
    virtual QString VESK_DescrizioneIstat(const QString& idTbRicPrezzo, const QDate& data);

private:
    Db& m_db;
    QString m_dsRigaIstat;
};

} // namespace arv
