/*
 * Tests controllaData, which moves an intervention's date-time to the technician's next working
 * day, and the readers leggiTecnico and leggiCalendario with their global records. SetUp stores
 * calendar FERIAL, working Monday to Friday and bound to holiday list NAZ, with a closed day on
 * Monday 14 December 2026 and one holiday. It also stores technician T1 on FERIAL and T2 with no
 * calendar. The check helper passes copies of technician and date to controllaData, which may
 * rewrite both, and returns them as a pair. m_prompter records each text shown and answers
 * questions from a queue filled before the call.
 */
#include "support/modulecompany.h"

#include "core/dbupdate.h"
#include "host/kmessage.h"
#include "interventions/calendari.h"
#include "platform/sqlquery.h"

using namespace arv;
using arv::test::CompanyTest;

namespace {

class CalendariTest : public arv::test::ModuleCompanyTest {
protected:
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        if (IsSkipped())
            return;
        // Monday to Friday, holidays of list "NAZ"; one day off on Monday 14 December 2026.
        calendario(QStringLiteral("FERIAL"), {1, 1, 1, 1, 1, 0, 0}, QStringLiteral("NAZ"));
        giornoChiuso(QStringLiteral("FERIAL"), QDate(2026, 12, 14));
        festivita(QStringLiteral("NAZ"), QDate(2019, 5, 1));
        tecnico(QStringLiteral("T1"), QStringLiteral("FERIAL"));
        tecnico(QStringLiteral("T2"), QString());
    }

    // monToSun holds one working flag per weekday, Monday at index 0 to Sunday at index 6;
    // utilizzo goes to FlUtilizzo, which a test later sets to 1 to make the calendar obsolete.
    void calendario(const QString& id, std::array<int, 7> monToSun, const QString& festivita, int utilizzo = 0) {
        SqlQuery q(db(), QStringLiteral("INSERT INTO PAST_CalendarioT (IdCalendario, FlLunedi, FlMartedi, "
                                        "FlMercoledi, FlGiovedi, FlVenerdi, FlSabato, FlDomenica, IdFestivita, "
                                        "FlUtilizzo) VALUES (:id, :l, :ma, :me, :g, :v, :s, :d, :f, :u)"));
        q.bind(QStringLiteral(":id"), id).bind(QStringLiteral(":l"), monToSun[0])
            .bind(QStringLiteral(":ma"), monToSun[1]).bind(QStringLiteral(":me"), monToSun[2])
            .bind(QStringLiteral(":g"), monToSun[3]).bind(QStringLiteral(":v"), monToSun[4])
            .bind(QStringLiteral(":s"), monToSun[5]).bind(QStringLiteral(":d"), monToSun[6])
            .bind(QStringLiteral(":f"), festivita).bind(QStringLiteral(":u"), utilizzo).exec();
    }
    // The header key is read with INSERT ... SELECT, so the calendar must already exist; otherwise
    // the SELECT finds no header and no row goes in.
    void giornoChiuso(const QString& calendario, const QDate& day) {
        SqlQuery q(db(), QStringLiteral("INSERT INTO PAST_CalendarioR (KCalendariT, NumOrdine, Data) "
                                        "SELECT KCalendariT, 1024, :d FROM PAST_CalendarioT WHERE IdCalendario = :c"));
        q.bind(QStringLiteral(":d"), day).bind(QStringLiteral(":c"), calendario).exec();
    }
    // Creates the list header first, then one dated row linked to it through the header key.
    void festivita(const QString& id, const QDate& day) {
        SqlQuery t(db(), QStringLiteral("INSERT INTO PAST_FestivitaT (IdFestivita, DsFestivita) VALUES (:f, 'Feste')"));
        t.bind(QStringLiteral(":f"), id).exec();
        SqlQuery r(db(), QStringLiteral("INSERT INTO PAST_FestivitaR (KFestivitaT, NumOrdine, Data) "
                                        "SELECT KFestivitaT, 1024, :d FROM PAST_FestivitaT WHERE IdFestivita = :f"));
        r.bind(QStringLiteral(":d"), day).bind(QStringLiteral(":f"), id).exec();
    }
    // An empty calendario leaves the technician without a calendar, as for T2. The two mail
    // columns are what leggiTecnico joins with a semicolon into VESK_Tecnico.Email.
    void tecnico(const QString& id, const QString& calendario) {
        SqlQuery q(db(), QStringLiteral("INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico, IdCalendario, EMail, "
                                        "EmailAgg) VALUES (:t, 'Tecnico', :c, 't@example.it', 'u@example.it')"));
        q.bind(QStringLiteral(":t"), id).bind(QStringLiteral(":c"), calendario).exec();
    }
    /// Runs the check; returns the resulting date-time and technician.
    std::pair<QDateTime, QString> check(int mode, const QString& tecnico, const QDateTime& when) {
        // controllaData rewrites both through its arguments, so local copies keep the caller's
        // values; every call below expects it to return true, even when the date is not moved.
        QString t = tecnico;
        QDateTime d = when;
        EXPECT_TRUE(controllaData(db(), mode, t, d));
        return {d, t};
    }

};

// Saturday 12 December 2026 at 14:00. FERIAL skips Saturday, Sunday and the closed Monday 14, so
// the next working day is Tuesday 15, with the time kept.
const QDateTime kSabato(QDate(2026, 12, 12), QTime(14, 0));

TEST_P(CalendariTest, ASaturdayMovesToTheNextWorkingDay) {
    // Monday the 14th is a day off: the first working day is Tuesday.
    const QDateTime martedi(QDate(2026, 12, 15), QTime(14, 0));
    // Mode 2 moves the date silently. Mode 0 asks, and on No keeps the date and empties the
    // technician. Mode 1 keeps both and only warns with the first free day.
    EXPECT_EQ(check(2, QStringLiteral("T1"), kSabato), std::make_pair(martedi, QStringLiteral("T1")));
    EXPECT_TRUE(m_prompter.shown().isEmpty());

    // The answer is queued before the call because the question is asked during it.
    m_prompter.queueAnswer(QStringLiteral("no"));
    EXPECT_EQ(check(0, QStringLiteral("T1"), kSabato), std::make_pair(kSabato, QString()));
    EXPECT_EQ(m_prompter.texts().last(),
              QStringLiteral("Tecnico non disponibile, posticipare l'intervento al 15/12/2026 ? "));
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_EQ(check(0, QStringLiteral("T1"), kSabato), std::make_pair(martedi, QStringLiteral("T1")));

    EXPECT_EQ(check(1, QStringLiteral("T1"), kSabato), std::make_pair(kSabato, QStringLiteral("T1")));
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Attenzione. Tecnico non disponibile, prima disponbilità "
                                                        "per l'intervento il 15/12/2026"));
}

TEST_P(CalendariTest, HolidaysRecurAndObsoleteCalendarsKeepOnlyTheirWeekdays) {
    // 1 May 2031 is a Thursday; the list holds 1 May 2019.
    const QDateTime maggio(QDate(2031, 5, 1), QTime(9, 0));
    // Holidays recur by day and month: the list holds 1 May 2019, yet Thursday 1 May 2031 moves to
    // Friday 2 May.
    EXPECT_EQ(check(2, QStringLiteral("T1"), maggio).first.date(), QDate(2031, 5, 2));

    // With every calendar obsolete, the closed 14 December no longer counts but the weekday flags
    // still do. Monday 14 stays, and Saturday 12 now moves to Monday 14 instead of Tuesday 15.
    db().exec(QStringLiteral("UPDATE PAST_CalendarioT SET FlUtilizzo = 1"));
    const QDateTime lunedi(QDate(2026, 12, 14), QTime(8, 0));
    EXPECT_EQ(check(2, QStringLiteral("T1"), lunedi).first, lunedi);
    EXPECT_EQ(check(2, QStringLiteral("T1"), kSabato).first.date(), QDate(2026, 12, 14));
}

TEST_P(CalendariTest, WithoutACalendarOrAWorkingDayTheDateStays) {
    // T2 has no calendar and NESSUNO is no technician; in both cases date and technician come back
    // unchanged and nothing is shown.
    EXPECT_EQ(check(0, QStringLiteral("T2"), kSabato), std::make_pair(kSabato, QStringLiteral("T2")));
    EXPECT_EQ(check(0, QStringLiteral("NESSUNO"), kSabato), std::make_pair(kSabato, QStringLiteral("NESSUNO")));
    EXPECT_TRUE(m_prompter.shown().isEmpty());

    // A calendar with no working day yields no date: the call ends with the date unchanged and
    // exactly one message shown.
    calendario(QStringLiteral("MAI"), {0, 0, 0, 0, 0, 0, 0}, QString());
    db().exec(QStringLiteral("UPDATE PAST_Tecnici SET IdCalendario = 'MAI' WHERE IdTecnico = 'T2'"));
    EXPECT_EQ(check(2, QStringLiteral("T2"), kSabato), std::make_pair(kSabato, QStringLiteral("T2")));
    EXPECT_EQ(m_prompter.shown().size(), 1);
}

TEST_P(CalendariTest, CachesAreClearedByAReadThatFindsNothing) {
    // Each reader fills a global record, and a read that finds nothing empties it. The previous
    // technician's mail or calendar flags are therefore never left behind.
    ASSERT_TRUE(leggiTecnico(db(), QStringLiteral("T1")));
    EXPECT_EQ(VESK_Tecnico.Email, QStringLiteral("t@example.it;u@example.it"));
    EXPECT_FALSE(leggiTecnico(db(), QStringLiteral("XX")));
    EXPECT_TRUE(VESK_Tecnico.Email.isEmpty());
    ASSERT_TRUE(leggiCalendario(db(), QStringLiteral("FERIAL")));
    EXPECT_EQ(VESK_Calendario.FlLunedi, 1);
    EXPECT_FALSE(leggiCalendario(db(), QStringLiteral("XX")));
    EXPECT_EQ(VESK_Calendario.FlLunedi, 0);
    EXPECT_TRUE(VESK_Calendario.IdFestivita.isEmpty());
}

ARV_INSTANTIATE_BACKENDS(CalendariTest);

} // namespace
