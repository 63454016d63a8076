#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QList>
#include <QString>

namespace arv {

/// An activity of the host's CRM agenda that keeps a user busy on a day.
struct ImpegnoAgenda {
    int KMovimenti = 0;
    QString DsMovimento;
    Decimal OraIni; ///< hours.minutes
    Decimal OraFin;
};

/// The check against the host's CRM agenda: whether a user already has commitments on a day
/// the module is about to give them work. A customisation package registers a subclass under
/// "TDMIVESKCRM" to change it.
class TDMIVESKCRM {
public:
    virtual ~TDMIVESKCRM() = default;

    /// The user's activities on that date whose activity type is shown in the agenda, in order
    /// of start time.
    virtual QList<ImpegnoAgenda> impegniAgenda(int idUtente, const QDate& data);
    /// When the user has commitments on that date, lists them ("Dalle ore … alle …") and asks
    /// whether to go on: No gives false, otherwise (or with nothing in the agenda) true. The
    /// whole day is listed whatever slot is being booked: `flag`, `oraIni` and `oraFin` are the
    /// caller's booking, kept for subclasses that want to narrow the check.
    virtual bool ControlloDisponibilitaUtente(int flag, int idUtente, const QDate& data,
                                              const Decimal& oraIni, const Decimal& oraFin);
};

/// The module's CRM check, created on first use through the class registry.
TDMIVESKCRM& DMIVESKCRM();
/// Frees it (the program's end, and tests).
void liberaDMIVESKCRM();

} // namespace arv
