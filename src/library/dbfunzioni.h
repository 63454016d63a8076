#pragma once

#include "platform/db.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace arv {

/// One row of the version register TavoVersione.
struct TRTavoVersione {
    QString IdModulo;
    int IdVersione = 0;
    QString DsVersione;
    QDateTime Data;
};

/// A column to add to a table when missing (only text columns, TipoCampo 0).
struct TRTavoDBCampo {
    QString Tabella;
    QString Campo;
    int TipoCampo = 0;
    QVariant DefaultVal;
    int Lunghezza = 0;
};

/// Database object and version services shared by the host's extensions: table tests, SQL
/// script files run in batches, missing columns, and a per-module version register
/// (TavoVersione). Errors inside script batches are shown through KMessage and do not stop the
/// script.
class TFTavoDMDBFunzioni {
public:
    /// True when exactly one table or view of that name (without case) is in the connection's
    /// own schema. `kind` is not used.
    static bool TestEsistenzaOggettoDB(int kind, const QString& name, Db& db);
    /// True when a database of that name exists: on PostgreSQL a database of the server; on
    /// SQLite a database attached to the connection under that name.
    static bool TestEsistenzaDataBase(const QString& name, Db& db);
    /// Runs the lines as batches separated by lines holding only "GO" (any case; a trailing
    /// carriage return is ignored). Blank lines are dropped. A failing batch is shown with
    /// KMessage (information) and the next one runs; the result is false then. Inside an open
    /// transaction every batch runs under its own savepoint, so that one failed batch does not
    /// spoil the others on PostgreSQL.
    static bool EseguiScript(const QStringList& lines, Db& db);
    /// Runs the script file folder/file; false when it is missing, empty, unreadable or a batch
    /// failed. Throws UserError when the file is not safe to run (see VerificaScript).
    static bool CreazioneOggettoDB(const QString& folder, const QString& file, Db& db);
    /// A script runs with the rights of whoever opens the company on its database, so it must be
    /// a regular file owned by the user or root and not writable by group or others, as a
    /// customisation package; throws UserError naming the file and the reason otherwise.
    static void VerificaScript(const QString& path);
    /// The highest version of the module, creating the register and its version 1
    /// ("Versione iniziale") when missing.
    static TRTavoVersione RecuperaVersione(const QString& module, Db& db);
    /// Inserts the register row; a failure is shown with KMessage and gives false.
    static bool AggiornaVersione(const TRTavoVersione& version, Db& db);
    /// True when the register holds the module's version `number`; a failure is shown with
    /// KMessage and gives false.
    static bool TestVersione(const QString& module, int number, Db& db);
    /// Adds the column when the table lacks it and gives existing rows its default. Throws
    /// UserError for a table or column name that is not a plain name.
    static bool AggiornoCampo(const TRTavoDBCampo& field, Db& db);
    /// Runs one statement; false when it is empty or fails (the failure is not shown).
    static bool UpdateColumn(const QString& sql, Db& db);

    /// Creates TavoVersione when missing.
    static void creaRegistroVersioni(Db& db);
    /// Splits script text into lines, whatever their line endings.
    static QStringList righeScript(const QString& text);
};

} // namespace arv
