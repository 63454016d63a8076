/*
 * Checks and writes hand-entered stock movements, as MovMagazzinoT heads with MovMagazzino rows,
 * and leaves each row's stock effect to StockService. salva runs every check first, then takes a
 * protocol for a new movement or deletes the old rows of an existing one. It then writes the head
 * and inserts the rows again, each with a counter row when the reason has a counter reason. salva
 * and elimina refuse movements whose FlTipoDocum is not 0. leggi returns only sub-number 0 rows,
 * which salva rebuilds from.
 */
#include "stockentry.h"

#include "host/numeric.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

// Wraps a Decimal so the row map keeps its type, which StockService's numero() reads back without
// going through text.
QVariant dec(const Decimal& d) {
    return QVariant::fromValue(d);
}

} // namespace

// True when the id appears in Magazzini; 0 or a negative id simply finds no row.
bool StockEntryService::magazzinoEsiste(int idMagazzino) const {
    SqlQuery q(m_db, QStringLiteral("SELECT COUNT(*) AS n FROM Magazzini WHERE IdMagazzino = :m"));
    q.bind(QStringLiteral(":m"), idMagazzino).exec();
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

// A missing head is refused as not found. A head with FlTipoDocum other than 0 is refused, and the
// message names its RifDocumento.
void StockEntryService::soloManuale(int esercizio, int protocollo) const {
    SqlQuery q(m_db, QStringLiteral("SELECT FlTipoDocum, RifDocumento FROM MovMagazzinoT "
                                    "WHERE Esercizio = :e AND Protocollo = :p"));
    q.bind(QStringLiteral(":e"), esercizio).bind(QStringLiteral(":p"), protocollo).exec();
    if (!q.next())
        throw UserError(QStringLiteral("Movimento di magazzino non trovato"));
    if (q.integer(QStringLiteral("FlTipoDocum")) != 0)
        throw UserError(QStringLiteral("Il movimento viene dal documento %1: si modifica o si "
                                       "elimina solo dal documento")
                            .arg(q.text(QStringLiteral("RifDocumento"))));
}

// The checks run in order and the first failure throws. A transfer reason without a counter reason
// is refused. Any reason with a counter reason needs a valid counter reason and an arrival
// warehouse that exists and differs from the departure warehouse.
void StockEntryService::controlla(const MovimentoManuale& m, const CausaleMagazzino& c) const {
    if (!magazzinoEsiste(m.IdMagazzino))
        throw UserError(QStringLiteral("Magazzino %1 non valido").arg(m.IdMagazzino));
    if (c.trasferimento() && !c.conContropartita())
        throw UserError(QStringLiteral("La causale di trasferimento %1 non ha una causale di "
                                       "contropartita")
                            .arg(c.IdCausale));
    if (c.conContropartita()) {
        if (!m_stock.causale(c.IdContropartita))
            throw UserError(QStringLiteral("Causale di contropartita %1 non valida")
                                .arg(c.IdContropartita));
        if (m.IdMagArrivo <= 0)
            throw UserError(QStringLiteral("Indicare il magazzino di arrivo"));
        if (!magazzinoEsiste(m.IdMagArrivo))
            throw UserError(QStringLiteral("Magazzino %1 non valido").arg(m.IdMagArrivo));
        if (m.IdMagArrivo == m.IdMagazzino)
            throw UserError(
                QStringLiteral("Il magazzino di arrivo deve essere diverso da quello di partenza"));
    }
    if (m.righe.isEmpty())
        throw UserError(QStringLiteral("Indicare almeno un rigo"));
    // Each row is looked up in Articoli with the product trimmed. A missing article, a
    // FlTipoCarico from 10 to 13 or a zero quantity is refused.
    for (const MovimentoManuale::Riga& r : m.righe) {
        SqlQuery a(m_db, QStringLiteral("SELECT FlTipoCarico FROM Articoli WHERE IdProdotto = :p"));
        a.bind(QStringLiteral(":p"), r.IdProdotto.trimmed()).exec();
        if (!a.next())
            throw UserError(QStringLiteral("Prodotto ") + r.IdProdotto +
                            QStringLiteral(" non esistente "));
        const int kind = a.integer(QStringLiteral("FlTipoCarico"));
        if (kind >= 10 && kind <= 13)
            throw UserError(QStringLiteral("Il prodotto %1 non movimenta il magazzino")
                                .arg(r.IdProdotto.trimmed()));
        if (r.Quantita.isZero())
            throw UserError(QStringLiteral("Manca quantità sul prodotto %1").arg(r.IdProdotto.trimmed()));
        // Called only for its refusal: it throws unless the unit is blank or one of the article's
        // units with a positive factor.
        m_stock.fattore(r.IdProdotto, r.IdUm);
    }
}

// Keys are collected before any row is removed. There is no SubNumOrdine filter, so counter rows
// are removed too. eliminaRiga takes each row's effect off its own IdMagazzino1, so the arrival
// warehouse's stock is also taken back.
void StockEntryService::eliminaRighe(int esercizio, int protocollo) {
    SqlQuery q(m_db, QStringLiteral("SELECT KMovMagazzino FROM MovMagazzino "
                                    "WHERE Esercizio = :e AND Protocollo = :p"));
    q.bind(QStringLiteral(":e"), esercizio).bind(QStringLiteral(":p"), protocollo).exec();
    QList<int> keys;
    while (q.next())
        keys << q.integer(QStringLiteral("KMovMagazzino"));
    for (int k : keys)
        m_stock.eliminaRiga(k);
}

// For a new movement, fills Esercizio and Protocollo into `m`. Example: a new movement dated in a
// year whose counter stands at 17 becomes protocol 18 of that year. An existing movement of 2024
// whose date moves into 2025 is refused.
void StockEntryService::salva(MovimentoManuale& m) {
    if (!m_stock.gestioneAttiva())
        throw UserError(QStringLiteral("La gestione del magazzino è disattivata"));
    if (!m.DataMovimento.isValid())
        throw UserError(QStringLiteral("Indicare la data del movimento"));
    const std::optional<int> esercizio = m_stock.esercizio(m.DataMovimento);
    if (!esercizio)
        throw UserError(QStringLiteral("Esercizio non trovato con la data del documento"));
    // Protocol 0 marks a new movement. Any other value is an existing one, which must be manual
    // and stay in its year.
    const bool nuovo = m.Protocollo == 0;
    if (!nuovo) {
        soloManuale(m.Esercizio, m.Protocollo);
        if (*esercizio != m.Esercizio)
            throw UserError(QStringLiteral("La data deve restare nell'esercizio %1").arg(m.Esercizio));
    }
    const std::optional<CausaleMagazzino> causale = m_stock.causale(m.IdCausale);
    if (!causale)
        throw UserError(QStringLiteral("Causale di magazzino non valida"));
    // Every step up to here only reads, so a refusal takes no protocol and deletes no row.
    controlla(m, *causale);

    if (nuovo) {
        const std::optional<int> protocollo = m_stock.nuovoProtocollo(*esercizio);
        if (!protocollo)
            throw UserError(QStringLiteral("Errore in lettura protocolli di magazzino"));
        m.Esercizio = *esercizio;
        m.Protocollo = *protocollo;
    } else {
        // The old rows and their stock effects go, and the rows are written again below from `m`.
        eliminaRighe(m.Esercizio, m.Protocollo);
    }
    const QString campi = QStringLiteral(
        "IdCausale = :c, DataMovimento = :d, DataCompetenza = :d2, AnnoCompetenza = :a, "
        "MeseCompetenza = :me, RifDocumento = :rif, IdOperatore = :op, IdMagazzino1 = :m1, "
        "IdMagazzino2 = :m2, IdMagArrivo = :arr, Note = :note");
    // IdMagazzino1 and IdMagazzino2 both get the departure warehouse. InternalTS starts at 1 and
    // grows by one on each save.
    SqlQuery h(m_db, nuovo ? QStringLiteral("INSERT INTO MovMagazzinoT (Esercizio, Protocollo, "
                                            "IdCausale, DataMovimento, DataCompetenza, "
                                            "AnnoCompetenza, MeseCompetenza, RifDocumento, "
                                            "IdOperatore, IdMagazzino1, IdMagazzino2, "
                                            "IdMagArrivo, Note, InternalTS) VALUES (:e, :p, :c, "
                                            ":d, :d2, :a, :me, :rif, :op, :m1, :m2, :arr, "
                                            ":note, 1)")
                           : QStringLiteral("UPDATE MovMagazzinoT SET ") + campi +
                                 QStringLiteral(", InternalTS = InternalTS + 1 "
                                                "WHERE Esercizio = :e AND Protocollo = :p"));
    // IdMagArrivo is stored only for a reason with a counter reason, and is 0 otherwise, whatever
    // `m` holds.
    const bool conArrivo = causale->conContropartita();
    h.bind(QStringLiteral(":e"), m.Esercizio)
        .bind(QStringLiteral(":p"), m.Protocollo)
        .bind(QStringLiteral(":c"), causale->IdCausale)
        .bind(QStringLiteral(":d"), m.DataMovimento)
        .bind(QStringLiteral(":d2"), m.DataMovimento)
        .bind(QStringLiteral(":a"), m.DataMovimento.year())
        .bind(QStringLiteral(":me"), m.DataMovimento.month())
        .bind(QStringLiteral(":rif"), m.RifDocumento.trimmed())
        .bind(QStringLiteral(":op"), m_idOperatore)
        .bind(QStringLiteral(":m1"), m.IdMagazzino)
        .bind(QStringLiteral(":m2"), m.IdMagazzino)
        .bind(QStringLiteral(":arr"), conArrivo ? m.IdMagArrivo : 0)
        .bind(QStringLiteral(":note"), m.Note)
        .exec();

    int numOrdine = 0;
    for (const MovimentoManuale::Riga& r : m.righe) {
        // Rows get NumOrdine 1024, 2048, 3072 and so on, the order leggi reads them back in.
        numOrdine += 1024;
        const QString um = r.IdUm.trimmed();
        // A zero price takes the standard cost times the unit's factor, which is zero when the
        // article has no cost. Valore is quantity times price rounded to two decimals: 4 × 1.255
        // gives 5.02.
        const Decimal prezzo = r.PrezzoMov.isZero()
                                   ? m_stock.prezzoMovimento(r.IdProdotto, um)
                                   : r.PrezzoMov;
        // Quantita and QuantitaDoc both hold the quantity in the row's unit. StockService adds
        // Esistenza to the row: the quantity times the unit factor, signed by the reason.
        RigaMovimento riga{{QStringLiteral("Esercizio"), m.Esercizio},
                           {QStringLiteral("Protocollo"), m.Protocollo},
                           {QStringLiteral("SubNumOrdine"), 0},
                           {QStringLiteral("NumOrdine"), numOrdine},
                           {QStringLiteral("IdCausale"), causale->IdCausale},
                           {QStringLiteral("DataMovimento"), m.DataMovimento},
                           {QStringLiteral("DataCompetenza"), m.DataMovimento},
                           {QStringLiteral("AnnoCompetenza"), m.DataMovimento.year()},
                           {QStringLiteral("MeseCompetenza"), m.DataMovimento.month()},
                           {QStringLiteral("RifDocumento"), m.RifDocumento.trimmed()},
                           {QStringLiteral("IdMagazzino1"), m.IdMagazzino},
                           {QStringLiteral("IdMagazzino2"), m.IdMagazzino},
                           {QStringLiteral("IdProdotto"), r.IdProdotto.trimmed()},
                           {QStringLiteral("IdUmDoc"), um},
                           {QStringLiteral("Quantita"), dec(r.Quantita)},
                           {QStringLiteral("QuantitaDoc"), dec(r.Quantita)},
                           {QStringLiteral("PrezzoMov"), dec(prezzo)},
                           {QStringLiteral("Prezzo"), dec(prezzo)},
                           {QStringLiteral("Valore"), dec(KRound(r.Quantita * prezzo, 2))},
                           {QStringLiteral("IdOperatore"), m_idOperatore},
                           {QStringLiteral("FlTipoDocum"), 0}};
        // inserisciRiga takes the map by value, so the key and Esistenza it adds do not reach
        // `riga`. The counter row gets its own Esistenza from the counter reason's sign.
        const int k = m_stock.inserisciRiga(riga);
        if (conArrivo) {
            // The counter row brings the same quantity into the arrival warehouse; it names
            // its row through KRigoDoc.
            riga.insert(QStringLiteral("SubNumOrdine"), 1);
            // The counter row moves the arrival warehouse and keeps the departure warehouse in
            // IdMagazzino2.
            riga.insert(QStringLiteral("IdCausale"), causale->IdContropartita);
            riga.insert(QStringLiteral("IdMagazzino1"), m.IdMagArrivo);
            riga.insert(QStringLiteral("IdMagazzino2"), m.IdMagazzino);
            riga.insert(QStringLiteral("KRigoDoc"), k);
            m_stock.inserisciRiga(riga);
        }
    }
}

// Refuses missing or document movements. Otherwise it removes the rows, counter rows included, and
// their stock effects before the head.
void StockEntryService::elimina(int esercizio, int protocollo) {
    soloManuale(esercizio, protocollo);
    eliminaRighe(esercizio, protocollo);
    SqlQuery d(m_db, QStringLiteral("DELETE FROM MovMagazzinoT WHERE Esercizio = :e AND "
                                    "Protocollo = :p"));
    d.bind(QStringLiteral(":e"), esercizio).bind(QStringLiteral(":p"), protocollo).exec();
}

// Returns nullopt when the head is missing. Only SubNumOrdine 0 rows are read, so counter rows are
// left out and salva rebuilds them. A non-zero stored PrezzoMov comes back, so saving again keeps
// that price even if the standard cost has changed since.
std::optional<MovimentoManuale> StockEntryService::leggi(int esercizio, int protocollo) const {
    SqlQuery h(m_db, QStringLiteral("SELECT * FROM MovMagazzinoT WHERE Esercizio = :e AND "
                                    "Protocollo = :p"));
    h.bind(QStringLiteral(":e"), esercizio).bind(QStringLiteral(":p"), protocollo).exec();
    if (!h.next())
        return std::nullopt;
    MovimentoManuale m;
    m.Esercizio = esercizio;
    m.Protocollo = protocollo;
    m.IdCausale = h.text(QStringLiteral("IdCausale"));
    m.DataMovimento = h.date(QStringLiteral("DataMovimento"));
    m.IdMagazzino = h.integer(QStringLiteral("IdMagazzino1"));
    m.IdMagArrivo = h.integer(QStringLiteral("IdMagArrivo"));
    m.RifDocumento = h.text(QStringLiteral("RifDocumento"));
    m.Note = h.text(QStringLiteral("Note"));
    h.finish();
    SqlQuery r(m_db, QStringLiteral("SELECT IdProdotto, IdUmDoc, Quantita, PrezzoMov "
                                    "FROM MovMagazzino WHERE Esercizio = :e AND Protocollo = :p "
                                    "AND SubNumOrdine = 0 ORDER BY NumOrdine, KMovMagazzino"));
    r.bind(QStringLiteral(":e"), esercizio).bind(QStringLiteral(":p"), protocollo).exec();
    while (r.next()) {
        m.righe.append({r.text(QStringLiteral("IdProdotto")), r.text(QStringLiteral("IdUmDoc")),
                        r.decimal(QStringLiteral("Quantita")),
                        r.decimal(QStringLiteral("PrezzoMov"))});
    }
    return m;
}

} // namespace arv
