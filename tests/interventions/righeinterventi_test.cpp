/*
 * Exercises the row side of the intervention service one rule at a time. It covers how
 * GenerazioneInterventoR picks a row type and fills article data, VAT, customer code and
 * warehouse, and how head durations round. It also covers the automatic quantities of category
 * rows, which contract bundle row a row matches, how row amounts round, and how a call's closed
 * flag and counter readings are written. Each test sets the shared module configuration
 * VESK_CfgModulo, builds a head from testa() and compares fields against data the fixture or the
 * test itself inserted.
 */
#include "gestioneinterventitest.h"

#include "contracts/recordsql.h"
#include "host/kmessage.h"

using namespace arv;
using namespace arv::test;

namespace {

class RigheTest : public GestioneInterventiTest {
protected:
    // Reads the row type that TipiRigoCfg marks as default for a use among types of document kind
    // 0. It returns -1 when no type is configured, which the caller asserts against, so a missing
    // configuration fails the test instead of passing as an unexpected type.
    int tipoDefault(int ruolo) {
        SqlQuery q(db(), QStringLiteral("SELECT TipoRigo FROM TipiRigoCfg WHERE FlTipoDocumento = 0 "
                                        "AND FlTipoDefault = :r"));
        q.bind(QStringLiteral(":r"), ruolo).exec();
        return q.next() ? q.integer(QStringLiteral("TipoRigo")) : -1;
    }
};

TEST_P(RigheTest, TheRowTypeFollowsTheContent) {
    const struct {
        const char* articolo;
        const char* quantita;
        const char* prezzo;
        int ruolo; // the host's default use; 0: no type, the row check refuses it
    } cases[] = {
        {"", "0", "0", 1},      {"", "0", "25", 3},      {"", "2", "25", 4},
        {"TONER", "2", "0", 5}, {"TONER", "2", "30", 2},
        {"TONER", "0", "30", 0}, {"", "2", "0", 0},
    };
    const InterventiT t = testa();
    for (const auto& c : cases) {
        InterventiR r;
        r.IdProdotto = QString::fromLatin1(c.articolo);
        r.Quantita = D(c.quantita);
        r.Prezzo = D(c.prezzo);
        ASSERT_TRUE(m_service.GenerazioneInterventoR(t, r)) << m_prompter.texts().join(QLatin1Char('|')).toStdString();
        // A TONER row with quantity 0 and a free row with quantity but no price expect type 0
        // without a lookup; every other case expects the type configured for its use.
        const int atteso = c.ruolo == 0 ? 0 : tipoDefault(c.ruolo);
        ASSERT_NE(atteso, -1);
        EXPECT_EQ(r.TipoRigo, atteso) << c.articolo << " " << c.quantita << " " << c.prezzo;
    }
}

TEST_P(RigheTest, ArticleDataVatAndTheCustomersCode) {
    InterventiT t = testa();
    InterventiR r;
    r.IdProdotto = QStringLiteral("TONER");
    r.Quantita = D("2");
    r.Prezzo = D("30");
    ASSERT_TRUE(m_service.GenerazioneInterventoR(t, r));
    // For customer C1 the article takes the customer's own code and description; ImportoNN 60 is 2
    // × 30.
    EXPECT_EQ(r.DsCodProdotto, QStringLiteral("R-TN"));
    EXPECT_EQ(r.Descrizione, QStringLiteral("Toner Rossi"));
    EXPECT_EQ(r.IdUm, QStringLiteral("PZ"));
    EXPECT_EQ(r.IdIva, QStringLiteral("22"));
    EXPECT_EQ(r.IdConto, QStringLiteral("C1"));
    EXPECT_EQ(r.ImportoNN, D("60"));

    // Another customer has no code of its own; an exempt head gives its exemption.
    t.IdConto = QStringLiteral("F1");
    t.IdEsenzione = QStringLiteral("E10");
    InterventiR s;
    s.IdProdotto = QStringLiteral("TONER");
    s.Quantita = D("1");
    ASSERT_TRUE(m_service.GenerazioneInterventoR(t, s));
    EXPECT_EQ(s.DsCodProdotto, QStringLiteral("TONER"));
    EXPECT_EQ(s.Descrizione, QStringLiteral("Toner nero"));
    // The head's exemption code E10 takes the place of the article's VAT code 22.
    EXPECT_EQ(s.IdIva, QStringLiteral("E10"));

    InterventiR x;
    x.IdProdotto = QStringLiteral("NOPE");
    // An unknown article fails the fill, and its reason is the last prompter text.
    EXPECT_FALSE(m_service.GenerazioneInterventoR(t, x));
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Codice prodotto non valido!"));
}

TEST_P(RigheTest, TheTechniciansWarehouse) {
    const struct {
        const char* tecnico;
        int configurato;
        int atteso;
    } cases[] = {{"T1", 5, 7}, {"T2", 5, 5}, {"T2", 0, 1}, {"", 0, 1}};
    // T1 has a warehouse of his own, 7, which wins over the configured 5. T2 falls back to the
    // configured warehouse, and with 0 configured, as with no technician at all, the row gets
    // warehouse 1.
    for (const auto& c : cases) {
        VESK_CfgModulo.IdMagazzino = c.configurato;
        InterventiT t = testa();
        t.IdTecnico = QString::fromLatin1(c.tecnico);
        InterventiR r;
        ASSERT_TRUE(m_service.GenerazioneInterventoR(t, r));
        EXPECT_EQ(r.IdTecnico, QString::fromLatin1(c.tecnico));
        EXPECT_EQ(r.IdMagazzino, c.atteso) << c.tecnico << " " << c.configurato;
    }
}

TEST_P(RigheTest, DurationsWithEachRounding) {
    const struct {
        int arrotonda;
        int tecnici;
        const char* durata;
        const char* totale;
    } cases[] = {{0, 2, "1.5", "3"}, {1, 0, "1.75", "1.75"}, {2, 1, "2", "2"}, {3, 3, "3", "9"}};
    // Times are hour.minute, so the slots 8–9.10 and 14–14.20 hold 70 and 20 minutes, 1.5 hours
    // unrounded. Modes 1 to 3 expect 1.75, 2 and 3. The total is the duration times the
    // technicians, with 0 technicians giving the duration itself (1.75).
    for (const auto& c : cases) {
        VESK_CfgModulo.FlArrotonda = c.arrotonda;
        InterventiT t = testa();
        t.OraIni = D("8");
        t.OraFin = D("9.10");
        t.OraIniSec = D("14");
        t.OraFinSec = D("14.20");
        t.NrTecnici = c.tecnici;
        m_service.INT_calcolaDurataTesta(t);
        EXPECT_EQ(t.Durata, D(c.durata)) << c.arrotonda;
        EXPECT_EQ(t.DurataTotale, D(c.totale)) << c.arrotonda;
    }
    VESK_CfgModulo.FlArrotonda = 0;
    InterventiT t = testa();
    t.OraIni = D("8");
    t.OraFin = D("12");
    t.OraIniSec = D("13");
    t.OraFinSec = D("17.30");
    t.NrTecnici = 2;
    m_service.INT_calcolaDurataTesta(t);
    EXPECT_EQ(t.Durata, D("8.5"));
    EXPECT_EQ(t.DurataTotale, D("17"));
}

TEST_P(RigheTest, AutomaticQuantitiesOfTheRowCategories) {
    const struct {
        const char* um;
        int tecnici;
        const char* viaggio; // quantities of categories 2, 3, 4 (9 = left alone)
        const char* lavoro;
        const char* entrambi;
    } cases[] = {{"", 0, "1.5", "4", "5.5"}, {"ORE", 0, "9", "9", "9"}, {"", 1, "1.5", "9", "9"}};
    // With no time unit configured, categories 2, 3 and 4 take the travel 1.5, the total duration
    // 4 and their sum 5.5. A time unit leaves all three at 9, and per-row technicians leave labour
    // and both at 9.
    for (const auto& c : cases) {
        VESK_CfgModulo.IdUM = QString::fromLatin1(c.um);
        VESK_CfgModulo.FlTecnici = c.tecnici;
        InterventiT t = testa();
        t.DurataTotale = D("4");
        t.Trasferta = D("1.5");
        const char* attese[] = {c.viaggio, c.lavoro, c.entrambi};
        for (int cat = 2; cat <= 4; ++cat) {
            InterventiR r;
            r.CatRiga = cat;
            r.Quantita = D("9");
            m_service.INT_AggiornaRigheTipoIntervento(t, r, QString(), QString());
            EXPECT_EQ(r.Quantita, D(attese[cat - 2])) << c.um << c.tecnici << " cat " << cat;
        }
    }
    // The lump sum reads the travel data: the customer's postal code here.
    InterventiT t = testa();
    InterventiR r;
    r.CatRiga = 1;
    // A lump-sum row for postal code 40100 takes quantity 1 at the price 20 the fixture stores for
    // it.
    m_service.INT_AggiornaRigheTipoIntervento(t, r, QString(), QStringLiteral("40100"));
    EXPECT_EQ(r.Quantita, D("1"));
    EXPECT_EQ(r.Prezzo, D("20"));

    // Per-row technicians: a labour row counts its own slot.
    VESK_CfgModulo.FlTecnici = 1;
    InterventiR lavoro;
    lavoro.CatRiga = 3;
    lavoro.OraIni = D("9");
    lavoro.OraFin = D("10.30");
    // With per-row technicians, 9 to 10.30 is an hour and a half, so 1.5. With them off, the
    // quantity 7 is left as it was.
    m_service.INT_calcolaDurataRigaTecnico(lavoro);
    EXPECT_EQ(lavoro.Quantita, D("1.5"));
    VESK_CfgModulo.FlTecnici = 0;
    lavoro.Quantita = D("7");
    m_service.INT_calcolaDurataRigaTecnico(lavoro);
    EXPECT_EQ(lavoro.Quantita, D("7"));

    // The hours of the rows in the time unit, only while the head is edited.
    VESK_CfgModulo.IdUM = QStringLiteral("ORE");
    InterventiR a, b, p;
    a.IdUm = QStringLiteral("ORE");
    a.Quantita = D("2");
    b.IdUm = QStringLiteral("ore");
    b.Quantita = D("1.5");
    p.IdUm = QStringLiteral("PZ");
    p.Quantita = D("5");
    t.Durata = D("8");
    // Units compare case-blind: ORE 2 and ore 1.5 add to 3.5 and PZ is skipped. With false, or
    // with no time unit configured, the head's duration 8 comes back instead.
    EXPECT_EQ(m_service.INT_CalcolaDurataRighe(t, {a, b, p}, true), D("3.5"));
    EXPECT_EQ(m_service.INT_CalcolaDurataRighe(t, {a, b, p}, false), D("8"));
    VESK_CfgModulo.IdUM.clear();
    EXPECT_EQ(m_service.INT_CalcolaDurataRighe(t, {a, b, p}, true), D("8"));
}

TEST_P(RigheTest, TheHourBundleOfTheContract) {
    run("INSERT INTO PAST_ContrattiT (Anno, Serie, IdContratto, IdContoTp, IdConto) "
        "VALUES (2026, 0, '1', 'CL', 'C1')");
    SqlQuery k(db(), QStringLiteral("SELECT KContrattiT FROM PAST_ContrattiT"));
    k.exec().next();
    const int contratto = k.integer(QStringLiteral("KContrattiT"));
    const struct {
        int ordine, copie;
        QDate da, a;
    } righe[] = {{512, 1, {2026, 1, 1}, {2026, 12, 31}},
                 {2048, 3, {2026, 1, 1}, {2026, 12, 31}},
                 {1024, 4, {2026, 1, 1}, {2026, 6, 30}}};
    QList<int> chiavi;
    for (const auto& r : righe) {
        SqlQuery q(db(), QStringLiteral("INSERT INTO PAST_ContrattiR (KContrattiT, NumOrdine, FlCopie, "
                                        "DaData, AData) VALUES (:k, :o, :c, :da, :a) RETURNING KContrattiR"));
        q.bind(QStringLiteral(":k"), contratto).bind(QStringLiteral(":o"), r.ordine)
            .bind(QStringLiteral(":c"), r.copie).bind(QStringLiteral(":da"), r.da)
            .bind(QStringLiteral(":a"), r.a).exec().next();
        chiavi << q.integer(QStringLiteral("KContrattiR"));
    }
    // On 15 March and on 30 June, the last day of its range, row 1024 is chosen over both
    // whole-year rows. In August only row 2048 is chosen; row 512 with FlCopie 1 never is. A date
    // outside every range, or category 0, leaves 0.
    const struct {
        QDate data;
        int categoria;
        int attesa;
    } cases[] = {{{2026, 3, 15}, 3, chiavi[2]}, {{2026, 6, 30}, 1, chiavi[2]},
                 {{2026, 8, 1}, 3, chiavi[1]},  {{2027, 1, 4}, 3, 0},
                 {{2026, 3, 15}, 0, 0}};
    for (const auto& c : cases) {
        InterventiT t = testa();
        t.KContrattiT = contratto;
        t.DataInter = c.data;
        InterventiR r;
        r.CatRiga = c.categoria;
        m_service.INT_AbbinamentoMonteContratto(t, r);
        EXPECT_EQ(r.KContrattiR, c.attesa) << c.data.toString().toStdString() << " " << c.categoria;
    }
}

TEST_P(RigheTest, WrittenRowAmountsRoundAtTwoDecimalsOnTheRunningValue) {
    InterventiT t = testa();
    t.Sconto1 = D("5");
    t.Cambio = D("1");
    t.DataCambio = t.Data;
    InterventiR r;
    r.Quantita = D("1");
    r.Prezzo = D("10.125");
    r.Sconto1 = D("10");
    m_service.VESK_CalcolaImportiRiga(t, r);
    // 10.125 is a tie: half away from zero. The row discount works on the unrounded 10.125
    // (9.1125), the head discount on the rounded net 9.11 (8.6545, not 8.656875).
    EXPECT_EQ(r.ImportoLordo, D("10.13"));
    EXPECT_EQ(r.ImportoNetto, D("9.11"));
    EXPECT_EQ(r.ImportoNN, D("8.65"));
    EXPECT_EQ(r.ControValoreNN, D("8.65"));
    // A further 2% payment discount takes ImportoNN from 8.65 to 8.48, matching 9.11 × 0.95 × 0.98
    // = 8.481.
    t.ScontoPagamento = D("2");
    m_service.VESK_CalcolaImportiRiga(t, r);
    EXPECT_EQ(r.ImportoNN, D("8.48"));
}

TEST_P(RigheTest, ACallsClosedFlagGoesOnAllItsInterventionsAndReadingsAreSetFree) {
    run("INSERT INTO PAST_InterventiT (Anno, IdIntervento, KChiamateT) VALUES (2026, 1, 7)");
    run("INSERT INTO PAST_InterventiT (Anno, IdIntervento, KChiamateT) VALUES (2026, 2, 7)");
    run("INSERT INTO PAST_InterventiT (Anno, IdIntervento, KChiamateT) VALUES (2026, 3, 8)");
    run("INSERT INTO PAST_ContrattiRConta (KContrattiR, KInterventiT) VALUES (1, 5)");
    run("INSERT INTO PAST_ContrattiRConta (KContrattiR, KInterventiT) VALUES (1, 6)");
    const auto somma = [&](const char* sql) {
        SqlQuery q(db(), QString::fromLatin1(sql));
        q.exec().next();
        return q.value(0).toInt();
    };
    // Only the two interventions of call 7 get the flag. Freeing readings of intervention 5 zeroes
    // its key and leaves 6, so the sum is 6.
    m_service.INT_AggiornoStatoChiamataSuInterventoDaChiamate(7, 1);
    EXPECT_EQ(somma("SELECT SUM(FlChiamataChiusa) FROM PAST_InterventiT WHERE KChiamateT = 7"), 2);
    EXPECT_EQ(somma("SELECT SUM(FlChiamataChiusa) FROM PAST_InterventiT WHERE KChiamateT = 8"), 0);
    m_service.AzzeraRiferimentiSuContatori(5);
    EXPECT_EQ(somma("SELECT SUM(KInterventiT) FROM PAST_ContrattiRConta"), 6);
}

ARV_INSTANTIATE_BACKENDS(RigheTest);

} // namespace
