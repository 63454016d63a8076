// "Ristampa Contratti" through `vesk print VESK0003D --set ... --pdf`, read back with pdftotext,
// and its Word export through the same command.
#include "contracts/print/documentoword.h"
#include "docxtest.h"
#include "stampacontrattitest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace arv;
using namespace arv::test;

namespace {

// Outcome of one command run: the exit code (-1 when the process did not exit normally), each
// non-empty stdout line parsed as a JSON object, and the stderr text used in assertion messages.
struct Esito {
    int exitCode = -1;
    QList<QJsonObject> righe;
    QString err;
    /// The texts of the messages shown.
    QStringList messaggi() const {
        QStringList out;
        for (const QJsonObject& o : righe)
            if (o.contains(QStringLiteral("text")))
                out << o.value(QStringLiteral("text")).toString();
        return out;
    }
    // Returns the first "print.finished" event, or an empty object when none came, so reading its
    // arrays then yields empty ones.
    QJsonObject fine() const {
        for (const QJsonObject& o : righe)
            if (o.value(QStringLiteral("event")).toString() == QLatin1String("print.finished"))
                return o;
        return {};
    }
};

class StampaContrattiVeskTest : public StampaContrattiTest {
protected:
    // Builds the command line in order: company folder, the optional database, the print code, one
    // --set per parameter, one --answer per queued reply, then the PDF path.
    Esito stampa(const QStringList& set, const QStringList& risposte = {}) {
        QStringList a{QStringLiteral("--company"), m_company->folder()};
        // --db is passed only when the company gives a non-empty database argument.
        if (!m_company->databaseArgument().isEmpty())
            a << QStringLiteral("--db") << m_company->databaseArgument();
        a << QStringLiteral("print") << QStringLiteral("VESK0003D");
        for (const QString& s : set)
            a << QStringLiteral("--set") << s;
        for (const QString& r : risposte)
            a << QStringLiteral("--answer") << r;
        a << QStringLiteral("--pdf") << pdf();
        // The old PDF is removed first, so the existence check after a run with nothing to print
        // reflects that run alone.
        QFile::remove(pdf());
        QProcess p;
        p.start(QStringLiteral(VESK_PATH), a);
        // Two minutes for the whole print; a timeout fails the test, but the output read so far is
        // still parsed.
        EXPECT_TRUE(p.waitForFinished(120000));
        Esito e;
        // A crash maps to -1, so it never satisfies an equality with exit code 0.
        e.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        for (const QByteArray& l : p.readAllStandardOutput().split('\n'))
            if (!l.trimmed().isEmpty())
                e.righe << QJsonDocument::fromJson(l).object();
        e.err = QString::fromUtf8(p.readAllStandardError());
        return e;
    }
    QString pdf() const { return m_dir.filePath(QStringLiteral("contratti.pdf")); }
    /// The PDF's text with every run of blanks made one blank.
    QString testo() const {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), pdf(), QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000));
        // -layout keeps table columns apart with runs of spaces, and collapsing them to one lets
        // checks such as "Totale contratto 800,00" match whatever the column width.
        return QString::fromUtf8(p.readAllStandardOutput())
            .replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    }
    // The year bounds every run passes as --set values.
    QStringList anni() const {
        return {QStringLiteral("AnnoDa=%1").arg(m_anno), QStringLiteral("AnnoA=%1").arg(m_anno)};
    }

    QTemporaryDir m_dir;
};

TEST_P(StampaContrattiVeskTest, StateAndRunningSelectionOrNothingToPrint) {
    // Contract 1 is active, 2 is annulled, and 3's row is cut to end on 31 March, so the three
    // differ by state and by running period.
    contratto(QStringLiteral("1"));
    contratto(QStringLiteral("2"), [](ContrattiT& t) { t.FlAnnullato = 1; });
    const int k3 = contratto(QStringLiteral("3"));
    SqlQuery(db(), QStringLiteral("UPDATE PAST_ContrattiR SET AData = :a WHERE KContrattiT = :k"))
        .bind(QStringLiteral(":a"), QDate(m_anno, 3, 31))
        .bind(QStringLiteral(":k"), k3)
        .exec();

    // FlStato=0 takes the contracts not annulled (1 and 3), while FlStato=1 below takes only the
    // annulled one.
    Esito e = stampa(anni() << QStringLiteral("FlStato=0"));
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    QString t = testo();
    EXPECT_TRUE(t.contains(QStringLiteral("Contratto MAN-1/0 DEL:")));
    EXPECT_FALSE(t.contains(QStringLiteral("MAN-2/0")));
    EXPECT_TRUE(t.contains(QStringLiteral("MAN-3/0")));

    e = stampa(anni() << QStringLiteral("FlStato=1"));
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    t = testo();
    EXPECT_TRUE(t.contains(QStringLiteral("MAN-2/0")));
    EXPECT_FALSE(t.contains(QStringLiteral("MAN-1/0")));

    // In progress on 15 April: the contract ended in March is not printed.
    // The window keeps its parameters between uses: the state is given again.
    e = stampa(anni() << QStringLiteral("FlStato=0") << QStringLiteral("FlSoloContCorso=1")
                      << QStringLiteral("DataRif=15/04/%1").arg(m_anno));
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    t = testo();
    EXPECT_TRUE(t.contains(QStringLiteral("MAN-1/0")));
    EXPECT_FALSE(t.contains(QStringLiteral("MAN-3/0")));

    // FlStato is not passed, so the kept 0 applies. With the reference date three years on no row
    // is running, so the command fails with the message and writes no PDF.
    e = stampa(anni() << QStringLiteral("FlSoloContCorso=1")
                      << QStringLiteral("DataRif=15/04/%1").arg(m_anno + 3));
    EXPECT_NE(e.exitCode, 0);
    EXPECT_TRUE(e.messaggi().contains(QStringLiteral("Nessun documento da stampare")));
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_P(StampaContrattiVeskTest, DiscountTextsTotalsAndResidues) {
    // Two decimals for prices and values fix the rounding the expected amounts below rely on.
    SqlQuery(db(), QStringLiteral("UPDATE Divise SET DecPrezzo = 2, DecValore = 2 "
                                  "WHERE IdDivisa = 'EUR'"))
        .exec();
    // A head with a 500 row and six discounts; the 300 row added next brings the total to 800.
    const int k = contratto(
        QStringLiteral("1"),
        [](ContrattiT& t) {
            t.Sconto1 = D("10");
            t.Sconto2 = D("5");
            t.Sconto3 = D("-3");
            t.Sconto4 = D("2.5");
            t.Sconto5 = D("1");
            t.ScontoPagamento = D("2");
        },
        "500");
    riga(k, QDate(m_anno, 6, 1), QDate(m_anno, 12, 31), "300", [](ContrattiR& r) {
        r.Descrizione = QStringLiteral("Monte valore");
        r.FlCopie = 2;
        r.Prezzo = D("1000");
        r.ValCopieUt = D("250.555");
    });
    const Esito e = stampa(anni());
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    const QString t = testo();
    // The discounts apply in turn. 10% of 800 is 80, leaving 720; 5% of 720 is 36, leaving 684.
    // The -3% line shows 684 and leaves the next base at 684. Then 2.5% gives 17.10 (leaving
    // 666.90), 1% gives 6.67 (leaving 660.23), and the 2% payment discount gives 13.20. The sum
    // 80+36+17.10+6.67+13.20 is 152.97, and 800-152.97 is 647.03.
    for (const char* atteso : {"Totale contratto 800,00", "Sconto 10,00% su 800,00 -80,00",
                               "Sconto 5,00% su 720,00 -36,00", "Sconto 3,00% su 684,00",
                               "Sconto 2,50% su 684,00 -17,10", "Sconto 1,00% su 666,90 -6,67",
                               "Sconto 2,00% su 660,23 -13,20", "Totale sconti 152,97",
                               "Totale imponibile 647,03", "749,45"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso << "\n" << t.toStdString();
    // 749,45 matches 1000 less 250,555, that is 749,445 rounded half up; 749,44 would be that
    // value with the half dropped.
    EXPECT_FALSE(t.contains(QStringLiteral("749,44")));
}

TEST_P(StampaContrattiVeskTest, InvoiceToCustomerAndAgents) {
    // The third customer of the fixture becomes the invoice customer of contract 2.
    ASSERT_GE(m_clienti.size(), 3);
    const QString fatt = m_clienti.at(2);
    contratto(QStringLiteral("1"), [&](ContrattiT& t) { t.IdAgente1 = QStringLiteral("A01"); });
    contratto(QStringLiteral("2"), [&](ContrattiT& t) {
        t.IdClienteFattTp = QStringLiteral("CL");
        t.IdClienteFatt = fatt;
        t.IdAgente2 = QStringLiteral("A02");
    });
    contratto(QStringLiteral("3"), [&](ContrattiT& t) { t.IdAgente1 = QStringLiteral("A09"); });

    // FlTipoCliente=1 bounds the invoice customer, so only contract 2, invoiced to fatt, is taken.
    Esito e =
        stampa(anni() << QStringLiteral("FlTipoCliente=1") << QStringLiteral("IdConto=") + fatt
                      << QStringLiteral("IdContoA=") + fatt);
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    QString t = testo();
    EXPECT_TRUE(t.contains(QStringLiteral("MAN-2/0")));
    EXPECT_FALSE(t.contains(QStringLiteral("MAN-1/0")));

    // The customer bounds kept from the last run are cleared.
    e = stampa(anni() << QStringLiteral("FlTipoCliente=0") << QStringLiteral("IdConto=")
                      << QStringLiteral("IdContoA=") << QStringLiteral("IdAgenteDa=A01")
                      << QStringLiteral("IdAgenteA=A02"));
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    t = testo();
    EXPECT_TRUE(t.contains(QStringLiteral("MAN-1/0")));
    EXPECT_TRUE(t.contains(QStringLiteral("MAN-2/0")));
    EXPECT_FALSE(t.contains(QStringLiteral("MAN-3/0")));
}

TEST_P(StampaContrattiVeskTest, WordExportWithYesToAll) {
    // An output folder for the documents and a folder for the two template files.
    const QString uscita = m_dir.filePath(QStringLiteral("word"));
    const QString modelli = m_dir.filePath(QStringLiteral("modelli"));
    QDir().mkpath(uscita);
    QDir().mkpath(modelli);
    const QString corpo = campoSemplice(QStringLiteral("qMain.IdContratto"));
    ASSERT_TRUE(scriviDocx(QDir(modelli).filePath(QStringLiteral("comune.docx")),
                           QStringLiteral("<w:p><w:r><w:t>COMUNE</w:t></w:r></w:p>") + corpo));
    ASSERT_TRUE(scriviDocx(QDir(modelli).filePath(QStringLiteral("utente.docx")),
                           QStringLiteral("<w:p><w:r><w:t>UTENTE</w:t></w:r></w:p>") + corpo));
    // Template CON gets a common file for user 0 and an own file for user 1, and the checks below
    // expect user 1's file to be used.
    modelloWord(db(), "CON", 0, QDir(modelli).filePath(QStringLiteral("comune.docx")));
    modelloWord(db(), "CON", 1, QDir(modelli).filePath(QStringLiteral("utente.docx")));
    // The export folder comes from configuration, so the documents land in uscita.
    m_host->config().write(QStringLiteral("VESK"), QStringLiteral("01"),
                           QStringLiteral("PathWordContratti"), uscita);
    // A type without a template of its own.
    TipiContratto altro;
    altro.IdTipoContratto = QStringLiteral("ALT");
    altro.DsTipoContratto = QStringLiteral("Altro");
    TabelleContrattiRepository(db()).inserisciTipoContratto(altro);
    contratto(QStringLiteral("1"));
    contratto(QStringLiteral("2"));
    contratto(QStringLiteral("3"),
              [](ContrattiT& t) { t.IdTipoContratto = QStringLiteral("ALT"); });
    // Names follow year_number_type. Both files are written beforehand so the export meets
    // existing files.
    const QString base1 = QDir(uscita).filePath(QStringLiteral("%1_1_MAN.docx").arg(m_anno));
    const QString base2 = QDir(uscita).filePath(QStringLiteral("%1_2_MAN.docx").arg(m_anno));
    for (const QString& f : {base1, base2}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("vecchio");
    }
    // A single "yestoall" answer covers the overwrite question for both files.
    const Esito e = stampa(anni() << QStringLiteral("FlWord=1"), {QStringLiteral("yestoall")});
    const QJsonObject fine = e.fine();
    const QJsonArray risultati = fine.value(QStringLiteral("Risultati")).toArray();
    const QJsonArray errori = fine.value(QStringLiteral("Errori")).toArray();
    EXPECT_EQ(risultati.size(), 2) << e.err.toStdString();
    // Contract 3's type ALT has no template and gives the single error; contracts 1 and 2 give the
    // two results.
    ASSERT_EQ(errori.size(), 1);
    EXPECT_EQ(errori.at(0).toString(),
              QStringLiteral("Un documento non è stato stampato, non è stato trovato in "
                             "configurazione il modello Word per Utente=1; Lingua=0; Causale=FT1"));
    // One question for the two files; the user's own template.
    EXPECT_EQ(e.messaggi().count(QStringLiteral("Il File %1_1_MAN esiste. Si desidera "
                                                "Sovrascriverlo ?")
                                     .arg(m_anno)),
              1);
    EXPECT_FALSE(e.messaggi().join(QLatin1Char('|')).contains(QStringLiteral("_2_MAN esiste")));
    // Both files now hold the user template's text and their own number, so the old "vecchio"
    // content was overwritten.
    EXPECT_EQ(DocumentoWord::testoDocumento(base1), QStringLiteral("UTENTE\n1"));
    EXPECT_EQ(DocumentoWord::testoDocumento(base2), QStringLiteral("UTENTE\n2"));
}

ARV_INSTANTIATE_BACKENDS(StampaContrattiVeskTest);

} // namespace
