/*
 * Hands out document numbers and stores the numbers used, in two tables: PAST_ProtDoc, keyed by
 * kind, year and series, and PAST_ProgrDocu, keyed by a document code for filed files. All reads
 * and writes go through inTransaction, which joins the caller's open transaction or opens and
 * commits one of its own. RecuperaNumDoc and SalvaNumDoc call creaSeManca first, so their SELECT
 * and UPDATE always have a row to find. VESK_PreparaFile draws a fresh progressive from
 * prossimoProgressivo for each name it tries, and copies the file to the first name that is free.
 */
#include "numerazione.h"

#include "host/kmessage.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace arv {

namespace {

/// Runs `work` inside the open transaction, or in one of its own.
template <class F> auto inTransaction(Db& db, F&& work) {
    // With a transaction already open, work runs inside it and the caller decides whether to
    // commit or roll back.
    if (db.inTransaction())
        return work();
    WriteTx tx(db);
    auto result = work();
    // Commit is reached only when work returns without throwing.
    tx.commit();
    return result;
}

} // namespace

void NumerazioneDocumenti::creaSeManca(int tipo, int anno, int serie) {
    SqlQuery q(m_db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ProtDoc WHERE FlTipoDocumento = :t "
                                    "AND Anno = :a AND Serie = :s"));
    q.bind(QStringLiteral(":t"), tipo).bind(QStringLiteral(":a"), anno).bind(QStringLiteral(":s"), serie).exec();
    // Counting first means the common case, where the row exists, never reaches the insert.
    if (q.next() && q.integer(QStringLiteral("n")) > 0)
        return;
    // Another user may create the same record at the same moment: the unique index keeps one.
    Savepoint sp(m_db);
    try {
        SqlQuery ins(m_db, QStringLiteral("INSERT INTO PAST_ProtDoc (FlTipoDocumento, Anno, Serie, Progressivo) "
                                          "VALUES (:t, :a, :s, 0)"));
        ins.bind(QStringLiteral(":t"), tipo).bind(QStringLiteral(":a"), anno).bind(QStringLiteral(":s"), serie).exec();
        sp.release();
    } catch (const UniqueViolation&) {
        // Only the failed insert is undone; the enclosing transaction goes on and reads the row
        // the other user inserted. Any error other than UniqueViolation propagates.
        sp.rollback();
    }
}

int NumerazioneDocumenti::RecuperaNumDoc(int tipo, int anno, int serie) {
    return inTransaction(m_db, [&] {
        creaSeManca(tipo, anno, serie);
        SqlQuery q(m_db, QStringLiteral("SELECT Progressivo FROM PAST_ProtDoc WHERE FlTipoDocumento = :t "
                                        "AND Anno = :a AND Serie = :s"));
        q.bind(QStringLiteral(":t"), tipo).bind(QStringLiteral(":a"), anno).bind(QStringLiteral(":s"), serie).exec();
        // Example: a stored Progressivo of 41 proposes 42; if no row is read, 1.
        return q.next() ? q.integer(QStringLiteral("Progressivo")) + 1 : 1;
    });
}

bool NumerazioneDocumenti::SalvaNumDoc(int tipo, int anno, bool avvisa, const QDate& data, int mode,
                                       int numero, int serie) {
    try {
        return inTransaction(m_db, [&] {
            creaSeManca(tipo, anno, serie);
            // On PostgreSQL the row is locked with FOR UPDATE, so two users saving the same kind,
            // year and series at once are serialised on it. Other dialects get no lock clause.
            const QString lock = m_db.dialect().isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
            SqlQuery q(m_db, QStringLiteral("SELECT Progressivo, DataUltDocum FROM PAST_ProtDoc "
                                            "WHERE FlTipoDocumento = :t AND Anno = :a AND Serie = :s") + lock);
            q.bind(QStringLiteral(":t"), tipo).bind(QStringLiteral(":a"), anno).bind(QStringLiteral(":s"), serie).exec();
            // The DbError thrown here is caught below and becomes a false return.
            if (!q.next())
                throw DbError(QStringLiteral("Protocollo documento non trovato"), {});
            int progressivo = q.integer(QStringLiteral("Progressivo"));
            QDate ultima = q.date(QStringLiteral("DataUltDocum"));
            if (mode == 0) {
                // The warning does not stop the save. It needs both dates to be valid and the new
                // date to be earlier.
                if (avvisa && data.isValid() && ultima.isValid() && data < ultima) {
                    KMessage(QStringLiteral("Attenzione: data documento antecedente ad ultimo documento registrato"),
                             MsgType::Warning);
                }
                // Example: progressive 40 with numero 42 stores 42; numero 38 keeps 40. The last
                // date only ever moves forward.
                progressivo = std::max(progressivo, numero);
                if (data.isValid() && (!ultima.isValid() || ultima < data))
                    ultima = data;
            } else if (mode == 1) {
                // Example: progressive 42 with numero 42 goes back to 41; numero 40 leaves 42 and
                // the gap stays. Any other mode writes back the values it read, unchanged.
                if (numero == progressivo && progressivo > 0)
                    --progressivo;
            }
            SqlQuery upd(m_db, QStringLiteral("UPDATE PAST_ProtDoc SET Progressivo = :p, DataUltDocum = :d "
                                              "WHERE FlTipoDocumento = :t AND Anno = :a AND Serie = :s"));
            upd.bind(QStringLiteral(":p"), progressivo);
            // With no valid date, NULL is stored. The null is typed as text on SQLite and as a
            // date on other dialects.
            if (ultima.isValid())
                upd.bind(QStringLiteral(":d"), ultima);
            else
                upd.bindNull(QStringLiteral(":d"), m_db.dialect().isSqlite() ? QMetaType::QString : QMetaType::QDate);
            upd.bind(QStringLiteral(":t"), tipo).bind(QStringLiteral(":a"), anno).bind(QStringLiteral(":s"), serie).exec();
            return true;
        });
    } catch (const DbError&) {
        return false;
    }
}

namespace {

// This bounds the loop in VESK_PreparaFile. Each attempt uses up one progressive, even when its
// name is then skipped.
constexpr int kMaxNomiOccupati = 1000;

/// The next progressive of a document code (PAST_ProgrDocu), taken in its own transaction.
int prossimoProgressivo(Db& db, const QString& sigla) {
    return inTransaction(db, [&] {
        // The increment happens inside the UPDATE itself, not as a read followed by a write, so
        // each caller gets its own value.
        SqlQuery upd(db, QStringLiteral("UPDATE PAST_ProgrDocu SET Progressivo = Progressivo + 1 WHERE IdSigla = :s"));
        upd.bind(QStringLiteral(":s"), sigla).exec();
        if (upd.rowsAffected() == 0) {
            // With no row yet, attempt 0 inserts the code with 1. A later attempt, made after
            // another user inserted the row meanwhile, reruns the increment instead.
            retryOnUniqueViolation(db, 2, [&](int attempt) {
                if (attempt == 0) {
                    SqlQuery ins(db, QStringLiteral("INSERT INTO PAST_ProgrDocu (IdSigla, Progressivo) VALUES (:s, 1)"));
                    ins.bind(QStringLiteral(":s"), sigla).exec();
                } else {
                    upd.exec();
                }
            });
        }
        SqlQuery q(db, QStringLiteral("SELECT Progressivo FROM PAST_ProgrDocu WHERE IdSigla = :s"));
        q.bind(QStringLiteral(":s"), sigla).exec();
        // The value is read back inside the same transaction; if no row is read, 1.
        return q.next() ? q.integer(QStringLiteral("Progressivo")) : 1;
    });
}

} // namespace

QString VESK_PreparaFile(Db& db, const QString& cartellaDocumenti, const QString& file,
                         const QString& sigla, int annoIntervento, int idIntervento) {
    if (cartellaDocumenti.trimmed().isEmpty())
        throw UserError(QStringLiteral("Attenzione cartella documenti non settata!"));
    if (!QDir().mkpath(cartellaDocumenti))
        throw UserError(QStringLiteral("Impossibile creare la cartella documenti %1").arg(cartellaDocumenti));
    if (!QFileInfo(file).isFile())
        throw UserError(QStringLiteral("Documento non trovato: %1").arg(file));

    const QString suffix = QFileInfo(file).suffix();
    // A name already in the folder belongs to another record's document (restored from a
    // backup, filed by an older numbering): it is skipped, never overwritten.
    for (int attempt = 0; attempt < kMaxNomiOccupati; ++attempt) {
        QString name = sigla;
        // The year and padded intervention number are added only for "INT" with a positive id.
        // Example: "IMP" with progressive 7 and "doc.pdf" gives "IMP0000000007.pdf".
        if (sigla == QLatin1String("INT") && idIntervento > 0) {
            name += QString::number(annoIntervento) + QLatin1Char('_') +
                    QStringLiteral("%1").arg(idIntervento, 6, 10, QLatin1Char('0')) + QLatin1Char('_');
        }
        name += QStringLiteral("%1").arg(prossimoProgressivo(db, sigla), 10, 10, QLatin1Char('0'));
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
        const QString target = QDir(cartellaDocumenti).filePath(name);
        // When the source file already is this target (same canonical path), the document is
        // already filed: its name is returned without copying.
        if (QFileInfo(file).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
            return name;
        if (QFileInfo::exists(target))
            continue;
        // QFile::copy never replaces: a file another user filed meanwhile makes it fail.
        if (QFile::copy(file, target))
            return name;
        // The copy failed but the target is still absent, so the failure is real. If the target
        // now exists, another user filed it meanwhile, and the loop takes the next number.
        if (!QFileInfo::exists(target))
            throw UserError(QStringLiteral("Impossibile copiare il documento in %1").arg(target));
    }
    // Reached only after every one of the kMaxNomiOccupati names tried already existed.
    throw UserError(QStringLiteral("Impossibile archiviare il documento: i nomi %1 dei prossimi "
                                   "%2 numeri sono già presenti in %3")
                        .arg(sigla)
                        .arg(kMaxNomiOccupati)
                        .arg(cartellaDocumenti));
}

} // namespace arv
