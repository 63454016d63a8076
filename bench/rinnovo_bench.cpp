// The renewal of 20,000 due contract rows, on SQLite and on PostgreSQL.
//
//     build/bench/rinnovo_bench              # SQLite only
//     ARV_TEST_PG=postgresql://postgres@127.0.0.1:54329/postgres build/bench/rinnovo_bench
//
// Each backend gets a company of its own (a temporary folder; on PostgreSQL a new database,
// dropped at the end) with 2,000 yearly contracts of 10 rows each, all due at the end of 2025
// and revalued by an index table. A provisional run (computed and listed) and then the
// definitive run (the same plus the write in one transaction) are timed once each; rows per
// second are printed. The figures of this machine are in bench/results/rinnovo.md.

#include "contracts/contrattirepository.h"
#include "contracts/rinnovocontratti.h"
#include "contracts/tabellecontrattirepository.h"
#include "core/dbupdate.h"
#include "core/modulo.h"
#include "host/company.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/demodata.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace arv;

namespace {

// 2,000 contracts × 10 rows give the 20,000 rows renewed per run.
constexpr int kContratti = 2'000;
constexpr int kRighePerContratto = 10;

void creaContratti(Db& db) {
    TabelleContrattiRepository tabelle(db);
    IndRicPrezziT indice;
    // Creates one index table, BEN, with a single value of 2.3 valid from 1 January 2026. Every
    // contract points to it through IdTbRicPrezzo.
    indice.IdTbRicPrezzo = QStringLiteral("BEN");
    tabelle.inserisciTabellaIndici(indice);
    IndRicPrezziR v;
    v.IdTbRicPrezzo = QStringLiteral("BEN");
    v.DataValidita = QDate(2026, 1, 1);
    v.ValoreIndice = Decimal::fromString(QStringLiteral("2.3"));
    tabelle.inserisciValoreIndice(v);
    // Customers and articles come from the demo data, sorted by code so the assignment below is
    // the same on every run.
    SqlQuery c(db, QStringLiteral("SELECT IdConto FROM Clienti WHERE IdContoTp = 'CL' ORDER BY IdConto"));
    c.exec();
    QStringList clienti;
    while (c.next())
        clienti << c.text(QStringLiteral("IdConto"));
    SqlQuery a(db, QStringLiteral("SELECT IdProdotto FROM Articoli ORDER BY IdProdotto"));
    a.exec();
    QStringList articoli;
    while (a.next())
        articoli << a.text(QStringLiteral("IdProdotto"));
    ContrattiRepository repo(db);
    // All heads and rows are written in one transaction.
    WriteTx tx(db);
    for (int i = 0; i < kContratti; ++i) {
        ContrattiT t;
        t.Anno = 2025;
        t.IdContratto = QString::number(i + 1);
        t.IdContoTp = QStringLiteral("CL");
        // Customers are assigned in turn: with the 50 demo customers, contract 51 (i = 50) goes
        // back to the first.
        t.IdConto = clienti.at(i % clienti.size());
        t.Data = QDate(2025, 1, 1);
        t.Durata = 12;
        t.FlGi_Me_An = 1;
        // A 12-month contract from 1 January ends on 31 December 2025, the renewal date used in
        // misura.
        t.DataScadenza = QDate(2025, 12, 31);
        t.IdTbRicPrezzo = QStringLiteral("BEN");
        // The head discount cycles 0, 5, 10.
        t.Sconto1 = Decimal(i % 3 * 5);
        repo.inserisciTesta(t);
        for (int j = 0; j < kRighePerContratto; ++j) {
            ContrattiR r;
            // Uses the key that inserisciTesta stored in t.
            r.KContrattiT = t.KContrattiT;
            r.NumOrdine = (j + 1) * 1024;
            r.IdContoTp = t.IdContoTp;
            r.IdConto = t.IdConto;
            // The article shifts by one for each contract and each row: (i + j) modulo the article
            // count.
            r.IdProdotto = articoli.at((i + j) % articoli.size());
            r.Descrizione = QStringLiteral("Canone %1").arg(j + 1);
            r.DaData = t.Data;
            r.AData = t.DataScadenza;
            r.Mese = 1;
            r.Anno = 2025;
            r.Quantita = Decimal(1 + j % 3);
            // Prices fall between 100 and 999. For example i = 1, j = 2 gives (37 + 22) % 900 =
            // 59, so 159.
            r.Prezzo = Decimal(100 + (i * 37 + j * 11) % 900);
            r.Sconto1 = Decimal(j % 4 * 2);
            r.Periodi = 1;
            r.FlRinnovoAutomatico = 1;
            repo.inserisciRiga(r);
        }
    }
    tx.commit();
}

/// One backend: its company, the contracts and the two timed runs.
void misura(const QString& nome, const QString& server) {
    // The temporary folder outlives the inner block, so the company files exist until the database
    // has been dropped.
    QTemporaryDir dir;
    std::optional<DbLocation> location;
    QString pgDatabase;
    QString database;
    if (!server.isEmpty()) {
        location = DbLocation::parse(server);
        pgDatabase = QStringLiteral("arv_rinnovo_%1").arg(QCoreApplication::applicationPid());
        database = location->withDatabase(pgDatabase).display();
    }
    {
        // The inner block destroys host and company before the PostgreSQL database is dropped
        // below.
        const Company company = Company::create(dir.filePath(QStringLiteral("ditta")),
                                                QStringLiteral("BENCH"),
                                                QStringLiteral("Prova del rinnovo"), database);
        // The host is opened with 31 December 2025 as its date.
        auto host = Host::open(company, 1, QDate(2025, 12, 31));
        TFVeskDMDBUpdate::ensureUpToDate(*host);
        DemoOptions o;
        o.customers = 50;
        generaDatiDemo(host->db(), host->config(), o);
        creaContratti(host->db());
        if (location)
            host->db().exec(QStringLiteral("ANALYZE"));
        const int righe = kContratti * kRighePerContratto;
        // The provisional run comes first, then the definitive run on the same data. Each one
        // builds its own RinnovoContratti and log.
        for (const bool provvisoria : {true, false}) {
            ParametriRinnovo p;
            p.Data = QDate(2025, 12, 31);
            p.FlProvvisoria = provvisoria;
            RinnovoContratti r(*host);
            RunLog log;
            QElapsedTimer t;
            t.start();
            // The obsolete-article callback always answers Mantieni, so no prompt is needed.
            const EsitoRinnovo e = r.esegui(p, log, [](const QList<ArticoloObsoleto>&) {
                return SceltaObsoleti::Mantieni;
            });
            const double s = static_cast<double>(t.elapsed()) / 1000.0;
            // The rate uses the 20,000 rows due, while e.righe is printed as the number of new
            // rows. Errors in the log add a marker but do not stop the run.
            std::printf("%-10s %-12s %6d righe rinnovate (%d nuove) in %7.2f s: %8.0f righe/s%s\n",
                        qPrintable(nome), provvisoria ? "provvisorio" : "definitivo", righe,
                        e.righe, s, righe / s, log.hasErrors() ? "  CON ERRORI" : "");
            std::fflush(stdout);
        }
    }
    // The drop sits outside any try, so a failure here reaches main and exits with code 2.
    if (location) {
        auto admin = Db::open(*location);
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ScriptedPrompter prompter;
    setCurrentPrompter(&prompter);
    try {
        misura(QStringLiteral("SQLite"), QString());
        // Only ARV_TEST_PG is read here.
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
