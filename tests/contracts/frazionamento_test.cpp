/*
 * Tests that splitting a contract row (frazionamento) or distributing it (ripartizione) replaces
 * it with instalments whose dates, prices and marks follow from the contract duration and the
 * user's answers, and that edits to a stored instalment can be pushed to its siblings. Each test
 * loads one row through carica, queues answers on a ScriptedPrompter set as the current prompter,
 * and calls FrazionaRighe on the data module. The clock is fixed at 1 March 2025 09:30, so every
 * split identifier can be predicted. A refused or cancelled split must leave the single stored row
 * in state Loaded.
 */
#include "contracts/dmcontratti.h"
#include "contracts/ui/frazionarighecontroller.h"
#include "contracts/ui/frazioneupdatecontroller.h"
#include "host/kmessage.h"

#include <gtest/gtest.h>

using namespace arv;

namespace {

// Parses Latin-1 text such as "33.33" into a Decimal, so expected amounts read as written.
Decimal D(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}

// Shares one contract head (key 7, Durata 12, FlGi_Me_An 1, EUR), one data module and one row set,
// both built on the same ParametriImporti m_p.
class FrazionamentoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The prompter must be installed before any split asks its question; TearDown removes it
        // so no later test keeps a pointer to this fixture's prompter.
        setCurrentPrompter(&m_prompter);
        m_testa.KContrattiT = 7;
        m_testa.Durata = 12;
        m_testa.FlGi_Me_An = 1;
        m_testa.IdDivisa = QStringLiteral("EUR");
        // With this fixed clock every split here gets IdRigaFrazionata 20250301093000, the clock
        // written as yyyyMMddhhmmss.
        m_dm.setOrologio([] { return QDateTime(d(2025, 3, 1), QTime(9, 30)); });
    }
    void TearDown() override { setCurrentPrompter(nullptr); }

    /// The contract with one stored row.
    void carica(const QDate& da, const QDate& a, const char* prezzo = "1000",
                const char* quantita = "2") {
        // Key 10 and order 1024 are what the first instalment keeps after a split; IdSchema 3 and
        // QtaCopieUt 7 let the tests see which fields new instalments do not inherit. Each call
        // replaces all rows, so loops can reload the same single row.
        ContrattiR r;
        r.KContrattiR = 10;
        r.KContrattiT = 7;
        r.NumOrdine = 1024;
        r.DaData = da;
        r.AData = a;
        r.Mese = da.month();
        r.Anno = da.year();
        r.AnnoCompetenza = da.year();
        r.Periodi = 1;
        r.Prezzo = D(prezzo);
        r.Quantita = D(quantita);
        r.Descrizione = QStringLiteral("Canone");
        r.IdSchema = 3;
        r.QtaCopieUt = D("7");
        m_righe.carica({r});
    }
    // Always splits the row at index 0, taking a fresh order number from the row set on each call.
    bool fraziona(TFVeskDMContratti& dm,
                  TNVESK_TipoFrazionamento tipo = TNVESK_TipoFrazionamento::tnFrazionamento) {
        return dm.FrazionaRighe(tipo, m_testa, m_righe.nuovoNumOrdine(), m_righe, 0);
    }
    bool fraziona() { return fraziona(m_dm); }
    /// Nothing split: the one stored row, untouched.
    void expectUntouched() {
        ASSERT_EQ(m_righe.count(), 1);
        EXPECT_EQ(m_righe.stato(0), Stato::Loaded);
    }

    ScriptedPrompter m_prompter;
    ParametriImporti m_p;
    // m_p is declared before m_dm and m_righe, so it is built before they are given a reference to
    // it.
    TFVeskDMContratti m_dm{m_p};
    RigheContratto m_righe{m_p};
    ContrattiT m_testa;
};

// Twelve months at 1000 split into 4: each quarter costs 1000 / 4 = 250 and, with quantity 2, has
// gross 500. The first instalment reuses the stored row (key 10, order 1024, state Changed); the
// others are new rows keyed 11 to 13.
TEST_F(FrazionamentoTest, YearInFourQuarters) {
    carica(d(2025, 1, 1), d(2025, 12, 31));
    m_prompter.queueAnswer(QStringLiteral("4"));
    ASSERT_TRUE(fraziona());
    EXPECT_EQ(m_prompter.texts(),
              QStringList{QStringLiteral(
                  "Numero di periodi in cui frazionare la riga (periodo attuale = 12)")});
    ASSERT_EQ(m_righe.count(), 4);
    const QDate periodi[][2] = {{d(2025, 1, 1), d(2025, 3, 31)},
                                {d(2025, 4, 1), d(2025, 6, 30)},
                                {d(2025, 7, 1), d(2025, 9, 30)},
                                {d(2025, 10, 1), d(2025, 12, 31)}};
    for (int i = 0; i < 4; ++i) {
        const ContrattiR r = m_righe.riga(i);
        EXPECT_EQ(r.DaData, periodi[i][0]) << i;
        EXPECT_EQ(r.AData, periodi[i][1]) << i;
        EXPECT_EQ(r.Mese, periodi[i][0].month()) << i;
        EXPECT_EQ(r.Prezzo, D("250")) << i;
        EXPECT_EQ(r.Quantita, D("2")) << i; // the quantity is not divided
        EXPECT_EQ(r.ImportoLordo, D("500")) << i;
        EXPECT_EQ(r.Periodi, 4) << i;
        EXPECT_EQ(r.FlFrazionata, 1) << i;
        EXPECT_EQ(r.NrRataFrazionata, i + 1) << i;
        // All four instalments share one identifier, which is how siblings are recognised later.
        EXPECT_EQ(r.IdRigaFrazionata, QStringLiteral("20250301093000")) << i;
        // Copy quantity is cleared on every instalment, and the schema stays only on the first.
        EXPECT_TRUE(r.QtaCopieUt.isZero()) << i;
        EXPECT_EQ(r.KContrattiR, 10 + i) << i;
        EXPECT_EQ(r.NumOrdine, i == 0 ? 1024 : 2048) << i;
        EXPECT_EQ(r.IdSchema, i == 0 ? 3 : 0) << i;
        EXPECT_EQ(m_righe.stato(i), i == 0 ? Stato::Changed : Stato::New) << i;
    }
}

// 15 March to 31 December counts as 9 months, because the partial March is not charged. So 3
// instalments last 3 months each from the 15th, and the last ends on 14 December, before the old
// end.
TEST_F(FrazionamentoTest, PartialFirstMonthEndsBeforeTheOldEnd) {
    carica(d(2025, 3, 15), d(2025, 12, 31));
    m_prompter.queueAnswer(QStringLiteral("3"));
    ASSERT_TRUE(fraziona());
    EXPECT_TRUE(m_prompter.texts().first().endsWith(QStringLiteral("(periodo attuale = 9)")));
    const QDate attesi[][2] = {{d(2025, 3, 15), d(2025, 6, 14)},
                               {d(2025, 6, 15), d(2025, 9, 14)},
                               {d(2025, 9, 15), d(2025, 12, 14)}};
    ASSERT_EQ(m_righe.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_righe.riga(i).DaData, attesi[i][0]);
        EXPECT_EQ(m_righe.riga(i).AData, attesi[i][1]);
        EXPECT_EQ(m_righe.riga(i).AnnoCompetenza, 2025);
    }
}

// Each start is the original 31 January plus whole months, not the previous end plus a month:
// February clamps to the 28th and March goes back to the 31st. Each end is the day before the next
// start.
TEST_F(FrazionamentoTest, MonthEndStartsLeaveNoDayUncovered) {
    carica(d(2025, 1, 31), d(2026, 1, 30));
    m_prompter.queueAnswer(QStringLiteral("12"));
    ASSERT_TRUE(fraziona());
    ASSERT_EQ(m_righe.count(), 12);
    for (int i = 1; i < 12; ++i)
        EXPECT_EQ(m_righe.riga(i).DaData, m_righe.riga(i - 1).AData.addDays(1)) << i;
    EXPECT_EQ(m_righe.riga(1).DaData, d(2025, 2, 28));
    EXPECT_EQ(m_righe.riga(2).DaData, d(2025, 3, 31));
}

// Each bad answer shows the question, then one Information message, and leaves the row Loaded. For
// example 12 months over 5 periods gives 2,4 months, which is not whole, so it is refused.
TEST_F(FrazionamentoTest, RefusalsChangeNothing) {
    const struct {
        const char* answer;
        const char* message;
    } cases[] = {
        {"5", "Impossibile frazionare il contratto in 2,4 mesi uguali. Mesi del periodo 12! - "
              "modificare periodi"},
        {"0", "Il numero di periodi deve essere almeno 1!"},
        {"-2", "Il numero di periodi deve essere almeno 1!"},
        {"2,5", "'2,5' non è un numero intero valido"},
        {"due", "'due' non è un numero intero valido"},
    };
    // The row is reloaded and the prompter cleared on each pass, so every case starts from the
    // same single row and an empty history.
    for (const auto& c : cases) {
        carica(d(2025, 1, 1), d(2025, 12, 31));
        m_prompter.clear();
        m_prompter.queueAnswer(QString::fromLatin1(c.answer));
        EXPECT_FALSE(fraziona()) << c.answer;
        ASSERT_EQ(m_prompter.shown().size(), 2) << c.answer;
        EXPECT_EQ(m_prompter.shown().at(1).request.text, QString::fromUtf8(c.message));
        EXPECT_EQ(m_prompter.shown().at(1).request.type, MsgType::Information);
        expectUntouched();
    }

    // Cancelling the question ends quietly.
    m_prompter.clear();
    EXPECT_FALSE(fraziona());
    EXPECT_EQ(m_prompter.shown().size(), 1);
    expectUntouched();
}

// These checks run before the question is asked: with Durata 0, or an end date before the start,
// only the error is shown and no period count is requested.
TEST_F(FrazionamentoTest, ContractWithoutDurationOrRowWithoutPeriodIsRefused) {
    m_testa.Durata = 0;
    carica(d(2025, 3, 15), d(2025, 12, 31));
    EXPECT_FALSE(fraziona());
    EXPECT_EQ(m_prompter.texts(),
              QStringList{QStringLiteral(
                  "Durata del contratto non impostata! - impossibile frazionare la riga")});
    expectUntouched();

    m_testa.Durata = 12;
    m_prompter.clear();
    carica(d(2025, 3, 15), d(2025, 3, 1));
    EXPECT_FALSE(fraziona());
    EXPECT_EQ(m_prompter.texts(),
              QStringList{QStringLiteral(
                  "Periodo della riga non valido! - impossibile frazionare la riga")});
    expectUntouched();
}

// With decimali[5] set to 2, 100 over 3 gives 33.33 per instalment. The 0.01 remainder is put on
// none of them, so the total is 99.99.
TEST_F(FrazionamentoTest, DividedPricesAreNotAdjusted) {
    ParametriImporti p;
    p.decimali[5] = 2;
    TFVeskDMContratti dm(p);
    carica(d(2025, 1, 1), d(2025, 12, 31), "100", "1");
    m_prompter.queueAnswer(QStringLiteral("3"));
    ASSERT_TRUE(fraziona(dm));
    Decimal totale;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_righe.riga(i).Prezzo, D("33.33"));
        totale += m_righe.riga(i).Prezzo;
    }
    EXPECT_EQ(totale, D("99.99"));
}

// After the period count a second question asks whether to divide FlCopie and QtaMonteOre. Yes
// keeps FlCopie 3 and gives 100 / 4 = 25 hours each; no clears both on every instalment.
TEST_F(FrazionamentoTest, AllowanceDividedOnlyWhenAsked) {
    for (const bool si : {true, false}) {
        carica(d(2025, 1, 1), d(2025, 12, 31));
        ContrattiR r = m_righe.riga(0);
        r.FlCopie = 3;
        r.QtaMonteOre = D("100");
        m_righe.carica({r});
        m_prompter.clear();
        m_prompter.queueAnswer(QStringLiteral("4"));
        m_prompter.queueAnswer(si ? QStringLiteral("yes") : QStringLiteral("no"));
        ASSERT_TRUE(fraziona());
        EXPECT_EQ(m_prompter.texts().at(1),
                  QStringLiteral("Fraziono anche i monte ore/valori previsti ?"));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m_righe.riga(i).FlCopie, si ? 3 : 0) << si << i;
            EXPECT_EQ(m_righe.riga(i).QtaMonteOre, si ? D("25") : Decimal()) << si << i;
        }
    }
}

// Two rows are split in the same clock second. The second split gets an identifier one second
// later, so the other split's instalments are not counted among row 0's siblings.
TEST_F(FrazionamentoTest, SplitsInTheSameSecondGetTheirOwnIdentifier) {
    carica(d(2025, 1, 1), d(2025, 12, 31));
    ContrattiR altra = m_righe.riga(0);
    altra.KContrattiR = 20;
    QList<ContrattiR> due = {m_righe.riga(0), altra};
    m_righe.carica(due);
    m_prompter.queueAnswer(QStringLiteral("2"));
    m_prompter.queueAnswer(QStringLiteral("2"));
    const int numOrdine = m_righe.nuovoNumOrdine();
    ASSERT_TRUE(m_dm.FrazionaRighe(TNVESK_TipoFrazionamento::tnFrazionamento, m_testa, numOrdine,
                                   m_righe, 0));
    // The first split inserted a row and shifted positions, so the second original row is found
    // again by its key 20.
    const int seconda = m_righe.indiceDi(20);
    ASSERT_TRUE(m_dm.FrazionaRighe(TNVESK_TipoFrazionamento::tnFrazionamento, m_testa, numOrdine,
                                   m_righe, seconda));
    EXPECT_EQ(m_righe.riga(0).IdRigaFrazionata, QStringLiteral("20250301093000"));
    EXPECT_EQ(m_righe.riga(seconda).IdRigaFrazionata, QStringLiteral("20250301093001"));
    EXPECT_EQ(m_dm.righeSorelle(m_righe, 0).size(), 1);
}

// A custom dialog callback receives the computed instalments. Here it raises one price and gives
// instalment 2 an end before its start. Validation names the bad instalment and nothing is
// applied, not even the valid price change.
TEST_F(FrazionamentoTest, DialogEditsAreAppliedOnlyWhenEveryInstalmentIsValid) {
    carica(d(2025, 1, 1), d(2025, 12, 31));
    // A dialog that confirms instalments the user spoiled: the split is refused whole.
    m_dm.setMostraFrazionamento([](TNVESK_TipoFrazionamento, QList<RataFrazionata>& rate,
                                   const ContrattiR&, const ContrattiT&, const QString&) {
        rate[0].Prezzo = D("300");
        rate[1].DataFine = rate[1].DataInizio.addDays(-1);
        return true;
    });
    m_prompter.queueAnswer(QStringLiteral("4"));
    EXPECT_FALSE(fraziona());
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Rata 2: periodo non valido!"));
    expectUntouched();
    EXPECT_EQ(m_righe.riga(0).Prezzo, D("1000"));
}

// In frazionamento mode the dialog lists the 2 instalments and keeps Genera disabled. Setting row
// 1's price to 600 on quantity 2 gives gross 1200, while row 0 keeps 1000 / 2 = 500.
TEST_F(FrazionamentoTest, SplitDialogShowsAndEditsTheInstalments) {
    carica(d(2025, 1, 1), d(2025, 12, 31));
    m_dm.setMostraFrazionamento(TFVeskViewDContrattiFrazionaRighe::mostraCon(
        m_p, [](TFVeskViewDContrattiFrazionaRighe& dlg) {
            EXPECT_EQ(dlg.caption(), QStringLiteral("Gestione Righe Frazionamento / Ripartizione"));
            EXPECT_FALSE(dlg.isActionEnabled(QStringLiteral("Genera")));
            ASSERT_EQ(dlg.rowCount(), 2);
            ASSERT_TRUE(dlg.selectRow(1));
            dlg.setRowText(QStringLiteral("Prezzo"), QStringLiteral("600,00"));
            EXPECT_TRUE(dlg.trigger(QStringLiteral("Conferma")));
        }));
    m_prompter.queueAnswer(QStringLiteral("2"));
    ASSERT_TRUE(fraziona());
    ASSERT_EQ(m_righe.count(), 2);
    EXPECT_EQ(m_righe.riga(0).Prezzo, D("500"));
    EXPECT_EQ(m_righe.riga(1).Prezzo, D("600"));
    EXPECT_EQ(m_righe.riga(1).ImportoLordo, D("1200"));

    // Abandoning the dialog splits nothing.
    carica(d(2025, 1, 1), d(2025, 12, 31));
    // Annulla makes the dialog report a refusal, so the split is dropped.
    m_dm.setMostraFrazionamento(TFVeskViewDContrattiFrazionaRighe::mostraCon(
        m_p,
        [](TFVeskViewDContrattiFrazionaRighe& dlg) { dlg.trigger(QStringLiteral("Annulla")); }));
    m_prompter.queueAnswer(QStringLiteral("2"));
    EXPECT_FALSE(fraziona());
    expectUntouched();
}

// In ripartizione mode the dialog opens empty with the head's FlGi_Me_An, and Genera fails until
// NumeroRate and Valore are set. Valore is each instalment's length in the chosen unit: 3
// instalments of 4 months from 1 January end on 31 December, and 2 of 10 days (unit 0) end on 20
// January, with price 1000 / 2 = 500.
TEST_F(FrazionamentoTest, DistributionGeneratedInTheDialog) {
    const struct {
        const char* quantita;
        int rate, valore, unita;
        const char* prezzoRata;
        const char* quantitaRata;
        QDate fineUltima;
    } cases[] = {
        // Quantity up to 1: the price is divided (format-3 decimals).
        {"1", 3, 4, 1, "333.333", "1", d(2025, 12, 31)},
        // Any other quantity is divided (format-7 decimals) and the price stays.
        {"5", 3, 4, 1, "1000", "1.67", d(2025, 12, 31)},
        {"1", 2, 10, 0, "500", "1", d(2025, 1, 20)},
    };
    for (const auto& c : cases) {
        carica(d(2025, 1, 1), d(2025, 12, 31), "1000", c.quantita);
        m_prompter.clear();
        m_dm.setMostraFrazionamento(TFVeskViewDContrattiFrazionaRighe::mostraCon(
            m_p, [&c](TFVeskViewDContrattiFrazionaRighe& dlg) {
                EXPECT_EQ(dlg.rowCount(), 0);
                EXPECT_EQ(dlg.value(QStringLiteral("FlGi_Me_An")).toInt(), 1);
                EXPECT_FALSE(dlg.trigger(QStringLiteral("Genera")));
                dlg.setValue(QStringLiteral("NumeroRate"), c.rate);
                dlg.setValue(QStringLiteral("Valore"), c.valore);
                dlg.setValue(QStringLiteral("FlGi_Me_An"), c.unita);
                EXPECT_TRUE(dlg.trigger(QStringLiteral("Genera")));
                EXPECT_TRUE(dlg.trigger(QStringLiteral("Conferma")));
            }));
        ASSERT_TRUE(fraziona(m_dm, TNVESK_TipoFrazionamento::tnRipartizione)) << c.quantita;
        // This message comes from the first Genera, before the values were set.
        EXPECT_EQ(m_prompter.texts().first(),
                  QStringLiteral("Numero rate o periodicita non impostate !"));
        ASSERT_EQ(m_righe.count(), c.rate);
        const ContrattiR ultima = m_righe.riga(c.rate - 1);
        EXPECT_EQ(ultima.AData, c.fineUltima) << c.quantita;
        EXPECT_EQ(ultima.Prezzo, D(c.prezzoRata)) << c.quantita;
        EXPECT_EQ(ultima.Quantita, D(c.quantitaRata)) << c.quantita;
        EXPECT_EQ(ultima.Periodi, c.rate);
        EXPECT_EQ(ultima.IdRigaFrazionata, QStringLiteral("20250301093000"));
    }
}

// Starts from four saved quarterly instalments, then changes the description, price, first
// discount and internal code of instalment 1 only. That leaves instalment 1 Changed and its
// siblings unchanged.
class PropagazioneTest : public FrazionamentoTest {
protected:
    void SetUp() override {
        FrazionamentoTest::SetUp();
        carica(d(2025, 1, 1), d(2025, 12, 31));
        m_prompter.queueAnswer(QStringLiteral("4"));
        ASSERT_TRUE(fraziona());
        m_righe.copia().accept(); // saved
        m_prompter.clear();
        ContrattiR r = m_righe.riga(1);
        r.Descrizione = QStringLiteral("Canone rivisto");
        r.Prezzo = D("280");
        r.Sconto1 = D("5");
        r.CodInterno = QStringLiteral("INT-9");
        m_righe.aggiorna(1, r);
    }
    // Runs the update dialog for instalment 1; the callback drives the dialog as a user would.
    bool propaga(const std::function<void(TFpersViewDContrattiFrazioneUpdate&)>& esegui) {
        return TFpersViewDContrattiFrazioneUpdate::propaga(m_dm, m_testa, m_righe, 1, esegui);
    }
};

// The dialog lists the 3 siblings. Ticking Prezzo and CodInterno and confirming copies them to
// every sibling, which also receive Sconto1 and recompute their net. The unticked Descrizione
// keeps its old value.
TEST_F(PropagazioneTest, ChosenFieldsReachEverySibling) {
    ASSERT_TRUE(m_dm.daPropagare(m_righe, 1));
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_TRUE(propaga([](TFpersViewDContrattiFrazioneUpdate& dlg) {
        EXPECT_EQ(dlg.caption(), QStringLiteral("Modifica Righe Frazionate"));
        EXPECT_EQ(dlg.rowCount(), 3);
        dlg.setValue(QStringLiteral("Prezzo"), 1);
        dlg.setValue(QStringLiteral("CodInterno"), 1);
        EXPECT_TRUE(dlg.trigger(QStringLiteral("Conferma")));
        EXPECT_EQ(dlg.rigaModificata(), 1);
    }));
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Confermi Aggiornamento ?")});
    for (int i : {0, 2, 3}) {
        const ContrattiR s = m_righe.riga(i);
        EXPECT_EQ(s.Prezzo, D("280")) << i;
        EXPECT_EQ(s.Sconto1, D("5")) << i;
        EXPECT_EQ(s.CodInterno, QStringLiteral("INT-9")) << i;
        EXPECT_EQ(s.Descrizione, QStringLiteral("Canone")) << i;
        EXPECT_EQ(s.ImportoNetto, D("532")) << i; // 2 x 280 - 5%
        EXPECT_EQ(m_righe.stato(i), Stato::Changed) << i;
    }
    // A sibling just updated is not propagated again, and new or unchanged rows never are.
    EXPECT_FALSE(m_dm.inCorso());
    m_righe.copia().accept();
    EXPECT_FALSE(m_dm.daPropagare(m_righe, 0));
}

// Conferma asks for confirmation and Annulla asks before abandoning. A no to either keeps the
// dialog open; only the final yes closes it, with nothing applied and propaga returning false.
TEST_F(PropagazioneTest, AnswersNoKeepTheDialogOpen) {
    EXPECT_FALSE(propaga([this](TFpersViewDContrattiFrazioneUpdate& dlg) {
        bool chiuso = false;
        QObject::connect(&dlg, &WindowController::closeRequested, [&] { chiuso = true; });
        dlg.setValue(QStringLiteral("Descrizione"), 1);
        m_prompter.queueAnswer(QStringLiteral("no"));
        dlg.trigger(QStringLiteral("Conferma"));
        EXPECT_FALSE(chiuso);
        m_prompter.queueAnswer(QStringLiteral("no"));
        dlg.trigger(QStringLiteral("Annulla"));
        EXPECT_FALSE(chiuso);
        m_prompter.queueAnswer(QStringLiteral("yes"));
        dlg.trigger(QStringLiteral("Annulla"));
        EXPECT_TRUE(chiuso);
    }));
    EXPECT_EQ(m_prompter.texts(), (QStringList{QStringLiteral("Confermi Aggiornamento ?"),
                                               QStringLiteral("Abbandona modifiche ?"),
                                               QStringLiteral("Abbandona modifiche ?")}));
    for (int i : {0, 2, 3})
        EXPECT_EQ(m_righe.riga(i).Descrizione, QStringLiteral("Canone")) << i;
}

// Only an instalment that is stored, still marked as split, and changed qualifies for propagation.
TEST_F(PropagazioneTest, OnlyChangedStoredInstalments) {
    EXPECT_TRUE(m_dm.daPropagare(m_righe, 1));
    EXPECT_FALSE(m_dm.daPropagare(m_righe, 2)); // unchanged
    ContrattiR nuova = m_righe.riga(2);
    nuova.IdRigaFrazionata = QStringLiteral("x");
    const int n = m_righe.aggiungi(nuova);
    EXPECT_FALSE(m_dm.daPropagare(m_righe, n)); // new rows are not stored yet
    ContrattiR sola = m_righe.riga(0);
    sola.FlFrazionata = 0;
    m_righe.aggiorna(0, sola);
    EXPECT_FALSE(m_dm.daPropagare(m_righe, 0)); // not an instalment any more
}

} // namespace
