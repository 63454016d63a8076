#include "hostschema.h"

#include "host/masters/mastertables.h"
#include "host/stock/stocktables.h"

#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

#include <optional>

namespace arv {

namespace {

QStringList baseTables(const Dialect& d) {
    const QString dt = d.typeName(ColumnType::DateTime);
    return {
        QStringLiteral("CREATE TABLE HostDitta (IdDitta VARCHAR(20) NOT NULL PRIMARY KEY, "
                       "RagioneSociale VARCHAR(120) NOT NULL DEFAULT '', "
                       "DataCreazione %1)").arg(dt),
        QStringLiteral("CREATE TABLE Utenti (IdUtente INTEGER NOT NULL PRIMARY KEY, "
                       "DsUtente VARCHAR(80) NOT NULL DEFAULT '', "
                       "Email VARCHAR(120) NOT NULL DEFAULT '', "
                       "FlAttivo SMALLINT NOT NULL DEFAULT 1)"),
        QStringLiteral("CREATE TABLE HostConfig (Modulo VARCHAR(40) NOT NULL, "
                       "Sezione VARCHAR(40) NOT NULL, Chiave VARCHAR(80) NOT NULL, "
                       "Valore TEXT, FlSegreto SMALLINT NOT NULL DEFAULT 0, "
                       "PRIMARY KEY (Modulo, Sezione, Chiave))"),
        // One row per running program that opened the company; reservations name it.
        QStringLiteral("CREATE TABLE HostSessioni (%1, IdUtente INTEGER NOT NULL DEFAULT 0, "
                       "Macchina VARCHAR(120) NOT NULL DEFAULT '', Pid INTEGER NOT NULL DEFAULT 0, "
                       "BackendPid INTEGER NOT NULL DEFAULT 0, BackendStart VARCHAR(40), "
                       "Inizio %2, UltimoSegnale %2)").arg(d.identityColumn(QStringLiteral("KSessione")), dt),
        QStringLiteral("CREATE TABLE HostPrenotazioni (NomeLock VARCHAR(60) NOT NULL, "
                       "Chiave VARCHAR(120) NOT NULL, CodiceMenu VARCHAR(60) NOT NULL DEFAULT '', "
                       "KSessione INTEGER NOT NULL, IdUtente INTEGER NOT NULL DEFAULT 0, "
                       "Data %1, PRIMARY KEY (NomeLock, Chiave))").arg(dt),
        QStringLiteral("CREATE INDEX HostPrenotazioni_Sessione ON HostPrenotazioni (KSessione)"),
    };
}

/// Look-ups compare module, section and key without case, so the store must hold one row per
/// key whatever its case: duplicates left by two programs writing at once are folded into the
/// newest (the last inserted row on SQLite, the last written row version on PostgreSQL) before
/// the unique index is built.
QStringList configKeysWithoutCase(const Dialect& d) {
    const QString dedupe =
        d.isSqlite()
            ? QStringLiteral("DELETE FROM HostConfig WHERE rowid NOT IN (SELECT MAX(rowid) "
                             "FROM HostConfig GROUP BY lower(Modulo), lower(Sezione), "
                             "lower(Chiave))")
            : QStringLiteral("DELETE FROM HostConfig a USING HostConfig b "
                             "WHERE lower(a.Modulo) = lower(b.Modulo) "
                             "AND lower(a.Sezione) = lower(b.Sezione) "
                             "AND lower(a.Chiave) = lower(b.Chiave) "
                             "AND (a.xmin::text::bigint < b.xmin::text::bigint "
                             "OR (a.xmin = b.xmin AND a.ctid < b.ctid))");
    return {dedupe,
            QStringLiteral("CREATE UNIQUE INDEX HostConfig_SenzaMaiuscole ON HostConfig "
                           "(lower(Modulo), lower(Sezione), lower(Chiave))")};
}

/// The start of a session's process ("boot id:start time"), so that a pid the system gave to
/// another program after the first one ended does not keep the session alive.
QStringList sessionProcessStart(const Dialect&) {
    return {QStringLiteral("ALTER TABLE HostSessioni ADD COLUMN AvvioProcesso VARCHAR(80)")};
}

/// The parameters of the print windows, kept per user and window between uses: one row per
/// field, the value as text in a form that does not depend on the locale.
QStringList printParameters(const Dialect&) {
    return {QStringLiteral("CREATE TABLE HostParametriStampa (IdUtente INTEGER NOT NULL, "
                           "Codice VARCHAR(60) NOT NULL, Campo VARCHAR(60) NOT NULL, "
                           "Valore TEXT, PRIMARY KEY (IdUtente, Codice, Campo))")};
}

/// Each invoice mailed: when, to which address and by whom, so that the list of a run's
/// invoices shows the last sending and a second sending is asked first.
QStringList invoiceMailings(const Dialect& d) {
    return {QStringLiteral("CREATE TABLE FattureCliInvii (%1, KFattCliT INTEGER NOT NULL, "
                           "DataInvio %2 NOT NULL, Indirizzo VARCHAR(250) NOT NULL DEFAULT '', "
                           "IdUtente INTEGER NOT NULL DEFAULT 0)")
                .arg(d.identityColumn(QStringLiteral("KInvio")),
                     d.typeName(ColumnType::DateTime)),
            QStringLiteral("CREATE INDEX FattureCliInvii_Fattura ON FattureCliInvii (KFattCliT)")};
}

} // namespace

const std::vector<HostMigration>& HostSchema::migrations() {
    static const std::vector<HostMigration> steps = [] {
        std::vector<HostMigration> all{{1, QStringLiteral("Tabelle di base"), baseTables}};
        for (HostMigration& m : masterMigrations())
            all.push_back(std::move(m));
        all.push_back({7, QStringLiteral("Configurazione: chiavi uniche senza maiuscole"),
                       configKeysWithoutCase});
        all.push_back({8, QStringLiteral("Sessioni: avvio del processo"), sessionProcessStart});
        all.push_back({9, QStringLiteral("Parametri delle stampe per utente"), printParameters});
        all.push_back({24, QStringLiteral("Invii delle fatture per e-mail"), invoiceMailings});
        all.push_back(stockMigration());
        std::stable_sort(all.begin(), all.end(), [](const HostMigration& a, const HostMigration& b) {
            return a.version < b.version;
        });
        return all;
    }();
    return steps;
}

int HostSchema::currentVersion() {
    return migrations().back().version;
}

int HostSchema::recordedVersion(Db& db) {
    if (!db.tableExists(QStringLiteral("HostSchemaVersione")))
        return 0;
    SqlQuery q(db, QStringLiteral("SELECT MAX(Versione) AS v FROM HostSchemaVersione"));
    q.exec();
    return q.next() ? q.integer(QStringLiteral("v")) : 0;
}

bool HostSchema::holdsCompany(Db& db) {
    if (!db.tableExists(QStringLiteral("HostDitta")))
        return false;
    SqlQuery q(db, QStringLiteral("SELECT COUNT(*) AS n FROM HostDitta"));
    q.exec();
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

bool HostSchema::isEmpty(Db& db) {
    const QString sql =
        db.dialect().isSqlite()
            ? QStringLiteral("SELECT COUNT(*) AS n FROM sqlite_master "
                             "WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' "
                             "ESCAPE '\\'")
            : QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.tables "
                             "WHERE table_schema NOT IN ('pg_catalog', 'information_schema')");
    SqlQuery q(db, sql);
    q.exec();
    return q.next() && q.integer(QStringLiteral("n")) == 0;
}

namespace {

QSet<int> stepsRun(Db& db) {
    QSet<int> done;
    if (!db.tableExists(QStringLiteral("HostSchemaVersione")))
        return done;
    SqlQuery q(db, QStringLiteral("SELECT Versione FROM HostSchemaVersione"));
    q.exec();
    while (q.next())
        done.insert(q.integer(QStringLiteral("Versione")));
    return done;
}

} // namespace

bool HostSchema::upToDate(Db& db) {
    const QSet<int> done = stepsRun(db);
    for (const HostMigration& m : migrations()) {
        if (!done.contains(m.version))
            return false;
    }
    return true;
}

int HostSchema::upgrade(Db& db) {
    // Inside the caller's transaction when one is open (a new company writes its first rows in
    // the same one), its own otherwise.
    std::optional<WriteTx> tx;
    if (!db.inTransaction())
        tx.emplace(db);
    if (db.dialect().isPostgres()) {
        // Held until the transaction ends: a second client waits, then sees the steps done.
        db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7254001)"));
    }
    if (!db.tableExists(QStringLiteral("HostSchemaVersione"))) {
        db.exec(QStringLiteral("CREATE TABLE HostSchemaVersione (Versione INTEGER NOT NULL "
                               "PRIMARY KEY, DsVersione VARCHAR(80), Data %1)")
                    .arg(db.dialect().typeName(ColumnType::DateTime)));
    }
    // Each step runs once, by its own record: a step numbered below one already run (made on
    // another branch of the program at the same time) still runs on a database that lacks it.
    const QSet<int> done = stepsRun(db);
    int ran = 0;
    for (const HostMigration& m : migrations()) {
        if (done.contains(m.version))
            continue;
        for (const QString& sql : m.statements(db.dialect()))
            db.exec(sql);
        SqlQuery ins(db, QStringLiteral("INSERT INTO HostSchemaVersione (Versione, DsVersione, Data) "
                                        "VALUES (:v, :ds, :data)"));
        ins.bind(QStringLiteral(":v"), m.version)
            .bind(QStringLiteral(":ds"), m.description)
            .bind(QStringLiteral(":data"), QDateTime::currentDateTime())
            .exec();
        ++ran;
    }
    if (tx)
        tx->commit();
    return ran;
}

} // namespace arv
