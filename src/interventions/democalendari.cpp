/*
 * Seeds demo data for working calendars inside one write transaction. It writes a holiday list
 * with its recurring days, an office calendar tied to that list with a summer closing, and two
 * technicians who use the calendar. The existence of list "NAZ" keeps a second run from writing
 * anything. Keys read back through RETURNING link the child rows to their heads, and the calendar
 * and technicians refer to the list and calendar by code. Every insert adds one to the returned
 * count.
 */
#include "democalendari.h"

#include "platform/decimal.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QDate>

namespace arv {

namespace {

// Hours are stored as decimals parsed from text, for example "8.30" becomes Decimal 8.30 and "8"
// becomes 8.
Decimal ore(const char* hoursMinutes) {
    return Decimal::fromString(QString::fromLatin1(hoursMinutes));
}

} // namespace

int creaCalendariDemo(Db& db) {
    {
        SqlQuery known(db, QStringLiteral("SELECT KFestivitaT FROM PAST_FestivitaT "
                                          "WHERE IdFestivita = :id"));
        known.bind(QStringLiteral(":id"), QStringLiteral("NAZ")).exec();
        if (known.next())
            return 0;
    }
    WriteTx tx(db);
    int rows = 0;
    // Each statement ends before the commit: SQLite refuses to commit under a statement that is
    // still reading (a RETURNING read only once).
    int festivita = 0;
    {
        SqlQuery list(db, QStringLiteral("INSERT INTO PAST_FestivitaT (IdFestivita, DsFestivita, "
                                         "FlUtilizzo) VALUES (:id, :ds, 0) RETURNING KFestivitaT"));
        list.bind(QStringLiteral(":id"), QStringLiteral("NAZ"))
            .bind(QStringLiteral(":ds"), QStringLiteral("Festività nazionali"))
            .exec()
            .next();
        // The new list's key ties each holiday row to it; the calendar instead refers to the list
        // by its code "NAZ".
        festivita = list.integer(QStringLiteral("KFestivitaT"));
    }
    ++rows;
    // Day and month recur every year: the year of the date is not read.
    const struct {
        int month, day;
        const char* name;
    } holidays[] = {{1, 1, "Capodanno"},
                    {1, 6, "Epifania"},
                    {4, 25, "Festa della Liberazione"},
                    {5, 1, "Festa dei lavoratori"},
                    {6, 2, "Festa della Repubblica"},
                    {8, 15, "Ferragosto"},
                    {11, 1, "Ognissanti"},
                    {12, 8, "Immacolata Concezione"},
                    {12, 25, "Natale"},
                    {12, 26, "Santo Stefano"}};
    // Order numbers go up by 1024: the ten holidays get 1024, 2048 … 10240, leaving gaps for rows
    // inserted between them.
    int order = 0;
    for (const auto& h : holidays) {
        SqlQuery r(db, QStringLiteral("INSERT INTO PAST_FestivitaR (KFestivitaT, NumOrdine, Data, "
                                      "Descrizione) VALUES (:k, :n, :d, :ds)"));
        r.bind(QStringLiteral(":k"), festivita)
            .bind(QStringLiteral(":n"), order += 1024)
            .bind(QStringLiteral(":d"), QDate(2000, h.month, h.day))
            .bind(QStringLiteral(":ds"), QString::fromUtf8(h.name))
            .exec();
        ++rows;
    }
    int calendario = 0;
    {
        SqlQuery cal(db, QStringLiteral(
                             "INSERT INTO PAST_CalendarioT (IdCalendario, DsCalendario, FlLunedi, "
                             "FlMartedi, FlMercoledi, FlGiovedi, FlVenerdi, FlSabato, FlDomenica, "
                             "T1MDa, T1MA, T1PDa, T1PA, DurataT1, IdFestivita, FlUtilizzo) VALUES "
                             "(:id, :ds, 1, 1, 1, 1, 1, 0, 0, :md, :ma, :pd, :pa, :dur, :fest, 0) "
                             "RETURNING KCalendariT"));
        // Monday to Friday are set to 1 and Saturday and Sunday to 0 directly in the SQL; :fest
        // links the list by code.
        cal.bind(QStringLiteral(":id"), QStringLiteral("STD"))
            .bind(QStringLiteral(":ds"), QStringLiteral("Orario d'ufficio"))
            .bind(QStringLiteral(":md"), ore("8.30"))
            .bind(QStringLiteral(":ma"), ore("12.30"))
            .bind(QStringLiteral(":pd"), ore("14.00"))
            .bind(QStringLiteral(":pa"), ore("18.00"))
            .bind(QStringLiteral(":dur"), ore("8"))
            .bind(QStringLiteral(":fest"), QStringLiteral("NAZ"))
            .exec()
            .next();
        // The calendar key is needed by the closing rows that follow.
        calendario = cal.integer(QStringLiteral("KCalendariT"));
    }
    ++rows;
    // Numbering restarts for the calendar rows, which form a separate list.
    order = 0;
    // August 10–21 of the current year, weekdays only. Twelve consecutive days hold two to four
    // weekend days, so eight to ten closing rows are written depending on the year.
    for (int day = 10; day <= 21; ++day) {
        const QDate d(QDate::currentDate().year(), 8, day);
        if (d.dayOfWeek() > 5)
            continue;
        // Each day is stored as holiday leave (FlFerie 1), not as a permit.
        SqlQuery r(db, QStringLiteral("INSERT INTO PAST_CalendarioR (KCalendariT, NumOrdine, Data, "
                                      "Descrizione, FlFerie, FlPermesso) "
                                      "VALUES (:k, :n, :d, :ds, 1, 0)"));
        r.bind(QStringLiteral(":k"), calendario)
            .bind(QStringLiteral(":n"), order += 1024)
            .bind(QStringLiteral(":d"), d)
            .bind(QStringLiteral(":ds"), QStringLiteral("Chiusura estiva"))
            .exec();
        ++rows;
    }
    const struct {
        const char* id;
        const char* name;
    } technicians[] = {{"T01", "Marco Galli"}, {"T02", "Sara Riva"}};
    // Both technicians get calendar "STD" by code and shift "1".
    for (const auto& t : technicians) {
        SqlQuery r(db, QStringLiteral("INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico, "
                                      "IdCalendario, Turno) VALUES (:id, :ds, :cal, :turno)"));
        r.bind(QStringLiteral(":id"), QString::fromLatin1(t.id))
            .bind(QStringLiteral(":ds"), QString::fromUtf8(t.name))
            .bind(QStringLiteral(":cal"), QStringLiteral("STD"))
            .bind(QStringLiteral(":turno"), QStringLiteral("1"))
            .exec();
        ++rows;
    }
    tx.commit();
    // With ten holidays the total is 1 + 10 + 1 + (8 to 10) + 2, that is 22 to 24 rows.
    return rows;
}

} // namespace arv
