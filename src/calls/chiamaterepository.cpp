/*
 * Reads, creates and updates call heads and rows in PAST_ChiamateT and PAST_ChiamateR, and keeps a
 * call in step with the interventions that close or reopen it. Two fixed column lists drive both
 * the SELECTs and the INSERT. Records are QVariantMaps whose keys are matched without case,
 * because PostgreSQL returns names folded. AggiornaChiamata wraps the update, turning errors into
 * a message and false, and installaRegoleChiamate registers it as the call update.
 * inserisciChiamata opens its own write transaction only when the caller has none, and records the
 * number it used in the document numbering.
 */
#include "chiamaterepository.h"

#include "core/dmivesk.h"
#include "core/numerazione.h"
#include "host/kmessage.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "regolechiamate.h"

#include <QStringList>
#include <optional>

namespace arv {

namespace {

/// A value of a record whose names may come lower-cased (PostgreSQL) or as typed.
QVariant campo(const QVariantMap& r, const char* nome) {
    // The exact name is tried first. Otherwise a linear scan compares keys without case, so
    // "idchiamata" answers for "IdChiamata". An absent name gives an invalid QVariant, which
    // callers test with isValid().
    const QString n = QString::fromLatin1(nome);
    if (auto it = r.constFind(n); it != r.constEnd())
        return it.value();
    for (auto it = r.constBegin(); it != r.constEnd(); ++it)
        if (it.key().compare(n, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

} // namespace

const QStringList& colonneTestaChiamata() {
    // Built once, on the first call, as a function-local static; the list order is the column
    // order used in SELECT and INSERT.
    static const QStringList c =
        QStringLiteral(
            "IdChiamata Data Anno OraInizio OraFine IdContoTp IdConto TipoCl IdDestinazione "
            "IdContatto RifCliente DatiDestinazione IdTipoChiamata IdTipoMez IdOggetto DsOggetto1 "
            "DsOggetto2 NoteChiamata IdGruppo IdTecnicoRic IdTecnico IdTecnicoAtt FlChiusa "
            "IdStatoChi "
            "FlSollecito DataChi OraChi DataScad KMovimentiColl KChiamateTColl FlRichiamare "
            "FlTipoChiamata FlPrenIntervento IdTipoIntervento IdTipoGuasto IdUbicazione DurataPre "
            "NoteIntervento DataPrev DataInter DataIntervento IdIntervento KInterventiT KImpiantiT "
            "KContrattiT IdArgome IdSottoArg NoteKnowledge IdProgetto IdUtente")
            .split(QLatin1Char(' '));
    return c;
}

const QStringList& colonneRigaChiamata() {
    static const QStringList c =
        QStringLiteral("KChiamateT NumOrdine TipoRigo IdProdotto DsCodProdotto Descrizione Note01 "
                       "MatricolaProduttore CodInterno DescrizioneGuasto FlIntervento KImpiantiR "
                       "KContrattiR")
            .split(QLatin1Char(' '));
    return c;
}

namespace {

/// A row read into a map keyed by `colonne` as written (PostgreSQL folds the names it returns).
QVariantMap rigaLetta(const SqlQuery& q, const QString& chiave, const QStringList& colonne) {
    // The key column is read as an integer and stored under the name the caller gives, ahead of
    // the listed columns.
    QVariantMap r{{chiave, q.integer(chiave)}};
    for (const QString& c : colonne)
        r.insert(c, q.value(c));
    return r;
}

// Carries out AggiornaChiamata's rules, and lets Error and SilentAbort through to its wrapper.
bool aggiorna(Db& db, int modo, const QVariantMap& t) {
    const int idChiamata = campo(t, "IdChiamata").toInt();
    // An intervention without a call succeeds without touching the database.
    if (idChiamata == 0)
        return true;
    SqlQuery trova(db, QStringLiteral("SELECT KChiamateT, FlChiusa FROM PAST_ChiamateT "
                                      "WHERE IdChiamata = :n AND Anno = :a"));
    trova.bind(QStringLiteral(":n"), idChiamata)
        .bind(QStringLiteral(":a"), campo(t, "AnnoChiamata").toInt())
        .exec();
    if (!trova.next()) {
        KMessage(QStringLiteral("Chiamata non trovata"), MsgType::Warning);
        return false;
    }
    const int k = trova.integer(QStringLiteral("KChiamateT"));
    const int chiusa = trova.integer(QStringLiteral("FlChiusa"));
    // The lookup is finished before any UPDATE on the same table runs.
    trova.finish();
    // True when the intervention is the one that closes, or closed, the call.
    const bool chiudeva = campo(t, "FlChiamataChiusa").toInt() == 1;
    if (modo == 3) {
        int flChiusa = chiusa;
        // The intervention's save asks before its transaction and passes the answer
        // (RiapriChiamata): a question inside it would hold every other user's writes.
        const QVariant risposta = campo(t, "RiapriChiamata");
        // The call is reopened only when the intervention closed it and it is still closed. A
        // passed answer wins over asking. For example, chiudeva true, chiusa 1 and RiapriChiamata
        // false keep flChiusa at 1.
        if (chiudeva && chiusa == 1 &&
            (risposta.isValid() ? risposta.toBool()
                                : KMessage(QStringLiteral("Riaprire la chiamata?"),
                                           MsgType::Confirmation, MsgButtons::YesNo) == mrYes))
            flChiusa = 0;
        // The booking goes with the intervention; a counter of another intervention stays.
        SqlQuery u(
            db, QStringLiteral("UPDATE PAST_ChiamateT SET FlChiusa = :c, FlPrenIntervento = 0, "
                               "IdTipoIntervento = '', IdIntervento = 0, DataIntervento = NULL, "
                               "DataChi = NULL, KInterventiT = CASE WHEN KInterventiT = :ki THEN 0 "
                               "ELSE KInterventiT END WHERE KChiamateT = :k"));
        // The CASE clears KInterventiT only when it points to this intervention: a call holding 57
        // goes to 0 when intervention 57 is deleted, and keeps 57 when intervention 58 is deleted.
        u.bind(QStringLiteral(":c"), flChiusa)
            .bind(QStringLiteral(":ki"), campo(t, "KInterventiT").toInt())
            .bind(QStringLiteral(":k"), k)
            .exec();
        return true;
    }
    if (chiudeva) {
        // Closing stores the intervention's number and its DataInter as both the intervention date
        // and the closing date.
        SqlQuery u(db, QStringLiteral("UPDATE PAST_ChiamateT SET FlChiusa = 1, IdIntervento = :i, "
                                      "DataIntervento = :d, DataChi = :d2 WHERE KChiamateT = :k"));
        const QDate data = campo(t, "DataInter").toDate();
        u.bind(QStringLiteral(":i"), campo(t, "IdIntervento").toInt())
            .bind(QStringLiteral(":d"), data)
            .bind(QStringLiteral(":d2"), data)
            .bind(QStringLiteral(":k"), k)
            .exec();
    } else {
        // Reopening clears both dates but leaves IdIntervento as it was.
        SqlQuery u(db,
                   QStringLiteral("UPDATE PAST_ChiamateT SET FlChiusa = 0, DataIntervento = NULL, "
                                  "DataChi = NULL WHERE KChiamateT = :k"));
        u.bind(QStringLiteral(":k"), k).exec();
    }
    return true;
}

} // namespace

bool AggiornaChiamata(Db& db, int modo, const QVariantMap& testaIntervento) {
    // A SilentAbort gives false with no message; any other Error is shown first. Either way the
    // caller's save fails.
    try {
        return aggiorna(db, modo, testaIntervento);
    } catch (const SilentAbort&) {
        return false;
    } catch (const Error& e) {
        KMessage(e.text(), MsgType::Error);
        return false;
    }
}

// The sub-select text is used twice, so each copy takes its own placeholder suffix. Some drivers
// do not allow one named placeholder to appear twice.
int VESK_UpdateClientiProvvisoriChiamate(Db& db) {
    // The customer code is read from Clienti itself, so the call holds the code as the customer
    // has it whatever the case typed on the provisional record. Every SET expression reads the
    // row as it was, so the sub-select still sees the "CP" account. Two provisional codes that
    // differ only in case would both match: the lowest customer code is taken.
    const auto convertito = [](const QString& n) {
        return QStringLiteral("FROM ClientiProvv CP JOIN Clienti C ON C.IdContoTp = :cl%1 "
                              "AND upper(C.IdConto) = upper(trim(CP.IdCliente)) "
                              "WHERE CP.IdContoTp = :cp%1 "
                              "AND upper(trim(CP.IdConto)) = upper(trim(PAST_ChiamateT.IdConto)) "
                              "AND trim(CP.IdCliente) <> ''")
            .arg(n);
    };
    // The EXISTS limits the update to calls that have a matching customer, so the MIN sub-select
    // never yields NULL for a row that is updated.
    SqlQuery u(db, QStringLiteral("UPDATE PAST_ChiamateT SET IdContoTp = :cl, TipoCl = 0, "
                                  "IdConto = (SELECT MIN(C.IdConto) %1) "
                                  "WHERE IdContoTp = :cp AND EXISTS (SELECT 1 %2)")
                       .arg(convertito(QStringLiteral("1")), convertito(QStringLiteral("2"))));
    // Binds :cl, :cl1 and :cl2 to "CL", and :cp, :cp1 and :cp2 to "CP"; one pair for the outer
    // statement and one for each sub-select.
    for (const char* n : {"", "1", "2"}) {
        u.bind(QStringLiteral(":cl") + QLatin1String(n), QStringLiteral("CL"));
        u.bind(QStringLiteral(":cp") + QLatin1String(n), QStringLiteral("CP"));
    }
    u.exec();
    return u.rowsAffected();
}

QString VESK_CercaOperatore(Db& db, int idUtente) {
    SqlQuery q(db, QStringLiteral("SELECT DsUtente FROM Utenti WHERE IdUtente = :u"));
    q.bind(QStringLiteral(":u"), idUtente).exec();
    return q.next() ? q.text(QStringLiteral("DsUtente")) : QString();
}

QString tecnicoOperatore(Db& db, int idUtente) {
    // When several technicians share the operator, the lowest IdTecnico is taken.
    SqlQuery q(db, QStringLiteral("SELECT IdTecnico FROM PAST_Tecnici WHERE IdOperatore = :u "
                                  "ORDER BY IdTecnico"));
    q.bind(QStringLiteral(":u"), idUtente).exec();
    return q.next() ? q.text(QStringLiteral("IdTecnico")) : QString();
}

int numOrdineNuovaRigaChiamata(Db& db, int kChiamateT) {
    SqlQuery q(db, QStringLiteral("SELECT COALESCE(MAX(NumOrdine), 0) AS n FROM PAST_ChiamateR "
                                  "WHERE KChiamateT = :k"));
    // COALESCE turns a call without rows into 0, so the rule always gets a number.
    q.bind(QStringLiteral(":k"), kChiamateT).exec().next();
    return VESK_NumOrdineNuovaRiga(q.integer(QStringLiteral("n")));
}

QVariantMap nuovaChiamata(Db& db, const QDate& dataLavoro, const QTime& ora, int idUtente) {
    // There is no KChiamateT yet; IdChiamata 0 asks inserisciChiamata for the next number.
    return {{QStringLiteral("IdChiamata"), 0},
            {QStringLiteral("Data"), dataLavoro},
            {QStringLiteral("Anno"), dataLavoro.year()},
            {QStringLiteral("OraInizio"), testoOraChiamata(ora)},
            {QStringLiteral("FlChiusa"), 0},
            {QStringLiteral("FlTipoChiamata"), 1},
            {QStringLiteral("IdTecnicoRic"), tecnicoOperatore(db, idUtente)}};
}

QVariantMap nuovoMovimentoChiamata(const QVariantMap& chiamata, const QDate& dataLavoro,
                                   const QTime& ora) {
    // The call's RifCliente is stored under the movement's key RifClienti.
    QVariantMap m{{QStringLiteral("KChiamateT"), campo(chiamata, "KChiamateT")},
                  {QStringLiteral("DataMov"), dataLavoro},
                  {QStringLiteral("OraMov"), testoOraChiamata(ora)},
                  {QStringLiteral("RifClienti"), campo(chiamata, "RifCliente")}};
    for (const char* c :
         {"IdOggetto", "DsOggetto1", "DsOggetto2", "IdArgome", "IdSottoArg", "NoteKnowledge"})
        m.insert(QString::fromLatin1(c), campo(chiamata, c));
    return m;
}

std::optional<QVariantMap> leggiTestaChiamata(Db& db, int kChiamateT) {
    SqlQuery q(db, QStringLiteral("SELECT KChiamateT, %1 FROM PAST_ChiamateT WHERE KChiamateT = :k")
                       .arg(colonneTestaChiamata().join(QStringLiteral(", "))));
    q.bind(QStringLiteral(":k"), kChiamateT).exec();
    if (!q.next())
        return std::nullopt;
    QVariantMap t = rigaLetta(q, QStringLiteral("KChiamateT"), colonneTestaChiamata());
    // Dates come back as dates on both databases (SQLite keeps them as text).
    for (const char* c : {"Data", "DataChi", "DataScad", "DataPrev", "DataInter", "DataIntervento"})
        t.insert(QString::fromLatin1(c), q.date(QString::fromLatin1(c)));
    // DurataPre is replaced by its decimal reading, so callers get the same type on either
    // database.
    t.insert(QStringLiteral("DurataPre"), QVariant::fromValue(q.decimal(QStringLiteral("DurataPre"))));
    return t;
}

QList<QVariantMap> leggiRigheChiamata(Db& db, int kChiamateT) {
    SqlQuery q(db, QStringLiteral("SELECT KChiamateR, %1 FROM PAST_ChiamateR WHERE KChiamateT = :k "
                                  "ORDER BY NumOrdine, KChiamateR")
                       .arg(colonneRigaChiamata().join(QStringLiteral(", "))));
    q.bind(QStringLiteral(":k"), kChiamateT).exec();
    QList<QVariantMap> righe;
    while (q.next())
        righe << rigaLetta(q, QStringLiteral("KChiamateR"), colonneRigaChiamata());
    return righe;
}

int inserisciChiamata(Db& db, QVariantMap& testa, bool spostaNumero) {
    const int anno = campo(testa, "Anno").toInt();
    const int dato = campo(testa, "IdChiamata").toInt();
    QStringList colonne;
    QVariantList valori;
    for (const QString& c : colonneTestaChiamata()) {
        const QVariant v = campo(testa, c.toLatin1().constData());
        // Keys that are absent are left out, so those columns take their database defaults.
        // IdChiamata is left out because it is always bound as :n.
        if (v.isValid() && c != QLatin1String("IdChiamata")) {
            colonne << c;
            valori << v;
        }
    }
    QStringList segnaposto;
    for (int i = 0; i < colonne.size(); ++i)
        segnaposto << QStringLiteral(":v%1").arg(i);
    // With Data and Anno present this gives "INSERT INTO PAST_ChiamateT (IdChiamata, Data, Anno)
    // VALUES (:n, :v0, :v1) RETURNING KChiamateT". With no columns it gives "(IdChiamata) VALUES
    // (:n)".
    const QString sql =
        QStringLiteral("INSERT INTO PAST_ChiamateT (IdChiamata%1%2) VALUES (:n%3%4) "
                       "RETURNING KChiamateT")
            .arg(colonne.isEmpty() ? QString() : QStringLiteral(", "),
                 colonne.join(QStringLiteral(", ")),
                 segnaposto.isEmpty() ? QString() : QStringLiteral(", "),
                 segnaposto.join(QStringLiteral(", ")));
    // A transaction is opened only when the caller has none, so the insert and the numbering are
    // written together.
    std::optional<WriteTx> propria;
    if (!db.inTransaction())
        propria.emplace(db);
    NumerazioneDocumenti numerazione(db);
    const int tipo = static_cast<int>(TipoProtocollo::Chiamate);
    // A given number is kept; 0 or a negative number takes the numbering's proposal for the year.
    const int proposto = dato > 0 ? dato : numerazione.RecuperaNumDoc(tipo, anno);
    int numero = proposto;
    int k = 0;
    // The query is prepared again on each attempt and reads back the new counter into k.
    const auto inserisci = [&](int) {
        SqlQuery q(db, sql);
        q.bind(QStringLiteral(":n"), numero);
        for (int i = 0; i < valori.size(); ++i)
            q.bind(segnaposto.at(i), valori.at(i));
        q.exec().next();
        k = q.integer(QStringLiteral("KChiamateT"));
    };
    // A given, fixed number runs under a savepoint that is released only after a successful
    // insert. A duplicate becomes a user error that names the number and the year.
    if (dato > 0 && !spostaNumero) {
        try {
            Savepoint sp(db);
            inserisci(0);
            sp.release();
        } catch (const UniqueViolation&) {
            throw UserError(
                QStringLiteral("Numero chiamata %1/%2 già presente").arg(dato).arg(anno));
        }
    } else {
        // Another user may hold the proposed number: the next one, under the unique index.
        retryOnUniqueViolation(db, 100, [&](int tentativo) {
            // Each retry tries the next number up: proposto 15 on attempt 2 tries 17. The limit
            // passed is 100.
            numero = proposto + tentativo;
            inserisci(tentativo);
        });
    }
    // The number actually used is recorded. A failure throws before the own transaction is
    // committed.
    if (!numerazione.SalvaNumDoc(tipo, anno, false, campo(testa, "Data").toDate(), 0, numero))
        throw UserError(QStringLiteral("Numerazione delle chiamate non aggiornata"));
    if (propria)
        propria->commit();
    // The counter and the final number are written back, so the caller sees a number that was
    // moved on.
    testa.insert(QStringLiteral("KChiamateT"), k);
    testa.insert(QStringLiteral("IdChiamata"), numero);
    return k;
}

void installaRegoleChiamate() {
    // Registers the checked wrapper, not the raw update, so the intervention save always gets a
    // boolean answer.
    setAggiornamentoChiamata(AggiornaChiamata);
}

} // namespace arv
