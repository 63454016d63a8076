/*
 * Saves and deletes calls, each in one write transaction. SalvataggioDati normalizes the window's
 * head, then either inserts it or locks and re-reads the stored call. It writes the rows by their
 * state, may book an intervention through ScriviIntervento, passes the call's open/closed state to
 * its interventions and writes the head last, so the head carries any intervention keys the
 * booking put into it. EliminaChiamata runs the delete checks, removes the rows, hands the call's
 * number to the numbering and removes the head. The VESK_Controlla functions hold the refusals
 * both paths share, each one a UserError.
 */
#include "salvataggiochiamata.h"

#include "chiamaterepository.h"

#include "core/dmivesk.h"
#include "core/modulo.h"
#include "core/numerazione.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "interventions/gestioneinterventi.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

namespace arv {

namespace {

int intero(const QVariantMap& m, const char* c) {
    return m.value(QString::fromLatin1(c)).toInt();
}

/// The columns the window never writes on its own: movements and interventions keep them.
const char* const kColonneAltrui[] = {"FlChiusa", "DataChi", "IdIntervento", "KInterventiT",
                                      "DataIntervento"};

// Equality as the window sees it: dates compare as dates when either side is a date, anything else
// as trimmed text, so 0 and "0", or an empty text and an invalid value, count as equal.
bool uguali(const QVariant& a, const QVariant& b) {
    if (a.metaType().id() == QMetaType::QDate || b.metaType().id() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    return a.toString().trimmed() == b.toString().trimmed();
}

int interventiDellaChiamata(Db& db, int kChiamateT) {
    // COUNT(*) returns one row even when there are no interventions, so next() is not checked and
    // the result is then 0.
    SqlQuery q(db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_InterventiT WHERE KChiamateT = :k"));
    q.bind(QStringLiteral(":k"), kChiamateT).exec().next();
    return q.integer(QStringLiteral("n"));
}

/// Binds a head or row value; an invalid date is NULL, never an empty text.
void lega(SqlQuery& q, const QString& segnaposto, const QString& colonna, const QVariant& v) {
    // Columns bound as dates, chosen by name; any other column keeps its variant's own type.
    static const QStringList date = {QStringLiteral("Data"),      QStringLiteral("DataChi"),
                                     QStringLiteral("DataScad"),  QStringLiteral("DataPrev"),
                                     QStringLiteral("DataInter"), QStringLiteral("DataIntervento")};
    if (date.contains(colonna)) {
        const QDate d = v.toDate();
        if (d.isValid())
            q.bind(segnaposto, d);
        else
            q.bindNull(segnaposto, QMetaType::QDate);
        return;
    }
    if (!v.isValid() || v.isNull()) {
        q.bindNull(segnaposto, QMetaType::QString);
        return;
    }
    q.bind(segnaposto, v);
}

/// The numeric columns of call heads and rows: a value typed empty is 0, never a text.
const QStringList& colonneNumeriche() {
    // Split once on spaces and kept for the program's life; each name must match a column exactly,
    // since lookups use contains().
    static const QStringList c = QStringLiteral(
        "IdChiamata Anno TipoCl IdDestinazione IdContatto FlChiusa IdStatoChi FlSollecito "
        "KMovimentiColl KChiamateTColl FlRichiamare FlTipoChiamata FlPrenIntervento IdIntervento "
        "KInterventiT KImpiantiT KContrattiT KChiamateT KChiamateR NumOrdine TipoRigo FlIntervento "
        "KImpiantiR KContrattiR").split(QLatin1Char(' '));
    return c;
}

/// A head or row as the database takes it: whole numbers as numbers, `DurataPre` as a
/// Decimal, dates as dates or NULL, texts never NULL.
QVariantMap normalizza(const QVariantMap& valori, const QStringList& colonne) {
    QVariantMap out = valori;
    for (const QString& c : colonne) {
        const QVariant v = valori.value(c);
        // An empty or blank value becomes 0 before the conversion, so "" is stored as 0; the
        // Decimal is cut to a whole number through toLongLong, then to int.
        if (colonneNumeriche().contains(c))
            out.insert(c, static_cast<int>(Decimal::fromVariant(v.toString().trimmed().isEmpty()
                                                                    ? QVariant(0)
                                                                    : v)
                                               .toLongLong()));
        else if (c == QLatin1String("DurataPre"))
            out.insert(c, QVariant::fromValue(Decimal::fromVariant(
                              v.toString().trimmed().isEmpty() ? QVariant(0) : v)));
        else if (c.startsWith(QLatin1String("Data")) && c != QLatin1String("DatiDestinazione"))
            out.insert(c, v.toDate());
        else if (!v.isValid() || v.isNull())
            out.insert(c, QString());
    }
    return out;
}

// Rewrites every head column of the stored call from `t`, bound as :v0, :v1... in column order;
// the key comes from KChiamateT in `t`, and no changed row means no such call.
void aggiornaTesta(Db& db, const QVariantMap& t) {
    QStringList set;
    const QStringList& colonne = colonneTestaChiamata();
    for (int i = 0; i < colonne.size(); ++i)
        set << QStringLiteral("%1 = :v%2").arg(colonne[i]).arg(i);
    SqlQuery u(db, QStringLiteral("UPDATE PAST_ChiamateT SET %1 WHERE KChiamateT = :k")
                       .arg(set.join(QStringLiteral(", "))));
    for (int i = 0; i < colonne.size(); ++i)
        lega(u, QStringLiteral(":v%1").arg(i), colonne[i], t.value(colonne[i]));
    u.bind(QStringLiteral(":k"), intero(t, "KChiamateT")).exec();
    if (u.rowsAffected() != 1)
        throw UserError(QStringLiteral("Chiamata non trovata"));
}

QVariantMap valoriRiga(const QVariantMap& r, int kChiamateT) {
    QVariantMap v = normalizza(r, colonneRigaChiamata());
    v.insert(QStringLiteral("KChiamateT"), kChiamateT);
    return v;
}

void scriviRighe(Db& db, int kChiamateT, const QList<RigaChiamataSalvata>& righe) {
    const QStringList& colonne = colonneRigaChiamata();
    QStringList segnaposto, set;
    for (int i = 0; i < colonne.size(); ++i) {
        segnaposto << QStringLiteral(":v%1").arg(i);
        set << QStringLiteral("%1 = :v%2").arg(colonne[i]).arg(i);
    }
    SqlQuery ins(db, QStringLiteral("INSERT INTO PAST_ChiamateR (%1) VALUES (%2)")
                         .arg(colonne.join(QStringLiteral(", ")), segnaposto.join(QStringLiteral(", "))));
    // The update and the delete also match KChiamateT, so a row key belonging to another call
    // touches nothing and the save fails.
    SqlQuery upd(db, QStringLiteral("UPDATE PAST_ChiamateR SET %1 WHERE KChiamateR = :k AND KChiamateT = :t")
                         .arg(set.join(QStringLiteral(", "))));
    SqlQuery del(db, QStringLiteral("DELETE FROM PAST_ChiamateR WHERE KChiamateR = :k AND KChiamateT = :t"));
    for (const RigaChiamataSalvata& r : righe) {
        const int k = intero(r.valori, "KChiamateR");
        // State 3 deletes; a row key of 0 or less was never stored. State 0 rows are unchanged
        // since loading and are not written.
        if (r.stato == 3) {
            if (k <= 0)
                continue; // a new row deleted before the save was never stored
            del.bind(QStringLiteral(":k"), k).bind(QStringLiteral(":t"), kChiamateT).exec();
            if (del.rowsAffected() != 1)
                throw UserError(QStringLiteral("Errore in lettura rigo"));
            continue;
        }
        if (r.stato == 0)
            continue;
        const QVariantMap v = valoriRiga(r.valori, kChiamateT);
        // The prepared insert or update is rebound with every column for each row; state 2
        // inserts, state 1 updates by row key and call key.
        SqlQuery& q = r.stato == 2 ? ins : upd;
        for (int i = 0; i < colonne.size(); ++i)
            lega(q, segnaposto[i], colonne[i], v.value(colonne[i]));
        if (r.stato == 1)
            q.bind(QStringLiteral(":k"), k).bind(QStringLiteral(":t"), kChiamateT);
        q.exec();
        // Only an update that finds no row stops the save; an insert is not checked this way.
        if (r.stato == 1 && q.rowsAffected() != 1)
            throw UserError(QStringLiteral("Errore in lettura rigo"));
    }
}

} // namespace

QString chiamataMovimentataText() {
    return QStringLiteral("Operazione non consentita perchè chiamata già movimentata");
}

// `db` is not used: the count of movements comes from DMIVESK, and any movement refuses the edit.
void VESK_ControllaModificaChiamata(Db& db, int kChiamateT) {
    (void)db;
    if (DMIVESK().GetNumeroRigheChiamate(kChiamateT) > 0)
        throw UserError(chiamataMovimentataText());
}

// Checks run in order: administrator, movements, interventions; the first failure is the one
// reported.
void VESK_ControllaEliminazioneChiamata(Db& db, int kChiamateT, bool amministratore) {
    if (!amministratore)
        throw UserError(QStringLiteral("Attenzione!! Utente non abilitato!!"));
    VESK_ControllaModificaChiamata(db, kChiamateT);
    if (interventiDellaChiamata(db, kChiamateT) > 0)
        throw UserError(QStringLiteral("Attenzione. Ci sono interventi collegati !"));
}

EsitoSalvataggioChiamata SalvataggioDati(Db& db, const QVariantMap& testa,
                                         const QVariantMap& originale, bool nuova,
                                         const QList<RigaChiamataSalvata>& righe) {
    // A save inside an open transaction stops silently, before anything is read or written.
    if (db.inTransaction())
        throw SilentAbort();
    EsitoSalvataggioChiamata esito;
    // The head is normalized against the head columns; the counter is taken from the raw input, so
    // a blank or missing key gives 0.
    QVariantMap t = normalizza(testa, colonneTestaChiamata());
    t.insert(QStringLiteral("KChiamateT"), intero(testa, "KChiamateT"));
    WriteTx tx(db);
    int k = intero(t, "KChiamateT");
    // A new call drops its counter before the insert; if a positive proposed IdChiamata differs
    // from the one found in `t` afterwards, numeroCambiato reports the number taken.
    if (nuova) {
        const int proposto = intero(t, "IdChiamata");
        t.remove(QStringLiteral("KChiamateT"));
        // The interventions' columns start empty: only this save fills them.
        for (const char* c : {"IdIntervento", "KInterventiT"})
            t.insert(QString::fromLatin1(c), 0);
        try {
            k = inserisciChiamata(db, t, true);
        } catch (const DbError& e) {
            throw UserError(QStringLiteral("Errore in salvataggio testa documento: ") + e.text());
        }
        if (proposto > 0 && intero(t, "IdChiamata") != proposto)
            esito.numeroCambiato = intero(t, "IdChiamata");
    } else {
        // Movements and interventions may have changed the call since the editing began. The
        // empty update locks the row on both databases, so none of them changes it until the
        // commit.
        SqlQuery blocca(db, QStringLiteral("UPDATE PAST_ChiamateT SET KChiamateT = KChiamateT "
                                           "WHERE KChiamateT = :k"));
        blocca.bind(QStringLiteral(":k"), k).exec();
        // Read after the lock, so these are the values the commit will overwrite.
        const std::optional<QVariantMap> archivio = leggiTestaChiamata(db, k);
        if (!archivio)
            throw UserError(QStringLiteral("Chiamata non trovata"));
        VESK_ControllaModificaChiamata(db, k);
        // For each column others write: if the window still holds the value it loaded, the stored
        // value replaces it; if the user changed it, the window's value wins. Example: FlChiusa
        // loaded 0, still 0 in the window, set to 1 by a movement meanwhile: 1 is saved.
        for (const char* c : kColonneAltrui) {
            const QString n = QString::fromLatin1(c);
            if (uguali(t.value(n), normalizza(originale, colonneTestaChiamata()).value(n)))
                t.insert(n, archivio->value(n));
        }
    }
    // Rows are written before the booking, because ScriviIntervento gets the call's rows from the
    // database through leggiRigheChiamata.
    scriviRighe(db, k, righe);
    // Only a customer's call (TipoCl 0) with FlPrenIntervento 1 books; on an edit, only while
    // IdIntervento is still 0.
    if (intero(t, "FlPrenIntervento") == 1 && intero(t, "TipoCl") == 0 &&
        (nuova || intero(t, "IdIntervento") == 0)) {
        const EsitoSalvataggioChiamata i = ScriviIntervento(db, t, leggiRigheChiamata(db, k));
        esito.kInterventiT = i.kInterventiT;
        esito.idIntervento = i.idIntervento;
        esito.apriIntervento = i.apriIntervento;
    }
    creaGestioneInterventi()->INT_AggiornoStatoChiamataSuInterventoDaChiamate(k, intero(t, "FlChiusa"));
    // The head goes last so it includes IdIntervento and KInterventiT, which ScriviIntervento
    // writes into `t`.
    aggiornaTesta(db, t);
    tx.commit();
    esito.testa = t;
    return esito;
}

// Read, checks, deletes and the number update share one transaction, so any failure leaves the
// call as it was.
void EliminaChiamata(Db& db, int kChiamateT, bool amministratore) {
    WriteTx tx(db);
    const std::optional<QVariantMap> t = leggiTestaChiamata(db, kChiamateT);
    if (!t)
        throw UserError(QStringLiteral("Chiamata non trovata"));
    VESK_ControllaEliminazioneChiamata(db, kChiamateT, amministratore);
    SqlQuery r(db, QStringLiteral("DELETE FROM PAST_ChiamateR WHERE KChiamateT = :k"));
    r.bind(QStringLiteral(":k"), kChiamateT).exec();
    // Passes the call's year, date and number to the call numbering; a false result stops the
    // delete before the head is removed.
    if (!NumerazioneDocumenti(db).SalvaNumDoc(static_cast<int>(TipoProtocollo::Chiamate),
                                              intero(*t, "Anno"), false, t->value(QStringLiteral("Data")).toDate(),
                                              1, intero(*t, "IdChiamata")))
        throw UserError(QStringLiteral("Errore in aggiornamento protocolli documento!"));
    SqlQuery h(db, QStringLiteral("DELETE FROM PAST_ChiamateT WHERE KChiamateT = :k"));
    h.bind(QStringLiteral(":k"), kChiamateT).exec();
    tx.commit();
}

} // namespace arv
