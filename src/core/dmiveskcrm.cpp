/*
 * Implements the CRM agenda check. impegniAgenda reads one user's agenda activities for a day, and
 * ControlloDisponibilitaUtente turns a non-empty result into a Yes/No question. The service object
 * lives in a function-local static pointer. DMIVESKCRM creates it lazily through the class
 * registry under "TDMIVESKCRM", so a registered subclass's overrides are the ones called.
 * liberaDMIVESKCRM drops it, and the next call creates a fresh one.
 */
#include "dmiveskcrm.h"

#include "host/classregistry.h"
#include "host/dates.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "platform/sqlquery.h"

#include <memory>

namespace arv {

namespace {

// Wrapping the pointer in a function initialises it on first call and lets DMIVESKCRM and
// liberaDMIVESKCRM share the same instance.
std::unique_ptr<TDMIVESKCRM>& istanza() {
    static std::unique_ptr<TDMIVESKCRM> dm;
    return dm;
}

} // namespace

QList<ImpegnoAgenda> TDMIVESKCRM::impegniAgenda(int idUtente, const QDate& data) {
    // Only activities whose type has FlAgenda = 1 count, and the operator is matched on the detail
    // table. Ordering by start hour and then by key keeps two activities at the same hour in a
    // stable order.
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT M.KMovimenti, M.DsMovimento, M.OraIni, M.OraFin "
                              "FROM TARN_Movimenti M "
                              "JOIN TARN_MovimentiD D ON D.KMovimenti = M.KMovimenti "
                              "JOIN TARN_TipoAttivita C ON C.IdTipoAttivita = M.IdTipoAttivita "
                              "WHERE D.IdOperatore = :IdOperatore AND M.DataInizio = :Data "
                              "AND C.FlAgenda = 1 "
                              "ORDER BY M.OraIni, M.KMovimenti"));
    q.bind(QStringLiteral(":IdOperatore"), idUtente);
    q.bind(QStringLiteral(":Data"), data);
    q.exec();
    QList<ImpegnoAgenda> out;
    while (q.next()) {
        out.append({q.integer(QStringLiteral("KMovimenti")), q.text(QStringLiteral("DsMovimento")),
                    q.decimal(QStringLiteral("OraIni")), q.decimal(QStringLiteral("OraFin"))});
    }
    return out;
}

bool TDMIVESKCRM::ControlloDisponibilitaUtente(int /*flag*/, int idUtente, const QDate& data,
                                               const Decimal& /*oraIni*/,
                                               const Decimal& /*oraFin*/) {
    const QList<ImpegnoAgenda> impegni = impegniAgenda(idUtente, data);
    if (impegni.isEmpty())
        return true;
    QStringList righe{QStringLiteral("Attenzione !"),
                      QStringLiteral("Utente : %1").arg(idUtente),
                      QStringLiteral("ha i seguenti impegni in agenda CRM  ")};
    for (const ImpegnoAgenda& i : impegni) {
        righe << i.DsMovimento + QStringLiteral(" Dalle ore ") + testoOra(i.OraIni) +
                     QStringLiteral(" alle ") + testoOra(i.OraFin);
    }
    righe << QStringLiteral("Proseguo ? ");
    // Only an explicit No refuses: any other dialog result counts as going on.
    return KMessage(righe.join(QLatin1Char('\n')), MsgType::Confirmation, MsgButtons::YesNo, 0) !=
           mrNo;
}

TDMIVESKCRM& DMIVESKCRM() {
    auto& dm = istanza();
    // Created on first use. After liberaDMIVESKCRM, the next call asks the registry again.
    if (!dm)
        dm = XGetDMClass<TDMIVESKCRM>(QStringLiteral("TDMIVESKCRM"));
    return *dm;
}

void liberaDMIVESKCRM() {
    istanza().reset();
}

} // namespace arv
