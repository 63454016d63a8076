#pragma once

#include "host/host.h"
#include "library/dbfunzioni.h"

#include <QList>
#include <QString>

namespace arv {

/// One versioned update script of the module.
struct VeskScriptVersione {
    int row;           ///< 1, 2, ..., the order in which they are considered
    int IdVersione;    ///< the number written to the register (an identifier, not an order)
    QString file;      ///< file name, with its case
    QString DsVersione;
    /// Rows 1-3: run when the working version is at most this; 0 for rows tested by register.
    int threshold;
    /// Recorded even when the script failed or was missing (rows 1-6).
    bool recordAlways;
};

/// The module's database upgrade: the first-install script when the module's tables are
/// missing, then every versioned script not yet recorded in the register TavoVersione, all read
/// from the company's script folder (refreshed from the scripts shipped with the program).
class TFVeskDMDBUpdate {
public:
    static constexpr auto kModulo = "TavoVESKConAss";
    static constexpr auto kMarker = "PAST_InterventiT";
    static constexpr auto kPrimaInstallazione = "00_VeskConAss.sql";

    explicit TFVeskDMDBUpdate(Host& host) : m_host(host) {}
    virtual ~TFVeskDMDBUpdate() = default;

    /// The whole upgrade. Errors inside script batches are shown one by one and do not stop it;
    /// a missing first-install script or a database error reading the register throws.
    virtual void UpdateDB();
    /// The company's script folder: <company folder>/VESK/DittaScript.
    virtual QString GetCartellaDitta() const;

    static const QList<VeskScriptVersione>& versioni();

    /// Whether the module's tables or any version of the register are missing: what UpdateDB
    /// would run. Reads only.
    static bool AggiornamentoNecessario(Db& db);
    /// When an upgrade is due, takes the upgrade lock, checks again, refreshes the company's
    /// script folder from the shipped scripts and upgrades; does nothing when it already ran in
    /// this process for the host's company database. Throws UserError when a read-only company
    /// would need it.
    static void ensureUpToDate(Host& host);
    /// Forgets which databases were brought up to date (tests).
    static void forgetDone();

protected:
    /// The upgrade itself, under the lock the caller holds.
    void aggiorna(Db& db);
    void primaInstallazione(Db& db);
    void scriptVersionati(Db& db);

    Host& m_host;
};

} // namespace arv
