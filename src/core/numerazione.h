#pragma once

#include "platform/db.h"

#include <QDate>
#include <QString>

namespace arv {

/// Document kinds of the module's numbering table PAST_ProtDoc.
enum class TipoProtocollo { Contratti = 100, Impianti = 200, Chiamate = 300, Interventi = 400 };

/// Document numbers by kind, year and series (table PAST_ProtDoc). A number is only proposed:
/// the caller inserts its document under a unique index, retries with the next number when
/// another user took it, and then stores the number it used.
class NumerazioneDocumenti {
public:
    explicit NumerazioneDocumenti(Db& db) : m_db(db) {}

    /// The next number: the stored progressive + 1 (a missing record is created with 0).
    int RecuperaNumDoc(int tipo, int anno, int serie = 0);
    /// Records a number. Mode 0 (a document was saved): the progressive is raised to `numero`
    /// and the last date to `data` when they are lower; with `avvisa`, a date before the last
    /// one shows "Attenzione: data documento antecedente ad ultimo documento registrato".
    /// Mode 1 (a document was deleted): the progressive goes back by one when `numero` is the
    /// last one given. Runs inside the caller's transaction (its own when none is open); the
    /// record is locked while it changes. False only on a database error.
    bool SalvaNumDoc(int tipo, int anno, bool avvisa, const QDate& data, int mode, int numero,
                     int serie = 0);

private:
    void creaSeManca(int tipo, int anno, int serie);

    Db& m_db;
};

/// Files a document into the documents folder under the next name of its kind (PAST_ProgrDocu):
/// "INT" + year + "_" + six-digit intervention number + "_" for an intervention being edited,
/// then the ten-digit progressive and the file's extension (INT2024_000123_0000000042.pdf);
/// otherwise the code ("IMP", "TER"), the progressive and the extension. Copies the file unless
/// it is that document already; a name already in the folder is another document's, so the
/// next number is taken (nothing is ever overwritten or deleted). Returns the stored name.
/// Throws UserError when the folder is not set ("Attenzione cartella documenti non settata!"),
/// cannot be created or the copy fails.
QString VESK_PreparaFile(Db& db, const QString& cartellaDocumenti, const QString& file,
                         const QString& sigla, int annoIntervento = 0, int idIntervento = 0);

} // namespace arv
