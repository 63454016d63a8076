/*
 * Writes an intervention's stock movements. `GetProtMagazzino` takes a protocol onto the head.
 * `GenTestaMovMagazzino` then inserts, updates or deletes the movement head under (Esercizio,
 * Protocollo). `GenMovimentoMagazzino` keeps one movement per intervention row, found by document
 * type and row key. Failures are shown as warnings and come back as false. With stock management
 * switched off, these methods return true and write nothing.
 */
#include "movimentimagazzino.h"

#include "gestioneinterventi.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masterstore.h"
#include "host/masters/rowtypes.h"
#include "host/stock/stocktables.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

// The `modo` values callers pass: 1 updates, 2 inserts and 3 deletes.
constexpr int kModoAggiorna = 1;
constexpr int kModoInserisci = 2;
constexpr int kModoElimina = 3;

QVariant dec(const Decimal& d) {
    return QVariant::fromValue(d);
}

} // namespace

MovimentiMagazzinoInterventi::MovimentiMagazzinoInterventi(Db& db, const ConfigStore& config)
    : m_db(db), m_stock(db, config) {}

MovimentiMagazzinoInterventi::MovimentiMagazzinoInterventi()
    : MovimentiMagazzinoInterventi(Host::current().db(), Host::current().config()) {}

// Pads to six digits without cutting longer numbers. Example: 42 gives "INT-000042", and 1234567
// gives "INT-1234567".
QString MovimentiMagazzinoInterventi::rifDocumento(int idIntervento) {
    return QStringLiteral("INT-") + QStringLiteral("%1").arg(idIntervento, 6, 10, QLatin1Char('0'));
}

bool MovimentiMagazzinoInterventi::fallito(const QString& message) const {
    KMessage(message, MsgType::Warning);
    return false;
}

// Looks up the year the head was actually written in, by document type, intervention key and
// protocol. The result is empty when the head has no protocol or no such head exists.
std::optional<int> MovimentiMagazzinoInterventi::esercizioMovimento(const InterventiT& testa) const {
    if (testa.ProtMagazzino < 1)
        return std::nullopt;
    SqlQuery q(m_db, QStringLiteral("SELECT Esercizio FROM MovMagazzinoT WHERE FlTipoDocum = :t "
                                    "AND KTestaDoc = :k AND Protocollo = :p"));
    q.bind(QStringLiteral(":t"), kTipoDocumMovimentoInterventi)
        .bind(QStringLiteral(":k"), testa.KInterventiT)
        .bind(QStringLiteral(":p"), testa.ProtMagazzino)
        .exec();
    if (!q.next())
        return std::nullopt;
    return q.integer(QStringLiteral("Esercizio"));
}

// A row with no product or warehouse has zero stock. Once the head has a protocol, stock is read
// at the intervention date; before that, at `dataLavoro`.
Decimal MovimentiMagazzinoInterventi::giacenzaRiga(const InterventiT& testa,
                                                   const InterventiR& riga,
                                                   const QDate& dataLavoro) const {
    if (riga.IdProdotto.trimmed().isEmpty() || riga.IdMagazzino <= 0)
        return Decimal();
    const QDate data = testa.ProtMagazzino > 0 ? testa.DataInter : dataLavoro;
    return m_stock.giacenza(riga.IdProdotto.trimmed(), riga.IdMagazzino, data);
}

// A reason is accepted only if it exists and is neither a transfer nor a movement with a
// counterpart.
bool MovimentiMagazzinoInterventi::causaleAmmessaPerInterventi(const QString& idCausale) const {
    const std::optional<CausaleMagazzino> c = m_stock.causale(idCausale);
    return c && !c->trasferimento() && !c->conContropartita();
}

// The year comes from `DataInter`. When the protocol cannot be read, `ProtMagazzino` keeps its
// earlier value.
bool MovimentiMagazzinoInterventi::GetProtMagazzino(InterventiT& testa, const QString& idCausale) {
    // Stock switched off touches no stock table, the year's counter included.
    if (idCausale.trimmed().isEmpty() || !m_stock.gestioneAttiva())
        return true;
    const std::optional<int> esercizio = m_stock.esercizio(testa.DataInter);
    if (!esercizio)
        return fallito(QStringLiteral("Esercizio non trovato con la data del documento"));
    try {
        const std::optional<int> n = m_stock.nuovoProtocollo(*esercizio);
        if (!n)
            return fallito(QStringLiteral("Errore in lettura protocolli di magazzino"));
        testa.ProtMagazzino = *n;
    } catch (const DbError& e) {
        return fallito(QStringLiteral("Errore in aggiornamento protocolli di magazzino. Errore: ") +
                       e.text());
    }
    return true;
}

// Mode 2 never looks for an existing head, so it always inserts. Mode 3 deletes only a head that
// is found, and a missing one still counts as success. Mode 1 updates a found head and inserts one
// that is missing.
bool MovimentiMagazzinoInterventi::GenTestaMovMagazzino(int modo, int tipoDocum,
                                                        const QString& idCausale, int magazzino1,
                                                        int magazzino2, const InterventiT& testa) {
    if (!m_stock.gestioneAttiva())
        return true;
    if (testa.ProtMagazzino < 1)
        return fallito(
            QStringLiteral("Protocollo di magazzino non specificato sulla testa del documento"));
    try {
        // The head is found in the year it was written, not in the year of today's date.
        std::optional<int> esercizio = modo == kModoInserisci ? std::nullopt
                                                              : esercizioMovimento(testa);
        const bool trovata = esercizio.has_value();
        if (modo == kModoElimina) {
            if (trovata) {
                SqlQuery d(m_db, QStringLiteral("DELETE FROM MovMagazzinoT "
                                                "WHERE Esercizio = :e AND Protocollo = :p"));
                d.bind(QStringLiteral(":e"), *esercizio)
                    .bind(QStringLiteral(":p"), testa.ProtMagazzino)
                    .exec();
            }
            return true;
        }
        if (!trovata) {
            esercizio = m_stock.esercizio(testa.DataInter);
            if (!esercizio)
                return fallito(QStringLiteral("Esercizio non trovato con la data del documento"));
        }
        // The insert is built by splitting this string on ", " and " = ". Each assignment must
        // therefore keep exactly that form, and no value may contain ", ". Example: "RifFornitore
        // = ''" becomes column RifFornitore with value ''. `InternalTS` becomes a literal 1 on
        // insert and is incremented on update.
        const QString campi = QStringLiteral(
            "IdCausale = :c, DataMovimento = :d, DataCompetenza = :d2, AnnoCompetenza = :a, "
            "MeseCompetenza = :m, DataDocumento = :d3, RifDocumento = :rif, RifFornitore = '', "
            "IdContoTp = :tp, IdConto = :conto, IdDestinazione = :dest, IdDivisa = :div, "
            "Cambio = :cambio, Datacambio = :dc, Sconto1 = :s1, Sconto2 = :s2, Sconto3 = :s3, "
            "Sconto4 = :s4, Sconto5 = :s5, IdOperatore = :op, IdMagazzino1 = :m1, "
            "IdMagazzino2 = :m2, FlTipoDocum = :t, KTestaDoc = :k, "
            "InternalTS = InternalTS + 1");
        QString sql;
        if (trovata) {
            sql = QStringLiteral("UPDATE MovMagazzinoT SET ") + campi +
                  QStringLiteral(" WHERE Esercizio = :e AND Protocollo = :p");
        } else {
            // The same assignments as an insert: the columns, then their values.
            QStringList cols, vals;
            for (const QString& a : campi.split(QStringLiteral(", "))) {
                const QStringList kv = a.split(QStringLiteral(" = "));
                cols << kv[0];
                vals << (kv[0] == QStringLiteral("InternalTS") ? QStringLiteral("1") : kv[1]);
            }
            sql = QStringLiteral("INSERT INTO MovMagazzinoT (Esercizio, Protocollo, ") +
                  cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (:e, :p, ") +
                  vals.join(QStringLiteral(", ")) + QStringLiteral(")");
        }
        SqlQuery q(m_db, sql);
        // `:e` and `:p` are bound in both statements: the update uses them in its WHERE clause and
        // the insert as key values.
        q.bind(QStringLiteral(":e"), *esercizio)
            .bind(QStringLiteral(":p"), testa.ProtMagazzino)
            .bind(QStringLiteral(":c"), idCausale.trimmed())
            .bind(QStringLiteral(":d"), testa.DataInter)
            .bind(QStringLiteral(":d2"), testa.DataInter)
            .bind(QStringLiteral(":a"), testa.DataInter.year())
            .bind(QStringLiteral(":m"), testa.DataInter.month())
            .bind(QStringLiteral(":d3"), testa.DataInter)
            .bind(QStringLiteral(":rif"), rifDocumento(testa.IdIntervento))
            .bind(QStringLiteral(":tp"), testa.IdContoTp)
            .bind(QStringLiteral(":conto"), testa.IdConto)
            .bind(QStringLiteral(":dest"), testa.IdDestinazione)
            .bind(QStringLiteral(":div"), testa.IdDivisa)
            .bind(QStringLiteral(":cambio"), testa.Cambio)
            .bind(QStringLiteral(":s1"), testa.Sconto1)
            .bind(QStringLiteral(":s2"), testa.Sconto2)
            .bind(QStringLiteral(":s3"), testa.Sconto3)
            .bind(QStringLiteral(":s4"), testa.Sconto4)
            .bind(QStringLiteral(":s5"), testa.Sconto5)
            .bind(QStringLiteral(":op"), gUtente().IdUtente)
            .bind(QStringLiteral(":m1"), magazzino1)
            .bind(QStringLiteral(":m2"), magazzino2)
            .bind(QStringLiteral(":t"), tipoDocum)
            .bind(QStringLiteral(":k"), testa.KInterventiT);
        // An invalid exchange date is stored as NULL rather than as an empty date.
        if (testa.DataCambio.isValid())
            q.bind(QStringLiteral(":dc"), testa.DataCambio);
        else
            q.bindNull(QStringLiteral(":dc"), QMetaType::QDate);
        q.exec();
        return true;
    } catch (const Error& e) {
        return fallito(e.text());
    }
}

// The moved quantity is what is still uninvoiced. Example: 5 - 2 gives 3, or 0 when the row type
// is descriptive, while `QuantitaDoc` keeps the full 5. Both warehouses are the row's own, and
// `Valore` is the row's `ControValoreNN`.
RigaMovimento MovimentiMagazzinoInterventi::riempiRiga(const InterventiR& riga,
                                                       const InterventiT& testa, int tipoDocum,
                                                       const QString& idCausale) const {
    RigaMovimento r;
    r.insert(QStringLiteral("NumOrdine"), riga.NumOrdine);
    r.insert(QStringLiteral("DataMovimento"), testa.DataInter);
    r.insert(QStringLiteral("DataCompetenza"), testa.DataInter);
    r.insert(QStringLiteral("AnnoCompetenza"), testa.DataInter.year());
    r.insert(QStringLiteral("MeseCompetenza"), testa.DataInter.month());
    r.insert(QStringLiteral("DataDocumento"), testa.DataInter);
    r.insert(QStringLiteral("RifDocumento"), rifDocumento(testa.IdIntervento));
    // These columns are always written as empty strings.
    for (const char* vuoto : {"RifFornitore", "IdAgente1", "IdAgente2", "Partita", "IdStabilimento"})
        r.insert(QString::fromLatin1(vuoto), QString());
    r.insert(QStringLiteral("IdContoTp"), testa.IdContoTp);
    r.insert(QStringLiteral("IdConto"), testa.IdConto);
    r.insert(QStringLiteral("IdDestinazione"), testa.IdDestinazione);
    r.insert(QStringLiteral("IdProgetto"), riga.IdProgetto);
    r.insert(QStringLiteral("OrdineValutaz"), 0);
    r.insert(QStringLiteral("IdCausale"), idCausale.trimmed());
    r.insert(QStringLiteral("IdMagazzino1"), riga.IdMagazzino);
    r.insert(QStringLiteral("IdMagazzino2"), riga.IdMagazzino);
    r.insert(QStringLiteral("IdReparto"), 0);
    r.insert(QStringLiteral("IdProdotto"), riga.IdProdotto.trimmed());
    Decimal quantita = riga.Quantita - riga.QuantitaFatt;
    // A row whose type carries no quantity moves none.
    MasterStore store(m_db);
    const std::optional<TipoRigoInfo> tipo =
        RowTypeService(store).TRGetTipoRigo(riga.TipoRigo, kTipoDocumentoRigheInterventi);
    if (tipo && tipo->descrittivo())
        quantita = Decimal();
    r.insert(QStringLiteral("Quantita"), dec(quantita));
    r.insert(QStringLiteral("Quantita2"), dec(Decimal()));
    r.insert(QStringLiteral("PrezzoMov"), dec(m_stock.prezzoMovimento(riga.IdProdotto, riga.IdUm)));
    r.insert(QStringLiteral("Valore"), dec(riga.ControValoreNN));
    r.insert(QStringLiteral("ValoreMerce"), dec(Decimal()));
    r.insert(QStringLiteral("ValoreSecondari"), dec(Decimal()));
    r.insert(QStringLiteral("IdDivisa"), testa.IdDivisa);
    r.insert(QStringLiteral("Cambio"), dec(testa.Cambio));
    r.insert(QStringLiteral("Datacambio"), testa.DataCambio);
    r.insert(QStringLiteral("FlTipoDocum"), tipoDocum);
    r.insert(QStringLiteral("KRigoDoc"), riga.KInterventiR);
    r.insert(QStringLiteral("IdUmDoc"), riga.IdUm.trimmed());
    r.insert(QStringLiteral("QuantitaDoc"), dec(riga.Quantita));
    r.insert(QStringLiteral("IdOperatore"), gUtente().IdUtente);
    r.insert(QStringLiteral("FlValutazione"), 0);
    r.insert(QStringLiteral("LivelloDB"), 0);
    r.insert(QStringLiteral("Prezzo"), dec(riga.Prezzo));
    const Decimal sconti[] = {riga.Sconto1, riga.Sconto2, riga.Sconto3, riga.Sconto4, riga.Sconto5};
    for (int i = 0; i < 5; ++i)
        r.insert(QStringLiteral("Sconto%1").arg(i + 1), dec(sconti[i]));
    return r;
}

// Deletes the row found at index 0, then any counter row at index 1 for the same document row. A
// missing counter row is reported only when the old reason needed one.
void MovimentiMagazzinoInterventi::eliminaMovimento(int tipoDocum, const RigaMovimento& trovata) {
    const std::optional<CausaleMagazzino> vecchia =
        m_stock.causale(trovata.value(QStringLiteral("IdCausale")).toString());
    const int kRigo = trovata.value(QStringLiteral("KRigoDoc")).toInt();
    m_stock.eliminaRiga(trovata.value(QStringLiteral("KMovMagazzino")).toInt());
    const std::optional<RigaMovimento> contro = m_stock.rigaDocumento(tipoDocum, kRigo, 1);
    if (contro)
        m_stock.eliminaRiga(contro->value(QStringLiteral("KMovMagazzino")).toInt());
    else if (vecchia && (vecchia->trasferimento() || vecchia->conContropartita()))
        KMessage(QStringLiteral("Movimento di magazzino non trovato"), MsgType::Warning);
}

// The product must exist even when stock is off. Load types 10 to 13 and an uninvoiced quantity of
// zero both turn the call into a delete, or into nothing for an insert. In insert or update mode,
// a blank reason returns true and leaves any existing movement as it is. The previous movement's
// reason must still exist.
bool MovimentiMagazzinoInterventi::GenMovimentoMagazzino(int modo, int tipoDocum,
                                                         const QString& idCausale,
                                                         const InterventiR& riga,
                                                         const InterventiT& testa) {
    try {
        SqlQuery a(m_db, QStringLiteral("SELECT FlTipoCarico FROM Articoli WHERE IdProdotto = :p"));
        a.bind(QStringLiteral(":p"), riga.IdProdotto.trimmed()).exec();
        if (!a.next())
            return fallito(QStringLiteral("Prodotto ") + riga.IdProdotto +
                           QStringLiteral(" non esistente "));
        const int tipoCarico = a.integer(QStringLiteral("FlTipoCarico"));
        // Releases the article query before the stock statements that follow.
        a.finish();
        // Services, labour, expenses and the like never move stock: a movement left from an
        // earlier article of the row goes.
        if (tipoCarico >= 10 && tipoCarico <= 13) {
            if (modo == kModoInserisci)
                return true;
            modo = kModoElimina;
        }
        if (!m_stock.gestioneAttiva())
            return true;
        // Nothing to move: the movement an earlier quantity wrote is taken away all the same.
        if ((riga.Quantita - riga.QuantitaFatt).isZero()) {
            if (modo == kModoInserisci)
                return true;
            modo = kModoElimina;
        }
        if (modo != kModoElimina) {
            if (idCausale.trimmed().isEmpty())
                return true;
            const std::optional<CausaleMagazzino> causale = m_stock.causale(idCausale);
            // An intervention has no arrival warehouse for a counter movement.
            if (!causale || (tipoDocum == kTipoDocumMovimentoInterventi &&
                             (causale->trasferimento() || causale->conContropartita())))
                return fallito(QStringLiteral("Causale di magazzino non valida"));
        }
        std::optional<RigaMovimento> trovata;
        if (modo != kModoInserisci) {
            trovata = m_stock.rigaDocumento(tipoDocum, riga.KInterventiR, 0);
            if (trovata &&
                !m_stock.causale(trovata->value(QStringLiteral("IdCausale")).toString()))
                return fallito(QStringLiteral("Causale di magazzino precedente non valida"));
        }
        if (modo == kModoElimina) {
            if (trovata)
                eliminaMovimento(tipoDocum, *trovata);
            return true;
        }
        // An update keeps the found row's key and drops any counter row. An insert needs the year
        // and the head's protocol.
        RigaMovimento nuova = riempiRiga(riga, testa, tipoDocum, idCausale);
        try {
            if (trovata) {
                m_stock.aggiornaRiga(trovata->value(QStringLiteral("KMovMagazzino")).toInt(), nuova);
                // A counter movement of an earlier reason goes with it.
                if (const auto contro = m_stock.rigaDocumento(tipoDocum, riga.KInterventiR, 1))
                    m_stock.eliminaRiga(contro->value(QStringLiteral("KMovMagazzino")).toInt());
            } else {
                // A new row joins the head where it was written.
                std::optional<int> esercizio = esercizioMovimento(testa);
                if (!esercizio)
                    esercizio = m_stock.esercizio(testa.DataInter);
                if (!esercizio)
                    return fallito(QStringLiteral("Esercizio non trovato con la data del documento"));
                nuova.insert(QStringLiteral("Esercizio"), *esercizio);
                nuova.insert(QStringLiteral("Protocollo"), testa.ProtMagazzino);
                nuova.insert(QStringLiteral("SubNumOrdine"), 0);
                m_stock.inserisciRiga(nuova);
            }
        } catch (const DbError&) {
            // Only a DbError from the write gets this generic message; any other Error reaches the
            // outer catch with its own text.
            return fallito(QStringLiteral("Errore in aggiornamento esistenze!"));
        }
        return true;
    } catch (const Error& e) {
        return fallito(e.text());
    }
}

} // namespace arv
