/*
 * Drives the call module's code-table windows the way a user would: each window is opened through
 * the module's choice table and the window registry, then Nuovo, typed fields and Salva or Elimina
 * are triggered. The tests run against every database backend through ARV_INSTANTIATE_BACKENDS and
 * read the messages the windows show from the fixture's prompter. They check that valid records
 * save, and that missing or duplicate codes and unknown references are refused with their message.
 * They also check that a code used by calls, call rows, technicians or objects cannot be deleted,
 * that a provisional customer links only to an existing customer, and that the demo data is
 * written once.
 */
#include "calls/demochiamate.h"
#include "calls/ui/finestrechiamate.h"
#include "core/choicetable.h"
#include "host/window/codetablecontroller.h"
#include "host/window/windowregistry.h"
#include "platform/sqlquery.h"
#include "support/modulecompany.h"

using namespace arv;

namespace {

// The helpers work on the fixture's db() and m_prompter, which ModuleCompanyTest provides.
class TabelleChiamateTest : public arv::test::ModuleCompanyTest {
protected:
    /// The window the module's choice table opens for `code`, loaded.
    std::unique_ptr<WindowController> apri(const QString& code) {
        // Registering the call windows first lets the registry resolve the class names in the
        // choice table; this runs on every open.
        registerCallWindows();
        // The first matching row decides. If its window class is unknown the loop stops and a
        // failure is recorded, without trying later rows.
        for (const ChoiceRow& row : choiceTable()) {
            if (!row.matches(code))
                continue;
            const WindowClass* c = WindowRegistry::instance().findClass(row.windowClass);
            if (!c)
                break;
            auto w = c->create();
            // load runs before returning, so the caller can trigger actions at once.
            w->load();
            return w;
        }
        ADD_FAILURE() << "no window for " << code.toStdString();
        return nullptr;
    }
    /// Nuovo, the values typed, Salva: whether it was saved.
    bool nuovo(WindowController& w, const QList<std::pair<const char*, const char*>>& valori) {
        // Any refused step returns false, so a field rejected while typing counts as not saved;
        // otherwise only the Salva result says whether the record was written.
        if (!w.trigger(QStringLiteral("Nuovo")))
            return false;
        for (const auto& [campo, testo] : valori)
            if (!w.trySetText(QString::fromLatin1(campo), QString::fromUtf8(testo)))
                return false;
        return w.trigger(QStringLiteral("Salva"));
    }
    // Raw SQL seeds rows that the windows' checks look up or that keep a code in use; its result
    // is not checked.
    void sql(const char* text) { SqlQuery(db(), QString::fromLatin1(text)).exec(); }
};

using Valori = QList<std::pair<const char*, const char*>>;

TEST_P(TabelleChiamateTest, EachCodeWindowSavesItsCodesAndRefusesWhatThePartForbids) {
    // Seeding intervention type VER lets the objects window accept it in its valid case, while
    // NOPE is refused.
    sql("INSERT INTO PAST_TipIntervT (IdTipoIntervento, DsTipoIntervento) VALUES ('VER', "
        "'Verifica')");
    // Each case saves one valid record, then tries an invalid one on a new record. The invalid
    // save must fail and show at least one message, and when messaggio is set the first message
    // must equal it. The VESK0009F invalid case reuses the code just saved to reach the duplicate
    // check, and VESK0063F asks only for a refusal.
    const struct {
        const char* code;
        Valori valido;
        Valori invalido; ///< typed on a new record; the first refusal is the message
        const char* messaggio;
    } casi[] = {
        {"VESK0007F",
         {{"IdTipoChiamata", "ASS"}, {"DsTipoChiamata", "Assistenza"}},
         {{"DsTipoChiamata", "Senza codice"}},
         "Campo obbligatorio, inserire un valore!"},
        {"VESK0009F",
         {{"IdTipoGuasto", "HW"}, {"DsTipoGuasto", "Guasto"}},
         {{"IdTipoGuasto", "HW"}},
         "Codice già utilizzato!"},
        {"VESK0061F",
         {{"IdGruppo", "TEC"}, {"DsGruppo", "Tecnici"}},
         {{"DsGruppo", "x"}},
         "Campo obbligatorio, inserire un valore!"},
        {"VESK0062F",
         {{"IdStatoChi", "9"}, {"DsStatoChi", "Risolta"}, {"FlChiusa", "1"}},
         {{"DsStatoChi", "Senza numero"}},
         "Campo obbligatorio, inserire un valore!"},
        {"VESK0063F",
         {{"IdTipoMez", "TEL"}, {"DsTipoMez", "Telefono"}, {"FlTipoChiamata", "2"}},
         {{"IdTipoMez", "FAX"}, {"FlTipoChiamata", "5"}},
         nullptr},
        {"VESK0040F",
         {{"IdUbicazione", "SEDE"}, {"DsUbicazione", "Presso il cliente"}},
         {{"DsUbicazione", "x"}},
         "Campo obbligatorio, inserire un valore!"},
        {"VESK0064F",
         {{"IdOggetto", "FERMO"},
          {"DsOggetto", "Macchina ferma"},
          {"IdUbicazione", "SEDE"},
          {"IdTipoIntervento", "VER"},
          {"Tempistica", "4"},
          {"FlEmail", "1"}},
         {{"IdOggetto", "X1"}, {"IdUbicazione", "NOPE"}},
         "Ubicazione non trovata"},
        {"VESK0064F",
         {{"IdOggetto", "INFO"}, {"DsOggetto", "Informazioni"}},
         {{"IdOggetto", "X2"}, {"IdTipoIntervento", "NOPE"}},
         "Tipo Intervento non trovato"},
        {"VESK0065F",
         {{"IdEsito", "RIS"}, {"DsEsisto", "Risolto"}, {"IdStatoChi", "9"}},
         {{"IdEsito", "X3"}, {"IdStatoChi", "4"}},
         "Codice stato chiamata non trovato !"},
        {"VESK0047F",
         {{"IdArgome", "STAMPA"}, {"DsArgome", "Stampanti"}},
         {{"DsArgome", "x"}},
         "Campo obbligatorio, inserire un valore!"},
        {"VESK0048F",
         {{"IdSottoArg", "DRV"}, {"DsSottoK", "Driver"}},
         {{"DsSottoK", "x"}},
         "Campo obbligatorio, inserire un valore!"},
    };
    // The cases share one database, so records saved earlier, such as location SEDE and state 9,
    // exist for later windows that refer to them.
    for (const auto& c : casi) {
        auto w = apri(QString::fromLatin1(c.code));
        ASSERT_TRUE(w) << c.code;
        // Cleared before each attempt, so the texts joined into a failure report belong to that
        // attempt only.
        m_prompter.clear();
        EXPECT_TRUE(nuovo(*w, c.valido))
            << c.code << ": " << m_prompter.texts().join(u'|').toStdString();
        m_prompter.clear();
        EXPECT_FALSE(nuovo(*w, c.invalido)) << c.code;
        ASSERT_FALSE(m_prompter.texts().isEmpty()) << c.code;
        if (c.messaggio)
            EXPECT_EQ(m_prompter.texts().first(), QString::fromUtf8(c.messaggio)) << c.code;
    }
    // An outcome without a state is refused at save too, as the demo writes through the same
    // checks.
    auto esiti = apri(QStringLiteral("VESK0065F"));
    m_prompter.clear();
    // IdStatoChi is left empty here, and the save still fails with the state lookup message.
    EXPECT_FALSE(nuovo(*esiti, {{"IdEsito", "X4"}, {"DsEsisto", "Senza stato"}}));
    EXPECT_EQ(m_prompter.texts().value(0), QStringLiteral("Codice stato chiamata non trovato !"));
}

TEST_P(TabelleChiamateTest, ACodeInUseIsNotDeleted) {
    // Each case names the window, the code field with the value saved in the first loop, and the
    // in-use message that its Elimina must show.
    const struct {
        const char* code;
        Valori codice;
        const char* messaggio;
    } casi[] = {
        {"VESK0007F", {{"IdTipoChiamata", "ASS"}}, "Codice ASS utilizzato nelle chiamate"},
        {"VESK0009F", {{"IdTipoGuasto", "HW"}}, "Codice HW utilizzato nelle chiamate"},
        {"VESK0061F", {{"IdGruppo", "TEC"}}, "Codice TEC utilizzato dai tecnici"},
        {"VESK0062F", {{"IdStatoChi", "9"}}, "Codice 9 utilizzato nelle chiamate"},
        {"VESK0063F", {{"IdTipoMez", "TEL"}}, "Codice TEL utilizzato nei movimenti delle chiamate"},
        {"VESK0040F", {{"IdUbicazione", "SEDE"}}, "Codice SEDE utilizzato negli oggetti chiamata"},
        {"VESK0064F", {{"IdOggetto", "FERMO"}}, "Codice FERMO utilizzato nelle chiamate"},
        {"VESK0065F", {{"IdEsito", "RIS"}}, "Codice RIS utilizzato nei movimenti delle chiamate"},
        {"VESK0047F", {{"IdArgome", "STAMPA"}}, "Codice STAMPA utilizzato nelle chiamate"},
        {"VESK0048F",
         {{"IdSottoArg", "DRV"}},
         "Codice DRV utilizzato nei movimenti delle chiamate"},
    };
    for (const auto& c : casi) {
        auto w = apri(QString::fromLatin1(c.code));
        ASSERT_TRUE(w);
        Valori v = c.codice;
        // The outcomes window needs an existing state to save, so state 9, saved earlier by the
        // VESK0062F case, is added to its values.
        if (QByteArray(c.code) == "VESK0065F")
            v.append(std::pair<const char*, const char*>{"IdStatoChi", "9"});
        ASSERT_TRUE(nuovo(*w, v)) << c.code << m_prompter.texts().join(u'|').toStdString();
    }
    // These inserts reference every saved code. The call head uses type, fault, state, object and
    // topic, the call row uses medium, outcome and sub-topic, a technician uses the group, and a
    // second object uses the location.
    sql("INSERT INTO PAST_ChiamateT (IdChiamata, Anno, IdTipoChiamata, IdTipoGuasto, IdStatoChi, "
        "IdOggetto, IdArgome) VALUES (1, 2026, 'ASS', 'HW', 9, 'FERMO', 'STAMPA')");
    sql("INSERT INTO PAST_ChiamateD (KChiamateT, IdTipoMez, IdEsito, IdSottoArg) VALUES (1, 'TEL', "
        "'RIS', 'DRV')");
    sql("INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico, IdGruppo) VALUES ('T1', 'Tecnico', "
        "'TEC')");
    sql("INSERT INTO PAST_Oggetti (IdOggetto, IdUbicazione) VALUES ('ALTRO', 'SEDE')");
    for (const auto& c : casi) {
        auto w = apri(QString::fromLatin1(c.code));
        // initForm loads the record by its code value. The queued yes answers the delete
        // confirmation, so the refusal must come from the in-use check and not from a No.
        ASSERT_TRUE(w->initForm(QString::fromLatin1(c.codice.first().second))) << c.code;
        m_prompter.clear();
        m_prompter.queueAnswer(QStringLiteral("yes"));
        EXPECT_FALSE(w->trigger(QStringLiteral("Elimina"))) << c.code;
        EXPECT_TRUE(m_prompter.texts().contains(QString::fromUtf8(c.messaggio)))
            << c.code << ": " << m_prompter.texts().join(u'|').toStdString();
        // After the refused delete the form still shows the code.
        EXPECT_EQ(w->text(QString::fromLatin1(c.codice.first().first)),
                  QString::fromLatin1(c.codice.first().second));
    }
    // Free again, the code goes.
    sql("DELETE FROM PAST_ChiamateT");
    auto tipi = apri(QStringLiteral("VESK0007F"));
    ASSERT_TRUE(tipi->initForm(QStringLiteral("ASS")));
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_TRUE(tipi->trigger(QStringLiteral("Elimina")));
}

TEST_P(TabelleChiamateTest, AProvisionalCustomerTakesTheCodeOfTheCustomerItBecame) {
    // A customer and a provisional customer are seeded. The provisional window's IdCliente is a
    // lookup, so an unknown code is refused while typing, and a known one saves and shows that
    // customer's name.
    sql("INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale) VALUES ('CL', 'C100', 'Rossi')");
    sql("INSERT INTO ClientiProvv (IdContoTp, IdConto, RagioneSociale) VALUES ('CP', 'P1', "
        "'Rossi')");
    auto w = apri(QStringLiteral("VESKCLIPRO"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->initForm(QStringLiteral("P1")));
    EXPECT_EQ(w->fields().require(QStringLiteral("IdCliente")).type, FieldType::Lookup);
    m_prompter.clear();
    EXPECT_FALSE(w->trySetText(QStringLiteral("IdCliente"), QStringLiteral("C999")));
    EXPECT_TRUE(w->trySetText(QStringLiteral("IdCliente"), QStringLiteral("C100")));
    EXPECT_TRUE(w->trigger(QStringLiteral("Salva"))) << m_prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(w->lookupText(QStringLiteral("IdCliente"), QStringLiteral("C100")),
              QStringLiteral("Rossi"));
}

TEST_P(TabelleChiamateTest, TheDemoFillsTheCodeTablesOnce) {
    // The first call returns the number of rows it wrote, more than 30. A second call writes none,
    // and exactly one medium has FlTipoChiamata 2, so nothing was duplicated.
    const int righe = creaTabelleChiamateDemo(db());
    EXPECT_GT(righe, 30);
    EXPECT_EQ(creaTabelleChiamateDemo(db()), 0);
    SqlQuery q(db(),
               QStringLiteral("SELECT COUNT(*) AS n FROM PAST_TipoMez WHERE FlTipoChiamata = 2"));
    q.exec().next();
    EXPECT_EQ(q.integer(QStringLiteral("n")), 1);
}

ARV_INSTANTIATE_BACKENDS(TabelleChiamateTest);

} // namespace
