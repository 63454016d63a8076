/*
 * Runs the vesk executable as a child process against the test company and checks what it prints
 * and what it stores. Each non-blank stdout line is parsed as a JSON object into EsitoVesk, and
 * events() picks those lines out by their "event" field. script() writes a command file into the
 * temporary directory and runs it through the "script" subcommand, and valore() reads one integer
 * back on a fresh database connection. Each test first seeds data, either with the demo subcommand
 * or with direct inserts. It then drives a window by script and compares the dumps, messages and
 * rows that result.
 */
#include "support/testcompany.h"

#include "platform/sqlquery.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace arv;
using arv::test::CompanyTest;

namespace {

// Outcome of one vesk run: the exit code, which stays -1 unless the process exits normally, the
// parsed stdout lines in order, and the whole stderr text for assertion messages.
struct EsitoVesk {
    int exitCode = -1;
    QList<QJsonObject> lines;
    QString err;
    // Linear scan that keeps output order and returns an empty list when nothing matches; a line
    // that was not valid JSON became an empty object and so never matches.
    QList<QJsonObject> events(const char* event) const {
        QList<QJsonObject> found;
        for (const QJsonObject& o : lines)
            if (o.value(QStringLiteral("event")).toString() == QLatin1String(event))
                found << o;
        return found;
    }
};

/// The windows of technicians, types, installation states, numbering and travel data, and the
/// duplication dialog, driven by vesk over the demo data.
class InterventiVeskTest : public CompanyTest {
protected:
    // The company folder, and the database when there is one, go before the caller's arguments, so
    // the global options always precede the subcommand. A run longer than 180 s records a
    // non-fatal failure, but the output is still read.
    EsitoVesk vesk(const QStringList& args) {
        QStringList a{QStringLiteral("--company"), m_company->folder()};
        // The --db pair is added only when the company reports a non-empty argument, so a backend
        // without one runs with the folder alone.
        if (!m_company->databaseArgument().isEmpty())
            a << QStringLiteral("--db") << m_company->databaseArgument();
        QProcess p;
        p.start(QStringLiteral(VESK_PATH), a + args);
        EXPECT_TRUE(p.waitForFinished(180000));
        EsitoVesk r;
        // A crash or kill maps to -1, so it can never pass an `exitCode == 0` check.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Stdout is read in one go after exit; each non-blank line is expected to hold one JSON
        // object.
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                r.lines << QJsonDocument::fromJson(line).object();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // Every call truncates the same prova.vesk, so earlier scripts never leak into a later run.
    // The file is closed before vesk starts, so the child reads every byte.
    EsitoVesk script(const char* text) {
        const QString path = m_dir.filePath(QStringLiteral("prova.vesk"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        return vesk({QStringLiteral("script"), path});
    }
    // Opens its own connection per call and returns the first column of the first row as an int,
    // or -1 when the query returns no row.
    int valore(const char* sql) {
        auto db = m_company->connect();
        SqlQuery q(*db, QString::fromUtf8(sql));
        q.exec();
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Holds the script files; it is removed when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_P(InterventiVeskTest, TheWindowsOpenByTheirChoiceCodesOverTheDemo) {
    // Seeds the demo with 6 customers and no contracts.
    const EsitoVesk demo = vesk({QStringLiteral("demo"), QStringLiteral("--customers"), QStringLiteral("6"),
                           QStringLiteral("--contracts"), QStringLiteral("0")});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    // The demo reports its interventions exactly once.
    ASSERT_EQ(demo.events("demo.interventions").size(), 1);
    // Every row category among the types' rows; a van per technician.
    EXPECT_EQ(valore("SELECT COUNT(DISTINCT CatRiga) FROM PAST_TipIntervR"), 5);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM PAST_Tecnici T JOIN Magazzini M "
                     "ON M.IdMagazzino = T.IdMagazzino WHERE T.IdOperatore > 0"), 2);

    // Five windows, each followed by `dump`, so the dumps come back in this order. "open NAME;key"
    // opens on a key: technician T01 and type code "rip" in lower case.
    const EsitoVesk r = script("open VESK0004F;T01\ndump\nopen VESK0011F;rip\ndump\nopen VESK0042F\ndump\n"
                         "open VESK0025F\ndump\nopen VESK0052F\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QJsonObject> dumps = r.events("dump");
    ASSERT_EQ(dumps.size(), 5);
    const QStringList captions = {QStringLiteral("Anagrafica Operatori / Tecnici"),
                                  QStringLiteral("Tipi di Intervento"),
                                  QStringLiteral("Rilevazione Stato impianti su interventi"),
                                  QStringLiteral("Manutenzione Progressivi"),
                                  QStringLiteral("Dati Aggiuntivi Clienti / Destinazioni")};
    // Captions are compared by position, so a change in the script order must be matched here.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dumps[i].value(QStringLiteral("caption")).toString(), captions[i]);
    const QJsonObject tecnico = dumps[0].value(QStringLiteral("record")).toObject();
    EXPECT_EQ(tecnico.value(QStringLiteral("IdTecnico")).toString(), QStringLiteral("T01"));
    // The demo gives technician T01 warehouse 101.
    EXPECT_EQ(tecnico.value(QStringLiteral("IdMagazzino")).toInt(), 101);
    // A type opens by its code in any case, with its rows and their summed duration.
    const QJsonObject tipo = dumps[1].value(QStringLiteral("record")).toObject();
    EXPECT_EQ(tipo.value(QStringLiteral("IdTipoIntervento")).toString(), QStringLiteral("RIP"));
    // Only the number of the type's rows is checked here, not their duration.
    EXPECT_EQ(dumps[1].value(QStringLiteral("rows")).toArray().size(), 2);
}

TEST_P(InterventiVeskTest, AScriptDuplicatesAnIntervention) {
    ASSERT_EQ(vesk({QStringLiteral("versions")}).exitCode, 0); // installs the module
    {
        // Direct inserts: a currency, then intervention 5 of 2026 with its document fields set
        // (FlTipoDocumento 1, KTestaDoc 9, Numero 4) to see whether the copy carries them.
        auto db = m_company->connect();
        db->exec(QStringLiteral("INSERT INTO Divise (IdDivisa, DsDivisa, DecPrezzo, DecValore) "
                                "VALUES ('EUR', 'Euro', 4, 2)"));
        db->exec(QStringLiteral("INSERT INTO PAST_InterventiT (Anno, IdIntervento, Data, DataInter, "
                                "IdDivisa, Cambio, FlTipoDocumento, KTestaDoc, Numero, "
                                "DataDocumento) VALUES (2026, 5, '2026-03-02', '2026-03-02', "
                                "'EUR', 1, 1, 9, 4, '2026-03-31')"));
    }
    // "set Data " with nothing after it leaves the date empty, so Conferma must refuse: a non-zero
    // exit and the warning below.
    const EsitoVesk vuota = script("open VESKDUPLICAINTERVENTO;2026/5\nset Data \ndo Conferma\n");
    EXPECT_NE(vuota.exitCode, 0);
    // ORed over every message event, so any one matching warning is enough.
    bool avviso = false;
    for (const QJsonObject& m : vuota.events("message"))
        avviso |= m.value(QStringLiteral("text")).toString() ==
                  QStringLiteral("Attenzione. Nessuna Data impostata");
    EXPECT_TRUE(avviso) << vuota.err.toStdString();

    // The answer is queued before Conferma, which asks for a confirmation before it copies.
    const EsitoVesk r = script("open VESKDUPLICAINTERVENTO;2026/5\nset Data 01/02/2027\nanswer yes\n"
                         "do Conferma\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The copy dated in 2027 takes number 1, the first of that year.
    EXPECT_EQ(valore("SELECT IdIntervento FROM PAST_InterventiT WHERE Anno = 2027"), 1);
    // The copy's document fields must add up to -1, not 1 + 9 + 4 = 14, so the source's document
    // link is not carried over.
    EXPECT_EQ(valore("SELECT FlTipoDocumento + KTestaDoc + Numero FROM PAST_InterventiT "
                     "WHERE Anno = 2027"), -1);
}

TEST_P(InterventiVeskTest, AScriptTypesAWorkReportAndShowsItsTotals) {
    const EsitoVesk demo = vesk({QStringLiteral("demo"), QStringLiteral("--customers"), QStringLiteral("6"),
                                 QStringLiteral("--contracts"), QStringLiteral("0")});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    QString cliente;
    QString articolo;
    {
        auto db = m_company->connect();
        // The ORDER BY makes the choice repeatable: the first customer with payment terms.
        SqlQuery c(*db, QStringLiteral("SELECT IdConto FROM Clienti WHERE IdContoTp = 'CL' "
                                       "AND IdPagamento <> '' ORDER BY IdConto"));
        c.exec();
        ASSERT_TRUE(c.next());
        cliente = c.text(QStringLiteral("IdConto"));
        // The first article with FlTipoCarico 0, again in a fixed order.
        SqlQuery a(*db, QStringLiteral("SELECT IdProdotto FROM Articoli WHERE FlTipoCarico = 0 "
                                       "ORDER BY IdProdotto"));
        a.exec();
        ASSERT_TRUE(a.next());
        articolo = a.text(QStringLiteral("IdProdotto"));
    }
    // Head count before the script, so the check at the end counts exactly one new intervention.
    const int prima = valore("SELECT COUNT(*) FROM PAST_InterventiT");
    // %1 takes the customer and %2 the article. The times use a decimal comma: 9 to 11,30 is 11.5
    // - 9 = 2.5 hours. The queued `answer yes` meets a question raised while the times are
    // entered.
    const QByteArray testo = QStringLiteral(
                                 "open VESK0016F\n"
                                 "do Nuovo\n"
                                 "set IdConto %1\n"
                                 "set IdTipoIntervento RIP\n"
                                 "set IdTecnico T01\n"
                                 "set OraIni 9\n"
                                 "answer yes\n"
                                 "set OraFin 11,30\n"
                                 "rows.append\n"
                                 "rows.set IdProdotto %2\n"
                                 "rows.set Quantita 2\n"
                                 "show Durata\n"
                                 "show _TotDocumento\n"
                                 "do Salva\n"
                                 "show IdIntervento\n")
                                 .arg(cliente, articolo)
                                 .toUtf8();
    const EsitoVesk r = script(testo.constData());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QString durata;
    QString totale;
    // If a field is shown more than once, the last value printed wins.
    for (const QJsonObject& v : r.events("value")) {
        if (v.value(QStringLiteral("field")).toString() == QLatin1String("Durata"))
            durata = v.value(QStringLiteral("text")).toString();
        if (v.value(QStringLiteral("field")).toString() == QLatin1String("_TotDocumento"))
            totale = v.value(QStringLiteral("text")).toString();
    }
    // 2.5 hours from the trace above, shown with two decimals and a comma.
    EXPECT_EQ(durata, QStringLiteral("2,50"));
    // Only that a total was computed and is not zero; its exact amount is left unchecked.
    EXPECT_FALSE(totale.isEmpty());
    EXPECT_NE(totale, QStringLiteral("0,00"));
    // Salva stores exactly one new head.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM PAST_InterventiT"), prima + 1);
}

ARV_INSTANTIATE_BACKENDS(InterventiVeskTest);

} // namespace
