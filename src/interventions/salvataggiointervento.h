#pragma once

#include "interventirecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace arv {

class Db;

/// One row of the intervention window's working copy: the row as typed and its state.
struct RigaLavoroIntervento {
    enum Stato { Caricata = 0, Modificata = 1, Nuova = 2, Cancellata = 3 };
    InterventiR riga;
    int stato = Caricata;
};

/// What the intervention window hands to the save: its working state as plain records.
struct DatiSalvataggioIntervento {
    enum Operazione { Inserimento = 0, Modifica = 1, Cancellazione = 2 };
    int tipoOperazione = Inserimento;
    InterventiT testa;
    /// Every working row, deleted ones included (a new row deleted before any save is simply
    /// left out; one passed with state 3 and no key is skipped).
    QList<RigaLavoroIntervento> righe;
    /// The billing customer, the currency or the destination changed: every row is rewritten.
    bool varTesta = false;
    /// A row was posted or the head changed since the last save.
    bool modificato = false;
    /// With `FlTipoDest` 2, the six typed lines of the free destination: name, additional
    /// data, address, postal code, town, province.
    QStringList destinazioneLibera;
    /// The window came from remote assistance: it closes after a successful save.
    bool daAssistenzaRemota = false;
    /// The project belongs to the head: with projects enabled every row takes the head's.
    bool gesProgettoTesta = false;
};

/// A new intervention prepared in memory (not saved) for the window to show in insert.
struct InterventoPreparato {
    InterventiT testa;
    QList<RigaLavoroIntervento> righe; ///< all new (state 2), without keys
};

/// What a committed save did. Nothing of it exists when the save failed.
struct EsitoSalvataggioIntervento {
    int kInterventiT = 0;             ///< the key saved (deleted, for a delete)
    int idIntervento = 0;             ///< the number stored
    bool numeroCambiato = false;      ///< the proposed number was taken: the user was told
    bool protocolloAssegnato = false; ///< a stock protocol was taken in this save
    InterventiT testa;                ///< the head as stored (insert and edit)
    QList<InterventiR> righe;         ///< the rows as stored, in order (insert and edit)
    bool stampa = false;              ///< the caller runs the intervention print now
    bool chiudiFinestra = false;      ///< the window came from remote assistance: it closes
    /// After an insert: the follow-up intervention for a bundle's excess, prepared and
    /// announced; the window starts an insert with it.
    std::optional<InterventoPreparato> seguito;
    /// After an insert without follow-up, with `FlInsertAutomatico`: the window starts a new
    /// insert.
    bool nuovoInserimento = false;
};

/// The save of an intervention: the head checks and the one transaction that writes an
/// inserted, edited or deleted intervention with everything it moves (rows, totals, number,
/// call, contract bundles, installation counters, stock movement, customer offers, meter
/// readings and schedule dates). The window and `vesk script` both call it; it holds no SQL of
/// the window's and keeps no state between saves.
///
/// Errors: a refusal throws UserError with the text to show; SilentAbort when the user said No
/// or the message was shown already. Either way nothing was written and the caller's records
/// are as they were (the save works on copies). A package replaces any operation by
/// registering a subclass under "TFVeskSalvataggioIntervento".
class SalvataggioIntervento {
public:
    SalvataggioIntervento();
    virtual ~SalvataggioIntervento();

    /// The head checks, in order, on `dati.testa` (which they complete: year, call link,
    /// destination, durations, times from the rows). Throws UserError with the first failure;
    /// SilentAbort when the call is not found (its message was shown).
    virtual void ControlliTesta(DatiSalvataggioIntervento& dati);

    /// Saves the window's state. Before the transaction it checks the head (not on delete) and
    /// asks, through KMessage and in this order: " Conferma registrazione ? " or
    /// " Conferma cancellazione ? " (only when the host asks for confirmation of saves), then on
    /// delete of an intervention that closed its call "Riaprire la chiamata?". After the
    /// commit it tells "Il numero assegnato a questo documento e': " and the number when the
    /// number moved, asks "Effettuo stampa ? " when `FlStInterventi` is 1, and after an insert
    /// prepares the follow-up (GeneraInterventoAut, which tells its own message).
    virtual EsitoSalvataggioIntervento SalvataggioDati(const DatiSalvataggioIntervento& dati);

    /// The follow-up of intervention `kInterventiT` for the quantities beyond a contract bundle
    /// (rows with `FlCopie` 1 and `QuantitaFatt` not 0): a new head copied from it with the
    /// next number, and one new row per such row for the excess, linked to it
    /// (`KInterventiRColl`). Nothing is saved. Tells "Generazione automatica nuovo intervento
    /// nr <n> completata !"; nullopt when no row exceeds (or on an error, shown).
    virtual std::optional<InterventoPreparato> GeneraInterventoAut(int kInterventiT);

    /// Extension point inside the transaction, just before the head is deleted or finally
    /// written (operation 0 insert, 1 edit, 2 delete): false cancels the save without a
    /// message. The standard one agrees.
    virtual bool EXTRA_SalvataggioDatiTesta(int operazione, const InterventiT& testa);
};

/// The save as registered in the class registry.
std::unique_ptr<SalvataggioIntervento> creaSalvataggioIntervento();

} // namespace arv
