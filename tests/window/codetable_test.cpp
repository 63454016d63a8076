/*
 * Drives a users code table window and a configuration editor window by action and field name, as
 * value-parameterised tests instantiated by ARV_INSTANTIATE_BACKENDS. Each fixture opens a host on
 * the test company and sends every question and message to a ScriptedPrompter. Its queued answers
 * stand for the user's replies, and its record of what was shown is what the tests inspect; a
 * question with nothing queued takes its default. The users fixture adds a second user before
 * loading the window, so every test starts on two rows with the cursor on the first.
 */
#include "host/kmessage.h"
#include "host/users.h"
#include "host/window/codetablecontroller.h"
#include "host/window/configeditor.h"
#include "host/window/hostwindows.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "printers.h"
#include "support/testcompany.h"

using namespace arv;
using arv::test::CompanyTest;

namespace {

/// A company with users 1 (the one logged in) and 2, and a users window over it.
class UsersWindowTest : public CompanyTest {
protected:
    // When the base fixture skips, the early return leaves m_host and m_window null, and TearDown
    // resets them without harm.
    void SetUp() override {
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        m_host = m_company->openHost();
        // This user becomes the second row. Its name is what the search for CONTI finds and what
        // the reservation message names.
        UserRepository(m_host->db())
            .add(QStringLiteral("Giulia Conti"), QStringLiteral("g@example.it"));
        // Installed before the window is built and loaded, so anything the window asks or reports
        // from then on goes to m_prompter.
        setCurrentPrompter(&m_prompter);
        m_window = std::make_unique<CodeTableController>(usersDescription());
        m_window->load();
    }
    // Reverses SetUp: the window goes before the prompter is unset, and the host closes before the
    // company it was opened from.
    void TearDown() override {
        m_window.reset();
        setCurrentPrompter(nullptr);
        m_host.reset();
        CompanyTest::TearDown();
    }
    // Reads the name from the database, not the window, so a test can tell what was saved from
    // what is only typed. A missing id gives a marker that no stored name equals.
    QString stored(int id) {
        const auto u = UserRepository(m_host->db()).find(id);
        return u ? u->DsUtente : QStringLiteral("<assente>");
    }
    int userCount() { return static_cast<int>(UserRepository(m_host->db()).list().size()); }

    std::unique_ptr<Host> m_host;
    ScriptedPrompter m_prompter;
    std::unique_ptr<CodeTableController> m_window;
};

// Nuovo enters Insert on a New record whose FlAttivo starts at 1. The id is left for the save to
// assign: with ids 1 and 2 taken it becomes 3, the record is appended as the third row (index 2),
// and the cursor follows it.
TEST_P(UsersWindowTest, ANewRecordTakesTheNextNumberAndIsShownAfterTheSave) {
    CodeTableController& w = *m_window;
    ASSERT_EQ(w.rowCount(), 2);
    ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
    EXPECT_EQ(w.editState(), EditState::Insert);
    EXPECT_EQ(w.recordStato(), Stato::New);
    EXPECT_EQ(w.value(QStringLiteral("FlAttivo")).toInt(), 1);
    w.setText(QStringLiteral("DsUtente"), QStringLiteral("Luca Ferri"));
    w.setText(QStringLiteral("email"), QStringLiteral("luca@example.it"));
    ASSERT_TRUE(w.trigger(QStringLiteral("btSalva")));
    EXPECT_EQ(w.editState(), EditState::Browse);
    EXPECT_EQ(w.rowCount(), 3);
    EXPECT_EQ(w.value(QStringLiteral("IdUtente")).toInt(), 3);
    EXPECT_EQ(w.currentRow(), 2);
    EXPECT_EQ(stored(3), QStringLiteral("Luca Ferri"));
    // An empty prompter log shows the whole insert and save ran without any question or warning.
    EXPECT_TRUE(m_prompter.texts().isEmpty());
}

// One way a new record's save is refused: the field spoiled, the value typed into it, and the
// single message expected.
struct RefusedSave {
    const char* field;
    const char* value;
    const char* message;
};

TEST_P(UsersWindowTest, ARefusedSaveKeepsTheRecordInEditingWithEverythingTyped) {
    const QList<RefusedSave> cases = {
        {"IdUtente", "2", "Il codice utente 2 è già usato"}, // unique key in the database
        {"Email", "non-una-mail", "Indirizzo e-mail non valido: non-una-mail"},
        {"DsUtente", "", "Il campo \"Nome\" è obbligatorio"},
    };
    CodeTableController& w = *m_window;
    // Each case starts a fresh insert with a valid name and e-mail, then spoils one field, so the
    // refusal can come only from that field.
    for (const RefusedSave& c : cases) {
        SCOPED_TRACE(c.field);
        m_prompter.clear();
        ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
        w.setText(QStringLiteral("DsUtente"), QStringLiteral("Anna Neri"));
        w.setText(QStringLiteral("Email"), QStringLiteral("anna@example.it"));
        w.setText(QString::fromUtf8(c.field), QString::fromUtf8(c.value));

        // A refused save returns false and shows exactly one message. The window stays in Insert
        // with the bad value still in its field, and nothing reaches the table, which still holds
        // 2 users.
        EXPECT_FALSE(w.trigger(QStringLiteral("Salva")));
        EXPECT_EQ(m_prompter.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(w.editState(), EditState::Insert);
        EXPECT_EQ(w.text(QString::fromUtf8(c.field)), QString::fromUtf8(c.value));
        EXPECT_EQ(userCount(), 2);

        // Once put right, the same record saves: nothing was lost and nothing half-written
        // blocks the database.
        w.setText(QStringLiteral("IdUtente"), QString());
        // The id cleared just above lets the save number the record itself, as in the first test;
        // name and e-mail are typed again to undo the other two cases.
        w.setText(QStringLiteral("DsUtente"), QStringLiteral("Anna Neri"));
        w.setText(QStringLiteral("Email"), QStringLiteral("anna@example.it"));
        ASSERT_TRUE(w.trigger(QStringLiteral("Salva")));
        EXPECT_EQ(userCount(), 3);
        // Deleting the saved record, with yes confirming, brings the table back to 2 users so the
        // next case starts as the first did.
        m_prompter.queueAnswer(QStringLiteral("yes"));
        ASSERT_TRUE(w.trigger(QStringLiteral("Elimina")));
        EXPECT_EQ(userCount(), 2);
    }
}

// saved: whether the typed name should reach the database. moved: whether Successivo should leave
// row 0.
struct LeavingCase {
    const char* answer; ///< empty: nobody answers
    bool saved;
    bool moved;
};

TEST_P(UsersWindowTest, LeavingAChangedRecordAsksWhetherToSave) {
    const QList<LeavingCase> cases = {
        {"yes", true, true},
        {"no", false, true},
        {"", false, false}, // the default, Cancel, keeps the editing
    };
    for (const LeavingCase& c : cases) {
        SCOPED_TRACE(c.answer);
        // A fresh window for each case keeps one case's editing from carrying into the next; it
        // still reports through the fixture's m_prompter.
        CodeTableController w(usersDescription());
        w.load();
        m_prompter.clear();
        // The answer appended makes each case's name distinct (for example "Amministratore yes"),
        // so comparing stored(1) with it tells whether this case saved.
        const QString typed =
            QStringLiteral("Amministratore %1").arg(QString::fromLatin1(c.answer));
        // Typing into a loaded record is enough to enter Edit and mark it Changed; no Modifica
        // action is triggered.
        w.setText(QStringLiteral("DsUtente"), typed);
        EXPECT_EQ(w.editState(), EditState::Edit);
        EXPECT_EQ(w.recordStato(), Stato::Changed);
        if (*c.answer)
            m_prompter.queueAnswer(QString::fromLatin1(c.answer));

        // Moving away asks the unsaved-changes question once: yes saves and moves, no discards and
        // moves, and with nothing queued the move is cancelled.
        EXPECT_EQ(w.trigger(QStringLiteral("Successivo")), c.moved);
        ASSERT_EQ(m_prompter.shown().size(), 1);
        EXPECT_EQ(m_prompter.shown().at(0).request.text, TFDBChild::unsavedQuestion());
        // answered is compared with whether a reply was queued, so the Cancel case shows the
        // question closing on its default.
        EXPECT_EQ(m_prompter.shown().at(0).answered, *c.answer != 0);
        EXPECT_EQ(w.currentRow(), c.moved ? 1 : 0);
        EXPECT_EQ(stored(1) == typed, c.saved);
        // After a cancelled move the editing is still live. Annulla then reloads the record, so
        // the field matches the database again.
        if (!c.moved) {
            EXPECT_EQ(w.editState(), EditState::Edit);
            EXPECT_EQ(w.text(QStringLiteral("DsUtente")), typed);
            ASSERT_TRUE(w.trigger(QStringLiteral("Annulla")));
            EXPECT_EQ(w.recordStato(), Stato::Loaded);
            EXPECT_EQ(w.text(QStringLiteral("DsUtente")), stored(1));
        }
        // Closing asks too; with nothing changed it does not.
        EXPECT_TRUE(w.canClose());
    }
}

TEST_P(UsersWindowTest, DeletingAsksFirstAndRunsTheDeleteChecks) {
    CodeTableController& w = *m_window;
    // Row 1 is user 2. With nothing queued, the confirmation falls to No and the user count is
    // unchanged.
    ASSERT_TRUE(w.selectRow(1));
    EXPECT_FALSE(w.trigger(QStringLiteral("Elimina"))); // unanswered: No
    EXPECT_EQ(m_prompter.shown().at(0).request.text, TFDBChild::deleteQuestion());
    EXPECT_EQ(userCount(), 2);

    // Row 0 is the logged-in user. Even with yes queued, the delete check refuses it with a
    // message and the record keeps its name.
    ASSERT_TRUE(w.selectRow(0));
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_FALSE(w.trigger(QStringLiteral("Elimina")));
    EXPECT_EQ(m_prompter.texts().last(),
              QStringLiteral("Impossibile eliminare l'utente collegato"));
    EXPECT_EQ(stored(1), QStringLiteral("Amministratore"));

    // Deleting user 2 leaves one row, and the cursor lands on the remaining user 1.
    ASSERT_TRUE(w.selectRow(1));
    m_prompter.queueAnswer(QStringLiteral("sì")); // scripts may answer in Italian
    ASSERT_TRUE(w.trigger(QStringLiteral("Elimina")));
    EXPECT_EQ(userCount(), 1);
    EXPECT_EQ(w.rowCount(), 1);
    EXPECT_EQ(w.value(QStringLiteral("IdUtente")).toInt(), 1);
}

TEST_P(UsersWindowTest, SearchAndKeyPositioning) {
    CodeTableController& w = *m_window;
    // Cerca asks for the text to look for. The upper-case CONTI is expected to match only Giulia
    // Conti (id 2), so the match ignores case.
    m_prompter.queueAnswer(QStringLiteral("CONTI"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Cerca")));
    ASSERT_EQ(w.rowCount(), 1);
    EXPECT_EQ(w.value(QStringLiteral("IdUtente")).toInt(), 2);
    EXPECT_TRUE(w.search(QStringLiteral("100%"))); // wildcards typed are looked for as such
    EXPECT_EQ(w.rowCount(), 0);
    // An empty search brings back both rows, so key positioning runs over the whole table. A key
    // that is not found leaves the cursor where it was.
    ASSERT_TRUE(w.search(QString()));
    EXPECT_TRUE(w.initForm(QStringLiteral("2")));
    EXPECT_EQ(w.currentRow(), 1);
    EXPECT_FALSE(w.initForm(QStringLiteral("99")));
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Record non trovato: 99"));
    EXPECT_EQ(w.currentRow(), 1);
}

TEST_P(UsersWindowTest, ARecordAnotherUserIsEditingCannotBeEditedHere) {
    CodeTableController& w = *m_window;
    // The code set here is the one the other session reserves under, so both sides contend for the
    // same record.
    w.setCode(QStringLiteral("HOSTUTENTI"));
    // A second connection, acting as user 2, reserves record 2 of Utenti as another session would.
    auto theirs = m_company->connect();
    Reservations them(*theirs, 2);
    ASSERT_TRUE(them.Prenota(QStringLiteral("Utenti"), QStringLiteral("HOSTUTENTI"), 2));
    ASSERT_TRUE(w.selectRow(1));
    // Modifica is refused with a message naming the holder. Typing throws UserError instead of
    // starting an edit, and the window stays in Browse.
    EXPECT_FALSE(w.trigger(QStringLiteral("Modifica")));
    EXPECT_TRUE(m_prompter.texts().last().startsWith(
        QStringLiteral("Il record è in modifica da parte di Giulia Conti")))
        << m_prompter.texts().last().toStdString();
    EXPECT_THROW(w.setText(QStringLiteral("DsUtente"), QStringLiteral("Altro nome")), UserError);
    EXPECT_EQ(w.editState(), EditState::Browse);

    // Once the other session releases it, typing starts the edit and takes the reservation here,
    // so their Prenota fails until Salva releases it again.
    them.Rilascia(QStringLiteral("Utenti"), QStringLiteral("HOSTUTENTI"), 2);
    w.setText(QStringLiteral("DsUtente"), QStringLiteral("Giulia Conti Rossi"));
    EXPECT_FALSE(them.Prenota(QStringLiteral("Utenti"), QStringLiteral("HOSTUTENTI"), 2));
    ASSERT_TRUE(w.trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(them.Prenota(QStringLiteral("Utenti"), QStringLiteral("HOSTUTENTI"), 2));
}

ARV_INSTANTIATE_BACKENDS(UsersWindowTest);

class ConfigEditorTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        m_host = m_company->openHost();
        // Seeds two keys of module VESK, section 06, before any editor window exists; the tests
        // later open the UserPassword one.
        m_host->config().write(QStringLiteral("VESK"), QStringLiteral("06"),
                               QStringLiteral("UserPassword"), QStringLiteral("vecchia-parola"));
        m_host->config().write(QStringLiteral("VESK"), QStringLiteral("06"),
                               QStringLiteral("Server"), QStringLiteral("smtp.example.it"));
        setCurrentPrompter(&m_prompter);
    }
    void TearDown() override {
        setCurrentPrompter(nullptr);
        m_host.reset();
        CompanyTest::TearDown();
    }
    /// Nothing the prompter recorded holds a secret in clear.
    void expectNoSecretShown(const QStringList& secrets) {
        // Request texts are checked for containing a secret; any answer text is checked only for
        // equality with one.
        for (const auto& s : m_prompter.shown()) {
            for (const QString& secret : secrets) {
                EXPECT_FALSE(s.request.text.contains(secret));
                EXPECT_NE(s.text.value_or(QString()), secret);
            }
        }
    }

    std::unique_ptr<Host> m_host;
    ScriptedPrompter m_prompter;
};

TEST_P(ConfigEditorTest, AProtectedValueIsAskedAgainAndNeverShown) {
    ConfigEditorController w;
    w.load();
    // The key is given in lower case and joined by semicolons, yet it finds UserPassword. Its
    // value is masked in both the field and the row, and the field is read-only.
    ASSERT_TRUE(w.initForm(QStringLiteral("vesk;06;userpassword")));
    EXPECT_EQ(w.text(QStringLiteral("Valore")), QStringLiteral("********"));
    EXPECT_NE(w.rowText(w.currentRow(), QStringLiteral("Valore")),
              QStringLiteral("vecchia-parola"));
    EXPECT_TRUE(w.isReadOnly(QStringLiteral("Valore")));
    EXPECT_THROW(w.setText(QStringLiteral("Valore"), QStringLiteral("x")), UserError);

    EXPECT_FALSE(w.trigger(QStringLiteral("Modifica"))); // the question cancelled
    EXPECT_EQ(w.editState(), EditState::Browse);

    // The new value is asked as a secret question and the field keeps showing the mask. After
    // Salva the configuration holds the new value, flagged secret, and neither the old nor the new
    // value appears in anything the prompter recorded.
    m_prompter.queueAnswer(QStringLiteral("nuova-parola"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Modifica")));
    EXPECT_TRUE(m_prompter.shown().last().secret);
    EXPECT_EQ(w.text(QStringLiteral("Valore")), QStringLiteral("********"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Salva")));
    EXPECT_EQ(m_host->config().read(QStringLiteral("VESK"), QStringLiteral("06"),
                                    QStringLiteral("UserPassword")),
              QStringLiteral("nuova-parola"));
    EXPECT_TRUE(m_host->config().isSecret(QStringLiteral("VESK"), QStringLiteral("06"),
                                          QStringLiteral("UserPassword")));
    expectNoSecretShown({QStringLiteral("vecchia-parola"), QStringLiteral("nuova-parola")});
}

TEST_P(ConfigEditorTest, NewKeysArePlainOrProtectedByTheirName) {
    ConfigEditorController w;
    w.load();
    ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
    // A key with a plain name such as NrGiorni is saved as typed and read back through
    // LeggiConfigVar.
    w.setText(QStringLiteral("Modulo"), QStringLiteral("VESK"));
    w.setText(QStringLiteral("Sezione"), QStringLiteral("01"));
    w.setText(QStringLiteral("Chiave"), QStringLiteral("NrGiorni"));
    w.setText(QStringLiteral("Valore"), QStringLiteral("-90"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Salva")));
    EXPECT_EQ(
        LeggiConfigVar(QStringLiteral("VESK"), QStringLiteral("01"), QStringLiteral("NrGiorni")),
        QStringLiteral("-90"));

    ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
    w.setText(QStringLiteral("Modulo"), QStringLiteral("VESK"));
    w.setText(QStringLiteral("Sezione"), QStringLiteral("06"));
    w.setText(QStringLiteral("Chiave"), QStringLiteral("SmtpPassword"));
    // The name SmtpPassword alone sets FlSegreto to 1, locks it, and masks Valore, so the value
    // has to come from a question at save time.
    EXPECT_EQ(w.value(QStringLiteral("FlSegreto")).toInt(), 1);
    EXPECT_TRUE(w.isReadOnly(QStringLiteral("FlSegreto")));
    EXPECT_TRUE(w.isMasked(QStringLiteral("Valore")));
    EXPECT_FALSE(w.trigger(QStringLiteral("Salva"))); // the value is asked; nobody answers
    EXPECT_EQ(w.editState(), EditState::Insert);
    m_prompter.queueAnswer(QStringLiteral("s3greto"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Salva")));
    EXPECT_EQ(m_host->config().read(QStringLiteral("VESK"), QStringLiteral("06"),
                                    QStringLiteral("SmtpPassword")),
              QStringLiteral("s3greto"));
    EXPECT_EQ(w.text(QStringLiteral("Valore")), QStringLiteral("********"));

    // The same key again is refused and the record stays as typed.
    ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
    // Module, section and key are typed in lower case, yet the save is refused as a duplicate of
    // VESK/01/NrGiorni, so keys compare ignoring case; the message echoes the case as typed.
    w.setText(QStringLiteral("Modulo"), QStringLiteral("vesk"));
    w.setText(QStringLiteral("Sezione"), QStringLiteral("01"));
    w.setText(QStringLiteral("Chiave"), QStringLiteral("nrgiorni"));
    EXPECT_FALSE(w.trigger(QStringLiteral("Salva")));
    EXPECT_EQ(m_prompter.texts().last(),
              QStringLiteral("La chiave vesk/01/nrgiorni è già presente"));
    EXPECT_EQ(w.text(QStringLiteral("Chiave")), QStringLiteral("nrgiorni"));
    // Covers this test's new secret and the seeded password, against everything the prompter
    // recorded during the test.
    expectNoSecretShown({QStringLiteral("s3greto"), QStringLiteral("vecchia-parola")});
}

ARV_INSTANTIATE_BACKENDS(ConfigEditorTest);

} // namespace
