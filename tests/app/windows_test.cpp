/*
 * Runs the two program executables whose paths come from VESK_PATH and ARV_PATH as child processes
 * against the fixture's test company, and checks what they print, what they return and what they
 * leave in the database. runProcess starts a child with the offscreen Qt platform and collects a
 * ProcessRun. In that ProcessRun each stdout line is parsed as one JSON event, and the tests
 * filter those events by their "event" field. Most tests write a script file through
 * AppTest::script and hand its path to "vesk script". They then read results back through a later
 * vesk call or directly with SqlQuery. Across the tests, exit code 0 is success, 1 is a line, run
 * or choice that failed, and 2 is a script refused as a whole before any line ran.
 */
#include "support/testcompany.h"

#include "platform/sqlquery.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arv;
using arv::test::CompanyTest;

namespace {

// Outcome of one child process. `lines` keeps stdout order, so `events(x).at(i)` is the i-th event
// of kind x, and the tests rely on that order.
struct ProcessRun {
    // Stays -1 when runProcess sees an abnormal exit, so a crashed child can never satisfy an
    // expectation of exit code 0.
    int exitCode = -1;
    // One entry per non-empty stdout line. A line that fails to parse still adds an entry, the
    // empty object of a null document, after the parse expectation has failed.
    QList<QJsonObject> lines;
    QString out;
    QString err;
    /// The lines whose "event" is `event`.
    QList<QJsonObject> events(const QString& event) const {
        // Linear scan that keeps stdout order. No match gives an empty list, so callers'
        // `.value(0)` yields an empty QJsonObject instead of going out of range, and their checks
        // then fail on a missing field.
        QList<QJsonObject> found;
        for (const QJsonObject& o : lines)
            if (o.value(QStringLiteral("event")).toString() == event)
                found << o;
        return found;
    }
    /// The texts of the messages shown (opening a company may show some of its own).
    QStringList messages() const {
        // Texts of the "message" events in the order they were printed. An event without "text"
        // contributes an empty string.
        QStringList texts;
        for (const QJsonObject& o : events(QStringLiteral("message")))
            texts << o.value(QStringLiteral("text")).toString();
        return texts;
    }
    /// The lines that describe a user (vesk user list).
    int users() const {
        // Counts every line that has an IdUtente key, whatever its event and whatever the key's
        // value, so it is only meaningful on the output of "user list".
        int n = 0;
        for (const QJsonObject& o : lines)
            n += o.contains(QStringLiteral("IdUtente")) ? 1 : 0;
        return n;
    }
};

// Blocks until the child ends or 120 s pass, and only then reads both streams whole. The streams
// therefore cover the entire run, and `err` can be searched for texts printed at any point.
ProcessRun runProcess(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for every child, including vesk runs that never show a window, so no child needs a
    // display. The ARV runs also pass --offscreen on their own command line.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    // A timeout fails the expectation but the test goes on with whatever output has been buffered.
    EXPECT_TRUE(p.waitForFinished(120000));
    ProcessRun r;
    // Under CrashExit the exit code is not meaningful, so it is replaced by -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    // SkipEmptyParts drops the empty piece after the final newline and any blank line, so these
    // never become empty JSON objects.
    for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QJsonParseError e{};
        const QJsonDocument d = QJsonDocument::fromJson(line.toUtf8(), &e);
        // The failing line is streamed into the message, so a non-JSON line printed by the child
        // shows up verbatim in the test log.
        EXPECT_EQ(e.error, QJsonParseError::NoError) << line.toStdString();
        r.lines << d.object();
    }
    return r;
}

// Fixture over CompanyTest. It adds the command-line prefix that binds a child to m_company, a
// script writer and a vesk runner. m_dir is a QTemporaryDir, which by default removes itself and
// the scripts, screenshots and exports in it when the fixture is destroyed.
class AppTest : public CompanyTest {
protected:
    // Returned by value, so `base() << ...` in the tests appends to a fresh copy each time. --db
    // is added only when the company reports a non-empty database argument; otherwise only
    // --company is passed.
    QStringList base() const {
        QStringList a{QStringLiteral("--company"), m_company->folder()};
        if (!m_company->databaseArgument().isEmpty())
            a << QStringLiteral("--db") << m_company->databaseArgument();
        return a;
    }
    // Every call writes the same prova.vesk and truncates it, so a new script replaces the
    // previous one. This works because each script is handed to its vesk call before the next is
    // written. The QFile goes out of scope on return, which closes and flushes it before the child
    // can open the path.
    QString script(const QString& text) {
        const QString path = m_dir.filePath(QStringLiteral("prova.vesk"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return path;
    }
    // Every vesk subcommand gets base() first, so user, config, demo and script commands all act
    // on the same company within a test.
    ProcessRun vesk(const QStringList& args) {
        return runProcess(QStringLiteral(VESK_PATH), base() + args);
    }
    QTemporaryDir m_dir;
};

// Renders the users and configuration windows to PNG files and checks each image loads with a size
// above 300×200. It then checks that an unknown code makes the process fail with an error text
// naming that code.
TEST_P(AppTest, TheScreenshotOptionRendersARealWindow) {
    for (const QString& code : {QStringLiteral("HOSTUTENTI"), QStringLiteral("HOSTCONFIG")}) {
        const QString png = m_dir.filePath(code + QStringLiteral(".png"));
        const ProcessRun r =
            runProcess(QStringLiteral(ARV_PATH), base() << QStringLiteral("--offscreen")
                                                        << QStringLiteral("--open") << code
                                                        << QStringLiteral("--screenshot") << png);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // QImage is null when the file is missing or unreadable, so this also proves the
        // screenshot was written.
        const QImage image(png);
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 300);
        EXPECT_GT(image.height(), 200);
    }
    const ProcessRun bad =
        runProcess(QStringLiteral(ARV_PATH),
                   base() << QStringLiteral("--offscreen") << QStringLiteral("--open")
                          << QStringLiteral("NESSUNA") << QStringLiteral("--screenshot")
                          << m_dir.filePath(QStringLiteral("x.png")));
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("Scelta inesistente: NESSUNA")));
}

TEST_P(AppTest, AScriptAddsAUserThroughTheUsersWindow) {
    const ProcessRun r =
        vesk({QStringLiteral("script"), script(QStringLiteral("# a new user\n"
                                                              "open HOSTUTENTI\n"
                                                              "do Nuovo\n"
                                                              "set DsUtente Anna Neri\n"
                                                              "set Email anna@example.it\n"
                                                              "do Salva\n"
                                                              "dump\n"
                                                              "\n"
                                                              "rows.select 1\n"
                                                              "answer yes\n"
                                                              "do Elimina\n"))});
    ASSERT_EQ(r.exitCode, 1) << r.err.toStdString(); // the logged-in user cannot be deleted
    // Exactly one window.opened: the actions inside the window do not open further windows.
    ASSERT_EQ(r.events(QStringLiteral("window.opened")).size(), 1);
    EXPECT_EQ(
        r.events(QStringLiteral("window.opened")).at(0).value(QStringLiteral("code")).toString(),
        QStringLiteral("HOSTUTENTI"));
    const QJsonObject dump = r.events(QStringLiteral("dump")).value(0);
    // The saved user gets IdUtente 2 and the list holds 2 rows. Together with the single user
    // counted after a refused script elsewhere in this file, that is the logged-in user plus the
    // new one.
    EXPECT_EQ(
        dump.value(QStringLiteral("record")).toObject().value(QStringLiteral("IdUtente")).toInt(),
        2);
    EXPECT_EQ(dump.value(QStringLiteral("rows")).toArray().size(), 2);
    // The single question is the delete confirmation. It is reported as answered by the script,
    // with the numeric result the program records for "yes".
    const QList<QJsonObject> questions = r.events(QStringLiteral("question"));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.at(0).value(QStringLiteral("scripted")).toBool());
    EXPECT_EQ(questions.at(0).value(QStringLiteral("result")).toInt(), 6);
    // The refusal arrives as a message event, on stdout, not on stderr.
    EXPECT_TRUE(r.messages().contains(QStringLiteral("Impossibile eliminare l'utente collegato")));
    EXPECT_EQ(
        r.events(QStringLiteral("line.failed")).value(0).value(QStringLiteral("line")).toInt(), 11);

    // A separate process reading the database still counts 2: the save persisted and the refused
    // delete removed nothing.
    EXPECT_EQ(vesk({QStringLiteral("user"), QStringLiteral("list")}).users(), 2);
}

TEST_P(AppTest, TheConfigurationEditorNeverPrintsAProtectedValue) {
    // Seeds the protected key with a known old value, so the checks below can prove that neither
    // the old nor the new value is ever printed.
    ASSERT_EQ(
        vesk({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("VESK"),
              QStringLiteral("06"), QStringLiteral("UserPassword"), QStringLiteral("vecchia")})
            .exitCode,
        0);
    const ProcessRun r =
        vesk({QStringLiteral("script"), QStringLiteral("--keep-going"),
              script(QStringLiteral("open HOSTCONFIG;VESK;06;UserPassword\n"
                                    "show Valore\n"
                                    "do Modifica\n" // nobody answers: the question is cancelled
                                    "answer nuova\n"
                                    "do Modifica\n"
                                    "do Salva\n"
                                    "dump\n"))});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString(); // line 3 was refused, the rest went on
    // Searches all of stdout, not only value events, so a leak in any event field would fail here.
    EXPECT_FALSE(r.out.contains(QStringLiteral("vecchia")));
    EXPECT_FALSE(r.out.contains(QStringLiteral("nuova")));
    EXPECT_EQ(r.events(QStringLiteral("value")).value(0).value(QStringLiteral("value")).toString(),
              QStringLiteral("********"));
    // One input event per "do Modifica". The first, left unanswered, carries "default"; the second
    // is marked secret, and its scripted answer is echoed masked.
    const QList<QJsonObject> inputs = r.events(QStringLiteral("input"));
    ASSERT_EQ(inputs.size(), 2);
    EXPECT_TRUE(inputs.at(0).value(QStringLiteral("default")).toBool());
    EXPECT_TRUE(inputs.at(1).value(QStringLiteral("secret")).toBool());
    EXPECT_EQ(inputs.at(1).value(QStringLiteral("answer")).toString(), QStringLiteral("********"));
    // Only the explicit --reveal prints the stored value, and it shows that the masked answer
    // "nuova" was really saved.
    const ProcessRun reveal =
        vesk({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("VESK"),
              QStringLiteral("06"), QStringLiteral("UserPassword"), QStringLiteral("--reveal")});
    EXPECT_EQ(reveal.lines.value(0).value(QStringLiteral("value")).toString(),
              QStringLiteral("nuova"));
}

TEST_P(AppTest, ModuleWindowsOpenThroughTheEntryPoint) {
    // A calendar with a time whose minutes pass 59 is refused; put right, it is saved with its
    // day off and the availability rules read it.
    const ProcessRun cal = vesk(
        {QStringLiteral("script"), QStringLiteral("--keep-going"),
         script(QStringLiteral("open VESK0005F\ndo Nuovo\nset IdCalendario FER5\nset FlLunedi 1\n"
                               "set T1MDa 8,30\nset T1MA 12,75\ndo Salva\nset T1MA 12,30\n"
                               "rows.append\nrows.set Data 24/12/2026\ndo Salva\ndump\n"))});
    EXPECT_EQ(cal.exitCode, 1) << cal.err.toStdString();
    EXPECT_TRUE(cal.messages().contains(QStringLiteral("Orario non valido: 12,75 (i minuti vanno da 00 a 59)")));
    const QJsonObject dump = cal.events(QStringLiteral("dump")).value(0);
    // The time typed as "12,30" comes back as "12.30", so the window stores the time in its own
    // form, not as typed.
    EXPECT_EQ(dump.value(QStringLiteral("record")).toObject().value(QStringLiteral("T1MA")).toString(),
              QStringLiteral("12.30"));
    EXPECT_EQ(dump.value(QStringLiteral("rows")).toArray().size(), 1);
    EXPECT_EQ(dump.value(QStringLiteral("Stato")).toInt(), 0);

    // One preferences row per user; the second is refused with the module's text.
    const ProcessRun pref = vesk(
        {QStringLiteral("script"), QStringLiteral("--keep-going"),
         script(QStringLiteral("open VESKVIEWUTENTIPREFERENZE\ndo Nuovo\nset IdUtente 1\n"
                               "set FlLetturaContratti 1\ndo Salva\ndo Nuovo\nset IdUtente 1\ndo Salva\n"))});
    EXPECT_TRUE(pref.messages().contains(QStringLiteral("Dati utente già configurati")));

    // The reading list now opens for this user; a single-instance window answers the second time.
    const ProcessRun choice = vesk({QStringLiteral("choice"), QStringLiteral("VESKVIEWCONTRATTILETTURA"),
                                    QStringLiteral("VESK0029F"), QStringLiteral("VESK0029F"),
                                    QStringLiteral("BNAV0001")});
    EXPECT_EQ(choice.exitCode, 1);
    const QList<QJsonObject> results = choice.events(QStringLiteral("choice.result"));
    ASSERT_EQ(results.size(), 4);
    EXPECT_TRUE(results.at(0).value(QStringLiteral("result")).toBool());
    EXPECT_TRUE(choice.messages().contains(QStringLiteral("Funzione non ancora disponibile")));
    EXPECT_EQ(choice.events(QStringLiteral("window.opened")).size(), 1);
    EXPECT_EQ(choice.events(QStringLiteral("window.raised")).size(), 1);
    EXPECT_FALSE(results.at(3).value(QStringLiteral("result")).toBool());
}

TEST_P(AppTest, VeskListsEveryChoiceAndTellsUnknownCodesApart) {
    // Each stdout line of "vesk windows" describes one choice and must carry all five fields.
    const ProcessRun list = vesk({QStringLiteral("windows")});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    QHash<QString, QJsonObject> byCode;
    for (const QJsonObject& o : list.lines) {
        for (const char* field : {"code", "caption", "area", "built", "kind"})
            EXPECT_TRUE(o.contains(QLatin1String(field))) << field;
        byCode.insert(o.value(QStringLiteral("code")).toString(), o);
    }
    // Spot checks: a contracts window with its area and caption, a dialog-style code with a
    // suffix, the users window as a built host window, and a code whose caption only has to be
    // non-empty.
    const QJsonObject contratti = byCode.value(QStringLiteral("VESK0002F"));
    EXPECT_EQ(contratti.value(QStringLiteral("area")).toString(), QStringLiteral("Contratti"));
    EXPECT_EQ(contratti.value(QStringLiteral("caption")).toString(), QStringLiteral("Gestione Contratti"));
    EXPECT_EQ(byCode.value(QStringLiteral("VESK0057D_S")).value(QStringLiteral("caption")).toString(),
              QStringLiteral("Situazione contratti in scadenza"));
    EXPECT_TRUE(byCode.value(QStringLiteral("VESK0005F")).value(QStringLiteral("built")).toBool());
    EXPECT_TRUE(byCode.value(QStringLiteral("HOSTUTENTI")).value(QStringLiteral("built")).toBool());
    EXPECT_EQ(byCode.value(QStringLiteral("HOSTUTENTI")).value(QStringLiteral("kind")).toString(),
              QStringLiteral("host"));
    EXPECT_FALSE(byCode.value(QStringLiteral("BBAS0153F")).value(QStringLiteral("caption")).toString().isEmpty());
    // Every row of the choice table is there, and each code once.
    EXPECT_EQ(byCode.size(), list.lines.size());
    EXPECT_GE(byCode.size(), 87);

    // An unknown code gives exit 1 and exactly one message, nothing else.
    const ProcessRun unknown = vesk({QStringLiteral("choice"), QStringLiteral("XYZ")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.messages(), QStringList{QStringLiteral("Scelta inesistente: XYZ")});
    // The same unknown code given through a script's open, with an extra ";3" key part, is
    // reported by a choice event whose outcome is "unknown".
    const ProcessRun opened = vesk({QStringLiteral("script"),
                                    script(QStringLiteral("open XYZ;3\n"))});
    EXPECT_EQ(opened.exitCode, 1);
    EXPECT_EQ(opened.events(QStringLiteral("choice")).value(0).value(QStringLiteral("outcome")).toString(),
              QStringLiteral("unknown"));
}

TEST_P(AppTest, AValueOfTheWrongTypeIsRefusedForAModuleKey) {
    // A non-integer value for an integer key is refused with the expected type named on stderr.
    // The following get reports the key as not present, so nothing was written.
    const ProcessRun bad = vesk({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("VESK"),
                                 QStringLiteral("01"), QStringLiteral("FlPopUpGiorni"), QStringLiteral("abc")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("Numero intero"))) << bad.err.toStdString();
    const ProcessRun get = vesk({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("VESK"),
                                 QStringLiteral("01"), QStringLiteral("FlPopUpGiorni")});
    EXPECT_FALSE(get.lines.value(0).value(QStringLiteral("present")).toBool());
    EXPECT_EQ(vesk({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("VESK"),
                    QStringLiteral("01"), QStringLiteral("FlPopUpGiorni"), QStringLiteral("15")})
                  .exitCode,
              0);

    // The editor lists the module's keys not set yet with their types and refuses the same.
    const ProcessRun editor = vesk(
        {QStringLiteral("script"), QStringLiteral("--keep-going"),
         script(QStringLiteral("open HOSTCONFIG;VESK;03;DurataMinima\nshow Tipo\ndo Modifica\n"
                               "set Valore dieci\ndo Salva\nset Valore 1,5\ndo Salva\n"))});
    EXPECT_EQ(editor.exitCode, 1);
    EXPECT_TRUE(editor.events(QStringLiteral("value")).value(0).value(QStringLiteral("text"))
                    .toString().startsWith(QStringLiteral("Numero decimale")));
    EXPECT_TRUE(editor.messages().contains(
        QStringLiteral("Valore non valido per VESK/03/DurataMinima: \"dieci\" (atteso: Numero decimale)")));
    const ProcessRun saved = vesk({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("VESK"),
                                   QStringLiteral("03"), QStringLiteral("DurataMinima")});
    // The decimal is kept as "1,5", with the comma as typed, unlike the calendar time above, which
    // came back with a dot.
    EXPECT_EQ(saved.lines.value(0).value(QStringLiteral("value")).toString(), QStringLiteral("1,5"));
}

TEST_P(AppTest, TheCalendarWindowsShowTheirQuestionAndStatusTexts) {
    // Lines: 1 open, 2 Nuovo, 3–5 key and a day row, 6 Salva, 7 Apri, 8 Modifica, 9 edit, 10
    // queued "no", 11 close.
    const ProcessRun r = vesk(
        {QStringLiteral("script"), QStringLiteral("--keep-going"),
         script(QStringLiteral("open VESK0005F\ndo Nuovo\nset IdCalendario ST1\nrows.append\n"
                               "rows.set Data 24/12/2026\ndo Salva\ndo Apri\ndo Modifica\n"
                               "set DsCalendario Nuova\nanswer no\nclose\n"))});
    // Only "Apri" fails: nobody says what to look for.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("riga 7:"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("riga 11:"))) << r.err.toStdString();
    QStringList statuses;
    for (const QJsonObject& o : r.events(QStringLiteral("status")))
        statuses << o.value(QStringLiteral("text")).toString();
    EXPECT_EQ(statuses, QStringList{QStringLiteral("Salvataggio righe in corso..")});
    // "Apri" asks for the calendar's code.
    EXPECT_EQ(r.events(QStringLiteral("action")).value(2).value(QStringLiteral("name")).toString(),
              QStringLiteral("Apri"));
    bool asked = false;
    // Accumulates over all questions, so the check does not depend on where the abandon-changes
    // question falls among them.
    for (const QJsonObject& o : r.events(QStringLiteral("question")))
        asked = asked || o.value(QStringLiteral("caption")).toString() ==
                             QStringLiteral("Conferma Abbandono Modifiche");
    EXPECT_TRUE(asked);
}

TEST_P(AppTest, AFieldHidingFileHidesFieldsOfTheModulesWindows) {
    // The settings file goes under the company folder in modelli/VESK. mkpath also succeeds when
    // the directories already exist.
    const QString dir = m_company->folder() + QStringLiteral("/modelli/VESK");
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile cfg(dir + QStringLiteral("/VESK.cfg"));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    // Section named after the preferences table, listing the field the script then shows, among
    // other lines.
    cfg.write("[PAST_PREFERENZEUTENTI]\n; not for this firm\nfllettura\nFlLetturaContratti\n");
    cfg.close();
    const ProcessRun r = vesk({QStringLiteral("script"),
                               script(QStringLiteral("open VESKVIEWUTENTIPREFERENZE\nshow FlLetturaContratti\n"))});
    // Exit 0: hiding a field does not make "show" of that field fail. It only marks the value
    // event as hidden.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject shown = r.events(QStringLiteral("value")).value(0);
    EXPECT_TRUE(shown.value(QStringLiteral("hidden")).toBool()) << r.out.toStdString();
}

TEST_P(AppTest, ABadScriptLineStopsBeforeAnythingRuns) {
    const ProcessRun r =
        vesk({QStringLiteral("script"), script(QStringLiteral("open HOSTUTENTI\n"
                                                              "do Nuovo\n"
                                                              "set DsUtente Mai Salvato\n"
                                                              "do Salva\n"
                                                              "rows.select zero\n"))});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("riga 5"))) << r.err.toStdString();
    EXPECT_TRUE(r.lines.isEmpty());
    EXPECT_EQ(vesk({QStringLiteral("user"), QStringLiteral("list")}).users(), 1);
}

TEST_P(AppTest, AScriptExportsTheWindowsList) {
    // The CSV path contains a space and is written unquoted in the script; the recorded export
    // path matching it shows that the rest of the line is taken as the path.
    const QString csv = m_dir.filePath(QStringLiteral("elenco utenti.csv"));
    const QString xlsx = m_dir.filePath(QStringLiteral("utenti.xlsx"));
    const ProcessRun r = vesk(
        {QStringLiteral("script"),
         script(QStringLiteral("open HOSTUTENTI\ndo Nuovo\nset DsUtente Anna Neri\n"
                               "set Email anna@example.it\nset FlAttivo no\ndo Salva\n") +
                QStringLiteral("export %1\nexport \"%2\"\n").arg(csv, xlsx))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QJsonObject> exports = r.events(QStringLiteral("export"));
    ASSERT_EQ(exports.size(), 2);
    EXPECT_EQ(exports.at(0).value(QStringLiteral("path")).toString(), csv);
    // Two rows: the logged-in user and the one just saved.
    EXPECT_EQ(exports.at(0).value(QStringLiteral("rows")).toInt(), 2);
    EXPECT_EQ(exports.at(1).value(QStringLiteral("path")).toString(), xlsx);
    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = csvFile.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // UTF-8 with its byte order mark
    // Records are separated by CRLF and fields by ';'. Index 0 is the header, index 1 the existing
    // user, index 2 the new one, whose FlAttivo "no" is exported as "No".
    const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), QStringLiteral("Codice;Nome;E-mail;Attivo"));
    EXPECT_EQ(lines.value(2), QStringLiteral("2;Anna Neri;anna@example.it;No"));
    QFile xlsxFile(xlsx);
    ASSERT_TRUE(xlsxFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xlsxFile.read(2) == "PK"); // a zip, as every .xlsx is

    // An export to a format it does not know is refused by the whole-file check: nothing runs.
    const ProcessRun bad =
        vesk({QStringLiteral("script"),
              script(QStringLiteral("open HOSTUTENTI\ndo Nuovo\nset DsUtente Mai Salvato\n"
                                    "do Salva\nexport utenti.pdf\n"))});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("riga 5"))) << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains(QStringLiteral(".xlsx o .csv"))) << bad.err.toStdString();
    EXPECT_TRUE(bad.lines.isEmpty());
    EXPECT_EQ(vesk({QStringLiteral("user"), QStringLiteral("list")}).users(), 2);
}

TEST_P(AppTest, RunExecutesAParameterWindowAndFailsOnErrors) {
    // The parameter window runs to the end with result events and no error events.
    const ProcessRun ok = vesk({QStringLiteral("run"), QStringLiteral("HOSTVERIFICA")});
    ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_FALSE(ok.events(QStringLiteral("result")).isEmpty());
    EXPECT_TRUE(ok.events(QStringLiteral("error")).isEmpty());

    // Stores a value that the verification then reports as an error under the key's name.
    ASSERT_EQ(vesk({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("HOST"),
                    QStringLiteral("SCONTI"), QStringLiteral("Segno"), QStringLiteral("2")})
                  .exitCode,
              0);
    // --set gives the window's Modulo parameter the value HOST, so the check covers the key set
    // above. Exactly one error event is emitted, and run.finished lists the same single error in
    // Errori.
    const ProcessRun bad = vesk({QStringLiteral("run"), QStringLiteral("HOSTVERIFICA"),
                                 QStringLiteral("--set"), QStringLiteral("Modulo=HOST")});
    EXPECT_EQ(bad.exitCode, 1);
    ASSERT_EQ(bad.events(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("Segno")));
    const QJsonObject finished = bad.events(QStringLiteral("run.finished")).value(0);
    EXPECT_EQ(finished.value(QStringLiteral("Errori")).toArray().size(), 1);

    // HOSTUTENTI, the users window used by scripts in this file, exits 2 under "run", a different
    // code from the 1 of a run that reported errors.
    EXPECT_EQ(vesk({QStringLiteral("run"), QStringLiteral("HOSTUTENTI")}).exitCode, 2);
}

TEST_P(AppTest, AContractIsEnteredWithRowsSavedAndReopenedByItsKey) {
    ASSERT_EQ(vesk({QStringLiteral("demo"), QStringLiteral("--contracts"), QStringLiteral("2")}).exitCode, 0);
    // Picks the lowest customer code of type 'CL' and the lowest article code, both of which the
    // demo data must provide.
    QString cliente, articolo;
    {
        // The braces drop the connection before the child process opens the same database.
        const auto db = m_company->connect();
        SqlQuery c(*db, QStringLiteral("SELECT IdConto FROM Clienti WHERE IdContoTp = 'CL' ORDER BY IdConto"));
        ASSERT_TRUE(c.exec().next());
        cliente = c.text(QStringLiteral("IdConto"));
        SqlQuery a(*db, QStringLiteral("SELECT IdProdotto FROM Articoli ORDER BY IdProdotto"));
        ASSERT_TRUE(a.exec().next());
        articolo = a.text(QStringLiteral("IdProdotto"));
    }
    const ProcessRun nuovo = vesk(
        {QStringLiteral("script"),
         script(QStringLiteral("open VESK0002F\ndo Nuovo\nset IdContratto 900\nset IdConto %1\n"
                               "set DsContratto Assistenza sede\nrows.append\nrows.set IdProdotto %2\n"
                               "rows.set Quantita 2\nrows.set Prezzo 50\nrows.append\n"
                               "rows.set IdProdotto %2\nrows.set Quantita 1\nrows.set Prezzo 10\n"
                               "do Salva\n")
                    .arg(cliente, articolo))});
    ASSERT_EQ(nuovo.exitCode, 0) << nuovo.out.toStdString() << nuovo.err.toStdString();
    int k = 0;
    {
        const auto db = m_company->connect();
        // The contract's internal key is looked up by its visible code 900, because the reopen
        // below is by key.
        SqlQuery q(*db, QStringLiteral("SELECT KContrattiT FROM PAST_ContrattiT WHERE IdContratto = '900'"));
        ASSERT_TRUE(q.exec().next());
        k = q.integer(QStringLiteral("KContrattiT"));
    }
    const ProcessRun riaperto = vesk(
        {QStringLiteral("script"), script(QStringLiteral("open VESK0002F;%1\ndump\n").arg(k))});
    ASSERT_EQ(riaperto.exitCode, 0) << riaperto.out.toStdString() << riaperto.err.toStdString();
    const QJsonObject dump = riaperto.events(QStringLiteral("dump")).value(0);
    const QJsonObject testa = dump.value(QStringLiteral("record")).toObject();
    EXPECT_EQ(testa.value(QStringLiteral("IdContratto")).toString(), QStringLiteral("900"));
    EXPECT_EQ(testa.value(QStringLiteral("IdConto")).toString(), cliente);
    const QJsonArray righe = dump.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(righe.size(), 2);
    // toVariant().toInt() accepts the field whether the dump gives it as a number or as a string.
    EXPECT_EQ(righe.at(1).toObject().value(QStringLiteral("NumOrdine")).toVariant().toInt(), 2048);
}

TEST_P(AppTest, AScriptFillsAndConfirmsTheTypedInvoiceReferenceDialog) {
    ASSERT_EQ(vesk({QStringLiteral("demo"), QStringLiteral("--contracts"), QStringLiteral("1")}).exitCode, 0);
    QString cliente, articolo;
    {
        const auto db = m_company->connect();
        SqlQuery c(*db, QStringLiteral("SELECT IdConto FROM Clienti WHERE IdContoTp = 'CL' ORDER BY IdConto"));
        ASSERT_TRUE(c.exec().next());
        cliente = c.text(QStringLiteral("IdConto"));
        SqlQuery a(*db, QStringLiteral("SELECT IdProdotto FROM Articoli ORDER BY IdProdotto"));
        ASSERT_TRUE(a.exec().next());
        articolo = a.text(QStringLiteral("IdProdotto"));
    }
    // The dialog takes the lines meant for it; "do Salva" is the window's again.
    const ProcessRun r = vesk(
        {QStringLiteral("script"),
         script(QStringLiteral("open VESK0002F\ndo Nuovo\nset IdContratto 901\nset IdConto %1\n"
                               "rows.append\nrows.set IdProdotto %2\nrows.set Quantita 1\n"
                               "rows.set Prezzo 50\ndo ForzaRifDocumento\nset Numero 15\n"
                               "set DataDocumento 01/03/2026\ndo Conferma\ndo Salva\n")
                    .arg(cliente, articolo))});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    const QJsonObject chiuso = r.events(QStringLiteral("dialog.closed")).value(0);
    EXPECT_EQ(chiuso.value(QStringLiteral("caption")).toString(), QStringLiteral("Forza Rif. Documento"));
    EXPECT_TRUE(chiuso.value(QStringLiteral("accepted")).toBool());
    const auto db = m_company->connect();
    SqlQuery q(*db, QStringLiteral("SELECT R.Numero, R.DataDocumento, R.KTestaDoc FROM PAST_ContrattiR R "
                                   "JOIN PAST_ContrattiT T ON T.KContrattiT = R.KContrattiT "
                                   "WHERE T.IdContratto = '901'"));
    ASSERT_TRUE(q.exec().next());
    EXPECT_EQ(q.integer(QStringLiteral("Numero")), 15);
    // The typed date 01/03/2026 is read day first and stored as 1 March 2026.
    EXPECT_EQ(q.date(QStringLiteral("DataDocumento")), QDate(2026, 3, 1));
    EXPECT_EQ(q.integer(QStringLiteral("KTestaDoc")), -1);

    // A refusal of the dialog fails the line and leaves the row as it was.
    const ProcessRun rifiuto = vesk(
        {QStringLiteral("script"),
         script(QStringLiteral("open VESK0002F\ndo Nuovo\nset IdContratto 902\nset IdConto %1\n"
                               "rows.append\nrows.set IdProdotto %2\ndo ForzaRifDocumento\n"
                               "set Numero 16\ndo Conferma\n")
                    .arg(cliente, articolo))});
    EXPECT_EQ(rifiuto.exitCode, 1);
    // The refusal text is looked for on stdout, where messages are printed as events.
    EXPECT_TRUE(rifiuto.out.contains(QStringLiteral("Inserire la data della fattura!")))
        << rifiuto.out.toStdString();
}

// Instantiates the parameterised AppTest suite. Every TEST_P of AppTest in this file, including
// those in the namespace blocks below, runs under this instantiation.
ARV_INSTANTIATE_BACKENDS(AppTest);

} // namespace

namespace {

TEST_P(AppTest, AHolidayListACalendarUsesIsOpenedByItsCodeAndNotDeleted) {
    // Builds a holiday list NAZ and a calendar STD that uses it, with its first time typed as
    // 8:30.
    const ProcessRun made = vesk(
        {QStringLiteral("script"),
         script(QStringLiteral("open VESK0029F\ndo Nuovo\nset IdFestivita NAZ\n"
                               "set DsFestivita Festività nazionali\ndo Salva\nclose\n"
                               "open VESK0005F\ndo Nuovo\nset IdCalendario STD\n"
                               "set IdFestivita NAZ\nset T1MDa 8:30\ndo Salva\nclose\n"))});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // The list is opened by the lowercase key "naz", and the value shown afterwards is "NAZ". The
    // delete is refused because a calendar uses the list, and --keep-going lets the remaining
    // lines run.
    const ProcessRun r = vesk(
        {QStringLiteral("script"), QStringLiteral("--keep-going"),
         script(QStringLiteral("open VESK0029F;naz\nanswer yes\ndo Elimina\nshow IdFestivita\n"
                               "close\nopen VESK0005F;STD\nshow T1MDa\n"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.messages().contains(QStringLiteral("Elenco festività NAZ usato da dei calendari")))
        << r.out.toStdString();
    const QList<QJsonObject> values = r.events(QStringLiteral("value"));
    ASSERT_EQ(values.size(), 2) << r.out.toStdString();
    EXPECT_EQ(values.at(0).value(QStringLiteral("text")).toString(), QStringLiteral("NAZ"));
    // The time typed as "8:30" is shown as "08:30".
    EXPECT_EQ(values.at(1).value(QStringLiteral("text")).toString(), QStringLiteral("08:30"));
}

} // namespace

namespace {

/// One number read from the company's database, with the host closed again at once.
int conta(const arv::test::TestCompany& company, const QString& sql) {
    // Each call opens its own connection, which is dropped on return. The SQL must name its single
    // result column "n", since that is the only column read.
    const auto db = company.connect();
    SqlQuery q(*db, sql);
    q.exec().next();
    return q.integer(QStringLiteral("n"));
}

void esegui(const arv::test::TestCompany& company, const QString& sql) {
    // Runs one statement on a fresh connection; its outcome is not checked, so the counts taken
    // afterwards are what verify it.
    const auto db = company.connect();
    SqlQuery(*db, sql).exec();
}

TEST_P(AppTest, MissingSchedulesAreGeneratedInOneTransaction) {
    ASSERT_EQ(vesk({QStringLiteral("demo"), QStringLiteral("--contracts"), QStringLiteral("12")}).exitCode, 0);
    const QString copie = QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiRSchema");
    const QString date = QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiRSchemaD");
    // Every row in force without a scheme gets scheme 1; one of them has no start, so its
    // first date cannot be planned and the whole run goes back.
    esegui(*m_company, QStringLiteral(
        "UPDATE PAST_ContrattiR SET IdSchema = 1 WHERE IdSchema = 0 AND FlRigaRicalcolata = 0"));
    // Empties the start date of the newest non-recalculated row of a contract that is neither
    // suspended nor cancelled, so that one row cannot get its first date planned.
    esegui(*m_company, QStringLiteral(
        "UPDATE PAST_ContrattiR SET DaData = NULL WHERE KContrattiR = (SELECT MAX(R.KContrattiR) "
        "FROM PAST_ContrattiR R JOIN PAST_ContrattiT T ON T.KContrattiT = R.KContrattiT "
        "WHERE T.FlSospeso = 0 AND T.FlAnnullato = 0 AND R.FlRigaRicalcolata = 0)"));
    const int copiePrima = conta(*m_company, copie);
    const int datePrima = conta(*m_company, date);
    // FlGeneraDettaglio=1 also plans dates, and --answer yes replies to the confirmation question.
    const ProcessRun failed = vesk({QStringLiteral("run"), QStringLiteral("VESKVIEWCONTRATTIGENERASCHEMI"),
                                    QStringLiteral("--set"), QStringLiteral("FlGeneraDettaglio=1"),
                                    QStringLiteral("--answer"), QStringLiteral("yes")});
    EXPECT_EQ(failed.exitCode, 1);
    ASSERT_EQ(failed.events(QStringLiteral("error")).size(), 1) << failed.out.toStdString();
    EXPECT_TRUE(failed.events(QStringLiteral("error")).at(0).value(QStringLiteral("text")).toString().startsWith(
        QStringLiteral("Errore in generazione dettaglio schema contratto: ")));
    // Rolled back: no row is told as done.
    EXPECT_TRUE(failed.events(QStringLiteral("result")).isEmpty()) << failed.out.toStdString();
    // Both tables keep their earlier counts: the rows planned before the failing row were written
    // in one transaction and undone with it.
    EXPECT_EQ(conta(*m_company, copie), copiePrima);
    EXPECT_EQ(conta(*m_company, date), datePrima);

    // Unanswered, the question keeps everything as it was.
    EXPECT_EQ(vesk({QStringLiteral("run"), QStringLiteral("VESKVIEWCONTRATTIGENERASCHEMI")}).exitCode, 1);
    EXPECT_EQ(conta(*m_company, copie), copiePrima);

    // Fills every empty start date, not only the one cleared above, so the next run has no row it
    // cannot plan.
    esegui(*m_company, QStringLiteral("UPDATE PAST_ContrattiR SET DaData = '2026-01-15' WHERE DaData IS NULL"));
    const ProcessRun ok = vesk({QStringLiteral("run"), QStringLiteral("VESKVIEWCONTRATTIGENERASCHEMI"),
                                QStringLiteral("--set"), QStringLiteral("FlGeneraDettaglio=1"),
                                QStringLiteral("--answer"), QStringLiteral("yes")});
    ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_GT(conta(*m_company, copie), copiePrima);
    EXPECT_GT(conta(*m_company, date), datePrima);

    // The demo left copies without dates: the detail mode plans them, once.
    const ProcessRun detail = vesk({QStringLiteral("run"), QStringLiteral("VESKVIEWCONTRATTIGENERASCHEMID"),
                                    QStringLiteral("--answer"), QStringLiteral("yes")});
    ASSERT_EQ(detail.exitCode, 0) << detail.err.toStdString();
    EXPECT_EQ(conta(*m_company, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiRSchema S WHERE NOT EXISTS "
                                               "(SELECT 1 FROM PAST_ContrattiRSchemaD D WHERE D.GUID = S.GUID)")),
              0);
    const int dateDopo = conta(*m_company, date);
    // A second run finds nothing to do, says so, and adds no dates, so the detail generation runs
    // once per copy.
    const ProcessRun again = vesk({QStringLiteral("run"), QStringLiteral("VESKVIEWCONTRATTIGENERASCHEMID"),
                                   QStringLiteral("--answer"), QStringLiteral("yes")});
    EXPECT_TRUE(again.messages().contains(QStringLiteral("Nessun schema da generare")));
    EXPECT_EQ(conta(*m_company, date), dateDopo);
}

TEST_P(AppTest, TheSchemeTemplateWindowChecksNumberAndTechnician) {
    ASSERT_EQ(vesk({QStringLiteral("demo"), QStringLiteral("--contracts"), QStringLiteral("2")}).exitCode, 0);
    // Lines: 3 reuses scheme number 1, which the demo already has; 6 names an unknown technician;
    // 7–9 fill the row, with an invalid periodicity; 10 and 12 save; 13 changes the number to 9;
    // 14–16 add a second row and save; 17 dumps.
    const ProcessRun r = vesk(
        {QStringLiteral("script"), QStringLiteral("--keep-going"),
         script(QStringLiteral("open VESK0019F\ndo Nuovo\nset IdSchema 1\nset DsSchema Doppio\n"
                               "rows.append\nrows.set IdTecnico ZZZ\nrows.set IdTecnico T01\n"
                               "rows.set NrInterventi 2\nrows.set FlTipoPeriodicita X\ndo Salva\n"
                               "rows.set FlTipoPeriodicita M\ndo Salva\nset IdSchema 9\n"
                               "rows.append\nrows.set NrInterventi 1\ndo Salva\ndump\n"))});
    const QStringList shown = r.messages();
    EXPECT_TRUE(r.err.contains(QStringLiteral("riga 6: Codice Tecnino non trovato!"))) << r.err.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8("Codice Schema già utlizzato!"))) << r.out.toStdString();
    const QJsonObject dump = r.events(QStringLiteral("dump")).value(0);
    EXPECT_EQ(dump.value(QStringLiteral("Stato")).toInt(), 0) << r.out.toStdString();
    // Two rows survive, and the first row keeps T01: the refused ZZZ left the field as it was.
    const QJsonArray rows = dump.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).toObject().value(QStringLiteral("IdTecnico")).toString(), QStringLiteral("T01"));
    EXPECT_EQ(conta(*m_company, QStringLiteral("SELECT MAX(NumOrdine) AS n FROM PAST_SchInterventiR R "
                                               "JOIN PAST_SchInterventiT T ON T.KSchemaT = R.KSchemaT "
                                               "WHERE T.IdSchema = 9")),
              2048);
}

TEST_P(AppTest, TheScheduleDialogOpensOnARowKeyAndWritesItsDates) {
    ASSERT_EQ(vesk({QStringLiteral("demo"), QStringLiteral("--contracts"), QStringLiteral("2")}).exitCode, 0);
    // Smallest row key among scheme copies that have no dates yet. The test needs at least one
    // such copy from the demo, and checks that it has no dates before starting.
    const int k = conta(*m_company, QStringLiteral(
        "SELECT MIN(S.KContrattiR) AS n FROM PAST_ContrattiRSchema S WHERE NOT EXISTS "
        "(SELECT 1 FROM PAST_ContrattiRSchemaD D WHERE D.GUID = S.GUID)"));
    ASSERT_GT(k, 0);
    const QString date = QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiRSchemaD WHERE KContrattiR = %1").arg(k);
    ASSERT_EQ(conta(*m_company, date), 0);
    const QString apri = QStringLiteral("open VESKGESTIONESCHEMA;%1").arg(k);
    // Read-only the generation is not offered.
    const ProcessRun sola = vesk({QStringLiteral("script"), script(apri + QStringLiteral(";L\ndo GeneraTutti\n"))});
    EXPECT_TRUE(sola.err.contains(QStringLiteral("azione non disponibile ora: GeneraTutti"))) << sola.err.toStdString();

    const ProcessRun r = vesk({QStringLiteral("script"), QStringLiteral("--keep-going"),
                               script(apri + QStringLiteral("\ndo GeneraTutti\nrows.delete\ndump\ndo Conferma\n"))});
    EXPECT_TRUE(r.err.contains(QString::fromUtf8("riga 3: Schema Interventi già generati"))) << r.err.toStdString();
    const QJsonObject dump = r.events(QStringLiteral("dump")).value(0);
    EXPECT_EQ(dump.value(QStringLiteral("caption")).toString(), QStringLiteral("Gestione Schema Manutenzione Programmate"));
    // The dump's first row counts its dates, and after Conferma the dates are found in the
    // database for that row key.
    EXPECT_GT(dump.value(QStringLiteral("rows")).toArray().at(0).toObject().value(QStringLiteral("_NrDate")).toInt(), 0);
    EXPECT_GT(conta(*m_company, date), 0);
}

} // namespace

namespace {

TEST_P(AppTest, TheScreenshotOfAnActionThatOpensADialogShowsItAndSendsNothing) {
    // Demo customers and a contract give the run something to invoice.
    ASSERT_EQ(vesk({QStringLiteral("demo"), QStringLiteral("--customers"), QStringLiteral("3"),
                    QStringLiteral("--contracts"), QStringLiteral("1")})
                  .exitCode,
              0);
    // The Host setting VESK/02 points at the loopback address for this run.
    ASSERT_EQ(vesk({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("VESK"),
                    QStringLiteral("02"), QStringLiteral("Host"), QStringLiteral("127.0.0.1")})
                  .exitCode,
              0);
    const QString png = m_dir.filePath(QStringLiteral("invio.png"));
    // "e&Mail/Fax" after the run opens the mail dialog: modal, nobody to answer it.
    const ProcessRun r = runProcess(
        QStringLiteral(ARV_PATH),
        base() << QStringLiteral("--offscreen") << QStringLiteral("--date")
               << QStringLiteral("31/03/2026") << QStringLiteral("--open")
               << QStringLiteral("VESK0022F") << QStringLiteral("--action")
               << QStringLiteral("Avanti") << QStringLiteral("--action") << QStringLiteral("Esegui")
               << QStringLiteral("--action") << QStringLiteral("EMail") << QStringLiteral("--answer")
               << QStringLiteral("yes") << QStringLiteral("--size") << QStringLiteral("1366x768")
               << QStringLiteral("--screenshot") << png);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1366, 768));
    // Invoices were created with the given date, while the send table stays empty: opening the
    // mail dialog sent nothing.
    EXPECT_GT(conta(*m_company, QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste "
                                               "WHERE DataDocumento = '2026-03-31'")),
              0);
    EXPECT_EQ(conta(*m_company, QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliInvii")), 0);
}

TEST_P(AppTest, TheScheduleDialogOpensInTheDesktopWithItsDates) {
    // Demo customers, articles and contracts give the dialog opened by key 1 data to show.
    const ProcessRun demo = vesk({QStringLiteral("demo"), QStringLiteral("--customers"),
                                  QStringLiteral("5"), QStringLiteral("--articles"),
                                  QStringLiteral("5"), QStringLiteral("--contracts"),
                                  QStringLiteral("5")});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    const QString png = m_dir.filePath(QStringLiteral("schema.png"));
    const ProcessRun r = runProcess(
        QStringLiteral(ARV_PATH),
        base() << QStringLiteral("--offscreen") << QStringLiteral("--open")
               << QStringLiteral("VESKGESTIONESCHEMA;1") << QStringLiteral("--size")
               << QStringLiteral("1366x768") << QStringLiteral("--screenshot") << png);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // The screenshot has exactly the size passed with --size.
    EXPECT_EQ(image.size(), QSize(1366, 768));
}

TEST_P(AppTest, AScriptEntersAnInvoiceThatGetsItsNumberRowsVatAndTotals) {
    ASSERT_EQ(vesk({QStringLiteral("demo"), QStringLiteral("--customers"), QStringLiteral("5")})
                  .exitCode,
              0);
    // Counts the demo's invoices first, so the new invoice's expected number and the exported list
    // size can be derived. For example, with before = 5 the test expects Numero 6, 6 exported
    // rows, and 6 as the register's last number.
    const int before = conta(*m_company, QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste"));
    ASSERT_GT(before, 0);
    const ProcessRun r = vesk(
        {QStringLiteral("script"),
         script(QStringLiteral("open HOSTFATTURE\ndo Nuovo\nset DataDocumento 31/12/2026\n"
                               "set IdCliente 000001\nrows.append\nrows.set IdProdotto TN-C25-K\n"
                               "rows.set Quantita 2\nrows.append\nrows.set IdProdotto TN-C25-C\n"
                               "do Salva\ndump\n") +
                QStringLiteral("export \"%1\"\n").arg(m_dir.filePath(QStringLiteral("fatture.csv"))))});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // The export of a document window is its list of documents, not the open one's rows.
    EXPECT_EQ(r.events(QStringLiteral("export")).value(0).value(QStringLiteral("rows")).toInt(),
              before + 1);
    const QJsonObject dump = r.events(QStringLiteral("dump")).value(0);
    const QJsonObject record = dump.value(QStringLiteral("record")).toObject();
    EXPECT_EQ(record.value(QStringLiteral("Numero")).toInt(), before + 1);
    const QJsonArray rows = dump.value(QStringLiteral("rows")).toArray();
    // The window computed row amounts: the first row's net amount is not zero.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_NE(rows.at(0).toObject().value(QStringLiteral("ImportoNetto")).toString(),
              QStringLiteral("0.00"));
    const int k = record.value(QStringLiteral("KFattCliT")).toInt();
    // Stored as the window showed it: the head's total, the rows and a VAT entry.
    const auto db = m_company->connect();
    // Reads, for the saved head, its total, its number of rows and its number of VAT total
    // entries, all in one query.
    SqlQuery q(*db, QStringLiteral("SELECT TotDocumento, (SELECT COUNT(*) FROM FattureCliRighe R "
                                   "WHERE R.KFattCliT = T.KFattCliT) AS righe, (SELECT COUNT(*) "
                                   "FROM FattureCliTot I WHERE I.KFattCliT = T.KFattCliT AND "
                                   "I.TipoRecord = 'IVA') AS iva FROM FattureCliTeste T WHERE "
                                   "KFattCliT = :k"));
    q.bind(QStringLiteral(":k"), k).exec();
    ASSERT_TRUE(q.next());
    // The stored total, formatted with 2 decimals, must equal the text the window dumped, so the
    // window and the database agree.
    EXPECT_EQ(q.decimal(QStringLiteral("TotDocumento")).toString(2),
              record.value(QStringLiteral("TotaleDocumento")).toString());
    EXPECT_FALSE(q.decimal(QStringLiteral("TotDocumento")).isZero());
    EXPECT_EQ(q.integer(QStringLiteral("righe")), 2);
    EXPECT_GE(q.integer(QStringLiteral("iva")), 1);
    // The last number in the 2026 series 1 register has moved to the new invoice's number.
    EXPECT_EQ(conta(*m_company, QStringLiteral("SELECT NumUltFatturaV AS n FROM ProtIVA WHERE "
                                               "Anno = 2026 AND Serie = 1")),
              before + 1);
}

} // namespace

namespace {

TEST_P(AppTest, TheContractWindowsSchemaButtonCopiesTheRowsSchemeForTheSave) {
    ASSERT_EQ(vesk({QStringLiteral("demo"), QStringLiteral("--customers"), QStringLiteral("5"),
                    QStringLiteral("--articles"), QStringLiteral("5"), QStringLiteral("--contracts"),
                    QStringLiteral("5")})
                  .exitCode,
              0);
    // The first row of the first contract names a scheme and has lost its copies.
    esegui(*m_company, QStringLiteral("DELETE FROM PAST_ContrattiRSchemaD WHERE KContrattiR = 1"));
    esegui(*m_company, QStringLiteral("DELETE FROM PAST_ContrattiRSchema WHERE KContrattiR = 1"));
    esegui(*m_company, QStringLiteral("UPDATE PAST_ContrattiR SET IdSchema = "
                                      "(SELECT MIN(IdSchema) FROM PAST_SchInterventiT) "
                                      "WHERE KContrattiR = 1"));
    // Row 1's 1-based position in its contract, ordered by NumOrdine. For example, if one row of
    // contract 1 has a lower NumOrdine, the count is 2 and "rows.select 2" picks row 1.
    const int rowIndex = conta(*m_company, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR "
                                                          "WHERE KContrattiT = 1 AND NumOrdine <= "
                                                          "(SELECT NumOrdine FROM PAST_ContrattiR "
                                                          "WHERE KContrattiR = 1)"));
    // Selects the row, presses the window's Schema button, then saves. Copies for row 1 exist in
    // the database only after that save.
    const ProcessRun r =
        vesk({QStringLiteral("script"),
              script(QStringLiteral("open VESK0002F;1\nrows.select %1\ndo Schema\ndo Salva\n")
                         .arg(rowIndex))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_GT(conta(*m_company, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiRSchema "
                                               "WHERE KContrattiR = 1")),
              0);
}

} // namespace
