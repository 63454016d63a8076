#include "support/testcompany.h"

#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QProcess>
#include <QThread>

using namespace arv;
using arv::test::Backend;
using arv::test::CompanyTest;

namespace {

class ReservationsTest : public CompanyTest {};

TEST_P(ReservationsTest, TwoConnectionsContendForOneRecord) {
    auto dbA = m_company->connect();
    auto dbB = m_company->connect();
    Reservations a(*dbA, 1);
    Reservations b(*dbB, 1);

    EXPECT_TRUE(a.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 42));
    EXPECT_TRUE(a.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 42)); // held
    EXPECT_FALSE(b.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 42));
    EXPECT_TRUE(b.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 43));
    const auto h = b.holder(QStringLiteral("ContrattiT"), 42);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->sessionId, a.sessionId());
    EXPECT_EQ(h->userName, QStringLiteral("Amministratore"));

    // Another session cannot release what it does not hold.
    b.Rilascia(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 42);
    EXPECT_FALSE(b.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 42));
    a.Rilascia(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 42);
    EXPECT_TRUE(b.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 42));

    // Release of everything held under one menu code.
    b.RilasciaTutti(QStringLiteral("VESK0021F"));
    EXPECT_TRUE(a.Prenota(QStringLiteral("ContrattiT"), QStringLiteral("VESK0021F"), 43));
}

TEST_P(ReservationsTest, ReservationInsideTheCallersTransaction) {
    auto db = m_company->connect();
    Reservations r(*db, 1);
    WriteTx tx(*db);
    EXPECT_TRUE(r.Prenota(QStringLiteral("InterventiT"), QStringLiteral("VESK0002F"), 7));
    tx.commit();
    auto other = m_company->connect();
    Reservations o(*other, 1);
    EXPECT_FALSE(o.Prenota(QStringLiteral("InterventiT"), QStringLiteral("VESK0002F"), 7));
}

TEST_P(ReservationsTest, ADeadHolderIsFreed) {
    auto dbA = m_company->connect();
    auto dbB = m_company->connect();
    auto a = std::make_unique<Reservations>(*dbA, 1);
    Reservations b(*dbB, 1);
    ASSERT_TRUE(a->Prenota(QStringLiteral("ChiamateT"), QStringLiteral("VESK0069F"), 5));
    ASSERT_FALSE(b.Prenota(QStringLiteral("ChiamateT"), QStringLiteral("VESK0069F"), 5));

    if (GetParam() == Backend::Postgres) {
        // The holder's server connection goes away, as when its program is killed.
        SqlQuery kill(*dbB, QStringLiteral("SELECT pg_terminate_backend(BackendPid) AS ok "
                                           "FROM HostSessioni WHERE KSessione = :k"));
        kill.bind(QStringLiteral(":k"), a->sessionId()).exec();
        ASSERT_TRUE(kill.next());
        // The server may list the ended connection for a moment.
        for (int i = 0; i < 50; ++i) {
            if (b.Prenota(QStringLiteral("ChiamateT"), QStringLiteral("VESK0069F"), 5))
                break;
            QThread::msleep(100);
        }
    } else {
        // The holder's process is gone from this machine: take the pid of one that ended.
        QProcess p;
        p.start(QStringLiteral("true"));
        p.waitForFinished();
        SqlQuery upd(*dbB, QStringLiteral("UPDATE HostSessioni SET Pid = :p WHERE KSessione = :k"));
        upd.bind(QStringLiteral(":p"), p.processId() ? p.processId() : 999999)
            .bind(QStringLiteral(":k"), a->sessionId())
            .exec();
    }
    EXPECT_TRUE(b.Prenota(QStringLiteral("ChiamateT"), QStringLiteral("VESK0069F"), 5));
    EXPECT_EQ(b.holder(QStringLiteral("ChiamateT"), 5)->sessionId, b.sessionId());
    a.reset(); // its session is gone already: ending it finds nothing to release
}

TEST(ReservationsSqliteTest, AStaleHeartbeatFromAnotherMachineIsFreed) {
    arv::test::TestCompany company(Backend::Sqlite);
    auto dbA = company.connect();
    auto dbB = company.connect();
    Reservations a(*dbA, 1, std::chrono::seconds(60));
    Reservations b(*dbB, 1, std::chrono::seconds(60));
    ASSERT_TRUE(a.Prenota(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1));
    SqlQuery upd(*dbB, QStringLiteral("UPDATE HostSessioni SET Macchina = 'altro-pc', "
                                      "UltimoSegnale = :t WHERE KSessione = :k"));
    upd.bind(QStringLiteral(":t"), QDateTime::currentDateTime().addSecs(-30))
        .bind(QStringLiteral(":k"), a.sessionId())
        .exec();
    EXPECT_FALSE(b.Prenota(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1));
    upd.bind(QStringLiteral(":t"), QDateTime::currentDateTime().addSecs(-61))
        .bind(QStringLiteral(":k"), a.sessionId())
        .exec();
    EXPECT_TRUE(b.Prenota(QStringLiteral("ImpiantiT"), QStringLiteral("VESK0005F"), 1));
}

ARV_INSTANTIATE_BACKENDS(ReservationsTest);

} // namespace
