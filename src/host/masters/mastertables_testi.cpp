/*
 * Describes two master tables, fixed texts and recovery items, as MasterTable values built by
 * chained calls, and returns them either as a list or as the creation statements for a Dialect.
 * Each table gives its columns with width and caption, the columns listed, a key on the code, an
 * index on the description and a validator that refuses a blank description. The recovery items
 * also tie each accounting code to the table that holds it through lookups. Each lookup carries
 * the message shown when the code is not found.
 */
#include "masterrecord.h"
#include "mastertables.h"
#include "platform/error.h"

namespace arv {

namespace {

// Trims before testing, so a description of spaces alone is refused like an empty one; the message
// is decoded as UTF-8 so its accented Italian text reaches the user intact.
void checkDescription(const MasterRecord& r, const QString& column, const char* message) {
    // Both tables are picked by code or description: a row without one cannot be found by it.
    if (r.text(column).trimmed().isEmpty())
        throw UserError(QString::fromUtf8(message));
}

// Texts typed once and taken into the description rows of the documents.
MasterTable testiFissi() {
    // The first name is the one other tables use to reach this one, as the lookups below do with
    // Iva or PianoConti.
    MasterTable t(QStringLiteral("TestiFissi"), QStringLiteral("Testi Fissi"));
    t.code(QStringLiteral("IdTesto"), 10, QStringLiteral("Codice"))
        .text(QStringLiteral("DsTesto"), 60, QStringLiteral("Descrizione"))
        .memo(QStringLiteral("Testo"), QStringLiteral("Testo"))
        .listed({QStringLiteral("IdTesto"), QStringLiteral("DsTesto")})
        .key({QStringLiteral("IdTesto")})
        .index({QStringLiteral("DsTesto")})
        .validator([](const MasterRecord& r, MasterStore&) {
            checkDescription(r, QStringLiteral("DsTesto"), "Indicare la descrizione del testo");
        });
    return t;
}

// Expenses recovered from the customer (travel, call fee, disposal): a valued row takes its
// description and its accounting codes from the item chosen.
MasterTable vociRecupero() {
    MasterTable t(QStringLiteral("VociRecupero"), QStringLiteral("Voci di Recupero"));
    // Each accounting code is plain text checked by its lookup below: source columns, target
    // table, target columns, then a message whose %1 takes the value; the account lookup also
    // carries the pair IdContoTp and "SC", a fixed value the PianoConti row is matched on.
    t.code(QStringLiteral("IdVoceRecupero"), 10, QStringLiteral("Codice"))
        .text(QStringLiteral("DsVoceRecupero"), 60, QStringLiteral("Descrizione"))
        .text(QStringLiteral("IdIva"), 3, QStringLiteral("Codice IVA"))
        .text(QStringLiteral("IdTipoRicavo"), 3, QStringLiteral("Tipo ricavo"))
        .text(QStringLiteral("IdConto"), 8, QStringLiteral("Conto di ricavo"))
        .text(QStringLiteral("IdContoCCR"), 15, QStringLiteral("Centro di costo/ricavo"))
        .text(QStringLiteral("IdVoceCR"), 15, QStringLiteral("Voce di costo/ricavo"))
        .text(QStringLiteral("IdCommessa"), 15, QStringLiteral("Commessa"))
        .listed({QStringLiteral("IdVoceRecupero"), QStringLiteral("DsVoceRecupero"),
                 QStringLiteral("IdIva"), QStringLiteral("IdConto")})
        .key({QStringLiteral("IdVoceRecupero")})
        .index({QStringLiteral("DsVoceRecupero")})
        .lookup({{QStringLiteral("IdIva")},
                 QStringLiteral("Iva"),
                 {QStringLiteral("IdIva")},
                 QStringLiteral("Codice Iva errato: %1")})
        .lookup({{QStringLiteral("IdTipoRicavo")},
                 QStringLiteral("TipiRicavo"),
                 {QStringLiteral("IdTipoRicavo")},
                 QStringLiteral("Tipo ricavo errato: %1")})
        .lookup({{QStringLiteral("IdConto")},
                 QStringLiteral("PianoConti"),
                 {QStringLiteral("IdConto")},
                 QStringLiteral("Conto di ricavo non valido: %1"),
                 {{QStringLiteral("IdContoTp"), QStringLiteral("SC")}}})
        .lookup({{QStringLiteral("IdContoCCR")},
                 QStringLiteral("CentriCR"),
                 {QStringLiteral("IdContoCCR")},
                 QStringLiteral("Codice centro di costo/ricavo %1 non valido")})
        .lookup({{QStringLiteral("IdVoceCR")},
                 QStringLiteral("VociCR"),
                 {QStringLiteral("IdVoceCR")},
                 QStringLiteral("Codice voce di costo/ricavo %1 non valido")})
        .lookup({{QStringLiteral("IdCommessa")},
                 QStringLiteral("Commesse"),
                 {QStringLiteral("IdCommessa")},
                 QStringLiteral("Commessa inesistente: %1")})
        .validator([](const MasterRecord& r, MasterStore&) {
            checkDescription(r, QStringLiteral("DsVoceRecupero"),
                             "Indicare la descrizione della voce di recupero");
        });
    return t;
}

} // namespace

// Builds new table descriptions on every call, fixed texts first.
QList<MasterTable> rowTextTables() {
    return {testiFissi(), vociRecupero()};
}

QStringList rowTextStatements(const Dialect& d) {
    // Statements are concatenated table by table in the order of rowTextTables, so those of
    // TestiFissi come before those of VociRecupero.
    QStringList out;
    for (const MasterTable& t : rowTextTables())
        out << t.createStatements(d);
    return out;
}

} // namespace arv
