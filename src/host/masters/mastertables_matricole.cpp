/*
 * Declares the serial-number register and the merchandise categories as master tables, and turns
 * them into the statements of the serial-number step. serialTables builds the two definitions.
 * serialStatements asks each definition for its create statements, then appends the column
 * additions of step kPassoMatricole and one index on Articoli.
 */
#include "mastertables.h"

namespace arv {

QList<MasterTable> serialTables() {
    // The serial register's key pairs product and serial, so the same serial may recur under
    // different products. The second index covers IdMatricola on its own. The lookup refuses a
    // product code that Articoli does not hold.
    QList<MasterTable> out;
    // The register of the serial numbers each article is known to have: the module's checks
    // ask for a pair missing from it.
    out << MasterTable(QStringLiteral("MATMatricole"), QStringLiteral("Matricole degli articoli"))
               .code(QStringLiteral("IdProdotto"), 22, QStringLiteral("Codice prodotto"))
               .code(QStringLiteral("IdMatricola"), 40, QStringLiteral("Matricola"))
               .text(QStringLiteral("Descrizione"), 60, QStringLiteral("Descrizione"))
               .date(QStringLiteral("DataCarico"), QStringLiteral("Data carico"))
               .listed({QStringLiteral("IdProdotto"), QStringLiteral("IdMatricola"),
                        QStringLiteral("Descrizione")})
               .key({QStringLiteral("IdProdotto"), QStringLiteral("IdMatricola")})
               .index({QStringLiteral("IdMatricola")})
               .lookup({{QStringLiteral("IdProdotto")},
                        QStringLiteral("Articoli"),
                        {QStringLiteral("IdProdotto")},
                        QStringLiteral("Codice prodotto non valido: %1")});
    // Keyed on the category code alone. Deleting a category is refused while any Articoli row
    // still names it in IdCategoria.
    out << MasterTable(QStringLiteral("CategorieMerc"),
                       QStringLiteral("Categorie merceologiche"))
               .code(QStringLiteral("IdCategoria"), 8, QStringLiteral("Categoria"))
               .text(QStringLiteral("DsCategoria"), 50, QStringLiteral("Descrizione"))
               .key({QStringLiteral("IdCategoria")})
               .usedBy(QStringLiteral("Articoli"), {QStringLiteral("IdCategoria")},
                       QStringLiteral("La categoria %1 è usata negli articoli"));
    return out;
}

QStringList serialStatements(const Dialect& d) {
    QStringList out;
    // Each definition contributes its own statements, in the order serialTables lists them.
    for (const MasterTable& t : serialTables())
        out << t.createStatements(d);
    out << masterColumnsAdded(d, kPassoMatricole);
    // Articoli is not created by this list, so this index needs that table and its IdCategoria
    // column to exist by the time the statements run.
    out << QStringLiteral("CREATE INDEX Articoli_Categoria ON Articoli (IdCategoria)");
    return out;
}

} // namespace arv
