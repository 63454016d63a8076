// The intervention print's selection, orders, calculated fields and totals, read from its
// datasets on both databases.
#include "prints/tfvesk0017d.h"
#include "stampainterventitest.h"

using namespace arv;
using namespace arv::test;

namespace {

using Numeri = QList<int>;

// No members: this fixture only separates the selection and order tests from the totals tests, so
// each set is instantiated separately.
class SelezioneInterventiTest : public StampaInterventiTest {};

// A condition on the technician matches either the main one (IdTecnico) or the second one
// (IdTecnico2). With only a lower bound, the range is T01..T01, which keeps 1 and 2 but not 3,
// because T010 sorts after T01. Widening the upper bound to T02 brings in 3, since T010 sorts
// between T01 and T02.
TEST_P(SelezioneInterventiTest, TechniciansOnTheHeadMainOrSecond) {
    intervento(1, [](InterventiT& t) { t.IdTecnico = QStringLiteral("T01"); });
    intervento(2, [](InterventiT& t) { t.IdTecnico2 = QStringLiteral("T01"); });
    // A code that only starts like the bound is outside T01..T01.
    intervento(3, [](InterventiT& t) { t.IdTecnico = QStringLiteral("T010"); });
    intervento(4);

    ParametriStampaInterventi p;
    p.IdTecnico = QStringLiteral("T01");
    EXPECT_EQ(numeri(p), (Numeri{1, 2})) << "the upper bound takes the lower one";
    p.IdTecnicoA = QStringLiteral("T01");
    EXPECT_EQ(numeri(p), (Numeri{1, 2}));
    p.IdTecnicoA = QStringLiteral("T02");
    EXPECT_EQ(numeri(p), (Numeri{1, 2, 3, 4}));
    // Only an upper bound: an intervention without a second technician is not selected by its
    // empty second technician.
    p.IdTecnico.clear();
    p.IdTecnicoA = QStringLiteral("T010");
    EXPECT_EQ(numeri(p), (Numeri{1, 2, 3}));
}

// With FlTecnici set in the module configuration, the technician is looked for on the rows instead
// of the head, so intervention 1 (head T01, row T02) is dropped and intervention 2 is kept through
// its row.
TEST_P(SelezioneInterventiTest, TechniciansOnTheRows) {
    VESK_CfgModulo.FlTecnici = 1;
    const int k1 = intervento(1, [](InterventiT& t) { t.IdTecnico = QStringLiteral("T01"); });
    riga(k1, "10", [](InterventiR& r) { r.IdTecnico = QStringLiteral("T02"); });
    const int k2 = intervento(2);
    riga(k2, "10", [](InterventiR& r) { r.IdTecnico = QStringLiteral("T01"); });
    ParametriStampaInterventi p;
    p.IdTecnico = QStringLiteral("T01");
    EXPECT_EQ(numeri(p), (Numeri{2}));
}

// FlFatturati picks a state: 0 gives invoiced (to invoice, with a document head), 1 gives to
// invoice but not yet invoiced, 2 gives every intervention to invoice, 3 gives not to invoice, and
// -1 gives no condition. Out-of-range codes (7 for FlFatturati, 5 for FlFatto) act like -1.
// FlFatto 0 or 1 selects not done or done, and the two conditions combine with AND.
TEST_P(SelezioneInterventiTest, InvoicedAndCarriedOutTables) {
    // number: FlDaFatturare, KTestaDoc, FlFatto
    const struct {
        int numero, daFatturare, testaDoc, fatto;
    } teste[] = {{1, 1, 55, 1}, {2, 1, 0, 1}, {3, 0, 0, 0}, {4, 1, 0, 0}};
    for (const auto& x : teste)
        intervento(x.numero, [&](InterventiT& t) {
            t.FlDaFatturare = x.daFatturare;
            t.KTestaDoc = x.testaDoc;
            // FlTipoDocumento is kept in step with KTestaDoc: 1 when a document head is linked, -1
            // when none is.
            t.FlTipoDocumento = x.testaDoc ? 1 : -1;
            t.FlFatto = x.fatto;
        });
    const struct {
        int fatturati, fatto;
        Numeri attesi;
    } casi[] = {
        {0, -1, {1}},    {1, -1, {2, 4}},        {2, -1, {1, 2, 4}},
        {3, -1, {3}},    {-1, -1, {1, 2, 3, 4}}, {7, 5, {1, 2, 3, 4}},
        {-1, 0, {3, 4}}, {-1, 1, {1, 2}},        {1, 1, {2}},
        {3, 1, {}},
    };
    for (const auto& c : casi) {
        ParametriStampaInterventi p;
        p.FlFatturati = c.fatturati;
        p.FlFatto = c.fatto;
        EXPECT_EQ(numeri(p), c.attesi) << "FlFatturati " << c.fatturati << " FlFatto " << c.fatto;
    }
    // The pair (3, 1) is the only case that selects nothing; the print must have shown its
    // no-document message through the prompter.
    EXPECT_TRUE(m_prompter.texts().contains(StampaInterventi::nessunDocumentoText()));
}

// FlTipoData chooses which date the year applies to: 0 Data, 1 DataPrev, 2 DataInter. Intervention
// 1 has Data in 2025 but DataPrev in 2026, and intervention 2 has the reverse, so the same year
// selects different interventions depending on the kind. Intervention 2 has no DataInter, so kind
// 2 never selects it.
TEST_P(SelezioneInterventiTest, YearAndDatesOnTheDateKind) {
    intervento(1, [](InterventiT& t) {
        t.Data = QDate(2025, 12, 31);
        t.DataPrev = QDate(2026, 1, 1);
        t.DataInter = QDate(2026, 12, 31);
    });
    intervento(2, [](InterventiT& t) {
        t.Data = QDate(2026, 1, 1);
        t.DataPrev = QDate(2025, 12, 31);
    });
    const struct {
        int tipo, anno;
        Numeri attesi;
    } casi[] = {{0, 2025, {1}}, {0, 2026, {2}}, {1, 2026, {1}},
                {1, 2025, {2}}, {2, 2026, {1}}, {2, 2027, {}}};
    for (const auto& c : casi) {
        ParametriStampaInterventi p;
        p.FlTipoData = c.tipo;
        p.AnnoDa = c.anno;
        p.AnnoA = c.anno + 5; // kept, not a condition
        EXPECT_EQ(numeri(p), c.attesi) << "FlTipoData " << c.tipo << " anno " << c.anno;
    }
    // An explicit date range on kind 2 that covers 31/12/2026 keeps only intervention 1.
    ParametriStampaInterventi p;
    p.FlTipoData = 2;
    p.DaData = QDate(2026, 12, 31);
    p.AData = QDate(2026, 12, 31);
    EXPECT_EQ(numeri(p), (Numeri{1}));
    // FlOrdinamento 1 sorts by the chosen date; intervention 2 has no DataInter and must come
    // first on both backends.
    ParametriStampaInterventi o;
    o.FlOrdinamento = 1;
    o.FlTipoData = 2;
    EXPECT_EQ(numeri(o), (Numeri{2, 1})) << "no date first, on both databases";
}

// Serial and internal code are two separate conditions on the intervention, and they may be met by
// different rows: only k1 has SN1 on one row and CI1 on another, so it is the only one left once
// both are set.
TEST_P(SelezioneInterventiTest, SerialAndInternalCodeAreTwoConditions) {
    const int k1 = intervento(1);
    riga(k1, "1", [](InterventiR& r) { r.MatricolaProduttore = QStringLiteral("SN1"); });
    riga(k1, "1", [](InterventiR& r) { r.CodInterno = QStringLiteral("CI1"); });
    const int k2 = intervento(2);
    riga(k2, "1", [](InterventiR& r) { r.MatricolaProduttore = QStringLiteral("SN1"); });
    const int k3 = intervento(3);
    riga(k3, "1", [](InterventiR& r) { r.CodInterno = QStringLiteral("CI1"); });
    ParametriStampaInterventi p;
    p.MatricolaProduttore = QStringLiteral("SN1");
    EXPECT_EQ(numeri(p), (Numeri{1, 2}));
    p.CodInterno = QStringLiteral("CI1");
    EXPECT_EQ(numeri(p), (Numeri{1}));
}

// Numbers are compared as numbers: as text, 100 would sort between "10" and "9", and the range
// 9..10 would take it in. Each `p = {}` resets every parameter, so one condition at a time is
// checked.
TEST_P(SelezioneInterventiTest, RangesAndNumbersBoundAsNumbers) {
    intervento(9, [](InterventiT& t) { t.IdConto = QStringLiteral("C2"); });
    intervento(10, [](InterventiT& t) {
        t.KChiamateT = 1;
        t.KContrattiT = 1;
        t.IdZona = QStringLiteral("Z1");
    });
    intervento(100);
    ParametriStampaInterventi p;
    p.DaIntervento = 9;
    p.AIntervento = 10;
    EXPECT_EQ(numeri(p), (Numeri{9, 10}));
    p = {};
    p.IdConto = QStringLiteral("C2");
    EXPECT_EQ(numeri(p), (Numeri{9}));
    p = {};
    // Only intervention 10 has a call, a contract and a zone, so each of these conditions selects
    // it alone.
    p.IdTipoChiamata = QStringLiteral("URG");
    EXPECT_EQ(numeri(p), (Numeri{10}));
    p = {};
    p.IdTipoContratto = QStringLiteral("FUL");
    p.IdTipoContrattoA = QStringLiteral("FUL");
    EXPECT_EQ(numeri(p), (Numeri{10}));
    p = {};
    p.IdZona = QStringLiteral("Z1");
    EXPECT_EQ(numeri(p), (Numeri{10}));
    p = {};
    // A key selects exactly one intervention; which number that key belongs to is not checked.
    p.KInterventiT = 2;
    EXPECT_EQ(numeri(p).size(), 1);
}

// FlOrdinamento 3 groups by installation. The intervention without one comes first with an empty
// _Gruppo, then IMP-A (3), then IMP-B, where 1 comes before 4.
TEST_P(SelezioneInterventiTest, OrdersAndGroups) {
    intervento(1, [](InterventiT& t) { t.KImpiantiT = 1; }); // IMP-B
    intervento(2);                                           // no installation
    intervento(3, [](InterventiT& t) { t.KImpiantiT = 2; }); // IMP-A
    intervento(4, [](InterventiT& t) {
        t.KImpiantiT = 1;
        t.KChiamateT = 1;
    });
    ParametriStampaInterventi p;
    p.FlOrdinamento = 3;
    StampaInterventi s = stampa();
    ASSERT_TRUE(s.InitForm(p));
    QStringList gruppi;
    Numeri n;
    for (const RecordStampa& t : s.testate()) {
        gruppi << t.text(QStringLiteral("_Gruppo"));
        n << t.integer(QStringLiteral("IdIntervento"));
    }
    EXPECT_EQ(n, (Numeri{2, 3, 1, 4}));
    EXPECT_EQ(gruppi, (QStringList{QString(), QStringLiteral("IMP-A"), QStringLiteral("IMP-B"),
                                   QStringLiteral("IMP-B")}));
    p.FlOrdinamento = 9;
    EXPECT_EQ(numeri(p), (Numeri{1, 2, 3, 4})) << "no call sorts first on both databases";
    // The contract groups by its key and shows its reference.
    run("UPDATE PAST_InterventiT SET KContrattiT = 1 WHERE IdIntervento = 2");
    // Only intervention 2 now has a contract, so it sorts last. _Gruppo holds the contract key as
    // text, _DsGruppo its reference, and _TitoloGruppo the group label.
    p.FlOrdinamento = 6;
    StampaInterventi c = stampa();
    ASSERT_TRUE(c.InitForm(p));
    const QList<RecordStampa> perContratto = c.testate();
    ASSERT_EQ(perContratto.size(), 4);
    EXPECT_EQ(perContratto.last().integer(S("IdIntervento")), 2);
    EXPECT_EQ(perContratto.last().text(S("_Gruppo")), S("1"));
    EXPECT_EQ(perContratto.last().text(S("_DsGruppo")), S("FUL-7/0  DEL: 01/01/2026 - Assistenza"));
    EXPECT_EQ(perContratto.last().text(S("_TitoloGruppo")), S("Contratto"));
    p.FlOrdinamento = 0;
    EXPECT_EQ(numeri(p), (Numeri{1, 2, 3, 4}));
}

// The fourth constructor argument picks the row order. With 0, rows come by NumOrdine (Padre,
// Altra, Figlia). With 1, each parent comes by ProgRiga and is followed by its children through
// RifProgRiga: Altra (1), then Padre (2) and its child Figlia.
TEST_P(SelezioneInterventiTest, RowsInOrderOrUnderTheirParent) {
    const int k = intervento(1);
    // Written in this order: a parent (2), a row of its own (1), the parent's child (3).
    riga(k, "1", [](InterventiR& r) {
        r.NumOrdine = 1024;
        r.ProgRiga = 2;
        r.RifProgRiga = 2;
        r.Descrizione = QStringLiteral("Padre");
    });
    riga(k, "1", [](InterventiR& r) {
        r.NumOrdine = 2048;
        r.ProgRiga = 1;
        r.RifProgRiga = 1;
        r.Descrizione = QStringLiteral("Altra");
    });
    riga(k, "1", [](InterventiR& r) {
        r.NumOrdine = 3072;
        r.ProgRiga = 3;
        r.RifProgRiga = 2;
        r.Descrizione = QStringLiteral("Figlia");
    });
    riga(k, "5", [](InterventiR& r) {
        r.TipoRigo = 12;
        r.Descrizione = QStringLiteral("Pedaggio");
    });
    const auto descrizioni = [&](int flOrdStaInt) {
        StampaInterventi s(db(), {}, 0, flOrdStaInt);
        s.InitForm({});
        QStringList out;
        // With false, righe() leaves out the TipoRigo 12 row; with true (below), it returns only
        // that row, the expense.
        for (const QVariantMap& r : s.righe(k, false))
            out << recordValue(r, QStringLiteral("Descrizione")).toString();
        return out;
    };
    EXPECT_EQ(descrizioni(0), (QStringList{S("Padre"), S("Altra"), S("Figlia")}));
    EXPECT_EQ(descrizioni(1), (QStringList{S("Altra"), S("Padre"), S("Figlia")}));
    StampaInterventi s = stampa();
    s.InitForm({});
    const QList<QVariantMap> spese = s.righe(k, true);
    ASSERT_EQ(spese.size(), 1);
    EXPECT_EQ(recordValue(spese.first(), QStringLiteral("Descrizione")).toString(), S("Pedaggio"));
}

class TotaliInterventiTest : public StampaInterventiTest {
protected:
    // Runs the print for the single number given and returns its first head. If nothing is
    // selected, QList::value returns a default RecordStampa instead of failing on the index.
    RecordStampa testa(int numero) {
        StampaInterventi s = stampa();
        ParametriStampaInterventi p;
        p.DaIntervento = numero;
        p.AIntervento = numero;
        EXPECT_TRUE(s.InitForm(p));
        const QList<RecordStampa> t = s.testate();
        return t.value(0);
    }
};

// Rows 500 and 300.5 make 800.5; the 99 row is flagged not to invoice and is left out. Sconto1 10%
// gives -80.05, leaving 720.45. The -3% is ignored, giving 0, though its text still shows 3,00%.
// The 2% payment discount gives -14.409, leaving 706.041, and _TotSconto = 80.05 + 14.409 =
// 94.459. The totals come from the TII and TDC records, not from this computation.
TEST_P(TotaliInterventiTest, HeadDiscountsAsTheContractPrintThenTheSavedTotals) {
    const int k = intervento(1, [](InterventiT& t) {
        t.Sconto1 = D("10");
        t.Sconto2 = D("-3");
        t.ScontoPagamento = D("2");
    });
    riga(k, "500");
    riga(k, "300.5");
    riga(k, "99", [](InterventiR& r) { r.FlNonFatturare = 1; });
    totale(k, "TII", "705.84", "155.28");
    totale(k, "TDC", "861.12");
    const RecordStampa t = testa(1);
    EXPECT_EQ(t.decimal(S("TotaleIntervento")), D("800.5"));
    EXPECT_EQ(t.decimal(S("_ImpSconto1")), D("-80.05"));
    EXPECT_EQ(t.decimal(S("_MerceNetto1")), D("720.45"));
    EXPECT_EQ(t.decimal(S("_ImpSconto2")), D("0")) << "a negative percentage is ignored";
    // 2% of 720.45 = 14.409: rounded with the price decimals (3), as the contract print does.
    EXPECT_EQ(t.decimal(S("_ImpScontoPagamento")), D("-14.409"));
    EXPECT_EQ(t.decimal(S("_MerceNetto6")), D("706.041"));
    EXPECT_EQ(t.decimal(S("_TotSconto")), D("94.459"));
    EXPECT_EQ(t.text(S("_Sconto1")), StampaContratti::testoSconto(D("10"), D("800.5"), 2));
    EXPECT_TRUE(t.text(S("_Sconto2")).startsWith(S("Sconto  3,00%")));
    EXPECT_EQ(t.decimal(S("_TotaleImponibile")), D("705.84")) << "from the TII record";
    EXPECT_EQ(t.decimal(S("_TotaleIva")), D("155.28"));
    EXPECT_EQ(t.decimal(S("_TotaleDocumento")), D("861.12"));
    // Amounts are formatted with 2 decimals and prices with 3.
    EXPECT_EQ(t.text(S("_FormatoImporto")), S("#,##0.00;;#"));
    EXPECT_EQ(t.text(S("_FormatoPrezzo")), S("#,##0.000"));
}

// Intervention 1 has only a row not to invoice, so its total is zero. Its TII VAT of 0.004 rounds
// to zero at 2 decimals and is left null, and with no TDC record the document total is null too.
// Intervention 2 has no totals records, so the totals stay null instead of being computed.
TEST_P(TotaliInterventiTest, NothingToInvoiceVatRoundingToZeroAndNoTotalsRecords) {
    const int k1 = intervento(1);
    riga(k1, "40", [](InterventiR& r) { r.FlNonFatturare = 1; });
    totale(k1, "TII", "12.5", "0.004");
    const RecordStampa t1 = testa(1);
    EXPECT_TRUE(t1.decimal(S("TotaleIntervento")).isZero());
    EXPECT_EQ(t1.decimal(S("_TotaleImponibile")), D("12.5"));
    EXPECT_TRUE(t1.value(S("_TotaleIva")).isNull()) << "a VAT that rounds to zero is not shown";
    EXPECT_TRUE(t1.value(S("_TotaleDocumento")).isNull());

    const int k2 = intervento(2);
    riga(k2, "40");
    const RecordStampa t2 = testa(2);
    EXPECT_EQ(t2.decimal(S("TotaleIntervento")), D("40"));
    EXPECT_TRUE(t2.value(S("_TotaleImponibile")).isNull()) << "the print computes no totals";
    EXPECT_TRUE(t2.value(S("_TotaleIva")).isNull());
}

// FlTipoDest 1 with destination 2 fills the destination fields and sets _ConDestinazione, which
// intervention 3 leaves at 0. QtaRigheDurata takes the quantity of the CatRiga 3 row, and
// QtaRigheNormali that of the other row.
TEST_P(TotaliInterventiTest, DestinationReferencesQuantitiesAndHistory) {
    const int k1 = intervento(1, [](InterventiT& t) {
        t.FlTipoDest = 1;
        t.IdDestinazione = 2;
        t.KImpiantiT = 1;
        t.KContrattiT = 1;
        t.DataInter = QDate(2026, 3, 12);
    });
    riga(k1, "10", [](InterventiR& r) {
        r.CatRiga = 3;
        r.Quantita = D("2.5");
    });
    riga(k1, "10", [](InterventiR& r) { r.Quantita = D("4"); });
    const int k2 = intervento(2, [](InterventiT& t) {
        t.KImpiantiT = 1;
        t.DataInter = QDate(2026, 2, 1);
    });
    riga(k2, "10", [](InterventiR& r) { r.Descrizione = QStringLiteral("Pulizia"); });
    riga(k2, "10", [](InterventiR& r) { r.Descrizione = QStringLiteral("Taratura"); });
    const int k3 = intervento(3);
    riga(k3, "10");

    const RecordStampa t = testa(1);
    EXPECT_EQ(t.text(S("_RagioneSocialeDes")), S("Magazzino Nord"));
    EXPECT_EQ(t.text(S("_LocalitaDes")), S("20100 Milano (MI)"));
    EXPECT_EQ(t.integer(S("_ConDestinazione")), 1);
    EXPECT_EQ(t.text(S("_DsContratto")), S("FUL-7/0  DEL: 01/01/2026 - Assistenza"));
    EXPECT_EQ(t.text(S("_DsImpianto")), S("IMP-B/0  DEL: 10/01/2025 - Caldaia"));
    EXPECT_EQ(t.decimal(S("QtaRigheDurata")), D("2.5"));
    EXPECT_EQ(t.decimal(S("QtaRigheNormali")), D("4"));
    EXPECT_EQ(testa(3).integer(S("_ConDestinazione")), 0);
    EXPECT_TRUE(testa(3).text(S("_DsImpianto")).isEmpty());

    StampaInterventi s = stampa();
    s.InitForm({});
    QStringList storico;
    // The history of k1 lists only the rows of k2, which shares installation 1, and none of k1's
    // own rows. Intervention 3 has no installation, and its history is empty.
    for (const QVariantMap& r : s.storico(1, k1))
        storico << recordValue(r, QStringLiteral("Descrizione")).toString();
    EXPECT_EQ(storico, (QStringList{S("Pulizia"), S("Taratura")}));
    EXPECT_EQ(s.storico(1, k2).size(), 2) << "later interventions are listed too";
    EXPECT_TRUE(s.storico(0, k3).isEmpty());
}

// Only variant 0 of FlTipoStampaInt builds totals lines: six of them, from "Totale intervento" to
// "Totale documento", with the 10% discount line second. The other variants return none. The
// layout names checked afterwards show variants 0 and 1 sharing the base name when the first
// argument is 1.
TEST_P(TotaliInterventiTest, TotalsLinesOnlyForVariantZero) {
    const int k = intervento(1, [](InterventiT& t) { t.Sconto1 = D("10"); });
    riga(k, "100");
    totale(k, "TII", "90", "19.8");
    totale(k, "TDC", "109.8");
    for (int variante : {0, 1, 2, 3}) {
        StampaInterventi s = stampa();
        ParametriStampaInterventi p;
        p.FlTipoStampaInt = variante;
        ASSERT_TRUE(s.InitForm(p));
        const QList<QVariantMap> righe = s.righeTotali(s.testate().value(0).values());
        if (variante != 0) {
            EXPECT_TRUE(righe.isEmpty()) << variante;
            continue;
        }
        QStringList testi;
        for (const QVariantMap& r : righe)
            testi << recordValue(r, QStringLiteral("_Testo")).toString();
        ASSERT_EQ(testi.size(), 6) << testi.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(testi.first(), S("Totale intervento"));
        EXPECT_TRUE(testi.at(1).startsWith(S("Sconto 10,00%")));
        EXPECT_EQ(testi.last(), S("Totale documento"));
    }
    EXPECT_EQ(StampaInterventi::nomeLayout(0, 2), S("vesk0017S_S"));
    EXPECT_EQ(StampaInterventi::nomeLayout(1, 0), S("vesk0017S"));
    EXPECT_EQ(StampaInterventi::nomeLayout(1, 1), S("vesk0017S"));
    EXPECT_EQ(StampaInterventi::nomeLayout(1, 2), S("vesk0017S_SI"));
    EXPECT_EQ(StampaInterventi::nomeLayout(1, 3), S("vesk0017S_TE"));
}

// Loading the window proposes the working date's year as both bounds and the variant from the
// module configuration. It sets FlFatturati and FlFatto to -1, which selects no condition, as the
// invoicing table shows.
TEST_P(TotaliInterventiTest, WindowProposesTheWorkingYearAndTheConfiguredVariant) {
    VESK_CfgModulo.FlTipoStampaInt = 3;
    m_host->setWorkingDate(QDate(2027, 2, 1));
    TFvesk0017D w;
    w.load();
    EXPECT_EQ(w.value(S("AnnoDa")).toInt(), 2027);
    EXPECT_EQ(w.value(S("AnnoA")).toInt(), 2027);
    EXPECT_EQ(w.value(S("FlTipoStampaInt")).toInt(), 3);
    EXPECT_EQ(w.value(S("FlFatturati")).toInt(), -1);
    EXPECT_EQ(w.value(S("FlFatto")).toInt(), -1);
    EXPECT_EQ(w.value(S("FlTipoStampa")).toInt(), 1);
}

// Each fixture runs once for every database backend.
ARV_INSTANTIATE_BACKENDS(SelezioneInterventiTest);
ARV_INSTANTIATE_BACKENDS(TotaliInterventiTest);

} // namespace
