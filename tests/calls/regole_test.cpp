/*
 * Checks the call rules through a fixture that installs a ScriptedPrompter as the current prompter
 * for each test, so every message the rules show is recorded rather than asked. Table-driven cases
 * compare the returned value and the exact list of prompted texts, and the prompter is cleared
 * before each case so messages do not carry over. The cases cover the duration between two hh.mm
 * decimals, the deadline from an opening date, time and count of hours, reading and writing call
 * times, and the state labels.
 */
#include "calls/regolechiamate.h"
#include "host/kmessage.h"

#include <gtest/gtest.h>

using namespace arv;

namespace {

class RegoleChiamateTest : public ::testing::Test {
protected:
    // TearDown sets the prompter back to null because m_prompter is destroyed with the fixture.
    void SetUp() override { setCurrentPrompter(&m_prompter); }
    void TearDown() override { setCurrentPrompter(nullptr); }
    ScriptedPrompter m_prompter;
};

// Builds the Decimal for a time like "10.30"; the duration rule reads the integer part as hours
// and the two decimals as minutes.
Decimal ora(const char* hm) {
    return Decimal::fromString(QString::fromLatin1(hm));
}

// Expected texts are compared exactly, including the double space before "e".
const QString kOrarioNonValido = QStringLiteral("Indicare un'orario valido compreso tra 0  e 24");
const QString kFineInferiore = QStringLiteral("Attenzione ora fine, inferiore a ora inizio");

TEST_F(RegoleChiamateTest, TheDurationCountsBothEndsAndRefusesWhatIsNotATime) {
    const struct {
        const char* inizio;
        const char* fine;
        int minuti;
        QString messaggio;
    } casi[] = {
        {"0", "8.00", 0, {}}, // a zero time is unset
        {"8.00", "0", 0, {}},
        {"10.00", "10.30", 31, {}}, // half an hour, both ends counted
        {"9.00", "10.00", 61, {}},  // a whole hour
        {"10.15", "10.15", 1, {}},  // equal times
        {"23.00", "24.00", 61, {}}, // up to midnight
        {"11.00", "10.30", 0, kFineInferiore},
        {"10.00", "10.75", 0, kOrarioNonValido}, // minutes above 59
        {"10.00", "24.30", 0, kOrarioNonValido}, // past 24
        {"-1", "10.00", 0, kOrarioNonValido},
        {"9.005", "10.00", 0, kOrarioNonValido}, // more than two decimals
    };
    // Each case expects its minutes and either no prompt or exactly its one message, and a refused
    // pair returns 0. For example, 10.00 to 10.30 is 30 minutes plus 1 because both ends count,
    // giving 31, and equal times give 1.
    for (const auto& c : casi) {
        m_prompter.clear();
        EXPECT_EQ(VESK_CalcoloDurataChiamata(ora(c.inizio), ora(c.fine)), c.minuti)
            << c.inizio << " - " << c.fine;
        EXPECT_EQ(m_prompter.texts(),
                  c.messaggio.isEmpty() ? QStringList() : QStringList{c.messaggio})
            << c.inizio << " - " << c.fine;
    }
}

TEST_F(RegoleChiamateTest, TheDeadlineAddsTheObjectsHoursToTheOpening) {
    const QString formato = QStringLiteral("Impostare l'ora nel formato hh.mm ");
    const struct {
        QDate data;
        const char* oraInizio;
        int ore;
        std::optional<ScadenzaChiamata> atteso;
        QString messaggio;
    } casi[] = {
        {QDate(2026, 12, 14),
         "09:30",
         4,
         ScadenzaChiamata{QDate(2026, 12, 14), QStringLiteral("13.30")},
         {}},
        {QDate(2026, 12, 14),
         "22:15",
         4,
         ScadenzaChiamata{QDate(2026, 12, 15), QStringLiteral("02.15")},
         {}},
        {QDate(2026, 2, 28),
         "18.00",
         8,
         ScadenzaChiamata{QDate(2026, 3, 1), QStringLiteral("02.00")},
         {}},
        {QDate(2026, 12, 31),
         "16,45",
         48,
         ScadenzaChiamata{QDate(2027, 1, 2), QStringLiteral("16.45")},
         {}},
        {QDate(2026, 3, 28),
         "12:00",
         24,
         ScadenzaChiamata{QDate(2026, 3, 29), QStringLiteral("12.00")},
         {}},
        {QDate(2026, 12, 14), "09:30", 0, std::nullopt, {}}, // no Tempistica: nothing changes
        {QDate(2026, 12, 14), "99:99", 4, std::nullopt, formato},
        {QDate(2026, 12, 14), "9:60", 4, std::nullopt, formato},
        {QDate(2026, 12, 14), "", 4, std::nullopt, formato},
    };
    // A deadline is expected only when the hours are nonzero and the time parses. For example,
    // 22:15 plus 4 rolls to 02.15 on the next day, and 16,45 plus 48 lands two days on at 16.45
    // across a year end. Zero hours yields nothing and prompts nothing, while an unreadable time
    // prompts the hh.mm format message.
    for (const auto& c : casi) {
        m_prompter.clear();
        const auto s = VESK_ScadenzaChiamata(c.data, QString::fromLatin1(c.oraInizio), c.ore);
        // ASSERT ends the test on a presence mismatch, so the dereferences below run only when
        // both optionals agree.
        ASSERT_EQ(s.has_value(), c.atteso.has_value()) << c.oraInizio << " + " << c.ore;
        if (s) {
            EXPECT_EQ(s->DataScad, c.atteso->DataScad) << c.oraInizio << " + " << c.ore;
            EXPECT_EQ(s->OraFine, c.atteso->OraFine) << c.oraInizio << " + " << c.ore;
        }
        EXPECT_EQ(m_prompter.texts(),
                  c.messaggio.isEmpty() ? QStringList() : QStringList{c.messaggio});
    }
}

TEST_F(RegoleChiamateTest, TimesAreReadWithAnySeparatorAndWrittenInTheirStoredForm) {
    const struct {
        const char* testo;
        QTime ora;
    } casi[] = {{"09:30", QTime(9, 30)}, {"9.30", QTime(9, 30)},
                {"9,30", QTime(9, 30)},  {" 14:05 ", QTime(14, 5)},
                {"9.3", QTime(9, 30)},   {"8", QTime(8, 0)},
                {"24:00", QTime()},      {"10:75", QTime()},
                {"ore 9", QTime()},      {"", QTime()}};
    // Parsing accepts ':', '.' or ',' as separator, trims spaces, reads one minute digit as tens
    // ("9.3" is 9:30) and takes a bare hour as whole. 24:00, 75 minutes or extra words give no
    // time, which value_or turns into the null QTime the cases expect.
    for (const auto& c : casi) {
        const auto letta = leggiOraChiamata(QString::fromLatin1(c.testo));
        EXPECT_EQ(letta.value_or(QTime()), c.ora) << c.testo;
    }
    // The same time is written with ':' for the call field and with '.' for the end time.
    EXPECT_EQ(testoOraChiamata(QTime(9, 5)), QStringLiteral("09:05"));
    EXPECT_EQ(testoOraFine(QTime(9, 5)), QStringLiteral("09.05"));
}

TEST_F(RegoleChiamateTest, StateLabels) {
    EXPECT_EQ(VESK_DescrStatoChiamata(0), QStringLiteral("Aperta"));
    EXPECT_EQ(VESK_DescrStatoChiamata(1), QStringLiteral("Chiusa"));
    // A state without a label yields an empty string rather than a message.
    EXPECT_EQ(VESK_DescrStatoChiamata(2), QString());
    EXPECT_EQ(VESK_DescrSollecitoChiamata(2), QStringLiteral("In Sofferenza"));
}

} // namespace
