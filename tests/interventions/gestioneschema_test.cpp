/*
 * These tests drive the window that keeps a contract row's copies of an intervention template and
 * the dates generated from them. They reach it in three ways: through SMC_GestioneSchema, which
 * loads copies into a SchemiContratto held in memory and hands the open window to a callback;
 * through TFVeskViewGestioneSchema opened by the row's key, which writes to the database; and
 * through two batch generation windows running on the same row. SetUp gives every test the same
 * template 1 and a contract row that uses it. Each test runs once per backend.
 */
#include "contracts/contrattirepository.h"
#include "contracts/recordsql.h"
#include "interventions/schemirepository.h"
#include "interventions/ui/finestreschemi.h"
#include "interventions/ui/gestioneschema.h"
#include "platform/sqlquery.h"
#include "support/modulecompany.h"

#include <gtest/gtest.h>

using namespace arv;

namespace {

// Working date passed to every SchemiContratto. The expected start dates below are worked out from
// it.
const QDate kOggi(2024, 5, 10);

/// A contract row starting 20 March 2024 on template 1: a monthly job of three dates and a
/// monthly job of two.
class GestioneSchemaTest : public arv::test::ModuleCompanyTest {
protected:
    // Builds template 1 with two monthly jobs of order 1024 and 2048, asking for 3 and 2
    // interventions, both for technician T1. It then builds a contract with technician T9 and one
    // row starting 20 March 2024 on that template.
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        if (IsSkipped())
            return;
        // RETURNING hands back the template head's generated key, and the job rows need it as
        // their KSchemaT.
        SqlQuery t(db(), QStringLiteral("INSERT INTO PAST_SchInterventiT (IdSchema, DsSchema, "
                                        "Riferimento) VALUES (1, 'Trimestrale', 'C') "
                                        "RETURNING KSchemaT"));
        t.exec().next();
        const int kT = t.integer(QStringLiteral("KSchemaT"));
        for (const auto& [ordine, numero] : {std::pair{1024, 3}, std::pair{2048, 2}}) {
            SqlQuery(db(), QStringLiteral(
                               "INSERT INTO PAST_SchInterventiR (KSchemaT, NumOrdine, Ritardo, "
                               "FlGi_Me_An, IdTipoIntervento, IdTecnico, NrInterventi, "
                               "Periodicita, FlTipoPeriodicita, GGInizio, MMInizio, GGFine, "
                               "MMFine, FlTipoDataIniziale, FlTipoDataFinale) VALUES (:t, :o, 0, "
                               "'M', '', 'T1', :n, 1, 'M', 0, 0, 0, 0, 0, 0)"))
                .bind(QStringLiteral(":t"), kT)
                .bind(QStringLiteral(":o"), ordine)
                .bind(QStringLiteral(":n"), numero)
                .exec();
        }
        // The contract's technician T9 differs from the template's T1. A later test uses this to
        // show which one the copies take.
        ContrattiT c;
        c.Anno = 2024;
        c.Serie = 1;
        c.IdContratto = QStringLiteral("1");
        c.IdTipoContratto = QStringLiteral("MAN");
        c.IdContoTp = QStringLiteral("CL");
        c.IdConto = QStringLiteral("C00001");
        c.Data = QDate(2024, 3, 1);
        c.IdTecnico = QStringLiteral("T9");
        ContrattiRepository(db()).inserisciTesta(c);
        // inserisciTesta fills c.KContrattiT, so the head must be inserted before the row can
        // point at it.
        m_riga.KContrattiT = c.KContrattiT;
        m_riga.NumOrdine = 1024;
        m_riga.DaData = QDate(2024, 3, 20);
        m_riga.IdSchema = 1;
        ContrattiRepository(db()).inserisciRiga(m_riga);
    }
    // Counts the dates written to the database for the fixture row. It counts database rows, not
    // the copies held in memory.
    int storedDates() {
        SqlQuery q(db(), QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiRSchemaD "
                                        "WHERE KContrattiR = :k"));
        q.bind(QStringLiteral(":k"), m_riga.KContrattiR).exec().next();
        return q.integer(QStringLiteral("n"));
    }
    // Returns true only when the work is refused, which means guarded returns false, and the first
    // prompted text is exactly the given message. The prompter is cleared first so that earlier
    // messages cannot match.
    bool refused(const std::function<void()>& work, const char* text) {
        m_prompter.clear();
        return !WindowController::guarded(work) &&
               m_prompter.texts().value(0) == QString::fromUtf8(text);
    }

    ContrattiR m_riga;
};

// The template has no copies yet. Generating the first job from 20 March 2024 gives 20 March, 20
// April and 20 May. These dates can then be edited or deleted until one is tied to an
// intervention.
TEST_P(GestioneSchemaTest, GeneratesDatesRecomputesAndRefusesWhatIsGenerated) {
    SchemiContratto memoria(kOggi, 1);
    SchemiRepository repo(db());
    const bool confermato = SMC_GestioneSchema(
        false, m_riga, QString(), memoria, repo, [&](TFVeskViewGestioneSchema& d) {
            // The row had no copies: the template's jobs are copied on opening.
            ASSERT_EQ(d.rowCount(), 2);
            EXPECT_TRUE(d.isModified());
            // The jobs come only from the template, so appending a row by hand is refused.
            EXPECT_FALSE(WindowController::guarded([&] { d.appendRow(); }));

            // Generates the dates of the selected first job. Three monthly dates from 20 March
            // 2024 put the third one on 20 May 2024.
            EXPECT_TRUE(d.trigger(QStringLiteral("GeneraSchema")));
            DateSchemaController& date = d.dateController();
            ASSERT_EQ(date.rowCount(), 3);
            EXPECT_EQ(date.rowValue(2, QStringLiteral("DataIntervento")).toDate(), QDate(2024, 5, 20));
            EXPECT_EQ(d.rowValue(0, QStringLiteral("_NrDate")).toInt(), 3);
            m_prompter.clear();
            // A second generation of the same job only prompts and leaves the three dates as they
            // are.
            d.trigger(QStringLiteral("GeneraSchema"));
            EXPECT_EQ(m_prompter.texts().value(0), QString::fromUtf8("Schema Interventi già presente"));
            EXPECT_EQ(date.rowCount(), 3);
            EXPECT_TRUE(refused([&] { d.deleteRow(); }, "Schema Interventi già generati"));

            // The first date has its intervention: no change, no deletion, painted apart.
            for (ContrattiRSchemaD& x : d.lavoro().date())
                if (x.DataIntervento == QDate(2024, 3, 20))
                    x.KInterventiT = 7;
            // Refreshes the date grid so that the KInterventiT set directly on the working data is
            // seen when highlighting and refusing.
            date.aggiorna();
            ASSERT_TRUE(date.selectRow(0));
            EXPECT_TRUE(date.isRowHighlighted(0));
            EXPECT_FALSE(date.isRowHighlighted(1));
            EXPECT_TRUE(refused([&] { date.setRowValue(QStringLiteral("DataIntervento"), QDate(2024, 3, 21)); },
                                "Intervento già generato"));
            EXPECT_TRUE(refused([&] { date.deleteRow(); }, "Intervento già generato"));
            ASSERT_TRUE(date.selectRow(1));
            // The second date moves to 22 April and the third is deleted. The checks after
            // Conferma expect exactly these two dates.
            date.setRowValue(QStringLiteral("DataIntervento"), QDate(2024, 4, 22));
            ASSERT_TRUE(date.selectRow(2));
            date.deleteRow();
            EXPECT_EQ(date.rowCount(), 2);

            // How the second job starts moves its first dates; nothing else.
            ASSERT_TRUE(d.selectRow(1));
            // The second job has not been generated yet, so selecting it shows no dates.
            EXPECT_EQ(d.dateController().rowCount(), 0);
            d.setRowValue(QStringLiteral("FlTipoDataIniziale"), 1);
            d.setRowValue(QStringLiteral("GGInizio"), 15);
            // Only the day is set so far. The start stays at kOggi until a month is also given.
            EXPECT_EQ(d.rowValue(1, QStringLiteral("DataInizio")).toDate(), kOggi); // no month yet
            d.setRowValue(QStringLiteral("MMInizio"), 3);
            // With day 15 and month 3 the expected start is 15 March 2025. The 15 March of 2024
            // falls before kOggi, 10 May 2024.
            EXPECT_EQ(d.rowValue(1, QStringLiteral("DataInizio")).toDate(), QDate(2025, 3, 15));
            d.setRowText(QStringLiteral("Ritardo"), QStringLiteral("2"));
            // A delay of 2 on a monthly job puts the first date two months after the start: 15
            // March 2025 becomes 15 May 2025.
            EXPECT_EQ(d.rowValue(1, QStringLiteral("DataPrimo")).toDate(), QDate(2025, 5, 15));
            d.setRowValue(QStringLiteral("NrInterventi"), 4);
            // Changing the number of interventions leaves the first date where it was.
            EXPECT_EQ(d.rowValue(1, QStringLiteral("DataPrimo")).toDate(), QDate(2025, 5, 15));
            // "X" is not an accepted unit for the period, so setting it is refused.
            EXPECT_FALSE(WindowController::guarded(
                [&] { d.setRowValue(QStringLiteral("FlGi_Me_An"), QStringLiteral("X")); }));

            // Every job at once, silently: the first one keeps its dates.
            m_prompter.clear();
            // Generating every job prompts nothing. The first job keeps its edited dates, and the
            // second gets four dates starting 15 May 2025.
            EXPECT_TRUE(d.trigger(QStringLiteral("GeneraTutti")));
            EXPECT_TRUE(m_prompter.texts().isEmpty());
            ASSERT_EQ(d.dateController().rowCount(), 4);
            EXPECT_EQ(d.dateController().rowValue(0, QStringLiteral("DataIntervento")).toDate(),
                      QDate(2025, 5, 15));
            EXPECT_TRUE(d.trigger(QStringLiteral("Conferma")));
        });
    ASSERT_TRUE(confermato);
    // After Conferma the memory holds the two copies in job order, each with its own dates found
    // by GUID.
    const QList<ContrattiRSchema> copie = memoria.schemiRiga(m_riga.KContrattiR);
    ASSERT_EQ(copie.size(), 2);
    EXPECT_EQ(copie.at(1).DataPrimo, QDate(2025, 5, 15));
    EXPECT_EQ(copie.at(1).NrInterventi, 4);
    EXPECT_EQ(memoria.dateSchema(copie.at(0).GUID).size(), 2);
    EXPECT_EQ(memoria.dateSchema(copie.at(0).GUID).at(1).DataIntervento, QDate(2024, 4, 22));
    EXPECT_EQ(memoria.dateSchema(copie.at(1).GUID).size(), 4);

    // Cancelled, the contract's schedules stay as they were.
    EXPECT_FALSE(SMC_GestioneSchema(false, m_riga, QString(), memoria, repo,
                                    [](TFVeskViewGestioneSchema& d) {
                                        d.selectRow(1);
                                        d.dateController().selectRow(0);
                                        d.dateController().deleteRow();
                                        d.trigger(QStringLiteral("Annulla"));
                                    }));
    EXPECT_EQ(memoria.dateSchema(copie.at(1).GUID).size(), 4);
}

// Read-only opening shows copies and dates but creates and changes nothing.
TEST_P(GestioneSchemaTest, ReadOnlyOnlyShows) {
    SchemiContratto memoria(kOggi, 1);
    SchemiRepository repo(db());
    // Read-only, a row without copies gets none.
    EXPECT_TRUE(SMC_GestioneSchema(true, m_riga, QString(), memoria, repo,
                                   [](TFVeskViewGestioneSchema& d) {
                                       EXPECT_EQ(d.rowCount(), 0);
                                       d.trigger(QStringLiteral("Conferma"));
                                   }));
    // A read-only opening of a row without copies adds nothing to the memory.
    EXPECT_TRUE(memoria.schemi().isEmpty());

    // Copies the template's jobs into memory and generates the first job's three dates outside the
    // window. This gives the read-only window something to show.
    ASSERT_TRUE(memoria.SMC_GeneroSchema(m_riga, repo.lavoriSchema(1), QString()));
    ASSERT_TRUE(memoria.SMC_GeneraSchemaD(m_riga, memoria.schemi().first(), true, true));
    // A copy kept so the job count can be compared after the window closes.
    const SchemiContratto prima = memoria;
    SMC_GestioneSchema(true, m_riga, QString(), memoria, repo, [&](TFVeskViewGestioneSchema& d) {
        ASSERT_EQ(d.rowCount(), 2);
        EXPECT_EQ(d.dateController().rowCount(), 3);
        EXPECT_FALSE(d.isActionEnabled(QStringLiteral("GeneraSchema")));
        EXPECT_FALSE(d.isActionEnabled(QStringLiteral("GeneraTutti")));
        EXPECT_FALSE(d.rowsEditable());
        EXPECT_FALSE(d.dateController().rowsEditable());
        EXPECT_TRUE(d.isRowReadOnly(QStringLiteral("Ritardo")));
        EXPECT_TRUE(d.dateController().isRowReadOnly(QStringLiteral("DataIntervento")));
        d.selectRow(1);
        // Every edit is refused while read-only, so Ritardo still reads 0 after the window closes.
        EXPECT_FALSE(WindowController::guarded([&] { d.setRowValue(QStringLiteral("Ritardo"), 3); }));
        EXPECT_FALSE(WindowController::guarded([&] { d.deleteRow(); }));
        d.selectRow(0);
        d.dateController().selectRow(0);
        EXPECT_FALSE(WindowController::guarded([&] { d.dateController().deleteRow(); }));
        d.trigger(QStringLiteral("Conferma"));
    });
    EXPECT_EQ(memoria.schemi().size(), prima.schemi().size());
    EXPECT_EQ(memoria.date().size(), 3);
    EXPECT_EQ(memoria.schemi().at(1).Ritardo, 0);
}

// Dropping the template's job table makes the copy on opening fail. The window is then never
// shown, the call returns false and an error message is prompted.
TEST_P(GestioneSchemaTest, AFailedCopyIsTold) {
    SchemiContratto memoria(kOggi, 1);
    SchemiRepository repo(db());
    db().exec(QStringLiteral("DROP TABLE PAST_SchInterventiR"));
    bool mostrato = false;
    EXPECT_FALSE(SMC_GestioneSchema(false, m_riga, QString(), memoria, repo,
                                    [&](TFVeskViewGestioneSchema&) { mostrato = true; }));
    EXPECT_FALSE(mostrato);
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Errore in generazione schema contratti"));
}

// Opening with only the row key reads and writes the database directly. Conferma stores the dates
// of both jobs: 3 + 2 = 5.
TEST_P(GestioneSchemaTest, OpenedByTheRowKeyItWritesTheRowsSchedule) {
    {
        TFVeskViewGestioneSchema d;
        ASSERT_TRUE(d.initForm(QString::number(m_riga.KContrattiR)));
        ASSERT_EQ(d.rowCount(), 2);
        // The contract's technician replaces the template's.
        EXPECT_EQ(d.rowValue(0, QStringLiteral("IdTecnico")).toString(), QStringLiteral("T9"));
        EXPECT_TRUE(d.trigger(QStringLiteral("GeneraTutti")));
        EXPECT_TRUE(d.trigger(QStringLiteral("Conferma")));
    }
    EXPECT_EQ(storedDates(), 5);
    // The ";L" suffix on the key opens the row read-only. The date grid then shows the 3 dates of
    // the first, selected job.
    TFVeskViewGestioneSchema letto;
    ASSERT_TRUE(letto.initForm(QString::number(m_riga.KContrattiR) + QStringLiteral(";L")));
    EXPECT_TRUE(letto.readOnly());
    EXPECT_EQ(letto.dateController().rowCount(), 3);
    // A key with no contract row makes initForm fail.
    EXPECT_FALSE(letto.initForm(QStringLiteral("999999")));
}

// Two batch windows load the same ungenerated row before either one runs. The second run must
// leave the first run's copies untouched and report the row in its log.
TEST_P(GestioneSchemaTest, ARowAnotherRunGeneratedMeanwhileIsLeftAsItIs) {
    // Reads the GUIDs of the row's stored copies in a fixed order, so two reads can be compared as
    // lists.
    const auto copie = [&] {
        SqlQuery q(db(), QStringLiteral("SELECT GUID FROM PAST_ContrattiRSchema WHERE KContrattiR = :k "
                                        "ORDER BY GUID"));
        q.bind(QStringLiteral(":k"), m_riga.KContrattiR).exec();
        QStringList guid;
        while (q.next())
            guid << q.text(QStringLiteral("GUID"));
        return guid;
    };
    // Two users choose the same row; the first generates its schedule.
    TFVeskViewContrattiGeneraSchemi primo;
    TFVeskViewContrattiGeneraSchemi secondo;
    for (TFVeskViewContrattiGeneraSchemi* w : {&primo, &secondo}) {
        w->setCode(QStringLiteral("VESKVIEWCONTRATTIGENERASCHEMI"));
        w->load();
        // Each window is loaded and moved on before either one runs, so both hold the row as still
        // to generate.
        ASSERT_TRUE(w->trigger(QStringLiteral("Avanti"))) << m_prompter.texts().join(QLatin1Char('|')).toStdString();
    }
    ASSERT_EQ(secondo.rowCount(), 1);
    // Answers the confirmation that Esegui asks for before it generates.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(primo.trigger(QStringLiteral("Esegui"))) << m_prompter.texts().join(QLatin1Char('|')).toStdString();
    const QStringList generate = copie();
    ASSERT_EQ(generate.size(), 2);
    // The second finds it generated: told, and the first's copies stay.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(secondo.trigger(QStringLiteral("Esegui")));
    EXPECT_EQ(copie(), generate);
    EXPECT_TRUE(secondo.runLog().results().join(QLatin1Char('\n')).contains(
        QStringLiteral("già generato da un'altra elaborazione")))
        << secondo.runLog().results().join(QLatin1Char('\n')).toStdString();
}

// Instantiates every test of the fixture once for each database backend.
ARV_INSTANTIATE_BACKENDS(GestioneSchemaTest);

} // namespace
