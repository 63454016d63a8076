/*
 * Drives the intervention save through real vesk processes over the demo company, all on the
 * working date that base() puts in front of every command line. Output lines become EsitoVesk,
 * where events(), valori() and testo() pick out events, the values printed by show, and a full
 * transcript for failure messages. Helpers read single values from the database, read the van's
 * stock through `stock onhand`, and check the whole-store invariants in tuttoIntegro(), which each
 * test calls after its changes. demo() runs first and scegli() before nuovoIntervento(), whose
 * script text uses m_cliente. Concurrent runs start two processes before reading either, and the
 * kill test pauses saves through a file named in the environment.
 */
#include "support/testcompany.h"

#include "platform/sqlquery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

using namespace arv;
using arv::test::CompanyTest;

namespace {

// Exit code (-1 unless the process exits normally), the stdout lines parsed as JSON, and the
// stderr text.
struct EsitoVesk {
    int exitCode = -1;
    QList<QJsonObject> lines;
    QString err;
    // Keeps output order; lines that were not valid JSON became empty objects and never match.
    QList<QJsonObject> events(const char* event) const {
        QList<QJsonObject> found;
        for (const QJsonObject& o : lines)
            if (o.value(QStringLiteral("event")).toString() == QLatin1String(event))
                found << o;
        return found;
    }
    /// The values `show FIELD` printed, in order.
    QList<int> valori(const char* campo) const {
        QList<int> out;
        for (const QJsonObject& v : events("value"))
            if (v.value(QStringLiteral("field")).toString() == QLatin1String(campo))
                out << v.value(QStringLiteral("value")).toInt();
        return out;
    }
    // Every line as compact JSON followed by stderr: the full transcript streamed into assertion
    // messages.
    QString testo() const {
        QStringList t;
        for (const QJsonObject& o : lines)
            t << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        return t.join(QLatin1Char('\n')) + QLatin1Char('\n') + err;
    }
};

/// The intervention save driven by real vesk processes over the demo company, on the working
/// date 14/12/2026: the demo's month of work reports, two processes saving at once, a process
/// killed inside a save, and a new user's whole cycle.
class SalvataggioInterventiVeskTest : public CompanyTest {
protected:
    // The fixed --date keeps every process on the same working day, so "done" and the stock years
    // line up with the demo's December 2026. Returned by value, so `base() << ...` appends to a
    // fresh copy.
    QStringList base() const {
        QStringList a{QStringLiteral("--company"), m_company->folder(), QStringLiteral("--date"),
                      QStringLiteral("14/12/2026")};
        if (!m_company->databaseArgument().isEmpty())
            a << QStringLiteral("--db") << m_company->databaseArgument();
        return a;
    }
    // Takes a process that was already started, so two can be launched together and then read one
    // after the other. Waits up to 180 s.
    static EsitoVesk leggi(QProcess& p) {
        EXPECT_TRUE(p.waitForFinished(180000));
        EsitoVesk r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                r.lines << QJsonDocument::fromJson(line).object();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    EsitoVesk vesk(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(VESK_PATH), base() + args);
        return leggi(p);
    }
    // No explicit close: f is destroyed at return, which flushes it before the caller hands the
    // path to vesk. The file is truncated, so reusing a name replaces its text.
    QString scriviScript(const QString& nome, const QString& testo) {
        const QString path = m_dir.filePath(nome);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testo.toUtf8());
        return path;
    }
    EsitoVesk script(const QString& testo) {
        return vesk({QStringLiteral("script"), scriviScript(QStringLiteral("prova.vesk"), testo)});
    }
    // 8 customers and 40 contracts; the outcome is kept in m_demo for the events check. The ASSERT
    // only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void demo() {
        const EsitoVesk d = vesk({QStringLiteral("demo"), QStringLiteral("--customers"),
                                  QStringLiteral("8"), QStringLiteral("--contracts"),
                                  QStringLiteral("40")});
        ASSERT_EQ(d.exitCode, 0) << d.testo().toStdString();
        m_demo = d;
    }
    QString testo(const QString& sql) {
        auto db = m_company->connect();
        SqlQuery q(*db, sql);
        q.exec();
        return q.next() ? q.value(0).toString() : QString();
    }
    // -1 when no row or an empty value comes back; otherwise the text is read as a double and
    // truncated, so "46.0" gives 46.
    int intero(const QString& sql) {
        const QString t = testo(sql);
        return t.isEmpty() ? -1 : static_cast<int>(t.toDouble());
    }
    // An empty result reads as 0.0.
    double numero(const QString& sql) { return testo(sql).toDouble(); }
    /// The stock on hand of the van of T01 for an article, as `stock onhand` shows it.
    double giacenza(const QString& articolo) {
        // Warehouse 101 is T01's van (see nuovoIntervento). Matching lines are summed, with
        // Esistenza read as a JSON string; a bare number there would read as 0.
        const EsitoVesk r = vesk({QStringLiteral("stock"), QStringLiteral("onhand"),
                                  QStringLiteral("--magazzino"), QStringLiteral("101"),
                                  QStringLiteral("--articolo"), articolo});
        EXPECT_EQ(r.exitCode, 0) << r.testo().toStdString();
        double q = 0;
        for (const QJsonObject& o : r.lines)
            if (o.value(QStringLiteral("IdProdotto")).toString() == articolo)
                q += o.value(QStringLiteral("Esistenza")).toString().toDouble();
        return q;
    }
    // Exactly one verify event, with zero differences and exit code 0; the full transcript is
    // attached on failure.
    void magazzinoCoerente() {
        const EsitoVesk r = vesk({QStringLiteral("stock"), QStringLiteral("verify")});
        ASSERT_EQ(r.exitCode, 0) << r.testo().toStdString();
        ASSERT_EQ(r.events("stock.verifica").size(), 1) << r.testo().toStdString();
        EXPECT_EQ(r.events("stock.verifica")[0].value(QStringLiteral("differenze")).toInt(), 0)
            << r.testo().toStdString();
    }
    // The number record of type 400, year 2026, series 0, or -1 when it is missing.
    int ultimoNumero() {
        return intero(QStringLiteral("SELECT Progressivo FROM PAST_ProtDoc WHERE "
                                     "FlTipoDocumento = 400 AND Anno = 2026 AND Serie = 0"));
    }
    /// Every stored intervention is whole: rows, totals, its stock movement with one row per
    /// stocked row of a done one, no movement without its rows, the number record at the
    /// highest number, and the bundles counting exactly the rows linked to them.
    void tuttoIntegro() {
        // Heads without any row.
        EXPECT_EQ(intero(QStringLiteral(
                      "SELECT COUNT(*) FROM PAST_InterventiT T WHERE NOT EXISTS (SELECT 1 FROM "
                      "PAST_InterventiR R WHERE R.KInterventiT = T.KInterventiT)")),
                  0);
        // Rows whose head is gone.
        EXPECT_EQ(intero(QStringLiteral(
                      "SELECT COUNT(*) FROM PAST_InterventiR R WHERE NOT EXISTS (SELECT 1 FROM "
                      "PAST_InterventiT T WHERE T.KInterventiT = R.KInterventiT)")),
                  0);
        // Heads without their TDC totals record.
        EXPECT_EQ(intero(QStringLiteral(
                      "SELECT COUNT(*) FROM PAST_InterventiT T WHERE NOT EXISTS (SELECT 1 FROM "
                      "PAST_InterventiTot X WHERE X.KInterventiT = T.KInterventiT AND "
                      "X.TipoRecord = 'TDC')")),
                  0);
        // Movement rows of document type 50 pointing at an intervention row that no longer exists.
        EXPECT_EQ(intero(QStringLiteral(
                      "SELECT COUNT(*) FROM MovMagazzino M WHERE M.FlTipoDocum = 50 AND NOT "
                      "EXISTS (SELECT 1 FROM PAST_InterventiR R WHERE R.KInterventiR = "
                      "M.KRigoDoc)")),
                  0);
        // Movement heads of type 50 whose intervention is gone or carries a different protocol.
        EXPECT_EQ(intero(QStringLiteral(
                      "SELECT COUNT(*) FROM MovMagazzinoT M WHERE M.FlTipoDocum = 50 AND NOT "
                      "EXISTS (SELECT 1 FROM PAST_InterventiT T WHERE T.KInterventiT = "
                      "M.KTestaDoc AND T.ProtMagazzino = M.Protocollo)")),
                  0);
        // A done intervention of the stock-moving type has a movement row per stocked row.
        EXPECT_EQ(intero(QStringLiteral(
                      "SELECT COUNT(*) FROM PAST_InterventiR R JOIN PAST_InterventiT T ON "
                      "T.KInterventiT = R.KInterventiT JOIN Articoli A ON A.IdProdotto = "
                      "R.IdProdotto WHERE T.FlFatto = 1 AND T.IdTipoIntervento = 'RIC' AND "
                      "A.FlTipoCarico = 0 AND NOT EXISTS (SELECT 1 FROM MovMagazzino M WHERE "
                      "M.FlTipoDocum = 50 AND M.KRigoDoc = R.KInterventiR)")),
                  0);
        // A deleted number below the last stays a gap; the record is never behind.
        EXPECT_GE(ultimoNumero(), intero(QStringLiteral(
                                      "SELECT MAX(IdIntervento) FROM PAST_InterventiT WHERE "
                                      "Anno = 2026")));
        // Bundle rows with FlCopie 3 from 2026-12-01 whose used quantity differs from the sum of
        // the rows linked to them; COALESCE means a bundle with no linked rows must read 0.
        EXPECT_EQ(intero(QStringLiteral(
                      "SELECT COUNT(*) FROM PAST_ContrattiR C WHERE C.FlCopie = 3 AND C.DaData "
                      "= '2026-12-01' AND C.QtaCopieUt <> (SELECT COALESCE(SUM(R.Quantita), 0) "
                      "FROM PAST_InterventiR R WHERE R.KContrattiR = C.KContrattiR)")),
                  0);
        // Ends with the stock verification, so movements and stock on hand agree too.
        magazzinoCoerente();
    }
    /// A work report of the first customer with `articolo` from T01's van, saved new; with
    /// `ricambi` of the type that unloads the van (its labour row takes the times), `fatto` done.
    QString nuovoIntervento(const QString& articolo, const char* quantita, bool ricambi = false,
                            bool fatto = false) const {
        // A single .arg call fills %1 to %6 in order; the empty strings drop the optional lines.
        // `answer yes` is queued before OraFin only for RIC. The caller prepends the `open` line.
        return QStringLiteral("do Nuovo\n"
                              "set IdConto %1\n"
                              "%4"
                              "set IdTecnico T01\n"
                              "%5"
                              "set OraIni 9\n"
                              "%6"
                              "set OraFin 10\n"
                              "rows.append\n"
                              "rows.set IdProdotto %2\n"
                              "rows.set Quantita %3\n"
                              "do Salva\n"
                              "show IdIntervento\n")
            .arg(m_cliente, articolo, QString::fromLatin1(quantita),
                 ricambi ? QStringLiteral("set IdTipoIntervento RIC\n") : QString(),
                 fatto ? QStringLiteral("set FlFatto 1\n") : QString(),
                 ricambi ? QStringLiteral("answer yes\n") : QString());
    }
    /// The first customer with payment terms, and the stocked article T01's van holds most of.
    void scegli() {
        // MIN keeps the choice repeatable across runs.
        m_cliente = testo(QStringLiteral("SELECT MIN(IdConto) FROM Clienti WHERE IdContoTp = "
                                         "'CL' AND IdPagamento <> ''"));
        // Sums the movement quantities into warehouse 101 per stocked article, largest first with
        // ties broken by code, and testo() keeps the first row.
        m_articolo = testo(QStringLiteral(
            "SELECT M.IdProdotto FROM MovMagazzino M JOIN Articoli A ON A.IdProdotto = "
            "M.IdProdotto WHERE M.IdMagazzino1 = 101 AND A.FlTipoCarico = 0 GROUP BY M.IdProdotto "
            "ORDER BY SUM(M.Esistenza) DESC, M.IdProdotto"));
        ASSERT_FALSE(m_cliente.isEmpty());
        ASSERT_FALSE(m_articolo.isEmpty());
    }

    QTemporaryDir m_dir;
    // The demo's outcome, read by the test that checks its events.
    EsitoVesk m_demo;
    // Filled by scegli(); nuovoIntervento() needs it.
    QString m_cliente;
    QString m_articolo;
};

TEST_P(SalvataggioInterventiVeskTest, TheDemoMonthIsSavedThroughTheSave) {
    ASSERT_NO_FATAL_FAILURE(demo());
    const QList<QJsonObject> e = m_demo.events("demo.interventionsSaved");
    ASSERT_EQ(e.size(), 1) << m_demo.testo().toStdString();
    const QJsonObject m = e[0];
    const int interventi = m.value(QStringLiteral("interventions")).toInt();
    // Two a working day of December 2026 for the two technicians.
    EXPECT_EQ(interventi, 46);
    // Every saved intervention is counted either open or done.
    EXPECT_EQ(m.value(QStringLiteral("open")).toInt() + m.value(QStringLiteral("done")).toInt(),
              interventi);
    EXPECT_GT(m.value(QStringLiteral("open")).toInt(), 0);
    EXPECT_GT(m.value(QStringLiteral("withMaterial")).toInt(), 0);
    EXPECT_GT(m.value(QStringLiteral("onHourBundles")).toInt(), 0);
    EXPECT_EQ(m.value(QStringLiteral("callsClosed")).toInt(), 1);
    // Every December intervention of the demo carries one of the four notes it writes, so the
    // count matches the event.
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT WHERE "
                                    "DataInter >= '2026-12-01' AND Note IN ('Manutenzione da "
                                    "eseguire', 'Sostituzione ricambi', 'Assistenza sul monte ore "
                                    "del contratto', 'Intervento su chiamata: guasto risolto')")),
              interventi);
    // Nothing open after the working date is done; nothing is numbered twice.
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT WHERE FlFatto = 1 AND "
                                    "DataInter > '2026-12-14'")),
              0);
    // Total minus distinct numbers is 0 only when no number of 2026 is used twice.
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT IdIntervento) FROM "
                                    "PAST_InterventiT WHERE Anno = 2026")),
              0);
    // The vans went down by what the work reports took, each unload under its protocol.
    const double scaricato = numero(QStringLiteral(
        "SELECT SUM(Quantita) FROM MovMagazzino WHERE FlTipoDocum = 50 AND IdCausale = 'SCI'"));
    EXPECT_GT(scaricato, 0);
    // The unloaded total equals the stocked quantity on RIC rows, compared as doubles with exact
    // equality.
    EXPECT_EQ(numero(QStringLiteral(
                  "SELECT SUM(R.Quantita) FROM PAST_InterventiR R JOIN PAST_InterventiT T ON "
                  "T.KInterventiT = R.KInterventiT JOIN Articoli A ON A.IdProdotto = R.IdProdotto "
                  "WHERE T.IdTipoIntervento = 'RIC' AND A.FlTipoCarico = 0")),
              scaricato);
    // Unloads of type 50 touch only warehouses 101 and 102.
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM MovMagazzino WHERE FlTipoDocum = 50 AND "
                                    "IdMagazzino1 NOT IN (101, 102)")),
              0);
    // No van holds less than nothing.
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM (SELECT IdProdotto, IdMagazzino1 FROM "
                                    "MovMagazzino WHERE IdMagazzino1 IN (101, 102) GROUP BY "
                                    "IdProdotto, IdMagazzino1 HAVING SUM(Esistenza) < 0) X")),
              0);
    // The call is closed by its intervention.
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM PAST_ChiamateT C JOIN PAST_InterventiT "
                                    "T ON T.IdChiamata = C.IdChiamata AND T.AnnoChiamata = C.Anno "
                                    "WHERE T.FlChiamataChiusa = 1 AND C.FlChiusa = 1 AND "
                                    "C.IdIntervento = T.IdIntervento")),
              1);
    // The month's hour bundles count the hours worked on them.
    EXPECT_GT(numero(QStringLiteral("SELECT SUM(QtaCopieUt) FROM PAST_ContrattiR WHERE FlCopie = 3 "
                                    "AND DaData = '2026-12-01'")),
              0);
    ASSERT_NO_FATAL_FAILURE(tuttoIntegro());

    // Deleting the work report that closed the call asks whether to reopen it, and does.
    const int kChiude = intero(QStringLiteral("SELECT KInterventiT FROM PAST_InterventiT WHERE "
                                              "FlChiamataChiusa = 1 AND IdTipoIntervento = 'RIC'"));
    const int chiamata = intero(
        QStringLiteral("SELECT IdChiamata FROM PAST_InterventiT WHERE KInterventiT = %1").arg(kChiude));
    // Two answers are queued for Elimina: the delete confirmation and the question about reopening
    // the call.
    const EsitoVesk via =
        script(QStringLiteral("open VESK0016F;%1\nanswer yes\nanswer yes\ndo Elimina\n").arg(kChiude));
    ASSERT_EQ(via.exitCode, 0) << via.testo().toStdString();
    QStringList domande;
    for (const QJsonObject& q : via.events("question"))
        domande << q.value(QStringLiteral("text")).toString();
    EXPECT_TRUE(domande.contains(QStringLiteral("Riaprire la chiamata?"))) << via.testo().toStdString();
    // The call is open again after the deletion.
    EXPECT_EQ(intero(QStringLiteral("SELECT FlChiusa FROM PAST_ChiamateT WHERE IdChiamata = %1 AND "
                                    "Anno = 2026")
                         .arg(chiamata)),
              0);
    ASSERT_NO_FATAL_FAILURE(tuttoIntegro());
}

TEST_P(SalvataggioInterventiVeskTest, ADemoOfAnotherYearSavesItsMonthWithoutParts) {
    // The stock years follow --year: none takes December 2026, so no part leaves a van.
    const EsitoVesk d = vesk({QStringLiteral("demo"), QStringLiteral("--customers"),
                              QStringLiteral("8"), QStringLiteral("--contracts"),
                              QStringLiteral("20"), QStringLiteral("--year"),
                              QStringLiteral("2020")});
    ASSERT_EQ(d.exitCode, 0) << d.testo().toStdString();
    const QList<QJsonObject> e = d.events("demo.interventionsSaved");
    ASSERT_EQ(e.size(), 1) << d.testo().toStdString();
    // The same 46 interventions as the 2026 demo, but none with material and no type-50 movements.
    EXPECT_EQ(e[0].value(QStringLiteral("interventions")).toInt(), 46);
    EXPECT_EQ(e[0].value(QStringLiteral("withMaterial")).toInt(), 0);
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM MovMagazzino WHERE FlTipoDocum = 50")), 0);
    ASSERT_NO_FATAL_FAILURE(tuttoIntegro());
}

TEST_P(SalvataggioInterventiVeskTest, TwoProcessesSavingAtOnceNeverCollide) {
    ASSERT_NO_FATAL_FAILURE(demo());
    ASSERT_NO_FATAL_FAILURE(scegli());
    const int prima = intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT"));
    // Saves per process; each process runs the same script.
    constexpr int kPerProcesso = 8;
    QString testo = QStringLiteral("open VESK0016F\n");
    // Done at once with a part from the van: each save takes a stock protocol too.
    for (int i = 0; i < kPerProcesso; ++i)
        testo += nuovoIntervento(m_articolo, "1", true, true);
    // Both processes read the same file, so both try for the same next numbers.
    const QString percorso = scriviScript(QStringLiteral("insieme.vesk"), testo);
    QProcess a;
    QProcess b;
    // Both start before either is read, so their saves overlap.
    a.start(QStringLiteral(VESK_PATH), base() << QStringLiteral("script") << percorso);
    b.start(QStringLiteral(VESK_PATH), base() << QStringLiteral("script") << percorso);
    // Reading a first is fine while b keeps running; b's output waits in its pipe until it is
    // read.
    const EsitoVesk ra = leggi(a);
    const EsitoVesk rb = leggi(b);
    ASSERT_EQ(ra.exitCode, 0) << ra.testo().toStdString();
    ASSERT_EQ(rb.exitCode, 0) << rb.testo().toStdString();
    // Each process learns the number it stored; no two are the same.
    QSet<int> numeri;
    // Across both processes the 16 numbers are distinct, and each is stored once for this
    // customer.
    for (const EsitoVesk* r : {&ra, &rb}) {
        const QList<int> n = r->valori("IdIntervento");
        ASSERT_EQ(n.size(), kPerProcesso) << r->testo().toStdString();
        for (int x : n) {
            EXPECT_FALSE(numeri.contains(x)) << x;
            numeri.insert(x);
            EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT WHERE Anno = "
                                            "2026 AND IdIntervento = %1 AND IdConto = '%2'")
                                 .arg(x)
                                 .arg(m_cliente)),
                      1)
                << x;
        }
    }
    // A number taken meanwhile by the other process moved on, and the clerk was told the one
    // stored.
    const QString assegnato = QStringLiteral("Il numero assegnato a questo documento e': ");
    // Whenever a process was told a different number, that number is one it showed as stored; the
    // text after the fixed prefix is read as an int.
    for (const EsitoVesk* r : {&ra, &rb})
        for (const QJsonObject& m : r->events("message")) {
            const QString t = m.value(QStringLiteral("text")).toString();
            if (t.startsWith(assegnato))
                EXPECT_TRUE(r->valori("IdIntervento").contains(t.mid(assegnato.size()).toInt()))
                    << t.toStdString();
        }
    // 2 × 8 = 16 new heads, with nothing lost to a collision.
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT")),
              prima + 2 * kPerProcesso);
    // The number record ends exactly at the highest number of 2026.
    EXPECT_EQ(ultimoNumero(), intero(QStringLiteral("SELECT MAX(IdIntervento) FROM "
                                                    "PAST_InterventiT WHERE Anno = 2026")));
    // One stock protocol each, the year's counter at the last, one unload row each.
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(DISTINCT ProtMagazzino) FROM PAST_InterventiT "
                                    "WHERE ProtMagazzino > 0")),
              intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT WHERE ProtMagazzino > 0")));
    // The stock protocol counter equals the highest movement protocol of 2026.
    EXPECT_EQ(intero(QStringLiteral("SELECT Progressivo FROM ProtMagazzino WHERE Esercizio = 2026")),
              intero(QStringLiteral("SELECT MAX(Protocollo) FROM MovMagazzinoT WHERE Esercizio = 2026")));
    // One SCI movement row per done RIC row with this article.
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM MovMagazzino M JOIN PAST_InterventiR R ON "
                                    "R.KInterventiR = M.KRigoDoc AND M.FlTipoDocum = 50 WHERE "
                                    "R.IdProdotto = '%1' AND M.IdCausale = 'SCI'")
                         .arg(m_articolo)),
              intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiR R JOIN PAST_InterventiT T "
                                    "ON T.KInterventiT = R.KInterventiT WHERE R.IdProdotto = '%1' "
                                    "AND T.FlFatto = 1 AND T.IdTipoIntervento = 'RIC'")
                         .arg(m_articolo)));
    ASSERT_NO_FATAL_FAILURE(tuttoIntegro());
}

TEST_P(SalvataggioInterventiVeskTest, TwoProcessesOnOneHourBundleCountEveryHour) {
    ASSERT_NO_FATAL_FAILURE(demo());
    // Two work reports of the demo on the same hour bundle, edited at once again and again.
    const QString monte = testo(QStringLiteral(
        "SELECT MIN(KContrattiR) FROM (SELECT KContrattiR FROM PAST_InterventiR WHERE "
        "KContrattiR > 0 GROUP BY KContrattiR HAVING COUNT(DISTINCT KInterventiT) >= 2) X"));
    ASSERT_FALSE(monte.isEmpty());
    // The first and last intervention on that bundle, which differ because it has at least two.
    const int primo = intero(QStringLiteral("SELECT MIN(KInterventiT) FROM PAST_InterventiR "
                                            "WHERE KContrattiR = %1")
                                 .arg(monte));
    const int secondo = intero(QStringLiteral("SELECT MAX(KInterventiT) FROM PAST_InterventiR "
                                              "WHERE KContrattiR = %1")
                                   .arg(monte));
    // Opens the intervention, then saves the row quantity as 2, 3, ..., 9: eight saves ending at
    // 9.
    const auto modifiche = [&](int k) {
        QString t = QStringLiteral("open VESK0016F;%1\n").arg(k);
        for (int ore = 2; ore <= 9; ++ore)
            t += QStringLiteral("do Modifica\nrows.set Quantita %1\ndo Salva\n").arg(ore);
        return scriviScript(QStringLiteral("monte%1.vesk").arg(k), t);
    };
    QProcess a;
    QProcess b;
    // The two edits run at once on the same bundle.
    a.start(QStringLiteral(VESK_PATH), base() << QStringLiteral("script") << modifiche(primo));
    b.start(QStringLiteral(VESK_PATH), base() << QStringLiteral("script") << modifiche(secondo));
    const EsitoVesk ra = leggi(a);
    const EsitoVesk rb = leggi(b);
    ASSERT_EQ(ra.exitCode, 0) << ra.testo().toStdString();
    ASSERT_EQ(rb.exitCode, 0) << rb.testo().toStdString();
    // 9 + 9 = 18, the last value each process saved; this holds with one row per intervention.
    EXPECT_EQ(numero(QStringLiteral("SELECT SUM(Quantita) FROM PAST_InterventiR WHERE "
                                    "KInterventiT IN (%1, %2)")
                         .arg(primo)
                         .arg(secondo)),
              18);
    // The bundle's used hours equal every row linked to it, so no concurrent update was lost.
    EXPECT_EQ(numero(QStringLiteral("SELECT QtaCopieUt FROM PAST_ContrattiR WHERE KContrattiR = %1")
                         .arg(monte)),
              numero(QStringLiteral("SELECT SUM(Quantita) FROM PAST_InterventiR WHERE "
                                    "KContrattiR = %1")
                         .arg(monte)));
    ASSERT_NO_FATAL_FAILURE(tuttoIntegro());
}

TEST_P(SalvataggioInterventiVeskTest, AKilledSaveLeavesNothingHalfWritten) {
    ASSERT_NO_FATAL_FAILURE(demo());
    ASSERT_NO_FATAL_FAILURE(scegli());
    // The van's stock before anything is killed.
    const double stock = giacenza(m_articolo);
    // A process killed inside its save (the test hook waits before the commit): a done work
    // report with a part from the van, and then an edit adding hours on a bundle.
    const int kBundle = intero(QStringLiteral(
        "SELECT MIN(KInterventiT) FROM PAST_InterventiR WHERE KContrattiR > 0"));
    ASSERT_GT(kBundle, 0);
    const QString bundleUsato = QStringLiteral(
        "SELECT C.QtaCopieUt FROM PAST_ContrattiR C JOIN PAST_InterventiR R ON R.KContrattiR = "
        "C.KContrattiR WHERE R.KInterventiT = %1")
                                    .arg(kBundle);
    // The bundle's used hours before the killed edit.
    const double ore = numero(bundleUsato);
    // The first job is a new done RIC save taking 2 from the van; the second edits the bundle row
    // to 9 hours.
    const QStringList lavori{
        QStringLiteral("open VESK0016F\n") +
            nuovoIntervento(m_articolo, "2", true, true),
        QStringLiteral("open VESK0016F;%1\ndo Modifica\nrows.set Quantita 9\ndo Salva\n")
            .arg(kBundle)};
    // Head count and last number before the kills: both must come back unchanged.
    const int teste = intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT"));
    const int numeroPrima = intero(QStringLiteral(
        "SELECT Progressivo FROM PAST_ProtDoc WHERE FlTipoDocumento = 400 AND Anno = 2026"));
    // Each run is given its own signal file. Once it appears, the process is paused inside the
    // save and is killed there.
    for (int i = 0; i < lavori.size(); ++i) {
        const QString segnale = m_dir.filePath(QStringLiteral("pausa%1").arg(i));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ARV_SALVATAGGIO_INTERVENTO_PAUSA_FILE"), segnale);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VESK_PATH),
                base() << QStringLiteral("script")
                       << scriviScript(QStringLiteral("ucciso%1.vesk").arg(i), lavori[i]));
        QElapsedTimer t;
        t.start();
        // Polls every 20 ms and gives up after 60 s or as soon as the process exits.
        while (!QFile::exists(segnale) && t.elapsed() < 60000 && p.state() != QProcess::NotRunning)
            QThread::msleep(20);
        // Without the signal the kill would not land inside the save; the output is attached to
        // show why.
        ASSERT_TRUE(QFile::exists(segnale))
            << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
        p.kill(); // SIGKILL, with everything of the save written and not committed
        p.waitForFinished(10000);
    }
    // After both kills, the heads, the number record, the van's stock and the bundle are all as
    // they were.
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT")), teste);
    EXPECT_EQ(ultimoNumero(), numeroPrima);
    EXPECT_EQ(giacenza(m_articolo), stock);
    EXPECT_EQ(numero(bundleUsato), ore);
    ASSERT_NO_FATAL_FAILURE(tuttoIntegro());

    // A run killed at a moment of nobody's choosing, after some of its saves committed: every
    // intervention stored is whole, the one it was saving is all there or not at all.
    QString molti = QStringLiteral("open VESK0016F\n");
    for (int i = 0; i < 60; ++i)
        molti += nuovoIntervento(m_articolo, "1", true, true);
    QProcess p;
    p.start(QStringLiteral(VESK_PATH),
            base() << QStringLiteral("script") << scriviScript(QStringLiteral("molti.vesk"), molti));
    QElapsedTimer t;
    t.start();
    // Polls every 5 ms until at least 4 new heads are committed, for up to 60 s or until the
    // process ends.
    while (intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT")) < teste + 4 &&
           t.elapsed() < 60000 && p.state() != QProcess::NotRunning)
        QThread::msleep(5);
    // The process must still be running, or the kill would prove nothing.
    ASSERT_NE(p.state(), QProcess::NotRunning) << p.readAllStandardError().toStdString();
    p.kill();
    p.waitForFinished(10000);
    const int salvati = intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT")) - teste;
    // At least the 4 waited for, and fewer than all 60.
    EXPECT_GE(salvati, 4);
    EXPECT_LT(salvati, 60);
    // Each committed save took 1 from the van, so the stock fell by exactly the number saved.
    EXPECT_EQ(giacenza(m_articolo), stock - salvati);
    EXPECT_EQ(ultimoNumero(), intero(QStringLiteral("SELECT MAX(IdIntervento) FROM "
                                                    "PAST_InterventiT WHERE Anno = 2026")));
    ASSERT_NO_FATAL_FAILURE(tuttoIntegro());
    // The next process saves as usual.
    const EsitoVesk dopo = script(QStringLiteral("open VESK0016F\n") +
                                  nuovoIntervento(QStringLiteral("MAN-ORA"), "1"));
    ASSERT_EQ(dopo.exitCode, 0) << dopo.testo().toStdString();
    // Only this save is added on top of the survivors.
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT")), teste + salvati + 1);
}

TEST_P(SalvataggioInterventiVeskTest, ANewUserEntersMarksDoneDuplicatesAndDeletes) {
    ASSERT_NO_FATAL_FAILURE(demo());
    ASSERT_NO_FATAL_FAILURE(scegli());
    const double stock = giacenza(m_articolo);
    const int protocolli = intero(QStringLiteral("SELECT Progressivo FROM ProtMagazzino WHERE "
                                                 "Esercizio = 2026"));
    // Entered and saved, not done yet: no stock moves.
    const EsitoVesk nuovo = script(
        QStringLiteral("open VESK0016F\n") +
        nuovoIntervento(m_articolo, "2", true) +
        QStringLiteral("show KInterventiT\n"));
    ASSERT_EQ(nuovo.exitCode, 0) << nuovo.testo().toStdString();
    ASSERT_EQ(nuovo.valori("KInterventiT").size(), 1) << nuovo.testo().toStdString();
    // From here on `numero` names this int, hiding the numero() helper for the rest of the test.
    const int k = nuovo.valori("KInterventiT").first();
    const int numero = nuovo.valori("IdIntervento").first();
    EXPECT_EQ(intero(QStringLiteral("SELECT IdIntervento FROM PAST_InterventiT WHERE "
                                    "KInterventiT = %1")
                         .arg(k)),
              numero);
    EXPECT_EQ(giacenza(m_articolo), stock);
    // The totals are written even while the report is not done.
    EXPECT_GT(intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiTot WHERE KInterventiT "
                                    "= %1")
                         .arg(k)),
              0);

    // Reopened and marked done by its technician: the van goes down, under a new protocol.
    const EsitoVesk fatto = script(QStringLiteral("open VESK0016F;%1\ndo Modifica\nset FlFatto 1\n"
                                                  "set IdTecnico T01\ndo Salva\nshow ProtMagazzino\n"
                                                  "show _TotDocumento\n")
                                       .arg(k));
    ASSERT_EQ(fatto.exitCode, 0) << fatto.testo().toStdString();
    EXPECT_EQ(giacenza(m_articolo), stock - 2);
    // A new protocol, one above the counter read at the start.
    EXPECT_EQ(fatto.valori("ProtMagazzino"), QList<int>{protocolli + 1}) << fatto.testo().toStdString();
    // One movement row under that protocol.
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM MovMagazzino WHERE FlTipoDocum = 50 AND "
                                    "Protocollo = %1 AND Esercizio = 2026")
                         .arg(protocolli + 1)),
              1);
    EXPECT_GT(intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiTot WHERE KInterventiT "
                                    "= %1 AND TipoRecord = 'TDC'")
                         .arg(k)),
              0);
    // Saved again unchanged: nothing moves twice.
    ASSERT_EQ(script(QStringLiteral("open VESK0016F;%1\ndo Modifica\ndo Salva\n").arg(k)).exitCode, 0);
    EXPECT_EQ(giacenza(m_articolo), stock - 2);

    // Duplicated: the copy has the rows, a number of its own and no stock of its source.
    const EsitoVesk copia = script(QStringLiteral("open VESK0016F;%1\ndo Duplica\nset Data "
                                                  "15/12/2026\nanswer yes\ndo Conferma\n"
                                                  "show KInterventiT\nshow IdIntervento\n")
                                       .arg(k));
    ASSERT_EQ(copia.exitCode, 0) << copia.testo().toStdString();
    ASSERT_EQ(copia.valori("KInterventiT").size(), 1) << copia.testo().toStdString();
    const int kCopia = copia.valori("KInterventiT").first();
    EXPECT_NE(kCopia, k);
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiR WHERE KInterventiT = "
                                    "%1")
                         .arg(kCopia)),
              intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiR WHERE KInterventiT = "
                                    "%1")
                         .arg(k)));
    // The copy carries no stock protocol.
    EXPECT_EQ(intero(QStringLiteral("SELECT ProtMagazzino FROM PAST_InterventiT WHERE "
                                    "KInterventiT = %1")
                         .arg(kCopia)),
              0);
    // The duplication alone does not move the stock.
    EXPECT_EQ(giacenza(m_articolo), stock - 2);
    // The copy is done as its source, but the duplication moves no stock: its first save
    // through the window takes its own protocol and unloads the van.
    ASSERT_EQ(script(QStringLiteral("open VESK0016F;%1\ndo Modifica\ndo Salva\n").arg(kCopia))
                  .exitCode,
              0);
    EXPECT_EQ(giacenza(m_articolo), stock - 4);
    // The copy's own protocol, the second one this test takes.
    EXPECT_EQ(intero(QStringLiteral("SELECT ProtMagazzino FROM PAST_InterventiT WHERE "
                                    "KInterventiT = %1")
                         .arg(kCopia)),
              protocolli + 2);

    // Deleted after its confirmation: rows, totals and movement go, the van gets its parts back.
    const EsitoVesk via =
        script(QStringLiteral("open VESK0016F;%1\nanswer yes\ndo Elimina\n").arg(k));
    ASSERT_EQ(via.exitCode, 0) << via.testo().toStdString();
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT WHERE KInterventiT = %1")
                         .arg(k)),
              0);
    EXPECT_EQ(intero(QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiTot WHERE KInterventiT "
                                    "= %1")
                         .arg(k)),
              0);
    // Only the source's 2 parts return; the copy's unload stays.
    EXPECT_EQ(giacenza(m_articolo), stock - 2);
    ASSERT_NO_FATAL_FAILURE(tuttoIntegro());
    // The copy goes too; its number, the last, is given back.
    ASSERT_EQ(script(QStringLiteral("open VESK0016F;%1\nanswer yes\ndo Elimina\n").arg(kCopia))
                  .exitCode,
              0);
    // The copy's deletion returns its 2 parts, so the stock is back where it started.
    EXPECT_EQ(giacenza(m_articolo), stock);
    // The copy held the last number, so the record steps back by one; value(0) gives 0 on an empty
    // list, which would expect -1.
    EXPECT_EQ(ultimoNumero(), copia.valori("IdIntervento").value(0) - 1);
    ASSERT_NO_FATAL_FAILURE(tuttoIntegro());
}

ARV_INSTANTIATE_BACKENDS(SalvataggioInterventiVeskTest);

} // namespace
