#pragma once

#include "core/definizioni.h"
#include "platform/db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace arv {

/// A row of an installation being saved: its editing state (0 loaded, 1 changed, 2 new,
/// 3 deleted) and its values.
struct RigaImpianto {
    int stato = 0;
    QVariantMap valori;
};

/// What a save did: the head as stored and the number it took when another user had taken the
/// one proposed (empty otherwise).
struct ImpiantoSalvato {
    QVariantMap testa;
    QString numeroCambiato;
};

/// Whether installations are numbered by the program (FlImpianti 1 or 2).
bool numerazioneImpiantiAutomatica();

/// Saves an installation in one transaction: a new head takes its number (with automatic
/// numbering a taken number moves to the next, recorded in PAST_ProtDoc kind 200; a typed one
/// is refused), rows are written by state with the head's customer and destination, loaded rows
/// only when `testaCambiata`; new rows get their counters in `righe`. Throws UserError, with
/// nothing written.
ImpiantoSalvato salvaImpianto(Db& db, QVariantMap testa, bool nuovo, bool testaCambiata,
                              QList<RigaImpianto>& righe);
/// Deletes an installation (rows, head) and gives its number back with automatic numbering.
/// Refused, the message shown, while an intervention refers to it (SilentAbort).
void eliminaImpianto(Db& db, const QVariantMap& testa);

/// The free address of a head (`FlTipoDest` 2) as stored in `ConsegnaMerce`: six lines
/// "Key=value" ended by CR LF, keys RagioneSociale, DatiAggiuntivi, Indirizzo, IdCAP, Localita,
/// IdProvincia.
QString consegnaMerce(const QStringList& valori);
/// The six values of a stored free address, in the keys' order ("" for missing lines).
QStringList valoriConsegnaMerce(const QString& testo);
/// The keys of the free address, in order.
const QStringList& chiaviConsegnaMerce();

/// The parameters of "Generazione Nuovo Impianto".
struct ParametriNuovoImpianto {
    QString IdTipoImpianto;
    QString DsImpianto;
    QString DsImpiantoAgg;
    QString Responsabile;
    QString IdContoTp = QStringLiteral("CL");
    QString IdConto;
    int IdDestinazione = 0;
    QDate Data;
};

/// Creates an installation head from a document in a transaction of its own (year, series from
/// the type, the next number of kind 200 recorded) and returns its references. Throws UserError
/// ("Protocolli Impianti non presenti!", "Errore in aggiornamento protocolli documento!",
/// "Tipo impianto non trovato").
TRVESK_RifNuovoImpianto GeneraImpiantoDaDocumento(Db& db, const ParametriNuovoImpianto& p);

/// Keeps the installation row of a sales-document row up to date: mode 3 deletes the row
/// `UT_KImpiantiR`; mode 1 rewrites it (appended when missing), other modes append one after
/// the highest `NumOrdine` (+ 1024). `tipoDocumento` 0 delivery note, 1 invoice; `testa` the
/// document head (customer IdCliente, DataDocumento, its counter as KTestaDoc), `riga` the
/// document row (its counter as KRigoDoc), whose `UT_KImpiantiR` takes the row's counter. Runs
/// in the caller's transaction; false on any failure.
bool VESK_AggiornamentoImpianto(Db& db, int modo, int tipoDocumento, const QVariantMap& testa,
                                QVariantMap& riga);

} // namespace arv
