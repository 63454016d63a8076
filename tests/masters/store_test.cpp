/*
 * Checks the master store against the database. Every table and column listed by masterTables must
 * exist, and a later schema step must add its columns to tables that already hold rows. Records
 * must round-trip with their types, lastUpTo and generated keys must behave, and bad inserts and
 * deletes of rows still in use must be refused with a UserError carrying the reason. Rows are
 * written with put or store(), and read back through store() or through raw SQL on m_host->db().
 */
#include "host/masters/mastertables.h"
#include "mastersfixture.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

using namespace arv;
using arv::test::dec;
using arv::test::MastersTest;

namespace {

// Fixture that adds a helper for writing minimal customers.
class MasterStoreTest : public MastersTest {
protected:
    // Writes customer CL/code with a name derived from the code. The default empty mail keeps that
    // customer out of the e-mail view built in the first test.
    void customer(const QString& code, const QString& mail = {}) {
        put(QStringLiteral("Clienti"),
            {{QStringLiteral("IdContoTp"), QStringLiteral("CL")},
             {QStringLiteral("IdConto"), code},
             {QStringLiteral("RagioneSociale"), QStringLiteral("Cliente ") + code},
             {QStringLiteral("EMail"), mail}});
    }
};

TEST_P(MasterStoreTest, EveryTableAndColumnExistsAndTheModuleViewReadsThem) {
    Db& db = m_host->db();
    // Every table from masterTables must exist, along with each of its declared columns. A missing
    // table stops the test; a missing column is reported and the loop goes on.
    for (const MasterTable& t : masterTables()) {
        ASSERT_TRUE(db.tableExists(t.name())) << t.name().toStdString();
        for (const MasterColumn& c : t.columns())
            EXPECT_TRUE(db.columnExists(t.name(), c.name))
                << t.name().toStdString() << "." << c.name.toStdString();
    }
    // 000001 has a mail and 000002 has none of its own, but its destination 3 has one.
    customer(QStringLiteral("000001"), QStringLiteral("info@alfa.it"));
    customer(QStringLiteral("000002"));
    put(QStringLiteral("Destinazioni"),
        {{QStringLiteral("IdContoTp"), QStringLiteral("CL")},
         {QStringLiteral("IdConto"), QStringLiteral("000002")},
         {QStringLiteral("IdDestinazione"), 3},
         {QStringLiteral("EMail"), QStringLiteral("magazzino@beta.it")}});
    // The module's view over the host's accounts, as its install script creates it.
    db.exec(QStringLiteral(
        "CREATE VIEW vVESK_anagrafiche AS "
        "SELECT C.IdContoTp, C.IdConto, CAST(0 AS SMALLINT) AS IdDestinazione, C.EMail FROM "
        "Clienti C "
        "WHERE C.EMail IS NOT NULL AND C.EMail <> '' UNION ALL "
        "SELECT D.IdContoTp, D.IdConto, D.IdDestinazione, D.EMail FROM Destinazioni D "
        "WHERE D.EMail IS NOT NULL AND D.EMail <> ''"));
    // Customers appear as destination 0 and destinations under their own number. The view drops
    // 000002's customer row for its empty mail, so it yields 000001/0 and 000002/3.
    SqlQuery q(db, QStringLiteral(
                       "SELECT IdConto, IdDestinazione FROM vVESK_anagrafiche ORDER BY IdConto"));
    q.exec();
    QStringList rows;
    while (q.next())
        rows << q.text(QStringLiteral("IdConto")) + QLatin1Char('/') +
                    q.text(QStringLiteral("IdDestinazione"));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("000001/0"), QStringLiteral("000002/3")}));
}

TEST_P(MasterStoreTest, AColumnAddedByALaterStepReachesOldAndNewDatabasesAlike) {
    // Test-built table: IdNuovo and Importo are marked since step 9, and IdProva is the key.
    MasterTable t(QStringLiteral("ProvaSchema"), QStringLiteral("Prova"));
    t.code(QStringLiteral("IdProva"), 3)
        .code(QStringLiteral("IdNuovo"), 5)
        .since(9)
        .decimal(QStringLiteral("Importo"))
        .since(9)
        .key({QStringLiteral("IdProva")});
    Db& db = m_host->db();
    // createStatements leaves out the later-step columns, as the IdNuovo check below confirms.
    for (const QString& sql : t.createStatements(db.dialect()))
        db.exec(sql);
    // The row is inserted before the step, so the added columns must fill a row that already
    // exists.
    db.exec(QStringLiteral("INSERT INTO ProvaSchema (IdProva) VALUES ('A')"));
    EXPECT_FALSE(db.columnExists(QStringLiteral("ProvaSchema"), QStringLiteral("IdNuovo")));
    // Step 9 yields one statement for each column marked since(9); step 8 yields none.
    const QStringList added = t.addedColumnStatements(db.dialect(), 9);
    ASSERT_EQ(added.size(), 2);
    EXPECT_TRUE(t.addedColumnStatements(db.dialect(), 8).isEmpty());
    for (const QString& sql : added)
        db.exec(sql);
    // The old row reads the new text column as an empty string and the new decimal as a default
    // Decimal.
    SqlQuery q(db, QStringLiteral("SELECT IdNuovo, Importo FROM ProvaSchema"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("IdNuovo")), QString());
    EXPECT_EQ(q.decimal(QStringLiteral("Importo")), Decimal());
}

TEST_P(MasterStoreTest, RecordsRoundTripWithTheirKinds) {
    // blank gives an empty record for the table, filled by chained set calls.
    MasterRecord c = store().blank(QStringLiteral("Clienti"));
    c.set(QStringLiteral("IdContoTp"), QStringLiteral("CL"))
        .set(QStringLiteral("IdConto"), QStringLiteral(" 000123 "))
        .set(QStringLiteral("RagioneSociale"), QStringLiteral("Ottica D'Angelo S.r.l."))
        .set(QStringLiteral("PartitaIVA"), QStringLiteral("12345678903"))
        .set(QStringLiteral("Sconto1"), Decimal::fromString(u"12.345678"))
        .set(QStringLiteral("DataObsoleto"), QDate(2026, 2, 28))
        .set(QStringLiteral("IdStato"), 0);
    store().insert(c);
    // Lookup takes the key values in key order, and the lower-case table name still finds Clienti.
    auto back =
        store().find(QStringLiteral("clienti"), {QStringLiteral("CL"), QStringLiteral("000123")});
    ASSERT_TRUE(back);
    c.set(QStringLiteral("IdConto"), QStringLiteral("000123")); // codes are stored trimmed
    // The records must be equal once the code is trimmed. SCONTO1 shows that column names match
    // regardless of case, and a date never set reads back as an invalid QDate.
    EXPECT_EQ(*back, c);
    EXPECT_EQ(back->decimal(QStringLiteral("SCONTO1")), Decimal::fromString(u"12.345678"));
    EXPECT_FALSE(back->date(QStringLiteral("DataScadIntento")).isValid());

    // update rewrites the row that has the same key.
    back->set(QStringLiteral("RagioneSociale"), QStringLiteral("Ottica D'Angelo S.n.c."));
    store().update(*back);
    EXPECT_EQ(store()
                  .find(QStringLiteral("Clienti"), {QStringLiteral("CL"), QStringLiteral("000123")})
                  ->text(QStringLiteral("RagioneSociale")),
              QStringLiteral("Ottica D'Angelo S.n.c."));
    customer(QStringLiteral("000124"));
    // Two rows: 000123 and 000124.
    EXPECT_EQ(store().count(QStringLiteral("Clienti")), 2);
    // select takes equality filters and order terms; descending order puts 000124 first.
    const auto desc = store().select(QStringLiteral("Clienti"),
                                     {{QStringLiteral("IdContoTp"), QStringLiteral("CL")}},
                                     {QStringLiteral("IdConto DESC")});
    ASSERT_EQ(desc.size(), 2);
    EXPECT_EQ(desc[0].text(QStringLiteral("IdConto")), QStringLiteral("000124"));
    store().remove(QStringLiteral("Clienti"), {QStringLiteral("CL"), QStringLiteral("000124")});
    EXPECT_FALSE(store().exists(QStringLiteral("Clienti"),
                                {QStringLiteral("CL"), QStringLiteral("000124")}));
    // Updating a key that has no row throws rather than inserting it.
    EXPECT_THROW(store().update(store()
                                    .blank(QStringLiteral("Clienti"))
                                    .set(QStringLiteral("IdContoTp"), QStringLiteral("CL"))
                                    .set(QStringLiteral("IdConto"), QStringLiteral("999"))),
                 UserError);
}

TEST_P(MasterStoreTest, CountersAndTheLatestRowUpToAValue) {
    // The Divise row comes first, because a rate for an unknown currency is refused.
    put(QStringLiteral("Divise"), {{QStringLiteral("IdDivisa"), QStringLiteral("USD")}});
    for (const auto& [day, rate] :
         {std::pair{QDate(2026, 1, 1), "0.91"}, {QDate(2026, 2, 1), "0.93"}})
        put(QStringLiteral("Cambi"), {{QStringLiteral("IdDivisa"), QStringLiteral("USD")},
                                      {QStringLiteral("DataCambio"), day},
                                      {QStringLiteral("Cambio"), dec(rate)}});
    const MasterFilter usd{{QStringLiteral("IdDivisa"), QStringLiteral("USD")}};
    // lastUpTo returns the row with the greatest DataCambio not after the bound. Traced: nothing
    // before January 1, the 0.91 row on January 31, and the 0.93 row on February 1, since the
    // bound is inclusive.
    EXPECT_FALSE(store().lastUpTo(QStringLiteral("Cambi"), usd, QStringLiteral("DataCambio"),
                                  QDate(2025, 12, 31)));
    EXPECT_EQ(store()
                  .lastUpTo(QStringLiteral("Cambi"), usd, QStringLiteral("DataCambio"),
                            QDate(2026, 1, 31))
                  ->decimal(QStringLiteral("Cambio")),
              Decimal::fromString(u"0.91"));
    EXPECT_EQ(
        store()
            .lastUpTo(QStringLiteral("Cambi"), usd, QStringLiteral("DataCambio"), QDate(2026, 2, 1))
            ->decimal(QStringLiteral("Cambio")),
        Decimal::fromString(u"0.93"));

    // An article is refused without a main unit, so NR is written before article A.
    put(QStringLiteral("UnitaMisura"), {{QStringLiteral("IdUm"), QStringLiteral("NR")}});
    put(QStringLiteral("Articoli"), {{QStringLiteral("IdProdotto"), QStringLiteral("A")},
                                     {QStringLiteral("IdUM1"), QStringLiteral("NR")}});
    put(QStringLiteral("Promozioni"), {{QStringLiteral("IdProdotto"), QStringLiteral("A")},
                                       {QStringLiteral("DataInizio"), QDate(2026, 1, 1)},
                                       {QStringLiteral("DataFine"), QDate(2026, 1, 31)}});
    // put returns the key the store assigns to a Promozioni row. The second row gets a value above
    // 1 and is found by that single key.
    const int second =
        put(QStringLiteral("Promozioni"), {{QStringLiteral("IdProdotto"), QStringLiteral("A")},
                                           {QStringLiteral("DataInizio"), QDate(2026, 3, 1)},
                                           {QStringLiteral("DataFine"), QDate(2026, 3, 31)}});
    EXPECT_GT(second, 1);
    EXPECT_TRUE(store().exists(QStringLiteral("Promozioni"), {second}));
}

// One insert that must fail: a label, the table, the column values and the exact refusal text.
struct Refusal {
    const char* what;
    QString table;
    QList<std::pair<QString, QVariant>> values;
    QString message;
};

TEST_P(MasterStoreTest, BadRecordsAreRefusedWithTheirReasonAndWriteNothing) {
    // The fixture customer provides the duplicate case and the owner of the contact, and NR gives
    // the article cases a valid main unit.
    customer(QStringLiteral("000001"));
    put(QStringLiteral("UnitaMisura"), {{QStringLiteral("IdUm"), QStringLiteral("NR")}});
    const QString cl = QStringLiteral("CL");
    // With IdIso DE the VAT number passes, and the refusal comes from the unknown payment code
    // instead. "price valid backwards" and "rate of zero" expect the refusal of their code, since
    // no list or currency row is written in this test. 31/02/2026 names a day that does not exist.
    const Refusal cases[] = {
        {"missing code",
         QStringLiteral("Clienti"),
         {{QStringLiteral("IdContoTp"), cl}},
         QStringLiteral("Campo obbligatorio, inserire un valore! (Codice)")},
        {"text too long",
         QStringLiteral("Clienti"),
         {{QStringLiteral("IdContoTp"), cl},
          {QStringLiteral("IdConto"), QStringLiteral("123456789")}},
         QStringLiteral("Codice: il testo \"123456789\" supera 8 caratteri")},
        {"duplicate",
         QStringLiteral("Clienti"),
         {{QStringLiteral("IdContoTp"), cl}, {QStringLiteral("IdConto"), QStringLiteral("000001")}},
         QStringLiteral("Codice già esistente: CL/000001")},
        {"account kind",
         QStringLiteral("Clienti"),
         {{QStringLiteral("IdContoTp"), QStringLiteral("SC")},
          {QStringLiteral("IdConto"), QStringLiteral("1")}},
         QStringLiteral("Tipo conto non valido: SC (ammessi CL, FO)")},
        {"vat number",
         QStringLiteral("Clienti"),
         {{QStringLiteral("IdContoTp"), cl},
          {QStringLiteral("IdConto"), QStringLiteral("2")},
          {QStringLiteral("PartitaIVA"), QStringLiteral("12345678901")}},
         QStringLiteral("Partita IVA non valida: 12345678901")},
        {"foreign vat number is not checked",
         QStringLiteral("Clienti"),
         {{QStringLiteral("IdContoTp"), cl},
          {QStringLiteral("IdConto"), QStringLiteral("3")},
          {QStringLiteral("IdIso"), QStringLiteral("DE")},
          {QStringLiteral("PartitaIVA"), QStringLiteral("DE123456789")},
          {QStringLiteral("IdPagamento"), QStringLiteral("XX")}},
         QStringLiteral("Codice pagamento non valido: XX")},
        {"tax code",
         QStringLiteral("Clienti"),
         {{QStringLiteral("IdContoTp"), cl},
          {QStringLiteral("IdConto"), QStringLiteral("4")},
          {QStringLiteral("CodiceFiscale"), QStringLiteral("RSSMRA85T10A562T")}},
         QStringLiteral("Codice fiscale non valido: RSSMRA85T10A562T")},
        {"mail",
         QStringLiteral("Contatti"),
         {{QStringLiteral("IdContoTp"), cl},
          {QStringLiteral("IdConto"), QStringLiteral("000001")},
          {QStringLiteral("Progressivo"), 1},
          {QStringLiteral("EMail"), QStringLiteral("mario.rossi")}},
         QStringLiteral("Indirizzo e-mail non valido: mario.rossi")},
        {"destination of nobody",
         QStringLiteral("Destinazioni"),
         {{QStringLiteral("IdContoTp"), cl},
          {QStringLiteral("IdConto"), QStringLiteral("777")},
          {QStringLiteral("IdDestinazione"), 1}},
         QStringLiteral("Conto inesistente: CL/777")},
        {"a number that is none",
         QStringLiteral("Destinazioni"),
         {{QStringLiteral("IdContoTp"), cl},
          {QStringLiteral("IdConto"), QStringLiteral("000001")},
          {QStringLiteral("IdDestinazione"), QStringLiteral("uno")}},
         QStringLiteral("Destinazione: valore non valido \"uno\"")},
        {"article without unit",
         QStringLiteral("Articoli"),
         {{QStringLiteral("IdProdotto"), QStringLiteral("X1")}},
         QStringLiteral("Unità di misura principale obbligatoria")},
        {"second unit without factor",
         QStringLiteral("Articoli"),
         {{QStringLiteral("IdProdotto"), QStringLiteral("X1")},
          {QStringLiteral("IdUM1"), QStringLiteral("NR")},
          {QStringLiteral("IdUM2"), QStringLiteral("NR")}},
         QStringLiteral("Fattore di conversione dell'unità di misura NR mancante")},
        {"price valid backwards",
         QStringLiteral("ListiniPrezzi"),
         {{QStringLiteral("IdListino"), QStringLiteral("001")},
          {QStringLiteral("IdProdotto"), QStringLiteral("X1")},
          {QStringLiteral("DataInizio"), QDate(2026, 2, 1)},
          {QStringLiteral("DataFine"), QDate(2026, 1, 1)}},
         QStringLiteral("Codice Listino non valido: 001")},
        {"rate of zero",
         QStringLiteral("Cambi"),
         {{QStringLiteral("IdDivisa"), QStringLiteral("EUR")},
          {QStringLiteral("DataCambio"), QDate(2026, 1, 1)}},
         QStringLiteral("Codice Divisa non valido: EUR")},
        {"a value the column does not admit",
         QStringLiteral("CausaliMag"),
         {{QStringLiteral("IdCausale"), QStringLiteral("X")}, {QStringLiteral("FlClasse"), 7}},
         QStringLiteral("Classe: valore non ammesso 7")},
        {"a yes/no that is neither",
         QStringLiteral("Zone"),
         {{QStringLiteral("IdZona"), QStringLiteral("X")}, {QStringLiteral("FlUtilizzo"), 2}},
         QStringLiteral("Non più in uso: valore non ammesso 2 (ammessi 0 e 1)")},
        {"key date missing",
         QStringLiteral("Cambi"),
         {{QStringLiteral("IdDivisa"), QStringLiteral("EUR")}},
         QStringLiteral("Campo obbligatorio, inserire un valore! (Data)")},
        {"bad date text",
         QStringLiteral("ProtContabili"),
         {{QStringLiteral("Esercizio"), 2026},
          {QStringLiteral("DataInizio"), QStringLiteral("31/02/2026")}},
         QStringLiteral("Data inizio: data non valida \"31/02/2026\"")},
    };
    // Each record is built from scratch with set and must throw. A case that is accepted instead
    // is reported with its label.
    for (const Refusal& c : cases) {
        MasterRecord r(c.table);
        for (const auto& [column, value] : c.values)
            r.set(column, value);
        try {
            store().insert(r);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.message) << c.what;
        }
    }
    // Only the fixture customer remains and no article exists, so every refused insert left
    // nothing behind.
    EXPECT_EQ(store().count(QStringLiteral("Clienti")), 1);
    EXPECT_EQ(store().count(QStringLiteral("Articoli")), 0);
}

TEST_P(MasterStoreTest, DeletingWhatOthersUseIsRefused) {
    // The dependency chain: payment RD0 refers to movement type RD, customer 000001 uses RD0, and
    // destination 1 belongs to 000001.
    put(QStringLiteral("TipiMovimento"),
        {{QStringLiteral("IdTipoMovimento"), QStringLiteral("RD")},
         {QStringLiteral("FlTipoPagamento"), QStringLiteral("RD")}});
    put(QStringLiteral("Pagamenti"), {{QStringLiteral("IdPagamento"), QStringLiteral("RD0")},
                                      {QStringLiteral("IdTipoMovimento"), QStringLiteral("RD")}});
    put(QStringLiteral("Clienti"), {{QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                                    {QStringLiteral("IdConto"), QStringLiteral("000001")},
                                    {QStringLiteral("IdPagamento"), QStringLiteral("RD0")}});
    put(QStringLiteral("Destinazioni"), {{QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                                         {QStringLiteral("IdConto"), QStringLiteral("000001")},
                                         {QStringLiteral("IdDestinazione"), 1}});
    // A payment assigned to customers is refused, and the text names it.
    try {
        store().remove(QStringLiteral("Pagamenti"), {QStringLiteral("RD0")});
        ADD_FAILURE() << "payment in use deleted";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Il pagamento RD0 è assegnato a dei clienti"));
    }
    // The customer is refused while its destination still exists.
    EXPECT_THROW(
        store().remove(QStringLiteral("Clienti"), {QStringLiteral("CL"), QStringLiteral("000001")}),
        UserError);
    store().remove(QStringLiteral("Destinazioni"),
                   {QStringLiteral("CL"), QStringLiteral("000001"), 1});
    // The module's tables are not installed in this company: their checks are skipped.
    store().remove(QStringLiteral("Clienti"), {QStringLiteral("CL"), QStringLiteral("000001")});
    // With its only customer gone, the payment can now be deleted.
    store().remove(QStringLiteral("Pagamenti"), {QStringLiteral("RD0")});
    EXPECT_EQ(store().count(QStringLiteral("Pagamenti")), 0);

    // Once the module is installed its rows hold on to the articles they use.
    put(QStringLiteral("UnitaMisura"), {{QStringLiteral("IdUm"), QStringLiteral("NR")}});
    put(QStringLiteral("Articoli"), {{QStringLiteral("IdProdotto"), QStringLiteral("RT-BASE")},
                                     {QStringLiteral("IdUM1"), QStringLiteral("NR")}});
    // The plants table is created by raw SQL and given a row that uses RT-BASE.
    m_host->db().exec(QStringLiteral("CREATE TABLE PAST_ImpiantiR (IdProdotto VARCHAR(22))"));
    m_host->db().exec(QStringLiteral("INSERT INTO PAST_ImpiantiR (IdProdotto) VALUES ('RT-BASE')"));
    // The article is refused with a text naming its use in the plants.
    try {
        store().remove(QStringLiteral("Articoli"), {QStringLiteral("RT-BASE")});
        ADD_FAILURE() << "article in use deleted";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Il prodotto RT-BASE è usato negli impianti"));
    }
}

// Instantiates the parameterized suite; without it none of its TEST_P bodies run.
ARV_INSTANTIATE_BACKENDS(MasterStoreTest);

} // namespace
