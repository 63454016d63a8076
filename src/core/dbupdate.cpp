/*
 * Brings a company's database up to the module's schema, running the upgrade at most once per
 * process and company, and never two upgrades at once. ensureUpToDate checks whether an upgrade is
 * needed, takes UpgradeLock, checks again, places the scripts in the company's script folder and
 * runs aggiorna. aggiorna runs the first-install script when the marker object is missing, then
 * each row of versioni() in order, recording every row it applies in TavoVersione. UpdateDB runs
 * the same aggiorna under the lock, without those checks or the script placement. The process-wide
 * set in doneDatabases lets later calls return at once until forgetDone clears it.
 */
#include "dbupdate.h"

#include "scriptset.h"

#include "platform/error.h"
#include "platform/transaction.h"

#include "platform/sqlquery.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace arv {

namespace {

// Function-local static set: holds the companies already brought up to date by this process, keyed
// by the display text of their location.
QSet<QString>& doneDatabases() {
    static QSet<QString> done;
    return done;
}

/// Keeps two programs starting together on one company from upgrading it at the same time: a
/// session advisory lock on PostgreSQL, flock() on a file in the script folder on SQLite. Both
/// are dropped by the system when the process ends however it ends, so a killed upgrade never
/// blocks the next start (the file left behind holds no lock).
class UpgradeLock {
public:
    UpgradeLock(Db& db, const QString& folder) : m_db(db) {
        if (db.dialect().isPostgres()) {
            // Blocks until the lock is free, with no time limit. The lock belongs to this
            // connection, which is why the destructor unlocks through the same `m_db`.
            db.exec(QStringLiteral("SELECT pg_advisory_lock(7254002)"));
            m_pg = true;
            return;
        }
        const QString path = QDir(folder).filePath(QStringLiteral("upgrade.lock"));
        // The folder must exist before open() can create the lock file inside it.
        if (!QDir().mkpath(folder))
            throw UserError(QStringLiteral("Impossibile creare la cartella degli script: %1").arg(folder));
        // O_CLOEXEC keeps child processes from inheriting the descriptor, which would keep the
        // flock alive after this process ends.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            throw UserError(QStringLiteral("Impossibile aprire il file di blocco %1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        // Another program upgrading is alive (its lock would be gone otherwise): wait for it,
        // polling so that a hung one ends in a message rather than a frozen start.
        QDeadlineTimer deadline(10 * 60 * 1000);
        // LOCK_NB makes flock() return at once instead of blocking, so the loop can enforce the
        // deadline. EINTR and EWOULDBLOCK lead to another try; any other error ends the wait.
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                // errno is saved first because close() may change it.
                const int error = errno;
                ::close(m_fd);
                throw UserError(QStringLiteral("Impossibile bloccare il file %1: %2")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(error))));
            }
            if (deadline.hasExpired()) {
                ::close(m_fd);
                throw UserError(QStringLiteral("Aggiornamento del database in corso da oltre "
                                               "10 minuti da parte di un altro programma"));
            }
            // At 200 ms per try, the 10-minute deadline allows about 3000 tries.
            QThread::msleep(200);
        }
    }
    // The destructor runs during exception unwinding as well, so an upgrade that throws still
    // releases the lock.
    ~UpgradeLock() {
        if (m_fd >= 0)
            ::close(m_fd); // releases the flock
        if (m_pg) {
            try {
                m_db.exec(QStringLiteral("SELECT pg_advisory_unlock(7254002)"));
            } catch (const Error&) {
                // The lock ends with the connection anyway.
            }
        }
    }
    // A copy would close the descriptor or release the advisory lock a second time.
    UpgradeLock(const UpgradeLock&) = delete;
    UpgradeLock& operator=(const UpgradeLock&) = delete;

private:
    // The database must outlive the lock, since the destructor uses it.
    Db& m_db;
    bool m_pg = false;
    int m_fd = -1;
};

} // namespace

// The rows are applied and tested in list order. A row with a positive threshold runs while the
// recorded version is at most that threshold; any other row runs while its IdVersione is not yet
// recorded.
const QList<VeskScriptVersione>& TFVeskDMDBUpdate::versioni() {
    static const QList<VeskScriptVersione> rows = {
        {1, 2, QStringLiteral("2020-05-01_Update.sql"), QStringLiteral("Aggiornamento Oggetti"), 1, true},
        {2, 3, QStringLiteral("2020-08-30_Update.sql"), QStringLiteral("Gestione Contatori Contratti"), 2, true},
        {3, 4, QStringLiteral("2020-09-27_Update.sql"), QStringLiteral("Gestione Testi Email"), 3, true},
        {4, 201010, QStringLiteral("2020-10-10_Update.sql"), QStringLiteral("Viste x App"), 0, true},
        {5, 202104, QStringLiteral("2021-04-20_update.sql"), QStringLiteral("Calendari"), 0, true},
        {6, 2021021, QStringLiteral("2021-10-20_update.sql"), QStringLiteral("Vista Anagrafiche per App"), 0, true},
        {7, 211110, QStringLiteral("2021-11-10_update.sql"), QStringLiteral("Campi per APP"), 0, false},
        {8, 211210, QStringLiteral("2021-12-10_update.sql"), QStringLiteral("Righe Frazionate"), 0, false},
        {9, 220831, QStringLiteral("2022-08-31_update.sql"), QStringLiteral("Tipi Intervento"), 0, false},
        {10, 230406, QStringLiteral("2023-04-06_update.sql"), QStringLiteral("Rif.KRigo Doc"), 0, false},
        {11, 230515, QStringLiteral("2023-05-15_update.sql"), QStringLiteral("Elimina Rif.fattura da Contr."), 0, false},
        {12, 230831, QStringLiteral("2023-08-31_update.sql"), QStringLiteral("Modifiche Contratti/Interventi"), 0, false},
        {13, 230914, QStringLiteral("2023-09-14_update.sql"), QStringLiteral("Modifiche Interventi"), 0, false},
        {14, 230915, QStringLiteral("2023-09-15_update.sql"), QStringLiteral("Modifiche Interventi"), 0, false},
        {15, 231101, QStringLiteral("2023-11-01_update.sql"), QStringLiteral("Modifiche Interventi bollino"), 0, false},
        {16, 240101, QStringLiteral("2024-01-01_update.sql"), QStringLiteral("Tecnico su Contratti"), 0, false},
        {17, 240301, QStringLiteral("2024-03-01_update.sql"), QStringLiteral("Commessa Pubblica su Contratti"), 0, false},
        {18, 240318, QStringLiteral("2024-03-18_update.sql"), QStringLiteral("Commessa Pubblica su Contratti"), 0, false},
        {19, 241101, QStringLiteral("2024-11-01_update.sql"), QStringLiteral("Lettura/Conferma contratti"), 0, false},
        {20, 241201, QStringLiteral("2024-12-01_update.sql"), QStringLiteral("Tecnico2 Interventi"), 0, false},
        {21, 261210, QStringLiteral("2026-12-10_update.sql"), QStringLiteral("Lingua Interventi"), 0, false},
        {22, 261211, QStringLiteral("2026-12-11_update.sql"), QStringLiteral("Indici matricole contratti"), 0, false},
    };
    return rows;
}

QString TFVeskDMDBUpdate::GetCartellaDitta() const {
    // The company's folder for the lock file, the first-install script and the versioned scripts.
    return m_host.company().path(QStringLiteral("VESK/DittaScript"));
}

void TFVeskDMDBUpdate::UpdateDB() {
    Db& db = m_host.db();
    UpgradeLock lock(db, GetCartellaDitta());
    aggiorna(db);
}

void TFVeskDMDBUpdate::aggiorna(Db& db) {
    // The first install runs before the versioned rows; it is skipped when the marker object
    // already exists.
    primaInstallazione(db);
    scriptVersionati(db);
}

bool TFVeskDMDBUpdate::AggiornamentoNecessario(Db& db) {
    // Returns true when the marker object or the TavoVersione table is missing, or when the module
    // has no recorded version at all.
    if (!TFTavoDMDBFunzioni::TestEsistenzaOggettoDB(0, QString::fromLatin1(kMarker), db) ||
        !TFTavoDMDBFunzioni::TestEsistenzaOggettoDB(0, QStringLiteral("TavoVersione"), db))
        return true;
    SqlQuery q(db, QStringLiteral("SELECT IdVersione FROM TavoVersione WHERE IdModulo = :m"));
    q.bind(QStringLiteral(":m"), QString::fromLatin1(kModulo)).exec();
    QSet<int> recorded;
    int highest = 0;
    while (q.next()) {
        const int v = q.integer(QStringLiteral("IdVersione"));
        recorded.insert(v);
        highest = std::max(highest, v);
    }
    if (recorded.isEmpty())
        return true;
    // The same tests scriptVersionati() makes before running a row.
    for (const VeskScriptVersione& v : versioni()) {
        if (v.threshold > 0 ? highest <= v.threshold : !recorded.contains(v.IdVersione))
            return true;
    }
    return false;
}

void TFVeskDMDBUpdate::primaInstallazione(Db& db) {
    const QString marker = QString::fromLatin1(kMarker);
    if (TFTavoDMDBFunzioni::TestEsistenzaOggettoDB(0, marker, db))
        return;
    const QString path = QDir(GetCartellaDitta()).filePath(QString::fromLatin1(kPrimaInstallazione));
    QFile f(path);
    // Checked before VerificaScript, so a missing file gives its own message.
    if (!f.exists())
        throw UserError(QStringLiteral("Script di installazione mancante: %1").arg(path));
    TFTavoDMDBFunzioni::VerificaScript(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Script di installazione non leggibile: %1").arg(path));
    const QStringList lines = TFTavoDMDBFunzioni::righeScript(QString::fromUtf8(f.readAll()));
    // The whole script runs in one write transaction and is committed only after every line has
    // run. A script with no lines commits an empty transaction.
    WriteTx tx(db);
    if (!lines.isEmpty())
        TFTavoDMDBFunzioni::EseguiScript(lines, db);
    tx.commit();
}

void TFVeskDMDBUpdate::scriptVersionati(Db& db) {
    const QString modulo = QString::fromLatin1(kModulo);
    const QString folder = GetCartellaDitta();
    // The current version is read once; the loop then updates it locally instead of reading it
    // again.
    TRTavoVersione current = TFTavoDMDBFunzioni::RecuperaVersione(modulo, db);
    for (const VeskScriptVersione& v : versioni()) {
        // Threshold rows record a version even when the script did not run, because the result of
        // CreazioneOggettoDB is ignored. Each run adds 1: starting at 1, the rows with thresholds
        // 1, 2 and 3 run in turn and leave the version at 4.
        if (v.threshold > 0) {
            if (current.IdVersione > v.threshold)
                continue;
            TFTavoDMDBFunzioni::CreazioneOggettoDB(folder, v.file, db);
            current.IdVersione += 1;
        } else {
            // Set before the test, so the version recorded below is this row's own number.
            current.IdVersione = v.IdVersione;
            if (TFTavoDMDBFunzioni::TestVersione(modulo, v.IdVersione, db))
                continue;
            const bool ran = TFTavoDMDBFunzioni::CreazioneOggettoDB(folder, v.file, db);
            // A failed or missing script of the later rows is tried again at the next start.
            if (!ran && !v.recordAlways)
                continue;
        }
        // Reached only for a row that ran, or that recordAlways lets through; each such row writes
        // its own version entry.
        current.DsVersione = v.DsVersione;
        current.Data = QDateTime::currentDateTime();
        TFTavoDMDBFunzioni::AggiornaVersione(current, db);
    }
}

void TFVeskDMDBUpdate::ensureUpToDate(Host& host) {
    // The key is the company's location, so a second company opened in the same process is checked
    // on its own.
    const QString key = host.company().location().display();
    if (doneDatabases().contains(key))
        return;
    Db& db = host.db();
    // Checked, locked, checked again: an up-to-date company (the usual start) takes no lock and
    // writes nothing, and a program that waited for another's upgrade finds it done.
    if (AggiornamentoNecessario(db)) {
        // A read-only company that needs an upgrade is refused before any lock is taken.
        if (host.company().readOnly()) {
            throw UserError(QStringLiteral("%1: il modulo va prima aggiornato da un programma "
                                           "che può scriverla")
                                .arg(readOnlyText(host.company())));
        }
        TFVeskDMDBUpdate update(host);
        UpgradeLock lock(db, update.GetCartellaDitta());
        // Checked again under the lock: a program that waited while another upgraded finds nothing
        // left to do.
        if (AggiornamentoNecessario(db)) {
            // The scripts are placed in the folder before aggiorna, which reads them from there.
            ScriptSet::install(db.dialect(), update.GetCartellaDitta());
            update.aggiorna(db);
        }
    }
    // Reached only when no exception was thrown, so a failed check or upgrade is tried again on
    // the next call.
    doneDatabases().insert(key);
}

void TFVeskDMDBUpdate::forgetDone() {
    // After this, the next ensureUpToDate for each company checks its database again.
    doneDatabases().clear();
}

} // namespace arv
