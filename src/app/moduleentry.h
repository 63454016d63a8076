#pragma once

#include "core/modulo.h"
#include "host/window/windowshell.h"

namespace arv {

/// The seam between the module's dispatch and a window shell: the WindowHost that EseguiScelta
/// and InitDatiDitta receive. Window classes and form variables are those of the window
/// registry; windows open in the shell (the desktop's MDI area or vesk's headless shell).
class ShellWindowHost : public WindowHost {
public:
    explicit ShellWindowHost(WindowShell& shell) : m_shell(shell) {}

    bool hasWindow(const QString& windowClass) const override;
    bool isOpen(const QString& variable) const override;
    bool CreaFinestraProt(const ChoiceRow& row, const QString& caption) override;
    bool followUp(const QString& variable, const FollowUpCall& call) override;
    void closeWindow(const QString& variable) override;
    void runMenu(const QString& module, const QString& choice) override;
    /// No start-up pop-up exists yet in this program: false.
    bool openPopup(const QString& name) override;
    /// Whether a pop-up of that name is built (none is yet).
    bool hasPopup(const QString& name) const;
    void addToolbarButton(const QString& caption, const QString& popup) override;

private:
    WindowShell& m_shell;
};

/// The module as the menu runner's entry point: its EseguiScelta over a ShellWindowHost.
class VeskModuleEntry : public ModuleEntry {
public:
    bool EseguiScelta(WindowShell& mainWindow, const QString& choice) override;
    /// The codes of the choice table with their menu entries (a row's other codes listed
    /// outside the menu).
    QList<ModuleChoice> choices() const override;
    /// A row of the choice table matches it, or it is a code of the module's menu.
    bool knowsChoice(const QString& choice) const override;
};

/// Registers the module's entry point and the host's own windows (once per process).
void registerWindows();
/// What opening a company runs for the module (TDMIBase_vesk::InitDatiDitta, through the class
/// registry): upgrade, configuration, toolbar buttons, start-up pop-ups. A failure is shown and
/// does not stop the opening.
void initCompanyModules(WindowShell& mainWindow);
/// Loads the customisation packages of the installation and of the company, before anything
/// creates the module's classes. Each folder is loaded once per process; problems are shown.
void caricaPersonalizzazioniDitta(const QString& companyFolder);

} // namespace arv
