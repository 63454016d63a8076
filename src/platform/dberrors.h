#pragma once

#include "dialect.h"

#include <QSqlError>
#include <QString>

namespace arv {

/// The database failures a clerk can act on (a full disk, a damaged company file, a server that
/// cannot be reached), told in Italian with what to do; empty for any other error. The
/// driver's own text never reaches the user for these: it goes to the technical log.
QString azioneErroreDatabase(const Dialect& dialect, const QSqlError& error);

/// The program's technical log: the driver's texts of the failures above and the drivers'
/// warnings, appended with the time to one file per company (set when a company opens).
/// Without a file the lines go to stderr.
class LogTecnico {
public:
    static void imposta(const QString& file);
    static QString file();
    static void scrivi(const QString& testo);
    /// Sends the SQL drivers' warnings to the log instead of stderr; every other message goes
    /// where Qt sends it.
    static void installaPerQt();
};

} // namespace arv
