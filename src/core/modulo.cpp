/*
 * Implements the module's entry points and its service objects. One file-local Modulo holds the
 * three data modules, each created through the class registry under its class name so
 * customisation subclasses take effect. DMIVESK and DMIVESKDB create theirs on demand; creaModulo
 * creates all three after the database upgrade, and liberaModulo frees them together with the CRM
 * check. EseguiScelta first offers a choice to the package hook, then walks choiceTable, testing
 * each matching row's condition before apri opens its window. InitDatiDitta prepares the module on
 * company open, and PERS_ApriConnessione opens a second connection to another company.
 */
#include "modulo.h"

#include "configurazione.h"
#include "dbupdate.h"
#include "dmiveskcrm.h"

#include "library/dbfunzioni.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <QDir>
#include <QSettings>

namespace arv {

namespace {

struct Modulo {
    std::unique_ptr<TDMIVESK> dmivesk;
    std::unique_ptr<TDMIVESKDB> dmiveskdb;
    std::unique_ptr<TDMIVESKSCE> dmiveskscE;
};

Modulo& modulo() {
    static Modulo m;
    return m;
}

void creaModulo(Host& host) {
    // The upgrade runs on each call, before any data module is created, so every dispatched choice
    // goes through it first.
    TFVeskDMDBUpdate::ensureUpToDate(host);
    Modulo& m = modulo();
    if (!m.dmivesk)
        m.dmivesk = XGetDMClass<TDMIVESK>(QStringLiteral("TDMIVESK"));
    if (!m.dmiveskdb)
        m.dmiveskdb = XGetDMClass<TDMIVESKDB>(QStringLiteral("TDMIVESKDB"));
    if (!m.dmiveskscE)
        m.dmiveskscE = XGetDMClass<TDMIVESKSCE>(QStringLiteral("TDMIVESKSCE"));
}

// LetturaContratti holds only when the lookup finds the current user's preferences and their
// FlLetturaContratti is 1. A user with no preferences fails it.
bool conditionHolds(const ChoiceRow& row) {
    switch (row.condition) {
    case ChoiceCondition::None:
        return true;
    case ChoiceCondition::FlDocImpianti:
        return VESK_CfgModulo.FlDocImpianti == 1;
    case ChoiceCondition::LetturaContratti: {
        const auto p = DMIVESK().lkPreferenzeUtenti(gUtente().IdUtente);
        return p && p->FlLetturaContratti == 1;
    }
    }
    // Reached only for a condition value the switch does not name.
    return true;
}

/// Opens the row's window and runs its follow-up; the result of the choice is always true.
void apri(WindowHost& main, const ChoiceRow& row, const QString& choice) {
    // A row with a single-instance message refuses a second copy: when its variable already holds
    // an open window, the message is shown and nothing else happens.
    if (!row.singleMessage.isEmpty() && main.isOpen(row.variable)) {
        KMessage(row.singleMessage, row.singleIcon, MsgButtons::Ok, 0);
        return;
    }
    // Rows marked unbuilt and window classes this program lacks both show the same notice.
    if (row.unbuilt || !main.hasWindow(row.windowClass)) {
        KMessage(QStringLiteral("Funzione non ancora disponibile"), MsgType::Information);
        return;
    }
    if (!main.CreaFinestraProt(row, row.caption))
        return;
    if (!row.followUp)
        return;
    // The follow-up receives the full choice along with what choiceKey and choiceText take from
    // it. An empty result means there is nothing to run.
    const auto call = row.followUp(choice, choiceKey(choice), choiceText(choice));
    if (!call)
        return;
    // A false follow-up closes the window only on rows that ask for it; otherwise the window stays
    // open.
    if (!main.followUp(row.variable, *call) && row.closeIfFalse)
        main.closeWindow(row.variable);
}

} // namespace

bool TDMIVESKSCE::VESK_EseguiScelta(WindowHost& form, const QString& choice) {
    Q_UNUSED(form);
    Q_UNUSED(choice);
    // The base hook takes nothing over, so the table dispatch runs unless a subclass returns true.
    return false;
}

namespace {

/// The database of another company: on a server, "ARV_" + code on the enabled row's server with
/// its user; with SQLite, the company folder beside this one whose code it is.
DbLocation altraDitta(const QString& code, const QString& server, const QString& user,
                      const QString& password) {
    const Host& host = Host::current();
    if (host.company().location().kind == Dialect::Kind::Postgres) {
        DbLocation loc = host.company().location().withDatabase(QStringLiteral("ARV_") + code);
        // A blank server keeps the current company's host. The user and password are replaced in
        // every case.
        if (!server.trimmed().isEmpty())
            loc.host = server.trimmed();
        loc.user = user;
        loc.password = password;
        return loc;
    }
    // With SQLite, sibling folders of the current company are scanned. Folders that are not
    // companies are skipped, and the first company.ini whose company/code matches wins.
    QDir parent(host.company().folder());
    parent.cdUp();
    for (const QString& sub : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = parent.filePath(sub);
        if (!Company::exists(folder))
            continue;
        QSettings ini(QDir(folder).filePath(QStringLiteral("company.ini")), QSettings::IniFormat);
        if (ini.value(QStringLiteral("company/code")).toString() == code)
            return Company::open(folder).location();
    }
    // No sibling matched, so the failure goes to the caller as an exception.
    throw UserError(QStringLiteral("Ditta %1 non trovata").arg(code));
}

} // namespace

bool TDMIVESKDB::PERS_ApriConnessione(const QString& companyCode) {
    Db& db = Host::current().db();
    SqlQuery q(db, QStringLiteral("SELECT NomeServer, Utente, Password FROM PAST_DitteCentr "
                                  "WHERE IdDitta = :d"));
    q.bind(QStringLiteral(":d"), companyCode).exec();
    if (!q.next()) {
        KMessage(QStringLiteral("Attenzione parametri di connessione non specificati !"),
                 MsgType::Information);
        return false;
    }
    const QString password = q.text(QStringLiteral("Password"));
    try {
        // The previous connection is closed before the new one opens. After a failure, KDBDativesk
        // is null rather than still pointing at the old company.
        m_db.reset();
        m_db = Db::open(altraDitta(companyCode, q.text(QStringLiteral("NomeServer")),
                                   q.text(QStringLiteral("Utente")), password));
        return true;
    } catch (const Error& e) {
        // The driver's text may quote the connection parameters: never show the password.
        QString text = e.text();
        if (!password.isEmpty())
            text.replace(password, QStringLiteral("***"));
        KMessage(text, MsgType::Information);
        return false;
    }
}

void TDMIBase_vesk::InitDatiDitta(WindowHost& main, bool inizializzaDb) {
    if (inizializzaDb)
        return;
    Host& host = Host::current();
    // When PAST_InterventiT is missing, the function stops before any upgrade or setup, so that
    // company is left untouched.
    if (!TFTavoDMDBFunzioni::TestEsistenzaOggettoDB(0, QStringLiteral("PAST_InterventiT"), host.db()))
        return;
    TFVeskDMDBUpdate::ensureUpToDate(host);
    // Creates the main data module before the parameters are read and the pop-ups use it.
    DMIVESK();
    VESK_LeggiParametri();
    main.addToolbarButton(QStringLiteral("Lista chiamate aperte"), QStringLiteral("VESK_AproPopUpChiamate"));
    main.addToolbarButton(QStringLiteral("Situazione Contratti in scadenza"),
                          QStringLiteral("VESK_AproPopUpScadenzeContratti"));
    const auto& c = VESK_CfgModulo;
    // Each pop-up needs the company's setting and the operator's own.
    if (c.FlPopUpChiApe && c.FlPopUpChiApeTec)
        DMIVESK().VESK_AproPopUpChiamate(main);
    if (c.FlPopUpScadContr && c.FlPopUpScadContrTec)
        DMIVESK().VESK_AproPopUpScadenzeContratti(main);
    if (c.FlPopUpScadGaranzie && c.FlPopUpScadGaranzieTec)
        DMIVESK().VESK_AproPopUpScadenzeGaranzieImpianti(main);
    // The reading list depends only on the company setting, with no operator flag.
    if (c.FlPopUpContrattiLettura)
        main.runMenu(QStringLiteral("VESK"), QStringLiteral("_VESKVIEWCONTRATTILETTURA"));
}

bool apriPopUp(WindowHost& main, const QString& name) {
    TDMIVESK& dmi = DMIVESK();
    // The three named pop-ups go through the data module, so an overriding subclass opens them.
    // Any other name goes to the window host.
    if (name == QLatin1String("VESK_AproPopUpChiamate"))
        return dmi.VESK_AproPopUpChiamate(main);
    if (name == QLatin1String("VESK_AproPopUpScadenzeContratti"))
        return dmi.VESK_AproPopUpScadenzeContratti(main);
    if (name == QLatin1String("VESK_AproPopUpScadenzeGaranzieImpianti"))
        return dmi.VESK_AproPopUpScadenzeGaranzieImpianti(main);
    return main.openPopup(name);
}

TDMIVESK& DMIVESK() {
    Modulo& m = modulo();
    if (!m.dmivesk)
        m.dmivesk = XGetDMClass<TDMIVESK>(QStringLiteral("TDMIVESK"));
    return *m.dmivesk;
}

TDMIVESKDB& DMIVESKDB() {
    Modulo& m = modulo();
    if (!m.dmiveskdb)
        m.dmiveskdb = XGetDMClass<TDMIVESKDB>(QStringLiteral("TDMIVESKDB"));
    return *m.dmiveskdb;
}

void liberaModulo() {
    Modulo& m = modulo();
    m.dmivesk.reset();
    m.dmiveskdb.reset();
    m.dmiveskscE.reset();
    liberaDMIVESKCRM();
}

bool moduloCreato() {
    const Modulo& m = modulo();
    return m.dmivesk || m.dmiveskdb || m.dmiveskscE;
}

bool EseguiScelta(WindowHost& main, const QString& choice) {
    // Choices starting with BNAV are never the module's and create no data module.
    if (choice.left(4) == QLatin1String("BNAV"))
        return false;
    creaModulo(Host::current());
    VESK_LeggiParametri();
    // creaModulo has just ensured the hook object exists, so this dereference follows it.
    if (modulo().dmiveskscE->VESK_EseguiScelta(main, choice))
        return true;
    for (const ChoiceRow& row : choiceTable()) {
        if (!row.matches(choice))
            continue;
        // Rows with a condition that does not hold: the sales windows fall through to the
        // host's own; the reading list opens nothing and the choice is still the module's.
        if (!conditionHolds(row)) {
            if (row.condition == ChoiceCondition::FlDocImpianti)
                continue;
            return true;
        }
        apri(main, row, choice);
        return true;
    }
    // No table row matched, so the host handles the choice itself.
    return false;
}

} // namespace arv
