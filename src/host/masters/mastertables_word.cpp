/*
 * Describes the tables of word-processor templates: ModelliWordT holds one row per template code
 * and document kind, and ModelliWordD one row per template file that points back to its header
 * through the identity KModelloT. A lookup keeps each file on an existing header. The header's
 * usedBy check refuses deletion while files still reference the header, so the files must be
 * removed first. wordTemplateTables returns both tables, header first.
 */
#include "masterrecord.h"
#include "mastertables.h"
#include "platform/error.h"

namespace arv {

namespace {

// Word-processor templates of the documents the host and its modules write (contracts and
// cancellation letters are kind 120): a template code per kind, and for each the file of every
// user and language, user 0 and language 0 being the common ones.

MasterTable modelliWordT() {
    MasterTable t(QStringLiteral("ModelliWordT"), QStringLiteral("Modelli Word"));
    // Detail rows store this identity, not the typed code IdModello; the document-kind field is
    // given 120, and the named choices put 120 ahead of the entries of documentKinds().
    t.identity(QStringLiteral("KModelloT"))
        .code(QStringLiteral("IdModello"), 3, QStringLiteral("Modello"))
        .text(QStringLiteral("DsModello"), 60, QStringLiteral("Descrizione"))
        .small(QStringLiteral("FlTipoDocumento"), QStringLiteral("Tipo documento"), 120)
        .named(MasterChoices{{120, QStringLiteral("Contratti e disdette")}} + documentKinds())
        .listed({QStringLiteral("IdModello"), QStringLiteral("DsModello"),
                 QStringLiteral("FlTipoDocumento")})
        .userCode(QStringLiteral("IdModello"))
        .index({QStringLiteral("IdModello"), QStringLiteral("FlTipoDocumento")}, true)
        .usedBy(QStringLiteral("ModelliWordD"), {QStringLiteral("KModelloT")},
                QStringLiteral("Il modello %1 ha dei file: eliminarli prima"))
        .validator([](const MasterRecord& r, MasterStore&) {
            if (r.text(QStringLiteral("IdModello")).trimmed().isEmpty())
                throw UserError(QStringLiteral("Indicare il codice del modello"));
        });
    return t;
}

MasterTable modelliWordD() {
    MasterTable t(QStringLiteral("ModelliWordD"), QStringLiteral("File dei modelli Word"));
    // User and language are integers where 0 stands for every user or every language, and the
    // index joins template, user and language, so a file can be set for one user and language or
    // fall back to the common ones.
    t.identity(QStringLiteral("KModelloD"))
        .integer(QStringLiteral("KModelloT"), QStringLiteral("Modello"))
        .integer(QStringLiteral("IdUtente"), QStringLiteral("Utente (0 tutti)"))
        .picks({QStringLiteral("Utenti"), QStringLiteral("IdUtente"), QStringLiteral("DsUtente")})
        .small(QStringLiteral("IdLingua"), QStringLiteral("Lingua (0 tutte)"))
        .picks(languagePick())
        .text(QStringLiteral("PathModello"), 255, QStringLiteral("File del modello (.docx)"))
        .index(
            {QStringLiteral("KModelloT"), QStringLiteral("IdUtente"), QStringLiteral("IdLingua")},
            true)
        .lookup({{QStringLiteral("KModelloT")},
                 QStringLiteral("ModelliWordT"),
                 {QStringLiteral("KModelloT")},
                 QStringLiteral("Modello Word inesistente: %1")})
        .validator([](const MasterRecord& r, MasterStore&) {
            if (r.text(QStringLiteral("PathModello")).trimmed().isEmpty())
                throw UserError(QStringLiteral("Indicare il file del modello"));
            // Only negative users are refused, since 0 means all users; the language gets no such
            // check here.
            if (r.integer(QStringLiteral("IdUtente")) < 0)
                throw UserError(QStringLiteral("Utente non valido"));
        });
    return t;
}

} // namespace

QList<MasterTable> wordTemplateTables() {
    return {modelliWordT(), modelliWordD()};
}

} // namespace arv
