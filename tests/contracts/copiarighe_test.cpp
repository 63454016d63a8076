/*
 * Tests the contract window's helper dialogs: the contract search and its filters, copying rows
 * from another contract or from the customer's installations, and forcing an invoice reference
 * onto a row. Each test stores heads and rows through ContrattiRepository or plain SQL, opens the
 * destination in the window and drives the dialog headless with setValue and trigger. It then
 * checks the window's rows and, after Salva, the stored ones. The copy options persist in a
 * per-user settings file that a later dialog reads back.
 */
#include "contracts/contrattirepository.h"
#include "contracts/ui/cercacontratticontroller.h"
#include "contracts/ui/copiarighecontroller.h"
#include "contracts/ui/finestracontratti.h"
#include "contracts/ui/forzariferimentocontroller.h"
#include "core/configurazione.h"
#include "host/masters/demodata.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "contrattitest.h"
#include "support/modulecompany.h"

#include <QSettings>

using namespace arv;
using arv::test::D;

namespace {

/// Contracts of two customers, the contract window, and its dialogs shown headless.
class CopiaRigheTest : public arv::test::ContrattiTest {
protected:
    // Builds an unstored product row spanning the head's dates. m_ordine gives 1024, 2048, …
    // across one test. Quantity 2 lets a copy show that the quantity is carried over.
    ContrattiR riga(const ContrattiT& t, const QString& descrizione, const char* prezzo) {
        ContrattiR r;
        r.KContrattiT = t.KContrattiT;
        r.NumOrdine = 1024 * (++m_ordine);
        r.TipoRigo = 1; // a product row, as the window's save requires
        r.IdProdotto = m_articolo;
        r.Descrizione = descrizione;
        r.DaData = t.Data;
        r.AData = t.DataScadenza;
        r.Quantita = D("2");
        r.Prezzo = D(prezzo);
        r.Periodi = 1;
        return r;
    }

    // Same opening sequence as the window itself uses: code, load, then InitForm with the contract
    // key.
    std::unique_ptr<TFVeskViewContratti> apri(int k) {
        auto w = std::make_unique<TFVeskViewContratti>();
        w->setCode(QStringLiteral("VESK0002F"));
        w->load();
        EXPECT_TRUE(w->followUp(QStringLiteral("InitForm"), {k}));
        return w;
    }

    QString mostrati() const { return m_prompter.texts().join(QLatin1Char('|')); }

    /// Ticks every row of a copy dialog and confirms it; false when refused.
    static bool copiaTutte(TFVeskViewDCopiaRighe& d) {
        d.trigger(QStringLiteral("SelezionaTutto"));
        return d.trigger(QStringLiteral("Conferma"));
    }

    // Starts at 0 in every test, since each test gets its own fixture object.
    int m_ordine = 0;
};

TEST_P(CopiaRigheTest, TheSearchFiltersContractsAndRefusesUnknownCodes) {
    ContrattiRepository repo(db());
    // Head a is of the working year, running, with AG1 as its second agent.
    ContrattiT a = testa(QStringLiteral("9"), m_clienti[0]);
    a.IdAgente2 = QStringLiteral("AG1");
    repo.inserisciTesta(a);
    // Head b is suspended and starts on 1 June.
    ContrattiT b = testa(QStringLiteral("10"), m_clienti[0]);
    b.FlSospeso = 1;
    b.Data = QDate(m_oggi.year(), 6, 1);
    repo.inserisciTesta(b);
    // Head c is of the previous year, belongs to the second customer and is cancelled.
    ContrattiT c = testa(QStringLiteral("11"), m_clienti[1], m_oggi.year() - 1);
    c.FlAnnullato = 1;
    repo.inserisciTesta(c);

    struct Caso {
        const char* descrizione;
        QList<std::pair<const char*, QVariant>> filtri;
        QList<int> attesi;
    };
    // Each case lists the filters to set and the keys expected, in the order the search returns
    // them.
    const QList<Caso> casi = {
        {"nothing", {}, {b.KContrattiT, a.KContrattiT, c.KContrattiT}},
        {"customer", {{"IdConto", m_clienti[1]}}, {c.KContrattiT}},
        // "9" is below "10" as a number, above it as a text.
        {"numbers", {{"DaNumero", QStringLiteral("9")}, {"ANumero", QStringLiteral("10")}}, {b.KContrattiT, a.KContrattiT}},
        {"year", {{"Anno", m_oggi.year() - 1}}, {c.KContrattiT}},
        {"dates", {{"DaData", QDate(m_oggi.year(), 2, 1)}}, {b.KContrattiT}},
        {"suspended", {{"FlStato", FiltriContratti::Sospesi}}, {b.KContrattiT}},
        {"cancelled", {{"FlStato", FiltriContratti::Annullati}}, {c.KContrattiT}},
        {"running", {{"FlStato", FiltriContratti::InCorso}}, {a.KContrattiT}},
        {"either agent", {{"IdAgente", QStringLiteral("AG1")}}, {a.KContrattiT}},
    };
    // Case "dates" keeps only b, the one head starting on or after 1 February. Case "either agent"
    // finds a through its second agent.
    for (const Caso& caso : casi) {
        // A new dialog per case, so no filter carries over from the previous one.
        TFVeskViewDCercaContratti d;
        for (const auto& [campo, v] : caso.filtri)
            d.setValue(QString::fromLatin1(campo), v);
        ASSERT_TRUE(d.trigger(QStringLiteral("Cerca"))) << caso.descrizione;
        QList<int> trovati;
        for (int i = 0; i < d.rowCount(); ++i)
            trovati << d.rowValue(i, QStringLiteral("KContrattiT")).toInt();
        EXPECT_EQ(trovati, caso.attesi) << caso.descrizione;
    }

    // An unknown customer, then an unknown contract type, each makes Cerca fail with its own
    // message.
    TFVeskViewDCercaContratti d;
    d.setValue(QStringLiteral("IdConto"), QStringLiteral("ZZZ"));
    EXPECT_FALSE(d.trigger(QStringLiteral("Cerca")));
    d.setValue(QStringLiteral("IdConto"), QString());
    d.setValue(QStringLiteral("IdTipoContratto"), QStringLiteral("ZZ"));
    EXPECT_FALSE(d.trigger(QStringLiteral("Cerca")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Codice Cliente non valido!")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Codice Tipo Contratto non valido!")));

    // Picked in the window's search, the contract opens in the window.
    auto w = apri(a.KContrattiT);
    // The hook filters by the second customer, whose only contract is c, searches and confirms;
    // the window then shows c in place of a.
    TFVeskViewContratti::mostraDialogo() = [&](TfdlgBase& dialogo) {
        dialogo.setValue(QStringLiteral("IdConto"), m_clienti[1]);
        dialogo.trigger(QStringLiteral("Cerca"));
        dialogo.trigger(QStringLiteral("Conferma"));
    };
    ASSERT_TRUE(w->trigger(QStringLiteral("CercaContratto"))) << mostrati().toStdString();
    EXPECT_EQ(w->testa().KContrattiT, c.KContrattiT);
}

TEST_P(CopiaRigheTest, CopiedRowsFollowTheOptionsAndSkipRulesWhichAreRemembered) {
    ContrattiRepository repo(db());
    ContrattiT origine = testa(QStringLiteral("5"), m_clienti[0], m_oggi.year() - 1);
    repo.inserisciTesta(origine);
    // The source is of the previous year. This row runs to next year and carries a note and an
    // invoice reference that must not follow it.
    ContrattiR corrente = riga(origine, QStringLiteral("Canone"), "1200");
    corrente.AData = m_oggi.addYears(1);
    corrente.Note01 = QStringLiteral("nota");
    corrente.KTestaDoc = 77; // invoiced there, not here
    corrente.Numero = 4;
    repo.inserisciRiga(corrente);
    // Ended yesterday, so "exclude expired" leaves it out.
    ContrattiR scaduta = riga(origine, QStringLiteral("Scaduta"), "50");
    scaduta.AData = m_oggi.addDays(-1);
    repo.inserisciRiga(scaduta);
    // An instalment of a split row, left out in both copies below.
    ContrattiR rata = riga(origine, QStringLiteral("Rata"), "300");
    rata.AData = m_oggi.addYears(1);
    rata.IdRigaFrazionata = QStringLiteral("F1");
    rata.NrRataFrazionata = 1;
    repo.inserisciRiga(rata);
    ContrattiT destinazione = testa(QStringLiteral("6"), m_clienti[0]);
    repo.inserisciTesta(destinazione);
    auto w = apri(destinazione.KContrattiT);

    // The copy dialog works on the open window and adds rows to it, not to the table.
    TFVeskViewDCopiaRigheContratto d(*w);
    d.setValue(QStringLiteral("Anno"), origine.Anno);
    d.setValue(QStringLiteral("IdContratto"), QStringLiteral("5"));
    ASSERT_TRUE(d.trigger(QStringLiteral("MostraRighe"))) << mostrati().toStdString();
    ASSERT_EQ(d.rowCount(), 3);
    // Confirming with nothing ticked is refused with its own message.
    EXPECT_FALSE(d.trigger(QStringLiteral("Conferma")));
    EXPECT_TRUE(
        mostrati().contains(QStringLiteral("E' necessario selezionare almeno una riga da copiare!")));
    // Notes off, other options as they come: one row copied, the expired row and the instalment
    // excluded.
    d.setValue(QStringLiteral("FlCopiaNote"), 0);
    ASSERT_TRUE(copiaTutte(d)) << mostrati().toStdString();
    EXPECT_EQ(d.copiate(), 1);
    EXPECT_EQ(d.escluse().size(), 2) << d.escluse().join(QLatin1Char('|')).toStdString();
    // The copied row keeps description, price and quantity, takes the destination's start date and
    // year, and loses its note and invoice reference.
    ASSERT_EQ(w->rowCount(), 1);
    const auto valore = [&](const char* campo) {
        return w->rowValue(0, QString::fromLatin1(campo));
    };
    EXPECT_EQ(valore("Descrizione").toString(), QStringLiteral("Canone"));
    EXPECT_EQ(Decimal::fromVariant(valore("Prezzo")), D("1200"));
    EXPECT_EQ(Decimal::fromVariant(valore("Quantita")), D("2"));
    EXPECT_EQ(valore("DaData").toDate(), destinazione.Data);
    EXPECT_EQ(valore("Anno").toInt(), destinazione.Anno);
    EXPECT_TRUE(valore("Note01").toString().isEmpty());
    EXPECT_EQ(valore("KTestaDoc").toInt(), 0);
    EXPECT_EQ(valore("Numero").toInt(), 0);
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    ASSERT_EQ(repo.righe(destinazione.KContrattiT).size(), 1);

    // The options are the user's from now on; columns listed in the file are never copied.
    const QString file = OpzioniCopiaRighe::percorso(m_host->user().IdUtente);
    EXPECT_FALSE(OpzioniCopiaRighe::leggi(file).copiaNote);
    EXPECT_TRUE(OpzioniCopiaRighe::leggi(file).copiaPrezzi);
    {
        // The block closes QSettings, so the excluded column is written before the next dialog
        // reads the file. It is given in lower case on purpose.
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Escludi/Campi"), QStringList{QStringLiteral("descrizione")});
    }
    // A new dialog starts from the remembered options, so notes are already off.
    TFVeskViewDCopiaRigheContratto ancora(*w);
    EXPECT_EQ(ancora.value(QStringLiteral("FlCopiaNote")).toInt(), 0);
    // Expired rows are now allowed, and rows whose article the contract already has are excluded.
    // The one article was copied above, so nothing is copied.
    ancora.setValue(QStringLiteral("FlEscludiScadute"), 0);
    ancora.setValue(QStringLiteral("FlEscludiPresenti"), 1);
    ancora.setValue(QStringLiteral("Anno"), origine.Anno);
    ancora.setValue(QStringLiteral("IdContratto"), QStringLiteral("5"));
    ASSERT_TRUE(ancora.trigger(QStringLiteral("MostraRighe")));
    ASSERT_TRUE(copiaTutte(ancora)) << mostrati().toStdString();
    // The article is already in the contract: every row of it is left out now.
    EXPECT_EQ(ancora.copiate(), 0);
    // With present articles allowed again, the current and the expired rows are copied; the
    // instalment still is not.
    ancora.setValue(QStringLiteral("FlEscludiPresenti"), 0);
    ASSERT_TRUE(copiaTutte(ancora)) << mostrati().toStdString();
    // Row 1 does not get the source's description, because DESCRIZIONE is now an excluded column.
    EXPECT_EQ(ancora.copiate(), 2); // the ended row too, the instalment still not
    EXPECT_NE(w->rowValue(1, QStringLiteral("Descrizione")).toString(), QStringLiteral("Canone"));
    EXPECT_TRUE(OpzioniCopiaRighe::leggi(file).campiEsclusi.contains(QStringLiteral("DESCRIZIONE")));
    EXPECT_FALSE(OpzioniCopiaRighe::leggi(file).escludiScadute);
}

// Two installation heads, one per customer, each with two rows. Row n = 1 has a retirement date
// ten days ago.
TEST_P(CopiaRigheTest, InstallationRowsOfTheCustomerAreCopiedUnlessRetired) {
    ContrattiRepository repo(db());
    ContrattiT t = testa(QStringLiteral("7"), m_clienti[0]);
    repo.inserisciTesta(t);
    for (const auto& [cliente, numero] :
         {std::pair{m_clienti[0], QStringLiteral("1")}, std::pair{m_clienti[1], QStringLiteral("2")}}) {
        SqlQuery h(db(), QStringLiteral("INSERT INTO PAST_ImpiantiT (Anno, Serie, IdImpianto, "
                                        "IdContoTp, IdConto) VALUES (:a, 0, :n, 'CL', :c)"));
        h.bind(QStringLiteral(":a"), m_oggi.year())
            .bind(QStringLiteral(":n"), numero)
            .bind(QStringLiteral(":c"), cliente)
            .exec();
    }
    // Reads back the installation keys the inserts produced, to attach the rows to them.
    SqlQuery k(db(), QStringLiteral("SELECT KImpiantiT, IdConto FROM PAST_ImpiantiT"));
    k.exec();
    while (k.next()) {
        // Only the first customer's rows are called Stampante, so the copied description shows
        // where the row came from.
        const bool nostro = k.text(QStringLiteral("IdConto")) == m_clienti[0];
        for (int n = 0; n < 2; ++n) {
            SqlQuery r(db(), QStringLiteral(
                                 "INSERT INTO PAST_ImpiantiR (KImpiantiT, NumOrdine, IdProdotto, "
                                 "Descrizione, Quantita, MatricolaProduttore, DataObsolescenza) "
                                 "VALUES (:k, :o, :p, :d, 1, :m, :dis)"));
            r.bind(QStringLiteral(":k"), k.integer(QStringLiteral("KImpiantiT")))
                .bind(QStringLiteral(":o"), 1024 * (n + 1))
                .bind(QStringLiteral(":p"), m_articolo)
                .bind(QStringLiteral(":d"), nostro ? QStringLiteral("Stampante") : QStringLiteral("Altro"))
                .bind(QStringLiteral(":m"), QStringLiteral("SN%1").arg(n));
            // Row 0 has no retirement date; row 1 is already retired.
            if (n == 1)
                r.bind(QStringLiteral(":dis"), m_oggi.addDays(-10));
            else
                r.bindNull(QStringLiteral(":dis"));
            r.exec();
        }
    }
    auto w = apri(t.KContrattiT);
    // With no filter set, the installation dialog lists the open contract's customer's rows only:
    // two of four.
    TFVeskViewDCopiaRigheImpianti d(*w);
    ASSERT_TRUE(d.trigger(QStringLiteral("MostraRighe"))) << mostrati().toStdString();
    ASSERT_EQ(d.rowCount(), 2); // only this customer's installation
    // Prices off. This choice goes to the same per-user options file as the contract copy.
    d.setValue(QStringLiteral("FlCopiaPrezzi"), 0);
    ASSERT_TRUE(copiaTutte(d)) << mostrati().toStdString();
    // Of the two rows, the retired SN1 is skipped and only SN0 is copied.
    EXPECT_EQ(d.copiate(), 1);
    ASSERT_EQ(w->rowCount(), 1);
    EXPECT_EQ(w->rowValue(0, QStringLiteral("MatricolaProduttore")).toString(),
              QStringLiteral("SN0"));
    EXPECT_EQ(w->rowValue(0, QStringLiteral("Descrizione")).toString(), QStringLiteral("Stampante"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();

    // The same options file holds the choice made here.
    EXPECT_FALSE(OpzioniCopiaRighe::leggi(OpzioniCopiaRighe::percorso(m_host->user().IdUtente))
                     .copiaPrezzi);
}

// One free row and one with an invoice head, on the same contract.
TEST_P(CopiaRigheTest, TheReferenceDialogChecksAndWritesTheRow) {
    ContrattiRepository repo(db());
    ContrattiT t = testa(QStringLiteral("8"), m_clienti[0]);
    repo.inserisciTesta(t);
    ContrattiR libera = riga(t, QStringLiteral("Libera"), "10");
    repo.inserisciRiga(libera);
    ContrattiR fatturata = riga(t, QStringLiteral("Fatturata"), "10");
    fatturata.KTestaDoc = 12;
    repo.inserisciRiga(fatturata);
    auto w = apri(t.KContrattiT);

    // Row 1 is already invoiced, so the reference action is refused.
    w->selectRow(1);
    EXPECT_FALSE(w->trigger(QStringLiteral("ForzaRifDocumento")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("già fatturata")));

    w->selectRow(0);
    TFVeskViewDForzaRiferimento d(*w);
    // A number without a date is refused. With a date the row is stored with KTestaDoc −1, the
    // number and the date.
    d.setValue(QStringLiteral("Numero"), 15);
    EXPECT_FALSE(d.trigger(QStringLiteral("Conferma")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral("Inserire la data della fattura!")));
    d.setValue(QStringLiteral("DataDocumento"), QDate(m_oggi.year(), 3, 1));
    ASSERT_TRUE(d.trigger(QStringLiteral("Conferma"))) << mostrati().toStdString();
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const ContrattiR r = *repo.riga(libera.KContrattiR);
    EXPECT_EQ(r.KTestaDoc, -1);
    EXPECT_EQ(r.Numero, 15);
    EXPECT_EQ(r.DataDocumento, QDate(m_oggi.year(), 3, 1));

    // Opened again it shows the reference; 0 clears it.
    w->selectRow(0);
    // Reopened, the dialog shows the stored number 15.
    TFVeskViewDForzaRiferimento di(*w);
    EXPECT_EQ(di.value(QStringLiteral("Numero")).toInt(), 15);
    // Number 0 clears the reference: KTestaDoc back to 0 and no date.
    di.setValue(QStringLiteral("Numero"), 0);
    ASSERT_TRUE(di.trigger(QStringLiteral("Conferma")));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    EXPECT_EQ(repo.riga(libera.KContrattiR)->KTestaDoc, 0);
    EXPECT_FALSE(repo.riga(libera.KContrattiR)->DataDocumento.isValid());
}

} // namespace

// Runs every TEST_P of CopiaRigheTest once per configured database backend.
ARV_INSTANTIATE_BACKENDS(CopiaRigheTest);
