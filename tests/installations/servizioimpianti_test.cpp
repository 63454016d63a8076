/*
 * Exercises the installation service without the installation window: numbering of installations
 * created from documents, keeping an installation row in step with a sales-document row, batch
 * generation from delivery notes, and the delivery-note window's save. The fixture seeds the
 * masters through MasterStore, maps category MULTIF to type FOT in series 1, enables generation
 * and sales-document installations, and fixes a reference date. impianto creates heads through the
 * same call used from documents, while bolla writes a delivery-note head and one A1 row straight
 * to the tables. TearDown drops the sales-window hooks and restores the shared configuration.
 */
#include "core/configurazione.h"
#include "core/numerazione.h"
#include "host/masters/masterstore.h"
#include "host/masters/ui/masterwindows.h"
#include "host/masters/ui/saleswindows.h"
#include "host/window/windowregistry.h"
#include "installations/generazioneimpianti.h"
#include "installations/impiantirepository.h"
#include "installations/impiantiservice.h"
#include "installations/ui/impiantidocumenti.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "support/modulecompany.h"

using namespace arv;

namespace {

// Builds a Decimal from text, so the quantities and rates below are exact.
Decimal D(const char* t) {
    return Decimal::fromString(QString::fromLatin1(t));
}

/// A customer with a destination, an article of category MULTIF mapped to type FOT (series 1),
/// and what a delivery note of that customer needs.
class ServizioImpiantiTest : public arv::test::ModuleCompanyTest {
protected:
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        if (IsSkipped())
            return;
        // Saves the global configuration so that TearDown can restore it after the flags below
        // change it.
        m_salvata = VESK_CfgModulo;
        MasterStore s(db());
        // put fills one master record column by column and inserts it through MasterStore.
        const auto put = [&](const char* t, std::initializer_list<std::pair<const char*, QVariant>> v) {
            MasterRecord r(QString::fromLatin1(t));
            for (const auto& [c, x] : v)
                r.set(QString::fromLatin1(c), x);
            s.insert(r);
        };
        put("UnitaMisura", {{"IdUm", QStringLiteral("NR")}});
        put("Divise", {{"IdDivisa", QStringLiteral("EUR")}});
        put("Listini", {{"IdListino", QStringLiteral("001")}, {"IdDivisa", QStringLiteral("EUR")}});
        put("Iva", {{"IdIva", QStringLiteral("22")}, {"Aliquota", QVariant::fromValue(D("22"))}});
        // Row type 1 is flagged as a product row; both the rows bolla writes and the document row
        // maps use it.
        put("TipiRigo", {{"TipoRigo", 1}, {"FlClasseRigo", 0}, {"FlProdotto", 1}});
        put("ContiFissi", {{"IdCampo", QStringLiteral("IdRicavoForfait")}, {"Valore", QStringLiteral("R01")}});
        put("CategorieMerc", {{"IdCategoria", QStringLiteral("MULTIF")}});
        // Article A1 is serial-managed and belongs to MULTIF, the category mapped to FOT further
        // down.
        put("Articoli", {{"IdProdotto", QStringLiteral("A1")}, {"DsProdotto1", QStringLiteral("Multifunzione")},
                         {"IdUM1", QStringLiteral("NR")}, {"IdIva", QStringLiteral("22")},
                         {"FlGesMatricole", 1}, {"IdCategoria", QStringLiteral("MULTIF")}});
        put("Clienti", {{"IdContoTp", QStringLiteral("CL")}, {"IdConto", QStringLiteral("C1")},
                        {"RagioneSociale", QStringLiteral("Rossi")}, {"IdListino", QStringLiteral("001")}});
        put("Destinazioni", {{"IdContoTp", QStringLiteral("CL")}, {"IdConto", QStringLiteral("C1")},
                             {"IdDestinazione", 1}, {"RagioneSociale", QStringLiteral("Magazzino")}});
        run("INSERT INTO PAST_TipiImpianto (IdTipoImpianto, DsTipoImpianto, GiorniAvviso, "
            "SerieImpianto) VALUES ('FOT', 'Fotocopiatori', 30, 1)");
        // This link from category to type is how an A1 row can be given type FOT.
        run("INSERT INTO PAST_CategTipiImp (IdCategoria, IdTipoImpianto) VALUES ('MULTIF', 'FOT')");
        // 2 is the value under which generation runs; the generation test shows that 1 is refused.
        VESK_CfgModulo.FlImpianti = 2;
        VESK_CfgModulo.FlOrigineImp = 0;
        VESK_CfgModulo.FlImpiantiDocVen = 1;
        VESK_CfgModulo.IdTipoImpianto = QStringLiteral("FOT");
        // A fixed date keeps the year in the counter checks known.
        m_oggi = QDate(2026, 3, 15);
    }
    void TearDown() override {
        // Drops any sales-window hooks a test registered, so later tests get plain windows.
        clearSalesWindowHooks();
        VESK_CfgModulo = m_salvata;
        ModuleCompanyTest::TearDown();
    }
    void run(const char* sql) { db().exec(QString::fromUtf8(sql)); }
    QString mostrati() const { return m_prompter.texts().join(QLatin1Char('|')); }

    /// A new installation of C1 at destination `dest` dated `data`, through the creation from a
    /// document.
    int impianto(int dest, const QDate& data) {
        // Each call takes the next number of the FOT series and returns the new head's counter.
        ParametriNuovoImpianto p;
        p.IdTipoImpianto = QStringLiteral("FOT");
        p.IdConto = QStringLiteral("C1");
        p.IdDestinazione = dest;
        p.Data = data;
        p.DsImpianto = QStringLiteral("Ufficio");
        return GeneraImpiantoDaDocumento(db(), p).KImpiantiT;
    }
    /// A delivery note of C1 at destination `dest` with one row of A1; returns the row counter.
    int bolla(int dest, const QDate& data, int numero) {
        // RETURNING hands back the new head's counter, which the row insert needs.
        SqlQuery t(db(), QStringLiteral("INSERT INTO BolleCliTeste (Anno, Serie, Numero, DataDocumento, "
                                        "IdClienteTp, IdCliente, IdDestinazione, IdCausale) "
                                        "VALUES (:a, 1, :n, :d, 'CL', 'C1', :dest, 'VEN') "
                                        "RETURNING KBolleCliT"));
        t.bind(QStringLiteral(":a"), data.year()).bind(QStringLiteral(":n"), numero)
            .bind(QStringLiteral(":d"), data).bind(QStringLiteral(":dest"), dest).exec().next();
        const int k = t.integer(QStringLiteral("KBolleCliT"));
        // The row is A1 with order number 1024 and quantity 1, and it is not yet tied to any
        // installation.
        SqlQuery r(db(), QStringLiteral("INSERT INTO BolleCliRighe (KBolleCliT, NumOrdine, TipoRigo, "
                                        "IdProdotto, Descrizione, IdUM, Quantita) VALUES "
                                        "(:k, 1024, 1, 'A1', 'Multifunzione', 'NR', 1) "
                                        "RETURNING KBolleCliR"));
        r.bind(QStringLiteral(":k"), k).exec().next();
        return r.integer(QStringLiteral("KBolleCliR"));
    }
    QList<QVariantMap> righe(int k) { return ImpiantiRepository(db()).righe(k); }

    TRVESK_ConfigurazioneModulo m_salvata;
    QDate m_oggi;
};

TEST_P(ServizioImpiantiTest, AnInstallationFromADocumentTakesTheNextNumberOfItsSeries) {
    const int k1 = impianto(1, m_oggi);
    // Destination 0 is the customer's own address, which is stored with FlTipoDest 0; a real
    // destination gives 1.
    const int k2 = impianto(0, m_oggi);
    const QVariantMap t1 = *ImpiantiRepository(db()).testa(k1);
    const QVariantMap t2 = *ImpiantiRepository(db()).testa(k2);
    EXPECT_EQ(t1.value(QStringLiteral("IdImpianto")).toString(), QStringLiteral("1"));
    EXPECT_EQ(t2.value(QStringLiteral("IdImpianto")).toString(), QStringLiteral("2"));
    EXPECT_EQ(t1.value(QStringLiteral("Serie")).toInt(), 1);
    EXPECT_EQ(t1.value(QStringLiteral("FlTipoDest")).toInt(), 1);
    EXPECT_EQ(t2.value(QStringLiteral("FlTipoDest")).toInt(), 0);
    // Numbers 1 and 2 are used in series 1, so the counter reads 3 next.
    EXPECT_EQ(NumerazioneDocumenti(db()).RecuperaNumDoc(200, 2026, 1), 3);
}

TEST_P(ServizioImpiantiTest, ADocumentRowCreatesUpdatesAndDeletesItsInstallationRow) {
    const int k = impianto(0, m_oggi);
    QVariantMap testa{{QStringLiteral("DataDocumento"), m_oggi}, {QStringLiteral("KTestaDoc"), 77}};
    QVariantMap riga{{QStringLiteral("UT_KImpiantiT"), k}, {QStringLiteral("TipoRigo"), 1},
                     {QStringLiteral("IdProdotto"), QStringLiteral("A1")},
                     {QStringLiteral("Descrizione"), QStringLiteral("Multifunzione")},
                     {QStringLiteral("IdUM"), QStringLiteral("NR")},
                     {QStringLiteral("Quantita"), QVariant::fromValue(D("2"))},
                     {QStringLiteral("KRigoDoc"), 88},
                     {QStringLiteral("UT_MatricolaProduttore"), QStringLiteral("SN1")}};
    // In these calls 2 adds a row, 1 rewrites it and 3 removes it, as the row counts after each
    // call show.
    ASSERT_TRUE(VESK_AggiornamentoImpianto(db(), 2, 0, testa, riga));
    // The call writes the new row's counter back into riga under UT_KImpiantiR, and the later
    // calls use it to find that row.
    const int kRiga = riga.value(QStringLiteral("UT_KImpiantiR")).toInt();
    auto r = righe(k);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].value(QStringLiteral("KImpiantiR")).toInt(), kRiga);
    EXPECT_EQ(r[0].value(QStringLiteral("NumOrdine")).toInt(), 1024);
    // The installation date is taken from the document date in testa.
    EXPECT_EQ(r[0].value(QStringLiteral("DataInstallazione")).toDate(), m_oggi);
    EXPECT_EQ(r[0].value(QStringLiteral("KTestaDoc")).toInt(), 77);
    EXPECT_EQ(r[0].value(QStringLiteral("KRigoDoc")).toInt(), 88);
    EXPECT_EQ(r[0].value(QStringLiteral("MatricolaProduttore")).toString(), QStringLiteral("SN1"));
    EXPECT_EQ(r[0].value(QStringLiteral("Quantita")).value<Decimal>(), D("2"));

    // A changed document row rewrites the same installation row.
    riga[QStringLiteral("Quantita")] = QVariant::fromValue(D("3"));
    ASSERT_TRUE(VESK_AggiornamentoImpianto(db(), 1, 0, testa, riga));
    r = righe(k);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].value(QStringLiteral("Quantita")).value<Decimal>(), D("3"));
    // A new one goes after the highest.
    QVariantMap altra = riga;
    // Without UT_KImpiantiR the call adds a row instead of rewriting one, placed at 1024 + 1024 =
    // 2048.
    altra.remove(QStringLiteral("UT_KImpiantiR"));
    ASSERT_TRUE(VESK_AggiornamentoImpianto(db(), 2, 0, testa, altra));
    r = righe(k);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[1].value(QStringLiteral("NumOrdine")).toInt(), 2048);

    // Removing through riga deletes only its own row; the row added through altra stays.
    ASSERT_TRUE(VESK_AggiornamentoImpianto(db(), 3, 0, testa, riga));
    EXPECT_EQ(righe(k).size(), 1);
    // An installation that is gone cannot take a row.
    riga[QStringLiteral("UT_KImpiantiT")] = k + 1000;
    // With the head counter pointing at no stored installation, the call returns false instead of
    // adding a row.
    EXPECT_FALSE(VESK_AggiornamentoImpianto(db(), 2, 0, testa, riga));
}

TEST_P(ServizioImpiantiTest, GenerationAppendsToTheLatestInstallationOrCreatesOne) {
    ParametriGenerazioneImpianti p;
    p.DaData = QDate(2026, 1, 1);
    p.AData = QDate(2026, 12, 31);
    // r1 sits at the customer's own address and r2 at destination 1.
    const int r1 = bolla(0, QDate(2026, 2, 1), 1);
    const int r2 = bolla(1, QDate(2026, 2, 2), 2);
    // Two lots on the first row: the first is taken, the other named.
    for (const char* lotto : {"L1", "L2"}) {
        SqlQuery d(db(), QStringLiteral("INSERT INTO DettQtaDoc (FlTipoDocumento, KRigoDoc, "
                                        "IdLotto, IdVariante) VALUES (0, :k, :l, 'V')"));
        d.bind(QStringLiteral(":k"), r1).bind(QStringLiteral(":l"), QString::fromLatin1(lotto)).exec();
    }
    // An existing installation at the own address, dated inside the range, which r1 is expected to
    // join.
    const int esistente = impianto(0, QDate(2026, 1, 10));
    // Both delivery-note rows fall within the date range and are offered as candidates.
    const auto trovate = righeDaGenerare(db(), p);
    ASSERT_EQ(trovate.size(), 2);

    RunLog log;
    VESK_CfgModulo.FlImpianti = 1;
    // With FlImpianti 1 the run must throw the shared not-enabled text.
    try {
        generaImpianti(db(), p, trovate, log);
        ADD_FAILURE() << "generation with FlImpianti 1";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), testoGenerazioneNonAbilitata());
    }
    VESK_CfgModulo.FlImpianti = 2;
    // Lines reach the panes (vesk's output) only once the run is committed.
    log.setListener([&](const RunLog::Line& l) {
        // Any line delivered while a transaction is still open fails the test.
        EXPECT_FALSE(db().inTransaction()) << l.text.toStdString();
    });
    generaImpianti(db(), p, trovate, log);
    // The row at the customer's own address joins the existing installation; the one at
    // destination 1 makes a new one.
    auto r = righe(esistente);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].value(QStringLiteral("KRigoDoc")).toInt(), r1);
    // The first lot becomes the serial of the row that joined the existing installation.
    EXPECT_EQ(r[0].value(QStringLiteral("MatricolaProduttore")).toString(), QStringLiteral("L1"));
    QStringList righeLog;
    for (const auto& l : log.lines())
        righeLog << l.text;
    // The lot that was not taken is reported as lot/variant.
    EXPECT_TRUE(righeLog.join(QLatin1Char('|')).contains(QStringLiteral("L2/V")))
        << righeLog.join(QLatin1Char('|')).toStdString();
    // Exactly one new installation was created at destination 1.
    SqlQuery n(db(), QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ImpiantiT WHERE IdDestinazione = 1"));
    n.exec().next();
    EXPECT_EQ(n.integer(QStringLiteral("n")), 1);
    // The delivery-note row now points back at both the installation and its row.
    SqlQuery m(db(), QStringLiteral("SELECT UT_KImpiantiT, UT_KImpiantiR FROM BolleCliRighe WHERE KBolleCliR = :k"));
    m.bind(QStringLiteral(":k"), r2).exec().next();
    EXPECT_NE(m.integer(QStringLiteral("UT_KImpiantiT")), 0);
    EXPECT_NE(m.integer(QStringLiteral("UT_KImpiantiR")), 0);
    // Rows tied to an installation are not offered again.
    EXPECT_TRUE(righeDaGenerare(db(), p).isEmpty());
    // Another user's run that chose them before this one committed leaves them as they are.
    RunLog altra;
    // Nothing is added: there are still two rows in all, and each of the two candidates is
    // reported as already generated.
    generaImpianti(db(), p, trovate, altra);
    EXPECT_EQ(righe(esistente).size(), 1);
    SqlQuery tutte(db(), QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ImpiantiR"));
    tutte.exec().next();
    EXPECT_EQ(tutte.integer(QStringLiteral("n")), 2);
    EXPECT_EQ(altra.results().filter(QStringLiteral("già generato da un'altra elaborazione")).size(), 2)
        << altra.results().join(QLatin1Char('|')).toStdString();
}

TEST_P(ServizioImpiantiTest, AFailedGenerationWritesNothing) {
    ParametriGenerazioneImpianti p;
    bolla(0, QDate(2026, 2, 1), 1);
    bolla(1, QDate(2026, 2, 2), 2);
    // With default parameters both delivery-note rows are still found.
    QList<QVariantMap> trovate = righeDaGenerare(db(), p);
    ASSERT_EQ(trovate.size(), 2);
    trovate[1][QStringLiteral("IdTipoImpianto")] = QStringLiteral("ZZZ"); // a type gone meanwhile
    RunLog log;
    // The second row fails after the first could have been written; the throw must leave no
    // installation behind, so the run is all or nothing.
    EXPECT_THROW(generaImpianti(db(), p, trovate, log), UserError);
    SqlQuery n(db(), QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ImpiantiT"));
    n.exec().next();
    EXPECT_EQ(n.integer(QStringLiteral("n")), 0);
    // Both rows stay on offer for a later run.
    EXPECT_EQ(righeDaGenerare(db(), p).size(), 2);
}

TEST_P(ServizioImpiantiTest, ADeliveryNoteRowKeepsItsInstallationRowAndAFailureStopsTheSave) {
    registerMasterWindows();
    // Registers the hook that ties sales-document rows to installation rows when a document is
    // saved.
    registraImpiantiDocumentiVendita();
    const int k = impianto(0, m_oggi);
    std::unique_ptr<WindowController> finestra =
        WindowRegistry::instance().find(QStringLiteral("HOSTBOLLE"))->windowClass.create();
    // The registered HOSTBOLLE class must create a sales-document controller.
    auto* w = dynamic_cast<SalesDocumentController*>(finestra.get());
    ASSERT_TRUE(w);
    w->load();
    ASSERT_TRUE(w->trigger(QStringLiteral("Nuovo"))) << mostrati().toStdString();
    w->setText(QStringLiteral("DataDocumento"), QStringLiteral("15/03/2026"));
    w->setText(QStringLiteral("IdCliente"), QStringLiteral("C1"));
    w->appendRow();
    w->setRowText(QStringLiteral("IdProdotto"), QStringLiteral("A1"));
    w->setRowText(QStringLiteral("Quantita"), QStringLiteral("1"));
    // The installation fields are not typed as text; they are put straight into the current row.
    w->putCurrentRowValue(QStringLiteral("UT_KImpiantiT"), k);
    w->putCurrentRowValue(QStringLiteral("UT_MatricolaProduttore"), QStringLiteral("SN5"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    auto r = righe(k);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].value(QStringLiteral("MatricolaProduttore")).toString(), QStringLiteral("SN5"));
    EXPECT_EQ(r[0].value(QStringLiteral("KTestaDoc")).toInt(), w->documentKey());
    SqlQuery d(db(), QStringLiteral("SELECT KBolleCliR, UT_KImpiantiR, Quantita FROM BolleCliRighe "
                                    "WHERE KBolleCliT = :k"));
    d.bind(QStringLiteral(":k"), w->documentKey()).exec();
    ASSERT_TRUE(d.next());
    // The links run both ways: the installation row names the document row, and the document row
    // names the installation row.
    EXPECT_EQ(r[0].value(QStringLiteral("KRigoDoc")).toInt(), d.integer(QStringLiteral("KBolleCliR")));
    EXPECT_EQ(d.integer(QStringLiteral("UT_KImpiantiR")), r[0].value(QStringLiteral("KImpiantiR")).toInt());

    // A changed row rewrites the same installation row.
    ASSERT_TRUE(w->trigger(QStringLiteral("Modifica")));
    w->selectRow(0);
    w->setRowText(QStringLiteral("Quantita"), QStringLiteral("4"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    r = righe(k);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].value(QStringLiteral("Quantita")).value<Decimal>(), D("4"));

    // The installation gone, the document's save fails whole.
    SqlQuery x(db(), QStringLiteral("DELETE FROM PAST_ImpiantiT WHERE KImpiantiT = :k"));
    // Deleting the head behind the window's back makes the next update of the installation fail.
    x.bind(QStringLiteral(":k"), k).exec();
    ASSERT_TRUE(w->trigger(QStringLiteral("Modifica")));
    w->selectRow(0);
    w->setRowText(QStringLiteral("Quantita"), QStringLiteral("5"));
    m_prompter.clear();
    // The failed update makes the whole save fail with its message, and the stored quantity stays
    // at 4.
    EXPECT_FALSE(w->trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Errore in aggiornamento impianto")))
        << mostrati().toStdString();
    d.exec();
    ASSERT_TRUE(d.next());
    EXPECT_EQ(d.decimal(QStringLiteral("Quantita")), D("4"));
    // Annulla asks for confirmation before discarding the failed edit.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Annulla"))) << mostrati().toStdString();

    // A deleted document row takes its installation row with it.
    ASSERT_TRUE(w->trigger(QStringLiteral("Modifica")));
    w->selectRow(0);
    w->deleteRow();
    // Deleting the document row and saving removes its installation row as well.
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    EXPECT_TRUE(righe(k).isEmpty());
}

// Instantiates every test of the fixture once per backend.
ARV_INSTANTIATE_BACKENDS(ServizioImpiantiTest);

} // namespace
