// "Stampa Interventi" through `vesk print VESK0017D --set ... --pdf`, and the print of one
// intervention through `vesk print VESK0016F --key N --pdf`, read back with pdftotext.
#include "stampainterventitest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace arv;
using namespace arv::test;

namespace {

// Outcome of one run of the vesk executable: its exit code, the "text" of each JSON message on
// standard output, and standard error for failure output.
struct Esito {
    int exitCode = -1;
    QStringList messaggi;
    QString err;
};

class StampaInterventiVeskTest : public StampaInterventiTest {
protected:
    // Runs the executable at VESK_PATH on the fixture's company, adding --db only when the company
    // has a database argument, and always writing to pdf().
    Esito vesk(const QString& codice, const QStringList& argomenti) {
        QStringList a{QStringLiteral("--company"), m_company->folder()};
        if (!m_company->databaseArgument().isEmpty())
            a << QStringLiteral("--db") << m_company->databaseArgument();
        a << QStringLiteral("print") << codice << argomenti << QStringLiteral("--pdf") << pdf();
        // Removing the old PDF first means a run that writes nothing cannot leave a previous file
        // for testo or QFile::exists to find.
        QFile::remove(pdf());
        QProcess p;
        p.start(QStringLiteral(VESK_PATH), a);
        // Waits up to two minutes; a timeout fails the test, but whatever output exists is still
        // read.
        EXPECT_TRUE(p.waitForFinished(120000));
        Esito e;
        // A crash is reported as -1, so the callers' check for exit code 0 fails instead of
        // reading a meaningless code.
        e.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Each standard-output line is parsed as JSON and only objects with a "text" field are
        // kept, so other lines never reach messaggi.
        for (const QByteArray& l : p.readAllStandardOutput().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(l).object();
            if (o.contains(QStringLiteral("text")))
                e.messaggi << o.value(QStringLiteral("text")).toString();
        }
        e.err = QString::fromUtf8(p.readAllStandardError());
        return e;
    }
    /// Prints with --fresh (the window's defaults, every year) and the given parameters.
    Esito stampa(const QStringList& set) {
        // The empty AnnoDa clears the year so heads of 2025 and 2026 are both candidates; a later
        // AnnoDa in set takes its place, as the case AnnoDa=2025 selecting only 103 shows.
        QStringList a{QStringLiteral("--fresh"), QStringLiteral("--set"),
                      QStringLiteral("AnnoDa=")};
        for (const QString& s : set)
            a << QStringLiteral("--set") << s;
        return vesk(QStringLiteral("VESK0017D"), a);
    }
    // Fixed file inside the test's temporary directory.
    QString pdf() const { return m_dir.filePath(QStringLiteral("interventi.pdf")); }
    /// The PDF's text with every run of blanks made one blank.
    QString testo() const {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), pdf(), QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000));
        // -layout keeps each printed line together, and collapsing runs of spaces and tabs lets
        // expectations like "Totale imponibile 160,95" match whatever the column widths.
        return QString::fromUtf8(p.readAllStandardOutput())
            .replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    }
    int pagine() const {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf()});
        EXPECT_TRUE(p.waitForFinished(60000));
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                           .match(QString::fromUtf8(p.readAllStandardOutput()));
        // Gives -1 when pdfinfo prints no Pages line, as when the file is missing.
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    /// The images of the PDF (pdfimages -list: two heading lines, then one per image).
    int immagini() const {
        QProcess p;
        p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf()});
        EXPECT_TRUE(p.waitForFinished(60000));
        const QStringList righe = QString::fromUtf8(p.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Removing the two heading lines leaves one line per image, so a PDF without images gives
        // 0.
        return static_cast<int>(righe.size()) - 2;
    }
    /// The numbers of the work reports printed ("101 / 2026" in each head).
    QList<int> stampati() const {
        QList<int> out;
        // Matches are collected in order of appearance, so the list shows the printed order; the
        // summary's "102/2026" has no spaces and does not match.
        auto it = QRegularExpression(QStringLiteral("(\\d+) / 2026")).globalMatch(testo());
        while (it.hasNext())
            out << it.next().captured(1).toInt();
        return out;
    }

    /// A short intervention as the customer signs it: installation, call, two work rows, an
    /// expense row, head discounts and its totals records.
    int completo(int numero) {
        // Links installation 1, call 1, contract 1 and destination 2 so the report prints each of
        // them, and names T01 and T02 as its two technicians.
        const int k = intervento(numero, [](InterventiT& t) {
            t.KImpiantiT = 1;
            t.KChiamateT = 1;
            t.KContrattiT = 1;
            t.FlTipoDest = 1;
            t.IdDestinazione = 2;
            t.IdTecnico = QStringLiteral("T01");
            t.IdTecnico2 = QStringLiteral("T02");
            t.DataInter = QDate(2026, 3, 12);
            t.OraIni = D("8.30");
            // Hours and minutes after the dot, printed as "8:30 - 10:15".
            t.OraFin = D("10.15");
            t.DurataTotale = D("1.75");
            t.FlFatto = 1;
            // The report computes this discount from the rows: 120 + 45.5 + 12 = 177.50, and 10%
            // of it is 17.75.
            t.Sconto1 = D("10");
            t.NoteDifetto = QStringLiteral("La caldaia si spegne dopo pochi minuti");
            t.Note = QStringLiteral("Sostituita la valvola, impianto collaudato");
        });
        riga(k, "120", [](InterventiR& r) {
            r.Descrizione = QStringLiteral("Manodopera tecnico");
            r.Quantita = D("2");
            r.Prezzo = D("60");
            r.IdUm = QStringLiteral("H");
        });
        riga(k, "45.5", [](InterventiR& r) {
            r.Descrizione = QStringLiteral("Valvola gas");
            r.MatricolaProduttore = QStringLiteral("VG-778");
        });
        riga(k, "12", [](InterventiR& r) {
            // Row type 12 is printed under the "Spese" heading.
            r.TipoRigo = 12;
            r.Descrizione = QStringLiteral("Diritto di chiamata");
        });
        // The taxable, VAT and document totals are printed as stored here, not recomputed from the
        // rows.
        totale(k, "TII", "160.95", "35.41");
        totale(k, "TDC", "196.36");
        return k;
    }

    // Temporary directory of the fixture, holding the PDF.
    QTemporaryDir m_dir;
};

TEST_P(StampaInterventiVeskTest, ShortWorkReportOnOnePageWithTotalsAndHistory) {
    completo(101);
    // Same installation as 101 but with an earlier date, so it shows in 101's history as
    // "20/01/2026 102".
    const int k2 = intervento(102, [](InterventiT& t) {
        t.KImpiantiT = 1;
        t.DataInter = QDate(2026, 1, 20);
    });
    riga(k2, "10", [](InterventiR& r) { r.Descrizione = QStringLiteral("Pulizia bruciatore"); });

    // A single-number range selects only 101; variant 0 is the full report with the totals band.
    Esito e = stampa({QStringLiteral("DaIntervento=101"), QStringLiteral("AIntervento=101"),
                      QStringLiteral("FlTipoStampaInt=0")});
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    QString t = testo();
    // The short report must fit on one page.
    EXPECT_EQ(pagine(), 1) << t.toStdString();
    for (const char* atteso : {"RAPPORTO DI INTERVENTO",
                               "Rossi Srl",
                               "Magazzino Nord",
                               "20100 Milano (MI)",
                               "Chiamata n. 31 del 01/03/2026 ore 09:15 - Caldaia in blocco",
                               "Mario Verdi, Anna Blu",
                               "8:30 - 10:15",
                               "Impianto: IMP-B/0 DEL: 10/01/2025 - Caldaia",
                               "Contratto: FUL-7/0 DEL: 01/01/2026 - Assistenza",
                               "Difetto segnalato: La caldaia si spegne",
                               "Manodopera tecnico",
                               "60,000",
                               "120,00",
                               "Matricola VG-778",
                               "Spese",
                               "Diritto di chiamata",
                               "Totale intervento 177,50",
                               "Sconto 10,00% su 177,50 -17,75",
                               "Totale imponibile 160,95",
                               "Totale IVA 35,41",
                               "Totale documento 196,36",
                               "Note: Sostituita la valvola",
                               "Firma del cliente",
                               "Storico interventi sull'impianto",
                               "20/01/2026 102",
                               "Pulizia bruciatore"})
        EXPECT_TRUE(t.contains(S(atteso))) << atteso << "\n" << t.toStdString();

    // The configuration's variant 1: the same report without the totals band.
    e = stampa({QStringLiteral("DaIntervento=101"), QStringLiteral("AIntervento=101"),
                QStringLiteral("FlTipoStampaInt=1")});
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    t = testo();
    EXPECT_TRUE(t.contains(S("Manodopera tecnico")));
    EXPECT_FALSE(t.contains(S("Totale imponibile")));

    // Without an installation the history is empty.
    e = stampa({QStringLiteral("DaIntervento=102"), QStringLiteral("AIntervento=102")});
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    EXPECT_TRUE(testo().contains(S("Storico interventi")));
    // 103 has no installation, so its report leaves out the history heading entirely.
    const int k3 = intervento(103);
    riga(k3, "10");
    e = stampa({QStringLiteral("DaIntervento=103"), QStringLiteral("AIntervento=103")});
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    EXPECT_FALSE(testo().contains(S("Storico interventi")));
}

// Each case prints 101 with a kind and variant and checks one text that must appear and one that
// must not: kind 0 is the summary, and variants 2 and 3 of kind 1 leave out the priced rows.
TEST_P(StampaInterventiVeskTest, LayoutsByKindAndVariant) {
    completo(101);
    const struct {
        QStringList set;
        const char* presente;
        const char* assente;
    } casi[] = {
        {{QStringLiteral("FlTipoStampa=0")}, "Stampa Interventi - riepilogo", "Firma del tecnico"},
        {{QStringLiteral("FlTipoStampa=1"), QStringLiteral("FlTipoStampaInt=2")},
         "Firma del tecnico",
         "120,00"},
        {{QStringLiteral("FlTipoStampa=1"), QStringLiteral("FlTipoStampaInt=3")},
         "RAPPORTO DI INTERVENTO - TEMPI",
         "120,00"},
        {{QStringLiteral("FlTipoStampa=1"), QStringLiteral("FlTipoStampaInt=1")},
         "120,00",
         "riepilogo"},
    };
    for (const auto& c : casi) {
        const Esito e = stampa(c.set);
        ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
        const QString t = testo();
        EXPECT_TRUE(t.contains(S(c.presente))) << c.presente << "\n" << t.toStdString();
        EXPECT_FALSE(t.contains(S(c.assente))) << c.assente << "\n" << t.toStdString();
    }
}

TEST_P(StampaInterventiVeskTest, SelectionThroughTheWindow) {
    // 101 has T01 only as second technician, is done, and is the only head with an intervention
    // date, so it alone matches the technician range, FlFatto 1 and the intervention-date case.
    intervento(101, [](InterventiT& t) {
        t.IdTecnico2 = QStringLiteral("T01");
        t.FlFatto = 1;
        t.DataInter = QDate(2026, 5, 2);
    });
    // 102 has T010 as first technician and is not to be invoiced; its serial and internal code sit
    // on different rows, yet the case with both still selects it.
    const int k2 = intervento(102, [](InterventiT& t) {
        t.IdTecnico = QStringLiteral("T010");
        t.FlDaFatturare = 0;
    });
    riga(k2, "1", [](InterventiR& r) { r.MatricolaProduttore = QStringLiteral("SN1"); });
    riga(k2, "1", [](InterventiR& r) { r.CodInterno = QStringLiteral("CI1"); });
    // 103 is registered in 2025 with a serial SN1 row, so the 2025 year and the serial filter find
    // it.
    const int k3 = intervento(103, [](InterventiT& t) { t.Data = QDate(2025, 6, 1); });
    riga(k3, "1", [](InterventiR& r) { r.MatricolaProduttore = QStringLiteral("SN1"); });

    const struct {
        QStringList set;
        QList<int> attesi;
    } casi[] = {
        {{QStringLiteral("IdTecnico=T01"), QStringLiteral("IdTecnicoA=T01")}, {101}},
        {{QStringLiteral("FlFatturati=-1"), QStringLiteral("FlFatto=-1")}, {101, 102, 103}},
        {{QStringLiteral("FlFatturati=3")}, {102}},
        {{QStringLiteral("FlFatto=1")}, {101}},
        {{QStringLiteral("AnnoDa=2025")}, {103}},
        {{QStringLiteral("AnnoDa=2026"), QStringLiteral("FlTipoData=2")}, {101}},
        {{QStringLiteral("MatricolaProduttore=SN1"), QStringLiteral("CodInterno=CI1")}, {102}},
        {{QStringLiteral("MatricolaProduttore=SN1")}, {102, 103}},
    };
    for (const auto& c : casi) {
        const Esito e = stampa(c.set);
        ASSERT_EQ(e.exitCode, 0) << c.set.join(QLatin1Char(' ')).toStdString() << "\n"
                                 << e.err.toStdString();
        // Comparing printed numbers as a list checks the order as well as the selection.
        EXPECT_EQ(stampati(), c.attesi) << c.set.join(QLatin1Char(' ')).toStdString();
    }

    // This combination selects nothing: vesk exits with an error, reports the no-document message
    // and writes no PDF.
    const Esito e = stampa({QStringLiteral("AnnoDa=2026"), QStringLiteral("FlTipoData=1")});
    EXPECT_NE(e.exitCode, 0);
    EXPECT_TRUE(e.messaggi.contains(StampaInterventi::nessunDocumentoText()));
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_P(StampaInterventiVeskTest, OrderThreeGroupedByInstallation) {
    intervento(101, [](InterventiT& t) { t.KImpiantiT = 1; });
    intervento(102, [](InterventiT& t) { t.KImpiantiT = 2; });
    intervento(103, [](InterventiT& t) { t.KImpiantiT = 1; });
    // Summary kind with order 3: IMP-A (key 2) must come before IMP-B (key 1), and within IMP-B,
    // 101 before 103.
    const Esito e = stampa({QStringLiteral("FlOrdinamento=3"), QStringLiteral("FlTipoStampa=0")});
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    const QString t = testo();
    const qsizetype a = t.indexOf(S("Impianto: IMP-A"));
    const qsizetype b = t.indexOf(S("Impianto: IMP-B"));
    ASSERT_GE(a, 0) << t.toStdString();
    ASSERT_GT(b, a) << t.toStdString();
    EXPECT_GT(t.indexOf(S("102/2026")), a);
    EXPECT_LT(t.indexOf(S("102/2026")), b);
    EXPECT_GT(t.indexOf(S("101/2026")), b);
    EXPECT_GT(t.indexOf(S("103/2026")), t.indexOf(S("101/2026")));
}

TEST_P(StampaInterventiVeskTest, OneInterventionByItsKeyWithoutDialogs) {
    completo(101);
    const int k = intervento(102, [](InterventiT& t) {
        t.FlFatto = 0;
        t.FlDaFatturare = 0;
    });
    riga(k, "10", [](InterventiR& r) { r.Descrizione = QStringLiteral("Sopralluogo"); });
    // VESK0016F prints the head of key k directly; 102 is neither done nor to be invoiced, yet it
    // prints with no message on standard output.
    Esito e = vesk(QStringLiteral("VESK0016F"), {QStringLiteral("--key"), QString::number(k)});
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    EXPECT_EQ(stampati(), (QList<int>{102}));
    EXPECT_TRUE(testo().contains(S("Sopralluogo")));
    EXPECT_TRUE(e.messaggi.isEmpty()) << e.messaggi.join(QLatin1Char('|')).toStdString();

    // A key with no head fails the same way as an empty selection.
    e = vesk(QStringLiteral("VESK0016F"), {QStringLiteral("--key"), QStringLiteral("999999")});
    EXPECT_NE(e.exitCode, 0);
    EXPECT_TRUE(e.messaggi.contains(StampaInterventi::nessunDocumentoText()));
    EXPECT_FALSE(QFile::exists(pdf()));
}

// Before each print the company's Logo setting names a file: a valid PNG adds one image to the
// PDF, while a non-image or a missing file adds none and the report still prints.
TEST_P(StampaInterventiVeskTest, LogoOfTheCompanyOrNoneWhenItDoesNotLoad) {
    completo(101);
    const QDir cartella(m_company->folder());
    QImage logo(60, 24, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    // A small solid-colour PNG saved in the company folder.
    ASSERT_TRUE(logo.save(cartella.filePath(QStringLiteral("logo.png"))));
    QFile rotto(cartella.filePath(QStringLiteral("rotto.png")));
    ASSERT_TRUE(rotto.open(QIODevice::WriteOnly));
    // Bytes that are not an image, so loading the logo fails.
    rotto.write("non un'immagine");
    rotto.close();
    const struct {
        const char* file;
        int immagini;
    } casi[] = {{"logo.png", 1}, {"rotto.png", 0}, {"manca.png", 0}};
    for (const auto& c : casi) {
        m_host->config().write(QStringLiteral("HOST"), QStringLiteral("DITTA"),
                               QStringLiteral("Logo"), S(c.file));
        const Esito e = stampa({});
        ASSERT_EQ(e.exitCode, 0) << c.file << "\n" << e.err.toStdString();
        EXPECT_EQ(immagini(), c.immagini) << c.file;
        EXPECT_TRUE(testo().contains(S("RAPPORTO DI INTERVENTO"))) << c.file;
    }
}

ARV_INSTANTIATE_BACKENDS(StampaInterventiVeskTest);

} // namespace
