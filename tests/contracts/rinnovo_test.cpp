/*
 * Tests contract renewal on a company prepared by ContrattiTest, for each backend. SetUp adds
 * index table I3 with a 3% value from 2025. The helpers contratto and riga insert a head and an
 * auto-renewing row priced 1000. rinnova runs RinnovoContratti::esegui with every obsolete article
 * kept and saves the rows it produced in m_lavoro, and nuove reads back the rows that carry a
 * renewal date. A test arranges heads and rows, runs a final or provisional renewal at a given
 * date, then checks the written rows, the flags left on the old rows, the reservations and the
 * messages. Some tests also drive the contract and renewal windows headless through m_prompter.
 */
#include "contracts/contrattirepository.h"
#include "contracts/noleggio.h"
#include "contracts/rinnovocontratti.h"
#include "contracts/tabellecontrattirepository.h"
#include "contracts/ui/finestracontratti.h"
#include "contracts/ui/finestrerinnovo.h"
#include "core/configurazione.h"
#include "host/numeric.h"
#include "host/reservations.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "contrattitest.h"
#include "hostprint/guiapp.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace arv;
using arv::test::D;

namespace {

// Runs pdftotext with -layout, writing to standard output ("-"). A timeout of 30 s or a nonzero
// exit returns a marker holding the tool's stderr, so a failing check prints why the text is
// missing.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

class RinnovoTest : public arv::test::ContrattiTest {
protected:
    void SetUp() override {
        ContrattiTest::SetUp();
        // If the base fixture skipped the test, no data is added.
        if (IsSkipped())
            return;
        TabelleContrattiRepository t(db());
        IndRicPrezziT indice;
        indice.IdTbRicPrezzo = QStringLiteral("I3");
        indice.DsTbRicPrezzo = QStringLiteral("Indice al 3%");
        t.inserisciTabellaIndici(indice);
        IndRicPrezziR v;
        v.IdTbRicPrezzo = QStringLiteral("I3");
        v.DataValidita = QDate(2025, 1, 1);
        // Every renewal into 2025 of a contract using I3 is revalued by this 3%. Adjustment rows
        // copy its description.
        v.ValoreIndice = D("3");
        v.Descrizione = QStringLiteral("ISTAT 2025 3%");
        t.inserisciValoreIndice(v);
    }

    /// A contract of `anno` lasting `mesi` months, with the index table when `indice`.
    ContrattiT contratto(const QString& numero, bool indice, int anno = 2024, int mesi = 12) {
        // The customer is the fixture's m_cliente. By default the contract starts in 2024 and
        // lasts 12 months.
        ContrattiT t = testa(numero, m_cliente, anno, mesi);
        if (indice)
            t.IdTbRicPrezzo = QStringLiteral("I3");
        ContrattiRepository(db()).inserisciTesta(t);
        return t;
    }

    /// A renewable row of price 1000 over the period.
    ContrattiR riga(const ContrattiT& t, const QDate& da, const QDate& a, int periodi = 1) {
        ContrattiR r;
        r.KContrattiT = t.KContrattiT;
        // Order number 1500 sits below the numbers that renewal assigns, 3072 and 4096 in the
        // yearly test.
        r.NumOrdine = 1500;
        r.IdConto = t.IdConto;
        r.IdContoTp = t.IdContoTp;
        r.IdProdotto = m_articolo;
        r.Descrizione = QStringLiteral("Canone");
        r.DaData = da;
        r.AData = a;
        // The invoice month and year come from the period start. For example, a row from
        // 2024-04-01 is billed in month 4 of 2024.
        r.Mese = da.month();
        r.Anno = da.year();
        r.Quantita = D("1");
        r.Prezzo = D("1000");
        r.Periodi = periodi;
        // FlRinnovoAutomatico 1 makes the row eligible for renewal.
        r.FlRinnovoAutomatico = 1;
        ContrattiRepository(db()).inserisciRiga(r);
        return r;
    }

    ParametriRinnovo parametri(const QDate& data, bool provvisoria = false) {
        ParametriRinnovo p;
        p.Data = data;
        p.FlProvvisoria = provvisoria;
        p.FlDecArrIstat = 2;
        return p;
    }

    EsitoRinnovo rinnova(const ParametriRinnovo& p) {
        RinnovoContratti r(*m_host);
        // The log is cleared first, so the errors checked afterwards belong to this run alone.
        m_log.clear();
        const EsitoRinnovo e = r.esegui(p, m_log, [](const QList<ArticoloObsoleto>&) {
            return SceltaObsoleti::Mantieni;
        });
        // The produced rows are kept even for provisional runs, which write nothing to the
        // database.
        m_lavoro = r.righeRinnovate();
        return e;
    }

    /// The rows of a contract written by a renewal (new rows and adjustment rows).
    QList<ContrattiR> nuove(int k) {
        QList<ContrattiR> out;
        for (const ContrattiR& r : ContrattiRepository(db()).righe(k))
            if (r.DataRinnovo.isValid())
                out << r;
        return out;
    }

    RunLog m_log;
    QList<RigaRinnovata> m_lavoro;
};

TEST_P(RinnovoTest, AYearlyRowWithAnIndexRenewsRevaluedWithOneAdjustmentRow) {
    const ContrattiT t = contratto(QStringLiteral("1"), true);
    ContrattiR vecchia = riga(t, QDate(2024, 1, 1), QDate(2024, 12, 31));
    // Invoiced last year, with part of its allowance used.
    vecchia.FlTipoDoc = 1;
    vecchia.KTestaDoc = 77;
    vecchia.KRigoDoc = 78;
    vecchia.Serie = 2;
    vecchia.Numero = 15;
    vecchia.DataDocumento = QDate(2024, 1, 31);
    vecchia.QtaCopieUt = D("40");
    vecchia.ValCopieUt = D("12.5");
    ContrattiRepository(db()).aggiornaRiga(vecchia);

    // Renewing at 2024-12-31 picks up the row that ends that day.
    const EsitoRinnovo e = rinnova(parametri(QDate(2024, 12, 31)));
    ASSERT_TRUE(e.scritto) << m_log.errors().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(m_log.hasErrors());

    const QList<ContrattiR> scritte = nuove(t.KContrattiT);
    // The adjustment row is written first and the renewed row second, so the adjustment row has
    // the lower order number.
    ASSERT_EQ(scritte.size(), 2);
    const ContrattiR& adeguamento = scritte[0];
    const ContrattiR& n = scritte[1];
    EXPECT_EQ(adeguamento.FlRigaAdeguamento, 1);
    EXPECT_EQ(adeguamento.KRigaRinnovo, 0);
    EXPECT_EQ(adeguamento.Descrizione, QStringLiteral("ISTAT 2025 3%"));
    EXPECT_EQ(adeguamento.DaData, QDate(2025, 1, 1));
    EXPECT_EQ(adeguamento.AData, QDate(2025, 12, 31));
    EXPECT_EQ(adeguamento.NumOrdine, 3072);

    EXPECT_EQ(n.DaData, QDate(2025, 1, 1));
    EXPECT_EQ(n.AData, QDate(2025, 12, 31));
    EXPECT_EQ(n.AnnoCompetenza, 2025);
    // 1000 revalued by 3% gives 1030, of which 30 is the index part; with no discounts, every
    // index amount is 30.
    EXPECT_EQ(n.Prezzo, D("1030"));
    EXPECT_EQ(n.PrezzoIstat, D("30"));
    EXPECT_EQ(n.ImportoIstat, D("30"));
    EXPECT_EQ(n.ImportoIstatN, D("30"));
    EXPECT_EQ(n.ImportoNN, D("1030"));
    EXPECT_EQ(n.ControValoreNNFat, D("1030"));
    EXPECT_EQ(n.KRigaRinnovo, vecchia.KContrattiR);
    EXPECT_EQ(n.NumOrdine, 4096); // the maximum read again after the adjustment row
    EXPECT_EQ(n.FlRigaRicalcolata, 0);
    // The old row is marked as recalculated, which keeps it out of later renewals.
    EXPECT_EQ(ContrattiRepository(db()).riga(vecchia.KContrattiR)->FlRigaRicalcolata, 1);

    // A renewed row starts uninvoiced, with its allowance untouched.
    EXPECT_EQ(n.FlTipoDoc, 0);
    EXPECT_EQ(n.KTestaDoc, 0);
    EXPECT_EQ(n.KRigoDoc, 0);
    EXPECT_EQ(n.Serie, 0);
    EXPECT_EQ(n.Numero, 0);
    EXPECT_FALSE(n.DataDocumento.isValid());
    EXPECT_EQ(n.QtaCopieUt, D("0"));
    EXPECT_EQ(n.ValCopieUt, D("0"));
    // ... and so January's invoicing selects it, with the condition invoicing uses.
    SqlQuery q(db(), QStringLiteral("SELECT R.KContrattiR FROM PAST_ContrattiR R WHERE ") +
                         ContrattiRepository::condizioneDaFatturare(QStringLiteral("R")) +
                         QStringLiteral(" AND R.Mese = :m AND R.Anno = :a AND R.TipoRigo <> :d "
                                        "AND R.FlRigaAdeguamento = 0"));
    q.bind(QStringLiteral(":m"), 1).bind(QStringLiteral(":a"), 2025)
        .bind(QStringLiteral(":d"), adeguamento.TipoRigo).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(QStringLiteral("KContrattiR")), n.KContrattiR);
    EXPECT_FALSE(q.next());

    // Deleting the adjustment row in the contract window leaves the renewed row renewed.
    TFVeskViewContratti w;
    w.setCode(QStringLiteral("VESK0002F"));
    w.load();
    // InitForm with the contract key loads that contract's rows into the window.
    ASSERT_TRUE(w.followUp(QStringLiteral("InitForm"), {t.KContrattiT}));
    for (int i = 0; i < w.rowCount(); ++i) {
        if (w.rowValue(i, QStringLiteral("KContrattiR")).toInt() == adeguamento.KContrattiR) {
            ASSERT_TRUE(w.selectRow(i));
            w.deleteRow();
        }
    }
    // The prompter texts are printed if saving fails, to show the question or error that stopped
    // it.
    ASSERT_TRUE(w.trigger(QStringLiteral("Salva"))) << m_prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(ContrattiRepository(db()).riga(adeguamento.KContrattiR));
    // Deleting the adjustment row must not clear the old row's mark, or the next run would renew
    // it a second time.
    EXPECT_EQ(ContrattiRepository(db()).riga(vecchia.KContrattiR)->FlRigaRicalcolata, 1);
    rinnova(parametri(QDate(2024, 12, 31)));
    // The rerun adds nothing, because the old row is still marked; only the renewed row remains.
    EXPECT_EQ(nuove(t.KContrattiT).size(), 1);
}

TEST_P(RinnovoTest, WithoutAnIndexTableOneRowAndNoAdjustment) {
    const ContrattiT t = contratto(QStringLiteral("2"), false);
    riga(t, QDate(2024, 1, 1), QDate(2024, 12, 31));
    ASSERT_TRUE(rinnova(parametri(QDate(2024, 12, 31))).scritto);
    const QList<ContrattiR> scritte = nuove(t.KContrattiT);
    ASSERT_EQ(scritte.size(), 1);
    EXPECT_EQ(scritte[0].FlRigaAdeguamento, 0);
    // Without an index table, the price stays at 1000 and no adjustment row is written.
    EXPECT_EQ(scritte[0].Prezzo, D("1000"));
    EXPECT_EQ(scritte[0].PrezzoIstat, D("0"));
    EXPECT_EQ(scritte[0].DaData, QDate(2025, 1, 1));
}

TEST_P(RinnovoTest, SplitInstalmentsRenewTogetherAndAQuarterWithinTheYearKeepsItsPrice) {
    // VESK_CfgModulo is shared configuration. This switch makes instalments of one split renew
    // together.
    VESK_CfgModulo.FlRinnovoRigheFrazionate = true;
    const ContrattiT t = contratto(QStringLiteral("3"), true);
    QList<int> rate;
    for (int q = 0; q < 4; ++q) {
        // Four quarterly instalments of 250 share one split identifier. For example, the second
        // runs from 2024-04-01 to 2024-06-30.
        ContrattiR r = riga(t, QDate(2024, 1 + 3 * q, 1),
                            QDate(2024, 1 + 3 * q, 1).addMonths(3).addDays(-1), 4);
        r.IdRigaFrazionata = QStringLiteral("20240101120000");
        r.FlFrazionata = 1;
        r.NrRataFrazionata = q + 1;
        r.Prezzo = D("250");
        ContrattiRepository(db()).aggiornaRiga(r);
        rate << r.KContrattiR;
    }
    // A three-month contract: its next quarter is in the same year.
    const ContrattiT trimestre = contratto(QStringLiteral("4"), true, 2025, 3);
    riga(trimestre, QDate(2025, 1, 1), QDate(2025, 3, 31));

    // At 2024-03-31 only the first instalment has ended. Its three siblings are still renewed
    // along with it.
    ParametriRinnovo p = parametri(QDate(2024, 3, 31));
    ASSERT_TRUE(rinnova(p).scritto);
    QList<ContrattiR> scritte = nuove(t.KContrattiT);
    ASSERT_EQ(scritte.size(), 5) << "the first instalment is due, its siblings come with it";
    EXPECT_EQ(scritte[0].FlRigaAdeguamento, 1);
    QSet<QString> id;
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(scritte[i].DaData, QDate(2025, 1 + 3 * (i - 1), 1));
        // 250 × 1.03 = 257.5, of which 7.5 is the index part.
        EXPECT_EQ(scritte[i].Prezzo, D("257.5"));
        EXPECT_EQ(scritte[i].PrezzoIstat, D("7.5"));
        EXPECT_EQ(scritte[i].ControValoreNNFat, D("257.5")) << "a split row bills its period whole";
        id.insert(scritte[i].IdRigaFrazionata);
    }
    ASSERT_EQ(id.size(), 1) << "the new instalments share one split";
    EXPECT_NE(*id.begin(), QStringLiteral("20240101120000"));
    for (int k : rate)
        EXPECT_EQ(ContrattiRepository(db()).riga(k)->FlRigaRicalcolata, 1);

    // The three-month contract ends 2025-03-31 and renews into April–June 2025. That stays within
    // the index year, so the price stays 1000 with no revaluation and no adjustment row.
    ASSERT_TRUE(rinnova(parametri(QDate(2025, 3, 31))).scritto);
    scritte = nuove(trimestre.KContrattiT);
    ASSERT_EQ(scritte.size(), 1);
    EXPECT_EQ(scritte[0].DaData, QDate(2025, 4, 1));
    EXPECT_EQ(scritte[0].AData, QDate(2025, 6, 30));
    EXPECT_EQ(scritte[0].Prezzo, D("1000"));
    EXPECT_EQ(scritte[0].PrezzoIstat, D("0"));
    EXPECT_EQ(scritte[0].Mese, 4);
}

TEST_P(RinnovoTest, ARentalAlreadyAtADailyPriceIsNotDividedAgain) {
    const ContrattiT t = contratto(QStringLiteral("5"), false);
    ContrattiR r = riga(t, QDate(2024, 1, 1), QDate(2024, 12, 31));
    // The daily-price mode turns the period price into a price per day.
    r.FlNoleggio = noleggio::kPrezzoGiornaliero;
    r.DataDisdNoleggio = QDate(2024, 1, 20);
    calcolaQuantitaNoleggio(r, t, GiorniNoleggio());
    // The 1000 is divided over the 366 days of 2024 and rounded: 1000 / 366 ≈ 2.732, stored as
    // 2.73.
    ASSERT_EQ(r.Prezzo, D("2.73")); // 1000 over 366 days
    ContrattiRepository(db()).aggiornaRiga(r);

    ASSERT_TRUE(rinnova(parametri(QDate(2024, 12, 31))).scritto);
    const QList<ContrattiR> scritte = nuove(t.KContrattiT);
    ASSERT_EQ(scritte.size(), 1);
    ContrattiR rinnovata = scritte[0];
    // The renewed row keeps the daily price instead of dividing 2.73 again, and FlNoleggioRic
    // marks it as already daily.
    EXPECT_EQ(rinnovata.Prezzo, D("2.73"));
    EXPECT_EQ(rinnovata.FlNoleggioRic, 1);
    // The next cancellation date, typed in the window, counts days at the same daily price.
    rinnovata.DataDisdNoleggio = QDate(2025, 1, 10);
    // From 2025-01-01 to the cancellation on 2025-01-10 there are 10 days at 2.73.
    calcolaQuantitaNoleggio(rinnovata, t, GiorniNoleggio());
    EXPECT_EQ(rinnovata.Quantita, D("10"));
    EXPECT_EQ(rinnovata.Prezzo, D("2.73"));
}

TEST_P(RinnovoTest, KeepingTheInvoiceMonthKeepsTheOldMonth) {
    const struct {
        bool mantieni;
        int mese;
    } casi[] = {{true, 3}, {false, 1}};
    int n = 10;
    for (const auto& c : casi) {
        const ContrattiT t = contratto(QString::number(++n), false);
        ContrattiR r = riga(t, QDate(2024, 1, 1), QDate(2024, 12, 31));
        r.Mese = 3; // billed in March
        ContrattiRepository(db()).aggiornaRiga(r);
        ParametriRinnovo p = parametri(QDate(2024, 12, 31));
        p.FlMeseFattura = c.mantieni;
        ASSERT_TRUE(rinnova(p).scritto);
        const QList<ContrattiR> scritte = nuove(t.KContrattiT);
        ASSERT_EQ(scritte.size(), 1);
        EXPECT_EQ(scritte[0].Mese, c.mese) << "mantieni " << c.mantieni;
        EXPECT_EQ(scritte[0].Anno, 2025);
    }
}

TEST_P(RinnovoTest, AProvisionalRunListsAndWritesNothing) {
    const ContrattiT t = contratto(QStringLiteral("5"), true);
    const ContrattiR r = riga(t, QDate(2024, 1, 1), QDate(2024, 12, 31));
    const EsitoRinnovo e = rinnova(parametri(QDate(2024, 12, 31), true));
    // A provisional run lists the rows it would write without touching the database or the old
    // row's mark.
    EXPECT_FALSE(e.scritto);
    EXPECT_EQ(m_lavoro.size(), 2);
    // The adjustment row comes first and points at no renewed row; the renewal row points at the
    // old row's key.
    EXPECT_EQ(m_lavoro[0].kRinnovata, 0);
    EXPECT_EQ(m_lavoro[1].kRinnovata, r.KContrattiR);
    EXPECT_EQ(ContrattiRepository(db()).righe(t.KContrattiT).size(), 1);
    EXPECT_EQ(ContrattiRepository(db()).riga(r.KContrattiR)->FlRigaRicalcolata, 0);
}

TEST_P(RinnovoTest, AContractInUseStopsTheRunWithNothingWritten) {
    const ContrattiT a = contratto(QStringLiteral("6"), false);
    riga(a, QDate(2024, 1, 1), QDate(2024, 12, 31));
    const ContrattiT b = contratto(QStringLiteral("7"), false);
    riga(b, QDate(2024, 1, 1), QDate(2024, 12, 31));
    // A second connection stands for another user, with its own reservations.
    auto altra = m_company->connect();
    Reservations altro(*altra, 2);
    // Another user edits contract 7 in the contract window.
    ASSERT_TRUE(altro.Prenota(QStringLiteral("VESK_ContrattiT"), QStringLiteral("VESK0002F"),
                              b.KContrattiT));
    // Because contract 7 is in use, the whole run stops and nothing is written, not even for
    // contract 6.
    const EsitoRinnovo e = rinnova(parametri(QDate(2024, 12, 31)));
    EXPECT_TRUE(e.interrotto);
    EXPECT_FALSE(e.scritto);
    EXPECT_TRUE(m_log.errors().contains(RinnovoContratti::testoInUso(0, QStringLiteral("7"))));
    EXPECT_TRUE(m_prompter.texts().contains(RinnovoContratti::testoInUso(0, QStringLiteral("7"))));
    EXPECT_EQ(ContrattiRepository(db()).righe(a.KContrattiT).size(), 1);
    EXPECT_EQ(ContrattiRepository(db()).righe(b.KContrattiT).size(), 1);
    // Every reservation the run took is released.
    EXPECT_TRUE(altro.Prenota(RinnovoContratti::nomeLock(), QStringLiteral("X"), a.KContrattiT));
    EXPECT_TRUE(altro.Prenota(QStringLiteral("VESK_ContrattiT"), QStringLiteral("X"), a.KContrattiT));

    // The same under the renewal's own lock.
    altro.Rilascia(QStringLiteral("VESK_ContrattiT"), QStringLiteral("VESK0002F"), b.KContrattiT);
    // Drops the two reservations just taken under "X", so they do not block the next run.
    altro.RilasciaTutti(QStringLiteral("X"));
    // A lock held under the renewal's own name, here by VESK0021F, also counts as in use.
    ASSERT_TRUE(altro.Prenota(RinnovoContratti::nomeLock(), QStringLiteral("VESK0021F"), b.KContrattiT));
    EXPECT_TRUE(rinnova(parametri(QDate(2024, 12, 31))).interrotto);
    EXPECT_EQ(ContrattiRepository(db()).righe(a.KContrattiT).size(), 1);
    altro.RilasciaTutti(QStringLiteral("VESK0021F"));

    // Open for editing in this very program's contract window: in use too, and the window
    // keeps its reservation.
    ASSERT_TRUE(m_host->reservations().Prenota(QStringLiteral("VESK_ContrattiT"),
                                               QStringLiteral("VESK0002F"), b.KContrattiT));
    // A reservation held by this same host stops the run as well, and the run leaves it in place:
    // the other user still cannot reserve contract 7.
    EXPECT_TRUE(rinnova(parametri(QDate(2024, 12, 31))).interrotto);
    EXPECT_FALSE(altro.Prenota(QStringLiteral("VESK_ContrattiT"), QStringLiteral("X"), b.KContrattiT));
    m_host->reservations().Rilascia(QStringLiteral("VESK_ContrattiT"), QStringLiteral("VESK0002F"),
                                    b.KContrattiT);

    // With every reservation released, the run writes, and contract 6 gains its renewed row.
    EXPECT_TRUE(rinnova(parametri(QDate(2024, 12, 31))).scritto);
    EXPECT_EQ(ContrattiRepository(db()).righe(a.KContrattiT).size(), 2);
}

TEST_P(RinnovoTest, TheContractRangeIsBoundFieldByField) {
    for (const char* numero : {"9", "10", "O'Brien"}) {
        const ContrattiT t = contratto(QString::fromLatin1(numero), false);
        riga(t, QDate(2024, 1, 1), QDate(2024, 12, 31));
    }
    RinnovoContratti r(*m_host);
    const int desc = r.tipoRigoDescrittivo();
    const auto numeri = [&](const ParametriRinnovo& p) {
        QStringList out;
        for (int k : r.selezione(p, desc))
            out << ContrattiRepository(db()).testa(k)->IdContratto;
        return out.join(QLatin1Char(','));
    };
    ParametriRinnovo p = parametri(QDate(2024, 12, 31));
    p.DaContratto = QStringLiteral("10");
    p.AContratto = QStringLiteral("9");
    // Contract numbers compare as text, so "10" sorts before "9" and the range from 10 to 9
    // selects both, in that order.
    EXPECT_EQ(numeri(p), QStringLiteral("10,9")) << "numbers compare as text";
    // A number containing an apostrophe must be matched exactly, as a single contract.
    p.DaContratto = QStringLiteral("O'Brien");
    p.AContratto = QStringLiteral("O'Brien");
    EXPECT_EQ(numeri(p), QStringLiteral("O'Brien"));
    p.DaContratto.clear();
    p.AContratto.clear();
    // All three contracts are of 2024, so a range starting at 2025 selects none.
    p.AnnoDa = 2025;
    EXPECT_EQ(numeri(p), QString());
    p.AnnoDa = 2024;
    p.SerieA = 0;
    p.AnnoA = 2024;
    // The test expects all three contracts with this year and series range.
    EXPECT_EQ(numeri(p).count(QLatin1Char(',')), 2);
}

TEST_P(RinnovoTest, TheScheduleOfARenewedRowIsCopied) {
    const ContrattiT t = contratto(QStringLiteral("8"), false);
    ContrattiR r = riga(t, QDate(2024, 1, 1), QDate(2024, 12, 31));
    // The row's IdSchema is set, and the schedule below is tied to the row by KContrattiR.
    r.IdSchema = 1;
    ContrattiRepository(db()).aggiornaRiga(r);
    ContrattiRSchema s;
    s.GUID = QStringLiteral("20240101-{vecchio}");
    s.KContrattiR = r.KContrattiR;
    s.KContrattiT = t.KContrattiT;
    s.IdTipoIntervento = QStringLiteral("MAN");
    s.FlTipoDataIniziale = 0;
    s.FlGi_Me_An = QStringLiteral("M");
    // With a delay of 2 in months, the copy's first intervention falls on 2025-03-01, two months
    // after the new start of 2025-01-01.
    s.Ritardo = 2;
    s.NrInterventi = 2;
    s.Periodicita = 6;
    s.FlTipoPeriodicita = QStringLiteral("M");
    s.DataInizio = QDate(2024, 1, 1);
    ContrattiRepository(db()).inserisciSchema(s);
    ASSERT_TRUE(rinnova(parametri(QDate(2024, 12, 31))).scritto);
    const QList<ContrattiR> scritte = nuove(t.KContrattiT);
    ASSERT_EQ(scritte.size(), 1);
    const QList<ContrattiRSchema> copie = ContrattiRepository(db()).schemi(scritte[0].KContrattiR);
    ASSERT_EQ(copie.size(), 1);
    // The copy gets a new GUID, and the old row keeps its own schedule.
    EXPECT_NE(copie[0].GUID, s.GUID);
    EXPECT_EQ(copie[0].DataInizio, QDate(2025, 1, 1));
    EXPECT_EQ(copie[0].DataPrimo, QDate(2025, 3, 1));
    EXPECT_EQ(ContrattiRepository(db()).schemi(r.KContrattiR).size(), 1);
}

TEST_P(RinnovoTest, ObsoleteArticlesAreReplacedKeptOrStopTheRun) {
    // The first obsolete article (FlStato 1) whose replacement exists in Articoli gives the codes
    // and the replacement's description.
    SqlQuery o(db(), QStringLiteral("SELECT A.IdProdotto, A.IdProdottoAlt, B.DsProdotto1 FROM "
                                    "Articoli A JOIN Articoli B ON B.IdProdotto = A.IdProdottoAlt "
                                    "WHERE A.FlStato = 1 ORDER BY A.IdProdotto"));
    o.exec();
    ASSERT_TRUE(o.next());
    const QString obsoleto = o.text(QStringLiteral("IdProdotto"));
    const QString alternativo = o.text(QStringLiteral("IdProdottoAlt"));
    const QString descrizione = o.text(QStringLiteral("DsProdotto1"));
    const ContrattiT t = contratto(QStringLiteral("20"), false);
    ContrattiR r = riga(t, QDate(2024, 1, 1), QDate(2024, 12, 31));
    r.IdProdotto = obsoleto;
    ContrattiRepository(db()).aggiornaRiga(r);

    // Headless, the dialog is a question: no answer cancels, Yes replaces, No keeps.
    const struct {
        const char* risposta;
        bool scritto;
        QString articolo;
    } casi[] = {{nullptr, false, {}}, {"no", true, obsoleto}, {"yes", true, alternativo}};
    for (const auto& c : casi) {
        if (c.risposta)
            m_prompter.queueAnswer(QString::fromLatin1(c.risposta));
        RinnovoContratti rinnovo(*m_host);
        RunLog log;
        // The runs are provisional, so each case starts from the same unrenewed row.
        const EsitoRinnovo e = rinnovo.esegui(parametri(QDate(2024, 12, 31), true), log,
                                              &TFVeskViewDArticoliObsoleti::chiedi);
        EXPECT_EQ(e.interrotto, !c.scritto) << (c.risposta ? c.risposta : "-");
        ASSERT_EQ(rinnovo.righeRinnovate().size(), c.scritto ? 1 : 0);
        if (!c.scritto)
            continue;
        const ContrattiR& n = rinnovo.righeRinnovate().first().riga;
        EXPECT_EQ(n.IdProdotto, c.articolo);
        if (c.articolo == alternativo)
            EXPECT_EQ(n.Descrizione, descrizione.left(80));
    }
    // The question shown to the user names the obsolete article.
    EXPECT_TRUE(m_prompter.texts().join(QLatin1Char('|')).contains(obsoleto));
}

TEST_P(RinnovoTest, AContractRenewedElsewhereAfterTheSelectionIsLeftAlone) {
    // The question on obsolete articles comes after the selection and the reservations: there
    // another program renews contract 31 and commits its marks.
    QString obsoleto;
    {
        SqlQuery o(db(), QStringLiteral("SELECT IdProdotto FROM Articoli WHERE FlStato = 1 AND "
                                        "IdProdottoAlt <> '' ORDER BY IdProdotto"));
        o.exec();
        ASSERT_TRUE(o.next());
        obsoleto = o.text(QStringLiteral("IdProdotto"));
    }
    const ContrattiT a = contratto(QStringLiteral("30"), false);
    ContrattiR ra = riga(a, QDate(2024, 1, 1), QDate(2024, 12, 31));
    ra.IdProdotto = obsoleto;
    ContrattiRepository(db()).aggiornaRiga(ra);
    const ContrattiT b = contratto(QStringLiteral("31"), false);
    riga(b, QDate(2024, 1, 1), QDate(2024, 12, 31));
    RinnovoContratti rinnovo(*m_host);
    RunLog log;
    // The callback runs after the selection and the reservations are taken. From a separate
    // connection, it marks contract 31's rows as already renewed.
    const EsitoRinnovo e = rinnovo.esegui(
        parametri(QDate(2024, 12, 31)), log, [&](const QList<ArticoloObsoleto>&) {
            auto altra = m_company->connect();
            SqlQuery u(*altra, QStringLiteral("UPDATE PAST_ContrattiR SET FlRigaRicalcolata = 1 "
                                              "WHERE KContrattiT = :k"));
            u.bind(QStringLiteral(":k"), b.KContrattiT).exec();
            return SceltaObsoleti::Mantieni;
        });
    EXPECT_TRUE(e.scritto);
    EXPECT_EQ(ContrattiRepository(db()).righe(a.KContrattiT).size(), 2);
    // Contract 31 gains no row, and the result notes it as renewed elsewhere under its reference,
    // while contract 30 still renews.
    EXPECT_EQ(ContrattiRepository(db()).righe(b.KContrattiT).size(), 1);
    const QString rif = ContrattiRepository(db()).VESK_RiportaEstremiContratto(b.KContrattiT);
    EXPECT_TRUE(log.results().contains(rif + QStringLiteral(": già rinnovato da un'altra "
                                                            "elaborazione")))
        << log.results().join(QLatin1Char('\n')).toStdString();
}

TEST_P(RinnovoTest, RefreshedDiscountsKeepTheRevaluedPrice) {
    const ContrattiT t = contratto(QStringLiteral("21"), true);
    ContrattiR r = riga(t, QDate(2024, 1, 1), QDate(2024, 12, 31));
    r.IdProdotto = QStringLiteral("CA4-80");
    r.Sconto1 = D("37"); // no price rule of the host gives it
    ContrattiRepository(db()).aggiornaRiga(r);
    ParametriRinnovo p = parametri(QDate(2024, 12, 31), true);
    // Discounts are refreshed from the host's price rules, which replace the typed 37%, while the
    // price stays revalued.
    p.FlAggiornaSconti = true;
    rinnova(p);
    ASSERT_EQ(m_lavoro.size(), 2) << m_log.errors().join(QLatin1Char('|')).toStdString();
    const ContrattiR& n = m_lavoro[1].riga;
    EXPECT_EQ(n.Prezzo, D("1030")) << "the price rules give the discounts, not the price";
    EXPECT_NE(n.Sconto1, D("37"));
    // Net and index amounts use the refreshed discount. For example, with a discount s, the net is
    // 1030 × (1 − s/100) rounded to 2 decimals.
    const Decimal resto = Decimal(1) - n.Sconto1.divide(100);
    EXPECT_EQ(n.ImportoNetto, KRound(D("1030") * resto, 2));
    EXPECT_EQ(n.ImportoIstat, KRound(D("30") * resto, 2));
}

TEST_P(RinnovoTest, WithoutADescriptiveRowTypeTheWindowDoesNotOpen) {
    // With no default descriptive row type for this document type, the renewal window refuses to
    // load.
    SqlQuery(db(), QStringLiteral("UPDATE TipiRigoCfg SET FlTipoDefault = 0 "
                                  "WHERE FlTipoDocumento = 1 AND FlTipoDefault = 1"))
        .exec();
    TFVeskViewContrattiRinnovo w;
    try {
        w.load();
        ADD_FAILURE() << "the window opened";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), RinnovoContratti::testoTipoRigoMancante());
    }
}

TEST_P(RinnovoTest, TheRunSavesItsResultAsAPrintedPdfOrAnHtmlList) {
    // The PDF is laid out through Qt, which needs the application object the call sets up.
    test::ensureGuiApp(); // vesk too lays its PDFs out on the offscreen platform
    const ContrattiT t = contratto(QStringLiteral("30"), true);
    riga(t, QDate(2024, 1, 1), QDate(2024, 12, 31));
    const QString riferimento =
        ContrattiRepository(db()).VESK_RiportaEstremiContratto(t.KContrattiT);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFVeskViewContrattiRinnovo w;
    w.load();
    w.setValue(QStringLiteral("Data"), QDate(2024, 12, 31));
    w.setValue(QStringLiteral("FlProvvisoria"), 1);
    w.setValue(QStringLiteral("FileRisultato"), dir.filePath(QStringLiteral("rinnovo.pdf")));
    // The queued "yes" answers the prompt that running raises.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Esegui")))
        << m_prompter.texts().join(QLatin1Char('|')).toStdString();
    // The provisional run lists an adjustment row and a renewed row but writes neither of them.
    ASSERT_EQ(w.righeRinnovate().size(), 2);
    EXPECT_TRUE(nuove(t.KContrattiT).isEmpty()) << "a provisional run writes nothing";
    EXPECT_FALSE(w.runLog().hasErrors()) << w.runLog().errors().join(QLatin1Char('|')).toStdString();

    // The new period, the price revalued by 3% and its index part, the contract's totals.
    // pdftotext spaces words as it sees fit.
    const QString testo = pdfText(dir.filePath(QStringLiteral("rinnovo.pdf"))).simplified();
    for (const QString& atteso :
         {QStringLiteral("Elaborazione provvisoria"), QStringLiteral("31/12/2024"), riferimento,
          QStringLiteral("01/01/2025"), QStringLiteral("31/12/2025"), QStringLiteral("1.030,00"),
          QStringLiteral("30,00"), QStringLiteral("Totale contratto"),
          QStringLiteral("Totale generale"), QStringLiteral("Segnalazioni")})
        EXPECT_TRUE(testo.contains(atteso.simplified())) << atteso.toStdString() << "\n"
                                                         << testo.toStdString();

    // Any other name keeps the HTML list.
    const QString html = dir.filePath(QStringLiteral("rinnovo.html"));
    // A file name without the .pdf extension is saved as an HTML list. There the reference is
    // HTML-escaped and amounts appear without a thousands separator, as 1030,00.
    w.salvaRisultato(html);
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString lista = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(lista.startsWith(QStringLiteral("<html>")));
    EXPECT_TRUE(lista.contains(riferimento.toHtmlEscaped()));
    EXPECT_TRUE(lista.contains(QStringLiteral("1030,00")));
}

// Registers every renewal test once for each backend.
ARV_INSTANTIATE_BACKENDS(RinnovoTest);

} // namespace
