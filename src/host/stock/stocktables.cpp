/*
 * Builds schema step kPassoMagazzino for stock. It defines the ProtMagazzino master table of stock
 * years, whose validator rejects bad or overlapping years, and the statements for movement heads,
 * movement rows and the Esistenze stock-on-hand table, with column types and the identity column
 * taken from the Dialect. stockTables describes the master table. stockStatements joins its create
 * statements, the movement tables and the master columns added at this step. stockMigration pairs
 * that function with the step number and a label.
 */
#include "stocktables.h"

#include "host/masters/masterrecord.h"
#include "host/masters/masterstore.h"
#include "host/masters/mastertables.h"
#include "platform/error.h"

namespace arv {

namespace {

/// Two stock years never share a day: the protocol of a date must be one year's.
void checkStockYear(const MasterRecord& r, MasterStore& store) {
    // Both dates are read first. The checks then run in a fixed order (positive year, both dates
    // present, end not before start, protocol not negative), so the user sees the first failing
    // one.
    const QDate from = r.date(QStringLiteral("DataInizio"));
    const QDate to = r.date(QStringLiteral("DataFine"));
    if (r.integer(QStringLiteral("Esercizio")) <= 0)
        throw UserError(QStringLiteral("L'esercizio deve essere maggiore di zero"));
    if (!from.isValid() || !to.isValid())
        throw UserError(QStringLiteral("Indicare le date di inizio e di fine dell'esercizio"));
    // Only a strictly earlier end fails, so a year of a single day passes.
    if (to < from)
        throw UserError(QStringLiteral("La data di fine validità precede quella di inizio"));
    if (r.integer(QStringLiteral("Progressivo")) < 0)
        throw UserError(QStringLiteral("Il progressivo non può essere negativo"));
    // Each stored year is compared against the record. The record's own year is skipped by its
    // Esercizio value, so saving an edited year never clashes with its stored copy.
    for (const MasterRecord& o : store.select(QStringLiteral("ProtMagazzino"))) {
        if (o.integer(QStringLiteral("Esercizio")) == r.integer(QStringLiteral("Esercizio")))
            continue;
        // Both ends are inclusive: two ranges clash when each starts on or before the other ends.
        // A year that begins on the very day another ends is therefore rejected.
        if (o.date(QStringLiteral("DataInizio")) <= to && o.date(QStringLiteral("DataFine")) >= from)
            throw UserError(QStringLiteral("Le date si sovrappongono a quelle dell'esercizio %1")
                                .arg(o.integer(QStringLiteral("Esercizio"))));
    }
}

// Produces the movement and stock-on-hand statements, with date and decimal types spelled by the
// dialect so the same text serves every database it supports.
QStringList movementTables(const Dialect& d) {
    const QString date = d.typeName(ColumnType::Date);
    const QString num = d.typeName(ColumnType::Decimal);
    QString discounts;
    // Yields five columns, Sconto1 to Sconto5. Each piece starts with a comma, so the pieces
    // append directly after the last column of the common list.
    for (int i = 1; i <= 5; ++i)
        discounts += QStringLiteral(", Sconto%1 %2 NOT NULL DEFAULT 0").arg(i).arg(num);
    // Columns both heads and rows carry, as the movements of documents fill them.
    const QString common =
        QStringLiteral("IdCausale VARCHAR(3) NOT NULL DEFAULT '', DataMovimento %1, "
                       "DataCompetenza %1, AnnoCompetenza INTEGER NOT NULL DEFAULT 0, "
                       "MeseCompetenza INTEGER NOT NULL DEFAULT 0, DataDocumento %1, "
                       "RifDocumento VARCHAR(40) NOT NULL DEFAULT '', "
                       "RifFornitore VARCHAR(40) NOT NULL DEFAULT '', "
                       "IdContoTp VARCHAR(2) NOT NULL DEFAULT '', "
                       "IdConto VARCHAR(8) NOT NULL DEFAULT '', "
                       "IdDestinazione INTEGER NOT NULL DEFAULT 0, "
                       "IdDivisa VARCHAR(3) NOT NULL DEFAULT '', Cambio %2 NOT NULL DEFAULT 0, "
                       "Datacambio %1, IdOperatore INTEGER NOT NULL DEFAULT 0, "
                       "IdMagazzino1 INTEGER NOT NULL DEFAULT 0, "
                       "IdMagazzino2 INTEGER NOT NULL DEFAULT 0, "
                       "FlTipoDocum SMALLINT NOT NULL DEFAULT 0")
            .arg(date, num) +
        discounts;
    // Each table comes before its indexes. In the heads statement the shared columns fill %1. In
    // the rows statement %1 is the dialect's identity column KMovMagazzino, %2 the shared columns
    // and %3 the decimal type.
    return {
        // Heads: KTestaDoc is the document a movement comes from (an intervention's key for
        // kind 50), so its movement is found in the year it was written whatever its date
        // becomes; IdMagArrivo is the warehouse a transfer arrives in.
        QStringLiteral("CREATE TABLE MovMagazzinoT (Esercizio INTEGER NOT NULL, "
                       "Protocollo INTEGER NOT NULL, %1, KTestaDoc INTEGER NOT NULL DEFAULT 0, "
                       "IdMagArrivo INTEGER NOT NULL DEFAULT 0, "
                       "Note VARCHAR(200) NOT NULL DEFAULT '', "
                       "InternalTS INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (Esercizio, Protocollo))")
            .arg(common),
        QStringLiteral("CREATE INDEX MovMagazzinoT_Documento ON MovMagazzinoT (FlTipoDocum, "
                       "KTestaDoc)"),
        QStringLiteral("CREATE INDEX MovMagazzinoT_Data ON MovMagazzinoT (DataMovimento)"),
        // Rows: Esistenza is the row's effect on the stock on hand of IdProdotto in
        // IdMagazzino1, in the article's first unit, as it was added: taking a row away
        // subtracts exactly what it added, whatever its reason or units became since.
        QStringLiteral(
            "CREATE TABLE MovMagazzino (%1, Esercizio INTEGER NOT NULL, "
            "Protocollo INTEGER NOT NULL, SubNumOrdine SMALLINT NOT NULL DEFAULT 0, "
            "NumOrdine INTEGER NOT NULL DEFAULT 0, %2, IdAgente1 VARCHAR(8) NOT NULL DEFAULT '', "
            "IdAgente2 VARCHAR(8) NOT NULL DEFAULT '', Partita VARCHAR(30) NOT NULL DEFAULT '', "
            "IdProgetto VARCHAR(20) NOT NULL DEFAULT '', "
            "OrdineValutaz INTEGER NOT NULL DEFAULT 0, "
            "IdStabilimento VARCHAR(8) NOT NULL DEFAULT '', IdReparto INTEGER NOT NULL DEFAULT 0, "
            "IdProdotto VARCHAR(22) NOT NULL DEFAULT '', Quantita %3 NOT NULL DEFAULT 0, "
            "Quantita2 %3 NOT NULL DEFAULT 0, PrezzoMov %3 NOT NULL DEFAULT 0, "
            "Valore %3 NOT NULL DEFAULT 0, ValoreMerce %3 NOT NULL DEFAULT 0, "
            "ValoreSecondari %3 NOT NULL DEFAULT 0, KRigoDoc INTEGER NOT NULL DEFAULT 0, "
            "IdUmDoc VARCHAR(3) NOT NULL DEFAULT '', QuantitaDoc %3 NOT NULL DEFAULT 0, "
            "FlValutazione SMALLINT NOT NULL DEFAULT 0, LivelloDB SMALLINT NOT NULL DEFAULT 0, "
            "Prezzo %3 NOT NULL DEFAULT 0, Esistenza %3 NOT NULL DEFAULT 0)")
            .arg(d.identityColumn(QStringLiteral("KMovMagazzino")), common, num),
        // A document's row moves stock once: rows entered by hand (kind 0) have no document.
        QStringLiteral("CREATE UNIQUE INDEX MovMagazzino_Documento ON MovMagazzino "
                       "(FlTipoDocum, KRigoDoc, SubNumOrdine) WHERE FlTipoDocum <> 0"),
        QStringLiteral("CREATE INDEX MovMagazzino_Testa ON MovMagazzino (Esercizio, Protocollo)"),
        // The stock on hand at a date reads only this index.
        QStringLiteral("CREATE INDEX MovMagazzino_Giacenza ON MovMagazzino (IdProdotto, "
                       "IdMagazzino1, DataMovimento, Esistenza)"),
        QStringLiteral("CREATE TABLE Esistenze (IdProdotto VARCHAR(22) NOT NULL, "
                       "IdMagazzino INTEGER NOT NULL, Esistenza %1 NOT NULL DEFAULT 0, "
                       "PRIMARY KEY (IdProdotto, IdMagazzino))")
            .arg(num),
        QStringLiteral("CREATE INDEX Esistenze_Magazzino ON Esistenze (IdMagazzino, IdProdotto)"),
    };
}

} // namespace

// The year number is the key. usedBy links the year to MovMagazzinoT.Esercizio, with the message
// naming a year that still has movements. checkStockYear runs as the validator on each save.
QList<MasterTable> stockTables() {
    MasterTable t(QStringLiteral("ProtMagazzino"), QStringLiteral("Esercizi di magazzino"));
    t.integer(QStringLiteral("Esercizio"), QStringLiteral("Esercizio"))
        .date(QStringLiteral("DataInizio"), QStringLiteral("Data inizio"))
        .date(QStringLiteral("DataFine"), QStringLiteral("Data fine"))
        .integer(QStringLiteral("Progressivo"), QStringLiteral("Ultimo protocollo"))
        .listed({QStringLiteral("Esercizio"), QStringLiteral("DataInizio"),
                 QStringLiteral("DataFine"), QStringLiteral("Progressivo")})
        .key({QStringLiteral("Esercizio")})
        .usedBy(QStringLiteral("MovMagazzinoT"), {QStringLiteral("Esercizio")},
                QStringLiteral("L'esercizio %1 ha movimenti di magazzino"))
        .validator(checkStockYear);
    return {t};
}

// The order matters: the master table's statements first, then the movement tables, then the
// master columns this step adds. Each later group depends only on what came before it.
QStringList stockStatements(const Dialect& d) {
    QStringList out;
    for (const MasterTable& t : stockTables())
        out << t.createStatements(d);
    out << movementTables(d);
    return out + masterColumnsAdded(d, kPassoMagazzino);
}

// The step number, a description shown for the step, and the function that yields its statements
// for a given dialect.
HostMigration stockMigration() {
    return {kPassoMagazzino,
            QStringLiteral("Magazzino: esercizi, movimenti, esistenze, costo standard"),
            stockStatements};
}

} // namespace arv
