/*
 * Reads technicians and calendars into the global caches VESK_Tecnico and VESK_Calendario, and
 * uses them to move an intervention date to the technician's next working day. leggiTecnico and
 * leggiCalendario reset their cache before querying, so a missing record leaves it empty; the
 * VESK_ wrappers use the host's database. controllaData reads the technician and then the
 * technician's calendar. It gathers closure days for the next 366 days and the yearly holidays,
 * then walks forward to the first allowed weekday that is neither closed nor a holiday. Depending
 * on the mode it then asks, warns or silently moves the date. Every call overwrites the globals.
 */
#include "calendari.h"

#include "host/dates.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "platform/sqlquery.h"

#include <QSet>

namespace arv {

// Shared by every caller; each successful or failed read replaces the whole record.
TRVESK_Tecnico VESK_Tecnico;
TRVESK_Calendario VESK_Calendario;

namespace {

// Limits both the closure query and the forward search: start through start + 366 days.
constexpr int kGiorniMassimi = 366;

// Qt numbers Monday as 1; the default branch covers 7, Sunday.
bool lavorativo(const TRVESK_Calendario& c, const QDate& d) {
    switch (d.dayOfWeek()) {
    case 1:
        return c.FlLunedi == 1;
    case 2:
        return c.FlMartedi == 1;
    case 3:
        return c.FlMercoledi == 1;
    case 4:
        return c.FlGiovedi == 1;
    case 5:
        return c.FlVenerdi == 1;
    case 6:
        return c.FlSabato == 1;
    default:
        return c.FlDomenica == 1;
    }
}

/// Days off of a calendar in use, within [from, to].
QSet<QDate> giorniDiChiusura(Db& db, const QString& idCalendario, const QDate& from, const QDate& to) {
    // Only calendars with FlUtilizzo 0 contribute closure days.
    SqlQuery q(db, QStringLiteral("SELECT R.Data FROM PAST_CalendarioT T "
                                  "JOIN PAST_CalendarioR R ON R.KCalendariT = T.KCalendariT "
                                  "WHERE T.IdCalendario = :cal AND T.FlUtilizzo = 0 "
                                  "AND R.Data >= :da AND R.Data <= :a"));
    q.bind(QStringLiteral(":cal"), idCalendario)
        .bind(QStringLiteral(":da"), from)
        .bind(QStringLiteral(":a"), to)
        .exec();
    QSet<QDate> out;
    while (q.next())
        out.insert(q.date(QStringLiteral("Data")));
    return out;
}

/// Day and month (month * 100 + day) of the holidays of a list in use: they recur every year.
QSet<int> festivita(Db& db, const QString& idFestivita) {
    QSet<int> out;
    // Without a holiday list no query runs and no day counts as a holiday.
    if (idFestivita.isEmpty())
        return out;
    SqlQuery q(db, QStringLiteral("SELECT R.Data FROM PAST_FestivitaT T "
                                  "JOIN PAST_FestivitaR R ON R.KFestivitaT = T.KFestivitaT "
                                  "WHERE T.IdFestivita = :f AND T.FlUtilizzo = 0"));
    q.bind(QStringLiteral(":f"), idFestivita).exec();
    while (q.next()) {
        const QDate d = q.date(QStringLiteral("Data"));
        // Rows without a valid date are skipped.
        if (d.isValid())
            out.insert(d.month() * 100 + d.day());
    }
    return out;
}

} // namespace

bool leggiTecnico(Db& db, const QString& idTecnico) {
    // Reset first, so a false result leaves the cache empty rather than holding the previous
    // technician.
    VESK_Tecnico = TRVESK_Tecnico{};
    SqlQuery q(db, QStringLiteral("SELECT IdCalendario, Turno, EMail, EmailAgg, DsTecnico, FlRicEmail, "
                                  "IdMagazzino, TelCellulare, FlPopUpScadContr, FlAmministratore "
                                  "FROM PAST_Tecnici WHERE IdTecnico = :t"));
    q.bind(QStringLiteral(":t"), idTecnico).exec();
    if (!q.next())
        return false;
    TRVESK_Tecnico& t = VESK_Tecnico;
    t.IdCalendario = q.text(QStringLiteral("IdCalendario"));
    // The table keeps the shift as a one-letter text ("1", "2", "3"); the cache holds its number.
    t.Turno = q.text(QStringLiteral("Turno")).trimmed().toInt();
    t.Email = q.text(QStringLiteral("EMail"));
    t.EmailAgg = q.text(QStringLiteral("EmailAgg"));
    // The additional address is joined to the main one with ';'.
    if (!t.EmailAgg.isEmpty())
        t.Email += QLatin1Char(';') + t.EmailAgg;
    t.DsTecnico = q.text(QStringLiteral("DsTecnico"));
    t.FlRicEmail = q.integer(QStringLiteral("FlRicEmail"));
    t.IdMagazzino = q.integer(QStringLiteral("IdMagazzino"));
    t.telcellulare = q.text(QStringLiteral("TelCellulare"));
    t.FlPopUpScadContr = q.integer(QStringLiteral("FlPopUpScadContr"));
    t.FlAmministratore = q.integer(QStringLiteral("FlAmministratore"));
    return true;
}

bool VESK_LeggiTecnico(const QString& idTecnico) {
    return leggiTecnico(Host::current().db(), idTecnico);
}

bool leggiCalendario(Db& db, const QString& idCalendario) {
    VESK_Calendario = TRVESK_Calendario{};
    SqlQuery q(db, QStringLiteral("SELECT FlDomenica, FlLunedi, FlMartedi, FlMercoledi, FlGiovedi, "
                                  "FlVenerdi, FlSabato, IdFestivita FROM PAST_CalendarioT "
                                  "WHERE IdCalendario = :c"));
    q.bind(QStringLiteral(":c"), idCalendario).exec();
    if (!q.next())
        return false;
    TRVESK_Calendario& c = VESK_Calendario;
    c.FlDomenica = q.integer(QStringLiteral("FlDomenica"));
    c.FlLunedi = q.integer(QStringLiteral("FlLunedi"));
    c.FlMartedi = q.integer(QStringLiteral("FlMartedi"));
    c.FlMercoledi = q.integer(QStringLiteral("FlMercoledi"));
    c.FlGiovedi = q.integer(QStringLiteral("FlGiovedi"));
    c.FlVenerdi = q.integer(QStringLiteral("FlVenerdi"));
    c.FlSabato = q.integer(QStringLiteral("FlSabato"));
    c.IdFestivita = q.text(QStringLiteral("IdFestivita"));
    return true;
}

bool VESK_LeggiCalendario(const QString& idCalendario) {
    return leggiCalendario(Host::current().db(), idCalendario);
}

bool controllaData(Db& db, int mode, QString& idTecnico, QDateTime& data) {
    // Without a technician, a calendar code or the calendar itself, the date is accepted
    // unchanged. The function returns true on every path.
    if (!leggiTecnico(db, idTecnico) || VESK_Tecnico.IdCalendario.isEmpty())
        return true;
    const QString idCalendario = VESK_Tecnico.IdCalendario;
    if (!leggiCalendario(db, idCalendario))
        return true;
    const TRVESK_Calendario cal = VESK_Calendario;
    const QDate start = data.date();
    const QSet<QDate> chiusure = giorniDiChiusura(db, idCalendario, start, start.addDays(kGiorniMassimi));
    const QSet<int> feste = festivita(db, cal.IdFestivita);

    QDate day = start;
    bool found = false;
    // The loop tries start plus 0 to 366 days, the same span as the closure query. For example,
    // starting on a Saturday with a Monday-to-Friday calendar and an open Monday, it stops on
    // Monday at i = 2.
    for (int i = 0; i <= kGiorniMassimi; ++i, day = day.addDays(1)) {
        if (lavorativo(cal, day) && !chiusure.contains(day) &&
            !feste.contains(day.month() * 100 + day.day())) {
            found = true;
            break;
        }
    }
    if (!found) {
        KMessage(QStringLiteral("Attenzione. Il calendario %1 non ha giorni lavorativi nel prossimo "
                                "anno: data dell'intervento non modificata")
                     .arg(idCalendario),
                 MsgType::Warning);
        return true;
    }
    // A start that is already a working day passes silently.
    if (day == start)
        return true;
    // Only the day moves; the time of day is kept.
    const QDateTime moved(day, data.time());
    const QString text = DataToStringa(day, DateText::Short);
    switch (static_cast<ModoControlloData>(mode)) {
    case ModoControlloData::Interattivo:
        if (KMessage(QStringLiteral("Tecnico non disponibile, posticipare l'intervento al %1 ? ").arg(text),
                     MsgType::Confirmation, MsgButtons::YesNo) == mrYes)
            data = moved;
        else
            idTecnico.clear();
        break;
    // Warns only; neither the date nor the technician changes.
    case ModoControlloData::Avviso:
        KMessage(QStringLiteral("Attenzione. Tecnico non disponibile, prima disponbilità per "
                                "l'intervento il %1")
                     .arg(text),
                 MsgType::Warning);
        break;
    // Moves the date without asking; any other mode value changes nothing.
    case ModoControlloData::Silenzioso:
        data = moved;
        break;
    }
    return true;
}

bool VESK_ControllaData(int mode, QString& idTecnico, QDateTime& data) {
    return controllaData(Host::current().db(), mode, idTecnico, data);
}

} // namespace arv
