/*
 * Exercises TDMIVESK against a company database, once per backend. DmiveskTest seeds contracts and
 * interventions with direct SQL and writes field-hiding files under modelli/VESK, while a Campi
 * double records each hide call. RegoleTest first fills master tables through a Masters store with
 * two exemption codes, three customers and one destination. It then checks the exemption, fiscal
 * year, price, row-account and public-procurement-reference rules. Messages reach the test
 * prompter, whose shown() and texts() tell which rule refused or warned.
 */
#include "support/modulecompany.h"

#include "core/configurazione.h"
#include "core/dbupdate.h"
#include "core/dmivesk.h"
#include "host/desktop.h"
#include "host/masters/masters.h"
#include "host/kmessage.h"
#include "platform/sqlquery.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

using namespace arv;
using arv::test::CompanyTest;

namespace {

// Logs each hide call as "kind name", so the order and spelling of the calls can be compared.
class Campi : public CampiFinestra {
public:
    QStringList log;
    void nascondiCampo(const QString& c) override { log << QStringLiteral("campo ") + c; }
    void nascondiPagina(const QString& p) override { log << QStringLiteral("pagina ") + p; }
    void nascondiEtichetta(const QString& e) override { log << QStringLiteral("etichetta ") + e; }
};

class DmiveskTest : public arv::test::ModuleCompanyTest {
protected:
    void writeCfg(const QString& name, const QByteArray& text) {
        // mkpath creates the folder when it is not there yet.
        const QDir dir(m_host->company().path(QStringLiteral("modelli/VESK")));
        QDir().mkpath(dir.path());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Inserts one intervention with the given year, number, technician, date and contract key.
    void intervento(int anno, const char* id, const char* tecnico, const QDate& data, int kContratto) {
        SqlQuery q(m_host->db(), QStringLiteral("INSERT INTO PAST_InterventiT (Anno, IdIntervento, IdTecnico, "
                                                "DataInter, KContrattiT) VALUES (:a, :i, :t, :d, :k)"));
        q.bind(QStringLiteral(":a"), anno).bind(QStringLiteral(":i"), QString::fromLatin1(id))
            .bind(QStringLiteral(":t"), QString::fromLatin1(tecnico)).bind(QStringLiteral(":d"), data)
            .bind(QStringLiteral(":k"), kContratto).exec();
    }
    // Inserts a 2026 series-1 contract for account C/001, dated 1 January 2026 and not suspended,
    // and returns the generated KContrattiT.
    int contratto(const char* numero, const char* tipo) {
        SqlQuery q(m_host->db(), QStringLiteral("INSERT INTO PAST_ContrattiT (Anno, Serie, IdContratto, "
                                                "IdTipoContratto, IdContoTp, IdConto, DsContratto, Data, FlSospeso) "
                                                "VALUES (2026, 1, :n, :t, 'C', '001', 'Assistenza', :d, 0) "
                                                "RETURNING KContrattiT"));
        q.bind(QStringLiteral(":n"), QString::fromLatin1(numero)).bind(QStringLiteral(":t"), QString::fromLatin1(tipo))
            .bind(QStringLiteral(":d"), QDate(2026, 1, 1)).exec().next();
        return q.integer(QStringLiteral("KContrattiT"));
    }

    TDMIVESK m_dmi;
};

TEST_P(DmiveskTest, FieldHidingTakesTheFirstFileAndItsSection) {
    Campi none;
    // With no file at all, nothing is hidden.
    m_dmi.VESK_AbilitazioneCampi(QStringLiteral("PAST_ChiamateT"), none);
    EXPECT_TRUE(none.log.isEmpty());

    writeCfg(QStringLiteral("VESK.cfg"), "[PAST_CHIAMATET]\nGenerale\n");
    // TEST.cfg is the one read here, not VESK.cfg. Section names match without regard to case,
    // lines starting with ";" and blank lines are skipped, and entries after the next section
    // header are ignored.
    writeCfg(QStringLiteral("TEST.cfg"), "[past_chiamatet]\n; commento\n\nNoteInterne\ntsCosti\n[ALTRA]\nX\n");
    Campi c;
    m_dmi.VESK_AbilitazioneCampi(QStringLiteral("PAST_ChiamateT"), c);
    // Each entry yields three calls: the field upper-cased, the page as written, and the label
    // with an "lbl" prefix.
    EXPECT_EQ(c.log, (QStringList{QStringLiteral("campo NOTEINTERNE"), QStringLiteral("pagina NoteInterne"),
                                  QStringLiteral("etichetta lblNoteInterne"), QStringLiteral("campo TSCOSTI"),
                                  QStringLiteral("pagina tsCosti"), QStringLiteral("etichetta lbltsCosti")}));
    // The user's own file comes first; a missing section hides nothing.
    writeCfg(QStringLiteral("TEST_1.cfg"), "[PAST_INTERVENTIT]\nDurata\n");
    Campi u;
    m_dmi.VESK_AbilitazioneCampi(QStringLiteral("PAST_ChiamateT"), u);
    EXPECT_TRUE(u.log.isEmpty());
    // TEST_1.cfg is chosen, and since its only section is for another table, nothing is hidden.
    EXPECT_TRUE(m_dmi.fileAbilitazioneCampi().endsWith(QStringLiteral("TEST_1.cfg")));
}

// Contracts 1 and 2 are of type MAN and contract 3 of type NOL. Contract 1 has interventions by T1
// in February and T2 in March, and contract 2 has one by T3 in April.
TEST_P(DmiveskTest, TechnicianOfAContract) {
    const int k1 = contratto("1", "MAN");
    const int k2 = contratto("2", "MAN");
    const int k3 = contratto("3", "NOL");
    intervento(2026, "000001", "T1", QDate(2026, 2, 1), k1);
    intervento(2026, "000002", "T2", QDate(2026, 3, 1), k1);
    intervento(2026, "000003", "T3", QDate(2026, 4, 1), k2);
    const struct {
        int fl, k;
        const char* expected;
    } cases[] = {{1, k1, "T2"}, {2, k1, "T3"}, {1, k3, "DEF"}, {0, k1, "DEF"}, {2, k3, "DEF"}};
    for (const auto& c : cases) {
        // VESK_CfgModulo is shared state, so the flag is set per case and reset to 0 after the
        // loop.
        VESK_CfgModulo.FlTecnicoIni = c.fl;
        EXPECT_EQ(m_dmi.VESK_RecuperaTecnicoIntCont(QStringLiteral("DEF"), c.k), QString::fromLatin1(c.expected))
            << c.fl << " " << c.k;
    }
    VESK_CfgModulo.FlTecnicoIni = 0;
}

TEST_P(DmiveskTest, InterventionsTakeTheirDocumentAndCustomerCodes) {
    intervento(2026, "000001", "T1", QDate(2026, 2, 1), 0);
    // With IdCliente empty, UpdateInterventiT must fill it from IdConto.
    m_host->db().exec(QStringLiteral("UPDATE PAST_InterventiT SET IdConto = '00042', IdCliente = ''"));
    m_dmi.UpdateInterventiT();
    SqlQuery q(m_host->db(), QStringLiteral("SELECT KInterventiT, IdCliente FROM PAST_InterventiT"));
    q.exec().next();
    EXPECT_EQ(q.text(QStringLiteral("IdCliente")), QStringLiteral("00042"));
    QList<int> keys{q.integer(QStringLiteral("KInterventiT"))};
    // The first three values and the date land in FlTipoDocumento, KTestaDoc, Numero and
    // DataDocumento, and the key list is consumed until it is empty.
    m_dmi.VESK_AggiornoInterventi({1, 77, 15, 2, QDate(2026, 5, 31)}, keys);
    EXPECT_TRUE(keys.isEmpty());
    SqlQuery d(m_host->db(), QStringLiteral("SELECT FlTipoDocumento, KTestaDoc, Numero, Serie, DataDocumento "
                                            "FROM PAST_InterventiT"));
    d.exec().next();
    EXPECT_EQ(d.integer(QStringLiteral("FlTipoDocumento")), 1);
    EXPECT_EQ(d.integer(QStringLiteral("KTestaDoc")), 77);
    EXPECT_EQ(d.integer(QStringLiteral("Numero")), 15);
    EXPECT_EQ(d.date(QStringLiteral("DataDocumento")), QDate(2026, 5, 31));
}

TEST_P(DmiveskTest, SuspendedContractsAreListed) {
    contratto("1", "MAN");
    // A customer whose contracts are all active passes without a message.
    EXPECT_TRUE(m_dmi.VESK_ControllaStatoContratti(QStringLiteral("C"), QStringLiteral("001")));
    EXPECT_TRUE(m_prompter.shown().isEmpty());
    m_host->db().exec(QStringLiteral("UPDATE PAST_ContrattiT SET FlSospeso = 1"));
    // A suspended contract does not make the check fail; it only shows one message naming the
    // contract as type/number, its dd/MM/yyyy date and its description.
    EXPECT_TRUE(m_dmi.VESK_ControllaStatoContratti(QStringLiteral("C"), QStringLiteral("001")));
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_TRUE(m_prompter.texts()[0].contains(QStringLiteral("Contratto Nr. MAN/1 - Del 01/01/2026 - Assistenza")));
}

TEST_P(DmiveskTest, TheMapAddressIsEncodedAndOpened) {
    QList<QUrl> opened;
    setUrlOpener([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    // The expected query traces the rewriting: "&" becomes "e", "/" in the street becomes "-", and
    // the "?" after the city is gone. The parts run postcode - city (province) - street (name).
    const QUrl url = m_dmi.VESK_VisualizzaMappa(QStringLiteral("Rossi & Figli"), QStringLiteral("Via Roma 1/A #2"),
                                                QStringLiteral("20100"), QStringLiteral("Milano?"),
                                                QStringLiteral("MI"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
              QStringLiteral("20100 - Milano  (MI) - Via Roma 1-A #2 (Rossi e Figli)"));
    // The encoded URL has no raw spaces, and "#" stays inside the query rather than starting a
    // fragment.
    EXPECT_FALSE(url.toString(QUrl::FullyEncoded).contains(QLatin1Char(' ')));
    EXPECT_EQ(url.fragment(), QString());
    EXPECT_EQ(opened, QList<QUrl>{url});
    // Without a way to open it, the address is shown to copy.
    setUrlOpener(nullptr);
    m_dmi.VESK_VisualizzaMappa(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("C"),
                               QStringLiteral("D"));
    EXPECT_TRUE(m_prompter.texts().last().startsWith(QStringLiteral("Impossibile aprire l'indirizzo:")));
}

ARV_INSTANTIATE_BACKENDS(DmiveskTest);

} // namespace

namespace {

using arv::test::ModuleCompanyTest;

class RegoleTest : public ModuleCompanyTest {
protected:
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        if (IsSkipped())
            return;
        // Masters is built on m_host, and TearDown drops it before the base tears the host down.
        m_masters = std::make_unique<Masters>(*m_host);
        // E15 ends with 2025; E41 is always valid.
        put(QStringLiteral("Iva"), {{QStringLiteral("IdIva"), QStringLiteral("E15")}, {QStringLiteral("FlEsenzione"), 1},
                                    {QStringLiteral("Natura"), QStringLiteral("N1")},
                                    {QStringLiteral("DataFine"), QDate(2025, 12, 31)}});
        put(QStringLiteral("Iva"), {{QStringLiteral("IdIva"), QStringLiteral("E41")}, {QStringLiteral("FlEsenzione"), 1},
                                    {QStringLiteral("Natura"), QStringLiteral("N3.1")}});
        // Customer 000001 is exempt with E41, and 000002 has no code of its own but its
        // destination 1 has E41. Customer 000003 has E15.
        cliente("000001", "E41");
        cliente("000002", "");
        cliente("000003", "E15");
        put(QStringLiteral("Destinazioni"), {{QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                                             {QStringLiteral("IdConto"), QStringLiteral("000002")},
                                             {QStringLiteral("IdDestinazione"), 1},
                                             {QStringLiteral("IdEsenzione"), QStringLiteral("E41")}});
    }
    void TearDown() override {
        m_masters.reset();
        ModuleCompanyTest::TearDown();
    }
    // Each pair sets one column of a new master record, which is then inserted through the store.
    void put(const QString& table, std::initializer_list<std::pair<QString, QVariant>> values) {
        MasterRecord r(table);
        for (const auto& [column, value] : values)
            r.set(column, value);
        m_masters->store().insert(r);
    }
    void cliente(const char* conto, const char* esenzione) {
        put(QStringLiteral("Clienti"), {{QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                                        {QStringLiteral("IdConto"), QString::fromLatin1(conto)},
                                        {QStringLiteral("RagioneSociale"), QStringLiteral("Cliente")},
                                        {QStringLiteral("IdEsenzione"), QString::fromLatin1(esenzione)}});
    }

    std::unique_ptr<Masters> m_masters;
    TDMIVESK m_dmi;
};

// Each case builds a head for a CL customer with an optional destination, an optional invoice-to
// customer and the exemption already on it; PERS_ImpostaIdEsenzione rewrites IdEsenzione in place
// for the given date.
TEST_P(RegoleTest, ExemptionOfAHead) {
    const struct {
        const char* name;
        const char* conto;
        int destinazione;
        const char* fatt;
        const char* esenzione;
        QDate data;
        const char* expected;
    } cases[] = {
        {"from the customer", "000001", 0, "", "", QDate(2026, 3, 1), "E41"},
        {"a customer without one clears it", "000002", 0, "", "E41", QDate(2026, 3, 1), ""},
        {"expired at the date", "000003", 0, "", "", QDate(2026, 3, 1), ""},
        {"valid at an earlier date", "000003", 0, "", "", QDate(2025, 3, 1), "E15"},
        {"the destination's", "000002", 1, "", "", QDate(2026, 3, 1), "E41"},
        {"an invoice-to customer without one drops the customer's", "000001", 0, "000002", "",
         QDate(2026, 3, 1), ""},
        {"the invoice-to customer's", "000002", 0, "000001", "", QDate(2026, 3, 1), "E41"},
    };
    // The rows trace the order of sources. An invoice-to customer's code wins over the customer's
    // even when it is empty, and a destination's code fills in for a customer without one. An
    // existing code is overwritten, and E15 counts only up to its end in 2025.
    for (const auto& c : cases) {
        QVariantMap head{{QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                         {QStringLiteral("IdConto"), QString::fromLatin1(c.conto)},
                         {QStringLiteral("IdDestinazione"), c.destinazione},
                         {QStringLiteral("IdClienteFattTp"), QStringLiteral("CL")},
                         {QStringLiteral("IdClienteFatt"), QString::fromLatin1(c.fatt)},
                         {QStringLiteral("IdEsenzione"), QString::fromLatin1(c.esenzione)}};
        m_dmi.PERS_ImpostaIdEsenzione(false, head, c.data);
        EXPECT_EQ(head.value(QStringLiteral("IdEsenzione")).toString(), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST_P(RegoleTest, FiscalYearsAndAccounts) {
    // Fiscal year 2025 is closed (FlChiusura 1) and 2026 is open.
    put(QStringLiteral("ProtContabili"), {{QStringLiteral("Esercizio"), 2025}, {QStringLiteral("DataInizio"), QDate(2025, 1, 1)},
                                          {QStringLiteral("DataFine"), QDate(2025, 12, 31)}, {QStringLiteral("FlChiusura"), 1}});
    put(QStringLiteral("ProtContabili"), {{QStringLiteral("Esercizio"), 2026}, {QStringLiteral("DataInizio"), QDate(2026, 1, 1)},
                                          {QStringLiteral("DataFine"), QDate(2026, 12, 31)}});
    // With the second argument true, a closed year gives -1 and "Esercizio già chiuso"; with
    // false, 2025 is returned without a message.
    EXPECT_EQ(m_dmi.TrovaEsercizioBase(QDate(2026, 5, 1), true), 2026);
    EXPECT_EQ(m_dmi.TrovaEsercizioBase(QDate(2025, 5, 1), false), 2025);
    EXPECT_TRUE(m_prompter.shown().isEmpty());
    EXPECT_EQ(m_dmi.TrovaEsercizioBase(QDate(2025, 5, 1), true), -1);
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Esercizio già chiuso"));
    // A date in no fiscal year gives -1 and a warning.
    EXPECT_EQ(m_dmi.TrovaEsercizioBase(QDate(2027, 1, 1), true), -1);
    EXPECT_TRUE(m_prompter.texts().last().startsWith(QStringLiteral("Attenzione: la data inserita non appartiene")));

    m_prompter.clear();
    // An existing account passes, and an unknown one fails with exactly one message.
    EXPECT_TRUE(m_dmi.VESK_TestContoTp(QStringLiteral("CL"), QStringLiteral("000001"), 99, QDate(2026, 1, 1)));
    EXPECT_FALSE(m_dmi.VESK_TestContoTp(QStringLiteral("CL"), QStringLiteral("999999"), 99, QDate(2026, 1, 1)));
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Codice conto non esistente")});
}

TEST_P(RegoleTest, PriceOfADocumentRow) {
    // The working date falls after the list price's start of 1 January 2026.
    m_host->setWorkingDate(QDate(2026, 3, 10));
    put(QStringLiteral("UnitaMisura"), {{QStringLiteral("IdUm"), QStringLiteral("NR")}});
    put(QStringLiteral("Divise"), {{QStringLiteral("IdDivisa"), QStringLiteral("EUR")}, {QStringLiteral("DecPrezzo"), 2}});
    put(QStringLiteral("Listini"), {{QStringLiteral("IdListino"), QStringLiteral("001")},
                                    {QStringLiteral("IdDivisa"), QStringLiteral("EUR")}});
    // Both articles carry a discount of 5 of their own; only TONER has a list price, 80.50 with a
    // discount of 10.
    for (const char* a : {"TONER", "CARTA"})
        put(QStringLiteral("Articoli"), {{QStringLiteral("IdProdotto"), QString::fromLatin1(a)},
                                         {QStringLiteral("IdUM1"), QStringLiteral("NR")},
                                         {QStringLiteral("Sconto1"), QVariant::fromValue(Decimal(5))}});
    put(QStringLiteral("ListiniPrezzi"), {{QStringLiteral("IdListino"), QStringLiteral("001")},
                                          {QStringLiteral("IdProdotto"), QStringLiteral("TONER")},
                                          {QStringLiteral("DataInizio"), QDate(2026, 1, 1)},
                                          {QStringLiteral("Prezzo"), QVariant::fromValue(Decimal::fromString(u"80.50"))},
                                          {QStringLiteral("Sconto1"), QVariant::fromValue(Decimal(10))}});
    const QVariantMap testa{{QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                            {QStringLiteral("IdConto"), QStringLiteral("000001")},
                            {QStringLiteral("IdDivisa"), QStringLiteral("EUR")},
                            {QStringLiteral("IdListino"), QStringLiteral("001")}};
    // Each call starts from a row of 2 units priced at 1, so an untouched price still reads 1; the
    // document defaults to interventions.
    const auto prezza = [&](const char* articolo, int tipo, int documento = TDMIVESK::kDocInterventi) {
        QVariantMap riga{{QStringLiteral("IdProdotto"), QString::fromLatin1(articolo)},
                         {QStringLiteral("Quantita"), QVariant::fromValue(Decimal(2))},
                         {QStringLiteral("Prezzo"), QVariant::fromValue(Decimal(1))}};
        int k = 0;
        bool q = false;
        // k and q are passed by reference and ignored here, while r reports the price-list
        // reading.
        TDatiListino r;
        EXPECT_TRUE(m_dmi.AssegnaPrezzoRigoDoc(testa, riga, documento, tipo, k, q, r));
        return std::make_pair(riga, r);
    };
    // A value absent from the row reads -1, so absent is told apart from zero.
    const auto dec = [](const QVariant& v) { return v.isValid() ? Decimal::fromVariant(v) : Decimal(-1); };

    // Kind 0 writes the list's price and its discount of 10, not the article's 5, and marks the
    // reading as found.
    auto [r0, l0] = prezza("TONER", 0);
    EXPECT_EQ(dec(r0.value(QStringLiteral("Prezzo"))), Decimal::fromString(u"80.50"));
    EXPECT_EQ(dec(r0.value(QStringLiteral("Sconto1"))), Decimal(10));
    EXPECT_TRUE(l0.Trovato);

    // Kind 2 only reads; kind 1 without a promotion or a quantity agreement writes nothing.
    for (int tipo : {1, 2}) {
        auto [r, l] = prezza("TONER", tipo);
        EXPECT_EQ(dec(r.value(QStringLiteral("Prezzo"))), Decimal(1)) << tipo;
        EXPECT_FALSE(r.contains(QStringLiteral("Sconto1"))) << tipo;
    }
    EXPECT_TRUE(m_prompter.shown().isEmpty());

    // A reading that fails leaves the price at 0 and says why.
    auto [rx, lx] = prezza("NESSUNO", 0);
    // Decimal() is the 0 the price is left at, and exactly one Warning explains it.
    EXPECT_EQ(dec(rx.value(QStringLiteral("Prezzo"))), Decimal());
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_EQ(m_prompter.shown().first().request.type, MsgType::Warning);
    EXPECT_TRUE(m_prompter.texts().first().startsWith(QStringLiteral("Prezzo non trovato: ")));

    m_prompter.clear();
    // An unknown document kind 7 is reported by number.
    prezza("TONER", 0, 7);
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Tipo documento 7 non valido per il calcolo del prezzo")});
}

TEST_P(RegoleTest, AccountsOfADocumentRow) {
    // State 10 marks an account as obsolete. R05 is in that state from 1 January 2025, so the 2026
    // head date drops it.
    put(QStringLiteral("StatoConti"), {{QStringLiteral("IdStato"), 10}, {QStringLiteral("DsStato"), QStringLiteral("Obsoleto")}});
    for (const char* c : {"R01", "R02", "R99"})
        put(QStringLiteral("PianoConti"), {{QStringLiteral("IdContoTp"), QStringLiteral("SC")},
                                           {QStringLiteral("IdConto"), QString::fromLatin1(c)}});
    put(QStringLiteral("PianoConti"), {{QStringLiteral("IdContoTp"), QStringLiteral("SC")},
                                       {QStringLiteral("IdConto"), QStringLiteral("R05")},
                                       {QStringLiteral("IdStato"), 10},
                                       {QStringLiteral("DataObsoleto"), QDate(2025, 1, 1)}});
    // Customer 000001's counterpart account is R02, which is used only once a configuration asks
    // for it.
    m_masters->store().db().exec(QStringLiteral("UPDATE Clienti SET IdContropartita = 'R02' WHERE IdConto = '000001'"));
    // Row type 1 carries a product and row type 5 does not.
    put(QStringLiteral("TipiRigo"), {{QStringLiteral("TipoRigo"), 1}, {QStringLiteral("FlProdotto"), 1}});
    put(QStringLiteral("TipiRigo"), {{QStringLiteral("TipoRigo"), 5}});
    put(QStringLiteral("UnitaMisura"), {{QStringLiteral("IdUm"), QStringLiteral("NR")}});
    put(QStringLiteral("Articoli"), {{QStringLiteral("IdProdotto"), QStringLiteral("ART")}, {QStringLiteral("IdUM1"), QStringLiteral("NR")},
                                     {QStringLiteral("IdContoRicavo"), QStringLiteral("R01")}});
    put(QStringLiteral("Articoli"), {{QStringLiteral("IdProdotto"), QStringLiteral("OLD")}, {QStringLiteral("IdUM1"), QStringLiteral("NR")},
                                     {QStringLiteral("IdContoRicavo"), QStringLiteral("R05")}});
    // The fixed codes CC1, V1 and C1 fill IdContoCCR, IdVoceCR and IdCommessa.
    for (const auto& [campo, valore] : {std::pair{"IdRicavoForfait", "R99"}, {"IdContoCCR", "CC1"},
                                        {"IdVoceCR", "V1"}, {"IdCommessa", "C1"}})
        put(QStringLiteral("ContiFissi"), {{QStringLiteral("IdCampo"), QString::fromLatin1(campo)},
                                           {QStringLiteral("Valore"), QString::fromLatin1(valore)}});
    const QVariantMap testa{{QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                            {QStringLiteral("IdConto"), QStringLiteral("000001")},
                            {QStringLiteral("Data"), QDate(2026, 3, 1)}};
    // Returns the four account fields after VESK_ImpostaContiRigoDoc and, when asked, its result.
    const auto conti = [&](int tipoRigo, const char* articolo, bool* ok = nullptr) {
        QVariantMap riga{{QStringLiteral("TipoRigo"), tipoRigo}, {QStringLiteral("IdProdotto"), QString::fromLatin1(articolo)}};
        const bool r = m_dmi.VESK_ImpostaContiRigoDoc(TDMIVESK::kDocInterventi, testa, riga);
        if (ok)
            *ok = r;
        return QStringList{riga.value(QStringLiteral("IdContoRicavo")).toString(), riga.value(QStringLiteral("IdContoCCR")).toString(),
                           riga.value(QStringLiteral("IdVoceCR")).toString(), riga.value(QStringLiteral("IdCommessa")).toString()};
    };
    // Without a configuration: the article's account, the fixed codes for the rest.
    EXPECT_EQ(conti(1, "ART"), (QStringList{QStringLiteral("R01"), QStringLiteral("CC1"), QStringLiteral("V1"), QStringLiteral("C1")}));
    // An account obsolete at the head's date is dropped.
    EXPECT_EQ(conti(1, "OLD").first(), QString());
    // A row without an article gets nothing; an unknown article is refused.
    EXPECT_EQ(conti(5, "ART"), (QStringList{QString(), QString(), QString(), QString()}));
    // ok starts as true, so a false seen afterwards comes from the call.
    bool ok = true;
    conti(1, "NESSUNO", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Codice prodotto non valido"));
    // With a configuration: level 1 the counterpart account, level 2 the fixed codes.
    put(QStringLiteral("ConfigContiCR"), {{QStringLiteral("FlTipoDocumento"), TDMIVESK::kDocInterventi},
                                          {QStringLiteral("FlLivello01"), 3}, {QStringLiteral("FlLivello02"), 4}});
    // A configuration row for interventions with levels 3 and 4 makes the customer's counterpart
    // R02 replace the article's R01, while the fixed codes stay.
    EXPECT_EQ(conti(1, "ART"), (QStringList{QStringLiteral("R02"), QStringLiteral("CC1"), QStringLiteral("V1"), QStringLiteral("C1")}));
}

TEST_P(RegoleTest, PublicProcurementReferences) {
    const QVariantMap record{{QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                             {QStringLiteral("IdConto"), QStringLiteral("000001")},
                             {QStringLiteral("IdDestinazione"), 0}};
    const auto check = [&](const char* rif) {
        return m_dmi.VESK_CheckRiferimento(TDMIVESK::kDocRiferimentoModulo, QString::fromLatin1(rif),
                                           QDate(2026, 3, 1), record);
    };
    // Until HOST/VENDITE/FlRiferimentiNAM is 1, every reference passes, even one never stored.
    EXPECT_TRUE(check("R1")); // the host does not manage references
    m_host->config().write(QStringLiteral("HOST"), QStringLiteral("VENDITE"), QStringLiteral("FlRiferimentiNAM"),
                           QStringLiteral("1"));
    put(QStringLiteral("NAMRiferimenti"), {{QStringLiteral("IdRiferimento"), QStringLiteral("R1")},
                                           {QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                                           {QStringLiteral("IdConto"), QStringLiteral("000001")}});
    put(QStringLiteral("NAMRiferimenti"), {{QStringLiteral("IdRiferimento"), QStringLiteral("R2")},
                                           {QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                                           {QStringLiteral("IdConto"), QStringLiteral("000002")}});
    // R3 has account type NN and FlStato 2; the check later accepts it for any account, with a
    // suspended warning.
    put(QStringLiteral("NAMRiferimenti"), {{QStringLiteral("IdRiferimento"), QStringLiteral("R3")},
                                           {QStringLiteral("IdContoTp"), QStringLiteral("NN")},
                                           {QStringLiteral("FlStato"), 2}});
    // An empty reference is accepted, and R1 matches customer 000001 without a message.
    EXPECT_TRUE(check(""));
    EXPECT_TRUE(check("R1"));
    EXPECT_TRUE(m_prompter.shown().isEmpty());
    EXPECT_FALSE(check("R9"));
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Riferimento commessa pubblica <R9> non esistente"));
    // R2 exists but belongs to 000002, so it is refused for this record.
    EXPECT_FALSE(check("R2"));
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Riferimento commessa pubblica <R2> non valido per cliente"));
    EXPECT_TRUE(check("R3")); // any account, but suspended: a warning
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Attenzione riferimento commessa pubblica <R3> sospeso"));
}

ARV_INSTANTIATE_BACKENDS(RegoleTest);

} // namespace
