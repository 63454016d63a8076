/*
 * Checks the call repository against each backend the fixture is instantiated for. It covers how
 * order numbers for new call rows are spaced, how calls of provisional customers move to customer
 * accounts, and how an intervention save closes, reopens and releases its call. It also covers
 * per-year call numbering and the operator lookup. Two fixture helpers carry the data: one inserts
 * a bare call header and returns its counter, and the other reads that header's columns back. Each
 * test therefore checks what was stored, not only what was returned. The intervention test also
 * queues prompter answers before each step and compares the questions shown afterwards.
 */
#include "calls/chiamaterepository.h"
#include "core/dmivesk.h"
#include "core/modulo.h"
#include "host/kmessage.h"
#include "host/users.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "support/modulecompany.h"

using namespace arv;

namespace {

// TEST_P makes these tests parameterised, and the instantiation at the end of the namespace runs
// them. Every helper works on the fixture's db(), so a row written by one helper is visible to the
// next within the same test.
class ChiamateTest : public arv::test::ModuleCompanyTest {
protected:
    /// A call of account `tp`/`conto`, number `numero` of 2026; returns its counter.
    int chiamata(int numero, const QString& tp = QStringLiteral("CL"),
                 const QString& conto = QStringLiteral("C1"), int flChiusa = 0) {
        // Year and date are fixed, so all calls made through this helper share one year for
        // numbering. TipoCl follows tp: it is 1 only for "CP" and 0 otherwise. This is the pairing
        // the conversion test expects a call that is still provisional to keep.
        QVariantMap t{{QStringLiteral("IdChiamata"), numero},
                      {QStringLiteral("Anno"), 2026},
                      {QStringLiteral("Data"), QDate(2026, 12, 14)},
                      {QStringLiteral("IdContoTp"), tp},
                      {QStringLiteral("IdConto"), conto},
                      {QStringLiteral("TipoCl"), tp == QLatin1String("CP") ? 1 : 0},
                      {QStringLiteral("FlChiusa"), flChiusa}};
        // inserisciChiamata fills the map it receives, as the numbering test shows by reading
        // IdChiamata back from it. Here only the returned header counter is kept.
        return inserisciChiamata(db(), t);
    }
    // Reads back, by header counter, the columns the tests compare. A missing row shows up as a
    // failed expectation, and a map is still returned so the caller's checks run.
    QVariantMap testa(int k) {
        SqlQuery q(db(), QStringLiteral("SELECT IdContoTp, IdConto, TipoCl, FlChiusa, DataChi, "
                                        "DataIntervento, IdIntervento, FlPrenIntervento, "
                                        "IdTipoIntervento, KInterventiT FROM PAST_ChiamateT "
                                        "WHERE KChiamateT = :k"));
        q.bind(QStringLiteral(":k"), k).exec();
        EXPECT_TRUE(q.next());
        return {{QStringLiteral("IdContoTp"), q.text(QStringLiteral("IdContoTp"))},
                {QStringLiteral("IdConto"), q.text(QStringLiteral("IdConto"))},
                {QStringLiteral("TipoCl"), q.integer(QStringLiteral("TipoCl"))},
                {QStringLiteral("FlChiusa"), q.integer(QStringLiteral("FlChiusa"))},
                {QStringLiteral("DataChi"), q.date(QStringLiteral("DataChi"))},
                {QStringLiteral("DataIntervento"), q.date(QStringLiteral("DataIntervento"))},
                {QStringLiteral("IdIntervento"), q.integer(QStringLiteral("IdIntervento"))},
                {QStringLiteral("FlPrenIntervento"), q.integer(QStringLiteral("FlPrenIntervento"))},
                {QStringLiteral("IdTipoIntervento"), q.text(QStringLiteral("IdTipoIntervento"))},
                {QStringLiteral("KInterventiT"), q.integer(QStringLiteral("KInterventiT"))}};
    }
    // The table name cannot be a bound parameter, so it is spliced into the SQL text with arg; the
    // account kind and code are bound. The business name is a fixed literal, since no test reads
    // it.
    void conto(const char* table, const char* tp, const QString& codice) {
        SqlQuery q(db(), QStringLiteral("INSERT INTO %1 (IdContoTp, IdConto, RagioneSociale) "
                                        "VALUES (:tp, :c, 'Rossi')")
                             .arg(QLatin1String(table)));
        q.bind(QStringLiteral(":tp"), QString::fromLatin1(tp))
            .bind(QStringLiteral(":c"), codice)
            .exec();
    }
};

// New rows go after the highest existing order number, rounded up to the next multiple of 1024 and
// then one step further. No rows gives 1024. {1024, 2048} gives 3072. 1500 rounds up to 2048 and
// then 3072. {3072, 1024} gives 4096, so the order in which rows were inserted does not matter.
TEST_P(ChiamateTest, ANewRowGoesAfterTheHighestRoundedUpToAStep) {
    const struct {
        QList<int> righe;
        int attesa;
    } casi[] = {{{}, 1024}, {{1024, 2048}, 3072}, {{1500}, 3072}, {{3072, 1024}, 4096}};
    // Each case gets its own call, numbered 1 to 4, so one case's rows cannot raise another case's
    // highest order number.
    int numero = 0;
    for (const auto& c : casi) {
        const int k = chiamata(++numero);
        for (int n : c.righe) {
            SqlQuery r(db(), QStringLiteral("INSERT INTO PAST_ChiamateR (KChiamateT, NumOrdine) "
                                            "VALUES (:k, :n)"));
            r.bind(QStringLiteral(":k"), k).bind(QStringLiteral(":n"), n).exec();
        }
        // The streamed row count tells which case failed.
        EXPECT_EQ(numOrdineNuovaRigaChiamata(db(), k), c.attesa) << c.righe.size();
    }
}

// Customer C100 exists. P1 names it as "c100 ", in small letters and with a trailing blank. The
// call below names its account "p1" in small letters. The expectations show that both codes are
// matched regardless of case, and that the customer's own code C100 is what gets stored.
TEST_P(ChiamateTest, ProvisionalCustomersWithACustomerCodeBecomeCustomers) {
    conto("Clienti", "CL", QStringLiteral("C100"));
    for (const char* p : {"P1", "P2", "P3"})
        conto("ClientiProvv", "CP", QString::fromLatin1(p));
    // P1 has become customer C100, typed in small letters; P2 not yet; P3 names none.
    SqlQuery u(db(), QStringLiteral("UPDATE ClientiProvv SET IdCliente = :c WHERE IdConto = :p"));
    u.bind(QStringLiteral(":c"), QStringLiteral("c100 "))
        .bind(QStringLiteral(":p"), QStringLiteral("P1"))
        .exec();
    // There are three calls. The first has a provisional account that has become a customer. The
    // second has one that has not yet. The third is a customer call whose code happens to equal a
    // provisional code, so it must be left alone even though P1 now points at C100.
    const int convertita = chiamata(1, QStringLiteral("CP"), QStringLiteral("p1"));
    const int attesa = chiamata(2, QStringLiteral("CP"), QStringLiteral("P2"));
    const int cliente = chiamata(3, QStringLiteral("CL"), QStringLiteral("P1"));

    // The function returns how many calls it converted. Only the first call qualifies, so the
    // result is 1.
    EXPECT_EQ(VESK_UpdateClientiProvvisoriChiamate(db()), 1);
    const struct {
        int k;
        const char* tp;
        const char* conto;
        int tipoCl;
    } casi[] = {{convertita, "CL", "C100", 0}, {attesa, "CP", "P2", 1}, {cliente, "CL", "P1", 0}};
    // Each call is checked for account kind, code and TipoCl. The converted call must lose TipoCl
    // 1 as well as change its code.
    for (const auto& c : casi) {
        const QVariantMap t = testa(c.k);
        EXPECT_EQ(t.value(QStringLiteral("IdContoTp")).toString(), QLatin1String(c.tp)) << c.conto;
        EXPECT_EQ(t.value(QStringLiteral("IdConto")).toString(), QLatin1String(c.conto));
        EXPECT_EQ(t.value(QStringLiteral("TipoCl")).toInt(), c.tipoCl) << c.conto;
    }
    // The converted call is no longer CP, so it is not picked up again.
    EXPECT_EQ(VESK_UpdateClientiProvvisoriChiamate(db()), 0); // nothing left to convert
}

// Mode 1 inserts an intervention of call 7, mode 2 edits it and mode 3 deletes it, and each step
// starts from the state the previous one left. A closing intervention sets the closing and
// intervention dates. An open one clears them and keeps the intervention number. A delete of a
// closed call asks whether to reopen it, and either answer clears the number and the booking.
TEST_P(ChiamateTest, AnInterventionClosesReopensAndReleasesItsCall) {
    installaRegoleChiamate();
    const int k = chiamata(7);
    // The call is pre-booked with type VER and intervention counter 55, the same counter the
    // intervention map carries. This lets the delete steps show the booking being released.
    SqlQuery b(db(),
               QStringLiteral("UPDATE PAST_ChiamateT SET FlPrenIntervento = 1, "
                              "IdTipoIntervento = 'VER', KInterventiT = 55 WHERE KChiamateT = :k"));
    b.bind(QStringLiteral(":k"), k).exec();
    const QDate giorno(2026, 12, 15);
    // Only the closing flag varies between steps. Call 7 of 2026, intervention 31, the day and
    // counter 55 stay fixed so each step targets the same call.
    const auto intervento = [&](int chiude) {
        return QVariantMap{{QStringLiteral("IdChiamata"), 7},
                           {QStringLiteral("AnnoChiamata"), 2026},
                           {QStringLiteral("FlChiamataChiusa"), chiude},
                           {QStringLiteral("IdIntervento"), 31},
                           {QStringLiteral("DataInter"), giorno},
                           {QStringLiteral("KInterventiT"), 55}};
    };
    // Fields per step: mode, closing flag, queued answer, then the expected FlChiusa, one date
    // used for both DataChi and DataIntervento, IdIntervento, FlPrenIntervento and the questions
    // shown. The fifth step expects FlPrenIntervento 0: an earlier delete released the booking,
    // and a new insert does not restore it.
    const struct {
        const char* caso;
        int modo;
        int chiude;
        const char* risposta;
        int flChiusa;
        QDate data;
        int idIntervento;
        int prenotato;
        QStringList domande;
    } passi[] = {
        {"insert, closing", 1, 1, nullptr, 1, giorno, 31, 1, {}},
        {"edit, open again", 2, 0, nullptr, 0, QDate(), 31, 1, {}},
        {"edit, closing", 2, 1, nullptr, 1, giorno, 31, 1, {}},
        {"delete, kept closed",
         3,
         1,
         "no",
         1,
         QDate(),
         0,
         0,
         {QStringLiteral("Riaprire la chiamata?")}},
        {"insert again, closing", 1, 1, nullptr, 1, giorno, 31, 0, {}},
        {"delete, reopened",
         3,
         1,
         "yes",
         0,
         QDate(),
         0,
         0,
         {QStringLiteral("Riaprire la chiamata?")}},
        {"delete of an open one", 3, 0, nullptr, 0, QDate(), 0, 0, {}},
    };
    for (const auto& p : passi) {
        // Cleared each step so texts() holds only this step's questions.
        m_prompter.clear();
        // A step with a null answer must ask nothing; an unexpected question would show up in
        // texts().
        if (p.risposta)
            m_prompter.queueAnswer(QString::fromLatin1(p.risposta));
        // Through the service object, as the intervention save reaches it.
        EXPECT_TRUE(DMIVESK().AggiornaChiamata(p.modo, intervento(p.chiude))) << p.caso;
        const QVariantMap t = testa(k);
        EXPECT_EQ(t.value(QStringLiteral("FlChiusa")).toInt(), p.flChiusa) << p.caso;
        EXPECT_EQ(t.value(QStringLiteral("DataChi")).toDate(), p.data) << p.caso;
        EXPECT_EQ(t.value(QStringLiteral("DataIntervento")).toDate(), p.data) << p.caso;
        EXPECT_EQ(t.value(QStringLiteral("IdIntervento")).toInt(), p.idIntervento) << p.caso;
        EXPECT_EQ(t.value(QStringLiteral("FlPrenIntervento")).toInt(), p.prenotato) << p.caso;
        EXPECT_EQ(m_prompter.texts(), p.domande) << p.caso;
    }
    // The releasing deletes also cleared the type and intervention counter that were set at the
    // start.
    const QVariantMap t = testa(k);
    EXPECT_EQ(t.value(QStringLiteral("IdTipoIntervento")).toString(), QString());
    EXPECT_EQ(t.value(QStringLiteral("KInterventiT")).toInt(), 0);

    // The intervention's save asks before its transaction and passes the answer: no question.
    for (const bool riapri : {false, true}) {
        // Each round first closes the call again with an insert, so the delete has a closed call
        // to act on.
        m_prompter.clear();
        ASSERT_TRUE(DMIVESK().AggiornaChiamata(1, intervento(1)));
        QVariantMap cancellato = intervento(1);
        cancellato.insert(QStringLiteral("RiapriChiamata"), riapri);
        // With RiapriChiamata in the map the delete takes the answer from it: false keeps the call
        // closed, true reopens it. Nothing is asked, as the check on texts() below confirms.
        EXPECT_TRUE(DMIVESK().AggiornaChiamata(3, cancellato));
        EXPECT_EQ(testa(k).value(QStringLiteral("FlChiusa")).toInt(), riapri ? 0 : 1);
        EXPECT_TRUE(m_prompter.texts().isEmpty());
    }

    m_prompter.clear();
    // Call 8 does not exist, so the direct function returns false and tells the user the call was
    // not found.
    QVariantMap altra = intervento(1);
    altra.insert(QStringLiteral("IdChiamata"), 8);
    EXPECT_FALSE(AggiornaChiamata(db(), 1, altra));
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Chiamata non trovata")});
}

// The proposal formats the start time as hh:mm with a leading zero, so 9:05 becomes "09:05".
TEST_P(ChiamateTest, CallNumbersAreUniqueInTheirYear) {
    QVariantMap a = nuovaChiamata(db(), QDate(2026, 12, 14), QTime(9, 5), 1);
    EXPECT_EQ(a.value(QStringLiteral("OraInizio")).toString(), QStringLiteral("09:05"));
    EXPECT_EQ(a.value(QStringLiteral("FlTipoChiamata")).toInt(), 1);
    QVariantMap b = a;
    // b is a copy of the same proposal, yet the two inserts number them 1 and 2. The number is
    // given at insert time, not taken from the copy.
    inserisciChiamata(db(), a);
    inserisciChiamata(db(), b);
    EXPECT_EQ(a.value(QStringLiteral("IdChiamata")).toInt(), 1);
    EXPECT_EQ(b.value(QStringLiteral("IdChiamata")).toInt(), 2);
    // A number typed by hand and taken is refused; the next proposal moves past it.
    QVariantMap c = nuovaChiamata(db(), QDate(2026, 12, 14), QTime(9, 5), 1);
    c.insert(QStringLiteral("IdChiamata"), 2);
    // A number set by hand that is already taken in its year must throw UserError. The message
    // names number and year, 2/2026.
    try {
        inserisciChiamata(db(), c);
        ADD_FAILURE() << "a taken number was accepted";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Numero chiamata 2/2026 già presente"));
    }
    // Call 5 leaves a gap. The next proposal follows the year's highest, giving 6, and does not
    // fill 3.
    chiamata(5);
    QVariantMap d = nuovaChiamata(db(), QDate(2026, 12, 14), QTime(9, 5), 1);
    inserisciChiamata(db(), d);
    EXPECT_EQ(d.value(QStringLiteral("IdChiamata")).toInt(), 6);
    // A date in the next year starts numbering again at 1.
    QVariantMap e = nuovaChiamata(db(), QDate(2027, 1, 2), QTime(9, 5), 1);
    inserisciChiamata(db(), e);
    EXPECT_EQ(e.value(QStringLiteral("IdChiamata")).toInt(), 1);
}

// The operator name comes from the host's user list, and an unknown id gives an empty string.
// nuovaChiamata fills IdTecnicoRic with the technician whose IdOperatore equals the operator id
// passed: 7 gives GB.
TEST_P(ChiamateTest, TheOperatorIsTheHostUsersName) {
    UserRepository(db()).add(QStringLiteral("Giulia Bianchi"), {}, 7);
    EXPECT_EQ(VESK_CercaOperatore(db(), 7), QStringLiteral("Giulia Bianchi"));
    EXPECT_EQ(VESK_CercaOperatore(db(), 99), QString());
    SqlQuery t(db(), QStringLiteral("INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico, IdOperatore) "
                                    "VALUES ('GB', 'Giulia', 7)"));
    t.exec();
    EXPECT_EQ(nuovaChiamata(db(), QDate(2026, 12, 14), QTime(8, 0), 7)
                  .value(QStringLiteral("IdTecnicoRic"))
                  .toString(),
              QStringLiteral("GB"));
}

// Instantiates the parameterised fixture; without it none of the TEST_P cases above would run.
ARV_INSTANTIATE_BACKENDS(ChiamateTest);

} // namespace
