#include "finestrecore.h"

#include "host/window/windowregistry.h"

namespace arv {

TableDescription preferenzeUtentiDescription() {
    TableDescription d;
    d.table = QStringLiteral("PAST_PreferenzeUtenti");
    d.caption = QStringLiteral("Preferenze Utenti/Operatori");
    d.fields = {
        FieldDef{.name = QStringLiteral("IdUtente"),
                 .caption = QStringLiteral("Utente"),
                 .type = FieldType::Lookup,
                 .key = true,
                 .required = true,
                 .width = 40,
                 .lookup = LookupDef{.table = QStringLiteral("Utenti"),
                                     .codeColumn = QStringLiteral("IdUtente"),
                                     .textColumn = QStringLiteral("DsUtente"),
                                     .integerCode = true}},
        FieldDef{.name = QStringLiteral("FlLetturaContratti"),
                 .caption = QStringLiteral("Abilita Lettura/Conferma contratti"),
                 .type = FieldType::Flag},
    };
    d.orderBy = QStringLiteral("IdUtente");
    d.duplicateMessage = QStringLiteral("Dati utente già configurati");
    return d;
}

void registerCoreWindows() {
    WindowRegistry::instance().registerClass(
        codeTableClass(QStringLiteral("TFVeskViewUtentiPreferenze"), preferenzeUtentiDescription()));
}

} // namespace arv
