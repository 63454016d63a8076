// Contract invoicing of a month: 5,000 contracts with 20,000 due rows for 2,000 customers in one
// definitive run, on SQLite and (with ARV_BENCH_PG or ARV_TEST_PG) PostgreSQL side by side,
// against a raw-write baseline that inserts the same heads, rows and totals with prepared
// statements in the same per-customer transactions.
//
//     ARV_BENCH_PG=postgresql://postgres@127.0.0.1:54329/postgres build/bench/fatturazione_bench
//
// Prints a Markdown table (see bench/results/fatturazione.md).

#include "contracts/contrattirecords.h"
#include "contracts/recordsql.h"
#include "core/configurazione.h"
#include "core/dbupdate.h"
#include "host/company.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/demodata.h"
#include "host/masters/masters.h"
#include "host/reservations.h"
#include "invoicing/documentorecord.h"
#include "invoicing/fatturazionecontratti.h"
#include "platform/error.h"
#include "platform/runlog.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <unistd.h>
#include <cstdio>
#include <memory>
#include <optional>

using namespace arv;

namespace {

// ARV_BENCH_DIVISORE=N runs an N-th of the month (profiling).
const int kDivisore = std::max(1, qEnvironmentVariableIntValue("ARV_BENCH_DIVISORE"));
// Measures one definitive contract-invoicing run per backend against a raw-write baseline. misura
// builds a company, loads demo customers, clears the demo invoices and writes kContratti contracts
// with creaContratti. It then times TFVeskDMFatturazioneContratti::GenerazioneFatture for
// December, sampling this process's CPU, the PostgreSQL backend's CPU and peak memory. Finally it
// reads the invoices back with leggiFatture and hands them to scriviBase, whose timing is the
// baseline. main collects one Esito per backend and prints them as a Markdown table; readings from
// an unreadable /proc give 0.
const int kClienti = 2'000 / kDivisore;
// ARV_BENCH_DIVISORE=4 gives 500 customers and 1,250 contracts (5,000 rows); unset or 0 reads as
// 0, which max turns into 1.
const int kContratti = 5'000 / kDivisore;
constexpr int kRighePerContratto = 4;
constexpr int kAnno = 2026;

// One backend's result. A non-empty errore makes main print an error row instead of the figures.
struct Esito {
    QString nome;
    int fatture = 0;
    int righe = 0;
    double secondi = 0;
    double secondiBase = 0;
    double cpuCliente = 0;  ///< the run's CPU seconds in this process
    double cpuServer = 0;   ///< PostgreSQL: the run's CPU seconds in the server process
    long piccoMb = 0;       ///< the process's peak resident memory during the run
    QString errore;
};

// CPU time of all threads of this process, in seconds; the run's share is the difference of two
// readings.
double cpuProcesso() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

/// User and system CPU seconds of a process of this machine (the PostgreSQL backend).
double cpuDi(qint64 pid) {
    // On SQLite no backend PID is read, so pid is 0 and the server CPU stays 0.
    if (pid <= 0)
        return 0;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray t = f.readAll();
    // Fields are taken after the last ')' and the space after it, because the command name in
    // parentheses may contain spaces. The first field left is the state (field 3 of the file), so
    // indexes 11 and 12 are utime and stime.
    const QList<QByteArray> campi = t.mid(t.lastIndexOf(')') + 2).split(' ');
    if (campi.size() < 13)
        return 0;
    // Ticks to seconds: 250 user plus 50 system ticks at 100 ticks per second give 3.0 s.
    return double(campi[11].toLongLong() + campi[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

/// The peak resident memory since the last reset, in MB (VmHWM).
long piccoResidente() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').first().toLong() / 1024;
    return 0;
}

/// Starts the peak over from the memory in use now, so that the set-up's peak is not counted.
void azzeraPicco() {
    // If the file cannot be opened, the peak is not reset and the figure includes the set-up's
    // peak.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

/// Contracts spread over the customers, each with four rows due in December.
void creaContratti(Db& db, const QStringList& clienti) {
    // All contracts and rows go in one write transaction. t and r are reused, with only keys,
    // numbers, customer and amounts changed per record.
    WriteTx tx(db);
    ContrattiT t;
    t.Anno = kAnno;
    t.Serie = 1;
    t.IdTipoContratto = QStringLiteral("MAN");
    t.DsContratto = QStringLiteral("Assistenza");
    t.IdContoTp = QStringLiteral("CL");
    t.Data = QDate(kAnno, 1, 1);
    t.Durata = 12;
    t.FlGi_Me_An = 1;
    t.IdDivisa = QStringLiteral("EUR");
    t.IdPagamento = QStringLiteral("RD0");
    ContrattiR r;
    r.TipoRigo = 1;
    r.IdProdotto = QStringLiteral("CAN-ASS");
    r.Descrizione = QStringLiteral("Canone di assistenza");
    r.IdIva = QStringLiteral("22");
    r.Quantita = Decimal(1);
    r.Mese = 12;
    r.Anno = kAnno;
    r.DaData = QDate(kAnno, 12, 1);
    r.AData = QDate(kAnno, 12, 31);
    for (int c = 0; c < kContratti; ++c) {
        // The key is cleared before each insert and then replaced by the key insert returns, which
        // the four rows below carry.
        t.KContrattiT = 0;
        t.IdContratto = QString::number(c + 1);
        // Customers are taken in turn: with 5,000 contracts and 2,000 customers, the first 1,000
        // get three contracts and the rest two.
        t.IdConto = clienti[c % clienti.size()];
        t.KContrattiT = recordsql::insert(db, t, QStringLiteral("KContrattiT"));
        for (int n = 1; n <= kRighePerContratto; ++n) {
            r.KContrattiT = t.KContrattiT;
            // Rows are numbered 1024, 2048, 3072 and 4096 within each contract.
            r.NumOrdine = n * 1024;
            // Amounts range from 10 to 299: contract 0, row 1 gives 10 + 13 = 23.
            const Decimal importo = Decimal(10 + (c * 7 + n * 13) % 290);
            r.Prezzo = importo;
            // With quantity 1, every gross, net and ControValore field is simply set to the price.
            for (Decimal* v : {&r.ImportoLordo, &r.ImportoNetto, &r.ImportoNN, &r.ControValoreL,
                               &r.ControValoreN, &r.ControValoreNN, &r.ControValoreLFat,
                               &r.ControValoreNFat, &r.ControValoreNNFat})
                *v = importo;
            recordsql::insert(db, r, QStringLiteral("KContrattiR"));
        }
    }
    tx.commit();
}

/// What the run wrote, read back so that the baseline writes the very same records.
struct Documento {
    std::optional<RecordDocumento> testa;
    QList<RecordDocumento> righe;
    QList<QList<QVariant>> totali;
};

// Heads are read first, and pos maps each KFattCliT to its index in out. Rows and totals are then
// appended to the document whose head key they carry.
QList<Documento> leggiFatture(Db& db, const ColonneDocumento& ct, const ColonneDocumento& cr) {
    QList<Documento> out;
    QHash<int, int> pos;
    SqlQuery h(db, QStringLiteral("SELECT * FROM FattureCliTeste ORDER BY KFattCliT"));
    h.exec();
    while (h.next()) {
        Documento d;
        d.testa.emplace(ct);
        d.testa->leggi(h);
        pos.insert(d.testa->integer(QStringLiteral("KFattCliT")), int(out.size()));
        out.append(std::move(d));
    }
    // Ordered by NumOrdine so each invoice's rows are rewritten in their original order.
    SqlQuery r(db, QStringLiteral("SELECT * FROM FattureCliRighe ORDER BY KFattCliT, NumOrdine"));
    r.exec();
    while (r.next()) {
        RecordDocumento riga(cr);
        riga.leggi(r);
        out[pos.value(riga.integer(QStringLiteral("KFattCliT")))].righe.append(riga);
    }
    // The nine values are stored in a fixed order that scriviBase binds by index, 0 to 8.
    SqlQuery t(db, QStringLiteral("SELECT KFattCliT, TipoRecord, Progressivo, Codice, Importo1, "
                                  "Importo2, Importo3, Controvalore1, Controvalore2, Controvalore3 "
                                  "FROM FattureCliTot"));
    t.exec();
    while (t.next()) {
        out[pos.value(t.integer(QStringLiteral("KFattCliT")))].totali.append(
            {t.text(QStringLiteral("TipoRecord")), t.integer(QStringLiteral("Progressivo")),
             t.text(QStringLiteral("Codice")), t.decimal(QStringLiteral("Importo1")).toVariant(),
             t.decimal(QStringLiteral("Importo2")).toVariant(),
             t.decimal(QStringLiteral("Importo3")).toVariant(),
             t.decimal(QStringLiteral("Controvalore1")).toVariant(),
             t.decimal(QStringLiteral("Controvalore2")).toVariant(),
             t.decimal(QStringLiteral("Controvalore3")).toVariant()});
    }
    return out;
}

/// The baseline: the same records, one transaction per invoice's customer, prepared once.
double scriviBase(Db& db, QList<Documento>& docs) {
    const ColonneDocumento ct(QStringLiteral("FattureCliTeste"));
    const ColonneDocumento cr(QStringLiteral("FattureCliRighe"));
    QElapsedTimer timer;
    // The timer starts before the statements are prepared, so preparation counts towards the
    // baseline.
    timer.start();
    InserimentoDocumento insT(db, ct);
    InserimentoDocumento insR(db, cr);
    SqlQuery insTot(db, QStringLiteral("INSERT INTO FattureCliTot (KFattCliT, TipoRecord, "
                                       "Progressivo, FlTipoDocumento, Codice, Importo1, Importo2, "
                                       "Importo3, Controvalore1, Controvalore2, Controvalore3) "
                                       "VALUES (:k, :t, :p, 1, :c, :i1, :i2, :i3, :c1, :c2, :c3)"));
    // Contract rows are marked by key from 1 upward, counted through segnate.
    SqlQuery segna(db, QStringLiteral("UPDATE PAST_ContrattiR SET FlTipoDoc = 1 WHERE "
                                      "KContrattiR = :k"));
    int segnate = 0;
    for (Documento& d : docs) {
        // One transaction per invoice, committed after its head, rows, marks and totals.
        WriteTx tx(db);
        d.testa->set(QStringLiteral("Anno"), kAnno + 1); // beside the run's own numbers
        // k is the new head's key; each row and total below is rewritten under it instead of the
        // run's key.
        const int k = insT.inserisci(*d.testa);
        for (RecordDocumento& r : d.righe) {
            r.set(QStringLiteral("KFattCliT"), k);
            insR.inserisci(r);
            // The marks the run writes on contract rows, one per row.
            segna.bind(QStringLiteral(":k"), ++segnate).exec();
        }
        for (const QList<QVariant>& t : d.totali) {
            insTot.bind(QStringLiteral(":k"), k)
                .bind(QStringLiteral(":t"), t[0])
                .bind(QStringLiteral(":p"), t[1])
                .bind(QStringLiteral(":c"), t[2])
                .bind(QStringLiteral(":i1"), t[3])
                .bind(QStringLiteral(":i2"), t[4])
                .bind(QStringLiteral(":i3"), t[5])
                .bind(QStringLiteral(":c1"), t[6])
                .bind(QStringLiteral(":c2"), t[7])
                .bind(QStringLiteral(":c3"), t[8])
                .exec();
        }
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
        pgDatabase = QStringLiteral("arv_fatt_bench_%1").arg(QCoreApplication::applicationPid());
        database = server->withDatabase(pgDatabase).display();
    }
    try {
        Company company = Company::create(dir.filePath(QStringLiteral("ditta")),
                                          QStringLiteral("BENCH"),
                                          QStringLiteral("Fatturazione contratti"), database);
        {
            // The host lives in this inner block, so it is destroyed before the PostgreSQL
            // database is dropped below.
            std::unique_ptr<Host> host = Host::open(company, 1);
            // Called before each new company's update, as misura runs for both backends in the
            // same process.
            TFVeskDMDBUpdate::forgetDone();
            TFVeskDMDBUpdate::ensureUpToDate(*host);
            DemoOptions o;
            o.customers = kClienti;
            generaDatiDemo(host->db(), host->config(), o);
            Db& db = host->db();
            // The demo's invoices are removed, rows and totals before heads, so the row count and
            // leggiFatture cover only this run's invoices.
            for (const char* t : {"FattureCliRighe", "FattureCliTot", "FattureCliTeste"})
                db.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
            db.exec(QStringLiteral("UPDATE Clienti SET FlRaggFattura = 1"));
            QStringList clienti;
            // Ordered by code so contract c goes to the same customer on both backends.
            SqlQuery c(db, QStringLiteral("SELECT IdConto FROM Clienti WHERE IdContoTp = 'CL' "
                                          "ORDER BY IdConto"));
            c.exec();
            while (c.next())
                clienti << c.text(QStringLiteral("IdConto"));
            creaContratti(db, clienti);
            // PostgreSQL only: fresh statistics for the tables just filled, so the run is not
            // planned on estimates for empty tables.
            if (server)
                db.exec(QStringLiteral("ANALYZE"));

            Masters masters(*host);
            // The module configuration is reset to its defaults before the invoicing object is
            // built.
            VESK_CfgModulo = TRVESK_ConfigurazioneModulo{};
            TFVeskDMFatturazioneContratti f(db, host->config(), masters, &host->reservations(), 1,
                                            host->user().DataLavoro);
            ParametriFatturazione p;
            p.DataFattura = QDate(kAnno, 12, 31);
            p.IdCausaleFatt = QStringLiteral("FAC");
            p.Mese = p.MeseA = 12;
            p.Anno = kAnno;
            RunLog log;
            qint64 backend = 0;
            // On PostgreSQL the connection's backend PID is read before timing so its CPU can be
            // sampled; finish closes the query before the run.
            if (server) {
                SqlQuery b(db, QStringLiteral("SELECT pg_backend_pid() AS p"));
                b.exec();
                backend = b.next() ? b.int64(QStringLiteral("p")) : 0;
                b.finish();
            }
            // The peak is reset and the CPU sampled right before the run, so the set-up counts in
            // neither.
            azzeraPicco();
            const double cpu0 = cpuProcesso();
            const double srv0 = cpuDi(backend);
            QElapsedTimer timer;
            timer.start();
            const bool ok = f.GenerazioneFatture(p, log);
            // Wall time covers only GenerazioneFatture; CPU and peak are read immediately after.
            e.secondi = double(timer.nsecsElapsed()) / 1e9;
            e.cpuCliente = cpuProcesso() - cpu0;
            e.cpuServer = cpuDi(backend) - srv0;
            e.piccoMb = piccoResidente();
            // A failed run becomes an Error carrying the log's messages, caught below into errore.
            if (!ok)
                throw Error(log.errors().join(QLatin1Char('\n')));
            // The invoice count comes from the run's own list; the row count below comes from the
            // table.
            e.fatture = int(f.ElencoNuoveFatture().size());
            {
                // Read to its end: an open reading would hold SQLite's shared lock.
                SqlQuery n(db, QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliRighe"));
                n.exec();
                e.righe = n.next() ? n.integer(QStringLiteral("n")) : 0;
                n.finish();
            }

            const ColonneDocumento ct(QStringLiteral("FattureCliTeste"));
            const ColonneDocumento cr(QStringLiteral("FattureCliRighe"));
            // The baseline reads back exactly what the run wrote, so both write the same records.
            QList<Documento> docs = leggiFatture(db, ct, cr);
            e.secondiBase = scriviBase(db, docs);
        }
    } catch (const Error& err) {
        // Any Error from set-up, run or baseline is recorded here; fields not yet set stay zero.
        e.errore = err.text();
    }
    // The drop is attempted after a failure too; a failed drop is printed and does not change the
    // result.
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
    // ARV_BENCH_PG wins over ARV_TEST_PG when both are set.
    QString pg = qEnvironmentVariable("ARV_BENCH_PG");
    if (pg.isEmpty())
        pg = qEnvironmentVariable("ARV_TEST_PG");
    if (!pg.isEmpty())
        esiti.append(misura(QStringLiteral("PostgreSQL"), DbLocation::parse(pg)));
    std::printf("| Database | Fatture | Righe | Esecuzione s | Fatture/s | CPU client s | CPU server s "
                "| Picco MB | Base s | Base fatture/s | Rapporto |\n"
                "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    int rc = 0;
    for (const Esito& e : esiti) {
        // A failed backend prints an error row and sets exit code 1; the other backends are still
        // printed.
        if (!e.errore.isEmpty()) {
            std::printf("| %s | errore: %s |\n", qPrintable(e.nome), qPrintable(e.errore));
            rc = 1;
            continue;
        }
        // Example: 2,000 invoices in 40 s with a 10 s baseline print 50 invoices/s, 200 baseline
        // invoices/s and a ratio of 4.00.
        std::printf("| %s | %d | %d | %.2f | %.0f | %.2f | %.2f | %ld | %.2f | %.0f | %.2f |\n",
                    qPrintable(e.nome), e.fatture, e.righe, e.secondi, e.fatture / e.secondi,
                    e.cpuCliente, e.cpuServer, e.piccoMb, e.secondiBase,
                    e.fatture / e.secondiBase, e.secondi / e.secondiBase);
    }
    // Cleared before prompter goes out of scope, so no pointer to it remains set.
    setCurrentPrompter(nullptr);
    return rc;
}
