// Intervention invoicing: completed interventions of December (10,000 with 40,000 rows for
// 2,000 customers; ARV_BENCH_INTERVENTI sets the number, customers one for five) invoiced in one
// definitive run, on SQLite and (with ARV_BENCH_PG or ARV_TEST_PG) PostgreSQL side by side,
// against a raw-write baseline that inserts the same heads, rows and totals and writes the same
// marks with prepared statements in the same per-customer transactions. Run the raw writer of
// the shared bench folder in the same minute to compare with the machine's limit.
//
//     ARV_BENCH_PG=postgresql://postgres@127.0.0.1:54329/postgres \
//         build/bench/fatturazioneinterventi_bench
//
// Prints a Markdown table (see bench/results/fatturazioneinterventi.md).

#include "contracts/recordsql.h"
#include "core/configurazione.h"
#include "core/dbupdate.h"
#include "host/company.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/demodata.h"
#include "host/masters/masters.h"
#include "host/reservations.h"
#include "interventions/gestioneinterventi.h"
#include "invoicing/documentorecord.h"
#include "invoicing/fatturazioneinterventi.h"
#include "platform/error.h"
#include "platform/runlog.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

using namespace arv;

namespace {

// Measures one definitive intervention-invoicing run per backend against a raw-write baseline.
// misura builds a company with kClienti demo customers, deletes the demo invoices and
// interventions, and writes kInterventi December interventions with creaInterventi. It then times
// TFVeskDMFatturazioneInterventi::GenerazioneFatture over 1 to 31 December. scriviBase reads the
// resulting invoices back and rewrites them with prepared statements; its writing time is the
// baseline. The count is at least 5: ARV_BENCH_INTERVENTI=3 still gives 5, and unset gives 10,000.
const int kInterventi = std::max(5, qEnvironmentVariableIsSet("ARV_BENCH_INTERVENTI")
                                        ? qEnvironmentVariableIntValue("ARV_BENCH_INTERVENTI")
                                        : 10'000);
// One customer per five interventions, at least one: 10,000 gives 2,000, and 5 or 7 gives 1.
const int kClienti = std::max(1, kInterventi / 5);
constexpr int kRighe = 4;
constexpr int kAnno = 2026;

// One backend's result. A non-empty errore replaces the figures with an error row.
struct Esito {
    QString nome;
    int fatture = 0;
    int righe = 0;
    double secondi = 0;
    double secondiBase = 0;
    QString errore;
};

void creaInterventi(Db& db, const QStringList& clienti) {
    // All interventions and rows go in one write transaction. t and r are reused, changing only
    // keys, numbers, dates, customer and amounts.
    WriteTx tx(db);
    InterventiT t;
    t.Anno = kAnno;
    t.IdContoTp = QStringLiteral("CL");
    t.IdDivisa = QStringLiteral("EUR");
    t.Cambio = Decimal(1);
    t.IdPagamento = QStringLiteral("RD0");
    t.FlFatto = t.FlDaFatturare = 1;
    InterventiR r;
    r.TipoRigo = 1;
    r.IdIva = QStringLiteral("22");
    r.IdUm = QStringLiteral("NR");
    for (int i = 0; i < kInterventi; ++i) {
        // The key is cleared before each insert and then set to the key insert returns, which the
        // rows below carry.
        t.KInterventiT = 0;
        t.IdIntervento = i + 1;
        // Days cycle 1 to 28, so every date lies inside the run's 1 to 31 December window: i = 30
        // falls on 3 December.
        t.Data = t.DataInter = QDate(kAnno, 12, 1 + i % 28);
        // Customers are taken in turn: 10,000 interventions over 2,000 customers give five each.
        t.IdConto = clienti[i % clienti.size()];
        t.KInterventiT = recordsql::insert(db, t, QStringLiteral("KInterventiT"));
        for (int n = 1; n <= kRighe; ++n) {
            r.KInterventiT = t.KInterventiT;
            r.NumOrdine = n * 1024;
            // Row 1 uses MAN-ORA, and rows 2 to 4 use CAN-ASS.
            r.IdProdotto = n == 1 ? QStringLiteral("MAN-ORA") : QStringLiteral("CAN-ASS");
            r.Descrizione = QStringLiteral("Rigo %1").arg(n);
            // Quantity cycles 2, 3, 1, 2 over rows 1 to 4. Intervention 0, row 1 has price 10 + 13
            // = 23 and amounts 2 × 23 = 46.
            r.Quantita = Decimal(1 + n % 3);
            r.Prezzo = Decimal(10 + (i * 7 + n * 13) % 290);
            // Gross, net and net-net amounts are equal, and with Cambio 1 so are the ControValore
            // fields.
            r.ImportoLordo = r.ImportoNetto = r.ImportoNN = r.Quantita * r.Prezzo;
            r.ControValoreL = r.ControValoreN = r.ControValoreNN = r.ImportoLordo;
            recordsql::insert(db, r, QStringLiteral("KInterventiR"));
        }
    }
    tx.commit();
}

/// The baseline: the run's heads, rows and totals written again (under the next year, beside
/// the run's numbers) with prepared statements, one transaction per customer, and one mark per
/// intervention as the run writes.
double scriviBase(Db& db) {
    const ColonneDocumento ct(QStringLiteral("FattureCliTeste"));
    const ColonneDocumento cr(QStringLiteral("FattureCliRighe"));
    struct Documento {
        std::optional<RecordDocumento> testa;
        QList<RecordDocumento> righe;
        QList<QVariantList> totali;
    };
    QList<Documento> docs;
    QHash<int, int> pos;
    {
        // Reading happens in this block before the timer starts, and its queries go out of scope
        // before the writes.
        SqlQuery h(db, QStringLiteral("SELECT * FROM FattureCliTeste ORDER BY KFattCliT"));
        h.exec();
        while (h.next()) {
            Documento d;
            d.testa.emplace(ct);
            d.testa->leggi(h);
            pos.insert(d.testa->integer(QStringLiteral("KFattCliT")), int(docs.size()));
            docs.append(std::move(d));
        }
        SqlQuery r(db,
                   QStringLiteral("SELECT * FROM FattureCliRighe ORDER BY KFattCliT, NumOrdine"));
        r.exec();
        while (r.next()) {
            RecordDocumento riga(cr);
            riga.leggi(r);
            docs[pos.value(riga.integer(QStringLiteral("KFattCliT")))].righe.append(riga);
        }
        // Totals here carry six values without the Controvalore columns, bound by index 0 to 5
        // below.
        SqlQuery t(db, QStringLiteral("SELECT KFattCliT, TipoRecord, Progressivo, Codice, "
                                      "Importo1, Importo2, Importo3 FROM FattureCliTot"));
        t.exec();
        while (t.next())
            docs[pos.value(t.integer(QStringLiteral("KFattCliT")))].totali.append(
                {t.text(QStringLiteral("TipoRecord")), t.integer(QStringLiteral("Progressivo")),
                 t.text(QStringLiteral("Codice")),
                 t.decimal(QStringLiteral("Importo1")).toVariant(),
                 t.decimal(QStringLiteral("Importo2")).toVariant(),
                 t.decimal(QStringLiteral("Importo3")).toVariant()});
    }
    // Only the writes are timed, including the preparation of the statements.
    QElapsedTimer timer;
    timer.start();
    InserimentoDocumento insT(db, ct);
    InserimentoDocumento insR(db, cr);
    SqlQuery insTot(db, QStringLiteral("INSERT INTO FattureCliTot (KFattCliT, TipoRecord, "
                                       "Progressivo, FlTipoDocumento, Codice, Importo1, Importo2, "
                                       "Importo3) VALUES (:k, :t, :p, 1, :c, :i1, :i2, :i3)"));
    SqlQuery segna(db, QStringLiteral("UPDATE PAST_InterventiT SET FlTipoDocumento = 1 WHERE "
                                      "KInterventiT = :k"));
    int segnati = 0;
    // Marks per invoice: 10,000 interventions over 2,000 invoices give 5; with no invoices the
    // divisor becomes 1.
    const int perFattura = std::max(1, kInterventi / std::max(1, int(docs.size())));
    for (Documento& d : docs) {
        WriteTx tx(db);
        d.testa->set(QStringLiteral("Anno"), kAnno + 1);
        // k is the new head's key, written into each row and total instead of the run's key.
        const int k = insT.inserisci(*d.testa);
        for (RecordDocumento& r : d.righe) {
            r.set(QStringLiteral("KFattCliT"), k);
            insR.inserisci(r);
        }
        // Marks go to intervention keys from 1 upward, counted through segnati.
        for (int i = 0; i < perFattura; ++i)
            segna.bind(QStringLiteral(":k"), ++segnati).exec();
        for (const QVariantList& t : d.totali)
            insTot.bind(QStringLiteral(":k"), k)
                .bind(QStringLiteral(":t"), t[0])
                .bind(QStringLiteral(":p"), t[1])
                .bind(QStringLiteral(":c"), t[2])
                .bind(QStringLiteral(":i1"), t[3])
                .bind(QStringLiteral(":i2"), t[4])
                .bind(QStringLiteral(":i3"), t[5])
                .exec();
        // One commit per invoice, after its head, rows, marks and totals.
        tx.commit();
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

Esito misura(const QString& nome, const std::optional<DbLocation>& server) {
    Esito e;
    e.nome = nome;
    QTemporaryDir dir;
    QString database, pgDatabase;
    if (server) {
        // The process ID in the name keeps concurrent runs on one server apart.
        pgDatabase = QStringLiteral("arv_fattint_bench_%1").arg(QCoreApplication::applicationPid());
        database = server->withDatabase(pgDatabase).display();
    }
    try {
        Company company =
            Company::create(dir.filePath(QStringLiteral("ditta")), QStringLiteral("BENCH"),
                            QStringLiteral("Fatturazione interventi"), database);
        {
            // The host is destroyed at the end of this block, before the drop below.
            std::unique_ptr<Host> host = Host::open(company, 1);
            // Called before each company's update, as misura runs for both backends in one
            // process.
            TFVeskDMDBUpdate::forgetDone();
            TFVeskDMDBUpdate::ensureUpToDate(*host);
            DemoOptions o;
            o.customers = kClienti;
            generaDatiDemo(host->db(), host->config(), o);
            Db& db = host->db();
            // Demo invoices and interventions are deleted, rows before heads, so the run sees only
            // the interventions written below.
            for (const char* t : {"FattureCliRighe", "FattureCliTot", "FattureCliTeste",
                                  "PAST_InterventiR", "PAST_InterventiT"})
                db.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
            db.exec(QStringLiteral("UPDATE Clienti SET FlRaggFattura = 1, FlTipoFatturazione = 0"));
            QStringList clienti;
            // Ordered by code so intervention i goes to the same customer on both backends.
            SqlQuery c(db, QStringLiteral("SELECT IdConto FROM Clienti WHERE IdContoTp = 'CL' "
                                          "ORDER BY IdConto"));
            c.exec();
            while (c.next())
                clienti << c.text(QStringLiteral("IdConto"));
            creaInterventi(db, clienti);
            // PostgreSQL only: statistics for the freshly filled tables before the run.
            if (server)
                db.exec(QStringLiteral("ANALYZE"));
            Masters masters(*host);
            VESK_CfgModulo = TRVESK_ConfigurazioneModulo{};
            TFVeskDMFatturazioneInterventi f(db, host->config(), masters, &host->reservations(), 1,
                                             host->user().DataLavoro);
            ParametriFatturazioneInterventi p;
            p.DataFattura = QDate(kAnno, 12, 31);
            p.IdCausaleFatt = QStringLiteral("FAC");
            // The window covers every day that creaInterventi uses.
            p.DataDa = QDate(kAnno, 12, 1);
            p.DataA = QDate(kAnno, 12, 31);
            RunLog log;
            QElapsedTimer timer;
            timer.start();
            // Only GenerazioneFatture is timed.
            const bool ok = f.GenerazioneFatture(p, log);
            e.secondi = double(timer.nsecsElapsed()) / 1e9;
            // A failed run becomes an Error carrying the log's messages, caught below into errore.
            if (!ok)
                throw Error(log.errors().join(QLatin1Char('\n')));
            e.fatture = int(f.ElencoNuoveFatture().size());
            {
                // Read to its end and finished before scriviBase starts writing.
                SqlQuery n(db, QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe"));
                n.exec();
                e.righe = n.next() ? n.integer(QStringLiteral("n")) : 0;
                n.finish();
            }
            e.secondiBase = scriviBase(db);
        }
    } catch (const Error& err) {
        // Fields not yet set stay zero.
        e.errore = err.text();
    }
    // The drop is tried after a failure as well; its own failure is only printed.
    if (server) {
        try {
            auto admin = Db::open(*server);
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
        } catch (const Error& err) {
            std::fprintf(stderr, "drop of %s failed: %s\n", qPrintable(pgDatabase),
                         qPrintable(err.text()));
        }
    }
    return e;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ScriptedPrompter prompter;
    setCurrentPrompter(&prompter);
    // SQLite is always measured, and its result is the first row.
    QList<Esito> esiti{misura(QStringLiteral("SQLite"), std::nullopt)};
    // ARV_BENCH_PG takes precedence over ARV_TEST_PG.
    QString pg = qEnvironmentVariable("ARV_BENCH_PG");
    if (pg.isEmpty())
        pg = qEnvironmentVariable("ARV_TEST_PG");
    if (!pg.isEmpty())
        esiti.append(misura(QStringLiteral("PostgreSQL"), DbLocation::parse(pg)));
    std::printf("%d interventi, %d clienti\n\n", kInterventi, kClienti);
    std::printf("| Database | Fatture | Righe | Esecuzione s | Fatture/s | Base s | Base fatture/s "
                "| Rapporto |\n|---|---:|---:|---:|---:|---:|---:|---:|\n");
    int rc = 0;
    for (const Esito& e : esiti) {
        // A failed backend prints an error row and sets exit code 1; the rest still print.
        if (!e.errore.isEmpty()) {
            std::printf("| %s | errore: %s |\n", qPrintable(e.nome), qPrintable(e.errore));
            rc = 1;
            continue;
        }
        // Example: 2,000 invoices in 20 s against a 5 s baseline print 100 and 400 invoices/s and
        // a ratio of 4.00.
        std::printf("| %s | %d | %d | %.2f | %.0f | %.2f | %.0f | %.2f |\n", qPrintable(e.nome),
                    e.fatture, e.righe, e.secondi, e.fatture / e.secondi, e.secondiBase,
                    e.fatture / e.secondiBase, e.secondi / e.secondiBase);
    }
    // Cleared before prompter goes out of scope, so no pointer to it remains set.
    setCurrentPrompter(nullptr);
    return rc;
}
