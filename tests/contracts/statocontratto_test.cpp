/*
 * Tests of the contract window TFVeskViewContratti, opened by code VESK0002F, on a stored
 * contract. They cover changing the technician and whether schedule dates follow, the
 * suspended-state choices, and the captions, kinds and order of the head and grid fields.
 * contrattoConSchema stores a contract with one row, one schedule and two dates: one already
 * linked to an intervention, one open. apri loads the window on that contract. Answers to the
 * window's questions are queued on m_prompter before the action that asks them.
 */
#include "contracts/contrattirepository.h"
#include "contracts/recordsql.h"
#include "contracts/ui/finestracontratti.h"
#include "contrattitest.h"
#include "platform/sqlquery.h"

using namespace arv;
using arv::test::D;

namespace {

/// The contract's technician and its schedules, and the states of a suspended contract, as the
/// window changes them.
class StatoContrattoTest : public arv::test::ContrattiTest {
protected:
    void SetUp() override {
        ContrattiTest::SetUp();
        if (IsSkipped())
            return;
        // The three technicians the tests switch between.
        for (const char* t : {"T1", "T2", "T3"})
            SqlQuery(db(), QStringLiteral("INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico) "
                                          "VALUES (:t, :d)"))
                .bind(QStringLiteral(":t"), QString::fromLatin1(t))
                .bind(QStringLiteral(":d"), QStringLiteral("Tecnico %1").arg(QLatin1String(t)))
                .exec();
    }

    /// A stored contract of technician T1 with one row whose schedule has an open date and a
    /// date already generated; the row's key in `riga`.
    int contrattoConSchema(int& riga) {
        ContrattiRepository repo(db());
        ContrattiT t = testa(QStringLiteral("7"), m_cliente);
        t.IdTecnico = QStringLiteral("T1");
        repo.inserisciTesta(t);
        ContrattiR r;
        r.KContrattiT = t.KContrattiT;
        r.NumOrdine = 1024;
        r.IdProdotto = m_articolo;
        r.Descrizione = QStringLiteral("Manutenzione");
        // The row runs over the head's whole validity, from its date to its expiry.
        r.DaData = t.Data;
        r.AData = t.DataScadenza;
        r.Quantita = D("1");
        r.Prezzo = D("300");
        r.Periodi = 1;
        repo.inserisciRiga(r);
        riga = r.KContrattiR;
        ContrattiRSchema s;
        s.GUID = QStringLiteral("20250101-{schema}");
        s.KContrattiR = r.KContrattiR;
        s.KContrattiT = t.KContrattiT;
        s.IdTecnico = QStringLiteral("T1");
        recordsql::insert(db(), s);
        // A stored intervention dated a month after the contract start, so the first schedule date
        // can point at it.
        SqlQuery i(db(), QStringLiteral("INSERT INTO PAST_InterventiT (Data, IdIntervento) "
                                        "VALUES (:d, 77) RETURNING KInterventiT"));
        i.bind(QStringLiteral(":d"), t.Data.addMonths(1)).exec().next();
        const int generato = i.integer(QStringLiteral("KInterventiT"));
        // Dates fall one and two months after the start. The first is linked to the intervention
        // (generated) and the second has key 0 (open), so in date order the generated one comes
        // first.
        for (int n : {1, 2}) {
            ContrattiRSchemaD d;
            d.GUIDD = QStringLiteral("2025010%1-{data}").arg(n);
            d.GUID = s.GUID;
            d.KContrattiR = r.KContrattiR;
            d.DataIntervento = t.Data.addMonths(n);
            d.IdTecnico = QStringLiteral("T1");
            d.KInterventiT = n == 1 ? generato : 0;
            recordsql::insert(db(), d);
        }
        return t.KContrattiT;
    }

    /// The technicians of the stored dates, in date order.
    QStringList tecniciDate(int riga) {
        // Ordered by date, so the list reads the generated date first and the open date second.
        SqlQuery q(db(), QStringLiteral("SELECT IdTecnico FROM PAST_ContrattiRSchemaD WHERE "
                                        "KContrattiR = :k ORDER BY DataIntervento"));
        q.bind(QStringLiteral(":k"), riga).exec();
        QStringList out;
        while (q.next())
            out << q.text(QStringLiteral("IdTecnico"));
        return out;
    }

    std::unique_ptr<TFVeskViewContratti> apri(int k) {
        auto w = std::make_unique<TFVeskViewContratti>();
        w->setCode(QStringLiteral("VESK0002F"));
        w->load();
        // followUp with InitForm loads contract k into the window; a failure is reported, but the
        // window is still returned.
        EXPECT_TRUE(w->followUp(QStringLiteral("InitForm"), {k}));
        return w;
    }
};

TEST_P(StatoContrattoTest, ANewTechnicianMovesTheOpenScheduleDatesWhenTheUserSaysSo) {
    int riga = 0;
    const int k = contrattoConSchema(riga);
    const QString domanda = QStringLiteral("Aggiorno tecnico su schema interventi ?");

    // Yes: the open date takes the new technician at the save; the generated one keeps its own.
    auto w = apri(k);
    // The answer is queued before the change because the question comes as soon as the technician
    // field is set.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(w->trySetText(QStringLiteral("IdTecnico"), QStringLiteral("T2")));
    EXPECT_EQ(m_prompter.texts().count(domanda), 1);
    // The yes is only held at this point, and the dates keep T1 until Salva.
    EXPECT_EQ(tecniciDate(riga), (QStringList{QStringLiteral("T1"), QStringLiteral("T1")}))
        << "nothing is written before the save";
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << m_prompter.texts().join(QLatin1Char('|')).toStdString();
    // Only the open date takes T2; the generated one keeps T1.
    EXPECT_EQ(tecniciDate(riga), (QStringList{QStringLiteral("T1"), QStringLiteral("T2")}));

    // No: the contract changes technician, its dates do not.
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("no"));
    ASSERT_TRUE(w->trySetText(QStringLiteral("IdTecnico"), QStringLiteral("T3")));
    EXPECT_EQ(m_prompter.texts().count(domanda), 1);
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva")));
    EXPECT_EQ(tecniciDate(riga), (QStringList{QStringLiteral("T1"), QStringLiteral("T2")}));
    EXPECT_EQ(ContrattiRepository(db()).testa(k)->IdTecnico, QStringLiteral("T3"));

    // A contract whose dates are all generated is not asked.
    SqlQuery(db(), QStringLiteral("UPDATE PAST_ContrattiRSchemaD SET KInterventiT = "
                                  "(SELECT MAX(KInterventiT) FROM PAST_InterventiT)"))
        .exec();
    auto v = apri(k);
    m_prompter.clear();
    ASSERT_TRUE(v->trySetText(QStringLiteral("IdTecnico"), QStringLiteral("T1")));
    // With no open date the question is not asked at all.
    EXPECT_EQ(m_prompter.texts().count(domanda), 0);
}

TEST_P(StatoContrattoTest, ASuspendedContractTakesTheStatesThePrintsSelect) {
    int riga = 0;
    const int k = contrattoConSchema(riga);
    auto w = apri(k);
    const FieldDef* sospeso = w->fields().find(QStringLiteral("FlSospeso"));
    ASSERT_TRUE(sospeso);
    // A look-up with fixed choices rather than free input.
    EXPECT_EQ(sospeso->type, FieldType::Lookup);
    QStringList nomi;
    for (const LookupChoice& c : w->lookupChoices(QStringLiteral("FlSospeso")))
        nomi << QStringLiteral("%1 %2").arg(c.code.toInt()).arg(c.text);
    EXPECT_EQ(nomi, (QStringList{QStringLiteral("0 No"), QStringLiteral("1 Sospeso"),
                                 QStringLiteral("2 Bloccato")}));

    // State 2 is stored as it is (the contract print's state 3 selects it); 3 is no state.
    ASSERT_TRUE(w->trySetText(QStringLiteral("FlSospeso"), QStringLiteral("2")));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva")));
    EXPECT_EQ(ContrattiRepository(db()).testa(k)->FlSospeso, 2);
    // A value outside the three choices is refused, and the field keeps the stored 2.
    EXPECT_FALSE(w->trySetText(QStringLiteral("FlSospeso"), QStringLiteral("3")));
    EXPECT_EQ(w->value(QStringLiteral("FlSospeso")).toInt(), 2);
}

TEST_P(StatoContrattoTest, EveryFieldOfTheContractWindowSpeaksItalianAndKnowsItsKind) {
    int riga = 0;
    auto w = apri(contrattoConSchema(riga));
    QSet<QString> colonne;
    // Column names of head and grid, lower-cased, so a real caption can be told from a raw column
    // name.
    for (const FieldDef& f : w->fields())
        colonne.insert(f.name.toLower());
    for (const FieldDef& f : *w->rowFields())
        colonne.insert(f.name.toLower());
    QStringList nomi;
    for (const FieldSet* set : {&w->fields(), w->rowFields()})
        for (const FieldDef& f : *set)
            if (f.caption.trimmed().isEmpty() || colonne.contains(f.caption.toLower()))
                nomi << f.name;
    EXPECT_TRUE(nomi.isEmpty()) << nomi.join(QLatin1Char(',')).toStdString();

    // The grid: flags are check boxes, coded values named choices, codes look-ups.
    const FieldSet& righe = *w->rowFields();
    const struct {
        const char* name;
        FieldType type;
        const char* table;
    } casi[] = {{"FlAdeguamento", FieldType::Flag, ""},
                {"FlDaFatturare", FieldType::Flag, ""},
                {"FlNoleggio", FieldType::Lookup, ""},
                {"FlTipoDoc", FieldType::Lookup, ""},
                {"TipoRigo", FieldType::Lookup, "TipiRigo"},
                {"IdProdotto", FieldType::Lookup, "Articoli"},
                {"IdIva", FieldType::Lookup, "Iva"},
                {"IdUm", FieldType::Lookup, "UnitaMisura"},
                {"IdTipoRicavo", FieldType::Lookup, "TipiRicavo"},
                {"IdContoRicavo", FieldType::Lookup, "PianoConti"},
                {"IdContoCCR", FieldType::Lookup, "CentriCR"},
                {"IdVoceCR", FieldType::Lookup, "VociCR"}};
    // Each grid field must exist with its kind and look-up table, and coded values without a table
    // must offer fixed choices instead.
    for (const auto& c : casi) {
        const FieldDef* f = righe.find(QString::fromLatin1(c.name));
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->type, c.type) << c.name;
        EXPECT_EQ(f->lookup.table, QString::fromLatin1(c.table)) << c.name;
        if (f->type == FieldType::Lookup && f->lookup.table.isEmpty()) {
            EXPECT_FALSE(w->lookupChoices(f->name).isEmpty()) << c.name;
        }
    }
    // What a clerk reads first comes first; the technical columns open the details.
    QStringList primi;
    // The first eight grid columns, in order.
    for (int i = 0; i < 8; ++i)
        primi << righe.at(i).name;
    EXPECT_EQ(primi.join(QLatin1Char(',')),
              QStringLiteral("TipoRigo,IdProdotto,Descrizione,DaData,AData,Quantita,IdUm,Prezzo"));
    // NumOrdine sits in a details section and the row key is hidden.
    EXPECT_FALSE(righe.find(QStringLiteral("NumOrdine"))->section.isEmpty());
    EXPECT_TRUE(righe.find(QStringLiteral("KContrattiR"))->hidden);
    // A code typed in the grid is checked against its table.
    ASSERT_TRUE(w->trigger(QStringLiteral("Modifica")));
    ASSERT_TRUE(w->selectRow(0));
    // ZZZ is not an Iva code, so the cell refuses it.
    EXPECT_FALSE(w->trySetRowText(QStringLiteral("IdIva"), QStringLiteral("ZZZ")));
    EXPECT_TRUE(w->trySetRowText(QStringLiteral("IdSchema"), QString())); // 0: no scheme
}

ARV_INSTANTIATE_BACKENDS(StatoContrattoTest);

} // namespace
