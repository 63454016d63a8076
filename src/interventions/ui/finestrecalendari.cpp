/*
 * Defines the table descriptions for three windows and registers them under class names. The first
 * is company calendars with their closure days, the second is holiday lists with their yearly
 * dates, and the third is a flat table of holiday dates for contracts. The calendar head carries
 * working-day flags, three shifts of morning and afternoon start and end times, a duration per
 * shift, a holiday list code and a use flag. Calendars and holiday lists open in a
 * DocumentController built from their description, and the dates table through codeTableClass.
 * Deleting a calendar or a list is checked against the table that names its code.
 */
#include "finestrecalendari.h"

#include "core/orari.h"
#include "host/window/documentcontroller.h"
#include "host/window/windowregistry.h"

namespace arv {

namespace {

// Shift time columns in from/to pairs: T1M is shift 1 morning and T1P shift 1 afternoon. The
// captions array below must keep the same order, index for index.
const char* const kOre[] = {"T1MDa", "T1MA", "T1PDa", "T1PA", "T2MDa", "T2MA",
                            "T2PDa", "T2PA", "T3MDa", "T3MA", "T3PDa", "T3PA"};

} // namespace

DocumentDescription calendariDescription() {
    DocumentDescription d;
    TableDescription& h = d.head;
    h.table = QStringLiteral("PAST_CalendarioT");
    h.caption = QStringLiteral("Calendari Aziendali");
    h.fields = {counterField("KCalendariT"),
                textField("IdCalendario", "Codice", 6, true),
                textField("DsCalendario", "Descrizione", 50),
                flagField("FlLunedi", "Lunedì"),
                flagField("FlMartedi", "Martedì"),
                flagField("FlMercoledi", "Mercoledì"),
                flagField("FlGiovedi", "Giovedì"),
                flagField("FlVenerdi", "Venerdì"),
                flagField("FlSabato", "Sabato"),
                flagField("FlDomenica", "Domenica")};
    const char* captions[] = {"Turno 1 mattino dalle", "Turno 1 mattino alle", "Turno 1 pomeriggio dalle",
                              "Turno 1 pomeriggio alle", "Turno 2 mattino dalle", "Turno 2 mattino alle",
                              "Turno 2 pomeriggio dalle", "Turno 2 pomeriggio alle", "Turno 3 mattino dalle",
                              "Turno 3 mattino alle", "Turno 3 pomeriggio dalle", "Turno 3 pomeriggio alle"};
    // Index 3 is FlLunedi, the first day flag, so the working-days section starts there.
    h.fields[3].section = QStringLiteral("Giorni lavorativi");
    // The twelve time fields are appended after the day flags. Only the first sets the shift
    // section.
    for (int i = 0; i < 12; ++i) {
        FieldDef f = timeField(kOre[i], captions[i]);
        if (i == 0)
            f.section = QStringLiteral("Orari dei turni");
        h.fields.append(f);
    }
    for (const char* durata : {"DurataT1", "DurataT2", "DurataT3"}) {
        FieldDef f = decimalField(durata, "Durata", 2);
        f.width = 6;
        // durata[7] is the shift digit: in "DurataT1" index 7 is '1', giving "Durata turno 1
        // (ore)".
        f.caption = QStringLiteral("Durata turno %1 (ore)").arg(QLatin1Char(durata[7]));
        h.fields.append(f);
    }
    FieldDef festivita = lookupField("IdFestivita", "Elenco festività", "PAST_FestivitaT",
                                     "IdFestivita", "DsFestivita");
    festivita.length = 3;
    // The holidays and the use flag belong with the code: they go back to the first section.
    festivita.section = QStringLiteral("Calendario");
    festivita.inList = true;
    h.fields.append(festivita);
    h.fields.append(flagField("FlUtilizzo", "Non più in uso"));
    h.fields.last().section = QStringLiteral("Calendario");
    // Index 1 is the code; this names the section that opens the form "Calendario", the same one
    // the holiday list and use flag return to.
    h.fields[1].section = QStringLiteral("Calendario");
    h.fields[1].inList = true;
    h.fields[2].inList = true;
    h.userCode = QStringLiteral("IdCalendario");
    h.emptyText = QStringLiteral("Nessun calendario: premere Nuovo");
    h.orderBy = QStringLiteral("IdCalendario");
    h.searchColumns = {QStringLiteral("IdCalendario"), QStringLiteral("DsCalendario")};
    h.duplicateMessage = QStringLiteral("Codice già utilizzato!");
    h.lockName = QStringLiteral("CalendarioT");
    // Times of day are hours.minutes: minutes above 59 or hours above 24 are refused.
    h.validations = {[](const QVariantMap& r) {
        for (const char* name : kOre)
            controllaOra(Decimal::fromVariant(r.value(QString::fromLatin1(name))));
    }};
    // Technicians name their calendar by its code.
    h.deleteChecks = {{QStringLiteral("PAST_Tecnici"), QStringLiteral("IdCalendario"),
                       QStringLiteral("Calendario %1 assegnato a dei tecnici")}};

    TableDescription& r = d.rows;
    r.table = QStringLiteral("PAST_CalendarioR");
    r.caption = QStringLiteral("Giorni di chiusura");
    // Closure days are rows of the calendar, linked by KCalendariT and kept in NumOrdine order.
    r.fields = {counterField("KCalendariR"), linkField("KCalendariT"), linkField("NumOrdine"),
                dateField("Data", "Data", true), textField("Descrizione", "Descrizione", 50),
                flagField("FlFerie", "Ferie"), flagField("FlPermesso", "Permesso")};
    d.linkColumns = {QStringLiteral("KCalendariT")};
    d.orderColumn = QStringLiteral("NumOrdine");
    return d;
}

DocumentDescription festivitaDescription() {
    DocumentDescription d;
    TableDescription& h = d.head;
    h.table = QStringLiteral("PAST_FestivitaT");
    h.caption = QString::fromUtf8("Elenco Festività");
    h.fields = {counterField("KFestivitaT"), textField("IdFestivita", "Codice", 3, true),
                textField("DsFestivita", "Descrizione", 50), flagField("FlUtilizzo", "Non più in uso")};
    h.userCode = QStringLiteral("IdFestivita");
    h.searchColumns = {QStringLiteral("IdFestivita"), QStringLiteral("DsFestivita")};
    h.emptyText = QString::fromUtf8("Nessun elenco di festività: premere Nuovo");
    h.orderBy = QStringLiteral("IdFestivita");
    h.duplicateMessage = QStringLiteral("Codice già utilizzato!");
    h.lockName = QStringLiteral("FestivitaT");
    // Calendars name their holiday list by its code.
    h.deleteChecks = {{QStringLiteral("PAST_CalendarioT"), QStringLiteral("IdFestivita"),
                       QString::fromUtf8("Elenco festività %1 usato da dei calendari")}};

    TableDescription& r = d.rows;
    r.table = QStringLiteral("PAST_FestivitaR");
    r.caption = QString::fromUtf8("Festività");
    r.fields = {counterField("KFestivitaR"), linkField("KFestivitaT"), linkField("NumOrdine"),
                dateField("Data", "Data (ogni anno)", true),
                textField("Descrizione", "Descrizione", 50)};
    d.linkColumns = {QStringLiteral("KFestivitaT")};
    d.orderColumn = QStringLiteral("NumOrdine");
    return d;
}

TableDescription dateFestivitaDescription() {
    TableDescription d;
    d.table = QStringLiteral("PAST_DateFestivita");
    d.caption = QStringLiteral("Festivita Calendario Contratti");
    // The date itself is the key of this table, so each date can appear only once.
    FieldDef giorno = dateField("Data", "Data", true);
    giorno.key = true;
    d.fields = {giorno, textField("DsFestivita", "Descrizione", 50)};
    d.orderBy = QStringLiteral("Data");
    d.duplicateMessage = QStringLiteral("Data già presente: %1");
    d.emptyText = QString::fromUtf8("Nessuna festività: premere Nuovo");
    return d;
}

void registerCalendarWindows() {
    WindowRegistry& r = WindowRegistry::instance();
    // The factory captures the description by value, so each window opened builds its
    // DocumentController from that captured copy.
    const auto document = [](const QString& className, const DocumentDescription& description) {
        return WindowClass{className, description.head.caption, [description] {
                               return std::unique_ptr<WindowController>(
                                   std::make_unique<DocumentController>(description));
                           }};
    };
    r.registerClass(document(QStringLiteral("Tfvesk0005f"), calendariDescription()));
    r.registerClass(document(QStringLiteral("Tfvesk0029F"), festivitaDescription()));
    // The dates table is a single table with no rows, so it is registered as a code table rather
    // than a document.
    r.registerClass(codeTableClass(QStringLiteral("TFVeskViewDateFestivita"), dateFestivitaDescription()));
}

} // namespace arv
