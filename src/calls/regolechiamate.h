#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace arv {

/// The label of a call's `FlChiusa` in the call lists: "Aperta" for 0, "Chiusa" for 1, empty
/// for any other value.
QString VESK_DescrStatoChiamata(int flChiusa);
/// The label of a call's `FlSollecito`: "Sollecitata" for 1, "In Sofferenza" for 2, else empty.
QString VESK_DescrSollecitoChiamata(int flSollecito);

/// Times of day of calls. `OraInizio`, `OraChi` and `OraMov` are stored "HH:MM", `OraFine`
/// "HH.MM"; every reader takes ":", "." or "," between hours and minutes, as typed or stored.
/// A single minute digit counts as tens, as an hours.minutes number does ("9.3" is 9:30); hours
/// alone are whole hours. Empty, hours above 23 or minutes above 59: nullopt.
std::optional<QTime> leggiOraChiamata(const QString& testo);
/// A time of day in the stored form of `OraInizio`, `OraChi`, `OraMov`: "09:30".
QString testoOraChiamata(const QTime& ora);
/// A time of day in the stored form of `OraFine`: "09.30".
QString testoOraFine(const QTime& ora);

/// Minutes of work of a call movement between two hours.minutes times (`OraIni`, `OraFin`),
/// counting both ends: 10.00 to 10.30 gives 31, equal times 1. A time of 0 is unset and gives 0.
/// A time below 0, above 24.00, with minutes above 59 or more than two decimals gives 0 and
/// "Indicare un'orario valido compreso tra 0  e 24"; an end before the start gives 0 and
/// "Attenzione ora fine, inferiore a ora inizio". Messages go through KMessage; never throws.
int VESK_CalcoloDurataChiamata(const Decimal& oraInizio, const Decimal& oraFine);

/// The activity deadline of a call whose object answers within `tempistica` hours.
struct ScadenzaChiamata {
    QDate DataScad;
    QString OraFine; ///< "HH.MM"
};
/// The call's opening (`Data` at `OraInizio`) plus `tempistica` hours. `tempistica` 0 or less:
/// nullopt, the call's deadline stays as it is. An opening time that is not a time of day:
/// nullopt and the message "Impostare l'ora nel formato hh.mm " (through KMessage).
std::optional<ScadenzaChiamata> VESK_ScadenzaChiamata(const QDate& data, const QString& oraInizio,
                                                      int tempistica);

/// `NumOrdine` of a new call row after rows whose highest order is `massimo`: that order
/// rounded up to a multiple of 1024, plus 1024 (the first row gets 1024; after 1500, 3072).
int VESK_NumOrdineNuovaRiga(int massimo);

} // namespace arv
