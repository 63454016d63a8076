/*
 * Exercises the serial-number checks against a real database on each backend. The fixture seeds
 * one customer, two articles, a register entry, two installations with rows and one contract row,
 * and saves the module configuration so each case can change FlMatCollegata. Table-driven tests
 * set that link mode, queue prompter answers, call the check, and compare both the boolean result
 * and the exact prompter texts. A further test covers delete guards, contract links and the
 * installation label. A plain test checks the warranty label against a fixed date.
 */
#include "support/modulecompany.h"

#include "core/configurazione.h"
#include "core/impianticontrolli.h"
#include "core/matricole.h"
#include "platform/sqlquery.h"

using namespace arv;

namespace {

using Blocco = TNVESK_TipoBlocco;
using Coll = TNVESK_CollMatricola;

/// Two installations and a contract of one customer, with serials on article A1 (managed) and
/// A2 (not managed); the register knows A1/SN1 only.
class MatricoleTest : public arv::test::ModuleCompanyTest {
protected:
    // When the base fixture marks this backend as skipped, nothing is seeded and the tests are
    // expected to skip too.
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        if (IsSkipped())
            return;
        // The global configuration is copied before any test writes FlMatCollegata and is put back
        // in TearDown. Without this, the last case's link mode would leak into later tests.
        m_salvata = VESK_CfgModulo;
        run("INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale) VALUES ('CL', 'C1', 'Rossi')");
        // A1 manages serials and A2 does not. In the first test A2 passes only when the mode is
        // tnMatNonCollegato; with tnMatProduttore it returns false without a message.
        run("INSERT INTO Articoli (IdProdotto, DsProdotto1, FlGesMatricole) VALUES "
            "('A1', 'Fotocopiatrice', 1), ('A2', 'Toner', 0)");
        // Only A1/SN1 is registered, so any "NEW" serial on A1 triggers the missing-register
        // messages in the first test.
        run("INSERT INTO MATMatricole (IdProdotto, IdMatricola) VALUES ('A1', 'SN1')");
        m_imp1 = impianto("1");
        m_imp2 = impianto("2");
        // Installation 1 holds SN1 as the manufacturer serial and INT1 as the internal code, and
        // installation 2 holds SN9 with no internal code. The duplicate test searches for these
        // values.
        rigaImpianto(m_imp1, "A1", "SN1", "INT1");
        rigaImpianto(m_imp2, "A1", "SN9", "");
        run("INSERT INTO PAST_ContrattiT (Anno, Serie, IdContratto, IdContoTp, IdConto, Data) "
            "VALUES (2026, 1, '7', 'CL', 'C1', '2026-01-01')");
        // The key is read back as MAX of the key column, which relies on each insert getting a
        // larger key than the ones before it.
        m_contratto = ultimo("PAST_ContrattiT", "KContrattiT");
        // This contract row carries SN2/INT2. The tnMatEntrambe/INT2 case finds it as a duplicate
        // on "altri Contratti".
        SqlQuery r(db(), QStringLiteral("INSERT INTO PAST_ContrattiR (KContrattiT, NumOrdine, "
                                        "IdProdotto, MatricolaProduttore, CodInterno) "
                                        "VALUES (:k, 1024, 'A1', 'SN2', 'INT2')"));
        r.bind(QStringLiteral(":k"), m_contratto).exec();
    }
    void TearDown() override {
        VESK_CfgModulo = m_salvata;
        ModuleCompanyTest::TearDown();
    }
    // The SQL is run as given, and its result is not checked.
    void run(const char* sql) { db().exec(QString::fromUtf8(sql)); }
    int ultimo(const char* tabella, const char* chiave) {
        // Table and column names cannot be bound as parameters, so they are formatted into the
        // text. Only constant names are passed in.
        SqlQuery q(db(), QStringLiteral("SELECT MAX(%1) AS k FROM %2")
                             .arg(QString::fromLatin1(chiave), QString::fromLatin1(tabella)));
        q.exec().next();
        return q.integer(QStringLiteral("k"));
    }
    // Inserts a header numbered by the argument with year 2026, series 1 and date 2026-03-01, then
    // returns its key. These values appear in the expected label "2/1  DEL: 01/03/2026 - ".
    int impianto(const char* numero) {
        SqlQuery q(db(), QStringLiteral("INSERT INTO PAST_ImpiantiT (Anno, Serie, IdImpianto, "
                                        "IdContoTp, IdConto, Data) VALUES (2026, 1, :n, 'CL', "
                                        "'C1', :d)"));
        q.bind(QStringLiteral(":n"), QString::fromLatin1(numero))
            .bind(QStringLiteral(":d"), QDate(2026, 3, 1))
            .exec();
        return ultimo("PAST_ImpiantiT", "KImpiantiT");
    }
    // Adds one row with NumOrdine 1024 to header k, holding an article, a manufacturer serial and
    // an internal code.
    void rigaImpianto(int k, const char* art, const char* mat, const char* interno) {
        SqlQuery q(db(), QStringLiteral("INSERT INTO PAST_ImpiantiR (KImpiantiT, NumOrdine, "
                                        "IdProdotto, MatricolaProduttore, CodInterno) "
                                        "VALUES (:k, 1024, :a, :m, :i)"));
        q.bind(QStringLiteral(":k"), k)
            .bind(QStringLiteral(":a"), QString::fromLatin1(art))
            .bind(QStringLiteral(":m"), QString::fromLatin1(mat))
            .bind(QStringLiteral(":i"), QString::fromLatin1(interno))
            .exec();
    }

    TRVESK_ConfigurazioneModulo m_salvata;
    // Keys of the two seeded installations and the contract, filled in by SetUp.
    int m_imp1 = 0;
    int m_imp2 = 0;
    int m_contratto = 0;
};

// Each case sets the link mode and calls CheckArticoloMatricola, where true means go on. For an
// unregistered serial: tnAvviso warns and returns true, tnBloccante shows a message and returns
// false, and tnNessuno returns true silently. tnRichiedi asks a question and returns true for
// "yes" and false for "no".
TEST_P(MatricoleTest, TheArticleCheckFollowsTheRegisterAndTheBlockingLevel) {
    const struct {
        Coll modulo;
        const char* articolo;
        const char* matricola;
        Blocco blocco;
        const char* risposta; ///< the answer to a question, if one is asked
        bool atteso;
        const char* messaggio; ///< "" when nothing is shown
    } casi[] = {
        {Coll::tnMatNonCollegato, "A2", "X", Blocco::tnBloccante, nullptr, true, ""},
        {Coll::tnMatProduttore, "A2", "SN1", Blocco::tnAvviso, nullptr, false, ""},
        {Coll::tnMatProduttore, "ZZ", "SN1", Blocco::tnAvviso, nullptr, false, ""},
        {Coll::tnMatProduttore, "A1", "SN1", Blocco::tnBloccante, nullptr, true, ""},
        {Coll::tnMatInterna, "A1", "NEW", Blocco::tnAvviso, nullptr, true,
         "Non esiste anagrafica articolo/matricola !"},
        {Coll::tnMatEntrambe, "A1", "NEW", Blocco::tnRichiedi, "yes", true,
         "Non Esiste anagrafica articolo/matricola selezionati, continuo ?"},
        {Coll::tnMatEntrambe, "A1", "NEW", Blocco::tnRichiedi, "no", false,
         "Non Esiste anagrafica articolo/matricola selezionati, continuo ?"},
        {Coll::tnMatProduttore, "A1", "NEW", Blocco::tnBloccante, nullptr, false,
         "Non esiste l'anagrafica articolo/matricola selezionata !"},
        {Coll::tnMatProduttore, "A1", "NEW", Blocco::tnNessuno, nullptr, true, ""},
    };
    // One instance serves every case. The prompter is cleared each time, so texts() holds only
    // that case's messages.
    TFVeskDMMatricole m(db());
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.articolo) + "/" + c.matricola + " blocco " +
                     std::to_string(static_cast<int>(c.blocco)));
        VESK_CfgModulo.FlMatCollegata = c.modulo;
        m_prompter.clear();
        // An answer is queued only for cases that expect a question.
        if (c.risposta)
            m_prompter.queueAnswer(QString::fromLatin1(c.risposta));
        EXPECT_EQ(m.CheckArticoloMatricola(QString::fromLatin1(c.articolo),
                                           QString::fromLatin1(c.matricola), c.blocco),
                  c.atteso);
        // An empty messaggio means no text at all is expected. The check reads its first
        // character.
        const QStringList attesi = *c.messaggio ? QStringList{QString::fromUtf8(c.messaggio)}
                                                : QStringList{};
        EXPECT_EQ(m_prompter.texts(), attesi);
    }
}

// Here CheckMatricola returns true when the document must be blocked, the opposite of the article
// check. With tnRichiedi, "yes" gives false and "no" gives true, and with tnAvviso the warning is
// shown and false is returned.
TEST_P(MatricoleTest, ADuplicateSerialIsFoundInOtherDocumentsOnly) {
    const QString impianti = QStringLiteral("Articolo/Matricola già presente su altri Impianti");
    const QString contratti = QStringLiteral("Articolo/Matricola già presente su altri Contratti");
    // Marks a new document. It becomes KTestaDoc -1, so no installation is excluded from the
    // search.
    const int altro = -1;
    const struct {
        Coll modulo;
        TNVESK_TipoDoc tipo;
        int testa; ///< 1: the first installation is the one edited; -1: a new document
        const char* articolo;
        const char* matricola;
        Blocco blocco;
        const char* risposta;
        bool blocca;
        QString messaggio;
    } casi[] = {
        // Off, or a kind that is neither contract nor installation: nothing is looked for.
        {Coll::tnMatNonCollegato, TNVESK_TipoDoc::tnImpianto, altro, "A1", "SN1",
         Blocco::tnBloccante, nullptr, false, {}},
        {Coll::tnMatProduttore, TNVESK_TipoDoc::tnIntervento, altro, "A1", "SN1",
         Blocco::tnBloccante, nullptr, false, {}},
        // The installation being edited does not count against itself.
        {Coll::tnMatProduttore, TNVESK_TipoDoc::tnImpianto, 1, "A1", "SN1", Blocco::tnBloccante,
         nullptr, false, {}},
        {Coll::tnMatProduttore, TNVESK_TipoDoc::tnImpianto, altro, "A1", "SN1",
         Blocco::tnBloccante, nullptr, true, impianti},
        // Another article with the same serial is another thing.
        {Coll::tnMatProduttore, TNVESK_TipoDoc::tnImpianto, altro, "A2", "SN1",
         Blocco::tnBloccante, nullptr, false, {}},
        // The manufacturer's serial is not looked for among internal codes, and back.
        {Coll::tnMatInterna, TNVESK_TipoDoc::tnImpianto, altro, "A1", "SN1",
         Blocco::tnBloccante, nullptr, false, {}},
        {Coll::tnMatProduttore, TNVESK_TipoDoc::tnImpianto, altro, "A1", "INT1",
         Blocco::tnBloccante, nullptr, false, {}},
        {Coll::tnMatInterna, TNVESK_TipoDoc::tnImpianto, altro, "A1", "INT1", Blocco::tnRichiedi,
         "yes", false, impianti + QStringLiteral(" continuo ?")},
        {Coll::tnMatInterna, TNVESK_TipoDoc::tnImpianto, altro, "A1", "INT1", Blocco::tnRichiedi,
         "no", true, impianti + QStringLiteral(" continuo ?")},
        {Coll::tnMatEntrambe, TNVESK_TipoDoc::tnImpianto, altro, "A1", "INT1", Blocco::tnAvviso,
         nullptr, false, impianti},
        {Coll::tnMatEntrambe, TNVESK_TipoDoc::tnImpianto, altro, "A1", "SN9", Blocco::tnNessuno,
         nullptr, false, {}},
        {Coll::tnMatEntrambe, TNVESK_TipoDoc::tnContratto, altro, "A1", "INT2",
         Blocco::tnBloccante, nullptr, true, contratti},
        {Coll::tnMatProduttore, TNVESK_TipoDoc::tnContratto, altro, "A1", "SN1",
         Blocco::tnBloccante, nullptr, false, {}},
        {Coll::tnMatProduttore, TNVESK_TipoDoc::tnImpianto, altro, "A1", "", Blocco::tnBloccante,
         nullptr, false, {}},
    };
    TFVeskDMMatricole m(db());
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.articolo) + "/" + c.matricola + " modulo " +
                     std::to_string(static_cast<int>(c.modulo)) + " blocco " +
                     std::to_string(static_cast<int>(c.blocco)));
        VESK_CfgModulo.FlMatCollegata = c.modulo;
        m_prompter.clear();
        if (c.risposta)
            m_prompter.queueAnswer(QString::fromLatin1(c.risposta));
        TRVESK_CheckMatricola chk;
        // Inizializza runs first so that fields not set below keep their reset values instead of
        // values from a previous case.
        chk.Inizializza();
        chk.FlTipoDoc = c.tipo;
        // Passing installation 1's key makes its own row exclude itself: that case finds SN1
        // nowhere else and returns false.
        chk.KTestaDoc = c.testa == 1 ? m_imp1 : -1;
        chk.IdProdotto = QString::fromLatin1(c.articolo);
        chk.IdMatricola = QString::fromLatin1(c.matricola);
        // Matches the customer seeded in SetUp.
        chk.IdConto = QStringLiteral("C1");
        chk.FlTipoBlocco = c.blocco;
        EXPECT_EQ(m.CheckMatricola(chk), c.blocca);
        EXPECT_EQ(m_prompter.texts(),
                  c.messaggio.isEmpty() ? QStringList{} : QStringList{c.messaggio});
    }
}

// An installation can be deleted until an intervention references it. Call 55 is then referenced
// and blocked, while 56 is free. Only the two refusals add texts, in call order.
TEST_P(MatricoleTest, DeleteChecksAndContractLinks) {
    EXPECT_TRUE(VESK_VerificaCancellazioneConImp(db(), TipoCancellazione::Impianto, m_imp1));
    SqlQuery i(db(), QStringLiteral("INSERT INTO PAST_InterventiT (Anno, IdIntervento, KImpiantiT, "
                                    "KChiamateT) VALUES (2026, '1', :i, 55)"));
    i.bind(QStringLiteral(":i"), m_imp1).exec();
    EXPECT_FALSE(VESK_VerificaCancellazioneConImp(db(), TipoCancellazione::Impianto, m_imp1));
    EXPECT_TRUE(VESK_VerificaCancellazioneConImp(db(), TipoCancellazione::Impianto, m_imp2));
    EXPECT_FALSE(VESK_VerificaCancellazioneConImp(db(), TipoCancellazione::Chiamata, 55));
    EXPECT_TRUE(VESK_VerificaCancellazioneConImp(db(), TipoCancellazione::Chiamata, 56));
    EXPECT_EQ(m_prompter.texts(),
              (QStringList{QStringLiteral("Attenzione. Impianto movimento su interventi !"),
                           QStringLiteral("Attenzione. Ci sono interventi collegati !")}));

    // Linked through the head of the first installation, through a row of the second.
    EXPECT_FALSE(VESK_VerificaContrattoImpianto(db(), m_contratto, m_imp1));
    // The first installation is linked through its header and the second through its row. Both
    // links are then found, while a different contract key finds neither.
    SqlQuery t(db(), QStringLiteral("UPDATE PAST_ImpiantiT SET KContrattiT = :c WHERE KImpiantiT = :i"));
    t.bind(QStringLiteral(":c"), m_contratto).bind(QStringLiteral(":i"), m_imp1).exec();
    SqlQuery r(db(), QStringLiteral("UPDATE PAST_ImpiantiR SET KContrattiT = :c WHERE KImpiantiT = :i"));
    r.bind(QStringLiteral(":c"), m_contratto).bind(QStringLiteral(":i"), m_imp2).exec();
    EXPECT_TRUE(VESK_VerificaContrattoImpianto(db(), m_contratto, m_imp1));
    EXPECT_TRUE(VESK_VerificaContrattoImpianto(db(), m_contratto, m_imp2));
    EXPECT_FALSE(VESK_VerificaContrattoImpianto(db(), m_contratto + 1, m_imp2));

    // The label is number/series, two spaces, "DEL:" and the date as dd/MM/yyyy, followed by " -
    // ". Key 0 yields an empty string.
    EXPECT_EQ(VESK_RiportaEstremiImpianto(db(), m_imp2), QStringLiteral("2/1  DEL: 01/03/2026 - "));
    EXPECT_TRUE(VESK_RiportaEstremiImpianto(db(), 0).isEmpty());
}

// Runs each parameterized test once per backend the macro provides.
ARV_INSTANTIATE_BACKENDS(MatricoleTest);

// Today is passed in, so results do not depend on the clock. An expiry up to giorni days ahead
// counts as expiring: with 10 days, today+10 is "in scadenza" and today+11 is "in garanzia", and
// with 0 days only today itself is. A past date is expired and a null date means no warranty. A
// past obsolescence date gives an empty label even while under warranty.
TEST(EtichettaGaranzia, FollowsTheWarningDaysAndTheObsolescence) {
    const QDate oggi(2026, 12, 13);
    const struct {
        QDate scadenza;
        QDate obsolescenza;
        int giorni;
        const char* atteso;
    } casi[] = {
        {oggi, {}, 0, "[ Garanzia prodotto in scadenza ]"},
        {oggi.addDays(1), {}, 0, "[ Prodotto in garanzia ]"},
        {oggi.addDays(10), {}, 10, "[ Garanzia prodotto in scadenza ]"},
        {oggi.addDays(11), {}, 10, "[ Prodotto in garanzia ]"},
        {oggi.addDays(-1), {}, 30, "[ Garanzia prodotto scaduta ]"},
        {{}, {}, 30, "[ Prodotto non in garanzia ]"},
        {oggi.addDays(5), oggi.addDays(-3), 30, ""},
    };
    for (const auto& c : casi) {
        // Failures are tagged by the ISO expiry date, which is empty for the null-date case.
        SCOPED_TRACE(c.scadenza.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(VESK_EtichettaGaranzia(c.scadenza, c.obsolescenza, c.giorni, oggi),
                  QString::fromUtf8(c.atteso));
    }
}

} // namespace
