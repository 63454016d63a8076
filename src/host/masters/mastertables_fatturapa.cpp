/*
 * Supplies the fixed lists and tables of the electronic invoice: the payment-method choices MP01
 * to MP23, a check on VAT nature codes, and the two tables for exported files and their
 * progressive. electronicInvoiceStatements turns those tables into create statements for a
 * dialect, seeds the progressive row, and appends the columns that other tables gain at the
 * kPassoFatturaPA step.
 */
#include "mastertables.h"

namespace arv {

MasterTextChoices modalitaPagamentoSdI() {
    static const char* const names[] = {"Contanti",
                                        "Assegno",
                                        "Assegno circolare",
                                        "Contanti presso Tesoreria",
                                        "Bonifico",
                                        "Vaglia cambiario",
                                        "Bollettino bancario",
                                        "Carta di pagamento",
                                        "RID",
                                        "RID utenze",
                                        "RID veloce",
                                        "RIBA",
                                        "MAV",
                                        "Quietanza erario",
                                        "Giroconto su conti di contabilità speciale",
                                        "Domiciliazione bancaria",
                                        "Domiciliazione postale",
                                        "Bollettino di c/c postale",
                                        "SEPA Direct Debit",
                                        "SEPA Direct Debit CORE",
                                        "SEPA Direct Debit B2B",
                                        "Trattenuta su somme già riscosse",
                                        "PagoPA"};
    MasterTextChoices out;
    // The bound 23 must equal the number of names above. Each code comes from the index plus one,
    // padded to two digits with zeros, so i = 0 gives MP01 and i = 22 gives MP23, labelled "MP23 -
    // PagoPA".
    for (int i = 0; i < 23; ++i) {
        const QString code = QStringLiteral("MP%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        // fromUtf8 keeps the accented letter in "Trattenuta su somme già riscosse" intact.
        out.append({code, code + QStringLiteral(" - ") + QString::fromUtf8(names[i])});
    }
    return out;
}

bool naturaAmmessa(const QString& natura) {
    static const QStringList valid = {
        QStringLiteral("N1"),   QStringLiteral("N2.1"), QStringLiteral("N2.2"),
        QStringLiteral("N3.1"), QStringLiteral("N3.2"), QStringLiteral("N3.3"),
        QStringLiteral("N3.4"), QStringLiteral("N3.5"), QStringLiteral("N3.6"),
        QStringLiteral("N4"),   QStringLiteral("N5"),   QStringLiteral("N6.1"),
        QStringLiteral("N6.2"), QStringLiteral("N6.3"), QStringLiteral("N6.4"),
        QStringLiteral("N6.5"), QStringLiteral("N6.6"), QStringLiteral("N6.7"),
        QStringLiteral("N6.8"), QStringLiteral("N6.9"), QStringLiteral("N7")};
    // An exact, case-sensitive match against the 21 listed codes. N2 on its own is refused, since
    // only its subcodes N2.1 and N2.2 are listed; lower-case n1 and an empty string are refused
    // too.
    return valid.contains(natura);
}

// Builds the file log and the progressive table. electronicInvoiceStatements creates them in this
// order.
QList<MasterTable> electronicInvoiceTables() {
    QList<MasterTable> out;
    // One row per file written: which invoice, under which progressive and name, when and by
    // whom. An invoice exported again gets a row of its own.
    out << MasterTable(QStringLiteral("FatturePAFile"),
                       QStringLiteral("File delle fatture elettroniche"))
               .identity(QStringLiteral("KFatturaPAFile"))
               .integer(QStringLiteral("KFattCliT"), QStringLiteral("Fattura"))
               .text(QStringLiteral("Documento"), 30, QStringLiteral("Numero documento"))
               .date(QStringLiteral("DataDocumento"), QStringLiteral("Data documento"))
               .text(QStringLiteral("IdCliente"), 8, QStringLiteral("Cliente"))
               .text(QStringLiteral("Progressivo"), 5, QStringLiteral("Progressivo"))
               .text(QStringLiteral("NomeFile"), 60, QStringLiteral("File"))
               .text(QStringLiteral("Formato"), 5, QStringLiteral("Formato"))
               .text(QStringLiteral("DataOra"), 19, QStringLiteral("Esportato il"))
               .integer(QStringLiteral("IdUtente"), QStringLiteral("Utente"))
               .userCode(QStringLiteral("NomeFile"))
               .listed({QStringLiteral("Documento"), QStringLiteral("DataDocumento"),
                        QStringLiteral("IdCliente"), QStringLiteral("Progressivo"),
                        QStringLiteral("NomeFile"), QStringLiteral("Formato"),
                        QStringLiteral("DataOra")})
               .index({QStringLiteral("KFattCliT")})
               .index({QStringLiteral("NomeFile")}, true);
    // The company-wide progressive of the files: one row, locked while an export takes it.
    out << MasterTable(QStringLiteral("FatturePAProgressivo"),
                       QStringLiteral("Progressivo dei file delle fatture elettroniche"))
               .small(QStringLiteral("IdProgressivo"), QStringLiteral("Progressivo"))
               .integer(QStringLiteral("Ultimo"), QStringLiteral("Ultimo numero"))
               .key({QStringLiteral("IdProgressivo")});
    return out;
}

QStringList electronicInvoiceStatements(const Dialect& d) {
    // Each table contributes its own create statements for the dialect. The INSERT comes after
    // them, so the single progressive row, number 1 with Ultimo 0, goes into a table that already
    // exists; the columns added at kPassoFatturaPA come last.
    QStringList out;
    for (const MasterTable& t : electronicInvoiceTables())
        out << t.createStatements(d);
    out << QStringLiteral("INSERT INTO FatturePAProgressivo (IdProgressivo, Ultimo) VALUES (1, 0)");
    return out + masterColumnsAdded(d, kPassoFatturaPA);
}

} // namespace arv
