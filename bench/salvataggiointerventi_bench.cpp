// The save of a done intervention of 200 rows through the intervention save
// (`SalvataggioIntervento::SalvataggioDati`), on SQLite and (with ARV_BENCH_PG or ARV_TEST_PG)
// PostgreSQL side by side:
//
//     build/bench/salvataggiointerventi_bench [N]
//     ARV_BENCH_PG=postgresql://postgres@127.0.0.1:54329/postgres build/bench/salvataggiointerventi_bench
//
// Each backend gets a company of its own (a temporary folder; on PostgreSQL a new database,
// dropped at the end): one customer, a technician with his van, 150 stocked articles, labour,
// a contract with an hour bundle, stock movements on for the module. N
// interventions (10 unless told) are saved as new, each done at once with 200 rows: 150 parts
// unloaded from the van (150 stock movement rows under a protocol taken in the save) and 50
// labour rows counted on the hour bundle, then the totals records. Each is then saved again
// unchanged (an edit without changes: every row loaded, rewritten movement by movement). Wall
// and CPU time per save are printed (the client process; on PostgreSQL the server backend's
// too); results in bench/results/salvataggiointerventi.md.

#include "core/configurazione.h"
#include "core/dbupdate.h"
#include "host/company.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/demodata.h"
#include "interventions/gestioneinterventi.h"
#include "interventions/salvataggiointervento.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <optional>
#include <unistd.h>

using namespace arv;

namespace {

// Not const: main replaces it with a positive first argument.
int kInterventi = 10;
constexpr int kParti = 150;
constexpr int kOre = 50;

// CPU seconds of the whole client process, threads included, read from CLOCK_PROCESS_CPUTIME_ID.
double cpuProcesso() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

/// User and system CPU seconds of a process of this machine (the PostgreSQL backend).
double cpuDi(qint64 pid) {
    // A pid of 0, as on SQLite, or an unreadable /proc file gives 0, so the server column shows no
    // cost.
    if (pid <= 0)
        return 0;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray t = f.readAll();
    // Splitting starts after the last ')', because the command name before it can contain spaces.
    // The first field after the split is the state (field 3 of stat), so indexes 11 and 12 are
    // utime and stime (fields 14 and 15), in clock ticks.
    const QList<QByteArray> campi = t.mid(t.lastIndexOf(')') + 2).split(' ');
    if (campi.size() < 13)
        return 0;
    // Ticks are converted to seconds with _SC_CLK_TCK. Only meaningful when the database server
    // runs on this machine.
    return double(campi[11].toLongLong() + campi[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

void fixture(Db& db) {
    creaTipiRigoStandard(db);
    // Master data needed by a save: VAT, currency, payment, customer C1, van 7 with technician T1,
    // the 2026 stock protocol, causal SCI and the labour article ORE.
    WriteTx tx(db);
    for (const char* sql : {
             "INSERT INTO Iva (IdIva, DsIva, Aliquota) VALUES ('22', 'IVA 22%', 22)",
             "INSERT INTO Divise (IdDivisa, DsDivisa, DecPrezzo, DecValore) VALUES ('EUR', 'Euro', 4, 2)",
             "INSERT INTO TipiMovimento (IdTipoMovimento, DsTipoMovimento, FlTipoPagamento) "
             "VALUES ('RD', 'Rimessa', 'RD')",
             "INSERT INTO Pagamenti (IdPagamento, DsPagamento, IdTipoMovimento) "
             "VALUES ('RD', 'Rimessa diretta', 'RD')",
             "INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale, IdPagamento, IdDivisa) "
             "VALUES ('CL', 'C1', 'Rossi', 'RD', 'EUR')",
             "INSERT INTO Magazzini (IdMagazzino, DsMagazzino) VALUES (7, 'Furgone')",
             "INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico, IdMagazzino) VALUES ('T1', 'Uno', 7)",
             "INSERT INTO ProtMagazzino (Esercizio, DataInizio, DataFine, Progressivo) "
             "VALUES (2026, '2026-01-01', '2026-12-31', 0)",
             "INSERT INTO CausaliMag (IdCausale, DsCausale, FlClasse, FlEsistenza, "
             "IdContropartita) VALUES ('SCI', 'Scarico intervento', 1, -1, '')",
             "INSERT INTO Articoli (IdProdotto, DsProdotto1, IdUM1, IdIva, FlTipoCarico) "
             "VALUES ('ORE', 'Manodopera', 'H', '22', 11)",
             "INSERT INTO PAST_ContrattiT (Anno, IdContratto, IdContoTp, IdConto, Data, "
             "DataScadenza) VALUES (2026, '1', 'CL', 'C1', '2026-01-01', '2026-12-31')",
             "INSERT INTO PAST_ContrattiR (KContrattiT, NumOrdine, IdContoTp, IdConto, IdProdotto, "
             "FlCopie, QtaMonteOre, DaData, AData) SELECT KContrattiT, 1024, 'CL', 'C1', 'ORE', 3, "
             "1000000, '2026-01-01', '2026-12-31' FROM PAST_ContrattiT"})
        db.exec(QString::fromUtf8(sql));
    SqlQuery a(db, QStringLiteral("INSERT INTO Articoli (IdProdotto, DsProdotto1, IdUM1, IdIva, "
                                  "FlTipoCarico) VALUES (:p, :d, 'PZ', '22', 0)"));
    // Parts P0000 to P0149, one insert each, inside the same transaction.
    for (int i = 0; i < kParti; ++i)
        a.bind(QStringLiteral(":p"), QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')))
            .bind(QStringLiteral(":d"), QStringLiteral("Ricambio %1").arg(i))
            .exec();
    tx.commit();
    // Stock movements use causal SCI, and technicians are switched on. This changes the global
    // configuration, which misura copies beforehand.
    VESK_CfgModulo.FlGenMovMag = 1;
    VESK_CfgModulo.IdCausaleM = QStringLiteral("SCI");
    VESK_CfgModulo.FlTecnici = 1;
}

/// A new done intervention of 200 rows, as the window hands it to the save.
DatiSalvataggioIntervento nuovo(TFVeskDMGestioneInterventi& g, int kContrattiT, const QDate& giorno) {
    DatiSalvataggioIntervento d;
    InterventiT& t = d.testa;
    t.Data = t.DataInter = giorno;
    // Fills the head from customer C1 and the head generation. A false from either aborts with a
    // UserError.
    if (!g.INT_LeggiDatiCliente(t, QStringLiteral("C1"), 0, false) || !g.GenerazioneInterventoT(t))
        throw UserError(QStringLiteral("Testata non preparata"));
    t.IdTecnico = QStringLiteral("T1");
    t.KContrattiT = kContrattiT;
    t.FlFatto = 1;
    t.OraIni = Decimal(8);
    t.OraFin = Decimal(17);
    // Rows 0–149 are parts at 12.50; rows 150–199 are ORE labour at 45 with CatRiga 3.
    for (int i = 0; i < kParti + kOre; ++i) {
        InterventiR r;
        r.NumOrdine = (i + 1) * 1024;
        const bool parte = i < kParti;
        r.IdProdotto = parte ? QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))
                             : QStringLiteral("ORE");
        r.Quantita = Decimal(1);
        r.Prezzo = parte ? Decimal::fromString(QStringLiteral("12.50")) : Decimal(45);
        r.CatRiga = parte ? 0 : 3;
        // Each row is matched to the contract's hour bundle before the row generation; a false
        // from the generation aborts with a UserError.
        g.INT_AbbinamentoMonteContratto(t, r);
        if (!g.GenerazioneInterventoR(t, r, true))
            throw UserError(QStringLiteral("Riga non preparata"));
        // Every row is marked new, so the save inserts it.
        d.righe.append({r, RigaLavoroIntervento::Nuova});
    }
    d.modificato = true;
    return d;
}

// Seconds summed over all interventions of one pass; main divides by kInterventi.
struct Tempi {
    double wall = 0;
    double cpu = 0;
    double server = 0;
};

struct Esito {
    QString nome;
    Tempi inserimento;
    Tempi invariato;
    int movimenti = 0;
    QString ore;
    // Empty unless an Error stopped this backend; main then prints the message instead of times.
    QString errore;
};

Esito misura(const QString& nome, const std::optional<DbLocation>& server) {
    Esito e;
    e.nome = nome;
    QTemporaryDir dir;
    QString pgDatabase;
    QString database;
    if (server) {
        // The database name carries the process id, so parallel runs on one server do not share a
        // database.
        pgDatabase = QStringLiteral("arv_salvaint_%1").arg(QCoreApplication::applicationPid());
        database = server->withDatabase(pgDatabase).display();
    }
    try {
        const Company company = Company::create(dir.filePath(QStringLiteral("ditta")),
                                                QStringLiteral("BENCH"),
                                                QStringLiteral("Salvataggio interventi"), database);
        const QDate oggi(2026, 12, 14);
        auto host = Host::open(company, 1, oggi);
        TFVeskDMDBUpdate::ensureUpToDate(*host);
        Db& db = host->db();
        // The global module configuration is copied before fixture changes it and is put back
        // after the measurements.
        const TRVESK_ConfigurazioneModulo prima = VESK_CfgModulo;
        fixture(db);
        qint64 backend = 0;
        if (server) {
            // Finds the PostgreSQL server process serving this connection, so cpuDi can read its
            // CPU time.
            SqlQuery b(db, QStringLiteral("SELECT pg_backend_pid() AS p"));
            b.exec();
            backend = b.next() ? b.int64(QStringLiteral("p")) : 0;
        }
        SqlQuery c(db, QStringLiteral("SELECT MIN(KContrattiT) AS k FROM PAST_ContrattiT"));
        c.exec();
        // The fixture creates a single contract; its key is given to every intervention.
        const int kContrattiT = c.next() ? c.integer(QStringLiteral("k")) : 0;
        c.finish();
        // One management object and one save object serve all interventions of both passes.
        std::unique_ptr<TFVeskDMGestioneInterventi> g = creaGestioneInterventi();
        std::unique_ptr<SalvataggioIntervento> s = creaSalvataggioIntervento();
        QList<EsitoSalvataggioIntervento> salvati;
        // CPU readings are taken before the timer starts and again right after the work, so each
        // Tempi covers exactly that work.
        const auto cronometra = [&](Tempi& tempi, const auto& lavoro) {
            QElapsedTimer t;
            const double cpu0 = cpuProcesso();
            const double srv0 = cpuDi(backend);
            t.start();
            lavoro();
            tempi.wall = double(t.nsecsElapsed()) / 1e9;
            tempi.cpu = cpuProcesso() - cpu0;
            tempi.server = cpuDi(backend) - srv0;
        };
        // The intervention data is prepared before timing, so only the saves are measured.
        QList<DatiSalvataggioIntervento> nuovi;
        for (int i = 0; i < kInterventi; ++i)
            nuovi << nuovo(*g, kContrattiT, oggi);
        cronometra(e.inserimento, [&] {
            for (const DatiSalvataggioIntervento& d : nuovi)
                salvati << s->SalvataggioDati(d);
        });
        // The second pass reuses the saved heads and rows, as an edit (Modifica) with every row
        // marked Caricata.
        QList<DatiSalvataggioIntervento> ricaricati;
        for (const EsitoSalvataggioIntervento& x : salvati) {
            DatiSalvataggioIntervento d;
            d.tipoOperazione = DatiSalvataggioIntervento::Modifica;
            d.testa = x.testa;
            for (const InterventiR& r : x.righe)
                d.righe << RigaLavoroIntervento{r, RigaLavoroIntervento::Caricata};
            ricaricati << d;
        }
        cronometra(e.invariato, [&] {
            for (const DatiSalvataggioIntervento& d : ricaricati)
                s->SalvataggioDati(d);
        });
        // Counted after both passes: the stock movement rows in the table at the end.
        SqlQuery m(db, QStringLiteral("SELECT COUNT(*) AS n FROM MovMagazzino"));
        m.exec();
        e.movimenti = m.next() ? m.integer(QStringLiteral("n")) : 0;
        m.finish();
        // The fixture wrote only one contract row, so the first row returned is the hour bundle.
        SqlQuery o(db, QStringLiteral("SELECT QtaCopieUt AS q FROM PAST_ContrattiR"));
        o.exec();
        e.ore = o.next() ? o.decimal(QStringLiteral("q")).toString() : QString();
        o.finish();
        VESK_CfgModulo = prima;
    } catch (const Error& x) {
        e.errore = x.text();
    }
    // Runs after a failure as well. An error while dropping is not caught and leaves misura.
    if (server) {
        auto admin = Db::open(*server);
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
    }
    return e;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Only a positive integer as the first argument replaces the default of 10; anything else is
    // ignored.
    if (argc > 1 && QByteArray(argv[1]).toInt() > 0)
        kInterventi = QByteArray(argv[1]).toInt();
    ScriptedPrompter prompter;
    setCurrentPrompter(&prompter);
    QList<Esito> esiti{misura(QStringLiteral("SQLite"), std::nullopt)};
    QString pg = qEnvironmentVariable("ARV_BENCH_PG");
    if (pg.isEmpty())
        pg = qEnvironmentVariable("ARV_TEST_PG");
    if (!pg.isEmpty())
        esiti.append(misura(QStringLiteral("PostgreSQL"), DbLocation::parse(pg)));
    else
        std::fprintf(stderr, "ARV_BENCH_PG non impostato: solo SQLite\n");
    std::printf("%d interventi fatti di %d righe (%d ricambi dal furgone, %d ore sul monte ore)\n\n",
                kInterventi, kParti + kOre, kParti, kOre);
    // The header of a Markdown table, one row per pass and backend.
    std::printf("| Database | Salvataggio | ms per intervento | CPU client ms | CPU server ms |\n"
                "|---|---|---:|---:|---:|\n");
    int rc = 0;
    for (const Esito& e : esiti) {
        // A failed backend prints its error row and sets exit code 1, and the other backends still
        // print.
        if (!e.errore.isEmpty()) {
            std::printf("| %s | errore: %s |\n", qPrintable(e.nome), qPrintable(e.errore));
            rc = 1;
            continue;
        }
        // Milliseconds per intervention are 1000 × total seconds / kInterventi. For example 2.5 s
        // over 10 interventions gives 250.0. SQLite has no server process, so its server column
        // shows "-".
        const auto riga = [&](const char* cosa, const Tempi& t) {
            std::printf("| %s | %s | %.1f | %.1f | %s |\n", qPrintable(e.nome), cosa,
                        1000 * t.wall / kInterventi, 1000 * t.cpu / kInterventi,
                        e.nome == QLatin1String("SQLite")
                            ? "-"
                            : qPrintable(QString::number(1000 * t.server / kInterventi, 'f', 1)));
        };
        riga("nuovo (inserimento)", e.inserimento);
        riga("di nuovo, invariato", e.invariato);
        std::printf("| %s | righe di magazzino %d, ore sul monte %s |\n", qPrintable(e.nome),
                    e.movimenti, qPrintable(e.ore));
    }
    // The prompter is emptied and detached before it goes out of scope.
    prompter.clear();
    setCurrentPrompter(nullptr);
    return rc;
}
