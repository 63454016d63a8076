/*
 * Drives the intervention management window through its controller, as a clerk would: open, new,
 * edit, typed field and row values, and saves. A scripted prompter records each message and
 * supplies queued answers. memorizzato stores an intervention straight through the service. apri,
 * apriInModifica and nuovo give a window loaded, in edit or in insert. Each test sets
 * configuration flags or table rows first. It then checks values, row states, messages and stored
 * records. A refusal shows up as a UserError, a SilentAbort or a false trigger. The last ones
 * render the real view and check its widgets and a declaration of intent.
 */
#include "gestioneinterventitest.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "host/reservations.h"
#include "host/sales/totalidocumento.h"
#include "host/masters/masters.h"
#include "host/window/dialogcontroller.h"
#include "host/window/recordlist.h"
#include "interventions/gestione/dialoghiinterventi.h"
#include "interventions/gestione/finestrainterventi.h"
#include "platform/error.h"
#include "host/ui/viewfactory.h"
#include "uiapp.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <iostream>

using namespace arv;
using arv::test::D;

namespace {

/// The intervention window over the service's fixture, with a revenue account on the
/// articles, a labour article, the type "MAN" with a labour row of category 3 and a toner,
/// and one stored intervention of customer C1 with two rows.
class FinestraInterventiTest : public arv::test::GestioneInterventiTest {
protected:
    // When the base fixture skipped the test there is nothing to seed, so none of the inserts
    // below run.
    void SetUp() override {
        GestioneInterventiTest::SetUp();
        if (IsSkipped())
            return;
        run("INSERT INTO PianoConti (IdContoTp, IdConto, DsConto) VALUES ('SC', 'R01', 'Ricavi')");
        run("UPDATE Articoli SET IdContoRicavo = 'R01'");
        // Labour article measured in hours, with minutes as its second unit and a revenue account
        // of its own.
        run("INSERT INTO Articoli (IdProdotto, DsProdotto1, IdUM1, IdIva, IdContoRicavo, IdUM2, "
            "FattConv2, FlTipoCarico) VALUES ('ORE', 'Manodopera', 'H', '22', 'R01', 'MIN', 0.0166667, 11)");
        run("INSERT INTO Magazzini (IdMagazzino, DsMagazzino) VALUES (7, 'Furgone')");
        run("INSERT INTO Listini (IdListino, DsListino) VALUES ('L1', 'Listino 1'), ('L2', 'Listino 2')");
        run("INSERT INTO Banche (IdBanca, DsBanca) VALUES (1, 'Banca'), (2, 'Seconda')");
        run("INSERT INTO Agenzie (IdBanca, IdAgenzia, DsAgenzia) VALUES (1, 11, 'Centro'), "
            "(2, 22, 'Nord')");
        // Type MAN is to be invoiced and has a preset duration of 2.
        run("INSERT INTO PAST_TipIntervT (IdTipoIntervento, DsTipoIntervento, FlFatturare, DurataPre) "
            "VALUES ('MAN', 'Manutenzione', 1, 2)");
        // The INSERT ... SELECT takes the key of the single type just inserted. The template rows
        // are ORE at order 1024 (quantity 2, price 30, category 3) and TONER at 2048 (quantity 1,
        // price 12.5, category 0).
        run("INSERT INTO PAST_TipIntervR (KTipoInterventoT, NumOrdine, TipoRigo, IdProdotto, "
            "Descrizione, Quantita, Prezzo, CatRiga) SELECT KTipoInterventoT, 1024, 1, 'ORE', "
            "'Ore lavoro', 2, 30, 3 FROM PAST_TipIntervT");
        run("INSERT INTO PAST_TipIntervR (KTipoInterventoT, NumOrdine, TipoRigo, IdProdotto, "
            "Descrizione, Quantita, Prezzo, CatRiga) SELECT KTipoInterventoT, 2048, 1, 'TONER', '', "
            "1, 12.5, 0 FROM PAST_TipIntervT");
        // Messages shown while seeding are dropped, so each test sees only its own.
        m_prompter.clear();
    }
    // On failure every message shown is printed with its result, and marked when it was answered,
    // before the base fixture is torn down.
    void TearDown() override {
        if (HasFailure())
            for (const ScriptedPrompter::Shown& m : m_prompter.shown())
                std::cerr << "Messaggio: " << m.request.text.toStdString() << " -> " << m.result
                          << (m.answered ? " (risposto)" : "") << "\n";
        GestioneInterventiTest::TearDown();
    }

    /// A stored intervention of C1 in 2026 with a toner row and a labour row.
    int memorizzato(int numero = 5) {
        // Builds on the base fixture's head, whose stored date the tests expect to be 2026-03-15.
        // It sets year 2026 and the given number, then writes a toner row (PZ) and a labour row
        // (H), each 1 at 10 with warehouse 7 and technician T1. It returns the head key.
        InterventiT t = testa();
        t.Anno = 2026;
        t.IdIntervento = numero;
        t.IdTecnico = QStringLiteral("T1");
        t.IdPagamento = QStringLiteral("RD");
        t.IdDivisa = QStringLiteral("EUR");
        t.Cambio = Decimal(1);
        t.DataInter = t.Data;
        // The head and both rows go in one write transaction, and commit is reached only after all
        // three inserts.
        WriteTx tx(db());
        const int k = m_service.InserisciTesta(t);
        const char* articoli[] = {"TONER", "ORE"};
        for (int i = 0; i < 2; ++i) {
            InterventiR r;
            r.KInterventiT = k;
            // Gives 1024 and 2048, the order-number steps the window itself uses for new rows.
            r.NumOrdine = 1024 * (i + 1);
            r.ProgRiga = i + 1;
            r.TipoRigo = 1;
            r.IdProdotto = QString::fromLatin1(articoli[i]);
            r.Descrizione = r.IdProdotto;
            r.IdUm = i == 0 ? QStringLiteral("PZ") : QStringLiteral("H");
            r.Quantita = Decimal(1);
            r.Prezzo = Decimal(10);
            r.IdIva = QStringLiteral("22");
            r.IdContoRicavo = QStringLiteral("R01");
            r.IdMagazzino = 7;
            r.IdTecnico = QStringLiteral("T1");
            interventi::inserisciRiga(db(), r);
        }
        tx.commit();
        return k;
    }

    // The window code VESK0016F is also the key under which an open intervention is reserved.
    std::unique_ptr<TFVeskViewGestioneInterventi> apri() {
        auto w = std::make_unique<TFVeskViewGestioneInterventi>();
        w->setCode(QStringLiteral("VESK0016F"));
        w->load();
        return w;
    }
    // A failed open or edit is reported with the messages shown, but the window is still returned
    // so the test can go on inspecting it.
    std::unique_ptr<TFVeskViewGestioneInterventi> apriInModifica(int k) {
        auto w = apri();
        EXPECT_TRUE(w->openDocument({{QStringLiteral("KInterventiT"), k}}));
        EXPECT_TRUE(w->trigger(QStringLiteral("Modifica"))) << mostrati().toStdString();
        return w;
    }
    /// A new intervention for C1, technician T1.
    std::unique_ptr<TFVeskViewGestioneInterventi> nuovo() {
        // Setting date, customer and technician runs the window's rules for each, such as the
        // number proposal for the year.
        auto w = apri();
        EXPECT_TRUE(w->trigger(QStringLiteral("Nuovo"))) << mostrati().toStdString();
        w->setValue(QStringLiteral("Data"), QDate(2026, 3, 15));
        w->setValue(QStringLiteral("IdConto"), QStringLiteral("C1"));
        w->setValue(QStringLiteral("IdTecnico"), QStringLiteral("T1"));
        return w;
    }
    // All messages shown so far, joined by '|', so a check can use contains or endsWith across
    // every one of them.
    QString mostrati() const { return m_prompter.texts().join(QLatin1Char('|')); }
    /// Expects `azione` to be refused with exactly `messaggio`.
    template <class F> void rifiutato(F&& azione, const QString& messaggio) {
        // Only a UserError counts as a refusal; any other exception leaves the helper and fails
        // the test.
        try {
            azione();
            ADD_FAILURE() << "accepted; expected " << messaggio.toStdString();
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), messaggio);
        }
    }
    // Reads a head field as a Decimal, so amounts and hours compare exactly.
    Decimal dec(const TFVeskViewGestioneInterventi& w, const char* campo) {
        return Decimal::fromVariant(w.value(QString::fromLatin1(campo)));
    }
    Decimal decRiga(const TFVeskViewGestioneInterventi& w, int i, const char* campo) {
        return Decimal::fromVariant(w.rowValue(i, QString::fromLatin1(campo)));
    }
};

TEST_P(FinestraInterventiTest, TheNumberFollowsTheYearOfANewInterventionAndNeverMovesOnAStoredOne) {
    memorizzato(5);
    auto w = nuovo();
    const int proposto = w->value(QStringLiteral("IdIntervento")).toInt();
    EXPECT_GT(proposto, 0);
    // A number another intervention of the year holds is refused, and the proposal stays.
    rifiutato([&] { w->setValue(QStringLiteral("IdIntervento"), 5); },
              QStringLiteral("Intervento già esistente con il numero impostato!"));
    // The refused number leaves the proposal in place.
    EXPECT_EQ(w->value(QStringLiteral("IdIntervento")).toInt(), proposto);
    // Another year: its own sequence, and the dates follow.
    w->setValue(QStringLiteral("Data"), QDate(2027, 1, 10));
    // With no interventions in 2027 the number restarts at 1, and both intervention and planned
    // dates follow the head date.
    EXPECT_EQ(w->value(QStringLiteral("Anno")).toInt(), 2027);
    EXPECT_EQ(w->value(QStringLiteral("IdIntervento")).toInt(), 1);
    EXPECT_EQ(w->value(QStringLiteral("DataInter")).toDate(), QDate(2027, 1, 10));
    EXPECT_EQ(w->value(QStringLiteral("DataPrev")).toDate(), QDate(2027, 1, 10));
    // Leaving what was typed is asked first.
    EXPECT_FALSE(w->trigger(QStringLiteral("Annulla")));
    // The first Annulla with changes asks; with no answer queued it is not confirmed, so the
    // trigger fails and editing goes on.
    EXPECT_TRUE(mostrati().endsWith(QStringLiteral("Conferma abbandono modifiche?")));
    EXPECT_TRUE(w->isEditing());
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Annulla")));

    // Stored as number 6 in 2026.
    const int k = memorizzato(6);
    auto e = apriInModifica(k);
    rifiutato([&] { e->setValue(QStringLiteral("IdIntervento"), 9); },
              QStringLiteral("Impossibile modificare numero documento!"));
    // The year of a stored intervention is its number's.
    rifiutato([&] { e->setValue(QStringLiteral("Data"), QDate(2027, 2, 1)); },
              QStringLiteral("Impossibile cambiare anno del documento!"));
    // The refused year change puts the stored date back; a date in the same year is accepted and
    // leaves number and year alone.
    EXPECT_EQ(e->value(QStringLiteral("Data")).toDate(), QDate(2026, 3, 15));
    e->setValue(QStringLiteral("Data"), QDate(2026, 4, 1));
    EXPECT_EQ(e->value(QStringLiteral("IdIntervento")).toInt(), 6);
    EXPECT_EQ(e->value(QStringLiteral("Anno")).toInt(), 2026);
}

TEST_P(FinestraInterventiTest, TheTypesFourChoicesWithNewAndLoadedRows) {
    // Each case is the answer given to the question that choosing a type asks when rows already
    // exist. There are two loaded rows and one new. Choice 1 adds the type's two rows for five in
    // all. Choice 2 leaves only the type's two visible and marks both loaded rows deleted. Choices
    // 3 and 4 keep three.
    const struct {
        const char* risposta;
        int righe;       ///< visible rows after the choice
        int eliminate;   ///< loaded rows marked deleted
    } casi[] = {{"1", 5, 0}, {"2", 2, 2}, {"3", 3, 0}, {"4", 3, 0}};
    for (const auto& c : casi) {
        // Each pass stores another 2026 intervention, so the numbers must differ: 10 + 5 + 0 gives
        // 15 on the first pass and 18 on the last.
        const int k = memorizzato(10 + casi[0].righe + (&c - casi));
        auto w = apriInModifica(k);
        w->appendRow();
        w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("TONER"));
        w->setRowText(QStringLiteral("Quantita"), QStringLiteral("1"));
        ASSERT_EQ(w->rowCount(), 3);
        m_prompter.queueAnswer(QString::fromLatin1(c.risposta));
        // The answer is queued first because the question comes while the type is being set.
        w->setValue(QStringLiteral("IdTipoIntervento"), QStringLiteral("MAN"));
        EXPECT_EQ(w->rowCount(), c.righe) << c.risposta;
        int eliminate = 0;
        for (const EditingCopy::Row& r : w->rows().allRows())
            eliminate += r.stato == Stato::Deleted ? 1 : 0;
        EXPECT_EQ(eliminate, c.eliminate) << c.risposta;
        // Every choice takes the type's head data as well: to invoice, duration 2.
        EXPECT_EQ(w->value(QStringLiteral("FlDaFatturare")).toInt(), 1);
        EXPECT_EQ(dec(*w, "DurataPre"), Decimal(2));
        // The edit is discarded with a confirmed Annulla, so the next pass starts clean.
        m_prompter.queueAnswer(QStringLiteral("yes"));
        EXPECT_TRUE(w->trigger(QStringLiteral("Annulla")));
    }
    // Without rows the type's rows come at once, with no question.
    auto w = nuovo();
    // Messages from creating the intervention are dropped, so the check below covers only choosing
    // the type.
    m_prompter.clear();
    w->setValue(QStringLiteral("IdTipoIntervento"), QStringLiteral("MAN"));
    EXPECT_TRUE(m_prompter.shown().isEmpty()) << mostrati().toStdString();
    ASSERT_EQ(w->rowCount(), 2);
    // The labour row keeps the template's article, description, price 30 and category 3.
    EXPECT_EQ(w->rowValue(0, QStringLiteral("IdProdotto")).toString(), QStringLiteral("ORE"));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("Descrizione")).toString(), QStringLiteral("Ore lavoro"));
    EXPECT_EQ(decRiga(*w, 0, "Prezzo"), Decimal(30));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("CatRiga")).toInt(), 3);
    // The toner's description is the customer's own; its price the template's.
    EXPECT_EQ(w->rowValue(1, QStringLiteral("Descrizione")).toString(), QStringLiteral("Toner Rossi"));
    // The customer's own description of the toner is taken, but the price remains the template's
    // 12.5.
    EXPECT_EQ(decRiga(*w, 1, "Prezzo"), D("12.5"));
    // Template order numbers 1024 and 2048 are kept as they are on the new rows.
    EXPECT_EQ(w->rowValue(0, QStringLiteral("NumOrdine")).toInt(), 1024);
    EXPECT_EQ(w->rowValue(1, QStringLiteral("NumOrdine")).toInt(), 2048);
}

TEST_P(FinestraInterventiTest, RulesThatRewriteRowsLeaveNewRowsNewAndDeletedRowsDeleted) {
    // With FlTecnici 1 the change of the head's technician below asks whether to update the rows.
    VESK_CfgModulo.FlTecnici = 1;
    const int k = memorizzato();
    auto w = apriInModifica(k);
    // The labour row is deleted and a toner row appended. Two visible rows remain, a loaded one
    // and a new one, and the deleted one stays in the editing copy.
    ASSERT_TRUE(w->selectRow(1));
    w->deleteRow();
    w->appendRow();
    w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("TONER"));
    ASSERT_EQ(w->rowCount(), 2);
    // The exemption becomes every row's VAT code.
    w->setValue(QStringLiteral("IdEsenzione"), QStringLiteral("E10"));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("IdIva")).toString(), QStringLiteral("E10"));
    EXPECT_EQ(w->rowValue(1, QStringLiteral("IdIva")).toString(), QStringLiteral("E10"));
    // A rule that rewrites rows marks a loaded row Changed but leaves a new row New, so saving
    // still inserts it rather than updating it.
    EXPECT_EQ(w->rowStato(0), Stato::Changed);
    EXPECT_EQ(w->rowStato(1), Stato::New);
    // An emptied exemption gives each row its own VAT back.
    w->setValue(QStringLiteral("IdEsenzione"), QString());
    // Row 0 is the stored toner with VAT 22 and row 1 a new toner whose article also gives 22.
    EXPECT_EQ(w->rowValue(0, QStringLiteral("IdIva")).toString(), QStringLiteral("22"));
    EXPECT_EQ(w->rowValue(1, QStringLiteral("IdIva")).toString(), QStringLiteral("22"));
    // The technician of the head, on every row when the clerk says so.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    // The answer "yes" was queued before this change because the question comes during it.
    w->setValue(QStringLiteral("IdTecnico"), QStringLiteral("T2"));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Aggiorno tecnico su righe intervento ?")));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("IdTecnico")).toString(), QStringLiteral("T2"));
    EXPECT_EQ(w->rowValue(1, QStringLiteral("IdTecnico")).toString(), QStringLiteral("T2"));
    EXPECT_EQ(w->rowStato(1), Stato::New);
    int eliminate = 0;
    for (const EditingCopy::Row& r : w->rows().allRows())
        eliminate += r.stato == Stato::Deleted ? 1 : 0;
    // The deleted row is not revived by either rewrite: exactly one stays Deleted.
    EXPECT_EQ(eliminate, 1);
}

TEST_P(FinestraInterventiTest, TimesAreHoursAndMinutesAndMakeTheDurations) {
    auto w = nuovo();
    // Times are typed as hours with minutes after the comma. So 8,75 is refused (75 minutes), as
    // are 25 and 24,30, being past 24. The secondary span must have a start before its end and
    // must start after the main end (12), so 11 and 13 are refused. A null message means the text
    // is accepted.
    const struct {
        const char* campo;
        const char* ora;
        const char* messaggio; ///< null: accepted
    } casi[] = {
        {"OraIni", "8,75", "Indicare un'orario valido compreso tra 0  e 24"},
        {"OraIni", "25", "Indicare un'orario valido compreso tra 0  e 24"},
        {"OraIni", "24,30", "Indicare un'orario valido compreso tra 0  e 24"},
        {"OraIni", "8,30", nullptr},
        {"OraFin", "12", nullptr},
        {"OraFinSec", "15", "Impostare ora iniziale"},
        {"OraIniSec", "11", "Impostare ora iniziale secondaria maggiore all'ora finale principale"},
        {"OraIniSec", "14", nullptr},
        {"OraFinSec", "13", "Impostare ora finale maggiore all'ora iniziale"},
        {"OraFinSec", "16,15", nullptr},
    };
    for (const auto& c : casi) {
        const QVariant prima = w->value(QString::fromLatin1(c.campo));
        try {
            w->setText(QString::fromLatin1(c.campo), QString::fromLatin1(c.ora));
            EXPECT_EQ(c.messaggio, nullptr) << c.campo << " " << c.ora;
        } catch (const UserError& e) {
            ASSERT_NE(c.messaggio, nullptr) << c.campo << " " << c.ora << ": " << e.text().toStdString();
            EXPECT_EQ(e.text(), QString::fromUtf8(c.messaggio));
            // A refused time leaves the field with the value it had before.
            EXPECT_EQ(w->value(QString::fromLatin1(c.campo)), prima) << c.campo;
        }
    }
    // 8:30-12:00 and 14:00-16:15: three hours and three quarters, for two technicians.
    EXPECT_EQ(dec(*w, "Durata"), D("5.75"));
    // 8:30 to 12:00 is 3.5 hours and 14:00 to 16:15 is 2.25, so the duration is 5.75; with two
    // technicians the total is 11.5.
    w->setValue(QStringLiteral("NrTecnici"), 2);
    EXPECT_EQ(dec(*w, "DurataTotale"), D("11.5"));
}

TEST_P(FinestraInterventiTest, TheHeadsHoursFillTheLabourAndTravelRows) {
    // The toner template row becomes category 4, the travel row, so the type brings one labour and
    // one travel row.
    run("UPDATE PAST_TipIntervR SET CatRiga = 4 WHERE IdProdotto = 'TONER'");
    // Each case sets the module's time unit and per-row technician flag and answers the question
    // the end time asks. 9:00 to 12:30 is 3.5 hours. With "no" the rows keep the type's state, and
    // with unit H or FlTecnici 1 the labour row keeps the template's 2.
    const struct {
        const char* um;
        int flTecnici;
        const char* risposta;
        const char* lavoro;   ///< category 3 after the times
        const char* viaggio;  ///< category 4
    } casi[] = {
        {"", 0, "yes", "3.5", "4"},   // travel 0.5 for the customer's postal code
        {"", 0, "no", "0", "0.5"},    // as the type left them: no hours yet, the travel
        {"H", 0, "yes", "2", "1"},    // a time unit: the rows are their own
        {"", 1, "yes", "2", "4"},     // per-row technicians keep the labour row
    };
    for (const auto& c : casi) {
        VESK_CfgModulo.IdUM = QString::fromLatin1(c.um);
        VESK_CfgModulo.FlTecnici = c.flTecnici;
        auto w = nuovo();
        w->setValue(QStringLiteral("IdTipoIntervento"), QStringLiteral("MAN"));
        ASSERT_EQ(w->rowCount(), 2);
        // The question comes with the end time only, so messages from choosing the type are
        // dropped and the answer is queued just before OraFin.
        m_prompter.clear();
        w->setText(QStringLiteral("OraIni"), QStringLiteral("9"));
        m_prompter.queueAnswer(QString::fromLatin1(c.risposta));
        w->setText(QStringLiteral("OraFin"), QStringLiteral("12,30"));
        EXPECT_EQ(decRiga(*w, 0, "Quantita"), D(c.lavoro)) << c.um << c.flTecnici << c.risposta;
        EXPECT_EQ(decRiga(*w, 1, "Quantita"), D(c.viaggio)) << c.um << c.flTecnici << c.risposta;
        // Discards the intervention so the next case starts from a fresh window with new settings.
        m_prompter.queueAnswer(QStringLiteral("yes"));
        w->trigger(QStringLiteral("Annulla"));
    }
}

TEST_P(FinestraInterventiTest, ACallNumberBringsTheCallIntoANewIntervention) {
    // Call 42 of C1 with destination 2, technician T2, a note and type MAN. Of its two rows only
    // the toner is flagged for the intervention.
    run("INSERT INTO PAST_ChiamateT (Anno, IdChiamata, Data, IdContoTp, IdConto, IdDestinazione, "
        "IdTecnicoAtt, NoteIntervento, IdTipoIntervento, FlChiusa) VALUES (2026, 42, '2026-03-10', "
        "'CL', 'C1', 2, 'T2', 'Stampante ferma', 'MAN', 0)");
    run("INSERT INTO PAST_ChiamateR (KChiamateT, NumOrdine, TipoRigo, IdProdotto, Descrizione, "
        "FlIntervento) SELECT KChiamateT, 1024, 1, 'TONER', 'Toner da cambiare', 1 FROM PAST_ChiamateT");
    run("INSERT INTO PAST_ChiamateR (KChiamateT, NumOrdine, TipoRigo, IdProdotto, Descrizione, "
        "FlIntervento) SELECT KChiamateT, 2048, 2, '', 'Solo per la chiamata', 0 FROM PAST_ChiamateT");
    auto w = apri();
    ASSERT_TRUE(w->trigger(QStringLiteral("Nuovo")));
    w->setValue(QStringLiteral("Data"), QDate(2026, 3, 15));
    // An unknown call number shows its message and aborts silently, leaving the window in insert.
    EXPECT_THROW(w->setValue(QStringLiteral("IdChiamata"), 41), SilentAbort);
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Numero Chiamata non trovato!")));
    w->setValue(QStringLiteral("IdChiamata"), 42);
    EXPECT_EQ(w->value(QStringLiteral("AnnoChiamata")).toInt(), 2026);
    EXPECT_GT(w->value(QStringLiteral("KChiamateT")).toInt(), 0);
    EXPECT_EQ(w->value(QStringLiteral("IdConto")).toString(), QStringLiteral("C1"));
    EXPECT_EQ(w->value(QStringLiteral("IdDestinazione")).toInt(), 2);
    // The call's destination is a real one, so FlTipoDest becomes 1 along with destination 2.
    EXPECT_EQ(w->value(QStringLiteral("FlTipoDest")).toInt(), 1);
    EXPECT_EQ(w->value(QStringLiteral("IdTecnico")).toString(), QStringLiteral("T2"));
    EXPECT_EQ(w->value(QStringLiteral("Note")).toString(), QStringLiteral("Stampante ferma"));
    EXPECT_EQ(w->value(QStringLiteral("IdTipoIntervento")).toString(), QStringLiteral("MAN"));
    // Only the call's rows marked for the intervention.
    ASSERT_EQ(w->rowCount(), 1);
    // Although the call brings type MAN, only the call's flagged row is present, and it keeps its
    // link to the call row.
    EXPECT_EQ(w->rowValue(0, QStringLiteral("IdProdotto")).toString(), QStringLiteral("TONER"));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("Descrizione")).toString(), QStringLiteral("Toner da cambiare"));
    EXPECT_GT(w->rowValue(0, QStringLiteral("KChiamateR")).toInt(), 0);
    // The customer is the call's.
    EXPECT_TRUE(w->isReadOnly(QStringLiteral("IdConto")));
}

TEST_P(FinestraInterventiTest, AContractThatIsNotTheInstallationsIsRefused) {
    // Two contracts of C1 and one installation linked only to the first of them.
    run("INSERT INTO PAST_ContrattiT (Anno, Serie, IdContratto, IdContoTp, IdConto, IdDestinazione) "
        "VALUES (2026, 0, '1', 'CL', 'C1', 0), (2026, 0, '2', 'CL', 'C1', 0)");
    run("INSERT INTO PAST_ImpiantiT (Anno, Serie, IdImpianto, IdContoTp, IdConto, IdDestinazione, "
        "KContrattiT) SELECT 2026, 0, '1', 'CL', 'C1', 0, MIN(KContrattiT) FROM PAST_ContrattiT");
    // Returns the first column of the first row of a one-value query, here a minimum or maximum
    // key.
    const auto chiave = [&](const char* sql) {
        SqlQuery q(db(), QString::fromLatin1(sql));
        q.exec().next();
        return q.value(0).toInt();
    };
    const int primo = chiave("SELECT MIN(KContrattiT) FROM PAST_ContrattiT");
    const int secondo = chiave("SELECT MAX(KContrattiT) FROM PAST_ContrattiT");
    auto w = nuovo();
    int scegli = 0;
    // Replaces how dialogs are shown. It selects the row whose contract or installation key equals
    // scegli, triggers Conferma, and hands the dialog back only when it was accepted, as a clerk's
    // choice would.
    presentatoreDialoghi() = [&](std::unique_ptr<TfdlgBase> d, DialogoConfermato confermato) {
        for (int i = 0; i < d->rowCount(); ++i)
            for (const char* c : {"KContrattiT", "KImpiantiT"})
                if (d->rowFields()->contains(QString::fromLatin1(c)) &&
                    d->rowValue(i, QString::fromLatin1(c)).toInt() == scegli)
                    d->selectRow(i);
        if (d->trigger(QStringLiteral("Conferma")) && d->accepted())
            confermato(*d);
    };
    // Linking the installation brings its contract with it, so KContrattiT becomes the first
    // contract.
    scegli = chiave("SELECT MIN(KImpiantiT) FROM PAST_ImpiantiT");
    ASSERT_TRUE(w->trigger(QStringLiteral("CollegaImpianto"))) << mostrati().toStdString();
    EXPECT_EQ(w->value(QStringLiteral("KImpiantiT")).toInt(), scegli);
    EXPECT_EQ(w->value(QStringLiteral("KContrattiT")).toInt(), primo);
    // Choosing the second contract, which is not the installation's, is refused with a message.
    // The first contract and the installation description stay.
    scegli = secondo;
    w->trigger(QStringLiteral("CollegaContratto"));
    // The default presenter is restored so later tests do not inherit this one.
    presentatoreDialoghi() = {};
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Il contratto indicato non è collegato all'impianto "
                                                   "impostato")))
        << mostrati().toStdString();
    EXPECT_EQ(w->value(QStringLiteral("KContrattiT")).toInt(), primo);
    EXPECT_FALSE(w->value(QStringLiteral("_DsImpianto")).toString().isEmpty());
}

TEST_P(FinestraInterventiTest, AnInvoicedInterventionAndOneInUseAreGuarded) {
    const int k = memorizzato();
    // Marks the stored intervention as carried onto a sales document (number 12, dated
    // 2026-03-31).
    run("UPDATE PAST_InterventiT SET Numero = 12, DataDocumento = '2026-03-31', FlTipoDocumento = 1");
    auto w = apri();
    ASSERT_TRUE(w->openDocument({{QStringLiteral("KInterventiT"), k}}));
    // With FlModIntFat 1 the edit is refused outright. With 0 the clerk is asked, and "no" keeps
    // the window browsing while "yes" opens the edit.
    VESK_CfgModulo.FlModIntFat = 1;
    EXPECT_FALSE(w->trigger(QStringLiteral("Modifica")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Attenzione intervento già evaso su documenti di "
                                                   "vendita. operazione non consentita ")));
    EXPECT_FALSE(w->isEditing());
    VESK_CfgModulo.FlModIntFat = 0;
    m_prompter.queueAnswer(QStringLiteral("no"));
    w->trigger(QStringLiteral("Modifica"));
    EXPECT_FALSE(w->isEditing());
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_TRUE(w->trigger(QStringLiteral("Modifica")));
    EXPECT_TRUE(w->isEditing());
    // The reservation went with the refusals and is held now.
    auto altra = m_company->connect();
    // A second connection holds its own reservations. While the window edits, the same
    // intervention cannot be reserved from it; after Annulla it can.
    Reservations altro(*altra, 2);
    EXPECT_FALSE(altro.Prenota(QStringLiteral("PAST_InterventiT"), QStringLiteral("VESK0016F"), k));
    ASSERT_TRUE(w->trigger(QStringLiteral("Annulla")));
    ASSERT_TRUE(altro.Prenota(QStringLiteral("PAST_InterventiT"), QStringLiteral("VESK0016F"), k));
    m_prompter.clear();
    // Now the other connection holds it, so both edit and delete are refused with the in-use
    // message.
    EXPECT_FALSE(w->trigger(QStringLiteral("Modifica")));
    EXPECT_TRUE(mostrati().startsWith(QStringLiteral("Documento in uso da altro utente")))
        << mostrati().toStdString();
    EXPECT_FALSE(w->trigger(QStringLiteral("Elimina")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Documento in uso da altro utente")));
    // An offer's intervention asks.
    altro.Rilascia(QStringLiteral("PAST_InterventiT"), QStringLiteral("VESK0016F"), k);
    // Document type 4 with no document date is the offer case; it asks, and "no" keeps the window
    // browsing.
    run("UPDATE PAST_InterventiT SET FlTipoDocumento = 4, DataDocumento = NULL");
    ASSERT_TRUE(w->openDocument({{QStringLiteral("KInterventiT"), k}}));
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("no"));
    w->trigger(QStringLiteral("Modifica"));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Attenzione intervento già evaso su offerta.")));
    EXPECT_FALSE(w->isEditing());
}

TEST_P(FinestraInterventiTest, NewRowsTakeTheirDefaultsAndTheNextOrderNumber) {
    // The module's defaults: quantity 1 and not to invoice.
    VESK_CfgModulo.Quantita = Decimal(1);
    VESK_CfgModulo.FlNonFatturare = 1;
    const int k = memorizzato();
    // The stored rows now have order numbers 1024 and 1500.
    run("UPDATE PAST_InterventiR SET NumOrdine = 1500 WHERE NumOrdine = 2048");
    auto w = apriInModifica(k);
    w->setValue(QStringLiteral("IdEsenzione"), QStringLiteral("E10"));
    w->appendRow();
    const int i = w->currentRow();
    // 3072 is 3 x 1024 with two rows before it: neither 1500 + 1024 nor the next step above 1500.
    // ProgRiga is likewise the row's position, 3.
    EXPECT_EQ(w->rowValue(i, QStringLiteral("NumOrdine")).toInt(), 3072);
    EXPECT_EQ(w->rowValue(i, QStringLiteral("ProgRiga")).toInt(), 3);
    // The new row takes the head's exemption as VAT code, the head's technician and customer, the
    // default quantity and flag, and warehouse 7.
    EXPECT_EQ(w->rowValue(i, QStringLiteral("IdIva")).toString(), QStringLiteral("E10"));
    EXPECT_EQ(w->rowValue(i, QStringLiteral("IdTecnico")).toString(), QStringLiteral("T1"));
    EXPECT_EQ(w->rowValue(i, QStringLiteral("IdConto")).toString(), QStringLiteral("C1"));
    EXPECT_EQ(decRiga(*w, i, "Quantita"), Decimal(1));
    EXPECT_EQ(w->rowValue(i, QStringLiteral("FlNonFatturare")).toInt(), 1);
    EXPECT_EQ(w->rowValue(i, QStringLiteral("IdMagazzino")).toInt(), 7);
    w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("TONER"));
    w->appendRow();
    // The next row after the filled one is 4 x 1024.
    EXPECT_EQ(w->rowValue(w->currentRow(), QStringLiteral("NumOrdine")).toInt(), 4096);

    auto n = nuovo();
    n->appendRow();
    // The first row of a new intervention starts at 1024 and progressive 1.
    EXPECT_EQ(n->rowValue(0, QStringLiteral("NumOrdine")).toInt(), 1024);
    EXPECT_EQ(n->rowValue(0, QStringLiteral("ProgRiga")).toInt(), 1);
}

TEST_P(FinestraInterventiTest, AnArticleFillsItsRowAndItsUnitRules) {
    auto w = nuovo();
    w->setValue(QStringLiteral("IdEsenzione"), QString());
    w->appendRow();
    // An unknown article is refused before any row field is filled.
    rifiutato([&] { w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("NESSUNO")); },
              QStringLiteral("Codice prodotto non valido!"));
    w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("TONER"));
    w->setRowText(QStringLiteral("Quantita"), QStringLiteral("1"));
    // The toner fills the customer's own description and code, unit PZ, VAT 22, warehouse 7 and
    // revenue account R01.
    EXPECT_EQ(w->rowValue(0, QStringLiteral("Descrizione")).toString(), QStringLiteral("Toner Rossi"));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("DsCodProdotto")).toString(), QStringLiteral("R-TN"));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("IdUm")).toString(), QStringLiteral("PZ"));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("IdIva")).toString(), QStringLiteral("22"));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("IdMagazzino")).toInt(), 7);
    EXPECT_EQ(w->rowValue(0, QStringLiteral("IdContoRicavo")).toString(), QStringLiteral("R01"));
    // No second unit: the unit stays as it is.
    EXPECT_TRUE(w->isRowReadOnly(QStringLiteral("IdUm")));
    w->appendRow();
    w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("ORE"));
    // ORE has a second unit, so its unit can be changed.
    EXPECT_FALSE(w->isRowReadOnly(QStringLiteral("IdUm")));
    // Both units exist as records, so refusing KG shows that only the article's own units, H and
    // MIN, are accepted.
    run("INSERT INTO UnitaMisura (IdUm, DsUm) VALUES ('KG', 'Chili'), ('MIN', 'Minuti')");
    rifiutato([&] { w->setRowValue(QStringLiteral("IdUm"), QStringLiteral("KG")); },
              QStringLiteral("Unità di misura non valida!"));
    w->setRowValue(QStringLiteral("IdUm"), QStringLiteral("MIN"));
    EXPECT_EQ(w->rowValue(1, QStringLiteral("IdUm")).toString(), QStringLiteral("MIN"));
    // A row's technician brings his warehouse.
    w->setRowValue(QStringLiteral("IdTecnico"), QStringLiteral("T2"));
    // Changing the row's technician changes its warehouse away from T1's 7.
    EXPECT_NE(w->rowValue(1, QStringLiteral("IdMagazzino")).toInt(), 7);
    // Stock on hand for goods; none for labour, which never moves stock.
    EXPECT_TRUE(w->rowValue(0, QStringLiteral("_Giacenza")).isValid());
    // _Giacenza is set for goods and left invalid for labour, so the grid can tell the two apart.
    EXPECT_FALSE(w->rowValue(1, QStringLiteral("_Giacenza")).isValid());
}

TEST_P(FinestraInterventiTest, ABundlesExcessIsOfferedOnceAndCountsFromNothingLeft) {
    // A configured type is needed to create the follow-up intervention for the excess.
    VESK_CfgModulo.IdTipoIntervento = QStringLiteral("MAN");
    run("INSERT INTO PAST_ContrattiT (Anno, Serie, IdContratto, IdContoTp, IdConto, IdDestinazione, "
        "Data) VALUES (2026, 0, '1', 'CL', 'C1', 0, '2026-01-01')");
    // The contract row is a 10-unit bundle with usate already used, and the row is typed with
    // quantita. Each case gives the answer to the bundle question, the expected FlCopie, the
    // quantity to invoice on the follow-up and the expected FlNonFatturare. An empty answer means
    // no question is expected.
    const struct {
        const char* usate;
        const char* quantita;
        const char* risposta;
        int flCopie;
        const char* fatt;
        int nonFatturare;
    } casi[] = {
        {"8", "4", "yes", 1, "2", 1},  // 2 left of 10: 2 to invoice on the follow-up
        {"8", "4", "no", 0, "0", 1},   // kept as typed; the bundle covers it
        {"12", "3", "yes", 1, "3", 1}, // overused: nothing left, the whole 3 (not 5) to invoice
        {"12", "3", "no", 0, "0", 0},  // nothing left: the row itself is invoiced
        {"8", "2", "", 0, "0", 1},     // within the bundle: no question
    };
    for (const auto& c : casi) {
        // The contract row is rebuilt on each pass with that case's used quantity.
        run("DELETE FROM PAST_ContrattiR");
        SqlQuery ins(db(), QStringLiteral(
                               "INSERT INTO PAST_ContrattiR (KContrattiT, NumOrdine, IdProdotto, "
                               "Descrizione, FlCopie, QtaMonteOre, QtaCopieUt, Quantita, DaData, AData) "
                               "SELECT KContrattiT, 1024, 'ORE', 'Monte ore', 3, 10, :u, 1, "
                               "'2026-01-01', '2026-12-31' FROM PAST_ContrattiT"));
        ins.bind(QStringLiteral(":u"), D(c.usate)).exec();
        SqlQuery kr(db(), QStringLiteral("SELECT KContrattiR FROM PAST_ContrattiR"));
        kr.exec().next();
        const int kContrattiR = kr.integer(QStringLiteral("KContrattiR"));
        auto w = nuovo();
        w->appendRow();
        w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("ORE"));
        // The link to the contract row, as "Righe da Contratto" makes it.
        const_cast<EditingCopy&>(w->rows()).setValue(0, QStringLiteral("KContrattiR"), kContrattiR);
        m_prompter.clear();
        // No answer is queued when no question is expected, so an unexpected question cannot take
        // an answer meant for another.
        if (*c.risposta)
            m_prompter.queueAnswer(QString::fromLatin1(c.risposta));
        w->setRowText(QStringLiteral("Quantita"), QString::fromLatin1(c.quantita));
        EXPECT_EQ(mostrati().contains(QStringLiteral("Confermi generazione intervento")), *c.risposta != 0)
            << c.usate << c.quantita << c.risposta;
        // The quantity stays as typed in every case; only the flags and the part to invoice
        // change.
        EXPECT_EQ(decRiga(*w, 0, "Quantita"), D(c.quantita));
        EXPECT_EQ(w->rowValue(0, QStringLiteral("FlCopie")).toInt(), c.flCopie) << c.usate << c.risposta;
        EXPECT_EQ(decRiga(*w, 0, "QuantitaFatt"), D(c.fatt)) << c.usate << c.risposta;
        EXPECT_EQ(w->rowValue(0, QStringLiteral("FlNonFatturare")).toInt(), c.nonFatturare)
            << c.usate << c.risposta;
        m_prompter.queueAnswer(QStringLiteral("yes"));
        w->trigger(QStringLiteral("Annulla"));
    }
    // A value bundle shows where it stands.
    run("DELETE FROM PAST_ContrattiR");
    // A value bundle: 100 in amount, 30 already used.
    run("INSERT INTO PAST_ContrattiR (KContrattiT, NumOrdine, IdProdotto, Descrizione, FlCopie, "
        "ImportoNetto, ValCopieUt, Quantita, DaData, AData) SELECT KContrattiT, 1024, 'ORE', "
        "'Monte a valore', 2, 100, 30, 1, '2026-01-01', '2026-12-31' FROM PAST_ContrattiT");
    {
        SqlQuery kv(db(), QStringLiteral("SELECT KContrattiR FROM PAST_ContrattiR"));
        kv.exec().next();
        auto v = nuovo();
        v->appendRow();
        v->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("ORE"));
        const_cast<EditingCopy&>(v->rows()).setValue(0, QStringLiteral("KContrattiR"),
                                                     kv.integer(QStringLiteral("KContrattiR")));
        m_prompter.clear();
        v->setRowText(QStringLiteral("Prezzo"), QStringLiteral("20"));
        // A price on a row linked to a value bundle shows its residual and used value and marks
        // the row not to invoice.
        EXPECT_TRUE(mostrati().contains(QStringLiteral("Valore Residuo<50")) &&
                    mostrati().contains(QStringLiteral("Valore Utilizzato..<30")))
            << mostrati().toStdString();
        EXPECT_EQ(v->rowValue(0, QStringLiteral("FlNonFatturare")).toInt(), 1);
        m_prompter.queueAnswer(QStringLiteral("yes"));
        v->trigger(QStringLiteral("Annulla"));
    }
    run("DELETE FROM PAST_ContrattiR");
    run("INSERT INTO PAST_ContrattiR (KContrattiT, NumOrdine, IdProdotto, Descrizione, FlCopie, "
        "QtaMonteOre, QtaCopieUt, Quantita, DaData, AData) SELECT KContrattiT, 1024, 'ORE', "
        "'Monte ore', 3, 10, 8, 1, '2026-01-01', '2026-12-31' FROM PAST_ContrattiT");
    // Without a configured type there is no follow-up to make.
    VESK_CfgModulo.IdTipoIntervento.clear();
    auto w = nuovo();
    w->appendRow();
    w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("ORE"));
    SqlQuery kr(db(), QStringLiteral("SELECT KContrattiR FROM PAST_ContrattiR"));
    kr.exec().next();
    const_cast<EditingCopy&>(w->rows()).setValue(0, QStringLiteral("KContrattiR"),
                                                 kr.integer(QStringLiteral("KContrattiR")));
    rifiutato([&] { w->setRowText(QStringLiteral("Quantita"), QStringLiteral("4")); },
              QStringLiteral("Codice tipo intervento non previsto nei parametri configurazione"));
}

TEST_P(FinestraInterventiTest, RowsTakenFromAnOfferKeepTypeArticleAndQuantity) {
    const int k = memorizzato();
    // The toner row is marked as taken from an offer row.
    run("UPDATE PAST_InterventiR SET KOffertaR = 5 WHERE IdProdotto = 'TONER'");
    auto w = apriInModifica(k);
    ASSERT_TRUE(w->selectRow(0));
    // Type, article and quantity of that row are each refused with their own message.
    rifiutato([&] { w->setRowValue(QStringLiteral("TipoRigo"), 4); },
              QStringLiteral("Valore non modificabile"));
    rifiutato([&] { w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("ORE")); },
              QStringLiteral("Prodotto non modificabile (rigo proveniente da offerta cliente)"));
    rifiutato([&] { w->setRowText(QStringLiteral("Quantita"), QStringLiteral("3")); },
              QStringLiteral("Impossibile modificare quantità, rigo preveniente da offerta. Cancellare "
                             "il rigo e selezionarlo nuovamente "));
    // The other row is free.
    ASSERT_TRUE(w->selectRow(1));
    // The labour row has no offer link, so its quantity changes freely.
    w->setRowText(QStringLiteral("Quantita"), QStringLiteral("3"));
    EXPECT_EQ(decRiga(*w, 1, "Quantita"), Decimal(3));
}

TEST_P(FinestraInterventiTest, AmountsRoundHalfAwayInTheCurrencysDecimalsAndTheSummaryAddsThemUp) {
    // A currency with no decimals for prices or amounts, and an exchange rate for it.
    run("INSERT INTO Divise (IdDivisa, DsDivisa, DecPrezzo, DecValore) VALUES ('JPY', 'Yen', 0, 0)");
    run("INSERT INTO Cambi (IdDivisa, DataCambio, Cambio) VALUES ('JPY', '2026-01-01', 0.006)");
    auto w = nuovo();
    // No exemption, no head discount and no payment terms, so the amounts below come from the rows
    // alone.
    w->setValue(QStringLiteral("IdEsenzione"), QString());
    w->setValue(QStringLiteral("Sconto1"), QVariant::fromValue(Decimal()));
    w->setValue(QStringLiteral("IdPagamento"), QString());
    // Two row discounts of 10: 2 x 50,00 is 100,00 gross and 81,00 net.
    w->appendRow();
    w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("TONER"));
    w->setRowText(QStringLiteral("Quantita"), QStringLiteral("2"));
    w->setRowText(QStringLiteral("Prezzo"), QStringLiteral("50"));
    w->setRowText(QStringLiteral("Sconto1"), QStringLiteral("10"));
    w->setRowText(QStringLiteral("Sconto2"), QStringLiteral("10"));
    // 2 x 50 is 100 gross; less 10 % is 90, and less 10 % again is 81 net.
    EXPECT_EQ(decRiga(*w, 0, "_ImportoLordo"), D("100"));
    EXPECT_EQ(decRiga(*w, 0, "_ImportoNetto"), D("81"));
    // A tie: 3 x 0,125 is 0,375, which rounds away from zero.
    w->appendRow();
    w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("TONER"));
    w->setRowText(QStringLiteral("Quantita"), QStringLiteral("3"));
    w->setRowText(QStringLiteral("Prezzo"), QStringLiteral("0,125"));
    // 0.375 is a tie at two decimals and rounds up to 0.38.
    EXPECT_EQ(decRiga(*w, 1, "_ImportoNetto"), D("0.38"));
    // The summary: 81,38 taxable, 22 % VAT.
    w->selectRow(0);
    // Moving to another row is expected to post the one being typed, so the summary includes it.
    // 81 + 0.38 = 81.38, and 22 % of it is 17.9036, which is 17.90. The total is 99.28.
    EXPECT_EQ(dec(*w, "_TotImponibile"), D("81.38"));
    EXPECT_EQ(dec(*w, "_TotIva"), D("17.90"));
    EXPECT_EQ(dec(*w, "_TotDocumento"), D("99.28"));
    // Rows not to invoice stay out of it.
    w->selectRow(1);
    w->setRowValue(QStringLiteral("FlNonFatturare"), 1);
    // With row 1 not to invoice, only row 0's 81 is taxable.
    EXPECT_EQ(dec(*w, "_TotImponibile"), D("81"));
    // A currency without decimals rounds to whole units.
    w->setValue(QStringLiteral("IdDivisa"), QStringLiteral("JPY"));
    // With JPY, 3 x 0.125 = 0.375 rounds to 0; at price 10.5, 3 x 10.5 = 31.5 rounds away from
    // zero to 32. Row 0 stays 81.
    EXPECT_EQ(decRiga(*w, 1, "_ImportoNetto"), D("0"));
    w->setRowText(QStringLiteral("Prezzo"), QStringLiteral("10,5"));
    EXPECT_EQ(decRiga(*w, 1, "_ImportoNetto"), D("32"));
    EXPECT_EQ(decRiga(*w, 0, "_ImportoNetto"), D("81"));
}

TEST_P(FinestraInterventiTest, ARowThatFailsItsCheckKeepsTheClerkOnIt) {
    auto w = nuovo();
    w->appendRow();
    w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("TONER"));
    // A quantity of 0 fails the row check.
    w->setRowText(QStringLiteral("Quantita"), QStringLiteral("0"));
    m_prompter.clear();
    // Leaving the row runs the check, which shows its message and aborts silently, so no second
    // row is added.
    EXPECT_THROW(w->appendRow(), SilentAbort);
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Controllo righe : Manca quantità")))
        << mostrati().toStdString();
    EXPECT_EQ(w->rowCount(), 1);
    // Saving posts the row too: the same check stops it.
    m_prompter.clear();
    EXPECT_FALSE(w->trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Controllo righe : Manca quantità")));
    // Once the quantity is set the row passes and another can be appended.
    w->setRowText(QStringLiteral("Quantita"), QStringLiteral("1"));
    w->appendRow();
    EXPECT_EQ(w->rowCount(), 2);
}

TEST_P(FinestraInterventiTest, AWorkReportTypedAndSavedIsStoredWithItsTotalsAndARefusalKeepsTheTyping) {
    auto w = nuovo();
    // The type adds its two rows. The end time's question is answered "yes", so 9:00 to 11:00 puts
    // 2 hours on the labour row.
    w->setValue(QStringLiteral("IdTipoIntervento"), QStringLiteral("MAN"));
    w->setText(QStringLiteral("OraIni"), QStringLiteral("9"));
    m_prompter.queueAnswer(QStringLiteral("yes"));
    w->setText(QStringLiteral("OraFin"), QStringLiteral("11"));
    w->setValue(QStringLiteral("FlFatto"), 1);
    w->appendRow();
    w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("TONER"));
    w->setRowText(QStringLiteral("Quantita"), QStringLiteral("2"));
    w->setRowText(QStringLiteral("Prezzo"), QStringLiteral("10"));
    const Decimal totale = dec(*w, "_TotDocumento");
    EXPECT_GT(totale, Decimal());
    // A done intervention needs its technician: refused, and nothing typed is lost.
    w->setValue(QStringLiteral("IdTecnico"), QString());
    m_prompter.clear();
    EXPECT_FALSE(w->trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Tecnico intervento mancante!"))) << mostrati().toStdString();
    EXPECT_TRUE(w->isEditing());
    // The refusal keeps the two type rows and the typed toner row, which is still New, and the end
    // time 11.
    EXPECT_EQ(w->rowCount(), 3);
    EXPECT_EQ(w->rowStato(2), Stato::New);
    EXPECT_EQ(dec(*w, "OraFin"), Decimal(11));
    w->setValue(QStringLiteral("IdTecnico"), QStringLiteral("T1"));
    // Once the technician is back the save succeeds and the window leaves editing.
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    EXPECT_FALSE(w->isEditing());
    const int k = w->value(QStringLiteral("KInterventiT")).toInt();
    ASSERT_GT(k, 0);
    const auto righe = interventi::leggiRighe(db(), k);
    ASSERT_EQ(righe.size(), 3);
    EXPECT_EQ(righe[0].Quantita, Decimal(2)); // 9:00 to 11:00
    // The totals records hold what the window showed.
    Masters m(Host::current());
    // The totals engine recomputes from the stored head and rows and must reach the total the
    // window showed before saving.
    TotaliDocumento engine(m, Host::current().config());
    const auto [t, r] = engine.leggi(0, k);
    EXPECT_EQ(engine.calcola(t, r).TotaleDocumento, totale);
    // Saving also wrote at least one totals record for the intervention.
    SqlQuery tot(db(), QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiTot WHERE KInterventiT = :k"));
    tot.bind(QStringLiteral(":k"), k).exec().next();
    EXPECT_GT(tot.value(0).toInt(), 0);
    EXPECT_EQ(dec(*w, "_TotDocumento"), totale);
}

TEST_P(FinestraInterventiTest, ANewHeadDiscountRewritesTheStoredRowsNetAmounts) {
    const int k = memorizzato();
    {
        // The window is closed at the end of this block, so the rows are read only as Salva stored
        // them.
        auto w = apriInModifica(k);
        w->setText(QStringLiteral("Sconto1"), QStringLiteral("10"));
        ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    }
    // Rows nobody touched: 1 x 10,00 less 10 % is 9,00 net of the head's discount.
    for (const InterventiR& r : interventi::leggiRighe(db(), k))
        EXPECT_EQ(r.ImportoNN, Decimal(9)) << r.IdProdotto.toStdString();
}

TEST_P(FinestraInterventiTest, ABundlesExcessSavedOpensItsFollowUpReadyToComplete) {
    // Configures the type for the follow-up; the bundle row has 2 of 10 left.
    VESK_CfgModulo.IdTipoIntervento = QStringLiteral("MAN");
    run("INSERT INTO PAST_ContrattiT (Anno, Serie, IdContratto, IdContoTp, IdConto, IdDestinazione, "
        "Data) VALUES (2026, 0, '1', 'CL', 'C1', 0, '2026-01-01')");
    run("INSERT INTO PAST_ContrattiR (KContrattiT, NumOrdine, IdProdotto, Descrizione, FlCopie, "
        "QtaMonteOre, QtaCopieUt, Quantita, DaData, AData) SELECT KContrattiT, 1024, 'ORE', "
        "'Monte ore', 3, 10, 8, 1, '2026-01-01', '2026-12-31' FROM PAST_ContrattiT");
    SqlQuery kr(db(), QStringLiteral("SELECT KContrattiR FROM PAST_ContrattiR"));
    kr.exec().next();
    auto w = nuovo();
    w->appendRow();
    w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("ORE"));
    const_cast<EditingCopy&>(w->rows()).setValue(0, QStringLiteral("KContrattiR"),
                                                 kr.integer(QStringLiteral("KContrattiR")));
    m_prompter.queueAnswer(QStringLiteral("yes"));
    // Typing 5 with 2 left asks for a follow-up, answered "yes" here, which leaves an excess of 3.
    w->setRowText(QStringLiteral("Quantita"), QStringLiteral("5"));
    // The save itself creates the follow-up and announces its number.
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Generazione automatica nuovo intervento nr")))
        << mostrati().toStdString();
    // The follow-up waits in insert with the excess to invoice.
    EXPECT_EQ(w->editState(), EditState::Insert);
    ASSERT_EQ(w->rowCount(), 1);
    // The follow-up's single row holds the excess 3, is to be invoiced, links back to the saved
    // row and starts at order 1024.
    EXPECT_EQ(decRiga(*w, 0, "Quantita"), Decimal(3));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("FlNonFatturare")).toInt(), 0);
    EXPECT_GT(w->rowValue(0, QStringLiteral("KInterventiRColl")).toInt(), 0);
    EXPECT_EQ(w->rowValue(0, QStringLiteral("NumOrdine")).toInt(), 1024);
    // Saving the follow-up makes two interventions in all.
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    SqlQuery n(db(), QStringLiteral("SELECT COUNT(*) FROM PAST_InterventiT"));
    n.exec().next();
    EXPECT_EQ(n.value(0).toInt(), 2);
}

TEST_P(FinestraInterventiTest, AtTheDesksSizeEveryPageHasItsCaptionsAndTheListShowsTheNewestFirst) {
    // Ensures a widget application exists before any view is built.
    arv::test::uiApp();
    memorizzato(5);
    memorizzato(6);
    // Number 6 now has the later date, so a list in newest-first order puts it first.
    run("UPDATE PAST_InterventiT SET Data = '2026-04-01' WHERE IdIntervento = 6");
    auto controller = std::make_unique<TFVeskViewGestioneInterventi>();
    controller->setIdentity(QStringLiteral("TFVeskViewGestioneInterventi"),
                            QStringLiteral("Gestione Interventi"), OpenMode::Document);
    controller->setCode(QStringLiteral("VESK0016F"));
    controller->load();
    // The raw pointer is taken before createView takes the controller.
    TFVeskViewGestioneInterventi* w = controller.get();
    // On load the window shows the first entry of the list, which is number 6.
    EXPECT_EQ(w->value(QStringLiteral("IdIntervento")).toInt(), 6);
    std::unique_ptr<QWidget> view(createView(std::move(controller)));
    view->resize(1100, 690); // the window area at 1366x768 beside the menu
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Pending layout events run, so that labels, headers and scroll ranges below reflect the shown
    // size.
    QApplication::processEvents();

    // The view's pages live in the QTabWidget named "sections"; accelerator ampersands are
    // stripped from the page titles before comparing.
    auto* sezioni = view->findChild<QTabWidget*>(QStringLiteral("sections"));
    ASSERT_TRUE(sezioni);
    QStringList pagine;
    for (int i = 0; i < sezioni->count(); ++i)
        pagine << sezioni->tabText(i).remove(QLatin1Char('&'));
    // Each of these pages must be present by its title.
    for (const char* p : {"Dati Generali", "Destinazioni", "Dati Fatturazione", "Dati Generali Intervento"})
        EXPECT_TRUE(pagine.contains(QString::fromUtf8(p))) << p << " in " << pagine.join(QLatin1Char(',')).toStdString();
    // No caption is a column's name, on any page or in the rows' grid.
    const QRegularExpression colonna(QStringLiteral("^_?(Id|Fl|K)[A-Z][A-Za-z0-9]*:?$"));
    // Matches raw column names, such as IdConto, FlFatto, KInterventiT or _IdX with an optional
    // colon. Only visible labels and visible grid columns are checked.
    for (const QLabel* l : view->findChildren<QLabel*>())
        EXPECT_FALSE(!l->isHidden() && colonna.match(l->text()).hasMatch()) << l->text().toStdString();
    for (const QTableView* t : view->findChildren<QTableView*>())
        for (int c = 0; c < t->model()->columnCount(); ++c) {
            const QString h = t->model()->headerData(c, Qt::Horizontal).toString();
            if (!t->isColumnHidden(c))
                EXPECT_FALSE(colonna.match(h).hasMatch()) << h.toStdString();
        }
    // The first page is read without scrolling sideways.
    auto* pagina = qobject_cast<QScrollArea*>(sezioni->currentWidget());
    // The current page is a scroll area, and a horizontal maximum of 0 means its content fits the
    // width.
    ASSERT_TRUE(pagina);
    EXPECT_EQ(pagina->horizontalScrollBar()->maximum(), 0);
}

TEST_P(FinestraInterventiTest, ADeclarationOfIntentIsTakenForTheCustomerAndTheDateNotTheDestination) {
    // Turns on declarations of intent in the sales configuration.
    Host::current().config().write(QStringLiteral("HOST"), QStringLiteral("VENDITE"),
                                   QStringLiteral("FlLettereIntento"), QStringLiteral("1"));
    // One declaration of C1 in force from 2026-01-01 to 2026-06-30 with exemption E10.
    run("INSERT INTO LettereIntento (IdContoTp, IdConto, Anno, NumProtocollo, DataProtocollo, "
        "DataInizio, DataFine, IdEsenzione) VALUES ('CL', 'C1', 2026, 'P1', '2026-01-02', "
        "'2026-01-01', '2026-06-30', 'E10')");
    SqlQuery kl(db(), QStringLiteral("SELECT KLettera FROM LettereIntento"));
    kl.exec().next();
    const int lettera = kl.integer(QStringLiteral("KLettera"));
    // The customer (mode 1): the declaration in force at the intervention's date, at once.
    auto w = nuovo();
    // The new intervention is dated 2026-03-15, inside the declaration, so it is taken at once
    // along with its exemption.
    EXPECT_EQ(w->value(QStringLiteral("KLettera")).toInt(), lettera);
    EXPECT_EQ(w->value(QStringLiteral("IdEsenzione")).toString(), QStringLiteral("E10"));
    // Cancelling removes both the declaration and its exemption.
    ASSERT_TRUE(w->trigger(QStringLiteral("CancellaLettera")));
    EXPECT_EQ(w->value(QStringLiteral("KLettera")).toInt(), 0);
    EXPECT_TRUE(w->value(QStringLiteral("IdEsenzione")).toString().isEmpty());
    // The destination (mode 2) never selects one.
    w->setValue(QStringLiteral("FlTipoDest"), 1);
    w->setValue(QStringLiteral("IdDestinazione"), 2);
    // Choosing a destination leaves the declaration empty, but the explicit selection still finds
    // the customer's.
    EXPECT_EQ(w->value(QStringLiteral("KLettera")).toInt(), 0);
    ASSERT_TRUE(w->trigger(QStringLiteral("SelezionaLettera")));
    EXPECT_EQ(w->value(QStringLiteral("KLettera")).toInt(), lettera);
    // The date (mode 0, editing): outside the declaration it goes; back inside it returns.
    w->setValue(QStringLiteral("DataInter"), QDate(2026, 8, 1));
    // 2026-08-01 is past 2026-06-30, so the declaration is dropped and selecting it again finds
    // none.
    EXPECT_EQ(w->value(QStringLiteral("KLettera")).toInt(), 0);
    m_prompter.clear();
    EXPECT_FALSE(w->trigger(QStringLiteral("SelezionaLettera")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Nessuna lettera di intento valida")));
    // One was given in this editing: a new date does not take it again by itself.
    w->setValue(QStringLiteral("DataInter"), QDate(2026, 5, 1));
    // Back inside the period, the declaration is still not taken again, because one was already
    // given in this editing.
    EXPECT_EQ(w->value(QStringLiteral("KLettera")).toInt(), 0);
    // Discards the edit with a confirmed Annulla.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Annulla")));
    // A stored intervention outside the declaration takes it when its date moves inside.
    const int k = memorizzato();
    run("UPDATE PAST_InterventiT SET DataInter = '2026-08-01'");
    auto e = apriInModifica(k);
    // A stored intervention dated outside the period opens with no declaration.
    EXPECT_EQ(e->value(QStringLiteral("KLettera")).toInt(), 0);
    e->setValue(QStringLiteral("DataInter"), QDate(2026, 5, 1));
    // Moving its date inside takes the declaration and puts E10 on its rows as VAT code.
    EXPECT_EQ(e->value(QStringLiteral("KLettera")).toInt(), lettera);
    EXPECT_EQ(e->rowValue(0, QStringLiteral("IdIva")).toString(), QStringLiteral("E10"));
}

TEST_P(FinestraInterventiTest, AnOperatorsTechnicianSeesHisOwnInterventionsUnlessAdministrator) {
    memorizzato(5);
    const int altro = memorizzato(6);
    run("UPDATE PAST_InterventiT SET IdTecnico = 'T2' WHERE IdIntervento = 6");
    // Links technician T1 to the current user's operator, and number 6 belongs to T2.
    SqlQuery u(db(), QStringLiteral("UPDATE PAST_Tecnici SET IdOperatore = :u WHERE IdTecnico = 'T1'"));
    u.bind(QStringLiteral(":u"), Host::current().user().IdUtente).exec();
    VESK_CfgModulo.FlFiltroTecnici = 1;
    {
        auto w = apri();
        // With the filter on, the window restricts itself to T1, so the list holds one
        // intervention only.
        EXPECT_EQ(w->tecnicoFiltro(), QStringLiteral("T1"));
        ASSERT_TRUE(w->recordList());
        EXPECT_EQ(w->recordList()->count(), 1);
        // A new one is his.
        ASSERT_TRUE(w->trigger(QStringLiteral("Nuovo")));
        // A new intervention starts with the filtering technician.
        EXPECT_EQ(w->value(QStringLiteral("IdTecnico")).toString(), QStringLiteral("T1"));
        m_prompter.queueAnswer(QStringLiteral("yes"));
        w->trigger(QStringLiteral("Annulla"));
    }
    // As administrator T1 is not filtered: both interventions are listed, and T2's can be opened.
    run("UPDATE PAST_Tecnici SET FlAmministratore = 1 WHERE IdTecnico = 'T1'");
    auto w = apri();
    EXPECT_TRUE(w->tecnicoFiltro().isEmpty());
    EXPECT_EQ(w->recordList()->count(), 2);
    EXPECT_TRUE(w->openDocument({{QStringLiteral("KInterventiT"), altro}}));
}

TEST_P(FinestraInterventiTest, TypingOnARowWhileBrowsingEditsThatRow) {
    const int k = memorizzato();
    auto w = apri();
    ASSERT_TRUE(w->openDocument({{QStringLiteral("KInterventiT"), k}}));
    // Browsing, with the labour row selected.
    ASSERT_TRUE(w->selectRow(1));
    // The edit starts here (the work report is read again and reserved) on the same row.
    w->setRowText(QStringLiteral("Quantita"), QStringLiteral("3"));
    // Typing on the row starts the edit on that same row. Only row 1 takes the new quantity; row 0
    // stays Loaded.
    EXPECT_TRUE(w->isEditing());
    EXPECT_EQ(decRiga(*w, 1, "Quantita"), Decimal(3));
    EXPECT_EQ(decRiga(*w, 0, "Quantita"), Decimal(1));
    EXPECT_EQ(w->rowStato(0), Stato::Loaded);
}

TEST_P(FinestraInterventiTest, APlannedInterventionIsSavedBeforeItsHoursButNotMarkedDoneWithout) {
    auto w = nuovo();
    w->setValue(QStringLiteral("IdTipoIntervento"), QStringLiteral("MAN"));
    // The type's labour row arrives with no quantity.
    ASSERT_EQ(decRiga(*w, 0, "Quantita"), Decimal()); // labour: no hours typed yet
    // A planned intervention, not yet done, saves without hours.
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    ASSERT_TRUE(w->trigger(QStringLiteral("Modifica")));
    w->setValue(QStringLiteral("FlFatto"), 1);
    m_prompter.clear();
    // Marked done, the same missing quantity stops the save with the row-check message and keeps
    // the window editing.
    EXPECT_FALSE(w->trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Controllo righe : Manca quantità")))
        << mostrati().toStdString();
    EXPECT_TRUE(w->isEditing());
}

// Runs every window test once per configured database backend.
ARV_INSTANTIATE_BACKENDS(FinestraInterventiTest);

} // namespace
