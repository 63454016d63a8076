/*
 * Tests for the contracts window, the contract types code table, and the window that resets
 * invoicing, run against each backend through ARV_INSTANTIATE_BACKENDS. Windows are driven as a
 * user would drive them: named actions through trigger, and fields through setValue and
 * setRowValue. Results are checked through ContrattiRepository, the numbering counters and the
 * texts collected by m_prompter. Helpers store contracts directly in the database and open them in
 * the window, so a test can also change the stored data while the window holds its own copy.
 */
#include "contracts/contrattirepository.h"
#include "contracts/ui/finestracontratti.h"
#include "contracts/ui/finestretabellecontratti.h"
#include "core/configurazione.h"
#include "core/numerazione.h"
#include "host/masters/demodata.h"
#include "host/reservations.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "contrattitest.h"
#include "support/modulecompany.h"

using namespace arv;
using arv::test::D;

namespace {

class FinestraContrattiTest : public arv::test::ContrattiTest {
protected:
    /// A stored contract of the working year with rows at these order numbers.
    int contratto(const QString& numero, const QList<int>& ordini) {
        ContrattiRepository repo(db());
        ContrattiT t = testa(numero, m_cliente);
        repo.inserisciTesta(t);
        for (int n : ordini) {
            ContrattiR r;
            r.KContrattiT = t.KContrattiT;
            r.NumOrdine = n;
            r.TipoRigo = 1;
            r.IdProdotto = m_articolo;
            r.Descrizione = QStringLiteral("Canone %1").arg(n);
            r.DaData = t.Data;
            r.AData = t.DataScadenza;
            r.Quantita = D("1");
            r.Prezzo = D("1200");
            r.ImportoLordo = D("1200");
            r.ImportoNetto = D("1200");
            r.Periodi = 1;
            repo.inserisciRiga(r);
        }
        return t.KContrattiT;
    }

    // A zero key leaves the window empty, ready for a new contract. Any other key opens that
    // stored contract through the InitForm follow-up, which must succeed.
    std::unique_ptr<TFVeskViewContratti> apri(int k = 0) {
        auto w = std::make_unique<TFVeskViewContratti>();
        w->setCode(QStringLiteral("VESK0002F"));
        w->load();
        if (k != 0) {
            EXPECT_TRUE(w->followUp(QStringLiteral("InitForm"), {k}));
        }
        return w;
    }

    /// A new contract for the first customer with one priced row.
    void nuovoConRiga(TFVeskViewContratti& w) {
        ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
        w.setValue(QStringLiteral("IdConto"), m_cliente);
        ASSERT_TRUE(w.trigger(QStringLiteral("AggiungiRiga")));
        w.setRowValue(QStringLiteral("IdProdotto"), m_articolo);
        w.setRowValue(QStringLiteral("Quantita"), QVariant::fromValue(D("1")));
        w.setRowValue(QStringLiteral("Prezzo"), QVariant::fromValue(D("100")));
    }

    // All prompted texts are joined with '|', so a single contains() check can match any message
    // shown since the last clear.
    QString mostrati() const { return m_prompter.texts().join(QLatin1Char('|')); }

};

TEST_P(FinestraContrattiTest, AnotherSessionTakingTheNumberGivesTheNextOne) {
    // With FlContratti 1 the number is proposed automatically: "1" is shown before anyone else
    // takes it.
    VESK_CfgModulo.FlContratti = 1;
    auto w = apri();
    nuovoConRiga(*w);
    EXPECT_EQ(w->value(QStringLiteral("IdContratto")).toString(), QStringLiteral("1"));
    contratto(QStringLiteral("1"), {}); // another user saved number 1 meanwhile
    // At save the number 1 is already stored, so the window moves on to 2 and tells the user. The
    // counter then reports 3 as the next number, read with the same arguments the window uses.
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    EXPECT_EQ(w->value(QStringLiteral("IdContratto")).toString(), QStringLiteral("2"));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Il numero assegnato a questo documento e': 2")))
        << mostrati().toStdString();
    EXPECT_EQ(NumerazioneDocumenti(db()).RecuperaNumDoc(100, m_oggi.year(), 0), 3);

    // Typed by hand, a taken number is refused and nothing typed is lost.
    VESK_CfgModulo.FlContratti = 0;
    nuovoConRiga(*w);
    w->setValue(QStringLiteral("IdContratto"), QStringLiteral("2"));
    m_prompter.clear();
    EXPECT_FALSE(w->trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(mostrati().contains(ContrattiRepository::testoContrattoEsistente()));
    EXPECT_TRUE(w->isEditing());
    EXPECT_EQ(w->rowCount(), 1);
}

TEST_P(FinestraContrattiTest, NewRowsNumberAboveEveryStoredRowWithKeysNoStoredRowHas) {
    auto w = apri();
    ASSERT_TRUE(w->trigger(QStringLiteral("Nuovo")));
    ASSERT_TRUE(w->trigger(QStringLiteral("AggiungiRiga")));
    ASSERT_TRUE(w->trigger(QStringLiteral("AggiungiRiga")));
    // New rows step by 1024. The two keys must be negative and different, so that unsaved rows
    // never collide with a stored key or with each other.
    EXPECT_EQ(w->rowValue(0, QStringLiteral("NumOrdine")).toInt(), 1024);
    EXPECT_EQ(w->rowValue(1, QStringLiteral("NumOrdine")).toInt(), 2048);
    // The contracts document's product type.
    EXPECT_EQ(w->rowValue(0, QStringLiteral("TipoRigo")).toInt(), 1);
    EXPECT_LT(w->rowValue(1, QStringLiteral("KContrattiR")).toInt(), 0);
    EXPECT_NE(w->rowValue(0, QStringLiteral("KContrattiR")), w->rowValue(1, QStringLiteral("KContrattiR")));
    ASSERT_TRUE(w->trigger(QStringLiteral("Annulla")));

    const int k = contratto(QStringLiteral("5"), {1500});
    auto v = apri(k);
    ASSERT_TRUE(v->trigger(QStringLiteral("AggiungiRiga")));
    // The expected numbers follow one rule: the highest stored order rounded up to a multiple of
    // 1024, plus 1024. For 1500 that gives 2048 + 1024 = 3072, and for 5000 it gives 5120 + 1024 =
    // 6144.
    EXPECT_EQ(v->rowValue(1, QStringLiteral("NumOrdine")).toInt(), 3072);
    ASSERT_TRUE(v->trigger(QStringLiteral("Annulla")));

    // With only running rows shown, an ended row that was not loaded still counts.
    ContrattiRepository repo(db());
    ContrattiR finita = repo.righe(k).first();
    // A zero key makes inserisciRiga store a new row, and its key is written back into finita, as
    // the check at the end reads it. The new row's period ended a year ago.
    finita.KContrattiR = 0;
    finita.NumOrdine = 5000;
    finita.DaData = m_oggi.addYears(-2);
    finita.AData = m_oggi.addYears(-1);
    repo.inserisciRiga(finita);
    // With FlContrattiAttivi 1 only running rows are loaded, so the window shows one row. The
    // ended row's 5000 must still raise the next order number to 6144.
    VESK_CfgModulo.FlContrattiAttivi = 1;
    auto a = apri(k);
    EXPECT_EQ(a->rowCount(), 1);
    ASSERT_TRUE(a->trigger(QStringLiteral("AggiungiRiga")));
    EXPECT_EQ(a->rowValue(1, QStringLiteral("NumOrdine")).toInt(), 6144);
    EXPECT_LT(a->rowValue(1, QStringLiteral("KContrattiR")).toInt(), 0);
    a->setRowValue(QStringLiteral("Quantita"), QVariant::fromValue(D("1")));
    a->setRowValue(QStringLiteral("Prezzo"), QVariant::fromValue(D("10")));
    ASSERT_TRUE(a->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    // Saving adds only the new row. The ended row that was never loaded keeps its order number, so
    // the save does not renumber or drop rows it did not show.
    EXPECT_EQ(repo.righe(k).size(), 3);
    EXPECT_EQ(repo.riga(finita.KContrattiR)->NumOrdine, 5000);
}

// Choosing TRASF-KM sets the row's unit to KM as soon as it is typed. The saved row also gets a
// revenue account and the account type "SC", neither of which was typed.
TEST_P(FinestraContrattiTest, ATypedArticleGivesTheRowItsUnitAndRevenueAccountType) {
    auto w = apri();
    ASSERT_TRUE(w->trigger(QStringLiteral("Nuovo")));
    w->setValue(QStringLiteral("IdConto"), m_cliente);
    w->setValue(QStringLiteral("IdContratto"), QStringLiteral("31"));
    ASSERT_TRUE(w->trigger(QStringLiteral("AggiungiRiga")));
    // Kilometres: a unit no default would give.
    w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("TRASF-KM"));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("IdUm")).toString(), QStringLiteral("KM"));
    w->setRowValue(QStringLiteral("Prezzo"), QVariant::fromValue(D("0.6")));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const ContrattiR r =
        ContrattiRepository(db()).righe(w->value(QStringLiteral("KContrattiT")).toInt()).first();
    EXPECT_EQ(r.IdUm, QStringLiteral("KM"));
    EXPECT_FALSE(r.IdContoRicavo.isEmpty());
    EXPECT_EQ(r.IdContoRicavoTp, QStringLiteral("SC"));
}

// The accepted range is -100 to 100 inclusive: 100 and -100 are accepted, while 100.01 and -101
// raise UserError. The head fields are checked to keep their previous value after a refusal.
TEST_P(FinestraContrattiTest, DiscountsBeyondAHundredPercentAreRefusedAsTheyAreTyped) {
    const int k = contratto(QStringLiteral("13"), {1024});
    auto w = apri(k);
    w->selectRow(0);
    const struct {
        const char* valore;
        bool preso;
    } casi[] = {{"100", true}, {"-100", true}, {"12.5", true}, {"100.01", false}, {"-101", false}};
    for (const auto& c : casi) {
        const QVariant v = QVariant::fromValue(D(c.valore));
        for (const char* campo : {"Sconto1", "Sconto2", "ScontoPagamento"}) {
            const QString f = QString::fromLatin1(campo);
            const QVariant prima = w->value(f);
            if (c.preso) {
                w->setValue(f, v);
                EXPECT_EQ(w->value(f).value<Decimal>(), D(c.valore)) << campo << c.valore;
            } else {
                EXPECT_THROW(w->setValue(f, v), UserError) << campo << c.valore;
                EXPECT_EQ(w->value(f).value<Decimal>(), prima.value<Decimal>()) << campo;
            }
        }
        // Row discounts get the same range check, on the row selected at the start of the test.
        for (const char* campo : {"Sconto1", "Sconto3"}) {
            const QString f = QString::fromLatin1(campo);
            if (c.preso) {
                w->setRowValue(f, v);
                EXPECT_EQ(w->rowValue(0, f).value<Decimal>(), D(c.valore)) << campo << c.valore;
            } else {
                EXPECT_THROW(w->setRowValue(f, v), UserError) << campo << c.valore;
            }
        }
    }
}

TEST_P(FinestraContrattiTest, AMissingNumberNamesTheLastOfTheSeries) {
    VESK_CfgModulo.FlContratti = 0;
    // The two stored numbers are 9 and 12. With manual numbering and no number typed, the save
    // fails, the message names 12 as the last number of the series for the year, and the window
    // stays in editing mode.
    contratto(QStringLiteral("9"), {});
    contratto(QStringLiteral("12"), {});
    auto w = apri();
    nuovoConRiga(*w);
    EXPECT_FALSE(w->trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral(
        "Numero contratto non impostato! Ultimo numero della serie 0 del %1: 12")
                                        .arg(m_oggi.year())))
        << mostrati().toStdString();
    EXPECT_TRUE(w->isEditing());
}

TEST_P(FinestraContrattiTest, AHeadDiscountRewritesTheRowsNetNetOnSave) {
    const int k = contratto(QStringLiteral("7"), {1024});
    auto w = apri(k);
    w->setValue(QStringLiteral("Sconto1"), QVariant::fromValue(D("10")));
    // Changing the head discount does not mark the row as edited. The save must still recompute
    // the row from the head: 1200 less 10% is 1080, which is also the total shown.
    EXPECT_EQ(w->rowStato(0), Stato::Loaded);
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const ContrattiR r = ContrattiRepository(db()).righe(k).first();
    EXPECT_EQ(r.ImportoNN, D("1080"));
    EXPECT_EQ(r.ControValoreNN, D("1080"));
    EXPECT_EQ(r.ControValoreNNFat, D("1080"));
    EXPECT_EQ(w->value(QStringLiteral("_TotValAtt")).value<Decimal>(), D("1080"));
}

// Invoicing updates the row in the database after the window loaded it. Saving the window's
// description change must keep the invoicing fields written meanwhile, so the save must not write
// back the stale values the window loaded for them.
TEST_P(FinestraContrattiTest, ASaveKeepsWhatInvoicingWroteMeanwhile) {
    const int k = contratto(QStringLiteral("8"), {1024});
    auto w = apri(k);
    w->selectRow(0);
    w->setRowValue(QStringLiteral("Descrizione"), QStringLiteral("Canone rivisto"));
    ContrattiRepository repo(db());
    ContrattiR fatturata = repo.righe(k).first();
    fatturata.FlTipoDoc = 1;
    fatturata.KTestaDoc = 77;
    fatturata.KRigoDoc = 5;
    fatturata.Numero = 12;
    fatturata.DataDocumento = m_oggi;
    fatturata.QtaCopieUt = D("40");
    repo.aggiornaRiga(fatturata);
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const ContrattiR r = repo.righe(k).first();
    EXPECT_EQ(r.Descrizione, QStringLiteral("Canone rivisto"));
    EXPECT_EQ(r.FlTipoDoc, 1);
    EXPECT_EQ(r.KTestaDoc, 77);
    EXPECT_EQ(r.KRigoDoc, 5);
    EXPECT_EQ(r.Numero, 12);
    EXPECT_EQ(r.QtaCopieUt, D("40"));
}

TEST_P(FinestraContrattiTest, AReferenceTypedByHandIsWrittenAndCleared) {
    const int k = contratto(QStringLiteral("9"), {1024});
    ContrattiRepository repo(db());
    auto w = apri(k);
    w->selectRow(0);
    // A reference forced by hand is stored with KTestaDoc -1, which tells it apart from a real
    // invoice key, together with the typed number and date.
    w->forzaRiferimento(15, QDate(m_oggi.year(), 2, 1));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    ContrattiR r = repo.righe(k).first();
    EXPECT_EQ(r.KTestaDoc, -1);
    EXPECT_EQ(r.Numero, 15);
    EXPECT_EQ(r.DataDocumento, QDate(m_oggi.year(), 2, 1));
    w->selectRow(0);
    // A zero number clears the reference completely, including the date, even though a date is
    // passed.
    w->forzaRiferimento(0, QDate(m_oggi.year(), 2, 1));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva")));
    r = repo.righe(k).first();
    EXPECT_EQ(r.KTestaDoc, 0);
    EXPECT_EQ(r.Numero, 0);
    EXPECT_FALSE(r.DataDocumento.isValid());

    // The reset makes invoiced rows invoiceable again, all in one go.
    r.FlTipoDoc = 1;
    r.KTestaDoc = 30;
    r.KRigoDoc = 3;
    r.Numero = 8;
    r.Serie = 2;
    r.DataDocumento = m_oggi;
    repo.aggiornaRiga(r);
    ASSERT_EQ(repo.righeFatturate(k).size(), 1);
    // azzeraFatturazione returns the number of rows it reset. It sets FlTipoDoc to -1 and clears
    // the document key, row key, number, series and date, so righeFatturate no longer lists the
    // row.
    EXPECT_EQ(repo.azzeraFatturazione({r.KContrattiR}), 1);
    r = repo.righe(k).first();
    EXPECT_EQ(r.FlTipoDoc, -1);
    EXPECT_EQ(r.KTestaDoc, 0);
    EXPECT_EQ(r.KRigoDoc, 0);
    EXPECT_EQ(r.Numero, 0);
    EXPECT_EQ(r.Serie, 0);
    EXPECT_FALSE(r.DataDocumento.isValid());
    EXPECT_TRUE(repo.righeFatturate(k).isEmpty());
}

TEST_P(FinestraContrattiTest, DeletingARenewalRowMakesTheRenewedRowRenewableAgain) {
    const int k = contratto(QStringLiteral("10"), {1024, 2048});
    ContrattiRepository repo(db());
    QList<ContrattiR> righe = repo.righe(k);
    // Row 1 is set up as the renewal of row 0, which is flagged as recalculated. Deleting the
    // renewal must clear that flag on row 0, so row 0 can be renewed again.
    righe[0].FlRigaRicalcolata = 1;
    repo.aggiornaRiga(righe[0]);
    righe[1].KRigaRinnovo = righe[0].KContrattiR;
    repo.aggiornaRiga(righe[1]);
    auto w = apri(k);
    w->selectRow(1);
    ASSERT_TRUE(w->trigger(QStringLiteral("EliminaRiga")));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    EXPECT_EQ(repo.righe(k).size(), 1);
    EXPECT_EQ(repo.riga(righe[0].KContrattiR)->FlRigaRicalcolata, 0);
}

TEST_P(FinestraContrattiTest, AFreeDestinationIsStoredAsSixLines) {
    const int k = contratto(QStringLiteral("11"), {1024});
    auto w = apri(k);
    // FlTipoDest 2 is the free destination. Its fields are stored in DatiDestinazione as six
    // "key=value" lines ending in CRLF, with the untyped DatiAggiuntivi stored empty, and the
    // typed IdDestinazione 3 is not kept (it is stored as 0).
    w->setValue(QStringLiteral("FlTipoDest"), 2);
    w->setValue(QStringLiteral("IdDestinazione"), 3);
    w->setValue(QStringLiteral("DestRagioneSociale"), QStringLiteral("Cantiere Nord"));
    w->setValue(QStringLiteral("DestIndirizzo"), QStringLiteral("Via Emilia 1"));
    w->setValue(QStringLiteral("DestIdCAP"), QStringLiteral("40100"));
    w->setValue(QStringLiteral("DestLocalita"), QStringLiteral("Bologna"));
    w->setValue(QStringLiteral("DestIdProvincia"), QStringLiteral("BO"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const ContrattiT t = *ContrattiRepository(db()).testa(k);
    EXPECT_EQ(t.DatiDestinazione,
              QStringLiteral("RagioneSociale=Cantiere Nord\r\nDatiAggiuntivi=\r\nIndirizzo=Via "
                             "Emilia 1\r\nIdCAP=40100\r\nLocalita=Bologna\r\nIdProvincia=BO\r\n"));
    EXPECT_EQ(t.IdDestinazione, 0);
    // A freshly opened window reads the six lines back into the destination fields.
    auto v = apri(k);
    EXPECT_EQ(v->value(QStringLiteral("DestLocalita")).toString(), QStringLiteral("Bologna"));

    // Any other kind empties it; a customer's destination needs its number.
    v->setValue(QStringLiteral("FlTipoDest"), 1);
    ASSERT_TRUE(v->trigger(QStringLiteral("Salva")));
    const ContrattiT s = *ContrattiRepository(db()).testa(k);
    EXPECT_TRUE(s.DatiDestinazione.isEmpty());
    EXPECT_EQ(s.FlTipoDest, 0);
}

TEST_P(FinestraContrattiTest, AContractInUseIsNotDeletedAndAFreeOneGivesItsNumberBack) {
    // The counter is set to 1 and contract 1 is stored. A reference from the interventions table
    // blocks deletion, even after the user confirms with "yes".
    VESK_CfgModulo.FlContratti = 2;
    const int k = contratto(QStringLiteral("1"), {1024});
    NumerazioneDocumenti(db()).SalvaNumDoc(100, m_oggi.year(), false, m_oggi, 0, 1, 0);
    SqlQuery(db(), QStringLiteral("INSERT INTO PAST_InterventiT (Anno, IdIntervento, KContrattiT) "
                                  "VALUES (:a, 1, :k)"))
        .bind(QStringLiteral(":a"), m_oggi.year())
        .bind(QStringLiteral(":k"), k)
        .exec();
    auto w = apri(k);
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_FALSE(w->trigger(QStringLiteral("Elimina")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Attenzione. Contratto movimento su interventi !")));
    SqlQuery(db(), QStringLiteral("DELETE FROM PAST_InterventiT")).exec();

    // A plant row pointing at the contract also blocks deletion. The message names the plant as
    // IdImpianto/Serie ("42/1"), and the contract stays stored.
    SqlQuery(db(), QStringLiteral("INSERT INTO PAST_ImpiantiT (Anno, Serie, IdImpianto) "
                                  "VALUES (2024, 1, '42')"))
        .exec();
    SqlQuery(db(), QStringLiteral("INSERT INTO PAST_ImpiantiR (KImpiantiT, KContrattiT) "
                                  "SELECT KImpiantiT, :k FROM PAST_ImpiantiT"))
        .bind(QStringLiteral(":k"), k)
        .exec();
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_FALSE(w->trigger(QStringLiteral("Elimina")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("impianto 42/1"))) << mostrati().toStdString();
    EXPECT_TRUE(ContrattiRepository(db()).testa(k).has_value());
    SqlQuery(db(), QStringLiteral("DELETE FROM PAST_ImpiantiR")).exec();

    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Elimina"))) << mostrati().toStdString();
    EXPECT_FALSE(ContrattiRepository(db()).testa(k).has_value());
    // Once nothing refers to the contract, deleting it gives its number back, so the counter again
    // offers 1.
    EXPECT_EQ(NumerazioneDocumenti(db()).RecuperaNumDoc(100, m_oggi.year(), 0), 1);
}

TEST_P(FinestraContrattiTest, RowRulesAtEntry) {
    const int k = contratto(QStringLiteral("12"), {1024});
    auto w = apri(k);
    w->selectRow(0);
    // A period that ends before it starts is refused as it is typed.
    EXPECT_THROW(w->setRowValue(QStringLiteral("AData"), QDate(m_oggi.year() - 1, 6, 1)),
                 UserError);
    EXPECT_THROW(w->setRowValue(QStringLiteral("IdProdotto"), QStringLiteral("NONESISTE")),
                 UserError);
    // A stored contract's number cannot be changed. The refusal leaves "12" in place.
    EXPECT_THROW(w->setValue(QStringLiteral("IdContratto"), QStringLiteral("99")), UserError);
    EXPECT_EQ(w->value(QStringLiteral("IdContratto")).toString(), QStringLiteral("12"));

    // A copy of an instalment is a row of its own.
    w->setRowValue(QStringLiteral("FlFrazionata"), 1);
    w->setRowValue(QStringLiteral("IdRigaFrazionata"), QStringLiteral("20250101120000"));
    w->setRowValue(QStringLiteral("NrRataFrazionata"), 2);
    ASSERT_TRUE(w->trigger(QStringLiteral("DuplicaRiga")));
    EXPECT_EQ(w->rowCount(), 2);
    EXPECT_EQ(w->rowValue(1, QStringLiteral("FlFrazionata")).toInt(), 0);
    EXPECT_TRUE(w->rowValue(1, QStringLiteral("IdRigaFrazionata")).toString().isEmpty());
    EXPECT_EQ(w->rowValue(1, QStringLiteral("Descrizione")).toString(), QStringLiteral("Canone 1024"));

    // The schedule dialog is another window's: until it is there the action says so.
    m_prompter.clear();
    // The Schema action fails and says it is not yet available.
    EXPECT_FALSE(w->trigger(QStringLiteral("Schema")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Funzione non ancora disponibile")));
}

TEST_P(FinestraContrattiTest, AListPriceIsToldOnTheStatusLineNotInABox) {
    auto w = apri();
    QStringList stato;
    // Status messages are collected apart from m_prompter, so the test can tell the status line
    // from a dialog.
    QObject::connect(w.get(), &WindowController::statusMessage,
                     [&stato](const QString& t) { stato << t; });
    ASSERT_TRUE(w->trigger(QStringLiteral("Nuovo")));
    w->setValue(QStringLiteral("IdConto"), m_cliente);
    w->setValue(QStringLiteral("IdListino"), QStringLiteral("001"));
    ASSERT_TRUE(w->trigger(QStringLiteral("AggiungiRiga")));
    m_prompter.clear();
    w->setRowValue(QStringLiteral("IdProdotto"), m_articolo);
    // With price list 001 on the head, choosing the article fills in a non-zero price. The notice
    // about it goes only to the status line, and no prompt is shown.
    EXPECT_FALSE(w->rowValue(0, QStringLiteral("Prezzo")).value<Decimal>().isZero());
    EXPECT_TRUE(stato.contains(QStringLiteral("Prodotto presente su listino del cliente / contratto")))
        << stato.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(mostrati().contains(QStringLiteral("Prodotto presente su listino")));
}

TEST_P(FinestraContrattiTest, ARowSplitInFourIsSavedAndCannotBeSplitAgain) {
    const int k = contratto(QStringLiteral("23"), {1024});
    auto w = apri(k);
    w->selectRow(0);
    // The queued "4" answers the prompt for the number of parts. The yearly row of 1200 becomes
    // four rows of 300, the first ending on 31 March.
    m_prompter.queueAnswer(QStringLiteral("4"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Fraziona"))) << mostrati().toStdString();
    ASSERT_EQ(w->rowCount(), 4);
    EXPECT_EQ(w->rowValue(0, QStringLiteral("AData")).toDate(), QDate(m_oggi.year(), 3, 31));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("Prezzo")).value<Decimal>(), D("300"));
    // The three new rows share order number 2048, have negative unsaved keys, and carry the same
    // instalment id as the first part, which links the four rows as one split.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(w->rowValue(i, QStringLiteral("NumOrdine")).toInt(), 2048);
        EXPECT_LT(w->rowValue(i, QStringLiteral("KContrattiR")).toInt(), 0);
        EXPECT_EQ(w->rowValue(i, QStringLiteral("IdRigaFrazionata")),
                  w->rowValue(0, QStringLiteral("IdRigaFrazionata")));
    }
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    EXPECT_EQ(ContrattiRepository(db()).righe(k).size(), 4);

    w->selectRow(0);
    m_prompter.clear();
    // A row that is already part of a split cannot be split again. The refusal adds no rows.
    EXPECT_FALSE(w->trigger(QStringLiteral("Fraziona")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Riga non abilitata al frazionamento !")));
    EXPECT_EQ(w->rowCount(), 4);
}

TEST_P(FinestraContrattiTest, AContractEditedElsewhereIsNotEditedHere) {
    const int k = contratto(QStringLiteral("22"), {1024});
    auto altra = m_company->connect();
    // A second connection reserves the contract under the same table and window code used by the
    // window. The window then refuses edits with UserError and stays out of editing mode until the
    // reservation is released.
    Reservations altro(*altra, 2);
    ASSERT_TRUE(altro.Prenota(QStringLiteral("VESK_ContrattiT"), QStringLiteral("VESK0002F"), k));
    auto w = apri(k);
    EXPECT_THROW(w->setValue(QStringLiteral("DsContratto"), QStringLiteral("Altro")), UserError);
    EXPECT_FALSE(w->isEditing());
    altro.Rilascia(QStringLiteral("VESK_ContrattiT"), QStringLiteral("VESK0002F"), k);
    w->setValue(QStringLiteral("DsContratto"), QStringLiteral("Altro"));
    EXPECT_TRUE(w->isEditing());
}

TEST_P(FinestraContrattiTest, ContractTypesAreCheckedAndKeptWhileContractsUseThem) {
    CodeTableController w(tipiContrattoDescription());
    w.load();
    ASSERT_TRUE(w.trigger(QStringLiteral("Nuovo")));
    w.setValue(QStringLiteral("IdTipoContratto"), QStringLiteral("MAN"));
    const struct {
        const char* campo;
        const char* valore;
        const char* messaggio;
    } casi[] = {{"DsTipoContratto", "", "Campo obbligatorio, inserire un valore!"},
                {"IdContoRicavo", "ZZZZZZ", "Codice Conto Ricavi non valido"},
                {"IdTipoIntervento", "NESSUNO", "Tipo intervento non valido"}};
    for (const auto& c : casi) {
        // Every case first restores valid values in all three fields and then breaks one, so each
        // failed save can only be caused by the field under test.
        w.setValue(QStringLiteral("DsTipoContratto"), QStringLiteral("Manutenzione"));
        w.setValue(QStringLiteral("IdContoRicavo"), QString());
        w.setValue(QStringLiteral("IdTipoIntervento"), QString());
        w.setValue(QString::fromLatin1(c.campo), QString::fromLatin1(c.valore));
        m_prompter.clear();
        EXPECT_FALSE(w.trigger(QStringLiteral("Salva"))) << c.campo;
        EXPECT_TRUE(mostrati().contains(QString::fromUtf8(c.messaggio))) << mostrati().toStdString();
    }
    w.setValue(QStringLiteral("IdTipoIntervento"), QString());
    // Valid fields with a multi-line invoice note save successfully. The type MAN then exists for
    // the contract set up below.
    w.setValue(QStringLiteral("NoteFattura"), QStringLiteral("Canone anticipato\r\nriga 2"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Salva"))) << mostrati().toStdString();

    const int k = contratto(QStringLiteral("20"), {});
    ContrattiRepository repo(db());
    ContrattiT t = *repo.testa(k);
    t.IdTipoContratto = QStringLiteral("MAN");
    repo.aggiornaTesta(t);
    // A contract using MAN blocks deletion of the type, even after the user confirms with "yes".
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_FALSE(w.trigger(QStringLiteral("Elimina")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Tipo contratto MAN utilizzato nei contratti")))
        << mostrati().toStdString();
}

TEST_P(FinestraContrattiTest, TheResetMakesTheSelectedInvoicedRowsInvoiceableAgain) {
    const int k = contratto(QStringLiteral("21"), {1024, 2048, 3072});
    ContrattiRepository repo(db());
    QList<ContrattiR> righe = repo.righe(k);
    // Only the first two rows get invoice references, with numbers 7 and 8. The third row stays
    // uninvoiced, so it must not be listed.
    for (int i : {0, 1}) {
        righe[i].FlTipoDoc = 1;
        righe[i].KTestaDoc = 50 + i;
        righe[i].KRigoDoc = 1;
        righe[i].Numero = 7 + i;
        righe[i].DataDocumento = m_oggi;
        repo.aggiornaRiga(righe[i]);
    }
    TFVeskViewContrattiManutenzione w;
    w.setValue(QStringLiteral("Anno"), m_oggi.year());
    w.setValue(QStringLiteral("IdContratto"), QStringLiteral("99"));
    // Searching an unknown contract fails with a message. Searching contract 21 lists just the two
    // invoiced rows, with the reference shown as "FT.<number> DEL <dd/MM/yyyy>".
    EXPECT_FALSE(w.trigger(QStringLiteral("Avanti")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Nessun contratto trovato !")));
    w.setValue(QStringLiteral("IdContratto"), QStringLiteral("21"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Avanti"))) << mostrati().toStdString();
    ASSERT_EQ(w.rowCount(), 2);
    EXPECT_EQ(w.rowValue(0, QStringLiteral("Riferimento")).toString(),
              QStringLiteral("FT.7 DEL ") + m_oggi.toString(QStringLiteral("dd/MM/yyyy")));
    // Only the second listed row is selected. After confirmation, only that row is reset and the
    // first keeps its document key 50.
    w.selectRow(1);
    w.setRowValue(QStringLiteral("FlSeleziona"), 1);
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Esegui"))) << mostrati().toStdString();
    EXPECT_EQ(repo.riga(righe[0].KContrattiR)->KTestaDoc, 50);
    const ContrattiR azzerata = *repo.riga(righe[1].KContrattiR);
    EXPECT_EQ(azzerata.FlTipoDoc, -1);
    EXPECT_EQ(azzerata.KTestaDoc, 0);
    EXPECT_EQ(azzerata.Numero, 0);
    EXPECT_FALSE(azzerata.DataDocumento.isValid());
}

ARV_INSTANTIATE_BACKENDS(FinestraContrattiTest);

} // namespace
