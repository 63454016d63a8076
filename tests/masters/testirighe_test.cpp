/*
 * Exercises two code tables of the masters store, fixed texts and recovery items, through store
 * inserts and removals, the lookup search, the readers leggiTestoFisso and leggiVoceRecupero, and
 * the maintenance windows. The fixture puts one valid row in every table a recovery item refers
 * to, so item() builds a record that passes every check and each case changes one field. refusal()
 * turns the UserError of an insert into its text, and the window test reads the ScriptedPrompter
 * installed in SetUp to see what a save or a typed code reported. The demo fixture starts with no
 * rows and relies on generaDatiDemo alone.
 */
#include "host/kmessage.h"
#include "host/masters/demodata.h"
#include "host/masters/testirighe.h"
#include "host/masters/ui/masterwindows.h"
#include "host/window/codetablecontroller.h"
#include "host/window/ricercherighe.h"
#include "host/window/tablerepository.h"
#include "mastersfixture.h"
#include "platform/error.h"

using namespace arv;
using arv::test::MastersTest;

namespace {

// Reads literals as UTF-8 so the accented letters in the expected messages, such as è, compare
// correctly.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

/// The codes a recovery item names, each in its own table.
class RowTextsTest : public MastersTest {
protected:
    // Returns early when the base SetUp skipped the test, so no rows are written and no prompter
    // is installed.
    void SetUp() override {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        // VAT 22, revenue type ASS on account 58010003, centre ASS, cost/revenue item RIC and job
        // C2026 are exactly the codes item() names.
        put(s("Iva"), {{s("IdIva"), s("22")}, {s("Aliquota"), arv::test::dec("22")}});
        put(s("PianoConti"), {{s("IdContoTp"), s("SC")}, {s("IdConto"), s("58010003")}});
        // Only a ledger account ("SC") is a revenue account.
        put(s("PianoConti"), {{s("IdContoTp"), s("SP")}, {s("IdConto"), s("18010001")}});
        put(s("TipiRicavo"), {{s("IdTipoRicavo"), s("ASS")}, {s("IdContoRicavo"), s("58010003")}});
        put(s("CentriCR"), {{s("IdContoCCR"), s("ASS")}});
        put(s("VociCR"), {{s("IdVoceCR"), s("RIC")}});
        put(s("Commesse"), {{s("IdCommessa"), s("C2026")}});
        // Messages shown during a test go to m_prompter, where the window test reads them;
        // TearDown removes it again.
        setCurrentPrompter(&m_prompter);
    }
    void TearDown() override {
        setCurrentPrompter(nullptr);
        MastersTest::TearDown();
    }

    // Builds, without storing it, a recovery item with the given code whose every reference exists
    // among SetUp's rows.
    MasterRecord item(const char* code) const {
        MasterRecord r(s("VociRecupero"));
        r.set(s("IdVoceRecupero"), s(code))
            .set(s("DsVoceRecupero"), s("Diritto di chiamata"))
            .set(s("IdIva"), s("22"))
            .set(s("IdTipoRicavo"), s("ASS"))
            .set(s("IdConto"), s("58010003"))
            .set(s("IdContoCCR"), s("ASS"))
            .set(s("IdVoceCR"), s("RIC"))
            .set(s("IdCommessa"), s("C2026"));
        return r;
    }
    // Returns the text of the UserError the insert throws, or an empty string when the record was
    // stored; any other exception propagates to the test.
    QString refusal(const MasterRecord& r) {
        try {
            store().insert(r);
        } catch (const UserError& e) {
            return e.text();
        }
        return {};
    }
    // Registers the master windows, finds the window by its registry code, loads it and hands it
    // back as a CodeTableController.
    std::unique_ptr<CodeTableController> window(const char* code) {
        registerMasterWindows();
        const WindowEntry* e = WindowRegistry::instance().find(s(code));
        EXPECT_TRUE(e) << code;
        auto w = e->windowClass.create();
        w->load();
        return std::unique_ptr<CodeTableController>(
            dynamic_cast<CodeTableController*>(w.release()));
    }

    ScriptedPrompter m_prompter;
};

TEST_P(RowTextsTest, AFixedTextIsReadByItsCodeAndFoundByCodeOrDescription) {
    const QString text =
        s("Pulizia interna e verifica dei rulli.\nProva di stampa: l'esito è positivo.");
    put(s("TestiFissi"),
        {{s("IdTesto"), s("PULIZIA")}, {s("DsTesto"), s("Pulizia generale")}, {s("Testo"), text}});
    // A quote and a LIKE wildcard in a code are values, never SQL.
    put(s("TestiFissi"), {{s("IdTesto"), s("L'A%")}, {s("DsTesto"), s("Lettera d'accompagno")}});

    EXPECT_EQ(leggiTestoFisso(m_host->db(), s("PULIZIA")), text);
    // The code is trimmed before the read, so the padded code returns the same text.
    EXPECT_EQ(leggiTestoFisso(m_host->db(), s(" PULIZIA ")), text);
    // L'A% is stored without a text: it is found, and reads back as an empty string rather than as
    // missing.
    EXPECT_EQ(leggiTestoFisso(m_host->db(), s("L'A%")), QString());
    // A prefix, a quoted injection and L'A_ all miss, so _ is no wildcard either and only the
    // exact code is read.
    for (const char* missing : {"", "PULIZ", "PULIZIA' OR '1'='1", "L'A_"})
        EXPECT_FALSE(leggiTestoFisso(m_host->db(), s(missing))) << missing;

    // Renders each choice the lookup returns as code=description so whole result lists compare at
    // once.
    const auto codes = [&](const QString& typed) {
        QStringList out;
        for (const LookupChoice& c :
             TableRepository::lookupSearch(m_host->db(), testiFissiLookup(), typed, 0, 50))
            out << c.code.toString() + QLatin1Char('=') + c.text;
        return out;
    };
    // A word from the description finds its row; % matches only the code that holds it literally,
    // and empty text lists both rows.
    EXPECT_EQ(codes(s("generale")), QStringList{s("PULIZIA=Pulizia generale")});
    EXPECT_EQ(codes(s("%")), QStringList{s("L'A%=Lettera d'accompagno")});
    EXPECT_EQ(codes(QString()).size(), 2);
    EXPECT_EQ(TableRepository::lookupText(m_host->db(), testiFissiLookup(), s("PULIZIA")),
              s("Pulizia generale"));
}

TEST_P(RowTextsTest, AFixedTextNeedsACodeAndADescriptionAndItsCodeOnce) {
    // Each record breaks one rule: no code, a blank description, or a code longer than 10
    // characters.
    const struct {
        const char* code;
        const char* description;
        const char* refusal;
    } cases[] = {
        {"", "Senza codice", "Campo obbligatorio, inserire un valore! (Codice)"},
        {"VUOTO", "  ", "Indicare la descrizione del testo"},
        {"TROPPOLUNGO", "Codice lungo", "Codice: il testo \"TROPPOLUNGO\" supera 10 caratteri"},
    };
    for (const auto& c : cases) {
        MasterRecord r(s("TestiFissi"));
        r.set(s("IdTesto"), s(c.code)).set(s("DsTesto"), s(c.description));
        EXPECT_EQ(refusal(r), s(c.refusal)) << c.code;
    }
    put(s("TestiFissi"), {{s("IdTesto"), s("GAR")}, {s("DsTesto"), s("Garanzia")}});
    MasterRecord again(s("TestiFissi"));
    again.set(s("IdTesto"), s("GAR")).set(s("DsTesto"), s("Altra garanzia"));
    EXPECT_EQ(refusal(again), s("Codice già esistente: GAR"));
    // The refused duplicate left the first GAR row alone, so the table still holds one row.
    EXPECT_EQ(store().count(s("TestiFissi")), 1);
}

TEST_P(RowTextsTest, ARecoveryItemGivesTheRowItsDescriptionAndAccountingCodes) {
    store().insert(item("DIRITTO"));
    const auto v = leggiVoceRecupero(m_host->db(), s("DIRITTO"));
    ASSERT_TRUE(v);
    // The reader returns DsVoceRecupero under the key Descrizione and each code under its own
    // column name.
    const QVariantMap expected{{s("Descrizione"), s("Diritto di chiamata")},
                               {s("IdIva"), s("22")},
                               {s("IdTipoRicavo"), s("ASS")},
                               {s("IdConto"), s("58010003")},
                               {s("IdContoCCR"), s("ASS")},
                               {s("IdVoceCR"), s("RIC")},
                               {s("IdCommessa"), s("C2026")}};
    EXPECT_EQ(*v, expected);
    // A prefix, a quoted comment and an over-long code all read as missing.
    for (const char* missing : {"", "DIR", "DIRITTO' --", "DIRITTOLUNGOASSAI"})
        EXPECT_FALSE(leggiVoceRecupero(m_host->db(), s(missing))) << missing;

    // Codes left empty are not checked and come back empty.
    MasterRecord bare(s("VociRecupero"));
    bare.set(s("IdVoceRecupero"), s("SMALT")).set(s("DsVoceRecupero"), s("Smaltimento"));
    store().insert(bare);
    const auto b = leggiVoceRecupero(m_host->db(), s("SMALT"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->value(s("IdIva")), QVariant(QString()));
    EXPECT_EQ(b->value(s("Descrizione")), QVariant(s("Smaltimento")));

    // Lower-case dir still finds DIRITTO, while SMALT, stored above, does not match.
    QStringList found;
    for (const LookupChoice& c :
         TableRepository::lookupSearch(m_host->db(), vociRecuperoLookup(), s("dir"), 0, 50))
        found << c.code.toString();
    EXPECT_EQ(found, QStringList{s("DIRITTO")});
}

TEST_P(RowTextsTest, EveryCodeOfARecoveryItemIsCheckedInItsTable) {
    // Account 18010001 exists but is an SP account, so it is refused with the same message as an
    // unknown account.
    const struct {
        const char* column;
        const char* value;
        const char* refusal;
    } cases[] = {
        {"IdIva", "99", "Codice Iva errato: 99"},
        {"IdTipoRicavo", "XXX", "Tipo ricavo errato: XXX"},
        {"IdConto", "58019999", "Conto di ricavo non valido: 58019999"},
        {"IdConto", "18010001", "Conto di ricavo non valido: 18010001"},
        {"IdContoCCR", "NOL", "Codice centro di costo/ricavo NOL non valido"},
        {"IdVoceCR", "ACC", "Codice voce di costo/ricavo ACC non valido"},
        {"IdCommessa", "C1999", "Commessa inesistente: C1999"},
        {"DsVoceRecupero", " ", "Indicare la descrizione della voce di recupero"},
    };
    // Each case starts from a valid item and breaks one field, so the message names exactly that
    // check.
    for (const auto& c : cases) {
        MasterRecord r = item("VOCE");
        r.set(s(c.column), s(c.value));
        EXPECT_EQ(refusal(r), s(c.refusal)) << c.column << " " << c.value;
    }
    // None of the broken items reached the table.
    EXPECT_EQ(store().count(s("VociRecupero")), 0);

    // A code a recovery item names is not deleted from under it.
    store().insert(item("VOCE"));
    // Keys list the table's key columns in order; the chart of accounts needs both the type and
    // the account.
    const struct {
        const char* table;
        QVariantList key;
        const char* refusal;
    } used[] = {
        {"Iva", {s("22")}, "Il codice IVA 22 è usato nelle voci di recupero"},
        {"TipiRicavo", {s("ASS")}, "Il tipo ricavo ASS è usato nelle voci di recupero"},
        {"PianoConti",
         {s("SC"), s("58010003")},
         "Il conto SC/58010003 è il conto di ricavo di voci di recupero"},
        {"CentriCR", {s("ASS")}, "Il centro di costo/ricavo ASS è usato nelle voci di recupero"},
        {"VociCR", {s("RIC")}, "La voce di costo/ricavo RIC è usata nelle voci di recupero"},
        {"Commesse", {s("C2026")}, "La commessa C2026 è usata nelle voci di recupero"},
    };
    // Each removal of a code the stored VOCE uses must throw; if it does not, text stays empty and
    // the comparison fails.
    for (const auto& u : used) {
        QString text;
        try {
            store().remove(s(u.table), u.key);
        } catch (const UserError& e) {
            text = e.text();
        }
        EXPECT_EQ(text, s(u.refusal)) << u.table;
    }
}

TEST_P(RowTextsTest, TheMaintenanceWindowsWriteThroughTheStoreAndRefuseUnknownCodes) {
    auto texts = window("HOSTTESTIFISSI");
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->caption(), s("Testi Fissi"));
    QStringList captions;
    for (const FieldDef& f : texts->fields())
        captions << f.caption;
    EXPECT_EQ(captions, (QStringList{s("Codice"), s("Descrizione"), s("Testo")}));
    ASSERT_TRUE(texts->trigger(s("Nuovo")));
    texts->setText(s("IdTesto"), s("RITIRO"));
    texts->setText(s("Testo"), s("Ritirato in laboratorio.\nPreventivo entro tre giorni."));
    // The code and text are typed but no description, so this Salva fails with only that message
    // in the prompter.
    EXPECT_FALSE(texts->trigger(s("Salva")));
    EXPECT_EQ(m_prompter.texts().join(QLatin1Char('|')), s("Indicare la descrizione del testo"));
    texts->setText(s("DsTesto"), s("Ritiro in laboratorio"));
    ASSERT_TRUE(texts->trigger(s("Salva")))
        << m_prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(leggiTestoFisso(m_host->db(), s("RITIRO")),
              s("Ritirato in laboratorio.\nPreventivo entro tre giorni."));

    // Clears the prompter so the checks below see only the messages of the second window.
    m_prompter.clear();
    auto items = window("HOSTVOCIRECUPERO");
    ASSERT_TRUE(items);
    EXPECT_EQ(items->caption(), s("Voci di Recupero"));
    ASSERT_TRUE(items->trigger(s("Nuovo")));
    items->setText(s("IdVoceRecupero"), s("TRASF"));
    items->setText(s("DsVoceRecupero"), s("Rimborso trasferta"));
    // Typed codes are checked as they are typed, and the description shows beside them.
    EXPECT_FALSE(items->trySetText(s("IdIva"), s("99")));
    EXPECT_EQ(m_prompter.texts().join(QLatin1Char('|')),
              s("Codice 99 inesistente in \"Codice IVA\""));
    // 18010001 exists in PianoConti but is no revenue account, so typing it is refused too.
    EXPECT_FALSE(items->trySetText(s("IdConto"), s("18010001")));
    for (const auto& [field, code] : {std::pair{"IdIva", "22"},
                                      {"IdTipoRicavo", "ASS"},
                                      {"IdConto", "58010003"},
                                      {"IdContoCCR", "ASS"},
                                      {"IdVoceCR", "RIC"},
                                      {"IdCommessa", "C2026"}})
        EXPECT_TRUE(items->trySetText(s(field), s(code))) << field;
    // The account lookup offers only the one SC account, not the SP one.
    EXPECT_EQ(items->searchLookup(s("IdConto"), QString()).size(), 1);
    ASSERT_TRUE(items->trigger(s("Salva")));
    const auto v = leggiVoceRecupero(m_host->db(), s("TRASF"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->value(s("IdCommessa")), QVariant(s("C2026")));
}

// Adds nothing to MastersTest, so the demo must create every code its recovery items refer to.
class RowTextsDemoTest : public MastersTest {};

TEST_P(RowTextsDemoTest, TheDemoWritesFixedTextsAndRecoveryItemsWhoseCodesExist) {
    DemoOptions o;
    o.customers = 3;
    // With three customers the demo writes the four fixed texts and four recovery items counted
    // below.
    generaDatiDemo(m_host->db(), m_host->config(), o);
    EXPECT_EQ(store().count(s("TestiFissi")), 4);
    EXPECT_EQ(store().count(s("VociRecupero")), 4);
    const auto text = leggiTestoFisso(m_host->db(), s("GARANZIA"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QLatin1Char('\n')));
    // Every stored item passes the checks a window's save makes.
    for (const MasterRecord& r : store().select(s("VociRecupero")))
        EXPECT_NO_THROW(store().validate(r)) << r.text(s("IdVoceRecupero")).toStdString();
    const auto item = leggiVoceRecupero(m_host->db(), s("DIRITTO"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value(s("IdConto")), QVariant(s("58010003")));
}

// Without these instantiations gtest would run none of the TEST_P cases of the two fixtures.
ARV_INSTANTIATE_BACKENDS(RowTextsTest);
ARV_INSTANTIATE_BACKENDS(RowTextsDemoTest);

} // namespace
