// The call code tables driven by vesk script through their choice codes, and the arv screenshot.

#include "platform/sqlquery.h"
#include "support/testcompany.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace arv;

namespace {

// Result of one child process: exit code, or -1 when it did not end normally; every non-empty
// stdout line as a JSON object; and stderr text for failure messages.
struct Esito {
    int exitCode = -1;
    QList<QJsonObject> righe;
    QString err;
    // Keeps the lines whose "event" field equals the given name, in output order.
    QList<QJsonObject> eventi(const char* evento) const {
        QList<QJsonObject> out;
        for (const QJsonObject& o : righe)
            if (o.value(QStringLiteral("event")).toString() == QLatin1String(evento))
                out << o;
        return out;
    }
    // Texts of the "message" events, in the order they were printed.
    QStringList messaggi() const {
        QStringList out;
        for (const QJsonObject& o : eventi("message"))
            out << o.value(QStringLiteral("text")).toString();
        return out;
    }
};

// Parameterized over the database backends by ARV_INSTANTIATE_BACKENDS at the end; each run gets
// its own test company.
class ChiamateVeskTest : public arv::test::CompanyTest {
protected:
    // Company folder and, when the backend needs one, the database argument; prepended to every
    // command run by esegui.
    QStringList base() const {
        QStringList a{QStringLiteral("--company"), m_company->folder()};
        if (!m_company->databaseArgument().isEmpty())
            a << QStringLiteral("--db") << m_company->databaseArgument();
        return a;
    }
    // Runs the program against the test company with the offscreen Qt platform so no display is
    // needed, waiting at most 120 seconds.
    Esito esegui(const QString& program, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(program, base() + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        // A crash gives -1, so checks that expect 0 or 1 fail rather than reading a meaningless
        // code.
        Esito e{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                {},
                QString::fromUtf8(p.readAllStandardError())};
        // A line that is not valid JSON becomes an empty object and so matches no event.
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                e.righe << QJsonDocument::fromJson(line).object();
        return e;
    }
    // Writes the script into the temporary dir, overwriting any earlier one, and runs it with
    // --keep-going so a refused line is reported as a "line.failed" event and the following lines
    // still run.
    Esito script(const QString& testo) {
        const QString path = m_dir.filePath(QStringLiteral("chiamate.vesk"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testo.toUtf8());
        f.close();
        return esegui(QStringLiteral(VESK_PATH),
                      {QStringLiteral("script"), QStringLiteral("--keep-going"), path});
    }
    QTemporaryDir m_dir;
};

// A call type saved without a code is refused, then saved with "ASS"; unknown codes NOPE and 4 are
// refused before valid ones are set; finally status 9 cannot be deleted because the outcome saved
// just before uses it, so "show" still prints 9.
TEST_P(ChiamateVeskTest, EveryCallCodeWindowOpensByItsChoiceAndIsDrivenByAScript) {
    const Esito e = script(QStringLiteral(
        "open VESK0007F\ndo Nuovo\nset DsTipoChiamata Senza codice\ndo Salva\n"
        "set IdTipoChiamata ASS\ndo Salva\nclose\n"
        "open VESK0009F\nclose\nopen VESK0061F\nclose\nopen VESK0063F\nclose\n"
        "open VESK0040F\ndo Nuovo\nset IdUbicazione SEDE\nset DsUbicazione Presso il cliente\n"
        "do Salva\nclose\n"
        "open VESK0064F\ndo Nuovo\nset IdOggetto FERMO\nset IdUbicazione NOPE\n"
        "set IdUbicazione SEDE\nset Tempistica 4\ndo Salva\nclose\n"
        "open VESK0062F\ndo Nuovo\nset IdStatoChi 9\nset FlChiusa 1\ndo Salva\nclose\n"
        "open VESK0065F\ndo Nuovo\nset IdEsito RIS\nset IdStatoChi 4\nset IdStatoChi 9\n"
        "do Salva\nclose\n"
        "open VESK0047F\nclose\nopen VESK0048F\nclose\nopen VESKCLIPRO\nclose\n"
        "open VESK0062F;9\nanswer yes\ndo Elimina\nshow IdStatoChi\n"));
    // Exit code 1 because some lines failed under --keep-going.
    EXPECT_EQ(e.exitCode, 1) << e.err.toStdString(); // the refused lines
    // Twelve "open" lines in the script, counting VESK0062F;9, each expected to open its window.
    EXPECT_EQ(e.eventi("window.opened").size(), 12);
    EXPECT_EQ(e.messaggi(), (QStringList{QStringLiteral("Campo obbligatorio, inserire un valore!"),
                                         QStringLiteral("Codice 9 utilizzato negli esiti")}));
    // A code typed that is not in its table is refused on the line that sets it.
    QStringList rifiuti;
    for (const QJsonObject& o : e.eventi("line.failed"))
        rifiuti << o.value(QStringLiteral("text")).toString();
    EXPECT_TRUE(rifiuti.contains(QStringLiteral("Ubicazione non trovata")))
        << rifiuti.join(u'|').toStdString();
    // Status 4 was never created; only 9 was saved in VESK0062F.
    EXPECT_TRUE(rifiuti.contains(QStringLiteral("Codice stato chiamata non trovato !")));
    EXPECT_EQ(e.eventi("value").value(0).value(QStringLiteral("text")).toString(),
              QStringLiteral("9"));
}

// Starts the desktop program offscreen and checks the screenshot file is a readable image.
TEST_P(ChiamateVeskTest, TheObjectsWindowShowsOnScreen) {
    const QString png = m_dir.filePath(QStringLiteral("oggetti.png"));
    const Esito e = esegui(QStringLiteral(ARV_PATH),
                           {QStringLiteral("--offscreen"), QStringLiteral("--open"),
                            QStringLiteral("VESK0064F"), QStringLiteral("--screenshot"), png});
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    EXPECT_FALSE(QImage(png).isNull());
}

TEST_P(ChiamateVeskTest, AScriptEntersABookedCallAnswersTheQuestionsAndSaves) {
    // The module's tables come with the first opening; the fixture is written after it.
    ASSERT_EQ(esegui(QStringLiteral(VESK_PATH), {QStringLiteral("versions")}).exitCode, 0);
    // Each "config set" must succeed before the script; the confirmation question checked below is
    // asked on saving.
    for (const char* c : {"HOST DOCUMENTI FlConfermaRegistrazione 1", "VESK 04 FlManInt 1"})
        ASSERT_EQ(esegui(QStringLiteral(VESK_PATH),
                         QStringList{QStringLiteral("config"), QStringLiteral("set")} +
                             QString::fromLatin1(c).split(QLatin1Char(' ')))
                      .exitCode,
                  0);
    {
        // Minimal data for the call: row types with defaults, currency, customer C1, VAT, article
        // TONER, contact means, call type, technician T1 and object GUA tied to intervention type
        // MAN.
        auto db = m_company->connect();
        for (const char* sql : {
                 "INSERT INTO TipiRigo (TipoRigo, DsTipoRigo, FlClasseRigo) VALUES (1, 'Descrizione', 2)",
                 "INSERT INTO TipiRigo (TipoRigo, DsTipoRigo, FlClasseRigo) VALUES (2, 'Prodotto', 0)",
                 "INSERT INTO TipiRigoCfg (FlTipoDocumento, IdCausale, TipoRigo, FlClasseRigo, "
                 "FlTipoDefault) VALUES (0, '', 1, 2, 1), (0, '', 2, 0, 2)",
                 "INSERT INTO Divise (IdDivisa, DsDivisa, DecPrezzo, DecValore) VALUES ('EUR', 'Euro', 4, 2)",
                 "INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale) VALUES ('CL', 'C1', 'Rossi')",
                 "INSERT INTO Iva (IdIva, DsIva, Aliquota) VALUES ('22', 'IVA 22%', 22)",
                 "INSERT INTO Articoli (IdProdotto, DsProdotto1, IdIva) VALUES ('TONER', 'Toner nero', '22')",
                 "INSERT INTO PAST_TipoMez (IdTipoMez, DsTipoMez) VALUES ('TEL', 'Telefono')",
                 "INSERT INTO PAST_TipiChiamata (IdTipoChiamata, DsTipoChiamata) VALUES ('ASS', 'Assistenza')",
                 "INSERT INTO PAST_Gruppi (IdGruppo, DsGruppo) VALUES ('G1', 'Tecnici')",
                 "INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico, IdGruppo) VALUES ('T1', 'Uno', 'G1')",
                 "INSERT INTO PAST_TipIntervT (IdTipoIntervento, DsTipoIntervento) VALUES ('MAN', 'Manutenzione')",
                 "INSERT INTO PAST_Oggetti (IdOggetto, DsOggetto, IdTipoIntervento) VALUES ('GUA', 'Guasto', 'MAN')"})
            db->exec(QString::fromUtf8(sql));
    }
    // The two queued answers are consumed in order: yes to the save confirmation, no to modifying
    // the generated intervention.
    const Esito e = script(QStringLiteral(
        "open VESK0069F\ndo Nuovo\nset IdConto C1\nset IdTipoChiamata ASS\nset IdTipoMez TEL\n"
        "set IdTecnicoAtt T1\nset IdTecnico T1\nset IdOggetto GUA\nset DataPrev 20/12/2030\n"
        "rows.append\nrows.set IdProdotto TONER\nrows.set FlIntervento 1\n"
        "rows.set DescrizioneGuasto Non stampa\nanswer yes\nanswer no\ndo Salva\n"
        "show IdIntervento\nshow FlPrenIntervento\n"));
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    QStringList domande;
    for (const QJsonObject& o : e.eventi("question"))
        domande << o.value(QStringLiteral("text")).toString();
    // Exactly these two questions, in this order; the second names intervention 1 on the planned
    // date.
    EXPECT_EQ(domande, (QStringList{QStringLiteral(" Conferma registrazione ? "),
                                    QStringLiteral("Generato l'intervento n° 1 per il giorno "
                                                   "20/12/2030 modifico ? ")}))
        << domande.join(u'|').toStdString();
    EXPECT_EQ(e.eventi("value").value(0).value(QStringLiteral("text")).toString(), QStringLiteral("1"));
    auto db = m_company->connect();
    SqlQuery q(*db, QStringLiteral("SELECT T.KChiamateT, T.IdTecnico, T.DataPrev, "
                                   "(SELECT COUNT(*) FROM PAST_InterventiR R WHERE R.KInterventiT = "
                                   "T.KInterventiT) AS righe FROM PAST_InterventiT T"));
    q.exec();
    ASSERT_TRUE(q.next());
    // The single intervention is linked to a call; that call's key is kept for the print below.
    EXPECT_GT(q.integer(QStringLiteral("KChiamateT")), 0);
    EXPECT_EQ(q.text(QStringLiteral("IdTecnico")), QStringLiteral("T1"));
    EXPECT_EQ(q.date(QStringLiteral("DataPrev")), QDate(2030, 12, 20));
    EXPECT_EQ(q.integer(QStringLiteral("righe")), 2);
    const int chiamata = q.integer(QStringLiteral("KChiamateT"));
    EXPECT_FALSE(q.next());

    // The call prints to a PDF with its number, its account and its row.
    const QString pdf = m_dir.filePath(QStringLiteral("chiamata.pdf"));
    // Prints the call by key to a PDF; pdftotext must be on the path to extract its text.
    ASSERT_EQ(esegui(QStringLiteral(VESK_PATH),
                     {QStringLiteral("print"), QStringLiteral("VESK0069F"), QStringLiteral("--key"),
                      QString::number(chiamata), QStringLiteral("--pdf"), pdf})
                  .exitCode,
              0);
    QProcess testo;
    testo.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(testo.waitForFinished(30000));
    const QString stampato = QString::fromUtf8(testo.readAllStandardOutput());
    // Each expected string must appear in the extracted text: call number, customer, article,
    // fault description and intervention number.
    for (const char* atteso : {"CHIAMATA N° 1/", "Rossi", "TONER", "Non stampa", "Intervento n° 1"})
        EXPECT_TRUE(stampato.contains(QString::fromUtf8(atteso))) << atteso << stampato.toStdString();
}

TEST_P(ChiamateVeskTest, TheCallsWindowShowsOnScreen) {
    const QString png = m_dir.filePath(QStringLiteral("chiamate.png"));
    // The calls window is opened only after the module's tables exist and a default row type is
    // configured.
    ASSERT_EQ(esegui(QStringLiteral(VESK_PATH), {QStringLiteral("versions")}).exitCode, 0);
    {
        auto db = m_company->connect();
        db->exec(QStringLiteral("INSERT INTO TipiRigo (TipoRigo, DsTipoRigo, FlClasseRigo) VALUES (1, 'Descrizione', 2)"));
        db->exec(QStringLiteral("INSERT INTO TipiRigoCfg (FlTipoDocumento, IdCausale, TipoRigo, FlClasseRigo, FlTipoDefault) VALUES (0, '', 1, 2, 1)"));
    }
    const Esito e = esegui(QStringLiteral(ARV_PATH),
                           {QStringLiteral("--offscreen"), QStringLiteral("--open"),
                            QStringLiteral("VESK0069F"), QStringLiteral("--screenshot"), png});
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    EXPECT_FALSE(QImage(png).isNull());
}

// Registers every test above once for each supported database backend.
ARV_INSTANTIATE_BACKENDS(ChiamateVeskTest);

} // namespace
