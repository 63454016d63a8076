/*
 * Drives two edit windows as a user would: the technician code table through a CodeTableController
 * built from tecniciDescription, and the intervention types window with its rows. Each fixture
 * fills its lookup tables in SetUp, then creates and loads its window, and destroys the window in
 * TearDown before the base teardown. Actions are fired by name with trigger, whose result tells
 * whether they went through. Field values go through setValue, which throws UserError when a
 * lookup refuses a code. Questions are answered from m_prompter's queue, and its recorded texts
 * are compared with the expected messages.
 */
#include "host/kmessage.h"
#include "host/masters/demodata.h"
#include "host/users.h"
#include "host/window/codetablecontroller.h"
#include "interventions/ui/finestratipiintervento.h"
#include "interventions/ui/finestretecnici.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "support/modulecompany.h"

using namespace arv;

namespace {

/// Host user 2 besides the administrator, a calendar, a group and warehouse 7, a van.
class TecniciTest : public arv::test::ModuleCompanyTest {
protected:
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        if (IsSkipped())
            return;
        // The added user gets code 2, the user the tests link to technicians; 99 stays unknown.
        UserRepository(db()).add(QStringLiteral("Marco Galli"));
        // STD, NORD and warehouse 7 are the codes the lookups must accept.
        run("INSERT INTO PAST_CalendarioT (IdCalendario, DsCalendario) VALUES ('STD', 'Ufficio')");
        run("INSERT INTO PAST_Gruppi (IdGruppo, DsGruppo) VALUES ('NORD', 'Zona nord')");
        run("INSERT INTO Magazzini (IdMagazzino, DsMagazzino) VALUES (7, 'Furgone')");
        // The window is built after the lookup data, so load sees it.
        m_window = std::make_unique<CodeTableController>(tecniciDescription());
        m_window->load();
    }
    void TearDown() override {
        // Released before the base TearDown, so the window never outlives the company data it was
        // loaded from.
        m_window.reset();
        ModuleCompanyTest::TearDown();
    }
    void run(const char* sql) { db().exec(QString::fromUtf8(sql)); }

    /// Types a new technician and saves it; the texts shown.
    QStringList nuovo(const char* id, int operatore, const QStringList& risposte = {}) {
        // Texts are cleared first, so the result holds only what this save showed.
        m_prompter.clear();
        CodeTableController& w = *m_window;
        EXPECT_TRUE(w.trigger(QStringLiteral("Nuovo")));
        w.setValue(QStringLiteral("IdTecnico"), QString::fromLatin1(id));
        w.setValue(QStringLiteral("DsTecnico"), QStringLiteral("Tecnico"));
        // Zero means no user, which leaves IdOperatore unset and brings up the question about a
        // technician without a user.
        if (operatore)
            w.setValue(QStringLiteral("IdOperatore"), operatore);
        // Answers are queued before Salva because its questions are asked during the trigger.
        for (const QString& r : risposte)
            m_prompter.queueAnswer(r);
        // The result of Salva is not checked here; callers look at the returned texts and at
        // salvato.
        w.trigger(QStringLiteral("Salva"));
        return m_prompter.texts();
    }
    bool salvato(const char* id) {
        SqlQuery q(db(), QStringLiteral("SELECT IdTecnico FROM PAST_Tecnici WHERE IdTecnico = :t"));
        q.bind(QStringLiteral(":t"), QString::fromLatin1(id)).exec();
        // True only when the row reached the table, which tells a refused save from a stored one.
        return q.next();
    }

    std::unique_ptr<CodeTableController> m_window;
};

TEST_P(TecniciTest, EachLookUpRefusesAnUnknownCode) {
    CodeTableController& w = *m_window;
    ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
    const struct {
        const char* campo;
        QVariant valore;
        const char* messaggio;
    } cases[] = {{"IdCalendario", QStringLiteral("XX"), "Codice Calendario non trovato!"},
                 {"IdOperatore", 99, "Codice Utente ARV non trovato"},
                 {"IdGruppo", QStringLiteral("SUD"), "Codice Gruppo non trovato !"},
                 {"IdMagazzino", 99, "Codice Magazzino non valido"}};
    // Each unknown code must throw UserError with its own message; if setValue accepts the value,
    // the test fails naming the field.
    for (const auto& c : cases) {
        try {
            w.setValue(QString::fromLatin1(c.campo), c.valore);
            ADD_FAILURE() << c.campo << " taken";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.messaggio));
        }
    }
    // The codes stored in SetUp go through without throwing.
    w.setValue(QStringLiteral("IdCalendario"), QStringLiteral("STD"));
    w.setValue(QStringLiteral("IdMagazzino"), 7);
    w.setValue(QStringLiteral("IdGruppo"), QStringLiteral("NORD"));
}

TEST_P(TecniciTest, ATechnicianWithoutUserIsAskedFor) {
    const QString domanda =
        QStringLiteral("Attenzione nessun operatore ARV abbinato al tecnico, preseguo ?");
    // No keeps the window in Insert with nothing saved, so Salva can be fired again and Yes stores
    // it. With user 2 linked, no question is asked at all.
    EXPECT_EQ(nuovo("T1", 0, {QStringLiteral("no")}), QStringList{domanda});
    EXPECT_FALSE(salvato("T1"));
    EXPECT_EQ(m_window->editState(), EditState::Insert);
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(m_window->trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(salvato("T1"));
    EXPECT_TRUE(nuovo("T2", 2).isEmpty());
    EXPECT_TRUE(salvato("T2"));
}

TEST_P(TecniciTest, AUserBelongsToOneTechnicianInUse) {
    ASSERT_TRUE(nuovo("T1", 2).isEmpty());
    // While T1 uses user 2, a second technician with that user is refused with this message and
    // not stored; Annulla drops the pending insert.
    EXPECT_EQ(nuovo("T2", 2),
              QStringList{QString::fromUtf8("Attenzione operatore già collegato ad altri tecnici !! ")});
    EXPECT_FALSE(salvato("T2"));
    ASSERT_TRUE(m_window->trigger(QStringLiteral("Annulla")));
    // Linked only to an obsolete technician, the user is free.
    run("UPDATE PAST_Tecnici SET FlUtilizzo = 1 WHERE IdTecnico = 'T1'");
    EXPECT_TRUE(nuovo("T3", 2).isEmpty());
    EXPECT_TRUE(salvato("T3"));
}

TEST_P(TecniciTest, ATechnicianNamedByTheModuleIsNotDeleted) {
    ASSERT_TRUE(nuovo("T1", 2).isEmpty());
    // A call naming T1 as its active technician blocks the delete even after Yes to the
    // confirmation; once the call is removed, the same delete goes through.
    run("INSERT INTO PAST_ChiamateT (IdChiamata, Anno, IdTecnicoAtt) VALUES (1, 2026, 'T1')");
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_FALSE(m_window->trigger(QStringLiteral("Elimina")));
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Tecnico T1 usato nelle chiamate"));
    EXPECT_TRUE(salvato("T1"));
    run("DELETE FROM PAST_ChiamateT");
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_TRUE(m_window->trigger(QStringLiteral("Elimina")));
    EXPECT_FALSE(salvato("T1"));
}

ARV_INSTANTIATE_BACKENDS(TecniciTest);

/// Type "MAN" with a product article; row type 1 carries an article, 2 is a description.
class TipiTest : public arv::test::ModuleCompanyTest {
protected:
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        if (IsSkipped())
            return;
        // Row types must exist before any row is typed in the window.
        creaTipiRigoStandard(db());
        run("INSERT INTO UnitaMisura (IdUm, DsUm) VALUES ('PZ', 'Pezzi')");
        // TONER with unit PZ and two descriptions, which a row copies into Descrizione, IdUm and
        // Note01 when the article is typed.
        run("INSERT INTO Articoli (IdProdotto, DsProdotto1, DsProdotto2, IdUM1) "
            "VALUES ('TONER', 'Toner nero', 'Originale', 'PZ')");
        m_window = std::make_unique<TFVeskViewTipiIntervento>();
        m_window->load();
    }
    void TearDown() override {
        m_window.reset();
        ModuleCompanyTest::TearDown();
    }
    void run(const char* sql) { db().exec(QString::fromUtf8(sql)); }
    // Returns -1 when no type is stored at all, so a refused save is told apart from a stored zero
    // duration.
    Decimal durataSalvata() {
        SqlQuery q(db(), QStringLiteral("SELECT DurataPre FROM PAST_TipIntervT"));
        q.exec();
        return q.next() ? q.decimal(QStringLiteral("DurataPre")) : Decimal(-1);
    }
    // Sets type before article, and skips the article when the string is empty; quantity and
    // duration are parsed from text into Decimal.
    void riga(int tipo, const char* articolo, const char* quantita, const char* durata) {
        TFVeskViewTipiIntervento& w = *m_window;
        w.appendRow();
        w.setRowValue(QStringLiteral("TipoRigo"), tipo);
        if (*articolo)
            w.setRowValue(QStringLiteral("IdProdotto"), QString::fromLatin1(articolo));
        w.setRowValue(QStringLiteral("Quantita"), QVariant::fromValue(Decimal::fromString(QString::fromLatin1(quantita))));
        w.setRowValue(QStringLiteral("Durata"), QVariant::fromValue(Decimal::fromString(QString::fromLatin1(durata))));
    }
    /// Saves with a Yes to every question; the texts shown.
    QStringList salva(int risposte = 2) {
        m_prompter.clear();
        for (int i = 0; i < risposte; ++i)
            m_prompter.queueAnswer(QStringLiteral("yes"));
        m_window->trigger(QStringLiteral("Salva"));
        return m_prompter.texts();
    }

    std::unique_ptr<TFVeskViewTipiIntervento> m_window;
};

TEST_P(TipiTest, ThePlannedDurationIsTheSumOfTheRows) {
    TFVeskViewTipiIntervento& w = *m_window;
    ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
    w.setValue(QStringLiteral("IdTipoIntervento"), QStringLiteral("MAN"));
    // DurataPre follows the rows while they are typed, before any save: 1.5 plus 0.75 gives 2.25.
    // Deleting the first row and saving leaves 0.75.
    riga(1, "TONER", "1", "1.5");
    // A valid article fills the row.
    EXPECT_EQ(w.rowValue(0, QStringLiteral("Descrizione")).toString(), QStringLiteral("Toner nero"));
    EXPECT_EQ(w.rowValue(0, QStringLiteral("IdUm")).toString(), QStringLiteral("PZ"));
    EXPECT_EQ(w.rowValue(0, QStringLiteral("Note01")).toString(), QStringLiteral("Originale"));
    riga(2, "", "0", "0.75");
    EXPECT_EQ(Decimal::fromVariant(w.value(QStringLiteral("DurataPre"))), Decimal::fromString(u"2.25"));
    EXPECT_EQ(salva(), QStringList{QStringLiteral("Conferma registrazione?")});
    EXPECT_EQ(durataSalvata(), Decimal::fromString(u"2.25"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Modifica")));
    w.selectRow(0);
    w.deleteRow();
    salva();
    EXPECT_EQ(durataSalvata(), Decimal::fromString(u"0.75"));
}

TEST_P(TipiTest, EachRowCheckAndACodeThatDiffersOnlyInCase) {
    TFVeskViewTipiIntervento& w = *m_window;
    const struct {
        int tipo;
        const char* articolo;
        const char* quantita;
        const char* messaggio;
    } cases[] = {{0, "", "1", "Tipo rigo non valido"}, // a row without a type
                 {1, "", "1", "Codice prodotto errato"},
                 {1, "TONER", "0", "Manca quantità"}};
    // A row with no type, an article row without an article, and an article with zero quantity
    // each stop the save with one message. durataSalvata still at -1 shows nothing was stored.
    for (const auto& c : cases) {
        ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
        w.setValue(QStringLiteral("IdTipoIntervento"), QStringLiteral("MAN"));
        w.appendRow();
        if (c.tipo)
            w.setRowValue(QStringLiteral("TipoRigo"), c.tipo);
        if (*c.articolo)
            w.setRowValue(QStringLiteral("IdProdotto"), QString::fromLatin1(c.articolo));
        w.setRowValue(QStringLiteral("Quantita"), QVariant::fromValue(Decimal::fromString(QString::fromLatin1(c.quantita))));
        EXPECT_EQ(salva(), QStringList{QString::fromUtf8(c.messaggio)});
        EXPECT_EQ(durataSalvata(), Decimal(-1));
        ASSERT_TRUE(w.trigger(QStringLiteral("Annulla")));
    }
    ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
    w.setValue(QStringLiteral("IdTipoIntervento"), QStringLiteral("MAN"));
    // MAN is stored first. A new type typed as man then passes the confirmation but is refused, so
    // codes are compared without regard to case.
    riga(2, "", "0", "1");
    salva();
    ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
    w.setValue(QStringLiteral("IdTipoIntervento"), QStringLiteral("man"));
    EXPECT_EQ(salva(), (QStringList{QStringLiteral("Conferma registrazione?"),
                                    QString::fromUtf8("Codice già utilizzato!")}));
}

TEST_P(TipiTest, AStockReasonThatNeedsAnArrivalWarehouseIsRefused) {
    // SCI has no counterpart, TRC has class 4 and RCA has SCI as IdContropartita; only SCI is
    // expected to be accepted.
    run("INSERT INTO CausaliMag (IdCausale, DsCausale, FlClasse, FlEsistenza, IdContropartita) "
        "VALUES ('SCI', 'Scarico', 1, -1, '')");
    run("INSERT INTO CausaliMag (IdCausale, DsCausale, FlClasse, FlEsistenza, IdContropartita) "
        "VALUES ('TRC', 'Trasferimento: carico', 4, 1, '')");
    run("INSERT INTO CausaliMag (IdCausale, DsCausale, FlClasse, FlEsistenza, IdContropartita) "
        "VALUES ('RCA', 'Scarico con contropartita', 1, -1, 'SCI')");
    TFVeskViewTipiIntervento& w = *m_window;
    for (const char* causale : {"TRC", "RCA"}) {
        ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
        w.setValue(QStringLiteral("IdTipoIntervento"), QStringLiteral("MAN"));
        w.setValue(QStringLiteral("IdCausaleMaga"), QString::fromLatin1(causale));
        EXPECT_EQ(salva().last(), QStringLiteral("Codice Causale non valido")) << causale;
        EXPECT_EQ(durataSalvata(), Decimal(-1));
        ASSERT_TRUE(w.trigger(QStringLiteral("Annulla")));
    }
    ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
    w.setValue(QStringLiteral("IdTipoIntervento"), QStringLiteral("MAN"));
    w.setValue(QStringLiteral("IdCausaleMaga"), QStringLiteral("SCI"));
    salva();
    // With no rows the stored duration is zero, not -1, which shows that SCI was saved.
    EXPECT_EQ(durataSalvata(), Decimal());
}

TEST_P(TipiTest, ATypeInUseAsksBeforeAChangeAndIsNotDeleted) {
    TFVeskViewTipiIntervento& w = *m_window;
    ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
    w.setValue(QStringLiteral("IdTipoIntervento"), QStringLiteral("MAN"));
    salva();
    // An intervention names it in another case.
    run("INSERT INTO PAST_InterventiT (Anno, IdIntervento, IdTipoIntervento) VALUES (2026, 1, 'Man')");
    ASSERT_TRUE(w.trigger(QStringLiteral("Modifica")));
    w.setValue(QStringLiteral("DsTipoIntervento"), QStringLiteral("Manutenzione"));
    m_prompter.clear();
    // Yes confirms the save and No answers the in-use question, so Salva returns false. The
    // following salva with two Yes answers shows both texts.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    m_prompter.queueAnswer(QStringLiteral("no"));
    EXPECT_FALSE(w.trigger(QStringLiteral("Salva")));
    EXPECT_EQ(m_prompter.texts().last(),
              QString::fromUtf8("Attenzione Tipo intervento già utilizzato. Continuo ?"));
    EXPECT_EQ(salva().size(), 2);
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("yes"));
    // Delete asks for confirmation, then refuses with the in-use message even after Yes, and the
    // type stays stored.
    EXPECT_FALSE(w.trigger(QStringLiteral("Elimina")));
    EXPECT_EQ(m_prompter.texts(), (QStringList{QStringLiteral("Conferma cancellazione?"),
                                               QString::fromUtf8("Attenzione Tipo intervento già utilizzato.")}));
    EXPECT_NE(durataSalvata(), Decimal(-1));
}

ARV_INSTANTIATE_BACKENDS(TipiTest);

} // namespace
