/*
 * Runs SQL script files in batches, adds missing text columns and keeps a version register per
 * module in the table TavoVersione. A script file passes through CreazioneOggettoDB, then
 * VerificaScript, righeScript and EseguiScript, and EseguiScript hands each batch to runSqlBatch
 * through guarded. guarded adds a Savepoint only when the Db already has a transaction open.
 * RecuperaVersione calls creaRegistroVersioni before it reads the register, so the table exists
 * before the query. A failure is either shown with KMessage and turned into false, or thrown as
 * UserError, depending on the method.
 */
#include "dbfunzioni.h"

#include "sqlbatch.h"

#include "host/fileguard.h"
#include "host/kmessage.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "platform/where.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <optional>

namespace arv {

namespace {

// AggiornoCampo splices table and column names straight into SQL text, so each name must be a
// letter or underscore followed by at most 62 letters, digits or underscores (63 characters in
// all). "Clienti_2" passes, while "2Clienti", "a-b" and an empty name throw UserError.
void requirePlainName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!plain.match(name).hasMatch())
        throw UserError(QStringLiteral("Nome non valido per un oggetto del database: '%1'").arg(name));
}

/// Runs `work`; inside an open transaction under a savepoint of its own.
template <class F> void guarded(Db& db, F&& work) {
    // With no transaction open there is nothing to protect, so work runs bare and any exception
    // goes straight to the caller.
    if (!db.inTransaction()) {
        work();
        return;
    }
    // If work throws, release() is skipped and sp is destroyed unreleased while the exception
    // propagates; only work that completes reaches release().
    Savepoint sp(db);
    work();
    sp.release();
}

} // namespace

bool TFTavoDMDBFunzioni::TestEsistenzaOggettoDB(int kind, const QString& name, Db& db) {
    // kind never reaches the query, so only the dialect's table query decides. The count must be
    // exactly 1, whereas Db::tableExists accepts any count above 0.
    Q_UNUSED(kind);
    SqlQuery q(db, db.dialect().tableExistsQuery());
    q.bind(QStringLiteral(":name"), name).exec();
    return q.next() && q.integer(QStringLiteral("n")) == 1;
}

bool TFTavoDMDBFunzioni::TestEsistenzaDataBase(const QString& name, Db& db) {
    // On SQLite this counts the schemas attached to this connection under that name, not database
    // files on disk.
    const QString sql = db.dialect().isPostgres()
                            ? QStringLiteral("SELECT COUNT(*) AS n FROM pg_database WHERE datname = :n")
                            : QStringLiteral("SELECT COUNT(*) AS n FROM pragma_database_list WHERE name = :n");
    SqlQuery q(db, sql);
    q.bind(QStringLiteral(":n"), name).exec();
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

// Example: "a\r\nb\rc\n" becomes "a\nb\nc\n" and splits into "a", "b", "c", "". The final empty
// item is dropped, leaving three lines. An empty text gives an empty list, which
// CreazioneOggettoDB turns into false.
QStringList TFTavoDMDBFunzioni::righeScript(const QString& text) {
    QString t = text;
    // CRLF must be replaced before a lone CR; otherwise each "\r\n" would turn into two breaks and
    // add an empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool TFTavoDMDBFunzioni::EseguiScript(const QStringList& lines, Db& db) {
    // ok starts true and can only turn false. A failing batch sets it but does not stop the loop,
    // so later batches still run.
    bool ok = true;
    QStringList buffer;
    // The buffer is emptied before the batch runs, so a batch that fails is never sent twice. An
    // empty buffer (two GO lines in a row, or a script ending in GO) runs nothing.
    const auto runBuffer = [&] {
        if (buffer.isEmpty())
            return;
        const QString batch = buffer.join(QLatin1Char('\n'));
        buffer.clear();
        try {
            guarded(db, [&] { runSqlBatch(db, batch); });
        } catch (const Error& e) {
            ok = false;
            KMessage(e.text(), MsgType::Information, MsgButtons::Ok);
        }
    };
    for (QString line : lines) {
        // A line ending of another system must not hide a separator.
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Only a line that is exactly GO, in any case, separates batches; a GO with spaces around
        // it stays in the batch as SQL text.
        if (line.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0)
            runBuffer();
        else
            buffer << line;
    }
    // The lines after the last GO form the final batch; a script with no GO at all runs as a
    // single batch.
    runBuffer();
    return ok;
}

bool TFTavoDMDBFunzioni::CreazioneOggettoDB(const QString& folder, const QString& file, Db& db) {
    QFile f(QDir(folder).filePath(file));
    // A missing file gives false with no message.
    if (!f.exists())
        return false;
    // The safety check comes before the file is opened, so an unsafe file throws UserError instead
    // of giving false.
    VerificaScript(f.fileName());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The file is decoded as UTF-8 whatever its real encoding.
    const QStringList lines = righeScript(QString::fromUtf8(f.readAll()));
    if (lines.isEmpty())
        return false;
    return EseguiScript(lines, db);
}

void TFTavoDMDBFunzioni::VerificaScript(const QString& path) {
    if (const QString reason = unsafeFileReason(QFileInfo(path)); !reason.isEmpty())
        throw UserError(QStringLiteral("Script %1 rifiutato: %2").arg(path, reason));
}

void TFTavoDMDBFunzioni::creaRegistroVersioni(Db& db) {
    // The 0 is only there because the kind argument is ignored.
    if (TestEsistenzaOggettoDB(0, QStringLiteral("TavoVersione"), db))
        return;
    // The primary key (IdModulo, IdVersione) allows each module version once, so writing the same
    // pair twice makes AggiornaVersione fail. The SQL type of Data comes from the dialect.
    db.exec(QStringLiteral("CREATE TABLE TavoVersione (IdModulo VARCHAR(20) NOT NULL DEFAULT '', "
                           "IdVersione INTEGER NOT NULL DEFAULT 0, DsVersione VARCHAR(50) DEFAULT '', "
                           "Data %1, CONSTRAINT PK_TavoVersione PRIMARY KEY (IdModulo, IdVersione))")
                .arg(db.dialect().typeName(ColumnType::DateTime)));
}

TRTavoVersione TFTavoDMDBFunzioni::RecuperaVersione(const QString& module, Db& db) {
    creaRegistroVersioni(db);
    SqlQuery q(db, QStringLiteral("SELECT IdModulo, IdVersione, DsVersione, Data FROM TavoVersione "
                                  "WHERE IdModulo = :m ORDER BY IdVersione DESC"));
    q.bind(QStringLiteral(":m"), module).exec();
    // Rows are sorted by IdVersione descending, so the first row is the highest: with versions 1,
    // 2 and 5 recorded for a module, 5 is returned.
    if (q.next()) {
        return TRTavoVersione{q.text(QStringLiteral("IdModulo")), q.integer(QStringLiteral("IdVersione")),
                              q.text(QStringLiteral("DsVersione")), q.dateTime(QStringLiteral("Data"))};
    }
    // With no row for the module, version 1 stamped with the current time is written and returned
    // as built, without being read back from the table.
    const TRTavoVersione first{module, 1, QStringLiteral("Versione iniziale"),
                               QDateTime::currentDateTime()};
    AggiornaVersione(first, db);
    return first;
}

bool TFTavoDMDBFunzioni::AggiornaVersione(const TRTavoVersione& version, Db& db) {
    try {
        // Inside an open transaction, guarded gives the insert its own savepoint. A failure, such
        // as a duplicate (IdModulo, IdVersione), is caught below and shown.
        guarded(db, [&] {
            SqlQuery q(db, QStringLiteral("INSERT INTO TavoVersione (IdVersione, IdModulo, DsVersione, "
                                          "Data) VALUES (:v, :m, :ds, :d)"));
            q.bind(QStringLiteral(":v"), version.IdVersione)
                .bind(QStringLiteral(":m"), version.IdModulo)
                .bind(QStringLiteral(":ds"), version.DsVersione.left(50))
                .bind(QStringLiteral(":d"), version.Data)
                .exec();
        });
        return true;
    } catch (const Error& e) {
        KMessage(e.text(), MsgType::Information, MsgButtons::Ok);
        return false;
    }
}

bool TFTavoDMDBFunzioni::TestVersione(const QString& module, int number, Db& db) {
    // A keyed lookup over the whole register: an empty selection would never find the row.
    try {
        SqlQuery q(db, QStringLiteral("SELECT COUNT(*) AS n FROM TavoVersione "
                                      "WHERE IdModulo = :m AND IdVersione = :v"));
        q.bind(QStringLiteral(":m"), module).bind(QStringLiteral(":v"), number).exec();
        return q.next() && q.integer(QStringLiteral("n")) > 0;
    } catch (const Error& e) {
        KMessage(e.text(), MsgType::Information, MsgButtons::Ok);
        return false;
    }
}

bool TFTavoDMDBFunzioni::AggiornoCampo(const TRTavoDBCampo& field, Db& db) {
    requirePlainName(field.Tabella);
    requirePlainName(field.Campo);
    // An existing column returns true at once, before the type and length are checked.
    if (db.columnExists(field.Tabella, field.Campo))
        return true;
    // Only TipoCampo 0 is handled, and it always becomes a VARCHAR column.
    if (field.TipoCampo != 0)
        throw UserError(QStringLiteral("Tipo di campo non gestito: %1").arg(field.TipoCampo));
    // The length must be 1 to 4000: 0, a negative value or 4001 throws before any SQL runs.
    if (field.Lunghezza <= 0 || field.Lunghezza > 4000)
        throw UserError(QStringLiteral("Lunghezza non valida per il campo %1: %2")
                            .arg(field.Campo)
                            .arg(field.Lunghezza));
    // The same text serves as the column default and as the value written to the rows below.
    const QString def = field.DefaultVal.toString();
    // A column default cannot be a bound value: the text goes in as a quoted literal.
    db.exec(QStringLiteral("ALTER TABLE %1 ADD %2 VARCHAR(%3) DEFAULT %4")
                .arg(field.Tabella, field.Campo)
                .arg(field.Lunghezza)
                .arg(XWideQuotedStr(def)));
    // The UPDATE has no WHERE clause, so every row the table holds gets the default. Neither
    // statement runs through guarded, so a DbError from either one reaches the caller.
    SqlQuery upd(db, QStringLiteral("UPDATE %1 SET %2 = :v").arg(field.Tabella, field.Campo));
    upd.bind(QStringLiteral(":v"), def).exec();
    return true;
}

bool TFTavoDMDBFunzioni::UpdateColumn(const QString& sql, Db& db) {
    // Blank text returns false without touching the database.
    if (sql.trimmed().isEmpty())
        return false;
    try {
        guarded(db, [&] { db.exec(sql); });
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace arv
