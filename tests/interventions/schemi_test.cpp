/*
 * Tests for the maintenance-scheme rules and their storage: how a first-intervention start date
 * and first date are worked out, how a job's planned dates are chained and bounded, how template
 * jobs are copied onto a contract row, and how the repository saves, reads, frees and selects
 * schemes. Date rules report only through the current prompter, so each case installs a scripted
 * one and checks the texts it recorded. Planning runs in a fixed order: SMC_GeneroSchema copies
 * jobs into scheme headers, SMC_GeneraSchemaD adds dates, and SMC_PostDati stores them. Repository
 * tests use the fixture's database and its own m_prompter.
 */
#include "contracts/contrattirepository.h"
#include "contracts/recordsql.h"
#include "host/kmessage.h"
#include "interventions/schemimanutenzione.h"
#include "interventions/schemirepository.h"
#include "platform/sqlquery.h"
#include "support/modulecompany.h"

#include <gtest/gtest.h>

using namespace arv;

namespace {

// Fixed working date passed everywhere. Generated keys start with it, dates record it as their
// generation day, and start-date rules fall back to it when they cannot build a date.
const QDate kOggi(2024, 5, 10);

/// Every date rule only talks through the prompter: a scripted one records what was shown.
class PrompterScope {
public:
    // Installs the scripted prompter for the object's lifetime. The destructor clears it, so a
    // fresh scope in each loop pass starts with no recorded texts.
    PrompterScope() { setCurrentPrompter(&m_p); }
    ~PrompterScope() { setCurrentPrompter(nullptr); }
    ScriptedPrompter& operator*() { return m_p; }

private:
    ScriptedPrompter m_p;
};

// One start-date case. tipo goes to FlTipoDataIniziale, gg and mm are the fixed day and month,
// inizioRiga is the row start (invalid means missing), atteso is the expected date, and errore
// says whether one message is expected.
struct CasoInizio {
    int tipo, gg, mm;
    QDate inizioRiga, atteso;
    bool errore;
};

TEST(SchemiDate, StartDateForEachKind) {
    // Kind 0 keeps the row start. Kind 1 puts day/month in the row's year and moves a year on when
    // that falls before the start: 15/3 against 20/3/2024 gives 15/3/2025. An impossible day
    // (29/2/2023, 31/4) gives kOggi plus one message. A missing day, a missing start or kind 2
    // give kOggi silently.
    const CasoInizio casi[] = {
        {0, 0, 0, {2024, 3, 20}, {2024, 3, 20}, false},
        {1, 15, 3, {2024, 3, 20}, {2025, 3, 15}, false}, // before the start: a year on
        {1, 15, 3, {2024, 3, 10}, {2024, 3, 15}, false},
        {1, 29, 2, {2024, 1, 10}, {2024, 2, 29}, false}, // leap year
        {1, 29, 2, {2023, 1, 10}, kOggi, true},          // no such day
        {1, 31, 4, {2024, 1, 10}, kOggi, true},
        {1, 0, 3, {2024, 3, 10}, kOggi, false}, // day missing
        {1, 15, 3, {}, kOggi, false},           // start missing
        {2, 15, 3, {2024, 3, 10}, kOggi, false},
    };
    for (const CasoInizio& c : casi) {
        PrompterScope p;
        TRVESK_ManProContrattiDataInizio par;
        par.FlTipoDataIniziale = c.tipo;
        par.GGInizio = c.gg;
        par.MMInizio = c.mm;
        // An invalid test date becomes a null QDateTime; that is how the missing-start case
        // reaches the rule.
        par.DataInizioContratto = c.inizioRiga.isValid() ? QDateTime(c.inizioRiga, QTime(0, 0)) : QDateTime();
        const QDateTime r = SMC_DataInizioIntervento(par, kOggi);
        const QString caso = QStringLiteral("tipo %1 %2/%3 da %4").arg(c.tipo).arg(c.gg).arg(c.mm).arg(c.inizioRiga.toString(Qt::ISODate));
        EXPECT_EQ(r.date(), c.atteso) << caso.toStdString();
        // The working date never brings a time of day into planned dates.
        EXPECT_EQ(r.time(), QTime(0, 0)) << caso.toStdString();
        // The rule also writes its result into par.DataInizio, the field SMC_DataPrimoIntervento
        // starts from.
        EXPECT_EQ(par.DataInizio, r);
        EXPECT_EQ((*p).texts().size(), c.errore ? 1 : 0) << caso.toStdString();
        if (c.errore) {
            // The message quotes the row start as dd/MM/yyyy in angle brackets. Only that prefix
            // is checked, not the rest of the text.
            EXPECT_TRUE((*p).texts().value(0).startsWith(
                QStringLiteral("Errore in assegnazione data inizio primo intervento <") +
                c.inizioRiga.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("> ")));
        }
    }
}

TEST(SchemiDate, FirstDateByUnit) {
    // Unit, delay, start, expected first date. M adds months clamped to month end (31/12/2024 + 2
    // = 28/2/2025). A adds years (29/2/2024 + 1 = 28/2/2025). G adds days (25/12 + 10 = 4/1). An
    // unknown or empty unit leaves the start unchanged.
    const struct {
        const char* unita;
        int ritardo;
        QDate inizio, atteso;
    } casi[] = {{"M", 2, {2024, 12, 31}, {2025, 2, 28}},
                {"A", 1, {2024, 2, 29}, {2025, 2, 28}},
                {"G", 10, {2024, 12, 25}, {2025, 1, 4}},
                {"X", 5, {2024, 12, 25}, {2024, 12, 25}},
                {"", 5, {2024, 12, 25}, {2024, 12, 25}}};
    for (const auto& c : casi) {
        TRVESK_ManProContrattiDataInizio par;
        par.FlGi_me_an = QString::fromLatin1(c.unita);
        par.Ritardo = c.ritardo;
        par.DataInizio = QDateTime(c.inizio, QTime(0, 0));
        EXPECT_EQ(SMC_DataPrimoIntervento(par).date(), c.atteso) << c.unita;
    }
}

// Scheme header for contract row 7 and technician T1, keyed under kOggi. End-date fields stay at
// their defaults, so it has no end unless a caller sets one.
ContrattiRSchema schema(const QDate& primo, int numero, int periodo, const char* unita) {
    ContrattiRSchema s;
    s.GUID = nuovaChiaveSchema(kOggi);
    s.KContrattiR = 7;
    s.IdTecnico = QStringLiteral("T1");
    s.DataPrimo = primo;
    s.NrInterventi = numero;
    s.Periodicita = periodo;
    s.FlTipoPeriodicita = QString::fromLatin1(unita);
    return s;
}

// Generates dates with both flags false and returns the new ones in generation order. Generation
// must report success even when it produces nothing, as the repeat and zero-count cases rely on.
QList<QDate> pianifica(SchemiContratto& m, const ContrattiRSchema& s) {
    ContrattiR riga;
    riga.KContrattiR = s.KContrattiR;
    QList<ContrattiRSchemaD> nuove;
    EXPECT_TRUE(m.SMC_GeneraSchemaD(riga, s, false, false, &nuove));
    QList<QDate> out;
    for (const ContrattiRSchemaD& d : nuove)
        out << d.DataIntervento;
    return out;
}

TEST(SchemiDate, PlannedDatesChainEndAndRepeat) {
    PrompterScope p;
    SchemiContratto m(kOggi, 3);
    // Each date steps from the one before: the day lost in February stays lost.
    const ContrattiRSchema mensile = schema({2025, 1, 31}, 4, 1, "M");
    // Each date steps from the previous one: 31/1 + 1 month = 28/2, then 28/2 + 1 = 28/3, not
    // 31/3.
    EXPECT_EQ(pianifica(m, mensile),
              (QList<QDate>{{2025, 1, 31}, {2025, 2, 28}, {2025, 3, 28}, {2025, 4, 28}}));
    const ContrattiRSchemaD prima = m.dateSchema(mensile.GUID).value(0);
    // Date keys are the working date as yyyyMMdd, a dash and a braced value, 47 characters in
    // total.
    EXPECT_TRUE(prima.GUIDD.startsWith(QStringLiteral("20240510-{")));
    EXPECT_EQ(prima.GUIDD.size(), 47);
    EXPECT_EQ(prima.DataGenerazione, kOggi);
    EXPECT_EQ(prima.IdOperatore, 3);
    EXPECT_EQ(prima.IdTecnico, QStringLiteral("T1"));
    EXPECT_EQ(prima.KContrattiR, 7);

    // A second generation changes nothing.
    EXPECT_TRUE(pianifica(m, mensile).isEmpty());
    EXPECT_EQ((*p).texts(), QStringList{QStringLiteral("Schema Interventi già presente")});
    EXPECT_EQ(m.date().size(), 4);

    // The end on 30 June stops a monthly schedule from 1 February at 1 June.
    ContrattiRSchema fine = schema({2024, 2, 1}, 12, 1, "M");
    fine.FlTipoDataFinale = 1;
    fine.GGFine = 30;
    fine.MMFine = 6;
    EXPECT_EQ(pianifica(m, fine).size(), 5);
    // Starting in July, the June end is the next year's.
    ContrattiRSchema luglio = fine;
    luglio.GUID = nuovaChiaveSchema(kOggi);
    luglio.DataPrimo = QDate(2024, 7, 1);
    // The end day/month goes in the first date's year, a year later when it would fall before it:
    // 30/6/2024 is before 1/7/2024, so the end is 30/6/2025. Twelve monthly dates from 1/7/2024
    // end exactly on 1/6/2025.
    EXPECT_EQ(limiteFineSchema(luglio), QDate(2025, 6, 30));
    const QList<QDate> daLuglio = pianifica(m, luglio);
    ASSERT_EQ(daLuglio.size(), 12);
    EXPECT_EQ(daLuglio.last(), QDate(2025, 6, 1));
    // An end day or month 0 is no end.
    luglio.MMFine = 0;
    EXPECT_FALSE(limiteFineSchema(luglio).has_value());

    // An interval that does not move plans one date, never the same day twice.
    EXPECT_EQ(pianifica(m, schema({2024, 9, 1}, 3, 2, "X")), QList<QDate>{QDate(2024, 9, 1)});
    EXPECT_EQ(pianifica(m, schema({2024, 9, 1}, 3, 0, "G")), QList<QDate>{QDate(2024, 9, 1)});
    (*p).clear();
    // A count of zero generates nothing and shows its own message.
    EXPECT_TRUE(pianifica(m, schema({2024, 9, 1}, 0, 1, "M")).isEmpty());
    EXPECT_EQ((*p).texts(), QStringList{QStringLiteral("Nessun intervento da generare")});
}

TEST(SchemiDate, CopyOfATemplateWithAndWithoutATechnician) {
    PrompterScope p;
    ContrattiR riga;
    riga.KContrattiR = 11;
    riga.KContrattiT = 5;
    riga.DaData = QDate(2024, 3, 20);
    // Three template jobs; the middle one has zero interventions. Start kind 1 on 15/3 against row
    // start 20/3/2024 gives 15/3/2025, and the two-month delay gives a first date of 15/5/2025.
    QList<SchInterventiR> lavori(3);
    for (int i = 0; i < 3; ++i) {
        lavori[i].KSchemaR = 100 + i;
        lavori[i].NumOrdine = 1024 * (i + 1);
        lavori[i].IdTecnico = QStringLiteral("T%1").arg(i);
        lavori[i].NrInterventi = i == 1 ? 0 : 4;
        lavori[i].FlTipoDataIniziale = 1;
        lavori[i].GGInizio = 15;
        lavori[i].MMInizio = 3;
        lavori[i].FlGi_Me_An = QStringLiteral("M");
        lavori[i].Ritardo = 2;
    }
    // An empty technician keeps each job's own; a non-empty one replaces it on every copy.
    for (const QString& tecnico : {QString(), QStringLiteral("TX")}) {
        SchemiContratto m(kOggi, 1);
        ASSERT_TRUE(m.SMC_GeneroSchema(riga, lavori, tecnico));
        const QList<ContrattiRSchema> copie = m.schemiRiga(11);
        ASSERT_EQ(copie.size(), 2); // the job without interventions is not copied
        EXPECT_EQ(copie.at(0).KSchemaR, 100);
        EXPECT_EQ(copie.at(1).KSchemaR, 102);
        EXPECT_EQ(copie.at(0).IdTecnico, tecnico.isEmpty() ? QStringLiteral("T0") : tecnico);
        EXPECT_EQ(copie.at(1).IdTecnico, tecnico.isEmpty() ? QStringLiteral("T2") : tecnico);
        EXPECT_EQ(copie.at(0).KContrattiT, 5);
        EXPECT_EQ(copie.at(0).DataInizio, QDate(2025, 3, 15));
        EXPECT_EQ(copie.at(0).DataPrimo, QDate(2025, 5, 15));
        EXPECT_NE(copie.at(0).GUID, copie.at(1).GUID);

        // A renewed row gets the same jobs under new keys, dated from its own start.
        ContrattiR nuova = riga;
        nuova.KContrattiR = 12;
        nuova.DaData = QDate(2025, 3, 20);
        // Copies row 11's schemes to row 12 under new GUIDs. Dates are recomputed from 20/3/2025,
        // giving a start of 15/3/2026.
        m.SMC_SchemaNewRecord(11, nuova);
        const QList<ContrattiRSchema> rinnovate = m.schemiRiga(12);
        ASSERT_EQ(rinnovate.size(), 2);
        EXPECT_NE(rinnovate.at(0).GUID, copie.at(0).GUID);
        EXPECT_EQ(rinnovate.at(0).DataInizio, QDate(2026, 3, 15));
        // A new row's provisional key becomes its stored key.
        m.SMC_GeneraSchemaD(nuova, rinnovate.at(0), true, true);
        m.SMC_AggiornaContatoreSchema(12, 900);
        EXPECT_EQ(m.schemiRiga(900).size(), 2);
        EXPECT_EQ(m.dateSchema(rinnovate.at(0).GUID).value(0).KContrattiR, 900);
    }
}

/// Contracts with rows on a company with the module.
class SchemiRepositoryTest : public arv::test::ModuleCompanyTest {
protected:
    // Inserts a contract header; inserisciTesta fills KContrattiT, which is returned. The
    // suspended, cancelled and cancellation-date arguments feed the batch-selection cases.
    int contratto(const char* numero, int sospeso = 0, int annullato = 0, QDate annullamento = {}) {
        ContrattiT t;
        t.Anno = 2024;
        t.Serie = 1;
        t.IdContratto = QString::fromLatin1(numero);
        t.IdTipoContratto = QStringLiteral("MAN");
        t.IdContoTp = QStringLiteral("CL");
        t.IdConto = QStringLiteral("C00001");
        t.Data = QDate(2024, 3, 1);
        t.FlSospeso = sospeso;
        t.FlAnnullato = annullato;
        t.DataAnnullamento = annullamento;
        t.IdTecnico = QStringLiteral("T9");
        ContrattiRepository(db()).inserisciTesta(t);
        return t.KContrattiT;
    }
    // Inserts one row; idSchema 0 is the no-scheme case and ricalcolata 1 marks a recomputed row.
    ContrattiR riga(int kContrattiT, int idSchema, int ricalcolata = 0) {
        ContrattiR r;
        r.KContrattiT = kContrattiT;
        r.NumOrdine = 1024;
        r.DaData = QDate(2024, 3, 20);
        r.IdSchema = idSchema;
        r.FlRigaRicalcolata = ricalcolata;
        ContrattiRepository(db()).inserisciRiga(r);
        return r;
    }
    // Creates an intervention dated 1/6/2024 with IdIntervento 77 and returns its key through
    // RETURNING.
    int intervento() {
        SqlQuery q(db(), QStringLiteral("INSERT INTO PAST_InterventiT (Data, IdIntervento) "
                                        "VALUES (:d, 77) RETURNING KInterventiT"));
        q.bind(QStringLiteral(":d"), QDate(2024, 6, 1)).exec().next();
        return q.integer(QStringLiteral("KInterventiT"));
    }
    /// A contract row with one monthly job of three dates, stored.
    ContrattiR pianificata(SchemiContratto& m, const char* numero) {
        // Scheme 1 row for a new contract: one monthly job of three dates, generated and stored.
        // The caller's m keeps the in-memory copy.
        const ContrattiR r = riga(contratto(numero), 1);
        SchInterventiR l;
        l.NrInterventi = 3;
        l.Periodicita = 1;
        l.FlTipoPeriodicita = QStringLiteral("M");
        l.IdTecnico = QStringLiteral("T1");
        EXPECT_TRUE(m.SMC_GeneroSchema(r, {l}, QString()));
        EXPECT_TRUE(m.SMC_GeneraSchemaD(r, m.schemi().last(), true, true));
        SchemiRepository(db()).SMC_PostDati(r.KContrattiR, m);
        return r;
    }
    // Reads stored dates ordered by date, so index 0 is the earliest.
    QList<ContrattiRSchemaD> stored(int kContrattiR) {
        SqlQuery q(db(), recordsql::select<ContrattiRSchemaD>(
                             QStringLiteral(" WHERE KContrattiR = :k ORDER BY DataIntervento")));
        q.bind(QStringLiteral(":k"), kContrattiR).exec();
        return recordsql::readAll<ContrattiRSchemaD>(q);
    }
};

TEST_P(SchemiRepositoryTest, ASaveKeepsALinkGeneratedMeanwhileAndADeletedOneIsFreed) {
    SchemiContratto m(kOggi, 1);
    const ContrattiR r = pianificata(m, "1");
    SchemiRepository repo(db());
    SchemiContratto letto(kOggi, 1);
    repo.SMC_GetDati(r.KContrattiT, letto);
    ASSERT_EQ(letto.schemi().size(), 1);
    ASSERT_EQ(letto.date().size(), 3);
    EXPECT_EQ(letto.date().at(0).DataIntervento, QDate(2024, 3, 20));
    EXPECT_EQ(letto.date().at(2).DataIntervento, QDate(2024, 5, 20));

    // Another user generates the first date's intervention while this copy is open.
    const int k = intervento();
    SqlQuery(db(), QStringLiteral("UPDATE PAST_ContrattiRSchemaD SET KInterventiT = :k WHERE GUIDD = :g"))
        .bind(QStringLiteral(":k"), k)
        .bind(QStringLiteral(":g"), letto.date().at(0).GUIDD)
        .exec();
    letto.date()[1].IdTecnico = QStringLiteral("T2");
    // The save must not overwrite a link written by someone else since the read. It keeps the
    // stored KInterventiT, copies it back into letto, and still stores the local technician
    // change.
    repo.SMC_PostDati(r.KContrattiR, letto);
    QList<ContrattiRSchemaD> dopo = stored(r.KContrattiR);
    ASSERT_EQ(dopo.size(), 3);
    EXPECT_EQ(dopo.at(0).KInterventiT, k);
    EXPECT_EQ(letto.date().at(0).KInterventiT, k);
    EXPECT_EQ(dopo.at(1).IdTecnico, QStringLiteral("T2"));

    // Read again, the generated date shows its intervention.
    repo.SMC_GetDati(r.KContrattiT, letto);
    // Reading again fills the underscore fields from the linked intervention.
    EXPECT_EQ(letto.date().at(0)._IdIntervento, 77);
    EXPECT_EQ(letto.date().at(0)._Data, QDate(2024, 6, 1));

    // The intervention deleted without freeing its date: the copy read shows the date open, and
    // a save keeps it open.
    SqlQuery(db(), QStringLiteral("DELETE FROM PAST_InterventiT WHERE KInterventiT = :k"))
        .bind(QStringLiteral(":k"), k)
        .exec();
    // With the intervention gone, the read shows the date unlinked, and saving that copy stores 0.
    repo.SMC_GetDati(r.KContrattiT, letto);
    EXPECT_EQ(letto.date().at(0).KInterventiT, 0);
    repo.SMC_PostDati(r.KContrattiR, letto);
    EXPECT_EQ(stored(r.KContrattiR).at(0).KInterventiT, 0);

    // Freeing by the intervention's key.
    const int k2 = intervento();
    // Links every stored date to k2, so freeing by that key reports all three.
    SqlQuery(db(), QStringLiteral("UPDATE PAST_ContrattiRSchemaD SET KInterventiT = :k"))
        .bind(QStringLiteral(":k"), k2)
        .exec();
    EXPECT_EQ(repo.liberaDateIntervento(k2), 3);
    EXPECT_EQ(stored(r.KContrattiR).at(2).KInterventiT, 0);

    // Deleting the row's planning removes its dates and, as the read shows, its schemes.
    repo.SMC_DeleteRigheManutenzioneProgrammata(r.KContrattiR);
    EXPECT_TRUE(stored(r.KContrattiR).isEmpty());
    repo.SMC_GetDati(r.KContrattiT, letto);
    EXPECT_TRUE(letto.schemi().isEmpty());
}

TEST_P(SchemiRepositoryTest, UpdateSMCChangesOnlyDatesNotGenerated) {
    SchemiContratto m(kOggi, 1);
    const ContrattiR r = pianificata(m, "1");
    SchemiContratto altro(kOggi, 1);
    const ContrattiR r2 = pianificata(altro, "2");
    const int k = intervento();
    SqlQuery(db(), QStringLiteral("UPDATE PAST_ContrattiRSchemaD SET KInterventiT = :k WHERE GUIDD = :g"))
        .bind(QStringLiteral(":k"), k)
        .bind(QStringLiteral(":g"), m.date().at(0).GUIDD)
        .exec();
    SchemiRepository repo(db());

    // No keeps everything.
    EXPECT_EQ(UpdateSMC(1, r.KContrattiT, QStringLiteral("T5"), repo, nullptr), 0);
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Aggiorno tecnico su schema interventi ?")});
    m_prompter.queueAnswer(QStringLiteral("yes"));
    // Answered yes, only the two dates without an intervention change. Contract r2, though also on
    // T1, is untouched because the update is limited to r.KContrattiT.
    EXPECT_EQ(UpdateSMC(1, r.KContrattiT, QStringLiteral("T5"), repo, nullptr), 2);
    const QList<ContrattiRSchemaD> dopo = stored(r.KContrattiR);
    EXPECT_EQ(dopo.at(0).IdTecnico, QStringLiteral("T1"));
    EXPECT_EQ(dopo.at(1).IdTecnico, QStringLiteral("T5"));
    EXPECT_EQ(dopo.at(2).IdTecnico, QStringLiteral("T5"));
    EXPECT_EQ(stored(r2.KContrattiR).at(0).IdTecnico, QStringLiteral("T1")); // another contract

    // In memory: the same rule on the copy being edited.
    SchemiContratto letto(kOggi, 1);
    repo.SMC_GetDati(r.KContrattiT, letto);
    m_prompter.queueAnswer(QStringLiteral("yes"));
    // With 0 and an open copy, the same rule is applied to letto instead of the database, leaving
    // the linked date on T1.
    EXPECT_EQ(UpdateSMC(0, r.KContrattiT, QStringLiteral("T6"), repo, &letto), 2);
    EXPECT_EQ(letto.date().at(0).IdTecnico, QStringLiteral("T1"));

    // Nothing open, nothing asked.
    SqlQuery(db(), QStringLiteral("UPDATE PAST_ContrattiRSchemaD SET KInterventiT = :k"))
        .bind(QStringLiteral(":k"), k)
        .exec();
    m_prompter.clear();
    EXPECT_EQ(UpdateSMC(1, r.KContrattiT, QStringLiteral("T7"), repo, nullptr), 0);
    EXPECT_TRUE(m_prompter.texts().isEmpty());
}

TEST_P(SchemiRepositoryTest, TheBatchSelectionLeavesOutRowsThatPlanNothing) {
    const int buona = riga(contratto("1"), 1).KContrattiR;
    // A cancellation dated in the future still counts; one dated yesterday excludes the row.
    const int futuraAnnullata = riga(contratto("2", 0, 1, kOggi.addDays(30)), 1).KContrattiR;
    riga(contratto("3", 1), 1);                         // suspended
    riga(contratto("4", 0, 1, kOggi.addDays(-1)), 1);   // cancelled
    riga(contratto("5"), 1, 1);                         // recomputed
    riga(contratto("6"), 0);                            // no scheme
    SchemiContratto m(kOggi, 1);
    const ContrattiR copiata = pianificata(m, "7");     // already copied (and dated)
    // This row gets a stored scheme but no dates, so it belongs in schemiSenzaDate and not in
    // righeSenzaSchema.
    const ContrattiR senzaDate = riga(contratto("8"), 2);
    SchInterventiR l;
    l.NrInterventi = 2;
    SchemiContratto m2(kOggi, 1);
    m2.SMC_GeneroSchema(senzaDate, {l}, QString());
    SchemiRepository repo(db());
    repo.SMC_PostDati(senzaDate.KContrattiR, m2);

    QList<int> righe;
    for (const QVariantMap& v : repo.righeSenzaSchema({}, kOggi))
        righe << v.value(QStringLiteral("KContrattiR")).toInt();
    // Only the plain row and the one with the future cancellation remain. Suspended, cancelled,
    // recomputed, no-scheme and already-copied rows are left out.
    EXPECT_EQ(righe, (QList<int>{buona, futuraAnnullata}));
    FiltriGeneraSchemi f;
    // A starting number of 2 drops contract 1, leaving only contract 2.
    f.numeroDa = QStringLiteral("2");
    EXPECT_EQ(repo.righeSenzaSchema(f, kOggi).size(), 1);

    const QList<QVariantMap> dettaglio = repo.schemiSenzaDate({}, kOggi);
    ASSERT_EQ(dettaglio.size(), 1);
    EXPECT_EQ(dettaglio.at(0).value(QStringLiteral("KContrattiR")).toInt(), senzaDate.KContrattiR);
    EXPECT_EQ(dettaglio.at(0).value(QStringLiteral("GUID")).toString(), m2.schemi().at(0).GUID);
    Q_UNUSED(copiata);
}

// Instantiates the parameterised fixture through ARV_INSTANTIATE_BACKENDS.
ARV_INSTANTIATE_BACKENDS(SchemiRepositoryTest);

} // namespace
