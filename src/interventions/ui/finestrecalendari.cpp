#include "finestrecalendari.h"

#include "core/orari.h"
#include "host/window/documentcontroller.h"
#include "host/window/windowregistry.h"

namespace arv {

namespace {

FieldDef testo(const char* name, const char* caption, int length, bool required = false) {
    return FieldDef{.name = QString::fromLatin1(name),
                    .caption = QString::fromUtf8(caption),
                    .length = length,
                    .required = required};
}

FieldDef flag(const char* name, const char* caption) {
    return FieldDef{.name = QString::fromLatin1(name),
                    .caption = QString::fromUtf8(caption),
                    .type = FieldType::Flag};
}

FieldDef ora(const char* name, const char* caption) {
    return FieldDef{.name = QString::fromLatin1(name),
                    .caption = QString::fromUtf8(caption),
                    .type = FieldType::Decimal,
                    .decimals = 2,
                    .width = 6};
}

FieldDef chiave(const char* name) {
    return FieldDef{.name = QString::fromLatin1(name),
                    .caption = QStringLiteral("Contatore"),
                    .type = FieldType::Integer,
                    .key = true,
                    .keyGen = KeyGen::Identity,
                    .hidden = true};
}

FieldDef collegamento(const char* name) {
    return FieldDef{.name = QString::fromLatin1(name), .type = FieldType::Integer, .hidden = true};
}

FieldDef data(const char* name, const char* caption, bool required) {
    return FieldDef{.name = QString::fromLatin1(name),
                    .caption = QString::fromUtf8(caption),
                    .type = FieldType::Date,
                    .required = required};
}

const char* const kOre[] = {"T1MDa", "T1MA", "T1PDa", "T1PA", "T2MDa", "T2MA",
                            "T2PDa", "T2PA", "T3MDa", "T3MA", "T3PDa", "T3PA"};

} // namespace

DocumentDescription calendariDescription() {
    DocumentDescription d;
    TableDescription& h = d.head;
    h.table = QStringLiteral("PAST_CalendarioT");
    h.caption = QStringLiteral("Calendari Aziendali");
    h.fields = {chiave("KCalendariT"),
                testo("IdCalendario", "Codice", 6, true),
                testo("DsCalendario", "Descrizione", 50),
                flag("FlLunedi", "Lunedì"),
                flag("FlMartedi", "Martedì"),
                flag("FlMercoledi", "Mercoledì"),
                flag("FlGiovedi", "Giovedì"),
                flag("FlVenerdi", "Venerdì"),
                flag("FlSabato", "Sabato"),
                flag("FlDomenica", "Domenica")};
    const char* captions[] = {"Turno 1 mattino dalle", "Turno 1 mattino alle", "Turno 1 pomeriggio dalle",
                              "Turno 1 pomeriggio alle", "Turno 2 mattino dalle", "Turno 2 mattino alle",
                              "Turno 2 pomeriggio dalle", "Turno 2 pomeriggio alle", "Turno 3 mattino dalle",
                              "Turno 3 mattino alle", "Turno 3 pomeriggio dalle", "Turno 3 pomeriggio alle"};
    for (int i = 0; i < 12; ++i)
        h.fields.append(ora(kOre[i], captions[i]));
    for (const char* durata : {"DurataT1", "DurataT2", "DurataT3"}) {
        FieldDef f = ora(durata, "Durata");
        f.caption = QStringLiteral("Durata turno %1 (ore)").arg(QLatin1Char(durata[7]));
        h.fields.append(f);
    }
    FieldDef festivita = testo("IdFestivita", "Elenco festività", 6);
    festivita.type = FieldType::Lookup;
    festivita.lookup = LookupDef{.table = QStringLiteral("PAST_FestivitaT"),
                                 .codeColumn = QStringLiteral("IdFestivita"),
                                 .textColumn = QStringLiteral("DsFestivita")};
    h.fields.append(festivita);
    h.fields.append(flag("FlUtilizzo", "Non più in uso"));
    h.orderBy = QStringLiteral("IdCalendario");
    h.searchColumns = {QStringLiteral("IdCalendario"), QStringLiteral("DsCalendario")};
    h.duplicateMessage = QStringLiteral("Codice già utilizzato!");
    h.lockName = QStringLiteral("CalendarioT");
    // Times of day are hours.minutes: minutes above 59 or hours above 24 are refused.
    h.validations = {[](const QVariantMap& r) {
        for (const char* name : kOre)
            controllaOra(Decimal::fromVariant(r.value(QString::fromLatin1(name))));
    }};
    h.deleteChecks = {{QStringLiteral("PAST_Tecnici"), QStringLiteral("IdCalendario"),
                       QStringLiteral("Calendario %1 assegnato a dei tecnici")}};

    TableDescription& r = d.rows;
    r.table = QStringLiteral("PAST_CalendarioR");
    r.caption = QStringLiteral("Giorni di chiusura");
    r.fields = {chiave("KCalendariR"), collegamento("KCalendariT"), collegamento("NumOrdine"),
                data("Data", "Data", true), testo("Descrizione", "Descrizione", 50),
                flag("FlFerie", "Ferie"), flag("FlPermesso", "Permesso")};
    d.linkColumns = {QStringLiteral("KCalendariT")};
    d.orderColumn = QStringLiteral("NumOrdine");
    return d;
}

DocumentDescription festivitaDescription() {
    DocumentDescription d;
    TableDescription& h = d.head;
    h.table = QStringLiteral("PAST_FestivitaT");
    h.caption = QString::fromUtf8("Elenco Festività");
    h.fields = {chiave("KFestivitaT"), testo("IdFestivita", "Codice", 6, true),
                testo("DsFestivita", "Descrizione", 50), flag("FlUtilizzo", "Non più in uso")};
    h.orderBy = QStringLiteral("IdFestivita");
    h.duplicateMessage = QStringLiteral("Codice già utilizzato!");
    h.lockName = QStringLiteral("FestivitaT");
    h.deleteChecks = {{QStringLiteral("PAST_CalendarioT"), QStringLiteral("IdFestivita"),
                       QString::fromUtf8("Elenco festività %1 usato da dei calendari")}};

    TableDescription& r = d.rows;
    r.table = QStringLiteral("PAST_FestivitaR");
    r.caption = QString::fromUtf8("Festività");
    r.fields = {chiave("KFestivitaR"), collegamento("KFestivitaT"), collegamento("NumOrdine"),
                data("Data", "Data (giorno e mese si ripetono ogni anno)", true),
                testo("Descrizione", "Descrizione", 50)};
    d.linkColumns = {QStringLiteral("KFestivitaT")};
    d.orderColumn = QStringLiteral("NumOrdine");
    return d;
}

TableDescription dateFestivitaDescription() {
    TableDescription d;
    d.table = QStringLiteral("PAST_DateFestivita");
    d.caption = QStringLiteral("Festivita Calendario Contratti");
    FieldDef giorno = data("Data", "Data", true);
    giorno.key = true;
    d.fields = {giorno, testo("DsFestivita", "Descrizione", 50)};
    d.orderBy = QStringLiteral("Data");
    d.duplicateMessage = QStringLiteral("Data già presente: %1");
    return d;
}

void registerCalendarWindows() {
    WindowRegistry& r = WindowRegistry::instance();
    const auto document = [](const QString& className, const DocumentDescription& description) {
        return WindowClass{className, description.head.caption, [description] {
                               return std::unique_ptr<WindowController>(
                                   std::make_unique<DocumentController>(description));
                           }};
    };
    r.registerClass(document(QStringLiteral("Tfvesk0005f"), calendariDescription()));
    r.registerClass(document(QStringLiteral("Tfvesk0029F"), festivitaDescription()));
    r.registerClass(codeTableClass(QStringLiteral("TFVeskViewDateFestivita"), dateFestivitaDescription()));
}

} // namespace arv
