/*
 * Builds the "Stampa Interventi" parameter window and turns a parameter set into a Report whose
 * named data sources are all fed by one shared StampaInterventi. reportInterventi calls InitForm,
 * collects the heads as the master rows, then binds each per-head band (rows, expenses, call,
 * totals, signature, history) to a lambda that asks that same instance for the current head's
 * records. Each lambda holds the instance by shared_ptr, so it lives as long as the report's
 * sources. stampaIntervento fills a parameter set for one key and prints it without dialogs, and
 * registerInterventionPrintWindows exposes both the window and that single-document print.
 */
#include "tfvesk0017d.h"

#include "core/configurazione.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/print/ditta.h"
#include "host/print/report.h"
#include "host/print/stamparegistry.h"
#include "host/window/windowregistry.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "stampainterventi.h"

#include <functional>

namespace arv {

namespace {

// Builds the lookup field for one bound of a from/to range; anyCode lets the user type a bound
// with no row in the table, such as a code that falls between two existing ones.
FieldDef intervallo(const char* nome, const char* titolo, const char* tabella, const char* codice,
                    const char* descrizione) {
    FieldDef f = lookupField(nome, titolo, tabella, codice, descrizione);
    // A bound of a range need not be a code that exists.
    f.lookup.anyCode = true;
    return f;
}

// Takes the field by value and returns the changed copy, so these helpers can be nested inside the
// FieldSet initializer below.
FieldDef conDefault(FieldDef f, const QVariant& valore) {
    f.defaultValue = valore;
    return f;
}

// Returns a copy of the field with a section name; below it is applied to the first field of each
// group ("Selezione", "Tipi e tecnici", "Stampa").
FieldDef sezione(FieldDef f, const char* nome) {
    f.section = QString::fromUtf8(nome);
    return f;
}

// Turns code/text pairs into lookup choices, keeping the order given, which is the order the
// choices are offered in.
QList<LookupChoice> scelte(std::initializer_list<std::pair<int, const char*>> voci) {
    QList<LookupChoice> out;
    for (const auto& [codice, testo] : voci)
        out.append({codice, QString::fromUtf8(testo)});
    return out;
}

// AnnoDa and AnnoA default to the working date's year; when no host is current or the working date
// is invalid, the default stays a null QVariant and the fields start empty.
FieldSet parametriFinestra() {
    // A new parameter record proposes the working year and the configured layout variant.
    QVariant anno;
    if (Host::hasCurrent() && Host::current().user().DataLavoro.isValid())
        anno = Host::current().user().DataLavoro.year();
    FieldDef destinazione = intervallo("IdDestinazione", "Destinazione", "Destinazioni",
                                       "IdDestinazione", "RagioneSociale");
    // Destinations and installations are keyed by integers, so these two lookups take the typed
    // code as an integer rather than as text.
    destinazione.lookup.integerCode = true;
    FieldDef impianto =
        intervallo("KImpiantiT", "Impianto", "PAST_ImpiantiT", "KImpiantiT", "DsImpianto");
    impianto.lookup.integerCode = true;
    return FieldSet({
        sezione(conDefault(integerField("AnnoDa", "Da anno"), anno), "Selezione"),
        conDefault(integerField("AnnoA", "A anno"), anno),
        choiceField(
            "FlTipoData", "Data di riferimento",
            scelte({{0, "Data registrazione"}, {1, "Data prevista"}, {2, "Data intervento"}})),
        dateField("DaData", "Da data"),
        dateField("AData", "A data"),
        integerField("DaIntervento", "Da intervento"),
        integerField("AIntervento", "A intervento"),
        customerRangeField("IdConto", "Da cliente"),
        customerRangeField("IdContoA", "A cliente"),
        destinazione,
        impianto,
        intervallo("IdZona", "Zona", "Zone", "IdZona", "DsZona"),
        sezione(intervallo("IdTecnico", "Da tecnico", "PAST_Tecnici", "IdTecnico", "DsTecnico"),
                "Tipi e tecnici"),
        intervallo("IdTecnicoA", "A tecnico", "PAST_Tecnici", "IdTecnico", "DsTecnico"),
        intervallo("IdTipoGuasto", "Da tipo guasto", "PAST_TipiGuasto", "IdTipoGuasto",
                   "DsTipoGuasto"),
        intervallo("IdTipoGuastoA", "A tipo guasto", "PAST_TipiGuasto", "IdTipoGuasto",
                   "DsTipoGuasto"),
        intervallo("IdTipoChiamata", "Da tipo chiamata", "PAST_TipiChiamata", "IdTipoChiamata",
                   "DsTipoChiamata"),
        intervallo("IdTipoChiamataA", "A tipo chiamata", "PAST_TipiChiamata", "IdTipoChiamata",
                   "DsTipoChiamata"),
        intervallo("IdTipoIntervento", "Da tipo intervento", "PAST_TipIntervT", "IdTipoIntervento",
                   "DsTipoIntervento"),
        intervallo("IdTipoInterventoA", "A tipo intervento", "PAST_TipIntervT", "IdTipoIntervento",
                   "DsTipoIntervento"),
        intervallo("IdTipoContratto", "Da tipo contratto", "PAST_TipiContratto", "IdTipoContratto",
                   "DsTipoContratto"),
        intervallo("IdTipoContrattoA", "A tipo contratto", "PAST_TipiContratto", "IdTipoContratto",
                   "DsTipoContratto"),
        textField("MatricolaProduttore", "Matricola", 40),
        textField("CodInterno", "Codice interno", 40),
        sezione(conDefault(choiceField("FlFatturati", "Fatturazione",
                                       scelte({{-1, "Tutti"},
                                               {0, "Fatturati"},
                                               {1, "Da fatturare non fatturati"},
                                               {2, "Da fatturare"},
                                               {3, "Non da fatturare"}})),
                           -1),
                "Stampa"),
        conDefault(choiceField("FlFatto", "Eseguiti",
                               scelte({{-1, "Tutti"}, {0, "Non eseguiti"}, {1, "Eseguiti"}})),
                   -1),
        choiceField("FlOrdinamento", "Ordinamento",
                    scelte({{0, "Numero intervento"},
                            {1, "Data"},
                            {2, "Cliente"},
                            {3, "Impianto"},
                            {4, "Tecnico"},
                            {5, "Tipo guasto"},
                            {6, "Contratto"},
                            {7, "Tipo intervento"},
                            {8, "Tipo contratto"},
                            {9, "Tipo chiamata"},
                            {10, "Cliente e destinazione"}})),
        conDefault(choiceField("FlTipoStampa", "Tipo stampa",
                               scelte({{0, "Riepilogativa"}, {1, "Dettagliata"}})),
                   1),
        conDefault(choiceField("FlTipoStampaInt", "Modello dettagliato",
                               scelte({{0, "Standard con totali"},
                                       {1, "Standard"},
                                       {2, "Senza importi"},
                                       {3, "Tempi e tecnici"}})),
                   VESK_CfgModulo.FlTipoStampaInt),
    });
}

/// A dataset read for each master record by a function of the print module.
class SorgentePerTesta : public DataSource {
public:
    // Wraps a function that computes a band's rows from its master record; the report decides when
    // and how often it is called.
    explicit SorgentePerTesta(std::function<QList<QVariantMap>(const QVariantMap&)> leggi)
        : m_leggi(std::move(leggi)) {}
    // Each call passes the current master record straight to the stored function and returns its
    // rows unchanged.
    QList<QVariantMap> records(const QVariantMap& master) override { return m_leggi(master); }

private:
    std::function<QList<QVariantMap>(const QVariantMap&)> m_leggi;
};

// QVariant::toInt yields 0 for a missing or non-numeric column, so a head without a call passes 0
// to chiamata, which returns no rows.
int intero(const QVariantMap& r, const char* nome) {
    return recordValue(r, QString::fromLatin1(nome)).toInt();
}

} // namespace

TFvesk0017D::TFvesk0017D() : TFDBChildParsStampa(parametriFinestra()) {
}

// Converts the window's stored parameter values and builds the same report the single-intervention
// print uses.
std::unique_ptr<Report> TFvesk0017D::preparaStampa() {
    return reportInterventi(host(), ParametriStampaInterventi::daValori(parametri()));
}

std::unique_ptr<Report> reportInterventi(Host& h, const ParametriStampaInterventi& p) {
    const QVariantMap ditta = bloccoDitta(h);
    auto stampa = std::make_shared<StampaInterventi>(h.db(), ditta, VESK_CfgModulo.FlTecnici,
                                                     VESK_CfgModulo.FlOrdStaInt);
    // InitForm has already shown "Nessun documento da stampare" when nothing is selected, so only
    // null is returned here.
    if (!stampa->InitForm(p))
        return {};
    QList<QVariantMap> testate;
    for (const RecordStampa& t : stampa->testate())
        testate << t.values();
    // A second check for heads that InitForm accepted but testate() returned empty; the same error
    // is shown so both cases read alike.
    if (testate.isEmpty()) {
        KMessage(StampaInterventi::nessunDocumentoText(), MsgType::Error);
        return {};
    }
    // The layout follows the parameters, e.g. FlTipoStampa 0 loads "vesk0017S_S" whatever
    // FlTipoStampaInt is; it is looked up in the company's folder.
    auto report =
        std::make_unique<Report>(ReportLayout::load(stampa->nomeLayout(), h.company().folder()));
    // "interventi" is the master source; every other source below is computed per head from this
    // list.
    report->setSource(QStringLiteral("interventi"), std::make_shared<RowsSource>(testate));
    // false selects every row but the expense rows (TipoRigo 12), which the "spese" band reads
    // with true.
    report->setSource(QStringLiteral("righe"),
                      std::make_shared<SorgentePerTesta>([stampa](const QVariantMap& t) {
                          return stampa->righe(intero(t, "KInterventiT"), false);
                      }));
    report->setSource(QStringLiteral("spese"),
                      std::make_shared<SorgentePerTesta>([stampa](const QVariantMap& t) {
                          return stampa->righe(intero(t, "KInterventiT"), true);
                      }));
    report->setSource(QStringLiteral("chiamata"),
                      std::make_shared<SorgentePerTesta>([stampa](const QVariantMap& t) {
                          return stampa->chiamata(intero(t, "KChiamateT"));
                      }));
    // righeTotali returns no lines unless FlTipoStampaInt is 0, so with the other variants this
    // band prints nothing.
    report->setSource(QStringLiteral("totali"),
                      std::make_shared<SorgentePerTesta>(
                          [stampa](const QVariantMap& t) { return stampa->righeTotali(t); }));
    // Repeats the head as a single row, so the signature band prints exactly once per intervention
    // with the head's fields.
    report->setSource(QStringLiteral("firma"),
                      std::make_shared<SorgentePerTesta>(
                          [](const QVariantMap& t) { return QList<QVariantMap>{t}; }));
    // storico leaves out the current intervention and returns nothing for a head without an
    // installation (KImpiantiT 0).
    report->setSource(QStringLiteral("storico"),
                      std::make_shared<SorgentePerTesta>([stampa](const QVariantMap& t) {
                          return stampa->storico(intero(t, "KImpiantiT"),
                                                 intero(t, "KInterventiT"));
                      }));
    // Rows carry the chosen variant, as the layouts' conditions read it.
    const int variante = p.FlTipoStampaInt;
    // The value stored under "_FlTipoStampa" is FlTipoStampaInt; each row of "righe" and "spese"
    // gets it before the layout evaluates that row.
    const auto conVariante = [variante](QVariantMap& r, const QVariantMap&) {
        r.insert(QStringLiteral("_FlTipoStampa"), variante);
    };
    report->setHook(QStringLiteral("righe"), conVariante);
    report->setHook(QStringLiteral("spese"), conVariante);
    // The company block becomes report values first, so FlTipoStampaInt and FlOrdinamento, set
    // afterwards, win over any key of the same name.
    for (auto it = ditta.constBegin(); it != ditta.constEnd(); ++it)
        report->setValue(it.key(), it.value());
    report->setValue(QStringLiteral("FlTipoStampaInt"), p.FlTipoStampaInt);
    report->setValue(QStringLiteral("FlOrdinamento"), p.FlOrdinamento);
    report->setTitle(QStringLiteral("Stampa Interventi"));
    // The printed date is the user's working date, not the system clock.
    report->setPrintDate(h.user().DataLavoro);
    return report;
}

bool stampaIntervento(Host& host, int kInterventiT, const PrintTarget& target, int flTipoStampaInt) {
    ParametriStampaInterventi p;
    p.KInterventiT = kInterventiT;
    // -1 means every invoicing and completion state, so the single key is printed whether or not
    // it is invoiced or carried out.
    p.FlFatturati = -1;
    p.FlFatto = -1;
    p.FlTipoStampa = 1;
    p.FlTipoStampaInt = flTipoStampaInt >= 0 ? flTipoStampaInt : VESK_CfgModulo.FlTipoStampaInt;
    // A key that names nothing selects nothing (0 would select every intervention).
    if (kInterventiT <= 0) {
        KMessage(StampaInterventi::nessunDocumentoText(), MsgType::Error);
        return false;
    }
    // Can still return null, after the error message, when the key names no existing intervention.
    std::unique_ptr<Report> report = reportInterventi(host, p);
    if (!report)
        return false;
    // Replaces the "Stampa Interventi" title that reportInterventi set.
    report->setTitle(QStringLiteral("Intervento"));
    stampaReport(*report, target);
    return true;
}

void registerInterventionPrintWindows() {
    WindowRegistry::instance().registerClass(
        {QStringLiteral("TFvesk0017D"), QStringLiteral("Stampa Interventi"),
         [] { return std::unique_ptr<WindowController>(std::make_unique<TFvesk0017D>()); }});
    // Prints one document of the intervention window (VESK0016F) by its KInterventiT, with no
    // parameter dialog.
    registraStampaDocumento({QStringLiteral("VESK0016F"), QStringLiteral("KInterventiT"),
                             QStringLiteral("Intervento"),
                             [](Host& host, int key, const PrintTarget& target) {
                                 // The command line says itself that nothing was printed.
                                 SqlQuery q(host.db(), QStringLiteral("SELECT KInterventiT FROM "
                                                                      "PAST_InterventiT WHERE "
                                                                      "KInterventiT = :k"));
                                 // Existence is checked here so a missing key throws UserError to
                                 // the caller instead of only showing a message and returning
                                 // false.
                                 q.bind(QStringLiteral(":k"), key).exec();
                                 if (!q.next())
                                     throw UserError(StampaInterventi::nessunDocumentoText());
                                 // Its return value is not used: the key is known to exist, and a
                                 // refused destination throws.
                                 stampaIntervento(host, key, target);
                             }});
}

} // namespace arv
