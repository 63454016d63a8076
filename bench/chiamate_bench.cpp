// The save of 10,000 booked calls, each writing its intervention head and rows, on SQLite and
// on PostgreSQL.
//
//     build/bench/chiamate_bench              # SQLite only (an argument: another count)
//     ARV_TEST_PG=postgresql://postgres@127.0.0.1:54329/postgres build/bench/chiamate_bench
//
// Each backend gets a company of its own (a temporary folder; on PostgreSQL a new database,
// dropped at the end) with one customer, one technician and an intervention type of two rows.
// Every call is saved through the window's save (`SalvataggioDati`): its own transaction, the
// call number, one call row for the intervention, the intervention number, head, three rows
// and totals. Calls per second are printed; results in bench/results/chiamate.md.

#include "calls/chiamaterepository.h"
#include "calls/salvataggiochiamata.h"
#include "core/dbupdate.h"
#include "host/company.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/demodata.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace arv;

namespace {

/// Calls saved per backend; a first argument gives another count (a quick profile).
int kChiamate = 10'000;

// Measures the cost of saving booked calls. misura makes a throwaway company on one backend,
// updates its schema and seeds it with fixture. It then times kChiamate calls of SalvataggioDati
// with one fixed head map and one row, and prints calls per second beside the number of
// intervention rows found afterwards. The fixture supplies the VAT code, currency, customer CL/C1,
// articles, technician T1 and the MAN type that the head and row name; the type's two rows are
// inserted with INSERT ... SELECT, so they take the key generated for MAN.
void fixture(Db& db) {
    creaTipiRigoStandard(db);
    // No statement's result is checked here. The two PAST_TipIntervR inserts must follow the MAN
    // insert; with one type in the table, each SELECT yields exactly one row.
    for (const char* sql : {
             "INSERT INTO Iva (IdIva, DsIva, Aliquota) VALUES ('22', 'IVA 22%', 22)",
             "INSERT INTO Divise (IdDivisa, DsDivisa, DecPrezzo, DecValore) VALUES ('EUR', 'Euro', 4, 2)",
             "INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale) VALUES ('CL', 'C1', 'Rossi')",
             "INSERT INTO Articoli (IdProdotto, DsProdotto1, IdUM1, IdIva) VALUES "
             "('TONER', 'Toner', 'PZ', '22'), ('ORE', 'Manodopera', 'H', '22')",
             "INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico, IdGruppo) VALUES ('T1', 'Uno', 'G1')",
             "INSERT INTO PAST_TipIntervT (IdTipoIntervento, DsTipoIntervento, FlFatturare) "
             "VALUES ('MAN', 'Manutenzione', 1)",
             "INSERT INTO PAST_TipIntervR (KTipoInterventoT, NumOrdine, IdProdotto, Quantita, Prezzo) "
             "SELECT KTipoInterventoT, 1024, 'ORE', 1, 30 FROM PAST_TipIntervT",
             "INSERT INTO PAST_TipIntervR (KTipoInterventoT, NumOrdine, IdProdotto, Quantita, Prezzo) "
             "SELECT KTipoInterventoT, 2048, 'TONER', 1, 12.5 FROM PAST_TipIntervT"})
        db.exec(QString::fromUtf8(sql));
}

// An empty server selects SQLite in the temporary folder. Otherwise server is a PostgreSQL URL:
// the benchmark runs in a new database on that server, and the URL's own database is used only for
// the drop.
void misura(const QString& nome, const QString& server) {
    QTemporaryDir dir;
    std::optional<DbLocation> location;
    QString pgDatabase;
    QString database;
    if (!server.isEmpty()) {
        location = DbLocation::parse(server);
        // The process ID in the name keeps two runs on the same server from sharing a database,
        // e.g. arv_chiamate_4242 for PID 4242.
        pgDatabase = QStringLiteral("arv_chiamate_%1").arg(QCoreApplication::applicationPid());
        // For SQLite, database stays empty and the company is created under dir.
        database = location->withDatabase(pgDatabase).display();
    }
    {
        // Company, host and all queries live in this block, so they are destroyed before the drop
        // below runs.
        const Company company = Company::create(dir.filePath(QStringLiteral("ditta")),
                                                QStringLiteral("BENCH"),
                                                QStringLiteral("Prova delle chiamate"), database);
        // A fixed date makes Data, Anno, DataIntervento and DataPrev (the next day) identical on
        // every run.
        const QDate oggi(2026, 12, 14);
        auto host = Host::open(company, 1, oggi);
        TFVeskDMDBUpdate::ensureUpToDate(*host);
        Db& db = host->db();
        fixture(db);
        // The same head map goes to every save, so the loop measures repeated saves of one
        // identical call.
        const QVariantMap testa{{QStringLiteral("Data"), oggi},
                                {QStringLiteral("Anno"), oggi.year()},
                                {QStringLiteral("OraInizio"), QStringLiteral("09:30")},
                                {QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                                {QStringLiteral("IdConto"), QStringLiteral("C1")},
                                {QStringLiteral("IdTipoChiamata"), QStringLiteral("ASS")},
                                {QStringLiteral("IdTipoMez"), QStringLiteral("TEL")},
                                {QStringLiteral("IdOggetto"), QStringLiteral("GUA")},
                                {QStringLiteral("IdGruppo"), QStringLiteral("G1")},
                                {QStringLiteral("IdTecnico"), QStringLiteral("T1")},
                                {QStringLiteral("IdTecnicoAtt"), QStringLiteral("T1")},
                                {QStringLiteral("FlPrenIntervento"), 1},
                                {QStringLiteral("IdTipoIntervento"), QStringLiteral("MAN")},
                                {QStringLiteral("DataIntervento"), oggi},
                                {QStringLiteral("DataPrev"), oggi.addDays(1)}};
        const QList<RigaChiamataSalvata> righe{
            {2,
             {{QStringLiteral("NumOrdine"), 1024},
              {QStringLiteral("IdProdotto"), QStringLiteral("TONER")},
              {QStringLiteral("DescrizioneGuasto"), QStringLiteral("Non stampa")},
              {QStringLiteral("FlIntervento"), 1}}}};
        // Only the loop of saves is timed; the set-up before it and the count after it are
        // outside.
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kChiamate; ++i)
            SalvataggioDati(db, testa, {}, true, righe);
        // Milliseconds to seconds: 25,000 ms gives 25.0 s and, for 10,000 calls, 400 calls per
        // second.
        const double s = static_cast<double>(t.elapsed()) / 1000.0;
        // Counts every PAST_InterventiR row in the company; after N saves of three rows each it
        // would read 3N, e.g. 30,000 for 10,000 calls.
        SqlQuery c(db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_InterventiR"));
        c.exec().next();
        std::printf("%-10s %6d chiamate prenotate (%d righe intervento) in %7.2f s: %7.0f chiamate/s\n",
                    qPrintable(nome), kChiamate, c.integer(QStringLiteral("n")), s, kChiamate / s);
        // Flushed so the SQLite line appears before the PostgreSQL run starts, also when stdout is
        // redirected.
        std::fflush(stdout);
    }
    // Only for PostgreSQL. The drop goes through a new connection to the server's own database,
    // because PostgreSQL refuses to drop the database a session is connected to; FORCE ends any
    // session still attached.
    if (location) {
        auto admin = Db::open(*location);
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A positive first argument replaces the count. Anything toInt cannot read, zero or a negative
    // number keeps 10,000, since toInt returns 0 on failure.
    if (argc > 1 && QByteArray(argv[1]).toInt() > 0)
        kChiamate = QByteArray(argv[1]).toInt();
    ScriptedPrompter prompter;
    // Installed before either run, so the code under test finds a current prompter.
    setCurrentPrompter(&prompter);
    // An Error from either backend ends the program with exit code 2; if SQLite fails, PostgreSQL
    // is not tried.
    try {
        misura(QStringLiteral("SQLite"), QString());
        const QString pg = qEnvironmentVariable("ARV_TEST_PG");
        if (!pg.isEmpty())
            misura(QStringLiteral("PostgreSQL"), pg);
        else
            std::fprintf(stderr, "ARV_TEST_PG non impostato: solo SQLite\n");
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 2;
    }
    return 0;
}
