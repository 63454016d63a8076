#include "moduleentry.h"

#include "host/print/stamparegistry.h"
#include "host/classregistry.h"
#include "host/window/codetablecontroller.h"
#include "host/window/documentcontroller.h"
#include "host/kmessage.h"
#include "contracts/contrattiservice.h"
#include "core/configurazione.h"
#include "core/dmivesk.h"
#include "core/personalizzazioni.h"
#include "core/ui/finestrecore.h"
#include "host/masters/ui/masterwindows.h"
#include "host/masters/ui/saleswindows.h"
#include "host/window/hostwindows.h"
#include "interventions/gestione/finestrainterventi.h"
#include "interventions/ui/duplicaintervento.h"
#include "interventions/ui/finestrecalendari.h"
#include "interventions/ui/finestratipiintervento.h"
#include "interventions/ui/finestretecnici.h"
#include "contracts/ui/finestracontratti.h"
#include "contracts/ui/finestrerinnovo.h"
#include "interventions/ui/finestreschemi.h"
#include "invoicing/ui/finestrafatturazione.h"
#include "invoicing/ui/finestrafatturazioneinterventi.h"
#include "calls/chiamaterepository.h"
#include "calls/ui/finestrachiamate.h"
#include "calls/ui/finestrechiamate.h"
#include "host/window/recordlist.h"
#include "host/window/windowshell.h"
#include "interventions/schemirepository.h"
#include "interventions/ui/gestioneschema.h"
#include "contracts/ui/contrattistore.h"
#include "contracts/righecontratto.h"
#include "host/host.h"
#include "installations/ui/elencoimpianticontroller.h"
#include "installations/ui/finestraimpianti.h"
#include "installations/ui/impiantidocumenti.h"
#include "platform/error.h"
#include "prints/tfvesk0017d.h"

#include <QSet>
#include <QHash>

namespace arv {

namespace {

/// The host's sales windows price their rows through the service object, as the module's own
/// documents are priced: the customer's lists (or the invoice-to customer's, when the module
/// says so), agreements and promotions at the working date.
bool prezzoRigoVendita(SalesKind, const QVariantMap& head, QVariantMap& row) {
    QVariantMap testa = head;
    testa.insert(QStringLiteral("IdContoTp"), head.value(QStringLiteral("IdClienteTp")));
    testa.insert(QStringLiteral("IdConto"), head.value(QStringLiteral("IdCliente")));
    testa.insert(QStringLiteral("DataPrezzo"), head.value(QStringLiteral("DataDocumento")));
    row.insert(QStringLiteral("IdUm"), row.value(QStringLiteral("IdUM")));
    int kContratto = 0;
    bool flQuantita = false;
    TDatiListino risultato;
    return XGetDMClass<TDMIVESK>(QStringLiteral("TDMIVESK"))
        ->AssegnaPrezzoRigoDoc(testa, row, TDMIVESK::kDocContratti, 0, kContratto, flQuantita,
                               risultato);
}

OpenMode openMode(int mode) {
    return mode == 0 ? OpenMode::Table : OpenMode::Document;
}

/// Field hiding on a window: fields (and the labels that go with them) by name. Our windows
/// have no pages or labels of their own beside their fields, so those lines find nothing.
class CampiDiFinestra : public CampiFinestra {
public:
    explicit CampiDiFinestra(WindowController& window) : m_window(window) {}
    void nascondiCampo(const QString& campo) override { m_window.setFieldHidden(campo, true); }
    void nascondiPagina(const QString&) override {}
    void nascondiEtichetta(const QString&) override {}

private:
    WindowController& m_window;
};

/// The main table of a window made from a description; empty for other windows.
QString tabellaPrincipale(WindowController& window) {
    if (auto* table = qobject_cast<CodeTableController*>(&window))
        return table->description().table;
    if (auto* document = qobject_cast<DocumentController*>(&window))
        return document->description().head.table;
    return {};
}

} // namespace

bool ShellWindowHost::hasWindow(const QString& windowClass) const {
    return WindowRegistry::instance().findClass(windowClass) != nullptr;
}

bool ShellWindowHost::isOpen(const QString& variable) const {
    return !WindowRegistry::instance().variable(variable).isNull();
}

bool ShellWindowHost::CreaFinestraProt(const ChoiceRow& row, const QString& caption) {
    WindowRegistry& registry = WindowRegistry::instance();
    const WindowClass* found = registry.findClass(row.windowClass);
    if (!found)
        return false;
    WindowClass cls = *found;
    cls.caption = caption;
    cls.create = [make = found->create, code = row.codes.value(0)] {
        std::unique_ptr<WindowController> window = make();
        window->setCode(code);
        return window;
    };
    WindowVariable& variable = registry.variable(row.variable);
    const bool wasOpen = !variable.isNull();
    if (!m_shell.CreaFinestraProt(cls, variable, openMode(row.mode)) || !variable)
        return false;
    // A window just made hides the fields the company's field-hiding file lists for its table.
    if (!wasOpen) {
        const QString table = tabellaPrincipale(*variable);
        if (!table.isEmpty()) {
            CampiDiFinestra campi(*variable);
            WindowController::guarded([&] { DMIVESK().VESK_AbilitazioneCampi(table, campi); });
        }
    }
    return true;
}

bool ShellWindowHost::followUp(const QString& variable, const FollowUpCall& call) {
    WindowVariable& window = WindowRegistry::instance().variable(variable);
    if (!window)
        return false;
    bool result = false;
    WindowController* w = window.data();
    WindowController::guarded([&] { result = w->followUp(call.operation, call.arguments); });
    return result;
}

void ShellWindowHost::closeWindow(const QString& variable) {
    WindowVariable& window = WindowRegistry::instance().variable(variable);
    if (window)
        m_shell.closeWindow(window.data());
}

void ShellWindowHost::runMenu(const QString& module, const QString& choice) {
    Q_UNUSED(module);
    runChoice(m_shell, choice);
}

namespace {

/// The window class of each start-up pop-up built so far.
QString classePopUp(const QString& name) {
    static const QHash<QString, QString> popUp = {
        {QStringLiteral("VESK_AproPopUpScadenzeGaranzieImpianti"),
         QStringLiteral("TFVeskViewScadenzeGaranzie")}};
    return popUp.value(name);
}

} // namespace

bool ShellWindowHost::openPopup(const QString& name) {
    const QString classe = classePopUp(name);
    const WindowClass* cls =
        classe.isEmpty() ? nullptr : WindowRegistry::instance().findClass(classe);
    if (!cls)
        return false;
    WindowVariable& v = WindowRegistry::instance().variable(classe);
    if (!m_shell.CreaFinestraProt(*cls, v, OpenMode::Table) || !v)
        return false;
    // A pop-up that found nothing does not stay on the screen.
    if (v->rowCount() == 0)
        m_shell.closeWindow(v.data());
    return true;
}

bool ShellWindowHost::hasPopup(const QString& name) const {
    const QString classe = classePopUp(name);
    return !classe.isEmpty() && WindowRegistry::instance().findClass(classe);
}

void ShellWindowHost::addToolbarButton(const QString& caption, const QString& popup) {
    // A pop-up not built yet shows its button disabled, as the menu shows such choices.
    if (!hasPopup(popup)) {
        m_shell.addToolButton(caption, popup, {});
        return;
    }
    WindowShell* shell = &m_shell;
    m_shell.addToolButton(caption, popup, [shell, popup] {
        ShellWindowHost host(*shell);
        if (!apriPopUp(host, popup))
            KMessage(notAvailableText(), MsgType::Information);
    });
}

namespace {

/// The main window the module's choices last ran in: the run windows open host windows there.
WindowShell* g_shell = nullptr;

/// "&Fatture" of contract invoicing: the host's invoice list limited to the run's invoices.
bool apriFattureGenerate(const QList<int>& chiavi) {
    if (!g_shell)
        return false;
    const QString codice = QStringLiteral("HOSTFATTURE");
    const WindowEntry* e = WindowRegistry::instance().find(codice);
    if (!e || runChoice(*g_shell, codice) != ChoiceOutcome::HostWindow)
        return false;
    WindowVariable& v = WindowRegistry::instance().variable(e->windowClass.className);
    if (!v || !v->recordList())
        return false;
    QVariantList valori;
    for (int k : chiavi)
        valori << k;
    v->recordList()->setKeys(QStringLiteral("KFattCliT"), valori,
                             QStringLiteral("Fatture della generazione da contratti"));
    v->load();
    // The first of the run's invoices in the form beside the list.
    if (auto* documento = qobject_cast<DocumentController*>(v.data()))
        documento->openDocument({{QStringLiteral("KFattCliT"), chiavi.first()}});
    return true;
}

/// An installation chosen in a list or a pop-up opens in its window.
bool apriImpiantoDaElenco(int kImpiantiT) {
    return g_shell &&
           runChoice(*g_shell, QStringLiteral("VESK0012F;%1").arg(kImpiantiT)) ==
               ChoiceOutcome::Module;
}

/// The intervention a call's save generated opens in its window when the user asked for it.
bool apriInterventoDaChiamata(int kInterventiT) {
    return g_shell &&
           runChoice(*g_shell, QStringLiteral("VESK0016F;%1").arg(kInterventiT)) ==
               ChoiceOutcome::Module;
}

/// What the intervention window opens: the call of an intervention ("VESK0069F;k"), or the
/// customer's contacts ("HOSTCONTATTI;CL;code": the host's contacts, searched by the code).
bool apriSceltaDaIntervento(const QString& scelta) {
    if (!g_shell)
        return false;
    if (scelta.startsWith(QLatin1String("HOSTCONTATTI;"))) {
        const QString codice = scelta.section(QLatin1Char(';'), 2);
        const WindowEntry* e = WindowRegistry::instance().find(QStringLiteral("HOSTCONTATTI"));
        if (!e || runChoice(*g_shell, QStringLiteral("HOSTCONTATTI")) != ChoiceOutcome::HostWindow)
            return false;
        WindowVariable& v = WindowRegistry::instance().variable(e->windowClass.className);
        return v && v->filterList(codice);
    }
    return runChoice(*g_shell, scelta) == ChoiceOutcome::Module;
}

} // namespace

bool VeskModuleEntry::EseguiScelta(WindowShell& mainWindow, const QString& choice) {
    g_shell = &mainWindow;
    ShellWindowHost host(mainWindow);
    return arv::EseguiScelta(host, choice);
}

QList<ModuleChoice> VeskModuleEntry::choices() const {
    QList<ModuleChoice> out;
    for (const ChoiceRow& row : choiceTable()) {
        QStringList listed;
        for (const ChoiceMenuEntry& m : row.menu) {
            out.append({m.code, m.caption.isEmpty() ? row.caption : m.caption, m.area, m.position,
                        row.windowClass, row.unbuilt});
            listed.append(m.code);
        }
        for (const QString& code : row.codes)
            if (!listed.contains(code))
                out.append({code, row.caption, QString(), 0, row.windowClass, row.unbuilt});
    }
    return out;
}

bool VeskModuleEntry::knowsChoice(const QString& choice) const {
    for (const ChoiceRow& row : choiceTable()) {
        if (row.matches(choice))
            return true;
        for (const ChoiceMenuEntry& m : row.menu)
            if (m.code == choice)
                return true;
    }
    return false;
}

namespace {

/// "Schema" of a contract row: the schedule dialog over the contract's schedules in memory. A
/// contract shown but not edited starts editing first (it is reserved); when that is refused
/// (another user holds it) the schedule is only shown. A confirmed dialog marks the row's
/// schedule changed, for the contract's save to write.
void apriSchemaRigaContratto(TFVeskViewContratti& window, int riga) {
    SessioneContratto& sessione = window.sessione();
    if (!sessione.schemi)
        throw UserError(QStringLiteral("Nessun contratto aperto"));
    bool readOnly = !window.isEditing() && !window.trigger(QStringLiteral("Modifica"));
    const ContrattiR r = recordDaValori<ContrattiR>(window.rows().values(riga));
    if (window.rows().stato(riga) == Stato::Deleted)
        readOnly = true;
    SchemiRepository repo(Host::current().db());
    const QString tecnico = window.value(QStringLiteral("IdTecnico")).toString();
    const auto mostra = [](TFVeskViewGestioneSchema& d) {
        if (TFVeskViewContratti::mostraDialogo())
            TFVeskViewContratti::mostraDialogo()(d);
        else if (!d.readOnly()) // headless: confirmed as generated
            d.trigger(QStringLiteral("Conferma"));
    };
    if (SMC_GestioneSchema(readOnly, r, tecnico, *sessione.schemi, repo, mostra) && !readOnly)
        window.schemaModificato(riga);
}

} // namespace

void registerWindows() {
    static VeskModuleEntry entry;
    static const bool done = [] {
        registerHostWindows();
        registerMasterWindows();
        registerCoreWindows();
        registerCalendarWindows();
        registerSchemeWindows();
        registerTechnicianWindows();
        registerInterventionTypeWindows();
        registerDuplicationDialog();
        registerContractWindows();
        registerRenewalWindows();
        registerInvoicingWindows();
        registerInterventiFatturazioneWindows();
        registerCallWindows();
        installaRegoleChiamate();
        registerInstallationWindows();
        registerInterventionPrintWindows();
        registerInterventionWindow();
        TFVeskViewGestioneInterventi::apriScelta() = apriSceltaDaIntervento;
        TFFrameImpiantiElenco::apriImpianto() = apriImpiantoDaElenco;
        TFVeskViewGestioneChiamate::apriIntervento() = apriInterventoDaChiamata;
        registraImpiantiDocumentiVendita();
        TfVeskViewContrattiFatturazione::apriFatture() = apriFattureGenerate;
        TFVeskViewContratti::apriSchemaRiga() = apriSchemaRigaContratto;
        TFVeskViewContratti::dialogoImpiantiCliente() = [](const QString& idConto) {
            return std::unique_ptr<TfdlgBase>(std::make_unique<TFVeskViewImpiantiCliente>(idConto));
        };
        installaRegoleContratti();
        setSalesRowPricer(prezzoRigoVendita);
        registraChiaviConfigurazione();
        registraStampeHost();
        setModuleEntry(&entry);
        return true;
    }();
    Q_UNUSED(done);
}

void initCompanyModules(WindowShell& mainWindow) {
    g_shell = &mainWindow;
    ShellWindowHost host(mainWindow);
    WindowController::guarded([&] {
        XGetDMClass<TDMIBase_vesk>(QStringLiteral("TDMIBase"))->InitDatiDitta(host, false);
    });
}

void caricaPersonalizzazioniDitta(const QString& companyFolder) {
    static QSet<QString> caricate;
    QStringList nuove;
    for (const QString& folder : cartellePersonalizzazioni(companyFolder)) {
        if (!caricate.contains(folder)) {
            caricate.insert(folder);
            nuove << folder;
        }
    }
    caricaPersonalizzazioni(nuove);
}

} // namespace arv
