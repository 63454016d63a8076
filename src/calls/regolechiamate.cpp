/*
 * Plain rules for calls: state labels, reading and writing times of day, movement durations,
 * deadlines and row order numbers. Problems are reported through KMessage, and the function
 * returns 0 or nullopt instead of throwing.
 */
#include "regolechiamate.h"

#include "host/dates.h"
#include "host/kmessage.h"
#include "platform/error.h"

#include <QDateTime>
#include <QRegularExpression>

namespace arv {

QString VESK_DescrStatoChiamata(int flChiusa) {
    switch (flChiusa) {
    case 0:
        return QStringLiteral("Aperta");
    case 1:
        return QStringLiteral("Chiusa");
    default:
        return {};
    }
}

QString VESK_DescrSollecitoChiamata(int flSollecito) {
    switch (flSollecito) {
    case 1:
        return QStringLiteral("Sollecitata");
    case 2:
        return QStringLiteral("In Sofferenza");
    default:
        return {};
    }
}

std::optional<QTime> leggiOraChiamata(const QString& testo) {
    // Built once and shared by all calls. It takes one or two hour digits, optionally followed by
    // ":", "." or "," and one or two minute digits. For example, "9" gives 9:00, "9,05" gives 9:05
    // and "9:3" gives 9:30.
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2})(?:[:.,](\\d{1,2}))?$"));
    const QRegularExpressionMatch m = forma.match(testo.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int ore = m.captured(1).toInt();
    QString min = m.captured(2);
    // "9.3" is an hours.minutes number written short: half past nine.
    if (min.size() == 1)
        min += QLatin1Char('0');
    const int minuti = min.isEmpty() ? 0 : min.toInt();
    // The range is checked after padding: "24" and "9.75" give nullopt.
    if (ore > 23 || minuti > 59)
        return std::nullopt;
    return QTime(ore, minuti);
}

QString testoOraChiamata(const QTime& ora) {
    return ora.isValid() ? ora.toString(QStringLiteral("HH:mm")) : QString();
}

QString testoOraFine(const QTime& ora) {
    return ora.isValid() ? ora.toString(QStringLiteral("HH.mm")) : QString();
}

int VESK_CalcoloDurataChiamata(const Decimal& oraInizio, const Decimal& oraFine) {
    // A zero for either end means unset, so 0 comes back without a message.
    if (oraInizio.isZero() || oraFine.isZero())
        return 0;
    int inizio = 0;
    int fine = 0;
    try {
        // Minutes above 59 (10.75) or a time past 24.00 (24.30) are not times of day: counting
        // them would give a wrong number of minutes.
        inizio = minutiDaOra(oraInizio);
        fine = minutiDaOra(oraFine);
    } catch (const UserError&) {
        KMessage(QStringLiteral("Indicare un'orario valido compreso tra 0  e 24"),
                 MsgType::Warning);
        return 0;
    }
    if (fine < inizio) {
        KMessage(QStringLiteral("Attenzione ora fine, inferiore a ora inizio"), MsgType::Warning);
        return 0;
    }
    // Both ends count. For example, 10.00 to 10.30 is 600 to 630 minutes, and 630 − 600 + 1 = 31.
    return fine - inizio + 1;
}

std::optional<ScadenzaChiamata> VESK_ScadenzaChiamata(const QDate& data, const QString& oraInizio,
                                                      int tempistica) {
    if (tempistica <= 0 || !data.isValid())
        return std::nullopt;
    const std::optional<QTime> ora = leggiOraChiamata(oraInizio);
    if (!ora) {
        KMessage(QStringLiteral("Impostare l'ora nel formato hh.mm "), MsgType::Warning);
        return std::nullopt;
    }
    // Local calendar arithmetic without a time zone: a deadline never shifts by a DST hour.
    const QDateTime scadenza =
        QDateTime(data, *ora, Qt::UTC).addSecs(static_cast<qint64>(tempistica) * 3600);
    return ScadenzaChiamata{scadenza.date(), testoOraFine(scadenza.time())};
}

int VESK_NumOrdineNuovaRiga(int massimo) {
    // For example, 1500 gives (1500 + 1023) / 1024 = 2, so 2048, and the result is 3072. Zero or
    // below gives 1024. The result is always at least 1024 above a positive `massimo`.
    const int arrotondato = massimo <= 0 ? 0 : ((massimo + 1023) / 1024) * 1024;
    return arrotondato + 1024;
}

} // namespace arv
