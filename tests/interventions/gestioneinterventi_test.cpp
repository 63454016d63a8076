/*
 * Tests how the intervention service builds a new head and reads the data linked to it.
 * TestataTest covers GenerazioneInterventoT, which proposes a number and fills empty fields from
 * customer, billing customer, destination, payment and currency. It also covers the insert, which
 * stores the number it actually used. LettureTest covers the single readers for customer,
 * contract, currency and travel data, and what each one empties when it finds nothing. Both rely
 * on testa() and on the customer, destination and currency rows of the GestioneInterventiTest
 * fixture.
 */
#include "gestioneinterventitest.h"

#include "host/kmessage.h"

using namespace arv;
using namespace arv::test;

namespace {

class TestataTest : public GestioneInterventiTest {};

TEST_P(TestataTest, TheBillingCustomerGivesPaymentBankDiscountsAndTransferAccount) {
    InterventiT t = testa();
    t.IdClienteFattTp = QStringLiteral("CL");
    t.IdClienteFatt = QStringLiteral("F1");
    // Generation sets year 2026 and number 1, copies Data into DataInter and DataPrev, and takes
    // payment, bank, agency and discounts from billing customer F1.
    ASSERT_TRUE(m_service.GenerazioneInterventoT(t));
    EXPECT_EQ(t.Anno, 2026);
    EXPECT_EQ(t.IdIntervento, 1);
    EXPECT_EQ(t.IdCliente, QStringLiteral("C1"));
    EXPECT_EQ(t.DataInter, QDate(2026, 3, 15));
    EXPECT_EQ(t.DataPrev, QDate(2026, 3, 15));
    EXPECT_EQ(t.IdPagamento, QStringLiteral("B30"));
    EXPECT_EQ(t.IdBanca, 2);
    EXPECT_EQ(t.IdAgenzia, 22);
    EXPECT_EQ(t.Sconto1, D("10"));
    EXPECT_EQ(t.Sconto2, D("3"));
    // "B30" is a transfer: the customer's own account for transfers comes with it.
    EXPECT_EQ(t.IdContoBonifici, QStringLiteral("60010001"));
    // A foreign currency takes the rate in force at the intervention's date.
    EXPECT_EQ(t.IdDivisa, QStringLiteral("USD"));
    // The USD rate 0.9 dated 1 March is the one in force on 15 March, the intervention's date.
    EXPECT_EQ(t.Cambio, D("0.9"));
    EXPECT_EQ(t.DataCambio, QDate(2026, 3, 1));
    EXPECT_EQ(t.FlTipoDocumento, -1);
    // The number is only proposed: nothing is stored before the head goes in.
    EXPECT_EQ(prossimoNumero(2026), 0);
}

TEST_P(TestataTest, OnlyEmptyFieldsAreFilledAndADestinationComesFirst) {
    InterventiT t = testa();
    // The payment and first discount set by the caller stay. Destination 2, with FlTipoDest 1,
    // supplies bank 1, price list L2 and contact Mario.
    t.IdPagamento = QStringLiteral("B30");
    t.Sconto1 = D("2");
    t.FlTipoDest = 1;
    t.IdDestinazione = 2;
    ASSERT_TRUE(m_service.GenerazioneInterventoT(t));
    EXPECT_EQ(t.IdPagamento, QStringLiteral("B30"));
    EXPECT_EQ(t.Sconto1, D("2"));
    EXPECT_EQ(t.IdBanca, 1);
    EXPECT_EQ(t.IdListino, QStringLiteral("L2"));
    EXPECT_EQ(t.Referente, QStringLiteral("Mario"));
    EXPECT_EQ(t.IdContoBonifici, QString());
    // The home currency.
    EXPECT_EQ(t.Cambio, D("1"));
    EXPECT_EQ(t.DataCambio, QDate(2026, 3, 15));

    // A destination on a head that is not sent to one is dropped.
    InterventiT s = testa();
    // Without FlTipoDest the destination is set to 0, and the price list comes from the customer:
    // L1 instead of L2.
    s.IdDestinazione = 2;
    ASSERT_TRUE(m_service.GenerazioneInterventoT(s));
    EXPECT_EQ(s.IdDestinazione, 0);
    EXPECT_EQ(s.IdListino, QStringLiteral("L1"));
}

TEST_P(TestataTest, AnExemptionNotValidAtTheDateIsDropped) {
    const struct {
        QDate data;
        const char* esenzione;
    } cases[] = {{QDate(2026, 12, 31), "E10"}, {QDate(2027, 1, 4), ""}};
    for (const auto& c : cases) {
        InterventiT t = testa();
        t.Data = c.data;
        ASSERT_TRUE(m_service.GenerazioneInterventoT(t));
        EXPECT_EQ(t.IdEsenzione, QString::fromLatin1(c.esenzione)) << c.data.toString().toStdString();
    }
}

TEST_P(TestataTest, AMissingTechnicianStopsAndUsesNoNumber) {
    InterventiT t = testa();
    // An executed head needs a technician. The first call fails with one message and takes no
    // number, so the next call still gets 1.
    t.FlFatto = 1;
    EXPECT_FALSE(m_service.GenerazioneInterventoT(t));
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Tecnico intervento mancante!")});
    InterventiT u = testa();
    u.FlFatto = 1;
    u.IdTecnico = QStringLiteral("T1");
    ASSERT_TRUE(m_service.GenerazioneInterventoT(u));
    EXPECT_EQ(u.IdIntervento, 1);
}

TEST_P(TestataTest, TheInsertStoresTheNumberItUsedPastATakenOne) {
    InterventiT t = testa();
    ASSERT_TRUE(m_service.GenerazioneInterventoT(t));
    ASSERT_EQ(t.IdIntervento, 1);
    // Another user stored number 1 meanwhile, without the numbering knowing yet.
    run("INSERT INTO PAST_InterventiT (Anno, IdIntervento, Data) VALUES (2026, 1, '2026-03-15')");
    // The insert skips the taken number, writes 2 back into t and moves the counter to 2. The
    // stored head carries no document, with type -1 and no document date.
    const int k = inserisci(t);
    EXPECT_GT(k, 0);
    EXPECT_EQ(t.IdIntervento, 2);
    EXPECT_EQ(prossimoNumero(2026), 2);
    const auto letta = interventi::leggiTesta(db(), k);
    ASSERT_TRUE(letta);
    EXPECT_EQ(letta->IdIntervento, 2);
    EXPECT_EQ(letta->FlTipoDocumento, -1);
    EXPECT_FALSE(letta->DataDocumento.isValid());
}

ARV_INSTANTIATE_BACKENDS(TestataTest);

class LettureTest : public GestioneInterventiTest {
protected:
    /// A head that carries another customer's data, to see what a failed read empties.
    InterventiT piena() const {
        InterventiT t = testa();
        t.IdLingua = 3;
        t.IdBanca = 9;
        t.IdDivisa = QStringLiteral("USD");
        t.Sconto3 = D("4");
        t.IdListino = QStringLiteral("LX");
        t.IdPagamento = QStringLiteral("B30");
        t.IdDestinazione = 2;
        t.FlTipoDest = 1;
        t.IdDestinazioneAmm = 1;
        t.IdEsclusione = QStringLiteral("X");
        t.IdContoBonifici = QStringLiteral("1");
        t.IdAgente1 = QStringLiteral("A9");
        t.IdZona = QStringLiteral("Z9");
        return t;
    }
};

TEST_P(LettureTest, ACustomerNotFoundEmptiesItsFields) {
    InterventiT t = piena();
    // NOPE is not found: the call returns false, shows nothing, and clears every customer-derived
    // field that piena set.
    EXPECT_FALSE(m_service.INT_LeggiDatiCliente(t, QStringLiteral("NOPE"), 0, false));
    // The caller shows its own message.
    EXPECT_TRUE(m_prompter.texts().isEmpty());
    EXPECT_TRUE(t.IdConto.isEmpty());
    EXPECT_EQ(t.IdLingua, 0);
    EXPECT_EQ(t.IdBanca, 0);
    EXPECT_TRUE(t.IdDivisa.isEmpty() && t.IdListino.isEmpty() && t.IdPagamento.isEmpty());
    EXPECT_TRUE(t.Sconto3.isZero());
    EXPECT_EQ(t.IdDestinazione + t.FlTipoDest + t.IdDestinazioneAmm, 0);
    EXPECT_TRUE(t.IdEsclusione.isEmpty() && t.IdContoBonifici.isEmpty());
    EXPECT_TRUE(t.IdAgente1.isEmpty() && t.IdZona.isEmpty());
}

TEST_P(LettureTest, TheDefaultDestinationOverridesOnlyWhereItHasAValue) {
    // FlDestinazioni 2 makes destination 2 the default. With none asked for, 2 is used with L2 and
    // Z2; asking for 3 keeps 3 with the customer's L1 and Z1. In both cases the USD and third
    // discount left by piena are cleared.
    run("UPDATE Clienti SET FlDestinazioni = 2 WHERE IdConto = 'C1'");
    const struct {
        int destinazione;
        int attesa;
        const char* listino;
        const char* zona;
    } cases[] = {{0, 2, "L2", "Z2"}, {3, 3, "L1", "Z1"}};
    for (const auto& c : cases) {
        InterventiT t = piena();
        ASSERT_TRUE(m_service.INT_LeggiDatiCliente(t, QStringLiteral("C1"), c.destinazione, false));
        EXPECT_EQ(t.IdDestinazione, c.attesa);
        EXPECT_EQ(t.FlTipoDest, 1);
        EXPECT_EQ(t.IdListino, QString::fromLatin1(c.listino));
        EXPECT_EQ(t.IdZona, QString::fromLatin1(c.zona));
        // Destination 2 names no payment: the customer's stays.
        EXPECT_EQ(t.IdPagamento, QStringLiteral("RD"));
        EXPECT_EQ(t.IdDivisa, QString());
        EXPECT_TRUE(t.Sconto3.isZero());
    }
}

TEST_P(LettureTest, AContractOrACurrencyNotFound) {
    InterventiT t = piena();
    // Contract 999 does not exist, so the customer, price list, payment, bank, destination and
    // language fields are cleared.
    EXPECT_FALSE(m_service.INT_LeggiDatiContratto(999, t));
    EXPECT_TRUE(t.IdConto.isEmpty() && t.IdListino.isEmpty() && t.IdPagamento.isEmpty());
    EXPECT_EQ(t.IdBanca + t.IdDestinazione + t.FlTipoDest + t.IdDestinazioneAmm + t.IdLingua, 0);

    run("INSERT INTO PAST_ContrattiT (Anno, Serie, IdContratto, IdContoTp, IdConto, IdPagamento, "
        "IdBanca, IdListino, FlTipoDest, IdDestinazione, Sconto1) VALUES (2026, 0, '7', 'CL', "
        "'C1', 'B30', 3, 'LC', 1, 2, 7)");
    SqlQuery q(db(), QStringLiteral("SELECT KContrattiT FROM PAST_ContrattiT"));
    q.exec().next();
    InterventiT c = testa();
    // The contract's own values win: payment B30, bank 3, list LC, destination 2 and discount 7.
    ASSERT_TRUE(m_service.INT_LeggiDatiContratto(q.integer(QStringLiteral("KContrattiT")), c));
    EXPECT_EQ(c.IdPagamento, QStringLiteral("B30"));
    EXPECT_EQ(c.IdBanca, 3);
    EXPECT_EQ(c.IdListino, QStringLiteral("LC"));
    EXPECT_EQ(c.IdDestinazione, 2);
    EXPECT_EQ(c.Sconto1, D("7"));

    m_prompter.clear();
    InterventiT d = testa();
    // An unknown currency fails without a message. USD gives 0.9, and the home currency EUR gives
    // 1, dated on the head's Data.
    EXPECT_FALSE(m_service.INT_LeggiDatiDivisa(d, QStringLiteral("XXX")));
    EXPECT_TRUE(m_prompter.shown().isEmpty());
    ASSERT_TRUE(m_service.INT_LeggiDatiDivisa(d, QStringLiteral("USD")));
    EXPECT_EQ(d.Cambio, D("0.9"));
    ASSERT_TRUE(m_service.INT_LeggiDatiDivisa(d, QStringLiteral("EUR")));
    EXPECT_EQ(d.Cambio, D("1"));
    EXPECT_EQ(d.DataCambio, d.Data);
}

TEST_P(LettureTest, TravelDataOfTheDestinationTheAccountOrThePostalCode) {
    // The account's own record, destination 0, gives 1 hour worth 40; destination 2 has its own
    // record of 3 hours worth 120.
    run("INSERT INTO PAST_DatiCliDes (IdContoTp, IdConto, IdDestinazione, FlDaCap, Trasferta, "
        "Prezzo) VALUES ('CL', 'C1', 0, 0, 1, 40)");
    run("INSERT INTO PAST_DatiCliDes (IdContoTp, IdConto, IdDestinazione, FlDaCap, Trasferta, "
        "Prezzo) VALUES ('CL', 'C1', 2, 0, 3, 120)");
    const struct {
        const char* conto;
        int destinazione;
        int daCap; // FlDaCap of destination 2's record
        const char* ore;
        const char* valore;
    } cases[] = {
        {"C1", 2, 0, "3", "120"}, // the destination's own record
        {"C1", 2, 1, "2", "90"},  // it asks for its postal code: no fall-back to the account's
        {"C1", 3, 0, "1", "40"},  // a destination without a record takes the account's
        {"C1", 0, 0, "1", "40"},
        {"F1", 0, 0, "0", "0"},   // nothing at all: no travel left from before
    };
    // FlDaCap of destination 2 is rewritten before each case. The travel fields start at 9 and 99,
    // so a case that finds nothing must reset them to 0.
    for (const auto& c : cases) {
        SqlQuery u(db(), QStringLiteral("UPDATE PAST_DatiCliDes SET FlDaCap = :f WHERE IdDestinazione = 2"));
        u.bind(QStringLiteral(":f"), c.daCap).exec();
        InterventiT t = testa();
        t.IdConto = QString::fromLatin1(c.conto);
        t.IdDestinazione = c.destinazione;
        t.Trasferta = D("9");
        t.ValoreTrasferta = D("99");
        // The customer's postal code is passed empty and the destination's as 20100. That code
        // gives the 2 hours worth 90 expected when destination 2 asks for its postal code.
        m_service.VESK_DatiTrasferta(t, QStringLiteral(""), QStringLiteral("20100"));
        EXPECT_EQ(t.Trasferta, D(c.ore)) << c.conto << c.destinazione << c.daCap;
        EXPECT_EQ(t.ValoreTrasferta, D(c.valore)) << c.conto << c.destinazione << c.daCap;
    }
    // The account's record asking for the postal code: the customer's.
    run("UPDATE PAST_DatiCliDes SET FlDaCap = 1 WHERE IdDestinazione = 0");
    InterventiT t = testa();
    // Now the customer's code 40100 is passed and the destination's left empty, giving 0.5 hours
    // worth 20.
    m_service.VESK_DatiTrasferta(t, QStringLiteral("40100"), QString());
    EXPECT_EQ(t.Trasferta, D("0.5"));
    EXPECT_EQ(t.ValoreTrasferta, D("20"));
}

ARV_INSTANTIATE_BACKENDS(LettureTest);

} // namespace
