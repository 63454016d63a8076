/*
 * Checks the contracts repository, the tables repository and the amount helpers against a real
 * company database, once for each backend that ARV_INSTANTIATE_BACKENDS registers. The fixture
 * builds an unsaved head with testa and an unsaved row with riga, using fixed values that the
 * assertions later read back. Each test inserts through ContrattiRepository or
 * TabelleContrattiRepository, which fills in the generated keys on the passed structs. It then
 * rereads the rows from the database, so the values it compares are the stored ones and not the
 * in-memory copies. Where a WriteTx is open, the test commits after a caught error to show that
 * the error left the transaction usable.
 */
#include "contracts/contrattirepository.h"
#include "contracts/contrattiservice.h"
#include "contracts/democontratti.h"
#include "contracts/dmcontratti.h"
#include "contracts/noleggio.h"
#include "contracts/tabellecontrattirepository.h"
#include "core/configurazione.h"
#include "core/dbupdate.h"
#include "core/modulo.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "support/modulecompany.h"

using namespace arv;
using arv::test::CompanyTest;

namespace {

// Parses the text straight into a Decimal, so an expected amount such as D("0.123456") keeps all
// six decimals and never passes through a double.
Decimal D(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// The parameter of TEST_P is the backend; ModuleCompanyTest supplies db() and the company that
// each test writes into.
class ContrattiRepositoryTest : public arv::test::ModuleCompanyTest {
protected:

    // The head is year 2025, series 1, with the given number. KContrattiT is left unset for
    // inserisciTesta to assign. The odd amounts 12.5 and 1234567.891234 let the round-trip test
    // catch any loss of precision in storage.
    ContrattiT testa(const char* numero) {
        ContrattiT t;
        t.Anno = 2025;
        t.Serie = 1;
        t.IdContratto = QString::fromLatin1(numero);
        t.IdTipoContratto = QStringLiteral("MAN");
        t.DsContratto = QStringLiteral("Assistenza copiatrici");
        t.IdContoTp = QStringLiteral("CL");
        t.IdConto = QStringLiteral("C00001");
        t.Data = QDate(2025, 3, 1);
        t.Durata = 12;
        t.FlGi_Me_An = 1;
        t.Sconto1 = D("12.5");
        t.ScontoPagamento = D("2");
        t.CostoContratto = D("1234567.891234");
        return t;
    }
    // The accented description and the CRLF inside Note01 check that text survives storage
    // unchanged. The six-decimal Prezzo checks the same for amounts.
    ContrattiR riga(int kContrattiT, int numOrdine) {
        ContrattiR r;
        r.KContrattiT = kContrattiT;
        r.NumOrdine = numOrdine;
        r.DaData = QDate(2025, 3, 1);
        r.AData = QDate(2026, 2, 28);
        r.Descrizione = QStringLiteral("Canone àèìòù");
        r.Quantita = D("3");
        r.Prezzo = D("0.123456");
        r.Sconto2 = D("7.5");
        r.Note01 = QStringLiteral("riga 1\r\nriga 2");
        return r;
    }
    /// The host's invoice rows, as much of them as the contracts read.
    void fattureHost() {
        // The table is created only when it is absent, so a company that already has its own table
        // keeps it, and later INSERTs go into whichever table exists.
        if (!db().tableExists(QStringLiteral("FattureCliRighe")))
            db().exec(QStringLiteral("CREATE TABLE FattureCliRighe (KFattCliT INTEGER NOT NULL, "
                                     "KFattCliR INTEGER NOT NULL)"));
    }

};

// PERS_AggiornaQuantitaCopie charges an intervention of quantity 2.5 and net amount 80.40 to a row
// according to its FlCopie. Mode 0 charges it and mode 1 gives it back. Each case gets a fresh
// row.
TEST_P(ContrattiRepositoryTest, InterventionRowsConsumeAndGiveBackTheBundles) {
    installaRegoleContratti();
    ContrattiRepository repo(db());
    ContrattiT t = testa("40");
    // The discounts are cleared so that the net amount is simply quantity times price, for example
    // 3 × 10 = 30 in the expected table.
    t.Sconto1 = Decimal();
    t.ScontoPagamento = Decimal();
    repo.inserisciTesta(t);
    const QVariantMap intervento{{QStringLiteral("Quantita"), D("2.5").toVariant()},
                                 {QStringLiteral("ImportoNetto"), D("80.40").toVariant()}};
    // FlCopie 1 and 3 record the quantity 2.5 in QtaCopieUt, and 2 and 4 record the value 80.4 in
    // ValCopieUt. FlCopie 13 adds 2.5 to the row's own Quantita (3 + 2.5 = 5.5) and recomputes the
    // amount at price 10 as 55. FlCopie 0 leaves the row alone.
    const struct {
        int flCopie;
        const char* qtaCopieUt;
        const char* valCopieUt;
        const char* quantita;
        const char* importoNetto;
    } cases[] = {
        {1, "2.5", "0", "3", "30"},   // quantity bundle
        {3, "2.5", "0", "3", "30"},   // hour bundle
        {2, "0", "80.4", "3", "30"},  // value bundle
        {4, "0", "80.4", "3", "30"},
        {13, "0", "0", "5.5", "55"},  // the row's own quantity, amounts recomputed
        {0, "0", "0", "3", "30"},     // not a bundle
    };
    TDMIVESK& dmi = DMIVESK();
    for (const auto& c : cases) {
        // Using flCopie + 1 gives each case its own order number within the one contract.
        ContrattiR r = riga(t.KContrattiT, c.flCopie + 1);
        r.Prezzo = D("10");
        r.Sconto2 = Decimal();
        r.FlCopie = c.flCopie;
        repo.inserisciRiga(r);
        ASSERT_TRUE(dmi.PERS_AggiornaQuantitaCopie(0, r.KContrattiR, intervento, false));
        // The row is read back from the database, so the check sees what the update stored.
        const ContrattiR dopo = *repo.riga(r.KContrattiR);
        EXPECT_EQ(dopo.QtaCopieUt, D(c.qtaCopieUt)) << c.flCopie;
        EXPECT_EQ(dopo.ValCopieUt, D(c.valCopieUt)) << c.flCopie;
        EXPECT_EQ(dopo.Quantita, D(c.quantita)) << c.flCopie;
        // Only FlCopie 13 recomputes amounts, so the net amount is checked only in that case.
        if (c.flCopie == 13) {
            EXPECT_EQ(dopo.ImportoNetto, D(c.importoNetto));
        }
        // Mode 1 (the intervention row deleted) gives everything back.
        ASSERT_TRUE(dmi.PERS_AggiornaQuantitaCopie(1, r.KContrattiR, intervento, false));
        const ContrattiR reso = *repo.riga(r.KContrattiR);
        EXPECT_TRUE(reso.QtaCopieUt.isZero()) << c.flCopie;
        EXPECT_TRUE(reso.ValCopieUt.isZero()) << c.flCopie;
        // After the give-back, every case returns to the quantity of 3 it was inserted with.
        EXPECT_EQ(reso.Quantita, D("3")) << c.flCopie;
        if (c.flCopie == 13) {
            EXPECT_EQ(reso.ImportoNetto, D("30"));
        }
    }
    // A row key that does not exist is expected to report success and not fail.
    EXPECT_TRUE(dmi.PERS_AggiornaQuantitaCopie(0, 999999, intervento, false));
}

TEST_P(ContrattiRepositoryTest, HeadsAndRowsRoundTrip) {
    ContrattiRepository repo(db());
    ContrattiT t = testa("12");
    repo.inserisciTesta(t);
    ASSERT_GT(t.KContrattiT, 0);
    const auto letta = repo.testa(t.KContrattiT);
    ASSERT_TRUE(letta);
    EXPECT_EQ(letta->IdContratto, QStringLiteral("12"));
    EXPECT_EQ(letta->Data, QDate(2025, 3, 1));
    // DataScadenza is never set, so this checks that a null date round-trips as invalid.
    EXPECT_FALSE(letta->DataScadenza.isValid());
    EXPECT_EQ(letta->Sconto1, D("12.5"));
    EXPECT_EQ(letta->CostoContratto, D("1234567.891234"));

    ContrattiR r = riga(t.KContrattiT, 1024);
    repo.inserisciRiga(r);
    // Both rows share order number 1024, so the order that righe returns must fall back to the
    // key: the row inserted first comes first.
    ContrattiR r2 = riga(t.KContrattiT, 1024);
    r2.DataDisdNoleggio = QDate(2025, 12, 31);
    repo.inserisciRiga(r2);
    const QList<ContrattiR> righe = repo.righe(t.KContrattiT);
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe.at(0).KContrattiR, r.KContrattiR); // same order number: by key
    EXPECT_EQ(righe.at(0).Descrizione, QStringLiteral("Canone àèìòù"));
    EXPECT_EQ(righe.at(0).Note01, QStringLiteral("riga 1\r\nriga 2"));
    EXPECT_EQ(righe.at(0).Prezzo, D("0.123456"));
    EXPECT_EQ(righe.at(0).Sconto2, D("7.5"));
    EXPECT_EQ(righe.at(0).AData, QDate(2026, 2, 28));
    EXPECT_FALSE(righe.at(0).DataDisdNoleggio.isValid());
    EXPECT_EQ(righe.at(1).DataDisdNoleggio, QDate(2025, 12, 31));
    // Two rows at the same order number still give a maximum of 1024.
    EXPECT_EQ(repo.maxNumOrdine(t.KContrattiT), 1024);

    r.Prezzo = D("99.5");
    EXPECT_TRUE(repo.aggiornaRiga(r));
    EXPECT_EQ(repo.riga(r.KContrattiR)->Prezzo, D("99.5"));
    // The reference text is type, then number/series, then DEL and the date as dd/MM/yyyy, then
    // the description. Note the two spaces before DEL.
    EXPECT_EQ(repo.VESK_RiportaEstremiContratto(t.KContrattiT),
              QStringLiteral("MAN-12/1  DEL: 01/03/2025 - Assistenza copiatrici"));
    // Both key 0 and a key with no head give an empty reference.
    EXPECT_EQ(repo.VESK_RiportaEstremiContratto(0), QString());
    EXPECT_EQ(repo.VESK_RiportaEstremiContratto(t.KContrattiT + 100), QString());

    // Deleting a contract removes its head and its rows.
    repo.eliminaContratto(t.KContrattiT);
    EXPECT_FALSE(repo.testa(t.KContrattiT));
    EXPECT_TRUE(repo.righe(t.KContrattiT).isEmpty());
}

TEST_P(ContrattiRepositoryTest, TakenNumberIsRefusedAndTheTransactionGoesOn) {
    ContrattiRepository repo(db());
    ContrattiT primo = testa("12");
    repo.inserisciTesta(primo);
    // The transaction opens after the first insert, so the refused duplicate happens inside it.
    // The later insert and the commit prove the refusal did not abort it.
    WriteTx tx(db());
    ContrattiT doppio = testa("12");
    try {
        repo.inserisciTesta(doppio);
        FAIL() << "a taken number was accepted";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("Già esistente un contratto con il anno/serie/numero impostato!"));
    }
    doppio.IdContratto = QStringLiteral("13");
    repo.inserisciTesta(doppio);
    doppio.IdContratto = QStringLiteral("12");
    // Updating to a number that is taken is refused as well. The in-memory struct still holds
    // "12", but the stored head keeps "13", as the next check shows.
    EXPECT_THROW(repo.aggiornaTesta(doppio), UserError);
    tx.commit();
    EXPECT_EQ(repo.testa(doppio.KContrattiT)->IdContratto, QStringLiteral("13"));
    // The optional fourth argument leaves the given contract out, so a head's own number does not
    // count as taken for itself.
    EXPECT_TRUE(repo.numeroUsato(2025, 1, QStringLiteral("13")));
    EXPECT_FALSE(repo.numeroUsato(2025, 1, QStringLiteral("13"), doppio.KContrattiT));
}

TEST_P(ContrattiRepositoryTest, DeletingARowDeletesItsSchedules) {
    ContrattiRepository repo(db());
    ContrattiT t = testa("1");
    repo.inserisciTesta(t);
    ContrattiR via = riga(t.KContrattiT, 1024);
    ContrattiR resta = riga(t.KContrattiT, 2048);
    repo.inserisciRiga(via);
    repo.inserisciRiga(resta);
    for (const ContrattiR* r : {&via, &resta}) {
        // The GUID is built from the row key, for example "S-7", so each row's schedule and its
        // dates can be found separately.
        const QString guid = QStringLiteral("S-%1").arg(r->KContrattiR);
        ContrattiRSchema s;
        s.GUID = guid;
        s.KContrattiR = r->KContrattiR;
        s.KContrattiT = t.KContrattiT;
        s.DataInizio = QDate(2025, 4, 1);
        repo.inserisciSchema(s);
        for (int i = 1; i <= 2; ++i) {
            ContrattiRSchemaD data;
            data.GUIDD = guid + QStringLiteral("-%1").arg(i);
            data.GUID = guid;
            // Dates written before the row key was copied onto them are found by their schedule.
            data.KContrattiR = i == 1 ? r->KContrattiR : 0;
            data.DataIntervento = QDate(2025, 4 + i, 1);
            repo.inserisciDataSchema(data);
        }
    }
    // Only the schedule and both dates of the deleted row must go; the other row keeps its one
    // schedule and two dates.
    repo.eliminaRiga(via.KContrattiR);
    EXPECT_FALSE(repo.riga(via.KContrattiR));
    EXPECT_TRUE(repo.schemi(via.KContrattiR).isEmpty());
    EXPECT_TRUE(repo.dateSchema(QStringLiteral("S-%1").arg(via.KContrattiR)).isEmpty());
    EXPECT_EQ(repo.schemi(resta.KContrattiR).size(), 1);
    EXPECT_EQ(repo.dateSchema(QStringLiteral("S-%1").arg(resta.KContrattiR)).size(), 2);
}

TEST_P(ContrattiRepositoryTest, RowsOfDeletedInvoicesBecomeInvoiceableAgain) {
    // Only invoice row 501 of invoice 50 exists. Rows pointing at 502, or at anything in invoice
    // 60, refer to invoice rows that are no longer there.
    fattureHost();
    db().exec(
        QStringLiteral("INSERT INTO FattureCliRighe (KFattCliT, KFattCliR) VALUES (50, 501)"));
    ContrattiRepository repo(db());
    ContrattiT t = testa("1");
    repo.inserisciTesta(t);
    struct Caso {
        int flTipoDoc, kTesta, kRigo;
        bool fatturata;
        int flTipoDocDopo, kTestaDopo;
        // key is filled in by the first loop, which is why casi is not const and that loop takes
        // Caso&.
        int key = 0;
    } casi[] = {
        {1, 50, 501, true, 1, 50},  // its invoice row exists
        {1, 50, 502, false, -1, 0}, // its invoice row was deleted
        {1, 60, 601, false, -1, 0}, // the whole invoice was deleted
        {0, -1, 0, false, 0, -1},   // a reference typed by hand stays
        {0, 0, 0, false, 0, 0},     // not invoiced
    };
    for (Caso& c : casi) {
        ContrattiR r = riga(t.KContrattiT, 1024);
        r.FlTipoDoc = c.flTipoDoc;
        r.KTestaDoc = c.kTesta;
        r.KRigoDoc = c.kRigo;
        repo.inserisciRiga(r);
        c.key = r.KContrattiR;
        EXPECT_EQ(repo.rigaFatturata(c.key), c.fatturata) << c.kRigo;
    }
    // Exactly the two rows whose invoice row is missing are reset, to FlTipoDoc -1 with KTestaDoc
    // and KRigoDoc set to 0. The hand-typed -1 reference and the uninvoiced row are left as they
    // were.
    EXPECT_EQ(repo.ripristinaRigheFattureEliminateSePossibile(), 2);
    for (const Caso& c : casi) {
        const ContrattiR r = *repo.riga(c.key);
        EXPECT_EQ(r.FlTipoDoc, c.flTipoDocDopo) << c.kRigo;
        EXPECT_EQ(r.KTestaDoc, c.kTestaDopo) << c.kRigo;
        EXPECT_EQ(r.KRigoDoc, c.fatturata ? c.kRigo : 0) << c.kRigo;
    }
    // After the cleanup, three of the five rows meet the invoicing condition, the two reset rows
    // among them.
    SqlQuery q(db(), QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR WHERE ") +
                         ContrattiRepository::condizioneDaFatturare());
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(QStringLiteral("n")), 3);
}

TEST_P(ContrattiRepositoryTest, CleanupFailureIsSwallowedAndTheTransactionGoesOn) {
    // A company whose invoice rows cannot be read (a damaged or foreign database).
    if (db().tableExists(QStringLiteral("FattureCliRighe")))
        db().exec(QStringLiteral("DROP TABLE FattureCliRighe"));
    ContrattiRepository repo(db());
    WriteTx tx(db());
    // The failure comes back as std::nullopt instead of an exception, and the same transaction
    // still commits the insert that follows.
    EXPECT_EQ(repo.ripristinaRigheFattureEliminateSePossibile(), std::nullopt);
    ContrattiT t = testa("1");
    repo.inserisciTesta(t);
    tx.commit();
    EXPECT_TRUE(repo.testa(t.KContrattiT));
}

TEST_P(ContrattiRepositoryTest, IndexValueAndDescriptionAtADate) {
    TabelleContrattiRepository tab(db());
    tab.inserisciTabellaIndici({QStringLiteral("IST"), QStringLiteral("Indice FOI"), QString()});
    // The value from 1 January has an empty description, so a description is generated for it. The
    // value from 1 July carries its own description.
    IndRicPrezziR gennaio{QStringLiteral("IST"), 0, QDate(2025, 1, 1), D("2.5"), QString()};
    IndRicPrezziR luglio{QStringLiteral("IST"), 0, QDate(2025, 7, 1), D("3.1"),
                         QStringLiteral("Adeguamento luglio")};
    tab.inserisciValoreIndice(gennaio);
    tab.inserisciValoreIndice(luglio);
    // inserisciValoreIndice numbers the values of one table in insertion order, 1 and then 2, and
    // writes the number back into the struct.
    EXPECT_EQ(gennaio.ContaRighe, 1);
    EXPECT_EQ(luglio.ContaRighe, 2);

    // VESK_CfgModulo is shared module configuration. DsRigaIstat is the prefix of generated
    // descriptions, as in "ISTAT 2,5%", which uses a comma as the decimal separator.
    VESK_CfgModulo.DsRigaIstat = QStringLiteral("ISTAT");
    TDMIVESK& servizio = DMIVESK();
    // A date before the first value gives 0% and "ISTAT 0%". From 1 July on, both the 3.1 value
    // and its own description apply, including on the boundary day itself and later years.
    const struct {
        QDate data;
        const char* percentuale;
        const char* descrizione;
    } cases[] = {
        {QDate(2025, 3, 15), "2.5", "ISTAT 2,5%"},
        {QDate(2024, 12, 31), "0", "ISTAT 0%"},
        {QDate(2025, 7, 1), "3.1", "Adeguamento luglio"},
        {QDate(2026, 1, 1), "3.1", "Adeguamento luglio"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(servizio.VESK_PercentualeIstat(QStringLiteral("IST"), c.data), D(c.percentuale))
            << c.data.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(servizio.VESK_DescrizioneIstat(QStringLiteral("IST"), c.data),
                  QString::fromLatin1(c.descrizione));
    }
    // A table code with no values gives zero and not an error.
    EXPECT_TRUE(servizio.VESK_PercentualeIstat(QStringLiteral("XXX"), QDate(2025, 3, 15)).isZero());

    // A second table with an existing code is refused.
    EXPECT_THROW(
        tab.inserisciTabellaIndici({QStringLiteral("IST"), QStringLiteral("Doppia"), QString()}),
        UserError);
    // Deleting a table also deletes its values.
    tab.eliminaTabellaIndici(QStringLiteral("IST"));
    EXPECT_TRUE(tab.valoriIndice(QStringLiteral("IST")).isEmpty());
}

TEST_P(ContrattiRepositoryTest, HolidaysAreReadAgainForEachComputation) {
    // 3 July 2024 is a Wednesday, so it is a rental day until it is stored as a holiday.
    const QDate mercoledi(2024, 7, 3);
    EXPECT_TRUE(VESK_ControlloGiornoNoleggio(mercoledi));
    TabelleContrattiRepository(db()).aggiungiDataFestivita(mercoledi, QStringLiteral("Patrono"));
    // The holiday added after the first call is seen at once, so holidays are read again for each
    // check.
    EXPECT_FALSE(VESK_ControlloGiornoNoleggio(mercoledi));
    // 6 July 2024 is a Saturday.
    EXPECT_FALSE(VESK_ControlloGiornoNoleggio(QDate(2024, 7, 6)));

    // FlNoleggio 2 counts working days from Monday 1 July to Sunday 7 July. That gives Monday 1,
    // Tuesday 2, Thursday 4 and Friday 5, with Wednesday 3 skipped as a holiday: 4 days.
    ContrattiR r;
    r.FlNoleggio = 2;
    r.DaData = QDate(2024, 7, 1);
    r.DataDisdNoleggio = QDate(2024, 7, 7);
    VESK_calcolaQuantitaNoleggio(r, ContrattiT());
    EXPECT_EQ(r.Quantita, D("4"));
}

TEST_P(ContrattiRepositoryTest, SplitIdentifierSkipsOnesStoredInTheContract) {
    ContrattiRepository repo(db());
    ContrattiT t = testa("1");
    repo.inserisciTesta(t);
    ContrattiR stored = riga(t.KContrattiT, 1024);
    stored.IdRigaFrazionata = QStringLiteral("20250301093000");
    stored.FlFrazionata = 1;
    repo.inserisciRiga(stored);

    TFVeskDMContratti dm{ParametriImporti()};
    // The clock is fixed at 2025-03-01 09:30:00, and the identifier is that timestamp as
    // yyyyMMddhhmmss.
    dm.setOrologio([] { return QDateTime(QDate(2025, 3, 1), QTime(9, 30)); });
    RigheContratto soloAttive; // the window loaded only the active rows: none of these
    // With no database set, only the passed rows are searched, so the stored identifier is not
    // seen and is handed out again.
    EXPECT_EQ(dm.idRigaFrazionataPer(t, soloAttive), QStringLiteral("20250301093000"));
    dm.setDb(&db());
    // With the database, the stored identifier of this contract is found, and the next second,
    // 093001, is used instead.
    EXPECT_EQ(dm.idRigaFrazionataPer(t, soloAttive), QStringLiteral("20250301093001"));
    ContrattiT altro = testa("2");
    repo.inserisciTesta(altro);
    // Another contract has no stored identifiers, so 093000 is free for it.
    EXPECT_EQ(dm.idRigaFrazionataPer(altro, soloAttive), QStringLiteral("20250301093000"));
}

TEST_P(ContrattiRepositoryTest, AmountsConvertWithTheHostsRateAtTheWorkingDate) {
    Masters m(*m_host);
    m.store().insert(MasterRecord(QStringLiteral("Divise"))
                         .set(QStringLiteral("IdDivisa"), "USD")
                         .set(QStringLiteral("DsDivisa"), "Dollaro USA"));
    m.store().insert(MasterRecord(QStringLiteral("Divise"))
                         .set(QStringLiteral("IdDivisa"), "GBP")
                         .set(QStringLiteral("DsDivisa"), "Sterlina"));
    // USD has rates from 1 January (0.9) and from 1 June (0.8). GBP has a currency record but no
    // rates.
    for (const auto& [data, cambio] :
         {std::pair{QDate(2025, 1, 1), "0.9"}, std::pair{QDate(2025, 6, 1), "0.8"}}) {
        m.store().insert(MasterRecord(QStringLiteral("Cambi"))
                             .set(QStringLiteral("IdDivisa"), "USD")
                             .set(QStringLiteral("DataCambio"), data)
                             .set(QStringLiteral("Cambio"), D(cambio)));
    }
    const ConversioneValutaHost conv(m.currencies());
    // The working date of 15 March falls after the January rate and before the June rate, so USD
    // converts at 0.9: 100 × 0.9 = 90.
    m_host->setWorkingDate(QDate(2025, 3, 15));
    const ParametriImporti p = ParametriImporti::daHost(*m_host, &conv);
    EXPECT_EQ(p.dataLavoro, QDate(2025, 3, 15));

    ContrattiT t = testa("1");
    ContrattiR r = riga(0, 1024);
    r.Prezzo = D("100");
    r.Quantita = D("1");
    r.Sconto2 = Decimal();
    t.Sconto1 = Decimal();
    t.ScontoPagamento = Decimal();
    const struct {
        const char* divisa;
        const char* controValore;
    } cases[] = {{"USD", "90"}, {"EUR", "100"}, {"", "100"}};
    for (const auto& c : cases) {
        t.IdDivisa = QString::fromLatin1(c.divisa);
        VESK_CalcolaImportiRigoContratto(t, r, false, p);
        EXPECT_EQ(r.ControValoreN, D(c.controValore)) << c.divisa;
        EXPECT_EQ(r.ImportoNetto, D("100")) << c.divisa;
    }
    t.IdDivisa = QStringLiteral("GBP");
    // A currency with no rate by the working date raises a UserError that names the currency and
    // the date as dd/MM/yyyy.
    try {
        VESK_CalcolaImportiRigoContratto(t, r, false, p);
        FAIL() << "a currency without rates was converted";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Cambio della divisa GBP al 15/03/2025 non trovato"));
    }
}

/// What a demo database holds, to compare two of them.
QStringList impronta(Db& db) {
    // Keys are left out and the ordering is fixed down to the description, so two databases filled
    // from the same seed give equal lists whatever keys they assigned.
    SqlQuery q(
        db, QStringLiteral(
                "SELECT T.Anno, T.Serie, T.IdContratto, T.IdConto, R.NumOrdine, R.DaData, "
                "R.AData, R.FlNoleggio, R.FlCopie, R.IdRigaFrazionata, R.Quantita, "
                "R.Prezzo, R.ControValoreNNFat FROM PAST_ContrattiT T JOIN PAST_ContrattiR R "
                "ON R.KContrattiT = T.KContrattiT "
                "ORDER BY T.Anno, T.Serie, T.IdContratto, R.NumOrdine, R.DaData, R.Descrizione"));
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList parts;
        for (const char* c : {"Anno", "Serie", "IdContratto", "IdConto", "NumOrdine", "FlNoleggio",
                              "FlCopie", "IdRigaFrazionata"})
            parts << q.value(QString::fromLatin1(c)).toString();
        // Dates as ISO text and decimals through Decimal::toString make the strings independent of
        // how each backend returns those columns.
        parts << q.date(QStringLiteral("DaData")).toString(Qt::ISODate)
              << q.date(QStringLiteral("AData")).toString(Qt::ISODate);
        for (const char* c : {"Quantita", "Prezzo", "ControValoreNNFat"})
            parts << q.decimal(QString::fromLatin1(c)).toString();
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

TEST_P(ContrattiRepositoryTest, DemoDataHasEveryKindOfRowAndRepeatsForTheSameSeed) {
    // Seed 42 with 60 contracts. On an empty company, six contract types are created along with
    // the contracts.
    const EsitoDemoContratti esito = creaContrattiDemo(db(), 42, 60);
    EXPECT_EQ(esito.contratti, 60);
    EXPECT_EQ(esito.tipi, 6);
    EXPECT_GT(esito.righeFrazionate, 0);
    const struct {
        const char* what;
        const char* condition;
    } kinds[] = {
        {"rental, calendar days", "FlNoleggio = 1"},
        {"rental, working days", "FlNoleggio = 2"},
        {"rental, daily price", "FlNoleggio = 3"},
        {"copy allowance", "FlCopie = 1"},
        {"hours allowance", "FlCopie = 3"},
        {"meter counter", "IdTipoContatore <> 0"},
        {"split row", "FlFrazionata = 1"},
        {"excluded from invoicing", "FlDaFatturare = 1"},
        {"plain fee", "FlNoleggio = 0 AND FlCopie = 0 AND FlFrazionata = 0"},
    };
    // Each condition must match at least one row, so the demo covers every kind of row listed.
    for (const auto& k : kinds) {
        SqlQuery q(db(), QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR WHERE ") +
                             QString::fromLatin1(k.condition));
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_GT(q.integer(QStringLiteral("n")), 0) << k.what;
    }
    // The stored amounts are the rows' own.
    ContrattiRepository repo(db());
    const ContrattiT t = *repo.testa(1);
    // Recomputing each row of contract 1 with default parameters must reproduce the amounts that
    // the demo stored.
    for (ContrattiR r : repo.righe(t.KContrattiT)) {
        const ContrattiR stored = r;
        VESK_CalcolaImportiRigoContratto(t, r, false, ParametriImporti());
        EXPECT_EQ(r.ImportoNN, stored.ImportoNN);
        EXPECT_EQ(r.ControValoreNNFat, stored.ControValoreNNFat);
    }

    // A second, fresh company filled with the same seed must produce an identical fingerprint.
    test::TestCompany seconda(GetParam());
    auto host2 = seconda.openHost();
    // The new company's schema is brought up to date before the demo writes into it.
    TFVeskDMDBUpdate::ensureUpToDate(*host2);
    creaContrattiDemo(host2->db(), 42, 60);
    const QStringList prima = impronta(db());
    EXPECT_EQ(impronta(host2->db()), prima);
    // The fingerprint has one entry per joined row, and that count must equal the rows the demo
    // reports.
    EXPECT_EQ(prima.size(), esito.righe);

    // Run again on the same database: codes stay, numbers continue.
    const EsitoDemoContratti ancora = creaContrattiDemo(db(), 7, 10);
    EXPECT_EQ(ancora.tipi, 0);
    EXPECT_EQ(ancora.contratti, 10);
}

// Registers every test of the fixture once for each backend.
ARV_INSTANTIATE_BACKENDS(ContrattiRepositoryTest);

} // namespace
