#include "masterrecord.h"
#include "mastertables.h"
#include "platform/error.h"

namespace arv {

namespace {

// Texts of the masters in the customers' languages: for now the articles' descriptions and
// notes, read by the documents written in the customer's language.
MasterTable traduzioni() {
    MasterTable t(QStringLiteral("Traduzioni"), QStringLiteral("Traduzioni"));
    t.code(QStringLiteral("Tabella"), 30, QStringLiteral("Tabella"))
        .offers({{QStringLiteral("Articoli"), QStringLiteral("Articoli")}})
        .code(QStringLiteral("Codice"), 30, QStringLiteral("Codice"))
        .small(QStringLiteral("IdLingua"), QStringLiteral("Lingua"))
        .picks(languagePick())
        .text(QStringLiteral("Descrizione"), 255, QStringLiteral("Descrizione"))
        .memo(QStringLiteral("Note"), QStringLiteral("Note"))
        .listed({QStringLiteral("Tabella"), QStringLiteral("Codice"), QStringLiteral("IdLingua"),
                 QStringLiteral("Descrizione")})
        .userCode(QStringLiteral("Codice"))
        .key({QStringLiteral("Tabella"), QStringLiteral("Codice"), QStringLiteral("IdLingua")})
        // The code is an article's only when the table is the articles'.
        .lookup({{QStringLiteral("Codice")},
                 QStringLiteral("Articoli"),
                 {QStringLiteral("IdProdotto")},
                 QStringLiteral("Articolo inesistente: %1"),
                 {},
                 {QStringLiteral("Tabella"), QStringLiteral("Articoli")}})
        .validator([](const MasterRecord& r, MasterStore&) {
            if (r.text(QStringLiteral("Tabella")).trimmed().isEmpty())
                throw UserError(QStringLiteral("Indicare la tabella tradotta"));
            if (r.text(QStringLiteral("Codice")).trimmed().isEmpty())
                throw UserError(QStringLiteral("Indicare il codice tradotto"));
            if (r.integer(QStringLiteral("IdLingua")) < 1)
                throw UserError(QStringLiteral("Indicare la lingua (1 o più)"));
        });
    return t;
}

// Progressive balances of the accounts by year, recomputed from the definitive invoices by
// ricalcolaSaldiProgressivi(): never typed in.
MasterTable saldiConti() {
    MasterTable t(QStringLiteral("SaldiConti"), QStringLiteral("Saldi progressivi dei conti"));
    t.code(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto"))
        .code(QStringLiteral("IdConto"), 8, QStringLiteral("Conto"))
        .small(QStringLiteral("Anno"), QStringLiteral("Anno"))
        .decimal(QStringLiteral("Fatturato"), QStringLiteral("Fatturato"))
        .integer(QStringLiteral("NumDocumenti"), QStringLiteral("Documenti"))
        .date(QStringLiteral("DataAggiornamento"), QStringLiteral("Aggiornato il"))
        .listed({QStringLiteral("IdContoTp"), QStringLiteral("IdConto"), QStringLiteral("Anno"),
                 QStringLiteral("Fatturato")})
        .key({QStringLiteral("IdContoTp"), QStringLiteral("IdConto"), QStringLiteral("Anno")});
    return t;
}

} // namespace

QList<MasterTable> languageTables() {
    return {MasterTable(QStringLiteral("Lingue"), QStringLiteral("Lingue dei documenti"))
                .small(QStringLiteral("IdLingua"), QStringLiteral("Lingua"))
                .text(QStringLiteral("DsLingua"), 40, QStringLiteral("Descrizione"))
                .key({QStringLiteral("IdLingua")})
                .userCode(QStringLiteral("IdLingua"))
                .validator([](const MasterRecord& r, MasterStore&) {
                    if (r.integer(QStringLiteral("IdLingua")) < 1)
                        throw UserError(QStringLiteral("Il codice della lingua parte da 1"));
                    if (r.text(QStringLiteral("DsLingua")).trimmed().isEmpty())
                        throw UserError(QStringLiteral("Indicare il nome della lingua"));
                })};
}

QStringList languageStatements(const Dialect& d) {
    QStringList out;
    for (const MasterTable& t : languageTables())
        out << t.createStatements(d);
    // The languages already in use get a name the users can change, so that every number a
    // customer, a translation or a template holds is found in the list.
    out << QStringLiteral(
        "INSERT INTO Lingue (IdLingua, DsLingua) SELECT u.IdLingua, 'Lingua ' || u.IdLingua "
        "FROM (SELECT IdLingua FROM Clienti UNION SELECT IdLingua FROM Traduzioni "
        "UNION SELECT IdLingua FROM ModelliWordD UNION SELECT IdLingua FROM FattureCliTeste) u "
        "WHERE u.IdLingua > 0");
    return out;
}

QList<MasterTable> serviceTables() {
    return {traduzioni(), saldiConti()};
}

} // namespace arv
