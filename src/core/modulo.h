#pragma once

#include "choicetable.h"
#include "dmivesk.h"

#include "host/host.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace arv {

/// What the dispatcher needs from the program it runs in: the desktop's MDI windows, or vesk's
/// headless windows. Windows register themselves there as their subsystems are built.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    /// Whether the window class exists in this program.
    virtual bool hasWindow(const QString& windowClass) const = 0;
    /// Whether the window held by this form variable is open.
    virtual bool isOpen(const QString& variable) const = 0;
    /// Opens the window in the variable, or brings it forward when open; true when it is open.
    virtual bool CreaFinestraProt(const ChoiceRow& row, const QString& caption) = 0;
    /// Calls a follow-up operation on the open window; its Boolean result.
    virtual bool followUp(const QString& variable, const FollowUpCall& call) = 0;
    virtual void closeWindow(const QString& variable) = 0;
    /// Runs a menu choice of a module through the host's menu runner.
    virtual void runMenu(const QString& module, const QString& choice) = 0;
    /// Opens a start-up pop-up when it exists in this program; false when it does not.
    virtual bool openPopup(const QString& name) = 0;
    /// Places a button on the main window's toolbar that opens a pop-up.
    virtual void addToolbarButton(const QString& caption, const QString& popup) = 0;
};

/// Holds the choice hook a customisation package may override to take any choice over.
class TDMIVESKSCE {
public:
    virtual ~TDMIVESKSCE() = default;
    /// True stops the module's own dispatch.
    virtual bool VESK_EseguiScelta(WindowHost& form, const QString& choice);
};

/// The second connection to another company's database (switchboard intake).
class TDMIVESKDB {
public:
    virtual ~TDMIVESKDB() = default;
    /// Opens KDBDativesk on the database of the company enabled in PAST_DitteCentr under that
    /// code. Failures are shown (never with the credentials) and give false.
    virtual bool PERS_ApriConnessione(const QString& companyCode);
    Db* KDBDativesk() const { return m_db.get(); }

private:
    std::unique_ptr<Db> m_db;
};

/// The host's base data module as the module extends it: on company open it installs or
/// upgrades the module, reads the configuration, adds the toolbar buttons and opens the
/// start-up pop-ups.
class TDMIBase_vesk {
public:
    virtual ~TDMIBase_vesk() = default;
    /// `inizializzaDb` true means the host is initialising a new database: nothing is done.
    virtual void InitDatiDitta(WindowHost& main, bool inizializzaDb);
};

/// Opens a start-up pop-up by name through the service object (so a package's version of it is
/// the one opened); false when the program has no such window.
bool apriPopUp(WindowHost& main, const QString& name);

/// The module's entry point: runs a menu choice; false when the choice is not the module's.
bool EseguiScelta(WindowHost& main, const QString& choice);

/// The module's singletons, created on first use through the class registry.
TDMIVESK& DMIVESK();
TDMIVESKDB& DMIVESKDB();
/// Frees the singletons (the program's end, and tests).
void liberaModulo();
/// Whether EseguiScelta created its data modules (a "BNAV" choice creates none).
bool moduloCreato();

} // namespace arv
