/*
 * Turns database errors into Italian advice a clerk can act on, and keeps a technical log that
 * driver texts and Qt SQL warnings are written to. The log's file name lives in one global that a
 * single mutex guards, shared by imposta, file and scrivi. installaPerQt puts gestoreQt in front
 * of the previous Qt message handler, so only driver chatter is diverted and every other message
 * keeps its old path.
 */
#include "dberrors.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace arv {

namespace {

QMutex g_mutex;
QString g_file;
// Previous handler returned by qInstallMessageHandler; gestoreQt forwards non-driver messages to
// it.
QtMessageHandler g_qtHandler = nullptr;

QString testoDisco() {
    return QStringLiteral("Spazio su disco esaurito: liberare spazio sul disco che ospita la ditta "
                          "e ripetere l'operazione. L'operazione non è stata salvata.");
}

QString testoDanneggiato() {
    return QStringLiteral("Il file della ditta è danneggiato o non è un database della ditta: "
                          "ripristinare l'ultima copia di sicurezza del file company.db e "
                          "riaprire la ditta.");
}

QString testoServer() {
    return QStringLiteral("Collegamento al server del database interrotto: verificare la rete e "
                          "che il server sia acceso, poi ripetere l'operazione. L'operazione "
                          "non è stata salvata.");
}

// Any case-insensitive match of one fragment counts as a lost connection, for drivers that report
// no useful SQLSTATE.
bool testoConnessionePersa(const QString& t) {
    static const char* const segni[] = {"server closed the connection",
                                        "no connection to the server",
                                        "terminating connection",
                                        "could not receive data from server",
                                        "could not send data to server",
                                        "connection to server",
                                        "SSL SYSCALL error"};
    for (const char* s : segni)
        if (t.contains(QLatin1String(s), Qt::CaseInsensitive))
            return true;
    return false;
}

void gestoreQt(QtMsgType tipo, const QMessageLogContext& ctx, const QString& msg) {
    // A message counts as driver output by its text prefix or by a category starting with "qt.sql"
    // (first 6 characters compared).
    const bool driver = msg.startsWith(QLatin1String("QSql")) ||
                        msg.startsWith(QLatin1String("QPSQL")) ||
                        msg.startsWith(QLatin1String("QSQLITE")) ||
                        (ctx.category && qstrncmp(ctx.category, "qt.sql", 6) == 0);
    // Only warning, debug and info go to the log; critical and fatal messages still reach the
    // previous handler.
    if (driver && (tipo == QtWarningMsg || tipo == QtDebugMsg || tipo == QtInfoMsg)) {
        LogTecnico::scrivi(msg);
        return;
    }
    if (g_qtHandler)
        g_qtHandler(tipo, ctx, msg);
}

} // namespace

QString azioneErroreDatabase(const Dialect& dialect, const QSqlError& error) {
    const QString codice = error.nativeErrorCode().trimmed();
    const QString testo = error.databaseText() + QLatin1Char(' ') + error.driverText();
    if (dialect.isSqlite()) {
        bool numero = false;
        // SQLite extended codes keep the primary code in the low byte, e.g. 267 & 0xff = 11. A
        // non-numeric code leaves numero false and the text checks below decide.
        const int primario = codice.toInt(&numero) & 0xff;
        if (numero) {
            if (primario == 13) // SQLITE_FULL
                return testoDisco();
            if (primario == 11 || primario == 26) // SQLITE_CORRUPT, SQLITE_NOTADB
                return testoDanneggiato();
        }
        if (testo.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive))
            return testoDisco();
        if (testo.contains(QLatin1String("file is not a database"), Qt::CaseInsensitive) ||
            testo.contains(QLatin1String("disk image is malformed"), Qt::CaseInsensitive))
            return testoDanneggiato();
        return {};
    }
    // Non-SQLite dialects are read as PostgreSQL SQLSTATE codes: class 08 means a connection
    // failure and 57P01..57P03 mean the server is shutting down or not yet up.
    if (codice == QLatin1String("53100")) // disk_full
        return testoDisco();
    if (codice.startsWith(QLatin1String("08")) || codice == QLatin1String("57P01") ||
        codice == QLatin1String("57P02") || codice == QLatin1String("57P03") ||
        error.type() == QSqlError::ConnectionError || testoConnessionePersa(testo))
        return testoServer();
    return {};
}

void LogTecnico::imposta(const QString& file) {
    QMutexLocker lock(&g_mutex);
    g_file = file;
}

QString LogTecnico::file() {
    QMutexLocker lock(&g_mutex);
    return g_file;
}

void LogTecnico::scrivi(const QString& testo) {
    // The line is built before locking, so the mutex covers only file access. simplified() folds
    // newlines so every entry stays on one line.
    const QByteArray riga = (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
                             QLatin1Char(' ') + testo.simplified() + QLatin1Char('\n'))
                                .toUtf8();
    QMutexLocker lock(&g_mutex);
    if (!g_file.isEmpty()) {
        QFile f(g_file);
        // The file is reopened for each line. A failed open or a short write sends the whole line
        // to stderr as well.
        if (f.open(QIODevice::Append | QIODevice::WriteOnly) && f.write(riga) == riga.size())
            return;
    }
    std::fputs(riga.constData(), stderr);
}

void LogTecnico::installaPerQt() {
    // Repeated calls do nothing, so gestoreQt never becomes its own saved previous handler.
    static bool fatto = false;
    if (fatto)
        return;
    fatto = true;
    g_qtHandler = qInstallMessageHandler(gestoreQt);
}

} // namespace arv
