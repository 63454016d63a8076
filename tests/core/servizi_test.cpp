/*
 * Tests the service data modules against each database backend. It covers the CRM check that lists
 * a user's agenda commitments for a day and asks whether to go on, and the update of an
 * installation row's counters and fiscal-visit data from an intervention row. It also covers the
 * lookup of an account, destination or contact from a mail address, the count of a call's rows,
 * and the swap of the CRM module and the second connection for registered subclasses. Data is
 * seeded with raw SQL. Results are read back from the tables or from the scripted prompter's
 * recorded messages and queued answers.
 */
#include "support/modulecompany.h"

#include "core/dmivesk.h"
#include "core/dmiveskcrm.h"
#include "core/modulo.h"
#include "host/classregistry.h"
#include "host/kmessage.h"
#include "platform/sqlquery.h"

using namespace arv;

namespace {

// Parses Latin-1 text as a Decimal, so times like 9.15 (hours, then minutes after the point) and
// amounts can be written as literals.
Decimal D(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// Adds a raw SQL runner, an agenda activity writer and a reader of installation-row fields to the
// company fixture. One TDMIVESK serves every step of a test.
class ServiziTest : public arv::test::ModuleCompanyTest {
protected:
    // Runs fixed SQL text with no bound values, for seed rows only; the result is not checked
    // here.
    void run(const QString& sql) { m_host->db().exec(sql); }

    // Inserts an activity head, reads back its generated key with RETURNING, then adds one detail
    // row per operator. For example, {3, 4} puts the same activity in the agenda of both operators
    // 3 and 4.
    void attivita(const char* tipo, const char* ds, const QDate& data, const char* ini,
                  const char* fin, std::initializer_list<int> operatori) {
        SqlQuery q(db(), QStringLiteral("INSERT INTO TARN_Movimenti (IdTipoAttivita, DsMovimento, "
                                        "DataInizio, OraIni, OraFin) VALUES (:t, :ds, :d, :i, :f) "
                                        "RETURNING KMovimenti"));
        q.bind(QStringLiteral(":t"), QString::fromLatin1(tipo))
            .bind(QStringLiteral(":ds"), QString::fromUtf8(ds))
            .bind(QStringLiteral(":d"), data)
            .bind(QStringLiteral(":i"), D(ini))
            .bind(QStringLiteral(":f"), D(fin))
            .exec()
            .next();
        // The head key must be known before the detail inserts, because every detail row points at
        // it.
        const int k = q.integer(QStringLiteral("KMovimenti"));
        for (int op : operatori) {
            SqlQuery d(db(), QStringLiteral("INSERT INTO TARN_MovimentiD (KMovimenti, IdOperatore) "
                                            "VALUES (:k, :o)"));
            d.bind(QStringLiteral(":k"), k).bind(QStringLiteral(":o"), op).exec();
        }
    }

    // Reads one installation row by key and returns six integer columns (counters and resets) and
    // six date columns, keyed by column name, so the tests can compare single fields as QVariant.
    QVariantMap rigaImpianto(int k) {
        SqlQuery q(db(), QStringLiteral("SELECT * FROM PAST_ImpiantiR WHERE KImpiantiR = :k"));
        q.bind(QStringLiteral(":k"), k).exec().next();
        QVariantMap out;
        for (const char* c : {"ContatoreBN_P", "ContatoreBN_A", "ContatoreCO_P", "ContatoreCO_A",
                              "AzzeramCRF_P", "AzzeramCRF_A"})
            out.insert(QString::fromLatin1(c), q.integer(QString::fromLatin1(c)));
        for (const char* c : {"ContatoreBN_PD", "ContatoreBN_AD", "ContatoreCO_PD", "ContatoreCO_AD",
                              "DataUltVF", "DataUltVF_p"})
            out.insert(QString::fromLatin1(c), q.date(QString::fromLatin1(c)));
        return out;
    }

    TDMIVESK m_dmi;
};

TEST_P(ServiziTest, TheAgendaCheckListsTheUsersCommitmentsOfTheDay) {
    run(QStringLiteral("INSERT INTO TARN_TipoAttivita (IdTipoAttivita, DsTipoAttivita, FlAgenda) "
                       "VALUES ('APP', 'Appuntamento', 1), ('TEL', 'Telefonata', 0)"));
    const QDate giorno(2026, 12, 14);
    // The module is built before the activities exist, and the later checks still see the rows
    // inserted after it.
    TDMIVESKCRM crm;
    // Nothing on the day: no question.
    EXPECT_TRUE(crm.ControlloDisponibilitaUtente(0, 3, giorno, D("9"), D("10")));
    EXPECT_TRUE(m_prompter.shown().isEmpty());

    // Of the five activities, only the first two are user 3's agenda for the day: TEL has FlAgenda
    // 0, one is on the next day and the last belongs to user 4 only.
    attivita("APP", "Visita cliente Rossi", giorno, "14.30", "16", {3, 4});
    attivita("APP", "Riunione commerciale", giorno, "9.15", "10.45", {3});
    attivita("TEL", "Richiamare fornitore", giorno, "11", "11.15", {3}); // not an agenda type
    attivita("APP", "Altro giorno", giorno.addDays(1), "9", "10", {3});
    attivita("APP", "Altro utente", giorno, "8", "9", {4});

    // The answer is queued before the call because the check asks through the prompter while it
    // runs; "no" makes it return false.
    m_prompter.queueAnswer(QStringLiteral("no"));
    EXPECT_FALSE(crm.ControlloDisponibilitaUtente(0, 3, giorno, D("9"), D("10")));
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_EQ(m_prompter.shown()[0].request.buttons, MsgButtons::YesNo);
    // The commitments are listed by start time, so the 9.15 meeting comes before the 14.30 visit
    // although it was inserted after it, and the whole end time 16 is printed as 16.00.
    EXPECT_EQ(m_prompter.texts()[0], QStringLiteral("Attenzione !\nUtente : 3\n"
                                                     "ha i seguenti impegni in agenda CRM  \n"
                                                     "Riunione commerciale Dalle ore 9.15 alle 10.45\n"
                                                     "Visita cliente Rossi Dalle ore 14.30 alle 16.00\n"
                                                     "Proseguo ? "));
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_TRUE(crm.ControlloDisponibilitaUtente(0, 3, giorno, D("9"), D("10")));
    // User 4 has the shared 14.30 visit and his own 8 to 9 item, so two; user 5 has none.
    EXPECT_EQ(crm.impegniAgenda(4, giorno).size(), 2);
    EXPECT_TRUE(crm.impegniAgenda(5, giorno).isEmpty());
}

TEST_P(ServiziTest, AnInterventionRowMovesTheInstallationCounters) {
    // The stored state: black-and-white counter 1000 and colour counter 500, both read on
    // 2026-01-10, last fiscal visit 2026-03-01 and reset count 7.
    run(QStringLiteral("INSERT INTO PAST_ImpiantiR (KImpiantiT, NumOrdine, ContatoreBN_A, "
                       "ContatoreBN_AD, ContatoreCO_A, ContatoreCO_AD, DataUltVF, AzzeramCRF_A) "
                       "VALUES (1, 1024, 1000, '2026-01-10', 500, '2026-01-10', '2026-03-01', 7)"));
    // The highest KImpiantiR is taken as the key of the row just inserted.
    SqlQuery k(db(), QStringLiteral("SELECT MAX(KImpiantiR) AS k FROM PAST_ImpiantiR"));
    k.exec().next();
    const int kImp = k.integer(QStringLiteral("k"));

    // An older fiscal visit and lower or missing readings change nothing.
    QVariantMap riga{{QStringLiteral("KImpiantiR"), kImp},
                     {QStringLiteral("ContatoreBN_A"), 900},
                     {QStringLiteral("ContatoreCO_A"), 0},
                     {QStringLiteral("FlVisitaFisc"), 1},
                     {QStringLiteral("AzzeramCRF_A"), 9}};
    // The second argument carries head fields, here only the intervention date. Dated 2026-02-01,
    // before the stored visit of 2026-03-01, the fiscal data stay; 900 is below 1000 and 0 counts
    // as no reading.
    EXPECT_TRUE(m_dmi.PERS_AggiornaImpianto(0, {{QStringLiteral("DataInter"), QDate(2026, 2, 1)}}, riga));
    QVariantMap r = rigaImpianto(kImp);
    EXPECT_EQ(r[QStringLiteral("ContatoreBN_A")], 1000);
    EXPECT_EQ(r[QStringLiteral("AzzeramCRF_A")], 7);
    EXPECT_EQ(r[QStringLiteral("DataUltVF")], QDate(2026, 3, 1));

    // A higher reading becomes current, the stored one previous; a newer fiscal visit shifts
    // the resets and the visit dates.
    riga[QStringLiteral("ContatoreBN_A")] = 1500;
    // Dated 2026-04-02, 1500 beats 1000. So 1000 with its date 2026-01-10 moves to the previous
    // slot, and 1500 is dated with the intervention date. The visit is newer than 2026-03-01, so
    // resets 7 to 9 and dates 2026-03-01 to 2026-04-02 shift.
    EXPECT_TRUE(m_dmi.PERS_AggiornaImpianto(0, {{QStringLiteral("DataInter"), QDate(2026, 4, 2)}}, riga));
    r = rigaImpianto(kImp);
    EXPECT_EQ(r[QStringLiteral("ContatoreBN_P")], 1000);
    EXPECT_EQ(r[QStringLiteral("ContatoreBN_PD")], QDate(2026, 1, 10));
    EXPECT_EQ(r[QStringLiteral("ContatoreBN_A")], 1500);
    EXPECT_EQ(r[QStringLiteral("ContatoreBN_AD")], QDate(2026, 4, 2));
    // The colour reading is still 0, so the colour counter does not move and nothing is copied
    // into its previous slot.
    EXPECT_EQ(r[QStringLiteral("ContatoreCO_A")], 500);
    EXPECT_EQ(r[QStringLiteral("ContatoreCO_P")], 0);
    EXPECT_EQ(r[QStringLiteral("AzzeramCRF_P")], 7);
    EXPECT_EQ(r[QStringLiteral("AzzeramCRF_A")], 9);
    EXPECT_EQ(r[QStringLiteral("DataUltVF_p")], QDate(2026, 3, 1));
    EXPECT_EQ(r[QStringLiteral("DataUltVF")], QDate(2026, 4, 2));

    // The same visit saved again (corrected resets) does not shift a second time: the real
    // previous visit and resets stay.
    riga[QStringLiteral("AzzeramCRF_A")] = 10;
    // Same date as the stored last visit: only the current reset count takes the corrected 10, and
    // previous reset 7 and previous visit 2026-03-01 are kept.
    EXPECT_TRUE(m_dmi.PERS_AggiornaImpianto(0, {{QStringLiteral("DataInter"), QDate(2026, 4, 2)}}, riga));
    r = rigaImpianto(kImp);
    EXPECT_EQ(r[QStringLiteral("AzzeramCRF_P")], 7);
    EXPECT_EQ(r[QStringLiteral("AzzeramCRF_A")], 10);
    EXPECT_EQ(r[QStringLiteral("DataUltVF_p")], QDate(2026, 3, 1));
    EXPECT_EQ(r[QStringLiteral("DataUltVF")], QDate(2026, 4, 2));

    // A visit that is not fiscal leaves the fiscal data; a row not found is no error.
    riga[QStringLiteral("FlVisitaFisc")] = 0;
    riga[QStringLiteral("ContatoreCO_A")] = 650;
    // With FlVisitaFisc 0 the counters still move (500 to previous, 650 current), while the visit
    // date and resets stay.
    EXPECT_TRUE(m_dmi.PERS_AggiornaImpianto(0, {{QStringLiteral("DataInter"), QDate(2026, 5, 5)}}, riga));
    r = rigaImpianto(kImp);
    EXPECT_EQ(r[QStringLiteral("ContatoreCO_P")], 500);
    EXPECT_EQ(r[QStringLiteral("ContatoreCO_A")], 650);
    EXPECT_EQ(r[QStringLiteral("DataUltVF")], QDate(2026, 4, 2));
    EXPECT_EQ(r[QStringLiteral("AzzeramCRF_A")], 10);
    riga[QStringLiteral("KImpiantiR")] = kImp + 100;
    // A key with no row still returns true.
    EXPECT_TRUE(m_dmi.PERS_AggiornaImpianto(0, {{QStringLiteral("DataInter"), QDate(2026, 5, 5)}}, riga));
}

TEST_P(ServiziTest, TheAccountOfAMailAddressAndTheMovementsOfACall) {
    // One customer, one of its destinations and one of its contacts, each with its own mail
    // address.
    run(QStringLiteral("INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale, EMail) VALUES "
                       "('CL', '00001', 'Rossi Srl', 'info@rossi.example')"));
    run(QStringLiteral("INSERT INTO Destinazioni (IdContoTp, IdConto, IdDestinazione, RagioneSociale, "
                       "EMail) VALUES ('CL', '00001', 2, 'Magazzino', 'magazzino@rossi.example')"));
    run(QStringLiteral("INSERT INTO Contatti (IdContoTp, IdConto, Progressivo, RagioneSociale, EMail) "
                       "VALUES ('CL', '00001', 3, 'Mario', 'mario@rossi.example')"));
    // Each case gives the address to look up and the account, destination and contact expected;
    // the quoted text with an always-true condition and the empty address must both find nothing.
    const struct {
        const char* indirizzo;
        const char* conto;
        int destinazione, contatto;
    } cases[] = {
        {"info@rossi.example", "00001", 0, 0},
        {"magazzino@rossi.example", "00001", 2, 0},
        {"mario@rossi.example", "00001", 0, 3},
        {"x' OR '1'='1", "", 0, 0},
        {"", "", 0, 0},
    };
    for (const auto& c : cases) {
        TRVESK_AnagraficaEmail a;
        // A leftover value is placed first, so an address that matches nothing must clear the
        // account rather than leave it.
        a.IdConto = QStringLiteral("stale");
        m_dmi.GetAnagraficaDaEmail(QString::fromLatin1(c.indirizzo), a);
        EXPECT_EQ(a.IdConto, QString::fromLatin1(c.conto)) << c.indirizzo;
        EXPECT_EQ(a.IdDestinazione, c.destinazione) << c.indirizzo;
        EXPECT_EQ(a.IdContatto, c.contatto) << c.indirizzo;
    }

    // Call 5 has two rows, call 6 one and call 7 none, so the count is taken per call key: 2 and
    // 0.
    run(QStringLiteral("INSERT INTO PAST_ChiamateD (KChiamateT, IdTecnico) VALUES (5, 'T1'), (5, 'T2'), "
                       "(6, 'T1')"));
    EXPECT_EQ(m_dmi.GetNumeroRigheChiamate(5), 2);
    EXPECT_EQ(m_dmi.GetNumeroRigheChiamate(7), 0);
}

/// A customisation that lets everybody through without asking.
class SempreDisponibile : public TDMIVESKCRM {
public:
    // Answers every availability check with true without showing any message.
    bool ControlloDisponibilitaUtente(int, int, const QDate&, const Decimal&, const Decimal&) override {
        return true;
    }
};

// An empty subclass, used only so dynamic_cast can tell whether the accessor built it.
class ConnessioneFinta : public TDMIVESKDB {};

TEST_P(ServiziTest, CustomisationsReplaceTheCrmCheckAndTheSecondConnection) {
    // Releasing the module first makes DMIVESKCRM and DMIVESKDB build their instances after the
    // registrations below.
    liberaModulo();
    XRegisterDMClass<TDMIVESKCRM, SempreDisponibile>(QStringLiteral("TDMIVESKCRM"));
    XRegisterDMClass<TDMIVESKDB, ConnessioneFinta>(QStringLiteral("TDMIVESKDB"));
    EXPECT_NE(dynamic_cast<SempreDisponibile*>(&DMIVESKCRM()), nullptr);
    EXPECT_NE(dynamic_cast<ConnessioneFinta*>(&DMIVESKDB()), nullptr);
    // Both names are unregistered so later tests see the standard classes again.
    for (const char* name : {"TDMIVESKCRM", "TDMIVESKDB"})
        ClassRegistry::instance().unregister(ClassRegistry::Space::DataModule, QString::fromLatin1(name));
    // After this second release, the next accessor call yields a standard CRM module, not the
    // registered subclass.
    liberaModulo();
    EXPECT_EQ(dynamic_cast<SempreDisponibile*>(&DMIVESKCRM()), nullptr);
}

// Runs every test of the fixture once per configured database backend.
ARV_INSTANTIATE_BACKENDS(ServiziTest);

} // namespace
