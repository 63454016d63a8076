/*
 * Reads and writes MovMagazzino rows and keeps Esistenze, the running stock per product and
 * warehouse, in step with them. inserisciRiga and aggiornaRiga go through scrivi. scrivi computes
 * the row's Esistenza from its reason, unit factor and quantity, stores it in the row, and adds it
 * to Esistenze for IdMagazzino1. aggiornaRiga and eliminaRiga first take the old row's Esistenza
 * off. giacenza and elencoGiacenze read either the running stock or, for a date, the sum of row
 * effects up to it, and verifica lists the pairs where the two disagree.
 */
#include "stockservice.h"

#include "host/hostsettings.h"
#include "host/numeric.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <QMap>

namespace arv {

namespace {

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* n : list)
        out << QString::fromLatin1(n);
    return out;
}

// The trailing space lets callers append the WHERE clause directly.
const QString kSelectRiga = QStringLiteral("SELECT * FROM MovMagazzino ");

// Date columns are read with date() and bound as dates, or as a typed NULL when not valid.
const QStringList& colonneData() {
    static const QStringList c = names({"DataMovimento", "DataCompetenza", "DataDocumento", "Datacambio"});
    return c;
}

// Numeric columns are read as Decimal, so quantities, prices and effects keep their decimals.
const QStringList& colonneNumero() {
    static const QStringList c = names({"Cambio",   "Sconto1",  "Sconto2",     "Sconto3",
                               "Sconto4",  "Sconto5",  "Quantita",    "Quantita2",
                               "PrezzoMov", "Valore",  "ValoreMerce", "ValoreSecondari",
                               "QuantitaDoc", "Prezzo", "Esistenza"});
    return c;
}

// Builds a row map with every column of colonneRiga, typed by the two lists above, plus
// KMovMagazzino, which colonneRiga does not contain.
RigaMovimento leggi(const SqlQuery& q) {
    RigaMovimento out;
    for (const QString& c : StockService::colonneRiga()) {
        if (colonneData().contains(c))
            out.insert(c, q.date(c));
        else if (colonneNumero().contains(c))
            out.insert(c, QVariant::fromValue(q.decimal(c)));
        else
            out.insert(c, q.value(c));
    }
    out.insert(QStringLiteral("KMovMagazzino"), q.integer(QStringLiteral("KMovMagazzino")));
    return out;
}

// Units match when they are equal after trimming and ignoring case: " cf" matches "CF".
bool stessaUnita(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString testo(const RigaMovimento& r, const char* c) {
    return r.value(QString::fromLatin1(c)).toString().trimmed();
}

// A Decimal stored through QVariant::fromValue is taken directly. A null value gives the default
// Decimal, and anything else is parsed from its text.
Decimal numero(const RigaMovimento& r, const char* c) {
    const QVariant v = r.value(QString::fromLatin1(c));
    if (v.metaType().id() == qMetaTypeId<Decimal>())
        return v.value<Decimal>();
    return v.isNull() ? Decimal() : Decimal::fromString(v.toString());
}

} // namespace

// The only column names scrivi accepts in a row map; KMovMagazzino is handled apart from them.
const QStringList& StockService::colonneRiga() {
    static const QStringList columns = [] {
        QStringList c = names({"Esercizio", "Protocollo", "SubNumOrdine", "NumOrdine", "IdCausale",
                      "DataMovimento", "DataCompetenza", "AnnoCompetenza", "MeseCompetenza",
                      "DataDocumento", "RifDocumento", "RifFornitore", "IdContoTp", "IdConto",
                      "IdDestinazione", "IdDivisa", "Cambio", "Datacambio", "IdOperatore",
                      "IdMagazzino1", "IdMagazzino2", "FlTipoDocum", "Sconto1", "Sconto2",
                      "Sconto3", "Sconto4", "Sconto5", "IdAgente1", "IdAgente2", "Partita",
                      "IdProgetto", "OrdineValutaz", "IdStabilimento", "IdReparto", "IdProdotto",
                      "Quantita", "Quantita2", "PrezzoMov", "Valore", "ValoreMerce",
                      "ValoreSecondari", "KRigoDoc", "IdUmDoc", "QuantitaDoc", "FlValutazione",
                      "LivelloDB", "Prezzo", "Esistenza"});
        return c;
    }();
    return columns;
}

int StockService::interruttore() const {
    return readIntSetting(m_config, QStringLiteral("HOST"), QStringLiteral("MAGAZZINO"),
                          QStringLiteral("FlGestioneMagazzino"), 1, 0, 9);
}

// Returns the stock year whose range contains the date, both ends included. It returns nullopt for
// an invalid date or no match. With overlapping ranges, the row the database returns first wins.
std::optional<int> StockService::esercizio(const QDate& data) const {
    if (!data.isValid())
        return std::nullopt;
    SqlQuery q(m_db, QStringLiteral("SELECT Esercizio FROM ProtMagazzino "
                                    "WHERE DataInizio <= :d AND DataFine >= :d2"));
    q.bind(QStringLiteral(":d"), data).bind(QStringLiteral(":d2"), data).exec();
    if (!q.next())
        return std::nullopt;
    return q.integer(QStringLiteral("Esercizio"));
}

// Increments the year's counter and returns the new value in one statement: a counter at 17 yields
// 18. A year with no ProtMagazzino row updates nothing and gives nullopt.
std::optional<int> StockService::nuovoProtocollo(int esercizio) {
    SqlQuery q(m_db, QStringLiteral("UPDATE ProtMagazzino SET Progressivo = Progressivo + 1 "
                                    "WHERE Esercizio = :e RETURNING Progressivo"));
    q.bind(QStringLiteral(":e"), esercizio).exec();
    if (!q.next())
        return std::nullopt;
    const int n = q.integer(QStringLiteral("Progressivo"));
    q.finish();
    return n;
}

// A blank id returns nullopt without a query. The id is trimmed for the lookup, and IdCausale and
// IdContropartita are trimmed as read.
std::optional<CausaleMagazzino> StockService::causale(const QString& idCausale) const {
    if (idCausale.trimmed().isEmpty())
        return std::nullopt;
    SqlQuery q(m_db, QStringLiteral("SELECT IdCausale, DsCausale, FlClasse, FlEsistenza, "
                                    "IdContropartita, FlPartita FROM CausaliMag "
                                    "WHERE IdCausale = :c"));
    q.bind(QStringLiteral(":c"), idCausale.trimmed()).exec();
    if (!q.next())
        return std::nullopt;
    CausaleMagazzino c;
    c.IdCausale = q.text(QStringLiteral("IdCausale")).trimmed();
    c.DsCausale = q.text(QStringLiteral("DsCausale"));
    c.FlClasse = q.integer(QStringLiteral("FlClasse"));
    c.FlEsistenza = q.integer(QStringLiteral("FlEsistenza"));
    c.IdContropartita = q.text(QStringLiteral("IdContropartita")).trimmed();
    c.FlPartita = q.integer(QStringLiteral("FlPartita"));
    return c;
}

// A blank unit or the first unit gives 1. Otherwise units 2 and 3 are tried in order, and the
// first that matches with a factor above zero wins: with IdUM2 "CF" and FattConv2 12, "cf" gives
// 12. A matching unit with factor 0, an unknown unit or a missing article throws UserError.
Decimal StockService::fattore(const QString& idProdotto, const QString& idUm) const {
    SqlQuery q(m_db, QStringLiteral("SELECT IdUM1, IdUM2, FattConv2, IdUM3, FattConv3 "
                                    "FROM Articoli WHERE IdProdotto = :p"));
    q.bind(QStringLiteral(":p"), idProdotto.trimmed()).exec();
    if (!q.next())
        throw UserError(QStringLiteral("Prodotto ") + idProdotto + QStringLiteral(" non esistente "));
    if (idUm.trimmed().isEmpty() || stessaUnita(idUm, q.text(QStringLiteral("IdUM1"))))
        return Decimal(1);
    for (int n : {2, 3}) {
        const QString um = q.text(QStringLiteral("IdUM%1").arg(n));
        const Decimal f = q.decimal(QStringLiteral("FattConv%1").arg(n));
        if (!um.trimmed().isEmpty() && stessaUnita(idUm, um) && f > Decimal(0))
            return f;
    }
    throw UserError(QStringLiteral("Unità di misura %1 non prevista per il prodotto %2")
                        .arg(idUm.trimmed(), idProdotto.trimmed()));
}

// Zero when the article is missing or has no standard cost. Otherwise it is the cost times the
// unit factor, rounded to six decimals: cost 1.50 in a unit of factor 12 gives 18. An unknown unit
// still throws from fattore.
Decimal StockService::prezzoMovimento(const QString& idProdotto, const QString& idUm) const {
    SqlQuery q(m_db, QStringLiteral("SELECT CostoStandard FROM Articoli WHERE IdProdotto = :p"));
    q.bind(QStringLiteral(":p"), idProdotto.trimmed()).exec();
    if (!q.next())
        return Decimal();
    const Decimal costo = q.decimal(QStringLiteral("CostoStandard"));
    if (costo.isZero())
        return Decimal();
    return KRound(costo * fattore(idProdotto, idUm), 6);
}

// An unknown reason throws. A reason with FlEsistenza 0, or a row without a product, has no
// effect. Otherwise the effect is quantity times factor, negated for a negative FlEsistenza: 2 CF
// of factor 12 with FlEsistenza -1 gives -24.
Decimal StockService::effetto(const RigaMovimento& riga) const {
    const std::optional<CausaleMagazzino> c = causale(testo(riga, "IdCausale"));
    if (!c)
        throw UserError(QStringLiteral("Causale di magazzino non valida"));
    const QString prodotto = testo(riga, "IdProdotto");
    if (c->FlEsistenza == 0 || prodotto.isEmpty())
        return Decimal();
    // Both databases keep six decimals: a factor's own decimals must not push the product past.
    const Decimal q = KRound(numero(riga, "Quantita") * fattore(prodotto, testo(riga, "IdUmDoc")), 6);
    return c->FlEsistenza < 0 ? -q : q;
}

void StockService::scrivi(std::optional<int> k, RigaMovimento& riga) {
    // Every key must be a known column or KMovMagazzino, because the keys become column names in
    // the SQL text.
    for (auto it = riga.cbegin(); it != riga.cend(); ++it) {
        if (!colonneRiga().contains(it.key()) && it.key() != QStringLiteral("KMovMagazzino"))
            throw Error(QStringLiteral("Colonna sconosciuta dei movimenti: ") + it.key());
    }
    // The key is dropped so it is neither a column nor a parameter. Esistenza is always
    // recomputed, replacing any value the caller put in.
    riga.remove(QStringLiteral("KMovMagazzino"));
    riga.insert(QStringLiteral("Esistenza"), QVariant::fromValue(effetto(riga)));
    // An UPDATE sets only the columns present in the map and leaves the others as stored.
    const QStringList cols = riga.keys();
    QString sql;
    if (k) {
        QStringList sets;
        for (const QString& c : cols)
            sets << c + QStringLiteral(" = :") + c;
        sql = QStringLiteral("UPDATE MovMagazzino SET ") + sets.join(QStringLiteral(", ")) +
              QStringLiteral(" WHERE KMovMagazzino = :kmov");
    } else {
        sql = QStringLiteral("INSERT INTO MovMagazzino (") + cols.join(QStringLiteral(", ")) +
              QStringLiteral(") VALUES (:") + cols.join(QStringLiteral(", :")) +
              QStringLiteral(") RETURNING KMovMagazzino");
    }
    SqlQuery q(m_db, sql);
    for (const QString& c : cols) {
        const QVariant v = riga.value(c);
        // Dates not given stay NULL: an empty text would not be a date on PostgreSQL.
        if (colonneData().contains(c) && !v.toDate().isValid())
            q.bindNull(QStringLiteral(":") + c, QMetaType::QDate);
        else if (colonneData().contains(c))
            q.bind(QStringLiteral(":") + c, v.toDate());
        else
            q.bind(QStringLiteral(":") + c, v);
    }
    if (k)
        q.bind(QStringLiteral(":kmov"), *k);
    q.exec();
    // After an insert, the key from RETURNING goes back into the caller's map; after an update,
    // the given key does.
    if (!k) {
        if (!q.next())
            throw Error(QStringLiteral("Movimento di magazzino non inserito"));
        riga.insert(QStringLiteral("KMovMagazzino"), q.integer(QStringLiteral("KMovMagazzino")));
        q.finish();
    } else {
        riga.insert(QStringLiteral("KMovMagazzino"), *k);
    }
    // The new effect goes to the stock of the row's product in IdMagazzino1. For an update,
    // aggiornaRiga has already taken the old effect off.
    aggiungiEsistenza(testo(riga, "IdProdotto"), riga.value(QStringLiteral("IdMagazzino1")).toInt(),
                      numero(riga, "Esistenza"));
}

int StockService::inserisciRiga(RigaMovimento riga) {
    scrivi(std::nullopt, riga);
    return riga.value(QStringLiteral("KMovMagazzino")).toInt();
}

// The old effect leaves the old product and warehouse before the new one is added, so moving a row
// moves stock. Example: a row of +10 in warehouse 1 changed to +4 in warehouse 2 leaves warehouse
// 1 down 10 and warehouse 2 up 4.
void StockService::aggiornaRiga(int k, RigaMovimento riga) {
    const std::optional<RigaMovimento> vecchia = this->riga(k);
    if (!vecchia)
        throw UserError(QStringLiteral("Rigo di magazzino non trovato"));
    aggiungiEsistenza(testo(*vecchia, "IdProdotto"),
                      vecchia->value(QStringLiteral("IdMagazzino1")).toInt(),
                      -numero(*vecchia, "Esistenza"));
    scrivi(k, riga);
}

// A missing key does nothing. Otherwise the row's effect is taken off the stock, then the row is
// deleted.
void StockService::eliminaRiga(int k) {
    const std::optional<RigaMovimento> vecchia = riga(k);
    if (!vecchia)
        return;
    aggiungiEsistenza(testo(*vecchia, "IdProdotto"),
                      vecchia->value(QStringLiteral("IdMagazzino1")).toInt(),
                      -numero(*vecchia, "Esistenza"));
    SqlQuery q(m_db, QStringLiteral("DELETE FROM MovMagazzino WHERE KMovMagazzino = :k"));
    q.bind(QStringLiteral(":k"), k).exec();
}

// Finds the row a document row wrote, by document type, document row key and sub-number. If
// several match, the first returned is used.
std::optional<RigaMovimento> StockService::rigaDocumento(int tipoDocum, int kRigoDoc,
                                                         int subNumOrdine) const {
    SqlQuery q(m_db, kSelectRiga + QStringLiteral("WHERE FlTipoDocum = :t AND KRigoDoc = :r "
                                                  "AND SubNumOrdine = :s"));
    q.bind(QStringLiteral(":t"), tipoDocum)
        .bind(QStringLiteral(":r"), kRigoDoc)
        .bind(QStringLiteral(":s"), subNumOrdine)
        .exec();
    if (!q.next())
        return std::nullopt;
    return leggi(q);
}

std::optional<RigaMovimento> StockService::riga(int k) const {
    SqlQuery q(m_db, kSelectRiga + QStringLiteral("WHERE KMovMagazzino = :k"));
    q.bind(QStringLiteral(":k"), k).exec();
    if (!q.next())
        return std::nullopt;
    return leggi(q);
}

// An empty product or a zero delta writes nothing. A missing pair is created with the delta, and
// an existing pair adds it: 5 with delta -2 becomes 3.
void StockService::aggiungiEsistenza(const QString& idProdotto, int idMagazzino,
                                     const Decimal& delta) {
    if (idProdotto.isEmpty() || delta.isZero())
        return;
    // One statement: two transactions moving the same article wait for each other's row
    // instead of both reading the old stock.
    SqlQuery q(m_db, QStringLiteral("INSERT INTO Esistenze (IdProdotto, IdMagazzino, Esistenza) "
                                    "VALUES (:p, :m, :q) ON CONFLICT (IdProdotto, IdMagazzino) "
                                    "DO UPDATE SET Esistenza = Esistenze.Esistenza + "
                                    "excluded.Esistenza"));
    q.bind(QStringLiteral(":p"), idProdotto)
        .bind(QStringLiteral(":m"), idMagazzino)
        .bind(QStringLiteral(":q"), delta)
        .exec();
}

// Without a valid date, it reads the running stock, which is zero when the pair has no row. With a
// date, it sums the effects of rows whose IdMagazzino1 is the warehouse, up to and including that
// day. No rows give a NULL sum, returned as zero.
Decimal StockService::giacenza(const QString& idProdotto, int idMagazzino,
                               const QDate& data) const {
    if (!data.isValid()) {
        SqlQuery q(m_db, QStringLiteral("SELECT Esistenza FROM Esistenze "
                                        "WHERE IdProdotto = :p AND IdMagazzino = :m"));
        q.bind(QStringLiteral(":p"), idProdotto).bind(QStringLiteral(":m"), idMagazzino).exec();
        return q.next() ? q.decimal(QStringLiteral("Esistenza")) : Decimal();
    }
    SqlQuery q(m_db, QStringLiteral("SELECT SUM(Esistenza) AS e FROM MovMagazzino "
                                    "WHERE IdProdotto = :p AND IdMagazzino1 = :m "
                                    "AND DataMovimento <= :d"));
    q.bind(QStringLiteral(":p"), idProdotto)
        .bind(QStringLiteral(":m"), idMagazzino)
        .bind(QStringLiteral(":d"), data)
        .exec();
    return q.next() && !q.isNull(QStringLiteral("e")) ? q.decimal(QStringLiteral("e")) : Decimal();
}

// A valid date sums row effects up to it per product and IdMagazzino1; otherwise Esistenze is
// read. The filters go inside the subquery, which is why the warehouse column differs by source. A
// zero or negative idMagazzino, or an empty idProdotto, means no filter on it.
QList<GiacenzaArticolo> StockService::elencoGiacenze(const QDate& data, int idMagazzino,
                                                     const QString& idProdotto) const {
    QString filtro;
    const bool storica = data.isValid();
    const QString colMag = storica ? QStringLiteral("M.IdMagazzino1") : QStringLiteral("M.IdMagazzino");
    if (idMagazzino > 0)
        filtro += QStringLiteral(" AND ") + colMag + QStringLiteral(" = :m");
    if (!idProdotto.isEmpty())
        filtro += QStringLiteral(" AND M.IdProdotto = :p");
    const QString fonte =
        storica ? QStringLiteral("(SELECT M.IdProdotto, M.IdMagazzino1 AS IdMagazzino, "
                                 "SUM(M.Esistenza) AS Esistenza FROM MovMagazzino M "
                                 "WHERE M.DataMovimento <= :d%1 "
                                 "GROUP BY M.IdProdotto, M.IdMagazzino1) G")
                      .arg(filtro)
                : QStringLiteral("(SELECT M.IdProdotto, M.IdMagazzino, M.Esistenza "
                                 "FROM Esistenze M WHERE 1 = 1%1) G")
                      .arg(filtro);
    // The LEFT JOINs keep products and warehouses missing from their masters, with empty
    // descriptions.
    SqlQuery q(m_db, QStringLiteral("SELECT G.IdProdotto, G.IdMagazzino, G.Esistenza, "
                                    "A.DsProdotto1, A.IdUM1, W.DsMagazzino FROM ") +
                         fonte +
                         QStringLiteral(" LEFT JOIN Articoli A ON A.IdProdotto = G.IdProdotto "
                                        "LEFT JOIN Magazzini W ON W.IdMagazzino = G.IdMagazzino "
                                        "ORDER BY G.IdProdotto, G.IdMagazzino"));
    // Each parameter is bound only when its placeholder was added above.
    if (storica)
        q.bind(QStringLiteral(":d"), data);
    if (idMagazzino > 0)
        q.bind(QStringLiteral(":m"), idMagazzino);
    if (!idProdotto.isEmpty())
        q.bind(QStringLiteral(":p"), idProdotto);
    q.exec();
    QList<GiacenzaArticolo> out;
    while (q.next()) {
        GiacenzaArticolo g;
        g.IdProdotto = q.text(QStringLiteral("IdProdotto"));
        g.DsProdotto = q.text(QStringLiteral("DsProdotto1"));
        g.IdUm = q.text(QStringLiteral("IdUM1"));
        g.IdMagazzino = q.integer(QStringLiteral("IdMagazzino"));
        g.DsMagazzino = q.text(QStringLiteral("DsMagazzino"));
        g.Esistenza = q.decimal(QStringLiteral("Esistenza"));
        out.append(g);
    }
    return out;
}

// Compares the sum of row effects with Esistenze for every product and warehouse pair found on
// either side. A pair present on one side only keeps DifferenzaEsistenza's default for the other
// value. Only differing pairs are returned, ordered by product and then warehouse, as the QMap
// keys sort.
QList<DifferenzaEsistenza> StockService::verifica() const {
    using Chiave = QPair<QString, int>;
    QMap<Chiave, DifferenzaEsistenza> tutte;
    // Rows with an empty product are left out, since aggiungiEsistenza never records them.
    SqlQuery m(m_db, QStringLiteral("SELECT IdProdotto, IdMagazzino1, SUM(Esistenza) AS e "
                                    "FROM MovMagazzino WHERE IdProdotto <> '' "
                                    "GROUP BY IdProdotto, IdMagazzino1"));
    m.exec();
    while (m.next()) {
        DifferenzaEsistenza& d = tutte[{m.text(QStringLiteral("IdProdotto")),
                                        m.integer(QStringLiteral("IdMagazzino1"))}];
        d.Calcolata = m.decimal(QStringLiteral("e"));
    }
    SqlQuery e(m_db, QStringLiteral("SELECT IdProdotto, IdMagazzino, Esistenza FROM Esistenze"));
    e.exec();
    while (e.next()) {
        DifferenzaEsistenza& d = tutte[{e.text(QStringLiteral("IdProdotto")),
                                        e.integer(QStringLiteral("IdMagazzino"))}];
        d.Registrata = e.decimal(QStringLiteral("Esistenza"));
    }
    QList<DifferenzaEsistenza> out;
    for (auto it = tutte.begin(); it != tutte.end(); ++it) {
        if (it->Registrata == it->Calcolata)
            continue;
        it->IdProdotto = it.key().first;
        it->IdMagazzino = it.key().second;
        out.append(*it);
    }
    return out;
}

} // namespace arv
