// Stress of document numbering and record reservations with many programs at once.
//
//     stress_numbering [--processes 8] [--seconds 60] [--db sqlite|postgresql://SERVER/DB]
//                      [--kill [--kills N]] [--folder DIR] [--report FILE]
//     stress_numbering --fatturazione ROUNDS [--db ...]   (see stress_fatturazione.cpp)
//
// Builds a company with the module in a temporary folder (on PostgreSQL a new database on the
// server the URL names, dropped at the end), then runs N worker processes of this same program
// until the time is up. Each worker loops: it tries to reserve one of four records, and, with
// or without it, takes a document number, in turn: a contract head through the contracts'
// numbering (RecuperaNumDoc, the next free number, the head under its unique index,
// SalvaNumDoc), a document of the bench's own table through RecuperaNumDoc/SalvaNumDoc alone,
// a sales invoice head numbered by the VAT register (RegistroIva::numeraDocumento, series 1,
// the register row locked until the commit), a stock protocol with its movement head (the way a
// done intervention takes one, GetProtMagazzino), or an intervention head filled and inserted by the
// intervention service (GenerazioneInterventoT, InserisciTesta). Every committed number and every reservation held
// (from grant to release, on the machine's monotonic clock) goes to the worker's journal. With
// --kill, workers are killed (SIGKILL) along the way while they hold a reservation, and
// replaced.
//
// At the end it reports throughput and checks: no number twice (journals and tables), no number
// journalled but missing (lost work) and no stored number nobody journalled except the last one
// a killed worker may have committed, no gap in the stored numbers, the counters and the VAT
// register at the highest number, no reservation held by two workers at once, the reservations
// of killed workers freed and nothing left reserved. Exit code 0 when all hold.
#include "stress_fatturazione.h"

#include "contracts/contrattirepository.h"
#include "core/dbupdate.h"
#include "core/numerazione.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masterrecord.h"
#include "host/masters/masters.h"
#include "host/sales/registroiva.h"
#include "interventions/gestioneinterventi.h"
#include "interventions/movimentimagazzino.h"
#include "host/stock/stocktables.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>

using namespace arv;

namespace {

constexpr int kAnno = 2026;
constexpr int kChiavi = 4;
const QString kLock = QStringLiteral("StressT");
const QString kMenu = QStringLiteral("STRESS");
constexpr int kSerieFatture = 1;
const QDate kDataFatture(kAnno, 6, 1);
const QString kCliente = QStringLiteral("000001");

qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString optionValue(const QStringList& args, const QString& name, const QString& fallback) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

void say(const QString& text) {
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// ---- worker ------------------------------------------------------------------------------

class Journal {
public:
    explicit Journal(const QString& path) : m_file(path) {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            throw Error(QStringLiteral("Impossibile scrivere %1").arg(path));
    }
    void line(const QString& text) { m_file.write((text + QLatin1Char('\n')).toUtf8()); }

private:
    QFile m_file;
};

/// A contract head under the next number, the way the contracts number them.
int nuovoContratto(Db& db, int worker) {
    ContrattiRepository repo(db);
    NumerazioneDocumenti numeri(db);
    WriteTx tx(db);
    for (int attempt = 0; attempt < 100; ++attempt) {
        int n = numeri.RecuperaNumDoc(static_cast<int>(TipoProtocollo::Contratti), kAnno, 0);
        while (repo.numeroUsato(kAnno, 0, QString::number(n)))
            ++n;
        ContrattiT t;
        t.Anno = kAnno;
        t.IdContratto = QString::number(n);
        t.Data = QDate(kAnno, 1, 1);
        t.DsContratto = QStringLiteral("Prova di carico %1").arg(worker);
        try {
            repo.inserisciTesta(t);
        } catch (const UserError&) {
            continue; // another worker stored this number in the meantime
        }
        if (!numeri.SalvaNumDoc(static_cast<int>(TipoProtocollo::Contratti), kAnno, false, t.Data,
                                0, n, 0))
            throw DbError(QStringLiteral("Numerazione contratti non aggiornata"), {});
        tx.commit();
        return n;
    }
    throw Error(QStringLiteral("Nessun numero di contratto libero dopo 100 tentativi"));
}

/// A document of the bench's table under the next number of the calls' numbering.
int nuovoDocumento(Db& db, int worker) {
    NumerazioneDocumenti numeri(db);
    const int tipo = static_cast<int>(TipoProtocollo::Chiamate);
    WriteTx tx(db);
    int n = 0;
    retryOnUniqueViolation(db, 100, [&](int) {
        n = numeri.RecuperaNumDoc(tipo, kAnno, 0);
        SqlQuery ins(db, QStringLiteral("INSERT INTO StressDocumenti (Numero, Processo) "
                                        "VALUES (:n, :p)"));
        ins.bind(QStringLiteral(":n"), n).bind(QStringLiteral(":p"), worker).exec();
    });
    if (!numeri.SalvaNumDoc(tipo, kAnno, false, QDate(kAnno, 1, 1), 0, n, 0))
        throw DbError(QStringLiteral("Numerazione documenti non aggiornata"), {});
    tx.commit();
    return n;
}

/// A sales invoice head numbered by the VAT register, in a transaction of its own. The worker
/// goes in IdOperatore, so that the check can tell whose a stored invoice is.
int nuovaFattura(Db& db, Masters& masters, int worker) {
    WriteTx tx(db);
    RegistroIva registro(db, masters.accounting());
    const int n = registro.numeraDocumento(
        QStringLiteral("FattureCliTeste"), kAnno, kSerieFatture, TipoRegistroIva::Vendite,
        kDataFatture, [&](int numero) {
            SqlQuery ins(db, QStringLiteral("INSERT INTO FattureCliTeste (Anno, Serie, Numero, "
                                            "DataDocumento, Mese, IdClienteTp, IdCliente, "
                                            "IdOperatore) VALUES (:a, :s, :n, :d, :m, 'CL', "
                                            ":c, :o)"));
            ins.bind(QStringLiteral(":a"), kAnno)
                .bind(QStringLiteral(":s"), kSerieFatture)
                .bind(QStringLiteral(":n"), numero)
                .bind(QStringLiteral(":d"), kDataFatture)
                .bind(QStringLiteral(":m"), kDataFatture.month())
                .bind(QStringLiteral(":c"), kCliente)
                .bind(QStringLiteral(":o"), worker)
                .exec();
        });
    tx.commit();
    return n;
}

/// An intervention head as every creator makes one: filled by the service, inserted under the
/// next free number, the number stored. The worker goes in the notes.
int nuovoIntervento(Db& db, TFVeskDMGestioneInterventi& servizio, int worker) {
    WriteTx tx(db);
    InterventiT t;
    t.Data = QDate(kAnno, 3, 1);
    t.IdContoTp = QStringLiteral("CL");
    t.IdConto = kCliente;
    t.Note = QString::number(worker);
    if (!servizio.GenerazioneInterventoT(t))
        throw Error(QStringLiteral("Errore in generazione testata intervento"));
    servizio.InserisciTesta(t);
    tx.commit();
    return t.IdIntervento;
}

/// A stock protocol of the year taken as a done intervention's save takes it, with the movement
/// head written under it in the same transaction. The worker goes in KTestaDoc.
int nuovoMovimento(Db& db, MovimentiMagazzinoInterventi& mov, int worker) {
    WriteTx tx(db);
    InterventiT t;
    t.KInterventiT = worker;
    t.IdIntervento = worker;
    t.DataInter = QDate(kAnno, 3, 1);
    if (!mov.GetProtMagazzino(t, QStringLiteral("SCI")) ||
        !mov.GenTestaMovMagazzino(2, kTipoDocumMovimentoInterventi, QStringLiteral("SCI"), 1, 1, t))
        throw Error(QStringLiteral("Errore in aggiornamento protocolli movimenti magazzino"));
    tx.commit();
    return t.ProtMagazzino;
}

int runWorker(const QStringList& args) {
    const int id = optionValue(args, QStringLiteral("--worker"), QStringLiteral("0")).toInt();
    const QString folder = optionValue(args, QStringLiteral("--company"), {});
    const qint64 until =
        optionValue(args, QStringLiteral("--until"), QStringLiteral("0")).toLongLong();
    ScriptedPrompter prompter;
    setCurrentPrompter(&prompter);
    Journal journal(QDir(folder).filePath(QStringLiteral("stress/worker-%1.log").arg(id)));
    auto host = Host::open(Company::open(folder), 1);
    Reservations& r = host->reservations();
    Masters masters(*host);
    const auto servizio = creaGestioneInterventi();
    MovimentiMagazzinoInterventi movimenti(host->db(), host->config());
    QRandomGenerator rnd(static_cast<quint32>(QCoreApplication::applicationPid()));
    journal.line(QStringLiteral("S %1").arg(QCoreApplication::applicationPid()));
    for (int i = 0; QDateTime::currentMSecsSinceEpoch() < until; ++i) {
        try {
            const int key = static_cast<int>(rnd.bounded(kChiavi)) + 1;
            const bool held = r.Prenota(kLock, kMenu, key);
            if (held)
                journal.line(QStringLiteral("H %1 %2").arg(key).arg(monotonicNs()));
            else
                journal.line(QStringLiteral("X %1").arg(key));
            if (i % 5 == 4)
                journal.line(QStringLiteral("M %1").arg(nuovoMovimento(host->db(), movimenti, id)));
            else if (i % 5 == 0)
                journal.line(QStringLiteral("C %1").arg(nuovoContratto(host->db(), id)));
            else if (i % 5 == 1)
                journal.line(QStringLiteral("P %1").arg(nuovoDocumento(host->db(), id)));
            else if (i % 5 == 2)
                journal.line(QStringLiteral("N %1").arg(nuovoIntervento(host->db(), *servizio, id)));
            else
                journal.line(QStringLiteral("I %1").arg(nuovaFattura(host->db(), masters, id)));
            if (held) {
                journal.line(QStringLiteral("F %1 %2").arg(key).arg(monotonicNs()));
                r.Rilascia(kLock, kMenu, key);
            }
        } catch (const Error& e) {
            journal.line(QStringLiteral("E %1").arg(e.text().simplified()));
            QThread::msleep(50);
        }
    }
    return 0;
}

// ---- coordinator -------------------------------------------------------------------------

struct Interval {
    qint64 from;
    qint64 to;
    int worker;
};

struct Totals {
    QMap<QString, QList<int>> numbers; // "C", "P", "I" -> journalled numbers
    QMap<int, QList<Interval>> holds;  // key -> intervals
    int granted = 0;
    int refused = 0;
    int errors = 0;
    QStringList errorSamples;
};

/// Reads a worker's journal. An interval left open (the worker was killed holding it) ends at
/// `death`; a line cut by the kill is skipped.
void readJournal(const QString& path, int worker, qint64 death, Totals& t) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QMap<int, qint64> open;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine());
        if (!line.endsWith(QLatin1Char('\n')))
            break;
        const QStringList p = line.trimmed().split(QLatin1Char(' '));
        const QString kind = p.value(0);
        if ((kind == QLatin1String("C") || kind == QLatin1String("P") ||
             kind == QLatin1String("I") || kind == QLatin1String("N") ||
             kind == QLatin1String("M")) &&
            p.size() == 2) {
            t.numbers[kind] << p.at(1).toInt();
        } else if (kind == QLatin1String("H") && p.size() == 3) {
            open.insert(p.at(1).toInt(), p.at(2).toLongLong());
            ++t.granted;
        } else if (kind == QLatin1String("F") && p.size() == 3) {
            const int key = p.at(1).toInt();
            t.holds[key] << Interval{open.take(key), p.at(2).toLongLong(), worker};
        } else if (kind == QLatin1String("X")) {
            ++t.refused;
        } else if (kind == QLatin1String("E")) {
            ++t.errors;
            if (t.errorSamples.size() < 5)
                t.errorSamples << line.trimmed();
        }
    }
    for (auto it = open.cbegin(); it != open.cend(); ++it)
        t.holds[it.key()] << Interval{it.value(), death > 0 ? death : it.value(), worker};
}

/// Intervals of one key that overlap another worker's; the first few go to `samples`.
int overlaps(QList<Interval> list, int key, QStringList& samples) {
    std::sort(list.begin(), list.end(),
              [](const Interval& a, const Interval& b) { return a.from < b.from; });
    int found = 0;
    qint64 end = 0;
    int endWorker = -1;
    for (const Interval& i : list) {
        if (i.from < end && i.worker != endWorker) {
            ++found;
            if (samples.size() < 5)
                samples << QStringLiteral("record %1: processo %2 dal %3 ns, processo %4 fino al "
                                          "%5 ns")
                               .arg(key)
                               .arg(i.worker)
                               .arg(i.from)
                               .arg(endWorker)
                               .arg(end);
        }
        if (i.to > end) {
            end = i.to;
            endWorker = i.worker;
        }
    }
    return found;
}

/// A stored number and the worker that stored it.
struct Stored {
    int numero;
    int worker;
};

/// Rows of (number, worker), in the order of the numbers.
QList<Stored> storedNumbers(Db& db, const QString& sql) {
    QList<Stored> out;
    SqlQuery q(db, sql);
    q.exec();
    while (q.next())
        out << Stored{q.value(0).toInt(), q.value(1).toInt()};
    return out;
}

int counterOf(Db& db, int tipo) {
    SqlQuery q(db, QStringLiteral("SELECT Progressivo FROM PAST_ProtDoc WHERE FlTipoDocumento = "
                                  ":t AND Anno = :a AND Serie = 0"));
    q.bind(QStringLiteral(":t"), tipo).bind(QStringLiteral(":a"), kAnno).exec();
    return q.next() ? q.integer(QStringLiteral("Progressivo")) : 0;
}

/// Reservations still held by the sessions of process `pid`.
int heldByProcess(Db& db, qint64 pid) {
    SqlQuery q(db, QStringLiteral("SELECT COUNT(*) AS n FROM HostPrenotazioni p JOIN HostSessioni "
                                  "s ON s.KSessione = p.KSessione WHERE s.Pid = :p"));
    q.bind(QStringLiteral(":p"), pid).exec();
    return q.next() ? q.integer(QStringLiteral("n")) : 0;
}

int rowsOf(Db& db, const QString& sql) {
    SqlQuery q(db, sql);
    q.exec();
    return q.next() ? q.value(0).toInt() : 0;
}

struct Worker {
    int id;
    std::unique_ptr<QProcess> process;
    qint64 death = 0;
};

int runCoordinator(const QStringList& args) {
    const int processes =
        optionValue(args, QStringLiteral("--processes"), QStringLiteral("8")).toInt();
    const int seconds =
        optionValue(args, QStringLiteral("--seconds"), QStringLiteral("60")).toInt();
    const QString dbArg = optionValue(args, QStringLiteral("--db"), QStringLiteral("sqlite"));
    const bool killMode = args.contains(QStringLiteral("--kill"));
    const int kills =
        optionValue(args, QStringLiteral("--kills"), QString::number(std::max(1, seconds / 30)))
            .toInt();
    const QString report = optionValue(args, QStringLiteral("--report"), {});
    QTemporaryDir tmp;
    const QString folder =
        optionValue(args, QStringLiteral("--folder"), tmp.filePath(QStringLiteral("ditta")));
    if (processes < 1 || seconds < 1)
        throw UserError(QStringLiteral("Numero di processi e durata devono essere positivi"));

    // The company, with the module and the bench's own documents table.
    QString pgDatabase;
    std::optional<DbLocation> server;
    QString database;
    if (dbArg != QLatin1String("sqlite")) {
        server = DbLocation::parse(dbArg);
        pgDatabase = QStringLiteral("arv_stress_%1").arg(QCoreApplication::applicationPid());
        database = server->withDatabase(pgDatabase).display();
    }
    ScriptedPrompter prompter;
    setCurrentPrompter(&prompter);
    const Company company = Company::create(folder, QStringLiteral("STRESS"),
                                            QStringLiteral("Prova di carico"), database);
    auto host = Host::open(company, 1);
    TFVeskDMDBUpdate::ensureUpToDate(*host);
    host->db().exec(QStringLiteral("CREATE TABLE StressDocumenti (Numero INTEGER NOT NULL "
                                   "PRIMARY KEY, Processo INTEGER NOT NULL)"));
    {
        // What the invoices need: an open fiscal year, the VAT register of the series and
        // the customer they are made out to.
        Masters masters(*host);
        const auto put = [&](const QString& table,
                             std::initializer_list<std::pair<QString, QVariant>> values) {
            MasterRecord r(table);
            for (const auto& [column, value] : values)
                r.set(column, value);
            masters.store().insert(r);
        };
        put(QStringLiteral("ProtContabili"), {{QStringLiteral("Esercizio"), kAnno},
                                              {QStringLiteral("DsEsercizio"),
                                               QStringLiteral("Esercizio %1").arg(kAnno)},
                                              {QStringLiteral("DataInizio"), QDate(kAnno, 1, 1)},
                                              {QStringLiteral("DataFine"), QDate(kAnno, 12, 31)}});
        put(QStringLiteral("ProtIVA"), {{QStringLiteral("Anno"), kAnno},
                                        {QStringLiteral("Serie"), kSerieFatture},
                                        {QStringLiteral("DsRegistro"),
                                         QStringLiteral("Registro vendite")}});
        // The stock year whose protocol the workers take, and an intervention's reason.
        put(QStringLiteral("ProtMagazzino"), {{QStringLiteral("Esercizio"), kAnno},
                                              {QStringLiteral("DataInizio"), QDate(kAnno, 1, 1)},
                                              {QStringLiteral("DataFine"), QDate(kAnno, 12, 31)}});
        put(QStringLiteral("CausaliMag"), {{QStringLiteral("IdCausale"), QStringLiteral("SCI")},
                                           {QStringLiteral("DsCausale"),
                                            QStringLiteral("Scarico per intervento")},
                                           {QStringLiteral("FlClasse"), 1},
                                           {QStringLiteral("FlEsistenza"), -1}});
        put(QStringLiteral("Clienti"), {{QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                                        {QStringLiteral("IdConto"), kCliente},
                                        {QStringLiteral("RagioneSociale"),
                                         QStringLiteral("Cliente della prova di carico")}});
    }
    host.reset();
    QDir(folder).mkpath(QStringLiteral("stress"));
    auto db = company.connect();
    say(QStringLiteral("%1 processi per %2 s su %3%4")
            .arg(processes)
            .arg(seconds)
            .arg(server ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"),
                 killMode ? QStringLiteral(", con %1 uccisioni").arg(kills) : QString()));

    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const qint64 until = start + seconds * 1000LL;
    std::vector<Worker> workers;
    int nextId = 0;
    const auto spawn = [&] {
        Worker w{nextId++, std::make_unique<QProcess>()};
        w.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        w.process->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--worker"), QString::number(w.id),
                          QStringLiteral("--company"), folder, QStringLiteral("--until"),
                          QString::number(until)});
        w.process->waitForStarted();
        workers.push_back(std::move(w));
    };
    for (int i = 0; i < processes; ++i)
        spawn();

    // Kills at even times, each while the victim holds a reservation.
    QList<qint64> freedAfterMs;
    int notFreed = 0;
    QRandomGenerator rnd(static_cast<quint32>(start));
    for (int k = 1; killMode && k <= kills; ++k) {
        const qint64 at = start + seconds * 1000LL * k / (kills + 1);
        while (QDateTime::currentMSecsSinceEpoch() < at)
            QThread::msleep(100);
        std::vector<Worker*> alive;
        for (Worker& w : workers) {
            if (w.process->state() == QProcess::Running)
                alive.push_back(&w);
        }
        if (alive.empty())
            break;
        Worker& victim = *alive.at(rnd.bounded(static_cast<int>(alive.size())));
        const qint64 pid = victim.process->processId();
        for (int i = 0; i < 200 && heldByProcess(*db, pid) == 0; ++i)
            QThread::msleep(10);
        // The victim holds nothing past the moment of the kill; waiting for it to be reaped
        // first would date its death late, and a reservation its server connection gave up at
        // once (PostgreSQL) would look held twice.
        victim.death = monotonicNs();
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        victim.process->waitForFinished();
        QElapsedTimer freed;
        freed.start();
        while (heldByProcess(*db, pid) > 0 && freed.elapsed() < 30000)
            QThread::msleep(20);
        if (heldByProcess(*db, pid) > 0)
            ++notFreed;
        else
            freedAfterMs << freed.elapsed();
        if (QDateTime::currentMSecsSinceEpoch() < until - 2000)
            spawn();
    }
    for (Worker& w : workers)
        w.process->waitForFinished(static_cast<int>(until - QDateTime::currentMSecsSinceEpoch()) +
                                   120000);
    const double elapsed =
        static_cast<double>(QDateTime::currentMSecsSinceEpoch() - start) / 1000.0;

    // The checks.
    Totals t;
    for (const Worker& w : workers)
        readJournal(QDir(folder).filePath(QStringLiteral("stress/worker-%1.log").arg(w.id)), w.id,
                    w.death, t);
    int doubleGrants = 0;
    QStringList overlapSamples;
    for (auto it = t.holds.cbegin(); it != t.holds.cend(); ++it)
        doubleGrants += overlaps(it.value(), it.key(), overlapSamples);
    // The contracts carry their worker in the description ("Prova di carico N").
    const QList<Stored> storedC = storedNumbers(
        *db, QStringLiteral("SELECT CAST(IdContratto AS INTEGER), CAST(SUBSTR(DsContratto, 17) "
                            "AS INTEGER) FROM PAST_ContrattiT WHERE Anno = %1 AND Serie = 0 "
                            "ORDER BY 1")
                 .arg(kAnno));
    const QList<Stored> storedP = storedNumbers(
        *db, QStringLiteral("SELECT Numero, Processo FROM StressDocumenti ORDER BY 1"));
    const QList<Stored> storedI = storedNumbers(
        *db, QStringLiteral("SELECT Numero, IdOperatore FROM FattureCliTeste WHERE Anno = %1 "
                            "AND Serie = %2 ORDER BY 1")
                 .arg(kAnno)
                 .arg(kSerieFatture));
    const QList<Stored> storedN = storedNumbers(
        *db, QStringLiteral("SELECT IdIntervento, CAST(Note AS INTEGER) FROM PAST_InterventiT "
                            "WHERE Anno = %1 ORDER BY 1")
                 .arg(kAnno));
    const QList<Stored> storedM = storedNumbers(
        *db, QStringLiteral("SELECT Protocollo, KTestaDoc FROM MovMagazzinoT WHERE Esercizio = %1 "
                            "ORDER BY 1")
                 .arg(kAnno));
    int ultimoProtocollo = 0;
    {
        SqlQuery q(*db, QStringLiteral("SELECT Progressivo FROM ProtMagazzino WHERE Esercizio = :a"));
        q.bind(QStringLiteral(":a"), kAnno).exec();
        ultimoProtocollo = q.next() ? q.value(0).toInt() : -1;
    }
    int ultimaFattura = 0;
    {
        SqlQuery q(*db, QStringLiteral("SELECT NumUltFatturaV FROM ProtIVA WHERE Anno = :a AND "
                                       "Serie = :s"));
        q.bind(QStringLiteral(":a"), kAnno).bind(QStringLiteral(":s"), kSerieFatture).exec();
        ultimaFattura = q.next() ? q.value(0).toInt() : -1;
    }
    QSet<int> killed;
    for (const Worker& w : workers) {
        if (w.death > 0)
            killed.insert(w.id);
    }
    int duplicates = 0;
    int lost = 0;
    int gaps = 0;
    int counterOff = 0;
    const auto check = [&](const QList<int>& journal, const QList<Stored>& stored, int counter) {
        const QSet<int> journalSet(journal.cbegin(), journal.cend());
        QSet<int> storedSet;
        QMap<int, int> unjournalled; // worker -> stored numbers it never journalled
        for (const Stored& s : stored) {
            storedSet.insert(s.numero);
            if (!journalSet.contains(s.numero))
                ++unjournalled[s.worker];
        }
        duplicates += static_cast<int>(journal.size() - journalSet.size());
        duplicates += static_cast<int>(stored.size() - storedSet.size());
        lost += static_cast<int>((journalSet - storedSet).size());
        // A stored number nobody journalled is only the last commit of a killed worker, killed
        // between its commit and its journal line: at most one per killed worker.
        for (auto it = unjournalled.cbegin(); it != unjournalled.cend(); ++it)
            lost += killed.contains(it.key()) ? it.value() - 1 : it.value();
        const int max = stored.isEmpty() ? 0 : stored.last().numero;
        gaps += max - static_cast<int>(storedSet.size());
        counterOff += counter != max ? 1 : 0;
    };
    check(t.numbers.value(QStringLiteral("C")), storedC,
          counterOf(*db, static_cast<int>(TipoProtocollo::Contratti)));
    check(t.numbers.value(QStringLiteral("P")), storedP,
          counterOf(*db, static_cast<int>(TipoProtocollo::Chiamate)));
    check(t.numbers.value(QStringLiteral("I")), storedI, ultimaFattura);
    check(t.numbers.value(QStringLiteral("N")), storedN,
          counterOf(*db, static_cast<int>(TipoProtocollo::Interventi)));
    check(t.numbers.value(QStringLiteral("M")), storedM, ultimoProtocollo);
    int left = 0;
    {
        Reservations last(*db, 1, std::chrono::seconds(120), false);
        last.freeDeadSessions();
        left = rowsOf(*db, QStringLiteral("SELECT COUNT(*) FROM HostPrenotazioni"));
        left += rowsOf(*db, QStringLiteral("SELECT COUNT(*) FROM HostSessioni")) - 1;
    }
    db.reset();

    const int invoices = static_cast<int>(storedI.size());
    const int numbers =
        static_cast<int>(storedC.size() + storedP.size() + storedN.size() + storedM.size()) +
        invoices;
    qint64 maxFreed = 0;
    for (qint64 ms : freedAfterMs)
        maxFreed = std::max(maxFreed, ms);
    QStringList out;
    out << QStringLiteral("| database | processi | durata s | uccisi | numeri | numeri/s | fatture | "
                          "fatture/s | prenotazioni | prenot./s | rifiutate | errori | "
                          "duplicati | persi | buchi | contatori errati | doppie prenotazioni | "
                          "lock non liberati | rimasti | liberato dopo (max ms) |")
        << QStringLiteral("|") + QStringLiteral("---|").repeated(20)
        << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 | %11 | %12 | %13 | "
                          "%14 | %15 | %16 | %17 | %18 | %19 | %20 |")
               .arg(server ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"))
               .arg(processes)
               .arg(elapsed, 0, 'f', 0)
               .arg(freedAfterMs.size() + notFreed)
               .arg(numbers)
               .arg(numbers / elapsed, 0, 'f', 1)
               .arg(invoices)
               .arg(invoices / elapsed, 0, 'f', 1)
               .arg(t.granted)
               .arg(t.granted / elapsed, 0, 'f', 1)
               .arg(t.refused)
               .arg(t.errors)
               .arg(duplicates)
               .arg(lost)
               .arg(gaps)
               .arg(counterOff)
               .arg(doubleGrants)
               .arg(notFreed)
               .arg(left)
               .arg(killMode ? QString::number(maxFreed) : QStringLiteral("-"));
    for (const QString& line : out)
        say(line);
    for (const QString& e : t.errorSamples)
        say(QStringLiteral("errore: ") + e);
    for (const QString& o : overlapSamples)
        say(QStringLiteral("doppia prenotazione: ") + o);
    for (const Worker& w : workers) {
        if (w.death > 0)
            say(QStringLiteral("processo %1 ucciso a %2 ns").arg(w.id).arg(w.death));
    }
    if (!report.isEmpty()) {
        QFile f(report);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write((out.last() + QLatin1Char('\n')).toUtf8());
    }
    if (server) {
        auto admin = Db::open(*server);
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
    }
    const bool ok = duplicates == 0 && lost == 0 && gaps == 0 && counterOff == 0 &&
                    doubleGrants == 0 && notFreed == 0 && left == 0 && numbers > 0 &&
                    invoices > 0 && !storedN.isEmpty() && !storedM.isEmpty();
    say(ok ? QStringLiteral("ESITO: corretto") : QStringLiteral("ESITO: ERRATO"));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.contains(QStringLiteral("--worker")))
            return runWorker(args);
        if (args.contains(QStringLiteral("--fatturazione")))
            return runDueFatturazioni(args, QStringLiteral(VESK_PATH));
        return runCoordinator(args);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 2;
    }
}
